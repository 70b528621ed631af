// The wall-run entry from the ground and the wall-run states: contact,
// running up, running along.
#include "HeroWallFixture.h"

#include <cmath>

using namespace wallTest;

namespace
{
// Marks a case without a ledge, since any real number, 0 included, could be a height. It has to be
// tested with isnan, as NaN does not equal itself.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The base for the wall-run tests: the stick is fully pushed and the speed is 5, so the entry
// refuses only for what a test changes.
class WallRun : public HeroWallTest
{
protected:
    void SetUp() override
    {
        HeroWallTest::SetUp();
        Float("mf_StickRatio") = 1.0f;
        Float("mf_HorizontalSpeed") = 5.0f;
    }
    std::vector<fix::BuiltinCall> Steps() const { return Calls("fn_TransitionToBhv_OrientToObject"); }
    void Wall(const MATH_tdst_Vector& normal, int32_t materialFlags = 0)
    {
        // The same entry is overwritten on each call, so the hero touches one wall at a time.
        g_World.Reports[0x80] = {normal, materialFlags, 12, nullptr};
    }
};

MATH_tdst_Vector Flat(float degrees)
{
    const float r = degrees * 3.14159265f / 180.0f;
    // The angle is counted from +X, so a wall he faces squarely has its normal at 90. Flat(50) and
    // Flat(130) each lie 40 degrees off that, one to each side.
    return {std::cos(r), std::sin(r), 0};
}

TEST_F(WallRun, TheEntryChoosesTheRunByTheWallAndRefusesWhatItMust)
{
    struct Case
    {
        const char* name;
        float ratio;
        MATH_tdst_Vector normal;
        int32_t material;
        float ledgeAbove;
        bool lowWall;
        float speed;
        int32_t result;
        int32_t action;
        size_t steps;
    };
    const MATH_tdst_Vector facing = {0, 1, 0};
    // The rows come in pairs around a limit: the stick at 0.89 and 0.9, a ledge at 2.4 and 2.6.
    // Material 0x20000 refuses only the slanted run and 0x10000 the straight one.
    const Case cases[] = {
        {"stick short of 0.9", 0.89f, facing, 0, NaN, false, 5.0f, 0, 0, 0},
        {"facing: up the wall", 0.9f, facing, 0, NaN, false, 5.0f, 1, 76, 1},
        {"40 degrees off, left", 1.0f, Flat(50), 0, NaN, false, 5.0f, 1, 91, 1},
        {"40 degrees off, right", 1.0f, Flat(130), 0, NaN, false, 5.0f, 1, 92, 1},
        {"no horizontal run", 1.0f, Flat(50), 0x20000, NaN, false, 5.0f, 0, 0, 0},
        {"no horizontal run, facing", 1.0f, facing, 0x20000, NaN, false, 5.0f, 1, 76, 1},
        {"no vertical run", 1.0f, facing, 0x10000, NaN, false, 5.0f, 0, 0, 0},
        {"ledge 2.4 above", 1.0f, facing, 0, 2.4f, false, 5.0f, 0, 0, 0},
        {"ledge 2.6 above", 1.0f, facing, 0, 2.6f, false, 5.0f, 1, 76, 1},
        {"wall too low", 1.0f, facing, 0, NaN, true, 5.0f, 0, 0, 0},
        {"slow approach", 1.0f, facing, 0, NaN, false, 1.5f, 1, 76, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_World = {};
        // The bench lives on through all the cases, so without this the steps of earlier rows
        // would be counted again.
        m_Bench->Calls.clear();
        // An accepted row leaves the state at 1051, so each row has to set it back.
        Int("mi_State") = 1031;
        Float("mf_StickRatio") = c.ratio;
        Float("mf_HorizontalSpeed") = c.speed;
        const Ray wall = {true, {0, -1.5f, 1.0f}, c.normal, c.material};
        g_World.Standing = wall;
        // Three rays hit and the fourth misses; rays after that find the standing wall again.
        if (c.lowWall)
            g_World.Rays = {wall, wall, wall, Ray{}};
        if (!std::isnan(c.ledgeAbove))
            g_World.HangPoints = {{0, -1.5f, c.ledgeAbove}};
        EXPECT_EQ(fn_GotoWallingEntry(m_Hero), c.result);
        const auto steps = Steps();
        ASSERT_EQ(steps.size(), c.steps);
        if (!c.result)
            continue;
        // The run is the last step, because a slow approach puts a short one before it.
        EXPECT_EQ(steps.back().Args[5], c.action);
        EXPECT_EQ(Int("mi_State"), 1051);
        EXPECT_EQ(Int("mi_BehaviourClass"), 5);
        EXPECT_EQ(Int("mi_WallRunUpward"), c.action == 76 ? 1 : 0);
        if (c.steps == 2)
        {
            // The short step first: 0.1 s of action 47.
            EXPECT_EQ(steps[0].Args[5], 47);
            EXPECT_FLOAT_EQ(steps[0].Args[4], 0.1f);
            EXPECT_EQ(steps[1].Args[0], 1);
        }
    }
}

TEST_F(WallRun, AWallThatWillNotCarryHimDropsHimAtOnceByItsSide)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector normal;
        int32_t material;
        float sinceMaterial53;
        int32_t transition;
    };
    const Case cases[] = {
        {"slippery, straight", {0, 1, 0}, 0x40000, 100.0f, 88},
        {"slippery, to the left", Flat(50), 0x40000, 100.0f, 101},
        {"slippery, to the right", Flat(130), 0x40000, 100.0f, 102},
        {"just off material 53", {0, 1, 0}, 0, 1.5f, 88},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_World = {};
        m_Bench->Calls.clear();
        Int("mi_State") = 1051;
        // Set to 1 first, so that the 0 checked below can only come from the routine.
        Int("mi_WallRunHeld") = 1;
        // Run moves the clock by 1/60 s more, so 1.5 s is about 1.52 s when the routine looks,
        // still within the two seconds.
        Float("mt_OnSpecialMaterial") = AI_TIMEGetTime() - c.sinceMaterial53;
        Wall(c.normal, c.material);
        Run(Hero_C_Key_Varek_Walling);
        EXPECT_EQ(Fall(), (std::vector<double>{59, 0, 0, double(c.transition), 16, 0, 0}));
        EXPECT_EQ(Int("mi_WallRunHeld"), 0);
    }
    // Two seconds after material 53 the wall carries him.
    g_World = {};
    m_Bench->Calls.clear();
    Int("mi_State") = 1051;
    Float("mt_OnSpecialMaterial") = AI_TIMEGetTime() - 2.5f;
    Wall({0, 1, 0});
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_TRUE(Fall().empty());
    EXPECT_EQ(Int("mi_State"), 1052);
    EXPECT_TRUE(Started(77));
}

