#pragma once
// The game's level file, found from the working directory or the source tree.

#include <cstdio>
#include <string>

namespace bench {

inline std::string LevelPath() {
    for (const char* path : {"media/level.knz", KINETRA_SOURCE_DIR "/media/level.knz"})
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
            return path;
        }
    return "media/level.knz";
}

}  // namespace bench
