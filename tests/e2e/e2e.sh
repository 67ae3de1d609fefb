#!/usr/bin/env bash
# End-to-end check on a real X server: the real program opens a generated long image through
# Ctrl+O and the open dialog, exports it through Ctrl+S and the save dialog, and the PDF and
# a screenshot of the window are checked as a user would see them; two images chosen together
# open as one.
# Usage: e2e.sh <pagivo binary> <folder for the screenshots>
set -euo pipefail

binary=$1
artefacts=$2
deadline=$((SECONDS + 150))
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../support/x11checks.sh"
mkdir -p "$artefacts"
rm -f "$artefacts"/e2e-*.png

fail() {
    echo "e2e: $*" >&2
    import -window root "$artefacts/e2e-failure.png" 2>/dev/null || true
    exit 1
}

# Runs "$@" every 0.2 s until it succeeds; gives up after <seconds> or at the hard deadline.
wait_for() {
    local seconds=$1
    shift
    local until=$((SECONDS + seconds))
    [ "$until" -gt "$deadline" ] && until=$deadline
    while ! "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -ge "$until" ] && return 1
        kill -0 "$pid" 2>/dev/null || fail "the program ended unexpectedly"
        sleep 0.2
    done
}


# Types a path into the file dialog titled <title>, whose file-name field has the focus, and
# presses Return until the dialog is gone (a completion popup may take the first Return).
answer_dialog() {
    local title=$1 path=$2 dialog
    dialog=$(window_named "$title") || fail "no dialog titled $title"
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    xdotool type --delay 10 "$path"
    for _ in 1 2 3; do
        xdotool key Return
        wait_for 3 bash -c "! xdotool search --onlyvisible --name '^$title\$' | grep -q ." \
            && return 0
    done
    fail "the dialog $title did not accept $path"
}

# A long screenshot of text-like lines with light gaps: 700 px wide pages are 1000 rows
# tall, so 8500 rows make 9 pages however the breaks snap.
image="$work/long.png"
lines=""
for ((y = 40; y < 8460; y += 30)); do
    lines+="rectangle 40,$y $((300 + (y * 7) % 320)),$((y + 12)) "
done
convert -size 700x8500 xc:white -fill '#2f4f6f' -draw "$lines" "$image"

# The program keeps user.ini beside its executable; a copy gives it a folder of its own. The
# update check goes to a closed local port so that it fails at once.
cp "$binary" "$work/pagivo"
mkdir -p "$work/out" "$work/home"
title="澜栩长图阅读器"

# Starts the program with user.ini holding <extra settings line>, opens the long image with
# Ctrl+O (or what [dialog answer] names) and exports it to <pdf> with Ctrl+S; the program keeps
# running, its window in $main.
open_and_export() {
    local settings=$1 pdf=$2 answer=${3:-$image} opened=""
    printf '[config]\nupdatehost=http://127.0.0.1:9\n%s\n' "$settings" > "$work/user.ini"
    # A4 whatever paper this machine names as its own.
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" QT_QPA_PLATFORM=xcb PAPERSIZE=a4 \
        "$work/pagivo" & pid=$!
    wait_for 30 window_named "$title" || fail "the main window did not appear"
    main=$(window_named "$title")
    xdotool windowfocus --sync "$main"
    sleep 1

    xdotool key ctrl+o
    wait_for 15 window_named "打开图像" || fail "Ctrl+O showed no open dialog"
    answer_dialog "打开图像" "$answer"

    # The export command is enabled once pagination is done: until then Ctrl+S does nothing.
    for _ in $(seq 1 20); do
        xdotool windowfocus --sync "$main"
        xdotool key ctrl+s
        if wait_for 2 window_named "导出到PDF"; then opened=yes; break; fi
    done
    [ -n "$opened" ] || fail "Ctrl+S showed no save dialog"
    answer_dialog "导出到PDF" "$pdf"
    wait_for 30 test -s "$pdf" || fail "no PDF was written"
}

# Heights of the page images of <pdf>, one per line.
page_heights() {
    pdfimages -list "$1" | awk 'NR > 2 { print $5 }'
}

pdf="$work/out/long.pdf"
open_and_export "" "$pdf"
sleep 0.5
import -window root "$artefacts/e2e-export.png"

info=$(pdfinfo "$pdf") || fail "pdfinfo cannot read the PDF"
pages=$(sed -n 's/^Pages: *//p' <<< "$info")
[ "$pages" = 9 ] || fail "the PDF has $pages pages instead of 9"
grep -q '^Page size:.*(A4)' <<< "$info" \
    || fail "the PDF is not A4: $(grep '^Page size' <<< "$info")"
grep -qx "savepath=$work/out" "$work/user.ini" || fail "savepath was not remembered"

# Once the toast has faded, both views must show the document on their grey background.
sleep 5
import -window root "$artefacts/e2e-window.png"
eval "$(xdotool getwindowgeometry --shell "$main")"
grey="$work/grey.png"
half=$((WIDTH / 2))
band=$((HEIGHT / 2))
convert -size "${half}x${band}" 'xc:rgb(150,150,150)' "$grey"
for side in left right; do
    x=$X
    [ "$side" = right ] && x=$((X + half))
    convert "$artefacts/e2e-window.png" -crop "${half}x${band}+${x}+$((Y + HEIGHT / 4))" +repage \
        "$work/$side.png"
    differing=$(compare -metric AE -fuzz 3% "$work/$side.png" "$grey" null: 2>&1 || true)
    share=$((100 * ${differing%%.*} / (half * band)))
    echo "$side view: $share % of the pixels show content"
    [ "$share" -ge 20 ] || fail "the $side view shows no document ($share % content)"
done

close_with_ctrl_x "$main"

# Snapping moved the breaks onto the light gaps between the lines: the nominal break rows
# (every 1000th) fall inside a line. With autopage=false in user.ini, start-up turns
# snapping off and every page but the last is exactly 1000 rows tall.
snapped=$(page_heights "$pdf" | head -n 8 | sort -u)
echo "page heights, snapped: $(page_heights "$pdf" | tr '\n' ' ')"
[ "$snapped" != 1000 ] || fail "the breaks were not snapped"
plain="$work/out/plain.pdf"
open_and_export "autopage=false" "$plain"
close_with_ctrl_x "$main"
unsnapped=$(page_heights "$plain" | head -n 8 | sort -u)
echo "page heights, autopage=false: $(page_heights "$plain" | tr '\n' ' ')"
[ "$unsnapped" = 1000 ] || fail "autopage=false still snapped the breaks: $unsnapped"
# Two images chosen together in the open dialog become one document: here unrelated, so they
# are stacked whole, 8500 + 1500 rows.
other="$work/other.png"
squares=""
for ((y = 60; y < 1440; y += 45)); do
    squares+="rectangle 380,$y 660,$((y + 20)) "
done
convert -size 700x1500 xc:white -fill '#6f2f2f' -draw "$squares" "$other"
joined="$work/out/joined.pdf"
open_and_export "" "$joined" '"other.png" "long.png"'
close_with_ctrl_x "$main"
rows=$(page_heights "$joined" | awk '{ sum += $1 } END { print sum }')
echo "rows of the joined PDF: $rows"
[ "$rows" = 10000 ] || fail "two images opened together give $rows rows instead of 10000"
pdfinfo "$joined" | grep -q '^Title: *long$' || fail "the joined PDF is not named after long.png"
echo "end-to-end check passed"
