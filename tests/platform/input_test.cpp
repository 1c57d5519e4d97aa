/*
 * Checks how SDL key codes become virtual key codes, and how the global input functions answer
 * from a scripted source. The source is installed with SetInputSource, fed directly, and then read
 * through calls such as KeyHit and WaitKey. Reading a hit consumes it, so the order of the checks
 * matters.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/sdl_access.h"

using namespace platform;

TEST(KeyMapping, SdlKeysMapToVirtualKeyCodes) {
    // Both shift keys share code 16, and a key without a mapping gives 0.
    struct Case {
        int sdl, vk;
    } cases[] = {
        {SDLK_ESCAPE, 27}, {SDLK_LEFT, 37}, {SDLK_UP, 38}, {SDLK_RIGHT, 39}, {SDLK_DOWN, 40},
        {SDLK_0, 48},      {SDLK_1, 49},    {SDLK_4, 52},  {SDLK_9, 57},     {SDLK_a, 65},
        {SDLK_r, 82},      {SDLK_z, 90},    {SDLK_SPACE, 32}, {SDLK_RETURN, 13}, {SDLK_F1, 112},
        {SDLK_KP_0, 96},   {SDLK_KP_9, 105}, {SDLK_LSHIFT, 16}, {SDLK_RSHIFT, 16}, {SDLK_CAPSLOCK, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << SDL_GetKeyName(c.sdl);
}

TEST(ScriptedInputSource, HitsAreCountedAndClearedByReading) {
    auto input = std::make_shared<ScriptedInput>();
    SetInputSource(input);
    input->Hit(KEY_R, 3);
    input->Press(KEY_RIGHT);
    EXPECT_EQ(KeyHit(KEY_R), 3);
    EXPECT_EQ(KeyHit(KEY_R), 0);
    EXPECT_TRUE(KeyDown(KEY_RIGHT));
    EXPECT_FALSE(KeyDown(KEY_R));  // hits alone do not hold a key
    input->Release(KEY_RIGHT);
    EXPECT_FALSE(KeyDown(KEY_RIGHT));
    // Press counted one hit as well as holding the key, and Release did not take that hit away.
    EXPECT_EQ(KeyHit(KEY_RIGHT), 1);
    // Codes outside the key range read as not hit.
    EXPECT_EQ(KeyHit(-1), 0);
    EXPECT_EQ(KeyHit(1000), 0);

    input->Hit(KEY_A);
    input->Hit(51);
    // Key 51 comes out first though it was hit second, so keys are not returned in the order of
    // their hits.
    EXPECT_EQ(WaitKey(), 51);
    EXPECT_EQ(WaitKey(), KEY_A);
    // With no hit left the scripted source answers 0 instead of blocking.
    EXPECT_EQ(WaitKey(), 0);
    input->Hit(KEY_ESCAPE);
    FlushKeys();
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);

    input->SetJoyX(-0.5f);
    input->SetJoyZ(0.25f);
    input->SetJoyButton(0, true);
    EXPECT_EQ(JoyX(), -0.5f);
    EXPECT_EQ(JoyZ(), 0.25f);
    EXPECT_TRUE(JoyDown(0));
    EXPECT_FALSE(JoyDown(0, 1));  // only port 0 exists
    EXPECT_EQ(JoyX(1), 0.0f);
    input->SetMouse(12, 34);
    EXPECT_EQ(MouseX(), 12);
    EXPECT_EQ(MouseY(), 34);
    SetInputSource(nullptr);
}
