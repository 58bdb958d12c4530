#!/usr/bin/env bash
# Installs, with apt-get, whatever the builds need and this machine lacks.
# Usage: scripts/install-deps.sh [native|all]   (all adds the Windows cross build and Wine)
set -eu
want=(cmake ninja-build g++ pkgconf libgtest-dev libgmock-dev googletest nlohmann-json3-dev libcli11-dev libbenchmark-dev
      libhdf5-dev hdf5-tools libexpat1-dev)
# The Python package: its tests, and installing it into a virtual environment offline.
want+=(python3 python3-numpy python3-pytest python3-h5py python3-setuptools python3-wheel python3-venv python3-pip)
# The fuzz preset: clang with libFuzzer and the sanitizer runtimes, and the symbolizer.
want+=(clang libclang-rt-14-dev llvm)
if [ "${1:-all}" = all ]; then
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
