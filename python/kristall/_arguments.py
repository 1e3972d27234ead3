"""The module's arguments in the forms the engine's part takes. Only what is Python's own is
done here: the kinds of the values (TypeError), and ranges, lists and NumPy integers read as
whole numbers. Whether a value is accepted is the study's plan check's to say, in the engine's
part, which raises ValueError naming the keyword and the value."""

from __future__ import annotations

import operator
from typing import Iterable, List, Optional, SupportsIndex, Tuple, Union

import numpy

# The kinds of value the arguments take, for type checkers; what each accepts at run time is
# said once, by the functions below. A whole number is any integer, NumPy's too (bool is
# refused at run time, though type checkers count it an int).
Whole = SupportsIndex
# One value, a range, or a list (or tuple, NumPy array or any other iterable) of them.
Series = Union[SupportsIndex, Iterable[SupportsIndex]]
# A field's size: N for N x N, or (width, height).
Size = Union[SupportsIndex, Tuple[SupportsIndex, SupportsIndex]]
# One size, or a list of them.
Sizes = Union[Size, Iterable[Size]]
# One name, several joined by commas, or a list of names.
Names = Union[str, Iterable[str]]

# What the engine's part takes of each: an item of a series (first, bound, step, shown), of a
# size list (width, height, shown).
SeriesItem = Tuple[int, int, int, object]
SizeItem = Tuple[int, int, object]


def _kind(value: object) -> str:
    return type(value).__name__


def _is_whole(value: object) -> bool:
    """Whether value is an integer, NumPy's too, but no bool, float or text."""
    # A truth value is no count, though Python's bool and NumPy's bool_ both pass as integers.
    if isinstance(value, (bool, numpy.bool_)):
        return False
    try:
        operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        return False
    return True


def whole(name: str, value: object) -> int:
    """value as an int: any integer, NumPy's too, but no bool, float or text."""
    if not _is_whole(value):
        raise TypeError(f"{name} takes an int, not {_kind(value)}")
    return operator.index(value)  # type: ignore[arg-type]


def optional_whole(name: str, value: object) -> Optional[int]:
    return None if value is None else whole(name, value)


def one_setting(name: str, value: object) -> int:
    """A Field's setting: one int."""
    if isinstance(value, (range, list, tuple)):
        raise TypeError(f"a Field plays one value of {name}, not a {_kind(value)}: "
                        "kristall.sweep plays several")
    return whole(name, value)


def series(name: str, value: object) -> Tuple[object, List[SeriesItem]]:
    """A sweep's setting as (value, items): an int, a range, or a list (or tuple, or any other
    sequence such as a NumPy array) of ints, played in the order given. Each item is a tuple
    (first, bound, step, shown): the values first, first + step, ... not beyond bound, and what
    a refusal shows of it."""
    if isinstance(value, range):
        # The last value a range may reach: stop itself is never one of its values.
        bound = value.stop - 1 if value.step > 0 else value.stop + 1
        return value, [(value.start, bound, value.step, value)]
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} takes an int, a range or a list of ints, not {_kind(value)}")
    try:
        number = whole(name, value)
        return value, [(number, number, 1, number)]
    except TypeError:
        pass
    try:
        items = list(value)  # type: ignore[call-overload]
    except TypeError:
        raise TypeError(f"{name} takes an int, a range or a list of ints, "
                        f"not {_kind(value)}") from None
    numbers = [whole(name, item) for item in items]
    return value, [(number, number, 1, number) for number in numbers]


def names(name: str, value: object, one: bool = False) -> Union[str, List[str], None]:
    """A setting given by its names as kristall-run's --update and --edges read them: None (not
    named: the default, and the tables hold no column of it), a name, or for a sweep several
    names as a list or joined by commas."""
    if value is None:
        return None
    if isinstance(value, str):
        return _text(name, value)
    if one:
        raise TypeError(f"{name} takes a str or None, not {_kind(value)}")
    return _strings(name, value, f"{name} takes a str, a list of str or None")


def sizes(value: object, one: bool = False) -> Optional[Tuple[object, List[SizeItem]]]:
    """The field's size as kristall-run's --size reads it: None (not named: 500 x 500, and the
    tables hold no size columns), an int N (N x N), a (width, height) tuple, or for a sweep a
    list of these, played in the order given. As (value, items), each item a tuple (width,
    height, shown), shown what a refusal names of it."""
    if value is None:
        return None
    takes = "size takes an int or a (width, height) tuple of ints"
    if not one:
        takes += ", or a list of them"
    if isinstance(value, tuple) or _is_whole(value):
        return value, [_size(value, takes)]
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{takes}, not {_kind(value)}")
    try:
        items = list(value)  # type: ignore[call-overload]
    except TypeError:
        raise TypeError(f"{takes}, not {_kind(value)}") from None
    if one:
        raise TypeError(f"a Field plays one size, not a {_kind(value)}: "
                        "kristall.sweep plays several")
    for item in items:
        if not isinstance(item, tuple) and not _is_whole(item):
            raise TypeError(f"{takes}, not a list holding {_kind(item)}")
    return value, [_size(item, takes) for item in items]


def _size(value: object, takes: str) -> SizeItem:
    """(width, height, value) of an int N or a (width, height) tuple of ints."""
    if not isinstance(value, tuple):
        side = operator.index(value)  # type: ignore[arg-type]
        return side, side, value
    if len(value) != 2:
        raise TypeError(f"{takes}, not a tuple of {len(value)} items")
    for side in value:
        if not _is_whole(side):
            raise TypeError(f"{takes}, not a tuple holding {_kind(side)}")
    return operator.index(value[0]), operator.index(value[1]), value


def table_names(value: object) -> List[str]:
    """The tables asked for: one name, or a list of names."""
    if isinstance(value, str):
        return [_text("tables", value)]
    return _strings("tables", value, "tables takes a list of table names")


def _strings(name: str, value: object, takes: str) -> List[str]:
    """The texts of a list (or any sequence) of them; TypeError, beginning with takes, for
    anything else."""
    try:
        texts = list(value)  # type: ignore[call-overload]
    except TypeError:
        raise TypeError(f"{takes}, not {_kind(value)}") from None
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"{takes}, not a list holding {_kind(text)}")
    return [_text(name, text) for text in texts]


def _text(name: str, text: str) -> str:
    """text, when it is one the engine's part can take: a str that UTF-8 can encode (a lone
    surrogate cannot be)."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{name} takes text that UTF-8 can encode, not {text!r}") from None
    return text
