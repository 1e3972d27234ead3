"""The study figure's words for settings and numbers: a setting's values as a legend names them
("speed 5, next-step", "256 × 128, periodic"), a setting column as an axis names it, an exponent
with its interval. Every such text of the figure and its caption is made here."""

from __future__ import annotations

import numbers
from typing import Iterable, List, Sequence

# An axis of a setting column's values, with its unit; a column not named here is titled by its
# own name. A crystal's growth delays are drawn from 0 to speed - 1: larger is slower.
SETTING_AXIS_TITLES = {
    "speed": "speed S (growth delays 0 to S − 1 steps)",
    "crystals": "crystals seeded",
    "pause": "pause between seeds (steps)",
    "update": "update rule",
    "width": "field width (cells)",
    "height": "field height (cells)",
    "edges": "field edges",
    "nucleation": "nucleation law",
    "attempts": "seeds tried per nucleation moment",
    "delays": "growth delays drawn",
}

# The setting columns of a field's size, named together as "width × height".
SIZE_COLUMNS = ("width", "height")
# The field's size as one part of a setting, along an axis as the field's side: the side of a
# square, √(width × height) of any field.
SIZE = "size"
SQUARE_SIDE_TITLE = "field side (cells)"
SIDE_TITLE = "field side \u221a(W\u00b7H) (cells)"

EXPONENT_DECIMALS = 2


def is_number(value: object) -> bool:
    return isinstance(value, numbers.Number) and not isinstance(value, bool)


def value_text(value: object) -> str:
    """A setting's value as the tables write it: "5", "0.25", "next-step"."""
    if is_number(value):
        number = float(value)  # type: ignore[arg-type]
        return str(int(number)) if number.is_integer() else f"{number:g}"
    return str(value)


def value_words(column: str, value: object) -> str:
    """"speed 5" for a number, the word alone for a value that is one ("next-step")."""
    return f"{column} {value_text(value)}" if is_number(value) else value_text(value)


def setting_words(columns: Iterable[str], values: Iterable[object]) -> str:
    """The words of the values of columns, in order: "speed 5, next-step"; a width and height
    given together as the size "256 × 128"."""
    named = dict(zip(columns, values))
    words: List[str] = []
    for column, value in named.items():
        if column in SIZE_COLUMNS and all(size in named for size in SIZE_COLUMNS):
            if column == SIZE_COLUMNS[0]:
                words.append(" \u00d7 ".join(value_text(named[size]) for size in SIZE_COLUMNS))
        else:
            words.append(value_words(column, value))
    return ", ".join(words)


def with_whole_size(columns: Sequence[str], every_column: Iterable[str]) -> List[str]:
    """columns, with the other of width and height (in every_column's order) where one is named:
    a size is named whole."""
    if not any(column in SIZE_COLUMNS for column in columns):
        return list(columns)
    return [column for column in every_column if column in columns or column in SIZE_COLUMNS]


def side_title(squares: bool) -> str:
    """The title of an axis of field sides: of squares only, or of any fields."""
    return SQUARE_SIDE_TITLE if squares else SIDE_TITLE


def axis_title(column: str) -> str:
    return SETTING_AXIS_TITLES.get(column, column)


def listed(texts: Iterable[str]) -> str:
    """"5", "5 and 10", "5, 10 and 20"."""
    items = list(texts)
    return items[0] if len(items) == 1 else ", ".join(items[:-1]) + " and " + items[-1]


def exponent_words(mean: float, low: float, high: float) -> str:
    """"n = 2.31 [2.25, 2.37]": the exponent with its confidence interval."""
    places = EXPONENT_DECIMALS
    return f"n = {mean:.{places}f} [{low:.{places}f}, {high:.{places}f}]"
