"""- as a file name: kristall-run's picture, label image and movie of one field on the standard
output (the same bytes as in a file, and nothing else there), refused on a terminal, for several
fields and beside another output on the standard output; a failed write to the standard output
is reported; kristall-report reads one table from the standard input."""

import io
import os
import signal
import subprocess
import sys

import pytest
from PIL import Image, ImageSequence

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
from png_without_command import without_command  # noqa: E402

from programs import PROGRAMS, environment, run, terminal

UNSEEDED = ["--size", "48x40", "--crystals", "12"]
FIELD = [*UNSEEDED, "--seed", "5"]
# option: (the file's name, what its bytes start with)
MEDIA = {
    "--png": ("out.png", b"\x89PNG"),
    "--labels": ("labels.png", b"\x89PNG"),
    "--gif": ("movie.gif", b"GIF89a"),
}


@pytest.mark.parametrize("option", MEDIA)
def test_dash_writes_the_file_s_bytes_to_standard_output_and_nothing_else(tmp_path, option):
    name, magic = MEDIA[option]
    assert run("kristall-run", [*FIELD, "--runs", "2", option, name], cwd=tmp_path)[0] == 0
    status, out, err = run("kristall-run", [*FIELD, "--runs", "2", option, "-"], cwd=tmp_path)
    assert (status, err) == (0, b"")
    assert out.startswith(magic)
    assert without_recorded_command(out) == without_recorded_command((tmp_path / name).read_bytes())
    assert sorted(os.listdir(tmp_path)) == [name]


def without_recorded_command(data):
    """The file's content but the command line it records, which differs between the two
    commands: a PNG's bytes without that chunk; a movie's frames and its comment without that
    line."""
    if data.startswith(b"\x89PNG"):
        return without_command(data)
    movie = Image.open(io.BytesIO(data))
    comment = [line for line in movie.info["comment"].split(b"\n")
               if not line.startswith(b"Command: ")]
    frames = [(frame.tobytes(), frame.info.get("duration")) for frame in ImageSequence.Iterator(movie)]
    return comment, frames


def test_one_part_of_a_sweep_is_one_field(tmp_path):
    status, out, _ = run("kristall-run", [*FIELD, "--speed", "4,5", "--part", "2/2", "--png", "-"],
                         cwd=tmp_path)
    assert status == 0 and out.startswith(b"\x89PNG")


SEVERAL = "writes one field's file to standard output, and the command plays {} fields; name a " \
          "file, after which each field's file is named, or play one field; see --help\n"
# arguments: the refusal after "kristall-run: "
REFUSED = {
    "two seeds": ([*UNSEEDED, "--seed", "1,2", "--png", "-"], "--png - " + SEVERAL.format(2)),
    "three sizes": (["--size", "8,9,10", "--gif", "-"], "--gif - " + SEVERAL.format(3)),
    "a table beside it": ([*FIELD, "--runs-csv", "-", "--labels", "-"],
                          "--labels and --runs-csv both ask for the standard output (-); at most "
                          "one output may be -; see --help\n"),
}


@pytest.mark.parametrize("arguments,line", REFUSED.values(), ids=REFUSED.keys())
def test_dash_is_refused_where_it_cannot_be_one_file(tmp_path, arguments, line):
    assert run("kristall-run", arguments, cwd=tmp_path) == \
        (2, b"", ("kristall-run: " + line).encode())
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize("option", MEDIA)
def test_dash_is_refused_on_a_terminal(tmp_path, option):
    controlling, side = terminal(80)
    try:
        done = subprocess.run([PROGRAMS["kristall-run"], *FIELD, option, "-"], stdout=side,
                              stderr=subprocess.PIPE, env=environment(), cwd=tmp_path,
                              check=False)
        os.set_blocking(controlling, False)
        try:
            shown = os.read(controlling, 4096)
        except BlockingIOError:
            shown = b""
    finally:
        os.close(side)
        os.close(controlling)
    assert (done.returncode, shown) == (2, b"")
    assert done.stderr == (f"kristall-run: {option} - writes binary data to standard output, "
                           "which is a terminal; redirect standard output to a file or a pipe, "
                           "or name a file; see --help\n").encode()
    assert os.listdir(tmp_path) == []


