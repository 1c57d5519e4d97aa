/*
 * Keeps a body's masses, constraints, images and rigs in four arrays of numbered slots. Callers
 * name elements by slot, while constraints and rigs hold pointers to what they use, so moving an
 * element between slots does not break those ties. Removing leaves a hole, and the other numbers
 * stay good until a swap or clean. The look-ups turn holes and bad numbers into null, on which the
 * methods do nothing or return a default. Removing a mass, constraint or image first removes the
 * rigs that use it, and a mass also takes its constraints along.
 */
#include "physics/advbody.h"

#include <cstddef>
#include <utility>

#include "physics/advbody_detail.h"
#include "platform/stream.h"

namespace {

// Both limits matter: the array may hold spare places past the count, and those are not slots. The
// sign is tested before the cast, which would turn -1 into a huge number.
bool InSlots(int slot, int count, size_t length) {
    return slot >= 0 && slot < count && static_cast<size_t>(slot) < length;
}

// Gives null for a hole as well as for a number out of range, so callers need only one test. The
// pointer is borrowed and does not keep the element alive.
template <class T>
T* At(const std::vector<std::shared_ptr<T>>& array, int count, int slot) {
    return InSlots(slot, count, array.size()) ? array[static_cast<size_t>(slot)].get() : nullptr;
}

// Like At, but the caller shares ownership, so the element outlives its removal from the slot.
template <class T>
std::shared_ptr<T> Get(const std::vector<std::shared_ptr<T>>& array, int count, int slot) {
    return InSlots(slot, count, array.size()) ? array[static_cast<size_t>(slot)] : nullptr;
}

template <class T>
int Exists(const std::vector<std::shared_ptr<T>>& array, int count, int slot) {
    return At(array, count, slot) ? 1 : 0;
}

// Masses and constraints carry their own slot number, which must be renewed whenever they move.
// Other element types fall through to the empty template below, as the plain overloads are
// preferred for these two.
void KeepIndex(TMass& m, int slot) { m.index = slot; }
void KeepIndex(TConstraint& c, int slot) { c.index = slot; }
template <class T>
void KeepIndex(T&, int) {}

// Appends at the end of the slots, never into a hole; the array doubles past
// the new count when it is full, so appending stays amortised constant time.
template <class T>
int Append(std::vector<std::shared_ptr<T>>& array, int& count, std::shared_ptr<T> element) {
    ++count;
    // Starting from an empty array, the first element makes room for 2, the third for 6 and the
    // seventh for 14.
    if (static_cast<size_t>(count) > array.size()) array.resize(2 * static_cast<size_t>(count));
    const int slot = count - 1;
    // The element must not be null, and its number has to be set before the move below empties the
    // pointer.
    KeepIndex(*element, slot);
    array[static_cast<size_t>(slot)] = std::move(element);
    return slot;
}

// Either place may be a hole, so this also moves a single element into a free slot. A number out
// of range leaves both places as they were.
template <class T>
void Swap(std::vector<std::shared_ptr<T>>& array, int count, int a, int b) {
    if (!InSlots(a, count, array.size()) || !InSlots(b, count, array.size())) return;
    std::swap(array[static_cast<size_t>(a)], array[static_cast<size_t>(b)]);
    if (array[static_cast<size_t>(a)]) KeepIndex(*array[static_cast<size_t>(a)], a);
    if (array[static_cast<size_t>(b)]) KeepIndex(*array[static_cast<size_t>(b)], b);
}

// Moves every element down to the next free slot, keeping their order.
template <class T>
void Clean(std::vector<std::shared_ptr<T>>& array, int& count) {
    // With A, hole, B, hole, the element B at 2 swaps with the hole at 1 and the count drops from
    // 4 to 2. Holes travel upwards, so the places past the new count are empty, and the array
    // keeps its size for later appends.
    int next = 0;
    for (int i = 0; i < count && static_cast<size_t>(i) < array.size(); ++i) {
        if (!array[static_cast<size_t>(i)]) continue;
        if (i != next) Swap(array, count, i, next);
        ++next;
    }
    count = next;
}

}  // namespace

