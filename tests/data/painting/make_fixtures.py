#!/usr/bin/env python3
"""Writes the brushes and pictures the painting tests read (run from this folder)."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(width, height, pixel):
    """RGBA PNG; pixel(x, y) gives (r, g, b, a) with y counted from the top row."""
    rows = []
    for y in range(height):
        row = bytearray(b"\x00")
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
            + chunk(b"IEND", b""))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# Brushes: 4 x 4 opaque white squares (one stamp covers exactly 4 x 4 pixels).
white = lambda x, y: (255, 255, 255, 255)
write("pen/solid_brush.png", png_bytes(4, 4, white))
write("pen/001.png", png_bytes(4, 4, white))
# A red brush for the hue pen (its hue turns red into green and blue).
write("pen/red_brush.png", png_bytes(4, 4, lambda x, y: (255, 0, 0, 255)))
# A picture 40 x 20: its left half opaque blue, its right half transparent.
write("picture.png", png_bytes(40, 20, lambda x, y: (0, 0, 255, 255) if x < 20 else (0, 0, 0, 0)))
# A sticker: 6 x 6 opaque green.
write("sticker.png", png_bytes(6, 6, lambda x, y: (0, 255, 0, 255)))
