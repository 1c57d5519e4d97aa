// Zone files: the layout, save and load, extensions, backups and safe
// replacement, groups, images beside or inside the file, and damaged files.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fuzz/loaded_checks.h"
#include "fuzz/use_loaded_zone.h"
#include "physics/quadtree.h"
#include "physics_test.h"
#include "platform/display.h"
#include "platform/image.h"
#include "platform/stream.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Offsets in the file of the two-vertex zone without image.
constexpr size_t AT_COUNT = 11;
constexpr size_t AT_FRICTION = 35;
constexpr size_t AT_GROUP = 79;
constexpr size_t AT_LEVEL = 83;
constexpr size_t AT_TREE_COUNT = 111;
constexpr size_t AT_HAS_IMAGE = 115;

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
int32_t GetInt(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

std::vector<uint8_t> TreeRecord(const TQuadTree& t) {
    platform::MemoryStream s;
    t.Write(s);
    return s.Data();
}

ImagePtr Picture() {
    ImagePtr img = platform::CreateImage(5, 3, IMAGE_MASKED);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) img->SetPixel(x, y, 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 80));
    img->mask_r = 10;
    img->mask_g = 20;
    img->mask_b = 30;
    img->handle_x = 2.5f;
    img->handle_y = -1.5f;
    return img;
}

// Names of the files in a folder.
std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ZoneFileTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    }
    // The two-vertex zone of the smallest file, saved; its bytes.
    std::vector<uint8_t> SmallFile() {
        auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0.5f, 1, 1);
        z->Save(dir.Path("small.knz"), 0, 0);
        z->Free();
        return ReadBytes(dir.Path("small.knz"));
    }
    // Loads the bytes from a file; the zone or none.
    std::shared_ptr<TZone> LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "x.knz") {
        WriteBytes(dir.Path(name), bytes);
        return TZone::Load(dir.Path(name));
    }
    TempDir dir;
};

TEST_F(ZoneFileTest, SmallestFileIs116Bytes) {
    const std::vector<uint8_t> b = SmallFile();
    ASSERT_EQ(b.size(), 116u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "ZONE");
    EXPECT_EQ(b[4], 111);
    EXPECT_EQ(std::string(b.begin() + 5, b.begin() + 11), "Zone\r\n");
    EXPECT_EQ(GetInt(b, AT_COUNT), 4);
    EXPECT_EQ(std::bit_cast<float>(static_cast<uint32_t>(GetInt(b, 23))), 100.0f);  // x1
    EXPECT_EQ(std::bit_cast<float>(static_cast<uint32_t>(GetInt(b, AT_FRICTION))), 0.5f);
    EXPECT_EQ(GetInt(b, AT_GROUP), 1);
    EXPECT_EQ(GetInt(b, AT_LEVEL), 1);
    EXPECT_EQ(std::bit_cast<float>(static_cast<uint32_t>(GetInt(b, 95))), -1.0f);  // tree posX
    EXPECT_EQ(GetInt(b, AT_TREE_COUNT), 0);
    EXPECT_EQ(b[AT_HAS_IMAGE], 0);
}

TEST_F(ZoneFileTest, SaveThenLoadGivesTheZoneBack) {
    auto z = TZone::Create({0, 0, 100, 10, 80, 90, -5, 60}, TZone::FILL, 0.25f, 5, 4);
    z->SetName("Cliffs");
    z->Position(300, -40);
    z->SetScale(2, 0.5f);
    z->Rotate(30);
    z->SetColor(10, 200, 255);
    z->SetAlpha(0.7f);
    z->SetBlend(3);
    z->ImageSetScale(1.5f, 2.5f);
    z->Save(dir.Path("cliffs.knz"), 0, 0);

    auto back = TZone::Load(dir.Path("cliffs.knz"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), "Cliffs");
    EXPECT_EQ(back->origArea, z->origArea);
    EXPECT_EQ(back->area, z->area);  // recomputed the same way
    EXPECT_EQ(back->GetStyle(), TZone::FILL);
    for (auto field : {&TZone::friction, &TZone::offsetX, &TZone::offsetY, &TZone::angle, &TZone::scaleX,
                       &TZone::scaleY, &TZone::red, &TZone::green, &TZone::blue, &TZone::alpha,
                       &TZone::imgScaleX, &TZone::imgScaleY})
        EXPECT_EQ((*back).*field, (*z).*field);
    EXPECT_EQ(back->GetBlend(), 3);
    EXPECT_EQ(back->GetColGroup(), 5);
    EXPECT_EQ(back->GetQTLevel(), 4);
    ASSERT_TRUE(back->quadTree);
    EXPECT_EQ(TreeRecord(*back->quadTree), TreeRecord(*z->quadTree));
    EXPECT_FALSE(back->ImageGet());
    EXPECT_TRUE(TPhysics::zoneList->Contains(*back));
    EXPECT_EQ(back->ColResponse, &TZone::ColDefault);
}

