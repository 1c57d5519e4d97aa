#pragma once
/// @file
/// TConstraint: a distance constraint between two masses, satisfied by
/// position-based relaxation with a stiffness.

#include <cstdint>
#include <memory>
#include <string>

#include "physics/list.h"
#include "physics/mass.h"
#include "physics/step/solver_math.h"
#include "platform/object.h"

class TBody;

/// A distance constraint between two masses. Inactive until assigned to a
/// body (Assign), which also activates both masses; operations without a
/// result return 0.
class TConstraint : public TObject, public std::enable_shared_from_this<TConstraint> {
public:
    TConstraint() = default;

    std::string name;                    ///< free text; "Con" after Create
    std::shared_ptr<TMass> m[2];         ///< mass 1 and mass 2
    float restLength = 0;                ///< world units
    float stiffness = 0;                 ///< fraction of the error corrected per iteration
    int refCounter = 0;                  ///< activation counter; active while > 0
    TListEntry<TConstraint> link;        ///< entry in the world's constraintList while active
    int index = 0;                       ///< slot in the indexed body that holds it

    /// New inactive constraint; a rest length <= 0 takes the masses' current
    /// distance; the stiffness is stored as given.
    static std::shared_ptr<TConstraint> Create(std::shared_ptr<TMass> m1, std::shared_ptr<TMass> m2,
                                               float restLength, float stiffness);

    ///@{
    /// The free-text name.
    int SetName(const std::string& s);
    std::string GetName() const;
    ///@}
    /// Appends the constraint to the body's conList and activates it, once.
    int Assign(TBody& body);
    int Assign(const std::shared_ptr<TBody>& body);  ///< the same on a shared body
    /// Releases the constraint from the body that holds it; nothing otherwise.
    int Free(TBody& body);
    int Free(const std::shared_ptr<TBody>& body);  ///< the same on a shared body
    ///@{
    /// Mass 1 and mass 2.
    std::shared_ptr<TMass> GetMass1() const { return m[0]; }
    std::shared_ptr<TMass> GetMass2() const { return m[1]; }
    ///@}
    /// x > 0 is stored; anything else takes the current distance.
    int SetRestLength(float x);
    /// World units.
    float GetRestLength() const { return restLength; }
    /// Clamped to 0..1.
    int SetStiffness(float k);
    /// 0..1.
    float GetStiffness() const { return stiffness; }
    /// Degrees from mass 1 to mass 2, in (-180, 180]; 90 is straight down.
    float GetAngle() const;
    /// Current distance between the masses, world units.
    float GetLength() const;
    /// Length over rest length: 1 at rest, above 1 stretched.
    float GetStress() const;
    /// A line between the masses through the world's view, in the caller's colour.
    int Draw();
    /// One relaxation step towards the rest length, shared by mass.
    int Satisfy();
    /// The first reference activates both masses and lists the constraint.
    int AddRef();
    /// The last reference releases both masses and unlists the constraint.
    int SubRef();

    /// The mass store slot of mass 1 (k = 0) or mass 2 (k = 1).
    int32_t MassSlot(int k);

private:
    /// The masses' slots in the mass store, looked up again whenever m changes.
    int32_t slots_[2] = {-1, -1};
};

/// The list type of the world's active constraints (TPhysics::constraintList).
using TConstraintList = TObjectList<TConstraint, &TConstraint::link>;

namespace kinetra {
/// TConstraint::Satisfy on the masses' slots and the constraint's numbers, as
/// the world step calls it.
inline void RelaxSlots(int32_t slotA, int32_t slotB, float restLength, float stiffness) {
    MassHot& a = MassStore::Hot(slotA);
    MassHot& b = MassStore::Hot(slotB);
    if (a.frozen && b.frozen) return;
    MassCold& ac = MassStore::Cold(slotA);
    MassCold& bc = MassStore::Cold(slotB);
    RelaxDistance({a.posX, a.posY, ac.oldPosX, ac.oldPosY, a.radius, ac.mass, ac.friction, a.frozen},
                  {b.posX, b.posY, bc.oldPosX, bc.oldPosY, b.radius, bc.mass, bc.friction, b.frozen}, restLength,
                  stiffness);
}
}  // namespace kinetra
