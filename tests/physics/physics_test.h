#pragma once
// Shared set-up of the physics tests: the library initialised, no world, an
// empty event queue in MODE_UPDATE before and after every test, and the
// step's thread settings of TestSplitSettings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "physics/body.h"
#include "physics/colevent.h"
#include "physics/constraint.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/step/split.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/hooks.h"

// The thread settings every physics test starts from: the library's own,
// or with KINETRA_TEST_THREADS=n, n threads that split every step that can,
// however small (the ThreadSanitizer run uses 4).
inline kinetra::SplitSettings TestSplitSettings() {
    const char* threads = std::getenv("KINETRA_TEST_THREADS");
    if (!threads || std::atoi(threads) <= 0) return kinetra::SplitSettings{};
    return kinetra::SplitSettings{std::atoi(threads), 0, false};
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        KinetraInit();
        Reset();
        kinetra::SetSplitSettings(TestSplitSettings());
    }
    void TearDown() override {
        for (auto& [fn, ctx] : hooks_) platform::RemoveHook(TColEvent::colHookId, fn, ctx);
        Reset();
    }

    static void Reset() {
        TPhysics::Free();
        TColEvent::Flush();
        TColEvent::SetMode(TColEvent::MODE_UPDATE);
    }

    // Registers a callback on the event hook for the rest of the test.
    void Hook(platform::HookFunction fn, ObjectPtr ctx = nullptr, int priority = 0) {
        platform::AddHook(TColEvent::colHookId, fn, ctx, priority);
        hooks_.emplace_back(fn, std::move(ctx));
    }

    // The queued events, polled.
    static std::vector<std::shared_ptr<TColEvent>> Drain() {
        std::vector<std::shared_ptr<TColEvent>> out;
        while (auto ev = TColEvent::Poll()) out.push_back(ev);
        return out;
    }

    // A mass made active directly, as a library user may.
    static std::shared_ptr<TMass> ActiveMass(float x, float y, float radius = 5.0f,
                                             float friction = 0.0f, int group = -1) {
        auto m = TMass::Create(x, y, 1.0f, radius, friction, group);
        m->AddRef();
        return m;
    }

private:
    std::vector<std::pair<platform::HookFunction, ObjectPtr>> hooks_;
};

// A 200 x 200 memory screen with a fresh drawing state, cleared, and a world
// whose view maps world coordinates to pixels one to one.
inline void OpenPixelWorld() {
    ASSERT_TRUE(platform::MemoryGraphics(200, 200)) << platform::GraphicsError();
    platform::ResetDrawState();
    TPhysics::Create(200, 200, 0, 0, 1);
    TPhysics::SetDrawCoords(100, 100);
    platform::Cls();
}

inline void ClosePixelWorld() {
    TPhysics::Free();
    platform::ResetDrawState();
    platform::EndGraphics();
}

// The colour of a pixel without its alpha.
inline uint32_t Rgb(int x, int y) { return platform::ReadPixel(x, y) & 0xFFFFFF; }
