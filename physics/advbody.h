#pragma once
/// @file
/// TAdvBody: the compound body. A TBody that also owns four numbered families
/// of elements -- masses, constraints, images and rigs -- addressed by slot
/// number. Slots emptied by a removal stay counted as holes until the family's
/// CleanIndex closes them, so slot numbers a caller keeps stay valid.
///
/// Every slot number given to an operation is checked: a number outside
/// 0 .. count - 1 is treated exactly like an empty slot (setters do nothing,
/// getters answer 0, 0.0, "" or none, Adds that name it refuse with -1).

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "physics/body.h"
#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/rig.h"
#include "platform/image.h"

class TZone;
namespace platform { class TStream; }

/// The events a contact query returns.
using TColEventList = std::list<std::shared_ptr<TColEvent>>;

/// The compound body: a TBody that owns four numbered families of elements,
/// masses, constraints, images and rigs, addressed by slot number (see the
/// file description). Operations without a result return 0.
class TAdvBody : public TBody {
public:
    /// Holes cost nothing in a body file, so a loader cannot tell a real slot
    /// count from a damaged one by the bytes that follow; it accepts at most
    /// this many slots more than those bytes, and Save writes no body with more
    /// holes than this in one family, so that every saved body loads.
    static constexpr int MAX_HOLES = 65536;

    /// An empty body, in no world.
    TAdvBody() = default;

    ///@{
    /// Slot counts (holes included) and the slot arrays, which may be longer:
    /// masses, constraints, images and rigs.
    int mIndex = 0;
    std::vector<std::shared_ptr<TMass>> mArray;
    int cIndex = 0;
    std::vector<std::shared_ptr<TConstraint>> cArray;
    int iIndex = 0;
    std::vector<ImagePtr> iArray;
    int rIndex = 0;
    std::vector<std::shared_ptr<TRig>> rArray;
    ///@}

    // --- body files ---

    /// Reads a body file; none when there is no such file or it is damaged.
    /// With `activate` non-zero the body is activated before it is returned.
    static std::shared_ptr<TAdvBody> Load(const std::string& path, int activate);
    /// The same from an open stream; separate image files are looked for
    /// beside `path`. Reads at most the stream's remaining bytes.
    static std::shared_ptr<TAdvBody> Load(platform::TStream& stream, const std::string& path,
                                          int activate);
    /// Writes the body as a "B111" file. A path without an extension gets
    /// ".knb". The old file and image files are replaced only once everything
    /// was written. The backup looks at the path as given, as TZone::Save
    /// does: with `backup`, a file at `path` is first copied to path +
    /// ".bak"; a file at `path` that is not the file written (the path had
    /// no extension) is then removed, and "crate" over an existing
    /// "crate.knb" replaces it without a backup.
    /// @return 0 when the file and its image files are written and in place;
    /// -1 when they are not: a folder at the path, no folder for it, a write
    /// that failed (a full disk), a backup that could not be made, or a body
    /// with more than MAX_HOLES holes in a family. After -1 the old files are
    /// as they were.
    virtual int Save(const std::string& path, int backup, int embedImages);

    /// An independent, inactive body with fresh local groups that draws the
    /// same image objects.
    virtual std::shared_ptr<TAdvBody> Copy() const;
    /// Closes the holes of all four families.
    virtual int CleanIndex();
    /// Assigns every constraint to this body: they and their masses join the
    /// world. Idempotent.
    virtual int Activate();
    /// Releases every constraint this body holds in the world.
    virtual int DeActivate();
    /// Every rig in slot order.
    virtual int Draw();

    // --- whole-body transforms and contact queries ---

    /// Every unfrozen mass gains the velocity (dx, dy).
    virtual int Move(float dx, float dy);
    /// Shifts the body without changing any velocity.
    virtual int Translate(float dx, float dy);
    /// Puts the reference mass (lowest slot) at (x, y), every mass at rest.
    virtual int Position(float x, float y);
    /// The reference mass's position; outputs untouched without a mass.
    virtual int GetPosition(float& x, float& y) const;
    ///@{
    /// The reference mass's x and y; 0 without a mass.
    virtual float GetX() const;
    virtual float GetY() const;
    ///@}
    /// Turns the body about its reference mass to the given absolute angle.
    /// Every mass is placed at rest (TMass::Position): the body stops. Turn
    /// keeps the velocities, Spin keeps the body turning.
    virtual int Rotate(float angle);
    /// The reference constraint's angle; 0 without a constraint.
    virtual float GetRotation() const;
    /// Turns by moving positions only, so the body keeps turning.
    virtual int Spin(float angle);
    /// Turns the shape without changing any velocity.
    virtual int Turn(float angle);
    /// Events of the last step between this body's masses and the other's,
    /// the zone or the world bounds; none when there is no contact.
    virtual std::shared_ptr<TColEventList> CollideAdvBody(const std::shared_ptr<TAdvBody>& other) const;
    virtual std::shared_ptr<TColEventList> CollideZone(const std::shared_ptr<TZone>& zone) const;  ///< see CollideAdvBody
    virtual std::shared_ptr<TColEventList> CollideBounds() const;  ///< see CollideAdvBody

