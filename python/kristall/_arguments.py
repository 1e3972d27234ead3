"""The module's arguments in the forms the engine's part takes: whole numbers, and each sweep
setting as ranges with the text that names them in a refusal. Kinds are checked here (TypeError);
values by kristall-run's own rules in the engine's part (ValueError in kristall-run's words)."""

import operator

import numpy

from . import _kristall

# The engine's part takes 64-bit whole numbers; a larger one is refused as kristall-run refuses
# a number beyond its option's range.
_SMALLEST = -(2**63)
_LARGEST = 2**63 - 1


def _kind(value):
    return type(value).__name__


def _within_64_bits(option, numbers, text):
    if not all(_SMALLEST <= number <= _LARGEST for number in numbers):
        raise ValueError(_kristall.refusal(option, text))


def whole(option, name, value):
    """value as an int for the option (its name without dashes, as kristall-run calls it):
    any integer, NumPy's too, but no bool, float or text."""
    # A truth value is no count, though Python's bool and NumPy's bool_ both pass as integers.
    if isinstance(value, (bool, numpy.bool_)):
        raise TypeError(f"{name} takes an int, not {_kind(value)}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} takes an int, not {_kind(value)}") from None
    _within_64_bits(option, [number], str(number))
    return number


def optional_whole(option, name, value):
    return None if value is None else whole(option, name, value)


def one_setting(name, value):
    """A Field's setting: one int."""
    if isinstance(value, (range, list, tuple)):
        raise TypeError(f"a Field plays one value of {name}, not a {_kind(value)}: "
                        "kristall.sweep plays several")
    return whole(name, name, value)


def _range_text(values):
    # kristall-run writes a range of whole numbers as A..B.
    return f"{values.start}..{values.stop - 1}" if values.step == 1 else repr(values)


def series(name, value):
    """A sweep's setting as a list of ranges (first, last, step, text), text naming the range
    in a refusal: an int, a range, or a list (or tuple, or any
    other sequence such as a NumPy array) of ints, each value at most once, played in the order
    given."""
    if isinstance(value, range):
        text = _range_text(value)
        if value.step == 1:
            # An empty range is refused as kristall-run refuses A..B with A > B.
            first, last = value.start, value.stop - 1
        elif len(value) == 0:
            raise ValueError(_kristall.refusal(name, text))
        else:
            first, last = value[0], value[-1]
        _within_64_bits(name, [first, last, value.step], text)
        return [(first, last, value.step, text)]
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} takes an int, a range or a list of ints, not {_kind(value)}")
    try:
        number = whole(name, name, value)
        return [(number, number, 1, str(number))]
    except TypeError:
        pass
    try:
        items = list(value)
    except TypeError:
        raise TypeError(f"{name} takes an int, a range or a list of ints, "
                        f"not {_kind(value)}") from None
    if not items:
        raise ValueError(_kristall.refusal(name, "[]"))
    numbers = [whole(name, name, item) for item in items]
    seen = set()
    for number in numbers:
        if number in seen:
            raise ValueError(f"{name} lists {number} more than once")
        seen.add(number)
    return [(number, number, 1, str(number)) for number in numbers]


def update_rules(value, one=False):
    """The update rule as kristall-run's --update reads it: None (not named: in-place, and the
    tables hold no update column), a name, or for a sweep several names as a list or joined by
    commas."""
    if value is None:
        return None
    if isinstance(value, str):
        return _text("update", value)
    if one:
        raise TypeError(f"update takes a str or None, not {_kind(value)}")
    return ",".join(_strings("update", value, "update takes a str, a list of str or None"))


def table_names(value):
    """The tables asked for: one name, or a list of names."""
    if isinstance(value, str):
        return [_text("tables", value)]
    return _strings("tables", value, "tables takes a list of table names")


def _strings(name, value, takes):
    """The texts of a list (or any sequence) of them; TypeError, beginning with takes, for
    anything else."""
    try:
        texts = list(value)
    except TypeError:
        raise TypeError(f"{takes}, not {_kind(value)}") from None
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"{takes}, not a list holding {_kind(text)}")
    return [_text(name, text) for text in texts]


def _text(name, text):
    """text, when it is one the engine's part can take: a str that UTF-8 can encode (a lone
    surrogate cannot be)."""
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError(f"{name} takes text that UTF-8 can encode, not {text!r}") from None
    return text
