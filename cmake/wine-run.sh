#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix: made once, with the null
# graphics driver (hidden windows work without a display) and Wine's debug output off.
# The program's exit code is passed on, so a failing test fails its CTest run.
#
# The prefix is set up in a Wine session of its own, which must have ended before the
# first program runs: a session begun before the graphics driver was set keeps a desktop
# without a driver, and every window created in it fails.
set -u
prefix=${AXI_WINEPREFIX:-${TMPDIR:-/tmp}/axi-wineprefix-$(id -u)}
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

fail() {
  echo "wine-run: $*" >&2
  exit 125
}

. "$(dirname "$0")/wine-programs.sh"

wine=$(find_wine_program wine64 wine) || fail "no Wine loader (wine64 or wine) found"
wineserver=$(find_wine_program wineserver64 wineserver) ||
  fail "no Wine server (wineserver64 or wineserver) found"

set_up_prefix() {
  mkdir -p "$prefix" || fail "cannot create the prefix $prefix"
  "$wine" wineboot --init >"$prefix.setup.log" 2>&1 ||
    fail "wineboot --init failed in $prefix (see $prefix.setup.log)"
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$prefix.setup.log" 2>&1 ||
    fail "setting the null graphics driver failed in $prefix (see $prefix.setup.log)"
  # End the set-up session (this flushes the registry to the prefix) so the first
  # program starts a new one that reads the driver setting.
  "$wineserver" -w || fail "waiting for the set-up Wine session failed ($wineserver -w)"
  touch "$prefix/.axi-ready"
}

mkdir -p "$(dirname "$prefix")" || fail "cannot create the folder of $prefix"
(
  flock 9 || fail "cannot lock $prefix.lock"
  if [ ! -f "$prefix/.axi-ready" ]; then
    set_up_prefix
  fi
) 9>"$prefix.lock" || exit $?
# The test programs' listings for CTest, without the carriage returns of Windows text output.
case " $* " in
  *" --gtest_list_tests "*)
    "$wine" "$@" | tr -d '\r'
    exit "${PIPESTATUS[0]}"
    ;;
esac
"$wine" "$@"
