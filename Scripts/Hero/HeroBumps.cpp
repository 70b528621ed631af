// When the footing goes near an edge: the hero bumps against the wall below
// it (and may fall), skids on slippery material, falls when nothing holds
// him up, or is pushed off an edge he stands against.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t BumpAction = static_cast<int32_t>(0x8000018f);
constexpr uint32_t SoundBump = 0xf00f0011;
constexpr int32_t SoundGroupEffects = 2;
constexpr int32_t AirClass = 4;
constexpr int32_t KnockedFlag = 0x40000000;

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;

// 74 when a blow is about to throw the hero (outside the bump actions), else 73.
int32_t BumpTransition(OBJ_tdst_GameObject* hero)
{
    const int32_t current = AI_ACTGetCurrentAction(hero);
    return current != 391 && current != 394 && AI_ACTTestNextItemFlags(hero, 0x1000) ? 74 : 73;
}

void FaceAway(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& d)
{
    const MATH_tdst_Vector back = Scaled(d, -1.0f);
    AI_OBJSetUpAndSight(hero, &back, &Up);
}

void Stop(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector still = Zero;
    AI_DYNSetSpeed(hero, &still);
}

// The grabbable edge nearest the hero within half a metre, and whether he
// bumps against it: a wall-backed edge always, another only when no wall
// report lies along it.
bool FindBumpEdge(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* d)
{
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    if (AI_COLLineEvtFindInSphereWorld(hero, 0, &pos, 0.5f) <= 0)
        return false;
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, Edge_C_Grabbable);
    if (i < 0)
        return false;
    AI_COLLineEvtGetDirection(hero, 0, i, d);
    if (AI_COLLineEvtGetFlags(hero, 0, i) & Edge_C_WallBacked)
        return true;
    MATH_tdst_Vector normal;
    return !AI_COLGetReportNormalAlong(hero, 0x80, d, 0.5f, &normal);
}

int32_t Bump(OBJ_tdst_GameObject* hero, int32_t* out, bool fall)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    char* v = guard.Vars();
    MATH_tdst_Vector d;
    if (!FindBumpEdge(hero, &d))
        return 0;
    HERO_VEC(v, "mv_MoveDirection") = Zero;
    const int32_t transition = BumpTransition(hero);
    if (fall)
    {
        fn_TransitionToFall(hero, BumpAction, 0, 0, transition, 16, 4, 1);
        HERO_INT(v, "mi_NoDeathSound") = 0;
    }
    else
    {
        AI_ACTSetActionEx(hero, BumpAction, static_cast<uint16_t>(transition), 16, 4);
        AI_DYNChangeFlags(hero, 0, KnockedFlag);
    }
    AI_SNDPlay(hero, SoundGroupEffects, SoundBump);
    Stop(hero);
    FaceAway(hero, d);
    HERO_FLOAT(v, "mt_LastBump") = AI_TIMEGetTime();
    return *out = 1;
}

// Lets go of what holds the hero and pushes him up to 0.2 horizontally
// away from the ground contact (along the sight right above it), weapons
// and trails off, ready to fall.
void PushOff(OBJ_tdst_GameObject* hero, char* v, const MATH_tdst_Vector& pos)
{
    Hero_Detach(hero);
    AI_OBJSetUp(hero, &Up);
    MATH_tdst_Vector away = Edge_st_Sight(hero);
    if (AI_COLHasReport(hero, 0x40))
    {
        MATH_tdst_Vector contact;
        AI_COLGetReportPoint(hero, 0x40, &contact);
        const MATH_tdst_Vector off = Sub(pos, contact);
        if (std::fabs(off.x) > 0.01f || std::fabs(off.y) > 0.01f)
            away = off;
    }
    away = Hero_st_Flat(away);
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    speed = Add(speed, Scaled(away, 0.2f));
    if (Length(speed) > 5.0f)
        speed = Scaled(Unit(speed), 5.0f);
    speed.z = std::fmin(speed.z, 1.0f);
    AI_DYNSetSpeed(hero, &speed);
    if (HERO_INT(v, "mi_MoveMode") == 2 || AI_ACTTestNextItemFlags(hero, 0x1000))
    {
        speed = Scaled(speed, 0.7f);
        AI_DYNSetSpeed(hero, &speed);
        AI_DYNChangeFlags(hero, 0, KnockedFlag);
        MATH_tdst_Vector friction = {3, 3, 0};
        AI_DYNSetFrictionVector(hero, &friction);
    }
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
    fn_SetReferenceBlendMode(hero, 0, 10.0f, 0.0f);
    HERO_VEC(v, "mv_MoveDirection") = Zero;
}
} // namespace

