#!/usr/bin/env python3
"""Writes the small pictures, fonts, particle files and tile maps the scene tests read (run from this folder)."""
import base64
import gzip
import plistlib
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


# ---- nine-slice picture: 30 x 30, caps of 10, each of the nine regions its own colour.
NINE = [[(255, 0, 0, 255), (255, 0, 255, 255), (0, 255, 0, 255)],      # top: left, edge, right
        [(128, 128, 128, 255), (255, 255, 255, 255), (255, 128, 0, 255)],  # middle
        [(0, 0, 255, 255), (0, 255, 255, 255), (255, 255, 0, 255)]]    # bottom
write("nine.png", png_bytes(30, 30, lambda x, y: NINE[y // 10][x // 10]))

# ---- particles: an 8 x 8 opaque white picture, beside the files and embedded in them.
particle_png = png_bytes(8, 8, lambda x, y: (255, 255, 255, 255))
write("particle.png", particle_png)


def particle_settings(**overrides):
    d = {
        "maxParticles": 100, "duration": -1.0, "particleLifespan": 1.0, "particleLifespanVariance": 0.0,
        "angle": 90.0, "angleVariance": 10.0, "speed": 60.0, "speedVariance": 5.0,
        "gravityx": 0.0, "gravityy": -30.0, "radialAcceleration": 2.0, "radialAccelVariance": 1.0,
        "tangentialAcceleration": 3.0, "tangentialAccelVariance": 1.5,
        "startParticleSize": 8.0, "startParticleSizeVariance": 2.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 1.0,
        "rotationStart": 0.0, "rotationStartVariance": 0.0, "rotationEnd": 90.0, "rotationEndVariance": 0.0,
        "startColorRed": 1.0, "startColorGreen": 0.5, "startColorBlue": 0.25, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 0.0, "finishColorGreen": 0.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.5,
        "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "sourcePositionx": 0.0, "sourcePositiony": 0.0,
        "sourcePositionVariancex": 4.0, "sourcePositionVariancey": 2.0,
        "emitterType": 0, "blendFuncSource": 770, "blendFuncDestination": 1,
        "emissionRate": 50.0, "textureFileName": "particle.png",
    }
    d.update(overrides)
    return d


def write_plist(path, d):
    with open(path, "wb") as f:
        plistlib.dump(d, f, fmt=plistlib.FMT_XML, sort_keys=True)


write_plist("fountain.plist", particle_settings())
write_plist("burst.plist", particle_settings(duration=0.1, particleLifespan=0.2, emissionRate=100.0))
radius = dict(emitterType=1, maxRadius=40.0, maxRadiusVariance=0.0, minRadius=10.0, minRadiusVariance=0.0,
              rotatePerSecond=180.0, rotatePerSecondVariance=0.0, blendFuncSource=1, blendFuncDestination=771)
write_plist("embedded_gzip.plist", particle_settings(
    textureFileName="embedded_gzip.png",
    textureImageData=base64.b64encode(gzip.compress(particle_png, mtime=0)).decode("ascii"), **radius))
write_plist("embedded_zlib.plist", particle_settings(
    textureFileName="embedded_zlib.png",
    textureImageData=base64.b64encode(zlib.compress(particle_png)).decode("ascii"), **radius))

# ---- bitmap font: a 32 x 16 page with "A" (8 x 10) and "B" (6 x 10) in white, a space without picture.
def font_page(x, y):
    if x < 8 and y < 10:
        return (255, 255, 255, 255)
    if 10 <= x < 16 and y < 10:
        return (255, 255, 255, 255)
    return (0, 0, 0, 0)


write("font_0.png", png_bytes(32, 16, font_page))
write("font.fnt", b"""info face="Test" size=12 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1
common lineHeight=12 base=10 scaleW=32 scaleH=16 pages=1 packed=0
page id=0 file="font_0.png"
chars count=3
char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15
char id=66 x=10 y=0 width=6 height=10 xoffset=1 yoffset=2 xadvance=7 page=0 chnl=15
char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15
kernings count=1
kerning first=65 second=66 amount=-1
""")

# ---- tile maps: a 20 x 20 tileset of 2 x 2 tiles of 8 x 8 with margin 1 and spacing 2 (magenta
# between), first GID 3. Each tile is two-tone (its colour on the left half, half as bright on
# the right) so that flips show.
TILE_COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]


def tileset_pixel(x, y):
    for row in range(2):
        for col in range(2):
            x0, y0 = 1 + col * 10, 1 + row * 10
            if x0 <= x < x0 + 8 and y0 <= y < y0 + 8:
                r, g, b = TILE_COLOURS[row * 2 + col]
                if x - x0 >= 4:
                    r, g, b = r // 2, g // 2, b // 2
                return (r, g, b, 255)
    return (255, 0, 255, 255)


write("tiles.png", png_bytes(20, 20, tileset_pixel))

# 3 x 2 map: top row tiles 0, 1, empty; bottom row 2, 3, 0 (GIDs are 3 + tile id).
GROUND = [3, 4, 0, 5, 6, 3]
FLIP_H = 0x80000000


def tmx(data_element, extra_layer=""):
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="8" tileheight="8" infinite="0">
 <tileset firstgid="3" name="tiles" tilewidth="8" tileheight="8" spacing="2" margin="1" tilecount="4" columns="2">
  <image source="tiles.png" width="20" height="20"/>
 </tileset>
 <layer id="1" name="ground" width="3" height="2">
  {data_element}
 </layer>{extra_layer}
</map>
""".encode()


def raw_tiles(tiles):
    return b"".join(struct.pack("<I", t) for t in tiles)


csv = ",\n".join(",".join(str(t) for t in GROUND[r * 3:(r + 1) * 3]) for r in range(2))
items = f"""
 <layer id="2" name="items" width="3" height="2">
  <data encoding="csv">0,0,{3 | FLIP_H},0,0,0</data>
 </layer>"""
write("map_csv.tmx", tmx(f'<data encoding="csv">\n{csv}\n</data>', items))
write("map_xml.tmx", tmx("<data>" + "".join(f'<tile gid="{t}"/>' if t else "<tile/>" for t in GROUND) + "</data>"))
write("map_base64.tmx", tmx('<data encoding="base64">' + base64.b64encode(raw_tiles(GROUND)).decode() + "</data>"))
write("map_zlib.tmx", tmx('<data encoding="base64" compression="zlib">'
                          + base64.b64encode(zlib.compress(raw_tiles(GROUND))).decode() + "</data>"))
write("map_gzip.tmx", tmx('<data encoding="base64" compression="gzip">'
                          + base64.b64encode(gzip.compress(raw_tiles(GROUND), mtime=0)).decode() + "</data>"))
# Five tiles where six belong: refused.
write("map_short.tmx", tmx('<data encoding="csv">3,4,0,5,6</data>'))
# The same map drawn isometric: not supported.
write("map_iso.tmx", tmx(f'<data encoding="csv">\n{csv}\n</data>').replace(b'"orthogonal"', b'"isometric"'))
