#pragma once
// What a program does with a zone it loaded, for the zone fuzzer and for
// the test that replays its finds: copies it, moves, turns and scales the
// copy and edits a vertex (each rebuilds the tree), steps the world a
// second's worth with masses dropped on both, draws both on the display,
// and saves and loads the copy. After each use, check(what) is called with
// the use's name, for the caller to look at the zone, its copy and the
// masses (see loaded_checks.h). Returns whether the saved copy loads just
// when its numbers are such as a loader takes (ZoneLoadable).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/loaded_checks.h"
#include "physics/colevent.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

template <class Check>
bool UseLoadedZone(TZone& zone, const std::string& scratchPath, Check&& check) {
    std::shared_ptr<TZone> copy = zone.Copy();
    TPhysics::zoneList->Append(copy);
    auto checkBoth = [&](const char* what) {
        check(zone, what);
        check(*copy, what);
    };
    copy->Position(300, 200);
    copy->Move(3, -2);
    copy->Rotate(30);
    checkBoth("Rotate");
    copy->Turn(-12.5f);
    copy->SetScale(1.5f, 0.75f);
    checkBoth("SetScale");
    copy->VertPosition(0, copy->VertGetX(0) + 1, copy->VertGetY(0) - 1);
    copy->VertInsert(1, copy->VertGetX(0) + 5, copy->VertGetY(0));
    copy->VertRemoveLast();
    checkBoth("vertex edits");

    std::vector<std::shared_ptr<TMass>> masses;
    for (const TZone* z : {static_cast<const TZone*>(&zone), static_cast<const TZone*>(copy.get())}) {
        const size_t n = z->area.size() / 2;
        for (size_t i = 0; i < n && i < 3; ++i) {
            auto m = TMass::Create(z->area[2 * i] + z->offsetX, z->area[2 * i + 1] + z->offsetY - 8, 1, 5, 0.5f, 2);
            m->AddRef();
            masses.push_back(m);
        }
    }
    for (int step = 0; step < 60; ++step) TPhysics::Update();
    checkBoth("steps");

    zone.Draw();
    zone.DrawQuadTree(1);
    copy->Draw();
    copy->DrawQuadTree(0);
    checkBoth("drawing");

    copy->Save(scratchPath, 0, 1);
    std::shared_ptr<TZone> again = TZone::Load(scratchPath);
    std::remove(scratchPath.c_str());
    if (again) {
        check(*again, "saving and loading");
        again->Free();
    }
    const bool asItShould = (again != nullptr) == ZoneLoadable(*copy);
    for (auto& m : masses) m->SubRef();
    copy->Free();
    TColEvent::Flush();
    return asItShould;
}
