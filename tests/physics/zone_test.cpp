// Zones: creation, geometry and vertex editing, settings, copies, the zone
// list, and drawing.

#include <climits>
#include <cmath>
#include <functional>

#include "physics/quadtree.h"
#include "physics_test.h"
#include "platform/display.h"
#include "platform/draw.h"
#include "platform/image.h"

namespace {

// Exercises TZone through its public calls and fields against a world that SetUp creates anew for
// each test. TZone::Create returns a shared pointer and also puts the zone on TPhysics::zoneList,
// so a zone outlives the pointer until Free or the end of the world takes it off; Listed() reads
// that list in order. A zone keeps its given vertices in origArea and derives area from them by
// scale and rotation, and the quad tree is built from area. Many tests therefore compare tree
// pointers to learn whether an edit rebuilt the tree. The drawing tests swap in a pixel world and
// probe single pixels.
class ZoneTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    }
    static std::vector<TZone*> Listed() {
        std::vector<TZone*> out;
        for (TZone& z : *TPhysics::zoneList) out.push_back(&z);
        return out;
    }
};

// A vertex is an x, y pair, so Create wants an even count of at least four numbers. A refused call
// returns null and must leave nothing on the zone list.
TEST_F(ZoneTest, CreateNeedsTwoWholeVertices) {
    EXPECT_FALSE(TZone::Create({0, 0, 100}, TZone::LINE, 0, 1, 1));
    EXPECT_FALSE(TZone::Create({0, 0}, TZone::LINE, 0, 1, 1));
    EXPECT_FALSE(TZone::Create({}, TZone::LINE, 0, 1, 1));
    EXPECT_TRUE(TPhysics::zoneList->IsEmpty());

    // Pinning the shared counter makes the group that -1 draws predictable: the zone below gets
    // -2. Its friction of 1.5 is clamped to 1, and the -1 in the last check to 0.
    TMass::nextColGroup = -2;
    auto z = TZone::Create({0, 0, 100, 0}, 9, 1.5f, -1, 3);
    ASSERT_TRUE(z);
    EXPECT_EQ(z->GetName(), "Zone");
    EXPECT_EQ(z->VertCount(), 2);
    EXPECT_EQ(z->GetStyle(), 9);  // stored as given
    EXPECT_EQ(z->GetFriction(), 1.0f);
    EXPECT_EQ(z->GetColGroup(), -2);
    EXPECT_EQ(z->GetQTLevel(), 3);
    EXPECT_FALSE(z->quadTree);    // no tree for a style that has none
    EXPECT_EQ(Listed(), std::vector<TZone*>{z.get()});
    EXPECT_EQ(TZone::Create({0, 0, 1, 1}, TZone::LINE, -1, 7, 1)->GetFriction(), 0.0f);
}

// Asking for group -1 takes the next value of TMass::nextColGroup, which counts down. Both zones
// start in group 5 and so use up no number; then a draws -2, b draws -3 and the new mass -4.
// Another negative group such as -9 is stored as it is.
TEST_F(ZoneTest, FreshGroupsAreSharedWithMasses) {
    TMass::nextColGroup = -2;
    auto a = TZone::Create({0, 0, 1, 0}, TZone::LINE, 0, 5, 1);
    auto b = TZone::Create({0, 0, 1, 0}, TZone::LINE, 0, 5, 1);
    a->SetColGroup(-1);
    b->SetColGroup(-1);
    EXPECT_EQ(a->GetColGroup(), -2);
    EXPECT_EQ(b->GetColGroup(), -3);
    EXPECT_EQ(TMass::Create(0, 0, 1, 1, 0, -1)->GetColGroup(), -4);
    b->SetColGroup(-9);
    EXPECT_EQ(b->GetColGroup(), -9);
}

