#!/usr/bin/env bash
# Installs, with apt-get, whatever the builds need and this machine lacks.
# Usage: scripts/install-deps.sh [demo|native|all]
#   demo    building the library and the axi tool for Linux (what scripts/demo.sh needs)
#   native  also the tests, benchmarks, documentation, Python package and fuzz targets
#   all     also the Windows cross build and Wine (the default; what scripts/test.sh needs)
set -eu
mode=${1:-all}
case "$mode" in
  demo|native|all) ;;
  *) echo "usage: $0 [demo|native|all]" >&2; exit 2 ;;
esac
want=(cmake ninja-build g++ pkgconf nlohmann-json3-dev libcli11-dev libhdf5-dev libboost-dev)
if [ "$mode" != demo ]; then
  want+=(libgtest-dev libgmock-dev googletest libbenchmark-dev hdf5-tools libexpat1-dev)
  # The Python package: its tests (h5py for its recorder), its type check, and installing
  # it into a virtual environment offline.
  want+=(python3 python3-numpy python3-pytest python3-h5py python3-setuptools python3-wheel python3-venv python3-pip mypy)
  # The panel's browser tests: headless Chromium driven through chromedriver.
  want+=(chromium chromium-driver python3-selenium)
  # The documentation: the C reference (Doxygen), the Python reference (Sphinx) and man,
  # which the man page's test renders the page with.
  want+=(doxygen python3-sphinx man-db groff-base)
  # The fuzz preset: clang with libFuzzer and the sanitizer runtimes, and the symbolizer.
  want+=(clang libclang-rt-14-dev llvm)
fi
if [ "$mode" = all ]; then
  want+=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 binutils-mingw-w64-x86-64)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
