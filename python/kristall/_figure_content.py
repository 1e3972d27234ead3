"""What the study figure shows, before anything is drawn: the settings shown, each with its words,
colour and marker, and per panel the rows drawn, those counted from fewer than MIN_COUNT runs or
grains left out. The drawing and the caption both read it, so they cannot disagree."""

from __future__ import annotations

import dataclasses
import math
from typing import TYPE_CHECKING, Any, Dict, Iterable, List, Optional, Tuple, Union

import numpy
import pandas

from . import _figure_style, _figure_words, _setting_choice
from ._figure_words import SIZE, SIZE_COLUMNS

if TYPE_CHECKING:
    from ._study import Study

# A point from fewer runs or grains than this says too little to be drawn.
MIN_COUNT = 5

# The panels, in the order they are drawn.
PANEL_NAMES = ("fraction", "avrami", "exponent", "sizes", "neighbours", "lewis", "aboav")

# The spreads a band or bar may show, by the suffix of their columns.
SPREADS = {"sd": "standard deviation (sd)", "sem": "standard error of the mean (sem)"}

# Per panel: the table it draws, the column that counts the runs or grains behind a row, the
# value it draws.
_PANEL_SOURCES = {
    "fraction": ("curves", "runs", "x_mean"),
    "avrami": ("avrami", "runs", "avrami_y"),
    "exponent": ("summary", "avrami_fits", "avrami_n_mean"),
    "sizes": ("grain_sizes", "count", "share"),
    "neighbours": ("neighbours", "grains", "share"),
    "lewis": ("neighbours", "grains", "lewis_mean"),
    "aboav": ("neighbours", "aboav_count", "aboav_nm_mean"),
}

# The column each panel's rows get: the place of their setting among those shown.
SETTING = "shown_setting"

INSIDE, ALL = "inside", "all"


@dataclasses.dataclass(frozen=True)
class ShownSetting:
    """A setting shown: its words in the legend (the values that vary among those shown, then its
    Avrami exponent where the summary has one), its colour and marker, its summary row."""

    words: str
    label: str
    colour: str
    marker: str
    summary: pandas.Series
    # The mean of the runs' Avrami exponents and its confidence interval, or None.
    exponent: Optional[Tuple[float, float, float]]


@dataclasses.dataclass(frozen=True)
class PanelRows:
    """A panel's rows to draw (column SETTING added) and how many rows were left out."""

    rows: pandas.DataFrame
    left_out: int


