// Her states over the level's terrain: the take-off and the fall with its
// edge grab and landing, hanging from and climbing over ledges, the step
// climbs, ladders and jumps over gap cells.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "AIlog.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "GameFlowManagers.h"
#include "SCRguard.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Cleared when she leaves the ground or mounts a ladder, and set again when she lands or finishes
// a ledge climb.
constexpr int32_t HeldByDynamics = 0x40000000;
constexpr int32_t WallReport = 128;
constexpr int32_t GroundReport = 64;
constexpr int32_t LadderFlag = 16;
constexpr int32_t ClimbZoneFlag = 0x8;
constexpr int32_t GoOnAction = 5;
constexpr float DeathDrop = 9.1f;
constexpr float LostHeight = -200.0f;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

using State = Tw_tdst_State;

bool Done(OBJ_tdst_GameObject* self)
{
    return AI_ANIIsMainPlayerDone(self) != 0;
}

int32_t IdleAction(OBJ_tdst_GameObject* self)
{
    int32_t a = 1;
    fn_iGetIdleAction(self, &a);
    return a;
}

void Face(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& sight, const MATH_tdst_Vector& up = Up)
{
    AI_OBJSetSightAndUp(self, &sight, &up);
}

// One orient transition step toward the pose, then (holding her still or
// not) it plays on track 1.
void OrientTo(OBJ_tdst_GameObject* self, MATH_tdst_Vector at, MATH_tdst_Vector sight, MATH_tdst_Vector up, float time,
              int32_t startAction, int32_t timed, AI_tdst_Function* next, int32_t endAction, bool holdStill)
{
    // The count comes first, then entry 0 is filled, and the start comes last because it plays
    // what the other two have set up.
    Taweli::fn_SetNbBhv_OrientToObjectTransitions(self, 1);
    Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &at, &sight, &up, time, startAction, timed, next, endAction);
    Taweli::fn_StartOrientTransition(self, 1, holdStill ? 1 : 0);
}

bool GoOn(char* v)
{
    // Passes at once unless mi_NeedPlayerAction is set; then the input has to be pressed at the
    // moment of asking.
    return !TW_INT(v, "mi_NeedPlayerAction") || AI_INOIsPressed(0, GoOnAction);
}
} // namespace

// ---- take-off and fall ----------------------------------------------------

int32_t Taweli_TakeOff()
{
    State s;
    if (!s)
        return 1000;
    const MATH_tdst_Vector wanted = TW_VEC(s.v, "mv_WantedSight");
    if (!Tw_b_IsZero(wanted))
    {
        const float first = TW_FLOAT(s.v, "mf_TransitionTime", 0);
        // With a transition time of 0.4 s, 0.1 s after the start gives 0.25. A time of zero or
        // less gives 1, which avoids the division and turns her at once.
        const float t =
            first > 0.0f ? std::min(1.0f, (Tw_f_Now() - TW_FLOAT(s.v, "mt_TransitionStart")) / first) : 1.0f;
        MATH_tdst_Vector sight;
        AI_MATHVecLerp(&TW_VEC(s.v, "mv_Sight"), &wanted, t, &sight);
        // Blending opposite directions can cancel out, as (1,0,0) and (-1,0,0) do at 0.5, and a
        // zero vector is no sight to face.
        if (!Tw_b_IsZero(sight))
            Face(s.self, sight);
    }
    // She may turn while the take-off action is pending, but the ground is not released until it
    // is no longer waiting.
    if (AI_ACTHasPendingAction(s.self))
        return 1000;
    AI_DYNChangeFlags(s.self, 0, HeldByDynamics);
    Tw_Detach(Tw_pst_Father(s.self) ? s.self : nullptr);
    TW_VEC(s.v, "mv_TakeOffPos") = Tw_st_Pos(s.self);
    if (TW_INT(s.v, "mi_Flags") & Companion_C_FlagJumpToTarget)
    {
        MATH_tdst_Vector target = TW_VEC(s.v, "mv_JumpTarget");
        AI_DYNJumpToTarget(s.self, &target, TW_FLOAT(s.v, "mf_JumpApexHeight"));
    }
    // She stays airborne here: the dead class would outlast the landing.
    TW_INT(s.v, "mi_BehaviourClass") = Companion_C_ClassAirborne;
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
    return 1000;
}

