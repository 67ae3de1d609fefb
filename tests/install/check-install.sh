#!/usr/bin/env bash
# Installs an already built Pagivo into a scratch prefix and checks what a Linux desktop needs:
# the program in bin/, a valid menu entry in share/applications/ and a 256 px icon in the
# hicolor theme, named as the entry names them.
#   check-install.sh <cmake> <build folder>
set -euo pipefail
cmake=$1
build=$2

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tests' configuration requires these; a check that is left out would pass unseen.
for tool in ldd desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# A DESTDIR from the caller would move the files out of the scratch prefix.
unset DESTDIR
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

program=$prefix/bin/pagivo
entry=$prefix/share/applications/pagivo.desktop
icon=$prefix/share/icons/hicolor/256x256/apps/pagivo.png

[ -x "$program" ] || fail "bin/pagivo is missing or not executable"
# Installing drops the build folder's library search path; the program must still find its
# libraries without it.
libraries=$(ldd "$program")
! grep 'not found' <<<"$libraries" || fail "bin/pagivo does not find its libraries"
[ -f "$entry" ] || fail "share/applications/pagivo.desktop is missing"
[ -f "$icon" ] || fail "share/icons/hicolor/256x256/apps/pagivo.png is missing"

# The entry starts the installed program by name and shows the installed icon.
grep -qx 'Exec=pagivo %f' "$entry" || fail "the entry does not start pagivo"
grep -qx 'Icon=pagivo' "$entry" || fail "the entry does not name the pagivo icon"
grep -qx 'Categories=Graphics;Office;' "$entry" || fail "the entry is not in Graphics and Office"
grep -q '^MimeType=.*image/png;' "$entry" || fail "the entry does not offer to open PNG files"
grep -q '^MimeType=.*image/jpeg;' "$entry" || fail "the entry does not offer to open JPEG files"

# A PNG signature, then the header's width and height as 32-bit big-endian numbers.
[ "$(od -An -N8 -tx1 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is not a PNG"
[ "$(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n')" = 0000010000000100 ] \
    || fail "the icon is not 256 x 256 px"

desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
echo "installed layout is complete"
