#!/usr/bin/env python3
"""Writes the installer's pictures into this folder: the wizard's side picture
(wizard.bmp), the program's icon (setup.ico) and the progress page's two clips
(copy.avi, remove.avi: small uncompressed AVI files, 8 frames each).

Run again after changing a picture: python3 make_resources.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PALETTE = [(0, 0, 0), (255, 255, 255), (192, 192, 192), (128, 128, 128), (0, 0, 128), (0, 128, 128),
           (0, 0, 255), (255, 255, 0)]


def dib(width, height, pixel):
    """BITMAPINFOHEADER, an 8-bit colour table and bottom-up rows."""
    stride = (width + 3) // 4 * 4
    rows = [bytes(pixel(x, y) for x in range(width)) + bytes(stride - width) for y in range(height - 1, -1, -1)]
    bits = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 2835, 2835, len(PALETTE), 0)
    return header, table, bits


def write_bmp(name, width, height, pixel):
    header, table, bits = dib(width, height, pixel)
    offset = 14 + len(header) + len(table)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset) + header + table + bits)


def side_picture(x, y):
    # A blue band with a teal diagonal stripe: the wizard's picture beside each page.
    if abs((x + y // 2) % 40 - 20) < 3:
        return 5
    return 4 if x < 110 else 2


def icon_pixel(x, y):
    # A white sheet with a blue bar chart on it.
    if x < 4 or x > 27 or y < 2 or y > 29:
        return 2
    bars = {8: 20, 14: 12, 20: 16}
    for left, top in bars.items():
        if left <= x < left + 4 and y >= top and y < 27:
            return 6
    return 1


def write_ico(name):
    header, table, bits = dib(32, 32, icon_pixel)
    # In an icon the height counts the XOR image and the AND mask.
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 8, 0, len(bits) + 32 * 4, 0, 0, len(PALETTE), 0)
    mask = bytes(32 * 4)
    image = header + table + bits + mask
    entry = struct.pack("<BBBBHHII", 32, 32, len(PALETTE), 0, 1, 8, len(image), 6 + 16)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1) + entry + image)


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def riff_list(tag, kind, data):
    return tag + struct.pack("<I", len(data) + 4) + kind + data


def write_avi(name, frames):
    """An uncompressed 8-bit AVI of 32 x 32 frames, 10 frames a second."""
    width = height = 32
    header, table, _ = dib(width, height, lambda x, y: 0)
    images = []
    for frame in frames:
        _, _, bits = dib(width, height, frame)
        images.append(bits)
    size = len(images[0])
    avih = struct.pack("<IIIIIIIIII4I", 100000, size * 10, 0, 0x10, len(images), 0, 1, size, width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIIIhhhh", b"vids", b"DIB ", 0, 0, 0, 0, 1, 10, 0, len(images), size, 0xFFFFFFFF,
                       0, 0, 0, width, height)
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", header + table))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    movi_data = b"".join(chunk(b"00db", bits) for bits in images)
    movi = riff_list(b"LIST", b"movi", movi_data)
    index = b""
    offset = 4
    for bits in images:
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(bits))
        offset += 8 + len(bits)
    body = hdrl + movi + chunk(b"idx1", index)
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", len(body) + 4) + b"AVI " + body)


def moving_sheet(step, reverse):
    # A sheet of paper moving from the left folder to the right one (or back).
    def pixel(x, y):
        if 2 <= y < 12 and (x < 8 or x >= 24):
            return 7  # the two folders
        position = 4 + step * 3 if not reverse else 25 - step * 3
        if position <= x < position + 5 and 16 <= y < 24:
            return 1
        return 2
    return pixel


write_bmp("wizard.bmp", 120, 230, side_picture)
write_ico("setup.ico")
write_avi("copy.avi", [moving_sheet(i, False) for i in range(8)])
write_avi("remove.avi", [moving_sheet(i, True) for i in range(8)])
