#!/bin/sh
# Draws the editor's window icon, quillon.png (64x64): a written page on a blue
# tile with a quill pen across it. Needs ImageMagick's convert. The PNG is kept in
# the repository; run this script again only to change the picture.
set -e
out="${1:-$(dirname "$0")/quillon.png}"
convert -size 64x64 xc:none \
  -fill '#2d5f8a' -stroke '#1b3d5c' -strokewidth 2 -draw 'roundrectangle 2,2 61,61 10,10' \
  -fill '#fdfdf6' -stroke '#c9c9bd' -strokewidth 1 -draw 'polygon 14,9 42,9 50,17 50,55 14,55' \
  -fill '#dcdccf' -stroke none -draw 'polygon 42,9 42,17 50,17' \
  -stroke '#7a8794' -strokewidth 2 \
  -draw 'line 19,22 40,22' -draw 'line 19,29 44,29' -draw 'line 23,36 44,36' \
  -draw 'line 23,43 38,43' -draw 'line 19,50 34,50' \
  -stroke '#8a4b12' -strokewidth 2 -draw 'line 30,50 56,10' \
  -fill '#f0a030' -stroke '#b06a10' -strokewidth 1 \
  -draw 'polygon 56,8 59,12 50,30 42,36 44,27' \
  -fill '#3a2a1a' -stroke none -draw 'polygon 29,52 31,47 33,49' \
  PNG32:"$out"
