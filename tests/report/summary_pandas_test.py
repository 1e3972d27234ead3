"""kristall-report's summary against pandas computing the same columns from the same tables.

Two sweeps of kristall-run, given as two files each (runs and crystals tables): settings whose runs
all finish, runs cut before their end (some too early for an Avrami fit), several runs per field,
and one setting with a single run, whose spreads do not exist. Every cell must agree at six
significant digits, and the cells without a value must be empty in both.

Usage: summary_pandas_test.py KRISTALL_RUN KRISTALL_REPORT
"""

import io
import math
import subprocess
import sys
import tempfile

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test

try:
    import pandas
except ImportError:
    print("summary_pandas_test: pandas is missing (Debian's python3-pandas); skipped")
    sys.exit(SKIPPED)

SETTING = ["speed", "crystals", "pause"]
SUMMARY_COLUMNS = (
    "speed,crystals,pause,fields,runs,finished,steps_mean,steps_sd,seeded_mean,seeded_sd,"
    "mean_area_mean,mean_area_sd,avrami_fits,avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,"
    "inside_mean,neighbours_mean,neighbours_sd"
).split(",")
WHOLE_COLUMNS = ["speed", "crystals", "pause", "fields", "runs", "finished", "avrami_fits"]
SIGNIFICANT = 1e-5  # one unit in the sixth significant digit


def fail(message):
    print("summary_pandas_test: " + message, file=sys.stderr)
    sys.exit(1)


def expected_summary(runs, crystals):
    groups = runs.groupby(SETTING, sort=True)
    summary = pandas.DataFrame(
        {
            "fields": groups["seed"].nunique(),
            "runs": groups["run"].count(),
            "finished": groups["finished"].sum(),
            "avrami_fits": groups["avrami_n"].count(),
        }
    )
    for column in ["steps", "seeded", "mean_area", "avrami_n", "avrami_k"]:
        statistics = groups[column].agg(["mean", "std"])
        summary[column + "_mean"] = statistics["mean"]
        summary[column + "_sd"] = statistics["std"]
    # Crystals inside the field (none of their edges on its outer edge), per run, and their
    # neighbour counts.
    runs_with_crystals = crystals.groupby(SETTING)[["seed", "run"]].apply(
        lambda rows: len(rows.drop_duplicates()))
    inside = crystals[crystals["border"] == 0].groupby(SETTING)["neighbours"]
    summary["inside_mean"] = (
        inside.count().reindex(runs_with_crystals.index, fill_value=0) / runs_with_crystals)
    summary["neighbours_mean"] = inside.mean()
    summary["neighbours_sd"] = inside.std()
    return summary.reset_index()[SUMMARY_COLUMNS]


def agree(reported, expected, where):
    if pandas.isna(expected) or pandas.isna(reported):
        if not (pandas.isna(expected) and pandas.isna(reported)):
            fail(f"{where}: kristall-report gives {reported}, pandas {expected}")
        return
    if not math.isclose(reported, expected, rel_tol=SIGNIFICANT, abs_tol=1e-12):
        fail(f"{where}: kristall-report gives {reported}, pandas {expected}")


def main():
    kristall_run, kristall_report = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        tables = [f"{folder}/sweep.csv", f"{folder}/single.csv"]
        crystal_tables = [f"{folder}/sweep-crystals.csv", f"{folder}/single-crystals.csv"]
        for command in [
            ["--speed", "1..3", "--crystals", "1..12", "--pause", "1..2", "--seed", "0..2",
             "--runs", "2", "--stop-after", "150", "--runs-csv", tables[0],
             "--crystals-csv", crystal_tables[0]],
            ["--speed", "20", "--crystals", "200", "--pause", "20", "--seed", "7",
             "--runs-csv", tables[1], "--crystals-csv", crystal_tables[1]],
        ]:
            subprocess.run([kristall_run] + command, check=True, stdout=subprocess.DEVNULL)
        report = subprocess.run([kristall_report, "--summary", "-"] + tables + crystal_tables,
                                check=True, capture_output=True)
        if report.stderr:
            fail("kristall-report wrote to standard error: " + report.stderr.decode())
        text = report.stdout.decode()

        runs = pandas.concat([pandas.read_csv(table) for table in tables], ignore_index=True)
        crystals = pandas.concat([pandas.read_csv(table) for table in crystal_tables],
                                 ignore_index=True)
        expected = expected_summary(runs, crystals)
        reported = pandas.read_csv(io.StringIO(text))
        if list(reported.columns) != SUMMARY_COLUMNS:
            fail("the summary's header is " + text.splitlines()[0])
        if len(reported) != len(expected):
            fail(f"{len(reported)} summary rows, pandas has {len(expected)} settings")

        # The runs give every kind of cell: all runs finished and some not, runs without a fit,
        # spreads that do not exist.
        if not (0 < reported["finished"].sum() < reported["runs"].sum()):
            fail("the sweep should have finished and stopped runs")
        if not (reported["avrami_fits"] < reported["runs"]).any():
            fail("the sweep should have runs without a fit")
        if not reported["steps_sd"].isna().any():
            fail("the sweep should have a setting without a spread")
        if not (reported["inside_mean"] > 0).any():
            fail("the sweep should have crystals inside the field")

        for row in range(len(expected)):
            setting = "/".join(str(expected.at[row, c]) for c in SETTING)
            for column in SUMMARY_COLUMNS:
                where = f"setting {setting}, {column}"
                if column in WHOLE_COLUMNS:
                    if reported.at[row, column] != expected.at[row, column]:
                        fail(f"{where}: kristall-report gives {reported.at[row, column]}, "
                             f"pandas {expected.at[row, column]}")
                else:
                    agree(reported.at[row, column], expected.at[row, column], where)
    print(f"summary_pandas_test: {len(expected)} settings agree with pandas in every cell")


main()
