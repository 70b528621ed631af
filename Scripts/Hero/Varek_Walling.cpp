// The wall run (class 5): the hero runs up a wall he faces (1052) or along
// a wall beside him (1056) while the wall-run button stays held, after the
// contact frame (1051) that decides which. He leaves by catching a ledge, a
// column or a rope, kicking off, dropping (1054), landing, or falling when
// the wall ends, turns away or will not carry him.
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
#include "HeroAir.h"
#include "HeroClimb.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
// Runs one state of the wall run per call: Varek_Walling reads mi_State once and passes control to
// one handler, so a state stored by a handler is acted on at the next call. Contact sorts a new
// wall contact into running up, running along, catching a ledge or falling. The two running
// handlers then test their exits in a fixed order and stop at the first that applies. What must
// last between calls, such as the wall normals and the run direction, lives in script variables
// reached through Run.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t WallReport = 0x80;
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallRunButton = 5;
constexpr int32_t NoRunMaterial = 0x40000;
constexpr float Material53Wait = 2.0f;

enum Ref : uint32_t
{
    RayTest,
    CameraManager,
};
SCR_tdst_ObjectRef g_Refs[] = {{Hero_C_RayTestObject}, {Hero_C_CameraManager}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Hang = nullptr;
AI_tdst_Function* g_Air = nullptr;

// The two routines are looked up again only when the references were refreshed; otherwise the
// pointers from an earlier call stay in use.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_Air = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Jump);
}

// I, F and V return references into the variable block, so assigning through them changes the
// script's own variables and the value is still there on the next call.
struct Run
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t& I(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, var, i); }
    float& F(const SCR_tdst_Var& var) const { return Hero_Ref<float>(v, var); }
    MATH_tdst_Vector& V(const SCR_tdst_Var& var) const { return Hero_Ref<MATH_tdst_Vector>(v, var); }
    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    MATH_tdst_Vector Sight() const { return Edge_st_Sight(hero); }
    void Face(const MATH_tdst_Vector& sight) const { AI_OBJSetSightAndUp(hero, &sight, &Up); }
    void Fall(int32_t action, int32_t transition, int32_t flags, int32_t blend, int32_t fallFlags) const
    {
        fn_TransitionToFall(hero, action, 0, 0, transition, flags, blend, fallFlags);
    }
};

MATH_tdst_Vector Neg(const MATH_tdst_Vector& a)
{
    return Scaled(a, -1.0f);
}

MATH_tdst_Vector Turned(const MATH_tdst_Vector& v, MATH_tdst_Vector axis, float angle)
{
    MATH_tdst_Vector out;
    AI_MATHVecRotateAxis(&v, &axis, angle, &out);
    return out;
}

float SignedAngle(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to, const MATH_tdst_Vector& axis)
{
    return AI_MATHVecAngleSigned(&from, &to, &axis);
}

// Refuses on the material bit, or while less than 2 has passed since mt_OnSpecialMaterial: stamped
// at 10.0, a wall is refused at 11.5 and, with the bit clear, accepted from 12.0.
bool WallRefuses(const Run& r, int32_t materialFlags)
{
    return (materialFlags & NoRunMaterial) ||
           AI_TIMEGetTime() - r.F(HeroVar("mt_OnSpecialMaterial")) < Material53Wait;
}

// Belongs only on paths that really leave the wall, because it also drops the held mark and passes
// back the flag that Contact raised.
void CleanUp(const Run& r)
{
    r.I(HeroVar("mi_WallRunHeld")) = 0;
    AI_ACTStopSecondaryAction(r.hero, 0);
    fn_SnapSword(r.hero, 0, 3);
    fn_SetWeaponActivation(r.hero, 0, 0);
    AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
}

// Unlike CleanUp this leaves mi_WallRunHeld and the flag alone, because Along also calls it when
// an attack has ended and the run goes on.
void SheatheAfterAttack(const Run& r)
{
    AI_ACTStopSecondaryAction(r.hero, 0);
    fn_SnapSword(r.hero, 0, 3);
    fn_SetWeaponActivation(r.hero, 0, 0);
}

// The present position becomes the new start of the fall, so heights compared with
// mf_FallStartHeight then count from the kick. The caller picks the kick's action itself.
void KickedOff(const Run& r)
{
    r.I(HeroVar("mi_BehaviourClass")) = 4;
    r.I(HeroVar("mi_State")) = 1043;
    AI_AITrackSet(2, g_Air);
    const MATH_tdst_Vector pos = Edge_st_Position(r.hero);
    r.V(HeroVar("mv_FallStartPosition")) = pos;
    r.F(HeroVar("mf_FallStartHeight")) = pos.z;
    r.I(HeroVar("mi_FallFromLedge")) = 0;
}

