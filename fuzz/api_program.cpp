/*
 * Runs a byte string as a sequence of library calls on the objects in a session's slots.
 * RunProgram publishes the session for callbacks and starts Exec, which decodes one operation byte
 * at a time and passes the reader on to the function for that group of operations. Hooks and zone
 * responses come back in through RunHook and RunResponse, which run their stored bytes in Exec one
 * level deeper, against the same slots and budgets. Results read back from the library are folded
 * into the session's trace, so that two runs can be compared. StateOp also replays a stretch of
 * the program after a restore and records the first world line that differs.
 */
#include "fuzz/api_program.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>

#include "fuzz/api_ops.h"
#include "fuzz/api_state.h"
#include "platform/hooks.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace apifuzz {
namespace {

std::string fileFolder = "/tmp";
// Hooks and zone responses are called by the library without a session argument, so they find it
// here. It is null outside RunProgram, and the callbacks then act as if the program had given them
// no code.
Session* current = nullptr;  // the session whose program runs

// Values a careless caller passes: both zeros, denormals, the float range's
// ends, infinities, NaNs (one with a payload) and values past the int range.
const float ODD_VALUES[32] = {
    0.0f,        -0.0f,       1e-40f,       -1e-45f,     std::bit_cast<float>(0x7fc12345u),
    -std::nanf(""), INFINITY,  -INFINITY,    3.4e38f,     -3.4e38f,
    1e30f,       -1e30f,      2.5e9f,       -2.5e9f,     65536.0f,
    1e-10f,      0.001f,      0.1f,         0.5f,        1.0f,
    -1.0f,       7.0f,        8.0f,         64.0f,       100.0f,
    256.0f,      1000.0f,     2048.0f,      1536.0f,     1e6f,
    -1e6f,       4096.0f,
};

// A program, or a callback's slice of one, read leniently.
struct Code {
    // Not owned: for a callback these bytes belong to a vector that has to outlive the Exec call
    // reading them.
    const uint8_t* bytes;
    size_t size;
    size_t at = 0;

