"""Reads a label TIFF with each Python reader that is installed: tifffile, scikit-image and PIL.

Usage: read_label_tiff.py TIFF OUT. For each reader prints one line, "NAME DTYPE HEIGHT WIDTH" as
the reader gives the array, or "NAME missing" when the reader is not installed, and writes the
array's values as little-endian unsigned 32-bit numbers, row by row, to OUT.NAME.
"""

import importlib
import sys

import numpy


def read_with_tifffile(path):
    return importlib.import_module("tifffile").imread(path)


def read_with_skimage(path):
    return importlib.import_module("skimage.io").imread(path)


def read_with_pil(path):
    with importlib.import_module("PIL.Image").open(path) as image:
        return numpy.asarray(image)


READERS = {"tifffile": read_with_tifffile, "skimage": read_with_skimage, "pil": read_with_pil}


def main(path, out):
    for name, read in READERS.items():
        try:
            labels = read(path)
        except ImportError:
            print(name, "missing")
            continue
        print(name, labels.dtype, *labels.shape)
        labels.astype("<u4").tofile(f"{out}.{name}")


if __name__ == "__main__":
    main(*sys.argv[1:])