// The vertices span x 10 to 110 and y 20 to 70. The tree's box is one unit larger on each side, so
// it starts at (9, 19) and measures 100 + 2 by 50 + 2.
TEST_F(ZoneTest, QuadTreeCoversTheGrownBoundingBox) {
    auto z = TZone::Create({10, 20, 110, 20, 60, 70}, TZone::FILL, 0, 1, 4);
    ASSERT_TRUE(z->quadTree);
    EXPECT_EQ(z->quadTree->posX, 9.0f);
    EXPECT_EQ(z->quadTree->posY, 19.0f);
    EXPECT_EQ(z->quadTree->sizeX, 102.0f);
    EXPECT_EQ(z->quadTree->sizeY, 52.0f);
    // Moving costs no rebuild; SetStyle neither.
    auto tree = z->quadTree;
    // Position and Move change only the zone's offset: 50 + 1 and 60 + 1. The area and its tree
    // stay in the zone's local coordinates, which is why a move can keep the same tree.
    z->Position(50, 60);
    z->Move(1, 1);
    z->SetStyle(TZone::LINE);
    EXPECT_EQ(z->quadTree, tree);
    EXPECT_EQ(z->GetX(), 51.0f);
    EXPECT_EQ(z->GetPositionY(), 61.0f);
    EXPECT_EQ(z->GetArea(), (std::vector<float>{10, 20, 110, 20, 60, 70}));
    // An explicit CalcQuadTree builds a new tree even though the area is unchanged, and its
    // argument becomes the zone's level.
    z->CalcQuadTree(2);
    EXPECT_NE(z->quadTree, tree);
    EXPECT_EQ(z->GetQTLevel(), 2);
}

TEST_F(ZoneTest, RotationAndScaleTransformTheArea) {
    auto z = TZone::Create({10, 0, 0, 5}, TZone::LINE, 0, 1, 3);
    auto tree = z->quadTree;
    // A quarter turn takes (x, y) to (-y, x), so (10, 0) becomes (0, 10) and (0, 5) becomes (-5,
    // 0). Only area changes; origArea keeps the given vertices, so later transforms start from
    // them and do not pile up.
    z->Rotate(90);
    std::vector<float> a = z->GetArea();
    EXPECT_NEAR(a[0], 0.0f, 1e-5);
    EXPECT_NEAR(a[1], 10.0f, 1e-5);
    EXPECT_NEAR(a[2], -5.0f, 1e-5);
    EXPECT_NEAR(a[3], 0.0f, 1e-5);
    EXPECT_NE(z->quadTree, tree);
    EXPECT_EQ(z->origArea, (std::vector<float>{10, 0, 0, 5}));

    // Scale is applied before rotation: (10, 0) grows to (20, 0) and then turns to (0, 20).
    // Scaling the already turned point (0, 10) in x would leave its y at 10.
    z->SetScale(2, 1);
    a = z->GetArea();
    EXPECT_NEAR(a[0], 0.0f, 1e-5);
    EXPECT_NEAR(a[1], 20.0f, 1e-5);
    z->Turn(90);  // 180 in all
    EXPECT_EQ(z->GetRotation(), 180.0f);
    a = z->GetArea();
    EXPECT_NEAR(a[0], -20.0f, 1e-5);
    EXPECT_NEAR(a[1], 0.0f, 1e-5);
    float sx = 0, sy = 0;
    z->GetScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 1.0f);
    // The tree follows the transformed area: its box now spans x -21 .. 1.
    EXPECT_NEAR(z->quadTree->posX, -21.0f, 1e-4);
}

