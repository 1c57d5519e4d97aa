/*
 * Offers the physics classes as free functions, so that a caller can work with handles and plain
 * values instead of methods. Apart from BodyCreate and AdvBodyCreate, which build their object
 * with make_shared, each function makes one call to the matching class and hands back its result
 * or drops it. World and event-queue calls go to static methods and need no world handle, while
 * the others act on the object passed first. Parts of a compound body can be reached in two ways:
 * by body and slot number, or by a handle fetched from the slot. No state is kept here.
 */
#include "physics/api.h"

// --- World (TPhysics) ---

std::shared_ptr<TPhysics> PhysicsCreate(float boundsMaxX, float boundsMaxY, float gravityY,
                                        float gravityX, int iterations) {
    // Vertical gravity comes before horizontal here, the reverse of PhysicsSetGravity. A
    // downward-axis value of 10 is PhysicsCreate(w, h, 10, 0, n) but PhysicsSetGravity(0, 10).
    // Both are floats, so a swapped pair compiles without a word.
    return TPhysics::Create(boundsMaxX, boundsMaxY, gravityY, gravityX, iterations);
}
// Static call: the pointer returned by PhysicsCreate is not an argument here or in the other world
// functions, so they all address the same TPhysics state.
void PhysicsUpdate() { TPhysics::Update(); }
void PhysicsFree() { TPhysics::Free(); }
void PhysicsSetGravity(float x, float y) { TPhysics::SetGravity(x, y); }
void PhysicsSetIterations(int n) { TPhysics::SetIterations(n); }
// Takes both corners, while PhysicsCreate is given the maximum corner alone. The values are passed
// on as they come; this layer does not sort them.
void PhysicsSetBounds(float x1, float y1, float x2, float y2) {
    TPhysics::SetBounds(x1, y1, x2, y2);
}
// Results come back through the four references, minimum corner first, in the same order as the
// arguments of PhysicsSetBounds.
void PhysicsGetBounds(float& minX, float& minY, float& maxX, float& maxY) {
    TPhysics::GetBounds(minX, minY, maxX, maxY);
}
void PhysicsSetFriction(float f) { TPhysics::SetFriction(f); }
// Switches in this interface are ints rather than bools, and the value is passed through without
// being reduced to 0 or 1.
void PhysicsUseShiftedGrid(int on) { TPhysics::UseShiftedGrid(on); }
void PhysicsSetGridSize(int n) { TPhysics::SetGridSize(n); }
void PhysicsSetThreads(int n) { TPhysics::SetThreads(n); }
int PhysicsGetThreads() { return TPhysics::GetThreads(); }
void PhysicsSetDrawCoords(float x, float y) { TPhysics::SetDrawCoords(x, y); }
void PhysicsSetDrawZoom(float z) { TPhysics::SetDrawZoom(z); }
void PhysicsSetDrawRotation(float deg) { TPhysics::SetDrawRotation(deg); }
void PhysicsUpdateTransform() { TPhysics::UpdateTransform(); }
float PhysicsMouseX() { return TPhysics::MouseX(); }
float PhysicsMouseY() { return TPhysics::MouseY(); }
// Takes the whole point although one coordinate is returned, because in a rotated view each output
// axis depends on both input axes. Converting a point therefore takes two calls, PhysicsSimX and
// PhysicsSimY, with the same pair of arguments.
float PhysicsSimX(float sx, float sy) { return TPhysics::SimX(sx, sy); }
float PhysicsSimY(float sx, float sy) { return TPhysics::SimY(sx, sy); }
void PhysicsDrawImage(const ImagePtr& image, float x, float y, int frame) {
    TPhysics::DrawImage(image, x, y, frame);
}
void PhysicsDrawPoly(const std::vector<float>& xy, float x, float y) {
    TPhysics::DrawPoly(xy, x, y);
}
void PhysicsDrawLine(float x1, float y1, float x2, float y2) { TPhysics::DrawLine(x1, y1, x2, y2); }
void PhysicsDrawOval(float x, float y, float w, float h) { TPhysics::DrawOval(x, y, w, h); }
void PhysicsDrawRect(float x, float y, float w, float h) { TPhysics::DrawRect(x, y, w, h); }
float PhysicsScreenX(float x, float y) { return TPhysics::ScreenX(x, y); }
float PhysicsScreenY(float x, float y) { return TPhysics::ScreenY(x, y); }
// The hit is written into the caller's object, and the int comes straight from TPhysics.
// PhysicsRayCastAll takes the same ray and group but returns its hits by value, so that list
// belongs to the caller.
int PhysicsRayCast(float x1, float y1, float x2, float y2, int group, TRayHit& hit) {
    return TPhysics::RayCast(x1, y1, x2, y2, group, hit);
}
std::vector<TRayHit> PhysicsRayCastAll(float x1, float y1, float x2, float y2, int group) {
    return TPhysics::RayCastAll(x1, y1, x2, y2, group);
}
// The vector holds shared handles, so keeping it keeps those masses alive. Drop it after use if
// the masses are meant to go away.
std::vector<std::shared_ptr<TMass>> PhysicsQueryBox(float x1, float y1, float x2, float y2) {
    return TPhysics::QueryBox(x1, y1, x2, y2);
}
// Yields the general ObjectPtr instead of TMass handles, so the caller has to find out what kind
// of object each entry is before using it as one.
std::vector<ObjectPtr> PhysicsQueryPoint(float x, float y) { return TPhysics::QueryPoint(x, y); }
std::shared_ptr<TWorldState> PhysicsSaveState() { return TPhysics::SaveState(); }
// The int result is passed on, unlike with most calls here that change state, so a caller can act
// on it.
int PhysicsRestoreState(const std::shared_ptr<TWorldState>& state) { return TPhysics::RestoreState(state); }
uint64_t PhysicsStateHash() { return TPhysics::StateHash(); }

