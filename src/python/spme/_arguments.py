"""Checks of the arguments of spme's functions, each error naming the
argument: TypeError for a value of the wrong type, ValueError for one out of
range. The compiled module then never sees a value it would have to refuse
less clearly."""

import math
import numbers
import operator
import os


def text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if "\0" in value:
        raise ValueError(f"{name} holds a NUL character")
    return value


def optional_text(name, value):
    return None if value is None else text(name, value)


def choice(name, value, choices):
    text(name, value)
    if value not in choices:
        known = ", ".join(f'"{c}"' for c in choices)
        raise ValueError(f'{name} takes {known}, not "{value}"')
    return value


def path(name, value):
    """A file system path: str, bytes or os.PathLike, as a str."""
    try:
        name_text = os.fsdecode(os.fspath(value))
    except TypeError:
        raise TypeError(f"{name} must be a path (str or os.PathLike), not {type(value).__name__}") from None
    if "\0" in name_text:
        raise ValueError(f"{name} holds a NUL character")
    if not name_text:
        raise ValueError(f"{name} is empty")
    return name_text


def integer(name, value, lowest, highest, meaning=""):
    """An int (or anything with __index__, not bool) from lowest to highest."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if not lowest <= number <= highest:
        raise ValueError(f"{name} takes {meaning or f'{lowest} to {highest}'}, not {number}")
    return number


def optional_integer(name, value, lowest, highest, meaning=""):
    return None if value is None else integer(name, value, lowest, highest, meaning)


def real(name, value, lowest, *, above=False, meaning=""):
    """A finite real number (a float or int, not bool) of at least lowest,
    or above it when `above`."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a float, not {type(value).__name__}")
    try:
        number = float(value)
    except OverflowError:
        number = float("inf")
    if not math.isfinite(number) or number < lowest or above and number == lowest:
        raise ValueError(f"{name} takes {meaning}, not {value!r}")
    return number


def flag(name, value):
    if not isinstance(value, bool):
        raise TypeError(f"{name} must be a bool, not {type(value).__name__}")
    return value
