"""The installed icons show the picture the window shows: the SVG has one square of each
non-transparent pixel of window/kristall.xpm in its colour, and each PNG, read by PIL, is that
picture scaled nearest-neighbour; the desktop entry names the icon and starts the program."""

import configparser
import os
import sys
import xml.etree.ElementTree as ElementTree

import pytest
from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from make_icons import ICON_DIR, PNG_SIZES, XPM, read_xpm  # noqa: E402

PIXELS = read_xpm(XPM)
SIDE = 32


def test_window_icon_is_32_pixels_square():
    assert len(PIXELS) == SIDE and all(len(row) == SIDE for row in PIXELS)


def test_svg_has_a_square_per_pixel():
    svg = ElementTree.parse(os.path.join(ICON_DIR, "kristall.svg")).getroot()
    assert svg.get("viewBox") == f"0 0 {SIDE} {SIDE}"
    assert svg.get("shape-rendering") == "crispEdges"
    squares = {}
    for rect in svg.iter("{http://www.w3.org/2000/svg}rect"):
        assert (rect.get("width"), rect.get("height")) == ("1", "1")
        squares[int(rect.get("x")), int(rect.get("y"))] = rect.get("fill")
    expected = {(x, y): "#%02x%02x%02x" % colour for y, row in enumerate(PIXELS)
                for x, colour in enumerate(row) if colour is not None}
    assert squares == expected


@pytest.mark.parametrize("size", PNG_SIZES)
def test_png_is_the_window_icon_scaled(size):
    with Image.open(os.path.join(ICON_DIR, f"kristall-{size}.png")) as png:
        assert png.size == (size, size)
        picture = png.convert("RGBA").load()
        for y in range(size):
            for x in range(size):
                colour = PIXELS[y * SIDE // size][x * SIDE // size]
                if colour is None:
                    assert picture[x, y][3] == 0, (x, y)
                else:
                    assert picture[x, y] == colour + (255,), (x, y)


def test_desktop_entry_names_the_icon_and_the_program():
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(ROOT, "window", "kristall.desktop"))
    desktop = entry["Desktop Entry"]
    assert (desktop["Type"], desktop["Icon"], desktop["Exec"]) == ("Application", "kristall",
                                                                   "kristall")
