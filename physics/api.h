/*
 * Lets a caller build, step and query a physics scene through plain calls that pass shared
 * pointers and numbers. Create, copy and load functions hand out a shared pointer, and later calls
 * on that object take it back as their first argument. World and event-queue operations have no
 * such owner to pass: they work on state held by the types, so a setting made by one caller also
 * holds for the next. Parts of a compound body are named by body and slot number, while
 * free-standing masses, constraints and rigs are named by pointer. Where one call has several
 * results, it writes them through non-const references.
 */
#pragma once
/// @file
/// The free-function interface: one plain function per public operation of
/// the library's types, each forwarding to that operation. A function for a
/// method takes the object first; functions for type-level operations take
/// the operation's arguments. Functions of operations without a result
/// return nothing. No function checks its object argument: it must be a live
/// object of the named type.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "physics/advbody.h"
#include "physics/body.h"
#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/rig.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/image.h"
#include "platform/object.h"

/// @name World (TPhysics)
///@{

/// `PhysicsName(args)` calls `TPhysics::Name(args)`: PhysicsCreate is
/// TPhysics::Create, PhysicsUpdate is TPhysics::Update, and so on through
/// this group. Note the order in PhysicsCreate: gravity y before gravity x.
std::shared_ptr<TPhysics> PhysicsCreate(float boundsMaxX, float boundsMaxY, float gravityY,
                                        float gravityX, int iterations);
// Stepping is a type-level operation, so there is no parameter by which a caller could choose
// between worlds.
void PhysicsUpdate();
void PhysicsFree();
// Takes x first, the reverse of PhysicsCreate: the pair (0, 5) here matches the gravity arguments
// 5, 0 there, and a mix-up compiles silently.
void PhysicsSetGravity(float x, float y);
void PhysicsSetIterations(int n);
// Names both corners of the bounds, where PhysicsCreate takes the far corner alone.
void PhysicsSetBounds(float x1, float y1, float x2, float y2);
// The four results go to the caller's float variables, one whole corner before the other. Swapping
// the middle two arguments compiles and mixes up minY with maxX.
void PhysicsGetBounds(float& minX, float& minY, float& maxX, float& maxY);
// This group has getters for the bounds and the thread count, but not for friction, gravity,
// iterations or grid size. A caller who wants to put an old value back has to remember it.
void PhysicsSetFriction(float f);
void PhysicsUseShiftedGrid(int on);
void PhysicsSetGridSize(int n);
void PhysicsSetThreads(int n);
int PhysicsGetThreads();
void PhysicsSetDrawCoords(float x, float y);
void PhysicsSetDrawZoom(float z);
void PhysicsSetDrawRotation(float deg);
void PhysicsUpdateTransform();
float PhysicsMouseX();
float PhysicsMouseY();
// Both coordinates go in although one number comes out, because in a rotated view each axis
// depends on both: after a quarter turn the x result comes from the y input.
float PhysicsSimX(float sx, float sy);
float PhysicsSimY(float sx, float sy);
void PhysicsDrawImage(const ImagePtr& image, float x, float y, int frame);
void PhysicsDrawPoly(const std::vector<float>& xy, float x, float y);
void PhysicsDrawLine(float x1, float y1, float x2, float y2);
void PhysicsDrawOval(float x, float y, float w, float h);
void PhysicsDrawRect(float x, float y, float w, float h);
// Convert a whole point by giving the same pair to this function and to PhysicsScreenY.
float PhysicsScreenX(float x, float y);
float PhysicsScreenY(float x, float y);
// There are two outputs: the int result, and the details written to the caller's hit object.
// PhysicsRayCastAll needs no such object, as its hits come back in a vector that the caller owns.
int PhysicsRayCast(float x1, float y1, float x2, float y2, int group, TRayHit& hit);
std::vector<TRayHit> PhysicsRayCastAll(float x1, float y1, float x2, float y2, int group);
// The vector holds shared pointers, so the masses found stay alive for as long as the caller keeps
// it.
std::vector<std::shared_ptr<TMass>> PhysicsQueryBox(float x1, float y1, float x2, float y2);
// The elements are typed as the common base, since the objects found can differ in kind. A dynamic
// pointer cast tells them apart: it gives null when the object is not of the type asked for.
std::vector<ObjectPtr> PhysicsQueryPoint(float x, float y);
// The state comes as an object of its own. PhysicsRestoreState takes it by const reference, so
// restoring does not use up the caller's pointer.
std::shared_ptr<TWorldState> PhysicsSaveState();
// The int is the operation's own result, passed on so that the caller can act on it.
int PhysicsRestoreState(const std::shared_ptr<TWorldState>& state);
// Good for comparing states cheaply: different values show different states, but equal values are
// not full proof of equal ones, since many states must share 64 bits.
uint64_t PhysicsStateHash();

