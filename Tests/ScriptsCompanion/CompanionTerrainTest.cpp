// Her terrain moves over doubled collision: the step climbs, the ground
// probes, falls and landings, edge grabs, climbing down, ladders and gap
// jumps; and the two vector helpers of her scripts.
#include "CompanionBench.h"
#include "TerrainDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "ScriptBenchAnimate.h"

#include <cmath>

namespace
{
using twTerrain::g_World;
using CompanionTerrain = CompanionTest;

// Bits for g_World.Reports. The double of AI_COLHasReport answers 1 when the selector shares a bit
// with that word, so setting 128 alone leaves a query for 64 without a report.
constexpr int32_t WallReport = 128;
constexpr int32_t GroundReport = 64;

TEST_F(CompanionTerrain, TheStepHeightPicksNoneAStepAClimbOrAHighClimb)
{
    struct Case
    {
        float Height;
        int32_t Result, Action;
        float Blend;
    };
    MakeGrid();
    Animate(m_Her, {1, 84, 85, 86});
    for (const Case& c : {Case{0.05f, 0, 1, 0.0f}, Case{0.5f, 1, 84, 0.5f}, Case{1.4f, 1, 85, 0.5f},
                          Case{2.4f, 1, 86, 0.5f}, Case{3.5f, 0, 1, 0.0f}})
    {
        // A climb leaves its own action playing, so action 1 is set again for each height. Without
        // this the last case, which expects no change, would still read 86 from the case before
        // it.
        AI_ACTSetAction(m_Her, 1);
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {1, 0, 0});
        Vec("mv_Position") = Pos(m_Her);
        Vec("mv_Sight") = {1, 0, 0};
        Int("mi_PathIndex") = 3;
        g_World.Reports = WallReport;
        // The line crosses her way at x 3 from y 4 to 7. She stands at (2.5, 5.5), so its nearest
        // point is 0.5 straight ahead, and its direction (-1, 0, 0) points back at her.
        g_World.Segments = {{{3.0f, 4.0f, c.Height}, {3.0f, 7.0f, c.Height}, {-1, 0, 0}, 1, 0x100}};
        // Starting at -1, which is neither of the expected results, shows that the procedure
        // writes its answer in the refusing cases too.
        int32_t out = -1;
        fn_bClimbStepAhead(m_Her, &out);
        EXPECT_EQ(out, c.Result) << c.Height;
        EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), c.Action) << c.Height;
        // Blend and track are compared after a climb only, since a refused height may still show
        // what an earlier case left in them.
        if (c.Result)
        {
            EXPECT_NEAR(Float("mf_ClimbBlend"), c.Blend, 1e-5f) << c.Height;
            EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_ClimbStepEnd)) << c.Height;
        }
    }
    // Without a wall in front, or across her way, nothing is climbed.
    g_World.Reports = 0;
    int32_t out = -1;
    fn_bClimbStepAhead(m_Her, &out);
    EXPECT_EQ(out, 0);
    g_World.Reports = WallReport;
    // This line runs beside her from x 2 to 4 at y 5, and its direction is at right angles to her
    // sight. Its height of 0.5 was climbed in the loop, so the height is not what refuses it.
    g_World.Segments = {{{2.0f, 5.0f, 0.5f}, {4.0f, 5.0f, 0.5f}, {0, 1, 0}, 1, 0x1}};
    fn_bClimbStepAhead(m_Her, &out);
    EXPECT_EQ(out, 0);
}

