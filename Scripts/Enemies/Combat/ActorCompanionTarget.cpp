// The enemy the companion should deal with: the living, visible enemy
// within reach that stands most nearly on the far side of her from the
// hero; the companion herself when the current choice is to be kept.
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "ActorPrivate.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "CompanionVars.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.2831853f;
constexpr float ConeReach = 3.0f;
constexpr float FarReach2 = 1600.0f;
constexpr int32_t SoleFightArea = 7;
constexpr int32_t EnemyType = 1;

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

// The angle between two vectors (0 when either is zero).
float Between(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float na = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float nb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (na <= 0.0f || nb <= 0.0f)
        return 0.0f;
    float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (na * nb);
    c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
    return std::acos(c);
}

// The keys are looked up on each call: a cache refreshed under the caller's
// routine would stay empty once the caller's own cache took the refresh.
int32_t AreaNumber()
{
    SCR_tdst_ProcGuard g(SCR_pst_ObjectOfKey(GameFlow_C_GameStateKey));
    return g && g.Vars() ? *SCR_pVar<int32_t>(g.Vars(), SCR_Var(GameState_Vars, "mi_AreaNumber")) : 0;
}

OBJ_tdst_GameObject* CurrentTarget(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard g(companion);
    return g && g.Vars() ? AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(
                               g.Vars(), SCR_Var(Companion_Vars, "mo_CombatTarget")))
                         : nullptr;
}
} // namespace

OBJ_tdst_GameObject* fn_GetCompanionTarget(OBJ_tdst_GameObject* registry)
{
    OBJ_tdst_GameObject* manager = SCR_pst_ObjectOfKey(Combat_C_ManagerKey);
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    char* m = SCR_pc_Vars(AI_ActorCodeToInstance(manager));
    if (!hero || !companion || !m || CMB_INT(m, "mi_EngagedCount") == 0)
        return nullptr;
    if (AreaNumber() == SoleFightArea && CMB_INT(m, "mi_EngagedCount") == 1)
        return companion;
    if (fn_bIsHeroPowerActive(manager))
        return companion;
    bool seen = false;
    MATH_tdst_Vector sight{};
    AI_OBJGetSight(companion, &sight);
    if (OBJ_tdst_GameObject* n = fn_GetBestActorInCone(registry, EnemyType, companion, &sight, TwoPi, ConeReach))
    {
        if (fn_iGetEnemyLifePoints(manager, n) > 0)
            return n;
        seen = true;
    }
    SCR_tdst_ProcGuard g(registry);
    char* v = g.Vars();
    if (!v)
        return seen ? companion : nullptr;
    const MATH_tdst_Vector k = Pos(companion), h = Pos(hero);
    const MATH_tdst_Vector toHero{h.x - k.x, h.y - k.y, h.z - k.z};
    OBJ_tdst_GameObject* current = CurrentTarget(companion);
    AI_tdst_Model* sornBird = Combat_pst_Model(Enemy_C_ModelSornBird);
    OBJ_tdst_GameObject* best = nullptr;
    float bestAngle = 0.0f;
    for (int32_t i = 0; i < Actor_i_Listed(v, EnemyType); i++)
    {
        OBJ_tdst_GameObject* e = AI_ActorCodeToObject(Actor_pst_Active(v, EnemyType, i));
        if (!e || e == companion)
            continue;
        const MATH_tdst_Vector p = Pos(e);
        const MATH_tdst_Vector toEnemy{p.x - k.x, p.y - k.y, p.z - k.z};
        if (toEnemy.x * toEnemy.x + toEnemy.y * toEnemy.y + toEnemy.z * toEnemy.z >= FarReach2)
            continue;
        const float angle = Between(toEnemy, toHero);
        if (angle <= bestAngle || !Actor_b_Visible(companion, e))
            continue;
        seen = true;
        if (fn_iGetEnemyLifePoints(manager, e) > 0 && (e != current || (sornBird && AI_AIHasModel(e, sornBird))))
        {
            best = e;
            bestAngle = angle;
        }
    }
    return best ? best : seen ? companion : nullptr;
}

OBJ_tdst_GameObject* fno_ChooseCompanionTarget(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject* companion)
{
    // Her own object means "keep the current choice": she is handed the
    // target she has, never herself.
    OBJ_tdst_GameObject* choice = fn_GetCompanionTarget(registry);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(companion);
    return choice && choice == self ? CurrentTarget(self) : choice;
}