///@}

/// @name Masses (TMass)
///@{

/// `MassName(m, args)` calls `m->Name(args)`; MassCreate and MassCopy make a
/// mass as TMass::Create and TMass::Copy do.
std::shared_ptr<TMass> MassCreate(float x, float y, float mass, float radius, float friction,
                                  int colGroup);
// Makes a second mass. Copying the shared pointer instead would only add an owner to the same
// mass.
std::shared_ptr<TMass> MassCopy(const std::shared_ptr<TMass>& m);
void MassSetName(const std::shared_ptr<TMass>& m, const std::string& s);
std::string MassGetName(const std::shared_ptr<TMass>& m);
void MassMove(const std::shared_ptr<TMass>& m, float dx, float dy);
// Has the same argument list as MassMove but reaches a different TMass method, so the compiler
// will not notice if one is used for the other.
void MassTranslate(const std::shared_ptr<TMass>& m, float dx, float dy);
// The arguments are a place, not an offset: for a mass at (10, 5), the pair (2, 3) means (2, 3)
// here and (12, 8) in MassMove.
void MassPosition(const std::shared_ptr<TMass>& m, float x, float y);
float MassGetPositionX(const std::shared_ptr<TMass>& m);
float MassGetPositionY(const std::shared_ptr<TMass>& m);
void MassGetPosition(const std::shared_ptr<TMass>& m, float& x, float& y);
// Reaches TMass::GetX, not GetPositionX; this layer does not tie the two together.
float MassGetX(const std::shared_ptr<TMass>& m);
float MassGetY(const std::shared_ptr<TMass>& m);
void MassSetMass(const std::shared_ptr<TMass>& m, float mass);
float MassGetMass(const std::shared_ptr<TMass>& m);
void MassSetRadius(const std::shared_ptr<TMass>& m, float r);
float MassGetRadius(const std::shared_ptr<TMass>& m);
void MassSetFriction(const std::shared_ptr<TMass>& m, float f);
float MassGetFriction(const std::shared_ptr<TMass>& m);
void MassFreeze(const std::shared_ptr<TMass>& m);
void MassThaw(const std::shared_ptr<TMass>& m);
int MassIsFrozen(const std::shared_ptr<TMass>& m);
void MassSetVelocity(const std::shared_ptr<TMass>& m, float vx, float vy);
void MassAddVelocity(const std::shared_ptr<TMass>& m, float vx, float vy);
float MassGetVelocityX(const std::shared_ptr<TMass>& m);
float MassGetVelocityY(const std::shared_ptr<TMass>& m);
float MassGetVX(const std::shared_ptr<TMass>& m);
float MassGetVY(const std::shared_ptr<TMass>& m);
// A single number, so the direction has to come from MassGetVelocityX and MassGetVelocityY.
float MassGetVelocity(const std::shared_ptr<TMass>& m);
int MassGetColGroup(const std::shared_ptr<TMass>& m);
void MassSetColGroup(const std::shared_ptr<TMass>& m, int g);
void MassDraw(const std::shared_ptr<TMass>& m);

///@}

/// @name Constraints (TConstraint)
///@{

/// `ConstraintName(c, args)` calls `c->Name(args)`; ConstraintCreate is
/// TConstraint::Create.
std::shared_ptr<TConstraint> ConstraintCreate(const std::shared_ptr<TMass>& m1,
                                              const std::shared_ptr<TMass>& m2, float restLength,
                                              float stiffness);
