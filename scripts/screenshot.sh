#!/usr/bin/env bash
# Makes the README's pictures: the tool on the simulated R52 (r52config --demo)
# on a virtual X display after a read (F7, the access code typed), its window
# grabbed with ImageMagick; then the same window on the Reporting page.
# Run it again whenever the window changes.
#   scripts/screenshot.sh [main.png [reporting.png]]
#       (default: doc/main-window.png and doc/reporting-page.png)
# R52_SCREENSHOT_LANGUAGE=Deutsch takes the pictures in that language;
# QT_SCALE_FACTOR=2 at double scale.
set -euo pipefail
# Waits and window polling shared with the X key test.
# shellcheck source-path=SCRIPTDIR source=x11_lib.sh
source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/x11_lib.sh"
cd "$(dirname "$0")/.."
fail() {
    echo "$*" >&2
    exit 1
}
limit=60

if [ "${1:-}" = --on-display ]; then
    # On the virtual display: start the tool on the simulated device, read it
    # with F7 (answering the access code), grab the window, then show the
    # Reporting page and grab it too.
    out=$2 reporting=$3 settle=${R52_SCREENSHOT_SETTLE:-2} code=1234
    XDG_CONFIG_HOME=$(mktemp -d) # the first-run look: no remembered port, size or page
    export XDG_CONFIG_HOME
    if [ -n "${R52_SCREENSHOT_LANGUAGE:-}" ]; then
        printf '[General]\nLanguage=%s\n' "$R52_SCREENSHOT_LANGUAGE" >"$XDG_CONFIG_HOME/Corvanta.conf"
    fi
    build/bin/r52config --demo &
    tool=$!
    x11_alive=$tool
    trap 'kill "$tool" 2>/dev/null; wait "$tool" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
    wait_main_window
    # The demo connects by itself once shown: F7 until the code is asked.
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    press_until_dialog F7 || fail "F7 asked no access code"
    xdotool windowfocus --sync "$(dialog)" 2>/dev/null || true
    xdotool type --delay 20 "$code"
    xdotool key Return
    wait_until "end of the read" has_windows 1
    sleep "$settle"
    import -window "$main" "$out"
    # The page tree's second entry, in the window's logical pixels.
    scale=${QT_SCALE_FACTOR:-1}
    at() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }
    xdotool mousemove --window "$main" "$(at 40)" "$(at 83)" click 1
    sleep "$settle"
    import -window "$main" "$reporting"
    exit 0
fi

out=${1:-doc/main-window.png}
reporting=${2:-$(dirname "$out")/reporting-page.png}
scripts/install-deps.sh screenshot
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target r52config r52sim r52_language_file r52_defaults_file
mkdir -p "$(dirname "$out")"
pids=()
log=$(mktemp)
stop_display() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -f "$log"
}
trap stop_display EXIT
start_display "$log"
"$0" --on-display "$(realpath -m "$out")" "$(realpath -m "$reporting")"
echo "Wrote $out and $reporting"