TEST_F(WallRun, ReleasingTheButtonRunningUpFallsAtTheNextFrame)
{
    Int("mi_State") = 1052;
    g_World.Standing = {true, {0, -0.5f, 1.0f}, {0, 1, 0}};
    g_World.Held = {5};
    Run(Hero_C_Key_Varek_Walling);
    // The first frame with the button held shows that the wall alone does not drop him; the fall
    // in the second comes from the release.
    EXPECT_TRUE(Fall().empty());
    g_World.Held.clear();
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(Fall(), (std::vector<double>{89, 0, 0, -2, 0, 0, 0}));
}

TEST_F(WallRun, RunningUpCatchesALedgeInReachOrDropsBelowOneTooHigh)
{
    Int("mi_State") = 1052;
    g_World.Standing = {true, {0, -0.5f, 1.0f}, {0, 1, 0}};
    g_World.Held = {5};
    Float("mf_FallStartHeight") = 0.0f;
    Place({0, 0, 2.0f});
    // This ledge is 3 above him and he goes for it; the one below is only 1 above him, yet he
    // drops. Its height of 5.5 against 5.0 decides, not the distance from him.
    g_World.HangPoints = {{0, -0.5f, 5.0f}};
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(Int("mi_State"), 1073);
    EXPECT_EQ(Steps().size(), 1u);

    m_Bench->Calls.clear();
    // The first half has left state 1052, so it is set again before the second ledge.
    Int("mi_State") = 1052;
    Place({0, 0, 4.5f});
    g_World.HangPoints = {{0, -0.5f, 5.5f}};
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(Int("mi_State"), 1054);
    EXPECT_TRUE(Started(78));
    EXPECT_TRUE(Steps().empty());
}

class WallRunAlong : public WallRun
{
protected:
    void SetUp() override
    {
        WallRun::SetUp();
        // The wall on his right as he runs along -Y.
        Int("mi_State") = 1056;
        Wall({1, 0, 0});
        Vec("mv_WallRunDirection") = {0, -6, 0};
        Vec("mv_WallRunStartSight") = Sight;
        g_World.CurrentAction = 93;
    }
};

TEST_F(WallRunAlong, ReleasingTheButtonEndsTheRunOnlyAfterATenthOfASecond)
{
    Int("mi_WallRunHeld") = 0;
    // With the frame added the run is about 0.067 s old, short of the tenth, so action 93 goes on.
    Float("mt_WallRunStart") = AI_TIMEGetTime() - 0.05f;
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(g_World.CurrentAction, 93);
    EXPECT_TRUE(Fall().empty());
    // This brings the run to about 0.18 s at the next frame, and the release now counts.
    Advance(0.1f);
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(g_World.CurrentAction, 95);
    // The end action done, he falls off the wall.
    g_World.MainDone = true;
    Run(Hero_C_Key_Varek_Walling);
    EXPECT_EQ(Fall(), (std::vector<double>{59, 0, 0, 98, 16, 4, 1}));
}

TEST_F(WallRunAlong, AWallTurningAwayByMoreThanSixtyDegreesKicksHimOff)
{
    // The two bends lie on either side of 60 degrees. The reference normal is Flat(0), so
    // Flat(bend) turns the wall by exactly that angle.
    for (auto [bend, kicks] : {std::pair{50.0f, false}, std::pair{70.0f, true}})
    {
        SCOPED_TRACE(bend);
        m_Bench->Calls.clear();
        // The frame may change state, sight and directions, so the second bend starts from the
        // same values as the first.
        Int("mi_State") = 1056;
        Int("mi_WallRunHeld") = 1;
        AI_OBJSetSight(m_Hero, &Sight);
        Vec("mv_WallRunDirection") = {0, -6, 0};
        Vec("mv_WallRunStartSight") = Sight;
        Vec("mv_WallReferenceNormal") = {1, 0, 0};
        Vec("mv_Class5Facing") = {1, 0, 0};
        Wall(Flat(bend));
        Run(Hero_C_Key_Varek_Walling);
        const auto kick = Calls("fn_StartActionWithState");
        // This stops the test when the count is wrong, so kick[0] below is there to be read.
        ASSERT_EQ(kick.size(), kicks ? 1u : 0u);
        if (kicks)
        {
            // The values are the action, the behaviour class and the state number.
            EXPECT_EQ(kick[0].Args, (std::vector<double>{217, 4, 1043}));
            EXPECT_EQ(Int("mi_WallKickSide"), 1);
        }
    }
}
} // namespace
