"""Failures of the library as exceptions carrying its result code and text, and the
warning for a setting the board makes only approximately."""

from __future__ import annotations

import ctypes
from typing import TYPE_CHECKING, Optional

from . import _capi
from .constants import Result

if TYPE_CHECKING:
    from ._types import Array


def error_text(code: int) -> str:
    """The library's text for a result code (AxiGetErrorString)."""
    length = ctypes.c_int(0)
    text: Optional[bytes] = _capi.library().AxiGetErrorString(ctypes.byref(length), int(code))
    return text.decode("utf-8", "replace") if text else ""


class AxiError(Exception):
    """A call of the library returned a result code other than 0.

    `code` is the code, `text` the library's text for it and `function` the export
    that returned it. Driver codes (1..999) pass through unchanged. A read that ended
    with a code after copying values sets `data` to them ((channels, samples), perhaps
    no samples); they are not delivered again.
    """

    def __init__(self, code: int, text: Optional[str] = None, function: Optional[str] = None):
        self.code = int(code)
        self.text = error_text(self.code) if text is None else text
        self.function = function
        self.data: Optional[Array] = None
        super().__init__(self.code, self.text)

    @property
    def result(self) -> Optional[Result]:
        """The code as a Result member, None for a driver code the enum does not name."""
        try:
            return Result(self.code)
        except ValueError:
            return None

    def __str__(self) -> str:
        where = f"{self.function}: " if self.function else ""
        return f"{where}error {self.code}: {self.text}"


class AxiTimeoutError(AxiError, TimeoutError):
    """Result.TIMEOUT: the time-out passed before the operation could finish."""


class OverrunError(AxiError):
    """A continuous run lost data because its reader fell behind.

    `code` is the library's code for the gap (Result.OVERRUN, DATA_QUEUE_OVERFLOW, or
    ABORTED when the library stopped the run itself). `behind_seconds` is how far the
    reader was behind when the gap came (at least), `slack_seconds` how much the
    buffers hold. Every scan before the gap was delivered before this error; `data`
    holds the last of them.
    """

    def __init__(
        self, code: int, function: Optional[str], behind_seconds: float, slack_seconds: float
    ) -> None:
        self.behind_seconds = behind_seconds
        self.slack_seconds = slack_seconds
        text = (
            f"the reader fell behind (by {behind_seconds:.3g} s or more) and data was lost "
            f"after the scans delivered; the run keeps up to {slack_seconds:.3g} s of data: "
            f"read more often or in larger blocks, or give set_timing() a larger "
            f"buffer_seconds (library: {error_text(code)})"
        )
        super().__init__(code, text, function)


class CoercionWarning(UserWarning):
    """A setting was made, but only approximately: the board gives another value (the
    message names both; the task keeps the actual one, such as `rate`)."""


def error_for(code: int, function: Optional[str] = None) -> AxiError:
    """The AxiError (AxiTimeoutError for Result.TIMEOUT) for a code."""
    kind = AxiTimeoutError if code == Result.TIMEOUT else AxiError
    return kind(code, function=function)


def check(code: int, function: str) -> None:
    """Raises the AxiError for `code` unless it is 0."""
    if code != 0:
        raise error_for(code, function)