// --- Masses (TMass) ---

std::shared_ptr<TMass> MassCreate(float x, float y, float mass, float radius, float friction,
                                  int colGroup) {
    return TMass::Create(x, y, mass, radius, friction, colGroup);
}
// From here on the first argument is dereferenced without a test, so it must hold an object.
// Calling through an empty shared_ptr is undefined behaviour, not an error return. The same holds
// for the constraint, body, rig, zone and event handles further down.
std::shared_ptr<TMass> MassCopy(const std::shared_ptr<TMass>& m) { return m->Copy(); }
void MassSetName(const std::shared_ptr<TMass>& m, const std::string& s) { m->SetName(s); }
std::string MassGetName(const std::shared_ptr<TMass>& m) { return m->GetName(); }
// Move and Translate both take a displacement and are not interchangeable. TAdvBody::TurnMasses
// picks Translate when velocity is to be kept and Move when it is not. MassPosition takes a target
// point instead.
void MassMove(const std::shared_ptr<TMass>& m, float dx, float dy) { m->Move(dx, dy); }
void MassTranslate(const std::shared_ptr<TMass>& m, float dx, float dy) { m->Translate(dx, dy); }
void MassPosition(const std::shared_ptr<TMass>& m, float x, float y) { m->Position(x, y); }
float MassGetPositionX(const std::shared_ptr<TMass>& m) { return m->GetPositionX(); }
float MassGetPositionY(const std::shared_ptr<TMass>& m) { return m->GetPositionY(); }
void MassGetPosition(const std::shared_ptr<TMass>& m, float& x, float& y) { m->GetPosition(x, y); }
// MassGetX and MassGetPositionX call two separate TMass methods. A change made to one of those
// methods does not reach callers of the other through this layer, so both have to be looked at
// together.
float MassGetX(const std::shared_ptr<TMass>& m) { return m->GetX(); }
float MassGetY(const std::shared_ptr<TMass>& m) { return m->GetY(); }
void MassSetMass(const std::shared_ptr<TMass>& m, float mass) { m->SetMass(mass); }
float MassGetMass(const std::shared_ptr<TMass>& m) { return m->GetMass(); }
void MassSetRadius(const std::shared_ptr<TMass>& m, float r) { m->SetRadius(r); }
float MassGetRadius(const std::shared_ptr<TMass>& m) { return m->GetRadius(); }
void MassSetFriction(const std::shared_ptr<TMass>& m, float f) { m->SetFriction(f); }
float MassGetFriction(const std::shared_ptr<TMass>& m) { return m->GetFriction(); }
void MassFreeze(const std::shared_ptr<TMass>& m) { m->Freeze(); }
void MassThaw(const std::shared_ptr<TMass>& m) { m->Thaw(); }
int MassIsFrozen(const std::shared_ptr<TMass>& m) { return m->IsFrozen(); }
void MassSetVelocity(const std::shared_ptr<TMass>& m, float vx, float vy) {
    m->SetVelocity(vx, vy);
}
void MassAddVelocity(const std::shared_ptr<TMass>& m, float vx, float vy) {
    m->AddVelocity(vx, vy);
}
float MassGetVelocityX(const std::shared_ptr<TMass>& m) { return m->GetVelocityX(); }
float MassGetVelocityY(const std::shared_ptr<TMass>& m) { return m->GetVelocityY(); }
float MassGetVX(const std::shared_ptr<TMass>& m) { return m->GetVX(); }
float MassGetVY(const std::shared_ptr<TMass>& m) { return m->GetVY(); }
// Gives one float for the whole velocity; use the X and Y getters when the direction matters.
float MassGetVelocity(const std::shared_ptr<TMass>& m) { return m->GetVelocity(); }
int MassGetColGroup(const std::shared_ptr<TMass>& m) { return m->GetColGroup(); }
void MassSetColGroup(const std::shared_ptr<TMass>& m, int g) { m->SetColGroup(g); }
void MassDraw(const std::shared_ptr<TMass>& m) { m->Draw(); }

// --- Constraints (TConstraint) ---

