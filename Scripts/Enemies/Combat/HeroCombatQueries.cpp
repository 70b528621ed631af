// The hero's combat situation as the enemies ask it: his combat category,
// the action category one boss reads, his hand, his sword stance and the
// proximity level the enemies raise.
#include "AIfunctions_act.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "Ptr32.h"
#include "SCRguard.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace
{
constexpr int32_t RopeClass = 9;
constexpr int32_t RopeCategory = 20;

struct StateCategory
{
    std::initializer_list<int32_t> states;
    int32_t category;
};

const StateCategory CombatCategories[] = {
    {{1101, 1126, 1136, 1808}, 50}, {{1103, 1107, 1120}, 70},       {{1106}, 0},
    {{1110, 1111, 1128, 1129}, 110}, {{1124, 1125}, 190},           {{1140}, 156},
    {{1143, 1144, 1145, 1603}, 211}, {{1803, 1804, 1805, 1807}, 220}, {{1806}, 230},
};
const StateCategory ActionCategories[] = {
    {{1103, 1107, 1120}, 70},        {{1110, 1111, 1112, 1131}, 110}, {{1124}, 190},
    {{1140}, 156},                   {{1803, 1804, 1805, 1807}, 220}, {{1806}, 230},
    {{1101, 1128, 1129, 1132, 1136, 1808}, 50},
};

// -1 when the state is in no row.
template <size_t N> int32_t CategoryOf(const StateCategory (&rows)[N], int32_t state)
{
    for (const StateCategory& row : rows)
        if (std::find(row.states.begin(), row.states.end(), state) != row.states.end())
            return row.category;
    return -1;
}

bool OneOf(int32_t value, std::initializer_list<int32_t> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The hero's variables by name, looked up when compiling: a lookup by name
// at run time compares strings down the hero's whole table, every call.
consteval const SCR_tdst_Var& HeroVar(std::string_view name)
{
    return SCR_Var(Hero_Vars, name);
}

template <class T> T& HeroAt(char* v, const SCR_tdst_Var& var)
{
    return *SCR_pVar<T>(v, var);
}
} // namespace

int32_t fn_iGetCombatCategory(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return 0;
    if (HeroAt<int32_t>(g.Vars(), HeroVar("mi_BehaviourClass")) == RopeClass)
        return RopeCategory;
    return std::max(0, CategoryOf(CombatCategories, HeroAt<int32_t>(g.Vars(), HeroVar("mi_State"))));
}

int32_t fn_iGetHeroActionCategory(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return 0;
    const int32_t byState = CategoryOf(ActionCategories, HeroAt<int32_t>(g.Vars(), HeroVar("mi_State")));
    if (byState >= 0)
        return byState;
    const int32_t action = HeroAt<int32_t>(g.Vars(), HeroVar("mi_CurrentAction"));
    if (OneOf(action, {481, 482, 524}) || OneOf(AI_ACTGetSecondaryAction(g.pst_Object), {99, 100}))
        return 50;
    return action == 523 ? 131 : 0;
}

MATH_tdst_Vector fn_GetHandPosition(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    MATH_tdst_Vector at{};
    if (!g || !g.Vars())
        return at;
    if (OBJ_tdst_GameObject* hand =
            AI_ActorCodeToObject(HeroAt<Ptr32<OBJ_tdst_GameObject>>(g.Vars(), HeroVar("mo_HandBone"))))
        AI_OBJGetPos(hand, &at);
    return at;
}

int32_t fn_bIsHeroInSwordStance(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return 0;
    char* v = g.Vars();
    return OneOf(HeroAt<int32_t>(v, HeroVar("mi_BehaviourClass")), {3, 10}) &&
                   HeroAt<int32_t>(v, HeroVar("mi_SwordInHand")) && AI_ACTGetCurrentAction(g.pst_Object) != 243 &&
                   !OneOf(AI_ACTGetSecondaryAction(g.pst_Object), {437, 438})
               ? 1
               : 0;
}

void fn_RaiseProximityLevel(OBJ_tdst_GameObject* hero, float level)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars() || !HeroAt<int32_t>(g.Vars(), HeroVar("mi_ProximityTracking")))
        return;
    float& current = HeroAt<float>(g.Vars(), HeroVar("mf_ProximityLevel"));
    current = std::max(current, level);
}

float Combat_f_ProximityLevel(float distance2)
{
    return 1.0f - (std::clamp(distance2, 9.0f, 100.0f) - 9.0f) / 91.0f;
}

int32_t fn_bIsHeroAvailable(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return 0;
    char* v = g.Vars();
    return OneOf(HeroAt<int32_t>(v, HeroVar("mi_BehaviourClass")), {4, 21}) ||
                   HeroAt<int32_t>(v, HeroVar("mi_CurrentAction")) == 59 ||
                   HeroAt<int32_t>(v, HeroVar("mi_LifePoints")) < 1
               ? 0
               : 1;
}

int32_t fn_iGetHeroStillFrames(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    return g && g.Vars() ? HeroAt<int32_t>(g.Vars(), HeroVar("mi_StillFrames")) : 0;
}
