#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick: the application icon that desktops show
# (desktop/pagivo.png, 256 x 256, and its smaller sizes in desktop/icons/) and the logo of the
# About dialog (images/sitelogo.png).
# Run it after changing a picture and commit the PNG files it writes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

blue='#4A90E2'
ink='#2C3E50'
lines='#B8C4CE'
cut='#FF9F0A'

# The mark: a long page on a blue tile, cut in two by a dashed page break with its handles.
draw_mark() {
    local output=$1
    convert -size 256x256 xc:none \
        -fill "$blue" -draw 'roundrectangle 8,8 247,247 44,44' \
        -fill white -draw 'roundrectangle 64,28 191,227 10,10' \
        -stroke "$lines" -strokewidth 9 -draw 'line 86,62 170,62' -draw 'line 86,86 158,86' \
        -draw 'line 86,110 166,110' -draw 'line 86,152 170,152' -draw 'line 86,176 150,176' \
        -draw 'line 86,200 164,200' \
        -stroke "$cut" -strokewidth 6 -draw 'stroke-dasharray 14 8 line 48,131 208,131' \
        -stroke none -fill "$cut" -draw 'polygon 36,119 52,131 36,143' \
        -draw 'polygon 220,119 204,131 220,143' \
        -strip "PNG32:$output"
}

draw_mark desktop/pagivo.png

# The sizes of the hicolor icon theme that menus, docks and software centres ask for, each
# scaled down from the same drawing.
mkdir -p desktop/icons
for size in 16 24 32 48 64 128; do
    convert desktop/pagivo.png -filter Lanczos -resize "${size}x${size}" -strip \
        "PNG32:desktop/icons/pagivo-$size.png"
done

# The logo: the mark beside the name, on a transparent ground, twice the size it is shown at.
mark=$(mktemp --suffix=.png)
trap 'rm -f "$mark"' EXIT
draw_mark "$mark"
convert -size 240x120 xc:none \
    \( "$mark" -resize 96x96 \) -geometry +8+12 -composite \
    \( -background none -font DejaVu-Sans-Bold -pointsize 48 -fill "$ink" label:Pagivo \
       -trim -resize 116x \) -gravity west -geometry +114+0 -composite \
    -strip PNG32:images/sitelogo.png
