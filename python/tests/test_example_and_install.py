"""The example runs without a plot, and the package installs into a virtual environment
offline and imports from there."""

import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import PYTHON_DIR, REPO_DIR

EXAMPLE = PYTHON_DIR / "examples" / "acquire_and_plot.py"
SYSTEM_PYTHON = "/usr/bin/python3"

# Speed 0: the finite run fills its buffer at once, nothing waits for real time.
FAST_BOARD = {
    "speed": 0,
    "boards": [{"name": "EX0", "model": "KR1108", "serial": 7, "subsystems": [
        {"type": 0, "element": 0, "channels": 2,
         "signals": {"0": {"shape": "dc", "value": 1.25}, "1": {"shape": "dc", "value": -2.5}}}]}],
}


@pytest.fixture
def example_env(tmp_path):
    description = tmp_path / "board.json"
    description.write_text(json.dumps(FAST_BOARD))
    env = dict(os.environ, VXSIM_CONFIG=str(description))
    env.pop("PYTHONPATH", None)
    return env


@pytest.mark.parametrize(
    "prelude, extra",
    [("", ["--no-plot"]), ("sys.modules['matplotlib'] = None\n", [])],
    ids=["--no-plot", "without matplotlib"],
)
def test_the_example_acquires_and_summarises(example_env, tmp_path, prelude, extra):
    args = ["--channels", "0:1", "--samples", "50", "--rate", "1000"] + extra
    script = (
        "import runpy, sys\n" + prelude
        + f"sys.argv = [{str(EXAMPLE)!r}] + {args!r}\n"
        + f"runpy.run_path({str(EXAMPLE)!r}, run_name='__main__')\n"
    )
    result = subprocess.run(
        [sys.executable, "-c", script], cwd=tmp_path, env=example_env,
        capture_output=True, text=True, timeout=120,
    )
    assert result.returncode == 0, result.stderr
    assert "EX0 (KR1108, serial 7): 2 channel(s) x 50 samples at 1000 Hz" in result.stdout
    assert "min +1.2500 V  max +1.2500 V" in result.stdout
    assert "min -2.5000 V  max -2.5000 V" in result.stdout


@pytest.fixture(scope="module")
def venv(tmp_path_factory):
    """A virtual environment of Debian's Python with the package installed by pip, offline."""
    if not os.path.exists(SYSTEM_PYTHON):
        pytest.skip("needs Debian's Python")
    root = tmp_path_factory.mktemp("venv")
    venv = root / "venv"
    subprocess.run(
        [SYSTEM_PYTHON, "-m", "venv", "--system-site-packages", str(venv)], check=True, timeout=300
    )
    # A copy of the sources, so the build leaves nothing in the repository.
    source = root / "source"
    subprocess.run(["cp", "-r", str(PYTHON_DIR), str(source)], check=True)
    subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pip", "install", "--no-build-isolation", "--no-index",
         "--disable-pip-version-check", "--quiet", str(source)],
        check=True, capture_output=True, timeout=300, cwd=root,
    )
    return venv


@pytest.fixture(scope="module")
def prefix(tmp_path_factory):
    """The build installed into a prefix of its own (cmake --install)."""
    prefix = tmp_path_factory.mktemp("prefix")
    subprocess.run(
        ["cmake", "--install", str(REPO_DIR / "build" / "linux"), "--prefix", str(prefix)],
        check=True, capture_output=True, timeout=300,
    )
    return prefix


CHECK = "import axi; print(axi.__file__); print(axi.library_path()); print(axi.board_names())"


def run_installed(venv, folder, env):
    result = subprocess.run(
        [str(venv / "bin" / "python"), "-c", CHECK], cwd=folder,
        env=dict(env, PATH=os.environ.get("PATH", "")), capture_output=True, text=True,
        timeout=120,
    )
    assert result.returncode == 0, result.stderr
    package_file, library_path, names = result.stdout.splitlines()
    assert package_file.startswith(str(venv))
    assert (Path(package_file).parent / "py.typed").is_file()  # the type hints go with it
    assert names == "['SIM0', 'SIM1']"
    return library_path


def test_the_package_installs_into_a_venv_offline_and_imports(venv, tmp_path):
    library = REPO_DIR / "build" / "linux" / "bin" / "libaxi.so"
    assert run_installed(venv, tmp_path, {"AXI_LIBRARY": str(library)}) == str(library.resolve())


@pytest.mark.skipif(sys.platform == "win32", reason="an installed Linux prefix")
@pytest.mark.parametrize(
    "variable, folder",
    [("LD_LIBRARY_PATH", "lib"), ("PKG_CONFIG_PATH", "lib/pkgconfig")],
)
def test_the_installed_package_finds_the_library_of_an_installed_prefix(
    venv, prefix, tmp_path, variable, folder
):
    # Run from a folder of its own, with no AXI_LIBRARY and no build folder near.
    found = run_installed(venv, tmp_path, {variable: str(prefix / folder)})
    assert found.startswith(str(prefix / "lib" / "libaxi.so"))


def test_the_installed_package_brings_its_pytest_plugin(venv, tmp_path):
    # A test that names the fixtures and imports nothing: the pytest11 entry point found them.
    (tmp_path / "test_user.py").write_text(
        "def test_fixtures(axi_sim, axi_board):\n"
        "    assert axi_sim.board == 'SIM0'\n"
        "    assert axi_board({'boards': [{'name': 'MINE', 'subsystems': []}]}) == 'MINE'\n"
    )
    library = REPO_DIR / "build" / "linux" / "bin" / "libaxi.so"
    result = subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pytest", "-p", "no:cacheprovider", "-q",
         "test_user.py"],
        cwd=tmp_path, env={"PATH": os.environ.get("PATH", ""), "AXI_LIBRARY": str(library)},
        capture_output=True, text=True, timeout=300,
    )
    assert result.returncode == 0, result.stdout + result.stderr
