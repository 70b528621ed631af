// The jump's take-off (state 1041): the hero turns toward the jump, leaves
// the ground and hands over to the air routine; five quick jumps in a row
// make the companion remark on it. And the ledge entry that data puts on a
// track: onto an edge line or a narrow ledge the hero walks toward.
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

#include <algorithm>

using namespace AI_VecOps;

namespace
{
// Runs two moves from the ground that both end by handing the hero to another routine. The
// take-off keeps turning him until no action is pending, then does its hand-over work and goes to
// the air routine, either directly or through a short orient step that turns him first. The ledge
// entry looks for an edge line nearby, checks that he faces along it, and sends him through an
// orient step to the beam or the edge walk. State, class and step values live in the hero's
// variables, so they are written for the routine that follows.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector NoPosition = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
constexpr int32_t AirClass = 4;
constexpr int32_t FallState = 1042;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t QuickJumps = 5;
constexpr float QuickJumpGap = 2.0f;
constexpr float EntryAngle = 1.39624f;

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// The jump that opens a run sets the count to 0 and each jump less than 2 seconds after the one
// before adds one. Jumps at 0, 1, 2, 3, 4 and 5 seconds therefore send the message at 5 seconds,
// and the count starts over.
void CountJump(OBJ_tdst_GameObject* hero, char* v)
{
    const float now = AI_TIMEGetTime();
    int32_t& count = HERO_INT(v, "mi_JumpCounter");
    if (now - HERO_FLOAT(v, "mt_LastJump") < QuickJumpGap)
    {
        if (++count >= QuickJumps)
        {
            fn_SendCompanionMessage(hero, 333, nullptr);
            count = 0;
        }
    }
    else
        count = 0;
    // Stamped on both ways, so the gap is measured from the previous jump and not from the start
    // of the run.
    HERO_FLOAT(v, "mt_LastJump") = now;
}
} // namespace

int32_t Varek_JumpToTarget()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    // A reference into the hero's variables: clearing it further down also ends the turn for later
    // frames.
    MATH_tdst_Vector& target = HERO_VEC(v, "mv_OrientationTarget");
    if (!AI_MATHVecIsZero(&target))
    {
        const float first = HERO_FLOAT(v, "mf_StepDuration", 0);
        const float elapsed = AI_TIMEGetTime() - HERO_FLOAT(v, "mt_OrientationStartTime");
        // A duration of 0.4 with 0.1 elapsed gives t = 0.25; a duration of zero or less gives 1,
        // which faces the target at once and avoids the division.
        const float t = first > 0.0f ? std::min(elapsed / first, 1.0f) : 1.0f;
        MATH_tdst_Vector sight;
        AI_MATHVecLerp(&HERO_VEC(v, "mv_WantedSight"), &target, t, &sight);
        AI_OBJSetUpAndSight(hero, &sight, &Up);
    }
    // Up to here the code runs every frame; what follows is the hand-over and must wait until the
    // action has come through.
    if (AI_ACTHasPendingAction(hero))
        return 1000;
    target = Zero;
    AI_DYNChangeFlags(hero, 0, KnockedFlag);
    fn_SetReferenceBlendMode(hero, 0, 10.0f, 0.0f);
    if (!HERO_INT(v, "mi_KeepCarrier"))
        Hero_Detach(hero);
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    HERO_VEC(v, "mv_FallStartPosition") = pos;
    HERO_FLOAT(v, "mt_AirStartTime") = AI_TIMEGetTime();
    if (HERO_INT(v, "mi_JumpToHang"))
        AI_DYNJumpToTarget(hero, &HERO_VEC(v, "mv_JumpAimPoint"), HERO_FLOAT(v, "mf_JumpHeight"));
    HERO_INT(v, "mi_BehaviourClass") = AirClass;
    HERO_INT(v, "mi_State") = FallState;
    fn_PlayExpression(hero, 0, 0.5f);
    AI_tdst_Function* air = Routine(Hero_C_Key_Varek_Jump);
    if (HERO_INT(v, "mi_JumpTargetPending"))
    {
        // He ends up facing against the ledge direction: (0, 1, 0) gives a facing of (0, -1, 0).
        const MATH_tdst_Vector facing = Scaled(HERO_VEC(v, "mv_LedgeDirection"), -1.0f);
        fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
        // The orient routine reads its current step from this index, so it has to be back at the
        // first step before the transition starts.
        HERO_INT(v, "mi_StepIndex") = 0;
        // The far point stands for no position, so this step turns him without moving him. The air
        // routine is passed along as the one to go on with.
        fn_TransitionToBhv_OrientToObject(hero, 0, &NoPosition, &facing, &Up, 0.1f, -2, 0, air, -2);
        fn_StartBhv_OrientToObject(hero, 0, 0);
        return 1000;
    }
    // Reached only by jumps without a pending target; the others have returned above and do not
    // count.
    CountJump(hero, v);
    AI_AITrackCurChange(air);
    return 1000;
}