// One orientation step carries the hands onto the ledge point.
void CatchLedge(const Run& r, MATH_tdst_Vector point, const MATH_tdst_Vector& sight)
{
    AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
    AI_COLChangeZoneFlags(r.hero, 0x20, 0);
    MATH_tdst_Vector offset;
    AI_MATHVecLocalToWorld(r.hero, &r.V(HeroVar("mv_HandOffset")), &offset);
    // The hands belong on the ledge point, so the hand offset in world axes is taken off to get
    // the place for the hero himself: a ledge at height 5 with hands 2 above his position puts him
    // at 3.
    point = Sub(point, offset);
    const int32_t action = r.I(HeroVar("mi_HangActions"), 0);
    fn_SetNbBhv_OrientToObjectTransitions(r.hero, 1);
    fn_TransitionToBhv_OrientToObject(r.hero, 0, &point, &sight, &Up, 0.4f, action, 0, g_Hang, action);
    fn_StartBhv_OrientToObject(r.hero, 1, 1);
    const MATH_tdst_Vector shift = {0, 0.3f, 0};
    fn_StartZoneBlend(r.hero, &shift, 0.5f);
    r.I(HeroVar("mi_WallRunHeld")) = 0;
    r.I(HeroVar("mi_ShimmyDirection")) = 0;
    r.I(HeroVar("mi_HangEntered")) = 0;
    r.I(HeroVar("mi_BehaviourClass")) = 7;
    r.I(HeroVar("mi_State")) = 1073;
}

// The fall itself starts in the 1054 case, once 0.2 has passed since this stamp; mi_WallRunHeld
// stays as it is until then.
void StartDrop(const Run& r)
{
    AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
    AI_ACTSetAction(r.hero, 78);
    r.F(HeroVar("mt_WallDrop")) = AI_TIMEGetTime();
    r.I(HeroVar("mi_State")) = 1054;
}

// Searches from one unit above the hero's position. Callers take an x equal to Hero_f_FarPoint as
// no ledge, so that test must come before the point is used.
MATH_tdst_Vector HangPoint(const Run& r, const MATH_tdst_Vector& along, float height)
{
    const MATH_tdst_Vector from = Add(Edge_st_Position(r.hero), Up);
    MATH_tdst_Vector p;
    fn_FindHangPoint(r.hero, &p, &from, &along, height);
    return p;
}