@pytest.fixture
def tiny_disk(tmp_path):
    """A tmpfs of 16 kB of the test's own, unmounted at the end."""
    folder = tmp_path / "tiny"
    folder.mkdir()
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", str(folder)],
                      stderr=subprocess.DEVNULL, check=False).returncode != 0:
        pytest.skip("tmpfs cannot be mounted here")
    yield folder
    subprocess.run(["umount", str(folder)], check=True)


@pytest.mark.parametrize("option", MEDIA)
def test_a_full_disk_under_standard_output_is_reported(tiny_disk, option):
    target = tiny_disk / "out"
    with open(target, "wb") as standard_output:
        done = subprocess.run([PROGRAMS["kristall-run"], "--size", "1000", "--seed", "3", option,
                               "-"], stdout=standard_output, stderr=subprocess.PIPE,
                              env=environment(), check=False)
    assert done.returncode == 1
    assert done.stderr == b"kristall-run: cannot write standard output: No space left on device\n"


@pytest.mark.parametrize("option", MEDIA)
def test_a_reader_that_left_is_reported(option):
    # The reader leaves before the program starts; with SIGPIPE ignored, as a caller may have it,
    # its lost reader is a failed write.
    reading, writing = os.pipe()
    os.close(reading)
    try:
        done = subprocess.run([PROGRAMS["kristall-run"], *FIELD, option, "-"], stdout=writing,
                              stderr=subprocess.PIPE, env=environment(), restore_signals=False,
                              check=False)
    finally:
        os.close(writing)
    assert signal.getsignal(signal.SIGPIPE) == signal.SIG_IGN
    assert (done.returncode, done.stderr) == \
        (1, b"kristall-run: cannot write standard output: Broken pipe\n")


@pytest.fixture
def runs_table(tmp_path):
    table = tmp_path / "runs.csv"
    assert run("kristall-run", ["--size", "32", "--seed", "1..3", "--runs", "2", "--runs-csv",
                                str(table)])[0] == 0
    return table


def report(arguments, table=None):
    with open(table, "rb") if table else open(os.devnull, "rb") as standard_input:
        done = subprocess.run([PROGRAMS["kristall-report"], *arguments], stdin=standard_input,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(),
                              check=False)
    return done.returncode, done.stdout, done.stderr


def test_report_reads_a_table_from_standard_input(runs_table):
    expected = report(["--summary", "-", str(runs_table)])
    assert expected[0] == 0 and expected[1]
    assert report(["--summary", "-", "-"], runs_table) == expected


def test_report_reads_standard_input_from_a_pipe(tmp_path):
    played = subprocess.Popen([PROGRAMS["kristall-run"], "--size", "32", "--seed", "1..2",
                               "--runs-csv", "-"], stdout=subprocess.PIPE, env=environment())
    merged = tmp_path / "merged"
    done = subprocess.run([PROGRAMS["kristall-report"], "--merge", str(merged), "-"],
                          stdin=played.stdout, stderr=subprocess.PIPE, env=environment(),
                          check=False)
    played.stdout.close()
    assert (played.wait(), done.returncode, done.stderr) == (0, 0, b"")
    assert (merged / "runs.csv").read_bytes().startswith(b"speed,")


def test_report_reads_standard_input_once(runs_table, tmp_path):
    status, out, err = report(["--merge", str(tmp_path / "m"), "-", str(runs_table), "-"],
                              runs_table)
    assert (status, out) == (2, b"")
    assert err == b"kristall-report: - (standard input) is given twice; it can be read once\n"
    assert not (tmp_path / "m").exists()
