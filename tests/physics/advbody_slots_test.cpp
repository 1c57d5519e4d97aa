/*
 * Checks how a TAdvBody keeps masses, constraints, images and rigs in numbered slots, and how they
 * enter and leave the physics world. Constraints refer to masses, and rigs to an image, a mass and
 * possibly a constraint, so bodies are built in that order. A removal leaves a hole and takes
 * along what depends on the entry; cleaning closes the holes and renumbers. Activate puts
 * constraints and their masses into the world, where refCounter tells how many bodies hold a
 * constraint. The last tests cover copies and the release of everything once a body is dropped.
 */
#include <climits>

#include "body_test.h"
#include "platform/stream.h"

namespace {

class AdvBodySlotsTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Each test gets a new world without gravity in either direction, with one iteration per
        // step.
        TPhysics::Create(800, 600, 0, 0, 1);
    }
};

TEST_F(AdvBodySlotsTest, NewBodyIsEmpty) {
    TAdvBody body;
    EXPECT_EQ(body.GetName(), "Body");
    // The highest index is -1 when there are no slots, so a loop up to and including it runs zero
    // times.
    EXPECT_EQ(body.MassMaxIndex(), -1);
    EXPECT_EQ(body.ConMaxIndex(), -1);
    EXPECT_EQ(body.RigMaxIndex(), -1);
    EXPECT_EQ(body.ImageMaxIndex(), -1);
    EXPECT_EQ(body.MassExists(0), 0);
    EXPECT_EQ(body.MassGet(0), nullptr);
}

TEST_F(AdvBodySlotsTest, HolesStayUntilCleanIndexAndIndexFieldsFollow) {
    auto body = MassRow(3);
    auto a = body->MassGet(0), c = body->MassGet(2);
    body->MassRemove(1);
    EXPECT_EQ(body->MassMaxIndex(), 2);
    EXPECT_EQ(body->MassExists(1), 0);
    EXPECT_EQ(body->MassAdd(5, 5, 1, 1, 0, 0), 3);  // appends, never fills a hole
    auto d = body->MassGet(3);
    EXPECT_EQ(body->ConAdd(0, 2, 0, 1), 0);
    EXPECT_EQ(body->ConAdd(2, 3, 0, 1), 1);
    EXPECT_EQ(body->ConAdd(0, 3, 0, 1), 2);
    // The pointers are kept to show that cleaning moves the same objects rather than making new
    // ones.
    auto c0 = body->ConGet(0), c2 = body->ConGet(2);
    body->ConRemove(1);

    // Masses a, hole, c, d close up to a, c, d, and constraint 2 drops into slot 1. The order of
    // the survivors stays.
    body->CleanIndex();
    EXPECT_EQ(body->MassMaxIndex(), 2);
    const std::shared_ptr<TMass> masses[] = {a, c, d};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(body->MassGet(i), masses[i]) << i;
        EXPECT_EQ(masses[i]->GetIndex(), i);
    }
    EXPECT_EQ(body->ConMaxIndex(), 1);
    EXPECT_EQ(body->ConGet(1), c2);
    EXPECT_EQ(c2->index, 1);
    // The constraints follow their masses' new slots.
    EXPECT_EQ(body->ConGetMass1(0), 0);
    // Constraint 0 was made between slots 0 and 2; its second mass c now sits in slot 1.
    EXPECT_EQ(body->ConGetMass2(0), 1);
    EXPECT_EQ(body->ConGetMass2(1), 2);
    EXPECT_EQ(body->ConGet(0), c0);
}

TEST_F(AdvBodySlotsTest, ArraysGrowToTwiceTheNewCount) {
    TAdvBody body;
    std::vector<size_t> lengths;
    for (int k = 0; k < 15; ++k) {
        body.MassAdd(0, 0, 1, 1, 0, 0);
        lengths.push_back(body.mArray.size());
    }
    // An array that is full grows to twice the count it is about to hold: the 1st mass gives
    // length 2, the 3rd gives 6, the 7th gives 14 and the 15th gives 30. The length is therefore
    // no measure of how many slots are in use.
    EXPECT_EQ(lengths, (std::vector<size_t>{2, 2, 6, 6, 6, 6, 14, 14, 14, 14, 14, 14, 14, 14, 30}));
}