int32_t fn_bBumpIntoEdgeWall(OBJ_tdst_GameObject* hero, int32_t* out)
{
    return Bump(hero, out, false);
}

int32_t fn_bBumpAndFall(OBJ_tdst_GameObject* hero, int32_t* out)
{
    return Bump(hero, out, true);
}

int32_t fn_bSkidOnMaterial(OBJ_tdst_GameObject* hero, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    if (!Hero_b_ReportOnMaterial(hero, 0x40, 0x80000))
        return 0;
    char* v = guard.Vars();
    const MATH_tdst_Vector back = Scaled(Edge_st_Sight(hero), -1.0f);
    MATH_tdst_Vector axis = Up, d;
    AI_MATHVecRotateAxis(&back, &axis, AI_MATHRandomFloat(-0.785398f, 0.785398f), &d);
    MATH_tdst_Vector normal;
    if (AI_COLGetReportNormalAlong(hero, 0x80, &d, 0.5f, &normal))
        return 0;
    HERO_VEC(v, "mv_MoveDirection") = Zero;
    fn_TransitionToFall(hero, BumpAction, 0, 0, BumpTransition(hero), 16, 4, 1);
    AI_SNDPlay(hero, SoundGroupEffects, SoundBump);
    Stop(hero);
    FaceAway(hero, d);
    HERO_FLOAT(v, "mt_LastBump") = AI_TIMEGetTime();
    return *out = 1;
}

// The dead body at a line event by the feet slides off it, unless the edge
// is walled and a wall report lies along it.
int32_t fn_bDeadSlideOffEdge(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    char* v = guard.Vars();
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    if (AI_COLLineEvtFindInSphereWorld(hero, 0, &pos, 0.5f) <= 0)
        return 0;
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, 0);
    if (i < 0)
        return 0;
    MATH_tdst_Vector d, normal;
    AI_COLLineEvtGetDirection(hero, 0, i, &d);
    if ((AI_COLLineEvtGetFlags(hero, 0, i) & Edge_C_WallBacked) && AI_COLGetReportNormalAlong(hero, 0x80, &d, 0.5f, &normal))
        return 0;
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
    AI_ACTSetActionEx(hero, BumpAction, static_cast<uint16_t>(BumpTransition(hero)), 16, 4);
    AI_SNDPlay(hero, SoundGroupEffects, SoundBump);
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    Stop(hero);
    FaceAway(hero, d);
    HERO_FLOAT(v, "mt_SlideOff") = AI_TIMEGetTime();
    return 1;
}

// Off ground that cannot be stood on (extended flag 8): pushed off into a
// fall; forced, the fall over it skips the landing search.
int32_t fn_bSlideOffUnstandable(OBJ_tdst_GameObject* hero, int32_t forced)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    char* v = guard.Vars();
    OBJ_tdst_GameObject* ground = AI_COLHasReport(hero, 0x40) ? AI_COLGetReportObject(hero, 0x40) : nullptr;
    if (!ground || !AI_OBJTestExtFlagsA(ground, 8))
        return 0;
    PushOff(hero, v, Edge_st_Position(hero));
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
    if (HERO_INT(v, "mi_BehaviourClass") != AirClass)
    {
        const int32_t action = AI_ACTGetCurrentAction(hero) == 396 ? 254 : forced ? 70 : 69;
        fn_TransitionToFall(hero, action, 0, 0, -2, 0, 0, forced ? 0 : 1);
    }
    return 1;
}

