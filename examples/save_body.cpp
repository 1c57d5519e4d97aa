// Saving a body: builds a small soft triangle, saves it as a body file, loads
// the file again and compares the two.
//   example_save_body FOLDER     (the file is written there)
#include <cstdio>
#include <string>

#include "physics/advbody.h"
#include "physics/kinetra.h"
#include "physics/world.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: %s folder\n", argv[0]);
        return 2;
    }
    KinetraInit();
    TPhysics::Create(800, 600, 0.1f, 0, 4);

    auto triangle = std::make_shared<TAdvBody>();
    triangle->SetName("Triangle");
    // Positions are kept as given: a body file stores where the masses are.
    int top = triangle->MassAdd(0, -20, 1, 6, 0.5f, 3);
    int left = triangle->MassAdd(-20, 15, 2, 6, 0.5f, 3);
    int right = triangle->MassAdd(20, 15, 2, 6, 0.5f, 3);
    triangle->MassSetName(top, "top");
    triangle->ConAdd(top, left, -1, 1);     // rigid sides...
    triangle->ConAdd(top, right, -1, 1);
    triangle->ConAdd(left, right, -1, 0.3f);  // ...and a soft base
    triangle->ConSetName(2, "base");

    // ".knb" is added to a path without an extension. With backup = 1 a file
    // at the path as given would first be copied to path + ".bak" (here:
    // triangle.bak, and a file "triangle" would then be removed; pass
    // "triangle.knb" to keep triangle.knb.bak). embedImages = 1 would put the
    // images (this body has none) inside the file. Save answers -1 when the
    // file is not written and in place: no folder, a full disk, ...
    const std::string path = std::string(argv[1]) + "/triangle";
    if (triangle->Save(path, 0, 1) != 0) {
        std::printf("cannot save %s.knb\n", path.c_str());
        return 1;
    }

    auto loaded = TAdvBody::Load(path + ".knb", 0);
    if (!loaded) {
        std::printf("cannot load %s.knb\n", path.c_str());
        return 1;
    }
    std::printf("loaded \"%s\": %d masses, %d constraints\n", loaded->GetName().c_str(), loaded->MassMaxIndex() + 1,
                loaded->ConMaxIndex() + 1);
    std::printf("mass 0 \"%s\" at (%.1f, %.1f), weight %.1f\n", loaded->MassGetName(0).c_str(), loaded->MassGetX(0),
                loaded->MassGetY(0), loaded->MassGetMass(0));
    std::printf("constraint 2 \"%s\" joins masses %d and %d, rest length %.1f, stiffness %.1f\n",
                loaded->ConGetName(2).c_str(), loaded->ConGetMass1(2), loaded->ConGetMass2(2),
                loaded->ConGetRestLength(2), loaded->ConGetStiffness(2));
    // A positive group is kept as it is; negative ones would be made fresh.
    std::printf("group kept: %s\n", loaded->MassGetColGroup(1) == 3 ? "yes" : "no");
    TPhysics::Free();
}
