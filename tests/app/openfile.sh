#!/usr/bin/env bash
# Installs the built program into a scratch prefix and starts it on a real X server as a
# desktop does when the user picks "Open with Pagivo": the menu entry's Exec line with %f
# replaced by the image. The window must show the document (the export command opens its
# dialog) and remember the image's folder as the open command does.
# Usage: openfile.sh <cmake> <build folder>
set -euo pipefail

cmake=$1
build=$2
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11checks.sh"

fail() {
    echo "open-file check: $*" >&2
    exit 1
}

# A DESTDIR from the caller would move the files out of the scratch prefix.
unset DESTDIR
"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
exec_line=$(sed -n 's/^Exec=//p' "$work/prefix/share/applications/pagivo.desktop")
[ -n "$exec_line" ] || fail "the menu entry has no Exec line"

# The update check goes to a closed local port so that it fails at once.
printf '[config]\nupdatehost=http://127.0.0.1:9\n' > "$work/prefix/bin/user.ini"
mkdir -p "$work/home"
read -r -a words <<< "$exec_line"

# Starts the program as the desktop would for <image> and expects the window to show it: the
# export command opens its dialog only once a document is shown. Leaves the program running.
open_with_menu_entry() {
    local image=$1 command=() word opened=""
    # The desktop replaces the field code %f with the file and leaves the other words alone.
    for word in "${words[@]}"; do
        if [ "$word" = %f ]; then command+=("$image"); else command+=("$word"); fi
    done
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" QT_QPA_PLATFORM=xcb \
        PATH="$work/prefix/bin:$PATH" "${command[@]}" & pid=$!

    main=""
    for _ in $(seq 1 150); do
        main=$(window_named ".* — 澜栩长图阅读器") && break
        kill -0 "$pid" 2>/dev/null || fail "the program ended unexpectedly"
        sleep 0.2
    done
    [ -n "$main" ] || fail "the main window did not appear"

    for _ in $(seq 1 20); do
        xdotool windowfocus --sync "$main"
        xdotool key ctrl+s
        for _ in $(seq 1 10); do
            window_named "导出到PDF" >/dev/null && { opened=yes; break 2; }
            sleep 0.2
        done
    done
    [ -n "$opened" ] || fail "the export command stayed disabled: $image was not opened"
    xdotool key Escape
    for _ in $(seq 1 25); do
        window_named "导出到PDF" >/dev/null || break
        sleep 0.2
    done
}

draw_long_image() {
    convert -size 700x3000 xc:white -fill '#2f4f6f' \
        -draw "rectangle 40,100 600,112 rectangle 40,1500 400,1512" "png:$1"
}

# Blanks and Chinese in the path: the file must arrive as one argument.
folder="$work/长 图"
mkdir -p "$folder"
image="$folder/long.png"
draw_long_image "$image"
open_with_menu_entry "$image"
grep -qxF "imagedir=$folder" "$work/prefix/bin/user.ini" \
    || fail "the image's folder was not remembered: $(cat "$work/prefix/bin/user.ini")"
close_with_ctrl_x "$main"

# A name that is not UTF-8 (an old Latin-1 file) still opens: the program reads the bytes the
# desktop gives, not their nearest UTF-8 spelling.
latin1=$(printf '%s/caf\351.png' "$work")
draw_long_image "$latin1"
open_with_menu_entry "$latin1"
close_with_ctrl_x "$main"
echo "open-file check passed"