TEST_F(AdvBodySlotsTest, SwapMovesContentsAndIgnoresSlotsOutsideTheCount) {
    auto body = MassRow(3);
    auto a = body->MassGet(0), c = body->MassGet(2);
    body->MassRemove(1);
    body->MassSwapIndex(0, 1);  // into the hole
    EXPECT_EQ(body->MassGet(1), a);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(body->MassExists(0), 0);
    // With three slots in use, 3 and 4 are outside although the array has room for them. One bad
    // number is enough to refuse the whole swap, so a and c stay where they are.
    for (auto [x, y] : {std::pair{1, 3}, {-1, 2}, {2, 4}, {INT_MIN, INT_MAX}}) body->MassSwapIndex(x, y);
    EXPECT_EQ(body->MassGet(1), a);
    EXPECT_EQ(body->MassGet(2), c);
    EXPECT_EQ(c->index, 2);
}

// Every slot-taking operation treats a number outside 0 .. count - 1 like an
// empty slot, also one that lies inside the array's spare length.
TEST_F(AdvBodySlotsTest, SlotNumbersOutsideTheSlotsTouchNothing) {
    auto body = MassRow(3);  // array length 6
    body->ConAdd(0, 1, 0, 1);
    body->ImageAdd(SolidImage(2, 2));
    body->RigAdd(0, 0, 0, 0);
    ASSERT_EQ(body->mArray.size(), 6u);
    auto image = SolidImage(1, 1);
    // -1 lies below the slots, 3 to 5 in the spare length, 6 just past the array, and the rest far
    // outside, up to both ends of int.
    for (int bad : {-1, 3, 4, 5, 6, 1000, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(body->MassExists(bad), 0);
        EXPECT_EQ(body->MassGet(bad), nullptr);
        EXPECT_EQ(body->ConGet(bad), nullptr);
        EXPECT_EQ(body->RigGet(bad), nullptr);
        EXPECT_EQ(body->ImageGet(bad), nullptr);
        EXPECT_EQ(body->MassGetX(bad), 0.0f);
        EXPECT_EQ(body->MassGetName(bad), "");
        // The 0 returned here is also a valid slot number, so a caller has to ask ConExists or
        // RigExists to tell the two apart.
        EXPECT_EQ(body->ConGetMass1(bad), 0);
        EXPECT_EQ(body->RigGetImage(bad), 0);
        EXPECT_EQ(body->RigGetConstraint(bad), 0);
        EXPECT_EQ(body->ConAdd(0, bad, 0, 1), -1);
        EXPECT_EQ(body->ConAdd(bad, 0, 0, 1), -1);
        EXPECT_EQ(body->RigAdd(bad, 0, -1, 0), -1);
        EXPECT_EQ(body->RigAdd(0, bad, -1, 0), -1);
        EXPECT_EQ(body->ImageReplace(bad, image), 0);
        // Results passed back by reference are left as they were, so the caller's own starting
        // value survives.
        float x = 7, y = 8;
        body->MassGetPosition(bad, x, y);
        EXPECT_EQ(x, 7.0f);
        body->MassPosition(bad, 1, 1);
        body->MassSetName(bad, "x");
        body->MassRemove(bad);
        body->ConRemove(bad);
        body->RigRemove(bad);
        body->ImageRemove(bad);
        body->ConAssign(bad);
        // A bad image or mass number leaves the rig's present reference alone. RigSetConstraint
        // differs: there a number without a constraint clears the reference.
        body->RigSetImage(0, bad);
        body->RigSetMass(0, bad);
        body->RigSetMass(bad, 1);
    }
    EXPECT_EQ(body->MassMaxIndex(), 2);
    EXPECT_EQ(body->ConMaxIndex(), 0);
    EXPECT_EQ(body->ImageMaxIndex(), 0);
    EXPECT_EQ(body->RigMaxIndex(), 0);
    EXPECT_EQ(body->RigGetImage(0), 0);
    EXPECT_EQ(body->RigGetMass(0), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(body->MassGetName(i), "Mass");
}

TEST_F(AdvBodySlotsTest, EmptySlotsReadAsNothingAndIgnoreSetters) {
    auto body = MassRow(2);
    body->ConAdd(0, 1, 0, 1);
    body->ImageAdd(SolidImage(2, 2));
    body->RigAdd(0, 0, 0, 0);
    body->MassRemove(0);  // takes constraint 0 and rig 0 along
    // Slot 0 is now empty for all four kinds, while the highest indexes still cover it.
    body->ImageRemove(0);
    body->MassSetVelocity(0, 3, 3);
    body->RigSetColor(0, 1, 2, 3);
    EXPECT_EQ(body->MassGetVX(0), 0.0f);
    EXPECT_EQ(body->MassIsActive(0), 0);
    EXPECT_EQ(body->ConGetRestLength(0), 0.0f);
    EXPECT_EQ(body->ConGetName(0), "");
    EXPECT_EQ(body->RigGetAlpha(0), 0.0f);
    EXPECT_EQ(body->RigGetBlend(0), 0);
    // The starting values of -1 show that the getter writes nothing for an empty slot.
    int r = -1, g = -1, b = -1;
    body->RigGetColor(0, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{-1, -1, -1}));
    float sx = -1, sy = -1;
    body->RigGetScale(0, sx, sy);
    EXPECT_EQ(sx, -1.0f);
    EXPECT_EQ(body->MassGetName(1), "Mass");
}

// Masses 0..3; constraints 0: (0, 1), 1: (1, 2), 2: (0, 2), 3: (2, 3);
// image 0; rigs 0: on mass 1, 1: on mass 2 following constraint 1,
// 2: on mass 3 following constraint 0, 3: on mass 2.
class CascadeTest : public AdvBodySlotsTest {
protected:
    void SetUp() override {
        AdvBodySlotsTest::SetUp();
        body = MassRow(4);
        for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {0, 2}, {2, 3}}) body->ConAdd(a, b, 0, 1);
        body->ImageAdd(SolidImage(2, 2));
        body->RigAdd(0, 1, -1, 0);
        body->RigAdd(0, 2, 1, 0);
        body->RigAdd(0, 3, 0, 0);
        body->RigAdd(0, 2, -1, 0);
        // The body is active, so the removals below must also take the constraints out of the
        // world.
        body->Activate();
    }
    // Lists the occupied slots below count, using the given Exists method. Comparing the whole
    // list shows at once what went and what stayed.
    std::vector<int> Held(int (TAdvBody::*exists)(int) const, int count) const {
        std::vector<int> held;
        for (int i = 0; i < count; ++i)
            if ((body.get()->*exists)(i)) held.push_back(i);
        return held;
    }
    std::shared_ptr<TAdvBody> body;
};

