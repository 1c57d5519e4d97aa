// What the zone and body savers answer: 0 only when the new file is written
// whole and in place, -1 whenever it is not, and then the old files stay as
// they were. Both savers follow the same rules, so every case runs for each.

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>

#include "body_test.h"
#include "physics/api.h"
#include "physics/zone.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Files above `bytes` cannot grow, as on a full disk: a write beyond fails
// (EFBIG) instead of raising SIGXFSZ, which is ignored meanwhile.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    sighandler_t oldHandler_;
};

// One of the two savers, with an image so that image files take part too.
struct Saver {
    const char* ext;  // the default extension
    std::function<int(const std::string& path, int backup, int embed)> save;
};

class SaveResult : public PhysicsTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(800, 600, 0, 0, 1);
        zone = TZone::Create({0, 0, 100, 0, 100, 50}, TZone::FILL, 0.5f, 1, 2);
        zone->ImageSet(SolidImage(6, 4));
        body = std::make_shared<TAdvBody>();
        body->MassAdd(0, 0, 1, 4, 0.5f, 1);
        body->ImageAdd(SolidImage(6, 4));
    }

    Saver Current() {
        if (std::string(GetParam()) == "zone")
            return {".knz", [this](const std::string& p, int b, int e) { return zone->Save(p, b, e); }};
        return {".knb", [this](const std::string& p, int b, int e) { return body->Save(p, b, e); }};
    }

    // An image that cannot be encoded makes the save fail half-way.
    void BreakImage() {
        zone->ImageSet(std::make_shared<TImage>(0, 0, 0));
        body->ImageReplace(0, std::make_shared<TImage>(0, 0, 0));
    }

    std::shared_ptr<TZone> zone;
    std::shared_ptr<TAdvBody> body;
    TempDir dir;
};

const std::vector<uint8_t> OLD = {'o', 'l', 'd'};

}  // namespace

TEST_P(SaveResult, ZeroOnlyWhenTheFileIsInPlace) {
    const Saver saver = Current();
    const std::string file = std::string("level") + saver.ext;
    for (int embed : {0, 1}) {
        for (int backup : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "embed " << embed << " backup " << backup);
            WriteBytes(dir.Path(file), OLD);
            EXPECT_EQ(saver.save(dir.Path(file), backup, embed), 0);
            EXPECT_NE(ReadBytes(dir.Path(file)), OLD);
            EXPECT_EQ(fs::exists(dir.Path(file + ".bak")), backup == 1);
            fs::remove(dir.Path(file + ".bak"));
        }
    }
}

// Each way a save can fail, with the folder as it must be afterwards.
TEST_P(SaveResult, MinusOneWheneverTheFileIsNotInPlace) {
    const Saver saver = Current();
    const std::string file = std::string("level") + saver.ext;
    struct Case {
        const char* what;
        std::function<void()> prepare;  // makes the failure
        std::string path;               // saved to, in the folder
        int backup;
    };
    const Case cases[] = {
        {"a folder at the path", [&] { fs::create_directory(dir.Path("level")); }, "level", 0},
        {"no folder for the path", [] {}, "none/" + file, 0},
        {"a folder at the path with its extension",
         [&] {
             fs::remove(dir.Path(file));
             fs::create_directory(dir.Path(file));
         },
         "level", 0},
        {"a backup that cannot be made", [&] { fs::create_directory(dir.Path(file + ".bak")); }, file, 1},
        {"an image that cannot be written", [&] { BreakImage(); }, file, 0},
    };
    for (int embed : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", embed " << embed);
            for (const std::string& name : FolderListing(dir.Path())) fs::remove_all(dir.Path(name));
            WriteBytes(dir.Path(file), OLD);
            c.prepare();
            const auto before = FolderListing(dir.Path());
            EXPECT_EQ(saver.save(dir.Path(c.path), c.backup, embed), -1);
            EXPECT_EQ(FolderListing(dir.Path()), before);  // nothing new, no temporary file left
            if (fs::is_regular_file(dir.Path(file))) {
                EXPECT_EQ(ReadBytes(dir.Path(file)), OLD);
            }
        }
    }
}

// A full disk: the file cannot grow past a few bytes. The new file never
// replaces the old one, and the same save succeeds once there is room.
TEST_P(SaveResult, MinusOneWhenTheDiskIsFull) {
    const Saver saver = Current();
    const std::string file = std::string("level") + saver.ext;
    for (int embed : {0, 1}) {
        SCOPED_TRACE(embed);
        WriteBytes(dir.Path(file), OLD);
        {
            FileSizeLimit full(40);
            EXPECT_EQ(saver.save(dir.Path(file), 0, embed), -1);
        }
        EXPECT_EQ(ReadBytes(dir.Path(file)), OLD);
        EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{file});
        EXPECT_EQ(saver.save(dir.Path(file), 0, 1), 0);
        EXPECT_GT(ReadBytes(dir.Path(file)).size(), 40u);
    }
}

// The backup and the removal look at the path as given, before the
// extension is added, for both savers alike.
TEST_P(SaveResult, BackupAndExtensionFollowThePathAsGiven) {
    const Saver saver = Current();
    const std::string file = std::string("level") + saver.ext;
    // A file without extension is kept as its backup and replaced by the
    // file with the extension.
    WriteBytes(dir.Path("level"), OLD);
    EXPECT_EQ(saver.save(dir.Path("level"), 1, 1), 0);
    EXPECT_EQ(FolderListing(dir.Path()), (std::vector<std::string>{"level.bak", file}));
    EXPECT_EQ(ReadBytes(dir.Path("level.bak")), OLD);
    // Without a backup it simply goes.
    WriteBytes(dir.Path("level"), OLD);
    fs::remove(dir.Path("level.bak"));
    EXPECT_EQ(saver.save(dir.Path("level"), 0, 1), 0);
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{file});
    // Nothing at the path as given: the file with the extension is replaced
    // and no backup is kept of it.
    WriteBytes(dir.Path(file), OLD);
    EXPECT_EQ(saver.save(dir.Path("level"), 1, 1), 0);
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{file});
    EXPECT_NE(ReadBytes(dir.Path(file)), OLD);
}

INSTANTIATE_TEST_SUITE_P(Savers, SaveResult, ::testing::Values("zone", "body"));

TEST(SaveResultFreeFunction, AdvBodySaveAnswersAsTheMethod) {
    TPhysics::Create(800, 600, 0, 0, 1);
    TempDir dir;
    auto body = AdvBodyCreate();
    EXPECT_EQ(AdvBodySave(body, dir.Path("crate")), 0);
    EXPECT_TRUE(fs::is_regular_file(dir.Path("crate.knb")));
    EXPECT_EQ(AdvBodySave(body, dir.Path("none/crate")), -1);
    EXPECT_EQ(AdvBodySave(body, dir.Path()), -1);
    TPhysics::Free();
}
