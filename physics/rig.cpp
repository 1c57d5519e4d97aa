/*
 * Draws one image at a mass, turned, tinted and faded. The setters only store their values, with
 * colour and alpha brought into range on the way in, and nothing reaches the drawing layer before
 * Draw. Draw reads the mass and the constraint anew on each call, so the image follows them
 * without an update step.
 */
#include "physics/rig.h"

#include <algorithm>

#include "physics/world.h"
#include "platform/draw.h"
#include "platform/mathx.h"

std::shared_ptr<TRig> TRig::Create(ImagePtr image, std::shared_ptr<TMass> mass,
                                   std::shared_ptr<TConstraint> con, float angle) {
    // Scale, tint, alpha and blend keep their members' defaults. A null image or mass is accepted;
    // Draw then does nothing.
    auto rig = std::make_shared<TRig>();
    rig->name = "Rig";
    rig->image = std::move(image);
    rig->mass = std::move(mass);
    rig->con = std::move(con);
    rig->angle = angle;
    return rig;
}

int TRig::SetName(const std::string& s) {
    name = s;
    return 0;
}

std::string TRig::GetName() const { return name; }

int TRig::SetImage(ImagePtr img) {
    image = std::move(img);
    return 0;
}

ImagePtr TRig::GetImage() const { return image; }

int TRig::SetMass(std::shared_ptr<TMass> m) {
    mass = std::move(m);
    return 0;
}

std::shared_ptr<TMass> TRig::GetMass() const { return mass; }

int TRig::SetConstraint(std::shared_ptr<TConstraint> c) {
    con = std::move(c);
    return 0;
}

std::shared_ptr<TConstraint> TRig::GetConstraint() const { return con; }

int TRig::SetAngle(float a) {
    angle = a;
    return 0;
}

float TRig::GetAngle() const { return angle; }

int TRig::SetScale(float x, float y) {
    scaleX = x;
    scaleY = y;
    return 0;
}

int TRig::GetScale(float& x, float& y) const {
    x = scaleX;
    y = scaleY;
    return 0;
}

int TRig::SetColor(int r, int g, int b) {
    // Clamping comes before the division, so 300 is held as 1.0 and -5 as 0.
    red = static_cast<float>(std::clamp(r, 0, 255)) / 255.0f;
    green = static_cast<float>(std::clamp(g, 0, 255)) / 255.0f;
    blue = static_cast<float>(std::clamp(b, 0, 255)) / 255.0f;
    return 0;
}

int TRig::GetColor(int& r, int& g, int& b) const {
    // Every v / 255.0f times 255.0f lands on v or just above it, so
    // truncation gives back exactly what SetColor was given.
    r = static_cast<int>(red * 255.0f);
    g = static_cast<int>(green * 255.0f);
    b = static_cast<int>(blue * 255.0f);
    return 0;
}

int TRig::SetAlpha(float a) {
    alpha = platform::Clamp01(a, 1.0f);  // an unreadable alpha is taken as opaque
    return 0;
}

float TRig::GetAlpha() const { return alpha; }

int TRig::SetBlend(int b) {
    blend = b;
    return 0;
}

int TRig::GetBlend() const { return blend; }

int TRig::Draw() {
    if (!image || !mass) return 0;
    const int blend0 = platform::GetBlend();
    const float rotation0 = platform::GetRotation();
    int r0, g0, b0;
    platform::GetColor(r0, g0, b0);
    const float alpha0 = platform::GetAlpha();
    float sx0, sy0;
    platform::GetScale(sx0, sy0);

    platform::SetBlend(blend);
    // A constraint at 90 degrees and a rig angle of 15 give 105. This replaces the rotation set
    // before, as SetScale below replaces the scale.
    platform::SetRotation(con ? con->GetAngle() + angle : angle);
    // Tint and alpha multiply what the layer has: a current red of 200 with a tint of 128/255
    // gives 100.4, cut to 100.
    platform::SetColor(static_cast<int>(static_cast<float>(r0) * red),
                       static_cast<int>(static_cast<float>(g0) * green),
                       static_cast<int>(static_cast<float>(b0) * blue));
    platform::SetAlpha(alpha0 * alpha);
    platform::SetScale(scaleX, scaleY);
    TPhysics::DrawImage(image, mass->posX, mass->posY, 0);

    // Without this restore the next rig's tint would be multiplied into this one's colour instead
    // of the caller's.
    platform::SetBlend(blend0);
    platform::SetColor(r0, g0, b0);
    platform::SetAlpha(alpha0);
    platform::SetScale(sx0, sy0);
    platform::SetRotation(rotation0);
    return 0;
}
