#!/usr/bin/env python3
"""Turns the icon's PNG renderings (8-bit RGBA, as rsvg-convert writes them) into a C++ file of
RGBA bytes for the window to set as its icon: icon_pixels.py OUT.cpp NAME=FILE.png ..."""
import struct
import sys
import zlib


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgba(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 6 or interlace != 0:
        sys.exit(f"{path}: expected 8-bit RGBA without interlacing")
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, b"".join(rows)


def main():
    out = ["// Made at build time by data/icon_pixels.py from data/viewer.svg: do not edit.",
           '#include "host/frontend/window/window_icon.h"', ""]
    for argument in sys.argv[2:]:
        name, path = argument.split("=", 1)
        width, height, pixels = read_rgba(path)
        out.append(f"static const unsigned char {name}Rgba[] = {{")
        for i in range(0, len(pixels), 16):
            out.append("  " + ", ".join(str(v) for v in pixels[i:i + 16]) + ",")
        out.append("};")
        out.append(f"const WindowIconImage {name} = {{{width}, {height}, {name}Rgba}};")
    open(sys.argv[1], "w").write("\n".join(out) + "\n")


main()
