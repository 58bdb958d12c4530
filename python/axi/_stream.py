"""The reader of a continuous analog-input run: a thread of the package that takes the
library's buffers as they arrive and keeps them, in order, until the task reads them or
an on_samples callback gets them.

Why a thread: the library drops its whole data queue when its reader falls behind (it
stops the run and refuses the queued data), so a script that paused too long would lose
the scans before the gap too. Taken out of the library at once, those scans stay here and
are delivered before the error. What is kept is bounded: once `capacity` scans per
channel wait, the reader has fallen too far behind. The next read (or, when nobody
reads, the thread before the library's buffers could fill) stops the run in order and
takes what the library still holds; the error follows those scans. The library's
buffers hold more than `capacity`, so that the gap is decided here, not by an overflow
of the library's queue, which would drop what it holds.

Threads: the reader thread makes the only library reads of the task while it runs; the
task's other calls are serialised with them by the task's call lock. Everything the two
sides share is guarded by `_cond`.
"""

from __future__ import annotations

import collections
import threading
import time
from typing import Callable, Deque, List, Optional, Tuple

import numpy as np

from ._types import Array, DType
from .constants import Result
from .errors import AxiError, AxiTimeoutError, OverrunError

# A library read of up to the array's columns without waiting: (data, error or None).
LibraryRead = Callable[[Array], Tuple[Array, Optional[AxiError]]]
# Whether the run still runs in the driver (False once it ended by itself).
RunState = Callable[[], bool]
# Stops the run in order and gives what it left in the library, then the error a read
# ended with (None when it simply ran out).
Finish = Callable[[], Tuple[List[Array], Optional[AxiError]]]
Callback = Callable[[Array], object]

# Codes with which the library reports a gap: the driver ran out of buffers, the queue
# overflowed, or the library stopped the run itself because its queue was full.
_GAP_CODES = (Result.OVERRUN, Result.DATA_QUEUE_OVERFLOW, Result.ABORTED)
CLOSED_TEXT = "the task was closed while a read waited"
# Buffers kept for use again once their scans were copied out.
_SPARE_BLOCKS = 8
# How long the reader thread lets the last notifications of a run that ended by itself
# arrive before it takes what is left.
_END_GRACE = 0.1
# Longest single wait of a reader, so that Ctrl-C and close() are noticed soon.
WAIT_SLICE = 0.05


