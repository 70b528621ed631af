// The scripted movers: followers kept on their sources, the shaft lift's
// ascent, endless shaft and stop, and the path rider's curves over a small
// node network.
#include "HeroVars.h"
#include "IOBench.h"
#include "MoversNeighbours.h"
#include "OBJstruct.h"
#include "ScriptedMoverVars.h"
#include "WORlists.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
using Obj = Ptr32<OBJ_tdst_GameObject>;

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector s;
    AI_OBJGetSight(o, &s);
    return s;
}

void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at)
{
    AI_OBJSetPos(o, &at);
}

class ScriptedMovers : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        // The recordings in movers are globals, so they are emptied before and after each test.
        // Otherwise a HiddenNow or a write counted here could come from an earlier test.
        movers::Reset();
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptedMovers, FollowersTakeThePositionAndHeadingOfTheirSourcesAndEmptyPairsAreSkipped)
{
    OBJ_tdst_GameObject* set = m_Bench->Object(0x0E018900, Follow_Vars);
    OBJ_tdst_GameObject* a = m_Bench->Plain(0x0E018901);
    OBJ_tdst_GameObject* fa = m_Bench->Plain(0x0E018902);
    OBJ_tdst_GameObject* b = m_Bench->Plain(0x0E018903);
    OBJ_tdst_GameObject* fb = m_Bench->Plain(0x0E018904);
    OBJ_tdst_GameObject* lone = m_Bench->Plain(0x0E018905);
    Var<Obj>(set, Follow_Vars, "mo_Sources1", 0) = a;
    Var<Obj>(set, Follow_Vars, "mo_Followers1", 0) = fa;
    // Index 23 lies behind empty slots of the same list, and slot 4 below has a source without a
    // follower. The run must therefore step over empty or half-filled pairs: if it stopped at the
    // first one, fb would never reach x = -4.
    Var<Obj>(set, Follow_Vars, "mo_Sources2", 23) = b;
    Var<Obj>(set, Follow_Vars, "mo_Followers2", 23) = fb;
    Var<Obj>(set, Follow_Vars, "mo_Sources2", 4) = lone;
    Place(a, {1.0f, 2.0f, 3.0f});
    Place(b, {-4.0f, 5.0f, 6.0f});
    Place(lone, {9.0f, 9.0f, 9.0f});
    const MATH_tdst_Vector east = {1.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
    // The sight is the first vector and the up the second, despite the order in the function's
    // name. This is why the follower's sight is expected to have x = 1 after the run.
    AI_OBJSetUpAndSight(a, &east, &up);
    Run(set, Objects_C_Key_IO_FollowerSet_Run);
    EXPECT_FLOAT_EQ(Pos(fa).z, 3.0f);
    EXPECT_NEAR(Sight(fa).x, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Pos(fb).x, -4.0f);
    EXPECT_FLOAT_EQ(Pos(lone).x, 9.0f) << "a source without follower stays put";
}

namespace
{
// The fixture builds a lift at height 0 with its segments stacked 30 apart from height 0 upwards.
// The heights and frame counts expected in the tests all follow from these numbers.
class ShaftLift : public ScriptedMovers
{
protected:
    void SetUp() override
    {
        ScriptedMovers::SetUp();
        m_Hero = m_Bench->Object(0xcc000431, Hero_Vars);
        m_Lift = m_Bench->Plain(0x0E018910);
        Place(m_Lift, {1.0f, 2.0f, 0.0f});
        const MATH_tdst_Vector north = {0.0f, 1.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
        AI_OBJSetUpAndSight(m_Lift, &north, &up);
        m_Replacement = m_Bench->Plain(0x0E018911);
        m_Shaft = m_Bench->Plain(0x0E018912);
        m_Self = m_Bench->Object(0x0E018913, Lift_Vars);
        L<Obj>("mo_Lift") = m_Lift;
        L<Obj>("mo_Replacement") = m_Replacement;
        L<Obj>("mo_ShaftSet") = m_Shaft;
        L<int32_t>("mk_SoundStart1") = 0x61;
        L<int32_t>("mk_SoundStart2") = 0x62;
        L<int32_t>("mk_SoundEnd") = 0x63;
        for (uint32_t i = 0; i < Lift_C_Segments; i++)
        {
            m_Segments[i] = m_Bench->Plain(0x0E018914 + i);
            // The segments stand at z = 0, 30 and 60. Segment 0 starts exactly at the wrap height,
            // so the first frame of the shaft state already recycles it.
            Place(m_Segments[i], {1.0f, 2.0f, 30.0f * static_cast<float>(i)});
            L<Obj>("mo_Segments", i) = m_Segments[i];
        }
        // Init comes after the variables and positions are in place, because it works out the tops
        // and hides the replacement from them. Only the message listener goes on a track here;
        // each test starts the ride itself.
        Run(m_Self, Objects_C_Key_IO_ShaftLift_Init);
        fix::ScriptBench::SetTrack(m_Self, 0, Objects_C_Key_IO_ShaftLift_Messages);
    }
    template <class T> T& L(const char* name, uint32_t i = 0)
    {
        return Var<T>(m_Self, Lift_Vars, name, i);
    }
    int32_t State() { return L<int32_t>("mi_LiftState"); }
    int32_t StayAttached() { return Var<int32_t>(m_Hero, Hero_Vars, "mb_StayAttached"); }
    // Frames of the given length until the state changes (at most max).
    int32_t FramesInState(float seconds, int32_t max)
    {
        const int32_t state = State();
        int32_t n = 0;
        while (State() == state && n < max)
        {
            Step(seconds);
            n++;
        }
        return n;
    }
    OBJ_tdst_GameObject* m_Hero = nullptr;
    OBJ_tdst_GameObject* m_Lift = nullptr;
    OBJ_tdst_GameObject* m_Replacement = nullptr;
    OBJ_tdst_GameObject* m_Shaft = nullptr;
    OBJ_tdst_GameObject* m_Self = nullptr;
    OBJ_tdst_GameObject* m_Segments[Lift_C_Segments] = {};
};
} // namespace

TEST_F(ShaftLift, TurnsHalfAroundWhileRisingAtTheFirstFramesSpeed)
{
    EXPECT_EQ(movers::HiddenNow(m_Replacement), 1);
    EXPECT_FLOAT_EQ(L<float>("mf_FirstTop"), 70.0f);
    Send(m_Self, m_Lift, 110, 0);
    // This first frame handles the message and also fixes the time step for the whole ride. It is
    // stepped apart from the others so that the later frames can be given another length.
    Step(0.05f);
    ASSERT_EQ(State(), Lift_C_FirstAscent);
    EXPECT_EQ(StayAttached(), 1);
    EXPECT_EQ(Sounds(m_Self), (std::vector<uint32_t>{0x61, 0x62}));
    // Later frames twice as long move by the first frame's time all the same:
    // 70 units at 4 x 0.05 a frame.
    EXPECT_EQ(FramesInState(0.1f, 1000), 350);
    EXPECT_EQ(State(), Lift_C_Shaft);
    EXPECT_EQ(StayAttached(), 0);
    EXPECT_NEAR(Pos(m_Lift).z, 70.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Pos(m_Lift).x, 1.0f);
    // The half turn takes 17 s of first-frame time: 340 frames, done by now.
    EXPECT_FLOAT_EQ(L<float>("mf_LiftAngle"), 3.1415929f);
    // The lift started with its sight along +y, so half a turn leaves it along -y.
    EXPECT_NEAR(Sight(m_Lift).y, -1.0f, 1e-5f);
}

TEST_F(ShaftLift, AStopIsHonouredAtTheSecondRecyclingThenTheFinalAscentEndsTheRide)
{
    // Message 2 with id 206 starts the ride just as message 110 does in the test before. Id 207,
    // sent below, asks for the stop.
    Send(m_Self, m_Lift, 2, 206);
    Step(0.05f);
    FramesInState(0.05f, 1000);
    ASSERT_EQ(State(), Lift_C_Shaft);
    // Segment 0 stands at the wrap height: it is re-stacked 30 above
    // segment 2 at once, then all scroll down.
    Step(0.05f);
    // Segment 0 goes from 0 to 60 + 30 = 90 and then takes part in the same frame's scroll of 4 x
    // 0.05 = 0.2, which gives 89.8. Segment 1 only scrolls, from 30 to 29.8.
    EXPECT_NEAR(Pos(m_Segments[0]).z, 89.8f, 1e-3f);
    EXPECT_NEAR(Pos(m_Segments[1]).z, 29.8f, 1e-3f);
    EXPECT_EQ(L<int32_t>("mi_SegmentIndex"), 1);
    Send(m_Self, m_Lift, 2, 207);
    // Segment 1 reaches the wrap height 149 frames on: it still passes.
    EXPECT_EQ(FramesInState(0.05f, 2000), 150 + 150);
    // Segment 1 was put 30 above segment 0, which stood at 60 by then, so at 90. It has since
    // scrolled down 150 x 0.2 = 30, the frame of its re-stacking included, and ends at 60.
    EXPECT_NEAR(Pos(m_Segments[1]).z, 60.0f, 1e-2f) << "one more segment re-stacked after the stop";
    EXPECT_NEAR(Pos(m_Segments[2]).z, 0.0f, 1e-2f) << "the second is not";
    EXPECT_EQ(L<int32_t>("mi_StopCount"), 2);
    EXPECT_EQ(State(), Lift_C_FinalAscent);
    EXPECT_EQ(StayAttached(), 1);
    // 84 more units at 0.2 a frame.
    EXPECT_EQ(FramesInState(0.05f, 1000), 1000);
    EXPECT_NEAR(Pos(m_Lift).z, 154.0f, 1e-3f);
    EXPECT_EQ(movers::HiddenNow(m_Replacement), 0);
    EXPECT_EQ(movers::HiddenNow(m_Shaft), 1);
    EXPECT_EQ(StayAttached(), 0);
    // The second start sound is heard twice, once at the departure and once more later in the
    // ride, while the first one belongs to the departure alone. The end sound comes last.
    EXPECT_EQ(Sounds(m_Self), (std::vector<uint32_t>{0x61, 0x62, 0x62, 0x63}));
}

namespace
{
// The lift's variables with the level's own rises after them.
constexpr auto c_LiftWithRises = []
{
    constexpr size_t n = std::size(Lift_Vars), m = std::size(Lift_RiseVars);
    std::array<SCR_tdst_Var, n + m> all{};
    for (size_t i = 0; i < n; i++)
        all[i] = Lift_Vars[i];
    for (size_t i = 0; i < m; i++)
        all[n + i] = Lift_RiseVars[i];
    return all;
}();
} // namespace

TEST_F(ShaftLift, ALevelsOwnSpeedRisesAndGapTakeThePlaceOfTheUsualOnesWhenPositive)
{
    // The first four values are what the level sets and the last four what the lift must use. Each
    // value is judged by itself: zero, negative, NaN and the huge 1e31 fall back to 4, 70, 154 and
    // 30, while in the third row the 12 and the 2 are kept beside two rejected values.
    struct Case
    {
        float speed, first, last, gap;
        float useSpeed, useFirst, useLast, useGap;
    };
    const float nan = std::nanf("");
    const Case cases[] = {{8.0f, 10.0f, 20.0f, 5.0f, 8.0f, 10.0f, 20.0f, 5.0f},
                          {0.0f, -3.0f, nan, 0.0f, 4.0f, 70.0f, 154.0f, 30.0f},
                          {-1.0f, 1e31f, 12.0f, 2.0f, 4.0f, 70.0f, 12.0f, 2.0f}};
    uint32_t key = 0x0E018920;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* self = m_Bench->Object(key++, c_LiftWithRises.data(), c_LiftWithRises.size());
        Var<Obj>(self, Lift_Vars, "mo_Lift") = m_Lift;
        for (uint32_t i = 0; i < Lift_C_Segments; i++)
            Var<Obj>(self, Lift_Vars, "mo_Segments", i) = m_Segments[i];
        Var<float>(self, Lift_Vars, "mf_RiseSpeed") = c.speed;
        Var<float>(self, Lift_RiseVars, "mf_FirstRise") = c.first;
        Var<float>(self, Lift_RiseVars, "mf_FinalRise") = c.last;
        Var<float>(self, Lift_RiseVars, "mf_StackGap") = c.gap;
        // The lift and the segments are shared by all cases, so the lift goes back to height 0
        // before Init. The expected tops and the frame count below are both measured from there.
        Place(m_Lift, {1.0f, 2.0f, 0.0f});
        Run(self, Objects_C_Key_IO_ShaftLift_Init);
        EXPECT_FLOAT_EQ(Var<float>(self, Lift_Vars, "mf_FirstTop"), c.useFirst) << c.first;
        EXPECT_FLOAT_EQ(Var<float>(self, Lift_Vars, "mf_FinalTop"), c.useLast) << c.last;
        // The ride to the first top at the speed, the half turn done by then.
        fix::ScriptBench::SetTrack(self, 4, Objects_C_Key_IO_ShaftLift_Run);
        // No start message is sent in this test: the run goes straight on its track. This frame
        // brings it into the first ascent and stays outside the count, since the loop below would
        // end at once in any other state.
        Step(0.05f);
        int frames = 0;
        while (Var<int32_t>(self, Lift_Vars, "mi_LiftState") == Lift_C_FirstAscent && frames < 2000)
        {
            Step(0.05f);
            frames++;
        }
        // The first row gives 10 / (8 x 0.05) = 25 frames, the other two 70 / 0.2 = 350. The
        // margin of one frame allows for rounding at the top.
        EXPECT_NEAR(frames, c.useFirst / (c.useSpeed * 0.05f), 1.0f) << c.speed;
        // In the first row the ascent lasts only 25 x 0.05 = 1.25 s, far less than the 17 s of the
        // usual turn. The turn must be complete all the same when the lift reaches its first top.
        EXPECT_FLOAT_EQ(Var<float>(self, Lift_Vars, "mf_LiftAngle"), 3.1415929f) << c.speed;
        // Segment 0 stands at the wrap height: re-stacked a gap above
        // segment 2, then moved down one frame's step.
        const float above = Pos(m_Segments[2]).z;
        Step(0.05f);
        EXPECT_NEAR(Pos(m_Segments[0]).z, above + c.useGap - c.useSpeed * 0.05f, 1e-3f) << c.gap;
        // This case's lift is stopped before the next one is built. Left running, it would go on
        // moving the same lift and segments, which are then put back to their starting heights.
        fix::ScriptBench::SetTrack(self, 4, 0);
        for (uint32_t i = 0; i < Lift_C_Segments; i++)
            Place(m_Segments[i], {1.0f, 2.0f, 30.0f * static_cast<float>(i)});
    }
}

namespace
{
constexpr int c_Nodes = 4;
// Link records and tables are read through 4-byte fields: kept out of the stack.
WOR_tdst_Network g_Network;
OBJ_tdst_Link g_Links[c_Nodes][2];
OBJ_tdst_LinkEntry g_Entries[c_Nodes];
OBJ_tdst_LinkTable g_Tables[c_Nodes];

class PathRider : public ScriptedMovers
{
protected:
    // A chain of nodes at the points, each linked to the next.
    void Chain(std::initializer_list<MATH_tdst_Vector> points)
    {
        std::memset(g_Links, 0, sizeof g_Links);
        int i = 0;
        for (const MATH_tdst_Vector& p : points)
        {
            m_Node[i] = m_Bench->Plain(0x0E018920 + static_cast<uint32_t>(i));
            Place(m_Node[i], p);
            g_Entries[i] = {&g_Network, g_Links[i], 0};
            g_Tables[i] = {reinterpret_cast<uint8_t*>(&g_Entries[i]), 1};
            m_Node[i]->pst_Extended->pst_Links = &g_Tables[i];
            m_Node[i]->ul_IdentityFlags |= OBJ_C_IdentityFlag_Links;
            // The previous node's count serves as the index of its next free link and is then
            // raised by one. Three points thus give counts of 1, 1 and 0, and the 0 of the last
            // node marks the end of the path.
            if (i > 0)
                g_Links[i - 1][g_Entries[i - 1].ul_NbLinks++] = {0, 0, 1.0f, m_Node[i], 0, 0, 0};
            i++;
        }
        g_Network.pst_FirstNode = m_Node[0];
    }
    // Chain has to come first, since it sets the first node of the network handed over here. The
    // network travels as a 32-bit address in an integer variable.
    OBJ_tdst_GameObject* Make(bool selfPropelled)
    {
        m_Rider = m_Bench->Object(0x0E018930, Rider_Vars);
        m_End = m_Bench->Object(0x0E018931, iobench::NoVars);
        R<int32_t>("mo_Network") = static_cast<int32_t>(host::Addr32(&g_Network));
        R<int32_t>("mi_SelfPropelled") = selfPropelled;
        R<Obj>("mo_EndNotify2") = m_End;
        Run(m_Rider, Objects_C_Key_IO_PathRider_Init);
        Run(m_Rider, Objects_C_Key_IO_PathRider_Start);
        return m_Rider;
    }
    void TearDown() override
    {
        // The nodes point into the global tables, so the pointer and the flag that announces it
        // are taken off together. Shorter chains leave null entries in m_Node, which are skipped.
        for (OBJ_tdst_GameObject* o : m_Node)
            if (o)
            {
                o->pst_Extended->pst_Links = nullptr;
                o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Links;
            }
        ScriptedMovers::TearDown();
    }
    template <class T> T& R(const char* name)
    {
        return Var<T>(m_Rider, Rider_Vars, name);
    }
    int32_t Move(MATH_tdst_Vector move)
    {
        // The -1 tells a function that wrote no answer apart from one that answered 0 for not
        // moved.
        int32_t moved = -1;
        fn_MoveAlongPath(m_Rider, &moved, &move);
        return moved;
    }
    int32_t Kind(OBJ_tdst_GameObject* o) const
    {
        int32_t kind = -1;
        fn_iGetObjectKind(m_Manager, &kind, o);
        return kind;
    }
    OBJ_tdst_GameObject* m_Node[c_Nodes] = {};
    OBJ_tdst_GameObject* m_Rider = nullptr;
    OBJ_tdst_GameObject* m_End = nullptr;
};
} // namespace

TEST_F(PathRider, ASelfPropelledRiderFollowsOneCurveOverThreeNodesThenSendsItsEndMessages)
{
    Chain({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 0.0f}});
    Make(true);
    // The chord from the first to the third node is sqrt(200) long, ridden
    // at one unit a second.
    const float chord = std::sqrt(200.0f);
    Frames(chord / 2.0f);
    EXPECT_NEAR(R<float>("mf_CurveT"), 0.5f, 0.01f);
    // Half way along the curve: P0 + t (P1 - P0) x 2 + t^2 (P0 - 2 P1 + P2).
    EXPECT_NEAR(Pos(m_Rider).x, 7.5f, 0.1f);
    EXPECT_NEAR(Pos(m_Rider).y, 2.5f, 0.1f);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_End).empty());
    // The extra 0.2 s carries the rider past the end, so that the end message and the stop have
    // happened before they are checked.
    Frames(chord / 2.0f + 0.2f);
    EXPECT_NEAR(Pos(m_Rider).x, 10.0f, 1e-3f);
    EXPECT_NEAR(Pos(m_Rider).y, 10.0f, 1e-3f);
    ASSERT_EQ(fix::ScriptBench::Messages(m_End).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_End)[0].i_Type, 110);
    EXPECT_EQ(fix::ScriptBench::Messages(m_End)[0].pst_Sender.Get(), m_Rider);
    EXPECT_EQ(R<int32_t>("mi_PathEnded"), 1);
    // The rider's track has stopped: no further moves.
    const MATH_tdst_Vector at = Pos(m_Rider);
    Frames(0.5f);
    EXPECT_FLOAT_EQ(Pos(m_Rider).x, at.x);
    EXPECT_EQ(fix::ScriptBench::Messages(m_End).size(), 1u);
}