std::shared_ptr<TConstraint> ConstraintCreate(const std::shared_ptr<TMass>& m1,
                                              const std::shared_ptr<TMass>& m2, float restLength,
                                              float stiffness) {
    // The end masses are given as handles here. AdvBodyConAdd, the counterpart for compound
    // bodies, takes ints for them, with the rest length and stiffness in the same order.
    return TConstraint::Create(m1, m2, restLength, stiffness);
}
void ConstraintSetName(const std::shared_ptr<TConstraint>& c, const std::string& s) {
    c->SetName(s);
}
std::string ConstraintGetName(const std::shared_ptr<TConstraint>& c) { return c->GetName(); }
// The body is named explicitly and is a TBody. For a constraint inside a compound body,
// AdvBodyConAssign takes just the slot, since the TAdvBody itself is the first argument.
void ConstraintAssign(const std::shared_ptr<TConstraint>& c, const std::shared_ptr<TBody>& body) {
    c->Assign(body);
}
// The handle comes in by const reference, so the caller's pointer is not reset by this call. The
// object lives on as long as that pointer, or another owner, holds it.
void ConstraintFree(const std::shared_ptr<TConstraint>& c, const std::shared_ptr<TBody>& body) {
    c->Free(body);
}
// The returned handle shares ownership, so the mass stays alive while the caller holds it, even if
// the constraint is gone.
std::shared_ptr<TMass> ConstraintGetMass1(const std::shared_ptr<TConstraint>& c) {
    return c->GetMass1();
}
std::shared_ptr<TMass> ConstraintGetMass2(const std::shared_ptr<TConstraint>& c) {
    return c->GetMass2();
}
void ConstraintSetRestLength(const std::shared_ptr<TConstraint>& c, float x) {
    c->SetRestLength(x);
}
float ConstraintGetRestLength(const std::shared_ptr<TConstraint>& c) { return c->GetRestLength(); }
void ConstraintSetStiffness(const std::shared_ptr<TConstraint>& c, float k) { c->SetStiffness(k); }
float ConstraintGetStiffness(const std::shared_ptr<TConstraint>& c) { return c->GetStiffness(); }
float ConstraintGetAngle(const std::shared_ptr<TConstraint>& c) { return c->GetAngle(); }
float ConstraintGetLength(const std::shared_ptr<TConstraint>& c) { return c->GetLength(); }
float ConstraintGetStress(const std::shared_ptr<TConstraint>& c) { return c->GetStress(); }
void ConstraintDraw(const std::shared_ptr<TConstraint>& c) { c->Draw(); }

// --- Bodies (TBody) ---

std::shared_ptr<TBody> BodyCreate() { return std::make_shared<TBody>(); }
void BodySetName(const std::shared_ptr<TBody>& body, const std::string& s) { body->SetName(s); }
std::string BodyGetName(const std::shared_ptr<TBody>& body) { return body->GetName(); }
// The list is returned by value: adding or erasing entries in it leaves the body unchanged. The
// entries are shared handles, though, so setting the stiffness of one changes the very constraint
// the body uses.
std::list<std::shared_ptr<TConstraint>> BodyGetConstraints(const std::shared_ptr<TBody>& body) {
    return body->GetConstraints();
}
void BodyClear(const std::shared_ptr<TBody>& body) { body->Clear(); }

// --- Compound bodies (TAdvBody) ---