void fn_bGrabLedgeWhileFalling(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // The box is in her own space and reaches from her feet to 2.5 above them, so edges well
    // overhead can be caught as well as those at foot level.
    MATH_tdst_Vector a = {-0.3f, -0.4f, 0.0f}, b = {0.3f, 0.1f, 2.5f};
    if (AI_COLLineEvtFindInBox(self, 0, &a, &b) <= 0)
        return;
    MATH_tdst_Vector here = Tw_st_Pos(self);
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &here, 1, Companion_C_EdgeMask);
    if (i < 0)
        return;
    MATH_tdst_Vector e0, e1, d, grab;
    AI_COLLineEvtGetEnd(self, 0, i, 0, &e0);
    AI_COLLineEvtGetEnd(self, 0, i, 1, &e1);
    AI_COLLineEvtGetDirection(self, 0, i, &d);
    // The margin of 0.5 keeps the grab point away from both ends of the edge.
    AI_MATHClosestPointOnSegmentMargin(&here, &e0, &e1, 0.5f, &grab);
    if (OBJ_tdst_GameObject* marker = Tw_pst_Ref(Tw_C_RefMarker))
        AI_OBJSetPos(marker, &grab);
    const float h = grab.z - here.z;
    TW_INT(v, "mi_EdgeKind") = 1;
    const int32_t flags = AI_COLLineEvtGetFlags(self, 0, i);
    int32_t start = 0, end = -1;
    // An edge below her feet is not grabbed.
    if (h < 0.0f)
        return;
    // Nearly level with her feet, she steps up onto the edge instead of hanging. With h at 0.1 the
    // pose lies 0.2 above her present height, and 3002 carries on with the end of a climb.
    if (h < 0.2f)
    {
        grab = Add(Add(grab, Scaled(d, 0.4f)), {0, 0, 0.1f});
        start = 49, end = 50;
        TW_INT(v, "mi_SubState") = 3002;
    }
    else if (flags & 0x3)
    {
        // She hangs with her origin 1.75 below the edge. The other kind of edge uses 2.16 and no
        // shift along d, and mi_EdgeKind 2 makes Taweli_Ledge pick the matching actions.
        grab = Add(Add(grab, Scaled(d, 0.4f)), {0, 0, -1.75f});
        start = 51, end = 52;
        TW_INT(v, "mi_SubState") = 3003;
    }
    else if (flags & 0x1800c)
    {
        TW_INT(v, "mi_EdgeKind") = 2;
        grab = Add(grab, {0, 0, -2.16f});
        start = 53;
        TW_INT(v, "mi_SubState") = 3003;
    }
    else
        return;
    OrientTo(self, grab, Scaled(d, -1.0f), Up, 0.05f, start, 1, Tw_pst_Function(Companion_C_Key_Taweli_Ledge), end,
             true);
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassHanging;
    // Track 2 is stopped so that Taweli_Airborne does not run on during the grab; Taweli_Ledge was
    // handed to the transition as its next function.
    AI_AITrackStop(2);
    *out = 1;
}

