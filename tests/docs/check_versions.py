#!/usr/bin/python3
"""The version is set once, in the top CMakeLists.txt (project(axi VERSION ...)), which
the library's file names, its Windows version resource, the CMake package and `axi
--version` take it from. The files that cannot read it must say the same: the newest
release of CHANGELOG.md and the Python package's pyproject.toml and __version__.

Usage: check_versions.py SOURCE_DIR VERSION
"""
import re
import sys
from pathlib import Path


def main(source, version):
    source = Path(source)
    found = {}
    changelog = (source / "CHANGELOG.md").read_text(encoding="utf-8")
    release = re.search(r"^## \[(\d+\.\d+\.\d+)\]", changelog, re.M)
    found["CHANGELOG.md (newest release)"] = release.group(1) if release else None
    pyproject = (source / "python" / "pyproject.toml").read_text(encoding="utf-8")
    match = re.search(r'^version\s*=\s*"([^"]+)"', pyproject, re.M)
    found["python/pyproject.toml"] = match.group(1) if match else None
    package = (source / "python" / "axi" / "__init__.py").read_text(encoding="utf-8")
    match = re.search(r'^__version__\s*=\s*"([^"]+)"', package, re.M)
    found["python/axi/__init__.py"] = match.group(1) if match else None
    wrong = {place: seen for place, seen in found.items() if seen != version}
    for place, seen in wrong.items():
        print("%s says %s, the project is %s" % (place, seen, version), file=sys.stderr)
    return 1 if wrong else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
