#!/usr/bin/env python3
"""Writes the add-in's bitmap files (8-bit BMPs with palettes) into this folder.

Run again after changing a picture: python3 make_bitmaps.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(name, width, height, palette, pixel):
    """An uncompressed 8-bit bottom-up BMP; pixel(x, y) answers a palette index."""
    stride = (width + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytes(pixel(x, y) for x in range(width))
        rows.append(row + bytes(stride - width))
    bits = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, len(palette), 0)
    offset = 14 + len(header) + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(file_header + header + table + bits)


# The system colours the controls sit on: 0 black, 1 white, 2 button face, 3 shadow,
# 4 dark grey, 5 window text blue, 6 highlight.
SMALL = [(0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128), (64, 64, 64), (0, 0, 128),
         (0, 0, 255), (255, 255, 0)]


def box(x, y, size):
    return x == 0 or y == 0 or x == size - 1 or y == size - 1


def expand_buttons():
    # Two 9 x 9 cells: collapsed (+) and expanded (-).
    def pixel(x, y):
        cell, cx = divmod(x, 9)
        if box(cx, y, 9):
            return 3
        if y == 4 and 2 <= cx <= 6:
            return 0
        if cell == 0 and cx == 4 and 2 <= y <= 6:
            return 0
        return 1
    write_bmp("expand.bmp", 18, 9, SMALL, pixel)


def check_boxes():
    # Four 13 x 13 cells: unchecked, checked, partly checked, greyed.
    def tick(cx, y):
        return (3 <= cx <= 5 and y == cx + 3) or (5 <= cx <= 9 and y == 13 - cx - 3 + 2) or \
               (3 <= cx <= 5 and y == cx + 4) or (5 <= cx <= 9 and y == 13 - cx - 2 + 2)

    def pixel(x, y):
        cell, cx = divmod(x, 13)
        if cx == 0 or y == 0:
            return 3
        if cx == 12 or y == 12:
            return 1
        if cx == 1 or y == 1:
            return 4
        inside = 2 if cell >= 2 else 1
        if cell in (1, 2) and tick(cx, y):
            return 0 if cell == 1 else 3
        if cell == 3 and tick(cx, y):
            return 3
        return inside if cell != 3 else 2
    write_bmp("checks.bmp", 52, 13, SMALL, pixel)


def help_cards():
    # Two 16 x 15 cells: a card with a question mark; the checked cell on yellow.
    mark = ["..XXXX..", ".XX..XX.", ".....XX.", "....XX..", "...XX...", "...XX...", "........", "...XX..."]

    def pixel(x, y):
        cell, cx = divmod(x, 16)
        background = 7 if cell == 1 else 2
        if 2 <= cx <= 13 and 1 <= y <= 13:
            if cx in (2, 13) or y in (1, 13):
                return 0
            mx, my = cx - 4, y - 3
            if 0 <= mx < 8 and 0 <= my < 8 and mark[my][mx] == "X":
                return 5
            return 1
        return background
    write_bmp("helpcard.bmp", 32, 15, SMALL, pixel)


def swap_sides():
    # 11 x 11: two arrows pointing left and right.
    def pixel(x, y):
        if y == 3 and 2 <= x <= 9:
            return 0
        if y == 7 and 1 <= x <= 8:
            return 0
        if abs(y - 3) == 1 and x == 8 or abs(y - 3) == 2 and x == 7:
            return 0
        if abs(y - 7) == 1 and x == 2 or abs(y - 7) == 2 and x == 3:
            return 0
        return 2
    write_bmp("swap.bmp", 11, 11, SMALL, pixel)


def variable_types():
    # Four 12 x 12 cells, one per variable type: nominal (three dots), ordinal (rising
    # bars), continuous (a slope), text (lines of text).
    def pixel(x, y):
        cell, cx = divmod(x, 12)
        if cell == 0 and y in (3, 4, 7, 8) and cx in (2, 3, 6, 7, 9, 10) and not (y > 5 and cx > 8):
            return 5
        if cell == 1 and y >= 10 - 3 * ((cx - 1) // 3) and cx % 3 != 0 and 1 <= cx <= 10:
            return 5
        if cell == 2 and 1 <= cx <= 10 and y == 11 - cx:
            return 5
        if cell == 3 and y in (2, 5, 8, 11) and 1 <= cx <= (10 if y != 11 else 6):
            return 0
        return 1
    write_bmp("types.bmp", 48, 12, SMALL, pixel)


def gradient_palette():
    # 256 entries: 0 black, 1 white, then a blue-to-teal ramp.
    palette = [(0, 0, 0), (255, 255, 255)]
    for i in range(254):
        t = i / 253.0
        palette.append((int(20 + 30 * t), int(40 + 150 * t), int(120 + 120 * t)))
    return palette


def picture(name, width, height, frame):
    def pixel(x, y):
        if frame and (x < 2 or y < 2 or x >= width - 2 or y >= height - 2):
            return 0
        # A diagonal ramp with a white band through it.
        level = 2 + (x + y) * 253 // (width + height)
        if abs((x - y * 2) % 97 - 48) < 3:
            return 1
        return min(level, 255)
    write_bmp(name, width, height, gradient_palette(), pixel)


if __name__ == "__main__":
    expand_buttons()
    check_boxes()
    help_cards()
    swap_sides()
    variable_types()
    picture("splash.bmp", 320, 180, True)
    picture("about.bmp", 360, 150, False)