void Contact(const Run& r)
{
    if (!AI_COLHasReport(r.hero, WallReport))
    {
        AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        r.Fall(59, -2, 0, 0, 0);
        return;
    }
    r.I(HeroVar("mi_WallMaterial")) = AI_COLGetReportMaterialByte(r.hero, WallReport);
    const MATH_tdst_Vector sight = r.Sight();
    if (WallRefuses(r, AI_COLGetReportMaterialFlags(r.hero, WallReport)))
    {
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
        MATH_tdst_Vector n;
        AI_COLGetReportNormal(r.hero, WallReport, &n);
        // How far off square he meets the wall picks the transition, with 30 degrees (0.523599) as
        // the limit: -0.7 gives 101, 0.7 gives 102 and 0.2 gives 88.
        const float a = SignedAngle(sight, Neg(Hero_st_Flat(n)), Up);
        r.Fall(59, a < -0.523599f ? 101 : a > 0.523599f ? 102 : 88, 16, 0, 0);
        return;
    }
    fn_AttachToCarrier(r.hero, AI_COLGetReportObject(r.hero, WallReport));
    MATH_tdst_Vector still = Zero;
    AI_DYNSetSpeed(r.hero, &still);
    r.F(HeroVar("mt_WallRunStart")) = AI_TIMEGetTime();
    const bool upward = r.I(HeroVar("mi_WallRunUpward")) != 0;
    MATH_tdst_Vector normal;
    MATH_tdst_Vector along = sight;
    const bool found = upward ? AI_COLGetReportNormalAlong(r.hero, WallReport, &along, 0.707107f, &normal) != 0
                              : AI_COLGetReportMeanNormal(r.hero, WallReport, &normal) != 0;
    if (!found)
    {
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        r.Fall(59, -2, 0, 0, 0);
        return;
    }
    // The wall's normal is kept as the run's facing.
    const MATH_tdst_Vector n = Hero_st_Flat(normal);
    r.V(HeroVar("mv_Class5Facing")) = n;
    // Zero tells Along that the run has not begun yet, so it calls FirstAlong. A normal left over
    // from an earlier wall would skip that first turn.
    r.V(HeroVar("mv_WallReferenceNormal")) = Zero;
    AI_DYNChangeFlags(r.hero, KnockedFlag, 0);
    MATH_tdst_Vector into = Neg(n);
    AI_DYNSetUserVector(r.hero, &into);
    AI_DYNSetUserValue(r.hero, 0.3f);
    // 0.866025 is the cosine of 30 degrees. Facing the wall 20 degrees off square gives 0.94 and
    // goes up; 40 degrees off gives 0.77 and goes along.
    if (Dot(Neg(sight), n) <= 0.866025f)
    {
        // Taking off the part along the normal leaves the heading in the wall's plane: sight (0.6,
        // 0.8, 0) with normal (-1, 0, 0) gives (0, 0.8, 0).
        const MATH_tdst_Vector p = Sub(sight, Scaled(n, Dot(sight, n)));
        const float a = SignedAngle(sight, p, Up);
        // The sight is swung parallel to the wall, then tilted about the normal by 0.707107
        // radians, about 40 degrees. The sign of a changes with the side the wall is on, which
        // keeps the tilt upward on both sides.
        const MATH_tdst_Vector d = Turned(Turned(sight, Up, a), n, -AI_MATHSignF(a) * 0.707107f);
        r.V(HeroVar("mv_WallRunDirection")) = Scaled(d, 6.0f);
        // One action for each side. RunningAlong adds 2 to reach 95 and 96, so the two pairs must
        // stay two apart.
        AI_ACTSetAction(r.hero, SignedAngle(n, Neg(sight), Up) > 0.0f ? 93 : 94);
        r.I(HeroVar("mi_State")) = 1056;
        return;
    }
    if (AI_ACTGetCurrentAction(r.hero) == 82)
    {
        // Already at the top: straight into the climb onto the ledge.
        AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
        AI_COLChangeZoneFlags(r.hero, 0x20, 0);
        r.Face(into);
        AI_ACTSetAction(r.hero, 83);
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        r.I(HeroVar("mi_BehaviourClass")) = 7;
        r.I(HeroVar("mi_State")) = 1071;
        r.I(HeroVar("mi_ShimmyDirection")) = 0;
        r.I(HeroVar("mi_HangEntered")) = 0;
        AI_AITrackSet(2, g_Hang);
        return;
    }
    const MATH_tdst_Vector p = HangPoint(r, into, 2.0f);
    if (p.x == Hero_f_FarPoint)
    {
        r.Face(into);
        AI_ACTSetAction(r.hero, 77);
        r.I(HeroVar("mi_State")) = 1052;
        return;
    }
    CatchLedge(r, p, into);
}

// The order of the tests matters: a column or rope wins over a ledge, a ledge over letting go of
// the button, and a fall over a kick pressed in the same call.
void RunningUp(const Run& r)
{
    MATH_tdst_Vector centre = {0, -0.2f, 1.0f};
    AI_COLLineEvtFindInSphere(r.hero, 0, &centre, 0.5f);
    if (fn_bTryCatchColumnOrRope(r.hero, 0))
    {
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        return;
    }
    const MATH_tdst_Vector sight = r.Sight();
    const MATH_tdst_Vector pos = Edge_st_Position(r.hero);
    const MATH_tdst_Vector p = HangPoint(r, sight, 2.1f);
    if (p.x != Hero_f_FarPoint)
    {
        // With a start height of 10, a ledge at 14.8 is caught. One at 15.5 is too high, so he
        // runs on towards it and drops once it is less than 1.2 above his position.
        if (p.z - r.F(HeroVar("mf_FallStartHeight")) < 5.1f)
        {
            CatchLedge(r, p, sight);
            return;
        }
        if (p.z - pos.z < 1.2f)
        {
            StartDrop(r);
            return;
        }
    }
    // The ray runs along his sight from one unit above his position; when it meets nothing, the
    // wall has ended at that height and he falls.
    MATH_tdst_Vector origin = Add(pos, Up), ray = sight;
    const bool hit = AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 1,
                                           AI_COLGetZoneFlags(r.hero), r.hero) != nullptr;
    if (!fn_iIsActionHeld(r.hero, r.Pad(), WallRunButton) || !hit || AI_COLHasReport(r.hero, 0x100000) ||
        (AI_COLGetReportMaterialFlags(r.hero, 0xffff) & 0x10000))
    {
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        r.Fall(89, -2, 0, 0, 0);
        return;
    }
    if (fn_bIsActionJustPressed(r.hero, r.Pad(), 0))
    {
        AI_DYNChangeFlags(r.hero, 0, KnockedFlag);
        r.I(HeroVar("mi_WallKickSide")) = 0;
        AI_ACTSetAction(r.hero, 219);
        fn_SetCameraRequest(g_Refs[CameraManager].pst_Object, 2);
        r.I(HeroVar("mi_WallRunHeld")) = 0;
        KickedOff(r);
        return;
    }
    // The animation's length limits the run up: when it ends with no other exit taken, he drops.
    if (AI_ANIIsMainPlayerDone(r.hero))
        StartDrop(r);
}

