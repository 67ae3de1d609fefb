#!/usr/bin/env bash
# Starts the real program on a real X server (and on the offscreen platform), checks the
# window title and that Ctrl+X ends the program cleanly. Usage: startup.sh <pagivo binary>
set -euo pipefail

binary=$1
work=$(mktemp -d)
trap 'kill "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT

# The program keeps user.ini beside its executable: give it a folder of its own.
cp "$binary" "$work/pagivo"

# Offscreen: it must come up and keep running until stopped.
QT_QPA_PLATFORM=offscreen "$work/pagivo" & pid=$!
sleep 2
kill -0 "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

run_on_x() {
    local title=$1
    QT_QPA_PLATFORM=xcb "$work/pagivo" & pid=$!
    local window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window titled $title"; exit 1; }
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool key ctrl+x
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then echo "Ctrl+X did not close the window"; exit 1; fi
    wait "$pid"
}

run_on_x "澜栩长图阅读器"
# The title is the brand and stays Chinese in the English interface too.
printf '[config]\nlanguage=en\n' > "$work/user.ini"
run_on_x "澜栩长图阅读器"
echo "start-up check passed"
