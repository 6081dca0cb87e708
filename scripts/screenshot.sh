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
cd "$(dirname "$0")/.."

if [ "${1:-}" = --on-display ]; then
    # Inside xvfb-run: start the tool on the simulated device, read it with F7
    # (answering the access code), grab the window, then show the Reporting
    # page and grab it too.
    out=$2 reporting=$3 settle=${R52_SCREENSHOT_SETTLE:-2} code=1234 limit=60
    XDG_CONFIG_HOME=$(mktemp -d) # the first-run look: no remembered port, size or page
    export XDG_CONFIG_HOME
    if [ -n "${R52_SCREENSHOT_LANGUAGE:-}" ]; then
        printf '[General]\nLanguage=%s\n' "$R52_SCREENSHOT_LANGUAGE" >"$XDG_CONFIG_HOME/Corvanta.conf"
    fi
    build/bin/r52config --demo &
    tool=$!
    trap 'kill "$tool" 2>/dev/null; wait "$tool" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
    wait_until() { # description, command...
        local what=$1
        shift
        for _ in $(seq $((limit * 10))); do
            "$@" && return 0
            kill -0 "$tool" 2>/dev/null || { echo "r52config ended early" >&2; exit 1; }
            sleep 0.1
        done
        echo "no $what within $limit s" >&2
        exit 1
    }
    visible() { xdotool search --onlyvisible --pid "$tool" 2>/dev/null || true; }
    windows() { [ "$(visible | wc -l)" -eq "$1" ]; }
    # A window that is neither the main window nor the wait window.
    dialog() {
        local w
        for w in $(visible); do
            [ "$w" = "$main" ] && continue
            [ "$(xdotool getwindowname "$w")" = "Please wait" ] && continue
            echo "$w"
        done | tail -n 1
    }
    main_shown() { xdotool search --onlyvisible --pid "$tool" --name R52config >/dev/null 2>&1; }
    wait_until "main window" main_shown
    main=$(xdotool search --onlyvisible --pid "$tool" --name R52config | head -n 1)
    # The demo connects by itself once shown: F7 until the code is asked.
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    asked=
    for _ in $(seq "$limit"); do
        xdotool key F7
        for _ in $(seq 10); do
            [ -n "$(dialog)" ] && { asked=1; break 2; }
            sleep 0.1
        done
    done
    [ -n "$asked" ] || { echo "F7 asked no access code" >&2; exit 1; }
    xdotool windowfocus --sync "$(dialog)" 2>/dev/null || true
    xdotool type --delay 20 "$code"
    xdotool key Return
    wait_until "end of the read" windows 1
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
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display "$(realpath -m "$out")" "$(realpath -m "$reporting")"
echo "Wrote $out and $reporting"
