#include <bit>
#include <climits>
#include <filesystem>
#include <limits>

#include "body_test.h"
#include "fuzz/loaded_checks.h"
#include "fuzz/use_loaded_body.h"
#include "platform/display.h"
#include "platform/filesys.h"
#include "platform/stream.h"
#include "support/temp_dir.h"
#include "support/body_bytes.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Png(const ImagePtr& image) {
    platform::MemoryStream s;
    EXPECT_TRUE(platform::SavePNG(*image, s, 5));
    return s.Data();
}

std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class BodyFileTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(800, 600, 0, 0, 1);
    }
    void Write(const std::string& name, const Bytes& bytes) const {
        WriteBytes(dir.Path(name), bytes.Data());
    }
    std::shared_ptr<TAdvBody> LoadBytes(const Bytes& bytes, int activate = 0) const {
        Write("fixture.knb", bytes);
        return TAdvBody::Load(dir.Path("fixture.knb"), activate);
    }

    // A body with a little of everything: masses 0 and 2 (slot 1 a hole),
    // one constraint, two images and two rigs.
    static std::shared_ptr<TAdvBody> Sample() {
        auto body = std::make_shared<TAdvBody>();
        body->SetName("crate");
        body->MassAdd(1, 2, 3, 4, 0.25f, 5);
        body->MassAdd(9, 9, 1, 1, 0, 0);
        body->MassAdd(-6, 7.5f, 2, 3, 1, 8);
        body->MassRemove(1);
        body->MassSetName(2, "corner");
        body->MassSetVelocity(0, 1.5f, -2);
        body->MassFreeze(2);
        body->ConAdd(0, 2, 12, 0.75f);
        body->ConSetName(0, "edge");
        auto red = SolidImage(3, 2, 0xFFFF0000);
        platform::SetImageHandle(*red, 1.5f, 1);
        red->mask_r = 10;
        red->mask_g = 20;
        red->mask_b = 30;
        body->ImageAdd(red);
        body->ImageAdd(SolidImage(2, 5, 0x8000FF00));
        body->ImageGet(1)->flags = IMAGE_MIPMAPPED;
        body->RigAdd(1, 0, 0, 33);
        body->RigSetName(0, "wheel");
        body->RigSetScale(0, 2, 0.5f);
        body->RigSetColor(0, 1, 128, 254);
        body->RigSetAlpha(0, 0.25f);
        body->RigSetBlend(0, 3);
        body->RigAdd(0, 2, -1, -10);
        return body;
    }

    TempDir dir;
};

TEST_F(BodyFileTest, EmptyBodyIsFortyThreeBytes) {
    const std::vector<uint8_t> expected = {
        0x42, 0x31, 0x31, 0x31, 0x42, 0x6F, 0x64, 0x79, 0x0D, 0x0A, 0x00, 0x00, 0x00, 0x00, 0xFF,
        0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00,
        0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    TAdvBody body;
    body.Save(dir.Path("a.knb"), 0, 1);
    EXPECT_EQ(ReadBytes(dir.Path("a.knb")), expected);
    body.Save(dir.Path("b.knb"), 0, 0);
    auto separate = expected;
    separate[26] = 0;
    EXPECT_EQ(ReadBytes(dir.Path("b.knb")), separate);
}

TEST_F(BodyFileTest, MassRecordBytes) {
    TAdvBody body;
    body.MassAdd(1, 2, 1, 4, 0.5f, 0);
    body.Save(dir.Path("m.knb"), 0, 1);
    const std::vector<uint8_t> record = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3F,
        0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x4D, 0x61, 0x73, 0x73,
        0x0D, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const auto bytes = ReadBytes(dir.Path("m.knb"));
    ASSERT_EQ(bytes.size(), 43 + record.size());
    // After the magic, the name and the count of 1.
    EXPECT_EQ(bytes[10], 1);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 14, bytes.begin() + 14 + static_cast<long>(record.size())),
              record);
}

