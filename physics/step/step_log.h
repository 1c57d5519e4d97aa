#pragma once
// While nothing outside the library can look at the event queue, a step
// keeps its contacts in a log rather than in the queue, and hands them over
// in one go: when its iterations end, or just before outside code runs (a
// zone response of the caller's), which may read the queue. The queue ends
// up as if every contact had been emitted at once, in the same order with
// the same numbers. A step logs when no hook is registered on the event id
// (a hook sees each event as it is emitted) and no event has been posted
// since the flush (the log knows only its own pairs).

#include <cstdint>
#include <vector>

#include "physics/step/contact_log.h"

class TObject;
class TPhysics;

namespace kinetra {

class StepLog {
public:
    // While a step logs its contacts.
    static inline bool active = false;

    // Starts logging if the step may: numbers the masses whose contacts it
    // may log, the snapshot's first in turn order, then (grid on) every
    // other mass filed in the grid. False when it does not log.
    // `threads`: those the step's contacts may be queued on when handed over.
    static bool Begin(TPhysics& world, const std::vector<int32_t>& snapshot, int threads = 1);
    // Hands the records to the queue and stops logging; nothing when not logging.
    static void Publish();
    // Forgets every record, to log the step's iterations again from the start.
    static void Restart();
    // The log itself, for a split step.
    static ContactLog& Log();
    // The masses numbered by Begin.
    static int32_t Points();

    // The side of a split step whose contacts this thread logs.
    static inline thread_local int side = 0;

    // TColEvent::EmitContact while logging: logs the contact of the mass in
    // `slot` with `other` (of slot otherSlot for a mass, else -1). False when
    // the log cannot take it (a mass it did not number, which only outside
    // code could bring in): then it has handed its records to the queue and
    // stopped, and the caller queues the contact.
    static bool Take(int32_t slot, int id, TObject& other, int32_t otherSlot, float x, float y, float force);
};

}  // namespace kinetra
