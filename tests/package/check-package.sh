#!/usr/bin/env bash
# Builds the Debian package from an already built tree and checks it as a user's machine would
# see it: its name, its fields and its file list (dpkg-deb), then the program unpacked into a
# scratch folder (dpkg -x) telling its version and writing a PDF from the command line, its
# menu entry, its icons, its manual page and its AppStream description, and lintian's verdict
# (errors fail; warnings are printed).
#   check-package.sh <cpack> <build folder> <version>
set -euo pipefail
cpack=$1
build=$2
version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The tests' configuration requires these; a check that is left out would pass unseen.
for tool in dpkg-deb dpkg-shlibdeps ldd convert pdfinfo appstreamcli desktop-file-validate lintian; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# The package and CPack's staging folder both go to the scratch folder, not the build tree.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$scratch/out/pagivo_${version}_amd64.deb
[ -f "$deb" ] || fail "no pagivo_${version}_amd64.deb: $(ls "$scratch/out")"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = pagivo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
# Found by dpkg-shlibdeps from what the program links, with the versions it needs.
depends=$(field Depends)
for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6; do
    grep -qE "(^|, )$library \(>= [0-9.]+\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Everything under /usr, and exactly what a desktop needs.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
expected=$(sort <<EOF_FILES
usr/bin/pagivo
usr/share/applications/pagivo.desktop
usr/share/doc/pagivo/changelog.gz
usr/share/doc/pagivo/copyright
usr/share/icons/hicolor/16x16/apps/pagivo.png
usr/share/icons/hicolor/24x24/apps/pagivo.png
usr/share/icons/hicolor/32x32/apps/pagivo.png
usr/share/icons/hicolor/48x48/apps/pagivo.png
usr/share/icons/hicolor/64x64/apps/pagivo.png
usr/share/icons/hicolor/128x128/apps/pagivo.png
usr/share/icons/hicolor/256x256/apps/pagivo.png
usr/share/man/man1/pagivo.1.gz
usr/share/metainfo/invalid.pagivo.Pagivo.metainfo.xml
EOF_FILES
)
[ "$files" = "$expected" ] || fail "unexpected file list:$(diff <(echo "$expected") <(echo "$files"))"
grep -qE '^-rwxr-xr-x root/root .* \./usr/bin/pagivo$' <<<"$(dpkg-deb --contents "$deb")" \
    || fail "usr/bin/pagivo is not an executable owned by root"

root=$scratch/root
dpkg -x "$deb" "$root"
program=$root/usr/bin/pagivo
[ -x "$program" ] || fail "the unpacked program is not executable"
libraries=$(ldd "$program")
! grep 'not found' <<<"$libraries" || fail "the unpacked program does not find its libraries"

# The unpacked program itself, in a home of its own so that nothing of the user's is read or
# written: its version, and a PDF written from the command line without a window.
home=$scratch/home
mkdir -p "$home"
run() { HOME="$home" XDG_CONFIG_HOME="$home/config" "$program" "$@"; }
said=$(run --version) || fail "pagivo --version failed"
[ "$said" = "pagivo $version" ] || fail "pagivo --version says '$said'"
# 700 px wide pages are 1000 rows tall: 3000 rows of text-like lines make three pages.
image=$scratch/long.png
lines=""
for ((y = 40; y < 2960; y += 30)); do
    lines+="rectangle 40,$y $((300 + (y * 7) % 320)),$((y + 12)) "
done
convert -size 700x3000 xc:white -fill '#2f4f6f' -draw "$lines" "$image"
run -o "$scratch/long.pdf" "$image" || fail "the command-line export failed"
pages=$(pdfinfo "$scratch/long.pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 3 ] || fail "the exported PDF has $pages pages instead of 3"
# The command line reads user.ini for its defaults and writes nothing back.
[ -z "$(find "$root" "$home" -name user.ini)" ] || fail "the export wrote a user.ini"

# Each icon is a PNG of the size its folder names: the signature, then the header's width and
# height as 32-bit big-endian numbers.
for size in 16 24 32 48 64 128 256; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/pagivo.png
    [ "$(od -An -N8 -tx1 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
    [ "$(od -An -j16 -N8 -tx1 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] \
        || fail "the ${size} px icon is not ${size} x ${size} px"
done

metainfo=$root/usr/share/metainfo/invalid.pagivo.Pagivo.metainfo.xml
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not describe $version"
grep -q '<launchable type="desktop-id">pagivo.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not launch pagivo.desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
desktop-file-validate "$root/usr/share/applications/pagivo.desktop" \
    || fail "desktop-file-validate rejects the entry"

# Run as root lintian warns against that, but checks all the same.
status=0
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package $(basename "$deb") is complete"
