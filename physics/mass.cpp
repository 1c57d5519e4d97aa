/*
 * Implements masses, the grid cells that file them and the contact of two masses. A mass's numbers
 * live in the records of its store slot, and its fields are references to them, so setters here
 * and slot-based code work on the same data. The first AddRef lists a mass and files it in the
 * grid; the last SubRef undoes both. Methods that change a position or radius call MassMoves::Note
 * first.
 */
#include "physics/mass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/colevent.h"
#include "physics/query/mass_moves.h"
#include "physics/step/solver_math.h"
#include "physics/world.h"
#include "platform/draw.h"
#include "platform/mathx.h"

using platform::Clamp01;

using kinetra::BoxesMeet;
using kinetra::MassCold;
using kinetra::MassHot;
using kinetra::MassStore;
using kinetra::ResolveContact;
using kinetra::SolverPoint;

TMass::TMass()
    : slot_(MassStore::Acquire(this)),
      posX(MassStore::Hot(slot_).posX),
      posY(MassStore::Hot(slot_).posY),
      oldPosX(MassStore::Cold(slot_).oldPosX),
      oldPosY(MassStore::Cold(slot_).oldPosY),
      mass(MassStore::Cold(slot_).mass),
      radius(MassStore::Hot(slot_).radius),
      colGroup(MassStore::Hot(slot_).colGroup),
      friction(MassStore::Cold(slot_).friction),
      frozen(MassStore::Hot(slot_).frozen),
      gridlink(MassStore::Cold(slot_).cell),
      gridx(MassStore::Cold(slot_).gridx),
      gridy(MassStore::Cold(slot_).gridy),
      refCounter(MassStore::Cold(slot_).refCounter) {}

TMass::~TMass() {
    // Only a mass that no shared pointer managed can still be listed or filed.
    TMassList::Remove(*this);
    TGridCell::Remove(*this);
    // The slot goes last, because leaving the cell still works on the slot's cold record.
    MassStore::Release(slot_);
}

// Requests of -1 take -2, then -3 and so on, so each gets a group of its own; other values pass
// through.
float TMass::TakeGroup(int g) {
    if (g == -1) return static_cast<float>(nextColGroup--);
    return static_cast<float>(g);
}

std::shared_ptr<TMass> TMass::Create(float x, float y, float mass, float radius, float friction,
                                     int colGroup) {
    auto m = std::make_shared<TMass>();
    m->name = "Mass";
    m->posX = m->oldPosX = x;
    m->posY = m->oldPosY = y;
    m->mass = mass;
    m->radius = radius;
    m->friction = Clamp01(friction);
    m->colGroup = TakeGroup(colGroup);
    return m;
}

std::shared_ptr<TMass> TMass::Copy() const {
    auto m = std::make_shared<TMass>();
    m->name = name;
    m->posX = posX;
    m->posY = posY;
    m->oldPosX = oldPosX;
    m->oldPosY = oldPosY;
    m->mass = mass;
    m->radius = radius;
    m->friction = friction;
    // Assigned directly rather than through TakeGroup, so the copy of a mass in group -2 is in
    // group -2 as well.
    m->colGroup = colGroup;
    m->frozen = frozen;
    m->index = index;
    return m;
}

int TMass::SetName(const std::string& s) {
    name = s;
    return 0;
}

std::string TMass::GetName() const { return name; }

int TMass::Move(float dx, float dy) {
    if (frozen) return 0;
    kinetra::query::MassMoves::Note();
    posX += dx;
    posY += dy;
    return 0;
}

int TMass::Translate(float dx, float dy) {
    kinetra::query::MassMoves::Note();
    posX += dx;
    posY += dy;
    oldPosX += dx;
    oldPosY += dy;
    return 0;
}

int TMass::Position(float x, float y) {
    kinetra::query::MassMoves::Note();
    posX = oldPosX = x;
    posY = oldPosY = y;
    return 0;
}

int TMass::GetPosition(float& x, float& y) const {
    x = posX;
    y = posY;
    return 0;
}

int TMass::SetMass(float m) {
    mass = m;
    return 0;
}

int TMass::SetRadius(float r) {
    kinetra::query::MassMoves::Note();
    radius = r;
    return 0;
}

int TMass::SetFriction(float f) {
    friction = Clamp01(f);
    return 0;
}

// With the old position on the current one the velocity is 0, so a mass that nothing moves
// meanwhile is also at rest after Thaw.
int TMass::Freeze() {
    oldPosX = posX;
    oldPosY = posY;
    frozen = 1;
    return 0;
}

int TMass::Thaw() {
    frozen = 0;
    return 0;
}

int TMass::SetVelocity(float vx, float vy) {
    if (frozen) return 0;
    // The velocity is kept by placing the old position: at posX 10 with vx 2, oldPosX becomes 8.
    oldPosX = posX - vx;
    oldPosY = posY - vy;
    return 0;
}

int TMass::AddVelocity(float vx, float vy) {
    if (frozen) return 0;
    // Moving the old position back adds speed: with posX 10 and oldPosX 8, adding 3 gives oldPosX
    // 5 and a velocity of 5.
    oldPosX -= vx;
    oldPosY -= vy;
    return 0;
}

float TMass::GetVelocity() const {
    const float vx = posX - oldPosX;
    const float vy = posY - oldPosY;
    return std::sqrt(vx * vx + vy * vy);
}

