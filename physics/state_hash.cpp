// StateHash: FNV-1a over a saved world, word by word in the order that
// physics/world_state.h documents.

#include <cstring>

#include "physics/world.h"
#include "physics/world_state_detail.h"

namespace kinetra {

namespace {

// Running hash that starts at the FNV offset basis and is changed by every byte fed in, so the
// order of the calls matters as much as the values.
class Fnv1a {
public:
    // Takes the bytes lowest first by shifting, so the result does not depend on the machine's
    // byte order: 0x01020304 goes in as 04, 03, 02, 01. Each byte is xored in before the multiply,
    // which is what makes this FNV-1a.
    void Word(uint32_t w) {
        for (int k = 0; k < 4; ++k) {
            hash_ ^= (w >> (8 * k)) & 0xFFu;
            hash_ *= 1099511628211ull;
        }
    }
    void Int(int32_t i) { Word(static_cast<uint32_t>(i)); }
    // Hashes the bit pattern, not the value: 0.0 and -0.0 compare equal but hash differently.
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Word(bits);
    }
    // Goes in ahead of a list's elements, so that lists hashed back to back keep their borders:
    // {1, 2} then {3} differs from {1} then {2, 3}. Only the low 32 bits of the size count.
    void Count(size_t n) { Word(static_cast<uint32_t>(n)); }
    void Floats(const std::vector<float>& values) {
        Count(values.size());
        for (float f : values) Float(f);
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// The masses' places in the roster by their slots (-1 for none), and a
// mass's place there.
struct Places {
    // Held by reference: the roster must outlive this object.
    const WorldRoster& roster;
    std::vector<int32_t> ofSlot;

    explicit Places(const WorldRoster& r) : roster(r) { roster.PlacesBySlot(ofSlot); }
    int32_t Of(const std::shared_ptr<TMass>& m) const {
        if (!m) return -1;
        const auto slot = static_cast<size_t>(m->Slot());
        if (slot >= ofSlot.size()) return -1;
        const int32_t place = ofSlot[slot];
        // A slot number alone does not prove membership, so the roster's mass at that place must
        // be this very object; otherwise the answer is -1, as for a null mass.
        return place >= 0 && roster.Mass(static_cast<size_t>(place)) == m.get() ? place : -1;
    }
};

}  // namespace

// Reordering, adding or dropping a field here changes the hash of every state, so hashes from
// before and after such an edit cannot be compared.
uint64_t StateAccess::Hash(const TWorldState& state) {
    Fnv1a h;
    const Settings& s = state.settings_;
    for (float f : {s.boundsMinX, s.boundsMinY, s.boundsMaxX, s.boundsMaxY, s.friction, s.gravityX, s.gravityY})
        h.Float(f);
    h.Int(s.iterations);
    h.Int(s.gridon);
    h.Int(s.gridsize);
    h.Float(s.ratiox);
    h.Float(s.ratioy);

    const WorldRoster& roster = *state.roster_;
    h.Count(state.motion_.size());
    ColumnReader<MASS_COLUMNS> massColumns(*state.massColumns_);
    for (size_t k = 0; k < state.motion_.size(); ++k) {
        const MassMotion& m = state.motion_[k];
        for (float f : {m.posX, m.posY, m.oldPosX, m.oldPosY}) h.Float(f);
        uint32_t words[MASS_COLUMNS];
        massColumns.Get(static_cast<uint32_t>(k), words);
        for (uint32_t w : words) h.Word(w);  // mass, radius, colGroup, friction, frozen, refCounter
    }

    // Constraint ends go in as roster places rather than pointers, since addresses differ between
    // runs of the same world.
    const Places places(roster);
    h.Count(roster.constraints.size());
    ColumnReader<CONSTRAINT_COLUMNS> constraintColumns(*state.constraintColumns_);
    for (size_t k = 0; k < roster.constraints.size(); ++k) {
        const TConstraint& c = *roster.constraints[k];
        h.Int(places.Of(c.m[0]));
        h.Int(places.Of(c.m[1]));
        uint32_t words[CONSTRAINT_COLUMNS];
        constraintColumns.Get(static_cast<uint32_t>(k), words);
        for (uint32_t w : words) h.Word(w);  // restLength, stiffness, refCounter
    }

    h.Count(state.zones_.size());
    for (const ZoneRecord& z : state.zones_) {
        h.Int(z.style);
        for (float f : {z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY, z.red, z.green, z.blue, z.alpha})
            h.Float(f);
        h.Int(z.blend);
        h.Int(z.colGroup);
        h.Int(z.qtLevel);
        h.Float(z.imgScaleX);
        h.Float(z.imgScaleY);
        h.Floats(z.geometry->origArea);
        h.Floats(z.geometry->area);
    }

    h.Count(state.filing_.size());
    for (uint32_t w : state.filing_) h.Word(w);

    h.Int(state.postMode_);
    h.Count(state.events_.size());
    h.Word(state.polled_);
    h.Int(state.currentAt_);
    // Walks the exceptions in step with the events, so their indices must ascend without repeats.
    // With the single entry (2, 7), events 0 and 1 hash UsualId(obj2) and event 2 hashes 7.
    auto odd = state.oddIds_.begin();
    for (size_t k = 0; k < state.events_.size(); ++k) {
        const EventRecord& e = state.events_[k];
        if (odd != state.oddIds_.end() && odd->first == k)
            h.Int((odd++)->second);
        else
            h.Int(UsualId(e.obj2));
        h.Word(e.obj1);
        h.Word(e.obj2);
        h.Float(e.x);
        h.Float(e.y);
        h.Float(e.force);
    }
    h.Int(state.nextColGroup_);
    return h.Value();
}

}  // namespace kinetra

uint64_t TWorldState::Hash() const { return kinetra::StateAccess::Hash(*this); }

// Saves the whole world on each call, so the cost grows with its size; 0 is returned when
// SaveState yields no state.
uint64_t TPhysics::StateHash() {
    const std::shared_ptr<TWorldState> state = SaveState();
    return state ? state->Hash() : 0;
}
