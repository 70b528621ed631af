// The hero's collision zones: zone 2's shape per posture mode, and zones 0,
// 1 and 4 blended between their standing places and others.
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
void SetBlendedCentres(OBJ_tdst_GameObject* hero, char* v, float blend)
{
    for (uint32_t k = 0; k < 3; k++)
    {
        MATH_tdst_Vector centre;
        AI_MATHVecLerp(&HERO_VEC(v, "mv_ZoneCentresA", k), &HERO_VEC(v, "mv_ZoneCentresB", k), blend, &centre);
        AI_COLSetZoneCenter(hero, Hero_ai_BlendZones[k], &centre);
    }
}
} // namespace

void SetupZde(OBJ_tdst_GameObject* hero, int32_t mode)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    // The centre and size tables hold six modes.
    if (mode < 0 || mode >= Hero_C_ZdeModes)
    {
        EmptyRoutine("invalid mode index.");
        return;
    }
    char* v = guard.Vars();
    HERO_INT(v, "mi_ZoneMode") = mode;
    AI_COLSetZoneCenter(hero, 2, &HERO_VEC(v, "mv_ZdeCentres", static_cast<uint32_t>(mode)));
    AI_COLSetZoneSize(hero, 2, &HERO_VEC(v, "mv_ZdeSizes", static_cast<uint32_t>(mode)));
}

void fn_SetDefaultZoneCentres(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    for (uint32_t k : {0u, 2u, 1u})
    {
        MATH_tdst_Vector centre = Hero_ast_DefaultZoneCentres[k];
        AI_COLSetZoneCenter(hero, Hero_ai_BlendZones[k], &centre);
    }
}

// The hurt and hold states' names: back to the standing places at once, or
// moved by an offset from them over a time.
void fn_ResetCollisionZoneCenters(OBJ_tdst_GameObject* hero)
{
    fn_SetDefaultZoneCentres(hero);
}

void fn_ShiftCollisionZones(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset, float time)
{
    fn_StartZoneBlend(hero, offset, time);
}

// The zones' start places are kept in the first centre table, their targets
// in the second; the set-up fills both with the standing places.
void fn_StartZoneBlend(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, float f_Time)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    HERO_FLOAT(v, "mf_ZoneBlend") = 0.0f;
    HERO_FLOAT(v, "mt_ZoneBlendStart") = AI_TIMEGetTime();
    MATH_tdst_Vector position;
    AI_OBJGetPos(hero, &position);
    for (uint32_t k = 0; k < 3; k++)
    {
        MATH_tdst_Vector world;
        AI_COLGetZoneWorldCenter(hero, Hero_ai_BlendZones[k], &world);
        // A point of the world: taken relative to the hero before turning.
        const MATH_tdst_Vector offset = AI_VecOps::Sub(world, position);
        AI_MATHVecWorldToLocal(hero, &offset, &HERO_VEC(v, "mv_ZoneCentresA", k));
        HERO_VEC(v, "mv_ZoneCentresB", k) = AI_VecOps::Add(*point, Hero_ast_DefaultZoneCentres[k]);
    }
    HERO_FLOAT(v, "mf_ZoneBlendTime") = f_Time;
}

void fn_UpdateZoneBlend(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    float& blend = HERO_FLOAT(v, "mf_ZoneBlend");
    if (blend >= 1.0f)
        return;
    const float time = HERO_FLOAT(v, "mf_ZoneBlendTime");
    // A blend of no duration arrives at once.
    const float t = time > 0.0f ? (AI_TIMEGetTime() - HERO_FLOAT(v, "mt_ZoneBlendStart")) / time : 1.0f;
    blend = AI_MATHClamp(t, 0.0f, 1.0f);
    SetBlendedCentres(hero, v, blend);
}

void fn_ApplyZoneBlend(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    SetBlendedCentres(hero, v, HERO_FLOAT(v, "mf_ZoneBlend"));
}

void fn_SnapFootZDE(OBJ_tdst_GameObject* hero, int32_t foot)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    OBJ_tdst_GameObject* father = HERO_OBJ(guard.Vars(), "mo_FootObjects", foot == 1 ? 0u : 1u);
    // The zone object is the hero's sixth item.
    Hero_Attach(SCR_pst_ObjectOfKey(Hero_C_Item5Object), father, {0.3f, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
}
