#!/bin/sh
# Writes the workbench's scalable icon, tinto.svg: the same picture as tinto.png (a
# palette of three colour drops on a warm gradient tile) on a 48-unit canvas. The
# build renders the hicolor PNG sizes from it. Run again only to change it.
set -e
out="${1:-$(dirname "$0")/tinto.svg}"
cat > "$out" <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
  <defs>
    <radialGradient id="tile" cx="24" cy="24" r="34" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="#fff1c9"/>
      <stop offset="1" stop-color="#c2522e"/>
    </radialGradient>
  </defs>
  <rect x="1" y="1" width="46" height="46" rx="8" ry="8" fill="url(#tile)" stroke="#5a1d0e" stroke-width="2"/>
  <g stroke="#1b1b1b" stroke-width="1">
    <circle cx="16" cy="18" r="9" fill="#2e6fc2"/>
    <circle cx="32" cy="18" r="8" fill="#f2c230"/>
    <circle cx="24" cy="32" r="9" fill="#3aa357"/>
  </g>
</svg>
SVG