// Runs each edit on its own copy. The scale of 2 makes area differ from origArea, which shows that
// edits take unscaled coordinates and that area is derived again afterwards.
TEST_F(ZoneTest, VertexEditing) {
    auto z = TZone::Create({0, 0, 10, 0}, TZone::LINE, 0, 1, 2);
    z->SetScale(2, 2);
    const std::vector<float> start = z->origArea;

    struct Case {
        const char* what;
        std::function<void(TZone&)> edit;
        std::vector<float> orig;  // afterwards; empty: unchanged
    };
    const Case cases[] = {
        {"add last", [](TZone& t) { t.VertAddLast(5, 5); }, {0, 0, 10, 0, 5, 5}},
        {"add first", [](TZone& t) { t.VertAddFirst(5, 5); }, {5, 5, 0, 0, 10, 0}},
        {"insert in the middle", [](TZone& t) { t.VertInsert(1, 5, 5); }, {0, 0, 5, 5, 10, 0}},
        {"insert at count appends", [](TZone& t) { t.VertInsert(2, 5, 5); }, {0, 0, 10, 0, 5, 5}},
        {"insert past the end", [](TZone& t) { t.VertInsert(3, 5, 5); }, {}},
        {"insert before the start", [](TZone& t) { t.VertInsert(-1, 5, 5); }, {}},
        {"remove last of two", [](TZone& t) { t.VertRemoveLast(); }, {}},
        {"remove first of two", [](TZone& t) { t.VertRemoveFirst(); }, {}},
        {"remove 0 of two", [](TZone& t) { t.VertRemove(0); }, {}},
        {"position", [](TZone& t) { t.VertPosition(1, 7, 8); }, {0, 0, 7, 8}},
        {"position out of range", [](TZone& t) { t.VertPosition(2, 7, 8); }, {}},
    };
    for (const Case& c : cases) {
        // A copy starts out with the tree of z, so a changed pointer after the edit means that the
        // copy built its own.
        auto t = z->Copy();
        auto tree = t->quadTree;
        c.edit(*t);
        const std::vector<float> expected = c.orig.empty() ? start : c.orig;
        EXPECT_EQ(t->origArea, expected) << c.what;
        ASSERT_EQ(t->area.size(), expected.size()) << c.what;
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(t->area[i], 2 * expected[i], 1e-4) << c.what;
        // Accepted edits rebuild the tree; rejected ones leave it alone.
        EXPECT_EQ(t->quadTree == tree, c.orig.empty()) << c.what;
        // Takes the copy off the zone list, which would otherwise keep it alive for the rest of
        // the test.
        t->Free();
    }

    // The vertices are now at x 0, 10, 20 and 30. Removing index 1 drops 10, removing the first
    // drops 0, and the last removal is refused because a zone keeps at least two.
    z->VertAddLast(20, 0);
    z->VertAddLast(30, 0);
    z->VertRemove(1);
    EXPECT_EQ(z->origArea, (std::vector<float>{0, 0, 20, 0, 30, 0}));
    z->VertRemoveFirst();
    z->VertRemoveLast();  // down to two: refused
    EXPECT_EQ(z->origArea, (std::vector<float>{20, 0, 30, 0}));
    EXPECT_EQ(z->VertGetX(1), 30.0f);
    // An index out of range leaves the output variables as they were, so the -1 set here must
    // survive the first call.
    float x = -1, y = -1;
    z->VertGetPosition(5, x, y);
    EXPECT_EQ(x, -1.0f);
    z->VertGetPosition(0, x, y);
    EXPECT_EQ(x, 20.0f);
    EXPECT_EQ(y, 0.0f);
}

// Channels are stored as v / 255 in floats. Reading them back has to give exactly v for all 256
// values; cutting off a product just below a whole number would return v - 1.
TEST_F(ZoneTest, ColourRoundTripsEveryValueAndClamps) {
    auto z = TZone::Create({0, 0, 1, 0}, TZone::LINE, 0, 1, 1);
    for (int v = 0; v <= 255; ++v) {
        z->SetColor(v, v, v);
        int r, g, b;
        z->GetColor(r, g, b);
        ASSERT_EQ(r, v);
    }
    z->SetColor(300, -5, 128);
    EXPECT_EQ(z->red, 1.0f);
    EXPECT_EQ(z->green, 0.0f);
    EXPECT_EQ(z->blue, 128.0f / 255.0f);
    // Writing the fields directly goes round the clamp in SetColor. GetColor must still return
    // defined integers, since converting a NaN or an oversized float to int is undefined in C++:
    // too large gives INT_MAX and NaN gives 0.
    z->red = 1e30f;  // as a file may hold it
    z->green = std::nanf("");
    int r, g, b;
    z->GetColor(r, g, b);
    EXPECT_EQ(r, INT_MAX);
    EXPECT_EQ(g, 0);
    z->SetAlpha(3);
    EXPECT_EQ(z->GetAlpha(), 3.0f);  // unclamped
}

