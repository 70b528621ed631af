// Spawn hand-over and orders, the spawner's suspend, death and withdrawal.
#include "AIfunctions_ai.h"
#include "SCRguard.h"
#include "SornManBench.h"

#include <cstring>

namespace
{
// Calls the SornMan's spawner handlers one by one on a bench and reads the outcome from his script
// variables, his message box and the recorded kill notices. Spawn only fills in the message a
// spawner would send, and the test itself passes it to fn_OnSpawned. The suspend, release, death
// and hold tests call their handlers directly, and their expected times rest on a bench clock
// standing at 100.
class SornManSpawn : public SornManBench
{
protected:
    AI_tdst_Message Spawn(OBJ_tdst_GameObject* spawner, OBJ_tdst_GameObject* zone, float value, int32_t id)
    {
        AI_tdst_Message m{};
        m.i_Type = SornMan_C_Msg_Spawn.i_Type;
        m.i_Id = SornMan_C_Msg_Spawn.i_Id;
        m.pst_Sender = spawner;
        m.pst_Object = zone;
        m.f_ValueA = value;
        m.i_Param = id;
        return m;
    }
};
} // namespace

TEST_F(SornManSpawn, BehaviourValueGivesTheOrderKind)
{
    struct Case
    {
        float value;
        int32_t order;
    };
    for (const Case c : {Case{1.0f, 3}, Case{2.0f, 2}, Case{0.5f, 1}})
    {
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, false);
        // With all three kinds allowed, the order that arrives comes from the behaviour value
        // alone and not from the fallback tested further down.
        for (const char* allow : {"mi_AllowOrder1", "mi_AllowOrder2", "mi_AllowOrder3"})
            Int(sm, allow) = 1;
        OBJ_tdst_GameObject* spawner = m_Bench->Plain(m_NextKey++);
        OBJ_tdst_GameObject* zone = m_Bench->Plain(m_NextKey++);
        SornManRecord::Clear();
        const AI_tdst_Message m = Spawn(spawner, zone, c.value, 77);
        fn_OnSpawned(sm, &m);
        // The order reaches the SornMan's own message box through the manager.
        const std::vector<AI_tdst_Message> box = m_Bench->Messages(sm);
        ASSERT_EQ(box.size(), 1u);
        EXPECT_EQ(box[0].i_Type, Combat_C_OrderType);
        EXPECT_EQ(box[0].i_Id, c.order) << c.value;
        EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Spawner").Get(), spawner);
        EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Zone").Get(), zone);
        EXPECT_EQ(Int(sm, "mk_SpawnerId"), 77);
    }
}

TEST_F(SornManSpawn, OrderKindFallsBackToTheAllowedOne)
{
    struct Case
    {
        int32_t allow1, allow2, allow3, asked, answer;
    };
    // Each row holds the three allow flags, the kind asked for and the kind returned. With only
    // the first flag set, 2 gives 3 and 3 gives 2; with no flag set, or for kind 6, the answer is
    // 0.
    const Case cases[] = {
        {1, 0, 0, 2, 3}, {1, 0, 0, 3, 2}, {1, 0, 0, 1, 1}, {0, 1, 0, 2, 2}, {0, 0, 0, 2, 0}, {1, 1, 1, 6, 0},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Int(sm, "mi_AllowOrder1") = c.allow1;
        Int(sm, "mi_AllowOrder2") = c.allow2;
        Int(sm, "mi_AllowOrder3") = c.allow3;
        EXPECT_EQ(fn_ValidateOrderKind(sm, c.asked), c.answer) << c.asked;
    }
    EXPECT_TRUE(Logged("Error: No other acceptable behavior"));
}

