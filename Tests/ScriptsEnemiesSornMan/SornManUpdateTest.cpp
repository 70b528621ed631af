// The per-frame combat update and the behaviour states.
#include "COLreport.h"
#include "EnemyModels.h"
#include "WORstruct.h"
#include "SornManBench.h"

namespace
{
// Runs the SornMan's combat update and behaviour states for single bench frames and checks the
// variables they leave behind. Frame sets the clock to an absolute time, puts the combat update on
// track 1 and runs one frame, so a test can skip many seconds between two calls while the time
// step stays at a sixtieth. The state tests put a routine on track 3 themselves and run the bench
// frame directly. The last test needs no frame, as it only queries fn_bSornManIsFighting.
class SornManUpdate : public SornManBench
{
protected:
    void Frame(OBJ_tdst_GameObject* sm, float now)
    {
        SetClock(now, 1.0f / 60.0f);
        fix::ScriptBench::SetTrack(sm, 1, SornMan_C_Key_SornMan_CombatUpdate);
        m_Bench->Frame(1.0f / 60.0f);
    }
};
} // namespace

TEST_F(SornManUpdate, StandingStillTwentySecondsDropsTheForcedMoves)
{
    OBJ_tdst_GameObject* sm = SornMan({2, 0, 0});
    Frame(sm, 100.0f);
    Frame(sm, 100.1f); // the position settles: now it stands still
    // The forced moves are set only after the two settling frames, so the still time counts from
    // 100.1. At 119.0 that makes 18.9 seconds, under the limit of twenty; at 120.2 it makes 20.1
    // and the moves are dropped.
    Int(sm, "mi_ForcedStep") = 1;
    Int(sm, "mi_MovePointActive") = 1;
    Int(sm, "mi_PathNode") = 4;
    Frame(sm, 119.0f);
    EXPECT_EQ(Int(sm, "mi_PathNode"), 4);
    EXPECT_EQ(Int(sm, "mi_ForcedStep"), 1);
    Frame(sm, 120.2f);
    EXPECT_EQ(Int(sm, "mi_PathNode"), -1);
    EXPECT_EQ(Int(sm, "mi_ForcedStep"), 0);
    EXPECT_EQ(Int(sm, "mi_MovePointActive"), 0);
    // The stamp moves up to the current time, so the count of still seconds starts again after a
    // drop.
    EXPECT_EQ(Float(sm, "mt_LastMoved"), 120.2f);

    // In another fight mode it keeps them.
    OBJ_tdst_GameObject* busy = SornMan({4, 0, 0});
    Int(busy, "mi_FightMode") = 2;
    Frame(busy, 121.0f);
    Frame(busy, 121.1f);
    Int(busy, "mi_PathNode") = 4;
    // He has stood still for 28.9 seconds here, well over the limit, so it is fight mode 2 that
    // keeps the path node.
    Frame(busy, 150.0f);
    EXPECT_EQ(Int(busy, "mi_PathNode"), 4);
}

TEST_F(SornManUpdate, EngagedUpdateRefreshesTheTargetData)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0});
    Int(sm, "mi_Engaged") = 1;
    // The target is written straight into the variable, so the distance, height and position
    // checked below have to come from the update itself.
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target") = m_Hero;
    const MATH_tdst_Vector heroAt = {3, 4, 2};
    AI_OBJSetPos(m_Hero, &heroAt);
    // Ground under it this frame: no fall check.
    Float(sm, "mt_LastScriptedPath") = 100.0f;
    Frame(sm, 100.5f);
    // The distance is measured flat: offsets 3 and 4 give 5, while counting the height of 2 would
    // give about 5.39. The height difference is kept apart, as target minus own.
    EXPECT_FLOAT_EQ(Float(sm, "mf_TargetDistance"), 5.0f);
    EXPECT_FLOAT_EQ(Float(sm, "mf_TargetHeightDiff"), 2.0f);
    EXPECT_EQ(Float(sm, "mf_UpdateMark"), 1.0f);
    EXPECT_EQ(Vec(sm, "mv_TargetPos").x, 3.0f);
}

