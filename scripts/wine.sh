#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of the project's own below build/ for each
# architecture.
# Usage: wine.sh win32|win64 <program> [<argument>...]
set -euo pipefail

case ${1:-} in
  win32) loader=wine server=wineserver32 ;;
  win64) loader=wine64 server=wineserver64 ;;
  *) echo "Usage: $0 win32|win64 <program> [<argument>...]" >&2 && exit 2 ;;
esac
build=$(cd "$(dirname "$0")/.." && pwd)/build
export WINEPREFIX=$build/wine-$1 WINEARCH=$1 WINEDEBUG=${WINEDEBUG:--all} LC_ALL=C.UTF-8
shift
# No desktop entries, no add-on installers, and no debugger that would hold a crashed test open.
export WINEDLLOVERRIDES='winemenubuilder.exe,winedbg.exe,mscoree,mshtml=d'
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

# With a randomised address space, about one start in a thousand finds the heap where Windows has a
# fixed page, and fails. Not every container lets us turn that off.
wine=(setarch --addr-no-randomize "/usr/lib/wine/$loader")
"${wine[@]:0:2}" true 2>/dev/null || wine=("${wine[2]}")

# Wine's own processes are started apart from the program, since they would inherit its output
# and keep whoever reads it waiting. They linger between programs and then end by themselves.
flock --close "$WINEPREFIX.lock" bash -c "/usr/lib/wine/$server -p15 && ${wine[*]} wineboot" \
  </dev/null >/dev/null 2>&1 || true

# A Windows program cannot tell its Unix process id, which the stand-in service must watch.
export VELMORA_WINE_PID=$$
exec "${wine[@]}" "$@"
