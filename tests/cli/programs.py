"""The four programs as the tests start them: their paths (named by ctest in the environment),
their version, and a helper that runs one on a terminal of a given width."""

import fcntl
import os
import pty
import struct
import subprocess
import termios
import threading

PROGRAMS = {
    "kristall": os.environ["KRISTALL"],
    "kristall-run": os.environ["KRISTALL_RUN"],
    "kristall-report": os.environ["KRISTALL_REPORT"],
    "kristall-plot": os.environ["KRISTALL_PLOT"],
}
VERSION = os.environ["KRISTALL_VERSION"]
# A byte no help text contains, written behind a program's output on a terminal.
END_MARKER = b"\x01"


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
        # Bytes written to a terminal reach its controlling side later, and once the program's
        # side is closed what is still on its way may be dropped. So the test keeps that side
        # open and, once the program has ended, writes a marker behind its output: everything
        # before the marker is everything the program wrote.
        ended = {}

        def mark_the_end():
            ended["status"] = process.wait()
            os.write(side, END_MARKER)

        marker = threading.Thread(target=mark_the_end)
        marker.start()
        shown = bytearray()
        while not shown.endswith(END_MARKER):
            shown += os.read(controlling, 65536)
        marker.join()
        error = process.stderr.read()
        process.stderr.close()
        return ended["status"], bytes(shown[:-len(END_MARKER)]), error
    finally:
        os.close(controlling)
        os.close(side)
