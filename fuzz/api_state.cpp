#include "fuzz/api_state.h"

#include <bit>
#include <cstdio>

namespace apifuzz {
namespace {

struct Writer {
    const Session& s;
    std::vector<std::string> lines;
    std::string line;

    void Bits(float f) {
        char text[12];
        std::snprintf(text, sizeof text, " %08x", std::bit_cast<uint32_t>(f));
        line += text;
    }
    void Int(long long v) { line += " " + std::to_string(v); }
    void Text(const std::string& t) { line += " " + t; }
    void End() {
        lines.push_back(std::move(line));
        line.clear();
    }

    // Any object by the name of its kind's registry.
    std::string Name(const TObject* o) const {
        if (!o) return "-";
        if (o == s.custom.get()) return "custom";
        for (const std::string& name : {s.massNames.Name(o), s.zoneNames.Name(o), s.worldNames.Name(o),
                                        s.conNames.Name(o), s.eventNames.Name(o)})
            if (name != "?") return name;
        return "?";
    }
};

void World(Writer& w) {
    const auto& world = TPhysics::currentWorld;
    w.line = "world " + w.Name(world.get());
    if (world) {
        for (float f : {world->boundsMinX, world->boundsMinY, world->boundsMaxX, world->boundsMaxY, world->friction,
                        world->gravityX, world->gravityY, world->ratiox, world->ratioy})
            w.Bits(f);
        w.Int(world->i);
        w.Int(world->gridon);
        w.Int(world->gridsize);
    }
    w.End();
    w.line = "masses";
    if (TPhysics::massList)
        for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m)) w.Text(w.Name(m));
    w.End();
    w.line = "constraints";
    if (TPhysics::constraintList)
        for (TConstraint* c = TPhysics::constraintList->First(); c; c = TConstraintList::Next(*c))
            w.Text(w.s.conNames.Name(c));
    w.End();
    w.line = "zones";
    if (TPhysics::zoneList)
        for (TZone* z = TPhysics::zoneList->First(); z; z = TZoneList::Next(*z)) w.Text(w.Name(z));
    w.End();
}

// One line per object the registry ever saw, by its index: its fields, as
// `write` puts them, or "gone".
template <class T, class Write>
void Registered(Writer& w, const Registry<T>& registry, const char* prefix, Write write) {
    const auto& items = registry.Items();
    for (size_t k = 0; k < items.size(); ++k) {
        w.line = prefix + std::to_string(k);
        if (auto object = items[k].lock()) write(*object);
        else w.Text("gone");
        w.End();
    }
}

// The cells of the current world and of the worlds the program holds.
void Cells(Writer& w) {
    std::vector<std::shared_ptr<TPhysics>> worlds = {TPhysics::currentWorld, w.s.worlds[0], w.s.worlds[1]};
    for (const auto& world : worlds) {
        if (!world) continue;
        for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
            for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
                if (world->shiftgrid[gx][gy].IsEmpty()) continue;
                w.line = "cell " + w.Name(world.get()) + " " + std::to_string(gx) + "," + std::to_string(gy) + ":";
                for (TMass& m : world->shiftgrid[gx][gy]) w.Text(w.Name(&m));
                w.End();
            }
    }
}

void Masses(Writer& w) {
    Registered(w, w.s.massNames, "m", [&w](const TMass& m) {
        for (float f : {m.posX, m.posY, m.oldPosX, m.oldPosY, m.mass, m.radius, m.colGroup, m.friction}) w.Bits(f);
        w.Int(m.frozen);
        w.Int(m.refCounter);
        w.Int(m.index);
        w.Int(m.gridx);
        w.Int(m.gridy);
        w.Text(m.gridlink ? "filed" : "unfiled");
        w.Text(TPhysics::massList && TPhysics::massList->Contains(m) ? "listed" : "unlisted");
        w.Text(m.name);
    });
}

void Constraints(Writer& w) {
    Registered(w, w.s.conNames, "c", [&w](const TConstraint& c) {
        w.Text(w.Name(c.m[0].get()));
        w.Text(w.Name(c.m[1].get()));
        w.Bits(c.restLength);
        w.Bits(c.stiffness);
        w.Int(c.refCounter);
        w.Int(c.index);
        w.Text(c.name);
    });
}

void Zones(Writer& w) {
    Registered(w, w.s.zoneNames, "z", [&w](const TZone& z) {
        w.Int(z.style);
        for (float f : {z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY}) w.Bits(f);
        w.Int(z.colGroup);
        w.Int(z.qtLevel);
        w.Text(z.ColResponse == TZone::ColDefault ? "default" : "own");
        w.Text("orig");
        for (float f : z.origArea) w.Bits(f);
        w.Text("area");
        for (float f : z.area) w.Bits(f);
    });
}

void Bodies(Writer& w) {
    Registered(w, w.s.bodyNames, "b", [&w](const TBody& b) {
        for (const auto& c : b.conList) w.Text(w.s.conNames.Name(c.get()));
    });
    Registered(w, w.s.advNames, "a", [&w](const TAdvBody& a) {
        for (int k = 0; k <= a.MassMaxIndex(); ++k) w.Text(w.Name(a.MassGet(k).get()));
        w.Text("|");
        for (int k = 0; k <= a.ConMaxIndex(); ++k) w.Text(w.s.conNames.Name(a.ConGet(k).get()));
        w.Text("|");
        for (const auto& c : a.conList) w.Text(w.s.conNames.Name(c.get()));
        w.Int(a.ImageMaxIndex());
        w.Int(a.RigMaxIndex());
    });
}

void Event(Writer& w, const char* what, const std::shared_ptr<TColEvent>& ev) {
    w.line = what;
    if (ev) {
        w.Int(ev->id);
        w.Text(w.Name(ev->obj1.get()));
        w.Text(w.Name(ev->obj2.get()));
        w.Bits(ev->x);
        w.Bits(ev->y);
        w.Bits(ev->force);
    }
    w.End();
}

}  // namespace

std::vector<std::string> ReadState(const Session& s) {
    Writer w{s, {}, {}};
    World(w);
    Cells(w);
    Masses(w);
    Constraints(w);
    Zones(w);
    Bodies(w);
    w.line = "queue";
    w.Int(static_cast<long long>(TColEvent::eventQueue.Count()));
    w.Int(TColEvent::postMode);
    w.End();
    for (const auto& ev : TColEvent::eventQueue) Event(w, "queued", ev);
    Event(w, "current", TColEvent::GetCurrent());
    for (const auto& ev : s.events) Event(w, "held", ev);
    w.line = "calls";
    w.Int(s.hookCalls);
    w.Int(s.responseCalls);
    w.Int(s.steps);
    w.Int(s.ops);
    w.Int(static_cast<long long>(s.trace));
    w.End();
    return w.lines;
}

}  // namespace apifuzz
