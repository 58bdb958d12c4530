"""A pytest plugin for testing acquisition programs on the simulated boards.

Installed with the package, it registers through the ``pytest11`` entry point, so its
fixtures are there in every test without an import:

- ``axi_sim``: a fresh default description for the test, on the manual clock, as a
  SimulatedDriver (advance, running_clock, trigger, set_input, fail_call, stall,
  call_log, live_objects). At teardown the test fails if it left a task, a driver
  handle or a buffer open.
- ``axi_board``: a factory, ``axi_board(description)``, loading a description from a
  dict, JSON text or a file, and returning the name of its first board.

From a source tree, without installing, name it in a conftest.py:
``pytest_plugins = ["axi.testing"]``.
"""

from __future__ import annotations

from typing import Callable, Iterator

import pytest

from .driver import Description, LeftOpen, SimulatedDriver

__all__ = ["SimulatedDriver", "LeftOpen", "axi_sim", "axi_board"]


@pytest.fixture
def axi_sim() -> Iterator[SimulatedDriver]:
    driver = SimulatedDriver()
    driver.reset(manual=True)
    yield driver
    try:
        driver.check_nothing_left_open()
    finally:
        driver.reset(manual=False)


@pytest.fixture
def axi_board(axi_sim: SimulatedDriver) -> Callable[[Description], str]:
    return axi_sim.load
