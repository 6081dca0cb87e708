#pragma once

// Ctrl+C and SIGTERM while a settings write is under way. Ending the program
// between the frames would leave the device with half of the new settings,
// and after them the write would be missing from the journal, so the first
// such signal is held until the write is done and recorded; a second one ends
// the program at once, saying what the device may hold. Outside a write the
// signals end the program as usual.

#include <QByteArray>

namespace r52::cli {

// Sets the hold up for `ports` ports (indexes 0 .. ports - 1). Main thread,
// once, before any port starts.
void PrepareWriteHold(int ports);

// Watching for devices: from now on the first signal is always held (the
// devices in progress finish, no new one starts). Returns a descriptor that
// becomes readable when that signal comes (-1 when none could be made: the
// signal is then only seen by HeldSignal). A second signal ends the program
// as above. Main thread, once, after PrepareWriteHold.
[[nodiscard]] int HoldFirstSignal();

// While alive, the signals are held for port `index`. `stopNote` is written
// to standard error when a second signal ends the program meanwhile (the
// program then exits with ExitPartlyWritten).
class TWriteHold {
public:
    TWriteHold(int index, QByteArray stopNote);
    ~TWriteHold();
    TWriteHold(const TWriteHold&) = delete;
    TWriteHold& operator=(const TWriteHold&) = delete;

    // A signal is held already: the program is stopping, send nothing.
    [[nodiscard]] static bool Stopping();

private:
    int index_;
    QByteArray note_;
};

// The signal held while frames were on their way (0: none).
[[nodiscard]] int HeldSignal();

} // namespace r52::cli
