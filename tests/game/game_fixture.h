#pragma once
// A started game on the display-free backend with scripted input and the
// committed media, as the runner plays it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/buggy.h"
#include "game/game.h"
#include "game/input_script.h"
#include "physics/advbody.h"
#include "platform/display.h"
#include "platform/input.h"

class GameRun : public ::testing::Test {
protected:
    void SetUp() override {
        input = std::make_shared<platform::ScriptedInput>();
        ASSERT_EQ(dustrunner::StartOnMemoryDisplay(1024, 768, input), "");
        ASSERT_TRUE(dustrunner::Game().buggy);
    }
    void TearDown() override {
        dustrunner::EndGame();
        platform::EndGraphics();
        platform::SetInputSource(nullptr);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) dustrunner::RunFrame();
    }
    TBuggy& Buggy() { return *dustrunner::Game().buggy; }

    // Wheel 0's rim mass 1 relative to its hub.
    void RimOffset(float& dx, float& dy) {
        auto& wheel = *Buggy().wheel[0];
        dx = wheel.MassGetX(1) - wheel.MassGetX(0);
        dy = wheel.MassGetY(1) - wheel.MassGetY(0);
    }

    // Scripted input, as the runner reads it from a file.
    void UseScript(const std::string& text) {
        std::string error;
        ASSERT_TRUE(script.Parse(text, error)) << error;
    }
    // Plays frames first..last of the script the way the runner does; false
    // once Escape has ended the loop.
    bool Play(int first, int last) {
        for (int frame = first; frame <= last; ++frame) {
            script.Apply(frame, *input);
            if (!dustrunner::RunFrame()) return false;
        }
        return true;
    }

    std::shared_ptr<platform::ScriptedInput> input;
    dustrunner::InputScript script;
};
