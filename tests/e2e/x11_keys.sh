#!/usr/bin/env bash
# The tool as a person drives it: r52config --demo on a virtual X display,
# real X key events (xdotool) for F7 with the code, F5 to a file, F3 that file
# back and F6. Each key must bring up its dialogs exactly once, and afterwards
# the simulated device must hold what the file holds.
#   x11_keys.sh BIN_DIR
# Exit 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail
# Waits and window polling shared with scripts/screenshot.sh.
# shellcheck source-path=SCRIPTDIR source=../../scripts/x11_lib.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../scripts/x11_lib.sh"

bin=$(realpath "$1")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -n "${DISPLAY:-}" ] && command -v import >/dev/null &&
        import -window root "${R52_E2E_SHOT:-/tmp/r52-e2e-failure.png}" 2>/dev/null &&
        echo "screen: ${R52_E2E_SHOT:-/tmp/r52-e2e-failure.png}" >&2
    [ -f "$work/tool.log" ] && sed 's/^/tool: /' "$work/tool.log" >&2
    exit 1
}

# Bounded polling: every wait here ends by itself, however loaded the machine.
limit=${R52_E2E_LIMIT:-60}

start_display "$work/xvfb.log"
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export LC_ALL=C.UTF-8

start_tool() {
    "$bin/r52config" --demo >"$work/tool.log" 2>&1 &
    tool=$!
    pids+=("$tool")
}
start_tool
# A display that refuses the tool's first connection (seen now and then on a
# loaded machine, after the display had answered) gets one more try; the
# tool's reason stays in the output.
wait_until "main window or end of r52config" main_or_ended
if ! kill -0 "$tool" 2>/dev/null && grep -q "cannot open its window" "$work/tool.log"; then
    echo "note: $(cat "$work/tool.log") Starting it once more." >&2
    start_tool
fi
wait_main_window

# Presses KEY on the main window, then answers each dialog in turn: one
# argument per dialog, the text typed into it before Return ("" for Return
# alone). Every dialog must come and go once; the flow ends with the main
# window alone.
drive() {
    local key=$1
    shift
    if [ -n "$key" ]; then
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        xdotool key "$key"
    fi
    local answer window
    for answer in "$@"; do
        wait_until "dialog after $key" has_dialog
        window=$(dialog)
        echo "${key:-F7}: dialog \"$(xdotool getwindowname "$window")\""
        [ -n "$answer" ] && xdotool type --delay 20 "$answer"
        xdotool key Return
        wait_until "end of that dialog after $key" gone "$window"
    done
    wait_until "end of $key" has_windows 1
}

# No dialog came up again once the flow is done: watch for a while.
no_second_dialog() {
    for _ in $(seq 30); do
        has_windows 1 || fail "a second dialog came up after $1: \"$(xdotool getwindowname "$(dialog)")\""
        sleep 0.1
    done
}

code=1234
saved=$work/site.cfg
back=$work/back.cfg

# The demo connects by itself once shown and holds the keys until it is done,
# which nothing on the screen tells from outside: the first F7 is pressed
# until its question comes.
# The pointer stays off the window so that no tooltip comes up.
xdotool mousemove 0 0
xdotool windowfocus --sync "$main" 2>/dev/null || true
press_until_dialog F7 || fail "no question for the access code after F7 within $limit s"
drive "" "$code"
no_second_dialog F7

drive F5 "$saved"
wait_until "saved file" test -s "$saved"
no_second_dialog F5

# A change the write must carry to the device.
"$bin/r52cli" set "$saved" --out "$saved" network1.accountIdText=1A2C >/dev/null

drive F3 "$saved" "$code"
no_second_dialog F3

drive F6 "$code" ""
no_second_dialog F6

# What the device holds now: read it back through the window.
drive F7 "$code"
no_second_dialog "F7 again"
drive F5 "$back"
wait_until "file read back" test -s "$back"

# The write stamps its date; everything else must be as in the file.
differences=
if ! out=$("$bin/r52cli" diff --names "$saved" "$back"); then
    differences=$(grep -v dateStamp <<<"$out" || true)
fi
[ -z "$differences" ] || fail "the device holds other settings than the file: $differences"
grep -q "accountId: 6700" <("$bin/r52cli" show --names "$back" | grep network1) ||
    fail "the written account ID is not on the device"
echo "PASS: F7, F5, F3 and F6 each brought up their dialogs once; the device holds the file"