TEST_F(CascadeTest, MassRemovalTakesItsConstraintsAndRigsAndTheirRigs) {
    // Held here so that its refCounter can still be read after the body has let go of it.
    auto gone = body->ConGet(0);
    body->MassRemove(1);
    // Mass 1 takes constraints 0 and 1 along, and rig 0 that sits on it. The loss of the two
    // constraints then takes rigs 1 and 2.
    EXPECT_EQ(Held(&TAdvBody::MassExists, 4), (std::vector{0, 2, 3}));
    EXPECT_EQ(Held(&TAdvBody::ConExists, 4), (std::vector{2, 3}));
    // Rig 1 follows removed constraint 1 although it sits on mass 2; rig 2
    // follows constraint 0.
    EXPECT_EQ(Held(&TAdvBody::RigExists, 4), (std::vector{3}));
    // Holes do not lower the highest index, so the numbers of the remaining slots stay valid.
    EXPECT_EQ(body->MassMaxIndex(), 3);
    EXPECT_EQ(body->ConMaxIndex(), 3);
    EXPECT_EQ(gone->refCounter, 0);  // released from the world at once
    EXPECT_EQ(body->conList.size(), 2u);
    EXPECT_EQ(body->MassIsActive(0), 1);  // still held by constraint 2
}

TEST_F(CascadeTest, ConstraintAndImageRemovalTakeTheirRigs) {
    body->ConRemove(0);
    // Only rig 2 follows constraint 0. The masses at its ends stay, since dependence runs one way.
    EXPECT_EQ(Held(&TAdvBody::RigExists, 4), (std::vector{0, 1, 3}));
    EXPECT_EQ(Held(&TAdvBody::MassExists, 4), (std::vector{0, 1, 2, 3}));
    body->RigRemove(3);
    EXPECT_EQ(Held(&TAdvBody::RigExists, 4), (std::vector{0, 1}));
    body->ImageRemove(0);
    // Every rig showed image 0, so none is left, while the constraints are untouched.
    EXPECT_EQ(Held(&TAdvBody::RigExists, 4), std::vector<int>{});
    EXPECT_EQ(body->RigMaxIndex(), 3);
    EXPECT_EQ(Held(&TAdvBody::ConExists, 4), (std::vector{1, 2, 3}));
}