std::shared_ptr<TAdvBody> AdvBodyCreate() { return std::make_shared<TAdvBody>(); }
// Needs no existing body, since Load is static and the result is a new handle to test before use.
// The activate value is passed on as given.
std::shared_ptr<TAdvBody> AdvBodyLoad(const std::string& path, int activate) {
    return TAdvBody::Load(path, activate);
}
int AdvBodySave(const std::shared_ptr<TAdvBody>& body, const std::string& path) {
    // The last two arguments are fixed at 1 and are not offered to callers. Code that needs other
    // values has to call Save on the body itself.
    return body->Save(path, 1, 1);
}
std::shared_ptr<TAdvBody> AdvBodyCopy(const std::shared_ptr<TAdvBody>& body) {
    return body->Copy();
}
void AdvBodyCleanIndex(const std::shared_ptr<TAdvBody>& body) { body->CleanIndex(); }
void AdvBodyActivate(const std::shared_ptr<TAdvBody>& body) { body->Activate(); }
void AdvBodyDeActivate(const std::shared_ptr<TAdvBody>& body) { body->DeActivate(); }
void AdvBodyDraw(const std::shared_ptr<TAdvBody>& body) { body->Draw(); }
// The int of TAdvBody::Move is dropped, and nothing is lost by it: that method returns 0 in each
// case, as do Translate, Position, GetPosition, Rotate, Spin and Turn.
void AdvBodyMove(const std::shared_ptr<TAdvBody>& body, float dx, float dy) { body->Move(dx, dy); }
void AdvBodyTranslate(const std::shared_ptr<TAdvBody>& body, float dx, float dy) {
    body->Translate(dx, dy);
}
// Places the mass in the lowest filled slot at (x, y) and carries the others along at their old
// offsets. The point is thus not a centre of the body, and a body without masses is left as it is.
void AdvBodyPosition(const std::shared_ptr<TAdvBody>& body, float x, float y) {
    body->Position(x, y);
}
// Set x and y before the call: they are not written if the body has no mass. AdvBodyGetX and
// AdvBodyGetY return 0 in that case, so neither form tells an empty body from one at the origin
// unless the caller uses a marker value.
void AdvBodyGetPosition(const std::shared_ptr<TAdvBody>& body, float& x, float& y) {
    body->GetPosition(x, y);
}
float AdvBodyGetX(const std::shared_ptr<TAdvBody>& body) { return body->GetX(); }
float AdvBodyGetY(const std::shared_ptr<TAdvBody>& body) { return body->GetY(); }
// The angle is a target, not a step. If the lowest constraint reads 30, Rotate(90) turns the
// masses by 60, while Spin(90) and Turn(90) turn them by the full 90. All three pivot on the mass
// in the lowest filled slot.
void AdvBodyRotate(const std::shared_ptr<TAdvBody>& body, float angle) { body->Rotate(angle); }
float AdvBodyGetRotation(const std::shared_ptr<TAdvBody>& body) { return body->GetRotation(); }
// Spin and Turn reach the same positions by the same arithmetic. They differ in the mass call
// used: Spin goes through Move, Turn goes through Translate so as to keep velocity.
void AdvBodySpin(const std::shared_ptr<TAdvBody>& body, float angle) { body->Spin(angle); }
void AdvBodyTurn(const std::shared_ptr<TAdvBody>& body, float angle) { body->Turn(angle); }
// Returns nullptr, not an empty list, when no pair of masses yields an event or when other is
// null. Test the pointer before walking the list. Each mass of one body is tried against each of
// the other, so bodies of 3 and 4 masses cost 12 tests.
std::shared_ptr<TColEventList> AdvBodyCollideAdvBody(const std::shared_ptr<TAdvBody>& body,
                                                     const std::shared_ptr<TAdvBody>& other) {
    return body->CollideAdvBody(other);
}
// A null zone gives nullptr and is not taken as a request for the world bounds;
// AdvBodyCollideBounds is the call for those. One test is made per mass.
std::shared_ptr<TColEventList> AdvBodyCollideZone(const std::shared_ptr<TAdvBody>& body,
                                                  const std::shared_ptr<TZone>& zone) {
    return body->CollideZone(zone);
}
std::shared_ptr<TColEventList> AdvBodyCollideBounds(const std::shared_ptr<TAdvBody>& body) {
    return body->CollideBounds();
}
// The values stand in the same order as in MassCreate, so the two calls can be swapped for each
// other with the body added in front.
int AdvBodyMassAdd(const std::shared_ptr<TAdvBody>& body, float x, float y, float mass,
                   float radius, float friction, int colGroup) {
    return body->MassAdd(x, y, mass, radius, friction, colGroup);
}
// Which mass is lowest decides the body's position and its pivot, so emptying the lowest filled
// slot makes the next filled one the reference. The reported position can then jump although no
// mass has moved.
void AdvBodyMassRemove(const std::shared_ptr<TAdvBody>& body, int slot) { body->MassRemove(slot); }
int AdvBodyMassMaxIndex(const std::shared_ptr<TAdvBody>& body) { return body->MassMaxIndex(); }
// Order carries meaning. If slots 0 and 1 hold masses at x 0 and x 50, exchanging them makes
// AdvBodyGetX report 50 instead of 0, and later turns pivot on the other mass.
void AdvBodyMassSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b) {
    body->MassSwapIndex(a, b);
}
void AdvBodyMassCleanIndex(const std::shared_ptr<TAdvBody>& body) { body->MassCleanIndex(); }
int AdvBodyMassExists(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassExists(slot);
}
void AdvBodyMassSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s) {
    body->MassSetName(slot, s);
}
// Slots can be holes, and the collision queries test the result of MassGet before using it. Do the
// same before passing the handle to a Mass function, since those dereference it at once.
std::shared_ptr<TMass> AdvBodyMassGet(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGet(slot);
}
std::string AdvBodyMassGetName(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetName(slot);
}
// AdvBodyMove amounts to this call made for each slot in turn, so moving one slot alone shifts
// that mass against the rest. If it is the reference mass, the body's reported position shifts
// too.
void AdvBodyMassMove(const std::shared_ptr<TAdvBody>& body, int slot, float dx, float dy) {
    body->MassMove(slot, dx, dy);
}
void AdvBodyMassTranslate(const std::shared_ptr<TAdvBody>& body, int slot, float dx, float dy) {
    body->MassTranslate(slot, dx, dy);
}
void AdvBodyMassPosition(const std::shared_ptr<TAdvBody>& body, int slot, float x, float y) {
    body->MassPosition(slot, x, y);
}
float AdvBodyMassGetPositionX(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetPositionX(slot);
}
float AdvBodyMassGetPositionY(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetPositionY(slot);
}
// Results go to x and y by reference; give them a value first, so that a slot without a mass
// cannot leave the caller reading an unset variable.
void AdvBodyMassGetPosition(const std::shared_ptr<TAdvBody>& body, int slot, float& x, float& y) {
    body->MassGetPosition(slot, x, y);
}
float AdvBodyMassGetX(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetX(slot);
}
float AdvBodyMassGetY(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetY(slot);
}
void AdvBodyMassSetMass(const std::shared_ptr<TAdvBody>& body, int slot, float mass) {
    body->MassSetMass(slot, mass);
}
float AdvBodyMassGetMass(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetMass(slot);
}
void AdvBodyMassSetRadius(const std::shared_ptr<TAdvBody>& body, int slot, float r) {
    body->MassSetRadius(slot, r);
}
float AdvBodyMassGetRadius(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetRadius(slot);
}
void AdvBodyMassSetFriction(const std::shared_ptr<TAdvBody>& body, int slot, float f) {
    body->MassSetFriction(slot, f);
}
float AdvBodyMassGetFriction(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetFriction(slot);
}
void AdvBodyMassFreeze(const std::shared_ptr<TAdvBody>& body, int slot) { body->MassFreeze(slot); }
void AdvBodyMassThaw(const std::shared_ptr<TAdvBody>& body, int slot) { body->MassThaw(slot); }
int AdvBodyMassIsFrozen(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassIsFrozen(slot);
}
void AdvBodyMassSetVelocity(const std::shared_ptr<TAdvBody>& body, int slot, float vx, float vy) {
    body->MassSetVelocity(slot, vx, vy);
}
void AdvBodyMassAddVelocity(const std::shared_ptr<TAdvBody>& body, int slot, float vx, float vy) {
    body->MassAddVelocity(slot, vx, vy);
}
float AdvBodyMassGetVelocityX(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetVelocityX(slot);
}
float AdvBodyMassGetVelocityY(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetVelocityY(slot);
}
float AdvBodyMassGetVX(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetVX(slot);
}
float AdvBodyMassGetVY(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetVY(slot);
}
float AdvBodyMassGetVelocity(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetVelocity(slot);
}
int AdvBodyMassGetColGroup(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassGetColGroup(slot);
}
void AdvBodyMassSetColGroup(const std::shared_ptr<TAdvBody>& body, int slot, int g) {
    body->MassSetColGroup(slot, g);
}
int AdvBodyMassIsActive(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->MassIsActive(slot);
}
void AdvBodyMassDraw(const std::shared_ptr<TAdvBody>& body, int slot) { body->MassDraw(slot); }
void AdvBodyMassDrawAll(const std::shared_ptr<TAdvBody>& body) { body->MassDrawAll(); }
// The argument is fixed at 1.0f. Another value needs a direct call to ConAddAll.
void AdvBodyConAddAll(const std::shared_ptr<TAdvBody>& body) { body->ConAddAll(1.0f); }
// mass1 and mass2 are ints next to each other, so the compiler cannot notice if they are swapped
// or if a constraint number is passed by mistake.
int AdvBodyConAdd(const std::shared_ptr<TAdvBody>& body, int mass1, int mass2, float restLength,
                  float stiffness) {
    return body->ConAdd(mass1, mass2, restLength, stiffness);
}
void AdvBodyConRemove(const std::shared_ptr<TAdvBody>& body, int slot) { body->ConRemove(slot); }
int AdvBodyConMaxIndex(const std::shared_ptr<TAdvBody>& body) { return body->ConMaxIndex(); }
// The lowest filled constraint slot supplies the body's rotation. Exchanging slots whose
// constraints read 0 and 90 changes AdvBodyGetRotation from 0 to 90, and a following Rotate(90)
// then turns nothing.
void AdvBodyConSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b) {
    body->ConSwapIndex(a, b);
}
void AdvBodyConCleanIndex(const std::shared_ptr<TAdvBody>& body) { body->ConCleanIndex(); }
int AdvBodyConExists(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConExists(slot);
}
// Gives the constraint itself for use with the Constraint functions. Test it first, as constraint
// slots can be empty too.
std::shared_ptr<TConstraint> AdvBodyConGet(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGet(slot);
}
void AdvBodyConSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s) {
    body->ConSetName(slot, s);
}
std::string AdvBodyConGetName(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetName(slot);
}
void AdvBodyConAssign(const std::shared_ptr<TAdvBody>& body, int slot) { body->ConAssign(slot); }
void AdvBodyConFree(const std::shared_ptr<TAdvBody>& body, int slot) { body->ConFree(slot); }
// Returns an int, where ConstraintGetMass1 returns the TMass handle. The two results cannot stand
// in for each other.
int AdvBodyConGetMass1(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetMass1(slot);
}
int AdvBodyConGetMass2(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetMass2(slot);
}
void AdvBodyConSetRestLength(const std::shared_ptr<TAdvBody>& body, int slot, float x) {
    body->ConSetRestLength(slot, x);
}
float AdvBodyConGetRestLength(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetRestLength(slot);
}
void AdvBodyConSetStiffness(const std::shared_ptr<TAdvBody>& body, int slot, float k) {
    body->ConSetStiffness(slot, k);
}
float AdvBodyConGetStiffness(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetStiffness(slot);
}
float AdvBodyConGetAngle(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetAngle(slot);
}
float AdvBodyConGetLength(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetLength(slot);
}
float AdvBodyConGetStress(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ConGetStress(slot);
}
void AdvBodyConDraw(const std::shared_ptr<TAdvBody>& body, int slot) { body->ConDraw(slot); }
void AdvBodyConDrawAll(const std::shared_ptr<TAdvBody>& body) { body->ConDrawAll(); }
// Image, mass and constraint are three ints in a row, so a wrong order compiles. RigCreate takes
// the same three in the same order, but as handles of different types, which the compiler does
// check.
int AdvBodyRigAdd(const std::shared_ptr<TAdvBody>& body, int image, int mass, int constraint,
                  float angle) {
    return body->RigAdd(image, mass, constraint, angle);
}
void AdvBodyRigRemove(const std::shared_ptr<TAdvBody>& body, int slot) { body->RigRemove(slot); }
int AdvBodyRigMaxIndex(const std::shared_ptr<TAdvBody>& body) { return body->RigMaxIndex(); }
void AdvBodyRigSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b) {
    body->RigSwapIndex(a, b);
}
void AdvBodyRigCleanIndex(const std::shared_ptr<TAdvBody>& body) { body->RigCleanIndex(); }
int AdvBodyRigExists(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigExists(slot);
}
std::shared_ptr<TRig> AdvBodyRigGet(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGet(slot);
}
void AdvBodyRigSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s) {
    body->RigSetName(slot, s);
}
std::string AdvBodyRigGetName(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetName(slot);
}
// The image is given by number here, whereas RigSetImage takes the image itself. The mass and
// constraint setters below differ from their Rig counterparts in the same way.
void AdvBodyRigSetImage(const std::shared_ptr<TAdvBody>& body, int slot, int image) {
    body->RigSetImage(slot, image);
}
int AdvBodyRigGetImage(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetImage(slot);
}
void AdvBodyRigSetMass(const std::shared_ptr<TAdvBody>& body, int slot, int mass) {
    body->RigSetMass(slot, mass);
}
int AdvBodyRigGetMass(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetMass(slot);
}
void AdvBodyRigSetConstraint(const std::shared_ptr<TAdvBody>& body, int slot, int constraint) {
    body->RigSetConstraint(slot, constraint);
}
int AdvBodyRigGetConstraint(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetConstraint(slot);
}
void AdvBodyRigSetAngle(const std::shared_ptr<TAdvBody>& body, int slot, float a) {
    body->RigSetAngle(slot, a);
}
float AdvBodyRigGetAngle(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetAngle(slot);
}
void AdvBodyRigSetScale(const std::shared_ptr<TAdvBody>& body, int slot, float x, float y) {
    body->RigSetScale(slot, x, y);
}
void AdvBodyRigGetScale(const std::shared_ptr<TAdvBody>& body, int slot, float& x, float& y) {
    body->RigGetScale(slot, x, y);
}
// Colour is three ints and alpha a separate float with its own setter. Nothing is clamped or
// scaled in this layer, so the numbers reach the rig as given.
void AdvBodyRigSetColor(const std::shared_ptr<TAdvBody>& body, int slot, int r, int g, int b) {
    body->RigSetColor(slot, r, g, b);
}
void AdvBodyRigGetColor(const std::shared_ptr<TAdvBody>& body, int slot, int& r, int& g, int& b) {
    body->RigGetColor(slot, r, g, b);
}
void AdvBodyRigSetAlpha(const std::shared_ptr<TAdvBody>& body, int slot, float a) {
    body->RigSetAlpha(slot, a);
}
float AdvBodyRigGetAlpha(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetAlpha(slot);
}
void AdvBodyRigSetBlend(const std::shared_ptr<TAdvBody>& body, int slot, int b) {
    body->RigSetBlend(slot, b);
}
int AdvBodyRigGetBlend(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->RigGetBlend(slot);
}
void AdvBodyRigDraw(const std::shared_ptr<TAdvBody>& body, int slot) { body->RigDraw(slot); }
// The overloads are chosen by the type of the source: an image already in memory, a path, or an
// open stream. The stream comes by non-const reference, so the caller's own stream object is used
// and not a copy.
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, const ImagePtr& image) {
    return body->ImageAdd(image);
}
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, const std::string& path) {
    return body->ImageAdd(path);
}
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, platform::TStream& stream) {
    return body->ImageAdd(stream);
}
void AdvBodyImageRemove(const std::shared_ptr<TAdvBody>& body, int slot) {
    body->ImageRemove(slot);
}
int AdvBodyImageMaxIndex(const std::shared_ptr<TAdvBody>& body) { return body->ImageMaxIndex(); }
void AdvBodyImageSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b) {
    body->ImageSwapIndex(a, b);
}
// Offers the same three sources as AdvBodyImageAdd, with the slot to fill placed before the
// source.
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot, const ImagePtr& image) {
    return body->ImageReplace(slot, image);
}
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& path) {
    return body->ImageReplace(slot, path);
}
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot,
                        platform::TStream& stream) {
    return body->ImageReplace(slot, stream);
}
void AdvBodyImageCleanIndex(const std::shared_ptr<TAdvBody>& body) { body->ImageCleanIndex(); }
int AdvBodyImageExists(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ImageExists(slot);
}
ImagePtr AdvBodyImageGet(const std::shared_ptr<TAdvBody>& body, int slot) {
    return body->ImageGet(slot);
}

