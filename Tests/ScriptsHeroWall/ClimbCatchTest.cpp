// Catching pillars, columns and ropes; letting go of a column, the grip
// height's steps and the camera's anchor.
#include "HeroEdges.h"
#include "HeroWallFixture.h"

#include <cmath>

using namespace wallTest;

namespace
{
// Each test sets the hero's script variables, puts a line into g_World with Pillar, calls TryCatch
// and reads the outcome from the variables and from the recorded orientation step.
class ClimbCatch : public HeroWallTest
{
protected:
    void SetUp() override
    {
        HeroWallTest::SetUp();
        // Owner of the lines that Pillar adds; after a pillar catch it is what mo_HangObject must
        // hold.
        m_Line = m_Bench->Plain(0x33004001);
    }
    // An upright pillar 0.6 ahead of the hero, from z0 to z1, its stored
    // direction pointing back at him.
    void Pillar(float z0, float z1, int32_t flags = Climb_C_Pillar)
    {
        g_World.Segments.push_back({{0, -0.6f, z0}, {0, -0.6f, z1}, {0, 1, 0}, flags, m_Line});
    }
    int32_t TryCatch(int32_t slot = -2)
    {
        // Starts at -1, so a call that never writes its answer differs from a refusal, which is 0.
        int32_t caught = -1;
        fn_bTryCatchClimbable(m_Hero, &caught, slot);
        return caught;
    }
    // The one orientation step's args: step, position x y z, time, action.
    std::vector<double> Step() const
    {
        const auto calls = Calls("fn_TransitionToBhv_OrientToObject");
        // Gives an empty list unless exactly one step was recorded, so both a missing and a
        // doubled transition fail the size check, and at(5) throws instead of reading past the
        // end.
        return calls.size() == 1 ? calls[0].Args : std::vector<double>{};
    }
    OBJ_tdst_GameObject* m_Line = nullptr;
};

TEST_F(ClimbCatch, APillarCaughtFromTheAirNearItsTopHoldsTwoBelowTheTop)
{
    // In these tests class 4 is the hero in the air, 3 is on the ground, and a catch must turn it
    // into 9.
    Int("mi_BehaviourClass") = 4;
    Pillar(-4.0f, 1.0f);
    ASSERT_EQ(TryCatch(), 1);
    const std::vector<double> step = Step();
    ASSERT_EQ(step.size(), 6u);
    // Length 5, caught at height 4: held at 3.0, 0.5 off the axis toward the hero.
    EXPECT_NEAR(step[3], -1.0, 1e-4);
    // The axis stands at y = -0.6 and he hangs 0.5 from it on his own side: -0.6 + 0.5 = -0.1. The
    // height above follows the same way: 3.0 over the lower end at -4 is z = -1, two below the top
    // at 1.
    EXPECT_NEAR(step[2], -0.1, 1e-4);
    EXPECT_NEAR(step[4], 0.2, 1e-6);
    EXPECT_EQ(step[5], 306);
    EXPECT_EQ(Int("mi_BehaviourClass"), 9);
    EXPECT_EQ(Int("mi_State"), 1093);
    EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), m_Line);
    EXPECT_NEAR(Float("mf_ClimbLineLength"), 5.0f, 1e-5f);
    EXPECT_EQ(Calls("fn_AddVibrationRequest").size(), 1u);
}

TEST_F(ClimbCatch, APillarTopBlockedOnBothSidesPanicsAndRefuses)
{
    Int("mi_BehaviourClass") = 4;
    Pillar(-4.0f, 1.0f);
    // The chest ray is clear; both rays down the top hit.
    g_World.Rays = {Ray{}, Ray{true}, Ray{true}};
    // Rays are answered from the front of the queue, one entry per cast, and an empty queue
    // answers with no hit. The order of the entries must therefore follow the order in which the
    // routine casts.
    EXPECT_EQ(TryCatch(), 0);
    // A refusal has to leave him falling: the class stays 4 and no orientation step is sent.
    EXPECT_EQ(Int("mi_BehaviourClass"), 4);
    EXPECT_TRUE(Step().empty());
    ASSERT_EQ(m_Bench->Log.size(), 1u);
    EXPECT_EQ(m_Bench->Log[0], "No room in front or in back... panicking!!!");
}

