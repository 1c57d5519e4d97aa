/*
 * Sets up collision events once: a hook id of 0 or above means done.
 */
#include "physics/kinetra.h"

#include "physics/colevent.h"
#include "platform/hooks.h"

void KinetraInit() {
    if (TColEvent::colHookId >= 0) return;
    TColEvent::colHookId = platform::AllocHookId();
    TColEvent::Flush();
    TColEvent::postMode = TColEvent::MODE_UPDATE;
}
