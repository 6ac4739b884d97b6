#!/usr/bin/env bash
# Installs each build into a throwaway prefix and builds the example against that package alone.
# The native one must then run the demo.
# Usage: check-package.sh <preset>...
set -euo pipefail
cd "$(dirname "$0")/.."

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for preset in "$@"; do
  prefix=$work/$preset
  toolchain=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "build/$preset/CMakeCache.txt")
  cmake --install "build/$preset" --prefix "$prefix" >/dev/null
  cmake -S examples -B "$prefix/example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    ${toolchain:+--toolchain "$toolchain" -DCMAKE_FIND_ROOT_PATH="$prefix"} >/dev/null
  cmake --build "$prefix/example"
  [[ $toolchain ]] || scripts/demo.sh "$prefix/example/example_host" >/dev/null
  echo "$preset: the example builds against the installed package"
done