TEST_F(ClimbCatch, NoCatchWithinTheLockOutAfterARelease)
{
    Int("mi_BehaviourClass") = 4;
    Pillar(-4.0f, 1.0f);
    // Only the release time changes between the two tries. 0.3 s after letting go is still too
    // early and 0.5 s is enough, so the limit lies between them. The refused try must not spoil
    // the second one, as nothing is set up again.
    Float("mt_LastRelease") = AI_TIMEGetTime() - 0.3f;
    EXPECT_EQ(TryCatch(), 0);
    EXPECT_TRUE(Step().empty());
    Float("mt_LastRelease") = AI_TIMEGetTime() - 0.5f;
    EXPECT_EQ(TryCatch(), 1);
}

TEST_F(ClimbCatch, AFallingHeroDoesNotRecatchThePillarHeJustLeft)
{
    Int("mi_BehaviourClass") = 4;
    Pillar(-4.0f, 1.0f);
    // The object he last hung on is remembered here, and a pillar of that same object is refused
    // in the air. Tests that catch in a loop set the variable back to null for this reason.
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = m_Line;
    EXPECT_EQ(TryCatch(), 0);
}

TEST_F(ClimbCatch, BelowAPillarWithNoGroundUnderItHeHoldsBelowItsEnd)
{
    Int("mi_BehaviourClass") = 4;
    Pillar(0.2f, 5.2f);
    // Chest ray clear, no ground below the lower end, then the free-side rays clear.
    g_World.Rays = {Ray{}, Ray{}};
    ASSERT_EQ(TryCatch(), 1);
    const std::vector<double> step = Step();
    ASSERT_EQ(step.size(), 6u);
    EXPECT_EQ(step[5], 310);
    // He is at z = 0 and the pillar begins at 0.2, so he holds 1.0 under that end, at -0.8, with
    // action 310 instead of the 306 used on the pillar itself.
    EXPECT_NEAR(step[3], 0.2 - 1.0, 1e-4);
}

// From the ground a fresh jump press lets him take a pillar up to 80 degrees
// off his sight; without it he must face it within 45 and push the stick.
TEST_F(ClimbCatch, FromTheGroundTheFacingNeededDependsOnTheJumpPress)
{
    struct Case
    {
        bool pressed;
        float cosine;
        int32_t caught;
    };
    // The cosines lie close around the two limits. With the press, 0.18 is 79.6 degrees and passes
    // while 0.16 is 80.8 and fails; without it, 0.75 is 41.4 degrees and passes while 0.6 is 53.1
    // and fails.
    const Case cases[] = {{true, 0.18f, 1}, {true, 0.16f, 0}, {false, 0.75f, 1}, {false, 0.6f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pressed) + " " + std::to_string(c.cosine));
        // A catch changes the class and the held object, and the world still holds the last pillar
        // and press, so all of them are set afresh for each case.
        g_World = {};
        m_Bench->Calls.clear();
        Int("mi_BehaviourClass") = 3;
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = nullptr;
        Float("mf_StickMagnitudeCopy") = 1.0f;
        Float("mf_SmoothStickAngle") = 0.0f;
        if (c.pressed)
            g_World.JustPressed = {0};
        // Puts the pillar at distance 1 with the wanted cosine to his sight along -Y. For 0.6 the
        // sine is 0.8 and the place is (0.8, -0.6, 0).
        const float sine = std::sqrt(1.0f - c.cosine * c.cosine);
        const MATH_tdst_Vector at = {sine, -c.cosine, 0};
        g_World.Segments.push_back({at, {at.x, at.y, 6.0f}, {-at.x, -at.y, 0}, Climb_C_Pillar, m_Line});
        EXPECT_EQ(TryCatch(), c.caught);
        if (c.caught)
        {
            EXPECT_EQ(Step().at(5), 305);
        }
    }
}