    bool Done() const { return at >= size; }
    // Reading past the end gives 0 and leaves `at` alone, so `at` does not pass `size` and the
    // subtraction in Slice cannot wrap.
    uint8_t Byte() { return at < size ? bytes[at++] : 0; }
    int Signed() { return static_cast<int8_t>(Byte()); }
    float Number() {
        const uint8_t b = Byte();
        // Bytes 224 to 255 index the table from 0 to 31, so ODD_VALUES must keep 32 entries for
        // the highest byte to stay inside it.
        return b < 224 ? static_cast<float>(b - 112) * 0.25f : ODD_VALUES[b - 224];
    }
    float Coord() {
        const uint8_t b = Byte();
        // Sixteen bytes remain for odd values, so a coordinate reaches only the even entries of
        // the table: 243 gives entry 6, INFINITY, and 255 gives entry 30, -1e6.
        return b < 240 ? static_cast<float>(b) * 2.0f : ODD_VALUES[(b - 240) * 2];
    }
    // A callback's body: a length byte and that many bytes, skipped here.
    std::vector<uint8_t> Slice() {
        // The slice is cut to what the program still has. A length byte of 40 asks for 40 % 32 + 1
        // = 9 bytes; with 4 left it gets those 4, and at the end of the program it gets an empty
        // body.
        const size_t want = Byte() % 32 + 1;
        const size_t n = std::min(want, size - std::min(at, size));
        std::vector<uint8_t> out(bytes + at, bytes + at + n);
        at += n;
        return out;
    }
};

// What a callback has to work on: the event of a hook, or the contact of a
// zone response.
struct Callback {
    std::shared_ptr<TColEvent> event;  // hook: the data as an event, or none
    ObjectPtr* result = nullptr;       // hook: what it hands on
    TZone* zone = nullptr;             // response
    TMass* mass = nullptr;
    float nx = 0, ny = 0, depth = 0;
};

// Declared ahead because RunCallback re-enters it, while its definition needs the operation
// functions below. `cb` is null for the top-level program, and StateOp relies on that to tell the
// two apart.
void Exec(Session& s, Code& code, Callback* cb);

// No replay can follow the saves so far: something they do not hold changed,
// or code of the program's ran inside the library.
void Unreplayable(Session& s) {
    // The flag comes back only with a new STATE_SAVE at the top level, outside a replay.
    for (SavedWorld& saved : s.savedWorlds) saved.replayable = false;
}

// Runs a callback's code one level deeper.
void RunCallback(Session& s, const std::vector<uint8_t>& bytes, Callback& cb) {
    Unreplayable(s);
    Code code{bytes.data(), bytes.size()};
    // Code run here may emit events or collide things and so set off further callbacks. RunHook
    // and RunResponse compare this depth with MAX_DEPTH before they call in, which bounds the
    // recursion.
    ++s.depth;
    Exec(s, code, &cb);
    --s.depth;
}

// The context of a hook registered by a program: its code.
struct HookCode : TObject {
    std::vector<uint8_t> bytes;
};

// Hands on the data unchanged when no program runs or a budget is used up; otherwise hands on
// whatever the code left in `result`, which starts as the data itself. The call is counted even
// when its code does not run.
ObjectPtr RunHook(int, const ObjectPtr& data, const ObjectPtr& context) {
    Session* s = current;
    if (!s) return data;
    ++s->hookCalls;
    if (s->depth >= MAX_DEPTH || s->ops >= MAX_OPS) return data;
    // The cast relies on HOOK_ADD, which registers RunHook with a HookCode as its context. The
    // session's hook list keeps that context after a HOOK_REMOVE, so the bytes outlive a hook that
    // removes itself.
    const auto& bytes = static_cast<const HookCode&>(*context).bytes;
    ObjectPtr result = data;
    Callback cb;
    // Data that is not a TColEvent, such as the custom object another hook may hand on, leaves
    // `event` empty. CB_EVENT_CHANGE then works on event slot 0 instead.
    cb.event = std::dynamic_pointer_cast<TColEvent>(data);
    cb.result = &result;
    RunCallback(*s, bytes, cb);
    return result;
}

// The code of the zones given a response by the program; a zone at a reused
// address is not taken for the one that had it.
struct ResponseCode {
    std::weak_ptr<TZone> zone;
    std::vector<uint8_t> bytes;
};
// Keyed by address, because a response receives only a reference to its zone. The weak pointer in
// the entry then confirms that the address still belongs to the same zone.
std::unordered_map<const TZone*, ResponseCode> responses;

// Falls back to TZone::ColDefault when the zone has no code of its own or a budget is used up, so
// the contact still gets an answer. Otherwise the code decides alone: unless it runs CB_RESPONSE
// or moves the mass in another way, the mass stays where it is.
int RunResponse(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    Session* s = current;
    if (s) ++s->responseCalls;
    auto at = responses.find(&zone);
    if (!s || at == responses.end() || at->second.zone.lock().get() != &zone || s->depth >= MAX_DEPTH ||
        s->ops >= MAX_OPS)
        return TZone::ColDefault(zone, mass, nx, ny, depth);
    const std::vector<uint8_t> bytes = at->second.bytes;  // the program may replace it
    Callback cb;
    cb.zone = &zone;
    cb.mass = &mass;
    cb.nx = nx;
    cb.ny = ny;
    cb.depth = depth;
    RunCallback(*s, bytes, cb);
    return 0;
}

// Made on the first call and kept for the life of the process, so rigs and drawing operations of
// later runs share one image.
const ImagePtr& SharedImage() {
    static const ImagePtr image = [] {
        ImagePtr made = platform::CreateImage(3, 2);
        made->SetPixel(1, 1, 0xFF00FF00);
        return made;
    }();
    return image;
}

// Counts n more of something against its per-run budget; false, counting
// nothing, when they would pass it.
bool Take(int& made, int n, int budget) {
    // The sum is tested before anything is added. With 38 made and a budget of 40, a request for 3
    // is refused and the count stays 38, while a request for 2 brings it to 40.
    if (made + n > budget) return false;
    made += n;
    return true;
}

template <class T, size_t N>
std::shared_ptr<T>& Pick(std::shared_ptr<T> (&slots)[N], Code& code) {
    // Takes one byte and returns the slot itself, not a copy, so an operation can put a new object
    // in it. The slot may be empty, which callers have to test before using the object.
    return slots[code.Byte() % N];
}

// Folds 0 for no event; the 7 added to the id keeps an event with id 0 apart from that. The mass
// goes in by its registry name rather than its address, since addresses may differ between runs
// that are otherwise equal.
void FoldEvent(Session& s, const std::shared_ptr<TColEvent>& ev) {
    if (!ev) {
        s.Fold(0);
        return;
    }
    s.Fold(static_cast<uint64_t>(ev->id) + 7);
    s.FoldFloat(ev->x);
    s.FoldFloat(ev->y);
    s.FoldFloat(ev->force);
    s.Fold(std::hash<std::string>{}(s.massNames.Name(ev->obj1.get())));
}

// The library makes a body's elements itself, so they have to be collected from the body
// afterwards. This goes over the whole body after each change, so Registry::Add is also given
// objects it already knows and must accept them. Indices without an element are skipped.
void Adopt(Session& s, const std::shared_ptr<TAdvBody>& body) {
    s.advNames.Add(body);
    for (int k = 0; k <= body->MassMaxIndex(); ++k)
        if (auto m = body->MassGet(k)) s.massNames.Add(m);
    for (int k = 0; k <= body->ConMaxIndex(); ++k)
        if (auto c = body->ConGet(k)) s.conNames.Add(c);
    for (int k = 0; k <= body->RigMaxIndex(); ++k)
        if (auto r = body->RigGet(k)) s.rigNames.Add(r);
}

// Counts the masses present rather than using the highest index, since indices can have gaps: a
// highest index of 4 with 1 and 3 absent gives 3. The result is charged to the mass budget before
// a copy or a load.
int BodyMasses(const TAdvBody& body) {
    int n = 0;
    for (int k = 0; k <= body.MassMaxIndex(); ++k) n += body.MassExists(k);
    return n;
}

// The other object of an event or a query, by kind.
ObjectPtr Other(Session& s, int kind, uint8_t slot) {
    // The moduli 8 and 6 must not exceed the lengths of the mass and zone slot arrays. The result
    // is also null when the chosen slot is empty or there is no world.
    switch (kind % 5) {
        case 0: return s.masses[slot % 8];
        case 1: return s.zones[slot % 6];
        case 2: return TPhysics::currentWorld;
        case 3: return s.custom;
        default: return nullptr;
    }
}

// A file that cannot be opened gives an empty vector, which ADV_SAVELOAD takes to mean that
// nothing was saved.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Calls the step function the session was given, which is how one program runs on either the
// library's step or the reference step. Steps beyond the session's budget are dropped without
// notice.
void Steps(Session& s, int n) {
    for (int k = 0; k < n && s.steps < MAX_STEPS; ++k) {
        ++s.steps;
        s.step();
    }
}

void WorldOp(Session& s, Op op, Code& code) {
    switch (op) {
        case WORLD_CREATE: {
            // Operands are read into named locals because C++ leaves the evaluation order of
            // function arguments open; reading them inside the call could swap them between
            // compilers. They are also read before the budget check, so a refused operation still
            // uses up its bytes.
            const float w = code.Coord(), h = code.Coord(), gy = code.Number();
            const int iterations = code.Byte() % 8;
            if (!Take(s.worldsMade, 1, MAX_WORLDS)) return;
            s.worldNames.Add(TPhysics::Create(w, h, gy, 0.0f, iterations));
            return;
        }
        case WORLD_FREE: TPhysics::Free(); return;
        case WORLD_HOLD: {
            auto& slot = Pick(s.worlds, code);
            // A held world stays alive after WORLD_FREE or a new WORLD_CREATE, until the slot is
            // overwritten or DropSlots clears it.
            slot = code.Byte() % 2 ? nullptr : TPhysics::currentWorld;
            return;
        }
        case WORLD_SET:
            switch (code.Byte() % 4) {
                case 0: {
                    const float x = code.Number(), y = code.Number();
                    TPhysics::SetGravity(x, y);
                    return;
                }
                // Gives -1 to 8, so a negative count and zero are tried too.
                case 1: TPhysics::SetIterations(code.Byte() % 10 - 1); return;
                case 2: {
                    const float x1 = code.Coord(), y1 = code.Coord(), x2 = code.Coord(), y2 = code.Coord();
                    TPhysics::SetBounds(x1, y1, x2, y2);
                    return;
                }
                default: TPhysics::SetFriction(code.Number()); return;
            }
        case GRID: {
            const uint8_t on = code.Byte();
            // Gives -8 to 247, so sizes of zero and below occur. The size is applied only when bit
            // 1 of `on` is set: 1 turns the shifted grid on and leaves the size alone, 3 does
            // both.
            const int size = code.Byte() - 8;
            TPhysics::UseShiftedGrid(on & 1);
            if (on & 2) TPhysics::SetGridSize(size);
            return;
        }
        case STEP: Steps(s, code.Byte() % 3 + 1); return;
        default: return;
    }
}

void Draw(Session& s, Code& code) {
    const int kind = code.Byte() % 6;
    // Setting the view is cheap and changes what the program reads; every
    // other case draws, which a hook run at every contact makes costly.
    if (kind != 0 && !Take(s.draws, 1, MAX_DRAWS)) return;
    switch (kind) {
        case 0: {
            const float x = code.Coord(), y = code.Coord(), zoom = code.Number(), deg = code.Number();
            TPhysics::SetDrawCoords(x, y);
            TPhysics::SetDrawZoom(zoom);
            TPhysics::SetDrawRotation(deg);
            TPhysics::UpdateTransform();
            // The conversions are folded after UpdateTransform, so the trace depends on the view
            // just set even if nothing is drawn with it.
            s.FoldFloat(TPhysics::ScreenX(x, y));
            s.FoldFloat(TPhysics::SimY(x, y));
            return;
        }
        case 1: {
            const float x = code.Coord(), y = code.Coord(), w = code.Number(), h = code.Number();
            TPhysics::DrawLine(x, y, x + w, y + h);
            TPhysics::DrawOval(x, y, w, h);
            TPhysics::DrawRect(x, y, w, h);
            TPhysics::DrawPoly({0, 0, w, 0, w, h}, x, y);
            TPhysics::DrawImage(SharedImage(), x, y, 0);
            return;
        }
        case 2:
            for (auto& m : s.masses)
                if (m) m->Draw();
            for (auto& c : s.cons)
                if (c) c->Draw();
            return;
        case 3:
            for (auto& z : s.zones)
                if (z) {
                    z->Draw();
                    z->DrawQuadTree(1);
                }
            return;
        case 4:
            for (auto& a : s.advs)
                if (a) {
                    a->Draw();
                    a->MassDrawAll();
                    a->ConDrawAll();
                }
            return;
        default:
            for (auto& r : s.rigs)
                if (r) r->Draw();
            return;
    }
}

void MassOp(Session& s, Op op, Code& code) {
    auto& m = Pick(s.masses, code);
    switch (op) {
        case MASS_CREATE: {
            const float x = code.Coord(), y = code.Coord(), mass = code.Number(), radius = code.Number(),
                        friction = code.Number();
            const int group = code.Signed();
            if (!Take(s.massesMade, 1, MAX_MASSES)) return;
            m = TMass::Create(x, y, mass, radius, friction, group);
            s.massNames.Add(m);
            return;
        }
        case MASS_COPY: {
            auto& from = Pick(s.masses, code);
            if (!from || !Take(s.massesMade, 1, MAX_MASSES)) return;
            // Both operands may pick the same slot. Copy then finishes on the old mass before the
            // assignment lets go of the slot's reference to it.
            m = from->Copy();
            s.massNames.Add(m);
            return;
        }
        case MASS_ADDREF:
            if (m) m->AddRef();
            return;
        case MASS_SUBREF:
            if (m) m->SubRef();
            return;
        case MASS_FREEZE: {
            const bool freeze = code.Byte() % 2 == 0;
            if (m) freeze ? m->Freeze() : m->Thaw();
            return;
        }
        case MASS_SET: {
            const int field = code.Byte() % 10;
            // Both numbers are read for every field, including those that use one, so the
            // operation has a fixed length whatever the field.
            const float a = code.Number(), b = code.Number();
            if (!m) return;
            switch (field) {
                case 0: m->Move(a, b); break;
                case 1: m->Translate(a, b); break;
                // The factor 8 spreads the ordinary numbers, -28 to 27.75, over -224 to 222, as
                // single units would hardly move a mass across the world.
                case 2: m->Position(a * 8.0f, b * 8.0f); break;
                case 3: m->SetMass(a); break;
                case 4: m->SetRadius(a); break;
                case 5: m->SetFriction(a); break;
                case 6: m->SetVelocity(a, b); break;
                case 7: m->AddVelocity(a, b); break;
                // The group is the low byte of the float's bits. Ordinary operands are multiples
                // of a quarter whose low byte is zero, so they give group 0; odd values give
                // others, such as 0.1, whose bits 0x3DCCCCCD end in 0xCD, or -51.
                case 8: m->SetColGroup(static_cast<int8_t>(std::bit_cast<uint32_t>(b))); break;  // -128 .. 127
                // The bits of `b` choose the field that receives `a`. The bits of 1.0 are
                // 1065353216, which leaves 2 modulo 6 and so writes oldPosX.
                default: {
                    // The fields themselves, as a caller may write them.
                    float* fields[] = {&m->posX, &m->posY, &m->oldPosX, &m->oldPosY, &m->radius, &m->colGroup};
                    *fields[std::bit_cast<uint32_t>(b) % 6] = a;
                }
            }
            // Read back at once, so a difference shows in the trace even if the mass is changed
            // again or dropped before the run ends.
            s.FoldFloat(m->GetVelocity());
            s.Fold(static_cast<uint64_t>(m->GetColGroup()));
            return;
        }
        case MASS_DROP: m.reset(); return;
        case MASS_ADDTOGRID:
            if (m) m->AddToGrid();
            return;
        case MASS_COLLIDE: {
            auto& other = Pick(s.masses, code);
            if (m && other) m->Collide(other);
            return;
        }
        default: return;
    }
}

void ConOp(Session& s, Op op, Code& code) {
    auto& c = Pick(s.cons, code);
    switch (op) {
        case CON_CREATE: {
            auto& m1 = Pick(s.masses, code);
            auto& m2 = Pick(s.masses, code);
            const float rest = code.Number(), stiffness = code.Number();
            // Only empty slots are refused; both operands may name the same mass.
            if (!m1 || !m2) return;
            c = TConstraint::Create(m1, m2, rest, stiffness);
            s.conNames.Add(c);
            return;
        }
        case CON_REF: {
            const bool add = code.Byte() % 2 == 0;
            if (c) add ? c->AddRef() : c->SubRef();
            return;
        }
        case CON_SET: {
            const int field = code.Byte() % 3;
            const float v = code.Number();
            if (!c) return;
            if (field == 0) c->SetRestLength(v);
            if (field == 1) c->SetStiffness(v);
            if (field == 2) c->Satisfy();
            s.FoldFloat(c->GetLength());
            s.FoldFloat(c->GetStress());
            s.FoldFloat(c->GetAngle());
            return;
        }
        case CON_ASSIGN: {
            // One index runs over both kinds of body: 0 and 1 are plain bodies, 2 to 4 are
            // compound bodies 0 to 2. A value of 3 therefore picks advs[1].
            const uint8_t which = code.Byte() % 5;
            const bool assign = code.Byte() % 2 == 0;
            std::shared_ptr<TBody> body = which < 2 ? s.bodies[which] : s.advs[which - 2];
            if (!c || !body) return;
            assign ? c->Assign(body) : c->Free(body);
            return;
        }
        case CON_DROP: c.reset(); return;
        default: return;
    }
}

void BodyOp(Session& s, Code& code) {
    auto& body = Pick(s.bodies, code);
    switch (code.Byte() % 3) {
        case 0:
            body = std::make_shared<TBody>();
            s.bodyNames.Add(body);
            return;
        case 1:
            if (body) body->Clear();
            return;
        default: body.reset(); return;
    }
}

void AdvOp(Session& s, Op op, Code& code) {
    auto& a = Pick(s.advs, code);
    // Element indices run from -1 to 10, so calls also get an index below the first element and
    // indices past the end of a small body.
    auto slot = [&code] { return code.Byte() % 12 - 1; };
    switch (op) {
        case ADV_CREATE:
            a = std::make_shared<TAdvBody>();
            s.advNames.Add(a);
            return;
        case ADV_MASSADD: {
            const float x = code.Coord(), y = code.Coord(), mass = code.Number(), radius = code.Number(),
                        friction = code.Number();
            const int group = code.Signed();
            if (!a || !Take(s.massesMade, 1, MAX_MASSES)) return;
            a->MassAdd(x, y, mass, radius, friction, group);
            Adopt(s, a);
            return;
        }
        case ADV_CONADD: {
            // Kept as the raw byte, because 255 selects ConAddAll and would otherwise turn into
            // the ordinary index 255 % 12 - 1 = 2. Both forms read the same operands.
            const uint8_t first = code.Byte();
            const int second = slot();
            const float rest = code.Number(), stiffness = code.Number();
            if (!a) return;
            if (first == 255)
                a->ConAddAll(stiffness);
            else
                a->ConAdd(first % 12 - 1, second, rest, stiffness);
            Adopt(s, a);
            return;
        }
        case ADV_ACTIVATE: {
            const bool on = code.Byte() % 2 == 0;
            if (a) on ? a->Activate() : a->DeActivate();
            return;
        }
        case ADV_COPY: {
            auto& from = Pick(s.advs, code);
            // The whole body is charged in advance; a copy that would pass the mass budget is not
            // made at all, rather than made in part.
            if (!from || !Take(s.massesMade, BodyMasses(*from), MAX_MASSES)) return;
            a = from->Copy();
            Adopt(s, a);
            return;
        }
        case ADV_SAVELOAD: {
            const int j = code.Byte() % 2;
            const uint8_t how = code.Byte();
            const std::string path = fileFolder + "/body" + std::to_string(j) + ".knb";
            if (how % 2 == 0) {
                if (!a) return;
                // The old file goes first, so that a save that writes nothing leaves no file, and
                // ReadFile does not pick up the previous body.
                std::remove(path.c_str());
                a->Save(path, 0, 1);
                // The bytes are kept in memory and later loads read them from there. The mass
                // count beside them lets a load be charged before it creates anything.
                s.savedBodies[j] = ReadFile(path);
                s.savedBodyMasses[j] = BodyMasses(*a);
                return;
            }
            if (s.savedBodies[j].empty() || !Take(s.massesMade, s.savedBodyMasses[j], MAX_MASSES)) return;
            platform::MemoryStream stream(s.savedBodies[j]);
            // A load that fails empties the slot. A `how` of 1 loads without activating, 3 loads
            // and activates.
            a = TAdvBody::Load(stream, path, how & 2);
            if (a) Adopt(s, a);
            return;
        }
        case ADV_TRANSFORM: {
            const int kind = code.Byte() % 6;
            const float x = code.Number(), y = code.Number();
            if (!a) return;
            switch (kind) {
                case 0: a->Move(x, y); break;
                case 1: a->Translate(x, y); break;
                case 2: a->Position(x * 8.0f, y * 8.0f); break;
                case 3: a->Rotate(x * 4.0f); break;
                case 4: a->Spin(x); break;
                default: a->Turn(x); break;
            }
            s.FoldFloat(a->GetX());
            s.FoldFloat(a->GetY());
            s.FoldFloat(a->GetRotation());
            return;
        }
        case ADV_REMOVE: {
            const int kind = code.Byte() % 6;
            // Both indices are read for every kind, though only MassSwapIndex uses the second.
            const int i = slot(), j = slot();
            if (!a) return;
            switch (kind) {
                case 0: a->MassRemove(i); break;
                case 1: a->ConRemove(i); break;
                case 2: a->RigRemove(i); break;
                case 3: a->CleanIndex(); break;
                case 4: a->MassSwapIndex(i, j); break;
                default: a->ImageRemove(i); break;
            }
            return;
        }
        case ADV_COLLIDE: {
            auto& other = Pick(s.advs, code);
            auto& zone = Pick(s.zones, code);
            if (!a) return;
            // A braced list is evaluated from left to right, so the collisions run in a fixed
            // order: other body, zone, bounds. They all finish before the first event is folded.
            std::shared_ptr<TColEventList> lists[] = {other ? a->CollideAdvBody(other) : nullptr,
                                                      zone ? a->CollideZone(zone) : nullptr, a->CollideBounds()};
            for (const auto& list : lists)
                if (list)
                    for (const auto& ev : *list) FoldEvent(s, ev);
            return;
        }
        case ADV_RIG: {
            const int kind = code.Byte() % 3;
            const int i = slot(), j = slot(), k = slot();
            const float v = code.Number();
            if (!a) return;
            if (kind == 0) a->ImageAdd(SharedImage());
            if (kind == 1) a->RigAdd(i, j, k, v);
            if (kind == 2) {
                // The operands do double duty here: `j` and `k` are indices below and colour parts
                // in this call, where times 40 they run from -40 to 400, beyond 0 to 255 at both
                // ends.
                a->RigSetColor(i, j * 40, k * 40, 300);
                a->RigSetAlpha(i, v);
                a->RigSetScale(j, v, -v);
                a->RigSetConstraint(k, j);
            }
            Adopt(s, a);
            return;
        }
        case ADV_DROP: a.reset(); return;
        default: return;
    }
}

void RigOp(Session& s, Code& code) {
    auto& r = Pick(s.rigs, code);
    const int kind = code.Byte() % 4;
    // Read for every kind to keep the length fixed. An empty mass or constraint slot is passed to
    // the rig as it is.
    auto& m = Pick(s.masses, code);
    auto& c = Pick(s.cons, code);
    const float v = code.Number();
    switch (kind) {
        case 0:
            r = TRig::Create(SharedImage(), m, c, v);
            s.rigNames.Add(r);
            return;
        case 1:
            if (!r) return;
            r->SetAngle(v);
            r->SetScale(v, 1.0f);
            r->SetColor(static_cast<int8_t>(std::bit_cast<uint32_t>(v)) * 10, 255, -3);  // -1280 .. 1270
            r->SetAlpha(v);
            r->SetMass(m);
            r->SetConstraint(c);
            return;
        case 2:
            if (r) r->Draw();
            return;
        default: r.reset(); return;
    }
}

void ZoneOp(Session& s, Op op, Code& code) {
    auto& z = Pick(s.zones, code);
    switch (op) {
        case ZONE_CREATE: {
            const int style = code.Byte() % 4;
            // Gives 2 to 6 vertices, so 4 to 12 coordinate bytes follow. Two vertices enclose no
            // area, and the zone may then be refused; Create's result is tested before it is
            // registered.
            const int n = code.Byte() % 5 + 2;
            std::vector<float> verts;
            for (int k = 0; k < 2 * n; ++k) verts.push_back(code.Coord());
            const float friction = code.Number();
            const int group = code.Signed();
            const int level = code.Byte() % 6;
            if (!Take(s.zonesMade, 1, MAX_ZONES)) return;
            z = TZone::Create(verts, style, friction, group, level);
            if (z) s.zoneNames.Add(z);
            return;
        }
        case ZONE_SET: {
            const int field = code.Byte() % 11;
            const float a = code.Number(), b = code.Number();
            const uint8_t k = code.Byte();
            if (!z) return;
            switch (field) {
                case 0: z->Position(a * 8.0f, b * 8.0f); break;
                case 1: z->Move(a, b); break;
                case 2: z->Rotate(a * 8.0f); break;
                case 3: z->Turn(a); break;
                case 4: z->SetScale(a, b); break;
                case 5: z->SetFriction(a); break;
                case 6: z->SetColGroup(static_cast<int8_t>(k)); break;
                // Runs from -1 to 4, which includes values that the style operand of ZONE_CREATE,
                // 0 to 3, does not reach.
                case 7: z->SetStyle(k % 6 - 1); break;
                case 8: z->CalcQuadTree(k % 6); break;
                // Insertion stops at MAX_ZONE_VERTICES, since a long program could otherwise grow
                // one zone without a limit from the budgets.
                case 9:
                    if (z->VertCount() < MAX_ZONE_VERTICES) z->VertInsert(k % 8, a * 8.0f, b * 8.0f);
                    break;
                // One byte gives both the action and the vertex: the lowest bit chooses, the rest
                // is the index. 7 removes vertex 3, 6 moves vertex 3.
                default:
                    if (k % 2)
                        z->VertRemove(k / 2 % 8);
                    else
                        z->VertPosition(k / 2 % 8, a * 8.0f, b * 8.0f);
                    break;
            }
            return;
        }
        case ZONE_FREE:
            // Takes the zone out of the world while the slot keeps the object; ZONE_DROP does the
            // reverse and gives up only the slot's reference.
            if (z) z->Free();
            return;
        case ZONE_COPY: {
            auto& from = Pick(s.zones, code);
            if (!from || !Take(s.zonesMade, 1, MAX_ZONES)) return;
            z = from->Copy();
            if (z) s.zoneNames.Add(z);
            return;
        }
        case ZONE_SAVELOAD: {
            const int j = code.Byte() % 2;
            const bool save = code.Byte() % 2 == 0;
            const std::string path = fileFolder + "/zone" + std::to_string(j) + ".knz";
            if (save) {
                if (!z) return;
                z->Save(path, 0, 1);
                s.savedZones[j] = true;
                return;
            }
            // The zone is read back from disk, and the folder is shared by successive runs. The
            // flag limits loads to numbers this session has saved, so a file from an earlier run
            // does not influence this one.
            if (!s.savedZones[j] || !Take(s.zonesMade, 1, MAX_ZONES)) return;
            z = TZone::Load(path);
            if (z) s.zoneNames.Add(z);
            return;
        }
        case ZONE_RESPONSE: {
            const bool own = code.Byte() % 2 == 0;
            std::vector<uint8_t> bytes;
            // The body is taken out of the program before the test for an empty slot; otherwise
            // its bytes would be executed as operations when there is no zone.
            if (own) bytes = code.Slice();
            if (!z) return;
            if (own) {
                responses[z.get()] = ResponseCode{z, std::move(bytes)};
                z->OverrideCollision(RunResponse);
            } else {
                z->OverrideCollision(nullptr);
            }
            return;
        }
        case ZONE_DROP: z.reset(); return;
        default: return;
    }
}

// The posting mode and the hook chain.
void HookOp(Session& s, Op op, Code& code) {
    switch (op) {
        case EVENT_MODE: {
            const int modes[] = {0, 1, 2, 3, -1};
            TColEvent::SetMode(modes[code.Byte() % 5]);
            return;
        }
        case HOOK_ADD: {
            // The remainder keeps the sign of the byte, so priorities run from -2 to 2: 255 reads
            // as -1 and stays -1, 251 reads as -5 and gives -2.
            const int priority = code.Signed() % 3;
            auto context = std::make_shared<HookCode>();
            // Taken before the limit on hooks is checked, so the body of a refused hook is still
            // skipped.
            context->bytes = code.Slice();
            if (s.hooks.size() >= MAX_HOOKS) return;
            platform::AddHook(TColEvent::colHookId, RunHook, context, priority);
            s.hooks.push_back(context);
            return;
        }
        case HOOK_REMOVE: {
            const uint8_t which = code.Byte();
            if (s.hooks.empty()) return;
            // The entry stays in the list, so later operands keep counting registrations from the
            // first. The same hook may therefore be removed again, here and in the cleanup after
            // the run.
            platform::RemoveHook(TColEvent::colHookId, RunHook, s.hooks[which % s.hooks.size()]);
            return;
        }
        default: return;
    }
}

void EventOp(Session& s, Op op, Code& code) {
    auto& e = Pick(s.events, code);
    switch (op) {
        case EVENT_CREATE: {
            auto& m = Pick(s.masses, code);
            const uint8_t kind = code.Byte(), other = code.Byte();
            const float x = code.Coord(), y = code.Coord(), force = code.Number();
            if (!m) return;
            e = TColEvent::Create(m, Other(s, kind, other), x, y, force);
            s.eventNames.Add(e);
            return;
        }
        case EVENT_SEND: {
            // 0 emits, 1 to 3 post in modes 0 to 2, and 4 posts in mode 7, which is outside them.
            const int how = code.Byte() % 5;
            if (!e) return;
            if (how == 0)
                TColEvent::Emit(e);
            else
                TColEvent::Post(e, how == 4 ? 7 : how - 1);
            return;
        }
        case EVENT_QUERY: {
            const int how = code.Byte() % 6;
            auto& m = Pick(s.masses, code);
            const uint8_t kind = code.Byte(), other = code.Byte();
            switch (how) {
                case 0: e = TColEvent::Poll(); break;
                case 1: e = TColEvent::Peek(); break;
                case 2: e = TColEvent::Seek(m, Other(s, kind, other)); break;
                // Flushing and reading the queue return without touching the event slot. The other
                // queries replace its content, with nothing if they find no event.
                case 3: TColEvent::Flush(); return;
                case 4: e = TColEvent::GetCurrent(); break;
                default:
                    s.Fold(TColEvent::eventQueue.Count());
                    for (const auto& ev : TColEvent::eventQueue) FoldEvent(s, ev);
                    return;
            }
            if (e) s.eventNames.Add(e);
            FoldEvent(s, e);
            return;
        }
        default: return;
    }
}

// Gives the budget counters a fixed order, so a save and a restore can copy them in a loop. A
// counter added here also needs the 6 in both loops of StateOp and the array in SavedWorld to
// grow.
int* Counter(Session& s, int k) {
    int* counters[6] = {&s.massesMade, &s.zonesMade, &s.worldsMade, &s.steps, &s.draws, &s.ops};
    return counters[k];
}

// Save or restore; `program` is the top-level program, none in a callback,
// and `start` the place of this operation in it. A restore at the top level puts the
// slots and budgets back as the save left them, replays the operations
// between the save and this restore, and compares the world with the one
// before the restore.
void StateOp(Session& s, Op op, Code& code, Code* program, size_t start) {
    SavedWorld& saved = s.savedWorlds[code.Byte() % 2];
    if (op == STATE_SAVE) {
        saved.state = TPhysics::SaveState();
        saved.program = program ? program->bytes : nullptr;
        // The reader is already past the slot byte, so this is where the operation after the save
        // begins.
        saved.at = code.at;
        // Copies only the Slots part of the session. The copied pointers keep those objects alive
        // even if the program drops them before the restore.
        saved.slots = static_cast<const Slots&>(s);
        for (int k = 0; k < 6; ++k) saved.counters[k] = *Counter(s, k);
        saved.trace = s.trace;
        saved.outside = OutsideTheWorld(s);
        saved.outsideLines = SlotLines(s, saved.outside);
        // A save repeated in a replay does not qualify: the reader there starts in the middle of
        // the program, so its positions do not count from the program's first byte.
        saved.replayable = saved.state && program && !s.replaying;
        s.Fold(saved.state ? 1 : 0);
        return;
    }
    // Inside a callback the step under test may be running: the library's
    // refuses a restore there, the reference one would not.
    if (!program) {
        s.Fold(0);
        return;
    }
    // A replay repeats the first run only from the same objects: those the
    // state does not hold must not have changed since the save.
    const bool replay = saved.replayable && program->bytes == saved.program && start >= saved.at &&
                        SlotLines(saved.slots, saved.outside) == saved.outsideLines;
    // Has to be read before RestoreState, which replaces the world that the replay is compared
    // with.
    const std::vector<std::string> before = replay ? WorldLines(s) : std::vector<std::string>{};
    const int restored = TPhysics::RestoreState(saved.state);
    if (replay && restored == 0) {
        static_cast<Slots&>(s) = saved.slots;
        // With the counters as they were at the save, the replay meets the budgets at the same
        // operations as the first run. Left at their later values, they could refuse an object the
        // first run was allowed to make.
        for (int k = 0; k < 6; ++k) *Counter(s, k) = saved.counters[k];
        s.trace = saved.trace;
        // Ends at `start`, the operation byte of this restore, so the restore does not replay
        // itself. If the save ended at byte 12 and this operation starts at 30, the replay runs
        // the 18 bytes in between.
        Code again{program->bytes + saved.at, start - saved.at};
        s.replaying = true;
        Exec(s, again, nullptr);
        s.replaying = false;
        ++s.ops;  // this operation, counted again
        const std::vector<std::string> after = WorldLines(s);
        // Runs to the length of the longer list, so a missing or extra line counts as a
        // difference. It stops at the first one, and a mismatch from an earlier restore is not
        // overwritten.
        for (size_t k = 0; k < std::max(before.size(), after.size()) && s.replayMismatch.empty(); ++k) {
            const std::string first = k < before.size() ? before[k] : "(no more lines)";
            const std::string second = k < after.size() ? after[k] : "(no more lines)";
            if (first != second)
                s.replayMismatch = "line " + std::to_string(k) + ":\n  first:  " + first + "\n  replay: " + second;
        }
    }
    s.Fold(static_cast<uint64_t>(restored + 1));
    Unreplayable(s);  // a replay across this restore would not restore again
}

void CallbackOp(Session& s, Op op, Code& code, Callback* cb) {
    switch (op) {
        case CB_EVENT_CHANGE: {
            const int field = code.Byte() % 5;
            const uint8_t k = code.Byte();
            const float v = code.Number();
            const bool inHook = cb && cb->event;
            const std::shared_ptr<TColEvent>& ev = inHook ? cb->event : s.events[0];
            if (!ev) return;
            switch (field) {
                case 0: ev->x += v; return;
                case 1: ev->y = v; return;
                case 2: ev->force *= v; return;
                // The objects of a queued event key its pair: only the
                // hook's own event, not yet queued, takes others.
                case 3:
                    if (inHook && s.masses[k % 8]) ev->obj1 = s.masses[k % 8];
                    return;
                default:
                    // One byte gives both the kind and the slot: 11 has kind 11 % 5 = 1, a zone,
                    // in slot 11 / 5 = 2.
                    if (inHook) ev->obj2 = Other(s, k, k / 5);
                    return;
            }
        }
        case CB_EVENT_RESULT: {
            const int how = code.Byte() % 4;
            auto& m = Pick(s.masses, code);
            const uint8_t kind = code.Byte();
            const float x = code.Coord(), y = code.Coord(), force = code.Number();
            if (!cb || !cb->result) return;
            // If the hook's data was no event, this hands on nothing, like the next case.
            if (how == 0) *cb->result = cb->event;
            if (how == 1) *cb->result = nullptr;
            if (how == 2) *cb->result = s.custom;
            if (how == 3) {
                // Takes the mass of the chosen slot, or else the first object of the hook's event.
                // With neither, no event is made and the result stays as it was.
                std::shared_ptr<TMass> mass = m ? m : cb->event ? cb->event->obj1 : nullptr;
                if (mass) *cb->result = TColEvent::Create(mass, Other(s, kind, kind / 5), x, y, force);
            }
            return;
        }
        case CB_RESPONSE: {
            const int how = code.Byte() % 3;
            const float v = code.Number();
            if (!cb || !cb->zone) return;
            if (how == 0) TZone::ColDefault(*cb->zone, *cb->mass, cb->nx, cb->ny, cb->depth);
            // `v` scales the push along (nx, ny): 1 moves the mass by the full depth, 0.5 by half
            // of it, and a negative value the opposite way.
            if (how == 1) {
                cb->mass->posX += cb->nx * cb->depth * v;
                cb->mass->posY += cb->ny * cb->depth * v;
            }
            return;
        }
        case CB_TAKE: {
            auto& m = Pick(s.masses, code);
            auto& e = Pick(s.events, code);
            auto& z = Pick(s.zones, code);
            if (!cb) return;
            if (cb->event) {
                e = cb->event;
                s.eventNames.Add(e);
                if (e->obj1) m = e->obj1;
            }
            if (cb->zone) {
                // The callback has only plain pointers. weak_from_this yields a shared owner for
                // the slot, or nothing if no shared pointer owns the object, and the slot then
                // keeps what it had.
                if (auto zone = cb->zone->weak_from_this().lock()) z = zone;
                if (auto mass = cb->mass->weak_from_this().lock()) m = mass;
            }
            return;
        }
        default: return;
    }
}

// Operations on what a world state does not hold: bodies and their
// membership, rigs, files, worlds made or freed, hooks and responses.
bool OutsideTheState(Op op) {
    // The range test relies on the order of Op: CON_ASSIGN to RIG covers the body and rig
    // operations, with CON_DROP as the exception in between. An operation inserted in that range
    // counts as outside the state.
    return op == WORLD_CREATE || op == WORLD_FREE || (op >= CON_ASSIGN && op <= RIG && op != CON_DROP) ||
           op == ZONE_SAVELOAD || op == ZONE_RESPONSE || op == HOOK_ADD || op == HOOK_REMOVE;
}

// Each pass reads at least the operation byte, so the loop ends with the code. The operation count
// is shared with callbacks of every depth, so nested code cannot run past MAX_OPS either.
void Exec(Session& s, Code& code, Callback* cb) {
    while (!code.Done() && s.ops < MAX_OPS) {
        ++s.ops;
        const size_t start = code.at;
        const Op op = static_cast<Op>(code.Byte() % OP_COUNT);
        if (OutsideTheState(op)) Unreplayable(s);
        // The chain depends on the order of Op, as each upper bound assumes that the tests before
        // it took the smaller values. EVENT_MODE must be tested before the EVENT_QUERY bound,
        // which would otherwise send it to EventOp.
        if (op <= STEP) {
            WorldOp(s, op, code);
        } else if (op == DRAW) {
            Draw(s, code);
        } else if (op <= MASS_COLLIDE) {
            MassOp(s, op, code);
        } else if (op <= CON_DROP) {
            ConOp(s, op, code);
        } else if (op == BODY) {
            BodyOp(s, code);
        } else if (op <= ADV_DROP) {
            AdvOp(s, op, code);
        } else if (op == RIG) {
            RigOp(s, code);
        } else if (op <= ZONE_DROP) {
            ZoneOp(s, op, code);
        } else if (op == EVENT_MODE || op == HOOK_ADD || op == HOOK_REMOVE) {
            HookOp(s, op, code);
        } else if (op <= EVENT_QUERY) {
            EventOp(s, op, code);
        } else if (op == STATE_SAVE || op == STATE_RESTORE) {
            StateOp(s, op, code, cb ? nullptr : &code, start);
        } else {
            CallbackOp(s, op, code, cb);
        }
    }
}

}  // namespace