TEST_F(BodyFileTest, SaveAndLoadKeepEverythingIncludingHoles) {
    for (int embed : {1, 0}) {
        SCOPED_TRACE(embed);
        auto saved = Sample();
        const std::string path = dir.Path(embed ? "in.knb" : "beside.knb");
        saved->Save(path, 0, embed);
        EXPECT_EQ(platform::FileType(dir.Path("beside_img0.png")), embed ? 0 : 1);
        auto body = TAdvBody::Load(path, 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetName(), "crate");
        EXPECT_EQ(body->MassMaxIndex(), 2);
        EXPECT_EQ(body->MassExists(1), 0);
        for (int i : {0, 2}) {
            EXPECT_EQ(body->MassGetX(i), saved->MassGetX(i));
            EXPECT_EQ(body->MassGetY(i), saved->MassGetY(i));
            EXPECT_EQ(body->MassGetVX(i), saved->MassGetVX(i));
            EXPECT_EQ(body->MassGetVY(i), saved->MassGetVY(i));
            EXPECT_EQ(body->MassGetMass(i), saved->MassGetMass(i));
            EXPECT_EQ(body->MassGetRadius(i), saved->MassGetRadius(i));
            EXPECT_EQ(body->MassGetFriction(i), saved->MassGetFriction(i));
            EXPECT_EQ(body->MassGetColGroup(i), saved->MassGetColGroup(i));
            EXPECT_EQ(body->MassIsFrozen(i), saved->MassIsFrozen(i));
            EXPECT_EQ(body->MassGet(i)->index, i);
        }
        EXPECT_EQ(body->MassGetName(2), "corner");
        EXPECT_EQ(body->ConGetMass1(0), 0);
        EXPECT_EQ(body->ConGetMass2(0), 2);
        EXPECT_EQ(body->ConGetRestLength(0), 12.0f);
        EXPECT_EQ(body->ConGetStiffness(0), 0.75f);
        EXPECT_EQ(body->ConGetName(0), "edge");
        for (int i : {0, 1}) {
            const auto a = saved->ImageGet(i), b = body->ImageGet(i);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->pixels, a->pixels);
            EXPECT_EQ(b->flags, a->flags);
            EXPECT_EQ(b->handle_x, a->handle_x);
            EXPECT_EQ(b->handle_y, a->handle_y);
        }
        EXPECT_EQ(body->ImageGet(0)->mask_g, 20);
        EXPECT_EQ(body->RigGetImage(0), 1);
        EXPECT_EQ(body->RigGetMass(0), 0);
        EXPECT_EQ(body->RigGetConstraint(0), 0);
        EXPECT_EQ(body->RigGetAngle(0), 33.0f);
        EXPECT_EQ(body->RigGetName(0), "wheel");
        float sx, sy;
        body->RigGetScale(0, sx, sy);
        EXPECT_EQ(sx, 2.0f);
        EXPECT_EQ(sy, 0.5f);
        int r, g, b;
        body->RigGetColor(0, r, g, b);
        EXPECT_EQ((std::array{r, g, b}), (std::array{1, 128, 254}));
        EXPECT_EQ(body->RigGetAlpha(0), 0.25f);
        EXPECT_EQ(body->RigGetBlend(0), 3);
        EXPECT_EQ(body->RigGetConstraint(1), -1);
        EXPECT_EQ(body->RigGetAngle(1), -10.0f);
    }
}

TEST_F(BodyFileTest, EveryLoadGetsFreshLocalGroups) {
    Write("g.knb", Bytes().Text("B111").Line("g").Int(3).Mass(0, 0, 0, -3).Mass(1, 9, 0, 5).Mass(2, 20, 0, -3)
                       .Int(-1).Int(0).Int(-1).Byte(1).Int(0).Int(-1).Int(0).Int(-1));
    TMass::nextColGroup = -10;  // away from the stored group, which a fresh counter would hand out
    auto a = TAdvBody::Load(dir.Path("g.knb"), 0);
    auto b = TAdvBody::Load(dir.Path("g.knb"), 0);
    ASSERT_TRUE(a && b);
    for (const auto& body : {a, b}) {
        EXPECT_LT(body->MassGetColGroup(0), -1);
        EXPECT_NE(body->MassGetColGroup(0), -3);
        EXPECT_EQ(body->MassGetColGroup(2), body->MassGetColGroup(0));
        EXPECT_EQ(body->MassGetColGroup(1), 5);
    }
    EXPECT_NE(a->MassGetColGroup(0), b->MassGetColGroup(0));
}

