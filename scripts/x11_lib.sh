# shellcheck shell=bash disable=SC2154 # limit and tool are the sourcing script's
# Polling r52config's X windows on a virtual display, for the scripts that
# drive the tool with real X events (the README's pictures, the X key test).
# Sourced, not run. The sourcing script defines `fail MESSAGE` (it does not
# return), sets `limit` (the seconds any one wait may take) and, before it
# asks for windows, `tool` (the tool's process id) and `main` (its main
# window, see wait_main_window). Every wait here ends by itself, however
# loaded the machine.

# Runs COMMAND... every 0.1 s until it succeeds, for at most $limit s; then
# fails with "no DESCRIPTION within $limit s". With `x11_alive` set to a
# process id, that process ending fails at once.
wait_until() { # description, command...
    local what=$1
    shift
    for _ in $(seq $((limit * 10))); do
        "$@" && return 0
        if [ -n "${x11_alive:-}" ] && ! kill -0 "$x11_alive" 2>/dev/null; then
            fail "r52config ended early"
        fi
        sleep 0.1
    done
    fail "no $what within $limit s"
}

display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

# Xvfb on a display number it picks itself and tells on a file descriptor;
# DISPLAY is exported once the display answers (the tool gives up on one that
# does not answer yet). Its process id is added to `pids`, its output goes to
# LOG.
start_display() { # log
    local fd number
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$1" 2>&1 &
    pids+=($!)
    read -r -t 30 -u "$fd" number || fail "Xvfb did not start: $(cat "$1")"
    export DISPLAY=:$number
    wait_until "answer from display $DISPLAY" display_answers
}

# The tool's visible top-level windows: the main window, the wait window
# while the line is busy, and any dialog.
visible() { xdotool search --onlyvisible --pid "$tool" 2>/dev/null || true; }
has_windows() { [ "$(visible | wc -l)" -eq "$1" ]; }
# The newest window that is neither the main window nor the wait window.
# A window that is gone by the time its name is asked is no dialog, nor is
# one without a title (a tooltip or a popup list).
dialog() {
    local w name
    for w in $(visible); do
        [ "$w" = "$main" ] && continue
        name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
        [ -z "$name" ] || [ "$name" = "Please wait" ] && continue
        echo "$w"
    done | tail -n 1
}
has_dialog() { [ -n "$(dialog)" ]; }
gone() { ! visible | grep -qx "$1"; }

# Waits for the tool's main window and sets `main` to it.
main_title() { xdotool search --onlyvisible --pid "$tool" --name 'R52config' >/dev/null 2>&1; }
# The main window is up, or the tool has ended (for a caller that starts it again).
main_or_ended() { main_title || ! kill -0 "$tool" 2>/dev/null; }
wait_main_window() {
    wait_until "main window" main_title
    main=$(xdotool search --onlyvisible --pid "$tool" --name 'R52config' | head -n 1)
}

# Presses KEY (on the focused window) until a dialog comes up, at most $limit
# times a second apart. Only a dialog that is still there a moment later
# counts: the wait window coming and going must not stop the presses early.
# False when no dialog came.
press_until_dialog() { # key
    local window
    for _ in $(seq "$limit"); do
        xdotool key "$1"
        for _ in $(seq 10); do
            window=$(dialog)
            if [ -n "$window" ]; then
                sleep 0.3
                [ "$(dialog)" = "$window" ] && return 0
            fi
            sleep 0.1
        done
    done
    return 1
}
