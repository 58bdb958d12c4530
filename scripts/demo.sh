#!/usr/bin/env bash
# Builds the Linux configuration and runs the main job on the simulated boards: list the
# boards, then acquire four analog-input channels of SIM0 at 1 kHz and print them as CSV.
# Arguments, when given, go to the axi tool instead (e.g. `acquire --channels 0:7`).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target axi_tool
tool=build/linux/bin/axi
if [ $# -gt 0 ]; then
  exec "$tool" "$@"
fi
"$tool" boards
exec "$tool" acquire --board SIM0 --channels 0:3 --samples 50 --rate 1000
