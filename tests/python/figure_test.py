"""The study figure and kristall-plot: every panel's artists hold the figure data's numbers (points
from fewer than 5 runs or grains left out), each setting keeps its colour and marker, the legend
and the settings chosen; the printed size, text and fonts of the files and their bytes; the
command's files and exit statuses. The figure's tests draw a made-up study (synthetic_study);
the last ones read kristall-run's tables through kristall.study."""

import io
import math
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import threading

import matplotlib.colors
import matplotlib.text
import numpy
import pytest
from numpy.testing import assert_allclose

import kristall
import synthetic_study
from conftest import KRISTALL_RUN
from kristall import _plot, _study
from kristall._figure import figure, figure_and_caption, save_figure

MM_PER_POINT = 25.4 / 72
LETTERS = "abcdefg"
# The made-up study's settings as the legend names them, before their exponent.
WORDS = ["speed 5, in-place", "speed 5, next-step", "speed 10, in-place", "speed 10, next-step"]


@pytest.fixture
def frames():
    return synthetic_study.tables()


@pytest.fixture
def study(tmp_path, frames):
    folder = tmp_path / "study"
    folder.mkdir()
    return synthetic_study.study_of(folder, frames)


def of_setting(table, words):
    """The rows of the made-up study's setting named words."""
    speed, update = words.removeprefix("speed ").split(", ")
    return table[(table["speed"] == int(speed)) & (table["update"] == update)]


def panel(drawn, letter):
    (axes,) = [axes for axes in drawn.axes if axes.get_title(loc="left") == letter]
    return axes


def lines(axes, label):
    return [line for line in axes.get_lines() if line.get_label() == label]


def bars(axes, label):
    """(x, y, bar bottoms, bar tops) of the error bars labelled label."""
    (container,) = [found for found in axes.containers if found.get_label() == label]
    data, _, (bar_lines,) = container.lines
    segments = numpy.array(bar_lines.get_segments())
    return data.get_xdata(), data.get_ydata(), segments[:, 0, 1], segments[:, 1, 1]


def straight(line):
    """A straight line's slope, its ends' x and its y at any x."""
    x, y = numpy.asarray(line.get_xdata(), float), numpy.asarray(line.get_ydata(), float)
    return (y[1] - y[0]) / (x[1] - x[0]), x, lambda at: numpy.interp(at, x, y)


@pytest.mark.parametrize("spread", ["sd", "sem"])
def test_fraction_panel_draws_each_mean_curve_with_its_spread(study, frames, spread):
    axes = panel(figure(study, panels=["fraction"], spread=spread), "a")
    for words in WORDS:
        curve = of_setting(frames["curves"], words)
        drawn = curve[curve["runs"] >= 5]
        assert len(drawn) < len(curve)  # the last steps, from fewer runs, are left out
        (line,) = lines(axes, words)
        assert_allclose(line.get_xdata(), drawn["step"])
        assert_allclose(line.get_ydata(), drawn["x_mean"])
        (band,) = [band for band in axes.collections
                   if numpy.allclose(band.get_facecolor()[0][:3],
                                     matplotlib.colors.to_rgb(line.get_color()))]
        edges = band.get_paths()[0].vertices
        for step, mean, width in zip(drawn["step"], drawn["x_mean"], drawn[f"x_{spread}"]):
            at_step = edges[edges[:, 0] == step, 1]
            assert_allclose([at_step.min(), at_step.max()], [mean - width, mean + width])


def test_avrami_panel_shows_each_exponent_as_a_slope_and_the_theory(study, frames):
    axes = panel(figure(study, panels=["avrami"]), "a")
    every_x, every_y = [], []
    for words, (_, summary) in zip(WORDS, frames["summary"].iterrows()):
        points = of_setting(frames["avrami"], words)
        (drawn,) = lines(axes, words)
        assert_allclose(drawn.get_xdata(), points["ln_t"])
        assert_allclose(drawn.get_ydata(), points["avrami_y"])
        (fit,) = lines(axes, f"fit, {words}")
        slope, x, y_at = straight(fit)
        assert slope == pytest.approx(summary["avrami_n_mean"])
        assert_allclose(x, [points["ln_t"].min(), points["ln_t"].max()])
        assert y_at(points["ln_t"].mean()) == pytest.approx(points["avrami_y"].mean())
        every_x += list(points["ln_t"])
        every_y += list(points["avrami_y"])
    for exponent in (2, 3):
        (theory,) = lines(axes, f"theory n = {exponent}")
        slope, x, y_at = straight(theory)
        assert slope == pytest.approx(exponent)
        assert_allclose(x, [min(every_x), max(every_x)])
        assert y_at(numpy.mean(every_x)) == pytest.approx(numpy.mean(every_y))
    assert [lines(axes, f"theory n = {exponent}")[0].get_linestyle()
            for exponent in (2, 3)] == ["--", ":"]


