if(WIN32)
  set(Boost_USE_STATIC_LIBS ON)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()

find_package(Threads REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem regex)
find_package(ZLIB REQUIRED)

# Makes the target `name` for a library that is only headers.
function(velmora_find_headers name header)
  find_path(${name}_INCLUDE_DIR ${header} REQUIRED)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} INTERFACE ${${name}_INCLUDE_DIR})
endfunction()

velmora_find_headers(RapidJSON rapidjson/document.h)
velmora_find_headers(nlohmann_json nlohmann/json.hpp)

if(NOT WIN32)
  find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
  find_package(CURL 7.87 REQUIRED)
endif()
