#pragma once
// What a game does with a body it loaded, for the body fuzzer and for the
// test that replays its finds: a copy is activated, compacted, placed and
// turned, the body spun, turned and moved, the world stepped a second's
// worth, both collided and drawn on the display. Returns the copy, still
// active.

#include <memory>

#include "physics/advbody.h"
#include "physics/world.h"

inline std::shared_ptr<TAdvBody> UseLoadedBody(TAdvBody& body) {
    std::shared_ptr<TAdvBody> copy = body.Copy();
    copy->Activate();
    copy->CleanIndex();
    copy->Position(500, 500);
    copy->Rotate(30);
    body.Spin(5);
    body.Turn(-5);
    body.Move(1, 0);
    for (int step = 0; step < 60; ++step) TPhysics::Update();
    body.CollideBounds();
    body.CollideAdvBody(copy);
    body.Draw();
    copy->Draw();
    return copy;
}