// --- Rigs (TRig) ---

std::shared_ptr<TRig> RigCreate(const ImagePtr& image, const std::shared_ptr<TMass>& mass,
                                const std::shared_ptr<TConstraint>& con, float angle) {
    // Built from handles, so a rig can be made without a compound body. AdvBodyRigGet returns the
    // same type, which lets the functions below work on rigs of either origin.
    return TRig::Create(image, mass, con, angle);
}
void RigSetName(const std::shared_ptr<TRig>& rig, const std::string& s) { rig->SetName(s); }
std::string RigGetName(const std::shared_ptr<TRig>& rig) { return rig->GetName(); }
void RigSetImage(const std::shared_ptr<TRig>& rig, const ImagePtr& image) { rig->SetImage(image); }
ImagePtr RigGetImage(const std::shared_ptr<TRig>& rig) { return rig->GetImage(); }
void RigSetMass(const std::shared_ptr<TRig>& rig, const std::shared_ptr<TMass>& mass) {
    rig->SetMass(mass);
}
std::shared_ptr<TMass> RigGetMass(const std::shared_ptr<TRig>& rig) { return rig->GetMass(); }
void RigSetConstraint(const std::shared_ptr<TRig>& rig, const std::shared_ptr<TConstraint>& con) {
    rig->SetConstraint(con);
}
std::shared_ptr<TConstraint> RigGetConstraint(const std::shared_ptr<TRig>& rig) {
    return rig->GetConstraint();
}
void RigSetAngle(const std::shared_ptr<TRig>& rig, float a) { rig->SetAngle(a); }
float RigGetAngle(const std::shared_ptr<TRig>& rig) { return rig->GetAngle(); }
void RigSetScale(const std::shared_ptr<TRig>& rig, float x, float y) { rig->SetScale(x, y); }
// Both factors come back through references, in the order RigSetScale takes them.
void RigGetScale(const std::shared_ptr<TRig>& rig, float& x, float& y) { rig->GetScale(x, y); }
void RigSetColor(const std::shared_ptr<TRig>& rig, int r, int g, int b) { rig->SetColor(r, g, b); }
void RigGetColor(const std::shared_ptr<TRig>& rig, int& r, int& g, int& b) {
    rig->GetColor(r, g, b);
}
void RigSetAlpha(const std::shared_ptr<TRig>& rig, float a) { rig->SetAlpha(a); }
float RigGetAlpha(const std::shared_ptr<TRig>& rig) { return rig->GetAlpha(); }
void RigSetBlend(const std::shared_ptr<TRig>& rig, int b) { rig->SetBlend(b); }
int RigGetBlend(const std::shared_ptr<TRig>& rig) { return rig->GetBlend(); }
void RigDraw(const std::shared_ptr<TRig>& rig) { rig->Draw(); }