def test_exponent_panel_shows_the_mean_exponents_with_their_intervals(study, frames):
    axes = panel(figure(study, panels=["exponent"]), "a")
    for words in WORDS:
        summary = of_setting(frames["summary"], words)
        x, y, bottoms, tops = bars(axes, words)
        assert_allclose(x, summary["speed"])
        assert_allclose(y, summary["avrami_n_mean"])
        assert_allclose(bottoms, summary["avrami_n_ci_low"])
        assert_allclose(tops, summary["avrami_n_ci_high"])
    for exponent in (2, 3):
        (theory,) = lines(axes, f"theory n = {exponent}")
        assert_allclose(theory.get_ydata(), [exponent, exponent])
    assert axes.get_xlabel() == "speed S (growth delays 0 to S \u2212 1 steps)"


AXES_OF_EXPONENTS = {
    "crystals always on a log axis": (dict(speeds=(5,), crystals=(50, 100), updates=None),
                                      "crystals seeded", "log"),
    "speeds over more than a factor 10": (dict(speeds=(1, 20), updates=None),
                                          "speed S (growth delays 0 to S \u2212 1 steps)", "log"),
    "speeds within a factor 10": (dict(speeds=(2, 20), updates=None),
                                  "speed S (growth delays 0 to S \u2212 1 steps)", "linear"),
    "pauses vary most": (dict(speeds=(5, 10), pauses=(1, 4, 9), updates=None),
                         "pause between seeds (steps)", "linear"),
    "update rules side by side": (dict(speeds=(5,)), "update rule", "linear"),
    "square fields by their side on a log axis": (
        dict(speeds=(5,), updates=None, sizes=((128, 128), (256, 256), (1024, 1024))),
        "field side (cells)", "log"),
    "any fields by the side of a square of their cells": (
        dict(speeds=(5,), updates=None, sizes=((128, 128), (1024, 512)), edges=("periodic",)),
        "field side \u221a(W\u00b7H) (cells)", "log"),
    "edges side by side": (dict(speeds=(5,), updates=None, edges=("closed", "periodic")),
                           "field edges", "linear"),
}


@pytest.mark.parametrize("arguments,title,scale", AXES_OF_EXPONENTS.values(),
                         ids=AXES_OF_EXPONENTS.keys())
def test_exponent_panel_is_drawn_against_the_setting_that_varies_most(tmp_path, arguments, title,
                                                                      scale):
    study = synthetic_study.study_of(tmp_path, synthetic_study.tables(**arguments))
    axes = panel(figure(study, panels=["exponent"]), "a")
    assert (axes.get_xlabel(), axes.get_xscale()) == (title, scale)
    if title == "update rule":
        assert [label.get_text() for label in axes.get_xticklabels()] == ["in-place",
                                                                          "next-step"]


SIZE_GRAINS = {
    "inside grains by default": (True, False, "inside"),
    "edge grains when asked": (True, True, "all"),
    "all grains without topology": (False, False, "all"),
}


@pytest.mark.parametrize("topology,edge_grains,grains", SIZE_GRAINS.values(),
                         ids=SIZE_GRAINS.keys())
def test_sizes_panel_shows_the_shares_and_the_log_normal(tmp_path, topology, edge_grains,
                                                         grains):
    frames = synthetic_study.tables(topology=topology)
    study = synthetic_study.study_of(tmp_path, frames)
    drawn, caption = figure_and_caption(study, panels=["sizes"], edge_grains=edge_grains)
    axes = panel(drawn, "a")
    assert axes.get_xscale() == "log"
    for words in WORDS:
        sizes = of_setting(frames["grain_sizes"], words)
        sizes = sizes[sizes["grains"] == grains]
        shown = sizes[sizes["count"] >= 5]
        assert len(shown) < len(sizes)
        middles = numpy.sqrt(shown["ratio_low"] * shown["ratio_high"])
        (points,) = lines(axes, words)
        assert_allclose(points.get_xdata(), middles)
        assert_allclose(points.get_ydata(), shown["share"])
        # The log-normal's curve passes through each bin's expected share at the bin's middle.
        (fit,) = lines(axes, f"fit, {words}")
        x, y = numpy.asarray(fit.get_xdata()), numpy.asarray(fit.get_ydata())
        nearest = [numpy.abs(numpy.log(x / middle)).argmin() for middle in middles]
        assert_allclose(x[nearest], middles)
        assert_allclose(y[nearest], shown["lognormal_share"])
    expected = {"inside": "inside grains only",
                "all": "all grains"}[grains]
    assert expected in caption


NEIGHBOUR_PANELS = {
    "share of grains per neighbour count": ("neighbours", "share", None, None),
    "Lewis' law": ("lewis", "lewis_mean", "lewis",
                   lambda summary, n: summary["lewis_slope"] * n + summary["lewis_intercept"]),
    "Aboav-Weaire's law": ("aboav", "aboav_nm_mean", "aboav_nm",
                           lambda summary, n: (6 - summary["aboav_a"]) * n
                           + 6 * summary["aboav_a"] + summary["mu2"]),
}


@pytest.mark.parametrize("spread", ["sd", "sem"])
@pytest.mark.parametrize("name,column,spread_of,law", NEIGHBOUR_PANELS.values(),
                         ids=NEIGHBOUR_PANELS.keys())