// --- slot look-ups ---

TMass* TAdvBody::MassAt(int slot) const { return At(mArray, mIndex, slot); }
TConstraint* TAdvBody::ConAt(int slot) const { return At(cArray, cIndex, slot); }
TRig* TAdvBody::RigAt(int slot) const { return At(rArray, rIndex, slot); }

// The stored index counts only if that slot really holds this very mass. A mass of another body
// may carry the same number, and it gives -1 here, as null does.
int TAdvBody::SlotOf(const TMass* m) const {
    return m && MassAt(m->index) == m ? m->index : -1;
}

int TAdvBody::SlotOf(const TConstraint* c) const {
    return c && ConAt(c->index) == c ? c->index : -1;
}

// Images carry no slot number, so they are searched for by pointer. An image added twice is found
// at its lower slot.
int TAdvBody::ImageSlotOf(const TImage* image) const {
    if (!image) return -1;
    for (int i = 0; i < iIndex && static_cast<size_t>(i) < iArray.size(); ++i)
        if (iArray[static_cast<size_t>(i)].get() == image) return i;
    return -1;
}

// --- whole body ---

std::shared_ptr<TAdvBody> TAdvBody::Copy() const {
    // The copy gets the same counts and holes, so a slot number means the same element in both
    // bodies. Masses come first, because constraints need them, and rigs come last, because they
    // need masses and constraints.
    auto copy = std::make_shared<TAdvBody>();
    copy->SetName(GetName());
    copy->mIndex = mIndex;
    copy->cIndex = cIndex;
    copy->iIndex = iIndex;
    copy->rIndex = rIndex;
    copy->mArray.resize(static_cast<size_t>(mIndex));
    copy->cArray.resize(static_cast<size_t>(cIndex));
    copy->iArray.resize(static_cast<size_t>(iIndex));
    copy->rArray.resize(static_cast<size_t>(rIndex));

    kinetra::detail::LocalGroups groups;
    for (int i = 0; i < mIndex; ++i) {
        const TMass* m = MassAt(i);
        if (!m) continue;
        auto twin = m->Copy();
        groups.Apply(*twin, kinetra::detail::GroupOf(*m));
        copy->mArray[static_cast<size_t>(i)] = std::move(twin);
    }
    // Elements are matched by the slot their originals hold here; one that
    // refers to something outside this body has nothing to refer to in the
    // copy and is left out.
    for (int i = 0; i < cIndex; ++i) {
        const TConstraint* c = ConAt(i);
        if (!c) continue;
        // A mass outside this body has slot -1, for which MassGet returns null, and the constraint
        // is then skipped.
        auto m1 = copy->MassGet(SlotOf(c->m[0].get()));
        auto m2 = copy->MassGet(SlotOf(c->m[1].get()));
        if (!m1 || !m2) continue;
        auto twin = TConstraint::Create(std::move(m1), std::move(m2), c->restLength, c->stiffness);
        // This constraint is placed directly and not through Append, so its number is set by hand;
        // without it SlotOf would not recognise the constraint in its slot.
        twin->index = i;
        twin->SetName(c->GetName());
        copy->cArray[static_cast<size_t>(i)] = std::move(twin);
    }
    // Only the pointers are copied: both bodies share the same images.
    for (int i = 0; i < iIndex && static_cast<size_t>(i) < iArray.size(); ++i)
        copy->iArray[static_cast<size_t>(i)] = iArray[static_cast<size_t>(i)];
    for (int j = 0; j < rIndex; ++j) {
        const TRig* r = RigAt(j);
        if (!r) continue;
        auto mass = copy->MassGet(SlotOf(r->mass.get()));
        if (!mass) continue;
        // A rig can do without a constraint, so one whose constraint was left out of the copy is
        // kept with none, whereas a missing mass drops the rig.
        auto con = r->con ? copy->ConGet(SlotOf(r->con.get())) : nullptr;
        copy->rArray[static_cast<size_t>(j)] =
            TRig::Create(r->image, std::move(mass), std::move(con), r->angle);
        // Create takes only the image, mass, constraint and angle; the rest of the rig's look is
        // carried over slot by slot.
        copy->RigSetName(j, RigGetName(j));
        float sx, sy;
        RigGetScale(j, sx, sy);
        copy->RigSetScale(j, sx, sy);
        int red, green, blue;
        RigGetColor(j, red, green, blue);
        copy->RigSetColor(j, red, green, blue);
        copy->RigSetAlpha(j, RigGetAlpha(j));
        copy->RigSetBlend(j, RigGetBlend(j));
    }
    return copy;
}

