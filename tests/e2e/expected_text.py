#!/usr/bin/env python3
"""The pixels a text covers, worked out from the font file alone.

Reads an .mxf file (magic -100, then width, height and blank, then the
cells column by column, glyph by glyph, all little-endian 32-bit) and lays
the text out by its rules: each glyph moves the pen by the column index of
its rightmost drawn cell, a glyph that draws nothing by the last advance,
and a newline returns to x 0 and moves down by the deepest row index drawn
so far. Writes a W x H PGM picture, white where a pixel is drawn.

    expected_text.py FONT.mxf TEXT W H OUT.pgm
"""
import struct
import sys


def main():
    font_path, text, width, height, out_path = sys.argv[1:6]
    width, height = int(width), int(height)
    data = open(font_path, "rb").read()
    magic, gw, gh, blank = struct.unpack_from("<4i", data, 0)
    assert magic == -100, "not a font file"
    cells = len(data) // 4 - 4

    def drawn(code, x, y):
        index = (code * gw + x) * gh + y
        # A cell the file does not hold is blank.
        return index < cells and struct.unpack_from("<i", data, 16 + 4 * index)[0] != blank

    lit = bytearray(width * height)
    pen_x = pen_y = advance = line_step = 0
    for ch in text.encode("ascii"):
        if ch == 10:
            pen_x, pen_y = 0, pen_y + line_step
            continue
        for x in range(gw):
            for y in range(gh):
                if drawn(ch, x, y):
                    px, py = pen_x + x, pen_y + y
                    if px < width and py < height:
                        lit[py * width + px] = 255
                    advance, line_step = x, max(line_step, y)
        pen_x += advance
    with open(out_path, "wb") as out:
        out.write(b"P5 %d %d 255\n" % (width, height) + bytes(lit))


main()