def test_neighbour_panels_show_their_points_and_fitted_laws(study, frames, name, column,
                                                            spread_of, law, spread):
    axes = panel(figure(study, panels=[name], spread=spread), "a")
    counted = "aboav_count" if name == "aboav" else "grains"
    for words in WORDS:
        rows = of_setting(frames["neighbours"], words)
        shown = rows[rows[counted] >= 5]
        assert len(shown) < len(rows)
        if spread_of is None:
            (points,) = lines(axes, words)
            x, y = points.get_xdata(), points.get_ydata()
        else:
            x, y, bottoms, tops = bars(axes, words)
            width = shown[f"{spread_of}_{spread}"]
            assert_allclose(bottoms, shown[column] - width)
            assert_allclose(tops, shown[column] + width)
            (fit,) = lines(axes, f"fit, {words}")
            summary = of_setting(frames["summary"], words).iloc[0]
            assert_allclose(fit.get_xdata(), [shown["neighbours"].min(),
                                              shown["neighbours"].max()])
            assert_allclose(fit.get_ydata(), law(summary, numpy.asarray(fit.get_xdata())))
        assert_allclose(x, shown["neighbours"])
        assert_allclose(y, shown[column])


def test_a_setting_with_too_few_fits_has_no_exponent(tmp_path, frames):
    frames["summary"].loc[1, "avrami_fits"] = 4
    study = synthetic_study.study_of(tmp_path, frames)
    drawn, caption = figure_and_caption(study, panels=["avrami", "exponent"])
    assert not lines(panel(drawn, "a"), f"fit, {WORDS[1]}")
    assert WORDS[1] not in [found.get_label() for found in panel(drawn, "b").containers]
    labels = [text.get_text() for text in drawn.legends[0].get_texts()]
    assert labels[1] == WORDS[1] and labels[0].startswith(f"{WORDS[0]}, n = ")
    assert "fewer than 5 runs or grains are left out: 1 in (b)" in caption


def test_every_setting_keeps_one_colour_and_marker_in_every_panel(study):
    drawn = figure(study)
    looks = {}
    for axes in drawn.axes:
        for line in axes.get_lines():
            if line.get_label() in WORDS:
                looks.setdefault(line.get_label(), set()).add(
                    (matplotlib.colors.to_hex(line.get_color()), line.get_marker()))
    assert sorted(looks) == sorted(WORDS)
    assert all(len(look) == 1 for look in looks.values())
    assert len({look.pop() for look in looks.values()}) == len(WORDS)


LEGENDS = {
    "two columns vary": (dict(), [
        "speed 5, in-place, n = 2.03 [1.95, 2.11]", "speed 5, next-step, n = 2.13 [2.05, 2.21]",
        "speed 10, in-place, n = 2.23 [2.15, 2.31]",
        "speed 10, next-step, n = 2.33 [2.25, 2.41]", "theory n = 2", "theory n = 3"]),
    "one column varies": (dict(speeds=(5, 10), updates=None), [
        "speed 5, n = 2.03 [1.95, 2.11]", "speed 10, n = 2.13 [2.05, 2.21]", "theory n = 2",
        "theory n = 3"]),
    "one setting is named in full": (dict(speeds=(5,), updates=None), [
        "speed 5, crystals 100, pause 1, n = 2.03 [1.95, 2.11]", "theory n = 2",
        "theory n = 3"]),
    "sizes vary": (dict(speeds=(5,), updates=None, sizes=((256, 256), (1024, 512)),
                        edges=("periodic",)), [
        "256 \u00d7 256, n = 2.03 [1.95, 2.11]", "1024 \u00d7 512, n = 2.13 [2.05, 2.21]",
        "theory n = 2", "theory n = 3"]),
    "the width alone varies": (dict(speeds=(5,), updates=None, sizes=((256, 128), (512, 128))), [
        "256 \u00d7 128, n = 2.03 [1.95, 2.11]", "512 \u00d7 128, n = 2.13 [2.05, 2.21]",
        "theory n = 2", "theory n = 3"]),
    "a field named in full": (dict(speeds=(5,), updates=None, sizes=((256, 128),),
                                   edges=("periodic",)), [
        "speed 5, crystals 100, pause 1, 256 \u00d7 128, periodic, n = 2.03 [1.95, 2.11]",
        "theory n = 2", "theory n = 3"]),
}


@pytest.mark.parametrize("arguments,labels", LEGENDS.values(), ids=LEGENDS.keys())
def test_one_legend_names_the_settings_and_the_theory(tmp_path, arguments, labels):
    study = synthetic_study.study_of(tmp_path, synthetic_study.tables(**arguments))
    drawn = figure(study)
    (legend,) = drawn.legends
    assert [text.get_text() for text in legend.get_texts()] == labels
    assert not any(axes.get_legend() for axes in drawn.axes)


