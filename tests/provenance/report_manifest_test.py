"""kristall-report given kristall-run's manifests beside the tables: each table is checked
against the SHA-256 its manifest recorded, and --merge takes exactly the parts of one plan, each
once, refusing (status 2, one line, nothing written) a changed table, a table no manifest
recorded, a missing part, a part given twice, a failed part, and parts of another plan left in
the same folder, naming them. Without manifests the merge is as before.

Run by ctest with pytest; KRISTALL_RUN and KRISTALL_REPORT name the programs.
"""

import json
import os
import re
import subprocess

import pytest

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
KRISTALL_REPORT = os.environ["KRISTALL_REPORT"]
EXIT_REFUSED = 2
SHORT = ["--stop-after", "8", "--size", "40x30", "--crystals", "6"]


def play_parts(folder, speeds, count, tables=("runs", "crystals")):
    """Each part K of count writes runs-K.csv (and the other tables named) and manifest-K.json."""
    for part in range(1, count + 1):
        outputs = []
        for table in tables:
            outputs += [f"--{table}-csv", f"{table}-{part}.csv"]
        subprocess.run([KRISTALL_RUN, "--speed", speeds, *SHORT, "--part", f"{part}/{count}",
                        *outputs, "--manifest", f"manifest-{part}.json"],
                       cwd=folder, check=True, stdout=subprocess.DEVNULL)


def report(folder, *arguments):
    return subprocess.run([KRISTALL_REPORT, *arguments], cwd=folder, capture_output=True,
                          text=True, check=False)


def plan_of(folder, manifest):
    return json.loads((folder / manifest).read_text())["plan"]["identity"][:12]


def names(folder, pattern):
    return sorted(path.name for path in folder.glob(pattern))


def test_every_part_of_one_plan_merges_as_without_manifests(tmp_path):
    play_parts(tmp_path, "1..4", 4)
    tables = names(tmp_path, "*.csv")
    checked = report(tmp_path, "--merge", "checked", *tables, *names(tmp_path, "*.json"))
    assert checked.returncode == 0, checked.stderr
    unchecked = report(tmp_path, "--merge", "unchecked", *tables)
    assert unchecked.returncode == 0, unchecked.stderr
    for table in ("runs.csv", "crystals.csv"):
        assert (tmp_path / "checked" / table).read_bytes() == (
            tmp_path / "unchecked" / table).read_bytes()
    # A folder moved with its manifests is checked as well: each table is found beside them.
    moved = tmp_path.parent / (tmp_path.name + "-moved")
    tmp_path.rename(moved)
    try:
        elsewhere = report(moved.parent, "--merge", str(moved / "again"),
                           *[str(moved / name) for name in tables + names(moved, "*.json")])
        assert elsewhere.returncode == 0, elsewhere.stderr
        assert (moved / "again" / "runs.csv").read_bytes() == (
            moved / "checked" / "runs.csv").read_bytes()
    finally:
        moved.rename(tmp_path)
    # Recognised by its content too, under any name.
    (tmp_path / "manifest-1.json").rename(tmp_path / "first.record")
    renamed = report(tmp_path, "--summary", "-", "runs-1.csv", "first.record")
    assert renamed.returncode == 0, renamed.stderr


def refused(folder, arguments, *messages):
    before = sorted(path.name for path in folder.rglob("*"))
    result = report(folder, *arguments)
    assert result.returncode == EXIT_REFUSED, result.stderr
    assert result.stderr.count("\n") == 1, result.stderr
    for message in messages:
        assert message in result.stderr, result.stderr
    assert sorted(path.name for path in folder.rglob("*")) == before