    // --- masses ---

    /// A new mass in the next slot, as TMass::Create makes it; returns the slot.
    /// The mass joins the world when a constraint of the body on it is active.
    virtual int MassAdd(float x, float y, float mass, float radius, float friction, int colGroup);
    /// Also removes the rigs on the mass and the constraints that use it.
    virtual int MassRemove(int slot);
    /// The highest mass slot: the slot count minus one, holes included (-1 for none).
    virtual int MassMaxIndex() const;
    /// Swaps the masss of two slots (holes too).
    virtual int MassSwapIndex(int a, int b);
    /// Closes the holes among the mass slots, keeping the order.
    virtual int MassCleanIndex();
    /// 1 when the slot holds a mass, else 0.
    virtual int MassExists(int slot) const;
    ///@{
    /// The mass in the slot (none for an empty one), and its name.
    virtual std::shared_ptr<TMass> MassGet(int slot) const;
    virtual int MassSetName(int slot, const std::string& s);
    virtual std::string MassGetName(int slot) const;
    ///@}
    ///@{
    /// The TMass operation of the same name on the mass in the slot: MassGetX(slot)
    /// is MassGet(slot)->GetX(). An empty slot does nothing and answers 0.
    virtual int MassMove(int slot, float dx, float dy);
    virtual int MassTranslate(int slot, float dx, float dy);
    virtual int MassPosition(int slot, float x, float y);
    virtual float MassGetPositionX(int slot) const;
    virtual float MassGetPositionY(int slot) const;
    virtual int MassGetPosition(int slot, float& x, float& y) const;
    virtual float MassGetX(int slot) const;
    virtual float MassGetY(int slot) const;
    virtual int MassSetMass(int slot, float m);
    virtual float MassGetMass(int slot) const;
    virtual int MassSetRadius(int slot, float r);
    virtual float MassGetRadius(int slot) const;
    virtual int MassSetFriction(int slot, float f);
    virtual float MassGetFriction(int slot) const;
    virtual int MassFreeze(int slot);
    virtual int MassThaw(int slot);
    virtual int MassIsFrozen(int slot) const;
    virtual int MassSetVelocity(int slot, float vx, float vy);
    virtual int MassAddVelocity(int slot, float vx, float vy);
    virtual float MassGetVelocityX(int slot) const;
    virtual float MassGetVelocityY(int slot) const;
    virtual float MassGetVX(int slot) const;
    virtual float MassGetVY(int slot) const;
    virtual float MassGetVelocity(int slot) const;
    virtual int MassGetColGroup(int slot) const;
    virtual int MassSetColGroup(int slot, int g);
    virtual int MassIsActive(int slot) const;
    virtual int MassDraw(int slot);
    ///@}
    /// Draws every mass in slot order.
    virtual int MassDrawAll();

    // --- constraints ---

    /// One constraint at the current distance between every pair of masses.
    virtual int ConAddAll(float stiffness);
    /// -1 when a mass slot is empty or both name the same slot.
    virtual int ConAdd(int mass1, int mass2, float restLength, float stiffness);
    /// Also removes the rigs that follow it; releases it from the world.
    virtual int ConRemove(int slot);
    /// The highest constraint slot: the slot count minus one, holes included (-1 for none).
    virtual int ConMaxIndex() const;
    /// Swaps the constraints of two slots (holes too).
    virtual int ConSwapIndex(int a, int b);
    /// Closes the holes among the constraint slots, keeping the order.
    virtual int ConCleanIndex();
    /// 1 when the slot holds a constraint, else 0.
    virtual int ConExists(int slot) const;
    ///@{
    /// The constraint in the slot (none for an empty one), and its name.
    virtual std::shared_ptr<TConstraint> ConGet(int slot) const;
    virtual int ConSetName(int slot, const std::string& s);
    virtual std::string ConGetName(int slot) const;
    ///@}
    /// Assign and Free with this body.
    virtual int ConAssign(int slot);
    ///@{
    /// Releases the constraint in the slot from this body (TConstraint::Free).
    virtual int ConFree(int slot);
    ///@}
    /// The slot numbers of the constraint's masses.
    virtual int ConGetMass1(int slot) const;
    virtual int ConGetMass2(int slot) const;  ///< the same for mass 2
    ///@{
    /// The TConstraint operation of the same name on the constraint in the slot.
    /// An empty slot does nothing and answers 0.
    virtual int ConSetRestLength(int slot, float x);
    virtual float ConGetRestLength(int slot) const;
    virtual int ConSetStiffness(int slot, float k);
    virtual float ConGetStiffness(int slot) const;
    virtual float ConGetAngle(int slot) const;
    virtual float ConGetLength(int slot) const;
    virtual float ConGetStress(int slot) const;
    virtual int ConDraw(int slot);
    ///@}
    /// Draws every constraint in slot order.
    virtual int ConDrawAll();

