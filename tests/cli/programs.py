"""The four programs as the tests start them: their paths (named by ctest in the environment),
their version, and a helper that runs one on a terminal of a given width."""

import fcntl
import os
import pty
import struct
import subprocess
import termios

PROGRAMS = {
    "kristall": os.environ["KRISTALL"],
    "kristall-run": os.environ["KRISTALL_RUN"],
    "kristall-report": os.environ["KRISTALL_REPORT"],
    "kristall-plot": os.environ["KRISTALL_PLOT"],
}
VERSION = os.environ["KRISTALL_VERSION"]


def environment():
    """The tests' environment without a desktop session: kristall answers --help and --version
    without one."""
    kept = {name: value for name, value in os.environ.items()
            if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    # A COLUMNS that says otherwise changes no layout: only the terminal itself counts.
    kept["COLUMNS"] = "200"
    return kept


def run(program, arguments, **options):
    """program with arguments, its standard output piped; its status and both streams."""
    done = subprocess.run([PROGRAMS[program], *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=environment(),
                          check=False, **options)
    return done.returncode, done.stdout, done.stderr


def terminal(columns):
    """A pseudo-terminal of columns columns: its controlling and its program's side."""
    controlling, side = pty.openpty()
    fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    # Lines as the program writes them, without carriage returns added.
    attributes = termios.tcgetattr(side)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(side, termios.TCSANOW, attributes)
    return controlling, side


def run_on_terminal(program, arguments, columns):
    """program with its standard output on a terminal of columns columns; its status, what it
    wrote there and its standard error."""
    controlling, side = terminal(columns)
    try:
        process = subprocess.Popen([PROGRAMS[program], *arguments], stdout=side,
                                   stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                   env=environment())
        os.close(side)
        side = -1
        shown = bytearray()
        while True:
            try:
                chunk = os.read(controlling, 65536)
            except OSError:  # EIO: the program's side is closed
                break
            if not chunk:
                break
            shown += chunk
        error = process.stderr.read()
        process.stderr.close()
        return process.wait(), bytes(shown), error
    finally:
        os.close(controlling)
        if side >= 0:
            os.close(side)