int32_t Varek_LedgeEntry()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v || HERO_FLOAT(v, "mf_StickRatio") < 0.25f)
        return 1000;
    MATH_tdst_Vector pos = Edge_st_Position(hero);
    AI_COLLineEvtFindInSphereWorld(hero, 0, &pos, 0.8f);
    const int32_t i = AI_COLLineEvtFindNearest(hero, 0, &pos, Edge_C_Segment, 0x8040a);
    if (i < 0)
        return 1000;
    MATH_tdst_Vector p0, p1, d;
    AI_COLLineEvtGetEnd(hero, 0, i, 0, &p0);
    // The line is oriented by the way from the hero to its first end. Both ends are read again
    // afterwards, because the call may change which one comes first.
    MATH_tdst_Vector away = Sub(p0, pos);
    AI_COLLineEvtOrient(hero, 0, i, &away);
    AI_COLLineEvtGetEnd(hero, 0, i, 0, &p0);
    AI_COLLineEvtGetEnd(hero, 0, i, 1, &p1);
    AI_COLLineEvtGetDirection(hero, 0, i, &d);
    const MATH_tdst_Vector sight = Edge_st_Sight(hero), along = Unit(Sub(p1, p0));
    // The limit is about 80 degrees: a hero who looks more squarely across the line does not enter
    // it.
    if (AI_MATHVecAngle(&sight, &along) >= EntryAngle)
        return 1000;
    const int32_t flags = AI_COLLineEvtGetFlags(hero, 0, i);
    HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
    fn_SetNbBhv_OrientToObjectTransitions(hero, 1);
    if (flags & Edge_C_Beam)
    {
        MATH_tdst_Vector point;
        AI_MATHClosestPointOnSegmentMargin(&pos, &p0, &p1, 0.75f, &point);
        HERO_INT(v, "mi_MoveIndex") = 323;
        AI_COLActivateZones(hero, 0, 0x13);
        AI_COLChangeZoneFlags(hero, 0x20, 0);
        fn_TransitionToBhv_OrientToObject(hero, 0, &point, &along, &Up, 0.7f, 328, 0, Routine(Hero_C_Key_Varek_Beam),
                                          323);
        fn_StartBhv_OrientToObject(hero, 1, 1);
        fn_PlayReaction(hero, 3, 1, 3.0f);
        HERO_INT(v, "mi_BehaviourClass") = 15;
        HERO_INT(v, "mi_State") = 1501;
        return 1000;
    }
    // This is the line's direction turned a quarter to the left, seen from above. With d = (1, 0)
    // it is (0, 1), so a sight of (0.9, 0.4) gives 0.4 and picks the left actions, 198 and 202. A
    // product of exactly 0 counts as right.
    const MATH_tdst_Vector side = {-d.y, d.x, 0.0f};
    const bool left = Dot(sight, side) > 0.0f;
    HERO_INT(v, "mi_MoveIndex") = left ? 198 : 197;
    HERO_INT(v, "mi_BehaviourClass") = 8;
    HERO_INT(v, "mi_State") = 1081;
    AI_COLActivateZones(hero, 0, 0x13);
    fn_TransitionToBhv_OrientToObject(hero, 0, &p0, &along, &Up, 0.6f, left ? 202 : 203, 0,
                                      Routine(Hero_C_Key_Varek_EdgeWalk), -2);
    fn_StartBhv_OrientToObject(hero, 0, 0);
    fn_PlayReaction(hero, 4, 1, 3.0f);
    return 1000;
}
