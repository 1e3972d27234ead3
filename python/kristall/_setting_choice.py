"""Which of a study's settings the figure shows: all of a small study; of a larger one a choice in
which every value compared is shown at the same values of the other columns; or the reader's own
choice of values."""

from __future__ import annotations

import dataclasses
import math
from collections.abc import Iterable, Mapping
from typing import Any, Dict, List, Optional, Sequence, Set, Tuple, Union

import pandas

from . import _figure_words

# More settings than this in one panel cannot be told apart by colour and marker.
MOST_SHOWN = 10

# A setting's value as it is compared, and a setting as the values of its columns.
KeyValue = Union[float, str]
Key = Tuple[KeyValue, ...]


def key_value(value: object) -> KeyValue:
    """A setting's value as it is compared: numbers by value whatever their type or text ("5",
    5 and 5.0 are one value), anything else by its text."""
    try:
        return float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        return str(value)


def keys_of(frame: pandas.DataFrame, columns: Sequence[str]) -> List[Key]:
    """Each row's setting, as a tuple of its columns' compared values."""
    return [tuple(key_value(value) for value in values)
            for values in zip(*(frame[column] for column in columns))]


@dataclasses.dataclass(frozen=True)
class SettingChoice:
    """The settings shown and how they were chosen.

    keys: the settings shown, as keys_of gives them, in the study's order.
    total: the settings the study has.
    values: per setting column, its values in the study, in the order they first come.
    kept: per column thinned, the values kept, in the same order; empty unless the study had
        more than MOST_SHOWN settings and the reader chose none.
    chosen: per column the reader named, the values named; empty unless the reader chose.
    """

    keys: Tuple[Key, ...]
    total: int
    values: Dict[str, List[Any]]
    kept: Dict[str, List[Any]]
    chosen: Dict[str, List[Any]]

    @property
    def varying(self) -> List[str]:
        """The columns whose values differ among the settings shown, in column order."""
        return [column for index, column in enumerate(self.values)
                if len({key[index] for key in self.keys}) > 1]


def choose_settings(summary: pandas.DataFrame, columns: List[str],
                    chosen: Optional[object] = None) -> SettingChoice:
    """The settings of the summary's rows to show: those whose values the reader chose (chosen:
    a mapping of column to a value or a list of values), else all when at most MOST_SHOWN, else
    an even choice of each varying column's values (see _thinned).

    Raises ValueError for a study without settings, a column that is no setting column, a value
    that no setting has, or a choice that no setting meets in full.
    """
    keys = keys_of(summary, columns)
    if not keys:
        raise ValueError("the study holds no runs")
    values: Dict[str, List[Any]] = {}
    for index, column in enumerate(columns):
        firsts: Dict[KeyValue, Any] = {}
        for key, value in zip(keys, summary[column]):
            firsts.setdefault(key[index], value)
        values[column] = list(firsts.values())
    kept: Dict[str, List[Any]] = {}
    asked: Dict[str, List[Any]] = {}
    wanted: Dict[int, Set[KeyValue]]
    if chosen:
        asked = _checked_choice(chosen, values)
        wanted = {columns.index(column): {key_value(value) for value in asked[column]}
                  for column in asked}
    elif len(keys) > MOST_SHOWN:
        kept = _thinned(values)
        wanted = {columns.index(column): {key_value(value) for value in kept[column]}
                  for column in kept}
    else:
        wanted = {}
    shown = tuple(key for key in keys
                  if all(key[index] in accepted for index, accepted in wanted.items()))
    if not shown:
        raise ValueError("settings: no setting of the study has all of "
                         + "; ".join(f"{column} {_listed_values(asked[column])}"
                                     for column in asked))
    return SettingChoice(keys=shown, total=len(keys), values=values, kept=kept, chosen=asked)


def _checked_choice(chosen: object, values: Dict[str, List[Any]]) -> Dict[str, List[Any]]:
    if not isinstance(chosen, Mapping):
        raise TypeError("settings is a dict of setting column to its values, such as "
                        "{'speed': [5, 10]}")
    asked: Dict[str, List[Any]] = {}
    for column, wanted in chosen.items():
        if column not in values:
            raise ValueError(f"settings names {column!r}, which is no setting column of the "
                             f"study; its setting columns are {', '.join(values)}")
        if isinstance(wanted, str) or not isinstance(wanted, Iterable):
            wanted = [wanted]
        wanted = list(wanted)
        known = {key_value(value) for value in values[column]}
        for value in wanted:
            if key_value(value) not in known:
                raise ValueError(f"settings: no setting has {column} {value}; the study has "
                                 f"{column} {_listed_values(values[column])}")
        asked[column] = wanted
    return asked


def _thinned(values: Dict[str, List[Any]]) -> Dict[str, List[Any]]:
    """Per varying column, the values kept: the column with the most values loses one at a time,
    its values kept an even spread from its first to its last, until the columns' counts
    multiply to at most MOST_SHOWN. So every value kept of one column is shown at the same values
    of the others (both update rules at the same speeds)."""
    counts = {column: len(known) for column, known in values.items() if len(known) > 1}
    while math.prod(counts.values()) > MOST_SHOWN:
        widest = max(counts, key=counts.__getitem__)
        counts[widest] -= 1
    return {column: even_spread(values[column], count) for column, count in counts.items()
            if count < len(values[column])}


def even_spread(values: List[Any], count: int) -> List[Any]:
    """count of the values, evenly spread from the first to the last, both kept (the first alone
    for a count of 1)."""
    if count == 1:
        return values[:1]
    last, steps = len(values) - 1, count - 1
    # The nearest index to i * last / steps, halves rounded up, in whole numbers.
    return [values[(2 * i * last + steps) // (2 * steps)] for i in range(count)]


def _listed_values(values: Iterable[object]) -> str:
    return _figure_words.listed([_figure_words.value_text(value) for value in values])