TEST_F(PathRider, AMoveOffTheRidersAxisByMoreThanThirtyDegreesDoesNothing)
{
    Chain({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}});
    Make(false);
    R<int32_t>("mi_EndAsSender") = 1;
    EXPECT_EQ(Move({0.0f, 0.0f, 0.0f}), 1) << "a zero move places the rider at the start";
    EXPECT_NEAR(Sight(m_Rider).x, 1.0f, 1e-5f);
    // Angles from the move that carries the rider on (against its sight, as
    // its own moves point); the opposite move takes it back.
    struct Case
    {
        float degrees;
        int32_t moved;
        float step;
    };
    // A move of length 1 on the 20 units from the first to the third node changes t by 1 / 20 =
    // 0.05. At 29 degrees the step is still the full 0.05, not shortened by the cosine. Starting
    // each case from 0.5 leaves room for a step either way.
    for (const Case c : {Case{31.0f, 0, 0.0f}, Case{29.0f, 1, 0.05f}, Case{180.0f, 1, -0.05f}})
    {
        const float r = c.degrees * 3.1415927f / 180.0f;
        R<float>("mf_CurveT") = 0.5f;
        EXPECT_EQ(Move({-std::cos(r), std::sin(r), 0.0f}), c.moved) << c.degrees;
        EXPECT_FLOAT_EQ(R<float>("mf_CurveT"), 0.5f + c.step) << c.degrees;
        const MATH_tdst_Vector east = {1.0f, 0.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
        // The sight is set back to +x because the next case's angle is measured against it.
        AI_OBJSetUpAndSight(m_Rider, &east, &up);
    }
    // Past the last node the path ends with a 104 from the receiver itself.
    for (int i = 0; i < 200 && !R<int32_t>("mi_PathEnded"); i++)
        Move({-1.0f, 0.0f, 0.0f});
    ASSERT_EQ(fix::ScriptBench::Messages(m_End).size(), 1u);
    EXPECT_EQ(fix::ScriptBench::Messages(m_End)[0].i_Type, 104);
    EXPECT_EQ(fix::ScriptBench::Messages(m_End)[0].pst_Sender.Get(), m_End);
    EXPECT_EQ(Move({-1.0f, 0.0f, 0.0f}), 0);
}

TEST_F(PathRider, RegistersOnlyWithAManagerPresentAndLeavesAtRemoval)
{
    Chain({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}});
    Var<int32_t>(m_State, iobench::StateVars, "mi_IOManagerPresent") = 0;
    Make(false);
    EXPECT_NE(Kind(m_Rider), 14);
    Var<int32_t>(m_State, iobench::StateVars, "mi_IOManagerPresent") = 1;
    // Start alone is run again, without Init, which shows that it is Start that registers the
    // rider.
    Run(m_Rider, Objects_C_Key_IO_PathRider_Start);
    EXPECT_EQ(Kind(m_Rider), 14);
    // Message 7 with id 5 is the removal. It takes effect when the listener runs in the next step,
    // not at the send.
    Send(m_Rider, m_End, 7, 5);
    Step();
    EXPECT_NE(Kind(m_Rider), 14);
}