// --- Zones (TZone) ---

std::shared_ptr<TZone> ZoneCreate(const std::vector<float>& verts, int style, float friction,
                                  int colGroup, int qtLevel) {
    // The vertices are one flat list of floats passed by const reference, so the caller's vector
    // is not altered. The list comes first and the quadtree level last.
    return TZone::Create(verts, style, friction, colGroup, qtLevel);
}
std::shared_ptr<TZone> ZoneLoad(const std::string& path) { return TZone::Load(path); }
void ZoneSetFriction(const std::shared_ptr<TZone>& zone, float f) { zone->SetFriction(f); }
void ZonePosition(const std::shared_ptr<TZone>& zone, float x, float y) { zone->Position(x, y); }
void ZoneMove(const std::shared_ptr<TZone>& zone, float dx, float dy) { zone->Move(dx, dy); }
// Zones have wrappers for Position, Move, Rotate and Turn, but none called Spin or Translate, so
// code written for compound bodies does not carry over name for name.
void ZoneRotate(const std::shared_ptr<TZone>& zone, float deg) { zone->Rotate(deg); }
void ZoneTurn(const std::shared_ptr<TZone>& zone, float deg) { zone->Turn(deg); }
void ZoneCalcQuadTree(const std::shared_ptr<TZone>& zone, int level) { zone->CalcQuadTree(level); }
// Despite the singular name this is a list of floats, not one number. It is returned by value, so
// editing it does not reshape the zone.
std::vector<float> ZoneGetArea(const std::shared_ptr<TZone>& zone) { return zone->GetArea(); }
float ZoneGetPositionX(const std::shared_ptr<TZone>& zone) { return zone->GetPositionX(); }
float ZoneGetPositionY(const std::shared_ptr<TZone>& zone) { return zone->GetPositionY(); }
void ZoneSetColGroup(const std::shared_ptr<TZone>& zone, int g) { zone->SetColGroup(g); }
int ZoneGetColGroup(const std::shared_ptr<TZone>& zone) { return zone->GetColGroup(); }
// The caller's handle is not reset, because it comes in by const reference. Memory is given back
// when the last shared owner lets go.
void ZoneFree(const std::shared_ptr<TZone>& zone) { zone->Free(); }
void ZoneImageSet(const std::shared_ptr<TZone>& zone, const ImagePtr& image) {
    zone->ImageSet(image);
}
void ZoneDraw(const std::shared_ptr<TZone>& zone) { zone->Draw(); }
// The argument is fixed at 1 and not offered to callers.
void ZoneDrawQuadTree(const std::shared_ptr<TZone>& zone) { zone->DrawQuadTree(1); }
void ZoneOverrideCollision(const std::shared_ptr<TZone>& zone, TZone::Response fn) {
    zone->OverrideCollision(fn);
}

