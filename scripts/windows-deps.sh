#!/usr/bin/env bash
# Fills build/deps/<arch> with what Debian does not package for MinGW: Boost.Filesystem,
# Boost.Regex, GoogleTest and the header-only libraries.
#
# Usage: windows-deps.sh i686|x86_64
set -euo pipefail

arch=$1
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build/deps
prefix=$deps/$arch
boost=$deps/boost

# Unpacks the source package that the installed Boost headers came from. The deb-src list is a
# private copy of the machine's own sources, so nothing outside build/ changes.
fetch_boost() {
  local apt=$deps/apt headers package
  headers=$(dpkg-query --search /usr/include/boost/version.hpp | cut -d: -f1)
  package=$(dpkg-query --show --showformat='${source:Package}' "$headers")

  rm -rf "$apt"
  mkdir -p "$apt"/{sources,lists/partial,cache,unpacked}
  shopt -s nullglob
  for list in /etc/apt/sources.lis[t] /etc/apt/sources.list.d/*.{list,sources}; do
    sed -E 's/^deb /deb-src /; s/^Types:.*/Types: deb-src/' "$list" >"$apt/sources/${list##*/}"
  done
  local options=(-qq -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=$(id -un)")
  # Third-party sources often carry no source packages; the download fails if one that matters did.
  apt-get "${options[@]}" update 2>/dev/null || true
  (cd "$apt" && apt-get "${options[@]}" source --download-only "$package")

  tar -xf "$apt"/*.orig.tar.* -C "$apt/unpacked" --strip-components=1 --wildcards \
    '*/libs/filesystem/src' '*/libs/regex/src'
  mv "$apt/unpacked" "$boost"
  rm -rf "$apt"
}

[[ $prefix/complete -nt $root/cmake/windows-deps/CMakeLists.txt ]] && exit 0
[[ -d $boost ]] || fetch_boost

rm -rf "$prefix" "$prefix-build"
mkdir -p "$prefix/include"
# One link per library: /usr/include itself would put the Linux C library before MinGW's.
ln -s /usr/include/{boost,rapidjson,nlohmann} "$prefix/include"

cmake -G Ninja -S "$root/cmake/windows-deps" -B "$prefix-build" \
  --toolchain "$root/cmake/mingw-$arch.cmake" --install-prefix "$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DBOOST_SOURCES="$boost"
cmake --build "$prefix-build"
cmake --install "$prefix-build" >/dev/null
rm -rf "$prefix-build"
touch "$prefix/complete"