// The four arrays are closed up independently, and in any order, since elements refer to each
// other by pointer. Slot numbers that a caller has kept may name other elements afterwards.
int TAdvBody::CleanIndex() {
    MassCleanIndex();
    ConCleanIndex();
    RigCleanIndex();
    ImageCleanIndex();
    return 0;
}

// Walks the constraints only; masses are not touched directly here. Holes are passed over by
// ConAssign.
int TAdvBody::Activate() {
    for (int i = 0; i < cIndex; ++i) ConAssign(i);
    return 0;
}

int TAdvBody::DeActivate() {
    for (int i = 0; i < cIndex; ++i) ConFree(i);
    return 0;
}

// Rigs are drawn in slot order, so where they overlap, the higher slot lies on top.
int TAdvBody::Draw() {
    for (int i = 0; i < rIndex; ++i) RigDraw(i);
    return 0;
}

// --- masses ---

int TAdvBody::MassAdd(float x, float y, float mass, float radius, float friction, int colGroup) {
    // Returns the new slot. Holes left by removed masses are not filled, so a kept number does not
    // come to mean a new mass by adding.
    return Append(mArray, mIndex, TMass::Create(x, y, mass, radius, friction, colGroup));
}

// Rigs and constraints that use the mass go first, then the slot is emptied. The slot keeps the
// mass alive meanwhile, so the pointer compared in both loops stays valid. Other masses keep their
// numbers.
int TAdvBody::MassRemove(int slot) {
    const TMass* m = MassAt(slot);
    if (!m) return 0;
    for (int i = 0; i < rIndex; ++i)
        if (const TRig* r = RigAt(i); r && r->mass.get() == m) RigRemove(i);
    for (int i = 0; i < cIndex; ++i)
        if (const TConstraint* c = ConAt(i); c && (c->m[0].get() == m || c->m[1].get() == m)) ConRemove(i);
    mArray[static_cast<size_t>(slot)].reset();
    return 0;
}

// The highest slot number, which may be a hole, as removing does not lower the count; -1 when
// there are no slots. Loops over all masses should run up to it and skip the holes.
int TAdvBody::MassMaxIndex() const { return mIndex - 1; }

int TAdvBody::MassSwapIndex(int a, int b) {
    Swap(mArray, mIndex, a, b);
    return 0;
}

int TAdvBody::MassCleanIndex() {
    Clean(mArray, mIndex);
    return 0;
}

int TAdvBody::MassExists(int slot) const { return Exists(mArray, mIndex, slot); }

std::shared_ptr<TMass> TAdvBody::MassGet(int slot) const { return Get(mArray, mIndex, slot); }

// As with the other setters by slot, an empty slot is ignored and the result is 0 either way, so
// it does not tell whether a mass was there.
int TAdvBody::MassSetName(int slot, const std::string& s) {
    if (TMass* m = MassAt(slot)) m->SetName(s);
    return 0;
}

std::string TAdvBody::MassGetName(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetName() : std::string();
}

int TAdvBody::MassMove(int slot, float dx, float dy) {
    if (TMass* m = MassAt(slot)) m->Move(dx, dy);
    return 0;
}

