"""Where the libraries are looked for, and the error that names those places."""

import subprocess
import sys

import pytest

from axi import _loader
from conftest import PYTHON_DIR


@pytest.fixture
def folders(tmp_path):
    """Three candidate folders: beside the package, the build folder, and another."""
    made = {}
    for name in ("package", "build", "elsewhere"):
        made[name] = tmp_path / name
        made[name].mkdir()
    return made


def put(folder, name="libtest.so"):
    path = folder / name
    path.write_bytes(b"")
    return path


@pytest.mark.parametrize(
    "files, env, expected",
    [
        (["package", "build"], None, "package"),  # next to the package before the build folder
        (["build"], None, "build"),
        (["package", "build", "elsewhere"], "elsewhere", "elsewhere"),  # the variable first
    ],
)
def test_the_first_place_holding_the_library_wins(folders, monkeypatch, files, env, expected):
    for name in files:
        put(folders[name])
    if env:
        monkeypatch.setenv("TEST_LIBRARY", str(folders[env] / "libtest.so"))
    else:
        monkeypatch.delenv("TEST_LIBRARY", raising=False)
    found = _loader.find("TEST_LIBRARY", "libtest.so", [folders["package"], folders["build"]])
    assert found == (folders[expected] / "libtest.so").resolve()


def test_a_missing_library_names_every_place_looked_at(folders, monkeypatch):
    monkeypatch.delenv("TEST_LIBRARY", raising=False)
    with pytest.raises(_loader.LibraryNotFoundError) as caught:
        _loader.find("TEST_LIBRARY", "libtest.so", [folders["package"], folders["build"]])
    message = str(caught.value)
    assert "TEST_LIBRARY (not set)" in message
    assert str(folders["package"] / "libtest.so") in message
    assert str(folders["build"] / "libtest.so") in message


def test_a_variable_naming_a_missing_file_is_an_error_not_a_fallback(folders, monkeypatch):
    put(folders["build"])
    monkeypatch.setenv("TEST_LIBRARY", str(folders["elsewhere"] / "libtest.so"))
    with pytest.raises(_loader.LibraryNotFoundError, match="from TEST_LIBRARY: no such file"):
        _loader.find("TEST_LIBRARY", "libtest.so", [folders["build"]])


def test_the_default_places_are_the_package_and_the_build_folder():
    places = _loader.default_directories()
    assert places[0] == PYTHON_DIR / "axi"
    assert PYTHON_DIR.parent / _loader.BUILD_SUBDIR in places


def test_importing_stays_quiet_until_the_library_is_needed(tmp_path):
    # Importing never loads the library; the first call reports where it looked.
    script = (
        "import axi\n"
        "try:\n"
        "    axi.board_names()\n"
        "except axi.LibraryNotFoundError as e:\n"
        "    print(e)\n"
    )
    missing = tmp_path / "libaxi.so"
    result = subprocess.run(
        [sys.executable, "-c", script],
        cwd=tmp_path,
        env={"PYTHONPATH": str(PYTHON_DIR), "AXI_LIBRARY": str(missing)},
        capture_output=True,
        text=True,
        check=True,
    )
    assert f"{missing} (from AXI_LIBRARY: no such file)" in result.stdout