int32_t Taweli_Airborne()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    // Below this height she is out of the level: the death menu opens and the fall ends. The dead
    // class is excluded, so the menu is not opened from here for her then.
    if (TW_INT(v, "mi_BehaviourClass") != Companion_C_ClassDead && TW_VEC(v, "mv_Position").z < LostHeight)
    {
        fn_OpenDeathMenu(Tw_pst_Ref(Tw_C_RefGlobal));
        AI_AITrackStop(2);
        return 1000;
    }
    MATH_tdst_Vector speed = {0, 0, 0};
    AI_DYNGetSpeed(self, &speed);
    int32_t& flags = TW_INT(v, "mi_Flags");
    // The fall is measured from the first tick with downward speed, so the rising part of a jump
    // adds its height to the drop but no time before the peak counts.
    if (speed.z < 0.0f && !(flags & Companion_C_FlagFalling))
    {
        flags |= Companion_C_FlagFalling;
        TW_FLOAT(v, "mf_FallStartZ") = Tw_st_Pos(self).z;
    }
    bool rising = false;
    if (flags & Companion_C_FlagRising)
    {
        if (speed.z < 0.0f || AI_COLHasReport(self, WallReport))
            flags &= ~Companion_C_FlagRising;
        else
            rising = true;
    }
    // No edge is tried in the first 0.3 s or while she rises, and that includes the edge she has
    // just left.
    if (!rising && Tw_f_Now() - TW_FLOAT(v, "mt_FallStart") >= 0.3f)
    {
        int32_t grabbed = 0;
        fn_bGrabLedgeWhileFalling(self, &grabbed);
        if (grabbed)
            return 1000;
    }
    const float drop = TW_FLOAT(v, "mf_FallStartZ") - Tw_st_Pos(self).z;
    // Ground contact alone is not a landing: until the falling flag is set, a report left over
    // from the take-off is ignored.
    if (!AI_COLHasReport(self, GroundReport) || !(flags & Companion_C_FlagFalling))
        return 1000;
    int32_t missing = 0;
    fn_bIsGroundMissing(self, &missing);
    // The ground report can come from contact at a rim with nothing under her, in which case she
    // slides off and keeps falling.
    if (missing)
    {
        fn_SlideOffEdge(self);
        return 1000;
    }
    AI_DYNChangeFlags(self, HeldByDynamics, 0);
    MATH_tdst_Vector down = {0, 0, -1.0f}, none = {0, 0, 0};
    AI_DYNSetUserVector(self, &down);
    AI_DYNSetFrictionVector(self, &none);
    TW_INT(v, "mi_MoveAction") = IdleAction(self);
    fn_AttachToGround(self);
    if (drop > DeathDrop)
    {
        fn_Die(self, 23);
        return 1000;
    }
    int32_t landing = 109;
    // By height: a drop of 6 gives 22, 3 gives 21, 1 gives 109, and 0.5 gives -1, which leaves the
    // current action alone. Action 18, the gap jump, keeps 109 while on its item 0.
    if (AI_ACTGetCurrentAction(self) != 18 || AI_ACTGetCurrentItem(self) != 0)
        landing = drop > 5.0f ? 22 : (drop > 2.5f ? 21 : (drop > 0.9f ? 109 : -1));
    if (landing >= 0)
        AI_ACTSetAction(self, landing);
    TW_INT(v, "mi_LandedMark") = -1;
    // The old path started where she left the ground, so a new one is requested from the landing
    // point before the behaviour resumes. Without a goal track 2 is left empty.
    if (OBJ_tdst_GameObject* goal = TW_OBJ(v, "mo_GoToTarget"))
    {
        float unused = 0.0f;
        MATH_tdst_Vector at = Tw_st_Pos(goal);
        fn_RequestPath(self, &unused, &at);
        AI_AITrackSet(2, Tw_pst_Behaviour());
    }
    else
        AI_AITrackStop(2);
    return 1000;
}

// ---- ledges and steps -------------------------------------------------------

namespace
{
void AirborneFrom(OBJ_tdst_GameObject* self, int32_t action, int32_t item, int32_t byte2)
{
    fn_StartAirborne(self, action, 0, 0, item, 0, byte2);
}
} // namespace