int TAdvBody::MassTranslate(int slot, float dx, float dy) {
    if (TMass* m = MassAt(slot)) m->Translate(dx, dy);
    return 0;
}

int TAdvBody::MassPosition(int slot, float x, float y) {
    if (TMass* m = MassAt(slot)) m->Position(x, y);
    return 0;
}

// A missing mass reads as 0, which is also a real coordinate; MassExists tells the two apart.
float TAdvBody::MassGetPositionX(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetPositionX() : 0.0f;
}

float TAdvBody::MassGetPositionY(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetPositionY() : 0.0f;
}

// For an empty slot x and y keep the values the caller gave them, unlike the single getters, which
// return 0.
int TAdvBody::MassGetPosition(int slot, float& x, float& y) const {
    if (const TMass* m = MassAt(slot)) m->GetPosition(x, y);
    return 0;
}

float TAdvBody::MassGetX(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetX() : 0.0f;
}

float TAdvBody::MassGetY(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetY() : 0.0f;
}

int TAdvBody::MassSetMass(int slot, float mass) {
    if (TMass* m = MassAt(slot)) m->SetMass(mass);
    return 0;
}

float TAdvBody::MassGetMass(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetMass() : 0.0f;
}

int TAdvBody::MassSetRadius(int slot, float r) {
    if (TMass* m = MassAt(slot)) m->SetRadius(r);
    return 0;
}

float TAdvBody::MassGetRadius(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetRadius() : 0.0f;
}

int TAdvBody::MassSetFriction(int slot, float f) {
    if (TMass* m = MassAt(slot)) m->SetFriction(f);
    return 0;
}

float TAdvBody::MassGetFriction(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetFriction() : 0.0f;
}

int TAdvBody::MassFreeze(int slot) {
    if (TMass* m = MassAt(slot)) m->Freeze();
    return 0;
}

int TAdvBody::MassThaw(int slot) {
    if (TMass* m = MassAt(slot)) m->Thaw();
    return 0;
}

// A missing mass counts as not frozen.
int TAdvBody::MassIsFrozen(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->IsFrozen() : 0;
}

int TAdvBody::MassSetVelocity(int slot, float vx, float vy) {
    if (TMass* m = MassAt(slot)) m->SetVelocity(vx, vy);
    return 0;
}

int TAdvBody::MassAddVelocity(int slot, float vx, float vy) {
    if (TMass* m = MassAt(slot)) m->AddVelocity(vx, vy);
    return 0;
}

float TAdvBody::MassGetVelocityX(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetVelocityX() : 0.0f;
}

float TAdvBody::MassGetVelocityY(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetVelocityY() : 0.0f;
}

float TAdvBody::MassGetVX(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetVX() : 0.0f;
}

float TAdvBody::MassGetVY(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetVY() : 0.0f;
}

float TAdvBody::MassGetVelocity(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetVelocity() : 0.0f;
}

int TAdvBody::MassGetColGroup(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->GetColGroup() : 0;
}

int TAdvBody::MassSetColGroup(int slot, int g) {
    if (TMass* m = MassAt(slot)) m->SetColGroup(g);
    return 0;
}

int TAdvBody::MassIsActive(int slot) const {
    const TMass* m = MassAt(slot);
    return m ? m->IsActive() : 0;
}

int TAdvBody::MassDraw(int slot) {
    if (TMass* m = MassAt(slot)) m->Draw();
    return 0;
}

int TAdvBody::MassDrawAll() {
    for (int i = 0; i < mIndex; ++i) MassDraw(i);
    return 0;
}

// --- constraints ---

int TAdvBody::ConAddAll(float stiffness) {
    // Starting j at i visits each pair once, and ConAdd refuses a mass paired with itself or with
    // a hole: 4 masses give 6 constraints. Existing constraints are not looked for, so a second
    // call adds a second set.
    for (int i = 0; i < mIndex; ++i)
        for (int j = i; j < mIndex; ++j) ConAdd(i, j, -1.0f, stiffness);
    return 0;
}

