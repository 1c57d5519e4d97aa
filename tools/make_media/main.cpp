// make_media FOLDER: writes every file Dustrunner reads into FOLDER
// (normally media/). The output is the same on every run.

#include <cstdio>
#include <string>

#include "physics/kinetra.h"
#include "tools/make_media/media.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_media FOLDER\n");
        return 2;
    }
    KinetraInit();
    std::string error;
    if (!media::MakeMedia(argv[1], error)) {
        std::fprintf(stderr, "make_media: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
