"""The study figure's panels, each drawn into its axes from a FigureContent: only the rows it
holds, every setting in its own colour and marker.

Every artist that shows a setting is labelled with the setting's words, a fitted line with
fit_label(words), a line of theory with theory_label(n), so that what a panel shows can be read
back from its artists."""

from __future__ import annotations

import math
from typing import TYPE_CHECKING, Any, Callable, Dict, Hashable, Iterator, List, Optional, Tuple

import matplotlib.ticker
import numpy
import numpy.typing as npt
import pandas

from . import _figure_style as style
from ._figure_content import SETTING
from ._figure_words import SIZE, SIZE_COLUMNS

if TYPE_CHECKING:
    from matplotlib.axes import Axes

    from ._figure_content import FigureContent, ShownSetting

# A column's values as the panels draw them.
_Values = npt.NDArray[numpy.float64]

# The log-normal is drawn as a curve through this many points per bin of the size histogram.
POINTS_PER_BIN = 8
# A log axis spanning fewer decades than this has ticks at 1, 2 and 5 times each power of ten,
# a wider one at the powers of ten alone, so that its labels never crowd.
FEW_DECADES = 1.5


# The fraction panel's exact curve where the curves table holds it: Kolmogorov's expected
# fraction, empty at the steps where it does not hold.
EXACT_CURVE_COLUMN = "kolmogorov_fraction"
EXACT_CURVE_LABEL = "Kolmogorov's exact curve"


def fit_label(words: str) -> str:
    return f"fit, {words}"


def theory_label(exponent: int) -> str:
    return f"theory n = {exponent}"


def draw(name: str, axes: Axes, content: FigureContent) -> None:
    """Draw the panel name of content into axes, with its axis titles."""
    drawer, x_title, y_title = PANELS[name]
    drawer(axes, content)
    axes.set_xlabel(x_title or content.exponent_title)
    axes.set_ylabel(y_title)
    axes.spines[["top", "right"]].set_visible(False)


def _by_setting(content: FigureContent, name: str
                ) -> Iterator[Tuple[ShownSetting, int, pandas.DataFrame]]:
    """(setting shown, its place among them, its rows) of the panel name, in the settings'
    order."""
    rows = content.panel_rows[name].rows
    for place, of_setting in rows.groupby(SETTING, sort=True):
        yield content.settings[place], place, of_setting


def _column(rows: pandas.DataFrame, name: str) -> _Values:
    values: _Values = rows[name].to_numpy(dtype=float)
    return values


def _spread(rows: pandas.DataFrame, content: FigureContent, prefix: str) -> _Values:
    # A single value has no spread; it is drawn without a band or bar.
    return numpy.nan_to_num(_column(rows, content.spread_column(prefix)))


def _points(axes: Axes, setting: ShownSetting, x: _Values, y: _Values, **options: Any
            ) -> List[Any]:
    lines: List[Any] = axes.plot(x, y, linestyle="none", marker=setting.marker,
                                 color=setting.colour, label=setting.words, **options)
    return lines


def _fit(axes: Axes, setting: ShownSetting, x: _Values, y: _Values) -> None:
    axes.plot(x, y, color=setting.colour, label=fit_label(setting.words))


def _bars(axes: Axes, setting: ShownSetting, x: _Values, y: _Values, below: _Values,
          above: _Values) -> None:
    axes.errorbar(x, y, yerr=[below, above], fmt=setting.marker, color=setting.colour,
                  elinewidth=style.THIN_LINE_WIDTH, capsize=style.ERROR_CAP_SIZE,
                  capthick=style.THIN_LINE_WIDTH, label=setting.words)


def _keeping_limits(axes: Axes, draw_lines: Callable[[], None]) -> None:
    """Draw reference lines that span the data without widening the axes beyond it."""
    axes.autoscale_view()
    limits = axes.get_xlim(), axes.get_ylim()
    draw_lines()
    axes.set_xlim(limits[0])
    axes.set_ylim(limits[1])


