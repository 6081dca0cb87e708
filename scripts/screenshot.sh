#!/usr/bin/env bash
# Makes the README's picture of the main window: the tool on the simulated R52
# (r52config --demo) on a virtual X display, its window grabbed with ImageMagick.
# Run it again whenever the window changes.
#   scripts/screenshot.sh [output.png]      (default: doc/main-window.png)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --on-display ]; then
    # Inside xvfb-run: start the tool, wait for its window, let the demo read
    # the simulated device, then grab the window.
    out=$2 settle=${R52_SCREENSHOT_SETTLE:-4}
    XDG_CONFIG_HOME=$(mktemp -d) # the first-run look: no remembered port or language
    export XDG_CONFIG_HOME
    build/bin/r52config --demo &
    tool=$!
    trap 'kill "$tool" 2>/dev/null; wait "$tool" 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT
    window=
    for _ in $(seq 300); do
        window=$(xwininfo -root -tree | awk '/"R52config[^"]*": \("r52config"/ { print $1; exit }')
        [ -n "$window" ] && break
        kill -0 "$tool" 2>/dev/null || { echo "r52config ended before showing its window" >&2; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "r52config showed no window within 30 s" >&2; exit 1; }
    sleep "$settle"
    import -window "$window" "$out"
    exit 0
fi

out=${1:-doc/main-window.png}
scripts/install-deps.sh screenshot
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target r52config r52sim r52_language_file r52_defaults_file
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --on-display "$(realpath -m "$out")"
echo "Wrote $out"