int TAdvBody::ConAdd(int mass1, int mass2, float restLength, float stiffness) {
    auto m1 = MassGet(mass1);
    auto m2 = MassGet(mass2);
    // Failure is -1, since 0 is a valid slot. The new constraint is only stored here; ConAssign or
    // Activate has to follow for it to be assigned.
    if (!m1 || !m2 || mass1 == mass2) return -1;
    return Append(cArray, cIndex, TConstraint::Create(std::move(m1), std::move(m2), restLength, stiffness));
}

// Rigs hung on this constraint are removed with it, not merely detached.
int TAdvBody::ConRemove(int slot) {
    const TConstraint* c = ConAt(slot);
    if (!c) return 0;
    for (int i = 0; i < rIndex; ++i)
        if (const TRig* r = RigAt(i); r && r->con.get() == c) RigRemove(i);
    // ConFree finds the constraint through its slot, so it must run before the slot is emptied.
    ConFree(slot);
    cArray[static_cast<size_t>(slot)].reset();
    return 0;
}

int TAdvBody::ConMaxIndex() const { return cIndex - 1; }

int TAdvBody::ConSwapIndex(int a, int b) {
    Swap(cArray, cIndex, a, b);
    return 0;
}

int TAdvBody::ConCleanIndex() {
    Clean(cArray, cIndex);
    return 0;
}

int TAdvBody::ConExists(int slot) const { return Exists(cArray, cIndex, slot); }

std::shared_ptr<TConstraint> TAdvBody::ConGet(int slot) const { return Get(cArray, cIndex, slot); }

int TAdvBody::ConSetName(int slot, const std::string& s) {
    if (TConstraint* c = ConAt(slot)) c->SetName(s);
    return 0;
}

std::string TAdvBody::ConGetName(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetName() : std::string();
}

// The constraint receives this body itself, the same one that ConFree passes when undoing it.
int TAdvBody::ConAssign(int slot) {
    if (TConstraint* c = ConAt(slot)) c->Assign(*this);
    return 0;
}

int TAdvBody::ConFree(int slot) {
    if (TConstraint* c = ConAt(slot)) c->Free(*this);
    return 0;
}

// Returns the number the mass itself carries. A missing constraint gives 0, which is also the
// number of the first mass, so check ConExists where that matters.
int TAdvBody::ConGetMass1(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c && c->m[0] ? c->m[0]->index : 0;
}

int TAdvBody::ConGetMass2(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c && c->m[1] ? c->m[1]->index : 0;
}

int TAdvBody::ConSetRestLength(int slot, float x) {
    if (TConstraint* c = ConAt(slot)) c->SetRestLength(x);
    return 0;
}

float TAdvBody::ConGetRestLength(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetRestLength() : 0.0f;
}

int TAdvBody::ConSetStiffness(int slot, float k) {
    if (TConstraint* c = ConAt(slot)) c->SetStiffness(k);
    return 0;
}

float TAdvBody::ConGetStiffness(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetStiffness() : 0.0f;
}

float TAdvBody::ConGetAngle(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetAngle() : 0.0f;
}

float TAdvBody::ConGetLength(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetLength() : 0.0f;
}

float TAdvBody::ConGetStress(int slot) const {
    const TConstraint* c = ConAt(slot);
    return c ? c->GetStress() : 0.0f;
}

int TAdvBody::ConDraw(int slot) {
    if (TConstraint* c = ConAt(slot)) c->Draw();
    return 0;
}

int TAdvBody::ConDrawAll() {
    for (int i = 0; i < cIndex; ++i) ConDraw(i);
    return 0;
}

// --- rigs ---

