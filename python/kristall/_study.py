"""kristall.study: what kristall-report computes of a study's tables, as DataFrames.

The tables are those ``kristall-report --figure-data DIR`` writes, computed by the same code;
their columns are described in docs/kristall-report.md. Every table starts with the setting's
columns (``Study.setting_columns``: speed, crystals, pause, then update, width and height, edges,
nucleation, attempts and delays where the tables name the rule, the field's size, its edges and
the laws of nucleation and delays), rows in field order.
"""

from __future__ import annotations

import dataclasses
import io
import os
import pathlib
from typing import Iterable, List, Mapping, Type, TypeVar, Union

import pandas

from . import _kristall

# A table's path as study takes it; a folder as Study.from_folder takes it.
_Path = Union[str, pathlib.Path]
_Folder = Union[str, "os.PathLike[str]"]
_Study = TypeVar("_Study", bound="Study")

# The figure data's tables, in the order written.
FIGURE_TABLES = ("tables", "summary", "curves", "avrami", "grain_sizes", "size_fits",
                 "neighbours")


@dataclasses.dataclass
class Study:
    """What a study's tables come to, each a pandas.DataFrame as ``pandas.read_csv`` reads the
    file of the same name that ``kristall-report --figure-data`` writes.

    summary
        A row per setting: the runs, the Avrami exponent n with its 95 % confidence interval, the
        per-run fits' R², the grain sizes' log-normal sigma, Lewis' and Aboav-Weaire's fits;
        where a setting has periodic edges, last, kolmogorov_max_se: the mean curve's largest
        departure from Kolmogorov's exact curve in standard errors, where that curve holds.
    curves
        Per setting and step: the mean transformed fraction over the runs and its spread; where
        a setting has periodic edges, last, kolmogorov_fraction: Kolmogorov's exact expected
        fraction, empty at the steps where it does not hold.
    avrami
        Per setting: the Avrami points of the mean curve inside the fit window.
    grain_sizes
        Per setting, grains counted ("inside" or "all") and logarithmic bin of area / mean area.
    size_fits
        Per setting and grains counted: the log-normal fitted to the areas.
    neighbours
        Per setting and neighbour count n: the inside grains' share, Lewis' and Aboav-Weaire's
        points.
    tables
        The kinds of table the study was read from (column ``table``): "runs", "steps",
        "crystals", "boundaries", and "topology" when the crystals tables hold the grains'
        topology.
    """

    tables: pandas.DataFrame
    summary: pandas.DataFrame
    curves: pandas.DataFrame
    avrami: pandas.DataFrame
    grain_sizes: pandas.DataFrame
    size_fits: pandas.DataFrame
    neighbours: pandas.DataFrame

    @property
    def setting_columns(self) -> List[str]:
        """The columns that name a setting, leading every table."""
        columns = list(self.summary.columns)
        return columns[:columns.index("fields")]

    def given(self, kind: str) -> bool:
        """Whether the study was read from a table of kind (see ``tables``)."""
        return kind in set(self.tables["table"])

    @classmethod
    def from_texts(cls: Type[_Study], texts: Mapping[str, str]) -> _Study:
        """The study from each table's CSV text, keyed by the names in FIGURE_TABLES."""
        return cls(**{name: pandas.read_csv(io.StringIO(texts[name])) for name in FIGURE_TABLES})

    @classmethod
    def from_folder(cls: Type[_Study], folder: _Folder) -> _Study:
        """The study from a folder that ``kristall-report --figure-data`` wrote."""
        folder = pathlib.Path(folder)
        return cls.from_texts({name: (folder / f"{name}.csv").read_text()
                               for name in FIGURE_TABLES})


def study(paths: Union[_Path, Iterable[_Path]]) -> Study:
    """Read kristall-run's tables (any number, any kinds, each told by its header; compressed as
    kristall-run writes them) as kristall-report reads them, and return the Study: the same
    numbers as ``kristall-report --figure-data``.

    Raises ValueError with kristall-report's refusal for a table it refuses.
    """
    if isinstance(paths, (str, pathlib.Path)):
        paths = [paths]
    return Study.from_texts(_kristall.study_tables([str(path) for path in paths]))
