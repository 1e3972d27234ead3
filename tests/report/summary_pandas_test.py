"""kristall-report's summary against pandas computing the same columns from the same tables.

Two sweeps of kristall-run, given as four files each (runs, steps, crystals and boundaries
tables): settings whose runs all finish, runs cut before their end (some too early for an Avrami
fit), several runs per field, and one setting with a single run, whose spreads do not exist. The
first sweep is given twice more as played on other fields, its tables naming them: 800 × 600
closed and 600 × 500 periodic (no grain touching a frame), so that each setting's fractions are
its own field's cells over width × height, where the tables without the columns hold 500 × 500
closed fields. Every
cell must agree at six significant digits, and the cells without a value must be empty in both:
the means and spreads, n's 95 % interval (SciPy's Student's t), each run's Avrami fit and its R²
from the steps table, the inside grains' log-normal sigma, Lewis' law, and Aboav-Weaire's a and
mu2 with their standard errors, each computed here grain by grain.

Usage: summary_pandas_test.py KRISTALL_RUN KRISTALL_REPORT
"""

import io
import math
import subprocess
import sys
import tempfile

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for this test

try:
    import numpy
    import pandas
    from scipy import stats
except ImportError:
    print("summary_pandas_test: pandas or SciPy is missing (Debian's python3-pandas, "
          "python3-scipy); skipped")
    sys.exit(SKIPPED)

SETTING = ["speed", "crystals", "pause", "width", "height", "edges"]
SUMMARY_COLUMNS = (
    "speed,crystals,pause,width,height,edges,fields,runs,finished,steps_mean,steps_sd,seeded_mean,seeded_sd,"
    "mean_area_mean,mean_area_sd,avrami_fits,avrami_n_mean,avrami_n_sd,avrami_k_mean,avrami_k_sd,"
    "inside_mean,neighbours_mean,neighbours_sd,avrami_n_ci_low,avrami_n_ci_high,avrami_r2_median,"
    "avrami_r2_below_0_9,lognormal_sigma,lewis_slope,lewis_slope_se,lewis_intercept,"
    "lewis_intercept_se,aboav_a,aboav_a_se,mu2,mu2_se"
).split(",")
KOLMOGOROV_COLUMN = "kolmogorov_max_se"
RUN = SETTING + ["seed", "run"]
# The field of the tables that do not name it, and the fields the first sweep is given again on.
PLAIN_FIELD = {"width": 500, "height": 500, "edges": "closed"}
OTHER_FIELDS = {"sized": (800, 600, "closed"), "periodic": (600, 500, "periodic")}
FIT_WINDOW = (0.05, 0.95)
POOR_FIT = 0.9
WHOLE_COLUMNS = ["speed", "crystals", "pause", "width", "height", "edges", "fields", "runs", "finished", "avrami_fits"]
SIGNIFICANT = 1e-5  # one unit in the sixth significant digit


def fail(message):
    print("summary_pandas_test: " + message, file=sys.stderr)
    sys.exit(1)


def run_r_squared(steps):
    """Each run's R² of its Avrami fit, over its steps t >= 1 with X in the fit window."""
    steps = steps.assign(fraction=steps["cells"] / (steps["width"] * steps["height"]))
    fitted = steps[(steps["step"] >= 1) & (steps["fraction"] >= FIT_WINDOW[0]) &
                   (steps["fraction"] <= FIT_WINDOW[1])].copy()
    fitted["x"] = numpy.log(fitted["step"])
    fitted["y"] = numpy.log(-numpy.log1p(-fitted["fraction"]))

    def r_squared(points):
        if len(points) < 3 or points["x"].nunique() < 2:
            return numpy.nan
        if points["y"].nunique() < 2:
            return 1.0
        return numpy.corrcoef(points["x"], points["y"])[0, 1] ** 2

    return fitted.groupby(RUN).apply(r_squared).dropna()