int TAdvBody::RigAdd(int image, int mass, int constraint, float angle) {
    // The image and the mass are required, and -1 is returned without either. A constraint is
    // optional: a negative number asks for none, and a number with nothing in its slot also gives
    // a rig without one.
    ImagePtr img = ImageGet(image);
    auto m = MassGet(mass);
    if (!img || !m) return -1;
    auto c = constraint < 0 ? nullptr : ConGet(constraint);
    return Append(rArray, rIndex, TRig::Create(std::move(img), std::move(m), std::move(c), angle));
}

int TAdvBody::RigRemove(int slot) {
    // No other element in the body refers to a rig, so nothing has to be removed along with it.
    if (RigAt(slot)) rArray[static_cast<size_t>(slot)].reset();
    return 0;
}

int TAdvBody::RigMaxIndex() const { return rIndex - 1; }

// Also changes which of the two rigs is drawn first.
int TAdvBody::RigSwapIndex(int a, int b) {
    Swap(rArray, rIndex, a, b);
    return 0;
}

int TAdvBody::RigCleanIndex() {
    Clean(rArray, rIndex);
    return 0;
}

int TAdvBody::RigExists(int slot) const { return Exists(rArray, rIndex, slot); }

std::shared_ptr<TRig> TAdvBody::RigGet(int slot) const { return Get(rArray, rIndex, slot); }

int TAdvBody::RigSetName(int slot, const std::string& s) {
    if (TRig* r = RigAt(slot)) r->SetName(s);
    return 0;
}

std::string TAdvBody::RigGetName(int slot) const {
    const TRig* r = RigAt(slot);
    return r ? r->GetName() : std::string();
}

int TAdvBody::RigSetImage(int slot, int image) {
    TRig* r = RigAt(slot);
    ImagePtr img = ImageGet(image);
    // An image slot with nothing in it leaves the rig with the image it had.
    if (r && img) r->SetImage(std::move(img));
    return 0;
}

// Gives 0 for a missing rig and -1 for an image no longer in any slot. If the image sits in
// several slots, the lowest is returned, which need not be the one the rig was given.
int TAdvBody::RigGetImage(int slot) const {
    const TRig* r = RigAt(slot);
    return r ? ImageSlotOf(r->image.get()) : 0;
}

int TAdvBody::RigSetMass(int slot, int mass) {
    TRig* r = RigAt(slot);
    auto m = MassGet(mass);
    if (r && m) r->SetMass(std::move(m));
    return 0;
}

int TAdvBody::RigGetMass(int slot) const {
    const TRig* r = RigAt(slot);
    // No rig gives 0, while a rig without a mass gives -1.
    if (!r) return 0;
    return r->mass ? r->mass->index : -1;
}

int TAdvBody::RigSetConstraint(int slot, int constraint) {
    // Here null is passed on, unlike for the image and the mass, so a number such as -1 takes the
    // constraint off the rig.
    if (TRig* r = RigAt(slot)) r->SetConstraint(ConGet(constraint));
    return 0;
}

int TAdvBody::RigGetConstraint(int slot) const {
    const TRig* r = RigAt(slot);
    if (!r) return 0;
    return r->con ? r->con->index : -1;
}

int TAdvBody::RigSetAngle(int slot, float a) {
    if (TRig* r = RigAt(slot)) r->SetAngle(a);
    return 0;
}

float TAdvBody::RigGetAngle(int slot) const {
    const TRig* r = RigAt(slot);
    return r ? r->GetAngle() : 0.0f;
}

int TAdvBody::RigSetScale(int slot, float x, float y) {
    if (TRig* r = RigAt(slot)) r->SetScale(x, y);
    return 0;
}

// Leaves x and y as they were when there is no rig, so callers should set them beforehand.
int TAdvBody::RigGetScale(int slot, float& x, float& y) const {
    if (const TRig* r = RigAt(slot)) r->GetScale(x, y);
    return 0;
}

int TAdvBody::RigSetColor(int slot, int red, int green, int blue) {
    if (TRig* r = RigAt(slot)) r->SetColor(red, green, blue);
    return 0;
}

