// Starting a wall run from the ground, and the free-space probes the
// climbing states share. A fan of three rays finds the wall; its angle to
// the hero decides between running up it and running along it, and the
// wall's material may refuse either.
#include "AIcompiled.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroClimb.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector Far = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t WallReport = 0x80;
constexpr int32_t NoVerticalRun = 0x10000;
constexpr int32_t NoHorizontalRun = 0x20000;
constexpr float NotAWall = 1.22171f;

// These index g_Refs, so the two lists must keep the same order.
enum Ref : uint32_t
{
    RayTest,
    Marker,
};
SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_RayTestObject}, {Edge_C_GrabMarker}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Walling = nullptr;

void Resolve()
{
    // The walling behaviour is looked up again only when the refresh reports true; otherwise the
    // cached pointer stands.
    if (Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        g_Walling = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Walling);
}

// Casts from the ray-test object with the hero's zone flags. The hero is passed last, and it is
// through him that fn_GotoWallingEntry reads back the hit point, normal and material.
bool RayTestHits(OBJ_tdst_GameObject* hero, MATH_tdst_Vector origin, MATH_tdst_Vector ray)
{
    return AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 1, AI_COLGetZoneFlags(hero),
                                 hero) != nullptr;
}

bool HeroHits(OBJ_tdst_GameObject* hero, MATH_tdst_Vector origin, MATH_tdst_Vector ray)
{
    return AI_COLRayCastVector(hero, &origin, &ray, -1, 0, 0, 1) != nullptr;
}

// Gives radians from 0 to pi. A zero-length vector gives 0, which is below NotAWall, so a wall
// without a usable flat normal is refused. The clamp keeps rounding from pushing the cosine
// outside acos's range, which would give NaN.
float AngleBetween(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float la = Length(a), lb = Length(b);
    if (la <= 0.0f || lb <= 0.0f)
        return 0.0f;
    return std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(a, b) / (la * lb))));
}

// The first of the three rays of the fan that hits; false when none does.
bool FindWall(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& s, const MATH_tdst_Vector& sight)
{
    if (RayTestHits(hero, s, Scaled(sight, 2.0f)))
        return true;
    // The side rays start at the far end of the first one and go 1.2 to either side and 0.7
    // forward in the hero's own axes, so they reach walls he is nearly parallel to. The search
    // stops at the first hit, leaving that ray's data for the caller.
    const MATH_tdst_Vector ahead = Add(s, Scaled(sight, 2.0f));
    for (float side : {1.2f, -1.2f})
    {
        const MATH_tdst_Vector local = {side, 0.7f, 0.0f};
        MATH_tdst_Vector ray;
        AI_MATHVecLocalToWorld(hero, &local, &ray);
        if (RayTestHits(hero, ahead, ray))
            return true;
    }
    return false;
}

// A wall to run up must rise on above its foot.
bool TallEnough(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& hit, const MATH_tdst_Vector& n)
{
    // Probes start 0.5 out from the wall and go back at 0.5, 1.0 and 1.5 above the hit. Their
    // growing lengths reach 0.5, 0.8 and 1.1 behind the hit's plane, so a wall leaning away still
    // passes. The top probe uses the hero's own cast, and one miss refuses the wall.
    MATH_tdst_Vector g = Add(hit, Scaled(n, 0.5f));
    const float lengths[3] = {1.0f, 1.3f, 1.6f};
    for (int32_t i = 0; i < 3; i++)
    {
        g.z += 0.5f;
        const MATH_tdst_Vector ray = Scaled(n, -lengths[i]);
        if (!(i < 2 ? RayTestHits(hero, g, ray) : HeroHits(hero, g, ray)))
            return false;
    }
    return true;
}
} // namespace