def line_fit(x, y):
    """Least squares of y on x with the standard errors of slope and intercept."""
    count = len(x)
    if count < 3 or x.nunique() < 2:
        return [numpy.nan] * 4
    slope, intercept = numpy.polyfit(x, y, 1)
    residual = ((y - (slope * x + intercept)) ** 2).sum() / (count - 2)
    sxx = ((x - x.mean()) ** 2).sum()
    return [slope, math.sqrt(residual / sxx), intercept,
            math.sqrt(residual * (1 / count + x.mean() ** 2 / sxx))]


def topology_laws(inside):
    """Lewis' fit, Aboav-Weaire's a and mu2 with their errors, over one setting's inside grains."""
    lewis = line_fit(inside["neighbours"].astype(float), inside["relative_area"])
    n = inside["neighbours"].astype(float)
    if len(n) < 2:
        return lewis + [numpy.nan] * 4
    mu2 = ((n - n.mean()) ** 2).mean()
    mu4 = ((n - n.mean()) ** 4).mean()
    mu2_se = math.sqrt(max(0.0, mu4 - mu2 ** 2) / len(n))
    # n * m: the sum of the neighbours' neighbour counts, over the pairs each grain is in.
    with_neighbours = inside[(inside["neighbours"] >= 1) & (inside["partners"] > 0)]
    x = 6.0 - with_neighbours["neighbours"]
    z = (with_neighbours["neighbours"] * with_neighbours["partners_neighbours"] /
         with_neighbours["partners"] - 6.0 * with_neighbours["neighbours"] - mu2)
    if len(x) < 2 or (x ** 2).sum() == 0:
        return lewis + [numpy.nan, numpy.nan, mu2, mu2_se]
    a = (x * z).sum() / (x ** 2).sum()
    a_se = math.sqrt(((z - a * x) ** 2).sum() / (len(x) - 1) / (x ** 2).sum())
    return lewis + [a, a_se, mu2, mu2_se]


def grain_columns(crystals, boundaries):
    """Per setting: the log-normal sigma and the topology's laws of the inside grains."""
    crystals = crystals.copy()
    crystals["relative_area"] = crystals["area"] / crystals.groupby(RUN)["area"].transform("mean")
    # Each pair counts for both its grains: how many partners, and their neighbour counts.
    counts = crystals.set_index(RUN + ["crystal"])["neighbours"]
    halves = []
    for own, other in [("crystal", "neighbour"), ("neighbour", "crystal")]:
        half = boundaries[RUN + [own, other]].rename(columns={own: "crystal", other: "other"})
        half["other_neighbours"] = counts.reindex(
            pandas.MultiIndex.from_frame(half[RUN + ["other"]].rename(
                columns={"other": "crystal"}))).to_numpy()
        halves.append(half)
    partners = pandas.concat(halves).groupby(RUN + ["crystal"]).agg(
        partners=("other", "count"), partners_neighbours=("other_neighbours", "sum"))
    crystals = crystals.join(partners, on=RUN + ["crystal"])
    crystals[["partners", "partners_neighbours"]] = crystals[
        ["partners", "partners_neighbours"]].fillna(0)
    rows = {}
    for setting, grains in crystals.groupby(SETTING):
        inside = grains[grains["border"] == 0]
        sigma = numpy.log(inside.loc[inside["area"] > 0, "relative_area"]).std()
        rows[setting] = [sigma] + topology_laws(inside)
    table = pandas.DataFrame.from_dict(
        rows, orient="index",
        columns=["lognormal_sigma", "lewis_slope", "lewis_slope_se", "lewis_intercept",
                 "lewis_intercept_se", "aboav_a", "aboav_a_se", "mu2", "mu2_se"])
    table.index = pandas.MultiIndex.from_tuples(table.index, names=SETTING)
    return table