int TMass::GroupOf(float g) {
    // A float outside the int range has no int conversion (it is undefined
    // behaviour): such groups give the nearest end of the range, NaN gives 0.
    if (!(g == g)) return 0;
    // The bound is 2 to the power 31, one above the largest int, which a float cannot hold
    // exactly; hence >= here. The lower end is exact and converts, hence < below.
    if (g >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (g < -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(g);  // truncation towards zero
}

int TMass::SetColGroup(int g) {
    colGroup = TakeGroup(g);
    return 0;
}

int TMass::Draw() {
    // The view's rotation is put back at the end, so the caller's setting survives the drawing.
    const float r0 = platform::GetRotation();
    platform::SetRotation(0.0f);
    TPhysics::DrawOval(posX - radius, posY - radius, 2.0f * radius, 2.0f * radius);
    platform::SetRotation(r0);
    return 0;
}

int TMass::AddRef() {
    if (refCounter == 0) {
        // Without a world the mass is only counted, like one whose world was dropped.
        if (TPhysics::massList) TPhysics::massList->Append(*this, weak_from_this().lock());
        // After the listing, since AddToGrid sets filedOutsideTheList for a mass that it does not
        // find in massList.
        AddToGrid();
    }
    ++refCounter;
    return 0;
}

int TMass::AddToGrid() {
    kinetra::query::MassMoves::Note();
    TPhysics* world = TPhysics::currentWorld.get();
    if (!world) return 0;
    if (!TPhysics::massList || !TPhysics::massList->Contains(*this)) kinetra::filedOutsideTheList = true;
    kinetra::FileInGrid(*world, slot_);
    // The cell holds the mass from its first filing until it leaves the grid.
    if (!cellHold_) cellHold_ = weak_from_this().lock();
    return 0;
}

int TMass::SubRef() {
    --refCounter;
    if (refCounter == 0) {
        // Leaving both lists may drop the last references but this call's.
        const std::shared_ptr<TMass> keep = weak_from_this().lock();
        TMassList::Remove(*this);
        TGridCell::Remove(*this);
    }
    return 0;
}

int TMass::Collide(const std::shared_ptr<TMass>& other) {
    if (other) Collide(*other);
    return 0;
}

int TMass::Collide(TMass& other) {
    kinetra::query::MassMoves::Note();
    kinetra::CollideSlots(slot_, other.slot_);
    return 0;
}

// ---- TGridCell ----

void TGridCell::Refile(TMass& m) {
    RefileSlot(m.slot_);
    // The reference goes along from cell to cell; a new one is taken only when the mass had none.
    if (!m.cellHold_) m.cellHold_ = m.weak_from_this().lock();
}

void TGridCell::Remove(TMass& m) {
    if (!m.gridlink) return;
    // Unlink comes before the release, which may end the mass: its destructor calls Remove again
    // and must find gridlink null.
    m.gridlink->Unlink(MassStore::Cold(m.slot_));
    kinetra::ReleaseDeferral::Release(std::move(m.cellHold_));
}

void TGridCell::Clear() {
    // Walks by index and reads the size afresh each time, because unlinking the last mass can
    // empty the array inside the loop.
    for (size_t k = 0; k < entries_.size(); ++k) {
        kinetra::MassHot* e = entries_[k];
        if (e == Hole()) continue;
        TMass& m = *MassStore::Cold(e->slot).owner;
        Unlink(MassStore::Cold(e->slot));
        kinetra::ReleaseDeferral::Release(std::move(m.cellHold_));
    }
    Empty();
}

// Overwrites each mass's cell and index without unlinking it from where it was, so the cells that
// exchange masses have to be refilled together for each mass to end up in just one.
void TGridCell::Refill(std::span<const int32_t> slots) {
    entries_.clear();
    for (int32_t s : slots) {
        MassCold& cold = MassStore::Cold(s);
        cold.cell = this;
        cold.cellIndex = static_cast<uint32_t>(entries_.size());
        entries_.push_back(&MassStore::Hot(s));
    }
    count_ = slots.size();
    head_ = 0;
    // The blocks get the right length here but not the new contents; RefreshCopies has to fill
    // them before a scan reads them.
    LetCopiesGo();
}

TMass* TGridCell::Last() const {
    // Searches from the back because the last entries may be holes; head_ only tells of holes at
    // the front.
    for (size_t k = entries_.size(); k-- > 0;)
        if (entries_[k] != Hole()) return Owner(entries_[k]);
    return nullptr;
}

TMass* TGridCell::Next(const TMass& m) {
    if (!m.gridlink) return nullptr;
    // The search starts after the mass's own entry and skips holes; past the last mass it gives
    // null.
    return m.gridlink->After(static_cast<int64_t>(MassStore::Cold(m.slot_).cellIndex));
}

// ---- contact of two masses ----

void kinetra::CollideSlots(int32_t slotA, int32_t slotB) {
    MassHot& a = MassStore::Hot(slotA);
    MassHot& b = MassStore::Hot(slotB);
    // Most pairs stop at the box test: the cold records wait until it passed.
    if (a.frozen && b.frozen) return;
    if (!BoxesMeet(a.posX, a.posY, b.posX, b.posY, a.radius + b.radius)) return;
    MassCold& ac = MassStore::Cold(slotA);
    MassCold& bc = MassStore::Cold(slotB);
    const SolverPoint pa{a.posX, a.posY, ac.oldPosX, ac.oldPosY, a.radius, ac.mass, ac.friction, a.frozen};
    const SolverPoint pb{b.posX, b.posY, bc.oldPosX, bc.oldPosY, b.radius, bc.mass, bc.friction, b.frozen};
    float x, y, force;
    if (!ResolveContact(pa, pb, x, y, force)) return;
    // The contact may have moved either mass, so the copies in their cells are brought up to date
    // before the event is emitted.
    TGridCell::Sync(a, ac);
    TGridCell::Sync(b, bc);
    TColEvent::EmitContact(slotA, TColEvent::MASS_MASS, *bc.owner, slotB, x, y, force);
}
