// The warp zone: every watched actor inside before it fires, the effect's
// timing, and how the hero, the companion and other objects are moved.
#include "IOBench.h"
#include "MoversNeighbours.h"
#include "WarpZoneVars.h"

namespace
{
using Obj = Ptr32<OBJ_tdst_GameObject>;

// Builds one enabled warp zone with an end target and drives it through its scripts. A test fills
// in watched actors and options first, then calls Start, then sets movers::InZone to say who is
// inside and steps frames. Results are read from positions, from the lists kept in movers and from
// the messages that reach m_End.
class WarpZone : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        // The movers lists are shared by the tests, so they are emptied before and after each one;
        // otherwise cuts or teleports of an earlier test would be counted here.
        movers::Reset();
        m_Rewind = m_Bench->Plain(0x0a000411);
        m_Zone = m_Bench->Object(0x0E018200, Warp_Vars);
        m_End = m_Bench->Object(0x0E018201, iobench::NoVars);
        // Slot 0 stays empty on purpose of the layout: the end message must still reach the target
        // in slot 1.
        Var<Obj>(m_Zone, Warp_Vars, "mo_EndTargets", 1) = m_End;
        Var<int32_t>(m_Zone, Warp_Vars, "mi_WarpEnabled") = 1;
        Var<int32_t>(m_Zone, Warp_Vars, "mi_WarpEvent") = 12;
    }
    void TearDown() override
    {
        movers::Reset();
        IOTest::TearDown();
    }
    // Watched actor i, going to a target at the point.
    OBJ_tdst_GameObject* Watch(uint32_t i, OBJ_tdst_GameObject* actor, MATH_tdst_Vector to)
    {
        // Targets take keys from 0x0E018210 up, so i has to stay below 16: i = 16 would give
        // 0x0E018220, the key of the first test's actor.
        OBJ_tdst_GameObject* target = m_Bench->Plain(0x0E018210 + i);
        AI_OBJSetPos(target, &to);
        // Actor and target are paired by index, so both rows must use the same i.
        Var<Obj>(m_Zone, Warp_Vars, "mo_WatchedActors", i) = actor;
        Var<Obj>(m_Zone, Warp_Vars, "mo_WarpTargets", i) = target;
        return target;
    }
    void Start()
    {
        Run(m_Zone, Objects_C_Key_IO_WarpZone_Init);
        Run(m_Zone, Objects_C_Key_IO_WarpZone_Start);
        // The zone receives this 110 and m_End is only its sender, which is why EndTypes is still
        // empty after Start.
        Send(m_Zone, m_End, 110, 0);
        Step();
    }
    static MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(o, &p);
        return p;
    }
    std::vector<int32_t> EndTypes() const
    {
        std::vector<int32_t> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_End))
            out.push_back(m.i_Type);
        return out;
    }
    OBJ_tdst_GameObject* m_Rewind = nullptr;
    OBJ_tdst_GameObject* m_Zone = nullptr;
    OBJ_tdst_GameObject* m_End = nullptr;
};
} // namespace

TEST_F(WarpZone, FiresOnlyWithEveryWatchedActorInsideAndPlacesOrdinaryObjectsAtTheirTargets)
{
    OBJ_tdst_GameObject* a = m_Bench->Object(0x0E018220, iobench::NoVars);
    OBJ_tdst_GameObject* b = m_Bench->Plain(0x0E018221);
    Watch(0, a, {5.0f, 0.0f, 1.0f});
    // Slot 1 is left empty between the two actors; a gap must neither block the warp nor end the
    // search early.
    Watch(2, b, {-3.0f, 2.0f, 0.0f});
    Var<int32_t>(m_Zone, Warp_Vars, "mi_WarpNotify") = 1;
    Start();
    // m_End is inside but not watched, so it must not stand in for the missing b.
    movers::InZone = {a, m_End};
    Frames(0.5f);
    EXPECT_TRUE(EndTypes().empty()) << "one watched actor of two inside";
    EXPECT_TRUE(Relayed().empty());
    // The order differs from the watched rows, so membership counts and not position in the list.
    movers::InZone = {m_End, b, a};
    Step();
    EXPECT_FLOAT_EQ(Pos(a).x, 5.0f);
    EXPECT_FLOAT_EQ(Pos(b).x, -3.0f);
    EXPECT_EQ(EndTypes(), std::vector<int32_t>{110});
    EXPECT_EQ(fix::ScriptBench::Messages(m_End).at(0).pst_Sender.Get(), m_Zone);
    EXPECT_EQ(fix::ScriptBench::Messages(a).at(0).i_Type, 106);
    EXPECT_EQ(Relayed().size(), 1u);
    EXPECT_EQ(movers::RewindCuts, std::vector<float>{2.0f});
    EXPECT_EQ(Var<int32_t>(m_Zone, Warp_Vars, "mi_WarpDone"), 1);
    // Done: an activation no longer runs the zone.
    AI_MSGClearBox(m_End);
    Send(m_Zone, m_End, 2, 206);
    Frames(0.3f);
    EXPECT_TRUE(EndTypes().empty());
}

