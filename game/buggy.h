#pragma once
// TBuggy: the player's vehicle. Two wheels and a chassis, each a compound
// body read from a body file, joined by thirteen stiff constraints. Each
// frame it reads the controls, spins the wheels that touch the ground (or
// the whole vehicle in the air), thrusts along the chassis' up direction and
// carries itself from the exit back to the entry.

#include <array>
#include <memory>

class TAdvBody;
class TBody;

class TBuggy {
public:
    std::array<std::shared_ptr<TAdvBody>, 2> wheel;  // from wheel1.knb and wheel2.knb
    std::shared_ptr<TAdvBody> chassis;
    std::shared_ptr<TBody> linkage;                  // the thirteen joining constraints
    float topSpeed = 3.0f;  // degrees of wheel spin per frame at full steering
    float x = 0, y = 0;     // the chassis position read by the last Update
    float steer = 0, thrust = 0;  // the controls read by the last Update

    // Copies the media's wheels and chassis, then places and activates them
    // with the chassis at (x, y); nullptr when the media have no such bodies
    // or they lack the masses the linkage joins.
    static std::shared_ptr<TBuggy> Create(float x, float y);
    // Controls and driving, once per frame before the world step.
    void Update();
    void Draw();
    // Takes every part out of the world.
    void Kill();
};
