"""kristall.study: what kristall-report computes of a study's tables, computed by the same code,
so that each of its DataFrames is the table kristall-report --figure-data writes, as pandas reads
it; and kristall-report's refusals, raised as ValueError in its words."""

import os
import subprocess

import pandas
import pytest

import kristall
from conftest import KRISTALL_RUN

KRISTALL_REPORT = os.environ["KRISTALL_REPORT"]
TABLES = ("runs", "steps", "crystals", "boundaries")


def played(folder, options, suffix=".csv"):
    """The four tables of a kristall-run command, in folder."""
    paths = [folder / f"{table}{suffix}" for table in TABLES]
    for table, path in zip(TABLES, paths):
        options = [*options, f"--{table}-csv", str(path)]
    subprocess.run([KRISTALL_RUN, *options], check=True, stdout=subprocess.DEVNULL)
    return paths


@pytest.mark.parametrize("options, suffix", [
    (["--speed", "5..6", "--seed", "1..4", "--update", "in-place,next-step"], ".csv"),
    (["--crystals", "3,30", "--pause", "1..2", "--seed", "0..2", "--runs", "2",
      "--stop-after", "120"], ".csv.zst"),
], ids=["both rules", "cut runs, compressed"])
def test_the_study_is_the_figure_data_that_kristall_report_writes(tmp_path, options, suffix):
    paths = played(tmp_path, options, suffix)
    folder = tmp_path / "figure"
    subprocess.run([KRISTALL_REPORT, "--figure-data", str(folder), *map(str, paths)], check=True)
    study = kristall.study(paths)
    for name in kristall._study.FIGURE_TABLES:
        pandas.testing.assert_frame_equal(getattr(study, name),
                                          pandas.read_csv(folder / f"{name}.csv"), obj=name)
    assert len(study.curves) > 0 and len(study.neighbours) > 0
    assert study.given("topology")
    assert study.setting_columns == (["speed", "crystals", "pause", "update"]
                                     if "--update" in options else ["speed", "crystals", "pause"])


def test_one_table_alone_and_tables_not_given(tmp_path):
    (runs, *_) = played(tmp_path, ["--seed", "1..3"])
    study = kristall.study(runs)
    assert list(study.tables["table"]) == ["runs"]
    assert len(study.summary) == 1
    # What needs another table has its columns and no rows.
    assert study.curves.empty and list(study.curves.columns)[-3:] == ["x_mean", "x_sd", "x_sem"]
    assert study.summary["avrami_r2_median"].isna().all()


def test_a_refused_table_raises_kristall_report_s_refusal(tmp_path):
    runs, steps, *_ = played(tmp_path, ["--seed", "1..2"])
    lines = steps.read_text().splitlines()
    steps.write_text("\n".join(lines[:-1]) + "\n")  # the last run lacks its last step
    refused = subprocess.run([KRISTALL_REPORT, str(runs), str(steps)], stderr=subprocess.PIPE,
                             text=True)
    assert refused.returncode == 2
    with pytest.raises(ValueError) as raised:
        kristall.study([runs, steps])
    assert "kristall-report: " + str(raised.value) + "\n" == refused.stderr
    with pytest.raises(ValueError, match="no table given"):
        kristall.study([])
    with pytest.raises(ValueError, match="is given twice"):
        kristall.study([runs, runs])


def on_field(path, width, height, edges):
    """A table of kristall-run rewritten as played on another field, its key naming it."""
    lines = path.read_text().splitlines()
    rows = []
    for number, line in enumerate(lines):
        cells = line.split(",")
        cells[3:3] = ["width", "height", "edges"] if number == 0 else [str(width), str(height),
                                                                        edges]
        rows.append(",".join(cells))
    named = path.with_name(f"{width}x{height}-{edges}-{path.name}")
    named.write_text("\n".join(rows) + "\n")
    return named


def test_the_study_names_each_field_and_its_fractions_are_over_its_cells(tmp_path):
    runs, steps, *_ = played(tmp_path, ["--speed", "5", "--seed", "1..2"])
    paths = [runs, steps, on_field(runs, 800, 600, "periodic"), on_field(steps, 800, 600,
                                                                          "periodic")]
    folder = tmp_path / "figure"
    subprocess.run([KRISTALL_REPORT, "--figure-data", str(folder), *map(str, paths)], check=True)
    study = kristall.study(paths)
    for name in kristall._study.FIGURE_TABLES:
        pandas.testing.assert_frame_equal(getattr(study, name),
                                          pandas.read_csv(folder / f"{name}.csv"), obj=name)
    assert study.setting_columns == ["speed", "crystals", "pause", "width", "height", "edges"]
    assert study.summary[["width", "height", "edges"]].values.tolist() == [
        [500, 500, "closed"], [800, 600, "periodic"]]
    # The same runs' cells, over each field's own: all of 500 × 500, 250000 of 480000.
    last = study.curves.groupby("width")["x_mean"].max()
    assert last[500] == 1 and last[800] == pytest.approx(250000 / 480000, rel=1e-5)


def test_the_study_names_the_laws_and_holds_kolmogorov_s_exact_curve(tmp_path):
    # Two runs of a periodic 4 x 4 saturation setting with two crystals; the curve counted by
    # hand: a try reaching 0, 1, 2, 3 covers 1, 5, 11, 15 of the 16 cells.
    key = "1,2,1,next-step,4,4,periodic,saturation,1,per-crystal"
    steps = tmp_path / "steps.csv"
    steps.write_text(
        "speed,crystals,pause,update,width,height,edges,nucleation,attempts,delays,seed,run,"
        "step,cells,seeded,front\n"
        + "".join(f"{key},{seed},1,{step},{cells},2,1\n"
                  for seed, run in enumerate([[2, 9, 16, 16], [2, 7, 15, 16]])
                  for step, cells in enumerate(run)))
    study = kristall.study(steps)
    assert study.setting_columns == ["speed", "crystals", "pause", "update", "width", "height",
                                     "edges", "nucleation", "attempts", "delays"]
    assert list(study.curves["nucleation"]) == ["saturation"] * 4
    expected = [1 - (15 / 16) ** 2, 1 - (11 / 16) ** 2, 1 - (5 / 16) ** 2, 1 - (1 / 16) ** 2]
    assert study.curves["kolmogorov_fraction"].to_numpy() == pytest.approx(expected, abs=1e-6)
