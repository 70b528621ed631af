// The registry's queries: distance, busy and idle enemies, the multiple
// attack contexts, the line of sight and the push of enemies near a point.
#include "AIcontext.h"
#include "AIload.h"
#include "ActorsBench.h"

#include <cmath>

namespace
{
constexpr float Deg = 3.14159265f / 180.0f;

class ActorQueries : public ActorsBench
{
protected:
    void SetUp() override
    {
        ActorsBench::SetUp();
        ActorsDoubles::Targets.push_back(m_Hero);
        Place(m_Hero, 0.0f, 0.0f);
        ActorsDoubles::WallObject = Actor();
    }
    OBJ_tdst_GameObject* Enemy(float x, float y, int32_t flags = 0)
    {
        OBJ_tdst_GameObject* e = At(x, y, 0.0f, Enemy_C_ModelSornMan, flags);
        fn_AddActor(m_Registry, e, 1);
        return e;
    }
    OBJ_tdst_GameObject* Multi(int32_t context, float dist = 10.0f, float angle = 3.2f)
    {
        OBJ_tdst_GameObject* out = Actor();
        const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f};
        fno_GetBestActorForMultiTarget(m_Registry, &out, 1, m_Hero, nullptr, &east, angle, dist, context);
        return out;
    }
};
} // namespace

TEST_F(ActorQueries, RangeFollowsTheAskedDistanceAndPrefersIdleEnemies)
{
    OBJ_tdst_GameObject* far = Enemy(12.0f, 0.0f);
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 1, m_Hero, 20.0f), far);
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 1, m_Hero, 11.0f), nullptr);
    // A busy enemy nearer never replaces an idle one; out-of-fight ones
    // (0x04, 0x40) are never answered.
    Enemy(3.0f, 0.0f, 0x02);
    Enemy(1.0f, 0.0f, 0x40);
    Enemy(0.0f, 1.0f, 0x04);
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 1, m_Hero, 20.0f), far);
    OBJ_tdst_GameObject* idle = Enemy(5.0f, 0.0f);
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 1, m_Hero, 20.0f), idle);
}

TEST_F(ActorQueries, AWallHidesAnEnemyFromEverySightedQuery)
{
    OBJ_tdst_GameObject* behind = Enemy(6.0f, 0.0f);
    ActorsDoubles::Wall = true;
    ActorsDoubles::WallX = 3.0f;
    ActorsDoubles::WallY0 = -1.0f;
    ActorsDoubles::WallY1 = 1.0f;
    const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 1, m_Hero, 20.0f), nullptr);
    EXPECT_EQ(fn_GetBestActorInCone(m_Registry, 1, m_Hero, &east, 1.0f, 20.0f), nullptr);
    EXPECT_EQ(Multi(1), nullptr);
    // The nearest needs no sight.
    EXPECT_EQ(fn_GetNearestActor(m_Registry, 1, m_Hero), behind);
    OBJ_tdst_GameObject* beside = Enemy(6.0f, 3.0f);
    EXPECT_EQ(fn_GetBestActorInCone(m_Registry, 1, m_Hero, &east, 1.0f, 20.0f), beside);
}

TEST_F(ActorQueries, ContextThreeFavoursABusyEnemyNearTheLimitInEitherOrder)
{
    // At 45 degrees, 9.9 of 10 away, the busy enemy's angle drops by about
    // 29 degrees and beats the idle one at 20 degrees close by.
    for (bool busyFirst : {true, false})
    {
        while (Active(1, 0))
            fn_RemoveActor(m_Registry, Active(1, 0), 1);
        ActorsDoubles::Targets = {m_Hero};
        const float r = 9.9f;
        OBJ_tdst_GameObject* busy = nullptr;
        OBJ_tdst_GameObject* idle = nullptr;
        for (int32_t k = 0; k < 2; k++)
            if ((k == 0) == busyFirst)
                busy = Enemy(r * std::cos(45 * Deg), r * std::sin(45 * Deg), 0x02);
            else
                idle = Enemy(2.0f * std::cos(20 * Deg), 2.0f * std::sin(20 * Deg));
        EXPECT_EQ(Multi(3), busy) << busyFirst;
        // Context 1 never takes a busy enemy.
        EXPECT_EQ(Multi(1), idle) << busyFirst;
    }
}

TEST_F(ActorQueries, UnknownOrEmptyContextsAnswerNone)
{
    Enemy(2.0f, 0.0f);
    m_Bench->Log.clear();
    EXPECT_EQ(Multi(7), nullptr);
    EXPECT_TRUE(Logged("Actor Manager->fno_GetBestActorForMultiTarget() : Unknown MultiAttack Context"));
    EXPECT_EQ(Multi(0), nullptr);
    m_Bench->Log.clear();
    EXPECT_EQ(fn_GetBestActorInRange(m_Registry, 3, m_Hero, 20.0f), nullptr);
    EXPECT_TRUE(Logged("Cannot check for a NULL actor"));
}

TEST_F(ActorQueries, RepulseTakesOnlyEnemiesStrictlyInsideItsBounds)
{
    OBJ_tdst_GameObject* near = Enemy(0.5f, 0.0f);
    Enemy(0.5f, 0.0f);
    Place(Active(1, 1), 0.5f, 0.0f, 3.0f);
    Enemy(1.3f, 0.0f);
    OBJ_tdst_GameObject* box = At(0.0f, 0.5f, 0.0f, 0);
    fn_AddActor(m_Registry, box, 1);
    const MATH_tdst_Vector point{0.0f, 0.0f, 0.0f};
    m_Bench->Log.clear();
    fn_Repulse_At(m_Registry, nullptr, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    ASSERT_EQ(ActorsDoubles::Repulsed.size(), 1u);
    EXPECT_EQ(ActorsDoubles::Repulsed[0].first, near);
    EXPECT_TRUE(Logged("AI Error: {fn_Repulse_At} Unsupported Actor. "));
    ActorsDoubles::Repulsed.clear();
    fn_Repulse_At(m_Registry, near, &point, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    EXPECT_TRUE(ActorsDoubles::Repulsed.empty());
}

// Asked from a routine whose key cache this world's load already refreshed,
// the queries still read the enemies' fight state and pass over those out
// of the fight.
TEST_F(ActorQueries, OutOfFightEnemiesSkippedFromAnAlreadyRefreshedRoutine)
{
    OBJ_tdst_GameObject* far = Enemy(6.0f, 0.0f);
    Enemy(1.0f, 0.0f, 0x40);
    AI_tdst_Function routine = {};
    AI_gpst_CurrentFunction = &routine;
    AI_gul_WorldLoadCounter++;
    AI_b_ResolveAgain(&routine);
    const MATH_tdst_Vector east{1.0f, 0.0f, 0.0f};
    EXPECT_EQ(fno_GetNearestActor(m_Registry, 1, m_Hero, 20.0f), far);
    EXPECT_EQ(fn_GetBestActorInCone(m_Registry, 1, m_Hero, &east, 1.0f, 20.0f), far);
    AI_gpst_CurrentFunction = nullptr;
}