def expected_summary(runs, steps, crystals, boundaries):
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
    # n's interval: Student's t over the fits.
    fits = groups["avrami_n"]
    half_width = stats.t.ppf(0.975, fits.count() - 1) * fits.std() / numpy.sqrt(fits.count())
    summary["avrami_n_ci_low"] = fits.mean() - half_width
    summary["avrami_n_ci_high"] = fits.mean() + half_width
    r_squared = run_r_squared(steps).groupby(SETTING)
    summary["avrami_r2_median"] = r_squared.median()
    summary["avrami_r2_below_0_9"] = r_squared.apply(lambda r2: (r2 < POOR_FIT).mean())
    summary = summary.join(grain_columns(crystals, boundaries))
    return summary.reset_index()[SUMMARY_COLUMNS]


def on_field(text, kind, width, height, edges):
    """A table's text as played on another field: the field's columns in its run key; a periodic
    field's crystals touch no frame."""
    rows = []
    for number, line in enumerate(text.splitlines()):
        cells = line.split(",")
        cells[3:3] = ["width", "height", "edges"] if number == 0 else [str(width), str(height),
                                                                        edges]
        if number > 0 and kind == "crystals" and edges == "periodic":
            cells[-1] = "0"
        rows.append(",".join(cells))
    return "\n".join(rows) + "\n"


def read_table(path, kind):
    """A table as pandas reads it, with the field's columns that it lacks. A boundaries table's
    own last column, the pair's edges, shares its name with the run key's edges: it is called
    shared_edges here."""
    table = pandas.read_csv(path)
    if kind == "boundaries":
        table = table.rename(columns={table.columns[-1]: "shared_edges"})
    for column, value in PLAIN_FIELD.items():
        if column not in table:
            table.insert(3, column, value)
    return table[SETTING + [c for c in table.columns if c not in SETTING]]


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
        kinds = ["runs", "steps", "crystals", "boundaries"]
        tables = {kind: [f"{folder}/sweep-{kind}.csv", f"{folder}/single-{kind}.csv"]
                  for kind in kinds}
        for part, command in enumerate([
            ["--speed", "1..3", "--crystals", "1..12", "--pause", "1..2", "--seed", "0..2",
             "--runs", "2", "--stop-after", "150"],
            ["--speed", "20", "--crystals", "200", "--pause", "20", "--seed", "7"],
        ]):
            for kind in kinds:
                command += [f"--{kind}-csv", tables[kind][part]]
            subprocess.run([kristall_run] + command, check=True, stdout=subprocess.DEVNULL)
        for name, (width, height, edges) in OTHER_FIELDS.items():
            for kind in kinds:
                with open(tables[kind][0]) as sweep:
                    text = on_field(sweep.read(), kind, width, height, edges)
                tables[kind].append(f"{folder}/{name}-{kind}.csv")
                with open(tables[kind][-1], "w") as table:
                    table.write(text)
        report = subprocess.run(
            [kristall_report, "--summary", "-"] + [t for kind in kinds for t in tables[kind]],
            check=True, capture_output=True)
        if report.stderr:
            fail("kristall-report wrote to standard error: " + report.stderr.decode())
        text = report.stdout.decode()

        read = {kind: pandas.concat([read_table(table, kind) for table in tables[kind]],
                                    ignore_index=True)
                for kind in kinds}
        expected = expected_summary(read["runs"], read["steps"], read["crystals"],
                                    read["boundaries"])
        reported = pandas.read_csv(io.StringIO(text))
        # With periodic fields named, the summary ends with the departure from Kolmogorov's exact
        # curve, which holds for none of these in-place settings.
        if list(reported.columns) != SUMMARY_COLUMNS + [KOLMOGOROV_COLUMN]:
            fail("the summary's header is " + text.splitlines()[0])
        if reported[KOLMOGOROV_COLUMN].notna().any():
            fail(f"{KOLMOGOROV_COLUMN} is given for an in-place setting")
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
        if set(reported["edges"]) != {"closed", "periodic"} or reported["width"].nunique() != 3:
            fail("the study should have fields of three sizes and both edges")
        for column in ["avrami_n_ci_low", "avrami_r2_median", "lewis_slope", "aboav_a", "mu2"]:
            if not reported[column].notna().any():
                fail(f"the sweep should give {column} for some setting")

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
