"""Checks of a task's settings against what its subsystem offers, made before the library
sees them: the library's own parsers are lenient (they read "1abc" as channel 1), so a
mistake would otherwise select other channels or drive another value without a word.
Each refusal is a ValueError naming the argument, the value and what is allowed."""

from __future__ import annotations

import enum
import math
import numbers
import re
from typing import Iterable, List, Optional, Sequence, Tuple, Type, Union

from ._facts import SubsystemFacts

Channels = Union[str, int, Iterable[int]]

_UINT32_MAX = 0xFFFFFFFF
_INT32_MAX = 0x7FFFFFFF
_NUMBER = re.compile(r"[0-9]+")


def _number_text(value: float) -> str:
    return f"{value:g}"


def _offered_channels(facts: SubsystemFacts) -> str:
    if facts.channels == 1:
        return "it has only channel 0"
    return f"it has channels 0..{facts.channels - 1}" if facts.channels else ""


def _whole(name: str, value: object, minimum: int, maximum: int, what: str) -> int:
    """`value` as an int within minimum..maximum; booleans and fractions are refused."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise ValueError(
            f"{name}={value!r}: {what} must be a whole number, not {type(value).__name__}"
        )
    if isinstance(value, numbers.Integral):
        number = int(value)
    else:
        number_f = float(value)
        if not math.isfinite(number_f) or number_f != math.floor(number_f):
            raise ValueError(f"{name}={value!r}: {what} must be a whole number")
        number = int(number_f)
    if not minimum <= number <= maximum:
        raise ValueError(f"{name}={value!r}: {what} must be {minimum}..{maximum}")
    return number


def count(name: str, value: object, minimum: int = 1, maximum: int = _UINT32_MAX) -> int:
    """A whole count within minimum..maximum."""
    return _whole(name, value, minimum, maximum, "the count")


def channel(value: object, facts: SubsystemFacts, name: str = "channel") -> int:
    """One channel number, on the board."""
    if isinstance(value, str):
        raise ValueError(f"{name}={value!r}: give one channel number")
    number_ = _whole(name, value, 0, _INT32_MAX, "a channel")
    _check_on_board(name, value, number_, facts)
    return number_


def numbers_of(name: str, values: object, length: int, what: str) -> Tuple[float, ...]:
    """Exactly `length` finite numbers."""
    try:
        items = list(values)  # type: ignore[call-overload]
    except TypeError:
        raise ValueError(f"{name}={values!r}: give {length} numbers") from None
    if len(items) != length:
        raise ValueError(f"{name}={values!r}: {length} numbers are needed, not {len(items)}")
    return tuple(finite(name, item, what) for item in items)


def number(name: str, value: object) -> int:
    """A whole number that a signed 32-bit C parameter holds as it is."""
    return _whole(name, value, -_INT32_MAX - 1, _INT32_MAX, "the value")


def unsigned(name: str, value: object) -> int:
    """A whole number that an unsigned 32-bit C parameter holds as it is (a code, an edge)."""
    return _whole(name, value, 0, _UINT32_MAX, "the value")


def finite(name: str, value: object, what: str, minimum: float = -math.inf) -> float:
    """A finite number, at least `minimum`: `what` names the quantity and its unit."""
    try:
        result = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ValueError(f"{name}={value!r}: {what} must be a number") from None
    if isinstance(value, bool) or not math.isfinite(result) or result < minimum:
        bound = "" if minimum == -math.inf else f" of {_number_text(minimum)} or more"
        raise ValueError(f"{name}={value!r}: {what} must be a finite number{bound}")
    return result


def channel_numbers(channels: Channels, facts: SubsystemFacts, name: str = "channels") -> List[int]:
    """The channel numbers of a channel selection, in order.

    A text is items joined by commas, each a channel number or LOW:HIGH (LOW <= HIGH,
    both included), blanks around them allowed: "0:3,8". A number or numbers are taken
    as they are. Every channel must be on the board.
    """
    numbers_: List[int] = []
    if isinstance(channels, str):
        if not channels.strip():
            raise ValueError(f"{name}={channels!r}: no channel given (write channels as \"0:3,8\")")
        for item in channels.split(","):
            parts = [part.strip() for part in item.split(":")]
            for part in parts:
                if not _NUMBER.fullmatch(part):
                    raise ValueError(
                        f"{name}={channels!r}: {part!r} is not a channel number "
                        f"(write channels as numbers and LOW:HIGH ranges joined by commas, "
                        f"such as \"0:3,8\")"
                    )
            if len(parts) > 2:
                raise ValueError(
                    f"{name}={channels!r}: {item.strip()!r} is not a range (write LOW:HIGH)"
                )
            low = int(parts[0])
            high = int(parts[-1])
            if high < low:
                raise ValueError(
                    f"{name}={channels!r}: the range {item.strip()!r} runs backwards (write LOW:HIGH)"
                )
            _check_on_board(name, channels, high, facts)
            if high - low >= 1 << 16:
                raise ValueError(f"{name}={channels!r}: the range {item.strip()!r} is too long")
            numbers_.extend(range(low, high + 1))
    else:
        values: Sequence[object]
        if isinstance(channels, numbers.Integral) and not isinstance(channels, bool):
            values = [channels]
        else:
            try:
                values = list(channels)  # type: ignore[arg-type]
            except TypeError:
                raise ValueError(
                    f"{name}={channels!r}: give a channel text such as \"0:3,8\", "
                    f"a channel number or channel numbers"
                ) from None
            if not values:
                raise ValueError(f"{name}={channels!r}: no channel given")
        for value in values:
            try:
                number = _whole(name, value, 0, _INT32_MAX, "a channel")
            except ValueError:
                raise ValueError(
                    f"{name}={channels!r}: {value!r} is not a channel number; channels are "
                    f"whole numbers 0..{_INT32_MAX}"
                ) from None
            _check_on_board(name, channels, number, facts)
            numbers_.append(number)
    if facts.channel_list_size is not None and len(numbers_) > facts.channel_list_size:
        raise ValueError(
            f"{name}={channels!r}: {len(numbers_)} channels, but the channel list holds at most "
            f"{facts.channel_list_size}"
        )
    return numbers_


def _check_on_board(name: str, channels: object, channel: int, facts: SubsystemFacts) -> None:
    if facts.channels is not None and channel >= facts.channels:
        raise ValueError(
            f"{name}={channels!r}: channel {channel} is not on the board; {_offered_channels(facts)}"
        )


def gain(value: object, facts: SubsystemFacts, name: str = "gain") -> int:
    """A whole gain of 1 or more that the board offers (any, when it lists none)."""
    number = _whole(name, value, 1, _INT32_MAX, "the gain")
    if facts.gains and not any(number == offered for offered in facts.gains):
        offered = ", ".join(_number_text(g) for g in facts.gains)
        raise ValueError(f"{name}={value!r} is not a gain of the board; its gains are {offered}")
    return number


def voltage_range(value: object, facts: SubsystemFacts, name: str = "range") -> Tuple[float, float]:
    """(low, high) in volts, low below high, one the board offers (any, when it lists none)."""
    try:
        low, high = value  # type: ignore[misc]
        low_f, high_f = float(low), float(high)  # type: ignore[has-type]
    except (TypeError, ValueError):
        raise ValueError(f"{name}={value!r}: give the range as (low, high) in volts") from None
    if not (math.isfinite(low_f) and math.isfinite(high_f) and low_f < high_f):
        raise ValueError(f"{name}={value!r}: the range must be finite with low below high")
    if facts.ranges and (low_f, high_f) not in facts.ranges:
        offered = ", ".join(f"({_number_text(a)}, {_number_text(b)})" for a, b in facts.ranges)
        raise ValueError(
            f"{name}={value!r} is not a range of the board; its ranges are {offered} (volts)"
        )
    return low_f, high_f


def default_range(facts: SubsystemFacts) -> Tuple[float, float]:
    """The board's first range, else -10..10 V."""
    return facts.ranges[0] if facts.ranges else (-10.0, 10.0)