TEST_F(ZoneFileTest, NameIsCutAtALineFeed) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 2);
    z->SetName("upper\nlower");
    z->Save(dir.Path("n.knz"), 0, 0);
    auto back = TZone::Load(dir.Path("n.knz"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetName(), "upper");
    EXPECT_EQ(back->origArea, z->origArea);
}

TEST_F(ZoneFileTest, GroupsOnLoad) {
    struct Case {
        int saved, written;
        bool fresh;
    };
    for (Case c : {Case{-3, -1, true}, Case{-1, -1, true}, Case{5, 5, false}, Case{0, 0, false}}) {
        auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 1);
        z->colGroup = c.saved;
        z->Save(dir.Path("g.knz"), 0, 0);
        EXPECT_EQ(GetInt(ReadBytes(dir.Path("g.knz")), AT_GROUP), c.written) << c.saved;
        const int next = TMass::nextColGroup;
        auto back = TZone::Load(dir.Path("g.knz"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetColGroup(), c.fresh ? next : c.saved) << c.saved;
        EXPECT_EQ(TMass::nextColGroup, c.fresh ? next - 1 : next) << c.saved;
    }
}

TEST_F(ZoneFileTest, MagicCountsVersionDoesNot) {
    std::vector<uint8_t> b = SmallFile();
    b[4] = 0;
    EXPECT_TRUE(LoadBytes(b));
    for (size_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> bad = b;
        bad[i] ^= 0x20;  // "zONE", "ZoNE", ...
        EXPECT_FALSE(LoadBytes(bad)) << i;
    }
    EXPECT_FALSE(TZone::Load(dir.Path("missing.knz")));
    EXPECT_FALSE(TZone::Load(dir.Path()));  // a folder
}

TEST_F(ZoneFileTest, LoadedValuesAreNotClamped) {
    std::vector<uint8_t> b = SmallFile();
    PutInt(b, AT_FRICTION, static_cast<int32_t>(std::bit_cast<uint32_t>(3.5f)));
    auto z = LoadBytes(b);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->GetFriction(), 3.5f);
}

// A file cut anywhere, even between the tree and its has-image byte, is
// damaged: none of its fields may be read as the zeros past its end.
TEST_F(ZoneFileTest, EveryCutOfAFileGivesNone) {
    auto z = TZone::Create({0, 0, 100, 10, 80, 90}, TZone::FILL, 0.5f, 1, 3);
    z->ImageSet(Picture());
    z->Save(dir.Path("whole.knz"), 0, 1);
    z->Free();
    for (const std::vector<uint8_t>& whole : {SmallFile(), ReadBytes(dir.Path("whole.knz"))}) {
        ASSERT_TRUE(LoadBytes(whole));
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_FALSE(LoadBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n))))
                << n << " of " << whole.size() << " bytes";
    }
}

// A float that is not finite, wherever it is, would spread NaN through the
// step or the drawing, and so would one so large that squares of it
// overflow: the file is damaged.
TEST_F(ZoneFileTest, ANonFiniteNumberAnywhereGivesNone) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0.5f, 1, 1);
    z->ImageSet(Picture());
    z->Save(dir.Path("img.knz"), 0, 0);
    z->Free();
    const std::vector<uint8_t> small = SmallFile();
    const std::vector<uint8_t> withImage = ReadBytes(dir.Path("img.knz"));
    // Every float of the small file: the vertices, the ten after the style,
    // the image scale and the tree's box; and the image's handle.
    std::vector<std::pair<bool, size_t>> floats;
    for (size_t at : {15, 19, 23, 27}) floats.push_back({false, at});
    for (size_t k = 0; k < 10; ++k) floats.push_back({false, AT_FRICTION + 4 * k});
    for (size_t at : {87, 91, 95, 99, 103, 107}) floats.push_back({false, at});
    floats.push_back({true, AT_HAS_IMAGE + 5});
    floats.push_back({true, AT_HAS_IMAGE + 9});
    ASSERT_TRUE(LoadBytes(small));
    ASSERT_TRUE(LoadBytes(withImage));
    const size_t AT_TREE = 95;  // the tree's floats are only compared: large ones do no harm
    for (auto [image, at] : floats)
        for (float value : {NAN, INFINITY, -INFINITY, std::bit_cast<float>(0x7F800001u), 2e9f, -1.5e33f}) {
            if (std::isfinite(value) && at >= AT_TREE && !image) continue;
            std::vector<uint8_t> b = image ? withImage : small;
            PutInt(b, at, std::bit_cast<int32_t>(value));
            EXPECT_FALSE(LoadBytes(b)) << "float at " << at << " = " << value;
        }
    std::vector<uint8_t> large = small;
    PutInt(large, AT_FRICTION + 4, std::bit_cast<int32_t>(1e9f));  // offsetX
    EXPECT_TRUE(LoadBytes(large));
}

