#!/usr/bin/env bash
# Installs those of the named Debian packages that the machine lacks. A package named with an
# architecture, such as wine32:i386, first adds that architecture if dpkg does not know it yet.
set -euo pipefail

missing=()
for package in "$@"; do
  status=$(dpkg-query --show --showformat='${db:Status-Status}\n' "$package" 2>/dev/null || true)
  grep -qx installed <<<"$status" || missing+=("$package")
done
((${#missing[@]})) || exit 0

as_root=()
((EUID == 0)) || as_root=(sudo)

known=$(dpkg --print-architecture; dpkg --print-foreign-architectures)
for package in "${missing[@]}"; do
  [[ $package == *:* ]] || continue
  architecture=${package##*:}
  grep -qx "$architecture" <<<"$known" && continue
  echo "Adding the $architecture architecture"
  "${as_root[@]}" dpkg --add-architecture "$architecture"
  known+=$'\n'$architecture
done

echo "Installing ${missing[*]}"
# An unrelated package source that is down must not stop us; the install fails if it mattered.
"${as_root[@]}" apt-get update -qq || true
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
