// The defence help flags and start, the clear-line test toward the target,
// the defence flags and the model's combat flags.
#include "SornManIIIBench.h"

namespace
{
using SornManDefence = SornManIII;

// Each round sets mb_Helping to 1 first, so the 0 read afterwards must come from the setter and
// not from the starting state. The order goes busy and back to available, which shows that a busy
// actor can be offered again, and ends with a clear that withdraws the offer.
TEST_F(SornManDefence, ABusyActorIsOfferedAgainOnlyOnceSetAvailable)
{
    OBJ_tdst_GameObject* sm = SornMan();
    const struct
    {
        void (*Set)(OBJ_tdst_GameObject*);
        int32_t Available;
    } steps[] = {{fn_SetHelpAvailable, 1}, {fn_SetHelpBusy, 0}, {fn_SetHelpAvailable, 1}, {fn_ClearHelp, 0}};
    for (const auto& s : steps)
    {
        Int(sm, "mb_Helping") = 1;
        s.Set(sm);
        EXPECT_EQ(fn_bIsHelpAvailable(sm), s.Available);
        EXPECT_EQ(fn_bIsHelping(sm), 0);
    }
}

TEST_F(SornManDefence, AHelpWithNoAttackToGiveChangesNothing)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mi_CurrentAction") = 16;
    Aim(sm, m_Hero, {0, -2, 0});
    fn_StartDefenceHelp(sm, 2);
    EXPECT_TRUE(Logged("AI Anim Error: Actor cannot be of any help for this defense"));
    EXPECT_EQ(Int(sm, "mb_Helping"), 0);
    // CombatActions is filled by the fn_SetCombatAction double, so an empty list shows that no
    // attack was ordered before the help was refused.
    EXPECT_TRUE(W().CombatActions.empty());
    EXPECT_EQ(Int(sm, "mi_CurrentAction"), 16);
}

TEST_F(SornManDefence, TheClearLineRayIsCastAtMostOncePerOneAndAHalfSecondsWhileTheTargetStays)
{
    OBJ_tdst_GameObject* sm = SornMan();
    Aim(sm, m_Hero, {0, -4, 0});
    W().RayHit = m_Hero;
    EXPECT_EQ(fn_bIsTargetInMoveWay(sm), 1);
    EXPECT_EQ(W().Rays, 1);
    // Kept answer in between: the bit the movement code stored.
    W().RayHit = nullptr;
    // With RayHit now null a new cast would answer 0, so the 1 expected below can only come from
    // this stored bit.
    Int(sm, "mi_StatusFlags") = 0x1000;
    SetClock(101.4f, 1.0f / 60.0f);
    EXPECT_EQ(fn_bIsTargetInMoveWay(sm), 1);
    EXPECT_EQ(W().Rays, 1);
    // The limit is inclusive: the first cast was at 100 s, so 101.4 still keeps the answer and
    // 101.5 casts again.
    SetClock(101.5f, 1.0f / 60.0f);
    EXPECT_EQ(fn_bIsTargetInMoveWay(sm), 0) << "something else stands in the way";
    EXPECT_EQ(W().Rays, 2);
    // The target moved relative to the actor: cast at once.
    Vec(sm, "mv_TargetCell") = {1, 0, 0};
    // The clock has not moved since the last cast, so only the changed cell can cause this one.
    // The answer itself is not looked at.
    fn_bIsTargetInMoveWay(sm);
    EXPECT_EQ(W().Rays, 3);
}

TEST_F(SornManDefence, DefenceFlagsAndCombatFlags)
{
    OBJ_tdst_GameObject* loner = SornMan({0, 0, 0}, false);
    Int(loner, "mi_ExtraFlags") = 0x110b;
    // Both bits are added to the extra flags and none is lost: 0x110b becomes 0x190f.
    EXPECT_EQ(fn_GetDefenceFlags(loner), 0x110b | 4 | 0x800);
    EXPECT_EQ(fn_iGetSornManCombatFlags(loner), 64) << "no spawner";

    OBJ_tdst_GameObject* sm = SornMan();
    Int(sm, "mb_WeaponsOut") = 1;
    Int(sm, "mb_WeaponsSpawned") = 1;
    Int(sm, "mi_Presence") = 2;
    const struct
    {
        // Class goes into mi_Behavior and Frozen into mi_Dissolved. State 256 answers 2 unless
        // dissolved, behaviour 80 answers 512 from either state, and behaviour 12 lets 8 through
        // unchanged.
        int32_t Flags, Class, Frozen, Answer;
    } table[] = {{256, 0, 0, 2}, {256, 0, 1, 256}, {8, 80, 0, 512}, {512, 80, 0, 512}, {8, 12, 0, 8}};
    for (const auto& row : table)
    {
        Int(sm, "mi_CombatState") = row.Flags;
        Int(sm, "mi_Behavior") = row.Class;
        Int(sm, "mi_Dissolved") = row.Frozen;
        EXPECT_EQ(fn_iGetSornManCombatFlags(sm), row.Answer) << row.Flags << " " << row.Class;
    }
    // The last row's state is still in place and answered 8, so the 64 comes from the presence
    // alone.
    Int(sm, "mi_Presence") = 6;
    EXPECT_EQ(fn_iGetSornManCombatFlags(sm), 64) << "away in a teleport";

    Int(sm, "mi_StaggerHits") = 3;
    Int(sm, "mi_ArmourCount") = 4;
    EXPECT_EQ(fn_iGetSornManLifePoints(sm), 7);
    Int(sm, "mi_Side") = 5;
    EXPECT_EQ(fn_iGetSornManSide(sm), 5);
}
} // namespace