TEST_F(ClimbCatch, ARopeCaughtFastSetsItSwinging)
{
    OBJ_tdst_GameObject* point = m_Bench->Plain(0x33004002);
    for (float speed : {1.5f, 0.5f})
    {
        SCOPED_TRACE(speed);
        g_World = {};
        g_World.RopePoint = point;
        m_Bench->Calls.clear();
        Int("mi_BehaviourClass") = 4;
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject") = nullptr;
        Pillar(-2.0f, 4.0f, Climb_C_Rope);
        // The fall of 2 is the same in both rounds. With it, even the slow round has a total speed
        // of about 2.06, so expecting no swing there shows that the vertical part does not count.
        g_World.Speed = {speed, 0, -2.0f};
        ASSERT_EQ(TryCatch(), 1);
        EXPECT_EQ(Int("mi_RopeImpulsePending"), speed > 1.0f ? 1 : 0);
        EXPECT_EQ(Int("mi_State"), 1092);
        // On a rope he holds the rope's point, not the object that owns the line.
        EXPECT_EQ(Var<Ptr32<OBJ_tdst_GameObject>>("mo_HangObject").Get(), point);
        EXPECT_EQ(Step().at(5), 263);
        EXPECT_FLOAT_EQ(Vec("mv_CatchSpeed").x, speed);
    }
}

TEST_F(ClimbCatch, AColumnFromTheGroundIsCaughtOnlyWhenFaced)
{
    Int("mi_BehaviourClass") = 3;
    Pillar(0.0f, 6.0f, Climb_C_Column);
    const MATH_tdst_Vector aside = {1, 0, 0};
    // Looking along +X puts the column at a right angle to his sight. The refused try must leave
    // everything as it was, since the next one only turns him back.
    AI_OBJSetSight(m_Hero, &aside);
    EXPECT_EQ(TryCatch(), 0);
    AI_OBJSetSight(m_Hero, &Sight);
    ASSERT_EQ(TryCatch(), 1);
    EXPECT_EQ(Int("mi_State"), 1091);
    EXPECT_EQ(Step().at(5), 226);
}

TEST_F(ClimbCatch, TheStandardDropBelongsToTheHold)
{
    struct Case
    {
        int32_t state;
        std::vector<double> fall;
    };
    // The state tells what he holds: 1091 a column, 1093 a pillar, 1092 a rope. The first two have
    // falls of their own, with actions 237 and 312; the rope has none, hence the empty list.
    const Case cases[] = {{1091, {59, 0, 0, 237, 16, 4, 0}}, {1093, {59, 0, 0, 312, 16, 8, 0}}, {1092, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_Bench->Calls.clear();
        Int("mi_State") = c.state;
        // Any value other than -2 would do; it makes the reset visible, which is expected for the
        // rope as well.
        Int("mi_SlideSound") = 7;
        fn_ReleaseFromColumn(m_Hero, -2);
        EXPECT_EQ(Fall(), c.fall);
        EXPECT_EQ(Int("mi_SlideSound"), -2);
        EXPECT_FLOAT_EQ(Float("mt_LastRelease"), AI_TIMEGetTime());
    }
    m_Bench->Calls.clear();
    // The state is still 1092 from the last case, which has no standard drop, yet a fall given by
    // the caller is started all the same, with -2 in place of an action.
    fn_ReleaseFromColumn(m_Hero, 61);
    EXPECT_EQ(Fall(), (std::vector<double>{61, 0, 0, -2, 0, 0, 0}));
    EXPECT_EQ(Calls("fn_SnapSword").size(), 1u);
}

TEST_F(ClimbCatch, TheGripHeightSnapsToHalfUnitsOfTheHeldObject)
{
    OBJ_tdst_GameObject* column = m_Bench->Plain(0x33004003);
    const MATH_tdst_Vector base = {2, 3, 1};
    AI_OBJSetPos(column, &base);
    Var<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = column;
    // The offset from the object goes to the nearest half: 1.26 is 2.52 halves and becomes 3, 1.24
    // is 2.48 and becomes 2. The -0.3 shows that it is not cut toward zero, which would give 0.
    for (auto [above, snapped] : {std::pair{1.26f, 1.5f}, std::pair{1.24f, 1.0f}, std::pair{-0.3f, -0.5f}})
    {
        Place({2.0f, 3.55f, 1.0f + above});
        fn_SnapHeightToGrabbedObject(m_Hero);
        EXPECT_NEAR(Position().z, 1.0f + snapped, 1e-5f) << above;
        EXPECT_NEAR(Position().y, 3.55f, 1e-5f);
    }
}

TEST_F(ClimbCatch, TheSameAnchorTwiceReblendsTheCameraOnce)
{
    const MATH_tdst_Vector anchor = {1, 2, 3};
    fn_SetCameraAnchor(m_Hero, &anchor);
    fn_SetCameraAnchor(m_Hero, &anchor);
    EXPECT_EQ(Calls("fn_StartCameraBlend").size(), 1u);
    EXPECT_FLOAT_EQ(Vec("mv_CameraAnchor").z, 3.0f);
    // The zero vector counts as a change of anchor too, so it starts a second blend.
    const MATH_tdst_Vector none = {0, 0, 0};
    fn_SetCameraAnchor(m_Hero, &none);
    EXPECT_EQ(Calls("fn_StartCameraBlend").size(), 2u);
}
} // namespace

