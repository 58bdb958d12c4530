# Shared by the Wine scripts: finds a Wine program on the PATH or beside the other Wine
# binaries (Debian's wine64 package keeps both the loader and the server in /usr/lib/wine,
# off the PATH). Prints its path; fails when none of the names is found.
find_wine_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
  done
  for name in "$@"; do
    if [ -x "/usr/lib/wine/$name" ]; then
      echo "/usr/lib/wine/$name"
      return 0
    fi
  done
  return 1
}