// Older files: "BODY" (103) has neither the image flag byte nor the rig
// extras; "B110" has the rig extras only. Their images lie beside them.
TEST_F(BodyFileTest, OlderVersionsReadTheirOwnLayout) {
    auto image = SolidImage(2, 2, 0xFF0000FF);
    struct Case {
        const char* magic;
        bool rigExtras;
    };
    for (const Case c : {Case{"BODY", false}, Case{"B110", true}, Case{"Bxyz", false}}) {
        SCOPED_TRACE(c.magic);
        const std::string name = std::string("old") + c.magic;
        ASSERT_TRUE(platform::SavePNG(*image, dir.Path(name + "_img1.png"), 5));
        Bytes bytes;
        bytes.Text(c.magic).Line("old").Int(2).Mass(0, 0, 0).Mass(1, 10, 0).Int(-1);
        bytes.Int(1).Con(0, 0, 1, -1, 0.5f).Int(-1);
        bytes.Int(2).ImageHeader(1, IMAGE_MASKED, 3, 4).Int(-1);
        bytes.Int(1).Int(0).Int(1).Int(1).Int(-2).Float(20);
        if (c.rigExtras) bytes.Float(2).Float(3).Byte(10).Byte(20).Byte(30).Float(0.5f).Byte(4);
        bytes.Line("r").Int(-1);
        Write(name + ".knb", bytes);

        auto body = TAdvBody::Load(dir.Path(name + ".knb"), 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->ConGetRestLength(0), 10.0f);  // <= 0: the masses' distance
        EXPECT_EQ(body->ImageExists(0), 0);
        ASSERT_EQ(body->ImageExists(1), 1);
        EXPECT_EQ(body->ImageGet(1)->pixels, image->pixels);
        EXPECT_EQ(body->ImageGet(1)->flags, IMAGE_MASKED);
        EXPECT_EQ(body->ImageGet(1)->handle_y, 4.0f);
        EXPECT_EQ(body->RigGetImage(0), 1);
        EXPECT_EQ(body->RigGetMass(0), 1);
        EXPECT_EQ(body->RigGetConstraint(0), -1);  // -2 reads as none
        EXPECT_EQ(body->RigGetAngle(0), 20.0f);
        EXPECT_EQ(body->RigGetName(0), "r");
        float sx, sy;
        body->RigGetScale(0, sx, sy);
        int r, g, b;
        body->RigGetColor(0, r, g, b);
        if (c.rigExtras) {
            EXPECT_EQ(sy, 3.0f);
            EXPECT_EQ((std::array{r, g, b}), (std::array{10, 20, 30}));
            EXPECT_EQ(body->RigGetAlpha(0), 0.5f);
            EXPECT_EQ(body->RigGetBlend(0), 4);
        } else {
            EXPECT_EQ(sy, 1.0f);
            EXPECT_EQ((std::array{r, g, b}), (std::array{255, 255, 255}));
            EXPECT_EQ(body->RigGetAlpha(0), 1.0f);
            EXPECT_EQ(body->RigGetBlend(0), 1);
        }
    }
}

TEST_F(BodyFileTest, EmbeddedImageIsFollowedByTheNextRecord) {
    auto first = SolidImage(3, 3, 0xFFFF0000), second = SolidImage(1, 4, 0xFF00FF00);
    Bytes bytes;
    bytes.Text("B111").Line("two").Int(0).Int(-1).Int(0).Int(-1).Byte(1).Int(2);
    bytes.ImageHeader(0).Raw(Png(first)).ImageHeader(1, 0, 7, 8).Raw(Png(second)).Int(-1).Int(0).Int(-1);
    auto body = LoadBytes(bytes);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->ImageGet(0)->pixels, first->pixels);
    EXPECT_EQ(body->ImageGet(1)->pixels, second->pixels);
    EXPECT_EQ(body->ImageGet(1)->handle_x, 7.0f);
}

TEST_F(BodyFileTest, LoadActivatesOnlyWhenAsked) {
    auto body = Sample();
    body->Save(dir.Path("s.knb"), 0, 1);
    auto idle = TAdvBody::Load(dir.Path("s.knb"), 0);
    EXPECT_EQ(idle->MassIsActive(0), 0);
    EXPECT_EQ(TPhysics::constraintList->Count(), 0u);
    auto active = TAdvBody::Load(dir.Path("s.knb"), 1);
    EXPECT_EQ(active->MassIsActive(0), 1);
    EXPECT_EQ(active->MassIsActive(2), 1);
    EXPECT_EQ(active->conList.size(), 1u);
    EXPECT_EQ(TPhysics::constraintList->Count(), 1u);
}

