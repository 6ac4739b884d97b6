if(WIN32)
  set(VELMORA_PLATFORM win)
else()
  set(VELMORA_PLATFORM posix)
endif()

# velmora_sources(<target> <source>... [PLATFORM <source>...])
#
# Adds sources of the current folder. A PLATFORM source exists once in win/ and once in posix/.
function(velmora_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" PLATFORM)
  list(TRANSFORM arg_PLATFORM PREPEND ${VELMORA_PLATFORM}/)
  target_sources(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} ${arg_PLATFORM})
endfunction()
