#pragma once
/// @file
/// TRig: gives a soft body its look. One image pinned by its handle to one
/// mass, turned by a constraint's direction (or by a fixed angle without one),
/// scaled, tinted, faded and blended. The rig only places the image; the
/// world's view maps the placement to the screen.

#include <memory>
#include <string>

#include "physics/constraint.h"
#include "physics/mass.h"
#include "platform/image.h"
#include "platform/object.h"

/// Gives a soft body its look: an image pinned by its handle to a mass and
/// turned by a constraint's direction plus an angle. Operations without a
/// result return 0.
class TRig : public TObject {
public:
    /// A rig without image, mass or constraint; Create is the way to make one.
    TRig() = default;

    std::string name;                  ///< "Rig" after Create
    ImagePtr image;                    ///< shared, never copied
    std::shared_ptr<TMass> mass;       ///< the image's handle is drawn here
    std::shared_ptr<TConstraint> con;  ///< none: the image does not turn
    float angle = 0;                   ///< degrees; an offset to the constraint's angle
    ///@{
    /// Image scale along x and y, on top of the view's zoom.
    float scaleX = 1.0f, scaleY = 1.0f;
    ///@}
    ///@{
    /// Tint, 0..1.
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    ///@}
    float alpha = 1.0f;                           ///< 0..1
    int blend = 1;                                ///< drawing-layer blend mode

    /// A rig with the construction values for scale, colour, alpha and blend.
    static std::shared_ptr<TRig> Create(ImagePtr image, std::shared_ptr<TMass> mass,
                                        std::shared_ptr<TConstraint> con, float angle);

    ///@{
    /// The free-text name.
    virtual int SetName(const std::string& s);
    virtual std::string GetName() const;
    ///@}
    ///@{
    /// The image drawn, shared with whoever else draws it.
    virtual int SetImage(ImagePtr img);
    virtual ImagePtr GetImage() const;
    ///@}
    ///@{
    /// The mass the image's handle is drawn at.
    virtual int SetMass(std::shared_ptr<TMass> m);
    virtual std::shared_ptr<TMass> GetMass() const;
    ///@}
    /// None detaches: the image then keeps the rig's angle alone.
    virtual int SetConstraint(std::shared_ptr<TConstraint> c);
    /// The constraint that turns the image; none without one.
    virtual std::shared_ptr<TConstraint> GetConstraint() const;
    ///@{
    /// Degrees added to the constraint's angle (the whole angle without one).
    virtual int SetAngle(float a);
    virtual float GetAngle() const;
    ///@}
    ///@{
    /// Image scale along x and y.
    virtual int SetScale(float x, float y);
    virtual int GetScale(float& x, float& y) const;
    ///@}
    /// Ints 0..255 (clamped), held as fractions.
    virtual int SetColor(int r, int g, int b);
    /// The tint as ints 0..255.
    virtual int GetColor(int& r, int& g, int& b) const;
    /// Clamped to 0..1.
    virtual int SetAlpha(float a);
    /// Opacity, 0..1.
    virtual float GetAlpha() const;
    ///@{
    /// The drawing layer's blend mode (platform::BlendMode).
    virtual int SetBlend(int b);
    virtual int GetBlend() const;
    ///@}
    /// Tints the current colour and alpha, draws through the world's view and
    /// leaves the drawing state as it found it. Without image or mass: nothing.
    virtual int Draw();
};