TEST_F(BodyFileTest, SaveNamesTheFileAndKeepsABackup) {
    auto body = Sample();
    body->Save(dir.Path("crate"), 0, 1);
    EXPECT_EQ(platform::FileType(dir.Path("crate.knb")), 1);
    body->Save(dir.Path("crate.dat"), 0, 1);
    EXPECT_EQ(platform::FileType(dir.Path("crate.dat")), 1);

    const auto first = ReadBytes(dir.Path("crate.knb"));
    body->SetName("second");
    body->Save(dir.Path("crate.knb"), 1, 1);
    EXPECT_EQ(ReadBytes(dir.Path("crate.knb.bak")), first);
    const auto second = ReadBytes(dir.Path("crate.knb"));
    EXPECT_NE(second, first);
    body->SetName("third");
    body->Save(dir.Path("crate.knb"), 1, 1);
    EXPECT_EQ(ReadBytes(dir.Path("crate.knb.bak")), second);  // the previous backup is replaced
    body->Save(dir.Path("crate.dat"), 0, 1);
    EXPECT_EQ(platform::FileType(dir.Path("crate.dat.bak")), 0);

    fs::create_directory(dir.Path("folder"));
    body->Save(dir.Path("folder"), 1, 1);
    EXPECT_EQ(platform::FileType(dir.Path("folder.knb")), 0);
    EXPECT_EQ(Listing(dir.Path()),
              (std::vector<std::string>{"crate.dat", "crate.knb", "crate.knb.bak", "folder"}));
}

// The old body file and its image files are replaced only when everything
// was written: an image that cannot be encoded (0 x 0) leaves them all.
TEST_F(BodyFileTest, FailedSaveLeavesTheOldFilesAndNoTemporaryFile) {
    for (int embed : {1, 0}) {
        SCOPED_TRACE(embed);
        TempDir here;
        auto body = Sample();
        const std::string path = here.Path("crate.knb");
        body->Save(path, 1, embed);
        const auto before = Listing(here.Path());
        const auto oldBody = ReadBytes(path);
        const auto oldImage = ReadBytes(here.Path("crate_img0.png"));
        body->SetName("changed");
        body->ImageAdd(std::make_shared<TImage>(0, 0, 0));
        body->Save(path, 1, embed);
        EXPECT_EQ(Listing(here.Path()), before);
        EXPECT_EQ(ReadBytes(path), oldBody);
        EXPECT_EQ(ReadBytes(here.Path("crate_img0.png")), oldImage);
    }
}

// Holes cost no bytes in a file, which is why a loader must allow slot counts
// beyond the bytes that follow; Save keeps to what it allows.
TEST_F(BodyFileTest, EverySavedBodyLoadsHowEverManyHolesItHas) {
    TAdvBody body;
    for (int k = 0; k <= TAdvBody::MAX_HOLES; ++k) body.ImageAdd(SolidImage(1, 1));
    for (int k = 0; k < TAdvBody::MAX_HOLES; ++k) body.ImageRemove(k);
    body.Save(dir.Path("holes.knb"), 0, 0);
    auto loaded = TAdvBody::Load(dir.Path("holes.knb"), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ImageMaxIndex(), TAdvBody::MAX_HOLES);
    EXPECT_EQ(loaded->ImageExists(TAdvBody::MAX_HOLES), 1);

    body.ImageRemove(TAdvBody::MAX_HOLES);  // one hole too many: nothing is written
    body.Save(dir.Path("more.knb"), 0, 0);
    EXPECT_EQ(platform::FileType(dir.Path("more.knb")), 0);
}

TEST_F(BodyFileTest, LoadRefusesWhatIsNoBodyFile) {
    fs::create_directory(dir.Path("folder.knb"));
    Write("zone.knz", Bytes().Text("ZONE").Byte(1));
    Write("short.knb", Bytes().Text("B1"));
    Write("empty.knb", Bytes());
    for (const char* name : {"missing.knb", "folder.knb", "zone.knz", "short.knb", "empty.knb"})
        EXPECT_EQ(TAdvBody::Load(dir.Path(name), 0), nullptr) << name;
}

