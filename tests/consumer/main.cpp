// The physics alone: drops a stick of two masses onto the floor, checks that
// it comes to rest there, and saves and loads it as a body file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "physics/advbody.h"
#include "physics/api.h"
#include "physics/kinetra.h"

int main() {
    KinetraInit();
    WorldCreate(800, 600, 0.1f, 0, 4);
    auto stick = AdvBodyCreate();
    AdvBodyMassAdd(stick, 380, 100, 1, 10, 0.5f, 1);
    AdvBodyMassAdd(stick, 420, 100, 1, 10, 0.5f, 1);
    AdvBodyConAddAll(stick);
    AdvBodyActivate(stick);  // puts both masses in the world
    for (int step = 0; step < 600; ++step) WorldUpdate();
    const float y = AdvBodyGetY(stick);
    std::printf("mass at rest at y %.2f\n", y);

    char folder[] = "/tmp/kinetra-consumer-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string path = std::string(folder) + "/stick";
    const bool saved = AdvBodySave(stick, path) == 0;
    auto loaded = AdvBodyLoad(path + ".knb", 0);
    const bool same = loaded && AdvBodyMassGetY(loaded, 1) == AdvBodyMassGetY(stick, 1);
    std::printf("saved: %s, loaded the same: %s\n", saved ? "yes" : "no", same ? "yes" : "no");
    std::remove((path + ".knb").c_str());
    std::remove(folder);
    WorldFree();
    return y > 589 && y < 591 && saved && same ? 0 : 1;
}
