#include "cli_common.h"
#include "cli_signals.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace r52::cli {

namespace {

// Read by the signal handler: lock-free atomics only.
std::atomic<int> g_holding{0};        // ports inside their frames
std::atomic<int> g_held{0};           // the signal held, 0 for none
std::atomic<bool> g_holdFirst{false}; // watching: the first signal is held anyway
std::atomic<int> g_wakeFd{-1};
std::unique_ptr<std::atomic<const char*>[]> g_notes;
int g_ports = 0;

constexpr char kHeldNote[] =
    "\nr52cli: stopping once the writes in progress are done and recorded (a second signal "
    "stops at once and may leave the device partly written).\n";
constexpr char kWatchNote[] =
    "\nr52cli: stopping once the devices in progress are done (a second signal stops at once "
    "and may leave a device partly written).\n";

void WriteErr(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Async-signal-safe: atomics, write(2), _exit(2), raise(3).
extern "C" void OnEndingSignal(int sig) {
    int none = 0;
    const bool watching = g_holdFirst.load();
    if ((watching || g_holding.load() > 0) && g_held.compare_exchange_strong(none, sig)) {
        WriteErr(watching ? kWatchNote : kHeldNote);
        if (const int fd = g_wakeFd.load(); fd >= 0)
            (void)!::write(fd, "!", 1);
        return;
    }
    bool noted = false;
    for (int i = 0; i < g_ports; ++i) {
        if (const char* note = g_notes[static_cast<std::size_t>(i)].load()) {
            WriteErr(note);
            noted = true;
        }
    }
    if (noted)
        ::_exit(ExitPartlyWritten);
    std::signal(sig, SIG_DFL);
    (void)std::raise(sig);
}

} // namespace

void PrepareWriteHold(int ports) {
    g_ports = ports;
    g_notes = std::make_unique<std::atomic<const char*>[]>(static_cast<std::size_t>(ports));
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGINT, SIGTERM})
        (void)::sigaction(sig, &action, nullptr);
}

int HoldFirstSignal() {
    int fds[2] = {-1, -1};
    // Not blocking: the handler must never wait on a full pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0)
        g_wakeFd.store(fds[1]);
    g_holdFirst.store(true);
    return fds[0];
}

TWriteHold::TWriteHold(int index, QByteArray stopNote) : index_(index), note_(std::move(stopNote)) {
    // The note first: a second signal right after the count rose must find it.
    g_notes[static_cast<std::size_t>(index_)].store(note_.constData());
    ++g_holding;
}

TWriteHold::~TWriteHold() {
    // The note last in, first out: a signal after the frames must not find it.
    g_notes[static_cast<std::size_t>(index_)].store(nullptr);
    --g_holding;
}

bool TWriteHold::Stopping() {
    return g_held.load() != 0;
}

int HeldSignal() {
    return g_held.load();
}

} // namespace r52::cli
