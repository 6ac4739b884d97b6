#!/usr/bin/env bash
# Checks that each built library exports exactly the functions of the public header, undecorated,
# and needs no library that its platform would lack.
# Usage: check-library.sh <PexaVelmora.dll or libPexaVelmora.so>...
set -euo pipefail
export LC_ALL=C

header=$(dirname "$0")/../include/pexavelmora.h
declared=$(sed -nE 's/^[a-z][a-z *]* (PV\w+)\(.*/\1/p' "$header" | sort)

windows_has='(advapi32|bcrypt|iphlpapi|kernel32|msvcrt|ole32|shell32|user32|wininet)\.dll'
linux_has='(ld-linux.*|lib(c|m|gcc_s|stdc\+\+|z|crypto|curl|boost_filesystem|boost_regex))\.so\..*'

status=0
for library in "$@"; do
  if [[ $library == *.dll ]]; then
    tables=$(x86_64-w64-mingw32-objdump -p "$library")
    exported=$(sed -nE '/Name Pointer\] Table/,/^$/s/^\s*\[.*\s(\S+)$/\1/p' <<<"$tables" |
      grep -vx Table | sort)
    needed=$(awk '/DLL Name:/ {print $3}' <<<"$tables")
    allowed=$windows_has
  else
    exported=$(nm --dynamic --defined-only --format=just-symbols "$library" | sort)
    needed=$(objdump -p "$library" | awk '/NEEDED/ {print $2}')
    allowed=$linux_has
  fi

  if ! diff <(echo "$declared") <(echo "$exported") >&2; then
    echo "$library: its exports (>) are not those of the header (<)" >&2
    status=1
  elif grep -vixE "$allowed" <<<"$needed" >&2; then
    echo "$library: needs the libraries above, which its platform may lack" >&2
    status=1
  else
    echo "$library: $(wc -l <<<"$exported") exports; needs" $needed
  fi
done
exit $status