TEST_F(ZoneFileTest, ExtensionAndCompanionImage) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 3);
    z->ImageSet(Picture());
    z->Save(dir.Path("level"), 0, 0);
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"level.knz", "level_img.png"}));

    platform::SetMaskColor(0, 0, 0);
    auto back = TZone::Load(dir.Path("level.knz"));
    ASSERT_TRUE(back);
    ImagePtr img = back->ImageGet();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixels, z->ImageGet()->pixels);
    EXPECT_EQ(img->handle_x, 2.5f);
    EXPECT_EQ(img->handle_y, -1.5f);
    EXPECT_EQ(img->flags, IMAGE_MASKED);
    int r, g, b;
    platform::GetMaskColor(r, g, b);  // left set by the load
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(img->mask_g, 20);

    // Without its companion the zone loads, without the picture.
    fs::remove(dir.Path("level_img.png"));
    back = TZone::Load(dir.Path("level.knz"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->ImageGet());
}

TEST_F(ZoneFileTest, EmbeddedImageTravelsInTheFile) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 3);
    z->ImageSet(Picture());
    z->Save(dir.Path("e.knz"), 0, 1);
    EXPECT_EQ(Files(dir.Path()), std::vector<std::string>{"e.knz"});
    auto back = TZone::Load(dir.Path("e.knz"));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->ImageGet());
    EXPECT_EQ(back->ImageGet()->pixels, z->ImageGet()->pixels);
    EXPECT_EQ(back->ImageGet()->handle_y, -1.5f);
}

TEST_F(ZoneFileTest, BackupRules) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 1);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Case {
        const char* saveAs;
        int backup;
        std::vector<std::string> files;  // afterwards
    };
    const Case cases[] = {
        {"level.knz", 1, {"level.knz", "level.knz.bak"}},  // an older backup is replaced
        {"level.knz", 0, {"level.knz"}},
        // The test looks at the path as given: "level" is not there, so
        // level.knz is replaced without a backup.
        {"level", 1, {"level.knz"}},
    };
    for (const Case& c : cases) {
        for (const std::string& f : Files(dir.Path())) fs::remove(dir.Path(f));
        WriteBytes(dir.Path("level.knz"), old);
        if (c.files.size() == 2) WriteBytes(dir.Path("level.knz.bak"), {'o', 'l', 'd', 'e', 'r'});
        z->Save(dir.Path(c.saveAs), c.backup, 0);
        EXPECT_EQ(Files(dir.Path()), c.files) << c.saveAs << " " << c.backup;
        EXPECT_EQ(ReadBytes(dir.Path("level.knz")).size(), 116u) << c.saveAs;
        if (c.files.size() == 2) {
            EXPECT_EQ(ReadBytes(dir.Path("level.knz.bak")), old);
        }
    }

    // A file at the path as given, without extension, is backed up and
    // replaced by the file with the extension.
    for (const std::string& f : Files(dir.Path())) fs::remove(dir.Path(f));
    WriteBytes(dir.Path("level"), old);
    z->Save(dir.Path("level"), 1, 0);
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"level.bak", "level.knz"}));
    EXPECT_EQ(ReadBytes(dir.Path("level.bak")), old);
}

TEST_F(ZoneFileTest, AFailedSaveKeepsTheOldFilesAndLeavesNoTemporaryOnes) {
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 1);
    // An image that cannot be written as PNG makes the save fail half-way.
    z->ImageSet(std::make_shared<TImage>(0, 0, 0));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (int embed : {0, 1}) {
        WriteBytes(dir.Path("level.knz"), old);
        WriteBytes(dir.Path("level_img.png"), old);
        z->Save(dir.Path("level.knz"), 1, embed);
        EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"level.knz", "level_img.png"})) << embed;
        EXPECT_EQ(ReadBytes(dir.Path("level.knz")), old);
        EXPECT_EQ(ReadBytes(dir.Path("level_img.png")), old);
    }
    // A folder at the path, or no folder for it: nothing is written.
    fs::create_directory(dir.Path("sub"));
    z->ImageSet(nullptr);
    z->Save(dir.Path("sub"), 1, 0);
    z->Save(dir.Path("none/level.knz"), 1, 0);
    EXPECT_EQ(Files(dir.Path()), (std::vector<std::string>{"level.knz", "level_img.png", "sub"}));
    EXPECT_TRUE(Files(dir.Path("sub")).empty());
}

