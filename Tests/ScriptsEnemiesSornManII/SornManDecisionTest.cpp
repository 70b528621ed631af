// The engagement and decision tests: the engagement margin and slot, the
// height band, the node's presentation wait and the teleport reasons; the
// fight code's reach, reactions and out-of-combat mark read from them.
#include "SornManIIBench.h"
#include "SornManNeighbours.h"

namespace
{
// Checks the SornMan's yes-or-no decisions by writing the variables they read and calling them
// directly, without running a frame. Engaged builds a SornMan who passes the engagement test, and
// the tests then change one condition at a time to find which one turns the answer. Many values
// sit right at a limit, so they also fix whether the limit itself counts. Variables carry over
// from one check to the next within a test, so the order of the lines matters.
class SornManDecisions : public SornManIIBench
{
protected:
    // A SornMan 2.6 from the hero, keeping 3, on a node at height 0 with the
    // band [-1, 1], its slot the engaging one.
    OBJ_tdst_GameObject* Engaged()
    {
        OBJ_tdst_GameObject* sm = SornMan();
        Aim(sm, m_Hero, {0, -2.6f, 0});
        V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_CurrentNode") = m_Bench->Plain(m_NextKey++);
        Float(sm, "mf_ApproachNear") = -1.0f;
        Float(sm, "mf_ApproachFar") = 1.0f;
        Float(sm, "mf_KeepDistance") = 3.0f;
        // The engagement test goes by this smoothed distance, so it is set to match the real one;
        // tests change it alone, without moving anyone.
        Float(sm, "mf_SmoothedTargetDistance") = 2.6f;
        Int(sm, "mi_LayoutIndex") = 0;
        Int(sm, "mi_Presence") = 2;
        return sm;
    }
};
} // namespace

TEST_F(SornManDecisions, LooseEngagementNeedsHalfAUnitMore)
{
    OBJ_tdst_GameObject* sm = Engaged();
    EXPECT_EQ(fn_bCanEngage(sm, 0), 1);
    // The loose test adds half a unit: 2.6 + 0.5 = 3.1 is beyond the 3 he keeps, while the plain
    // test compares 2.6. At 2.5 the sum is exactly 3.0 and still passes.
    EXPECT_EQ(fn_bCanEngage(sm, 1), 0);
    Int(sm, "mi_BehaviorClass") = 11; // moving: loose as well
    EXPECT_EQ(fn_bCanEngage(sm, 0), 0);
    Int(sm, "mi_BehaviorClass") = 0;
    Float(sm, "mf_SmoothedTargetDistance") = 2.5f;
    EXPECT_EQ(fn_bCanEngage(sm, 1), 1);
    // The distance is good from here on, so the refusals come from the slot first and then from
    // the freeze.
    Int(sm, "mi_LayoutIndex") = 2;
    EXPECT_EQ(fn_bCanEngage(sm, 0), 0);
    Int(sm, "mi_LayoutIndex") = 0;
    Int(sm, "mb_PowerFreeze") = 1;
    EXPECT_EQ(fn_bCanEngage(sm, 0), 0);
}

TEST_F(SornManDecisions, HeightBandFailsJustBelowItsFloor)
{
    OBJ_tdst_GameObject* sm = Engaged();
    // The node stands at height 0, so the band's floor lies at -1.0. The floor itself is inside,
    // and a hundredth below it is outside.
    Vec(sm, "mv_Position").z = -1.0f;
    EXPECT_EQ(fn_bCanEngage(sm, 0), 1);
    Vec(sm, "mv_Position").z = -1.01f;
    EXPECT_EQ(fn_bCanEngage(sm, 0), 0);
    fn_CheckAllowedZone(sm);
    EXPECT_EQ(Reports("Actor is outside of allowed zone"), 1u);
    // Without a node there is no band to leave, so the report count stays at 1, yet he still
    // cannot engage.
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_CurrentNode") = nullptr;
    fn_CheckAllowedZone(sm);
    EXPECT_EQ(Reports("Actor is outside of allowed zone"), 1u);
    EXPECT_EQ(fn_bCanEngage(sm, 0), 0);
}