// Three ray answers are tried in turn: ground under the rearmost probe alone, ground too deep, and
// no ground at all. One hit is enough for the result 0.
TEST_F(CompanionTerrain, TheGroundIsMissingOnlyWhenAllFourProbesMiss)
{
    MakeGrid();
    Place(m_Her, 2.5f, 5.5f);
    Face(m_Her, {1, 0, 0});
    // Ground only behind her (x below 2.4): the last probe finds it.
    g_World.Ray = [](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
    { return from.x < 2.4f ? twTerrain::FloorRay(from, ray, 0.0f) : twTerrain::Hit{}; };
    int32_t out = -1;
    fn_bIsGroundMissing(m_Her, &out);
    EXPECT_EQ(out, 0);
    // Four casts show that the search goes on after three misses. Cast adds to this counter and
    // nothing here clears it, so it has to be compared before the next call to
    // fn_bIsGroundMissing.
    EXPECT_EQ(g_World.Rays, 4);
    // Ground 0.8 below her feet is too deep to stand on.
    g_World.Ray = [](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
    { return twTerrain::FloorRay(from, ray, -0.8f); };
    fn_bIsGroundMissing(m_Her, &out);
    EXPECT_EQ(out, 1);
    // With no ray function set, Cast stores a default Hit whose Hits is false, so each probe
    // misses whatever its length.
    g_World.Ray = nullptr;
    fn_bIsGroundMissing(m_Her, &out);
    EXPECT_EQ(out, 1);
}

// Land prepares the frame in which a fall ends and runs Taweli_Airborne once over it, leaving the
// outcome in her variables, her action and track 2 for the tests to read. The tests that don't
// need a landing call fn_StartAirborne themselves.
class CompanionFall : public CompanionTest
{
protected:
    // She lands at the height after a fall that began at 0.
    void Land(float height)
    {
        // One test may land her several times, but the grid and the animations are needed once.
        // GoogleTest builds a new fixture object for each test, so the flag starts false again
        // there.
        if (!m_Ready)
        {
            MakeGrid();
            Animate(m_Her, {1, 2, 20, 21, 22, 23, 109});
            m_Ready = true;
        }
        // A deadly landing leaves the class at Companion_C_ClassDead, so it is put back before
        // each fall. Otherwise the landings after the one at -9.2 would begin with her dead.
        Int("mi_BehaviourClass") = Companion_C_ClassNormal;
        AI_ACTSetAction(m_Her, 20);
        Place(m_Her, 2.5f, 5.5f, height);
        Vec("mv_Position") = Pos(m_Her);
        SetClock(10.0f);
        // With 0 as the third argument the start puts Taweli_Airborne on track 2 at once; with 1
        // it puts Taweli_TakeOff there first.
        fn_StartAirborne(m_Her, 20, 0, 0);
        Int("mi_Flags") |= Companion_C_FlagFalling;
        // Written after fn_StartAirborne, so this value stands whatever the start stored. The
        // depth of the fall is then 0 minus the landing height, for example 9.2 for a landing at
        // -9.2.
        Float("mf_FallStartZ") = 0.0f;
        g_World.Reports = GroundReport;
        // The height is captured by value because the function stays in g_World after Land has
        // returned, when a reference to the parameter would dangle.
        g_World.Ray = [height](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
        { return twTerrain::FloorRay(from, ray, height); };
        RunAs(m_Her, Taweli_Airborne);
    }
    bool m_Ready = false;
};

TEST_F(CompanionFall, AFallOfMoreThanNinePointOneKillsHerAndLessLandsHard)
{
    // 9.2 is just past the deadly depth of 9.1, and 9.0 in the table below is just short of it, so
    // the two landings enclose the limit.
    Land(-9.2f);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassDead);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 23);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Dead));

    struct Case
    {
        float Height;
        int32_t Action;
    };
    // The falls get shorter from case to case: 9 ends in action 22, 3 in 21 and 1 in 109. A fall
    // of 0.5 keeps action 20, the one already playing in the air.
    for (const Case& c : {Case{-9.0f, 22}, Case{-3.0f, 21}, Case{-1.0f, 109}, Case{-0.5f, 20}})
    {
        Land(c.Height);
        EXPECT_NE(Int("mi_BehaviourClass"), Companion_C_ClassDead) << c.Height;
        EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), c.Action) << c.Height;
        EXPECT_EQ(Int("mi_LandedMark"), -1) << c.Height;
        EXPECT_EQ(Track(m_Her, 2), nullptr) << "without a go-to target track 2 stops";
    }
}

TEST_F(CompanionFall, FallingBelowTheWorldOpensTheDeathMenuOnceAndEmptiesTrackTwo)
{
    MakeGrid();
    Place(m_Her, 2.5f, 5.5f, -201.0f);
    Vec("mv_Position") = Pos(m_Her);
    SetClock(10.0f);
    fn_StartAirborne(m_Her, 20, 0, 0);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
    RunAs(m_Her, Taweli_Airborne);
    EXPECT_EQ(Track(m_Her, 2), nullptr);
    // Dead already, she never asks for it.
    Int("mi_BehaviourClass") = Companion_C_ClassDead;
    {
        // AI_AITrackSet takes no object, so the guard makes her the current one while the block
        // lasts.
        SCR_tdst_ProcGuard guard(m_Her);
        // The first run emptied track 2. It is filled again so that the check at the end can tell
        // a track left alone from one that was cleared.
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
    }
    RunAs(m_Her, Taweli_Airborne);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
}

