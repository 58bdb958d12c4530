"""Finding and loading the shared libraries: the axi library and the simulated driver.

The axi library is looked for, in order: at the path in AXI_LIBRARY; next to the package;
through the system's search (ctypes.util.find_library, the folders of LD_LIBRARY_PATH,
the ldconfig cache); in the library folder of the prefix `pkg-config --variable=libdir
axi` names; in the build folder of the source tree. The first file found that is the
axi library is loaded. When none is, the error names every place looked at, and a file
that is there but is not the axi library is named as such.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
from pathlib import Path
from typing import Callable, Iterable, List, Optional, Sequence

PACKAGE_DIR = Path(__file__).resolve().parent

if sys.platform == "win32":
    BUILD_SUBDIR = Path("build") / "windows" / "bin"
    SEARCH_PATH_VARIABLE = "PATH"

    def file_name(stem: str) -> str:
        """The file name of library `stem` on this platform ("axi.dll")."""
        return f"{stem}.dll"

else:
    BUILD_SUBDIR = Path("build") / "linux" / "bin"
    SEARCH_PATH_VARIABLE = "LD_LIBRARY_PATH"

    def file_name(stem: str) -> str:
        """The file name of library `stem` on this platform ("libaxi.so")."""
        return f"lib{stem}.so"


class LibraryNotFoundError(OSError):
    """None of the places a library is looked for holds it; `looked` lists them, each
    with what was found there."""

    def __init__(self, what: str, looked: Sequence[str]) -> None:
        self.looked = list(looked)
        places = "\n".join(f"  {place}" for place in self.looked)
        super().__init__(f"cannot find {what}; looked at:\n{places}")


def package_directories() -> List[Path]:
    """The package folder and the folder that holds it."""
    return [PACKAGE_DIR, PACKAGE_DIR.parent]


def build_directories() -> List[Path]:
    """The build folder of the source tree the package lives in, then of the current folder."""
    return _unique([PACKAGE_DIR.parent.parent / BUILD_SUBDIR, Path.cwd() / BUILD_SUBDIR])


def default_directories() -> List[Path]:
    """Folders of the driver search after its variable: next to the package, then the
    build folders."""
    return _unique(package_directories() + build_directories())


def _unique(paths: Iterable[Path]) -> List[Path]:
    unique: List[Path] = []
    for path in paths:
        if path not in unique:
            unique.append(path)
    return unique


def _search_path_directories() -> List[Path]:
    value = os.environ.get(SEARCH_PATH_VARIABLE, "")
    return [Path(part) for part in value.split(os.pathsep) if part]


def _ldconfig_paths(name: str) -> List[Path]:
    """Paths the ldconfig cache lists for `name` (and its versioned names)."""
    ldconfig = shutil.which("ldconfig") or next(
        (p for p in ("/sbin/ldconfig", "/usr/sbin/ldconfig") if os.path.exists(p)), None
    )
    if sys.platform == "win32" or ldconfig is None:
        return []
    try:
        listing = subprocess.run(
            [ldconfig, "-p"], capture_output=True, text=True, timeout=10, check=False
        ).stdout
    except (OSError, subprocess.SubprocessError):
        return []
    found: List[Path] = []
    for line in listing.splitlines():
        entry, _, target = line.partition("=>")
        listed = entry.strip().split(" ")[0]
        if target and (listed == name or listed.startswith(name + ".")):
            found.append(Path(target.strip()))
    return found


def _pkg_config_libdir(package: str) -> Optional[Path]:
    tool = shutil.which("pkg-config") or shutil.which("pkgconf")
    if tool is None:
        return None
    try:
        result = subprocess.run(
            [tool, "--variable=libdir", package], capture_output=True, text=True, timeout=10,
            check=False,
        )
    except (OSError, subprocess.SubprocessError):
        return None
    libdir = result.stdout.strip()
    return Path(libdir) if result.returncode == 0 and libdir else None


def find(
    env_var: str,
    name: str,
    directories: Optional[Iterable[Path]] = None,
    accept: Optional[Callable[[Path], Optional[str]]] = None,
) -> Path:
    """The library file `name`: the path in `env_var` when it is set (a path that does not
    exist, or that `accept` refuses, is an error rather than a reason to pick another
    library), else the first of `directories` that holds a file `accept` takes.

    `accept` returns None for the right library, else why the file is not it.
    """
    explicit = os.environ.get(env_var)
    if explicit:
        path = Path(explicit)
        if not path.is_file():
            raise LibraryNotFoundError(name, [f"{path} (from {env_var}: no such file)"])
        reason = accept(path) if accept else None
        if reason is not None:
            raise LibraryNotFoundError(name, [f"{path} (from {env_var}: {reason})"])
        return path.resolve()
    looked = [f"{env_var} (not set)"]
    for d in default_directories() if directories is None else directories:
        candidate = Path(d) / name
        if _take(candidate, accept, looked):
            return candidate.resolve()
    raise LibraryNotFoundError(name, looked)


def _take(
    candidate: Path, accept: Optional[Callable[[Path], Optional[str]]], looked: List[str]
) -> bool:
    """True when `candidate` is the library; else notes in `looked` what was there."""
    if not candidate.is_file():
        looked.append(str(candidate))
        return False
    reason = accept(candidate) if accept else None
    if reason is None:
        return True
    looked.append(f"{candidate} ({reason})")
    return False


def find_axi(env_var: str, stem: str, accept: Callable[[Path], Optional[str]]) -> Path:
    """The axi library, in the order the module's description gives."""
    name = file_name(stem)
    explicit = os.environ.get(env_var)
    if explicit:
        return find(env_var, name, [], accept)
    looked = [f"{env_var} (not set)"]
    for d in package_directories():
        if _take(d / name, accept, looked):
            return (d / name).resolve()
    # The system's search: what find_library names, the search-path variable's folders,
    # then the ldconfig cache.
    found = ctypes.util.find_library(stem)
    if found:
        path = Path(found)
        if not path.is_absolute():
            path = next((p for p in _ldconfig_paths(found) if p.is_file()), path)
        if path.is_absolute():
            if _take(path, accept, looked):
                return path.resolve()
        else:
            looked.append(f"find_library({stem!r}): {found} (no path for it)")
    else:
        looked.append(f"find_library({stem!r}) (found nothing)")
    variable_dirs = _search_path_directories()
    if not variable_dirs:
        looked.append(f"{SEARCH_PATH_VARIABLE} (not set)")
    for d in variable_dirs:
        if _take(d / name, accept, looked):
            return (d / name).resolve()
    cached = _ldconfig_paths(name)
    if not cached and sys.platform != "win32":
        looked.append(f"ldconfig cache (no {name})")
    for path in cached:
        if _take(path, accept, looked):
            return path.resolve()
    libdir = _pkg_config_libdir(stem)
    if libdir is None:
        looked.append(f"pkg-config --variable=libdir {stem} (no such package)")
    elif _take(libdir / name, accept, looked):
        return (libdir / name).resolve()
    for d in build_directories():
        if _take(d / name, accept, looked):
            return (d / name).resolve()
    raise LibraryNotFoundError(name, looked)


def load(path: Path, companions: Sequence[str] = ()) -> ctypes.CDLL:
    """Loads `path`. Companion libraries found in the same folder are loaded first, so
    the library links with those copies whatever search path it was built with."""
    for companion in companions:
        beside = path.parent / companion
        if beside.is_file():
            ctypes.CDLL(str(beside), mode=getattr(ctypes, "RTLD_GLOBAL", 0))
    return ctypes.CDLL(str(path))
