// Procedures of neighbouring models that the hero's routines call: the
// combat manager's music end, the sway of a hang object he grabs and lets
// go, the action of an actor's hit reaction, and the visibility flag the
// camera sets on the hero.
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIhook.h"
#include "AImain.h"
#include "CombatVars.h"
#include "EnemyModels.h"
#include "HeroEdges.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

namespace
{
constexpr int32_t EndMusicKind = 5;
enum : int32_t
{
    HitFromBehindStrong = 121,
    HitFromBehindWeak = 125,
    HitFacing = 25,
    HitOther = 120,
};

int32_t& CombatInt(char* v, std::string_view name)
{
    return *SCR_pVar<int32_t>(v, Combat_Var(name));
}
} // namespace

void fn_RequestCombatMusicEnd(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (char* v = g.Vars())
        CombatInt(v, "mi_StopRequested") = 1;
}

void fn_bStopCombatMusic(OBJ_tdst_GameObject* manager, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard g(manager);
    char* v = g.Vars();
    if (!v || !CombatInt(v, "mi_BattleMusic") || !CombatInt(v, "mi_StopRequested"))
        return;
    AI_SNDMusicPlayKind(EndMusicKind);
    CombatInt(v, "mi_BattleMusic") = 0;
    *SCR_pVar<float>(v, Combat_Var("mt_BattleStart")) = 0.0f;
    CombatInt(v, "mi_StopRequested") = 0;
    CombatInt(v, "mi_HeroDied") = 0;
    CombatInt(v, "mi_FightOver") = 0;
    CombatInt(v, "mi_BattleFlag") = 0;
    *out = 1;
}

// The hero's own visibility, as the camera hides and shows him: enemies
// raise his proximity level only while it is set.
void fn_SetHeroVisibleFlag(OBJ_tdst_GameObject* hero, int32_t visible)
{
    AI_ReportBuiltin("fn_SetHeroVisibleFlag", hero, {double(visible)});
    SCR_tdst_ProcGuard guard(hero);
    if (guard)
        HERO_INT(guard.Vars(), "mi_ProximityTracking") = visible;
}

void fn_StartHangObjectSway(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* object)
{
    fn_StartPoleSwing(AI_ActorCodeToObject(object));
}

void fn_ReleaseHangObject(OBJ_tdst_GameObject* object)
{
    OBJ_tdst_GameObject* pole = AI_ActorCodeToObject(object);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
    if (pole && model && AI_AIHasModel(pole, model))
        fn_StartPoleSwing(pole);
}

void fn_SwayHangObjectToward(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* toward)
{
    OBJ_tdst_GameObject* target = AI_ActorCodeToObject(toward);
    if (!target)
        return;
    MATH_tdst_Vector point;
    AI_OBJGetPos(target, &point);
    fn_LeanHangObject(AI_ActorCodeToObject(object), &point);
}

int32_t fn_iGetHitReactionAction(OBJ_tdst_GameObject* actor, int32_t mode, float strength,
                                 const MATH_tdst_Vector* hitDirection, const MATH_tdst_Vector* facing)
{
    int32_t id = 0;
    if (mode == 1)
        id = strength > 0.0f ? HitFromBehindStrong : HitFromBehindWeak;
    else
    {
        const float dot =
            hitDirection->x * facing->x + hitDirection->y * facing->y + hitDirection->z * facing->z;
        id = dot < 0.0f ? HitFacing : HitOther;
    }
    int32_t action = id;
    fn_iGetRegisteredAction(actor, &action, id);
    return action;
}

// An appearance set dresses the hero as an equipment set does, removing no
// kind first.
void fn_ApplyAppearanceSet(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* set)
{
    fn_ApplyEquipmentSet(hero, set, 0);
}