// The first frame along the wall turns the hero to run parallel to it.
void FirstAlong(const Run& r, const MATH_tdst_Vector& m)
{
    const float s = AI_MATHRoundHalfEven(AI_MATHSignF(SignedAngle(m, Neg(r.Sight()), Up)));
    // s picks one of the two ways along the wall: normal (1, 0, 0) gives (0, -1, 0) for 1 and (0,
    // 1, 0) for -1.
    const MATH_tdst_Vector sight = Cross(m, {0, 0, s});
    r.Face(sight);
    MATH_tdst_Vector axis;
    AI_OBJGetHorizontal(r.hero, &axis);
    r.V(HeroVar("mv_WallReferenceNormal")) = Scaled(Hero_st_Flat(axis), s);
    r.V(HeroVar("mv_Class5Facing")) = r.V(HeroVar("mv_WallReferenceNormal"));
    r.V(HeroVar("mv_WallRunStartSight")) = sight;
}

// True means the run has ended in this call, and RunningAlong must then return without testing its
// own exits.
bool Along(const Run& r)
{
    if (AI_ACTIsSecondaryStopped(r.hero))
        SheatheAfterAttack(r);
    if (fn_bTryCatchColumnOrRope(r.hero, -1))
    {
        SheatheAfterAttack(r);
        return true;
    }
    const int32_t current = AI_ACTGetCurrentAction(r.hero);
    if (fn_bIsActionJustPressed(r.hero, r.Pad(), 2))
    {
        if (current == 93 || current == 95)
            AI_ACTSetSecondaryAction(r.hero, 99);
        else if (current == 94 || current == 96)
            AI_ACTSetSecondaryAction(r.hero, 100);
    }
    int32_t ledge = 0;
    if (fn_bTryCatchLedge(r.hero, &ledge))
    {
        CleanUp(r);
        return true;
    }
    if (!AI_COLHasReport(r.hero, WallReport))
    {
        CleanUp(r);
        r.Face(r.V(HeroVar("mv_WallRunStartSight")));
        r.Fall(59, -2, 0, 0, 1);
        return true;
    }
    MATH_tdst_Vector mean;
    AI_COLGetReportMeanNormal(r.hero, WallReport, &mean);
    const MATH_tdst_Vector m = Hero_st_Flat(mean);
    MATH_tdst_Vector& reference = r.V(HeroVar("mv_WallReferenceNormal"));
    MATH_tdst_Vector& normal = r.V(HeroVar("mv_Class5Facing"));
    if (AI_MATHVecIsZero(&reference))
        FirstAlong(r, m);
    const int32_t flags = AI_COLGetReportMaterialFlags(r.hero, WallReport);
    if (WallRefuses(r, flags))
    {
        CleanUp(r);
        r.Fall(59, 101, 16, 0, 1);
        return true;
    }
    if (flags & 0x30000)
    {
        CleanUp(r);
        r.Fall(59, -2, 0, 0, 1);
        return true;
    }
    // -0.087156 is the cosine of 95 degrees, so he may face up to 5 degrees into the wall before
    // the run ends.
    if (Dot(r.Sight(), normal) < -0.087156f)
    {
        // Turned into the wall: he slides off it sideways.
        CleanUp(r);
        r.Face(Turned(normal, Up, r.Item(2) ? -1.570796f : 1.570796f));
        MATH_tdst_Vector friction = {1, 1, 0};
        AI_DYNSetFrictionVector(r.hero, &friction);
        r.Fall(59, -2, 0, 0, 1);
        return true;
    }
    // An unchanged normal means a flat stretch, whose heading is kept. On a curve it is not
    // refreshed, so the turn tested below adds up over the calls. The comparison must come before
    // reference takes the new normal, or it would always hold.
    if (AI_MATHVecEqual(&reference, &m, 0.0001f))
    {
        r.V(HeroVar("mv_WallRunStartSight")) = r.Sight();
        normal = m;
    }
    reference = m;
    MATH_tdst_Vector into = Neg(m);
    AI_DYNSetUserVector(r.hero, &into);
    // He follows the wall's curve.
    const MATH_tdst_Vector side = Cross(Up, m);
    MATH_tdst_Vector& direction = r.V(HeroVar("mv_WallRunDirection"));
    const MATH_tdst_Vector d = Hero_st_Flat(direction);
    const float s = AI_MATHSignF(Dot(d, side));
    const MATH_tdst_Vector sight = Scaled(side, s);
    r.Face(sight);
    const MATH_tdst_Vector axis = {0, 0, s};
    // Turning about the vertical changes only the heading; the length and the upward tilt set in
    // Contact are kept.
    direction = Turned(direction, axis, SignedAngle(d, sight, axis));
    // 1.047198 is 60 degrees. A wall that turns him 25 degrees a call passes it on the third call,
    // at 75. A turn in the other sense gives a negative angle and does not end the run here.
    if (SignedAngle(sight, r.V(HeroVar("mv_WallRunStartSight")), axis) > 1.047198f)
    {
        CleanUp(r);
        r.Face(Neg(m));
        r.I(HeroVar("mi_WallKickSide")) = 1;
        fn_StartActionWithState(r.hero, g_Air, 217, 4, 1043);
        return true;
    }
    return false;
}

