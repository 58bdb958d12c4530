#!/usr/bin/env bash
# Builds the Linux configuration and runs the main job on the simulated boards: acquire
# four analog-input channels of SIM0 for 2 s at 10 kHz into acquisition.csv, draw them
# into acquisition.svg and print the per-channel summary.
# Arguments, when given, go to the axi tool instead (e.g. `info SIM0`).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
# The tool alone: no tests, so no test libraries (scripts/test.sh configures them back on).
cmake --preset linux -DAXI_TESTS=OFF >/dev/null
cmake --build --preset linux -j "$(nproc)" --target axi_tool
tool=build/linux/bin/axi
if [ $# -gt 0 ]; then
  exec "$tool" "$@"
fi
exec "$tool" acquire --board SIM0 --channels 0:3 --rate 10000 --duration 2 \
  -o acquisition.csv --plot acquisition.svg --overwrite
