/*
 * Creates, ages and draws exhaust particles, all kept in one shared list.
 */
#include "game/thrust.h"

#include "physics/world.h"
#include "platform/draw.h"
#include "platform/mathx.h"

TThrustList& TThrust::thrustList() {
    static TThrustList list;
    return list;
}

void TThrust::Create(float x, float y, float vx, float vy, float angle) {
    auto p = std::make_shared<TThrust>();
    // At angle 0 the particle starts at (x, y + 20) and drifts along +y, on top of the emitter's
    // own velocity.
    p->x = static_cast<float>(x - 20 * platform::Sin(angle));
    p->y = static_cast<float>(y + 20 * platform::Cos(angle));
    float a = static_cast<float>(angle + platform::Rnd(-30, 30));
    p->vx = static_cast<float>(vx - platform::Sin(a));
    p->vy = static_cast<float>(vy + platform::Cos(a));
    TThrustList& list = thrustList();
    // The particle remembers its place, so Update can erase it without a search; list iterators
    // survive changes to other elements.
    p->link = list.insert(list.end(), p);
    p->linked = true;
}

void TThrust::Update() {
    TThrustList& list = thrustList();
    for (auto it = list.begin(); it != list.end();) {
        TThrust& p = **it;
        ++it;  // the particle may leave the list below
        p.vy += 0.02f;
        p.x += p.vx;
        p.y += p.vy;
        // Green reaches 0 after 51 updates; the 52nd makes it -5 and alpha starts to fall.
        p.green -= 5;
        if (p.green < 0) p.alpha -= 0.1f;
        if (p.alpha < 0) {
            p.linked = false;
            list.erase(p.link);  // ends the particle: touch nothing after this
        }
    }
}

void TThrust::Draw() {
    platform::SetBlend(platform::BLEND_ALPHA);
    for (const auto& p : thrustList()) {
        platform::SetAlpha(p->alpha);
        platform::SetColor(255, p->green, 0);
        TPhysics::DrawRect(p->x - 2, p->y - 2, 5, 5);
    }
    // Later drawing must not inherit the last particle's colour or transparency.
    platform::SetAlpha(1);
    platform::SetColor(255, 255, 255);
    platform::SetBlend(platform::BLEND_MASK);
}
