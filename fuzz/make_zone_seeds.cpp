// Writes the fuzzer's seed corpus into the folder given: small zone files of
// every style, with and without a tree, with an embedded and with a
// companion image; and larger ones, so that the fuzzer starts from long
// outlines, deep trees and a real picture (the PNG named by the second
// argument, embedded).
//   make_zone_seeds folder picture.png

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "physics/kinetra.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s folder picture.png\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);

    auto line = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0.5f, 1, 1);
    line->Save(dir + "/line.knz", 0, 0);

    auto loop = TZone::Create({0, 0, 60, 10, 50, 70, -10, 40}, TZone::LOOP, 0.2f, -1, 3);
    loop->Rotate(30);
    loop->Position(100, 50);
    loop->Save(dir + "/loop.knz", 0, 0);

    auto fill = TZone::Create({0, 0, 100, 0, 100, 100, 50, 60, 0, 100}, TZone::FILL, 0.8f, 4, 4);
    ImagePtr img = platform::CreateImage(2, 2, IMAGE_MASKED);
    img->SetPixel(0, 0, 0xFFFF0000);
    img->SetPixel(1, 1, 0xFF00FF00);
    img->handle_x = 1;
    fill->ImageSet(img);
    fill->Save(dir + "/fill_embedded.knz", 0, 1);

    std::vector<float> ground;
    for (int i = 0; i < 20; ++i) {
        ground.push_back(static_cast<float>(i) * 10.0f);
        ground.push_back(static_cast<float>((i * 7) % 5) * 4.0f);
    }
    ground.insert(ground.end(), {190, 100, 0, 100});
    auto hole = TZone::Create(ground, TZone::HOLE, 0.5f, 0, 5);
    hole->ImageSet(img);
    hole->Save(dir + "/hole_companion.knz", 0, 0);
    std::remove((dir + "/hole_companion_img.png").c_str());  // only the zone file is input

    auto odd = TZone::Create({0, 0, 10, 10, 20, 0}, 7, 0, 2, 4);
    odd->Save(dir + "/no_tree.knz", 0, 0);

    // A wobbly ring of 1500 vertices with the picture, and a zigzag of long
    // edges, both deep.
    std::vector<float> ring;
    for (int i = 0; i < 1500; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 1500.0f;
        const float r = 400.0f + static_cast<float>((i * 37) % 11);
        ring.push_back(r * std::cos(a));
        ring.push_back(r * std::sin(a));
    }
    auto big = TZone::Create(ring, TZone::FILL, 0.5f, 3, 8);
    ImagePtr picture = platform::LoadImage(argv[2], IMAGE_MASKED);
    if (!picture) {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 1;
    }
    big->ImageSet(picture);
    big->Save(dir + "/long_ring_picture.knz", 0, 1);
    std::vector<float> zigzag;
    for (int i = 0; i < 100; ++i) {
        zigzag.push_back(static_cast<float>(i) * 10.0f);
        zigzag.push_back(i % 2 ? 600.0f : 0.0f);
    }
    TZone::Create(zigzag, TZone::LOOP, 0.5f, 1, 7)->Save(dir + "/zigzag_deep.knz", 0, 0);
    TPhysics::Free();
    return 0;
}