void ConstraintSetName(const std::shared_ptr<TConstraint>& c, const std::string& s);
std::string ConstraintGetName(const std::shared_ptr<TConstraint>& c);
// The body's list stores a shared pointer, so an assigned constraint lives on after the caller
// drops its own.
void ConstraintAssign(const std::shared_ptr<TConstraint>& c, const std::shared_ptr<TBody>& body);
// Needs the body too, because membership is kept in the body's list and not by this layer.
// BodyClear lets go of all constraints at once.
void ConstraintFree(const std::shared_ptr<TConstraint>& c, const std::shared_ptr<TBody>& body);
std::shared_ptr<TMass> ConstraintGetMass1(const std::shared_ptr<TConstraint>& c);
std::shared_ptr<TMass> ConstraintGetMass2(const std::shared_ptr<TConstraint>& c);
void ConstraintSetRestLength(const std::shared_ptr<TConstraint>& c, float x);
float ConstraintGetRestLength(const std::shared_ptr<TConstraint>& c);
void ConstraintSetStiffness(const std::shared_ptr<TConstraint>& c, float k);
float ConstraintGetStiffness(const std::shared_ptr<TConstraint>& c);
float ConstraintGetAngle(const std::shared_ptr<TConstraint>& c);
float ConstraintGetLength(const std::shared_ptr<TConstraint>& c);
float ConstraintGetStress(const std::shared_ptr<TConstraint>& c);
void ConstraintDraw(const std::shared_ptr<TConstraint>& c);

///@}

/// @name Bodies (TBody)
///@{

/// `BodyName(body, args)` calls `body->Name(args)`; BodyCreate makes a new
/// empty body (the type has no Create of its own).
std::shared_ptr<TBody> BodyCreate();
// TBody::SetName returns 0 on every path, so nothing is lost by returning nothing here.
void BodySetName(const std::shared_ptr<TBody>& body, const std::string& s);
std::string BodyGetName(const std::shared_ptr<TBody>& body);
// Each call copies the list. Store the result before looping: begin() from one call and end() from
// another belong to different lists.
std::list<std::shared_ptr<TConstraint>> BodyGetConstraints(const std::shared_ptr<TBody>& body);
// The body and its name stay usable, and clearing a second time finds an empty list and does
// nothing.
void BodyClear(const std::shared_ptr<TBody>& body);

///@}

/// @name Compound bodies (TAdvBody)
///@{

/// `AdvBodyName(body, args)` calls `body->Name(args)`, with element slots
/// as ints: AdvBodyMassGetX(body, 2) is body->MassGetX(2). AdvBodyCreate
/// makes a new empty body, AdvBodyLoad is TAdvBody::Load.
std::shared_ptr<TAdvBody> AdvBodyCreate();
// No function here checks its object argument, so test the returned pointer before passing it on.
std::shared_ptr<TAdvBody> AdvBodyLoad(const std::string& path, int activate);
/// Saves with a backup and the images inside the file: TAdvBody::Save(path,
/// 1, 1), and its result, 0 or -1.
int AdvBodySave(const std::shared_ptr<TAdvBody>& body, const std::string& path);
std::shared_ptr<TAdvBody> AdvBodyCopy(const std::shared_ptr<TAdvBody>& body);
void AdvBodyCleanIndex(const std::shared_ptr<TAdvBody>& body);
void AdvBodyActivate(const std::shared_ptr<TAdvBody>& body);
void AdvBodyDeActivate(const std::shared_ptr<TAdvBody>& body);
void AdvBodyDraw(const std::shared_ptr<TAdvBody>& body);
void AdvBodyMove(const std::shared_ptr<TAdvBody>& body, float dx, float dy);
void AdvBodyTranslate(const std::shared_ptr<TAdvBody>& body, float dx, float dy);
void AdvBodyPosition(const std::shared_ptr<TAdvBody>& body, float x, float y);
void AdvBodyGetPosition(const std::shared_ptr<TAdvBody>& body, float& x, float& y);
float AdvBodyGetX(const std::shared_ptr<TAdvBody>& body);
float AdvBodyGetY(const std::shared_ptr<TAdvBody>& body);
void AdvBodyRotate(const std::shared_ptr<TAdvBody>& body, float angle);
float AdvBodyGetRotation(const std::shared_ptr<TAdvBody>& body);
void AdvBodySpin(const std::shared_ptr<TAdvBody>& body, float angle);
// Rotate, Spin and Turn share one argument list but lead to three separate TAdvBody methods, so a
// wrong choice compiles. Check the method itself before swapping one for another.
void AdvBodyTurn(const std::shared_ptr<TAdvBody>& body, float angle);
// The three collide functions return the same list type, so one piece of code can go through the
// events of any of them.
std::shared_ptr<TColEventList> AdvBodyCollideAdvBody(const std::shared_ptr<TAdvBody>& body,
                                                     const std::shared_ptr<TAdvBody>& other);