int32_t fn_bFallWhenUnsupported(OBJ_tdst_GameObject* hero, int32_t* out, int32_t b_NoLanding)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return 0;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    char* v = guard.Vars();
    const MATH_tdst_Vector pos = Edge_st_Position(hero);
    OBJ_tdst_GameObject* support = nullptr;
    OBJ_tdst_GameObject* ground = AI_COLHasReport(hero, 0x40) ? AI_COLGetReportObject(hero, 0x40) : nullptr;
    if (ground && AI_OBJTestExtFlagsA(ground, 8))
        support = ground;
    else
    {
        const MATH_tdst_Vector sight = Edge_st_Sight(hero);
        MATH_tdst_Vector axis;
        AI_OBJGetHorizontal(hero, &axis);
        const MATH_tdst_Vector probes[4] = {Scaled(sight, 0.2f), Scaled(axis, 0.2f), Scaled(axis, -0.2f),
                                            Scaled(sight, -0.2f)};
        OBJ_tdst_GameObject* caster = g_Refs[0].pst_Object;
        for (const MATH_tdst_Vector& probe : probes)
        {
            MATH_tdst_Vector from = Add(pos, probe), ray = {0, 0, -2.0f};
            from.z += 0.5f;
            support = AI_COLRayCastVectorEx(caster, &from, &ray, AI_COLGetZoneFlags(hero), 0, 1, 0, 0, hero);
            if (!support)
                continue;
            MATH_tdst_Vector hit;
            AI_COLGetRayHitPoint(caster, &hit);
            if (pos.z - hit.z < 0.2f)
                return 0;
        }
    }
    PushOff(hero, v, pos);
    if (HERO_INT(v, "mi_BehaviourClass") != AirClass)
    {
        const int32_t action = AI_ACTGetCurrentAction(hero) == 396 ? -2 : (!b_NoLanding || !support) ? 69 : 70;
        fn_TransitionToFall(hero, action, 0, 0, -2, 0, 0, b_NoLanding ? 0 : 1);
    }
    return *out = 1;
}

namespace
{
// A push of 2 horizontally away from the nearest line event of the flags
// within 0.4 of the feet (back along the line when it runs right under
// them); false when there is none.
bool PushOffNearestLine(OBJ_tdst_GameObject* hero, int32_t flags)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return false;
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    AI_COLLineEvtFindInSphereWorld(hero, 1, &pos, 0.4f);
    const int32_t i = AI_COLLineEvtFindNearest(hero, 1, &pos, Edge_C_Segment, flags);
    if (i < 0)
        return false;
    MATH_tdst_Vector near;
    AI_COLLineEvtGetNearestPointTo(hero, 1, i, &pos, &near);
    MATH_tdst_Vector push = {pos.x - near.x, pos.y - near.y, 0.0f};
    if (AI_MATHVecIsZero(&push))
    {
        AI_COLLineEvtGetDirection(hero, 1, i, &push);
        push = Scaled(push, -1.0f);
    }
    push = Scaled(Unit(push), 2.0f);
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(hero, &speed);
    speed = Add(speed, push);
    AI_DYNSetSpeed(hero, &speed);
    return true;
}
} // namespace

int32_t fn_bPushAwayFromEdge(OBJ_tdst_GameObject* hero, int32_t* out)
{
    return *out = PushOffNearestLine(hero, 0x40000) ? 1 : 0;
}

// Any line event at the feet pushes him off it.
int32_t fn_bPushOffLineEvent(OBJ_tdst_GameObject* hero)
{
    return PushOffNearestLine(hero, 0) ? 1 : 0;
}

// The air state's slide off an edge under the feet.
int32_t fn_bSlideOffEdge(OBJ_tdst_GameObject* hero)
{
    int32_t done = 0;
    return fn_bPushAwayFromEdge(hero, &done);
}

// The landing's name for the skid on slippery ground.
int32_t fn_bSlideOnSlipperyGround(OBJ_tdst_GameObject* hero, int32_t* out)
{
    return fn_bSkidOnMaterial(hero, out);
}
