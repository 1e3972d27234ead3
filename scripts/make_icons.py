#!/usr/bin/env python3
"""Makes the installed icons from the window's own icon, window/kristall.xpm (32 x 32), so that
the desktop shows the picture the window shows: packaging/icons/kristall.svg, one square per
pixel drawn with crisp edges, and kristall-48.png, kristall-128.png and kristall-256.png, scaled
nearest-neighbour. Standard library only; the same bytes on every run.

    scripts/make_icons.py            (from any folder; rewrites the icons)

Run it after changing kristall.xpm and commit the icons with it.
"""

import os
import re
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
XPM = os.path.join(ROOT, "window", "kristall.xpm")
ICON_DIR = os.path.join(ROOT, "packaging", "icons")
PNG_SIZES = (48, 128, 256)
TRANSPARENT = None


def read_xpm(path):
    """The XPM's pixels as rows of (red, green, blue) tuples, None for a transparent pixel."""
    with open(path, encoding="ascii") as xpm:
        strings = re.findall(r'"([^"]*)"', xpm.read())
    width, height, colours, chars = (int(word) for word in strings[0].split()[:4])
    palette = {}
    for line in strings[1:1 + colours]:
        key, value = line[:chars], line[chars:].split()
        colour = value[value.index("c") + 1]
        palette[key] = (TRANSPARENT if colour.lower() == "none"
                        else tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5)))
    rows = strings[1 + colours:1 + colours + height]
    if len(rows) != height or any(len(row) != width * chars for row in rows):
        sys.exit(f"{path}: the pixel rows do not match the size {width} x {height}")
    return [[palette[row[x * chars:(x + 1) * chars]] for x in range(width)] for row in rows]


def svg_of(pixels):
    height, width = len(pixels), len(pixels[0])
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}" shape-rendering="crispEdges">']
    for y, row in enumerate(pixels):
        for x, colour in enumerate(row):
            if colour is not TRANSPARENT:
                fill = "#%02x%02x%02x" % colour
                lines.append(f'<rect x="{x}" y="{y}" width="1" height="1" fill="{fill}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def png_of(pixels, size):
    """An RGBA PNG of side size, each pixel the source pixel it falls on (nearest-neighbour)."""
    height, width = len(pixels), len(pixels[0])
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # filter type None
        row = pixels[y * height // size]
        for x in range(size):
            colour = row[x * width // size]
            raw += bytes((0, 0, 0, 0)) if colour is TRANSPARENT else bytes(colour + (255,))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    pixels = read_xpm(XPM)
    os.makedirs(ICON_DIR, exist_ok=True)
    with open(os.path.join(ICON_DIR, "kristall.svg"), "w", encoding="ascii") as svg:
        svg.write(svg_of(pixels))
    for size in PNG_SIZES:
        with open(os.path.join(ICON_DIR, f"kristall-{size}.png"), "wb") as png:
            png.write(png_of(pixels, size))


if __name__ == "__main__":
    main()
