"""The Python enums and the header's named constants cannot drift apart: axi/constants.py
is what the generator makes of the header today, and every constant of the header has
its value under its Python name."""

import subprocess
import sys

from axi import constants
from conftest import HEADER, PYTHON_DIR
from header_parser import integer_constants

GENERATOR = PYTHON_DIR / "tools" / "generate_constants.py"


def test_the_constants_module_is_generated_from_the_current_header():
    result = subprocess.run(
        [sys.executable, str(GENERATOR), "--check"], capture_output=True, text=True
    )
    assert result.returncode == 0, result.stderr


def test_every_header_constant_has_its_value_under_its_python_name():
    # Read with a parser of its own, so a fault of the generator shows here.
    header = integer_constants(HEADER.read_text(), "AXI_")
    header.pop("AXI_AXI_H", None)
    assert sorted(constants.HEADER_NAMES) == sorted(header)
    for name, value in header.items():
        owner, member = constants.HEADER_NAMES[name]
        place = constants if owner is None else getattr(constants, owner)
        assert int(getattr(place, member)) == value, name


def test_result_codes_keep_their_names():
    assert constants.Result.OK == 0
    assert constants.Result.TIMEOUT == 1004
    assert constants.Result(1021).name == "INVALID_TASK"