// Damaged files: those whose structure is lost give none; records that
// merely name what is not there are left out.
TEST_F(BodyFileTest, DamagedStructureGivesNone) {
    Bytes head;
    head.Text("B111").Line("d");
    const Bytes cases[] = {
        Bytes(head).Int(2).Mass(0, 0, 0),                          // ends before the -1
        Bytes(head).Int(-1),                                       // negative count
        Bytes(head).Int(INT_MAX).Int(-1),                          // more slots than the file could say
        Bytes(head).Int(0).Int(-1).Int(0).Int(-1).Byte(1).Int(1)   // a damaged embedded PNG
            .ImageHeader(0).Raw({0x89, 'P', 'N', 'G', 1, 2, 3}).Int(-1).Int(0).Int(-1),
    };
    for (size_t k = 0; k < std::size(cases); ++k) EXPECT_EQ(LoadBytes(cases[k]), nullptr) << k;

    // Every cut of a complete file, images embedded, loads as none; none of
    // them may read zeros for ever.
    Sample()->Save(dir.Path("whole.knb"), 0, 1);
    const auto whole = ReadBytes(dir.Path("whole.knb"));
    ASSERT_NE(TAdvBody::Load(dir.Path("whole.knb"), 0), nullptr);
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
        WriteBytes(dir.Path("cut.knb"), cut);
        ASSERT_EQ(TAdvBody::Load(dir.Path("cut.knb"), 0), nullptr) << n;
    }
}

// Every float of a file goes into the step or the drawing: one that is not
// finite would make NaN of the masses it reaches, so the file is damaged.
TEST_F(BodyFileTest, ANonFiniteNumberAnywhereGivesNone) {
    const std::vector<uint8_t> png = Png(SolidImage(2, 2));
    // The floats of one mass, one constraint, one embedded image and one rig,
    // in file order; number `bad` replaced by `value`.
    auto file = [&](int bad, float value) {
        int at = 0;
        auto f = [&](float v) { return at++ == bad ? value : v; };
        Bytes b;
        b.Text("B111").Line("n").Int(2);
        for (int slot : {0, 1}) {
            b.Int(slot).Float(f(10.0f * slot)).Float(f(0)).Float(f(1)).Float(f(4)).Float(f(0.5f)).Int(0)
                .Line("m").Byte(0).Float(f(0)).Float(f(0));
        }
        b.Int(-1).Int(1).Int(0).Int(0).Int(1).Float(f(10)).Float(f(1)).Line("c").Int(-1);
        b.Byte(1).Int(1).Int(0).Byte(0).Byte(0).Byte(0).Byte(3).Float(f(1)).Float(f(1)).Raw(png).Int(-1);
        b.Int(1).Int(0).Int(0).Int(0).Int(0).Float(f(15)).Float(f(1)).Float(f(1)).Byte(255).Byte(255).Byte(255)
            .Float(f(1)).Byte(1).Line("r").Int(-1);
        return std::pair{b, at};
    };
    const auto [whole, floats] = file(-1, 0);
    ASSERT_EQ(floats, 22);
    ASSERT_NE(LoadBytes(whole), nullptr);
    // Nor may a float be so large that squares of it overflow in the step.
    for (int bad = 0; bad < floats; ++bad)
        for (float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 2e9f, -1.5e33f})
            EXPECT_EQ(LoadBytes(file(bad, value).first), nullptr) << "float " << bad << " = " << value;
    EXPECT_NE(LoadBytes(file(0, 1e9f).first), nullptr);
}

// Each relaxation leaves (1 - stiffness) of a constraint's error: outside
// 0..2 the error grows on every iteration until the masses are NaN.
TEST_F(BodyFileTest, AStiffnessOutsideZeroToTwoGivesNone) {
    for (auto [stiffness, loads] : {std::pair{0.0f, true}, {2.0f, true}, {1.5f, true}, {2.5f, false},
                                    {-0.5f, false}, {1e9f, false}}) {
        Bytes b;
        b.Text("B111").Line("k").Int(2).Mass(0, 0, 0).Mass(1, 10, 0).Int(-1).Int(1).Con(0, 0, 1, 10, stiffness);
        b.Int(-1).Byte(1).Int(0).Int(-1).Int(0).Int(-1);
        EXPECT_EQ(LoadBytes(b) != nullptr, loads) << stiffness;
    }
}