TEST_F(SornManDecisions, PresentationWaitSumsTheNodeFlags)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mb_DirectPath") = 1;
    Int(sm, "mi_NodeFlags") = 0x400 | 0x2000;
    // The two flags together give a wait of 13 seconds: after 12.9 he is still waiting, after 13.1
    // he is not.
    Float(sm, "mf_NodeTime") = 100.0f - 12.9f;
    EXPECT_EQ(fn_bIsPresentationWaiting(sm), 1);
    Float(sm, "mf_NodeTime") = 100.0f - 13.1f;
    EXPECT_EQ(fn_bIsPresentationWaiting(sm), 0);
    Int(sm, "mb_DirectPath") = 0;
    // The node time is set to now, when the wait would have the longest left to run, so the 0
    // comes from mb_DirectPath alone.
    Float(sm, "mf_NodeTime") = 100.0f;
    EXPECT_EQ(fn_bIsPresentationWaiting(sm), 0);
}

TEST_F(SornManDecisions, TeleportNeedsTheChanceOrADistanceOrHeightReason)
{
    OBJ_tdst_GameObject* sm = Engaged();
    Int(sm, "mb_CanTeleport") = 1;
    Float(sm, "mf_TeleportChance") = 30.0f;
    const MATH_tdst_Vector near = {0, -3, 0}, far = {0, -8.5f, 0};
    // The roll has to be below the chance: 29.9 passes against 30, and 30.0 does not. The checks
    // that follow keep the failing roll, so only the distance of 8.5 or the height of 1.6 can
    // allow the teleport.
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &near, 29.9f), 1);
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &near, 30.0f), 0);
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &far, 30.0f), 1);
    Vec(sm, "mv_LayoutPos") = {0, -1, 1.6f};
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &near, 30.0f), 1);
    // Without the manager's consent, or with no slot free, never.
    SornManIIStandIns::TeleportStampElapsed = 0;
    // A roll of 0 and the far point would both allow it, so the refusal comes from the missing
    // consent, and below from the missing slot.
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &far, 0.0f), 0);
    SornManIIStandIns::TeleportStampElapsed = 1;
    SornManIIStandIns::FreeSlots = 0;
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &far, 0.0f), 0);
    SornManIIStandIns::FreeSlots = 1;
    Int(sm, "mb_NoTeleportChance") = 1;
    // The height reason is taken away again and the near point used, leaving only the roll, which
    // mb_NoTeleportChance rules out even at 0.
    Vec(sm, "mv_LayoutPos") = {0, 0, 0};
    EXPECT_EQ(fn_bMayTeleportAttack(sm, &near, 0.0f), 0);
}

TEST_F(SornManDecisions, SecondStanceActionsCompareOnFirstStanceIds)
{
    OBJ_tdst_GameObject* sm = SornMan();
    EXPECT_EQ(fn_bIsAction(sm, 155, 155), 1);
    Int(sm, "mb_AltActionSet") = 1;
    // In the second stance 155 is compared as 155 - 150 = 5, while 149 is left as it is.
    EXPECT_EQ(fn_bIsAction(sm, 155, 5), 1);
    EXPECT_EQ(fn_bIsAction(sm, 149, 149), 1);
}

TEST_F(SornManDecisions, SeriesComboAndCounterTests)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_AttackSeriesLength") = 2;
    Int(sm, "mi_AttackStep") = 2;
    EXPECT_EQ(fn_bAttackSeriesDone(sm), 1);
    EXPECT_EQ(fn_bCanCounterHit(sm), 0);
    // Hit kind 3 keeps the series open although step 2 has reached length 2; the explicit over
    // mark below outweighs it.
    Int(sm, "mi_HitKind") = 3;
    EXPECT_EQ(fn_bAttackSeriesDone(sm), 0);
    Int(sm, "mb_AttackSeriesOver") = 1;
    EXPECT_EQ(fn_bAttackSeriesDone(sm), 1);
    Int(sm, "mi_AttackSeriesLength") = 0; // no limit
    EXPECT_EQ(fn_bCanCounterHit(sm), 1);
    // The cast is needed because the value has its top bit set and does not fit a positive
    // int32_t.
    Int(sm, "mi_HitHistory") = static_cast<int32_t>(0x80000020u);
    EXPECT_EQ(fn_bCanCounterHit(sm), 0);
    Int(sm, "mi_HitHistory") = 0;
    // The hit history is cleared first, so the pushed time factor is the only thing left that can
    // refuse the counter.
    fn_PushTimeFactor(sm, 1.0f, 0.5f);
    EXPECT_EQ(fn_bCanCounterHit(sm), 0);
}

