// The command interface: go-to, use, teleport, the permission mask in the
// factory record and the restore at a fixed start.
#include "CompanionBench.h"
#include "TerrainDoubles.h"

#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "CompanionProcs.h"

namespace
{
using CompanionCommands = CompanionTest;

// The flags are compared as a whole, which shows that a null goal clears follow and arrived but
// leaves a pending command alone. The same call with the hero then does search a way.
TEST_F(CompanionCommands, GoToNoneOnlyDropsTheGoal)
{
    MakeGrid();
    Int("mi_Flags") = Companion_C_FlagFollow | Companion_C_FlagArrived | Companion_C_FlagCommandPending;
    Obj("mo_GoToTarget") = m_Hero;
    fn_GoToObject(m_Her, nullptr);
    EXPECT_EQ(Int("mi_Flags"), Companion_C_FlagCommandPending);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), nullptr);
    EXPECT_EQ(Int("mi_PathLength"), 0) << "no way searched";
    EXPECT_EQ(Int("mi_PathIndex"), -1);

    fn_GoToObject(m_Her, m_Hero);
    EXPECT_GT(Int("mi_PathLength"), 1);
    EXPECT_EQ(Float("mf_ArrivalDistance"), 0.5f);
}

TEST_F(CompanionCommands, AnObjectSheCannotUseIsRefusedUnlessItCarriesExtendedFlagTwo)
{
    MakeGrid();
    OBJ_tdst_GameObject* crate = m_Bench->Plain(0);
    Place(crate, 8.5f, 5.5f);
    fn_GoToInteractionObject(m_Her, crate);
    EXPECT_TRUE(Logged("Taweli : Unknow interaction type"));
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), crate);
    EXPECT_EQ(Obj("mo_InteractionObject").Get(), nullptr);
    // The refused crate is still kept as the goal, but with no interaction object and no path.
    EXPECT_EQ(Int("mi_PathLength"), 0);

    AI_OBJSetExtFlagsA(crate, 2, 0);
    fn_GoToInteractionObject(m_Her, crate);
    EXPECT_EQ(Obj("mo_InteractionObject").Get(), crate);
    // The start and goal cells both count: 8 - 2 + 1 = 7.
    EXPECT_EQ(Int("mi_PathLength"), 7) << "cells 2 to 8 of row 5";
}

TEST_F(CompanionCommands, TeleportPlacesHerAndSkipsExactlyOneBehaviourRun)
{
    MakeGrid();
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0);
    Place(spot, 12.5f, 7.5f);
    Face(spot, {1, 0, 0});
    Int("mi_Flags") = Companion_C_FlagFollow;
    fn_TeleportToObject(m_Her, spot);
    EXPECT_VEC_NEAR(Pos(m_Her), Pos(spot), 1e-5f);
    // Her own copy of the position must move with the object, or the two would disagree until it
    // was next refreshed.
    EXPECT_VEC_NEAR(Vec("mv_Position"), Pos(spot), 1e-5f);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), spot);
    EXPECT_EQ(Int("mi_Flags") & Companion_C_FlagFollow, 0);
    EXPECT_EQ(Int("mi_SkipUpdate"), 1);

    // The run after the skipped one chooses her move again.
    Int("mi_Flags") |= Companion_C_FlagFollow;
    // 77 is only a mark. It must outlive the skipped run and be overwritten by the one after,
    // which shows that exactly one run is lost. Follow is set again above because the teleport
    // cleared it.
    Int("mi_MoveAction") = 77;
    RunAs(m_Her, Taweli_Behaviour);
    EXPECT_EQ(Int("mi_SkipUpdate"), 0);
    EXPECT_EQ(Int("mi_MoveAction"), 77) << "the skipped run chooses nothing";
    RunAs(m_Her, Taweli_Behaviour);
    EXPECT_NE(Int("mi_MoveAction"), 77) << "the next run chose her move";
}

// A null target must leave both her place and the skip count as they were, so no behaviour run is
// lost.
TEST_F(CompanionCommands, TeleportToNoObjectIsRefused)
{
    MakeGrid();
    fn_TeleportToObject(m_Her, nullptr);
    EXPECT_VEC_NEAR(Pos(m_Her), (MATH_tdst_Vector{2.5f, 5.5f, 0.0f}), 1e-6f);
    EXPECT_EQ(Int("mi_SkipUpdate"), 0);
}

