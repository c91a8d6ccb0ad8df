#!/usr/bin/env python3
"""Writes the small pictures the layout tests read (run from this folder)."""
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def solid_png(width, height, rgba):
    row = b"\x00" + bytes(rgba) * width
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(row * height))
            + chunk(b"IEND", b""))


for name, size, colour in [("red.png", (20, 20), (255, 0, 0, 255)),
                           ("blue.png", (40, 20), (0, 0, 255, 255)),
                           ("green.png", (10, 10), (0, 255, 0, 255))]:
    with open(name, "wb") as f:
        f.write(solid_png(size[0], size[1], colour))