TEST_F(CompanionFall, TheTakeOffHandsOverAirborneNotDead)
{
    MakeGrid();
    Place(m_Her, 2.5f, 5.5f);
    // The third argument 1 asks for the take-off. Running Taweli_TakeOff once must then set the
    // airborne class and pass track 2 on to Taweli_Airborne.
    fn_StartAirborne(m_Her, 20, 1, 0);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_TakeOff));
    RunAs(m_Her, Taweli_TakeOff);
    EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassAirborne);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
}

// A long edge 0.3 ahead of her is tried at several heights and with several flags. Both count:
// flag 0x400 is grabbed at 0.1 but refused at 0.3, and 0x3 is grabbed at 0.3 but refused at -0.2,
// below her feet.
TEST_F(CompanionFall, AnEdgeInFrontIsGrabbedByItsHeightAndFlags)
{
    struct Case
    {
        float Height;
        int32_t Flags;
        int32_t Result, Start, End, SubState, Kind;
    };
    MakeGrid();
    for (const Case& c :
         {Case{0.1f, 0x400, 1, 49, 50, 3002, 1}, Case{0.3f, 0x3, 1, 51, 52, 3003, 1},
          Case{0.3f, 0x8, 1, 53, -1, 3003, 2}, Case{0.3f, 0x400, 0, 0, 0, 0, 0}, Case{-0.2f, 0x3, 0, 0, 0, 0, 0}})
    {
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {1, 0, 0});
        Int("mi_SubState") = 0;
        // A grab changes the class to hanging, so it is set back for each case. The refused cases
        // check that it is still airborne.
        Int("mi_BehaviourClass") = Companion_C_ClassAirborne;
        g_World.Segments = {{{2.8f, 3.0f, c.Height}, {2.8f, 8.0f, c.Height}, {-1, 0, 0}, 1, c.Flags}};
        int32_t out = -1;
        fn_bGrabLedgeWhileFalling(m_Her, &out);
        EXPECT_EQ(out, c.Result) << c.Height << " " << c.Flags;
        if (!c.Result)
        {
            EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassAirborne);
            // After a refusal the transition variables may still hold an earlier grab's values, so
            // they are not compared.
            continue;
        }
        EXPECT_EQ(Int("mi_TransitionStartAction", 0), c.Start);
        EXPECT_EQ(Int("mi_TransitionEndAction", 0), c.End);
        EXPECT_EQ(Int("mi_SubState"), c.SubState);
        EXPECT_EQ(Int("mi_EdgeKind"), c.Kind);
        EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassHanging);
        // Her sight for the transition is the opposite of the edge's direction (-1, 0, 0), which
        // turns her toward the wall.
        EXPECT_VEC_NEAR(Vec("mv_TransitionSight", 0), (MATH_tdst_Vector{1, 0, 0}), 1e-6f);
        EXPECT_EQ(Track(m_Her, 2), nullptr);
    }
}