def test_a_varying_size_is_drawn_against_the_field_side_and_named_whole(tmp_path):
    sizes = ((256, 256), (512, 512), (1024, 512))
    frames = synthetic_study.tables(speeds=(5,), updates=None, sizes=sizes,
                                    edges=("closed", "periodic"))
    drawn, caption = figure_and_caption(synthetic_study.study_of(tmp_path, frames),
                                        panels=["exponent"])
    axes = panel(drawn, "a")
    assert axes.get_xscale() == "log"
    summary = frames["summary"]
    for width, height in sizes:
        for edges in ("closed", "periodic"):
            x, y, _, _ = bars(axes, f"{width} \u00d7 {height}, {edges}")
            row = summary[(summary["width"] == width) & (summary["edges"] == edges)]
            assert_allclose(x, [math.sqrt(width * height)])
            assert_allclose(y, row["avrami_n_mean"])
    assert "against the field side \u221a(W\u00b7H) (cells)" in caption
    # The lines joining the settings that differ in size alone: one for each edges.
    assert len(lines(axes, "_guide")) == 2


EXACT = "Kolmogorov's exact curve"


def test_fraction_panel_draws_the_exact_curve_where_it_holds(tmp_path, frames):
    # The next-step settings hold the exact curve at their first steps, the in-place ones never.
    curves = frames["curves"]
    holds = (curves["update"] == "next-step") & (curves["step"] < 30)
    curves["kolmogorov_fraction"] = (curves["x_mean"] * 1.01).where(holds)
    drawn = figure(synthetic_study.study_of(tmp_path, frames), panels=["fraction"])
    exact = lines(panel(drawn, "a"), EXACT)
    assert len(exact) == 2
    for line, words in zip(exact, ["speed 5, next-step", "speed 10, next-step"]):
        curve = of_setting(curves, words)
        shown = curve[curve["runs"] >= 5]
        assert_allclose(line.get_xdata(), shown["step"])
        assert_allclose(line.get_ydata(), shown["kolmogorov_fraction"])  # NaN where it fails
        assert matplotlib.colors.to_rgb(line.get_color()) == (0, 0, 0)
    (legend,) = drawn.legends
    assert [text.get_text() for text in legend.get_texts()][-1] == EXACT


def test_a_study_without_the_exact_curve_neither_draws_nor_names_it(study):
    drawn = figure(study, panels=["fraction"])
    assert not lines(panel(drawn, "a"), EXACT)
    (legend,) = drawn.legends
    assert EXACT not in [text.get_text() for text in legend.get_texts()]


def test_a_legend_without_avrami_panels_names_no_theory(study):
    (legend,) = figure(study, panels=["sizes", "lewis"]).legends
    assert [text.get_text() for text in legend.get_texts()] == LEGENDS["two columns vary"][1][:4]


def numbered(speeds):
    return [f"speed {speed}" for speed in speeds]


CHOICES = {
    "20 speeds under both rules: 5 speeds under both": (
        dict(speeds=range(1, 21)), None, "10 of 40",
        [f"{speed}, {rule}" for speed in numbered((1, 6, 11, 15, 20))
         for rule in ("in-place", "next-step")]),
    "12 speeds: 10 of them, both ends kept": (
        dict(speeds=range(1, 13), updates=None), None, "10 of 12",
        numbered((1, 2, 3, 5, 6, 7, 8, 10, 11, 12))),
    "the column with the most values is thinned first": (
        dict(speeds=(1, 2, 3, 4), crystals=(50, 100, 200), updates=None), None, "9 of 12",
        [f"speed {speed}, crystals {crystals}" for speed in (1, 3, 4)
         for crystals in (50, 100, 200)]),
    "3 x 2 x 2 settings: the speeds' ends": (
        dict(speeds=(1, 2, 3), crystals=(50, 100)), None, "8 of 12",
        [f"speed {speed}, crystals {crystals}, {rule}" for speed in (1, 3)
         for crystals in (50, 100) for rule in ("in-place", "next-step")]),
    "the reader's choice": (
        dict(speeds=range(1, 21)), {"speed": [5, 10], "update": ["next-step"]}, "2 of 40",
        ["speed 5", "speed 10"]),
    "the reader's choice as the command gives it": (
        dict(speeds=range(1, 21)), {"speed": ["7"]}, "2 of 40", ["in-place", "next-step"]),
}


@pytest.mark.parametrize("arguments,settings,count,shown", CHOICES.values(), ids=CHOICES.keys())
def test_the_settings_shown(tmp_path, arguments, settings, count, shown):
    study = synthetic_study.study_of(tmp_path, synthetic_study.tables(**arguments))
    drawn, caption = figure_and_caption(study, panels=["fraction"], settings=settings)
    legend = [text.get_text().split(", n = ")[0] for text in drawn.legends[0].get_texts()]
    assert legend == shown
    assert f"Settings shown: {count}" in caption


REFUSALS = {
    "unknown panel": (dict(panels=["pie"]), "fraction, avrami, exponent, sizes, neighbours, "
                                            "lewis, aboav"),
    "panel named twice": (dict(panels=["sizes", "sizes"]), "more than once"),
    "unknown spread": (dict(spread="var"), "'sd', 'sem'"),
    "too narrow": (dict(width_mm=20), "from 30 to 500"),
    "too large a font": (dict(font_size=30), "from 4 to 24"),
    "unknown setting column": (dict(settings={"colour": [1]}), "speed, crystals, pause, update"),
    "value no setting has": (dict(settings={"speed": [7]}), "speed 5 and 10"),
}


