// Collision events: two balls fall onto a floor zone, one onto the other.
// A hook sees every contact as the step finds it and drops the contacts
// between the balls; after each step the program reads what is left in the
// queue.
#include <cstdio>
#include <memory>

#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/hooks.h"

// The hook's context: any object. This one counts what the hook saw.
struct Seen : TObject {
    int ballOnBall = 0;
};

// Runs inside the step, once per contact. Returning the event passes it on
// to the queue; returning none drops it.
ObjectPtr DropBallOnBall(int, const ObjectPtr& data, const ObjectPtr& context) {
    auto event = std::static_pointer_cast<TColEvent>(data);
    if (event->GetID() != TColEvent::MASS_MASS) return data;
    std::static_pointer_cast<Seen>(context)->ballOnBall++;
    return nullptr;
}

int main() {
    KinetraInit();
    TPhysics::Create(800, 600, 0.1f, 0, 4);
    // A solid floor block from y 500 down, in collision group 1.
    auto floor = TZone::Create({0, 500, 800, 500, 800, 600, 0, 600}, TZone::FILL, 0.5f, 1, 4);
    // Each ball takes a fresh group (-1), so they collide with each other too.
    auto low = TMass::Create(400, 300, 1, 10, 0.5f, -1);
    auto high = TMass::Create(402, 100, 1, 10, 0.5f, -1);
    low->AddRef();  // a lone mass joins the world through its activation counter
    high->AddRef();

    auto seen = std::make_shared<Seen>();
    platform::AddHook(TColEvent::colHookId, DropBallOnBall, seen);

    bool lowLanded = false;
    for (int step = 1; step <= 300; ++step) {
        TPhysics::Update();
        // The queue holds this step's contacts, one event per pair of objects.
        while (auto event = TColEvent::Poll()) {
            if (event->GetZone() == floor && event->GetMass1() == low && !lowLanded) {
                lowLanded = true;
                std::printf("step %d: the low ball lands at x %.1f, depth %.2f\n", step, event->GetX(),
                            event->GetForce());
            }
        }
        // Seek finds the event of one pair, polled or not.
        if (step % 100 == 0)
            std::printf("step %d: on the floor: low ball %s, high ball %s\n", step,
                        TColEvent::Seek(low, floor) ? "yes" : "no", TColEvent::Seek(high, floor) ? "yes" : "no");
    }
    std::printf("ball-on-ball contacts dropped by the hook: %s\n", seen->ballOnBall > 0 ? "some" : "none");

    platform::RemoveHook(TColEvent::colHookId, DropBallOnBall, seen);
    low->SubRef();
    high->SubRef();
    TPhysics::Free();
}
