#pragma once
// Shared set-up of the compound-body tests.

#include <cstdint>
#include <memory>

#include "physics/advbody.h"
#include "physics/rig.h"
#include "physics_test.h"
#include "platform/image.h"

// A w x h image of one colour (0xAARRGGBB).
inline ImagePtr SolidImage(int w, int h, uint32_t argb = 0xFFFFFFFF) {
    ImagePtr image = platform::CreateImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image->SetPixel(x, y, argb);
    return image;
}

// Slots 0..n-1 hold masses at (10 k, 0), each in its own fresh group.
inline std::shared_ptr<TAdvBody> MassRow(int n) {
    auto body = std::make_shared<TAdvBody>();
    for (int k = 0; k < n; ++k) body->MassAdd(10.0f * k, 0, 1, 2, 0.5f, -1);
    return body;
}