// The depths enclose both limits: 3.0 is refused and 3.5 taken, 9.5 is taken and 10.5 refused. The
// last case drops 5 onto ground with a normal z of 0.5, a slope of 60 degrees, and is still taken.
TEST_F(CompanionTerrain, SheClimbsDownOnlyOverDropsDeeperThanThreePointTwoAndUpToTen)
{
    struct Case
    {
        float Depth;
        float NormalZ;
        int32_t Result;
    };
    MakeGrid();
    Animate(m_Her, {1, 3, 48});
    for (const Case& c :
         {Case{3.0f, 1.0f, 0}, Case{3.5f, 1.0f, 1}, Case{9.5f, 1.0f, 1}, Case{10.5f, 1.0f, 0}, Case{5.0f, 0.5f, 1}})
    {
        AI_ACTSetAction(m_Her, 3);
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {1, 0, 0});
        Vec("mv_Position") = Pos(m_Her);
        Vec("mv_Sight") = {1, 0, 0};
        Int("mi_PathIndex") = 0;
        Int("mi_PathLength") = 1;
        // The path's single point lies 3.5 beyond the edge at the bottom of the drop, so following
        // the path means getting down there.
        Vec("mv_Path", 0) = {6.5f, 5.5f, -c.Depth};
        Vec("mv_PathTarget") = Vec("mv_Path", 0);
        g_World.Segments = {{{3.0f, 4.0f, 0.0f}, {3.0f, 7.0f, 0.0f}, {1, 0, 0}, 1, 0x1}};
        // Plain copies for the lambda to capture by value, so that the ray function left in
        // g_World does not refer to the loop's case.
        const float depth = c.Depth, nz = c.NormalZ;
        g_World.Ray = [depth, nz](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
        {
            // The x part that gives the normal length 1: for nz 0.5 it is the root of 0.75, about
            // 0.866. For nz 1 it is 0 and the normal points straight up.
            const float s = std::sqrt(1.0f - nz * nz);
            // The ground has two levels, 0 before the edge at x 3 and -depth past it. The slope
            // changes just the normal that is reported; the hit still lies on a level plane.
            return from.x < 3.0f ? twTerrain::FloorRay(from, ray, 0.0f)
                                 : twTerrain::FloorRay(from, ray, -depth, {s, 0.0f, nz});
        };
        int32_t out = -1;
        fn_bClimbDownLedgeOnPath(m_Her, &out);
        EXPECT_EQ(out, c.Result) << c.Depth << " " << c.NormalZ;
        if (c.Result)
        {
            EXPECT_EQ(Int("mi_SubState"), 3006);
            EXPECT_EQ(Int("mi_TransitionEndAction", 0), 48);
            EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassHanging);
            EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Ledge));
            // The transition begins where she already stands and does not move her to the edge
            // first.
            EXPECT_VEC_NEAR(Vec("mv_TransitionPos", 0), (MATH_tdst_Vector{2.5f, 5.5f, 0.0f}), 1e-5f);
        }
    }
}

TEST_F(CompanionTerrain, TheEdgeApproachWeighsEveryLineFoundAndStopsAtAnotherObjects)
{
    MakeGrid();
    OBJ_tdst_GameObject* crate = m_Bench->Plain(1);
    OBJ_tdst_GameObject* other = m_Bench->Plain(2);
    // The edge 0.5 ahead of her and 2 above her feet, facing her; a line of
    // no edge flag (a ladder's) before it.
    const twTerrain::Segment edge{{3.0f, 4.0f, 2.0f}, {3.0f, 7.0f, 2.0f}, {-1, 0, 0}, 1, 0x1, crate};
    const twTerrain::Segment ladder{{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 3.0f}, {-1, 0, 0}, 1, 16, crate};
    struct Case
    {
        const char* What;
        std::vector<twTerrain::Segment> Lines;
        bool Found;
    };
    // The queries hand out the lines in the order given here. The edge must be found behind a line
    // that is no edge, and another object's line must end the search although a good edge came
    // before it.
    const Case cases[] = {
        {"the edge alone", {edge}, true},
        {"the edge second", {ladder, edge}, true},
        {"another object's line after it", {edge, {ladder.A, ladder.B, ladder.Direction, 1, 16, other}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.What);
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {1, 0, 0});
        Vec("mv_Position") = Pos(m_Her);
        Vec("mv_Sight") = {1, 0, 0};
        // The lines of the crate belong to the object she is dealing with. The line owned by the
        // other object differs from the ladder line in its owner alone.
        Obj("mo_InteractionObject") = crate;
        g_World.Segments = c.Lines;
        // The point found should be the edge's nearest to her, (3, 5.5, 2). When there is none, x
        // holds Companion_C_NoPoint, so x alone is compared then.
        MATH_tdst_Vector out{};
        fn_FindEdgeApproach(m_Her, &out, -0.5f, 1.0f, 1.0f, 3.2f, 1);
        if (c.Found)
            EXPECT_VEC_NEAR(out, (MATH_tdst_Vector{3.0f, 5.5f, 2.0f}), 1e-5f);
        else
            EXPECT_EQ(out.x, Companion_C_NoPoint);
    }
}

