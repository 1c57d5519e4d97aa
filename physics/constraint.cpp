/*
 * Ties two masses together at a rest length and keeps track of how many holders need that tie
 * active. Assign and Free add it to and drop it from a body's conList, and each real change there
 * moves refCounter by one through AddRef or SubRef. Satisfy does the relaxation on mass store
 * slots, which MassSlot caches. Both masses must be set before activation, measuring or relaxing,
 * since m is dereferenced unchecked.
 */
#include "physics/constraint.h"

#include <algorithm>
#include <cmath>

#include "physics/body.h"
#include "physics/query/mass_moves.h"
#include "physics/step/solver_math.h"
#include "physics/world.h"
#include "platform/mathx.h"

namespace {

float Distance(const TMass& a, const TMass& b) {
    const float dx = a.posX - b.posX;
    const float dy = a.posY - b.posY;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

std::shared_ptr<TConstraint> TConstraint::Create(std::shared_ptr<TMass> m1,
                                                 std::shared_ptr<TMass> m2, float restLength,
                                                 float stiffness) {
    auto c = std::make_shared<TConstraint>();
    c->name = "Con";
    c->m[0] = std::move(m1);
    c->m[1] = std::move(m2);
    // Masses at (0, 0) and (3, 4) with a restLength of 0 get 5; a positive value skips the
    // measurement.
    c->restLength = restLength > 0.0f ? restLength : Distance(*c->m[0], *c->m[1]);
    c->stiffness = stiffness;
    return c;
}

int TConstraint::SetName(const std::string& s) {
    name = s;
    return 0;
}

std::string TConstraint::GetName() const { return name; }

int TConstraint::Assign(TBody& body) {
    // Matching by address makes a repeated Assign harmless: one body contributes one reference at
    // most.
    if (std::find_if(body.conList.begin(), body.conList.end(),
                     [this](const auto& c) { return c.get() == this; }) != body.conList.end())
        return 0;
    body.conList.push_back(shared_from_this());
    AddRef();
    return 0;
}

int TConstraint::Assign(const std::shared_ptr<TBody>& body) {
    if (body) Assign(*body);
    return 0;
}

int TConstraint::Free(TBody& body) {
    auto it = std::find_if(body.conList.begin(), body.conList.end(),
                           [this](const auto& c) { return c.get() == this; });
    if (it == body.conList.end()) return 0;
    const std::shared_ptr<TConstraint> keep = *it;  // the body may hold the last reference
    SubRef();
    body.conList.erase(it);
    return 0;
}

int TConstraint::Free(const std::shared_ptr<TBody>& body) {
    if (body) Free(*body);
    return 0;
}

int TConstraint::SetRestLength(float x) {
    restLength = x > 0.0f ? x : Distance(*m[0], *m[1]);
    return 0;
}

int TConstraint::SetStiffness(float k) {
    stiffness = platform::Clamp01(k);
    return 0;
}

float TConstraint::GetAngle() const {
    return static_cast<float>(platform::ATan2(m[1]->posY - m[0]->posY, m[1]->posX - m[0]->posX));
}

float TConstraint::GetLength() const { return Distance(*m[0], *m[1]); }

float TConstraint::GetStress() const { return GetLength() / restLength; }

int TConstraint::Draw() {
    TPhysics::DrawLine(m[0]->posX, m[0]->posY, m[1]->posX, m[1]->posY);
    return 0;
}

int32_t TConstraint::MassSlot(int k) {
    // A slot is this mass's exactly while the slot names it as its owner.
    if (slots_[k] < 0 || kinetra::MassStore::Cold(slots_[k]).owner != m[k].get()) slots_[k] = m[k]->Slot();
    return slots_[k];
}

int TConstraint::Satisfy() {
    kinetra::query::MassMoves::Note();
    kinetra::RelaxSlots(MassSlot(0), MassSlot(1), restLength, stiffness);
    return 0;
}

int TConstraint::AddRef() {
    // Only the step from 0 to 1 activates the masses, so a constraint in two bodies still holds
    // one reference on each.
    if (refCounter == 0) {
        m[0]->AddRef();
        m[1]->AddRef();
        if (TPhysics::constraintList)
            TPhysics::constraintList->Append(*this, weak_from_this().lock());
    }
    ++refCounter;
    return 0;
}

int TConstraint::SubRef() {
    --refCounter;
    if (refCounter == 0) {
        // Unlisting may drop the last owner, so this keeps the object alive until the block ends.
        // Unlike shared_from_this, lock gives an empty pointer instead of throwing when no
        // shared_ptr owns the constraint.
        const std::shared_ptr<TConstraint> keep = weak_from_this().lock();
        m[0]->SubRef();
        m[1]->SubRef();
        TConstraintList::Remove(*this);
    }
    return 0;
}
