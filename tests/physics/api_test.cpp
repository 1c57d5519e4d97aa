/*
 * Checks the free functions of the API against the classes behind them: what they create, which
 * values they fill in for omitted arguments, and that they act on the same current world and
 * bodies as the methods do. The last test plays a short scene through these functions alone, from
 * creating the world to finding a contact.
 */
#include "body_test.h"
#include "physics/api.h"
#include "support/temp_dir.h"

namespace {

class ApiTest : public PhysicsTest {};

TEST_F(ApiTest, WorldAndPhysicsNamesMakeEqualCurrentWorlds) {
    auto a = PhysicsCreate(2048, 1536, 0.1f, 0.2f, 4);
    EXPECT_EQ(TPhysics::currentWorld, a);
    auto b = WorldCreate(2048, 1536, 0.1f, 0.2f, 4);
    EXPECT_EQ(TPhysics::currentWorld, b);
    EXPECT_NE(a, b);
    for (const auto& w : {a, b}) {
        EXPECT_EQ(w->boundsMaxX, 2048.0f);
        EXPECT_EQ(w->gravityY, 0.1f);
        // Gravity is passed with y first: 0.1 is the downward part, 0.2 the sideways one.
        EXPECT_EQ(w->gravityX, 0.2f);
        EXPECT_EQ(w->i, 4);
    }
    // Set under one name and read under the other, as both work on the current world.
    WorldSetBounds(10, 20, 30, 40);
    float x1, y1, x2, y2;
    PhysicsGetBounds(x1, y1, x2, y2);
    EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{10.0f, 20.0f, 30.0f, 40.0f}));
}

TEST_F(ApiTest, FixedArgumentsAndConstruction) {
    PhysicsCreate(800, 600, 0, 0, 1);
    EXPECT_EQ(BodyGetName(BodyCreate()), "Body");
    auto body = AdvBodyCreate();
    EXPECT_EQ(AdvBodyMassMaxIndex(body), -1);
    for (int k = 0; k < 3; ++k) AdvBodyMassAdd(body, 10.0f * k, 0, 1, 1, 0, -1);
    // Joins every pair: three masses give 3 * 2 / 2 = 3 constraints, so the highest index is 2.
    // Their stiffness is 1 when none is given.
    AdvBodyConAddAll(body);
    ASSERT_EQ(AdvBodyConMaxIndex(body), 2);
    EXPECT_EQ(AdvBodyConGetStiffness(body, 2), 1.0f);
    AdvBodyActivate(body);
    EXPECT_EQ(BodyGetConstraints(body).size(), 3u);
    EXPECT_EQ(AdvBodyMassIsActive(body, 0), 1);
}

TEST_F(ApiTest, AdvBodySaveWritesWhatSaveWithBackupAndEmbeddedImagesWrites) {
    TempDir dir;
    auto body = AdvBodyCreate();
    AdvBodyMassAdd(body, 1, 2, 1, 4, 0.5f, 0);
    AdvBodyImageAdd(body, SolidImage(3, 3, 0xFF336699));
    AdvBodyRigAdd(body, 0, 0, -1, 5);
    // The two flags ask for a backup and for embedded images, which AdvBodySave has to choose by
    // itself.
    body->Save(dir.Path("method.knb"), 1, 1);
    AdvBodySave(body, dir.Path("free.knb"));
    EXPECT_EQ(ReadBytes(dir.Path("free.knb")), ReadBytes(dir.Path("method.knb")));
    AdvBodySave(body, dir.Path("free.knb"));  // with a backup of the first
    EXPECT_EQ(ReadBytes(dir.Path("free.knb.bak")), ReadBytes(dir.Path("method.knb")));
    auto loaded = AdvBodyLoad(dir.Path("free"), 0);
    EXPECT_EQ(loaded, nullptr);  // Load adds no extension
    loaded = AdvBodyLoad(dir.Path("free.knb"), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(AdvBodyImageGet(loaded, 0)->GetPixel(1, 1), 0xFF336699u);
}

// The game's ground test: a wheel asks whether it touches the level zone.
TEST_F(ApiTest, BodyFallingOntoAZoneFindsItsContactsOnlyOnceItTouches) {
    WorldCreate(2048, 1536, 0.1f, 0, 4);
    auto ground = ZoneCreate({0, 400, 2000, 400, 2000, 600, 0, 600}, TZone::FILL, 0.5f, -1, 4);
    auto elsewhere = ZoneCreate({0, 1000, 2000, 1000, 2000, 1200, 0, 1200}, TZone::FILL, 0.5f, -1, 4);
    auto wheel = AdvBodyCreate();
    AdvBodyMassAdd(wheel, 100, 300, 1, 5, 0.5f, -1);
    AdvBodyMassAdd(wheel, 120, 300, 1, 5, 0.5f, -1);
    AdvBodyConAddAll(wheel);
    AdvBodyActivate(wheel);
    int step = 0;
    for (; step < 60 && !AdvBodyCollideZone(wheel, ground); ++step) {
        // The top edge of the zone is at 400 and the radius is 5, so the masses touch once y
        // passes 395. Being lower without a contact would mean it was reported late.
        EXPECT_LE(AdvBodyGetY(wheel), 395.0f) << step;  // no contact reported while above
        WorldUpdate();
    }
    auto contacts = AdvBodyCollideZone(wheel, ground);
    ASSERT_NE(contacts, nullptr);
    // Guards against a contact reported too early, while most of the 95 units of fall still lie
    // ahead.
    EXPECT_GT(step, 10);
    EXPECT_EQ(contacts->front()->GetZone(), ground);
    EXPECT_EQ(AdvBodyCollideZone(wheel, elsewhere), nullptr);
}

}  // namespace
