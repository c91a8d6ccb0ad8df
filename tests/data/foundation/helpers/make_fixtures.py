#!/usr/bin/env python3
"""Writes the helper tests' fixtures: a patient skeleton with two eye bones (the toolkit's patient
skeleton plus "eyel" and "eyer" under the head; its atlas is the toolkit's) and particle files."""
import json
import os

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.dirname(os.path.dirname(here))

with open(os.path.join(data, "skeleton", "patient.json")) as f:
    skeleton = json.load(f)
skeleton["bones"] += [
    {"name": "eyel", "parent": "head", "x": 20, "y": 8},
    {"name": "eyer", "parent": "head", "x": 20, "y": -8},
]
with open(os.path.join(here, "eyes.json"), "w") as f:
    json.dump(skeleton, f, indent=1, sort_keys=True)
    f.write("\n")

# A short burst in the engine's particle format, under the names the sound-key tests use.
burst = open(os.path.join(data, "scene", "burst.plist")).read()
os.makedirs(os.path.join(here, "particles"), exist_ok=True)
for name in ("correct", "star", "a.b"):
    with open(os.path.join(here, "particles", name + ".plist"), "w") as f:
        f.write(burst)
