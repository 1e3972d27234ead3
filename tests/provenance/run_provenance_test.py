"""What kristall-run's outputs record of the command that made them, read back by readers of
their own: PIL's PNG text and GIF comment, ImageMagick's identify, tifffile's tags; and the
manifest of --manifest, its sizes and SHA-256 against hashlib, its plan identity across parts and
plans, its refusals and its failures.

Run by ctest with pytest; KRISTALL_RUN names the program.
"""

import hashlib
import json
import os
import shlex
import subprocess

import pytest
import tifffile
from PIL import Image

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
VERSION = os.environ["KRISTALL_VERSION"]
SOFTWARE = f"kristall-run {VERSION}"
EXIT_WRITE_FAILED = 1
EXIT_REFUSED = 2

SHORT_FIELD = ["--size", "60x40", "--crystals", "12", "--seed", "7"]


def run(arguments, folder, check=True):
    result = subprocess.run([KRISTALL_RUN, *arguments], cwd=folder, capture_output=True,
                            text=True, check=False)
    if check:
        assert result.returncode == 0, result.stderr
    return result


def command_line(arguments):
    return shlex.join([KRISTALL_RUN, *arguments])


# Each case: the options after the field's, what the description says of the field.
DESCRIPTION_CASES = {
    "one field, cut short": (
        ["--stop-after", "30"],
        "10/12/1 in-place 60x40 closed continuous 1 attempts per-direction seed 7, runs 1, "
        "stop-after 30"),
    "periodic, two runs, played out": (
        ["--edges", "periodic", "--runs", "2", "--speed", "3"],
        "3/12/1 in-place 60x40 periodic continuous 1 attempts per-direction seed 7, runs 2"),
}


@pytest.mark.parametrize("options, description", DESCRIPTION_CASES.values(),
                         ids=DESCRIPTION_CASES.keys())
def test_every_picture_movie_and_label_image_records_the_program_command_and_field(
        tmp_path, options, description):
    # A name with a space is quoted as a shell reads it back.
    outputs = ["--png", "field picture.png", "--labels", "labels.png", "--gif", "movie.gif",
               "--every", "50"]
    tiff = ["--labels", "labels.tif"]
    arguments = [*SHORT_FIELD, *options, *outputs]
    run(arguments, tmp_path)
    run([*SHORT_FIELD, *options, *tiff], tmp_path)
    expected = {"Software": SOFTWARE, "Description": description,
                "Comment": command_line(arguments)}

    for name in ("field picture.png", "labels.png"):
        with Image.open(tmp_path / name) as picture:
            assert picture.text == expected, name
    identified = subprocess.run(["identify", "-verbose", str(tmp_path / "labels.png")],
                                capture_output=True, text=True, check=True).stdout
    for keyword, text in expected.items():
        assert f"{keyword}: {text}" in identified

    with Image.open(tmp_path / "movie.gif") as movie:
        assert movie.info["comment"].decode("ascii") == (
            f"Software: {SOFTWARE}\nDescription: {description}\n"
            f"Command: {command_line(arguments)}")

    with tifffile.TiffFile(tmp_path / "labels.tif") as labels:
        tags = labels.pages[0].tags
        assert tags["Software"].value == SOFTWARE
        assert tags["ImageDescription"].value == (
            f"{description}\nCommand: {command_line([*SHORT_FIELD, *options, *tiff])}")


def test_frames_record_their_run_and_step_and_odd_arguments_are_quoted(tmp_path):
    (tmp_path / "frames").mkdir()
    odd = os.fsdecode(b"caf\xe9 'x'.png")
    arguments = [*SHORT_FIELD, "--stop-after", "4", "--every", "2", "--frames", "frames",
                 "--png", odd]
    run(arguments, tmp_path)
    with Image.open(tmp_path / odd) as picture:
        assert picture.text["Comment"].endswith("--png $'caf\\xE9 \\'x\\'.png'")
    frames = sorted((tmp_path / "frames").iterdir())
    assert frames
    with Image.open(frames[-1]) as frame:
        assert frame.text["Software"] == SOFTWARE
        assert frame.text["Description"].endswith(", frame of run 1 step 4")