// Folds the bits rather than the value, so 0 and -0, or two NaNs with different payloads, count as
// different.
void Session::FoldFloat(float f) { Fold(std::bit_cast<uint32_t>(f)); }

void SetFileFolder(const std::string& folder) { fileFolder = folder; }

platform::HookFunction RunHookFunction() { return RunHook; }

// The saved worlds are cleared as well, because their copies of the slots hold references too and
// would keep objects alive past the check that everything is gone.
void DropSlots(Session& s) {
    for (auto& w : s.worlds) w.reset();
    for (auto& m : s.masses) m.reset();
    for (auto& c : s.cons) c.reset();
    for (auto& b : s.bodies) b.reset();
    for (auto& a : s.advs) a.reset();
    for (auto& r : s.rigs) r.reset();
    for (auto& z : s.zones) z.reset();
    for (auto& e : s.events) e.reset();
    for (SavedWorld& saved : s.savedWorlds) saved = SavedWorld{};
}

void RunProgram(Session& session, const uint8_t* data, size_t size) {
    responses.clear();
    current = &session;
    Code code{data, size};
    Exec(session, code, nullptr);
    // The caller still frees the world and flushes events after this. With no current session, a
    // callback set off by that runs no program code.
    current = nullptr;
    responses.clear();
}

}  // namespace apifuzz
