#!/usr/bin/env python3
"""Writes the small pictures of the preloader's fixtures (2 x 2 RGBA, one colour each).

Run from anywhere; the pictures land beside this script. The layouts are written by hand.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PICTURES = {
    "img/a.png": (255, 0, 0, 255),
    "img/b.png": (0, 255, 0, 255),
    "img/c.png": (0, 0, 255, 255),
    "img/d.png": (255, 255, 0, 255),
    "img/bg.png": (40, 40, 40, 255),
    "img/frame.png": (255, 0, 255, 255),
    "img/hidden.png": (0, 255, 255, 255),
    "img/editor.png": (128, 128, 128, 255),
    "old/sheet.png": (10, 200, 10, 255),
    "old/button.png": (200, 10, 10, 255),
    "font/digits.png": (255, 255, 255, 255),
}


def png(rgba, size=2):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    row = b"\x00" + bytes(rgba) * size
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * size))
            + chunk(b"IEND", b""))


for name, colour in PICTURES.items():
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(colour))