def _fraction(axes: Axes, content: FigureContent) -> None:
    settings = len(content.settings)
    for setting, place, rows in _by_setting(content, "fraction"):
        step, mean = _column(rows, "step"), _column(rows, "x_mean")
        spread = _spread(rows, content, "x")
        axes.fill_between(step, mean - spread, mean + spread, color=setting.colour,
                          alpha=style.BAND_ALPHA, linewidth=0)
        # Markers every few steps, each setting's a little further along, so that they do not
        # all fall on the same steps.
        every = max(1, len(step) // style.MARKERS_PER_CURVE)
        axes.plot(step, mean, color=setting.colour, marker=setting.marker,
                  markevery=(place * every // settings, every), label=setting.words)
        if _holds_exact_curve(rows):
            # Drawn where it holds; matplotlib leaves the steps without it out.
            axes.plot(step, _column(rows, EXACT_CURVE_COLUMN), color=style.EXACT_CURVE_COLOUR,
                      linewidth=style.THIN_LINE_WIDTH, label=EXACT_CURVE_LABEL)


def _holds_exact_curve(rows: pandas.DataFrame) -> bool:
    return bool(EXACT_CURVE_COLUMN in rows.columns and rows[EXACT_CURVE_COLUMN].notna().any())


def draws_exact_curve(content: FigureContent) -> bool:
    """Whether the fraction panel draws Kolmogorov's exact curve for a setting shown."""
    return ("fraction" in content.panels
            and _holds_exact_curve(content.panel_rows["fraction"].rows))


def _avrami(axes: Axes, content: FigureContent) -> None:
    plotted = []
    for setting, _, rows in _by_setting(content, "avrami"):
        ln_t, y = _column(rows, "ln_t"), _column(rows, "avrami_y")
        _points(axes, setting, ln_t, y, markersize=style.DENSE_MARKER_SIZE)
        plotted.append((ln_t, y))
        # The slope the legend names, through the points' centroid, across them.
        if setting.exponent is not None and len(ln_t) > 1:
            ends = numpy.array([ln_t.min(), ln_t.max()])
            _fit(axes, setting, ends, y.mean() + setting.exponent[0] * (ends - ln_t.mean()))
    every_x = numpy.concatenate([ln_t for ln_t, _ in plotted])
    every_y = numpy.concatenate([y for _, y in plotted])
    ends = numpy.array([every_x.min(), every_x.max()])

    def theory() -> None:
        for exponent, dashes in style.THEORY_EXPONENTS.items():
            axes.plot(ends, every_y.mean() + exponent * (ends - every_x.mean()),
                      color=style.THEORY_COLOUR, linestyle=dashes,
                      linewidth=style.THIN_LINE_WIDTH, label=theory_label(exponent))

    _keeping_limits(axes, theory)


def _exponent(axes: Axes, content: FigureContent) -> None:
    column = content.exponent_column
    rows = content.panel_rows["exponent"].rows
    x_of = _exponent_x(axes, content, column, rows)
    _exponent_guides(axes, content, rows, x_of)
    for setting, _, of_setting in _by_setting(content, "exponent"):
        x = numpy.array([x_of[row] for row in of_setting.index], dtype=float)
        mean = _column(of_setting, "avrami_n_mean")
        _bars(axes, setting, x, mean, mean - _column(of_setting, "avrami_n_ci_low"),
              _column(of_setting, "avrami_n_ci_high") - mean)
    for exponent, dashes in style.THEORY_EXPONENTS.items():
        axes.axhline(exponent, color=style.THEORY_COLOUR, linestyle=dashes,
                     linewidth=style.THIN_LINE_WIDTH, label=theory_label(exponent))


def _exponent_x(axes: Axes, content: FigureContent, column: str, rows: pandas.DataFrame
                ) -> Dict[Hashable, float]:
    """Each row's place along the exponent panel's x axis, the axis set for them."""
    if column == SIZE:
        # The field's side, on a log axis: sizes that double and quadruple are spaced evenly.
        sides = numpy.sqrt(_column(rows, "width") * _column(rows, "height"))
        _log_x(axes, sides.min(), sides.max())
        return dict(zip(rows.index, sides))
    values = rows[column]
    if not numpy.issubdtype(values.dtype, numpy.number):
        # Values that are words stand side by side, in the study's order.
        names = [str(value) for value in content.choice.values[column]
                 if str(value) in set(values.astype(str))]
        places = {name: place for place, name in enumerate(names)}
        axes.set_xticks(range(len(names)), names)
        axes.set_xlim(-0.5, len(names) - 0.5)
        return {row: places[str(value)] for row, value in zip(rows.index, values)}
    low, high = values.min(), values.max()
    if low > 0 and (column == "crystals" or high > 10 * low):
        _log_x(axes, low, high)
    elif (values == values.round()).all():
        axes.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(integer=True))
    return dict(zip(rows.index, values.astype(float)))


def _exponent_guides(axes: Axes, content: FigureContent, rows: pandas.DataFrame,
                     x_of: Dict[Hashable, float]) -> None:
    """Thin lines joining the settings that differ in the x axis's column alone."""
    along = SIZE_COLUMNS if content.exponent_column == SIZE else (content.exponent_column,)
    others = [column for column in content.choice.varying if column not in along]
    if not others:
        groups: Any = [(None, rows)]
    else:
        groups = rows.groupby(others[0] if len(others) == 1 else others, sort=False)
    for _, group in groups:
        if len(group) > 1:
            order = sorted(group.index, key=x_of.__getitem__)
            axes.plot([x_of[row] for row in order], group.loc[order, "avrami_n_mean"],
                      color=style.GUIDE_COLOUR, linewidth=style.THIN_LINE_WIDTH, zorder=1,
                      label="_guide")


def _bin_middles(rows: pandas.DataFrame) -> _Values:
    """The middle of each bin of area / mean area on a log axis."""
    middles: _Values = numpy.sqrt(_column(rows, "ratio_low") * _column(rows, "ratio_high"))
    return middles


def _sizes(axes: Axes, content: FigureContent) -> None:
    for setting, place, rows in _by_setting(content, "sizes"):
        middles = _bin_middles(rows)
        _points(axes, setting, middles, _column(rows, "share"))
        fit = content.size_fit(place)
        if fit is not None:
            widths = numpy.log(_column(rows, "ratio_high") / _column(rows, "ratio_low"))
            _fit(axes, setting, *_log_normal_curve(*fit, middles, widths))
    every_middle = _bin_middles(content.panel_rows["sizes"].rows)
    _log_x(axes, every_middle.min(), every_middle.max())


def _log_x(axes: Axes, low: float, high: float) -> None:
    """A log x axis for values from low to high, its ticks labelled as plain numbers."""
    axes.set_xscale("log")
    subs = (1.0, 2.0, 5.0) if math.log10(high / low) < FEW_DECADES else (1.0,)
    axes.xaxis.set_major_locator(matplotlib.ticker.LogLocator(subs=subs))
    axes.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(
        lambda value, _: f"{value:g}"))
    axes.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())


