"""The Python enums and the header's named constants cannot drift apart: every constant
of the header has its Python name and value, and every Python name the header has
carries the header's value."""

from axi import constants
from conftest import HEADER
from header_parser import integer_constants

# Macros of the header that are not constants of the interface.
NOT_CONSTANTS = {"AXI_AXI_H"}


def python_name(header_name):
    """(enum or None for a module constant, member name) for a header name, or None."""
    if header_name in constants.HEADER_NAMES:
        return constants.HEADER_NAMES[header_name]
    for prefix, enum in sorted(constants.HEADER_GROUPS.items(), key=lambda item: -len(item[0])):
        if header_name.startswith(prefix):
            return enum, header_name[len(prefix):]
    return None


def header_constants():
    found = integer_constants(HEADER.read_text(), "AXI_")
    return {name: value for name, value in found.items() if name not in NOT_CONSTANTS}


def test_every_header_constant_has_its_python_name_and_value():
    missing = []
    for name, value in header_constants().items():
        place = python_name(name)
        if place is None:
            missing.append(f"{name}: no Python enum takes this prefix")
            continue
        enum, member = place
        owner = constants if enum is None else enum
        if enum is not None and member not in enum.__members__:
            missing.append(f"{name}: {enum.__name__}.{member} is missing")
        elif int(getattr(owner, member)) != value:
            missing.append(f"{name} = {value}, Python has {int(getattr(owner, member))}")
    assert not missing, "\n".join(missing)


def test_python_names_found_in_the_header_have_its_values():
    header = header_constants()
    for prefix, enum in constants.HEADER_GROUPS.items():
        for member in enum:
            name = prefix + member.name
            if name in header:
                assert header[name] == member.value, name


def test_result_codes_are_the_header_enum():
    # The result codes are all in the header today; none may exist in Python only.
    header = {name for name in header_constants() if name.startswith("AXI_E_")}
    assert {"AXI_E_" + m.name for m in constants.Result if m.name != "OK"} == header
