#!/usr/bin/env bash
# Builds every configuration (Linux, sanitizers, Windows DLLs, ThreadSanitizer, fuzz
# targets) and the HTML references, and runs every test; the Windows tests run under Wine,
# the Python package's tests and its type check (mypy --strict) are CTest tests of the Linux
# build, and the fuzz preset's tests are short runs of each fuzz target. Exits non-zero when
# any build or test fails.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
jobs=$(nproc)
status=0
for preset in linux asan windows tsan fuzz; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if ! ctest --preset "$preset" -j "$jobs"; then
    status=1
  fi
  if [ "$preset" = linux ]; then
    echo "=== docs ==="
    # The HTML references; a warning of Doxygen or Sphinx fails the target.
    if ! cmake --build --preset linux --target docs; then
      status=1
    fi
  fi
done
exit $status
