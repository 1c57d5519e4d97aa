/*
 * Checks how script text is parsed and what Apply then puts on a ScriptedInput. A line gives a
 * frame or a range of frames, a command and its arguments; Parse must succeed before Apply is
 * called with rising frame numbers. Text that does not fit makes Parse fail with the number of the
 * line.
 */
#include <gtest/gtest.h>

#include "game/input_script.h"

using dustrunner::InputScript;

TEST(InputScripts, HoldsHitsAxesAndButtonsFollowTheirFrames) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# drive\n"
                             "2-3 hold Right Up\n"
                             "3 hit R 3\n"
                             "4-5 joyx -0.5  # stick\n"
                             "5 joyz -1\n"
                             "5 button 0\n",
                             error))
        << error;
    platform::ScriptedInput in;
    script.Apply(1, in);
    EXPECT_FALSE(in.KeyDown(39));
    script.Apply(2, in);
    EXPECT_TRUE(in.KeyDown(39) && in.KeyDown(38));
    EXPECT_EQ(in.KeyHit(39), 1);  // pressed once when the hold starts
    script.Apply(3, in);
    EXPECT_TRUE(in.KeyDown(39));
    // The key is still held, but holding adds no further press after the first frame.
    EXPECT_EQ(in.KeyHit(39), 0);
    EXPECT_EQ(in.KeyHit(82), 3);
    // Ranges include both ends: the hold of 2-3 is over only now, and the axis of 4-5 begins.
    script.Apply(4, in);
    EXPECT_FALSE(in.KeyDown(39));
    EXPECT_EQ(in.JoyX(0), -0.5f);
    EXPECT_FALSE(in.JoyDown(0, 0));
    script.Apply(5, in);
    EXPECT_EQ(in.JoyZ(0), -1.0f);
    EXPECT_TRUE(in.JoyDown(0, 0));
    script.Apply(6, in);
    EXPECT_EQ(in.JoyX(0), 0.0f);
    EXPECT_EQ(in.JoyZ(0), 0.0f);
    EXPECT_FALSE(in.JoyDown(0, 0));
}

TEST(InputScripts, BadLinesAreReportedByNumber) {
    const char* bad[] = {"x hold Right", "0 hold Right", "5-2 hold Right", "1 hold", "1 hold Nope",
                         "1 jump", "1 joyx", "1 joyx fast", "1 hit R 0", "1 button", "1 hit R 2 extra"};
    for (const char* line : bad) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(std::string("\n") + line, error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(InputScripts, KeyNames) {
    EXPECT_EQ(dustrunner::KeyCodeFromName("Left"), 37);
    EXPECT_EQ(dustrunner::KeyCodeFromName("ESCAPE"), 27);
    EXPECT_EQ(dustrunner::KeyCodeFromName("Backspace"), 8);
    EXPECT_EQ(dustrunner::KeyCodeFromName("r"), 82);
    EXPECT_EQ(dustrunner::KeyCodeFromName("3"), 51);
    // A single digit names the key with that digit, so "3" gives 51, while a longer number is
    // taken as the code itself. What cannot be resolved gives 0.
    EXPECT_EQ(dustrunner::KeyCodeFromName("82"), 82);
    EXPECT_EQ(dustrunner::KeyCodeFromName("999"), 0);
    EXPECT_EQ(dustrunner::KeyCodeFromName("Nope"), 0);
}
