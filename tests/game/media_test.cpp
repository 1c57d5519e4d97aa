// The media files are read once: an unusable one is named from that load,
// and the game starts and resets from what it loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/config.h"
#include "game/game.h"
#include "game/media.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/input.h"
#include "support/temp_dir.h"

using namespace dustrunner;

namespace {

// The committed media copied into a fresh folder, which is the working
// directory while the test runs.
class MediaFolder : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::filesystem::current_path();
        std::filesystem::copy(home / "media", dir.Path("media"));
        std::filesystem::current_path(dir.Path());
    }
    void TearDown() override {
        std::filesystem::current_path(home);
        EndGame();
        platform::EndGraphics();
        platform::SetInputSource(nullptr);
    }

    TempDir dir;
    std::filesystem::path home;
};

bool Empty(const Media& m) {
    return !m.level && !m.logo && !m.wheel1 && !m.wheel2 && !m.chassis && !m.crate;
}

}  // namespace

TEST_F(MediaFolder, AnUnusableFileIsNamedAndNothingIsKept) {
    for (const char* file : {WHEEL1_FILE, WHEEL2_FILE, CHASSIS_FILE, CRATE_FILE, LOGO_FILE, LEVEL_FILE}) {
        const std::string start = std::string("Dustrunner cannot start: the file ") + file;
        const std::vector<uint8_t> bytes = ReadBytes(file);
        WriteBytes(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
        Media media;
        EXPECT_EQ(LoadMedia(media), start + " is damaged or unreadable.");
        EXPECT_TRUE(Empty(media)) << file;
        std::filesystem::remove(file);
        EXPECT_EQ(LoadMedia(media), start + " is missing.");
        EXPECT_TRUE(Empty(media)) << file;
        WriteBytes(file, bytes);
    }
}

TEST_F(MediaFolder, StartingAndResettingReadNoFile) {
    auto input = std::make_shared<platform::ScriptedInput>();
    platform::SetInputSource(input);
    InitGame();
    ASSERT_EQ(LoadMedia(Game().media), "");
    std::filesystem::remove_all("media");
    ASSERT_TRUE(platform::MemoryGraphics(1024, 768));
    StartGame(1.0f);
    for (int run = 0; run < 2; ++run) {
        const GameState& g = Game();
        ASSERT_TRUE(g.levelZone && g.media.logo && g.buggy) << "run " << run;
        EXPECT_EQ(g.crateList.size(), CRATE_POSITIONS.size()) << "run " << run;
        // The world holds the game's copy of the level, not the loaded one.
        EXPECT_EQ(TPhysics::zoneList->Count(), 1u) << "run " << run;
        input->Hit(KEY_RESET);
        RunFrame();
    }
}
