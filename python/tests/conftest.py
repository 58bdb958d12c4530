"""Every test starts from a freshly reset simulated driver and leaves no task open."""

import sys
from pathlib import Path

import pytest

PYTHON_DIR = Path(__file__).resolve().parent.parent
REPO_DIR = PYTHON_DIR.parent
HEADER = REPO_DIR / "include" / "axi" / "axi.h"
SIM_HEADER = REPO_DIR / "sim" / "control" / "vxsim.h"

# The package straight from the source tree, whatever folder pytest was started in, and
# the header reader of the tools.
for folder in (PYTHON_DIR, PYTHON_DIR / "tools"):
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))

import axi  # noqa: E402
from axi import sim  # noqa: E402


@pytest.fixture(autouse=True)
def fresh_driver():
    sim.reset()
    yield
    for task in axi.open_tasks():
        task.close()
    sim.reset()


def manual(description):
    """The description with the manual clock, loaded."""
    sim.load_description(dict(description, clock="manual"))