@pytest.mark.parametrize("arguments,words", REFUSALS.values(), ids=REFUSALS.keys())
def test_bad_arguments_are_refused_saying_what_is_accepted(study, arguments, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        figure(study, **arguments)


def test_a_panel_without_data_is_refused_and_left_out_by_default(tmp_path):
    study = synthetic_study.study_of(tmp_path, synthetic_study.tables(topology=False))
    with pytest.raises(ValueError, match="neighbours"):
        figure(study, panels=["neighbours"])
    drawn = figure(study)
    assert [axes.get_ylabel() for axes in drawn.axes] == [
        "transformed fraction X", "ln(\u2212ln(1 \u2212 X))", "Avrami exponent n",
        "share of grains"]


def test_panels_are_lettered_in_the_order_named(study):
    drawn = figure(study, panels=["exponent", "fraction"])
    assert [(axes.get_title(loc="left"), axes.get_ylabel()) for axes in drawn.axes] == [
        ("a", "Avrami exponent n"), ("b", "transformed fraction X")]


def extents(drawn):
    renderer = drawn.canvas.get_renderer()
    return ([axes.get_tightbbox(renderer) for axes in drawn.axes],
            drawn.legends[0].get_window_extent(renderer))


PANEL_CHOICES = {
    "all": (None, 7),
    "two": (["fraction", "exponent"], 7),
    "topology": (["sizes", "neighbours", "lewis", "aboav"], 7),
    "all at 5 pt": (None, 5),
    "all at 8 pt": (None, 8),
}
# Panel columns by width: a journal's column holds two, its page three.
COLUMNS = {85: 2, 89: 2, 120: 2, 170: 3, 183: 3}


@pytest.mark.parametrize("panels,points", PANEL_CHOICES.values(), ids=PANEL_CHOICES.keys())
@pytest.mark.parametrize("width_mm", COLUMNS)
def test_nothing_overlaps_or_is_cut_off(study, width_mm, panels, points):
    drawn = figure(study, panels=panels, width_mm=width_mm, font_size=points)
    boxes, legend = extents(drawn)
    page = drawn.bbox.padded(0.5)  # within half a pixel
    for box in [*boxes, legend]:
        assert page.x0 <= box.x0 and box.x1 <= page.x1
        assert page.y0 <= box.y0 and box.y1 <= page.y1
    for index, box in enumerate(boxes):
        assert not box.overlaps(legend)
        assert not any(box.overlaps(other) for other in boxes[index + 1:])
    columns = len({round(axes.get_position().x0, 3) for axes in drawn.axes})
    assert columns == min(COLUMNS[width_mm], len(drawn.axes))


def page_size_mm(path):
    info = subprocess.run(["pdfinfo", str(path)], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    width, height = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info).groups()
    return float(width) * MM_PER_POINT, float(height) * MM_PER_POINT


SIZES = {
    "column, all panels": (85, None, None),
    "column, one panel": (89, None, ["fraction"]),
    "page, all panels": (183, None, None),
    "page, two panels": (170, None, ["avrami", "exponent"]),
    "narrow and tall, capped": (40, None, None),
    "height given": (183, 100, None),
    "height given, column": (89, 200, ["fraction", "sizes"]),
}


@pytest.mark.parametrize("width_mm,height_mm,panels", SIZES.values(), ids=SIZES.keys())
def test_the_pdf_has_the_size_asked_for(tmp_path, study, width_mm, height_mm, panels):
    path = tmp_path / "figure.pdf"
    save_figure(figure(study, panels=panels, width_mm=width_mm, height_mm=height_mm), path)
    width, height = page_size_mm(path)
    assert width == pytest.approx(width_mm, abs=0.05)
    if height_mm is None:
        assert height <= 240 + 0.05
    else:
        assert height == pytest.approx(height_mm, abs=0.05)


def test_the_pdf_keeps_its_words_as_text_in_embedded_truetype_fonts(tmp_path, study):
    path = tmp_path / "figure.pdf"
    save_figure(figure(study), path)
    text = subprocess.run(["pdftotext", str(path), "-"], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    flat = " ".join(text.split())
    for words in ["step t", "transformed fraction X", "ln t", "ln(\u2212ln(1 \u2212 X))",
                  "Avrami exponent n", "speed S (growth delays 0 to S \u2212 1 steps)", "area / mean area",
                  "share of grains", "neighbours n", "n \u00b7 m(n)", "theory n = 2",
                  "speed 10, next-step, n = 2.33 [2.25, 2.41]"]:
        assert words in flat
    assert set(LETTERS) <= set(text.split())
    fonts = subprocess.run(["pdffonts", str(path)], check=True, stdout=subprocess.PIPE,
                           text=True).stdout.splitlines()[2:]
    assert fonts and all("DejaVu" in font and "TrueType" in font and " yes " in font
                         for font in fonts)


@pytest.mark.parametrize("points", [5, 8])
def test_every_text_has_the_font_size_asked_for(study, points):
    drawn = figure(study, font_size=points)
    texts = [text for text in drawn.findobj(matplotlib.text.Text)
             if text.get_visible() and text.get_text()]
    assert len(texts) > 50
    assert {text.get_fontsize() for text in texts} == {points}


@pytest.mark.parametrize("file_format", ["pdf", "svg"])
def test_a_study_gives_the_same_bytes_every_time(study, file_format):
    files = []
    for _ in range(2):
        file = io.BytesIO()
        save_figure(figure(study), file, file_format)
        files.append(file.getvalue())
    assert files[0] == files[1]
    assert b"kristall-plot" in files[0]
    assert b"CreationDate" not in files[0] and b"<dc:date>" not in files[0]


def test_the_svg_keeps_its_words_as_text(study):
    file = io.BytesIO()
    save_figure(figure(study), file, "svg")
    assert ">transformed fraction X</text>" in file.getvalue().decode()


def test_drawing_leaves_matplotlib_s_parameters_as_they_were(study, tmp_path):
    def parameters():
        # Read past RcParams' own lookup, which would choose a backend for "backend".
        return {key: dict.__getitem__(matplotlib.rcParams, key) for key in matplotlib.rcParams}

    before = parameters()
    save_figure(figure(study, font_size=5), tmp_path / "figure.svg")
    assert parameters() == before


@pytest.mark.parametrize("spread,words", [("sd", "\u00b1 the standard deviation (sd)"),
                                          ("sem", "\u00b1 the standard error of the mean (sem)")])
def test_the_caption_says_what_is_drawn_and_counted(study, spread, words):
    _, caption = figure_and_caption(study, spread=spread)
    for said in [f"(a) Mean transformed fraction X over the runs against step t; bands: {words}.",
                 "fit window, 0.05 \u2264 X \u2264 0.95",
                 "bars: 95 % confidence interval over the runs (Student's t)",
                 "inside grains only (those touching the field's edge left out)",
                 "Counted: 8 runs per setting (32 in all); 320 inside grains per setting "
                 "(1,280 in all).",
                 "Points from fewer than 5 runs or grains are left out: 8 in (a), 8 in (d), "
                 "8 in (e), 8 in (f) and 8 in (g).",
                 "Settings shown: all 4; each at crystals 100, pause 1."]:
        assert said in caption


# The command, its study read by a stand-in for kristall.study, so that only its own work is
# tested here; the last tests read real tables.

@pytest.fixture
def outputs(tmp_path):
    """A folder for the command's files."""
    folder = tmp_path / "outputs"
    folder.mkdir()
    return folder


@pytest.fixture
def plot(monkeypatch, study, capsys):
    """plot(arguments) runs kristall-plot's main on the made-up study; returns its status,
    stdout, stderr and the tables it was asked to read (None: not read)."""
    asked = []

    def read(paths):
        asked.append(paths)
        return study

    monkeypatch.setattr(_study, "study", read)

    def run(arguments):
        status = _plot.main(["runs.csv", *map(str, arguments)])
        stdout, err = capsys.readouterr()
        return status, stdout, err, (asked[-1] if asked else None)

    return run


def files_in(folder):
    return sorted(path.name for path in folder.iterdir())


def pdf_info(path):
    info = subprocess.run(["pdfinfo", str(path)], check=True, stdout=subprocess.PIPE,
                          text=True).stdout
    return dict(re.findall(r"^(\w+):\s+(.*)$", info, re.M))


def test_the_figure_records_the_program_its_version_and_command_the_same_every_time(
        outputs, plot):
    command = ["-o", outputs / "my figure.pdf", "--width-mm", 89]
    recorded = f"kristall-plot runs.csv -o '{outputs / 'my figure.pdf'}' --width-mm 89"
    files = []
    for _ in range(2):
        assert plot(command)[0] == 0
        files.append((outputs / "my figure.pdf").read_bytes())
        info = pdf_info(outputs / "my figure.pdf")
        assert info["Creator"] == f"kristall-plot {kristall.__version__}"
        assert info["Subject"] == recorded
        assert "CreationDate" not in info
    assert files[0] == files[1]

    assert plot(["-o", outputs / "figure.svg"])[0] == 0
    svg = (outputs / "figure.svg").read_text()
    metadata = svg[svg.index("<metadata>"):svg.index("</metadata>")]
    assert f"<dc:title>kristall-plot {kristall.__version__}</dc:title>" in metadata
    assert (f"<dc:description>kristall-plot runs.csv -o {outputs / 'figure.svg'}"
            "</dc:description>") in metadata
    assert "<dc:date>" not in metadata


@pytest.mark.parametrize("name,magic", [("figure.pdf", b"%PDF"), ("figure.svg", b"<?xml"),
                                        ("figure.PNG", b"\x89PNG")])
def test_the_command_writes_the_figure_and_its_caption(outputs, plot, study, name, magic):
    status, stdout, err, asked = plot(["-o", outputs / name, "--width-mm", 89, "--dpi", 100])
    assert (status, stdout, err, asked) == (0, "", "", ["runs.csv"])
    assert files_in(outputs) == sorted([name, f"{name}.caption.txt"])
    assert (outputs / name).read_bytes().startswith(magic)
    _, caption = figure_and_caption(study, width_mm=89)
    assert (outputs / f"{name}.caption.txt").read_text() == caption + "\n"
    if magic == b"\x89PNG":
        width = int.from_bytes((outputs / name).read_bytes()[16:20], "big")
        assert width == round(89 / 25.4 * 100)


def test_the_command_passes_its_options_on(outputs, plot, study):
    status, *_ = plot(["-o", outputs / "figure.pdf", "--panels", "sizes,fraction",
                       "--spread", "sd", "--settings", "speed=10", "--settings",
                       "update=next-step,in-place", "--edge-grains"])
    assert status == 0
    _, caption = figure_and_caption(study, panels=["sizes", "fraction"], spread="sd",
                                    settings={"speed": [10], "update": ["next-step", "in-place"]},
                                    edge_grains=True)
    assert (outputs / "figure.pdf.caption.txt").read_text() == caption + "\n"
    assert "Settings shown: 2 of 4, chosen by speed 10; update next-step and in-place" in caption


COMMAND_REFUSALS = {
    "unknown format, before the tables are read": (["-o", "figure.jpg"], "figure.jpg", False),
    "no output": ([], "-o/--output", False),
    "unknown spread": (["--spread", "var"], "--spread", False),
    "an option given twice": (["--spread", "sd", "--spread", "sem"], "more than once", False),
    "bad width": (["--width-mm", "20"], "millimetres from 30 to 500", False),
    "bad height": (["--height-mm", "tall"], "--height-mm", False),
    "bad font size": (["--font-size", "3"], "points from 4 to 24", False),
    "bad dpi": (["--dpi", "2000"], "from 50 to 1200", False),
    "setting without values": (["--settings", "speed"], "COLUMN=VALUE", False),
    "setting column twice": (["--settings", "speed=5", "--settings", "speed=10"],
                             "more than once", False),
    "unknown setting column": (["--settings", "colour=red"], "colour", True),
    "value no setting has": (["--settings", "speed=7"], "speed 7", True),
    "unknown panel": (["--panels", "fraction,pie"], "'pie'", True),
}


@pytest.mark.parametrize("arguments,words,read", COMMAND_REFUSALS.values(),
                         ids=COMMAND_REFUSALS.keys())
def test_the_command_refuses_bad_options_writing_nothing(outputs, monkeypatch, plot, arguments,
                                                         words, read):
    if arguments and arguments[0] != "-o":
        arguments = ["-o", "figure.pdf", *arguments]
    monkeypatch.chdir(outputs)
    status, stdout, err, asked = plot(arguments)
    assert (status, stdout, asked is not None) == (2, "", read)
    assert err.startswith("kristall-plot: ") and err.count("\n") == 1 and words in err
    assert files_in(outputs) == []


def test_the_command_refuses_a_table_that_kristall_study_refuses(outputs, monkeypatch, capsys):
    def refuse(paths):
        raise ValueError("runs.csv: field 5/100/1 seed 1 run 1 has no steps")

    monkeypatch.setattr(_study, "study", refuse)
    assert _plot.main(["runs.csv", "-o", str(outputs / "figure.pdf")]) == 2
    assert capsys.readouterr().err == ("kristall-plot: runs.csv: field 5/100/1 seed 1 run 1 has "
                                       "no steps\n")
    assert files_in(outputs) == []


def read_only(folder):
    folder.chmod(0o555)
    return "figure.pdf"


def caption_is_a_folder(folder):
    (folder / "figure.pdf.caption.txt").unlink()
    (folder / "figure.pdf.caption.txt").mkdir()
    return "figure.pdf.caption.txt"


@pytest.mark.parametrize("break_folder", [
    pytest.param(read_only, marks=pytest.mark.skipif(os.geteuid() == 0,
                                                     reason="root writes any folder")),
    caption_is_a_folder])
def test_a_failed_write_leaves_the_old_files(outputs, plot, break_folder):
    folder = outputs
    old = {"figure.pdf": b"old figure", "figure.pdf.caption.txt": b"old caption"}
    for name, data in old.items():
        (folder / name).write_bytes(data)
    failing = break_folder(folder)
    try:
        status, stdout, err, _ = plot(["-o", folder / "figure.pdf"])
        left = files_in(folder)
    finally:
        folder.chmod(0o755)
    assert (status, stdout) == (1, "")
    assert re.fullmatch(f"kristall-plot: cannot write '{re.escape(str(folder / failing))}': "
                        r"[^\n]+\n", err)
    assert left == sorted(old)
    assert (folder / "figure.pdf").read_bytes() == old["figure.pdf"]


def test_a_link_s_target_is_replaced_not_the_link(outputs, plot):
    (outputs / "real.pdf").write_bytes(b"old")
    (outputs / "figure.pdf").symlink_to("real.pdf")
    assert plot(["-o", outputs / "figure.pdf"])[0] == 0
    assert (outputs / "figure.pdf").is_symlink()
    assert (outputs / "real.pdf").read_bytes().startswith(b"%PDF")


def test_a_fifo_is_written_in_place_not_replaced(outputs, plot):
    fifo = outputs / "figure.svg"
    os.mkfifo(fifo)
    # A writer of the test's own keeps the pipe open until the command is done, so that the
    # reader ends, with what came, whatever the command did with the pipe.
    keeper = os.open(fifo, os.O_RDWR)
    read = []
    reader = threading.Thread(target=lambda: read.append(fifo.read_bytes()))
    reader.start()
    try:
        assert plot(["-o", fifo])[0] == 0
    finally:
        os.close(keeper)
        reader.join()
    assert stat.S_ISFIFO(fifo.lstat().st_mode)
    assert read[0].startswith(b"<?xml")
    assert (outputs / "figure.svg.caption.txt").read_text().startswith("(a)")


# Through kristall-run's tables and kristall.study, as a study is drawn for real.

TABLES = ("runs", "steps", "crystals", "boundaries")
# The played tables' settings as the legend names them without an exponent.
WORDS_OF_PLAYED = ["speed 5, in-place", "speed 5, next-step", "speed 6, in-place",
                   "speed 6, next-step"]


@pytest.fixture
def played_tables(tmp_path):
    """The tables of 6 seeds of 4 settings, with the grains' topology."""
    options = ["--speed", "5..6", "--seed", "1..6", "--update", "in-place,next-step"]
    for table in TABLES:
        options += [f"--{table}-csv", str(tmp_path / f"{table}.csv")]
    subprocess.run([KRISTALL_RUN, *options], check=True, stdout=subprocess.DEVNULL)
    return [tmp_path / f"{table}.csv" for table in TABLES]


def test_real_tables_draw_every_panel_from_their_numbers(played_tables):
    study = kristall.study(played_tables)
    drawn = figure(study)
    assert [axes.get_title(loc="left") for axes in drawn.axes] == list(LETTERS)
    curves = study.curves
    (line,) = lines(panel(drawn, "a"), "speed 6, next-step")
    rows = curves[(curves["speed"] == 6) & (curves["update"] == "next-step")
                  & (curves["runs"] >= 5)]
    assert_allclose(line.get_ydata(), rows["x_mean"])


def kristall_plot(arguments, **options):
    return subprocess.run([sys.executable, "-m", "kristall._plot", *map(str, arguments)],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **options)


def limit_file_size():
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, resource.RLIM_INFINITY))


