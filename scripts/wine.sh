#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine, in the project's own prefix below build/.
set -euo pipefail

build=$(cd "$(dirname "$0")/.." && pwd)/build
export WINEPREFIX=$build/wine WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
# No desktop entries, no add-on installers, and no debugger that would hold a crashed test open.
export WINEDLLOVERRIDES='winemenubuilder.exe,winedbg.exe,mscoree,mshtml=d'
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

# With a randomised address space, about one start in a thousand finds the heap where Windows has a
# fixed page, and fails. Not every container lets us turn that off.
wine=(setarch --addr-no-randomize /usr/lib/wine/wine64)
"${wine[@]:0:2}" true 2>/dev/null || wine=("${wine[2]}")

# Wine's own processes are started apart from the program, since they would inherit its output
# and keep whoever reads it waiting. They linger between programs and then end by themselves.
flock --close "$build/wine.lock" bash -c "/usr/lib/wine/wineserver64 -p15 && ${wine[*]} wineboot" \
  </dev/null >/dev/null 2>&1 || true

# A Windows program cannot tell its Unix process id, which the stand-in service must watch.
export VELMORA_WINE_PID=$$
exec "${wine[@]}" "$@"