// --- Collision events (TColEvent) ---

std::shared_ptr<TColEvent> ColEventCreate(const std::shared_ptr<TMass>& mass,
                                          const ObjectPtr& other, float x, float y, float force) {
    // The second object is a general ObjectPtr, so a mass or a zone can be passed. The event is
    // returned to the caller, who can then hand it to ColEventEmit or ColEventPost.
    return TColEvent::Create(mass, other, x, y, force);
}
// Takes no event, as the mode is set through a static method. ColEventPost instead receives a mode
// along with the single event it is given.
void ColEventSetMode(int mode) { TColEvent::SetMode(mode); }
void ColEventEmit(const std::shared_ptr<TColEvent>& event) { TColEvent::Emit(event); }
void ColEventPost(const std::shared_ptr<TColEvent>& event, int mode) {
    TColEvent::Post(event, mode);
}
// Test the handle before passing it to the ColEventGet functions, which dereference the event
// directly.
std::shared_ptr<TColEvent> ColEventPoll() { return TColEvent::Poll(); }
std::shared_ptr<TColEvent> ColEventPeek() { return TColEvent::Peek(); }
// The order counts: the collision queries put the mass first and the other object second. An empty
// second handle means the world bounds, so a zone pointer that is null by accident asks a
// different question. AdvBodyCollideZone tests for that case beforehand; this function does not.
std::shared_ptr<TColEvent> ColEventSeek(const ObjectPtr& a, const ObjectPtr& b) {
    return TColEvent::Seek(a, b);
}
void ColEventFlush() { TColEvent::Flush(); }
std::shared_ptr<TColEvent> ColEventGetCurrent() { return TColEvent::GetCurrent(); }
int ColEventGetID(const std::shared_ptr<TColEvent>& event) { return event->GetID(); }
// The returned handles share ownership and can be kept longer than the event. Check each one
// before use, since the second party to a contact may be a mass, a zone or the world bounds.
std::shared_ptr<TMass> ColEventGetMass1(const std::shared_ptr<TColEvent>& event) {
    return event->GetMass1();
}
std::shared_ptr<TMass> ColEventGetMass2(const std::shared_ptr<TColEvent>& event) {
    return event->GetMass2();
}
std::shared_ptr<TZone> ColEventGetZone(const std::shared_ptr<TColEvent>& event) {
    return event->GetZone();
}
float ColEventGetX(const std::shared_ptr<TColEvent>& event) { return event->GetX(); }
float ColEventGetY(const std::shared_ptr<TColEvent>& event) { return event->GetY(); }
float ColEventGetForce(const std::shared_ptr<TColEvent>& event) { return event->GetForce(); }