TEST_F(ZoneTest, CopySharesTreeImageAndGroup) {
    auto z = TZone::Create({0, 0, 100, 0, 50, 50}, TZone::FILL, 0.3f, -1, 3);
    z->ImageSet(platform::CreateImage(4, 4));
    z->Position(5, 6);
    z->SetColor(10, 20, 30);
    z->ImageSetScale(2, 3);
    // The copy joins the end of the list and takes over the group that z drew for its -1, without
    // drawing another.
    auto c = z->Copy();
    EXPECT_EQ(Listed(), (std::vector<TZone*>{z.get(), c.get()}));
    EXPECT_EQ(c->quadTree, z->quadTree);
    EXPECT_EQ(c->ImageGet(), z->ImageGet());
    EXPECT_EQ(c->GetColGroup(), z->GetColGroup());
    EXPECT_EQ(c->GetX(), 5.0f);
    EXPECT_EQ(c->blue, z->blue);
    float sx, sy;
    c->ImageGetScale(sx, sy);
    EXPECT_EQ(sy, 3.0f);
    EXPECT_EQ(c->GetFriction(), 0.3f);
    // Sharing ends at the first change of shape: the copy builds a tree for its turned area, while
    // the area of z stays as it was.
    c->Rotate(30);
    EXPECT_NE(c->quadTree, z->quadTree);
    EXPECT_EQ(z->GetArea(), (std::vector<float>{0, 0, 100, 0, 50, 50}));
}

TEST_F(ZoneTest, FreeUnlistsAndADroppedZoneEnds) {
    auto a = TZone::Create({0, 0, 1, 0}, TZone::LINE, 0, 1, 1);
    auto b = TZone::Create({0, 0, 1, 0}, TZone::LINE, 0, 1, 1);
    a->ImageSet(platform::CreateImage(2, 2));
    // A weak pointer watches the zone without keeping it alive. Once Free has removed the list's
    // reference, a is the last owner, so resetting it must destroy the zone.
    std::weak_ptr<TZone> watch = a;
    a->Free();
    a->Free();  // already out: nothing happens
    EXPECT_FALSE(a->link);
    EXPECT_EQ(Listed(), std::vector<TZone*>{b.get()});
    a.reset();
    EXPECT_TRUE(watch.expired());

    // Held only by the list: the world's end ends it.
    std::weak_ptr<TZone> listed = TZone::Create({0, 0, 1, 0}, TZone::LOOP, 0, 1, 4);
    ASSERT_FALSE(listed.expired());
    TPhysics::Free();
    EXPECT_TRUE(listed.expired());
}

// ---- drawing ----

class ZoneDrawTest : public ZoneTest {
protected:
    // Calls PhysicsTest::SetUp directly and so skips the world made in ZoneTest::SetUp;
    // OpenPixelWorld takes its place. TearDown undoes the two steps in reverse order.
    void SetUp() override {
        PhysicsTest::SetUp();
        OpenPixelWorld();
    }
    void TearDown() override {
        ClosePixelWorld();
        PhysicsTest::TearDown();
    }
    static uint32_t Pixel(int x, int y) { return Rgb(x, y); }
};