namespace
{
// The free-space probes: four parallel rays one way, then the other.
TEST_F(ClimbCatch, TheFreeSideIsTheFirstWayTheFourRaysFindOpen)
{
    // The direction has length 2 on purpose: the side that comes back must have length 1.
    const MATH_tdst_Vector point = {0, 0, 0}, along = {0, -2, 0}, up = {0, 0, 1};
    struct Case
    {
        const char* name;
        std::deque<Ray> rays;
        MATH_tdst_Vector side;
    };
    // The last case relies on each way being given up at its first hit. Ray 1 blocks the way
    // ahead, rays 2 and 3 pass on the other way and ray 4 blocks it. If all four rays were always
    // cast ahead, the other way would meet an empty queue and look open.
    const Case cases[] = {
        {"open ahead", {}, {0, -1, 0}},
        {"third ray ahead blocked", {Ray{}, Ray{}, Ray{true}}, {0, 1, 0}},
        {"blocked both ways", {Ray{true}, Ray{}, Ray{}, Ray{true}}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_World.Rays = c.rays;
        g_World.RaysCast = 0;
        MATH_tdst_Vector side;
        fn_FindFreeClimbSide(m_Hero, &side, &point, &along, &up);
        EXPECT_NEAR(side.x, c.side.x, 1e-6f);
        EXPECT_NEAR(side.y, c.side.y, 1e-6f);
        EXPECT_NEAR(side.z, c.side.z, 1e-6f);
    }
}

TEST_F(ClimbCatch, RoomToStandNeedsNoObjectNearAndNothingAbove)
{
    const MATH_tdst_Vector point = {0, -1, 1};
    EXPECT_EQ(fn_bIsRoomToStand(m_Hero, &point), 1);
    g_World.Rays = {Ray{true}};
    EXPECT_EQ(fn_bIsRoomToStand(m_Hero, &point), 0);
    g_World.SphereTouches = true;
    // With an object touching, the answer must come before any ray is cast, so the count may not
    // move.
    const int32_t cast = g_World.RaysCast;
    EXPECT_EQ(fn_bIsRoomToStand(m_Hero, &point), 0);
    EXPECT_EQ(g_World.RaysCast, cast);
    // Behind an edge: the second ray runs only when the first finds nothing.
    const MATH_tdst_Vector edge = {0, 1, 0};
    // SphereTouches is still set here and the answer is 1, so a touching object does not matter to
    // this check.
    EXPECT_EQ(fn_bIsSpaceBehind(m_Hero, &point, &edge), 1);
    g_World.Rays = {Ray{}, Ray{true}};
    EXPECT_EQ(fn_bIsSpaceBehind(m_Hero, &point, &edge), 0);
    g_World.Rays = {Ray{true}, Ray{}};
    EXPECT_EQ(fn_bIsSpaceBehind(m_Hero, &point, &edge), 0);
    // The second entry is still queued, which proves that the first hit ended the check.
    EXPECT_EQ(g_World.Rays.size(), 1u);
}
} // namespace
