"""The ctypes layer against the headers: every export with the header's types, the
record layouts, and the control interface of the simulated driver."""

import ctypes
import re
from ctypes import POINTER, c_char, c_char_p, c_double, c_int, c_longlong, c_size_t
from ctypes import c_ubyte, c_uint, c_uint64, c_ushort

import pytest

from axi import _capi, sim
from conftest import HEADER, SIM_HEADER
from header_parser import prototypes

SCALARS = {
    "int": c_int,
    "unsigned": c_uint,
    "double": c_double,
    "unsigned char": c_ubyte,
    "unsigned short": c_ushort,
    "uint64_t": c_uint64,
    "size_t": c_size_t,
    "long long": c_longlong,
    "char": c_char,
    "TedsBasicInfo": _capi.TedsBasicInfo,
    "TedsStrainInfo": _capi.TedsStrainInfo,
    "TedsBridgeSensorInfo": _capi.TedsBridgeSensorInfo,
}


def ctypes_type(c_type):
    """The ctypes type a C parameter or result type is declared with."""
    if c_type == "void":
        return None
    if c_type == "const char*":
        return c_char_p  # a zero-terminated text read by the callee
    if c_type.endswith("*"):
        return POINTER(SCALARS[c_type[:-1].replace("const ", "").strip()])
    return SCALARS[c_type]


def declared(table):
    return {name: (restype, list(argtypes)) for name, restype, argtypes in table}


@pytest.mark.parametrize(
    "header, macro, table",
    [(HEADER, "AXI_API", _capi.PROTOTYPES), (SIM_HEADER, "VXDAAPI", sim.PROTOTYPES)],
    ids=["axi.h", "vxsim.h"],
)
def test_declarations_match_the_header(header, macro, table):
    expected = {
        name: (ctypes_type(result), [ctypes_type(p) for p in params])
        for name, (result, params) in prototypes(header.read_text(), macro).items()
    }
    actual = declared(table)
    assert sorted(actual) == sorted(expected)
    for name, (restype, argtypes) in expected.items():
        assert actual[name] == (restype, argtypes), name


def test_every_export_is_declared_on_the_loaded_library():
    lib = _capi.library()
    assert len(_capi.PROTOTYPES) == 67
    for name, restype, argtypes in _capi.PROTOTYPES:
        function = getattr(lib, name)
        assert function.restype is restype
        assert function.argtypes == list(argtypes)


def test_records_have_the_header_layout():
    text = HEADER.read_text()
    for name in ("TedsBasicInfo", "TedsStrainInfo", "TedsBridgeSensorInfo"):
        size = re.search(r"\}\s*" + name + r";\s*/\*\s*(\d+) bytes", text)
        assert size, name
        assert ctypes.sizeof(getattr(_capi, name)) == int(size.group(1)), name
    # Offsets from the header's comments for the fields after the padding-sensitive ones.
    assert _capi.TedsStrainInfo.f.offset == 28
    assert _capi.TedsStrainInfo.text.offset == 80
    assert _capi.TedsBridgeSensorInfo.f.offset == 32
    assert _capi.TedsBridgeSensorInfo.text.offset == 64
