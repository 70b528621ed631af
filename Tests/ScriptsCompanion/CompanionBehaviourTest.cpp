// Her behaviour state: the run speed behind the hero and the turn toward
// him while she idles.
#include "CompanionBench.h"
#include "TerrainDoubles.h"

#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "CompanionProcs.h"

#include <cmath>

namespace
{
using CompanionBehaviour = CompanionTest;

// The expected values fit a rise of 5 a second from 15: after 30 frames 15 + 5 * 0.5 = 17.5. By
// frame 70 the same rise would give about 20.8, but the value is held at 20.
TEST_F(CompanionBehaviour, TheRunSpeedsUpOverASecondAndDropsAtOnceForALadder)
{
    MakeGrid();
    Animate(m_Her, {1, 2, 3, 4, 5});
    Place(m_Her, 2.5f, 5.5f);
    AI_ACTSetAction(m_Her, 5);
    fn_FollowHero(m_Her);
    ASSERT_GT(Int("mi_PathIndex"), 6);
    Int("mi_MoveAction") = 5;
    const float frame = 1.0f / 60.0f;
    for (int i = 1; i <= 30; i++)
    {
        // The clock moves by one frame before each run, since the routine sees time pass only
        // through it.
        SetClock(10.0f + frame * static_cast<float>(i), frame);
        RunAs(m_Her, Taweli_Behaviour);
    }
    EXPECT_NEAR(Float("mf_RunFrequency"), 17.5f, 0.01f);
    EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 5);
    for (int i = 31; i <= 70; i++)
    {
        SetClock(10.0f + frame * static_cast<float>(i), frame);
        RunAs(m_Her, Taweli_Behaviour);
    }
    EXPECT_FLOAT_EQ(Float("mf_RunFrequency"), 20.0f);
    EXPECT_FLOAT_EQ(AI_ACTGetPlayerFrequency(m_Her, 0), 20.0f);

    Int("mi_LadderOnPath") = 1;
    // The count is taken just before the run, so the later comparison sees only this run's terrain
    // queries. The clock stays still as well, which shows that the drop to 15 needs no time to
    // pass.
    const int32_t queries = twTerrain::g_World.Queries;
    RunAs(m_Her, Taweli_Behaviour);
    EXPECT_FLOAT_EQ(Float("mf_RunFrequency"), 15.0f);
    EXPECT_GT(twTerrain::g_World.Queries, queries) << "she looked for the ladder";
}

TEST_F(CompanionBehaviour, TheHeroFarToHerSideMakesHerTurnNearerOnlyLook)
{
    MakeGrid();
    std::vector<int32_t> actions;
    for (float degrees : {76.0f, -76.0f, 74.0f})
    {
        // A new kit starts her on action 1 in each pass, so a turn left from the last angle cannot
        // pass for this one's.
        Animate(m_Her, {1, 2, 102, 103, 107, 108});
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {0, 1, 0});
        const float a = degrees * 3.14159265f / 180.0f;
        // She faces +y and he is put 5 away, with positive angles on her left. For 76 degrees he
        // is near (-2.35, 6.71), for -76 near (7.35, 6.71).
        Place(m_Hero, 2.5f - 5.0f * std::sin(a), 5.5f + 5.0f * std::cos(a));
        Int("mi_PathIndex") = -1;
        RunAs(m_Her, Taweli_Behaviour);
        actions.push_back(AI_ACTGetCurrentAction(m_Her));
        // The head looks at him either way.
        const MATH_tdst_Vector look = Vec("mv_LookAt");
        EXPECT_NEAR(look.x, -std::sin(a), 1e-4f) << degrees;
        EXPECT_NEAR(look.y, std::cos(a), 1e-4f) << degrees;
    }
    // Which number belongs to which side is left open; the check further down only asks that the
    // two sides differ. The limit for turning lies between 74 and 76 degrees.
    EXPECT_TRUE(actions[0] == 102 || actions[0] == 103) << actions[0];
    EXPECT_TRUE(actions[1] == 102 || actions[1] == 103) << actions[1];
    EXPECT_NE(actions[0], actions[1]) << "one turn action a side";
    EXPECT_EQ(actions[2], 1) << "74 degrees: a look only";
}

TEST_F(CompanionBehaviour, RunningOffTheGroundStartsHerFallAndGroundUnderHerKeepsHerRunning)
{
    MakeGrid();
    for (const bool ground : {true, false})
    {
        Animate(m_Her, {1, 2, 5, 20});
        Place(m_Her, 2.5f, 5.5f);
        Face(m_Her, {1, 0, 0});
        AI_ACTSetAction(m_Her, 5);
        // Her track is set before each pass, so that staying on the routine or leaving it is the
        // result of this one run.
        fix::ScriptBench::SetTrack(m_Her, 2, Companion_C_Key_Taweli_Behaviour);
        // With no ray function the terrain double reports no ground, which is the falling case.
        // The other pass puts a floor at height 0 under her.
        twTerrain::g_World.Ray = nullptr;
        if (ground)
            twTerrain::g_World.Ray = [](const MATH_tdst_Vector& from, const MATH_tdst_Vector& ray)
            { return twTerrain::FloorRay(from, ray, 0.0f); };
        RunAs(m_Her, Taweli_Behaviour);
        if (ground)
            EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Behaviour));
        else
        {
            EXPECT_EQ(Track(m_Her, 2), AI_pst_FunctionOfKey(Companion_C_Key_Taweli_Airborne));
            EXPECT_EQ(AI_ACTGetCurrentAction(m_Her), 20);
        }
    }
    twTerrain::g_World.Ray = nullptr;
}
} // namespace
