#!/usr/bin/env python3
"""Writes the SDK UI tests' snapshot layout and its small pictures (run from this folder).

The layout is laid out for the tests' 200 x 150 window: "mainLayer" holds the frame "bg", the
picture area "pic" (wider than tall, with a red background the dialog removes), the "close"
button and one action button "button1" whose icon child sticks out to its right, and a white
"flash" whose alpha the timelines animate: "aniFlash" frames 0-6, "aniShow" 6-36, "aniClose"
36-54 (0.1 s, 0.5 s and 0.3 s).
"""
import json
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


PICTURES = {
    "snap_bg.png": ((180, 120), (220, 220, 220, 255)),
    "snap_close.png": ((16, 16), (255, 0, 0, 255)),
    "snap_button.png": ((30, 14), (0, 160, 0, 255)),
    "snap_icon.png": ((8, 8), (255, 255, 0, 255)),
    "snap_flash.png": ((180, 120), (255, 255, 255, 255)),
}


def sprite(name, path, x, y, tag=None, children=None, anchor=(0.5, 0.5)):
    node = {"ctype": "SpriteObjectData", "Name": name, "FileData": {"Path": path},
            "AnchorPoint": {"ScaleX": anchor[0], "ScaleY": anchor[1]}, "Position": {"X": x, "Y": y}}
    if tag is not None:
        node["ActionTag"] = tag
    if children:
        node["Children"] = children
    return node


layout = {"Content": {"Content": {
    "ObjectData": {"ctype": "GameNodeObjectData", "Name": "Snapshot", "Size": {"X": 200, "Y": 150},
                   "Children": [
        {"ctype": "PanelObjectData", "Name": "mainLayer", "Size": {"X": 180, "Y": 120},
         "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Position": {"X": 100, "Y": 75},
         "Children": [
             sprite("bg", "snap_bg.png", 90, 60),
             {"ctype": "PanelObjectData", "Name": "pic", "Size": {"X": 150, "Y": 100},
              "Position": {"X": 15, "Y": 10}, "ComboBoxIndex": 1,
              "SingleColor": {"R": 255, "G": 0, "B": 0}},
             sprite("close", "snap_close.png", 172, 112),
             sprite("button1", "snap_button.png", 90, 8,
                    children=[sprite("icon", "snap_icon.png", 34, 3, anchor=(0, 0))]),
             sprite("flash", "snap_flash.png", 90, 60, tag=21),
         ]}]},
    "Animation": {"Duration": 54, "Speed": 1.0, "Timelines": [
        {"ActionTag": 21, "Property": "Alpha", "Frames": [
            {"FrameIndex": 0, "Value": 255}, {"FrameIndex": 6, "Value": 0},
            {"FrameIndex": 36, "Value": 0}, {"FrameIndex": 54, "Value": 0}]}]},
    "AnimationList": [{"Name": "aniFlash", "StartIndex": 0, "EndIndex": 6},
                      {"Name": "aniShow", "StartIndex": 6, "EndIndex": 36},
                      {"Name": "aniClose", "StartIndex": 36, "EndIndex": 54}]}}}

for name, (size, colour) in PICTURES.items():
    with open(name, "wb") as f:
        f.write(solid_png(size[0], size[1], colour))
with open("game/json/snapshot.json", "w") as f:
    json.dump(layout, f, indent=1)
    f.write("\n")
