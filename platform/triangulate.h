#pragma once
/// @file
/// Ear clipping: splits a simple polygon (convex or concave, either winding)
/// into triangles.

#include <cstdint>
#include <vector>

namespace platform {

/// xy holds x0, y0, x1, y1, ...; the result holds three vertex indices per
/// triangle. Degenerate or self-intersecting input still yields triangles
/// covering what can be clipped; fewer than three vertices yield none.
std::vector<uint32_t> Triangulate(const std::vector<float>& xy);

}  // namespace platform
