// Judges a screenshot of the samples program's window taken under a
// virtual X server: the panels and a scene with its masses must show.
//   samples_shot_check SHOT.png

#include <cstdio>
#include <set>

#include "platform/image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: samples_shot_check SHOT.png\n");
        return 2;
    }
    auto shot = platform::LoadImage(argv[1], 0);
    if (!shot) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::set<uint32_t> colours;
    long massPixels = 0, backgroundPixels = 0;
    for (int y = 0; y < shot->height; ++y)
        for (int x = 0; x < shot->width; ++x) {
            const uint32_t p = shot->GetPixel(x, y) & 0xFFFFFF;
            if (colours.size() < 4096) colours.insert(p);
            if (p == 0xBEC8DC) ++massPixels;        // a mass, (190, 200, 220)
            if (p == 0x1C2028) ++backgroundPixels;  // the samples' clear colour
        }
    std::printf("%zu colours, %ld mass pixels, %ld background pixels\n", colours.size(), massPixels, backgroundPixels);
    if (backgroundPixels < 100000) {
        std::fprintf(stderr, "the samples' window does not show\n");
        return 1;
    }
    if (massPixels < 200) {
        std::fprintf(stderr, "no scene's masses show\n");
        return 1;
    }
    if (colours.size() < 16) {
        std::fprintf(stderr, "too few colours for panels over a scene\n");
        return 1;
    }
    return 0;
}