int32_t Taweli_Ledge()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    const bool done = Done(self);
    const bool kind1 = TW_INT(v, "mi_EdgeKind") != 2;
    // The step of the hang or climb, kept in her variables between ticks. Nearly all steps wait
    // for the current animation to end before they set the next action and number, so an action
    // and its sub-state must be changed together.
    int32_t& sub = TW_INT(v, "mi_SubState");
    const bool dropping = TW_INT(v, "mi_Flags") & Companion_C_FlagDrop;
    switch (sub)
    {
    case 3000:
        if ((AI_ACTGetCurrentItemFlags(self) & 1) && !done)
            break;
        if (dropping)
            AirborneFrom(self, 82, 20, 10);
        else
            sub = 3001;
        break;
    case 3001:
    case 3002:
        if (done)
        {
            OBJ_tdst_GameObject* goal = TW_OBJ(v, "mo_GoToTarget");
            // The distance is stored because step 3010 uses it again after the climb. A goal 4
            // away gives action 58 here and a walk there; one 8 away gives 59 and a run. No goal
            // counts as 0.
            const float far = goal ? Tw_f_Distance(TW_VEC(v, "mv_Position"), Tw_st_Pos(goal)) : 0.0f;
            TW_FLOAT(v, "mf_HangTargetDistance") = far;
            AI_ACTSetAction(self, far > 6.0f ? 59 : 58);
            sub = 3010;
        }
        break;
    case 3003:
        if (done)
        {
            // Free to go on, she pulls herself up through 3001. Otherwise she settles into the
            // hang: 3005 starts the waiting action and 3004 repeats it.
            const bool on = GoOn(v);
            AI_ACTSetAction(self, on ? (kind1 ? 56 : 64) : (kind1 ? 55 : 63));
            sub = on ? 3001 : 3005;
        }
        break;
    case 3004:
        if (done)
        {
            // Kind 1 goes back through 3003, where GoOn is asked afresh: 54, then 56 if it still
            // passes, or 55 and another wait if not. The other kind climbs directly from here.
            if (!GoOn(v))
                Tw_RestartAction(self, AI_ACTGetCurrentAction(self));
            else if (kind1)
                AI_ACTSetAction(self, 54), sub = 3003;
            else
                AI_ACTSetAction(self, 57), sub = 3001;
        }
        break;
    case 3005:
        if (done)
            AI_ACTSetAction(self, kind1 ? 45 : 46), sub = 3004;
        break;
    case 3006:
        // Entered from fn_bClimbDownLedgeOnPath. Once she hangs, 3008 either lets go into a fall
        // or leads through 3007 to the wait in 3009.
        if (done)
            AI_ACTSetAction(self, kind1 ? 61 : 62), sub = 3008;
        break;
    case 3007:
        if (done)
            sub = 3009;
        break;
    case 3008:
        if (done)
        {
            if (GoOn(v))
                AirborneFrom(self, 20, kind1 ? 80 : 82, 6);
            else
                AI_ACTSetAction(self, kind1 ? 55 : 47), sub = 3007;
        }
        break;
    case 3009:
        // This step does not wait for the animation; the drop flag and GoOn are looked at on each
        // pass, so she reacts at once.
        if (dropping)
        {
            TW_FLOAT(v, "mt_HangStart") = Tw_f_Now();
            AI_ACTSetAction(self, 47);
            sub = 3011;
        }
        else if (GoOn(v))
            AirborneFrom(self, 20, kind1 ? 81 : 82, 10);
        else
            AI_ACTSetAction(self, kind1 ? 45 : 46);
        break;
    case 3010:
        if (done)
        {
            if (OBJ_tdst_GameObject* goal = TW_OBJ(v, "mo_GoToTarget"))
            {
                float unused = 0.0f;
                MATH_tdst_Vector at = Tw_st_Pos(goal);
                fn_RequestPath(self, &unused, &at);
            }
            TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassNormal;
            const float far = TW_FLOAT(v, "mf_HangTargetDistance");
            int32_t move = IdleAction(self);
            if (far > 6.0f)
                move = 5;
            else if (far > 3.0f)
                fn_iGetWalkAction(self, &move);
            TW_INT(v, "mi_MoveAction") = move;
            AI_ACTSetAction(self, move);
            // The climb is over: her class, dynamics and track 2 are all handed back here. Leaving
            // one out would keep her hanging, loose from the ground or without a behaviour.
            AI_DYNChangeFlags(self, HeldByDynamics, 0);
            AI_AITrackSet(2, Tw_pst_Behaviour());
        }
        break;
    case 3011:
        if (done)
            AirborneFrom(self, 20, 82, 10);
        break;
    default:
        break;
    }
    return 1000;
}

