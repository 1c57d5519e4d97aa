// Whole-body transforms and contact queries. A body keeps no position or
// angle of its own: both are read from its reference mass (lowest mass slot)
// and reference constraint (lowest constraint slot) on every call.

#include <cmath>

#include "physics/advbody.h"
#include "physics/zone.h"
#include "platform/mathx.h"

namespace {

// Works for masses and constraints alike. The result is a raw pointer that owns nothing, so it
// must not outlive the object in its slot. With slots empty, B, C and a count of 3 it gives B;
// with no filled slot it gives nullptr, which callers must test.
template <class T>
T* First(const std::vector<std::shared_ptr<T>>& array, int count) {
    // Both limits are needed: count may exceed the length of the vector, and the index must stay
    // inside it.
    for (int i = 0; i < count && static_cast<size_t>(i) < array.size(); ++i)
        if (array[static_cast<size_t>(i)]) return array[static_cast<size_t>(i)].get();
    return nullptr;
}

// The masses of a body in slot order.
template <class F>
void EachMass(const TAdvBody& body, F f) {
    for (int i = 0; i < body.mIndex && static_cast<size_t>(i) < body.mArray.size(); ++i)
        if (TMass* m = body.mArray[static_cast<size_t>(i)].get()) f(*m);
}

// These three must share one angle unit, since DegATan2 results are added to body angles and
// passed back to DegCos and DegSin.
float DegCos(float a) { return static_cast<float>(platform::Cos(a)); }
float DegSin(float a) { return static_cast<float>(platform::Sin(a)); }
float DegATan2(float y, float x) { return static_cast<float>(platform::ATan2(y, x)); }

std::shared_ptr<TColEventList> NoneIfEmpty(std::shared_ptr<TColEventList> events) {
    return events->empty() ? nullptr : events;
}

}  // namespace

// Passes on each slot number below mIndex, holes included, so MassMove has to cope with an empty
// slot.
int TAdvBody::Move(float dx, float dy) {
    for (int i = 0; i < mIndex; ++i) MassMove(i, dx, dy);
    return 0;
}

int TAdvBody::Translate(float dx, float dy) {
    for (int i = 0; i < mIndex; ++i) MassTranslate(i, dx, dy);
    return 0;
}

int TAdvBody::Position(float x, float y) {
    const TMass* ref = First(mArray, mIndex);
    if (!ref) return 0;
    // Read once: the reference mass moves with the others.
    const float rx = ref->posX, ry = ref->posY;
    // With the reference at (10, 20) and a mass at (15, 20), Position(100, 50) puts them at (100,
    // 50) and (105, 50), so the layout is kept.
    EachMass(*this, [&](TMass& m) { m.Position(x + m.posX - rx, y + m.posY - ry); });
    return 0;
}

// Without a reference mass x and y are left as the caller set them, whereas GetX and GetY return
// 0.
int TAdvBody::GetPosition(float& x, float& y) const {
    if (const TMass* ref = First(mArray, mIndex)) ref->GetPosition(x, y);
    return 0;
}

float TAdvBody::GetX() const {
    const TMass* ref = First(mArray, mIndex);
    return ref ? ref->GetX() : 0.0f;
}

float TAdvBody::GetY() const {
    const TMass* ref = First(mArray, mIndex);
    return ref ? ref->GetY() : 0.0f;
}

float TAdvBody::GetRotation() const {
    const TConstraint* ref = First(cArray, cIndex);
    return ref ? ref->GetAngle() : 0.0f;
}

int TAdvBody::Rotate(float angle) {
    const TMass* ref = First(mArray, mIndex);
    if (!ref) return 0;
    const float cx = ref->posX, cy = ref->posY;
    // Read before any mass moves, so all masses are turned by the same amount.
    const float r0 = GetRotation();
    EachMass(*this, [&](TMass& m) {
        const float dx = m.posX - cx;
        const float dy = m.posY - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Taking off r0 makes the angle absolute: at rotation 30, Rotate(90) turns the layout by
        // 60. Without a constraint r0 is 0 and the full angle is applied.
        const float a = DegATan2(dy, dx) - r0;
        m.Position(cx + DegCos(a + angle) * d, cy + DegSin(a + angle) * d);
    });
    return 0;
}

// Relative turn about the reference mass, whose own distance is 0 and so stays put. An offset of
// (10, 0) turned by 90 should become (0, 10), so the displacement handed on is (-10, 10).
int TAdvBody::TurnMasses(float angle, bool keepVelocity) {
    const TMass* ref = First(mArray, mIndex);
    if (!ref) return 0;
    const float cx = ref->posX, cy = ref->posY;
    EachMass(*this, [&](TMass& m) {
        const float dx = m.posX - cx;
        const float dy = m.posY - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float a = DegATan2(dy, dx) + angle;
        const float mx = DegCos(a) * d - dx;
        const float my = DegSin(a) * d - dy;
        if (keepVelocity)
            m.Translate(mx, my);
        else
            m.Move(mx, my);
    });
    return 0;
}

int TAdvBody::Spin(float angle) { return TurnMasses(angle, false); }

int TAdvBody::Turn(float angle) { return TurnMasses(angle, true); }

std::shared_ptr<TColEventList> TAdvBody::CollideAdvBody(const std::shared_ptr<TAdvBody>& other) const {
    if (!other) return nullptr;
    // The other body's masses once, so that its holes are not walked again
    // for every mass of this one.
    std::vector<std::shared_ptr<TMass>> theirs;
    for (int j = 0; j < other->mIndex; ++j)
        if (auto b = other->MassGet(j)) theirs.push_back(std::move(b));
    auto events = std::make_shared<TColEventList>();
    for (int i = 0; i < mIndex; ++i) {
        auto a = MassGet(i);
        if (!a) continue;
        for (const auto& b : theirs)
            if (auto ev = TColEvent::Seek(a, b)) events->push_back(std::move(ev));
    }
    // Callers get either nullptr or a list with at least one event.
    return NoneIfEmpty(std::move(events));
}

std::shared_ptr<TColEventList> TAdvBody::CollideZone(const std::shared_ptr<TZone>& zone) const {
    // Seek takes a none second object for the world bounds; no zone is not that.
    if (!zone) return nullptr;
    auto events = std::make_shared<TColEventList>();
    for (int i = 0; i < mIndex; ++i)
        if (auto a = MassGet(i))
            if (auto ev = TColEvent::Seek(a, zone)) events->push_back(std::move(ev));
    return NoneIfEmpty(std::move(events));
}

std::shared_ptr<TColEventList> TAdvBody::CollideBounds() const {
    auto events = std::make_shared<TColEventList>();
    for (int i = 0; i < mIndex; ++i)
        if (auto a = MassGet(i))
            if (auto ev = TColEvent::Seek(a, nullptr)) events->push_back(std::move(ev));
    return NoneIfEmpty(std::move(events));
}
