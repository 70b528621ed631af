// A second routine for the falling state 1042, named only by model data:
// the air routine's falling and landing in a reduced form, without wall
// kicks, stuck pushes, the scream, the height death, slippery slides,
// air attacks or turning in the air. Outside state 1042 it does nothing.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "ActorManager.h"
#include "HeroAir.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <algorithm>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr int32_t FallState = 1042;

// Read by position: 0 is the source of the repulsion in Varek_AltFall, 1 the caster of the ray in
// EdgeProbe. Keep the order when adding entries.
SCR_tdst_ObjectRef g_Refs[] = {{Actor_C_ManagerKey}, {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;

float VerticalSpeed(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector s;
    AI_DYNGetSpeed(hero, &s);
    return s.z;
}

// Casts a ray 4 units along the sight from 1 unit above the hero. A miss, or a report with
// material flags, leaves mi_EdgeProbeDone at 0, so a later press may try again. A hit ends the
// probing, but starts action 222 only when it lies more than 1 unit away.
void EdgeProbe(OBJ_tdst_GameObject* hero, char* v)
{
    MATH_tdst_Vector from = Edge_st_Position(hero), ray = Scaled(Edge_st_Sight(hero), 4.0f);
    from.z += 1.0f;
    OBJ_tdst_GameObject* caster = g_Refs[1].pst_Object;
    if (!AI_COLRayCastVector(caster, &from, &ray, -1, 0, 0, 1) || AI_COLGetReportMaterialFlags(hero, 0xffff) != 0)
        return;
    HERO_INT(v, "mi_EdgeProbeDone") = 1;
    MATH_tdst_Vector hit;
    AI_COLGetRayHitPoint(caster, &hit);
    if (Length(Sub(hit, from)) > 1.0f)
        AI_ACTSetSecondaryAction(hero, 222);
}

// A wall touched in the air: crush, nudge or push; low contacts try a
// column or rope. Never a wall kick.
void WallInAir(OBJ_tdst_GameObject* hero, bool knocked, float fallHeight)
{
    // 0xc0 joins the ground and wall report bits.
    fn_bSendCrushMessage(hero, 0xc0, 1);
    if (fn_bNudgeTouchedBoxes(hero, 0xc0) || fn_bPushAwayFromObject(hero, WallReport))
        return;
    if (knocked || AI_ACTTestCurrentItemFlags(hero, 8) || fallHeight >= 6.0f || AI_ACTGetCurrentAction(hero) == 88 ||
        AI_COLGetReportMaterialId(hero, WallReport) == 54)
        return;
    AI_DYNSetFriction(hero, 0.0f);
    // Room for 15 points of three 32-bit words each, read below as vectors. The count is capped at
    // 15 so that the loop stays inside the buffer.
    uint32_t points[15 * 3];
    const int32_t count = std::min(AI_COLGetReportPoints(hero, points, 15, WallReport), 15);
    const auto* contacts = reinterpret_cast<const MATH_tdst_Vector*>(points);
    // With no contact points this stays huge, so d exceeds 1 and the function returns below.
    float lowest = 1e9f;
    for (int32_t i = 0; i < count; i++)
        lowest = std::min(lowest, contacts[i].z);
    const float d = lowest - Edge_st_Position(hero).z;
    // A lowest contact 0.4 above the hero's position goes on to the catch while he falls, but not
    // while he still rises. One more than 1 unit above him never does.
    if ((VerticalSpeed(hero) > 0.0f && d < 1.0f) || d > 1.0f)
        return;
    if (fn_bTryCatchColumnOrRope(hero, -1))
        fn_SnapSword(hero, 0, 3);
}
} // namespace

// Runs the fall for one frame: steering and blending first, then the fall's start height, then the
// catches, and landing last. A catch returns at once, so the landing code cannot act on a hero who
// has just been caught.
int32_t Varek_AltFall()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v || HERO_INT(v, "mi_State") != FallState)
        return 1000;
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
    const bool knocked = AI_ACTTestNextItemFlags(hero, 0x1000) != 0;
    const int32_t recorded = HERO_INT(v, "mi_RecordedAction");
    if (!AI_ACTTestCurrentItemFlags(hero, 8) && recorded != 48 && recorded != 479)
    {
        MATH_tdst_Vector pos = Edge_st_Position(hero);
        fn_Repulse_At(g_Refs[0].pst_Object, hero, &pos, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    }
    // Turns his up vector back toward the vertical while keeping his sight. The share per frame is
    // 5 * dt, so a tenth of the way at 0.02 s.
    if (recorded == 259 || recorded == 268)
    {
        MATH_tdst_Vector up, blended;
        const MATH_tdst_Vector sight = Edge_st_Sight(hero);
        AI_OBJGetUp(hero, &up);
        AI_MATHVecLerp(&up, &Up, 5.0f * AI_TIMEGetObjectFrameTime(), &blended);
        AI_OBJSetUpAndSight(hero, &sight, &blended);
    }
    const int32_t pad = HERO_INT(v, "mi_PadRow");
    if (!knocked && fn_bIsActionJustPressed(hero, pad, 0) && recorded != 48 && recorded != 333 && recorded != 479 &&
        !HERO_INT(v, "mi_EdgeProbeDone"))
        EdgeProbe(hero, v);
    const int32_t grab = HERO_INT(v, "mi_JumpTargetPending");
    // True when no jump target is pending, or when mi_FallCatchFlag is set in spite of one.
    const bool free = !grab || HERO_INT(v, "mi_FallCatchFlag");
    if (free && AI_ANIIsMainPlayerDone(hero) && recorded != 70)
    {
        AI_DYNSetSpeed(hero, &HERO_VEC(v, "mv_RecordedSpeed"));
        AI_ACTSetAction(hero, 59);
    }
    const float z = Edge_st_Position(hero).z;
    // The first frame without upward speed fixes the start height, so a jump is measured from its
    // top and not from where it began. With the top at 12 and the hero now at 5, the fall height
    // is 7. If the flag is already set, the stored height is kept.
    if (!HERO_INT(v, "mi_FallFromLedge") && VerticalSpeed(hero) <= 0.0f)
    {
        HERO_INT(v, "mi_MoveIndex") = 2;
        HERO_INT(v, "mi_FallFromLedge") = 1;
        HERO_FLOAT(v, "mf_FallStartHeight") = z;
    }
    const float fallHeight = HERO_FLOAT(v, "mf_FallStartHeight") - z;
    const bool fromLedge = HERO_INT(v, "mi_FallFromLedge") != 0;
    if (fromLedge && fallHeight > 6.0f)
    {
        AI_COLChangeZoneFlags(hero, 0x200, 0);
        fn_bSendCrushMessage(hero, 0x2000, 0);
    }
    if (!knocked)
    {
        // On the way down a pending target takes the whole frame: neither the catches nor the
        // landing run.
        if (grab && VerticalSpeed(hero) < 0.0f)
        {
            HERO_INT(v, "mi_FallCatchFlag") = 0;
            Hero_b_ReachJumpTarget(hero, v);
            return 1000;
        }
        // fromLedge is tested first because the stored start height belongs to this fall only once
        // that flag is set.
        if ((!fromLedge || fallHeight < 7.0f) && !AI_ACTTestCurrentItemFlags(hero, 8) &&
            fn_bTryCatchColumnOrRope(hero, -1))
        {
            fn_SnapSword(hero, 0, 3);
            AI_DYNSetFriction(hero, 0.0f);
            return 1000;
        }
    }
    // Holds back the ledge catch, the wall contact and the landing for the first nine frames of
    // action 371.
    if (AI_ACTGetCurrentAction(hero) == 371 && AI_ACTGetPlayerFrame(hero, 0) < 9.0f)
        return 1000;
    int32_t caught = 0;
    if (!knocked && free && AI_ACTGetCurrentAction(hero) != 48 && fn_bTryCatchLedge(hero, &caught))
    {
        HERO_INT(v, "mi_HitWhileHanging") = 0;
        HERO_FLOAT(v, "mt_GrabTime") = 0.0f;
        HERO_INT(v, "mi_JumpTargetPending") = HERO_INT(v, "mi_FallCatchFlag") = 0;
        AI_DYNSetFriction(hero, 0.0f);
        return 1000;
    }
    // Ground touched before the descent has begun is ignored, so he does not land on the place he
    // is just leaving. Walls are handled only in frames without a landing.
    if (!AI_COLHasReport(hero, GroundReport) || !fromLedge)
    {
        if (AI_COLHasReport(hero, WallReport))
            WallInAir(hero, knocked, fallHeight);
        return 1000;
    }
    Hero_LandFromFall(hero, v, fallHeight, knocked, true);
    return 1000;
}