int32_t Taweli_ClimbStepEnd()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    const MATH_tdst_Vector climb = TW_VEC(v, "mv_ClimbDirection");
    if (!Tw_b_IsZero(climb))
    {
        const MATH_tdst_Vector sight = Tw_st_Sight(self), back = Scaled(climb, -1.0f);
        MATH_tdst_Vector turned;
        // She is turned against the climb direction bit by bit: at 0.02 s per frame the blend is
        // 0.2.
        AI_MATHVecLerp(&sight, &back, AI_TIMEGetObjectFrameTime() * 10.0f, &turned);
        if (!Tw_b_IsZero(turned))
            Face(self, turned);
    }
    TW_FLOAT(v, "mf_AlertTime") = 1.0f;
    const int32_t action = AI_ACTGetCurrentAction(self);
    if (action == 85 && AI_ACTIsChannelUsed(self, 1))
    {
        AI_ACTResetChannels(self);
        AI_ACTSetChannelWeight(self, 1, TW_FLOAT(v, "mf_ClimbBlend"));
        AI_ACTUpdatePoseNow(self);
    }
    if (!Done(self))
        return 1000;
    AI_COLActivateZones(self, 0x13, 0);
    // Action 86 ends with her hands on an edge, so she continues in the hang at 3003; the others
    // put her back in the behaviour at a run.
    if (action == 86)
    {
        TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassHanging;
        TW_INT(v, "mi_SubState") = 3003;
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Ledge));
    }
    else
        fn_ReturnToBehaviour(self, 5);
    return 1000;
}

void fn_bClimbDownLedgeOnPath(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || TW_INT(v, "mi_PathIndex") == -1)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t gap = 0;
    fn_bIsGapOnSegment(self, &gap);
    // Gap cells belong to fn_bJumpGapOnPath, so she does not climb down into one she is meant to
    // jump.
    if (gap)
        return;
    MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    AI_COLLineEvtFindInSphereWorld(self, 0, &here, 0.7f);
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &here, 1, Companion_C_DropEdgeMask);
    if (i < 0)
        return;
    MATH_tdst_Vector p = here, e = {0, 0, 0};
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &here, &p);
    AI_COLLineEvtGetDirection(self, 0, i, &e);
    // The edge must open in the direction she is heading, and the way to it may lie at most 60
    // degrees off her sight, 0.5 being that angle's cosine.
    if (Dot(e, Sub(p, here)) < 0.0f || Dot(Unit(Sub(p, here)), TW_VEC(v, "mv_Sight")) < 0.5f)
        return;
    MATH_tdst_Vector from = Add(here, {0, 0, 1.0f});
    MATH_tdst_Vector toEdge = Scaled(Unit(Sub(p, from)), 0.8f);
    // A ray from one unit above her position toward the edge: anything it hits stands in the way,
    // and she stays on top.
    if (AI_COLRayCastVector(self, &from, &toEdge, -1, 0, 0, 1))
        return;
    MATH_tdst_Vector over = Add(p, Scaled(e, 0.3f));
    // The probe starts 0.5 above the edge and is 3.7 long, so any surface down to about 3.2 below
    // the edge rules out the climb.
    MATH_tdst_Vector shallow = Add(over, {0, 0, 0.5f}), shallowRay = {0, 0, -3.7f};
    if (AI_COLRayCastVector(self, &shallow, &shallowRay, -1, 0, 0, 1))
        return;
    MATH_tdst_Vector deep = {0, 0, -10.0f};
    // There must be something to land on within 10 below the edge, or she does not go over.
    if (!AI_COLRayCastVector(self, &over, &deep, -1, 0, 0, 1))
        return;
    MATH_tdst_Vector hit, normal;
    AI_COLGetRayHitPoint(self, &hit);
    AI_COLGetRayHitNormal(self, &normal);
    float A = 10.0f;
    // The limit is the cosine of 30 degrees. A steeper landing leaves A at 10 instead of the
    // measured drop.
    if (normal.z >= 0.866025f)
    {
        A = p.z - hit.z;
        if (A > 2.5f)
        {
            // The box is relative to her, hence the landing height minus her own: ground 4 below
            // gives a search from -4.5 to -3.5.
            const float y = hit.z - here.z;
            MATH_tdst_Vector lo = {-0.4f, -2.0f, y - 0.5f}, hi = {0.4f, 0.0f, y + 0.5f};
            if (AI_COLLineEvtFindInBox(self, 0, &lo, &hi) > 0 &&
                AI_COLLineEvtFindNearest(self, 0, &hit, 1, Companion_C_EdgeMask) >= 0)
                A = 10.0f;
        }
    }
    if (A < (AI_ACTGetCurrentAction(self) == 5 ? 0.5f : 1.5f))
        return;
    // The edge may have been replaced in the slot by the landing search.
    AI_COLLineEvtFindInSphereWorld(self, 0, &here, 0.7f);
    const int32_t j = AI_COLLineEvtFindNearest(self, 0, &here, 1, Companion_C_DropEdgeMask);
    if (j < 0)
        return;
    MATH_tdst_Vector e0, e1, hang;
    AI_COLLineEvtGetEnd(self, 0, j, 0, &e0);
    AI_COLLineEvtGetEnd(self, 0, j, 1, &e1);
    // The hanging point keeps 0.4 from the ends of the edge and is then moved back 0.5 against e,
    // while she faces along e.
    AI_MATHClosestPointOnSegmentMargin(&p, &e0, &e1, 0.4f, &hang);
    hang = Sub(hang, Scaled(e, 0.5f));
    OrientTo(self, hang, e, Up, 0.05f, -1, 0, nullptr, 48, true);
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassHanging;
    TW_INT(v, "mi_SubState") = 3006;
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Ledge));
    *out = 1;
}

