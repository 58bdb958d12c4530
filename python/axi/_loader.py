"""Finding and loading the shared libraries: the axi library and the simulated driver.

A library is looked for, in order, at the path in its environment variable, next to the
package, and in the project's build folder. The first file that exists is loaded; when
none does, the error names every place that was looked at.
"""

from __future__ import annotations

import ctypes
import os
import sys
from pathlib import Path
from typing import Iterable, List, Optional, Sequence

PACKAGE_DIR = Path(__file__).resolve().parent

if sys.platform == "win32":
    BUILD_SUBDIR = Path("build") / "windows" / "bin"

    def file_name(stem: str) -> str:
        return f"{stem}.dll"

else:
    BUILD_SUBDIR = Path("build") / "linux" / "bin"

    def file_name(stem: str) -> str:
        return f"lib{stem}.so"


class LibraryNotFoundError(OSError):
    """None of the places a library is looked for holds it."""

    def __init__(self, what: str, looked: Sequence[str]):
        self.looked = list(looked)
        places = "\n".join(f"  {place}" for place in self.looked)
        super().__init__(f"cannot find {what}; looked at:\n{places}")


def default_directories() -> List[Path]:
    """Folders searched after the environment variable: the package folder, the folder
    that holds the package, then the build folder of the source tree the package lives
    in and of the current folder."""
    project = PACKAGE_DIR.parent.parent
    dirs = [PACKAGE_DIR, PACKAGE_DIR.parent, project / BUILD_SUBDIR, Path.cwd() / BUILD_SUBDIR]
    unique: List[Path] = []
    for d in dirs:
        if d not in unique:
            unique.append(d)
    return unique


def find(env_var: str, name: str, directories: Optional[Iterable[Path]] = None) -> Path:
    """The library file `name`: the path in `env_var` when it is set (a path that does not
    exist is an error rather than a reason to pick another library), else the first of
    `directories` that holds it."""
    explicit = os.environ.get(env_var)
    if explicit:
        path = Path(explicit)
        if path.is_file():
            return path.resolve()
        raise LibraryNotFoundError(name, [f"{path} (from {env_var}: no such file)"])
    looked = [f"{env_var} (not set)"]
    for d in default_directories() if directories is None else directories:
        candidate = Path(d) / name
        if candidate.is_file():
            return candidate.resolve()
        looked.append(str(candidate))
    raise LibraryNotFoundError(name, looked)


def load(path: Path, companions: Sequence[str] = ()) -> ctypes.CDLL:
    """Loads `path`. Companion libraries found in the same folder are loaded first, so
    the library links with those copies whatever search path it was built with."""
    for companion in companions:
        beside = path.parent / companion
        if beside.is_file():
            ctypes.CDLL(str(beside), mode=getattr(ctypes, "RTLD_GLOBAL", 0))
    return ctypes.CDLL(str(path))
