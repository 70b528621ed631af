// Small queries that live with the hero and the Global object but serve the
// camera: whether the hero lets the camera enter its look mode or take a
// close-up of him, and the count of scripted paths being played.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "CameraProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRguard.h"

#include <algorithm>

namespace
{
constexpr int32_t NoLookActions[] = {382, 383};
constexpr int32_t NoLookClasses[] = {4, 5, 18, 19, 21};
constexpr int32_t NoLookStates[] = {1033, 1074, 1101};
// The close-up is taken only in these behaviour classes, with the sword in
// hand, and not while one of these actions plays or comes next.
constexpr int32_t ShotClasses[] = {3, 10};
constexpr int32_t NoShotAction = 243;
constexpr int32_t NoShotNextActions[] = {437, 438};

template <size_t N> bool Among(const int32_t (&values)[N], int32_t value)
{
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}
} // namespace

void fn_bHeroAllowsLook(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    char* v = g.Vars();
    auto var = [v](std::string_view name) { return *SCR_pVar<int32_t>(v, Hero_Var(name)); };
    const int32_t action = AI_ACTGetCurrentAction(g.pst_Object);
    if (!var("mi_PlayerControl") || Among(NoLookActions, action) || action == var("mi_DrinkStartAction") ||
        action == var("mi_DrinkLoopAction") || action == var("mi_DrinkEndAction") ||
        Among(NoLookClasses, var("mi_BehaviourClass")) || Among(NoLookStates, var("mi_State")))
        return;
    *out = 1;
}

void fn_bHeroAllowsShot(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(hero);
    if (!g)
        return;
    char* v = g.Vars();
    auto var = [v](std::string_view name) { return *SCR_pVar<int32_t>(v, Hero_Var(name)); };
    if (!Among(ShotClasses, var("mi_BehaviourClass")) || !var("mi_SwordInHand") ||
        AI_ACTGetCurrentAction(g.pst_Object) == NoShotAction ||
        Among(NoShotNextActions, AI_ACTGetNextAction(g.pst_Object)))
        return;
    *out = 1;
}

void fn_RaisePathCount(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard g(global);
    if (g)
        *SCR_pVar<int32_t>(g.Vars(), SCR_Var(Global_Vars, "mi_ScriptedPathCount")) += 1;
}

void fn_LowerPathCount(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard g(global);
    if (!g)
        return;
    int32_t& count = *SCR_pVar<int32_t>(g.Vars(), SCR_Var(Global_Vars, "mi_ScriptedPathCount"));
    if (count > 0)
        count--;
}
