#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix: made once, with the null
# graphics driver (hidden windows work without a display) and Wine's debug output off.
# The program's exit code is passed on, so a failing test fails its CTest run.
set -u
prefix=${AXI_WINEPREFIX:-${TMPDIR:-/tmp}/axi-wineprefix-$(id -u)}
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
(
  flock 9
  if [ ! -f "$prefix/.axi-ready" ]; then
    mkdir -p "$prefix"
    "$wine" wineboot --init >/dev/null 2>&1
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w 2>/dev/null || true
    touch "$prefix/.axi-ready"
  fi
) 9>"$prefix.lock"
"$wine" "$@"