TEST_F(AdvBodySlotsTest, ConAddRefusesSameOrEmptySlotsAndConAddAllJoinsEveryPair) {
    auto body = MassRow(5);
    body->MassRemove(2);
    EXPECT_EQ(body->ConAdd(0, 0, 0, 1), -1);
    EXPECT_EQ(body->ConAdd(0, 2, 0, 1), -1);
    // cIndex is still 0: a refused constraint uses up no slot.
    EXPECT_EQ(body->cIndex, 0);
    // (30, 40) is 50 from the origin, the rest length expected below for pair 2, which joins
    // masses 0 and 4.
    body->MassPosition(4, 30, 40);
    body->ConAddAll(0.5f);
    ASSERT_EQ(body->ConMaxIndex(), 5);  // four masses, six pairs
    // Pairs run with the lower slot first and skip the hole at 2. Four masses give 4 * 3 / 2 = 6
    // pairs, each with its present length as rest length.
    const std::pair<int, int> pairs[] = {{0, 1}, {0, 3}, {0, 4}, {1, 3}, {1, 4}, {3, 4}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(body->ConGetMass1(i), pairs[i].first);
        EXPECT_EQ(body->ConGetMass2(i), pairs[i].second);
        EXPECT_FLOAT_EQ(body->ConGetRestLength(i), body->ConGetLength(i));
        EXPECT_EQ(body->ConGetStiffness(i), 0.5f);
    }
    EXPECT_FLOAT_EQ(body->ConGetRestLength(2), 50.0f);
}

