#pragma once
// The shape of Dustrunner's landscape: the ground line from the start
// plateau to the exit pit, and the open space above it that the level zone
// keeps every mass inside.

#include <vector>

#include "tools/make_media/canvas.h"

namespace media {

constexpr float LEVEL_WIDTH = 4934, LEVEL_HEIGHT = 1536;

// The ground from x 0 to LEVEL_WIDTH, left to right, y growing downwards;
// vertical cliffs appear as two points with the same x.
std::vector<Vec> GroundLine();

// The open space as a closed polygon: the ceiling at y 0, the right wall,
// the ground from right to left and the left wall.
std::vector<float> OpenSpacePolygon();

// Height of the ground at x (the lowest point where the line is vertical).
float GroundAt(const std::vector<Vec>& ground, float x);

}  // namespace media
