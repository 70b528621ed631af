// The network carrier: placement, the hero's shake, the pause at a marked
// link, the carried copies; and the small shared routines.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_fact.h"
#include "CreaturesBench.h"
#include "CreaturesKomodoProcs.h"
#include "EnemyModels.h"

#include <cmath>

namespace
{
// Tests the network carrier by building a node chain, starting its init and place routines, and
// running frames until it moves, stops or reports a problem. Other tests call its shared functions
// directly on an object with no routines, so that only the call under test changes the variables.
// The shake level is read from the hero, not from the carrier. The last tests use the plain bench
// for the combat list, the actor registry and message reception.
class Carrier : public CreaturesBench
{
protected:
    // The chain goes first: Clear writes into the node objects, which belong to the bench that the
    // base class then destroys.
    void TearDown() override
    {
        g_Chain.Clear();
        CreaturesBench::TearDown();
    }
    // The network is passed as the 32-bit word the script variable holds, with 0 for none. Init
    // runs on track 1 and Place on track 0, and the move state appears on track 2 later.
    OBJ_tdst_GameObject* MakeCarrier(int32_t network)
    {
        OBJ_tdst_GameObject* c = Make(Carrier_Vars);
        Int(c, "mk_Network") = network;
        fix::ScriptBench::SetTrack(c, 1, CreaturesKomodo_C_Key_st_NetCarrier_Init);
        fix::ScriptBench::SetTrack(c, 0, CreaturesKomodo_C_Key_st_NetCarrier_Place);
        return c;
    }
    static int32_t& Int(OBJ_tdst_GameObject* c, std::string_view name) { return V<int32_t>(c, Carrier_Vars, name); }
    static float& Float(OBJ_tdst_GameObject* c, std::string_view name) { return V<float>(c, Carrier_Vars, name); }
    static Ptr32<OBJ_tdst_GameObject>& Obj(OBJ_tdst_GameObject* c, std::string_view name, uint32_t i = 0)
    {
        return V<Ptr32<OBJ_tdst_GameObject>>(c, Carrier_Vars, name, i);
    }
    float& Shake() { return V<float>(m_Hero, Hero_Vars, "mf_ProximityLevel"); }
};
} // namespace

TEST_F(Carrier, WithoutAFirstNodeItIsReportedAndLeftUnplaced)
{
    g_Chain.Build(*m_Bench, {{5, 5, 0}});
    // The network itself stays valid, so this reaches the missing first node. The second carrier,
    // with network 0, covers the missing network.
    g_Chain.Network()->pst_FirstNode = nullptr;
    OBJ_tdst_GameObject* c = MakeCarrier(g_Chain.Word());
    Place(c, {1, 2, 3});
    Run(3.0f / 60.0f);
    EXPECT_TRUE(Logged("NetCarrier : No network or no first node."));
    EXPECT_TRUE(Logged("NetCarrier : No start node."));
    EXPECT_EQ(Pos(c).x, 1.0f);
    EXPECT_EQ(Pos(c).y, 2.0f);

    OBJ_tdst_GameObject* none = MakeCarrier(0);
    // Both carriers write to the same log, so the earlier lines are dropped before the second one
    // is checked.
    m_Bench->Log.clear();
    Run(2.0f / 60.0f);
    EXPECT_TRUE(Logged("NetCarrier : No network or no first node."));
    EXPECT_EQ(Obj(none, "mo_StartNode").Get(), nullptr);
}