def sha256_of(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def test_the_manifest_records_the_command_plan_part_and_every_file(tmp_path):
    (tmp_path / "frames").mkdir()
    arguments = ["--speed", "2..3", "--crystals", "5,9", "--seed", "1..2", "--stop-after", "6",
                 "--size", "30x20", "--part", "2/3", "--every", "3", "--png", "field.png",
                 "--gif", "movie.gif", "--frames", "frames", "--runs-csv", "runs.csv",
                 "--steps-csv", "steps.csv.gz", "--manifest", "manifest.json"]
    run(arguments, tmp_path)
    manifest = json.loads((tmp_path / "manifest.json").read_text())

    assert manifest["format"] == "kristall-run manifest"
    assert manifest["format_version"] == 1
    assert (manifest["program"], manifest["version"]) == ("kristall-run", VERSION)
    assert manifest["command"] == [KRISTALL_RUN, *arguments]
    assert manifest["command_line"] == command_line(arguments)
    assert manifest["working_directory"] == str(tmp_path)
    plan = manifest["plan"]
    assert plan["speed"] == [{"first": 2, "last": 3, "step": 1}]
    assert plan["crystals"] == [{"first": 5, "last": 5, "step": 1},
                                {"first": 9, "last": 9, "step": 1}]
    assert plan["size"] == ["30x20"] and plan["stop_after"] == 6 and plan["fields"] == 8
    assert len(plan["identity"]) == 64
    assert manifest["part"] == {"number": 2, "count": 3, "fields": 3}
    assert manifest["exit_status"] == 0 and manifest["error"] is None
    assert manifest["started"] <= manifest["ended"]
    assert manifest["ended"].endswith("Z") and len(manifest["ended"]) == len("2026-01-01T00:00:00Z")

    files = {entry["path"]: entry for entry in manifest["outputs"]}
    written = {str(path.relative_to(tmp_path)) for path in tmp_path.rglob("*")
               if path.is_file() and path.name != "manifest.json"}
    assert set(files) == written
    for path, entry in files.items():
        assert entry["size"] == (tmp_path / path).stat().st_size
        assert entry["sha256"] == sha256_of(tmp_path / path)
    options = [entry["option"] for entry in manifest["outputs"]]
    assert options == sorted(options, key=["--png", "--runs-csv", "--steps-csv", "--gif",
                                           "--frames"].index)
    assert sum(option == "--png" for option in options) == 3


def identity(folder, arguments):
    run([*arguments, "--manifest", "m.json"], folder)
    return json.loads((folder / "m.json").read_text())["plan"]["identity"]


def test_the_plan_identity_ignores_part_threads_and_outputs_and_tells_plans_apart(tmp_path):
    sweep = ["--speed", "1..4", "--stop-after", "5"]
    same = {identity(tmp_path, [*sweep, "--part", "1/2", "--runs-csv", "a.csv"]),
            identity(tmp_path, [*sweep, "--part", "2/2", "--jobs", "1"]),
            identity(tmp_path, [*sweep, "--png", "p.png"])}
    assert len(same) == 1
    others = {identity(tmp_path, ["--speed", "1..4", "--stop-after", "6"]),
              identity(tmp_path, ["--speed", "1..3", "--stop-after", "5"]),
              identity(tmp_path, ["--speed", "1..4:1", "--stop-after", "5", "--runs", "2"])}
    assert len(others) == 3 and not same & others


REFUSED_CASES = {
    "no name": (["--manifest", ""], "--manifest accepts the path of a JSON file"),
    "the standard output": (["--manifest", "-"], "--manifest accepts the path of a JSON file"),
    "a table's file": (["--runs-csv", "same.json", "--manifest", "same.json"],
                       "is the file of --runs-csv"),
    "a missing folder": (["--manifest", "missing/m.json"], "cannot write"),
}


@pytest.mark.parametrize("options, message", REFUSED_CASES.values(), ids=REFUSED_CASES.keys())
def test_a_manifest_that_cannot_be_written_is_refused_before_anything_is(tmp_path, options,
                                                                         message):
    (tmp_path / "same.json").write_text("old")
    result = run([*SHORT_FIELD, "--png", "p.png", *options], tmp_path, check=False)
    assert result.returncode == EXIT_REFUSED
    assert message in result.stderr and result.stderr.count("\n") == 1
    assert sorted(path.name for path in tmp_path.iterdir()) == ["same.json"]
    assert (tmp_path / "same.json").read_text() == "old"


def test_a_failed_run_records_its_failure_and_no_output(tmp_path):
    (tmp_path / "p.png").write_bytes(b"old")
    result = run([*SHORT_FIELD, "--png", "p.png", "--runs-csv", "/dev/full", "--manifest",
                  "m.json"], tmp_path, check=False)
    assert result.returncode == EXIT_WRITE_FAILED
    manifest = json.loads((tmp_path / "m.json").read_text())
    assert manifest["exit_status"] == EXIT_WRITE_FAILED
    assert manifest["error"] in result.stderr and "/dev/full" in manifest["error"]
    assert manifest["outputs"] == []
    assert (tmp_path / "p.png").read_bytes() == b"old"


def test_a_manifest_write_that_fails_fails_the_command(tmp_path):
    result = run([*SHORT_FIELD, "--png", "p.png", "--manifest", "/dev/full"], tmp_path,
                 check=False)
    assert result.returncode == EXIT_WRITE_FAILED
    assert result.stderr.startswith('kristall-run: cannot write "/dev/full"')
