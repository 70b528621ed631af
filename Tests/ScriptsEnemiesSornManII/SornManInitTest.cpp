// The start of a SornMan and its airborne state: the kept distance from
// the attacks' reach, the cleared allies and orders, the message track; a
// landing, and the actor that never touches ground again.
#include "SornManIIBench.h"

#include "AIfunctions_act.h"
#include "AIfunctions_msg.h"

namespace
{
class SornManInit : public SornManIIBench
{
protected:
    void Init(OBJ_tdst_GameObject* sm) { Run(sm, st_SornMan_Init); }
};
} // namespace

TEST_F(SornManInit, KeptDistanceIsTheLongestReachLessHalfAUnit)
{
    struct Case
    {
        std::vector<std::pair<uint32_t, float>> attacks;
        float keep;
    };
    const Case cases[] = {
        {{{3, 2.2f}}, 1.7f},
        {{{0, 0.4f}, {4, 0.4f}}, 0.0f},
        {{{1, 1.0f}, {6, 3.0f}}, 2.5f},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* sm = SornMan();
        // If this reach counted, every case would expect 8.5. Only slots that also have an action
        // take part.
        Float(sm, "mf_AttackReach", 7) = 9.0f; // no attack in that slot
        for (auto [slot, reach] : c.attacks)
        {
            Int(sm, "mi_AttackActions", slot) = 60 + static_cast<int32_t>(slot);
            Float(sm, "mf_AttackReach", slot) = reach;
        }
        // The start copies the maximum into the life points, checked below.
        Int(sm, "mi_MaxLifePoints") = 5;
        Init(sm);
        EXPECT_FLOAT_EQ(Float(sm, "mf_KeepDistance"), c.keep);
        EXPECT_EQ(Int(sm, "mi_LifePoints"), 5) << c.keep;
    }
}

// Stale values are planted well inside the arrays, at 19, 12 and 4, so that clearing only the
// first entries would fail.
TEST_F(SornManInit, StartClearsEveryAllyAndOrderAndRunsTheMessageTrack)
{
    OBJ_tdst_GameObject* sm = SornMan();
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Allies", 19) = m_Hero;
    Int(sm, "mb_AllySeen", 12) = 1;
    V<AI_tdst_Message>(sm, "mst_Orders", 4).i_Type = 2048;
    Int(sm, "mi_OrderCount") = 1;
    Float(sm, "mf_SightProgress") = 0.6f;
    Int(sm, "mi_AttackActions", 0) = 60;
    Float(sm, "mf_AttackReach", 0) = 2.0f;
    Init(sm);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Allies", 19).Get(), nullptr);
    EXPECT_EQ(Int(sm, "mb_AllySeen", 12), 0);
    EXPECT_EQ(V<AI_tdst_Message>(sm, "mst_Orders", 4).i_Type, 0);
    EXPECT_EQ(Int(sm, "mi_OrderCount"), 0);
    EXPECT_EQ(Int(sm, "mb_ShortActionFlag"), 1);
    EXPECT_EQ(Int(sm, "mi_BehaviorWord"), -1);
    EXPECT_EQ(Int(sm, "mi_Presence"), 2);
    EXPECT_EQ(Int(sm, "mi_DefenceFlagsBase"), 0x110b);
    EXPECT_EQ(Int(sm, "mi_RegisteredCount"), 3 + 9 + 1 + 42);
    // This test gives no maximum life, unlike the one above, so the start reports it, once.
    EXPECT_EQ(Reports("the actor starts with no life points"), 1u);
    // The message track now reads the box: a poke lands next frame.
    AI_tdst_Message poke{};
    // Sending only fills the box. The bench frame then runs the tracks the start has set up, so
    // mb_Poked proves that the message track is among them; no test code calls it.
    poke.i_Type = 111;
    AI_MSGSend(sm, &poke);
    m_Bench->Frame();
    EXPECT_EQ(Int(sm, "mb_Poked"), 1);
    // Still one call after the start and a whole frame.
    EXPECT_EQ(Count("fn_MarkOwnGridCell"), 1u);
}

// The same routine runs twice and only the ended flag differs between the runs. While action 5
// plays the state goes on; once it has run out, 0x400000 is gone from the status flags and 2 is
// set.
TEST_F(SornManInit, LandingActionRunOutEndsTheJump)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Animate(sm, {4, 5});
    AI_ACTSetAction(sm, 5);
    Int(sm, "mi_StatusFlags") = 0x400000;
    Run(sm, st_SornMan_Airborne);
    EXPECT_EQ(Int(sm, "mb_StateDone"), 0);
    RunOut(sm);
    Run(sm, st_SornMan_Airborne);
    EXPECT_EQ(Int(sm, "mi_StatusFlags"), 2);
    EXPECT_EQ(Int(sm, "mb_StateDone"), 1);
}

// With the clock at 100, a ground time of 93.1 makes 6.9 seconds in the air and changes nothing;
// 93.0 makes exactly 7 and the actor is deactivated. A teleport delay above 0 ends in action 95,
// none in action 87.
TEST_F(SornManInit, AirborneSevenSecondsLeavesTheFight)
{
    for (float delay : {0.0f, 2.0f})
    {
        OBJ_tdst_GameObject* sm = SornMan();
        // Both ending actions must be in the kit, as either may be started.
        Animate(sm, {4, 5, 87, 95});
        AI_ACTSetAction(sm, 4);
        SornManIIStandIns::AnimValue = 2;
        Float(sm, "mf_TeleportDelay") = delay;
        Float(sm, "mf_GroundTime") = 100.0f - 6.9f;
        // The call log runs on over both passes, so the count is compared with its value before.
        const size_t before = Count("fn_Deactivate");
        Run(sm, st_SornMan_Airborne);
        EXPECT_EQ(Count("fn_Deactivate"), before);
        Float(sm, "mf_GroundTime") = 100.0f - 7.0f;
        Run(sm, st_SornMan_Airborne);
        EXPECT_EQ(Count("fn_Deactivate"), before + 1);
        EXPECT_EQ(AI_ACTGetCurrentAction(sm), delay > 0.0f ? 95 : 87);
    }
    // One pass ends in each kind of death, so both counts are 1 after the two.
    EXPECT_EQ(Count("fn_StartDissolveDeath"), 1u);
    EXPECT_EQ(Count("fn_StartAbsorbedDeath"), 1u);
}