std::shared_ptr<TColEventList> AdvBodyCollideZone(const std::shared_ptr<TAdvBody>& body,
                                                  const std::shared_ptr<TZone>& zone);
// Nothing is passed for the other side, because the bounds belong to the world. Contact events of
// the bounds kind likewise carry the world as their second object.
std::shared_ptr<TColEventList> AdvBodyCollideBounds(const std::shared_ptr<TAdvBody>& body);
// Takes its numbers in the same order as MassCreate, but answers with an int where MassCreate
// gives a pointer.
int AdvBodyMassAdd(const std::shared_ptr<TAdvBody>& body, float x, float y, float mass,
                   float radius, float friction, int colGroup);
// A shared pointer taken earlier with AdvBodyMassGet keeps that mass object alive even after its
// slot is given up.
void AdvBodyMassRemove(const std::shared_ptr<TAdvBody>& body, int slot);
// An index limit does not say which slots below it are in use; AdvBodyMassExists answers that for
// a single slot.
int AdvBodyMassMaxIndex(const std::shared_ptr<TAdvBody>& body);
// Slot numbers held by the caller are plain ints and do not follow the swap: after swapping 2 and
// 5, a variable holding 2 names the mass that used to be 5.
void AdvBodyMassSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b);
void AdvBodyMassCleanIndex(const std::shared_ptr<TAdvBody>& body);
int AdvBodyMassExists(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s);
// The way from a slot to a pointer: the result can be given to the Mass functions above.
std::shared_ptr<TMass> AdvBodyMassGet(const std::shared_ptr<TAdvBody>& body, int slot);
std::string AdvBodyMassGetName(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassMove(const std::shared_ptr<TAdvBody>& body, int slot, float dx, float dy);
void AdvBodyMassTranslate(const std::shared_ptr<TAdvBody>& body, int slot, float dx, float dy);
void AdvBodyMassPosition(const std::shared_ptr<TAdvBody>& body, int slot, float x, float y);
float AdvBodyMassGetPositionX(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetPositionY(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassGetPosition(const std::shared_ptr<TAdvBody>& body, int slot, float& x, float& y);
float AdvBodyMassGetX(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetY(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetMass(const std::shared_ptr<TAdvBody>& body, int slot, float mass);
float AdvBodyMassGetMass(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetRadius(const std::shared_ptr<TAdvBody>& body, int slot, float r);
float AdvBodyMassGetRadius(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetFriction(const std::shared_ptr<TAdvBody>& body, int slot, float f);
float AdvBodyMassGetFriction(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassFreeze(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassThaw(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyMassIsFrozen(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetVelocity(const std::shared_ptr<TAdvBody>& body, int slot, float vx, float vy);
void AdvBodyMassAddVelocity(const std::shared_ptr<TAdvBody>& body, int slot, float vx, float vy);
float AdvBodyMassGetVelocityX(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetVelocityY(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetVX(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetVY(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyMassGetVelocity(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyMassGetColGroup(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassSetColGroup(const std::shared_ptr<TAdvBody>& body, int slot, int g);
// Has no counterpart among the Mass functions, so this question can only be asked by slot here.
int AdvBodyMassIsActive(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassDraw(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyMassDrawAll(const std::shared_ptr<TAdvBody>& body);
/// ConAddAll with stiffness 1: rigid.
void AdvBodyConAddAll(const std::shared_ptr<TAdvBody>& body);
// The ends are slots of this same body, so a mass held elsewhere cannot be named. ConstraintCreate
// takes pointers and has no such limit.
int AdvBodyConAdd(const std::shared_ptr<TAdvBody>& body, int mass1, int mass2, float restLength,
                  float stiffness);
void AdvBodyConRemove(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyConMaxIndex(const std::shared_ptr<TAdvBody>& body);
void AdvBodyConSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b);
void AdvBodyConCleanIndex(const std::shared_ptr<TAdvBody>& body);
int AdvBodyConExists(const std::shared_ptr<TAdvBody>& body, int slot);
std::shared_ptr<TConstraint> AdvBodyConGet(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s);
std::string AdvBodyConGetName(const std::shared_ptr<TAdvBody>& body, int slot);
// Unlike ConstraintAssign, this takes no target body: the compound body is the only one named.
void AdvBodyConAssign(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConFree(const std::shared_ptr<TAdvBody>& body, int slot);
// Gives a slot, not a pointer. To reach the mass itself, pass the number to AdvBodyMassGet with
// the same body.
int AdvBodyConGetMass1(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyConGetMass2(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConSetRestLength(const std::shared_ptr<TAdvBody>& body, int slot, float x);
float AdvBodyConGetRestLength(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConSetStiffness(const std::shared_ptr<TAdvBody>& body, int slot, float k);
float AdvBodyConGetStiffness(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyConGetAngle(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyConGetLength(const std::shared_ptr<TAdvBody>& body, int slot);
float AdvBodyConGetStress(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConDraw(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyConDrawAll(const std::shared_ptr<TAdvBody>& body);
// The image, mass and constraint slots are three ints in a row, so a wrong order compiles.
// RigCreate has a different pointer type for each of them.
int AdvBodyRigAdd(const std::shared_ptr<TAdvBody>& body, int image, int mass, int constraint,
                  float angle);
void AdvBodyRigRemove(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyRigMaxIndex(const std::shared_ptr<TAdvBody>& body);
void AdvBodyRigSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b);
void AdvBodyRigCleanIndex(const std::shared_ptr<TAdvBody>& body);
int AdvBodyRigExists(const std::shared_ptr<TAdvBody>& body, int slot);
std::shared_ptr<TRig> AdvBodyRigGet(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetName(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& s);
std::string AdvBodyRigGetName(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetImage(const std::shared_ptr<TAdvBody>& body, int slot, int image);
int AdvBodyRigGetImage(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetMass(const std::shared_ptr<TAdvBody>& body, int slot, int mass);
int AdvBodyRigGetMass(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetConstraint(const std::shared_ptr<TAdvBody>& body, int slot, int constraint);
int AdvBodyRigGetConstraint(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetAngle(const std::shared_ptr<TAdvBody>& body, int slot, float a);
float AdvBodyRigGetAngle(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetScale(const std::shared_ptr<TAdvBody>& body, int slot, float x, float y);
void AdvBodyRigGetScale(const std::shared_ptr<TAdvBody>& body, int slot, float& x, float& y);
// Colour and alpha are set by separate calls, the first with ints and the other with a float, so
// fading a rig needs no knowledge of its colour.
void AdvBodyRigSetColor(const std::shared_ptr<TAdvBody>& body, int slot, int r, int g, int b);
void AdvBodyRigGetColor(const std::shared_ptr<TAdvBody>& body, int slot, int& r, int& g, int& b);
void AdvBodyRigSetAlpha(const std::shared_ptr<TAdvBody>& body, int slot, float a);
float AdvBodyRigGetAlpha(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigSetBlend(const std::shared_ptr<TAdvBody>& body, int slot, int b);
int AdvBodyRigGetBlend(const std::shared_ptr<TAdvBody>& body, int slot);
void AdvBodyRigDraw(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, const ImagePtr& image);
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, const std::string& path);
// The stream is a non-const reference: it must be a named object, it stays the caller's, and
// reading may move its position.
int AdvBodyImageAdd(const std::shared_ptr<TAdvBody>& body, platform::TStream& stream);
void AdvBodyImageRemove(const std::shared_ptr<TAdvBody>& body, int slot);
int AdvBodyImageMaxIndex(const std::shared_ptr<TAdvBody>& body);
void AdvBodyImageSwapIndex(const std::shared_ptr<TAdvBody>& body, int a, int b);
// Works on an existing slot. Rigs name their image by slot number, so replacing it avoids having
// to give them a new number.
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot, const ImagePtr& image);
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot, const std::string& path);
int AdvBodyImageReplace(const std::shared_ptr<TAdvBody>& body, int slot, platform::TStream& stream);
void AdvBodyImageCleanIndex(const std::shared_ptr<TAdvBody>& body);
int AdvBodyImageExists(const std::shared_ptr<TAdvBody>& body, int slot);
ImagePtr AdvBodyImageGet(const std::shared_ptr<TAdvBody>& body, int slot);

///@}

/// @name Rigs (TRig)
///@{

/// `RigName(rig, args)` calls `rig->Name(args)`; RigCreate is TRig::Create.
std::shared_ptr<TRig> RigCreate(const ImagePtr& image, const std::shared_ptr<TMass>& mass,
                                const std::shared_ptr<TConstraint>& con, float angle);
void RigSetName(const std::shared_ptr<TRig>& rig, const std::string& s);
std::string RigGetName(const std::shared_ptr<TRig>& rig);
void RigSetImage(const std::shared_ptr<TRig>& rig, const ImagePtr& image);
ImagePtr RigGetImage(const std::shared_ptr<TRig>& rig);
void RigSetMass(const std::shared_ptr<TRig>& rig, const std::shared_ptr<TMass>& mass);
std::shared_ptr<TMass> RigGetMass(const std::shared_ptr<TRig>& rig);
// Takes the constraint itself; for a rig inside a compound body, AdvBodyRigSetConstraint takes a
// slot instead.
void RigSetConstraint(const std::shared_ptr<TRig>& rig, const std::shared_ptr<TConstraint>& con);
std::shared_ptr<TConstraint> RigGetConstraint(const std::shared_ptr<TRig>& rig);
void RigSetAngle(const std::shared_ptr<TRig>& rig, float a);
float RigGetAngle(const std::shared_ptr<TRig>& rig);
void RigSetScale(const std::shared_ptr<TRig>& rig, float x, float y);
void RigGetScale(const std::shared_ptr<TRig>& rig, float& x, float& y);
void RigSetColor(const std::shared_ptr<TRig>& rig, int r, int g, int b);
void RigGetColor(const std::shared_ptr<TRig>& rig, int& r, int& g, int& b);
void RigSetAlpha(const std::shared_ptr<TRig>& rig, float a);
float RigGetAlpha(const std::shared_ptr<TRig>& rig);
void RigSetBlend(const std::shared_ptr<TRig>& rig, int b);
int RigGetBlend(const std::shared_ptr<TRig>& rig);
void RigDraw(const std::shared_ptr<TRig>& rig);

///@}

/// @name Zones (TZone)
///@{

/// `ZoneName(zone, args)` calls `zone->Name(args)`; ZoneCreate and ZoneLoad
/// are TZone::Create and TZone::Load.
std::shared_ptr<TZone> ZoneCreate(const std::vector<float>& verts, int style, float friction,
                                  int colGroup, int qtLevel);
std::shared_ptr<TZone> ZoneLoad(const std::string& path);
void ZoneSetFriction(const std::shared_ptr<TZone>& zone, float f);
void ZonePosition(const std::shared_ptr<TZone>& zone, float x, float y);
void ZoneMove(const std::shared_ptr<TZone>& zone, float dx, float dy);
void ZoneRotate(const std::shared_ptr<TZone>& zone, float deg);
void ZoneTurn(const std::shared_ptr<TZone>& zone, float deg);
void ZoneCalcQuadTree(const std::shared_ptr<TZone>& zone, int level);
// The vector is the caller's own copy, so changing its numbers leaves the zone as it was.
std::vector<float> ZoneGetArea(const std::shared_ptr<TZone>& zone);
float ZoneGetPositionX(const std::shared_ptr<TZone>& zone);
float ZoneGetPositionY(const std::shared_ptr<TZone>& zone);
void ZoneSetColGroup(const std::shared_ptr<TZone>& zone, int g);
int ZoneGetColGroup(const std::shared_ptr<TZone>& zone);
// Cannot reset the caller's pointer, which comes by const reference. The zone object itself lasts
// until its last shared pointer is gone.
void ZoneFree(const std::shared_ptr<TZone>& zone);
void ZoneImageSet(const std::shared_ptr<TZone>& zone, const ImagePtr& image);
void ZoneDraw(const std::shared_ptr<TZone>& zone);
/// The quadtree's leaves, filled.
void ZoneDrawQuadTree(const std::shared_ptr<TZone>& zone);
void ZoneOverrideCollision(const std::shared_ptr<TZone>& zone, TZone::Response fn);

///@}

/// @name Collision events (TColEvent)
///@{

/// `ColEventName(args)` calls `TColEvent::Name(args)` for the type-level
/// operations (Create, SetMode, Emit, Post, Poll, Peek, Seek, Flush,
/// GetCurrent), and `event->Name()` for the getters.
std::shared_ptr<TColEvent> ColEventCreate(const std::shared_ptr<TMass>& mass,
                                          const ObjectPtr& other, float x, float y, float force);
// The mode stays in force until the next call. It governs ColEventEmit and the contacts found by
// the step, while ColEventPost uses the mode it is given.
void ColEventSetMode(int mode);
// Runs the collision hooks first, even when the mode is discard, and queues what they return. A
// hook can thus change, replace or drop the event.
void ColEventEmit(const std::shared_ptr<TColEvent>& event);
// Skips the hooks; a null event is ignored. If the pair already has a queued event, that one takes
// the new position, and forces 3 and 2 become 5, or 2 in replace mode.
void ColEventPost(const std::shared_ptr<TColEvent>& event, int mode);
// Gives events oldest first and makes each the current one. On an empty queue it returns null and
// clears the current event, so a loop can run until null.
std::shared_ptr<TColEvent> ColEventPoll();
// Neither takes the event off the queue nor changes the current event.
std::shared_ptr<TColEvent> ColEventPeek();
// Two objects may be given in either order. A null second object stands for the current world,
// which finds a bounds contact. Events already polled are still found until the flush.
std::shared_ptr<TColEvent> ColEventSeek(const ObjectPtr& a, const ObjectPtr& b);
// Also clears the current event. An event the caller still holds keeps its contents.
void ColEventFlush();
// The event of the last ColEventPoll, or null after a flush or after polling an empty queue.
std::shared_ptr<TColEvent> ColEventGetCurrent();
// Tells the kind of the second object: mass, zone, bounds or custom. It is not a serial number.
int ColEventGetID(const std::shared_ptr<TColEvent>& event);
std::shared_ptr<TMass> ColEventGetMass1(const std::shared_ptr<TColEvent>& event);
// Null unless the second object is a mass, so test it before use.
std::shared_ptr<TMass> ColEventGetMass2(const std::shared_ptr<TColEvent>& event);
std::shared_ptr<TZone> ColEventGetZone(const std::shared_ptr<TColEvent>& event);
float ColEventGetX(const std::shared_ptr<TColEvent>& event);
float ColEventGetY(const std::shared_ptr<TColEvent>& event);
// Covers the pair's merged contacts, not necessarily a single one.
float ColEventGetForce(const std::shared_ptr<TColEvent>& event);

///@}

/// @name World, under its second name
///@{

/// `WorldName(args)` is `PhysicsName(args)`: the same TPhysics operations
/// under the name the world goes by in the guide.
std::shared_ptr<TPhysics> WorldCreate(float boundsMaxX, float boundsMaxY, float gravityY,
                                      float gravityX, int iterations);
// A step made here is the same as one made by PhysicsUpdate, so calls under both names can be
// mixed.
void WorldUpdate();
void WorldFree();
// Again x first, while WorldCreate takes gravity y first.
void WorldSetGravity(float x, float y);
void WorldSetIterations(int n);
void WorldSetBounds(float x1, float y1, float x2, float y2);
void WorldSetFriction(float f);
void WorldUseShiftedGrid(int on);
// The second name covers only the functions of this group; threads, drawing, ray casts, queries
// and saved states are reached by their Physics names.
void WorldSetGridSize(int n);
///@}