def rate(value: object, facts: SubsystemFacts, name: str = "rate") -> float:
    """A rate in Hz above 0 and within the clock's limits (when the board reports them)."""
    try:
        number = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ValueError(f"{name}={value!r}: the rate must be a number of Hz") from None
    limits = ""
    if facts.clock_min is not None and facts.clock_max is not None:
        low, high = _number_text(facts.clock_min), _number_text(facts.clock_max)
        limits = f"; the clock runs at {low} Hz to {high} Hz"
    if not (number > 0.0 and math.isfinite(number)):
        raise ValueError(f"{name}={value!r}: the rate must be above 0 Hz{limits}")
    if limits and not facts.clock_min <= number <= facts.clock_max:  # type: ignore[operator]
        raise ValueError(f"{name}={value!r} Hz is outside the clock's limits{limits}")
    return number


_E = Type[enum.IntEnum]


def choice(
    name: str, value: object, kind: _E, allowed: Optional[Sequence[enum.IntEnum]] = None
) -> int:
    """A member of `kind` (or of `allowed`), given as the member or its number."""
    members = list(allowed) if allowed is not None else list(kind)
    if not isinstance(value, bool) and isinstance(value, numbers.Integral):
        if any(int(value) == int(m) for m in members):
            return int(value)
    names = ", ".join(f"{kind.__name__}.{m.name}" for m in members)
    raise ValueError(f"{name}={value!r}: it must be one of {names}")


def timeout(value: object, name: str = "timeout") -> float:
    """A time-out in seconds, 0 or more."""
    try:
        number = float(value)  # type: ignore[arg-type]
    except (TypeError, ValueError):
        raise ValueError(f"{name}={value!r}: the time-out must be a number of seconds") from None
    if not number >= 0.0:
        raise ValueError(f"{name}={value!r}: the time-out must be 0 s or more")
    return number
