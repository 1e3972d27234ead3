#!/usr/bin/python3
"""Prints a PNG's bytes without its tEXt chunk "Comment", the command line that wrote it.

Two commands that draw the same field (a sweep and one part of it, a task of a Slurm array and
one command) write the same picture with different command lines: without that one chunk their
files are the same bytes, the field's settings and the program's version included.
Usage: png_without_command.py FILE.png > OUT
"""

import struct
import sys

SIGNATURE = b"\x89PNG\r\n\x1a\n"
COMMAND_KEYWORD = b"Comment"


def chunks(data):
    position = len(SIGNATURE)
    while position < len(data):
        (length,) = struct.unpack(">I", data[position : position + 4])
        end = position + 12 + length
        yield data[position + 4 : position + 8], data[position + 8 : position + 8 + length], data[
            position:end
        ]
        position = end


def without_command(data):
    if not data.startswith(SIGNATURE):
        raise SystemExit("not a PNG")
    kept = [SIGNATURE]
    for kind, body, whole in chunks(data):
        if kind == b"tEXt" and body.split(b"\0", 1)[0] == COMMAND_KEYWORD:
            continue
        kept.append(whole)
    return b"".join(kept)


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as file:
        sys.stdout.buffer.write(without_command(file.read()))
