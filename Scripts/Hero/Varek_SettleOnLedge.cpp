// Settling after a climb step or a drop to a hang: the animation plays out,
// then the hero hangs from the edge (or falls when ground lies close below
// or nearly flat), steps onto a narrow ledge, or moves on the ground.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <algorithm>

using namespace AI_VecOps;

namespace
{
// Turns and moves the hero while the settling animation plays, then picks one outcome once the
// main player is done. Two flags in the hero's variables steer it: mi_DropToHang leads to a hang
// or a fall, mi_NarrowLedgeFlag to the narrow ledge, and with neither set he returns to ground
// movement. Each flag is cleared as its outcome is taken, and the drop is tested first.
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t SheatheAction = 437;

SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;

// Ground no more than 1.5 below the point ahead, or near flat: no hang.
bool GroundBelowAhead(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector from = Add(Edge_st_Position(hero), Edge_st_Sight(hero)), ray = {0, 0, -3.5f};
    OBJ_tdst_GameObject* caster = g_Refs[0].pst_Object;
    // The hit point and normal are read back through the same object that cast the ray. A miss
    // within 3.5 means no ground, so the hero may hang.
    if (!AI_COLRayCastVector(caster, &from, &ray, -1, 0, 0, 1))
        return false;
    MATH_tdst_Vector hit, normal;
    AI_COLGetRayHitPoint(caster, &hit);
    AI_COLGetRayHitNormal(caster, &normal);
    // Depth decides only for steep ground: a floor 2 below at angle 0 still counts, while a 60
    // degree slope at that depth does not.
    return from.z - hit.z <= 1.5f || AI_MATHVecAngle(&normal, &Up) <= 0.785398f;
}

void HangFromEdge(OBJ_tdst_GameObject* hero, char* v)
{
    fn_SetHangType(hero, 32);
    AI_COLChangeZoneFlags(hero, 0x20, 0);
    AI_ACTSetAction(hero, 372);
    HERO_INT(v, "mi_BehaviourClass") = 7;
    HERO_INT(v, "mi_State") = 1073;
    HERO_FLOAT(v, "mt_GrabTime") = 0.0f;
    HERO_INT(v, "mi_HitWhileHanging") = 0;
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang));
}

void BackToGround(OBJ_tdst_GameObject* hero, char* v)
{
    HERO_INT(v, "mi_PrevMoveIndex") = -2;
    const int32_t move = fn_iGetMovementActionBasedOnJoy(hero, HERO_FLOAT(v, "mf_StickRatio"));
    HERO_INT(v, "mi_MoveIndex") = move;
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    HERO_VEC(v, "mv_WantedSight") = Edge_st_Sight(hero);
    HERO_FLOAT(v, "mf_HorizontalSpeed") = 0.0f;
    AI_COLActivateZones(hero, 0x13, 0);
    AI_DYNChangeFlags(hero, KnockedFlag, 0);
    const int32_t mode = std::clamp(HERO_INT(v, "mi_GroundMoveMode"), 0, 2);
    // Three actions per mode: move 2 in mode 1 reads element 5. Both parts are clamped, so the
    // index stays within 0 to 8, while mi_MoveIndex keeps the unclamped move.
    const int32_t action = HERO_INT(v, "mi_MoveActions", static_cast<uint32_t>(std::clamp(move, 0, 2) + 3 * mode));
    fn_StartActionWithState(hero, AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState), action, 3, 1031);
    fn_SetReferenceBlendMode(hero, 1, 10.0f, 0.5f);
}
} // namespace

int32_t Varek_SettleOnLedge()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    int32_t& drop = HERO_INT(v, "mi_DropToHang");
    int32_t& narrow = HERO_INT(v, "mi_NarrowLedgeFlag");
    // Capped at 1 so a long frame cannot overshoot the target: a frame time of 0.02 gives 0.2, and
    // 0.1 or more lands on it at once.
    const float step = std::min(10.0f * AI_TIMEGetObjectFrameTime(), 1.0f);
    if (drop || narrow)
    {
        const MATH_tdst_Vector wanted = Scaled(HERO_VEC(v, "mv_WantedSight"), -1.0f), sight = Edge_st_Sight(hero);
        MATH_tdst_Vector blended;
        AI_MATHVecLerp(&sight, &wanted, step, &blended);
        AI_OBJSetUpAndSight(hero, &blended, &Up);
    }
    // The pull toward mv_DropTarget lasts 0.2 from the drop's start; the turning above goes on
    // until the animation ends.
    if (drop && AI_TIMEGetTime() - HERO_FLOAT(v, "mt_DropStart") < 0.2f)
    {
        const MATH_tdst_Vector pos = Edge_st_Position(hero);
        MATH_tdst_Vector moved;
        AI_MATHVecLerp(&pos, &HERO_VEC(v, "mv_DropTarget"), step, &moved);
        AI_OBJSetPos(hero, &moved);
    }
    if (!AI_ANIIsMainPlayerDone(hero))
        return 1000;
    if (drop)
    {
        drop = 0;
        if (GroundBelowAhead(hero))
            fn_TransitionToFall(hero, 59, 0, 0, -2, 0, 0, 0);
        else
            HangFromEdge(hero, v);
        return 1000;
    }
    if (narrow)
    {
        fn_PlaySheatheOverlay(hero, SheatheAction);
        AI_DYNChangeFlags(hero, KnockedFlag, 0);
        int32_t stepped = 0;
        fn_bStepOntoNarrowLedge(hero, &stepped);
        narrow = 0;
        return 1000;
    }
    BackToGround(hero, v);
    return 1000;
}
