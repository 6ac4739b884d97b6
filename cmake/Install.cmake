# What `cmake --install` gives a host: the library, its header, and a package for
# `find_package(PexaVelmora)` with the target PexaVelmora::PexaVelmora.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/PexaVelmora)

install(TARGETS PexaVelmora EXPORT PexaVelmora INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/pexavelmora.h TYPE INCLUDE)
install(EXPORT PexaVelmora
  NAMESPACE PexaVelmora:: FILE PexaVelmoraConfig.cmake DESTINATION ${package_dir})

write_basic_package_version_file(PexaVelmoraConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PexaVelmoraConfigVersion.cmake DESTINATION ${package_dir})
