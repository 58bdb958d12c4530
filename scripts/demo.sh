#!/usr/bin/env bash
# Builds the Linux configuration and runs an acquisition on the simulated board.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target axi_tool
exec build/linux/bin/axi "${@:-boards}"