// ---- ladders -----------------------------------------------------------------

void fn_bUseLadder(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || !TW_INT(v, "mi_LadderOnPath"))
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    AI_COLLineEvtFindInSphereWorld(self, 0, &here, 2.0f);
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &here, 1, LadderFlag);
    if (i < 0)
        return;
    OBJ_tdst_GameObject* ladder = AI_COLLineEvtGetObject(self, 0, i);
    TW_OBJ(v, "mo_Ladder") = ladder;
    MATH_tdst_Vector upward = Up;
    // The ends are put in order along the up vector, because the code below takes A as the foot
    // and B as the head of the ladder.
    AI_COLLineEvtOrient(self, 0, i, &upward);
    MATH_tdst_Vector A, B, n = here, dir = {0, 0, 0};
    AI_COLLineEvtGetEnd(self, 0, i, 0, &A);
    AI_COLLineEvtGetEnd(self, 0, i, 1, &B);
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &here, &n);
    AI_COLLineEvtGetDirection(self, 0, i, &dir);
    const MATH_tdst_Vector u = Unit(Sub(B, A));
    const float length = Length(Sub(B, A));
    TW_FLOAT(v, "mf_LadderLength") = length;
    const float s = AI_MATHRoundTo(Length(Sub(A, n)), 0.5f);
    MATH_tdst_Vector d = Unit({dir.x, dir.y, 0.0f});
    // The flat direction is flipped if needed so that it points from the ladder to her side.
    // Mounting at plus d and facing minus d then works from either side.
    if (Dot(d, Unit({n.x - here.x, n.y - here.y, 0.0f})) > 0.0f)
        d = Scaled(d, -1.0f);
    MATH_tdst_Vector mount;
    int32_t action = -1;
    // On a ladder of length 6, s up to 0.5 is the foot, above 4.0 is the head, and the rest is
    // mid-ladder, where action stays -1. The direction flag set here steers Taweli_ClimbLadder.
    if (s <= 0.5f)
    {
        TW_INT(v, "mi_Flags") |= Companion_C_FlagLadderUp;
        mount = Add(A, Scaled(d, 0.5f));
        action = 40;
    }
    else if (s > length - 2.0f)
    {
        Tw_ClearFlags(v, Companion_C_FlagLadderUp);
        MATH_tdst_Vector ladderUp = Up;
        if (ladder)
            AI_OBJGetUp(ladder, &ladderUp);
        // She mounts half a unit below the head, measured along the ladder's own up vector so that
        // a leaning ladder works too.
        mount = Sub(Add(B, Scaled(d, 0.5f)), Scaled(ladderUp, 0.5f));
        action = 42;
    }
    else
    {
        // Mid-ladder she mounts where she reaches it, climbing on upward.
        EmptyRoutine("Taweli is nor near the top or bottom of the ladder when tying to use it.");
        TW_INT(v, "mi_Flags") |= Companion_C_FlagLadderUp;
        mount = Add(n, Scaled(d, 0.5f));
    }
    TW_INT(v, "mi_TransitionStep") = 0;
    TW_INT(v, "mi_NbTransitions") = 1;
    const MATH_tdst_Vector face = Scaled(d, -1.0f);
    Taweli::fn_TransitionToBhv_OrientToObject(self, 0, &mount, &face, &u, 0.3f, -1, 0, nullptr, action);
    Taweli::fn_StartOrientTransition(self, 1, 1);
    AI_DYNChangeFlags(self, 0, HeldByDynamics);
    // Set for the time on the ladder; Taweli_LeaveLadder clears it again.
    AI_COLChangeZoneFlags(self, ClimbZoneFlag, 0);
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_ClimbLadder));
    *out = 1;
}

