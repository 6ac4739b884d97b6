#!/usr/bin/env bash
# Checks the format, the direction of the includes and the clang-tidy list.
# With --format, rewrites the sources instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(find . -path ./build -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)

if [[ ${1:-} == --format ]]; then
  exec clang-format -i "${sources[@]}"
fi
clang-format --dry-run --Werror "${sources[@]}"

above=tests
for layer in host ingest/session ingest/main ingest/event service core; do
  if [[ -d $layer ]] && grep -rnE "#include \"($above)/" "$layer"; then
    echo "$layer includes from a layer above it" >&2
    exit 1
  fi
  above+="|$layer"
done

printf '%s\n' "${sources[@]}" | grep -E '^\./(core|service|ingest|host|examples)/.*\.cpp$' | grep -v /win/ |
  xargs -P "$(nproc)" -n 1 clang-tidy -p build/release --quiet 2>&1 |
  { grep -v 'warnings\? generated\.$' || true; }