    // --- rigs ---

    /// -1 when the image or the mass slot is empty; a negative or empty
    /// constraint slot gives a rig without a constraint.
    virtual int RigAdd(int image, int mass, int constraint, float angle);
    /// Empties the slot, leaving a hole.
    virtual int RigRemove(int slot);
    /// The highest rig slot: the slot count minus one, holes included (-1 for none).
    virtual int RigMaxIndex() const;
    /// Swaps the rigs of two slots (holes too).
    virtual int RigSwapIndex(int a, int b);
    /// Closes the holes among the rig slots, keeping the order.
    virtual int RigCleanIndex();
    /// 1 when the slot holds a rig, else 0.
    virtual int RigExists(int slot) const;
    ///@{
    /// The rig in the slot (none for an empty one), and its name.
    virtual std::shared_ptr<TRig> RigGet(int slot) const;
    virtual int RigSetName(int slot, const std::string& s);
    virtual std::string RigGetName(int slot) const;
    ///@}
    /// Gives the rig the image of an image slot.
    virtual int RigSetImage(int slot, int image);
    /// The lowest image slot holding the rig's image; -1 when no slot holds it.
    virtual int RigGetImage(int slot) const;
    /// Pins the rig to the mass of a mass slot.
    virtual int RigSetMass(int slot, int mass);
    /// The mass's slot; -1 when the rig has no mass.
    virtual int RigGetMass(int slot) const;
    /// -1 or an empty constraint slot detaches.
    virtual int RigSetConstraint(int slot, int constraint);
    /// The constraint's slot, -1 without one.
    virtual int RigGetConstraint(int slot) const;
    ///@{
    /// The TRig operation of the same name on the rig in the slot. An empty slot
    /// does nothing and answers 0.
    virtual int RigSetAngle(int slot, float a);
    virtual float RigGetAngle(int slot) const;
    virtual int RigSetScale(int slot, float x, float y);
    virtual int RigGetScale(int slot, float& x, float& y) const;
    virtual int RigSetColor(int slot, int r, int g, int b);
    virtual int RigGetColor(int slot, int& r, int& g, int& b) const;
    virtual int RigSetAlpha(int slot, float a);
    virtual float RigGetAlpha(int slot) const;
    virtual int RigSetBlend(int slot, int b);
    virtual int RigGetBlend(int slot) const;
    virtual int RigDraw(int slot);
    ///@}

    // --- images ---

    /// The source is an image, or a path or stream loaded with the default
    /// flags; -1 when no image results.
    virtual int ImageAdd(const ImagePtr& image);
    virtual int ImageAdd(const std::string& path);  ///< see ImageAdd(const ImagePtr&)
    virtual int ImageAdd(platform::TStream& stream);  ///< see ImageAdd(const ImagePtr&)
    /// Also removes the rigs that draw the image.
    virtual int ImageRemove(int slot);
    /// The highest image slot: the slot count minus one, holes included (-1 for none).
    virtual int ImageMaxIndex() const;
    /// Swaps the images of two slots (holes too).
    virtual int ImageSwapIndex(int a, int b);
    /// Puts a new image in the slot and switches the rigs that drew the old
    /// one. 1 when the image is in the slot; 0 when no image results or the
    /// slot is out of range (an empty slot in range takes the image).
    virtual int ImageReplace(int slot, const ImagePtr& image);
    virtual int ImageReplace(int slot, const std::string& path);  ///< see ImageReplace(int, const ImagePtr&)
    virtual int ImageReplace(int slot, platform::TStream& stream);  ///< see ImageReplace(int, const ImagePtr&)
    /// Closes the holes among the image slots, keeping the order.
    virtual int ImageCleanIndex();
    /// 1 when the slot holds a image, else 0.
    virtual int ImageExists(int slot) const;
    /// The image in the slot; none for an empty one.
    virtual ImagePtr ImageGet(int slot) const;

private:
    TMass* MassAt(int slot) const;
    TConstraint* ConAt(int slot) const;
    TRig* RigAt(int slot) const;
    /// The slot holding exactly this element, or -1 (an element of another
    /// body may carry an index that means something else here).
    int SlotOf(const TMass* m) const;
    int SlotOf(const TConstraint* c) const;
    int ImageSlotOf(const TImage* image) const;
    int ImageAppend(ImagePtr image);
    int ImagePut(int slot, ImagePtr image);
    /// Shared by Spin and Turn: every mass to its place turned by `angle`
    /// about the reference mass, by Move or by Translate.
    int TurnMasses(float angle, bool keepVelocity);
};
