#!/usr/bin/env bash
# Runs a Windows program through the Wine runner in a prefix that does not exist yet, so
# the first run in a new prefix is tested like every later one, and a program that
# changes what every program of a prefix reads (the registry) does so apart; the prefix
# is removed afterwards. Usage: wine-new-prefix-test.sh PROGRAM [ARGUMENTS...]
set -u
here=$(dirname "$0")
. "$here/wine-programs.sh"
wineserver=$(find_wine_program wineserver64 wineserver) || { echo "no Wine server found" >&2; exit 125; }
prefix=$(mktemp -u "${TMPDIR:-/tmp}/axi-new-prefix.XXXXXX")
AXI_WINEPREFIX=$prefix "$here/wine-run.sh" "$@"
status=$?
# The prefix's server outlives its last program for a moment and may still write there.
WINEPREFIX=$prefix "$wineserver" -w
rm -rf "$prefix" "$prefix.lock" "$prefix.setup.log"
exit $status