def _log_normal_curve(mu: float, sigma: float, centres: _Values, widths: _Values
                      ) -> Tuple[_Values, _Values]:
    """The log-normal's share of grains in a bin of the histogram's width (in ln of the ratio)
    whose middle moves smoothly from the first centre to the last: at each centre exactly the
    share its bin expects."""
    width = float(numpy.median(widths))
    first, last = numpy.log(centres.min()), numpy.log(centres.max())
    bins = round((last - first) / width)
    middles = first + numpy.arange(bins * POINTS_PER_BIN + 1) * width / POINTS_PER_BIN

    def below(ln_ratio: _Values) -> _Values:
        return numpy.array([0.5 * math.erfc((mu - value) / (sigma * math.sqrt(2)))
                            for value in ln_ratio])

    return numpy.exp(middles), below(middles + width / 2) - below(middles - width / 2)


def _neighbours(axes: Axes, content: FigureContent) -> None:
    for setting, _, rows in _by_setting(content, "neighbours"):
        axes.plot(_column(rows, "neighbours"), _column(rows, "share"), color=setting.colour,
                  marker=setting.marker, linewidth=style.THIN_LINE_WIDTH, label=setting.words)
    axes.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(integer=True))


def _lewis(axes: Axes, content: FigureContent) -> None:
    _neighbour_law(axes, content, "lewis", "lewis_mean", "lewis",
                   lambda summary, n: summary["lewis_slope"] * n + summary["lewis_intercept"])


def _aboav(axes: Axes, content: FigureContent) -> None:
    def line(summary: pandas.Series, n: _Values) -> Any:
        a = summary["aboav_a"]
        return (6 - a) * n + 6 * a + summary["mu2"]

    _neighbour_law(axes, content, "aboav", "aboav_nm_mean", "aboav_nm", line)


def _neighbour_law(axes: Axes, content: FigureContent, name: str, mean_column: str,
                   spread_prefix: str, law: Callable[[pandas.Series, _Values], Any]) -> None:
    """Means ± the spread against the neighbour count, with each setting's fitted law (where the
    summary has it) across the points drawn."""
    for setting, _, rows in _by_setting(content, name):
        n, mean = _column(rows, "neighbours"), _column(rows, mean_column)
        spread = _spread(rows, content, spread_prefix)
        _bars(axes, setting, n, mean, spread, spread)
        ends = numpy.array([n.min(), n.max()])
        fitted = numpy.asarray(law(setting.summary, ends), dtype=float)
        if numpy.isfinite(fitted).all():
            _fit(axes, setting, ends, fitted)
    axes.xaxis.set_major_locator(matplotlib.ticker.MaxNLocator(integer=True))


# Per panel: how it is drawn, its x axis's title (None: the exponent's setting column's) and its
# y axis's.
PANELS: Dict[str, Tuple[Callable[[Axes, FigureContent], None], Optional[str], str]] = {
    "fraction": (_fraction, "step t", "transformed fraction X"),
    "avrami": (_avrami, "ln t", "ln(\u2212ln(1 \u2212 X))"),
    "exponent": (_exponent, None, "Avrami exponent n"),
    "sizes": (_sizes, "area / mean area", "share of grains"),
    "neighbours": (_neighbours, "neighbours n", "share of grains"),
    "lewis": (_lewis, "neighbours n", "area / mean area"),
    "aboav": (_aboav, "neighbours n", "n \u00b7 m(n)"),
}