TEST_F(AdvBodySlotsTest, RigSlotsAndTheirReferences) {
    auto body = MassRow(2);
    body->ConAdd(0, 1, 0, 1);
    body->ImageAdd(SolidImage(2, 2));
    body->ImageAdd(SolidImage(3, 3));
    // The arguments are image, mass, constraint and angle. A negative constraint number means that
    // the rig follows none, and is stored as -1.
    EXPECT_EQ(body->RigAdd(1, 1, -5, 10), 0);
    EXPECT_EQ(body->RigGetConstraint(0), -1);
    EXPECT_EQ(body->RigGetImage(0), 1);
    EXPECT_EQ(body->RigGetMass(0), 1);
    EXPECT_EQ(body->RigGetAngle(0), 10.0f);
    EXPECT_EQ(body->RigAdd(0, 0, 7, 0), 1);  // an empty constraint slot: none
    EXPECT_EQ(body->RigGetConstraint(1), -1);

    body->RigSetConstraint(0, 0);
    EXPECT_EQ(body->RigGetConstraint(0), 0);
    // Slot 3 holds no constraint, so this clears the reference set just before instead of keeping
    // it.
    body->RigSetConstraint(0, 3);
    EXPECT_EQ(body->RigGetConstraint(0), -1);
    body->RigSetConstraint(0, 0);
    body->RigSetConstraint(0, -1);
    EXPECT_EQ(body->RigGetConstraint(0), -1);
    body->RigSetImage(0, 0);
    body->RigSetMass(0, 0);
    EXPECT_EQ(body->RigGetImage(0), 0);
    EXPECT_EQ(body->RigGetMass(0), 0);

    // A rig whose image no slot holds any more.
    body->RigGet(0)->SetImage(SolidImage(1, 1));
    // The number is looked up among the body's images, so -1 means the rig has an image that the
    // body does not hold. An empty rig slot gives 0 instead.
    EXPECT_EQ(body->RigGetImage(0), -1);

    auto kept = body->RigGet(1);
    // After the swap the kept rig is in slot 0 and the other in slot 1. Removing slot 1 leaves a
    // hole at the end, which cleaning cuts off.
    body->RigSwapIndex(0, 1);
    EXPECT_EQ(body->RigGet(0), kept);
    body->RigRemove(1);
    body->RigCleanIndex();
    EXPECT_EQ(body->RigMaxIndex(), 0);
    EXPECT_EQ(body->RigGet(0), kept);
}

TEST_F(AdvBodySlotsTest, ImageAddTakesImagesPathsAndStreams) {
    TAdvBody body;
    auto image = SolidImage(4, 2);
    EXPECT_EQ(body.ImageAdd(image), 0);
    EXPECT_EQ(body.ImageGet(0), image);
    platform::MemoryStream png;
    ASSERT_TRUE(platform::SavePNG(*image, png, 5));
    // Saving leaves the stream at its end, so it has to be wound back before the image can be read
    // from it.
    png.Seek(0);
    EXPECT_EQ(body.ImageAdd(png), 1);
    EXPECT_EQ(body.ImageGet(1)->width, 4);
    EXPECT_EQ(body.ImageGet(1)->flags, IMAGE_DEFAULT_FLAGS);
    // A failed load or a null image returns -1 and takes no slot, as the highest index below
    // shows.
    EXPECT_EQ(body.ImageAdd(std::string("/nonexistent/none.png")), -1);
    EXPECT_EQ(body.ImageAdd(ImagePtr()), -1);
    EXPECT_EQ(body.ImageMaxIndex(), 1);
}

TEST_F(AdvBodySlotsTest, ImageReplaceSwitchesTheRigsOfTheOldImage) {
    auto body = MassRow(2);
    auto old = SolidImage(2, 2), other = SolidImage(3, 3), fresh = SolidImage(5, 5);
    body->ImageAdd(old);
    body->ImageAdd(other);
    body->RigAdd(0, 0, -1, 0);
    body->RigAdd(1, 1, -1, 0);
    body->RigAdd(0, 1, -1, 0);

    // Rigs 0 and 2 show the old image and both switch to the new one; rig 1 shows the other image
    // and keeps it.
    EXPECT_EQ(body->ImageReplace(0, fresh), 1);
    EXPECT_EQ(body->ImageGet(0), fresh);
    EXPECT_EQ(body->RigGet(0)->GetImage(), fresh);
    EXPECT_EQ(body->RigGet(2)->GetImage(), fresh);
    EXPECT_EQ(body->RigGet(1)->GetImage(), other);
    EXPECT_EQ(body->RigGetImage(2), 0);
    EXPECT_EQ(body->ImageMaxIndex(), 1);

    // A null image or a path that cannot be loaded returns 0 and leaves the slot as it was.
    EXPECT_EQ(body->ImageReplace(0, ImagePtr()), 0);
    EXPECT_EQ(body->ImageReplace(0, std::string("/nonexistent/none.png")), 0);
    EXPECT_EQ(body->ImageGet(0), fresh);
    body->ImageRemove(1);  // an empty slot in range receives the image
    EXPECT_EQ(body->ImageReplace(1, old), 1);
    EXPECT_EQ(body->ImageGet(1), old);
    EXPECT_EQ(body->ImageMaxIndex(), 1);
}

