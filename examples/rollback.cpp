// Rollback: a crate falls onto a floor; the program saves the world at step
// 100, runs on to step 200, puts the world back and runs the same 100 steps
// again. The state hash at step 200 is the same both times, to the bit, and
// the crate's handle sees the saved position right after the restore.
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

int main() {
    KinetraInit();
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    auto floor = TZone::Create({0, 500, 800, 520, 800, 600, 0, 600}, TZone::FILL, 0.5f, 1, 4);
    // A crate: four corners joined rigidly, sharing one fresh group.
    std::shared_ptr<TMass> corner[4];
    const float x[4] = {380, 420, 420, 380}, y[4] = {100, 100, 140, 140};
    for (int k = 0; k < 4; ++k)
        corner[k] = TMass::Create(x[k], y[k], 1, 5, 0.5f, k == 0 ? -1 : corner[0]->GetColGroup());
    auto crate = std::make_shared<TBody>();
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) TConstraint::Create(corner[a], corner[b], -1, 1)->Assign(crate);

    for (int step = 1; step <= 100; ++step) TPhysics::Update();
    const std::shared_ptr<TWorldState> saved = TPhysics::SaveState();
    const float savedY = corner[0]->GetY();
    std::printf("saved at step 100: corner at y %.2f, %zu bytes\n", savedY, saved->Bytes());

    for (int step = 101; step <= 200; ++step) TPhysics::Update();
    const uint64_t first = TPhysics::StateHash();
    std::printf("step 200: hash %016" PRIx64 "\n", first);

    TPhysics::RestoreState(saved);
    std::printf("restored: corner at y %.2f, as saved: %s\n", corner[0]->GetY(),
                corner[0]->GetY() == savedY ? "yes" : "no");
    for (int step = 101; step <= 200; ++step) TPhysics::Update();
    const uint64_t again = TPhysics::StateHash();
    std::printf("step 200 again: hash %016" PRIx64 ", the same: %s\n", again, again == first ? "yes" : "no");

    TPhysics::Free();
    return 0;
}
