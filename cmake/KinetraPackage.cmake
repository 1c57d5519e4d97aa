# `cmake --build BUILD --target package` makes the Debian package
# libkinetra-dev_<version>_<arch>.deb from the install component `dev`: the
# static libraries kinetra and kinetra_platform, the public headers, the
# CMake package files, the guide with its examples, and the copyright file.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libkinetra-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "kinetra")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D soft-body physics library (static library and headers)")
set(CPACK_PACKAGE_DESCRIPTION "kinetra steps point masses by position-based integration, \
with distance constraints, mass and zone collision, collision events, compound bodies \
with image rigs, and zone and body files. Use it from CMake with find_package(kinetra).")
# The package installs under /usr, libraries and CMake files in the
# multiarch folder (cmake/KinetraInstall.cmake).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)

# One package from one component: the game, its tools and the tests install
# nothing, and whatever they may install one day stays out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL dev)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME libkinetra-dev)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kinetra developers <kinetra@localhost>")
# kinetraConfig.cmake finds these through pkg-config and CMake, and the static
# libraries link against them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-dev, libsdl2-ttf-dev, libfontconfig-dev, libpng-dev, zlib1g-dev, pkg-config")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake, g++")
include(CPack)
