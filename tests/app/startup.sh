#!/usr/bin/env bash
# Starts the real program on a real X server (and on the offscreen platform), checks the
# window title, the language of the open dialog and that Ctrl+X, Ctrl+Q and the File menu
# opened with Alt+F end the program cleanly.
# Usage: startup.sh <pagivo binary>
set -euo pipefail

binary=$1
work=$(mktemp -d)
pid=""
trap '{ [ -z "$pid" ] || kill "$pid"; } 2>/dev/null; rm -rf "$work"' EXIT

# The program keeps user.ini beside its executable: give it a folder of its own, and a home
# of its own for the settings store. The update check goes to a closed local port so that it
# fails at once.
cp "$binary" "$work/pagivo"
mkdir -p "$work/home/config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config"
settings() {
    printf '[config]\nupdatehost=http://127.0.0.1:9\n%s\n' "$*" > "$work/user.ini"
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/x11checks.sh"
fail() {
    echo "$*" >&2
    exit 1
}

wait_for_window() {
    local title=$1 window=""
    for _ in $(seq 1 100); do
        window=$(window_named "$title" || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled $title"
    echo "$window"
}

settings
# Offscreen: it must come up and keep running until stopped.
QT_QPA_PLATFORM=offscreen "$work/pagivo" & pid=$!
sleep 2
kill -0 "$pid"
kill "$pid"; wait "$pid" 2>/dev/null || true

# Starts the program on X, opens the open dialog with Ctrl+O and expects <dialog title>,
# closes it and ends the program with <keys...>: Ctrl+X when none are given.
run_on_x() {
    local title=$1 dialog_title=$2 window dialog
    shift 2
    QT_QPA_PLATFORM=xcb "$work/pagivo" & pid=$!
    window=$(wait_for_window "$title")
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool key ctrl+o
    dialog=$(wait_for_window "$dialog_title")
    xdotool windowfocus --sync "$dialog"
    xdotool key Escape
    for _ in $(seq 1 50); do
        [ -z "$(window_named "$dialog_title" || true)" ] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$window"
    sleep 0.3
    if [ $# -eq 0 ]; then
        close_with_ctrl_x "$window"
    else
        close_with_keys "$window" "$@"
    fi
}

run_on_x "澜栩长图阅读器" "打开图像"
# Alt+F opens the File menu, whose exit entry is "退出(&X)": X alone ends the program, which
# it does only with the menu open.
run_on_x "澜栩长图阅读器" "打开图像" alt+f x
run_on_x "澜栩长图阅读器" "打开图像" ctrl+q
# The English interface is English throughout, the window's title included.
settings "language=en"
run_on_x "Pagivo" "Open an image"
# In English the entry is "E&xit".
run_on_x "Pagivo" "Open an image" alt+f x
settings "language=EN"
run_on_x "澜栩长图阅读器" "打开图像"
# The window state went to the test's own settings store.
[ -s "$work/home/config/Pagivo/Settings.conf" ] \
    || { echo "no window state in the test's own settings store" >&2; exit 1; }
echo "start-up check passed"