TEST_F(ZoneFileTest, ZoneWithoutATreeSavesAndLoads) {
    auto z = TZone::Create({0, 0, 100, 0}, 6, 0, 1, 4);
    ASSERT_FALSE(z->quadTree);
    z->Save(dir.Path("t.knz"), 0, 0);
    auto back = TZone::Load(dir.Path("t.knz"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetStyle(), 6);
    ASSERT_TRUE(back->quadTree);  // the bare leaf written in its place
    EXPECT_EQ(back->quadTree->NodeCount(), 1u);
    EXPECT_EQ(back->quadTree->sizeX, 0.0f);
    auto m = TMass::Create(50, 1, 1, 5, 0, 2);
    back->Collide(m);
    EXPECT_EQ(m->GetY(), 1.0f);
    EXPECT_TRUE(TColEvent::eventQueue.IsEmpty());
}

// Each damage makes the load fail cleanly: no zone, nothing listed, no group
// used up.
TEST_F(ZoneFileTest, DamagedFilesGiveNone) {
    const std::vector<uint8_t> small = SmallFile();
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 3);
    z->ImageSet(Picture());
    z->Save(dir.Path("img.knz"), 0, 1);
    const std::vector<uint8_t> withImage = ReadBytes(dir.Path("img.knz"));
    z->Free();
    // The image block: its has-image byte comes 14 bytes before the PNG.
    size_t imageByte = 0;
    for (size_t i = 14; i + 3 < withImage.size() && !imageByte; ++i)
        if (withImage[i] == 0x89 && withImage[i + 1] == 'P' && withImage[i + 2] == 'N') imageByte = i - 14;
    ASSERT_GT(imageByte, 0u);
    ASSERT_EQ(withImage[imageByte], 1);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool image = false;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"only the magic", [](auto& b) { b.resize(3); }},
        {"negative float count", [](auto& b) { PutInt(b, AT_COUNT, -4); }},
        {"huge float count", [](auto& b) { PutInt(b, AT_COUNT, 0x7FFFFFFF); }},
        {"float count past the data", [](auto& b) { PutInt(b, AT_COUNT, 26); }},
        {"odd float count", [](auto& b) { PutInt(b, AT_COUNT, 3); }},
        {"a single vertex", [](auto& b) { PutInt(b, AT_COUNT, 2); }},
        {"cut inside the floats", [](auto& b) { b.resize(20); }},
        {"child count past the data", [](auto& b) { PutInt(b, AT_TREE_COUNT, 1); }},
        {"huge child count", [](auto& b) { PutInt(b, AT_TREE_COUNT, 0x7FFFFFFF); }},
        {"tree level beyond the deepest", [](auto& b) { PutInt(b, AT_LEVEL, TQuadTree::MAX_LEVEL + 1); }},
        {"huge tree level", [](auto& b) { PutInt(b, AT_LEVEL, 0x7FFFFFFF); }},
        {"image block cut short", [](auto& b) { b[AT_HAS_IMAGE] = 1; b.insert(b.end(), {1, 2, 3, 4}); }},
        {"image block without its PNG", [&](auto& b) { b.resize(imageByte + 14); }, true},
        {"embedded PNG cut short", [](auto& b) { b.resize(b.size() - 20); }, true},
        {"embedded PNG damaged", [](auto& b) { b[b.size() - 30] ^= 0xFF; }, true},
        {"embedded PNG not a PNG", [&](auto& b) { b[imageByte + 14] = 'X'; }, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = c.image ? withImage : small;
        PutInt(b, AT_GROUP, -1);
        c.damage(b);
        const int next = TMass::nextColGroup;
        EXPECT_FALSE(LoadBytes(b)) << c.what;
        EXPECT_TRUE(TPhysics::zoneList->IsEmpty()) << c.what;
        EXPECT_EQ(TMass::nextColGroup, next) << c.what;
    }
    // Undamaged, both load.
    EXPECT_TRUE(LoadBytes(small));
    EXPECT_TRUE(LoadBytes(withImage));
}