TEST_F(CompanionCommands, PermissionMaskBitsAndTheBitProcedures)
{
    MakeGrid();
    int32_t r = 0;
    fn_iTestBit(nullptr, &r, 0x7, 2);
    EXPECT_EQ(r, 4) << "the bit's value, not 1";
    // 34 - 32 = 2, so this asks for the same bit as the call before.
    fn_iTestBit(nullptr, &r, 0x7, 34);
    EXPECT_EQ(r, 4) << "bit numbers wrap at 32";
    // 5 is binary 101, and clearing bit 2 leaves 1.
    fn_iSetBit(nullptr, &r, 0x5, 2, 0);
    EXPECT_EQ(r, 1);
    fn_iSetBit(nullptr, &r, 0, 31, 1);
    // Bit 31 is the sign bit of the int32_t result, so it is compared as unsigned.
    EXPECT_EQ(static_cast<uint32_t>(r), 0x80000000u);

    // 6 is binary 110: bit 0 is clear, so the mask is stored but no goal is set. The mask 1
    // further down has that bit and makes the hero her goal.
    fn_SetPermissionMask(m_Her, 6);
    fn_iGetPermissionMask(m_Her, &r);
    EXPECT_EQ(r, 6);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), nullptr) << "a clear bit 0 starts no follow";
    fn_SetPermissionMask(m_Her, 1);
    fn_iGetPermissionMask(m_Her, &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), m_Hero);
}

TEST_F(CompanionCommands, MaskAndPlaceAreSavedAndRestoredThroughTheFactoryRecord)
{
    MakeGrid();
    Int("mk_FactoryKey") = 0x0d0f0001;
    Int("mi_CombatAllowed") = 0;
    Int("mi_AutonomyAllowed") = 1;
    OBJ_tdst_GameObject* goal = m_Bench->Plain(0);
    Place(goal, 9.5f, 9.5f);
    // The save must come after this call, because it records the goal's place at (9.5, 9.5) and
    // not the cell she stands in.
    fn_GoToObject(m_Her, goal);
    fn_SaveCommandState(m_Her);
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(0x0d0f0001));

    // Both permissions are turned round and she is moved away, so each of the checks below passes
    // only if the restore wrote its value.
    Int("mi_AutonomyAllowed") = 0;
    Int("mi_CombatAllowed") = 1;
    Place(m_Her, 1.5f, 1.5f);
    fn_RestoreCommandState(m_Her);
    // Saved: the place she was going to.
    EXPECT_VEC_NEAR(Pos(m_Her), Pos(goal), 1e-5f);
    EXPECT_EQ(Int("mi_AutonomyAllowed"), 1);
    EXPECT_EQ(Int("mi_CombatAllowed"), 0);
}

TEST_F(CompanionCommands, WithoutFactoryKeyNothingIsSavedOrRestored)
{
    MakeGrid();
    fn_SaveCommandState(m_Her);
    // No record is made without a key, so the restore below has nothing to read and the permission
    // keeps the value set in between.
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);
    Int("mi_CombatAllowed") = 1;
    fn_RestoreCommandState(m_Her);
    EXPECT_EQ(Int("mi_CombatAllowed"), 1);
}

TEST_F(CompanionCommands, RestoreOnTheFixedStartMapTeleportsAndSendsHerOn)
{
    MakeGrid();
    // Only the two variables this test needs, at offsets 0 and 304 of the state object's buffer.
    constexpr SCR_tdst_Var GameState[] = {{"mi_Map", 0, SCR_C_Int}, {"mi_Flags", 304, SCR_C_Int}};
    OBJ_tdst_GameObject* state = m_Bench->Object(Companion_C_GameStateKey, GameState);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), GameState[0]) = 0x0d002504;
    OBJ_tdst_GameObject* start = m_Bench->Plain(0x22014463);
    OBJ_tdst_GameObject* goal = m_Bench->Plain(0x22014464);
    Place(start, 6.5f, 6.5f);
    Place(goal, 12.5f, 6.5f);
    // The counter moves after the state, start and goal objects are made, so the restore runs as
    // it would in a newly loaded world.
    AI_gul_WorldLoadCounter++;
    Int("mi_CombatAllowed") = 1;
    Int("mi_Flags") = Companion_C_FlagFollow;
    fn_RestoreCommandState(m_Her);
    EXPECT_VEC_NEAR(Pos(m_Her), Pos(start), 1e-5f);
    EXPECT_EQ(Obj("mo_GoToTarget").Get(), goal);
    int32_t mask = 0;
    fn_iGetPermissionMask(m_Her, &mask);
    // 4 is bit 2 alone. Bit 0, which makes her follow the hero, is clear although the follow flag
    // was set before, and her goal is the map's object.
    EXPECT_EQ(mask, 4);
}

TEST_F(CompanionCommands, RemovingTheServedSlotObjectResetsHer)
{
    MakeGrid();
    OBJ_tdst_GameObject* request = SideObject(0, 1, m_Hero);
    Obj("mo_InteractionSlots", 2) = request;
    // The slot must be the one being served for the reset to be seen. Class 5 and 2 life points
    // are chosen to differ from the 1 and 5 they go back to.
    Int("mi_CurrentSlot") = 2;
    Int("mi_BehaviourClass") = 5;
    Int("mi_LifePoints") = 2;
    fn_RemovePendingInteraction(m_Her, request);
    EXPECT_EQ(Obj("mo_InteractionSlots", 2).Get(), nullptr);
    EXPECT_EQ(Int("mi_CurrentSlot"), -1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 1);
    EXPECT_EQ(Int("mi_LifePoints"), 5);
}
} // namespace