def test_the_command_on_real_tables(tmp_path, played_tables):
    figure_file = tmp_path / "figure.pdf"
    done = kristall_plot([*played_tables, "-o", figure_file])
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")
    written = figure_file.read_bytes()
    caption = (tmp_path / "figure.pdf.caption.txt").read_text()
    assert "Settings shown: all 4" in caption
    # A file-size limit that the figure outgrows: a failed write, even for root.
    done = kristall_plot([*played_tables, "-o", figure_file], preexec_fn=limit_file_size)
    assert done.returncode == 1
    assert done.stderr == f"kristall-plot: cannot write '{figure_file}': File too large\n"
    assert figure_file.read_bytes() == written
    assert (tmp_path / "figure.pdf.caption.txt").read_text() == caption
    assert not [path for path in tmp_path.iterdir() if path.name.endswith(".tmp")]
    not_a_table = tmp_path / "notes.txt"
    not_a_table.write_text("no table\n")
    done = kristall_plot([not_a_table, "-o", tmp_path / "other.pdf"])
    assert done.returncode == 2 and done.stderr.startswith("kristall-plot: ")
    assert not (tmp_path / "other.pdf").exists()


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP])
def test_a_signal_ends_the_command_by_itself_leaving_the_old_files(tmp_path, number):
    figure_file = tmp_path / "figure.svg"
    caption_file = tmp_path / "figure.svg.caption.txt"
    figure_file.write_text("old figure")
    caption_file.write_text("old caption")
    table = tmp_path / "runs.csv"
    os.mkfifo(table)
    process = subprocess.Popen([sys.executable, "-m", "kristall._plot", str(table), "-o",
                                str(figure_file)], stderr=subprocess.PIPE, text=True)
    # The pipe opens once the command reads its tables, at work: the signal comes then, and the
    # table ends empty after it.
    with open(table, "w"):
        process.send_signal(number)
    _, errors = process.communicate()
    assert process.returncode == -number
    assert errors == ""
    assert (figure_file.read_text(), caption_file.read_text()) == ("old figure", "old caption")
    assert sorted(path.name for path in tmp_path.iterdir()) == [
        "figure.svg", "figure.svg.caption.txt", "runs.csv"]


@pytest.mark.parametrize("kinds, panels", [
    (("steps",), ["fraction", "avrami"]),
    (("crystals",), ["sizes"]),
    (("crystals", "boundaries"), ["sizes", "neighbours", "lewis", "aboav"]),
], ids=["steps", "crystals", "crystals and boundaries"])
def test_a_study_without_a_runs_table_draws_what_its_tables_give(played_tables, kinds, panels):
    study = kristall.study([path for path in played_tables if path.stem in kinds])
    drawn, caption = figure_and_caption(study)
    assert [axes.get_title(loc="left") for axes in drawn.axes] == list(LETTERS[:len(panels)])
    content = kristall._figure_content.FigureContent(study)
    assert content.panels == panels
    assert [setting.label for setting in content.settings] == WORDS_OF_PLAYED
    assert "Settings shown: all 4" in caption
    assert ("6 runs per setting" in caption) == ("steps" in kinds)