TEST_F(AdvBodySlotsTest, ActivationIsIdempotentAndSharedConstraintsStay) {
    auto body = MassRow(4);
    body->ConAdd(0, 1, 0, 1);
    body->ConAdd(1, 2, 0, 1);
    body->Activate();
    // The second call must not count the body twice, or one DeActivate would no longer be enough
    // to free the constraints.
    body->Activate();
    EXPECT_EQ(body->ConGet(0)->refCounter, 1);
    EXPECT_EQ(body->ConGet(1)->refCounter, 1);
    EXPECT_EQ(TPhysics::constraintList->Count(), 2u);
    // Masses enter the world through their constraints, so mass 3, which has none, stays out and
    // the count is 3.
    EXPECT_EQ(TPhysics::massList->Count(), 3u);
    EXPECT_EQ(body->MassIsActive(3), 0);  // in no constraint

    // A constraint added to an active body waits outside the world until the next Activate, which
    // takes in just the ones not yet held.
    const int late = body->ConAdd(2, 3, 0, 1);
    EXPECT_EQ(body->ConGet(late)->refCounter, 0);
    EXPECT_EQ(body->MassIsActive(3), 0);
    body->Activate();
    EXPECT_EQ(body->MassIsActive(3), 1);

    TBody other;
    // A second holder for constraint 0. The body gives up its own share only once although
    // DeActivate runs twice, so the constraint stays in the world with masses 0 and 1, while mass
    // 2 leaves.
    body->ConGet(0)->Assign(other);
    body->DeActivate();
    body->DeActivate();
    EXPECT_EQ(body->conList.size(), 0u);
    EXPECT_EQ(TPhysics::constraintList->Count(), 1u);
    EXPECT_EQ(body->ConGet(0)->refCounter, 1);
    EXPECT_EQ(body->MassIsActive(0), 1);
    EXPECT_EQ(body->MassIsActive(2), 0);
}