TEST_F(Carrier, ShakeIsFullWithinThreeMetresAndGoneBeyondTen)
{
    OBJ_tdst_GameObject* c = Make(Carrier_Vars);
    V<int32_t>(m_Hero, Hero_Vars, "mi_ProximityTracking") = 1;
    struct Case
    {
        float distance, shake;
    };
    // The fall-off is linear in the squared distance between 3 and 10 m: at 54.5 the level is (100
    // - 54.5) / (100 - 9) = 0.5. A fall-off linear in plain distance would give about 0.37 there.
    for (const Case k : {Case{2.0f, 1.0f}, Case{3.0f, 1.0f}, Case{std::sqrt(54.5f), 0.5f}, Case{10.0f, 0.0f},
                         Case{12.0f, 0.0f}})
    {
        // Reset for each case, because the function does not lower a level that is already higher.
        Shake() = 0.0f;
        Place(m_Hero, {k.distance, 0, 0});
        fn_ShakeHeroByDistance(c);
        EXPECT_NEAR(Shake(), k.shake, 1e-5f) << k.distance;
    }
    // The level only rises, and only while the hero tracks it.
    Shake() = 0.8f;
    // The hero is still at 12 m from the last case, where the level alone would be 0, so 0.8 must
    // survive.
    fn_ShakeHeroByDistance(c);
    EXPECT_EQ(Shake(), 0.8f);
    V<int32_t>(m_Hero, Hero_Vars, "mi_ProximityTracking") = 0;
    Shake() = 0.0f;
    // At 1 m the shake would be full, so a level of 0 can only come from tracking being off.
    Place(m_Hero, {1, 0, 0});
    fn_ShakeHeroByDistance(c);
    EXPECT_EQ(Shake(), 0.0f);
}

TEST_F(Carrier, AMarkedLinkStopsItFiveSecondsWithItsSpeedKept)
{
    // Two nodes 5 m apart along +y, with the mark, flag 1, on the links in both directions.
    g_Chain.Build(*m_Bench, {{0, 0, 0}, {0, 5, 0}}, 1);
    OBJ_tdst_GameObject* c = MakeCarrier(g_Chain.Word());
    Place(m_Hero, {100, 0, 0});
    // Speed and target speed are equal, so it travels at a steady 10 m/s, about 0.17 m a frame.
    Float(c, "mf_Speed") = Float(c, "mf_TargetSpeed") = 10.0f;
    Int(c, "mb_FastPhase") = 1;
    Float(c, "mf_PhaseTime") = 100.0f;
    Int(c, "mb_Started") = 1;
    Run(3.0f / 60.0f); // init, place, go, the first step
    EXPECT_LT(Pos(c).y, 0.5f);
    EXPECT_EQ(Pos(c).x, 0.0f);
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(c, &sight);
    EXPECT_NEAR(sight.y, 1.0f, 1e-5f);
    EXPECT_EQ(TrackOf(c, 2), Routine(CreaturesKomodo_C_Key_st_NetCarrier_Move));
    // 27 frames at 10 m/s add about 4.5 m to the first step, which brings it to the second node.
    Run(0.45f);
    EXPECT_EQ(Obj(c, "mo_CurrentNode").Get(), g_Chain.Node[1]);
    EXPECT_EQ(Float(c, "mf_PauseDuration"), 5.0f);
    // The stopping place depends on the frame steps, so it is recorded and only required to be at
    // least 4 m along.
    const float stoppedAt = Pos(c).y;
    EXPECT_GE(stoppedAt, 4.0f);
    // 4.9 s is still inside the 5 s pause, and the further 0.2 s takes it past the end.
    Run(4.9f);
    EXPECT_EQ(Pos(c).y, stoppedAt);
    // The pause holds the position without zeroing the speed, so it can move off again at 10 m/s.
    EXPECT_EQ(Float(c, "mf_Speed"), 10.0f);
    Run(0.2f);
    // Only movement is checked, not its direction: the second node's single link leads back to the
    // first.
    EXPECT_NE(Pos(c).y, stoppedAt);
}

TEST_F(Carrier, OnlyEmptySlotsWithATemplateAreCopied)
{
    OBJ_tdst_GameObject* c = Make(Carrier_Vars);
    OBJ_tdst_GameObject* a = Plain();
    OBJ_tdst_GameObject* b = Plain();
    Obj(c, "mo_Templates", 0) = a;
    Obj(c, "mo_Templates", 2) = b;
    OBJ_tdst_GameObject* kept = Plain();
    // Slot 0 has a template and is empty, slot 1 has neither template nor copy, and slot 2 has a
    // template but is already filled. Only slot 0 may lead to a creation.
    Obj(c, "mo_Carried", 2) = kept;
    fn_CreateCarried(c);
    const std::vector<fix::BuiltinCall> made = m_Bench->ObjectsCreated();
    ASSERT_EQ(made.size(), 1u);
    // The recorded call names the template that was copied, not the new object.
    EXPECT_EQ(made[0].Object, a);
    EXPECT_NE(Obj(c, "mo_Carried", 0).Get(), nullptr);
    EXPECT_EQ(Obj(c, "mo_Carried", 2).Get(), kept);
    EXPECT_EQ(Obj(c, "mo_Carried", 1).Get(), nullptr);
}