// At (50, 60) the square spans x 50 to 90 and y 60 to 100. The left edge joins the last vertex to
// the first, so LINE leaves it dark. The probe at (20, 20) would lie inside a filled square drawn
// without its position.
TEST_F(ZoneDrawTest, EachStyleAtItsPosition) {
    const std::vector<float> square = {0, 0, 40, 0, 40, 40, 0, 40};
    struct Case {
        int style;
        bool top, left, middle;  // lit: the top edge, the left (closing) edge, the inside
    };
    const Case cases[] = {
        {TZone::LINE, true, false, false},
        {TZone::LOOP, true, true, false},
        {TZone::HOLE, true, true, false},
        {TZone::FILL, true, true, true},
        {6, false, false, false},
    };
    for (const Case& c : cases) {
        platform::Cls();
        auto z = TZone::Create(square, c.style, 0, 1, 1);
        z->Position(50, 60);
        z->Draw();
        EXPECT_EQ(Pixel(70, 60) != 0, c.top) << c.style;
        EXPECT_EQ(Pixel(50, 80) != 0, c.left) << c.style;
        EXPECT_EQ(Pixel(70, 80) != 0, c.middle) << c.style;
        EXPECT_EQ(Pixel(20, 20), 0u) << c.style;
    }
}

TEST_F(ZoneDrawTest, ColourMultipliesAndTheStateComesBack) {
    auto z = TZone::Create({0, 0, 40, 0, 40, 40, 0, 40}, TZone::FILL, 0, 1, 1);
    z->Position(50, 60);
    z->SetColor(255, 128, 0);
    z->SetBlend(platform::BLEND_SOLID);
    z->SetAlpha(0.5f);
    // These display settings differ from the defaults, so the checks after Draw can tell a
    // restored state from one that was merely reset.
    platform::SetColor(200, 100, 50);
    platform::SetAlpha(0.8f);
    platform::SetBlend(platform::BLEND_LIGHT);
    platform::SetRotation(33);
    platform::SetScale(2, 3);
    z->Draw();
    // 200 x 1, 100 x 128/255 truncated, 50 x 0, drawn solid.
    EXPECT_EQ(Pixel(70, 80), 0xC83200u);
    int r, g, b;
    platform::GetColor(r, g, b);
    EXPECT_EQ(r, 200);
    EXPECT_EQ(b, 50);
    EXPECT_EQ(platform::GetAlpha(), 0.8f);
    EXPECT_EQ(platform::GetBlend(), platform::BLEND_LIGHT);
    EXPECT_EQ(platform::GetRotation(), 33.0f);
    float sx, sy;
    platform::GetScale(sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 3.0f);
}

// The 10 x 10 image, scaled by 2 at (30, 40), covers x 30 to 49 and y 40 to 59; (48, 58) is lit
// only if the scale counts. The zone's own line would run from (30, 40) to (130, 40) and cross
// (90, 40).
TEST_F(ZoneDrawTest, AnImageReplacesTheOutline) {
    ImagePtr img = platform::CreateImage(10, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img->SetPixel(x, y, 0xFF00FF00);
    auto z = TZone::Create({0, 0, 100, 0}, TZone::LINE, 0, 1, 1);
    z->ImageSet(img);
    z->Position(30, 40);
    z->ImageSetScale(2, 2);
    z->Draw();
    EXPECT_EQ(Pixel(35, 45), 0x00FF00u);
    EXPECT_EQ(Pixel(48, 58), 0x00FF00u);  // scaled to 20 x 20
    EXPECT_EQ(Pixel(90, 40), 0u);         // no line
}

TEST_F(ZoneDrawTest, DrawQuadTreeShowsTheLeavesAndWithoutATreeNothing) {
    auto z = TZone::Create({0, 0, 40, 0, 40, 40, 0, 40}, TZone::FILL, 0, 1, 3);
    z->Position(50, 60);
    // Draw is not called here, so the lit pixel inside the square comes from the tree alone. Style
    // 5 has no tree, and DrawQuadTree then returns 0 and draws nothing.
    z->DrawQuadTree(1);
    EXPECT_NE(Pixel(70, 80), 0u);
    platform::Cls();
    auto none = TZone::Create({0, 0, 40, 0, 40, 40, 0, 40}, 5, 0, 1, 3);
    EXPECT_EQ(none->DrawQuadTree(1), 0);
    EXPECT_EQ(none->DrawQuadTree(0), 0);
    EXPECT_EQ(Pixel(70, 80), 0u);
}

}  // namespace
