# `cmake --install` puts the libraries, their public headers and a package
# configuration in place, so that another project can use
#   find_package(kinetra)
#   target_link_libraries(app kinetra::kinetra)                       # physics alone
#   target_link_libraries(app kinetra::kinetra kinetra::kinetra_sdl)  # with windows, text, devices
# What kinetra needs is the install component `dev`, which the Debian package
# libkinetra-dev holds; kinetra_sdl and its headers are the component `sdl`,
# the package libkinetra-sdl-dev (cmake/KinetraPackage.cmake).
#
# Debian keeps libraries in the multiarch folder lib/<triplet>
# (lib/x86_64-linux-gnu and the like). GNUInstallDirs picks it only for the
# prefix /usr, so it is asked for here whatever the prefix: the package
# (which installs under /usr) and `cmake --install BUILD --prefix DIR` get the
# same layout, and find_package looks there in either.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
include(${CMAKE_CURRENT_LIST_DIR}/KinetraHeaders.cmake)

set(KINETRA_INSTALL_INCLUDE ${CMAKE_INSTALL_INCLUDEDIR}/kinetra)
set(KINETRA_INSTALL_CMAKE ${CMAKE_INSTALL_LIBDIR}/cmake/kinetra)
set(KINETRA_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkinetra-dev)
set(KINETRA_SDL_INSTALL_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/libkinetra-sdl-dev)

foreach(target kinetra kinetra_sdl)
  target_include_directories(${target} PUBLIC $<INSTALL_INTERFACE:${KINETRA_INSTALL_INCLUDE}>)
endforeach()

install(TARGETS kinetra EXPORT kinetraTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(TARGETS kinetra_sdl EXPORT kinetraSdlTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT sdl)
# The public headers and the internal ones they include, each in its folder.
kinetra_public_headers(KINETRA_PUBLIC_HEADERS)
foreach(set dev sdl)
  if(set STREQUAL dev)
    set(headers ${KINETRA_PUBLIC_HEADERS})
  else()
    set(headers ${KINETRA_SDL_PUBLIC_HEADERS})
  endif()
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${KINETRA_INSTALL_INCLUDE}/${folder} COMPONENT ${set})
  endforeach()
endforeach()
install(EXPORT kinetraTargets NAMESPACE kinetra:: DESTINATION ${KINETRA_INSTALL_CMAKE} COMPONENT dev)
install(EXPORT kinetraSdlTargets NAMESPACE kinetra:: DESTINATION ${KINETRA_INSTALL_CMAKE} COMPONENT sdl)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kinetraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kinetraConfig.cmake INSTALL_DESTINATION ${KINETRA_INSTALL_CMAKE})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kinetraConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kinetraConfig.cmake ${PROJECT_BINARY_DIR}/kinetraConfigVersion.cmake
        DESTINATION ${KINETRA_INSTALL_CMAKE} COMPONENT dev)

# The guide and the example programs it quotes.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${KINETRA_INSTALL_DOC}
        COMPONENT dev FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${KINETRA_INSTALL_DOC} COMPONENT dev)
# The licence, in Debian's machine-readable copyright format, in each package.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${KINETRA_INSTALL_DOC} COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${KINETRA_SDL_INSTALL_DOC} COMPONENT sdl)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${KINETRA_INSTALL_DOC}/examples
        COMPONENT dev FILES_MATCHING PATTERN "*.cpp")

include(${CMAKE_CURRENT_LIST_DIR}/KinetraPackage.cmake)