// Mount puts her before the ladder and calls fn_bUseLadder, which must accept it, fill the
// transition and put Taweli_ClimbLadder on track 2. The climbing tests go on from that state.
class CompanionLadder : public CompanionTest
{
protected:
    // A ladder of length 6 at x 3, its foot at height 0; she stands at the
    // height facing it.
    OBJ_tdst_GameObject* Mount(float height)
    {
        if (!m_Ready)
        {
            MakeGrid();
            Animate(m_Her, {1, 2, 37, 38, 39, 40, 41, 42, 43, 44});
            m_Ready = true;
        }
        OBJ_tdst_GameObject* ladder = m_Bench->Plain(1);
        Place(ladder, 3.0f, 5.5f, 0.0f);
        Place(m_Her, 2.5f, 5.5f, height);
        Face(m_Her, {1, 0, 0});
        Vec("mv_Position") = Pos(m_Her);
        Int("mi_LadderOnPath") = 1;
        // Clears the upward flag of an earlier mount in the same test. The mount at 4.3 expects
        // the flag unset right after a mount that set it.
        Int("mi_Flags") = 0;
        // The ladder's line is given from top to foot, so it points down. The mount still has to
        // report (0, 0, 1) as the up direction.
        g_World.Segments = {{{3.0f, 5.5f, 6.0f}, {3.0f, 5.5f, 0.0f}, {1, 0, 0}, 1, 16, ladder}};
        int32_t out = -1;
        fn_bUseLadder(m_Her, &out);
        EXPECT_EQ(out, 1);
        return ladder;
    }
    bool m_Ready = false;
};

TEST_F(CompanionLadder, SheMountsAtTheBottomOrBeyondFourAtTheTop)
{
    // At 0.3 she counts as being at the bottom, and the transition moves her to the foot at height
    // 0.
    Mount(0.3f);
    EXPECT_EQ(Int("mi_TransitionEndAction", 0), 40);
    EXPECT_NE(Int("mi_Flags") & Companion_C_FlagLadderUp, 0);
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos", 0), (MATH_tdst_Vector{2.5f, 5.5f, 0.0f}), 1e-5f);
    EXPECT_VEC_NEAR(Vec("mv_TransitionUp", 0), (MATH_tdst_Vector{0, 0, 1}), 1e-5f);
    EXPECT_FLOAT_EQ(Float("mf_LadderLength"), 6.0f);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_ClimbLadder));

    Mount(4.3f);
    EXPECT_EQ(Int("mi_TransitionEndAction", 0), 42);
    EXPECT_EQ(Int("mi_Flags") & Companion_C_FlagLadderUp, 0);
    // Mounting at the top starts at 5.5, which is 0.5 below the ladder's end at 6, and not at the
    // 4.3 where she stood.
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos", 0), (MATH_tdst_Vector{2.5f, 5.5f, 5.5f}), 1e-5f);

    // Mid-ladder she mounts where she reaches it and climbs on upward.
    Mount(2.0f);
    EXPECT_EQ(Int("mi_TransitionEndAction", 0), -1);
    EXPECT_NE(Int("mi_Flags") & Companion_C_FlagLadderUp, 0);
    EXPECT_VEC_NEAR(Vec("mv_TransitionPos", 0), (MATH_tdst_Vector{2.5f, 5.5f, 2.0f}), 1e-5f);
    EXPECT_TRUE(Logged("Taweli is nor near the top or bottom"));
}

TEST_F(CompanionLadder, ClimbingUpAlternatesAndLeavesPastThreePointFour)
{
    Mount(0.0f);
    AI_ACTSetAction(m_Her, 40);
    // Her hands 0.55 ahead of her feet, the ladder object at its foot.
    struct Step
    {
        float Height;
        int32_t Next;
    };
    // From action 40 the climb goes 37, 38, 37 and then to the exit 44, since 3.5 is past the
    // leaving height of 3.4.
    for (const Step& s : {Step{1.0f, 37}, Step{2.0f, 38}, Step{3.0f, 37}, Step{3.5f, 44}})
    {
        // At x 2.45 her hands reach x 3.0, exactly where the ladder stands.
        Place(m_Her, 2.45f, 5.5f, s.Height);
        // The playing action is brought to its end before each run, so that the climb has a next
        // one to choose.
        fix::FinishAction(m_Her);
        RunAs(m_Her, Taweli_ClimbLadder);
        EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), s.Next) << s.Height;
    }
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_LeaveLadder));
    fix::FinishAction(m_Her);
    // Any index other than -1 would do; it makes the reset by Taweli_LeaveLadder visible.
    Int("mi_PathIndex") = 4;
    RunAs(m_Her, Taweli_LeaveLadder);
    EXPECT_EQ(Int("mi_PathIndex"), -1);
    EXPECT_EQ(Int("mi_LadderOnPath"), 0);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Behaviour());
}

