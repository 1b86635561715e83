#!/usr/bin/env python3
"""Draws the word entry window's 22x22 dictionary icon and writes it as an XPM of
18 colours that the program compiles in: a closed book with a blue cloth cover, a
darker spine, a gold title plate and the cream page block showing on two sides.

Usage: make-dictionary-icon.py OUTPUT.xpm
"""
import sys

W = H = 22
# key: (XPM character, colour)
PALETTE = {
    "none": (" ", "None"),
    "outline": (".", "#1B2340"),
    "spine_dark": ("+", "#243A78"),
    "spine": ("@", "#2F4C99"),
    "cover_1": ("#", "#3A5DB5"),
    "cover_2": ("$", "#4469C4"),
    "cover_3": ("%", "#4F76D0"),
    "cover_hi": ("&", "#6F93E3"),
    "gold_dark": ("*", "#9C7A1E"),
    "gold": ("=", "#D4A935"),
    "gold_hi": ("-", "#F2D370"),
    "page": (";", "#F7F0DC"),
    "page_line": (">", "#D9CFB4"),
    "page_shade": (",", "#BFB392"),
    "band": ("'", "#8E1F2A"),
    "band_hi": (")", "#C03A46"),
    "shadow": ("!", "#6B6B6B"),
    "ink": ("~", "#2A2A2A"),
}


def draw():
    px = [["none"] * W for _ in range(H)]

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[y][x] = c

    # page block behind the cover, offset down and to the right
    for y in range(4, 21):
        for x in range(6, 20):
            put(x, y, "page")
    for y in range(4, 21):
        put(19, y, "page_shade" if y % 2 else "page_line")
    for x in range(6, 20):
        put(x, 20, "page_shade" if x % 2 else "page_line")
    for y in range(5, 20, 2):
        put(18, y, "page_line")
    # cover
    for y in range(2, 19):
        for x in range(3, 18):
            shade = "cover_1" if x < 8 else "cover_2" if x < 13 else "cover_3"
            put(x, y, shade)
    for y in range(3, 18):
        put(16, y, "cover_hi")
    # spine
    for y in range(2, 19):
        put(4, y, "spine_dark")
        put(5, y, "spine")
        put(6, y, "spine")
    # bookmark ribbon hanging below the cover
    for y in range(17, 22):
        put(12, y, "band")
        put(13, y, "band_hi")
    # gold title plate with two lines of "ink" lettering
    for y in range(5, 11):
        for x in range(7, 15):
            put(x, y, "gold")
    for x in range(7, 15):
        put(x, 5, "gold_hi")
        put(x, 10, "gold_dark")
    for x in (8, 10, 11, 13):
        put(x, 7, "ink")
    for x in (9, 10, 12):
        put(x, 8, "ink")
    # gold rules on the spine
    for y in (4, 15):
        put(5, y, "gold")
        put(6, y, "gold_dark")
    # outline of the cover
    for x in range(3, 18):
        put(x, 2, "outline")
        put(x, 18, "outline")
    for y in range(2, 19):
        put(3, y, "outline")
        put(17, y, "outline")
    # drop shadow
    for y in range(5, 22):
        put(20, y, "shadow")
    for x in range(7, 21):
        put(x, 21, "shadow")
    return px


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-dictionary-icon.py OUTPUT.xpm")
    px = draw()
    used = {c for row in px for c in row}
    missing = set(PALETTE) - used
    if missing:
        sys.exit("colours not used: " + ", ".join(sorted(missing)))
    lines = ['"%d %d %d 1"' % (W, H, len(PALETTE))]
    for key, (ch, colour) in PALETTE.items():
        lines.append('"%s c %s"' % (ch, colour))
    for row in px:
        lines.append('"' + "".join(PALETTE[c][0] for c in row) + '"')
    with open(sys.argv[1], "w") as f:
        f.write("/* XPM */\n")
        f.write("/* 22x22 dictionary icon of the word entry window, drawn by make-dictionary-icon.py */\n")
        f.write("static const char *dictionary_icon_xpm[] = {\n")
        f.write(",\n".join(lines))
        f.write("\n};\n")


if __name__ == "__main__":
    main()
