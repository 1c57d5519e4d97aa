# `cmake --build BUILD --target package` makes two Debian packages, one per
# install component, as Debian does for a library with a part that needs
# more than the rest:
#   libkinetra-dev_<version>_<arch>.deb      the physics (component `dev`): the
#     static library kinetra, its headers, the CMake package files, the guide
#     with its examples; it needs only libpng and zlib
#   libkinetra-sdl-dev_<version>_<arch>.deb  kinetra_sdl (component `sdl`):
#     windows, text and the real input devices through SDL2, SDL2_ttf and
#     fontconfig
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME libkinetra-dev)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "kinetra")
# The package installs under /usr, libraries and CMake files in the
# multiarch folder (cmake/KinetraInstall.cmake).
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)

# One package per component: the game, its tools and the tests install
# nothing, and whatever they may install one day stays out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL dev sdl)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "kinetra developers <kinetra@localhost>")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cmake, g++")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libkinetra-dev)
set(CPACK_COMPONENT_DEV_DESCRIPTION "2D soft-body physics library (static library and headers)
kinetra steps point masses by position-based integration, with distance
constraints, mass and zone collision, collision events, compound bodies with
image rigs, and zone and body files, and draws into a memory display. Use it
from CMake with find_package(kinetra). Windows, text and input devices are in
libkinetra-sdl-dev.")
# What the static library links against.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libpng-dev, zlib1g-dev")

set(CPACK_DEBIAN_SDL_PACKAGE_NAME libkinetra-sdl-dev)
set(CPACK_COMPONENT_SDL_DESCRIPTION "2D soft-body physics library: windows, text and input through SDL
kinetra_sdl opens windows and full-screen displays for kinetra's drawing
layer, draws text in DejaVu Sans Mono and reads the keyboard, pointer and
joysticks, through SDL2, SDL2_ttf and fontconfig.")
# kinetraConfig.cmake finds these through pkg-config, and the static
# library links against them.
set(CPACK_DEBIAN_SDL_PACKAGE_DEPENDS
  "libkinetra-dev (= ${PROJECT_VERSION}), libsdl2-dev, libsdl2-ttf-dev, libfontconfig-dev, pkg-config")
include(CPack)
