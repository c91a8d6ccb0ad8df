#!/usr/bin/env python3
"""Writes the small images the renderer tests decode (run from this folder)."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(path, width, height, color_type, rows, palette=None, trns=None):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
    if palette:
        out += chunk(b"PLTE", bytes(sum(palette, ())))
    if trns:
        out += chunk(b"tRNS", bytes(trns))
    out += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


# 2 x 2 RGBA, straight alpha: red opaque, green half, blue clear, white quarter.
png("rgba_2x2.png", 2, 2, 6, [[255, 0, 0, 255, 0, 255, 0, 128], [0, 0, 255, 0, 255, 255, 255, 64]])
# 2 x 1 palette with transparency: index 0 yellow at alpha 128, index 1 opaque cyan.
png("palette_2x1.png", 2, 1, 3, [[0, 1]], palette=[(255, 255, 0), (0, 255, 255)], trns=[128])
# 8 x 4 opaque atlas: left 4 x 4 red, right 4 x 4 blue.
png("atlas.png", 8, 4, 2, [[255, 0, 0] * 4 + [0, 0, 255] * 4 for _ in range(4)])
# 6 x 6 opaque magenta, a size that is not a power of two.
png("npot_6x6.png", 6, 6, 2, [[255, 0, 255] * 6 for _ in range(6)])
# A PNG signature followed by junk.
with open("corrupt.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + b"not really a png" * 4)
