"""A made-up study for the figure's tests, with the columns of kristall-report's figure data:
each setting's mean curve an exact Avrami curve, its grain sizes an exact log-normal, its
topology on Lewis' and Aboav-Weaire's lines; and at each end a few points from too few runs or
grains, which the figure leaves out.

tables(...) gives the DataFrames, which a test may change; study_of(folder, tables) writes them
as CSV files and reads them back with Study.from_folder, as kristall-plot's data is read."""

import itertools
import math

import numpy
import pandas

from kristall._study import FIGURE_TABLES, Study

# The runs at the mean curve's last steps, after all the runs but these have ended.
TAIL_RUNS = (4, 2)
# The grain sizes' histogram: bins of a fifth of a decade of area / mean area.
BINS_PER_DECADE = 5
BINS = range(-12, 6)
NEIGHBOURS = range(2, 12)
LEWIS = (0.25, -0.5)  # slope, intercept
ABOAV = (1.1, 1.6)  # a, mu2
SIGMA = {"all": 0.55, "inside": 0.45}
GRAINS_PER_RUN = {"all": 60, "inside": 40}


def settings_of(speeds, updates, crystals=(100,), pauses=(1,), sizes=None, edges=None):
    """The settings' columns and values in field order: speed slowest, then crystals, pause,
    the update rule, the field's width and height (sizes: (width, height) pairs) and its edges
    (no column without updates, sizes or edges)."""
    columns = (["speed", "crystals", "pause"] + (["update"] if updates else [])
               + (["width", "height"] if sizes else []) + (["edges"] if edges else []))
    series = ([speeds, crystals, pauses] + ([updates] if updates else [])
              + ([sizes] if sizes else []) + ([edges] if edges else []))
    return columns, [tuple(itertools.chain.from_iterable(
        value if isinstance(value, tuple) else (value,) for value in setting))
        for setting in itertools.product(*series)]


def tables(speeds=(5, 10), updates=("in-place", "next-step"), crystals=(100,), pauses=(1,),
           runs=8, topology=True, sizes=None, edges=None):
    columns, settings = settings_of(speeds, updates, crystals, pauses, sizes, edges)
    rows = {name: [] for name in FIGURE_TABLES if name != "tables"}
    for place, setting in enumerate(settings):
        leading = dict(zip(columns, setting))
        exponent, tau = 2.0 + 0.1 * place, 20.0 + 4 * setting[0]
        _curve(rows, leading, exponent, tau, runs)
        kinds = ("inside", "all") if topology else ("all",)
        for kind in kinds:
            _sizes(rows, leading, kind, runs)
        if topology:
            _neighbours(rows, leading, runs)
        rows["summary"].append(_summary(leading, exponent, runs, topology))
    frames = {name: pandas.DataFrame(found, columns=_COLUMNS[name](columns))
              for name, found in rows.items()}
    given = ["runs", "steps", "crystals", "boundaries"] + (["topology"] if topology else [])
    frames["tables"] = pandas.DataFrame({"table": given})
    return frames


def study_of(folder, frames):
    for name, frame in frames.items():
        frame.to_csv(folder / f"{name}.csv", index=False)
    return Study.from_folder(folder)


def fraction(step, exponent, tau):
    return 1 - math.exp(-((step / tau) ** exponent))


def _curve(rows, leading, exponent, tau, runs):
    last = math.ceil(tau * math.log(1000) ** (1 / exponent))
    for step in range(last + 1):
        tail = last - step
        counted = TAIL_RUNS[::-1][tail] if tail < len(TAIL_RUNS) else runs
        x = fraction(step, exponent, tau)
        sd = 0.1 * x * (1 - x) + 0.001
        rows["curves"].append({**leading, "step": step, "runs": counted, "x_mean": x,
                               "x_sd": sd, "x_sem": sd / math.sqrt(counted)})
        if step >= 1 and 0.05 <= x <= 0.95:
            rows["avrami"].append({**leading, "step": step, "ln_t": math.log(step),
                                   "avrami_y": math.log(-math.log(1 - x))})


def _below(ratio, mu, sigma):
    return 0.5 * math.erfc((mu - math.log(ratio)) / (sigma * math.sqrt(2)))