// Contact with its target is flagged in the frame of the report only.
TEST_F(SornManUpdate, ABumpAgainstTheTargetIsFlaggedForOneFrame)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0});
    Int(sm, "mi_Engaged") = 1;
    V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target") = m_Hero;
    const MATH_tdst_Vector heroAt = {0.5f, 0, 0};
    AI_OBJSetPos(m_Hero, &heroAt);
    m_Hero->uc_Category = 1;
    Float(sm, "mt_LastScriptedPath") = 100.0f;
    WOR_tdst_World* world = m_Bench->World();
    // The next line binds a reference into this array, so a missing one has to stop the test here.
    ASSERT_NE(COL_pst_Reports(world), nullptr);
    COL_tdst_Report& bump = COL_pst_Reports(world)[0];
    bump = COL_tdst_Report{};
    bump.pst_A = sm;
    bump.pst_B = m_Hero;
    bump.ul_Flags = COL_C_Report_Wall;
    // The normal points from the hero at x 0.5 back toward the SornMan at 0.
    bump.st_Normal = {-1, 0, 0};
    world->st_Collision.ul_NbReports = 1;
    Frame(sm, 100.5f);
    EXPECT_EQ(Int(sm, "mi_TouchingTarget"), 1);
    // Only the count is reset and the entry stays in the array; with a count of 0 the update must
    // not read it, and it must clear the flag set a frame earlier.
    world->st_Collision.ul_NbReports = 0;
    Frame(sm, 100.52f);
    EXPECT_EQ(Int(sm, "mi_TouchingTarget"), 0);
}

TEST_F(SornManUpdate, StatesRaiseStateDone)
{
    // The bench object plays no animation: its action has not run out.
    OBJ_tdst_GameObject* sm = SornMan();
    for (uint32_t key : {SornMan_C_Key_SornMan_FreeState, SornMan_C_Key_SornMan_FreeStateB})
    {
        // The mark starts at the opposite of the expected value, here and in the loop below, so a
        // state that never wrote it would fail.
        Int(sm, "mi_StateDone") = 0;
        fix::ScriptBench::SetTrack(sm, 3, key);
        m_Bench->Frame(1.0f / 60.0f);
        EXPECT_EQ(Int(sm, "mi_StateDone"), 1);
    }
    for (uint32_t key : {SornMan_C_Key_SornMan_WaitState, SornMan_C_Key_SornMan_AttackState,
                         SornMan_C_Key_SornMan_StepState})
    {
        Int(sm, "mi_StateDone") = 1;
        fix::ScriptBench::SetTrack(sm, 3, key);
        m_Bench->Frame(1.0f / 60.0f);
        EXPECT_EQ(Int(sm, "mi_StateDone"), 0) << std::hex << key;
    }
}

TEST_F(SornManUpdate, GuardNeverBlocksEarly)
{
    // Without an animation nothing of it has played: no block however the
    // blow comes.
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {30, 60});
    Aim(sm, m_Hero, {0, -1, 0});
    // Target, defence flags and blocking mark are all in place before the state runs, so the zeros
    // below do not come from a missing opponent.
    Int(sm, "mi_DefenceFlags") = 0x40000;
    Int(sm, "mi_Blocking") = 1;
    fix::ScriptBench::SetTrack(sm, 3, SornMan_C_Key_SornMan_GuardState);
    m_Bench->Frame(1.0f / 60.0f);
    EXPECT_EQ(Int(sm, "mi_TargetCategory"), 0);
    EXPECT_EQ(Int(sm, "mi_BehaviorFlags"), 0);
}

TEST_F(SornManUpdate, DeathStateRemovesAnOldBody)
{
    OBJ_tdst_GameObject* sm = SornMan();
    fn_SornManDie(sm, 1); // dated 15 s back
    m_Bench->Frame(1.0f / 60.0f);
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);

    OBJ_tdst_GameObject* kept = SornMan();
    Int(kept, "mi_KeepBody") = 1;
    fn_SornManDie(kept, 1);
    m_Bench->Frame(1.0f / 60.0f);
    // The list covers the whole bench, so a count still at 1 means that mi_KeepBody spared the
    // second body, although it was dated back just like the first.
    EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), 1u);
}

// The battle music asks whether a SornMan fights: only in the fight, alive
// and with a target.
TEST_F(SornManUpdate, ItFightsOnlyEngagedAliveAndWithATarget)
{
    struct Case
    {
        int32_t Engaged, Dead;
        bool Target;
        int32_t Fights;
    };
    // The first row meets all three conditions, and each later row breaks exactly one of them.
    for (const Case& c : {Case{1, 0, true, 1}, Case{0, 0, true, 0}, Case{1, 1, true, 0}, Case{1, 0, false, 0}})
    {
        OBJ_tdst_GameObject* sm = SornMan({0, 0, 0});
        Int(sm, "mi_Engaged") = c.Engaged;
        Int(sm, "mi_Dead") = c.Dead;
        V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Target") = c.Target ? m_Hero : nullptr;
        EXPECT_EQ(fn_bSornManIsFighting(sm), c.Fights) << c.Engaged << c.Dead << c.Target;
    }
    // A null object is a valid question and answers 0.
    EXPECT_EQ(fn_bSornManIsFighting(nullptr), 0);
}
