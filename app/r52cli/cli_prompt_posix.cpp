#include "cli_prompt.h"

#include <csignal>
#include <cstdio>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace r52::cli {

namespace {

// More than any access code; a longer line is refused by the length check.
constexpr int kLineMax = 64;

std::optional<QByteArray> ReadLine() {
    char line[kLineMax];
    if (!std::fgets(line, sizeof line, stdin))
        return std::nullopt;
    QByteArray text(line);
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    return text;
}

// The terminal as it was before the prompt hid the echo; a signal that ends
// the program meanwhile (Ctrl+C, Ctrl+\\, a kill) puts it back first, or the
// user's shell would go on without echo.
termios g_saved{};
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

extern "C" void RestoreAndEnd(int sig) {
    (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
    (void)::write(STDERR_FILENO, "\n", 1);
    std::signal(sig, SIG_DFL);
    (void)std::raise(sig);
}

// Echo off for the life of the object, also when a signal ends the program.
class HiddenEcho {
public:
    HiddenEcho() {
        if (tcgetattr(STDIN_FILENO, &g_saved) != 0)
            return;
        for (int s : kEndingSignals)
            previous_[Index(s)] = std::signal(s, RestoreAndEnd);
        termios hidden = g_saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden) == 0;
    }
    ~HiddenEcho() {
        if (active_)
            (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
        for (int s : kEndingSignals)
            if (previous_[Index(s)] != SIG_ERR)
                std::signal(s, previous_[Index(s)]);
    }
    HiddenEcho(const HiddenEcho&) = delete;
    HiddenEcho& operator=(const HiddenEcho&) = delete;

private:
    static std::size_t Index(int sig) {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            if (kEndingSignals[i] == sig)
                return i;
        return 0;
    }
    bool active_ = false;
    void (*previous_[std::size(kEndingSignals)])(int) = {SIG_ERR, SIG_ERR, SIG_ERR, SIG_ERR};
};

} // namespace

std::optional<QByteArray> PromptAccessCode(const char* label) {
    if (!isatty(STDIN_FILENO))
        return ReadLine();
    std::fputs(label, stderr);
    std::fflush(stderr);
    std::optional<QByteArray> code;
    {
        const HiddenEcho hidden;
        code = ReadLine();
    }
    std::fputc('\n', stderr);
    return code;
}

} // namespace r52::cli
