# `cmake --install` puts the library, its public headers and a package
# configuration in place, so that another project can use
#   find_package(kinetra) and target_link_libraries(app kinetra::kinetra).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KINETRA_INSTALL_INCLUDE ${CMAKE_INSTALL_INCLUDEDIR}/kinetra)
set(KINETRA_INSTALL_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/kinetra)

foreach(target kinetra kinetra_platform)
  target_include_directories(${target} PUBLIC $<INSTALL_INTERFACE:${KINETRA_INSTALL_INCLUDE}>)
endforeach()

install(TARGETS kinetra kinetra_platform EXPORT kinetraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/physics/ DESTINATION ${KINETRA_INSTALL_INCLUDE}/physics
        FILES_MATCHING PATTERN "*.h")
# The platform's public interface; its SDL and libpng internals stay inside.
install(FILES
  platform/display.h platform/draw.h platform/filesys.h platform/hooks.h platform/image.h
  platform/input.h platform/mathx.h platform/object.h platform/safe_file.h platform/stream.h
  platform/triangulate.h
  DESTINATION ${KINETRA_INSTALL_INCLUDE}/platform)
install(EXPORT kinetraTargets NAMESPACE kinetra:: DESTINATION ${KINETRA_INSTALL_CMAKE})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kinetraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kinetraConfig.cmake INSTALL_DESTINATION ${KINETRA_INSTALL_CMAKE})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kinetraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kinetraConfig.cmake ${PROJECT_BINARY_DIR}/kinetraConfigVersion.cmake
        DESTINATION ${KINETRA_INSTALL_CMAKE})
