"""From a source tree: the package next to this folder, and its pytest plugin, which an
installed package registers by itself."""

import sys
from pathlib import Path

PYTHON_DIR = Path(__file__).resolve().parent.parent
for folder in (PYTHON_DIR, PYTHON_DIR / "examples"):
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))


def pytest_configure(config):
    import axi.testing

    if not config.pluginmanager.is_registered(axi.testing):
        config.pluginmanager.register(axi.testing, "axi.testing")