def _sizes(rows, leading, kind, runs):
    sigma = SIGMA[kind]
    mu = -sigma ** 2 / 2  # so the mean of area / mean area is 1
    grains = GRAINS_PER_RUN[kind] * runs
    for number, power in enumerate(BINS):
        low, high = (10 ** (edge / BINS_PER_DECADE) for edge in (power, power + 1))
        expected = _below(high, mu, sigma) - _below(low, mu, sigma)
        count = round(expected * grains)
        if count:
            rows["grain_sizes"].append({**leading, "grains": kind, "bin": number,
                                        "ratio_low": low, "ratio_high": high, "count": count,
                                        "share": count / grains, "lognormal_share": expected})
    rows["size_fits"].append({**leading, "grains": kind, "count": grains, "lognormal_mu": mu,
                              "lognormal_sigma": sigma})


def _neighbours(rows, leading, runs):
    grains = GRAINS_PER_RUN["inside"] * runs
    weights = numpy.array([math.exp(-((n - 6) ** 2) / 2.5) for n in NEIGHBOURS])
    counts = numpy.round(weights / weights.sum() * grains).astype(int)
    (slope, intercept), (a, mu2) = LEWIS, ABOAV
    for n, count in zip(NEIGHBOURS, counts):
        if count:
            rows["neighbours"].append({
                **leading, "neighbours": n, "grains": count, "share": count / grains,
                "lewis_mean": slope * n + intercept + 0.02, "lewis_sd": 0.3,
                "lewis_sem": 0.3 / math.sqrt(count), "aboav_count": count,
                "aboav_nm_mean": (6 - a) * n + 6 * a + mu2 - 0.1, "aboav_nm_sd": 2.0,
                "aboav_nm_sem": 2.0 / math.sqrt(count)})


def _summary(leading, exponent, runs, topology):
    nan = float("nan")
    topological = {
        "inside_mean": GRAINS_PER_RUN["inside"], "neighbours_mean": 6.0, "neighbours_sd": 1.1,
        "lewis_slope": LEWIS[0], "lewis_slope_se": 0.01, "lewis_intercept": LEWIS[1],
        "lewis_intercept_se": 0.05, "aboav_a": ABOAV[0], "aboav_a_se": 0.1, "mu2": ABOAV[1],
        "mu2_se": 0.2}
    if not topology:
        topological = dict.fromkeys(topological, nan)
    return {**leading, "fields": runs, "runs": runs, "finished": runs, "steps_mean": 200.0,
            "steps_sd": 10.0, "seeded_mean": 60.0, "seeded_sd": 5.0, "mean_area_mean": 4000.0,
            "mean_area_sd": 300.0, "avrami_fits": runs, "avrami_n_mean": exponent + 0.03,
            "avrami_n_sd": 0.1, "avrami_k_mean": 1e-4, "avrami_k_sd": 1e-5,
            "avrami_n_ci_low": exponent - 0.05, "avrami_n_ci_high": exponent + 0.11,
            "avrami_r2_median": 0.99, "avrami_r2_below_0_9": 0,
            "lognormal_sigma": SIGMA["inside" if topology else "all"], **topological}


_COLUMNS = {
    "summary": lambda leading: leading + [
        "fields", "runs", "finished", "steps_mean", "steps_sd", "seeded_mean", "seeded_sd",
        "mean_area_mean", "mean_area_sd", "avrami_fits", "avrami_n_mean", "avrami_n_sd",
        "avrami_k_mean", "avrami_k_sd", "inside_mean", "neighbours_mean", "neighbours_sd",
        "avrami_n_ci_low", "avrami_n_ci_high", "avrami_r2_median", "avrami_r2_below_0_9",
        "lognormal_sigma", "lewis_slope", "lewis_slope_se", "lewis_intercept",
        "lewis_intercept_se", "aboav_a", "aboav_a_se", "mu2", "mu2_se"],
    "curves": lambda leading: leading + ["step", "runs", "x_mean", "x_sd", "x_sem"],
    "avrami": lambda leading: leading + ["step", "ln_t", "avrami_y"],
    "grain_sizes": lambda leading: leading + ["grains", "bin", "ratio_low", "ratio_high",
                                              "count", "share", "lognormal_share"],
    "size_fits": lambda leading: leading + ["grains", "count", "lognormal_mu",
                                            "lognormal_sigma"],
    "neighbours": lambda leading: leading + [
        "neighbours", "grains", "share", "lewis_mean", "lewis_sd", "lewis_sem", "aboav_count",
        "aboav_nm_mean", "aboav_nm_sd", "aboav_nm_sem"],
}