// --- World, under its second name ---

std::shared_ptr<TPhysics> WorldCreate(float boundsMaxX, float boundsMaxY, float gravityY,
                                      float gravityX, int iterations) {
    // Reaches the same static TPhysics methods as the Physics names, so it does not open a second,
    // separate world. Vertical gravity again comes before horizontal.
    return TPhysics::Create(boundsMaxX, boundsMaxY, gravityY, gravityX, iterations);
}
// Calling this and PhysicsUpdate in one frame runs TPhysics::Update twice. Settings made under
// either name apply to both.
void WorldUpdate() { TPhysics::Update(); }
void WorldFree() { TPhysics::Free(); }
void WorldSetGravity(float x, float y) { TPhysics::SetGravity(x, y); }
void WorldSetIterations(int n) { TPhysics::SetIterations(n); }
// The second set of names is a subset: reading the bounds, threads, drawing, ray casts, queries
// and saved states are available under the Physics names alone.
void WorldSetBounds(float x1, float y1, float x2, float y2) { TPhysics::SetBounds(x1, y1, x2, y2); }
void WorldSetFriction(float f) { TPhysics::SetFriction(f); }
void WorldUseShiftedGrid(int on) { TPhysics::UseShiftedGrid(on); }
void WorldSetGridSize(int n) { TPhysics::SetGridSize(n); }
