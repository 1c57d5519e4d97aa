#pragma once
// Small pieces the scenes are built from: a world, walls and floors, balls,
// boxes and joints. Each adds its objects to the current world and keeps
// them in the scene.

#include <memory>
#include <vector>

#include "samples/scenes/scene.h"

class TConstraint;

namespace samples {

// A world with bounds (minX, minY) .. (maxX, maxY), the view on all of it.
void MakeWorld(Scene& scene, float minX, float minY, float maxX, float maxY, float gravity = 0.1f,
               int iterations = 4);
// A listed zone in a colour (0..255 components) with its quadtree 5 levels deep.
std::shared_ptr<TZone> AddZone(Scene& scene, std::vector<float> verts, int style, int red, int green,
                               int blue, float friction = 0.5f, int group = 1);
// A solid box (FILL) from (x1, y1) to (x2, y2).
std::shared_ptr<TZone> AddSolidBox(Scene& scene, float x1, float y1, float x2, float y2, int red = 90,
                                   int green = 110, int blue = 130);
// An active mass on its own; group -1 takes a fresh group.
std::shared_ptr<TMass> AddBall(Scene& scene, float x, float y, float radius, float mass = 1.0f,
                               float friction = 0.5f, int group = -1);
// A distance constraint at the masses' current distance, assigned to body.
std::shared_ptr<TConstraint> Join(TBody& body, const std::shared_ptr<TMass>& a,
                                  const std::shared_ptr<TMass>& b, float stiffness);
// A chain of masses in one fresh group at the points (x, y pairs), each
// joined stiffly to the next; its masses in order.
std::vector<std::shared_ptr<TMass>> AddChain(Scene& scene, const std::vector<float>& xy, float radius);
// A square box of four corner masses, every pair joined, in one fresh
// group; the corners are appended to `corners` when given.
std::shared_ptr<TBody> AddBox(Scene& scene, float cx, float cy, float side, float radius,
                              std::vector<std::shared_ptr<TMass>>* corners = nullptr);

}  // namespace samples