void RunningAlong(const Run& r)
{
    if (Along(r))
        return;
    int32_t current = AI_ACTGetCurrentAction(r.hero);
    // Letting go counts only once 0.1 has passed since the contact.
    const bool released = !r.I(HeroVar("mi_WallRunHeld")) && AI_TIMEGetTime() - r.F(HeroVar("mt_WallRunStart")) > 0.1f;
    const bool done = AI_ANIIsMainPlayerDone(r.hero) != 0;
    if (released || (done && (current == 93 || current == 94)))
    {
        if (current == 93 || current == 94)
        {
            current += 2;
            AI_ACTSetAction(r.hero, current);
        }
    }
    const float z = Edge_st_Position(r.hero).z;
    // With a start height of 8 he falls as soon as he is below 7.
    if (z < r.F(HeroVar("mf_FallStartHeight")) - 1.0f || (done && (current == 95 || current == 96)))
    {
        CleanUp(r);
        r.Fall(59, r.Item(2) ? 97 : 98, 16, 4, 1);
        return;
    }
    if (AI_COLHasReport(r.hero, GroundReport))
    {
        CleanUp(r);
        fn_SetReferenceBlendMode(r.hero, 1, 10.0f, 0.0f);
        int32_t narrow = 0;
        // The narrow ledge gets the first chance; ordinary movement starts only when he did not
        // step onto one.
        if (!fn_bStepOntoNarrowLedge(r.hero, &narrow))
            fn_TransitionToMovement(r.hero, -1, -2, 0, 0);
        return;
    }
    if (fn_bIsActionJustPressed(r.hero, r.Pad(), 0))
    {
        CleanUp(r);
        fn_SetCameraRequest(g_Refs[CameraManager].pst_Object, 1);
        if (r.Item(2))
        {
            r.I(HeroVar("mi_WallKickSide")) = 1;
            AI_ACTSetAction(r.hero, 107);
        }
        else if (r.Item(4))
        {
            r.I(HeroVar("mi_WallKickSide")) = 0;
            AI_ACTSetAction(r.hero, 108);
        }
        KickedOff(r);
    }
}
} // namespace

// Returns 1000 in every case. A state without a handler, a missing current object or missing
// variables leave everything as it is.
int32_t Varek_Walling()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    const Run r{hero, v};
    switch (r.I(HeroVar("mi_State")))
    {
    case 1051:
        Contact(r);
        break;
    case 1052:
        RunningUp(r);
        break;
    case 1054:
        if (AI_TIMEGetTime() - r.F(HeroVar("mt_WallDrop")) >= 0.2f)
        {
            r.I(HeroVar("mi_WallRunHeld")) = 0;
            r.Fall(78, -2, 0, 0, 0);
        }
        break;
    case 1056:
        RunningAlong(r);
        break;
    default:
        break;
    }
    return 1000;
}
