# What the two MinGW-w64 toolchain files share.
set(CMAKE_SYSTEM_NAME Windows)

set(velmora_triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${velmora_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${velmora_triple}-g++-posix)

cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH velmora_root)
list(APPEND CMAKE_FIND_ROOT_PATH
  ${velmora_root}/build/deps/${CMAKE_SYSTEM_PROCESSOR} /usr/${velmora_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine, each architecture in a prefix of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${velmora_root}/scripts/wine.sh ${velmora_wine_architecture})