int32_t fn_GotoWallingEntry(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    char* v = guard.Vars();
    if (!v)
        return 0;
    Resolve();
    if (HERO_FLOAT(v, "mf_StickRatio") < 0.9f ||
        (AI_COLHasReport(hero, WallReport) && (AI_COLGetReportMaterialFlags(hero, WallReport) & NoVerticalRun)))
        return 0;
    const MATH_tdst_Vector pos = Edge_st_Position(hero), sight = Edge_st_Sight(hero);
    HERO_VEC(v, "mv_WallingSight") = sight;
    if (!FindWall(hero, Add(pos, Up), sight))
        return 0;
    // Material, normal and point are copied out here because the ledge and height tests further
    // down make searches and casts of their own.
    const int32_t material = AI_COLGetReportMaterialFlags(hero, 0xffff);
    MATH_tdst_Vector normal, hit;
    AI_COLGetRayHitNormal(hero, &normal);
    AI_COLGetRayHitPoint(hero, &hit);
    const MATH_tdst_Vector n = Hero_st_Flat(normal);
    // NotAWall is about 70 degrees. The surface must be at least that steep, and the hero must not
    // look away from it by more than about 20 degrees past parallel; facing it squarely gives 180.
    if (AngleBetween(normal, Up) < NotAWall || AngleBetween(n, sight) < NotAWall)
        return 0;
    HERO_INT(v, "mi_FallFromLedge") = 1;
    HERO_VEC(v, "mv_FallStartPosition") = pos;
    HERO_FLOAT(v, "mf_FallStartHeight") = pos.z;
    HERO_VEC(v, "mv_HangPoint") = Far;
    const MATH_tdst_Vector low = Add(pos, {0, 0, 0.5f});
    const MATH_tdst_Vector back = Scaled(sight, -1.0f);
    // 0.866025 is the cosine of 30 degrees: within 30 degrees of head-on he runs up, otherwise
    // along.
    const bool upward = Dot(back, n) > 0.866025f;
    int32_t action;
    MATH_tdst_Vector entry, direction;
    if (upward)
    {
        if (material & NoVerticalRun)
            return 0;
        action = 76;
        // The ray left one unit above his feet, so a level hit at height 11 for feet at 10 puts
        // the entry at 10.5, the height of low.
        entry = Sub(Add(hit, Scaled(n, 0.49f)), {0, 0, 0.5f});
        direction = back;
    }
    else
    {
        if (material & NoHorizontalRun)
            return 0;
        // The sign tells from which side he comes at the wall, and so which of the two mirrored
        // actions fits; zero takes 91.
        action = AI_MATHVecAngleSigned(&n, &back, &Up) < 0.0f ? 92 : 91;
        // Removes the part of the sight that goes into the wall. With n (-1,0,0) and sight
        // (0.6,0.8,0) the dot is -0.6, leaving (0,0.8,0) and, at unit length, (0,1,0). The angle
        // tests above keep a level sight from leaving nothing to normalise.
        direction = Unit(Sub(sight, Scaled(n, Dot(sight, n))));
        // The hero's waist carried onto the wall's plane.
        MATH_tdst_Vector onWall;
        fn_ProjectPointOnPlane(&onWall, &low, &hit, &n);
        entry = Add(Add(onWall, Scaled(n, 0.49f)), direction);
        HERO_FLOAT(v, "mt_WallRunStart") = AI_TIMEGetTime();
    }
    HERO_INT(v, "mi_WallRunUpward") = upward ? 1 : 0;
    if (!HERO_INT(v, "mi_KeepCarrier"))
        Hero_Detach(hero);
    // A ledge close above is climbed, not run at.
    MATH_tdst_Vector ledge;
    const MATH_tdst_Vector from = Add(hit, Scaled(n, 0.5f)), toward = Scaled(n, -1.0f);
    fn_FindHangPoint(hero, &ledge, &from, &toward, 5.0f);
    const bool ledgeFound = ledge.x != Hero_f_FarPoint;
    if (ledgeFound && ledge.z - pos.z < 2.5f)
        return 0;
    // A ledge found at 2.5 or more above his feet waives the height test, so a wall too low for
    // the three probes can still be run up.
    if (upward && !ledgeFound && !TallEnough(hero, hit, n))
        return 0;
    const float time = fn_fGetTimeToTravelAtSpeed(hero, Length(Sub(entry, low)), 7.0f);
    Edge_PlaceMarker(g_Refs[Marker].pst_Object, entry);
    int32_t main = 0;
    if (HERO_FLOAT(v, "mf_HorizontalSpeed") < 2.0f)
    {
        // From a slow approach a short step gets him going first.
        fn_SetReferenceBlendMode(hero, 0, 10.0f, 0.0f);
        // The count must match the transitions filled in. Here index 0 is the short step and the
        // wall move follows at index 1, hence main; a fast approach has the wall move alone at
        // index 0.
        fn_SetNbBhv_OrientToObjectTransitions(hero, 2);
        fn_TransitionToBhv_OrientToObject(hero, 0, &Far, &Far, &Up, 0.1f, 47, 1, g_Walling, -2);
        main = 1;
    }
    else
    {
        fn_SetReferenceBlendMode(hero, 0, -1.0f, 0.0f);
        fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    }
    fn_TransitionToBhv_OrientToObject(hero, main, &entry, &direction, &Up, time, action, 1, g_Walling, -2);
    AI_DYNChangeFlags(hero, KnockedFlag, 0);
    MATH_tdst_Vector into = toward;
    AI_DYNSetUserVector(hero, &into);
    AI_DYNSetUserValue(hero, 0.1f);
    fn_StartBhv_OrientToObject(hero, 0, 0);
    // Class 5 is one of those for which the weapon sweep drops its front test.
    HERO_INT(v, "mi_BehaviourClass") = 5;
    HERO_INT(v, "mi_State") = 1051;
    fn_PlayExpression(hero, 0, 2.0f);
    return 1;
}

// Returns 1 when both rays are free. They run 0.8 above the point and 0.48 to each side of it,
// starting 0.2 along the direction and ending 0.4 behind the point.
int32_t fn_bIsSpaceBehind(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard guard(hero);
    MATH_tdst_Vector axis;
    AI_OBJGetHorizontal(hero, &axis);
    const MATH_tdst_Vector base = Add(Add(*point, Scaled(*direction, 0.2f)), {0, 0, 0.8f});
    const MATH_tdst_Vector ray = Scaled(*direction, -0.6f);
    return HeroHits(hero, Add(base, Scaled(axis, 0.48f)), ray) || HeroHits(hero, Sub(base, Scaled(axis, 0.48f)), ray)
               ? 0
               : 1;
}

// Two tests must pass: nothing collected within 0.4 of a centre 0.6 above the point, then a clear
// ray from that centre up to 1.8. Only the count of collected objects matters, so three places are
// enough.
int32_t fn_bIsRoomToStand(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point)
{
    SCR_tdst_ProcGuard guard(hero);
    MATH_tdst_Vector centre = Add(*point, {0, 0, 0.6f});
    uint32_t objects[3] = {};
    if (AI_COLCollectObjectsNearColMaps(hero, objects, &centre, 0.4f, -1, 0, 0, 2, 3) > 0)
        return 0;
    return HeroHits(hero, centre, {0, 0, 1.2f}) ? 0 : 1;
}
