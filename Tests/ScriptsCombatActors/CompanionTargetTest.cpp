// The companion's choice of enemy: the living, visible enemy within reach
// most nearly on her far side from the hero; herself to keep her choice.
#include "ActorsBench.h"
#include "CompanionVars.h"
#include "AIcontext.h"
#include "AIload.h"
#include "GameFlowManagers.h"

#include <functional>

namespace
{
class CompanionTarget : public ActorsBench
{
protected:
    void SetUp() override
    {
        ActorsBench::SetUp();
        // The hero west of the companion, who stands at the origin.
        Place(m_Hero, -5.0f, 0.0f);
        m_Companion = At(0.0f, 0.0f, 0.0f, Enemy_C_ModelCompanion);
        AI_AISetMainActor(m_Companion, 1);
        m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
        Int("mi_EngagedCount") = 2;
        ActorsDoubles::WallObject = Actor();
    }
    OBJ_tdst_GameObject* Enemy(float x, float y, int32_t life = 3, uint32_t model = Enemy_C_ModelSornMan)
    {
        OBJ_tdst_GameObject* e = At(x, y, 0.0f, model);
        ActorsDoubles::Life[e] = life;
        *SCR_pVar<float>(fix::ScriptBench::Vars(e), StubVars[0]) = static_cast<float>(life);
        fn_AddActor(m_Registry, e, 1);
        return e;
    }
    void Current(OBJ_tdst_GameObject* e)
    {
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(m_Companion),
                                              SCR_Var(Companion_Vars, "mo_CombatTarget")) = e;
    }
    OBJ_tdst_GameObject* Choice() { return fn_GetCompanionTarget(m_Registry); }
    OBJ_tdst_GameObject* m_Companion = nullptr;
    OBJ_tdst_GameObject* m_State = nullptr;
};
} // namespace

TEST_F(CompanionTarget, FarSideEnemyWinsUnlessAlreadyHers)
{
    OBJ_tdst_GameObject* beyond = Enemy(6.0f, 0.5f);
    OBJ_tdst_GameObject* aside = Enemy(0.5f, 6.0f);
    OBJ_tdst_GameObject* hither = Enemy(-4.0f, 1.0f); // on the hero's side
    EXPECT_EQ(Choice(), beyond);
    // Her current target is passed over for the next best...
    Current(beyond);
    EXPECT_EQ(Choice(), aside);
    // ...and the dead are seen but never chosen.
    ActorsDoubles::Life[aside] = 0;
    EXPECT_EQ(Choice(), hither);
    ActorsDoubles::Life[hither] = 0;
    EXPECT_EQ(Choice(), m_Companion);
    // Her own answer keeps her current target: she is never handed herself.
    EXPECT_EQ(fno_ChooseCompanionTarget(m_Registry, m_Companion), beyond);
    ActorsDoubles::Life[beyond] = 0;
    Current(nullptr);
    EXPECT_EQ(fno_ChooseCompanionTarget(m_Registry, m_Companion), nullptr);
    ActorsDoubles::Life[aside] = 3;
    EXPECT_EQ(fno_ChooseCompanionTarget(m_Registry, m_Companion), aside);
}

TEST_F(CompanionTarget, TheCurrentTargetStaysChoosableForTheBirdModel)
{
    OBJ_tdst_GameObject* bird = Enemy(6.0f, 0.0f, 2, Enemy_C_ModelSornBird);
    Current(bird);
    EXPECT_EQ(Choice(), bird);
}

TEST_F(CompanionTarget, AnEnemyAtHandComesFirst)
{
    OBJ_tdst_GameObject* far = Enemy(6.0f, 0.0f);
    OBJ_tdst_GameObject* near = Enemy(-2.0f, 1.0f); // on the hero's side, within 3
    EXPECT_EQ(Choice(), near);
    ActorsDoubles::Life[near] = 0;
    EXPECT_EQ(Choice(), far);
}

TEST_F(CompanionTarget, NoneOrKeepWhenTheFightSaysSo)
{
    OBJ_tdst_GameObject* e = Enemy(6.0f, 0.0f);
    struct Case
    {
        const char* what;
        std::function<void()> set;
        OBJ_tdst_GameObject* expected;
    };
    const Case cases[] = {
        {"nothing to fight", [this] { Int("mi_EngagedCount") = 0; }, nullptr},
        {"no companion", [] { AI_AIClearMainActor(1); }, nullptr},
        {"the hero's power", [this] { Int("mi_HeroPowerActive") = 1; }, m_Companion},
        {"the one-fight area",
         [this] {
             Int("mi_EngagedCount") = 1;
             *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_AreaNumber")) = 7;
         },
         m_Companion},
        {"beyond 40", [e] { Place(e, 41.0f, 0.0f); }, nullptr},
        {"behind a wall",
         [] {
             ActorsDoubles::Wall = true;
             ActorsDoubles::WallX = 3.0f;
             ActorsDoubles::WallY0 = -1.0f;
             ActorsDoubles::WallY1 = 1.0f;
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        Int("mi_EngagedCount") = 2;
        Int("mi_HeroPowerActive") = 0;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_AreaNumber")) = 0;
        AI_AISetMainActor(m_Companion, 1);
        ActorsDoubles::Wall = false;
        Place(e, 6.0f, 0.0f);
        EXPECT_EQ(Choice(), e) << c.what;
        c.set();
        EXPECT_EQ(Choice(), c.expected) << c.what;
    }
}

// In play she asks from her own routine, whose cache of level keys her own
// lookups have already refreshed for this world: the choice still finds the
// fight's manager and the area.
TEST_F(CompanionTarget, ChosenFromARoutineThatAlreadyRefreshedItsKeys)
{
    OBJ_tdst_GameObject* e = Enemy(6.0f, 0.0f);
    AI_tdst_Function routine = {};
    AI_gpst_CurrentFunction = &routine;
    AI_gul_WorldLoadCounter++;
    AI_b_ResolveAgain(&routine);
    EXPECT_EQ(fno_ChooseCompanionTarget(m_Registry, m_Companion), e);
    Int("mi_EngagedCount") = 1;
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_State), SCR_Var(GameState_Vars, "mi_AreaNumber")) = 7;
    EXPECT_EQ(Choice(), m_Companion) << "the one-fight area not read";
    AI_gpst_CurrentFunction = nullptr;
}
