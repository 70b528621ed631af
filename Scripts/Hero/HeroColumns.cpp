// Leaving a column or pillar, keeping the grip on half-unit steps of the
// held object, and the camera's anchor while the hero holds on to
// something.
#include "AIcompiled.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AItime.h"
#include "HeroClimb.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr uint32_t GripSound = 0xf00300d7;
constexpr int32_t NoSound = -2;

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_CameraManager}};
uint32_t g_ul_Stamp = 0;
} // namespace

void fn_SetCameraAnchor(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* anchor)
{
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    // The manager re-blends only when the flag changes.
    fn_SetCameraAnchorFlag(g_Refs[0].pst_Object, AI_MATHVecIsZero(anchor) ? 0 : 1);
    HERO_VEC(v, "mv_CameraAnchor") = *anchor;
}

// The hold states' name for the anchor.
void fn_SetCameraOffset(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* offset)
{
    fn_SetCameraAnchor(hero, offset);
}

void fn_SnapHeightToGrabbedObject(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    OBJ_tdst_GameObject* grabbed = v ? HERO_OBJ(v, "mo_GrabbedObject").Get() : nullptr;
    if (!grabbed)
        return;
    MATH_tdst_Vector at, origin, local, world;
    AI_OBJGetPos(hero, &at);
    AI_OBJGetPos(grabbed, &origin);
    const MATH_tdst_Vector d = Sub(at, origin);
    AI_MATHVecWorldToLocal(grabbed, &d, &local);
    local.z = AI_MATHRoundTo(local.z, 0.5f);
    AI_MATHVecLocalToWorld(grabbed, &local, &world);
    const MATH_tdst_Vector snapped = Add(origin, world);
    AI_OBJSetPos(hero, &snapped);
}

void fn_ReleaseFromColumn(OBJ_tdst_GameObject* hero, int32_t i_Action)
{
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return;
    int32_t& slide = HERO_INT(v, "mi_SlideSound");
    if (slide != NoSound)
        SOUND_StopPlay(slide, 0.0f);
    slide = NoSound;
    AI_SNDPlay(hero, static_cast<SoundGroup>(2), static_cast<SoundEventEditorId>(GripSound));
    Hero_Detach(hero);
    AI_COLChangeZoneFlags(hero, 0x80, 0x0a);
    AI_COLActivateZones(hero, 0x13, 0);
    HERO_OBJ(v, "mo_RopeObject") = nullptr;
    // A new catch waits for the lock-out after this release.
    HERO_FLOAT(v, "mt_LastRelease") = AI_TIMEGetTime();
    MATH_tdst_Vector sight;
    AI_OBJGetSight(hero, &sight);
    sight = Hero_st_Flat(sight);
    AI_OBJSetSightAndUp(hero, &sight, &Up);
    fn_SetCameraAnchor(hero, &Zero);
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrails(hero, -1, 0);
    fn_StartZoneBlend(hero, &Zero, 0.2f);
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
    if (i_Action != -2)
    {
        fn_SnapSword(hero, 0, 3);
        fn_TransitionToFall(hero, i_Action, 0, 0, -2, 0, 0, 0);
        return;
    }
    // The standard drop belongs to the hold the hero is in.
    const int32_t state = HERO_INT(v, "mi_State");
    if (state == 1091)
        fn_TransitionToFall(hero, 59, 0, 0, 237, 16, 4, 0);
    else if (state == 1093)
        fn_TransitionToFall(hero, 59, 0, 0, 312, 16, 8, 0);
    else
        EmptyRoutine("fn_ReleaseFromColumn: no standard drop in state %d", state);
}