TEST_F(Carrier, ReleaseDestroysEachCarriedCopyOnce)
{
    OBJ_tdst_GameObject* c = Make(Carrier_Vars, {CreaturesKomodo_C_Key_st_NetCarrier_Messages});
    OBJ_tdst_GameObject* x = Plain();
    OBJ_tdst_GameObject* y = Plain();
    Obj(c, "mo_Carried", 1) = x;
    // Slots 1 and 4 leave gaps on purpose: empty slots must be passed over, and the copies go in
    // slot order.
    Obj(c, "mo_Carried", 4) = y;
    MATH_tdst_Vector zero = {0, 0, 0};
    AI_MSGSendFull(c, 7, m_Hero, nullptr, &zero, &zero, 0, 0, 5, 0);
    Run(2.0f / 60.0f);
    const std::vector<fix::BuiltinCall> gone = m_Bench->ObjectsDestroyed();
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0].Object, x);
    EXPECT_EQ(gone[1].Object, y);
    for (uint32_t i = 0; i < Carrier_C_Slots; i++)
        EXPECT_EQ(Obj(c, "mo_Carried", i).Get(), nullptr);
}

namespace
{
using SmallModels = CreaturesBench;
} // namespace

TEST_F(SmallModels, CombatListObjectsJoinOnceAndLeaveTheCompanionsTarget)
{
    OBJ_tdst_GameObject* o = Make(Animator_Vars, {CreaturesKomodo_C_Key_st_CombatListObject_Join});
    // The join routine stays on its track for several frames, so a count of exactly one shows that
    // it does not add the object again.
    Run(3.0f / 60.0f);
    int32_t listed = 0;
    for (uint32_t i = 0; i < Combat_C_MaxWatched; i++)
        listed += V<Ptr32<OBJ_tdst_GameObject>>(m_Manager, Combat_Vars, "mo_WatchedActors", i).Get() == o;
    EXPECT_EQ(listed, 1);
    fix::ScriptBench::SetTrack(o, 0, CreaturesKomodo_C_Key_st_CombatListObject_Leave);
    Run(2.0f / 60.0f);
    for (uint32_t i = 0; i < Combat_C_MaxWatched; i++)
        EXPECT_NE(V<Ptr32<OBJ_tdst_GameObject>>(m_Manager, Combat_Vars, "mo_WatchedActors", i).Get(), o);
}

TEST_F(SmallModels, TheActorRegistryIgnoresASaveRequestItSentItself)
{
    constexpr uint32_t owner = 0x0E029100;
    V<int32_t>(m_Actors, Actor_Vars, "mk_FlagsOwnerKey") = static_cast<int32_t>(owner);
    V<int32_t>(m_Actors, Actor_Vars, "mi_Flags") = 5;
    fix::ScriptBench::SetTrack(m_Actors, 0, 0x080003ac);
    MATH_tdst_Vector zero = {0, 0, 0};
    // Both requests are identical except for the sender. The first gets its own frames before the
    // check, so that a late reply to it cannot be mistaken for a reply to the second.
    AI_MSGSendFull(m_Actors, 7, m_Actors, nullptr, &zero, &zero, 0, 0, 1, 0);
    Run(2.0f / 60.0f);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(owner));
    AI_MSGSendFull(m_Actors, 7, m_Hero, nullptr, &zero, &zero, 0, 0, 1, 0);
    Run(2.0f / 60.0f);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(owner));
}

TEST_F(SmallModels, MessageReceiveGivesABoxAndTheExtendedFlag)
{
    OBJ_tdst_GameObject* o = Make(Animator_Vars, {0x320036c6});
    Run(2.0f / 60.0f);
    EXPECT_TRUE(AI_OBJTestExtFlagsA(o, 0x4000));
}