// Every level a file may hold rebuilds quickly: the deepest, and those of
// 0 and below, which build a single cell. A caller's deeper level builds, and
// saves, the deepest.
TEST_F(ZoneFileTest, TreeLevelsThatLoadRebuildQuicklyAndDeeperOnesAreClamped) {
    std::vector<uint8_t> b = SmallFile();
    for (int level : {TQuadTree::MAX_LEVEL, 0, -5, static_cast<int>(0x80000000)}) {
        PutInt(b, AT_LEVEL, level);
        auto z = LoadBytes(b);
        ASSERT_TRUE(z) << level;
        EXPECT_EQ(z->GetQTLevel(), level);
        z->Rotate(30);  // rebuilds the tree
        ASSERT_TRUE(z->quadTree) << level;
        EXPECT_EQ(z->quadTree->NodeCount() == 1, level <= 1) << level;
        z->Free();
    }
    auto deep = TZone::Create({0, 0, 100, 0, 100, 100, 0, 100}, TZone::FILL, 0, 1, 1000);
    EXPECT_EQ(deep->GetQTLevel(), TQuadTree::MAX_LEVEL);
    deep->Save(dir.Path("deep.knz"), 0, 0);
    auto back = TZone::Load(dir.Path("deep.knz"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetQTLevel(), TQuadTree::MAX_LEVEL);
}

// A tree nested far deeper than a recursive reader could follow is still a
// well-formed record: it loads, answers queries and is freed.
TEST_F(ZoneFileTest, DeeplyNestedTreeLoads) {
    std::vector<uint8_t> b = SmallFile();
    b.resize(AT_TREE_COUNT - 16);
    const int depth = 300000;
    platform::MemoryStream tree;
    for (int i = 0; i < depth; ++i) {
        for (float v : {-1.0f, -1.0f, 102.0f, 2.0f}) platform::WriteFloat(tree, v);
        platform::WriteInt(tree, i + 1 < depth ? 1 : 0);
    }
    b.insert(b.end(), tree.Data().begin(), tree.Data().end());
    b.push_back(0);
    auto z = LoadBytes(b);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->quadTree->NodeCount(), static_cast<size_t>(depth));
    auto m = TMass::Create(50, 3, 1, 5, 0, 2);
    z->Collide(m);
    EXPECT_EQ(m->GetY(), 5.0f);
    z->Save(dir.Path("again.knz"), 0, 0);
    EXPECT_EQ(ReadBytes(dir.Path("again.knz")).size(), b.size());
}

// Inputs the fuzzer made, two of each kind of file it reached, named by that
// kind, the inputs of its finds, and files made by hand to cost far more
// than they weigh (long zigzags asking for the deepest tree, a small PNG of a
// huge image, a heap): the damaged kinds are refused, and a zone that loads
// collides and goes through what the fuzzer does with it, after every use
// within its budget of tree nodes and pixels, with every number finite.
TEST_F(ZoneFileTest, FuzzInputsLoadWithoutHarm) {
    ASSERT_TRUE(platform::MemoryGraphics(200, 150)) << platform::GraphicsError();
    const fs::path found = "tests/data/zone";  // the tests run in the project's folder
    ASSERT_TRUE(fs::is_directory(found));
    const std::vector<std::string> refused = {"short-", "magic-", "count-", "tree-count-past-data-",
                                              "image-block-cut-", "embedded-not-png-", "embedded-no-iend-",
                                              "ends-before-image-byte-", "cut-before-tree-", "fields-nonfinite-",
                                              "area-nonfinite-", "huge-image-"};
    int files = 0, loaded = 0;
    for (const auto& e : fs::directory_iterator(found)) {
        const std::string name = e.path().filename().string();
        std::shared_ptr<TZone> z = TZone::Load(e.path().string());
        ++files;
        for (const std::string& prefix : refused)
            EXPECT_FALSE(z && name.rfind(prefix, 0) == 0) << name;
        if (!z) continue;
        ++loaded;
        for (size_t i = 0; i + 1 < z->area.size(); i += 2) {
            auto m = TMass::Create(z->area[i] + z->offsetX, z->area[i + 1] + z->offsetY - 2, 1, 5, 0.5f, 2);
            z->Collide(m);
        }
        auto check = [&](const TZone& zone, const char* use) {
            std::string problem = ZoneProblem(zone);
            if (problem.empty()) problem = MassesProblem();
            EXPECT_EQ(problem, "") << name << " after " << use;
        };
        check(*z, "loading");
        EXPECT_TRUE(UseLoadedZone(*z, dir.Path("used.knz"), check)) << name;
        z->Free();
    }
    platform::EndGraphics();
    EXPECT_GT(files, 30);
    EXPECT_GE(loaded, 5);
}

}  // namespace
