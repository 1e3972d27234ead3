"""The study figure's caption: what each panel shows and what its bands, bars and lines are, the
runs and grains counted, the points left out, and which settings are shown and why. Written
from the same FigureContent the figure is drawn from."""

from __future__ import annotations

import math
from typing import Callable, Dict, List, Mapping, Optional, Sequence

import numpy

from . import _figure_content, _figure_layout, _figure_words
from ._figure_content import MIN_COUNT, SPREADS, FigureContent

# kristall-report fits each run's Avrami exponent, and draws the mean curve's Avrami points,
# over the steps whose transformed fraction lies in this window.
FIT_WINDOW = (0.05, 0.95)


def caption(content: FigureContent) -> str:
    """The caption of the figure drawn from content, one paragraph."""
    panels = [f"({_figure_layout.panel_letter(index)}) {_PANEL_WORDS[name](content)}"
              for index, name in enumerate(content.panels)]
    sentences = [*panels, _exponent_legend(content), _counts(content), _left_out(content),
                 _settings_shown(content)]
    return " ".join(sentence for sentence in sentences if sentence)


def _window() -> str:
    low, high = FIT_WINDOW
    return f"{low} \u2264 X \u2264 {high}"


def _spread(content: FigureContent) -> str:
    return f"\u00b1 the {SPREADS[content.spread]}"


def _theory() -> str:
    return "grey lines: theory, n = 2 (dashed) and n = 3 (dotted)"


def _fraction(content: FigureContent) -> str:
    return (f"Mean transformed fraction X over the runs against step t; bands: "
            f"{_spread(content)}.")


def _avrami(content: FigureContent) -> str:
    return (f"The mean curve in Avrami's coordinates at the steps of the fit window, "
            f"{_window()}; lines: slope n, the mean of the runs' fitted exponents, through the "
            f"centroid of the points; {_theory()}, through the centre of all points.")


def _exponent(content: FigureContent) -> str:
    return (f"Avrami exponent n, the mean of the runs' fits of X = 1 \u2212 exp(\u2212k t\u207f) "
            f"over {_window()}, against the {content.exponent_title}; "
            f"bars: 95 % confidence interval over the runs (Student's t); {_theory()}.")


def _sizes(content: FigureContent) -> str:
    return (f"Share of grains per logarithmic bin of area / mean area "
            f"({_bins_per_decade(content)} bins per decade; a run's mean area), "
            f"{_which_grains(content)}; lines: the fitted log-normal's share per bin.")


def _neighbours(content: FigureContent) -> str:
    return "Share of inside grains (those not touching the field's edge) with n neighbours."


def _lewis(content: FigureContent) -> str:
    return (f"Lewis' law: area / mean area of the inside grains with n neighbours; bars: "
            f"{_spread(content)}; lines: the fit A/\u0100 = s n + c.")


def _aboav(content: FigureContent) -> str:
    return (f"Aboav\u2013Weaire law: n \u00b7 m(n), m the mean neighbour count of an inside "
            f"grain's neighbours; bars: {_spread(content)}; lines: the fit "
            f"n \u00b7 m = (6 \u2212 a) n + 6a + \u03bc\u2082.")


_PANEL_WORDS: Dict[str, Callable[[FigureContent], str]] = {
    "fraction": _fraction,
    "avrami": _avrami,
    "exponent": _exponent,
    "sizes": _sizes,
    "neighbours": _neighbours,
    "lewis": _lewis,
    "aboav": _aboav,
}


def _bins_per_decade(content: FigureContent) -> int:
    rows = content.panel_rows["sizes"].rows
    decades = numpy.log10(rows["ratio_high"].to_numpy(float) / rows["ratio_low"].to_numpy(float))
    return round(1 / float(numpy.median(decades)))


def _which_grains(content: FigureContent) -> str:
    if content.grains == _figure_content.INSIDE:
        return "inside grains only (those touching the field's edge left out)"
    if (content.study.grain_sizes["grains"] == _figure_content.INSIDE).any():
        return "all grains, those touching the field's edge included"
    return "all grains (the tables hold no topology to tell those touching the field's edge)"


def _exponent_legend(content: FigureContent) -> str:
    if not any(setting.exponent for setting in content.settings):
        return ""
    return ("Legend: n is the mean Avrami exponent with its 95 % confidence interval over the "
            "runs (Student's t).")


def _per_setting(counts: Sequence[int], noun: str) -> str:
    """"8 runs per setting (80 in all)", "5 to 8 runs per setting (52 in all)"."""
    low, high = min(counts), max(counts)
    each = f"{low:,}" if low == high else f"{low:,} to {high:,}"
    return f"{each} {noun} per setting ({sum(counts):,} in all)"


def _counts(content: FigureContent) -> str:
    counted: List[str] = []
    runs = [float(setting.summary["runs"]) for setting in content.settings]
    if all(map(math.isfinite, runs)):
        counted.append(_per_setting([int(count) for count in runs], "runs"))
    grains = content.grains_counted()
    if any(grains):
        kind = "inside grains" if content.grains == _figure_content.INSIDE else "grains"
        counted.append(_per_setting(grains, kind))
    return f"Counted: {'; '.join(counted)}." if counted else ""


def _left_out(content: FigureContent) -> str:
    left_out = [f"{rows.left_out} in ({_figure_layout.panel_letter(index)})"
                for index, rows in enumerate(content.panel_rows[name]
                                             for name in content.panels) if rows.left_out]
    if not left_out:
        return ""
    return (f"Points from fewer than {MIN_COUNT} runs or grains are left out: "
            f"{_figure_words.listed(left_out)}.")


def _settings_shown(content: FigureContent) -> str:
    choice = content.choice
    shown = len(choice.keys)
    if choice.chosen:
        how = f", chosen by {_values_words(choice.chosen)}"
    elif choice.kept:
        how = (f", those with {_values_words(choice.kept, choice.values)}: an even spread of "
               f"each column's values from its first to its last, so that every value shown is "
               f"shown at the same values of the other columns")
    else:
        how = ""
    count = f"all {shown}" if shown == choice.total else f"{shown} of {choice.total}"
    varying = content.named_columns(choice.varying)
    fixed = [column for column in content.columns if column not in varying]
    first = content.settings[0].summary
    same = (f"; each at {_figure_words.setting_words(fixed, [first[column] for column in fixed])}"
            if fixed else "")
    return f"Settings shown: {count}{how}{same}."


def _values_words(values: Mapping[str, Sequence[object]],
                  of: Optional[Mapping[str, Sequence[object]]] = None) -> str:
    """"speed 5 and 10; update next-step", with "(2 of its 20 values)" after a column's values
    where of gives all its values."""
    clauses: List[str] = []
    for column, kept in values.items():
        words = _figure_words.listed([_figure_words.value_text(value) for value in kept])
        if of is not None:
            words += f" ({len(kept)} of its {len(of[column])} values)"
        clauses.append(f"{column} {words}")
    return "; ".join(clauses)