TEST_F(AdvBodySlotsTest, CopyHasFreshLocalGroupsAndSharesImages) {
    auto body = std::make_shared<TAdvBody>();
    body->SetName("crate");
    // Masses 0 and 2 share group -7 and must share a group in the copy too. Group 5 is not below
    // -1 and is carried over unchanged.
    const int groups[] = {-7, -9, -7, 5, 0};
    for (int k = 0; k < 5; ++k) body->MassAdd(10.0f * k, 3, 1, 2, 0.25f, groups[k]);
    body->MassSetVelocity(1, 2, -1);
    body->MassFreeze(3);
    body->MassRemove(4);
    body->ConAdd(0, 2, 0, 0.5f);
    body->ConAdd(1, 3, 7, 1);
    body->ConSetName(1, "strut");
    // The hole in slot 0 must survive the copy, because the rig below refers to constraint 1 by
    // its number.
    body->ConRemove(0);
    body->ImageAdd(SolidImage(2, 2));
    body->RigAdd(0, 3, 1, 45);
    body->RigSetName(0, "look");
    body->RigSetScale(0, 2, 3);
    body->RigSetColor(0, 10, 20, 30);
    body->RigSetAlpha(0, 0.5f);
    body->RigSetBlend(0, 4);
    body->Activate();

    auto copy = body->Copy();
    EXPECT_EQ(copy->GetName(), "crate");
    EXPECT_EQ(copy->MassMaxIndex(), 4);
    EXPECT_EQ(copy->MassExists(4), 0);
    // The copy keeps all five slots, including the empty last one, but no spare length.
    EXPECT_EQ(copy->mArray.size(), 5u);
    // The new groups differ from each other and from the old -7 and -9, so the copy shares none of
    // its local groups with the original.
    const int g0 = copy->MassGetColGroup(0), g1 = copy->MassGetColGroup(1);
    EXPECT_LT(g0, -1);
    EXPECT_LT(g1, -1);
    EXPECT_NE(g0, g1);
    for (int g : {g0, g1}) {
        EXPECT_NE(g, -7);
        EXPECT_NE(g, -9);
    }
    EXPECT_EQ(copy->MassGetColGroup(2), g0);
    EXPECT_EQ(copy->MassGetColGroup(3), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(copy->MassGet(i), body->MassGet(i));
        EXPECT_EQ(copy->MassGetX(i), body->MassGetX(i));
        EXPECT_EQ(copy->MassGetVX(i), body->MassGetVX(i));
        EXPECT_EQ(copy->MassGet(i)->index, i);
        // The original is active, but its copy starts outside the world and needs an Activate of
        // its own.
        EXPECT_EQ(copy->MassIsActive(i), 0);
    }
    EXPECT_EQ(copy->MassIsFrozen(3), 1);

    EXPECT_EQ(copy->ConExists(0), 0);
    // The ends must be the copy's own masses; pointing at the originals would tie the two bodies
    // together.
    EXPECT_EQ(copy->ConGet(1)->GetMass1(), copy->MassGet(1));
    EXPECT_EQ(copy->ConGet(1)->GetMass2(), copy->MassGet(3));
    EXPECT_EQ(copy->ConGetRestLength(1), 7.0f);
    EXPECT_EQ(copy->ConGetName(1), "strut");
    EXPECT_EQ(copy->ConGet(1)->refCounter, 0);
    EXPECT_TRUE(copy->conList.empty());

    EXPECT_EQ(copy->ImageGet(0), body->ImageGet(0));
    auto rig = copy->RigGet(0);
    // Image pointers are shared with the original, while the rig's mass and constraint are those
    // of the copy.
    EXPECT_EQ(rig->GetImage(), body->ImageGet(0));
    EXPECT_EQ(rig->GetMass(), copy->MassGet(3));
    EXPECT_EQ(rig->GetConstraint(), copy->ConGet(1));
    EXPECT_EQ(rig->GetName(), "look");
    EXPECT_EQ(rig->GetAngle(), 45.0f);
    float sx, sy;
    rig->GetScale(sx, sy);
    EXPECT_EQ(sy, 3.0f);
    int r, g, b;
    rig->GetColor(r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{10, 20, 30}));
    EXPECT_EQ(rig->GetAlpha(), 0.5f);
    EXPECT_EQ(rig->GetBlend(), 4);

    // A second copy gets groups of its own.
    auto again = body->Copy();
    EXPECT_NE(again->MassGetColGroup(0), g0);
    EXPECT_NE(again->MassGetColGroup(0), g1);
}

TEST_F(AdvBodySlotsTest, DroppedBodyReleasesEverythingButSharedImages) {
    // Weak pointers watch the parts without keeping them alive.
    std::weak_ptr<TMass> mass;
    std::weak_ptr<TConstraint> con;
    std::weak_ptr<TRig> rig;
    auto image = SolidImage(2, 2);
    {
        auto body = MassRow(3);
        body->ConAddAll(1);
        body->ImageAdd(image);
        body->RigAdd(0, 1, 2, 0);
        body->Activate();
        auto copy = body->Copy();
        copy->Activate();
        mass = body->MassGet(1);
        con = body->ConGet(2);
        rig = body->RigGet(0);
        for (int step = 0; step < 3; ++step) TPhysics::Update();
        // Three masses of the body and three of its copy.
        EXPECT_EQ(TPhysics::massList->Count(), 6u);
    }
    // Both bodies are gone by now. Flushing the collision events first keeps a leftover event from
    // holding on to a mass.
    TColEvent::Flush();
    EXPECT_TRUE(mass.expired());
    EXPECT_TRUE(con.expired());
    EXPECT_TRUE(rig.expired());
    EXPECT_EQ(TPhysics::massList->Count(), 0u);
    EXPECT_EQ(TPhysics::constraintList->Count(), 0u);
    // Only the local variable still holds the image, so both bodies and their rigs have given up
    // their shares.
    EXPECT_EQ(image.use_count(), 1);
}

}  // namespace
