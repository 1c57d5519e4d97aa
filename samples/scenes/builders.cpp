/*
 * Turns plain coordinates into physics objects and stores in the scene what has to outlive the
 * builder. MakeWorld comes first, since the other helpers add to the current world. AddChain and
 * AddBox create masses, link them through Join and list the finished body. Join itself lists
 * nothing, so a caller using it directly must put the body into the scene.
 */
#include "samples/scenes/builders.h"

#include "physics/body.h"
#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/world.h"
#include "physics/zone.h"

namespace samples {

// Create is given only the far corner, so SetBounds follows to set the near one as well. The view
// is 5% larger than the bounds: 1600 by 900 gives 1680 by 945, centred on (800, 450).
void MakeWorld(Scene& scene, float minX, float minY, float maxX, float maxY, float gravity, int iterations) {
    TPhysics::Create(maxX, maxY, gravity, 0.0f, iterations);
    TPhysics::SetBounds(minX, minY, maxX, maxY);
    scene.viewX = (minX + maxX) * 0.5f;
    scene.viewY = (minY + maxY) * 0.5f;
    scene.viewWidth = (maxX - minX) * 1.05f;
    scene.viewHeight = (maxY - minY) * 1.05f;
}

std::shared_ptr<TZone> AddZone(Scene& scene, std::vector<float> verts, int style, int red, int green, int blue,
                               float friction, int group) {
    auto zone = TZone::Create(std::move(verts), style, friction, group, 5);
    // When no zone comes back, nothing is listed, so the scene's zones never hold a null.
    if (!zone) return nullptr;
    zone->SetColor(red, green, blue);
    scene.zones.push_back(zone);
    return zone;
}

std::shared_ptr<TZone> AddSolidBox(Scene& scene, float x1, float y1, float x2, float y2, int red, int green,
                                   int blue) {
    return AddZone(scene, {x1, y1, x2, y1, x2, y2, x1, y2}, TZone::FILL, red, green, blue);
}

std::shared_ptr<TMass> AddBall(Scene& scene, float x, float y, float radius, float mass, float friction, int group) {
    auto ball = TMass::Create(x, y, mass, radius, friction, group);
    // No constraint refers to a lone ball, so this reference is what makes it active; EndScene
    // gives it back with SubRef.
    ball->AddRef();
    scene.masses.push_back(ball);
    return ball;
}

std::shared_ptr<TConstraint> Join(TBody& body, const std::shared_ptr<TMass>& a, const std::shared_ptr<TMass>& b,
                                  float stiffness) {
    // The -1 takes the present distance as the length, so both masses must already stand where
    // they should rest.
    auto con = TConstraint::Create(a, b, -1.0f, stiffness);
    con->Assign(body);
    return con;
}

std::vector<std::shared_ptr<TMass>> AddChain(Scene& scene, const std::vector<float>& xy, float radius) {
    auto chain = std::make_shared<TBody>();
    std::vector<std::shared_ptr<TMass>> links;
    // Testing k + 1 skips an odd last number: five values give two masses. An empty list gives no
    // masses but still lists an empty body.
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
        const int group = links.empty() ? -1 : links[0]->GetColGroup();
        links.push_back(TMass::Create(xy[k], xy[k + 1], 1.0f, radius, 0.5f, group));
        if (links.size() > 1) Join(*chain, links[links.size() - 2], links.back(), 1.0f);
    }
    scene.bodies.push_back(chain);
    return links;
}

std::shared_ptr<TBody> AddBox(Scene& scene, float cx, float cy, float side, float radius,
                              std::vector<std::shared_ptr<TMass>>* corners) {
    static const float cornerX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
    static const float cornerY[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    std::shared_ptr<TMass> corner[4];
    for (int k = 0; k < 4; ++k) {
        const int group = k == 0 ? -1 : corner[0]->GetColGroup();
        corner[k] = TMass::Create(cx + cornerX[k] * side, cy + cornerY[k] * side, 1.0f, radius, 0.6f, group);
        if (corners) corners->push_back(corner[k]);
    }
    auto body = std::make_shared<TBody>();
    // Starting b after a joins each pair once: 3 + 2 + 1 = 6 constraints, four sides and two
    // diagonals. The diagonals stop the square from folding flat.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b) Join(*body, corner[a], corner[b], 1.0f);
    scene.bodies.push_back(body);
    return body;
}

}  // namespace samples
