// Writes the fuzzer's seed corpus into the folder given: small zone files of
// every style, with and without a tree, with an embedded and with a
// companion image.

#include <cstdio>
#include <string>

#include "physics/kinetra.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/image.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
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
    TPhysics::Free();
    return 0;
}
