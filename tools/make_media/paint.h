#pragma once
// The pictures of Dustrunner, drawn from code.

#include <memory>

class TImage;

namespace media {

// Parts are drawn at twice their size in world units and shown at scale 0.5,
// so that they stay crisp on large screens.
constexpr float PART_SCALE = 0.5f;
// The landscape is drawn at half its size in world units and shown at
// scale 2: 2467 x 768 pixels fit every renderer's texture limit.
constexpr float LEVEL_IMAGE_SCALE = 2.0f;

std::shared_ptr<TImage> PaintLevel();
// A tyre with a rim and spokes; outerRadius in world units.
std::shared_ptr<TImage> PaintWheel(float outerRadius);
// The buggy's body seen from the side; its mass 0 is CHASSIS_ORIGIN world
// units from the top-left corner.
constexpr float CHASSIS_ORIGIN_X = 64, CHASSIS_ORIGIN_Y = 52;
std::shared_ptr<TImage> PaintChassis();
// A wooden crate of side `side` world units, inside a margin of
// CRATE_IMAGE_PAD pixels.
constexpr float CRATE_IMAGE_PAD = 2;
std::shared_ptr<TImage> PaintCrate(float side);
// The library's logo, reading "kinetra".
std::shared_ptr<TImage> PaintLogo();

}  // namespace media
