#pragma once
// TThrust: one exhaust particle of the buggy's thruster. It leaves the
// chassis opposite to the thrust, falls under its own light gravity, fades
// from yellow to red and then to transparent, and disappears. Particles are
// purely visual: nothing collides with them.

#include <list>
#include <memory>

class TThrust;
using TThrustList = std::list<std::shared_ptr<TThrust>>;

class TThrust {
public:
    float x = 0, y = 0;    // world position
    float vx = 0, vy = 0;  // world units per update
    int green = 255;       // red is always 255 and blue 0; falls by 5 per update
    float alpha = 1.0f;    // falls by 0.1 per update once green is below 0
    TThrustList::iterator link;
    bool linked = false;

    // The live particles, in creation order; the list owns them.
    static TThrustList& thrustList();

    // One particle 20 units behind an emitter at (x, y) moving at (vx, vy)
    // and turned by angle degrees, sent backwards within +-30 degrees.
    static void Create(float x, float y, float vx, float vy, float angle);
    // Moves and fades every particle; removes those that faded out.
    static void Update();
    // Draws every particle as a small square through the world's view.
    static void Draw();
};
