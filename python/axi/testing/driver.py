"""The simulated driver as the axi_sim fixture hands it to a test."""

from __future__ import annotations

import contextlib
import json
from pathlib import Path
from typing import Iterator, List, Mapping, Optional, Union

from .. import sim
from ..constants import SubsystemType
from ..task import board_names, open_tasks

Description = Union[Mapping, str, Path]


class LeftOpen(AssertionError):
    """A test ended with tasks, driver handles or buffers still open."""


class SimulatedDriver:
    """Controls the simulated boards of one test. Board arguments default to the first
    board of the description; subsystems to analog input 0."""

    def __init__(self) -> None:
        self.board: str = ""

    # ---- descriptions ----

    def reset(self, manual: bool = True) -> None:
        """Back to the default description (VXSIM_CONFIG or the built-in boards), on the
        manual clock unless `manual` is false. Closes every task first."""
        self._close_tasks()
        sim.reset()
        sim.set_clock(manual)
        self.board = (board_names() or [""])[0]

    def load(self, description: Description) -> str:
        """Loads a description: a dict, JSON text or the path of a JSON file (a Path, or a
        text that does not start with "{"). Its own clock applies ("clock": "manual"
        for the manual one). Returns the name of its first board."""
        if isinstance(description, Path) or (
            isinstance(description, str) and not description.lstrip().startswith("{")
        ):
            description = Path(description).read_text()
        if not isinstance(description, str):
            description = json.dumps(description)
        self._close_tasks()
        sim.load_description(description)
        self.board = (board_names() or [""])[0]
        return self.board

    # ---- the clock ----

    def set_clock(self, manual: bool) -> None:
        sim.set_clock(manual)

    def advance(self, seconds: float) -> None:
        """Moves the manual clock: the runs go through the interval, their notifications
        are posted and the scenario's events fire before this returns."""
        sim.advance(seconds)

    @contextlib.contextmanager
    def running_clock(self, step: float = 0.001, limit: float = 3600.0) -> Iterator[None]:
        """Advances the manual clock by `step` again and again while the block runs (for a
        call that waits for data); see axi.sim.running_clock."""
        with sim.running_clock(step, limit):
            yield

    # ---- what the boards see ----

    def trigger(self, board: Optional[str] = None, type: int = SubsystemType.ANALOG_INPUT,
                element: int = 0) -> None:
        """An edge at the subsystem's external trigger input: a run waiting for an
        external start trigger begins at the next tick (see axi.sim.trigger)."""
        sim.trigger(board or self.board, type, element)

    def set_input(self, channel: int, value: float, board: Optional[str] = None,
                  type: int = SubsystemType.ANALOG_INPUT, element: int = 0) -> None:
        """Fixes an input: volts of an analog channel, a port's value, a counter's count."""
        sim.set_input(board or self.board, type, element, channel, value)

    def fail_call(self, function: str, code: int, skip: int = 0, times: int = 1) -> None:
        """After `skip` successful calls of the driver function, its next `times` calls
        return `code` (a driver code, e.g. 5 "not supported") and do nothing else."""
        sim.fail_call(function, code, skip, times)

    def stall(self, seconds: float, board: Optional[str] = None,
              type: int = SubsystemType.ANALOG_INPUT, element: int = 0) -> None:
        """Holds back the buffers the subsystem's run finishes for `seconds` of model time,
        so a program cannot get its buffers back: an input overruns."""
        sim.stall(board or self.board, type, element, seconds)

    def end_run(self, board: Optional[str] = None, type: int = SubsystemType.ANALOG_INPUT,
                element: int = 0) -> None:
        sim.end_run(board or self.board, type, element)

    def last_output(self, channel: int = 0, board: Optional[str] = None,
                    type: int = SubsystemType.ANALOG_OUTPUT, element: int = 0) -> Optional[int]:
        return sim.last_output(board or self.board, type, element, channel)

    # ---- what the program did ----

    def call_log(self) -> List[str]:
        """The driver calls since the reset, one line each, e.g.
        'vxDaStart(S1) = 0'; a scenario's events are control lines among them."""
        return sim.call_log().splitlines()

    def clear_log(self) -> None:
        sim.clear_log()

    def live_objects(self) -> Mapping[str, int]:
        """Board handles, subsystem handles, buffers and start lists held now."""
        return sim.live_objects()

    # ---- the end of a test ----

    def check_nothing_left_open(self) -> None:
        """Closes what the test left open, then raises LeftOpen naming it."""
        tasks = self._close_tasks()
        live = {name: count for name, count in self.live_objects().items() if count}
        if tasks or live:
            parts = [f"{len(tasks)} task(s): {', '.join(tasks)}"] if tasks else []
            parts += [f"{count} driver {name}" for name, count in live.items()]
            raise LeftOpen("the test left open " + "; ".join(parts))

    @staticmethod
    def _close_tasks() -> List[str]:
        left = []
        for task in open_tasks():
            left.append(repr(task))
            task.close()
        return left
