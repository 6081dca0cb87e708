#include "cli_prompt.h"

#include <cstdio>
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

} // namespace

std::optional<QByteArray> PromptAccessCode() {
    if (!isatty(STDIN_FILENO))
        return ReadLine();
    std::fputs("Access code: ", stderr);
    std::fflush(stderr);
    termios saved{};
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (canHide) {
        termios hidden = saved;
        hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    }
    auto code = ReadLine();
    if (canHide)
        (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    return code;
}

} // namespace r52::cli
