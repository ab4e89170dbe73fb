#!/usr/bin/env python3
"""Draws the grid and tab cursors (32 x 32 monochrome) and the tab close
button (16 x 16) as XPM images.

Run from this folder to regenerate the .xpm files; the program embeds them as
Qt resources. Pixels: 'X' black, 'o' white, '.' transparent. The hot spot is
written into the XPM header.
"""

W = H = 32

ARROW = [
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooXXXXX",
    "XooXooX",
    "XoX XooX",
    "XX  XooX",
    "X    XooX",
    "     XooX",
    "      XX",
]


def blank():
    return [["."] * W for _ in range(H)]


def put(img, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        img[y][x] = c


def outline(img, black):
    """White one-pixel ring around the given black pixels."""
    for (x, y) in black:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in black:
                    put(img, x + dx, y + dy, "o")
    for (x, y) in black:
        put(img, x, y, "X")


def bold_cross():
    black = set()
    for i in range(9, 23):          # bars 14 pixels long
        for w in (15, 16):          # and 2 pixels wide
            black.add((w, i))
            black.add((i, w))
    return black


def small_plus(cx, cy):
    black = set()
    for i in range(-2, 3):
        black.add((cx + i, cy))
        black.add((cx, cy + i))
    return black


def arrow(img):
    for y, row in enumerate(ARROW):
        for x, c in enumerate(row):
            if c in "Xo":
                put(img, x, y, c)


def triangle(apex_x, apex_y, height, up):
    black = set()
    for k in range(height):
        y = apex_y + k if up else apex_y - k
        for x in range(apex_x - k, apex_x + k + 1):
            black.add((x, y))
    return black


def write(name, img, hot, colours=(('X', '#000000'), ('o', '#FFFFFF'))):
    h, w = len(img), len(img[0])
    head = '"%d %d %d 1' % (w, h, len(colours) + 1) + (' %d %d",' % hot if hot else '",')
    lines = ['/* XPM */', 'static const char* %s[] = {' % (name + "_xpm"), head, '". c None",']
    lines += ['"%s c %s",' % c for c in colours]
    rows = ['"%s"' % "".join(r) for r in img]
    lines.append(",\n".join(rows))
    lines.append("};")
    with open(name + ".xpm", "w") as f:
        f.write("\n".join(lines) + "\n")


img = blank()
outline(img, bold_cross())
write("VkBoldCrossCursor", img, (15, 16))

img = blank()
outline(img, bold_cross())
outline(img, small_plus(25, 6))
write("VkBoldCrossPlusCursor", img, (15, 16))

img = blank()
arrow(img)
outline(img, triangle(17, 2, 4, True))
outline(img, triangle(17, 13, 4, False))
write("VkUpDownCursor", img, (0, 0))

img = blank()
arrow(img)
box = set()
for x in range(12, 23):
    for y in range(18, 29):
        box.add((x, y))
for (x, y) in box:
    edge = x in (12, 22) or y in (18, 28)
    put(img, x, y, "X" if edge else "o")
for (x, y) in small_plus(17, 23):
    put(img, x, y, "X")
write("VkDragPlusCursor", img, (0, 0))

# Close button: a 15 x 15 square with a dark grey frame, a red fill and a white
# cross outlined in grey; the last row and column are transparent.
img = [["."] * 16 for _ in range(16)]
for y in range(15):
    for x in range(15):
        img[y][x] = "g" if x in (0, 14) or y in (0, 14) else "r"
cross = set()
for i in range(4, 11):
    cross.add((i, i))
    cross.add((14 - i, i))
    cross.add((i + 1, i) if i < 10 else (i, i))
    cross.add((13 - i, i) if i < 10 else (14 - i, i))
for (x, y) in cross:
    for dx in (-1, 0, 1):
        for dy in (-1, 0, 1):
            if (x + dx, y + dy) not in cross and 0 < x + dx < 14 and 0 < y + dy < 14:
                img[y + dy][x + dx] = "s"
for (x, y) in cross:
    img[y][x] = "w"
write("VkCloseButtonRed", img, None,
      (("g", "#404040"), ("r", "#D02020"), ("w", "#FFFFFF"), ("s", "#909090")))
