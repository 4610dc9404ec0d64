#!/usr/bin/env python3
"""Reads an 8-bit RGB or RGBA PNG (no interlace) and answers questions about its pixels.

png_pixels.py FILE size                 -> "W H"
png_pixels.py FILE pixel X Y            -> "R G B"
png_pixels.py FILE alpha X Y            -> the opacity 0-255 (255 in a picture without opacity)
png_pixels.py FILE herorun X            -> "COLOUR START END" of the longest vertical run in column X
                                           whose dominant channel leads the other two by 12 or more
                                           (COLOUR red, green, blue, or none)
png_pixels.py FILE amberrun X           -> "START END" of the longest run with red > green > blue, each
                                           by 12 or more
png_pixels.py FILE mean Y X0 X1         -> the mean brightness (R+G+B)/3 of row Y, columns X0..X1
"""
import struct
import sys
import zlib


def read_png(path, rows_needed=None):
    """The first `rows_needed` rows (all when None): unfiltering is slow, so ask only for what is
    looked at."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG"
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if rows_needed == 0:
        return width, height, channels, []
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height if rows_needed is None else min(rows_needed, height)):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def pixel(image, x, y):
    _, _, channels, rows = image
    return tuple(rows[y][x * channels:x * channels + 3])


def alpha(image, x, y):
    _, _, channels, rows = image
    return rows[y][x * channels + 3] if channels == 4 else 255


def dominant(rgb):
    for index, name in enumerate(("red", "green", "blue")):
        others = [rgb[j] for j in range(3) if j != index]
        if all(rgb[index] - other >= 12 for other in others):
            return name
    return None


def longest_run(image, x, test):
    height = image[1]
    best, current = (None, 0, -1), None
    for y in range(height + 1):
        value = test(pixel(image, x, y)) if y < height else None
        if current and value == current[0]:
            current = (current[0], current[1], y)
        else:
            if current and current[2] - current[1] > best[2] - best[1]:
                best = current
            current = (value, y, y) if value else None
    return best


def main():
    what = sys.argv[2]
    rows_needed = {"size": 0, "pixel": "y", "alpha": "y"}.get(what)
    if rows_needed == "y":
        rows_needed = int(sys.argv[4]) + 1
    image = read_png(sys.argv[1], rows_needed)
    if what == "size":
        print(image[0], image[1])
    elif what == "pixel":
        print(*pixel(image, int(sys.argv[3]), int(sys.argv[4])))
    elif what == "alpha":
        print(alpha(image, int(sys.argv[3]), int(sys.argv[4])))
    elif what == "herorun":
        colour, start, end = longest_run(image, int(sys.argv[3]), dominant)
        print(colour or "none", start, end)
    elif what == "amberrun":
        amber = lambda p: "amber" if p[0] - p[1] >= 12 and p[1] - p[2] >= 12 else None
        _, start, end = longest_run(image, int(sys.argv[3]), amber)
        print(start, end)
    elif what == "mean":
        y, x0, x1 = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        values = [sum(pixel(image, x, y)) / 3 for x in range(x0, x1 + 1)]
        print("%.1f" % (sum(values) / len(values)))


main()
