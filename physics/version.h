#pragma once
/// @file
/// The library's version, for code that must know it when it is compiled.
/// CMake takes the project's version from here.

#define KINETRA_VERSION_MAJOR 0  ///< changes that break code written for an older version
#define KINETRA_VERSION_MINOR 2  ///< additions
#define KINETRA_VERSION_PATCH 0  ///< fixes