TEST_F(SornManSpawn, SuspendOnlyByItsOwnSpawner)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mk_SpawnerId") = 5;
    Int(sm, "mi_WasHit") = 1;
    // Id 6 does not match the stored 5, so neither the suspension nor the hit mark may change. The
    // matching call below stamps the time and also clears mi_WasHit.
    fn_OnSpawnerSuspend(sm, 6);
    EXPECT_EQ(Int(sm, "mi_Suspended"), 0);
    EXPECT_EQ(Int(sm, "mi_WasHit"), 1);
    fn_OnSpawnerSuspend(sm, 5);
    EXPECT_EQ(Int(sm, "mi_Suspended"), 1);
    EXPECT_EQ(Float(sm, "mt_Suspended"), 100.0f);
    EXPECT_EQ(Int(sm, "mi_WasHit"), 0);
    fn_OnSpawnerRelease(sm, 6);
    EXPECT_EQ(Int(sm, "mi_Suspended"), 1);
    fn_OnSpawnerRelease(sm, 5);
    EXPECT_EQ(Int(sm, "mi_Suspended"), 0);
}

TEST_F(SornManSpawn, DeathIsNotifiedOnce)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The first call notifies and sets mi_SpawnerNotified; the second withdrawal and the death
    // that follows must then add no further record.
    fn_Withdraw(sm, 0);
    fn_Withdraw(sm, 0);
    fn_SornManDie(sm, 0);
    ASSERT_EQ(SornManRecord::Killed.size(), 1u);
    EXPECT_EQ(SornManRecord::Killed[0], sm);
    EXPECT_EQ(Int(sm, "mi_SpawnerNotified"), 1);
}

TEST_F(SornManSpawn, InstantDeathIsDatedBackAndKeepsTheBodyVisible)
{
    struct Case
    {
        int32_t instant;
        float dated;
        bool hidden;
    };
    // An instant death is stamped 100 - 15 = 85, so the body already counts as 15 seconds old, and
    // the hidden flag stays clear. An ordinary death is stamped with the current time and sets the
    // flag.
    for (const Case c : {Case{1, 85.0f, false}, Case{0, 100.0f, true}})
    {
        OBJ_tdst_GameObject* sm = SornMan();
        // A target is given first so that the empty mo_Target below shows that dying drops it.
        Aim(sm, m_Hero, {0, -3, 0});
        fn_SornManDie(sm, c.instant);
        EXPECT_EQ(Float(sm, "mt_DeathTime"), c.dated);
        EXPECT_EQ((sm->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0, c.hidden) << c.instant;
        EXPECT_EQ(Int(sm, "mi_Dead"), 1);
        EXPECT_EQ(Int(sm, "mi_CombatState"), 64);
        EXPECT_FALSE(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target"));
        EXPECT_EQ(AI_ActorCodeToInstance(sm)->apst_Tracks[2].Get(), AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState));
    }
}

TEST_F(SornManSpawn, SuspendWithTheKillWordKillsAtOnce)
{
    OBJ_tdst_GameObject* sm = SornMan();
    // The kill word goes in where a spawner id normally does. The death time of 85 shows that it
    // takes the instant form of death.
    fn_OnSpawnerSuspend(sm, SornMan_C_SuspendKillAll);
    EXPECT_EQ(Int(sm, "mi_Dead"), 1);
    EXPECT_EQ(Float(sm, "mt_DeathTime"), 85.0f);
}

TEST_F(SornManSpawn, HoldSetUpTakesTheSecondValueWordAsAnInteger)
{
    OBJ_tdst_GameObject* sm = SornMan();
    AI_tdst_Message m{};
    m.f_ValueA = 4.5f;
    const int32_t value = 3;
    // The integer's bits are copied unchanged into the float field. Assigning 3 would store the
    // bit pattern of 3.0f, which reads back as 1077936128 when taken as an integer.
    std::memcpy(&m.f_ValueB, &value, sizeof value);
    m.i_Param = 7;
    m.st_VectorA = {2.6f, 0.0f, 0.0f};
    fn_SetupHold(sm, &m);
    EXPECT_EQ(Int(sm, "mi_HoldValue"), 3);
    EXPECT_EQ(Int(sm, "mi_HoldParam"), 7);
    // The end time is taken as sent; it is not added to the clock, which would give 104.5.
    EXPECT_EQ(Float(sm, "mt_HoldEnd"), 4.5f);
    EXPECT_EQ(Int(sm, "mi_HoldAction"), 3);
    EXPECT_EQ(Int(sm, "mi_HoldReady"), 1);
}