int TAdvBody::RigGetColor(int slot, int& red, int& green, int& blue) const {
    if (const TRig* r = RigAt(slot)) r->GetColor(red, green, blue);
    return 0;
}

int TAdvBody::RigSetAlpha(int slot, float a) {
    if (TRig* r = RigAt(slot)) r->SetAlpha(a);
    return 0;
}

// A missing rig reads as alpha 0, the same as a fully transparent one.
float TAdvBody::RigGetAlpha(int slot) const {
    const TRig* r = RigAt(slot);
    return r ? r->GetAlpha() : 0.0f;
}

int TAdvBody::RigSetBlend(int slot, int b) {
    if (TRig* r = RigAt(slot)) r->SetBlend(b);
    return 0;
}

int TAdvBody::RigGetBlend(int slot) const {
    const TRig* r = RigAt(slot);
    return r ? r->GetBlend() : 0;
}

int TAdvBody::RigDraw(int slot) {
    if (TRig* r = RigAt(slot)) r->Draw();
    return 0;
}

// --- images ---

int TAdvBody::ImageAppend(ImagePtr image) {
    // Null is refused here because Append dereferences its element; all three ways of adding an
    // image pass through this test.
    return image ? Append(iArray, iIndex, std::move(image)) : -1;
}

int TAdvBody::ImageAdd(const ImagePtr& image) { return ImageAppend(image); }

int TAdvBody::ImageAdd(const std::string& path) { return ImageAppend(platform::LoadImage(path, -1)); }

int TAdvBody::ImageAdd(platform::TStream& stream) { return ImageAppend(platform::LoadImage(stream, -1)); }

int TAdvBody::ImageRemove(int slot) {
    // The pointer stays good through the loop because the slot still holds the image. Rigs are
    // matched by image and not by slot, so if the same image also sits in another slot, its rigs
    // go too.
    const TImage* image = ImageGet(slot).get();
    if (!image) return 0;
    for (int i = 0; i < rIndex; ++i)
        if (const TRig* r = RigAt(i); r && r->image.get() == image) RigRemove(i);
    iArray[static_cast<size_t>(slot)].reset();
    return 0;
}

int TAdvBody::ImageMaxIndex() const { return iIndex - 1; }

int TAdvBody::ImageSwapIndex(int a, int b) {
    Swap(iArray, iIndex, a, b);
    return 0;
}

// A slot number outside the image slots is refused like a missing image:
// the count never changes here.
int TAdvBody::ImagePut(int slot, ImagePtr image) {
    if (!image || !InSlots(slot, iIndex, iArray.size())) return 0;
    // This is a reference to the slot, so the rigs must be compared with it before the new image
    // is stored; afterwards none would match the old one. Filling a hole has no rigs to switch.
    ImagePtr& held = iArray[static_cast<size_t>(slot)];
    if (held) {
        for (int i = 0; i < rIndex; ++i)
            if (TRig* r = RigAt(i); r && r->image == held) r->SetImage(image);
    }
    held = std::move(image);
    // Unlike the setters that return 0 in either case, this tells success (1) from refusal (0).
    return 1;
}

int TAdvBody::ImageReplace(int slot, const ImagePtr& image) { return ImagePut(slot, image); }

int TAdvBody::ImageReplace(int slot, const std::string& path) {
    return ImagePut(slot, platform::LoadImage(path, -1));
}

int TAdvBody::ImageReplace(int slot, platform::TStream& stream) {
    return ImagePut(slot, platform::LoadImage(stream, -1));
}

// Rigs keep their images, but RigGetImage may report a different number afterwards.
int TAdvBody::ImageCleanIndex() {
    Clean(iArray, iIndex);
    return 0;
}

int TAdvBody::ImageExists(int slot) const { return Exists(iArray, iIndex, slot); }

ImagePtr TAdvBody::ImageGet(int slot) const { return Get(iArray, iIndex, slot); }