TEST_F(BodyFileTest, RecordsNamingWhatIsNotThereAreLeftOut) {
    Bytes bytes;
    bytes.Text("B111").Line("d").Int(2).Mass(0, 0, 0).Mass(5, 1, 1).Mass(-7, 1, 1).Mass(1, 10, 0).Int(-1);
    bytes.Int(4).Con(0, 0, 1).Con(1, 0, 2).Con(2, 1, -4).Con(9, 0, 1).Con(3, 1, 1).Int(-1);
    // Image slot 1 of 3 names a separate file that is not there.
    bytes.Byte(0).Int(3).ImageHeader(0).ImageHeader(1).ImageHeader(3).Int(-1);
    bytes.Int(4);
    for (auto [slot, image, mass, con] : {std::array{0, 0, 1, 0}, {1, 1, 0, -1}, {2, 0, 2, -1}, {3, 0, 0, 2},
                                          {4, 0, 0, -1}, {-3, 0, 0, -1}})
        bytes.Int(slot).Int(image).Int(mass).Int(con).Float(0).Float(1).Float(1).Byte(255).Byte(255).Byte(255)
            .Float(1).Byte(1).Line("r");
    bytes.Int(-1);
    ASSERT_TRUE(platform::SavePNG(*SolidImage(1, 1), dir.Path("fixture_img0.png"), 5));
    auto body = LoadBytes(bytes);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->MassMaxIndex(), 1);
    EXPECT_EQ(body->MassExists(0) + body->MassExists(1), 2);
    EXPECT_EQ(body->ConMaxIndex(), 3);
    EXPECT_EQ(body->ConExists(0), 1);
    EXPECT_EQ(body->ConExists(1), 0);  // mass 2 is outside the masses
    EXPECT_EQ(body->ConExists(2), 0);
    EXPECT_EQ(body->ConExists(3), 0);  // from a mass to itself, which ConAdd refuses too
    EXPECT_EQ(body->ImageMaxIndex(), 2);
    EXPECT_EQ(body->ImageExists(0), 1);
    EXPECT_EQ(body->ImageExists(1), 0);  // its file is missing
    EXPECT_EQ(body->RigMaxIndex(), 3);
    EXPECT_EQ(body->RigExists(0), 1);
    EXPECT_EQ(body->RigGetConstraint(0), 0);
    EXPECT_EQ(body->RigExists(1), 0);  // draws the missing image
    EXPECT_EQ(body->RigExists(2), 0);  // on a mass outside the masses
    EXPECT_EQ(body->RigExists(3), 1);
    EXPECT_EQ(body->RigGetConstraint(3), -1);  // constraint 2 is empty
}

// Files the fuzzer found troublesome once, and files made by hand to cost
// far more than they weigh (a heap of masses at one point, weights summing to
// 0, small PNGs of huge images): each loads (or is refused) without a fault,
// goes through what the fuzzer does with a body with every mass finite after
// every use, and what loads saves into a file that loads again.
TEST_F(BodyFileTest, FormerFuzzerFindsLoadAndSaveQuietly) {
    ASSERT_TRUE(platform::MemoryGraphics(320, 240)) << platform::GraphicsError();
    int files = 0;
    for (const auto& e : fs::directory_iterator("tests/data/body")) {  // tests run in the source folder
        SCOPED_TRACE(e.path().filename().string());
        ++files;
        // The fuzzer's world, made once the display is open, as the view depends on it.
        TPhysics::Create(2048, 1536, 0.1f, 0, 4);
        TPhysics::UseShiftedGrid(1);
        auto body = TAdvBody::Load(e.path().string(), 1);
        const std::string name = e.path().filename().string();
        for (const char* damaged : {"huge-images-", "nonfinite-"})
            EXPECT_FALSE(body && name.rfind(damaged, 0) == 0) << name << " is damaged";
        if (!body) continue;
        body->Save(dir.Path("again.knb"), 0, 1);
        EXPECT_NE(TAdvBody::Load(dir.Path("again.knb"), 0), nullptr);
        UseLoadedBody(*body, [&](const char* use) {
            EXPECT_EQ(MassesProblem(), "") << e.path().filename() << " after " << use;
        })->DeActivate();
    }
    platform::EndGraphics();
    EXPECT_GT(files, 0);
}

}  // namespace