def test_stale_parts_of_another_plan_in_the_folder_are_refused_naming_them(tmp_path):
    play_parts(tmp_path, "1..4", 4)
    old = plan_of(tmp_path, "manifest-3.json")
    play_parts(tmp_path, "11..12", 2)
    new = plan_of(tmp_path, "manifest-1.json")
    assert old != new
    tables = names(tmp_path, "*.csv")
    refused(tmp_path, ["--merge", "merged", *tables, *names(tmp_path, "*.json")],
            f'"runs-3.csv" belongs to another plan (part 3/4 of plan {old})',
            f'"crystals-4.csv" belongs to another plan (part 4/4 of plan {old})')
    # Without the new plan's manifests the old plan's parts 1 and 2 are missing.
    refused(tmp_path, ["--merge", "merged", "runs-3.csv", "runs-4.csv", "manifest-3.json",
                       "manifest-4.json"],
            f"part 1/4 of plan {old} is missing; part 2/4 of plan {old} is missing")


# Each case: what is done to a sweep of 3 parts in the folder, the operands after --merge DIR
# (None: every table and manifest), and what the refusal says.
def change_a_table(folder):
    with open(folder / "runs-2.csv", "a") as table:
        table.write("\n")


def drop_a_table(folder):
    (folder / "runs-3.csv").unlink()


def copy_a_manifest(folder):
    (folder / "again.json").write_bytes((folder / "manifest-2.json").read_bytes())


def fail_a_part(folder):
    subprocess.run([KRISTALL_RUN, "--speed", "1..3", *SHORT, "--part", "3/3", "--runs-csv",
                    "/dev/full", "--manifest", "manifest-3.json"], cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)


def no_change(folder):
    del folder


CASES = {
    "a table changed since": (change_a_table, None,
                              '"runs-2.csv" was changed since "manifest-2.json" recorded it'),
    "a part's table not given": (drop_a_table, None,
                                 '"runs-3.csv" of part 3/3 of plan PLAN is not among the tables '
                                 'given'),
    "a part given twice": (copy_a_manifest, None,
                           'part 2/3 of plan PLAN is given twice ("again.json" and '
                           '"manifest-2.json")'),
    "a failed part": (fail_a_part, None,
                      '"manifest-3.json" records a failed run of part 3/3 of plan PLAN (exit '
                      'status 1: '),
    "a part missing": (no_change, ["runs-1.csv", "runs-2.csv", "manifest-1.json",
                                   "manifest-2.json"],
                       "part 3/3 of plan PLAN is missing"),
    "a table in no manifest": (no_change, ["runs-1.csv", "runs-2.csv", "runs-3.csv",
                                           "manifest-1.json", "manifest-2.json"],
                               '"runs-3.csv" is in none of the manifests given'),
    "no table beside the manifests": (no_change, ["manifest-1.json"],
                                      "no table given beside the manifests"),
}


@pytest.mark.parametrize("change, operands, message", CASES.values(), ids=CASES.keys())
def test_a_merge_that_is_not_every_part_of_one_plan_unchanged_is_refused(tmp_path, change,
                                                                        operands, message):
    play_parts(tmp_path, "1..3", 3, tables=("runs",))
    plan = plan_of(tmp_path, "manifest-1.json")
    change(tmp_path)
    if operands is None:
        operands = names(tmp_path, "*.csv") + names(tmp_path, "*.json")
    refused(tmp_path, ["--merge", "merged", *operands], message.replace("PLAN", plan))


def test_a_changed_table_is_refused_by_the_summary_too_and_a_broken_manifest_named(tmp_path):
    play_parts(tmp_path, "1..2", 2, tables=("runs",))
    change_a_table(tmp_path)
    refused(tmp_path, ["--summary", "s.csv", "runs-2.csv", "manifest-2.json"],
            '"runs-2.csv" was changed since "manifest-2.json" recorded it')
    (tmp_path / "broken.json").write_text('{"format": "something else"}')
    refused(tmp_path, ["--summary", "s.csv", "runs-1.csv", "broken.json"],
            '"broken.json" is not a kristall-run manifest')
    assert re.fullmatch(r"[0-9a-f]{12}", plan_of(tmp_path, "manifest-1.json"))