TEST_F(SornManDecisions, BlowsAreBlockedAfterTheRunOfHitsOnlyWhenARunIsSet)
{
    OBJ_tdst_GameObject* sm = SornMan();
    const struct
    {
        int32_t Threshold, Hits, Blocks;
    } table[] = {{0, 0, 0}, {0, 6, 0}, {3, 2, 0}, {3, 3, 1}, {3, 5, 1}};
    for (const auto& row : table)
    {
        Int(sm, "mi_CounterComboMin") = row.Threshold;
        Int(sm, "mi_HitsTaken") = row.Hits;
        EXPECT_EQ(fn_bBlocksAfterHits(sm), row.Blocks) << row.Threshold << " " << row.Hits;
    }
    // Threshold 3 and 5 hits remain from the last row, which did block, so the top bit of the
    // history alone changes the answer.
    Int(sm, "mi_HitHistory") = static_cast<int32_t>(0x80000000u);
    EXPECT_EQ(fn_bBlocksAfterHits(sm), 0) << "a heavy hit on record";
}

TEST_F(SornManDecisions, ReachAndReactionsFollowTheEngagementAndAllyTests)
{
    OBJ_tdst_GameObject* sm = Engaged();
    EXPECT_EQ(fn_bIsTargetInReach(sm, 0), 1);
    EXPECT_EQ(fn_bIsTargetInReach(sm, 1), 0) << "the wide reach keeps half a unit more";

    Int(sm, "mb_AvoidAllies") = 1;
    Int(sm, "mb_DirectPath") = 1;
    const struct
    {
        int32_t Status, Class, Ahead, Behind;
    } table[] = {
        {0x400000, 0, 1, 0},  // an ally ahead: step aside
        {0x800000, 0, 0, 1},  // an ally behind: back off
        {0x800000, 13, 0, 0}, // already backing off
        {0, 14, 0, 1},        // crowded while hit
        {0x400000, 150, 0, 0},
    };
    for (const auto& row : table)
    {
        Int(sm, "mi_StatusFlags") = row.Status;
        Int(sm, "mi_BehaviorClass") = row.Class;
        EXPECT_EQ(fn_bWantsCloseReactionA(sm, 0.0f), row.Ahead) << row.Status << " " << row.Class;
        EXPECT_EQ(fn_bWantsCloseReactionB(sm, 0.0f), row.Behind) << row.Status << " " << row.Class;
    }
    Int(sm, "mb_AvoidAllies") = 0;
    // This is the status and class of the first row, which did react, so only the switch makes the
    // difference.
    Int(sm, "mi_StatusFlags") = 0x400000;
    Int(sm, "mi_BehaviorClass") = 0;
    EXPECT_EQ(fn_bWantsCloseReactionA(sm, 0.0f), 0) << "reactions off";

    // The timed reaction fires once a period, stamping its time.
    Float(sm, "mf_IntervalTime") = 2.0f;
    Float(sm, "mf_IntervalStamp") = 97.0f;
    Float(sm, "mf_IntervalChance") = 50.0f;
    // Three seconds have passed against a period of 2, so only the roll fails: 50 is not below 50.
    // The failed roll must leave the stamp at 97, or the next call would find no time elapsed.
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 50.0f), 0);
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 49.0f), 1);
    EXPECT_EQ(Float(sm, "mf_IntervalStamp"), 100.0f);
    // The stamp is now 100, so no time has passed and even a roll of 0 is refused.
    EXPECT_EQ(fn_bWantsTimedReaction(sm, 0.0f), 0);
}

TEST_F(SornManDecisions, OutOfCombatIsAPendingTeleportAndItsMarkIsTheRequest)
{
    OBJ_tdst_GameObject* sm = Engaged();
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 0);
    Int(sm, "mb_TeleportRequested") = 1;
    Float(sm, "mf_TeleportRequestTime") = 99.0f;
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 1);
    // Clearing resets the request and its time together, so no old time is left behind for a later
    // request.
    fn_ClearOutOfCombatMarks(sm);
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 0);
    EXPECT_EQ(Float(sm, "mf_TeleportRequestTime"), 0.0f);
    // With no request pending, a presence of 0 is enough by itself to count as out of combat.
    Int(sm, "mi_Presence") = 0;
    EXPECT_EQ(fn_bIsOutOfCombat(sm), 1) << "not shown yet";
}
