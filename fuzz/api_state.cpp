/*
 * Turns the physics state into lines of text, so that two states can be compared string by string
 * and a difference points at one object. ReadState names objects by the session's registries,
 * which fits two runs of one program, while WorldLines names them by their places in the world's
 * lists, which fits a replay that made its objects again. OutsideTheWorld and SlotLines work as a
 * pair: the first flags the slots whose objects the lists and the posted events do not hold, the
 * second writes those objects out. Floats are written as their bits throughout, so equal text
 * means equal values to the last bit.
 */
#include "fuzz/api_state.h"

#include <bit>
#include <cstdio>
#include <algorithm>
#include <unordered_map>

namespace apifuzz {
namespace {

// Builds one line at a time: each field appends itself with a leading space, and End files the
// line and starts an empty one. Setting `line` directly begins a line with its label, so whatever
// was not yet ended is lost.
struct Writer {
    const Session& s;
    std::vector<std::string> lines;
    std::string line;

    void Bits(float f) {
        char text[12];
        // The bit pattern tells 0 from -0 and one NaN from another, which decimal text could hide:
        // 1.0f becomes " 3f800000". Space, eight digits and the terminator take 10 of the 12
        // bytes.
        std::snprintf(text, sizeof text, " %08x", std::bit_cast<uint32_t>(f));
        line += text;
    }
    void Int(long long v) { line += " " + std::to_string(v); }
    void Text(const std::string& t) { line += " " + t; }
    void End() {
        lines.push_back(std::move(line));
        // A moved-from string has no promised content, so it is cleared before the next line is
        // appended to.
        line.clear();
    }

    // Any object by the name of its kind's registry.
    std::string Name(const TObject* o) const {
        // Null has to be settled first. The custom object is in no registry, so it is told by its
        // address. Bodies and rigs are not searched and come out as "?".
        if (!o) return "-";
        if (o == s.custom.get()) return "custom";
        for (const std::string& name : {s.massNames.Name(o), s.zoneNames.Name(o), s.worldNames.Name(o),
                                        s.conNames.Name(o), s.eventNames.Name(o)})
            if (name != "?") return name;
        return "?";
    }
};

// Writes the current world and its three lists in list order, so the same objects in another order
// give another text. The heading lines are written even without a world or a list.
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
        // The lock keeps the object alive while it is written. A dead one still gets its line, so
        // the numbers of those after it stay in step with the registry.
        if (auto object = items[k].lock()) write(*object);
        else w.Text("gone");
        w.End();
    }
}

// The cells of the current world and of the worlds the program holds.
void Cells(Writer& w) {
    // A world that is both current and in a slot is written once for each place it is found in.
    std::vector<std::shared_ptr<TPhysics>> worlds = {TPhysics::currentWorld, w.s.worlds[0], w.s.worlds[1]};
    for (const auto& world : worlds) {
        if (!world) continue;
        for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
            for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
                if (world->shiftgrid[gx][gy].IsEmpty()) continue;
                w.line = "cell " + w.Name(world.get()) + " " + std::to_string(gx) + "," + std::to_string(gy) + ":";
                // The order of masses within a cell is part of the text too.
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
        // A registered mass can be alive without being in the world's list, so membership is
        // written apart from its fields.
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
        // Only whether the response is the default one is written, so two different responses of a
        // program's own read alike here.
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
        // The maximum index is itself visited, hence `<=`; a maximum of -1 writes nothing.
        for (int k = 0; k <= a.MassMaxIndex(); ++k) w.Text(w.Name(a.MassGet(k).get()));
        // The bars keep the lists apart: a constraint that moved from one list to the next changes
        // the line even if the names stay in the same order.
        w.Text("|");
        for (int k = 0; k <= a.ConMaxIndex(); ++k) w.Text(w.s.conNames.Name(a.ConGet(k).get()));
        w.Text("|");
        for (const auto& c : a.conList) w.Text(w.s.conNames.Name(c.get()));
        w.Int(a.ImageMaxIndex());
        w.Int(a.RigMaxIndex());
    });
}

