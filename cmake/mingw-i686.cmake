set(CMAKE_SYSTEM_PROCESSOR i686)
set(velmora_wine_architecture win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