class FigureContent:
    """What a figure of study shows; the arguments are those of kristall.figure."""

    def __init__(self, study: Study, panels: Union[str, Iterable[str], None] = None,
                 spread: str = "sem", settings: Optional[object] = None,
                 edge_grains: bool = False) -> None:
        if spread not in SPREADS:
            raise ValueError(f"spread is one of {', '.join(map(repr, SPREADS))}, not {spread!r}")
        self.study = study
        self.spread = spread
        self.columns = study.setting_columns
        self.summary = _settings_summary(study)
        self.choice = _setting_choice.choose_settings(self.summary, self.columns, settings)
        self._places = {key: place for place, key in enumerate(self.choice.keys)}
        self.settings = self._shown_settings()
        inside = self._shown(study.grain_sizes)
        self.grains = INSIDE if not edge_grains and (inside["grains"] == INSIDE).any() else ALL
        self.panel_rows = {name: self._panel_rows(name) for name in PANEL_NAMES}
        self.panels = self._checked_panels(panels)

    def spread_column(self, prefix: str) -> str:
        """The column of the spread chosen for values of the columns named prefix_mean."""
        return f"{prefix}_{self.spread}"

    @property
    def exponent_column(self) -> str:
        """The setting column along the exponent panel's x axis: of those that vary among the
        settings shown, the one with the most values (the first of equals), width and height
        together being the one part SIZE; with none varying, the first."""
        varying = self.choice.varying
        if not varying:
            return self.columns[0]
        parts: Dict[str, Any] = {}
        for column in varying:
            part = SIZE if column in SIZE_COLUMNS else column
            places = [self.columns.index(each) for each in
                      (SIZE_COLUMNS if part == SIZE else (column,))]
            parts[part] = {tuple(key[place] for place in places) for key in self.choice.keys}
        return max(parts, key=lambda part: len(parts[part]))

    @property
    def exponent_title(self) -> str:
        """The title of the exponent panel's x axis: its setting column's, or the field's side."""
        if self.exponent_column != SIZE:
            return _figure_words.axis_title(self.exponent_column)
        rows = self._shown(self.summary)
        return _figure_words.side_title((rows["width"] == rows["height"]).all())

    def named_columns(self, columns: List[str]) -> List[str]:
        """columns, with a size named whole (see _figure_words.with_whole_size)."""
        return _figure_words.with_whole_size(columns, self.columns)

    def size_fit(self, place: int) -> Optional[Tuple[float, float]]:
        """(mu, sigma) of the log-normal fitted to the place-th setting's grains counted, or None
        where the grains are too few or the fit is missing."""
        fits = self._shown(self.study.size_fits)
        fits = fits[(fits[SETTING] == place) & (fits["grains"] == self.grains)]
        if fits.empty or fits["count"].iloc[0] < MIN_COUNT:
            return None
        mu, sigma = fits["lognormal_mu"].iloc[0], fits["lognormal_sigma"].iloc[0]
        return (mu, sigma) if numpy.isfinite(mu) and numpy.isfinite(sigma) else None

    def grains_counted(self) -> List[int]:
        """The grains counted in the size distribution, per setting shown (0 where none)."""
        fits = self._shown(self.study.size_fits)
        fits = fits[fits["grains"] == self.grains]
        counts = dict(zip(fits[SETTING], fits["count"]))
        return [int(counts.get(place, 0)) for place in range(len(self.settings))]

    def _shown(self, frame: pandas.DataFrame) -> pandas.DataFrame:
        """frame's rows of the settings shown, each with its place among them in SETTING."""
        if frame.empty:
            return frame.assign(**{SETTING: pandas.Series(dtype=int)})
        places = [self._places.get(key, -1) for key in _setting_choice.keys_of(frame, self.columns)]
        shown = frame.assign(**{SETTING: places})
        return shown[shown[SETTING] >= 0].reset_index(drop=True)

    def _shown_settings(self) -> List[ShownSetting]:
        summary = self._shown(self.summary)
        named = self.named_columns(self.choice.varying or self.columns)
        shown = []
        for place, (_, row) in enumerate(summary.iterrows()):
            words = _figure_words.setting_words(named, [row[column] for column in named])
            exponent = _exponent(row)
            label = (words if exponent is None
                     else f"{words}, {_figure_words.exponent_words(*exponent)}")
            colour, marker = _figure_style.colour_and_marker(place)
            shown.append(ShownSetting(words=words, label=label, colour=colour, marker=marker,
                                      summary=row, exponent=exponent))
        return shown

    def _panel_rows(self, name: str) -> PanelRows:
        table, count, value = _PANEL_SOURCES[name]
        rows = self._shown(getattr(self.study, table))
        if name == "avrami":
            rows = self._with_curve_runs(rows)
        if name == "sizes":
            rows = rows[rows["grains"] == self.grains]
        rows = rows[numpy.isfinite(rows[value].astype(float))]
        counts = rows[count].astype(float)
        enough = counts >= MIN_COUNT
        # A row of nothing counted (an empty bin) is no point, and none left out either.
        return PanelRows(rows=rows[enough].reset_index(drop=True),
                         left_out=int(((counts > 0) & ~enough).sum()))

    def _with_curve_runs(self, avrami: pandas.DataFrame) -> pandas.DataFrame:
        """The Avrami points, each with the runs its step's mean fraction is over."""
        curves = self._shown(self.study.curves)
        runs = {(place, step): count for place, step, count
                in zip(curves[SETTING], curves["step"], curves["runs"])}
        return avrami.assign(runs=[runs.get((place, step), 0) for place, step
                                   in zip(avrami[SETTING], avrami["step"])])

    def _checked_panels(self, panels: Union[str, Iterable[str], None]) -> List[str]:
        drawable = [name for name in PANEL_NAMES if not self.panel_rows[name].rows.empty]
        if panels is None:
            if not drawable:
                raise ValueError("the study has nothing to draw: " + self._why_empty())
            return drawable
        named = [panels] if isinstance(panels, str) else list(panels)
        for name in named:
            if name not in PANEL_NAMES:
                raise ValueError(f"no panel is named {name!r}; the panels are "
                                 f"{', '.join(PANEL_NAMES)}")
            if named.count(name) > 1:
                raise ValueError(f"the panel {name!r} is named more than once")
            if name not in drawable:
                raise ValueError(f"the study has nothing to draw in the panel {name!r}: "
                                 + self._why_empty(name))
        if not named:
            raise ValueError(f"no panel is named; the panels are {', '.join(PANEL_NAMES)}")
        return named

    def _why_empty(self, name: Optional[str] = None) -> str:
        """Why the panel name (None: every panel) has nothing to draw."""
        names: Iterable[str] = [name] if name else PANEL_NAMES
        if any(self.panel_rows[each].left_out for each in names):
            return f"every point comes from fewer than {MIN_COUNT} runs or grains, too few to draw"
        return "the tables read hold no values for " + ("it" if name else "any panel")


def _settings_summary(study: Study) -> pandas.DataFrame:
    """The summary's rows, one per setting in field order. Without a runs table, the settings
    the other tables hold, in the summary's columns: empty but for the runs that the curves
    count."""
    if not study.summary.empty:
        return study.summary
    columns = study.setting_columns
    tables = [table for table in (study.curves, study.grain_sizes, study.neighbours)
              if not table.empty]
    if not tables:
        return study.summary
    settings = pandas.concat([table[columns] for table in tables]).drop_duplicates(
        ignore_index=True)
    summary = pandas.DataFrame({column: settings[column] if column in columns else numpy.nan
                                for column in study.summary.columns})
    if not study.curves.empty:
        runs = study.curves.groupby(columns, sort=False, observed=True)["runs"].max()
        summary["runs"] = [runs.get(tuple(row) if len(columns) > 1 else row[0], numpy.nan)
                           for row in settings.itertuples(index=False)]
    return summary


def _exponent(summary: pandas.Series) -> Optional[Tuple[float, float, float]]:
    """(mean, low, high) of the Avrami exponent of a summary row, where enough runs had a fit."""
    said = [summary[column] for column in ("avrami_n_mean", "avrami_n_ci_low",
                                           "avrami_n_ci_high")]
    values = [float(value) for value in said]
    fits = float(summary["avrami_fits"])
    if not (math.isfinite(fits) and fits >= MIN_COUNT and all(map(math.isfinite, values))):
        return None
    return values[0], values[1], values[2]