// Without an event only the label is written, so an empty slot still takes up its line.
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
    // The cast keeps all 64 bits, so different traces stay different; one with the top bit set
    // prints as negative, all ones as -1.
    w.Int(static_cast<long long>(s.trace));
    w.End();
    return w.lines;
}

namespace {

// The objects of the world's lists by their places there ("m0", "c3",
// "z1"), the same in a replay that made its objects anew.
struct PlaceNames {
    // Filled once by the constructor and not updated, so it must be built after the last change to
    // the lists and used before the next.
    std::unordered_map<const TObject*, std::string> names;

    PlaceNames() {
        // Without a world the lists are not touched and the map stays empty; with one, all three
        // lists are taken to exist.
        if (!TPhysics::currentWorld) return;
        int k = 0;
        for (TMass* m = TPhysics::massList->First(); m; m = TMassList::Next(*m)) names[m] = "m" + std::to_string(k++);
        k = 0;
        for (TConstraint* c = TPhysics::constraintList->First(); c; c = TConstraintList::Next(*c))
            names[c] = "c" + std::to_string(k++);
        k = 0;
        for (TZone* z = TPhysics::zoneList->First(); z; z = TZoneList::Next(*z)) names[z] = "z" + std::to_string(k++);
        names[TPhysics::currentWorld.get()] = "world";
    }
    std::string Of(const TObject* o, const Session& s) const {
        if (!o) return "-";
        if (o == s.custom.get()) return "custom";
        auto at = names.find(o);
        // A live object in none of the lists is "other", so two such objects cannot be told apart
        // by these lines.
        return at == names.end() ? "other" : at->second;
    }
};

}  // namespace

std::vector<std::string> WorldLines(const Session& s) {
    Writer w{s, {}, {}};
    const PlaceNames places;
    if (!TPhysics::currentWorld) {
        w.line = "no world";
        w.End();
        return w.lines;
    }
    const TPhysics& world = *TPhysics::currentWorld;
    w.line = "world";
    for (float f : {world.boundsMinX, world.boundsMinY, world.boundsMaxX, world.boundsMaxY, world.friction,
                    world.gravityX, world.gravityY, world.ratiox, world.ratioy})
        w.Bits(f);
    w.Int(world.i);
    w.Int(world.gridon);
    w.Int(world.gridsize);
    // This belongs to TMass and not to the world, so no other line would show a difference in it.
    w.Int(TMass::nextColGroup);
    w.End();
    for (const TMass& m : *TPhysics::massList) {
        w.line = places.Of(&m, s);
        for (float f : {m.posX, m.posY, m.oldPosX, m.oldPosY, m.mass, m.radius, m.colGroup, m.friction}) w.Bits(f);
        // Unlike in Masses, the index, the grid position and the name are left out.
        w.Int(m.frozen);
        w.Int(m.refCounter);
        w.End();
    }
    for (const TConstraint& c : *TPhysics::constraintList) {
        w.line = places.Of(&c, s);
        w.Text(places.Of(c.m[0].get(), s));
        w.Text(places.Of(c.m[1].get(), s));
        w.Bits(c.restLength);
        w.Bits(c.stiffness);
        w.Int(c.refCounter);
        w.End();
    }
    for (const TZone& z : *TPhysics::zoneList) {
        w.line = places.Of(&z, s);
        w.Int(z.style);
        for (float f : {z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY, z.red, z.alpha}) w.Bits(f);
        w.Int(z.colGroup);
        w.Int(z.qtLevel);
        // Only the presence of an image is compared, not which one it is.
        w.Text(z.image ? "image" : "no image");
        for (float f : z.origArea) w.Bits(f);
        w.Text("|");
        for (float f : z.area) w.Bits(f);
        w.End();
    }
    for (int gx = 0; gx < TPhysics::MAX_GRID; ++gx)
        for (int gy = 0; gy < TPhysics::MAX_GRID; ++gy) {
            if (world.shiftgrid[gx][gy].IsEmpty()) continue;
            w.line = "cell " + std::to_string(gx) + "," + std::to_string(gy) + ":";
            for (const TMass& m : world.shiftgrid[gx][gy]) w.Text(places.Of(&m, s));
            w.End();
        }
    w.line = "events";
    // The number posted and the count polled are written separately, so queues with equally many
    // events left but different pasts differ.
    w.Int(static_cast<long long>(TColEvent::eventQueue.Posted().size()));
    w.Int(static_cast<long long>(TColEvent::eventQueue.Polled()));
    w.Int(TColEvent::postMode);
    w.End();
    auto event = [&](const char* what, const std::shared_ptr<TColEvent>& ev) {
        w.line = what;
        if (ev) {
            w.Int(ev->id);
            w.Text(places.Of(ev->obj1.get(), s));
            w.Text(places.Of(ev->obj2.get(), s));
            w.Bits(ev->x);
            w.Bits(ev->y);
            w.Bits(ev->force);
        }
        w.End();
    };
    for (const auto& ev : TColEvent::eventQueue.Posted()) event("posted", ev);
    event("current", TColEvent::GetCurrent());
    for (const auto& ev : s.events) event("held", ev);
    return w.lines;
}