int32_t Taweli_ClimbLadder()
{
    State s;
    // Nothing happens until the present rung animation has ended, so each pass below picks exactly
    // one further step.
    if (!s || !Done(s.self))
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    OBJ_tdst_GameObject* ladder = TW_OBJ(v, "mo_Ladder");
    const MATH_tdst_Vector hands = Add(Tw_st_Pos(self), Scaled(Tw_st_Sight(self), 0.55f));
    // The distance from the point 0.55 in front of her to the ladder's origin serves as the height
    // climbed. A lost ladder gives 0, which reads as the foot.
    const float h = ladder ? Tw_f_Distance(hands, Tw_st_Pos(ladder)) : 0.0f;
    const int32_t current = AI_ACTGetCurrentAction(self);
    if (TW_INT(v, "mi_Flags") & Companion_C_FlagLadderUp)
    {
        // With length 6 she leaves at the top once h exceeds 3.4. The exit depends on which of the
        // two climbing steps she has just finished, 37 or another.
        if (h > TW_FLOAT(v, "mf_LadderLength") - 2.6f)
        {
            AI_ACTSetAction(self, current == 37 ? 44 : 43);
            AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_LeaveLadder));
        }
        else
            AI_ACTSetAction(self, current == 38 || current == 40 ? 37 : 38);
    }
    else if (h < 0.6f)
    {
        AI_ACTSetAction(self, 41);
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_LeaveLadder));
    }
    else
        Tw_RestartAction(self, 39);
    return 1000;
}

int32_t Taweli_LeaveLadder()
{
    State s;
    if (!s)
        return 1000;
    char* v = s.v;
    OBJ_tdst_GameObject* self = s.self;
    MATH_tdst_Vector up = Up, upright;
    AI_OBJGetUp(self, &up);
    // A tenth of the remaining lean is taken out per frame, so she comes upright gradually while
    // the exit animation plays.
    AI_MATHVecLerp(&up, &Up, 0.1f, &upright);
    AI_OBJSetUpAndSight(self, &TW_VEC(v, "mv_Sight"), &upright);
    if (!Done(self))
        return 1000;
    AI_COLChangeZoneFlags(self, 0, ClimbZoneFlag);
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    fn_ReturnToBehaviour(self, IdleAction(self));
    // The path that led onto the ladder is used up. Clearing the ladder mark also matters because
    // fn_bUseLadder would otherwise look for the same ladder on the next tick and mount it again.
    TW_INT(v, "mi_PathIndex") = -1;
    TW_INT(v, "mi_LadderOnPath") = 0;
    return 1000;
}