TEST_F(CompanionLadder, ClimbingDownRepeatsItsCycleAndLeavesWithinPointSixOfTheFoot)
{
    Mount(4.3f);
    AI_ACTSetAction(m_Her, 42);
    // Her hands 0.55 ahead of her feet, level with the ladder object; the
    // last cycle starts again though it is the one playing.
    struct Step
    {
        float Height;
        int32_t Next;
    };
    // Heights 0.65 and 0.55 enclose the leaving height of 0.6: the first repeats cycle 39 and the
    // second goes to the exit 41.
    for (const Step& s : {Step{4.0f, 39}, Step{2.0f, 39}, Step{0.65f, 39}, Step{0.55f, 41}})
    {
        Place(m_Her, 2.45f, 5.5f, s.Height);
        fix::FinishAction(m_Her);
        RunAs(m_Her, Taweli_ClimbLadder);
        EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), s.Next) << s.Height;
        // The action was finished just before the run, so an unfinished player proves a real
        // restart. Comparing the action number alone would miss a 39 that had stayed at its end.
        EXPECT_EQ(AI_ANIIsMainPlayerDone(m_Her), 0) << "a cycle left ended at " << s.Height;
    }
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_LeaveLadder));
    // Leaving, her up turns back toward the vertical a tenth a frame.
    Vec("mv_Sight") = {1, 0, 0};
    // A unit vector, since 0.36 + 0.64 = 1, and at right angles to the sight, so both directions
    // can hold together.
    const MATH_tdst_Vector leaning{0.0f, 0.6f, 0.8f};
    AI_OBJSetUpAndSight(m_Her, &Vec("mv_Sight"), &leaning);
    RunAs(m_Her, Taweli_LeaveLadder);
    MATH_tdst_Vector up{};
    AI_OBJGetUp(m_Her, &up);
    EXPECT_GT(up.z, 0.8f);
    EXPECT_LT(up.y, 0.6f);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_LeaveLadder)) << "left before the action ended";
    fix::FinishAction(m_Her);
    Int("mi_PathIndex") = 2;
    RunAs(m_Her, Taweli_LeaveLadder);
    EXPECT_EQ(Int("mi_PathIndex"), -1);
    EXPECT_EQ(Track(m_Her, 2), Tw_pst_Behaviour());
}