// Gives one flag per slot, empty ones included, in the order masses, constraints, zones, events: 8
// + 6 + 6 + 4 = 24 flags, with the first constraint at 8, the first zone at 14 and the first event
// at 20. SlotLines walks the same order, so the two must change together. An empty slot is never
// flagged.
std::vector<bool> OutsideTheWorld(const Slots& slots) {
    std::vector<bool> outside;
    // With no list nothing is listed, so a held object counts as outside. The callers test the
    // slot before calling, as the object is dereferenced here.
    auto listed = [](const auto& list, const auto& object) { return list && list->Contains(*object); };
    for (const auto& m : slots.masses) outside.push_back(m && !listed(TPhysics::massList, m));
    for (const auto& c : slots.cons) outside.push_back(c && !listed(TPhysics::constraintList, c));
    for (const auto& z : slots.zones) outside.push_back(z && !listed(TPhysics::zoneList, z));
    const auto& posted = TColEvent::eventQueue.Posted();
    // Events are matched by pointer, so an event with equal fields that was not itself posted
    // counts as outside.
    for (const auto& e : slots.events) outside.push_back(e && std::find(posted.begin(), posted.end(), e) == posted.end());
    return outside;
}

// The flags must come from OutsideTheWorld on these same slots, since a flagged slot is
// dereferenced without a null test. `k` advances for every slot, flagged or not, which keeps it
// aligned with the flags.
std::vector<std::string> SlotLines(const Slots& slots, const std::vector<bool>& which) {
    std::vector<std::string> lines;
    std::string line;
    auto bits = [&line](float f) {
        char text[12];
        std::snprintf(text, sizeof text, " %08x", std::bit_cast<uint32_t>(f));
        line += text;
    };
    auto end = [&] { lines.push_back(std::move(line)); line.clear(); };
    size_t k = 0;
    for (const auto& m : slots.masses)
        if (which[k++]) {
            for (float f : {m->posX, m->posY, m->oldPosX, m->oldPosY, m->mass, m->radius, m->colGroup, m->friction})
                bits(f);
            line += " " + std::to_string(m->frozen) + " " + std::to_string(m->refCounter) + (m->gridlink ? " filed" : "");
            end();
        }
    for (const auto& c : slots.cons)
        if (which[k++]) {
            bits(c->restLength);
            bits(c->stiffness);
            line += " " + std::to_string(c->refCounter);
            end();
        }
    for (const auto& z : slots.zones)
        if (which[k++]) {
            for (float f : {z->friction, z->offsetX, z->offsetY, z->angle, z->scaleX, z->scaleY}) bits(f);
            line += " " + std::to_string(z->style) + " " + std::to_string(z->colGroup) + " " + std::to_string(z->qtLevel);
            for (float f : z->origArea) bits(f);
            end();
        }
    for (const auto& e : slots.events)
        if (which[k++]) {
            // The event's objects are written by address, as there is no session here to name them
            // from. Lines therefore compare only within one process, while those objects live on.
            line = std::to_string(e->id) + " " + std::to_string(reinterpret_cast<uintptr_t>(e->obj1.get())) + " " +
                   std::to_string(reinterpret_cast<uintptr_t>(e->obj2.get()));
            for (float f : {e->x, e->y, e->force}) bits(f);
            end();
        }
    return lines;
}

}  // namespace apifuzz