TEST_F(WarpZone, TheEffectCutsTheHistoryAtStartAndEndAndWarpsAtOneAndAHalfSeconds)
{
    OBJ_tdst_GameObject* a = m_Bench->Plain(0x0E018230);
    Watch(0, a, {7.0f, 0.0f, 0.0f});
    Var<int32_t>(m_Zone, Warp_Vars, "mi_WithEffect") = 1;
    Var<int32_t>(m_Zone, Warp_Vars, "mi_EffectValue") = 3;
    Var<int32_t>(m_Zone, Warp_Vars, "mi_EndMessage104") = 1;
    Start();
    movers::InZone = {a};
    Step();
    movers::InZone.clear(); // leaving during the effect changes nothing
    // With the step above this stays short of 1.5 s; the next 0.2 s passes it, and the 0.5 s after
    // that passes 2 s.
    Frames(1.35f);
    EXPECT_FLOAT_EQ(Pos(a).x, 0.0f) << "before 1.5 s";
    EXPECT_EQ(movers::RewindCuts, std::vector<float>{4.5f});
    EXPECT_EQ(movers::EffectResets, std::vector<int32_t>{3});
    Frames(0.2f);
    EXPECT_FLOAT_EQ(Pos(a).x, 7.0f);
    EXPECT_TRUE(EndTypes().empty()) << "the end waits for 2 s";
    Frames(0.5f);
    // The 4.5 cut belongs to the effect's start and the 2.0 cut to its end. The extra parentheses
    // keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(movers::RewindCuts, (std::vector<float>{4.5f, 2.0f}));
    ASSERT_EQ(EndTypes(), std::vector<int32_t>{104});
    EXPECT_EQ(fix::ScriptBench::Messages(m_End).at(0).pst_Sender.Get(), m_End) << "104 comes from the target itself";
}

TEST_F(WarpZone, TheHeroIsTeleportedAndTheCompanionOnlyChangesWorld)
{
    OBJ_tdst_GameObject* hero = m_Bench->Plain(0x0E018240);
    OBJ_tdst_GameObject* companion = m_Bench->Plain(0x0E018241);
    // Main actor 0 is the hero and 1 the companion; the zone moves each by its own route instead
    // of setting a position.
    AI_AISetMainActor(hero, 0);
    AI_AISetMainActor(companion, 1);
    OBJ_tdst_GameObject* heroTarget = Watch(0, hero, {4.0f, 4.0f, 0.0f});
    OBJ_tdst_GameObject* companionTarget = Watch(1, companion, {9.0f, 9.0f, 0.0f});
    Var<int32_t>(m_Zone, Warp_Vars, "mi_WarpRepeat") = 1;
    Start();
    movers::InZone = {hero, companion};
    Step();
    ASSERT_EQ(movers::Teleports.size(), 1u);
    EXPECT_EQ(movers::Teleports[0].first, hero);
    EXPECT_FLOAT_EQ(movers::Teleports[0].second.x, 4.0f);
    using Change = std::pair<OBJ_tdst_GameObject*, OBJ_tdst_GameObject*>;
    // The hero is in both lists, teleported and moved to the world of its target, while the
    // companion is only here and keeps x = 0.
    EXPECT_EQ(movers::WorldChanges, (std::vector<Change>{{hero, heroTarget}, {companion, companionTarget}}));
    EXPECT_FLOAT_EQ(Pos(companion).x, 0.0f);
    // Repeating, it fires again while they stand inside.
    Step();
    EXPECT_EQ(EndTypes(), (std::vector<int32_t>{110, 110}));
}
