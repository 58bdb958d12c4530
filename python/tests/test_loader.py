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


@pytest.fixture
def places(tmp_path, monkeypatch):
    """The axi library's places as folders of their own: next to the package, a folder of
    LD_LIBRARY_PATH, a prefix pkg-config names, the build folder."""
    made = {name: tmp_path / name for name in ("package", "search_path", "prefix", "build")}
    for folder in made.values():
        folder.mkdir()
    monkeypatch.delenv("TEST_LIBRARY", raising=False)
    monkeypatch.setattr(_loader, "package_directories", lambda: [made["package"]])
    monkeypatch.setattr(_loader, "build_directories", lambda: [made["build"]])
    monkeypatch.setenv("LD_LIBRARY_PATH", str(made["search_path"]))
    pc = tmp_path / "pkgconfig"
    pc.mkdir()
    (pc / "testaxi.pc").write_text(
        f"libdir={made['prefix']}\nName: testaxi\nDescription: t\nVersion: 1\n"
    )
    monkeypatch.setenv("PKG_CONFIG_PATH", str(pc))
    return made


def accept_all(path):
    return None


@pytest.mark.parametrize(
    "files, expected",
    [
        (["package", "search_path", "prefix", "build"], "package"),
        (["search_path", "prefix", "build"], "search_path"),
        (["prefix", "build"], "prefix"),
        (["build"], "build"),
    ],
)
def test_the_axi_library_is_looked_for_in_order(places, files, expected):
    for name in files:
        put(places[name], "libtestaxi.so")
    found = _loader.find_axi("TEST_LIBRARY", "testaxi", accept_all)
    assert found == (places[expected] / "libtestaxi.so").resolve()


def test_every_place_looked_at_is_named_and_a_wrong_file_as_such(places):
    put(places["prefix"], "libtestaxi.so")
    with pytest.raises(_loader.LibraryNotFoundError) as caught:
        _loader.find_axi("TEST_LIBRARY", "testaxi", lambda path: "not the axi library: test")
    message = str(caught.value)
    for expected in (
        "TEST_LIBRARY (not set)",
        str(places["package"] / "libtestaxi.so"),
        "find_library('testaxi')",
        str(places["search_path"] / "libtestaxi.so"),
        "ldconfig",
        f"{places['prefix'] / 'libtestaxi.so'} (not the axi library: test)",
        str(places["build"] / "libtestaxi.so"),
    ):
        assert expected in message, message


def test_a_library_that_is_not_the_axi_library_is_named_as_such(tmp_path):
    driver = PYTHON_DIR.parent / "build" / "linux" / "bin" / _loader.file_name("VXMEM64")
    result = subprocess.run(
        [sys.executable, "-c", "import axi\ntry:\n    axi.board_names()\n"
         "except axi.LibraryNotFoundError as e:\n    print(e)\n"],
        cwd=tmp_path, env={"PYTHONPATH": str(PYTHON_DIR), "AXI_LIBRARY": str(driver)},
        capture_output=True, text=True, check=True,
    )
    assert f"{driver} (from AXI_LIBRARY: not the axi library: it has no AxiCreateTask)" in result.stdout
