#!/bin/sh
# Writes the editor's scalable icon, quillon.svg: the same picture as quillon.png
# (a written page on a blue tile with a quill pen across it) on a 64-unit canvas.
# The build renders the hicolor PNG sizes from it. Run again only to change it.
set -e
out="${1:-$(dirname "$0")/quillon.svg}"
cat > "$out" <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect x="2" y="2" width="59" height="59" rx="10" ry="10" fill="#2d5f8a" stroke="#1b3d5c" stroke-width="2"/>
  <polygon points="14,9 42,9 50,17 50,55 14,55" fill="#fdfdf6" stroke="#c9c9bd" stroke-width="1"/>
  <polygon points="42,9 42,17 50,17" fill="#dcdccf"/>
  <g stroke="#7a8794" stroke-width="2" stroke-linecap="round">
    <line x1="19" y1="22" x2="40" y2="22"/>
    <line x1="19" y1="29" x2="44" y2="29"/>
    <line x1="23" y1="36" x2="44" y2="36"/>
    <line x1="23" y1="43" x2="38" y2="43"/>
    <line x1="19" y1="50" x2="34" y2="50"/>
  </g>
  <line x1="30" y1="50" x2="56" y2="10" stroke="#8a4b12" stroke-width="2"/>
  <polygon points="56,8 59,12 50,30 42,36 44,27" fill="#f0a030" stroke="#b06a10" stroke-width="1"/>
  <polygon points="29,52 31,47 33,49" fill="#3a2a1a"/>
</svg>
SVG