class Stream:
    def __init__(
        self,
        read: LibraryRead,
        running: RunState,
        finish: Finish,
        channels: int,
        buffer_scans: int,
        capacity: int,
        library_scans: int,
        rate: float,
        dtype: DType,
        name: str,
        function: str,
    ) -> None:
        self._read = read
        self._running = running
        self._finish = finish
        self._channels = channels
        self._buffer_scans = max(1, buffer_scans)
        self._capacity = max(capacity, self._buffer_scans)
        self._peak = 0  # the most scans that waited here at once
        # Buffers for the next pickups: made and touched once, and used again once their
        # scans were copied out (fresh memory would be faulted in page by page).
        self._spare: List[Array] = []
        for _ in range(_SPARE_BLOCKS):
            spare = np.empty((channels, self._buffer_scans), dtype=dtype)
            spare.fill(0)
            self._spare.append(spare)
        # How long the reader thread lets the library's buffers fill once it holds
        # `capacity` scans: half of what they take, so they never overflow.
        self._grace = 0.5 * library_scans / rate
        self._rate = rate
        self._dtype = dtype
        self._function = function
        self._poll = min(max(self._buffer_scans / rate / 4.0, 0.001), 0.02)
        self._cond = threading.Condition()
        # Held while buffers move from the library to here, so that they stay in order.
        self._pickup_lock = threading.Lock()
        # Guarded by _cond:
        self._blocks: Deque[Array] = collections.deque()
        self._offset = 0  # scans of the front block already taken
        self._queued = 0  # scans waiting, front block's taken ones excluded
        self._error: Optional[AxiError] = None  # raised once the scans before it are read
        self._failure: Optional[BaseException] = None  # the reader thread's own failure
        self._ended = False  # no more scans will come
        self._halt = False
        self._ending = False  # the run ended by itself; the reader thread takes the rest
        # Guarded by _pickup_lock: the run was seen running (a run that waits for a
        # simultaneous start is idle before).
        self._seen_running = False
        self._callback: Optional[Tuple[int, Callback]] = None
        self.callback_error: Optional[BaseException] = None
        self._thread = threading.Thread(target=self._run, name=f"axi reader {name}", daemon=True)

    # ---- the reader thread ----

    def start(self) -> None:
        self._thread.start()

    def _run(self) -> None:
        try:
            self._follow()
        except BaseException as failure:  # reported by the next read, not lost
            with self._cond:
                self._failure = failure
                self._ended = True
                self._cond.notify_all()

    def _follow(self) -> None:
        full_since: Optional[float] = None
        while True:
            with self._cond:
                if self._halt or self._ended:
                    return
                ending = self._ending
            if ending:
                # The run ended by itself. Its last notifications may still be on their
                # way (a run that ran out of buffers queues its gap with one): they get
                # a moment, then what is left is taken.
                with self._cond:
                    if not (self._halt or self._ended):
                        self._cond.wait(_END_GRACE)
                if self.pickup(decide=False, last=True) == 0:
                    self.end()
                self._deliver()
                return
            got = self.pickup(decide=False)
            self._deliver()
            with self._cond:
                full = self._queued >= self._capacity
            if full:
                # Nobody reads: the library's buffers take the scans for a while yet.
                # The run stops before they are full too, after every scan it made.
                now = time.monotonic()
                if full_since is None:
                    full_since = now
                elif now - full_since >= self._grace:
                    with self._pickup_lock:
                        if not self.ended:
                            self._overflow()
                    return
            else:
                full_since = None
            if got < self._buffer_scans or full:
                with self._cond:
                    if not (self._halt or self._ended or self._ending):
                        self._cond.wait(self._poll)

    def pickup(self, decide: bool, last: bool = False) -> int:
        """Takes the buffers the library holds now, in order, until `capacity` scans
        wait here. With `decide` (a read), scans that waited that long are the reader
        falling behind: the run ends here. Returns the scans taken.

        The run state is asked before each read: a read of a run that ended by itself
        would start it again. Such a run is left to the reader thread, which takes what
        is left (`last`)."""
        taken = 0
        with self._pickup_lock:
            while True:
                with self._cond:
                    if self._halt or self._ended or (self._ending and not last):
                        return taken
                    if self._queued >= self._capacity:
                        break
                if not last:
                    if self._running():
                        self._seen_running = True
                    elif self._seen_running:
                        with self._cond:
                            self._ending = True
                            self._cond.notify_all()
                        return taken
                with self._cond:
                    array = self._spare.pop() if self._spare else None
                if array is None:
                    array = np.empty((self._channels, self._buffer_scans), dtype=self._dtype)
                data, error = self._read(array)
                got = data.shape[1]
                taken += got
                with self._cond:
                    if got:
                        self._blocks.append(data)
                        self._queued += got
                        self._peak = max(self._peak, self._queued)
                        self._cond.notify_all()
                    elif len(self._spare) < _SPARE_BLOCKS:
                        self._spare.append(array)  # nothing came into it
                    if error is not None:
                        self._error = self._as_gap(error)
                        self._ended = True
                        self._cond.notify_all()
                if error is not None or got < self._buffer_scans:
                    return taken
            if decide:
                self._overflow()
        return taken

    def _overflow(self) -> None:
        """The reader fell `capacity` scans behind: the run stops here, after every scan
        it made. _pickup_lock is held."""
        rest, error = self._finish()
        with self._cond:
            for data in rest:
                if data.shape[1]:
                    self._blocks.append(data)
                    self._queued += data.shape[1]
            if error is None or error.code in _GAP_CODES:
                error = OverrunError(
                    Result.OVERRUN, self._function, self._queued / self._rate,
                    self._capacity / self._rate,
                )
            self._error = error
            self._ended = True
            self._cond.notify_all()

    def _as_gap(self, error: AxiError) -> AxiError:
        """A gap the library reports (its driver ran out of buffers, or its own queue
        overflowed) as an OverrunError."""
        if error.code not in _GAP_CODES:
            return error
        behind = max(self._peak, self._queued + error_scans(error)) / self._rate
        return OverrunError(error.code, error.function, behind, self._capacity / self._rate)

    def _deliver(self) -> None:
        """Hands complete blocks to the callback, on this thread, in order."""
        while True:
            with self._cond:
                if self._callback is None or self._halt:
                    return
                n, callback = self._callback
                if self._queued < n:
                    return
                block = self._take(n, None)
            try:
                callback(block)
            except BaseException as error:  # kept for the next call on the task
                with self._cond:
                    self.callback_error = error
                    self._callback = None
                return

    # ---- the task's side ----

    @property
    def ended(self) -> bool:
        """True once no more scans will come."""
        with self._cond:
            return self._ended

    def set_callback(self, n: int, callback: Optional[Callback]) -> None:
        with self._cond:
            # Room for a whole block and the buffer that completes it.
            self._capacity = max(self._capacity, n + self._buffer_scans)
            self._callback = None if callback is None else (n, callback)
            self._cond.notify_all()

    @property
    def has_callback(self) -> bool:
        with self._cond:
            return self._callback is not None

    def halt(self) -> None:
        """Ends the reader thread, after a callback that is running (not from inside one)."""
        with self._cond:
            self._halt = True
            self._cond.notify_all()
        if self._thread.is_alive() and self._thread is not threading.current_thread():
            self._thread.join()
        with self._pickup_lock:  # a read's pickup on another thread ends too
            pass

    def append(self, data: Array, error: Optional[AxiError]) -> None:
        """Scans taken by the task itself after halt() (what was left after a stop)."""
        with self._cond:
            if data.shape[1]:
                self._blocks.append(data)
                self._queued += data.shape[1]
            if error is not None and self._error is None:
                self._error = self._as_gap(error)
            self._ended = True
            self._cond.notify_all()

    def end(self) -> None:
        """No more scans will come; reads take what waits without waiting."""
        with self._cond:
            self._ended = True
            self._cond.notify_all()

    def close(self) -> None:
        """The task closes: waiting reads end."""
        self.halt()

    def _take(self, n: int, out: Optional[Array], start: int = 0) -> Array:
        """Takes n scans (n <= queued) into out[:, start:start + n], or into a new array.
        _cond is held."""
        if out is None:
            front = self._blocks[0]
            if self._offset == 0 and front.shape[1] == n and front.flags.c_contiguous:
                self._blocks.popleft()
                self._queued -= n
                return front
            out = np.empty((self._channels, n), dtype=self._dtype)
            start = 0
        filled = 0
        while filled < n:
            front = self._blocks[0]
            take = min(n - filled, front.shape[1] - self._offset)
            at = start + filled
            out[:, at : at + take] = front[:, self._offset : self._offset + take]
            filled += take
            self._offset += take
            if self._offset == front.shape[1]:
                self._blocks.popleft()
                self._offset = 0
                if front.base is None and len(self._spare) < _SPARE_BLOCKS:
                    self._spare.append(front)
        self._queued -= n
        return out[:, start : start + n]

    def read(
        self,
        out: Optional[Array],
        wanted: int,
        timeout: float,
        no_wait: bool,
        closing: Callable[[], bool],
    ) -> Array:
        """Scans in order: `wanted` of them, fewer only when the run has ended or
        `no_wait` takes what waits. The scans before a gap come first, then the gap's
        error (with the last of them in its `data`). A time-out, Ctrl-C or a close from
        another thread raises with the scans taken so far in `data`."""
        deadline = time.monotonic() + timeout
        array = out
        filled = 0
        self.pickup(decide=True)
        with self._cond:
            try:
                while True:
                    if self._queued and filled < wanted:
                        take = min(self._queued, wanted - filled)
                        if array is None and take == wanted:
                            return self._take(take, None)
                        if array is None:
                            array = np.empty((self._channels, wanted), dtype=self._dtype)
                        self._take(take, array, filled)
                        filled += take
                    if filled == wanted:
                        break
                    if self._error is not None:
                        error, self._error = self._error, None
                        error.data = self._taken(array, filled)
                        raise error
                    if self._failure is not None:
                        failure, self._failure = self._failure, None
                        raise failure
                    if self._ended or no_wait:
                        break
                    if closing():
                        error = AxiError(Result.INVALID_TASK, CLOSED_TEXT, self._function)
                        error.data = self._taken(array, filled)
                        raise error
                    left = deadline - time.monotonic()
                    if left <= 0.0:
                        if timeout == 0.0 and filled > 0:
                            break
                        error = AxiTimeoutError(Result.TIMEOUT, function=self._function)
                        error.data = self._taken(array, filled)
                        raise error
                    self._cond.wait(min(WAIT_SLICE, left))
            except AxiError:
                raise
            except BaseException as interrupt:  # Ctrl-C: the scans taken go with it
                interrupt.data = self._taken(array, filled)  # type: ignore[attr-defined]
                raise
        return self._taken(array, filled)

    def _taken(self, array: Optional[Array], filled: int) -> Array:
        if array is None:
            return np.empty((self._channels, 0), dtype=self._dtype)
        return array if filled == array.shape[1] else array[:, :filled]


def error_scans(error: AxiError) -> int:
    return 0 if error.data is None else int(error.data.shape[1])
