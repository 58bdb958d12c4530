"""Failures of the library as exceptions carrying its result code and text."""

from __future__ import annotations

import ctypes
from typing import Optional

from . import _capi
from .constants import Result


def error_text(code: int) -> str:
    """The library's text for a result code (AxiGetErrorString)."""
    length = ctypes.c_int(0)
    text = _capi.library().AxiGetErrorString(ctypes.byref(length), int(code))
    return text.decode("utf-8", "replace") if text else ""


class AxiError(Exception):
    """A call of the library returned a result code other than 0.

    `code` is the code, `text` the library's text for it and `function` the export
    that returned it. Driver codes (1..999) pass through unchanged. A read that ended
    with a code after copying values sets `data` to them ((channels, samples), perhaps
    no samples); the library does not deliver them again.
    """

    def __init__(self, code: int, text: Optional[str] = None, function: Optional[str] = None):
        self.code = int(code)
        self.text = error_text(self.code) if text is None else text
        self.function = function
        self.data = None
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


def error_for(code: int, function: Optional[str] = None) -> AxiError:
    kind = AxiTimeoutError if code == Result.TIMEOUT else AxiError
    return kind(code, function=function)


def check(code: int, function: str) -> None:
    """Raises the AxiError for `code` unless it is 0."""
    if code != 0:
        raise error_for(code, function)
