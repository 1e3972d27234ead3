"""Compressed tables of kristall-run as pandas reads them: a table named .gz or .zst gives the
same DataFrame as the plain table, with pandas telling the compression by the name (zstd through
Debian's python3-zstandard). kristall-report's merge with --compress reads back the same way.

Run by ctest with pytest; KRISTALL_RUN and KRISTALL_REPORT name the programs.
"""

import os
import subprocess

import pandas
import pytest

KRISTALL_RUN = os.environ["KRISTALL_RUN"]
KRISTALL_REPORT = os.environ["KRISTALL_REPORT"]
TABLES = ("runs", "steps", "crystals", "boundaries")
SWEEP = ["--speed", "4..5", "--update", "in-place,next-step", "--seed", "0..3",
         "--stop-after", "250"]


def play(folder, ending):
    options = []
    for table in TABLES:
        options += [f"--{table}-csv", os.path.join(folder, f"{table}.csv{ending}")]
    subprocess.run([KRISTALL_RUN, *SWEEP, *options], check=True, stdout=subprocess.DEVNULL)


@pytest.fixture(scope="module")
def plain(tmp_path_factory):
    folder = tmp_path_factory.mktemp("plain")
    play(folder, "")
    return {table: pandas.read_csv(folder / f"{table}.csv") for table in TABLES}


@pytest.mark.parametrize("ending", [".gz", ".zst"])
def test_pandas_reads_a_compressed_table_as_the_plain_one(tmp_path, plain, ending):
    play(tmp_path, ending)
    for table in TABLES:
        read = pandas.read_csv(tmp_path / f"{table}.csv{ending}")
        pandas.testing.assert_frame_equal(read, plain[table])
        assert len(read) > 0


@pytest.mark.parametrize("word,ending", [("gz", ".gz"), ("zst", ".zst")])
def test_merged_tables_compressed_read_as_the_plain_ones(tmp_path, plain, word, ending):
    parts = tmp_path / "parts"
    parts.mkdir()
    play(parts, ".zst")
    merged = tmp_path / "merged"
    subprocess.run([KRISTALL_REPORT, "--merge", str(merged), "--compress", word,
                    *[str(parts / f"{table}.csv.zst") for table in TABLES]], check=True)
    for table in TABLES:
        pandas.testing.assert_frame_equal(
            pandas.read_csv(merged / f"{table}.csv{ending}"), plain[table])