TEST_F(CompanionTerrain, AGapJumpIsBlendedByItsWidthAndLongOnesGoAlongAnAxis)
{
    struct Case
    {
        MATH_tdst_Vector Start, Beyond;
        float Blend;
        MATH_tdst_Vector Sight;
    };
    MakeGrid({{3, 5, 16}});
    Animate(m_Her, {1, 3, 17, 18});
    // The points beyond lie 2, 6 and about 7 away. A blend of 0 belongs to the short jump, and
    // both long ones reach 1. The last runs 5 along x and 4.9 along y, so the larger part turns
    // her along x.
    for (const Case& c : {Case{{2.5f, 5.5f, 0}, {4.5f, 5.5f, 0}, 0.0f, {1, 0, 0}},
                          Case{{2.5f, 5.5f, 0}, {8.5f, 5.5f, 0}, 1.0f, {1, 0, 0}},
                          Case{{2.5f, 5.6f, 0}, {7.5f, 10.5f, 0}, 1.0f, {1, 0, 0}}})
    {
        AI_ACTSetAction(m_Her, 3);
        Place(m_Her, c.Start.x, c.Start.y);
        Face(m_Her, {1, 0, 0});
        Vec("mv_Position") = Pos(m_Her);
        // Entry 1 is the point she is heading for and entry 0 the one beyond the gap, so the path
        // is used from the higher index down.
        Vec("mv_Path", 0) = c.Beyond;
        Vec("mv_Path", 1) = {3.5f, 5.5f, 0};
        Int("mi_PathLength") = 2;
        Int("mi_PathIndex") = 1;
        Vec("mv_PathTarget") = Vec("mv_Path", 1);
        g_World.Segments = {{{3.0f, 4.0f, 0.0f}, {3.0f, 7.0f, 0.0f}, {1, 0, 0}, 1, 0x1}};
        int32_t out = -1;
        fn_bJumpGapOnPath(m_Her, &out);
        EXPECT_EQ(out, 1);
        EXPECT_NEAR(Float("mf_JumpBlend"), c.Blend, 1e-5f);
        EXPECT_VEC_NEAR(Tw_st_Sight(m_Her), c.Sight, 1e-5f);
        EXPECT_EQ(Track(m_Her, 2), Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
        EXPECT_EQ(Int("mi_BehaviourClass"), Companion_C_ClassAirborne);
    }
    // Farther than 0.75 from the edge she walks on.
    Place(m_Her, 1.5f, 5.5f);
    // The edge at x 3 is now 1.5 away instead of 0.5. The path and the line stay as the last jump
    // had them.
    Vec("mv_Position") = Pos(m_Her);
    int32_t out = -1;
    fn_bJumpGapOnPath(m_Her, &out);
    EXPECT_EQ(out, 0);
}

TEST(CompanionGeometry, APointIsCarriedAlongTheDirectionOntoThePlane)
{
    const MATH_tdst_Vector point = {1, 2, 5}, plane = {0, 0, 1}, up = {0, 0, 1}, slant = {1, 0, -1}, flat = {1, 0, 0};
    MATH_tdst_Vector out;
    // The direction here is the plane's own normal, so the point drops from z 5 to the plane at z
    // 1 and keeps x and y.
    fn_ProjectPointOnPlane(nullptr, &out, &point, &plane, &up, &up);
    EXPECT_VEC_NEAR(out, (MATH_tdst_Vector{1, 2, 1}), 1e-6f);
    // Going down by 4 along (1, 0, -1) also moves the point 4 in x, from 1 to 5.
    fn_ProjectPointOnPlane(nullptr, &out, &point, &plane, &up, &slant);
    EXPECT_VEC_NEAR(out, (MATH_tdst_Vector{5, 2, 1}), 1e-6f);
    // A direction parallel to the plane never meets it, and a division by its zero slope has no
    // answer. The point must come back unchanged, hence the tolerance of 0.
    fn_ProjectPointOnPlane(nullptr, &out, &point, &plane, &up, &flat);
    EXPECT_VEC_NEAR(out, point, 0.0f);
}

TEST(CompanionGeometry, TheInterceptLeadsAMovingTargetAndFallsBackToTheShooter)
{
    const MATH_tdst_Vector shooter = {0, 0, 0}, target = {10, 0, 0}, still = {0, 0, 0}, across = {0, 3, 0},
                           away = {50, 0, 0}, fast = {0, 50, 0}, equal = {40, 0, 0};
    MATH_tdst_Vector out;
    fn_GetInterceptPoint(nullptr, &out, &shooter, &target, 40.0f, &still);
    EXPECT_VEC_NEAR(out, target, 0.0f);
    // Crossing at 3 against a shot of 40: |(10, 3t)| = 40 t.
    fn_GetInterceptPoint(nullptr, &out, &shooter, &target, 40.0f, &across);
    // The target moves at 3 along y, so the y of the meeting point gives the time back. Here t is
    // 10 / sqrt(1591), about 0.25, and y about 0.75.
    const float t = out.y / 3.0f;
    EXPECT_GT(t, 0.0f);
    EXPECT_NEAR(std::sqrt(100.0f + out.y * out.y), 40.0f * t, 1e-3f);
    // Crossing faster than the shot (no real root), running away faster
    // (both meetings in the past) or exactly as fast: no interception.
    for (const MATH_tdst_Vector& velocity : {fast, away, equal})
    {
        // Solving |target + velocity t| = 40 t: at 50 across, 100 + 900 t² = 0 has no root. At 50
        // away the roots are -1 and -1/9. At 40 away the square term vanishes and leaves t = -1/8.
        fn_GetInterceptPoint(nullptr, &out, &shooter, &target, 40.0f, &velocity);
        EXPECT_VEC_NEAR(out, shooter, 0.0f);
    }
}
} // namespace
