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
// Class 9 overrides the state switch in fn_iGetCombatCategory: a hero in it reads 20 whatever
// mi_State holds.
constexpr int32_t RopeClass = 9;
constexpr int32_t RopeCategory = 20;

// The category of the hero's state, -1 when the state is in no row. A
// switch: the enemies ask this every frame, each of them.
int32_t CombatCategoryOf(int32_t state)
{
    switch (state)
    {
    case 1101:
    case 1126:
    case 1136:
    case 1808:
        return 50;
    case 1103:
    case 1107:
    case 1120:
        return 70;
    // This explicit 0 and the -1 of a state in no row read the same outside, since
    // fn_iGetCombatCategory raises negatives to 0.
    case 1106:
        return 0;
    case 1110:
    case 1111:
    case 1128:
    case 1129:
        return 110;
    case 1124:
    case 1125:
        return 190;
    case 1140:
        return 156;
    case 1143:
    case 1144:
    case 1145:
    case 1603:
        return 211;
    case 1803:
    case 1804:
    case 1805:
    case 1807:
        return 220;
    case 1806:
        return 230;
    default:
        return -1;
    }
}

// The rows differ from CombatCategoryOf: 1128 and 1129 give 50 here but 110 there, and 1112 and
// 1131 have a row only here. On -1 the caller goes on to the actions.
int32_t ActionCategoryOf(int32_t state)
{
    switch (state)
    {
    case 1103:
    case 1107:
    case 1120:
        return 70;
    case 1110:
    case 1111:
    case 1112:
    case 1131:
        return 110;
    case 1124:
        return 190;
    case 1140:
        return 156;
    case 1803:
    case 1804:
    case 1805:
    case 1807:
        return 220;
    case 1806:
        return 230;
    case 1101:
    case 1128:
    case 1129:
    case 1132:
    case 1136:
    case 1808:
        return 50;
    default:
        return -1;
    }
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

// Returns a reference into the variable block, through which fn_RaiseProximityLevel writes. T must
// match the variable's stored type.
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
    return std::max(0, CombatCategoryOf(HeroAt<int32_t>(g.Vars(), HeroVar("mi_State"))));
}

// The state wins over the actions: state 1124 gives 190 even while mi_CurrentAction is 523, which
// alone would give 131. Only a state in no row lets the actions decide.
int32_t fn_iGetHeroActionCategory(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars())
        return 0;
    const int32_t byState = ActionCategoryOf(HeroAt<int32_t>(g.Vars(), HeroVar("mi_State")));
    if (byState >= 0)
        return byState;
    const int32_t action = HeroAt<int32_t>(g.Vars(), HeroVar("mi_CurrentAction"));
    if (OneOf(action, {481, 482, 524}) || OneOf(AI_ACTGetSecondaryAction(g.pst_Object), {99, 100}))
        return 50;
    return action == 523 ? 131 : 0;
}

// Gives the zero vector when the hero or his hand object is missing, which a caller cannot tell
// from a hand at the world origin.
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

// A sword in hand is not enough: the class must be 3 or 10, and action 243 or secondary action 437
// or 438 rules the stance out.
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

// Keeps the highest level offered, so the order in which enemies call does not matter: 0.4, 0.8,
// then 0.6 leaves 0.8, if the level started lower.
void fn_RaiseProximityLevel(OBJ_tdst_GameObject* hero, float level)
{
    SCR_tdst_ProcGuard g(hero);
    if (!g || !g.Vars() || !HeroAt<int32_t>(g.Vars(), HeroVar("mi_ProximityTracking")))
        return;
    float& current = HeroAt<float>(g.Vars(), HeroVar("mf_ProximityLevel"));
    current = std::max(current, level);
}

// Takes the squared distance. The level is 1 up to distance 3, 0 from distance 10, and linear in
// the square between: distance 5 gives 1 - 16/91, about 0.82.
float Combat_f_ProximityLevel(float distance2)
{
    return 1.0f - (std::clamp(distance2, 9.0f, 100.0f) - 9.0f) / 91.0f;
}

// One failed test is enough to answer 0, as is a missing hero. With 1 life point he still passes,
// with 0 he does not.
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
