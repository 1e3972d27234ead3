"""The tables as pandas DataFrames, from the engine part's columns. Column names and kinds come
from the tables' declarations, never written here."""

from __future__ import annotations

import pandas

from . import _kristall


def from_columns(columns: _kristall._Columns) -> pandas.DataFrame:
    """A DataFrame of the columns (a dict from name to values, in the table's order); a column of
    words, given as (places, words), becomes a categorical column whose categories are all the
    words, whatever rows there are."""
    values = {
        name: (pandas.Categorical.from_codes(column[0], categories=column[1])
               if isinstance(column, tuple) else column)
        for name, column in columns.items()
    }
    return pandas.DataFrame(values, columns=list(columns))
