#!/usr/bin/env bash
# Makes the seed corpora of the fuzz targets in FOLDER/image and FOLDER/manifest: one small
# page of text lines and bubbles in every format and pixel type the program reads, and a few
# valid release manifests. Everything is drawn here, so no binary is kept in the tree.
#   make-seeds.sh FOLDER
set -euo pipefail
out=${1:?usage: make-seeds.sh FOLDER}
rm -rf "$out/image" "$out/manifest"
mkdir -p "$out/image" "$out/manifest"
cd "$out/image"

# 60 x 260 pixels, four pages: a grey border to trim, dark text lines with light gaps between
# them for the light-row rule, and a green bubble on grey for the smart rule.
draw=(-fill '#d8d8d8' -draw 'rectangle 0,0 59,5' -draw 'rectangle 0,254 59,259')
for top in $(seq 14 12 230); do
    draw+=(-fill '#202020' -draw "rectangle 8,$top $((20 + top % 30)),$((top + 5))")
done
draw+=(-fill '#c8c8c8' -draw 'rectangle 0,120 59,150' -fill '#95ec69' -draw 'roundrectangle 20,124 56,146 4,4')
convert -size 60x260 xc:white "${draw[@]}" -depth 8 page.ppm

image() { convert page.ppm "$@"; }
image -define png:color-type=2 png-rgb.png
image PNG8:png-palette.png
image -colorspace Gray -define png:color-type=0 png-grey.png
image -monochrome -define png:bit-depth=1 png-1bit.png
image -depth 16 PNG48:png-16bit.png
image -alpha set -fill '#ffffff00' -draw 'rectangle 0,0 59,5' PNG32:png-alpha.png
image -interlace PNG png-interlaced.png
image -quality 80 jpeg-baseline.jpg
image -quality 80 -interlace Plane jpeg-progressive.jpg
image -quality 80 -colorspace Gray jpeg-grey.jpg
# Turned a quarter on its side, with an EXIF orientation (6) that stands it upright again:
# the APP1 segment goes right after the start-of-image marker.
image -rotate -90 -quality 80 turned.jpg
{
    printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
    printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
    tail -c +3 turned.jpg
} > jpeg-exif-rotated.jpg
rm turned.jpg
image BMP3:bmp-rgb.bmp
image -type Palette BMP3:bmp-palette.bmp
image gif.gif
image -interlace GIF gif-interlaced.gif
image -quality 80 webp-lossy.webp
image -define webp:lossless=true webp-lossless.webp
image -compress lzw tiff-rgb.tif
image -colorspace Gray -compress lzw tiff-grey.tif
# The same for TIFF, where the orientation is a tag of the image itself.
image -rotate -90 -compress lzw -orient RightTop tiff-rotated.tif
rm page.ppm

cd "$out/manifest"
cat > newer-release.json <<'EOF'
{"releases": [{"version": "2.8.0", "title": "Pagivo 2.8.0", "releaseDate": "2026-11-02",
  "description": "<ul><li>Smart page breaks</li><li>Faster <b>PDF</b> export</li></ul>",
  "isForced": false,
  "platforms": [{"name": "windows", "downloadUrl": "https://releases.pagivo.invalid/Pagivo_2.8.0.exe",
    "fileSize": 48234496, "md5": "9e107d9d372bb6826bd81d3542a419d6"},
   {"name": "linux", "downloadUrl": "https://releases.pagivo.invalid/pagivo_2.8.0_amd64.deb",
    "fileSize": 21734912, "md5": "e4d909c290d0fb1ca068ffaddf22cbd0",
    "sha256": "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"}]}]}
EOF
cat > second-release-for-this-platform.json <<'EOF'
{"releases": [
  {"version": "3.0.0", "title": "macOS only", "platforms": [{"name": "macos", "downloadUrl": "https://releases.pagivo.invalid/Pagivo.dmg"}]},
  {"version": "2.9.1", "title": "Fixes", "description": "Line one\nLine two", "releaseDate": "",
   "isForced": "yes", "platforms": [{"name": "Windows"}, {"name": "Linux"}, {"name": "linux", "sha256": "D7A8FBB3"},
   {"name": "windows", "fileSize": "1048576",
   "downloadUrl": "https://releases.pagivo.invalid/downloads/Pagivo%202.9.1.exe?from=notice"}]}]}
EOF
cat > running-version.json <<'EOF'
{"releases": [{"version": "2.7.1", "title": "Current", "description": "Nothing new",
  "platforms": [{"name": "windows", "downloadUrl": "https://releases.pagivo.invalid/Pagivo_2.7.1.exe", "fileSize": 0},
                {"name": "linux", "downloadUrl": "https://releases.pagivo.invalid/pagivo_2.7.1_amd64.deb", "fileSize": 0}]}]}
EOF
cat > notes-with-markup.json <<'EOF'
{"releases": [{"version": "2.8.0-beta", "title": "<i>Beta</i> &amp; more",
  "description": "<h2>New</h2><p>See <a href=\"https://www.pagivo.invalid/notes\">the notes</a>.</p><table><tr><td>A4</td><td>Letter</td></tr></table>&lt;b&gt;escaped&lt;/b&gt;",
  "releaseDate": "2026-12-01", "isForced": true,
  "platforms": [{"name": "windows", "downloadUrl": "http://releases.pagivo.invalid/Pagivo_2.8.0.exe", "md5": "ABCDEF"},
                {"name": "linux", "downloadUrl": "http://releases.pagivo.invalid/pagivo_2.8.0_amd64.deb", "md5": "ABCDEF", "sha256": ""}]}]}
EOF