// ---- gap jumps -----------------------------------------------------------------

void fn_bJumpGapOnPath(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    // The path start, gap target and wanted sight are refreshed even when no jump follows. Walk
    // calls this on its normal way, and ChooseLocomotion then measures with these values in the
    // same tick.
    AI_GRIDSnapToCellCenter(self, &here, &TW_VEC(v, "mv_PathStart"));
    TW_VEC(v, "mv_GapTarget") = TW_VEC(v, "mv_PathTarget");
    const MATH_tdst_Vector& target = TW_VEC(v, "mv_PathTarget");
    TW_VEC(v, "mv_WantedSight") = Tw_st_Normalised({target.x - here.x, target.y - here.y, 0.0f});
    const int32_t index = TW_INT(v, "mi_PathIndex");
    const MATH_tdst_Vector* point = SCR_pVarAt<MATH_tdst_Vector>(v, TwVar("mv_Path"), index);
    // The low six bits of the cell cost tell a gap: 0x50 masked with 0x3f leaves 16 and counts as
    // one.
    if (index == -1 || !point || (AI_GRIDGetCellCost(self, point) & 0x3f) != 16)
        return;
    int32_t k = index;
    // Moves k past the gap points, so the jump aims at the path point beyond them.
    fn_iSkipGapPoints(self, &k, index);
    const MATH_tdst_Vector* beyond = SCR_pVarAt<MATH_tdst_Vector>(v, TwVar("mv_Path"), k);
    if (!beyond)
        return;
    TW_FLOAT(v, "mf_JumpDistance") = Length({beyond->x - here.x, beyond->y - here.y, 0.0f});
    MATH_tdst_Vector a = {-0.3f, -1.0f, -0.5f}, b = {0.3f, 1.0f, 0.5f};
    AI_COLLineEvtFindInBox(self, 0, &a, &b);
    MATH_tdst_Vector at = here;
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &at, 1, Companion_C_DropEdgeMask);
    if (i < 0)
        return;
    MATH_tdst_Vector edge = here;
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &at, &edge);
    // She jumps from the rim: until the edge is within 0.75 she keeps walking toward it.
    if (Length(Sub(edge, here)) > 0.75f)
        return;
    MATH_tdst_Vector centre = *beyond;
    AI_GRIDSnapToCellCenter(self, beyond, &centre);
    MATH_tdst_Vector w = {centre.x - here.x, centre.y - here.y, 0.0f};
    // An offset of (6,1) becomes (6,0), while (3,1) keeps its slant.
    if (Length(w) > 5.0f)
    {
        // A long jump goes straight along the dominant axis.
        if (std::fabs(w.x) < std::fabs(w.y))
            w.x = 0.0f;
        else
            w.y = 0.0f;
    }
    Face(self, Unit(w));
    fn_StartAirborne(self, 18, 0, 0, 17, 0, 2);
    float& distance = TW_FLOAT(v, "mf_JumpDistance");
    // The length is held between 3 and 5 and mapped onto a weight from 0 to 1: 4 gives 0.5, and
    // anything past 5 gives 1. This follows fn_StartAirborne because the weight applies to the
    // jump action started there.
    distance = std::clamp(distance, 3.0f, 5.0f);
    TW_FLOAT(v, "mf_JumpBlend") = (distance - 3.0f) / 2.0f;
    AI_ACTSetChannelFlags(self, 1, 1, 0);
    AI_ACTSetChannelWeight(self, 1, TW_FLOAT(v, "mf_JumpBlend"));
    AI_ACTUpdatePoseNow(self);
    *out = 1;
}
