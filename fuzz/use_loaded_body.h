#pragma once
// What a game does with a body it loaded, for the body fuzzer and for the
// test that replays its finds: a copy is activated, compacted, placed and
// turned, the body spun, turned and moved, the world stepped a second's
// worth, both collided and drawn on the display. After each use check(what)
// is called with the use's name, for the caller to look at the masses (see
// loaded_checks.h). Returns the copy, still active.

#include <memory>

#include "physics/advbody.h"
#include "physics/world.h"

template <class Check>
std::shared_ptr<TAdvBody> UseLoadedBody(TAdvBody& body, Check&& check) {
    check("loading");
    std::shared_ptr<TAdvBody> copy = body.Copy();
    copy->Activate();
    copy->CleanIndex();
    copy->Position(500, 500);
    copy->Rotate(30);
    check("copying and placing");
    body.Spin(5);
    body.Turn(-5);
    body.Move(1, 0);
    check("turning and moving");
    for (int step = 0; step < 60; ++step) TPhysics::Update();
    check("steps");
    body.CollideBounds();
    body.CollideAdvBody(copy);
    check("collisions");
    body.Draw();
    copy->Draw();
    check("drawing");
    return copy;
}
