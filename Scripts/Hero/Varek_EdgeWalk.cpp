// The hero on a narrow edge with his back to the wall (class 8): he walks
// sideways along the edge's line, eases his pace to the stick, stops at the
// ends, steps off onto free ground, turns onto a beam, jumps backward or to
// an edge in front, hops in place, and strikes with the sword.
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
#include "HeroRope.h"
#include "SCRbuiltins.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t KnockedFlag = 0x40000000;
// The top bit, to be ORed onto an action number; the cast keeps the bit pattern in a signed value.
constexpr int32_t Restart = static_cast<int32_t>(0x80000000u);
constexpr int32_t EdgeLines = 0x1000a;
constexpr int32_t Walking = 1081;
// These numbers serve both as mi_MoveMode and as the action to play, since the mode is handed
// straight to AI_ACTSetAction. Negative and Positive follow the sign of the stick angle, not the
// direction along the hero's first axis: WalkNegative moves along the positive axis.
constexpr int32_t StandNegative = 197, StandPositive = 198;
constexpr int32_t StartNegative = 194, StartPositive = 195;
constexpr int32_t WalkNegative = 199, WalkPositive = 200;
// Varek_EdgeWalk scales the pace from the same 0.25, written there as a literal, so the two must
// change together.
constexpr float Dead = 0.25f;
constexpr float Pi = 3.141593f;

enum Ref : uint32_t
{
    GrabMarker,
    EndMarkerA,
    EndMarkerB,
};
// Same order as Ref, whose values index this table.
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_GrabMarker}, {Edge_C_CornerMarker0}, {Edge_C_CornerMarker1}};
uint32_t g_ul_Stamp = 0;

void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
}

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// Bundles the hero and his variable block for one call. The methods use both pointers unchecked,
// so each routine tests them for null right after building it.
struct Edge
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t Pad() const { return HERO_INT(v, "mi_PadRow"); }
    bool Item(int32_t flag) const { return AI_ACTTestCurrentItemFlags(hero, flag) != 0; }
    // Returns a reference into the variables, so a const Edge can still change the mode.
    int32_t& Mode() const { return HERO_INT(v, "mi_MoveMode"); }
    MATH_tdst_Vector Position() const { return Edge_st_Position(hero); }
    MATH_tdst_Vector Sight() const { return Edge_st_Sight(hero); }
    MATH_tdst_Vector FirstAxis() const
    {
        MATH_tdst_Vector axis;
        AI_OBJGetHorizontal(hero, &axis);
        return axis;
    }
};

// Step 2: the stick's angle latched while it keeps its pad direction.
void LatchStick(const Edge& s)
{
    float& latched = HERO_FLOAT(s.v, "mf_EdgeStickAngle");
    float& screen = HERO_FLOAT(s.v, "mf_EdgeStickScreenAngle");
    const int32_t action = AI_ACTGetCurrentAction(s.hero);
    // A stick at rest, or actions 202 and 203, drop the latch. The -1000 marks an empty latch, and
    // the test against -900 below recognises it.
    if (HERO_FLOAT(s.v, "mf_StickRatio") <= Dead || action == 202 || action == 203)
    {
        latched = 0.0f;
        screen = -1000.0f;
        return;
    }
    const float now = HERO_FLOAT(s.v, "mf_StickAngleFromForward");
    // Moves the wrap-around point away from straight back, so that angles on both sides of 180
    // degrees compare as close. In degrees, 178 gives 368, wrapped to 8, and -178 gives 12: 4
    // apart instead of 356.
    auto wrap = [](float a) { return AI_MATHModFloat(a + Pi + 0.174533f, 6.283185f); };
    // The comparison is with the angle at the last latch, not the last frame, so a slow turn adds
    // up until it passes about 10 degrees. Until then mf_StickAngle may change without touching
    // the latched value.
    if (screen < -900.0f || !AI_MATHNearlyEqual(wrap(screen), wrap(now), 0.174533f))
    {
        latched = HERO_FLOAT(s.v, "mf_StickAngle");
        screen = now;
    }
}

// Step 3b: a jump backward, to an edge in front, or a hop in place.
void Jump(const Edge& s)
{
    fn_SetReferenceBlendMode(s.hero, 0, 10.0f, 0.0f);
    // More than 120 degrees from straight ahead means a backward jump. This reads the live angle,
    // not the latched one.
    if (std::fabs(HERO_FLOAT(s.v, "mf_StickAngle")) > 2.094396f)
    {
        AI_DYNChangeFlags(s.hero, 0, KnockedFlag);
        const MATH_tdst_Vector sight = s.Sight();
        // He is moved a hundredth of a unit backward and set upright first. The sight is read
        // before the orientation changes, and the shifted position is also the one stored as the
        // start of the fall.
        const MATH_tdst_Vector back = Sub(s.Position(), Scaled(sight, 0.01f));
        AI_OBJSetPos(s.hero, &back);
        const MATH_tdst_Vector flat = Hero_st_Flat(sight);
        AI_OBJSetSightAndUp(s.hero, &flat, &Up);
        HERO_INT(s.v, "mi_BackJumpClear") = 0;
        fn_GotoState(s.hero, Routine(Hero_C_Key_Varek_Jump), 218, 4, 1043);
        HERO_VEC(s.v, "mv_FallStartPosition") = back;
        HERO_FLOAT(s.v, "mf_JumpStartHeight") = back.z;
        HERO_INT(s.v, "mi_FallTracked") = 0;
        AI_COLActivateZones(s.hero, 0x13, 0);
        return;
    }
    HERO_INT(s.v, "mi_NoHurtReaction") = 1;
    MATH_tdst_Vector target;
    fn_vFindJumpTargetEdge(s.hero, &target, -1.0f, 1.0f, 2.0f, 3.2f);
    // An x equal to Hero_f_FarPoint means that no edge was found; the code then falls through to
    // the hop in place.
    if (target.x != Hero_f_FarPoint)
    {
        HERO_INT(s.v, "mi_EdgeJumpFlag") = 0;
        HERO_INT(s.v, "mi_JumpToEdge") = 1;
        const int32_t type = HERO_INT(s.v, "mi_HangType");
        fn_SetHangType(s.hero, type);
        int32_t action = 150;
        // Hang type 1 gets its own action and a wall probe from one unit above his position; other
        // types keep action 150.
        if (type == 1)
        {
            action = 121;
            const MATH_tdst_Vector from = Add(s.Position(), Up);
            const MATH_tdst_Vector sight = s.Sight();
            fn_ProbeWallMaterial(s.hero, &from, &sight, 1);
        }
        Edge_PlaceMarker(g_Refs[GrabMarker].pst_Object, target);
        AI_COLActivateZones(s.hero, 0x13, 0);
        const MATH_tdst_Vector hand = HERO_VEC(s.v, "mv_HandOffset");
        // Works back from the grab point to where his origin must be for the hand to reach it.
        // With target (3, 5, 4), line direction (0, 1, 0) and hand y 0.4, z 1.8, the aim is (3,
        // 4.6, 2.2). The height is overwritten on the next line, so a slope in the direction has
        // no effect on it.
        MATH_tdst_Vector aim = Sub(target, Scaled(HERO_VEC(s.v, "mv_GrabLineDirection"), hand.y));
        aim.z = target.z - hand.z;
        HERO_VEC(s.v, "mv_JumpAimPoint") = aim;
        fn_TransitionToFall(s.hero, action, 1, 1, -2, 0, 0, 0);
        return;
    }
    // Cleared before the hop starts, so that Varek_EdgeWalkHop sees only a message noted during
    // this hop when it picks the landing action.
    HERO_INT(s.v, "mi_Message700Received") = 0;
    AI_DYNChangeFlags(s.hero, 0, KnockedFlag);
    AI_ACTSetAction(s.hero, 206);
    fn_PlayExpression(s.hero, 0, 0.5f);
    AI_AITrackCurChange(Routine(Hero_C_Key_Varek_EdgeWalkHop));
}

// Step 3c: a beam starting at the hero's feet, turned onto; true when he turns.
bool TurnOntoBeam(const Edge& s)
{
    // The latched angle must be more than 135 degrees off. A resting stick has a latched angle of
    // 0 and so fails here.
    if (std::fabs(HERO_FLOAT(s.v, "mf_EdgeStickAngle")) <= 2.356155f)
        return false;
    MATH_tdst_Vector at = s.Position();
    if (AI_COLLineEvtFindInSphereWorld(s.hero, 0, &at, 0.3f) <= 0)
        return false;
    const int32_t beam = AI_COLLineEvtFindNearest(s.hero, 0, &at, Edge_C_Segment, Edge_C_Beam);
    if (beam < 0)
        return false;
    // The beam is oriented with the vector pointing behind him, and its end 0 must then lie within
    // 0.3 of his position. A beam that passes near his feet but begins farther away is refused.
    MATH_tdst_Vector against = Scaled(s.Sight(), -1.0f);
    AI_COLLineEvtOrient(s.hero, 0, beam, &against);
    const MATH_tdst_Vector end = Edge_st_End(s.hero, 0, beam, 0);
    if (Length(Sub(end, at)) > 0.3f)
        return false;
    // The point to reach lies half a unit beyond the beam's end, in the direction of his back.
    const MATH_tdst_Vector to = Sub(end, Scaled(s.Sight(), 0.5f));
    const MATH_tdst_Vector keep = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
    fn_SetNbBhv_OrientToObjectTransitions(s.hero, 1);
    fn_TransitionToBhv_OrientToObject(s.hero, 0, &to, &keep, &Up, AI_ACTGetActionDuration(s.hero, 329), 329, 0,
                                      Routine(Hero_C_Key_Varek_Beam), -2);
    fn_RecordTransitionStart(s.hero, 0, 0);
    fn_PlayReaction(s.hero, 3, 0, 1.0f);
    AI_COLChangeZoneFlags(s.hero, 0, 0x20);
    // Class and state are set together with handing over to the beam routine; a change to one
    // needs the others to match.
    HERO_INT(s.v, "mi_BehaviourClass") = 15;
    HERO_INT(s.v, "mi_State") = 1501;
    return true;
}

// Step 3d: the sword drawn for a strike.
void DrawSword(const Edge& s)
{
    // The two side bits, 8 and 0x10, are saved because the strike actions replace the current
    // item. Varek_EdgeWalkStrike needs them to put him back into the right stance.
    HERO_INT(s.v, "mi_EdgeSideFlags") = AI_ACTGetCurrentItemFlags(s.hero) & 0x18;
    HERO_INT(s.v, "mi_SwingBoostFlag") = 0;
    HERO_INT(s.v, "mi_SwordInHand") = 1;
    // Makes the strike routine swing once the draw is over, without a second press.
    HERO_INT(s.v, "mi_StrikePending") = 1;
    HERO_FLOAT(s.v, "mf_WalkPace") = 0.0f;
    HERO_INT(s.v, "mi_HangShiftPending") = 0;
    AI_ACTSetAction(s.hero, s.Item(8) ? 209 : 210);
    fn_PlayReaction(s.hero, 6, 0, 3.0f);
    HERO_INT(s.v, "mi_State") = 1082;
    AI_AITrackCurChange(Routine(Hero_C_Key_Varek_EdgeWalkStrike));
}

// Step 3e: the walking mode from the latched stick.
void FollowStick(const Edge& s)
{
    const float angle = HERO_FLOAT(s.v, "mf_EdgeStickAngle");
    float& pace = HERO_FLOAT(s.v, "mf_WalkPace");
    int32_t& mode = s.Mode();
    // Besides a weak stick, angles within 0.1 radians of straight ahead or from 3.0 upward, nearly
    // straight back, count as no sideways wish. If the item carries neither side flag, the mode
    // stays as it was.
    if (HERO_FLOAT(s.v, "mf_StickMagnitudeCopy") < Dead || std::fabs(angle) <= 0.1f || std::fabs(angle) >= 3.0f)
    {
        if (s.Item(8))
            mode = StandNegative;
        else if (s.Item(0x10))
            mode = StandPositive;
        pace = 0.0f;
    }
    else if (angle > 0.0f)
    {
        // A change of side goes through a start mode and begins from zero pace. Standing in 197
        // with an angle of 1.0 gives 195, and the next call gives 200; standing in 198 goes
        // straight to 200.
        const bool starting = mode == StartNegative || mode == WalkNegative || mode == StandNegative;
        mode = starting ? StartPositive : WalkPositive;
        if (starting)
            pace = 0.0f;
    }
    else
    {
        const bool starting = mode == StartPositive || mode == WalkPositive || mode == StandPositive;
        mode = starting ? StartNegative : WalkNegative;
        if (starting)
            pace = 0.0f;
    }
}

void Stop(const Edge& s)
{
    // Correct only from a walking mode, because anything but WalkNegative ends in StandPositive.
    // Walk is its caller and runs in the two walking modes alone.
    s.Mode() = s.Mode() == WalkNegative ? StandNegative : StandPositive;
    AI_ACTSetAction(s.hero, s.Mode());
}

// The step off the end of an edge onto free ground.
void StepOff(const Edge& s, const MATH_tdst_Vector& along, float direction)
{
    // The zone arguments are swapped compared with Varek_EdgeWalk, which passes 0 and 0x13 each
    // frame, so the edge setup is undone as he leaves.
    AI_COLActivateZones(s.hero, 0x13, 0);
    AI_DYNChangeFlags(s.hero, KnockedFlag, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(s.hero, &down);
    AI_DYNSetFriction(s.hero, 0.0f);
    // The walking direction becomes his facing direction, so the ordinary movement goes on the way
    // he was heading.
    HERO_VEC(s.v, "mv_FacingDirection") = along;
    HERO_INT(s.v, "mi_PendingMove") = -2;
    s.Mode() = 1;
    HERO_INT(s.v, "mi_MoveSubMode") = 0;
    // The direction is positive for WalkNegative, which therefore takes action 204.
    AI_ACTSetActionEx(s.hero, 3, direction > 0.0f ? 204 : 205, 0x50, 10);
    HERO_INT(s.v, "mi_BehaviourClass") = 3;
    HERO_INT(s.v, "mi_State") = 1031;
    AI_AITrackCurChange(Routine(Hero_C_Key_Varek_MainState));
}

// Step 4: the walk along the edge's line; true when the frame ends.
bool Walk(const Edge& s, float direction)
{
    MATH_tdst_Vector at = s.Position();
    // Without a line nearby the result is false, so the caller still sets the action and the pace.
    if (AI_COLLineEvtFindInSphereWorld(s.hero, 0, &at, 1.44f) <= 0)
        return false;
    const int32_t line = AI_COLLineEvtFindNearest(s.hero, 0, &at, Edge_C_Segment, EdgeLines);
    if (line < 0)
        return false;
    SOUND_SetObjectSoundParam(s.hero, AI_COLLineEvtGetData(s.hero, 0, line));
    MATH_tdst_Vector along = Scaled(s.FirstAxis(), direction);
    // Oriented along the walk so that end 1 is the end he is heading for. The connected line ahead
    // and the distance left both depend on this, so it must come before them.
    AI_COLLineEvtOrient(s.hero, 0, line, &along);
    const int32_t ahead = AI_COLLineEvtFindConnected(s.hero, 0, line, Edge_C_Segment, 0x43e00f, 0);
    const MATH_tdst_Vector e1 = Edge_st_End(s.hero, 0, line, 1);
    MATH_tdst_Vector nearest;
    AI_COLLineEvtGetNearestPointTo(s.hero, 0, line, &at, &nearest);
    // Measured from the nearest point on the line, not from the hero, so his offset from the edge
    // does not lengthen it.
    const float left = Length(Sub(e1, nearest));
    uint32_t indices[3];
    MATH_tdst_Vector crossings[3];
    const int32_t n = AI_COLLineEvtSphereCrossings(s.hero, 0, &at, 0.5f, Edge_C_Segment, EdgeLines, indices,
                                                   reinterpret_cast<uint32_t*>(crossings), 3);
    // Two crossings mean the edge passes through the sphere on both sides of him, which is enough
    // to centre and turn him. With any other number his position and facing are left alone.
    if (n == 2)
    {
        MATH_tdst_Vector a = crossings[0], b = crossings[1];
        // Sorted along his first axis, so the facing computed from the pair does not flip with the
        // order in which the crossings arrive.
        if (Dot(Sub(b, a), s.FirstAxis()) < 0.0f)
            std::swap(a, b);
        Edge_PlaceMarker(g_Refs[EndMarkerA].pst_Object, a);
        Edge_PlaceMarker(g_Refs[EndMarkerB].pst_Object, b);
        const MATH_tdst_Vector middle = Scaled(Add(a, b), 0.5f);
        MATH_tdst_Vector moved;
        // Eases him towards the middle of the two points: at a frame time of 0.05 s he covers a
        // fifth of the gap. The variable at keeps the old position, which the ray further down
        // still starts from.
        AI_MATHVecLerp(&at, &middle, 4.0f * AI_TIMEGetObjectFrameTime(), &moved);
        AI_OBJSetPos(s.hero, &moved);
        MATH_tdst_Vector facing;
        fn_vGetFacingBetweenPoints(s.hero, &facing, &a, &b);
        AI_OBJSetSightAndUp(s.hero, &facing, &Up);
    }
    // Nothing is connected at this end, so he stops 0.84 short of it.
    if (ahead < 0)
    {
        if (left < 0.84f)
        {
            Stop(s);
            return true;
        }
        return false;
    }
    const int32_t flags = AI_COLLineEvtGetFlags(s.hero, 0, ahead);
    // Tested before the step-off, so a line carrying one of these flags stops him even when it is
    // no edge line.
    if ((flags & 0x426000) && left < 0.6f)
    {
        Stop(s);
        return true;
    }
    if (!(flags & EdgeLines) && left < 0.6f)
    {
        // The ray starts 0.2 ahead and 0.5 up and runs 0.8 on, so with a unit axis it covers the
        // space up to one unit ahead. He steps off only if it hits nothing; otherwise he stops.
        MATH_tdst_Vector from = Add(Add(at, Scaled(along, 0.2f)), {0, 0, 0.5f});
        MATH_tdst_Vector ray = Scaled(along, 0.8f);
        if (!AI_COLRayCastVectorEx(s.hero, &from, &ray, AI_COLGetZoneFlags(s.hero), 0, 0, 0, 0, s.hero))
        {
            StepOff(s, along, direction);
            return true;
        }
        Stop(s);
        return true;
    }
    // The next line is an edge line too. He walks on unless he is within 1.2 of the end and the
    // connection test returns 1.
    if (left >= 1.2f || fn_iTestLineConnection(s.hero, 0, line, ahead) != 1)
        return false;
    Stop(s);
    return true;
}
} // namespace

int32_t Varek_EdgeWalk()
{
    const Edge s{AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
    if (!s.hero || !s.v)
        return 1000;
    Resolve();
    AI_COLActivateZones(s.hero, 0, 0x13);
    const MATH_tdst_Vector probe = Add(s.Position(), {0, 0, 0.5f});
    const MATH_tdst_Vector ahead = Scaled(s.Sight(), 0.25f);
    fn_ProbeWallMaterial(s.hero, &probe, &ahead, 0);
    LatchStick(s);
    const int32_t action = AI_ACTGetCurrentAction(s.hero);
    const bool running = !AI_ANIIsMainPlayerDone(s.hero);
    // Input is taken when the animation is over, when the item lacks flag 1, or during the two
    // start actions, which can thus be broken off by a jump, a beam or the sword.
    const bool free = !running || !s.Item(1) || action == StartNegative || action == StartPositive;
    if (free)
    {
        const int32_t pad = s.Pad();
        int32_t moved = 0;
        // The order of these tests is the priority: edge from the ground, jump, beam, sword. Each
        // one that succeeds hands over and ends the frame, so the walking code below does not
        // overwrite its action.
        if (fn_iIsActionHeld(s.hero, pad, 1) && fn_bTryEdgeFromGround(s.hero, &moved, 0))
        {
            const MATH_tdst_Vector from = Add(Sub(s.Position(), Up), Scaled(s.Sight(), 0.5f));
            fn_ProbeGroundMaterial(s.hero, &from, 1);
            return 1000;
        }
        if (fn_iIsActionHeld(s.hero, pad, 0))
        {
            Jump(s);
            return 1000;
        }
        if (TurnOntoBeam(s))
            return 1000;
        if (fn_bIsActionJustPressed(s.hero, pad, 2))
        {
            DrawSword(s);
            return 1000;
        }
        // A start action still running under flag 1 keeps its mode, so the stick cannot cut it
        // short.
        if (!running || !s.Item(1))
            FollowStick(s);
    }
    else if (action == 202 || action == 203)
        return 1000;
    const int32_t mode = s.Mode();
    if ((mode == WalkNegative || mode == WalkPositive) && Walk(s, mode == WalkNegative ? 1.0f : -1.0f))
        return 1000;
    // Set only on a difference, so a walk already playing is not set anew every frame.
    if (AI_ACTGetCurrentAction(s.hero) != s.Mode())
        AI_ACTSetAction(s.hero, s.Mode());
    if (s.Mode() == WalkNegative || s.Mode() == WalkPositive)
    {
        float& pace = HERO_FLOAT(s.v, "mf_WalkPace");
        // Maps the stick from 0.25 to 1 onto a pace from 0 to 1: 0.625 gives 0.5. The pace then
        // closes part of the gap each frame; at 0.05 s that is a tenth, from 0 to 0.05.
        const float wanted = std::clamp((HERO_FLOAT(s.v, "mf_StickMagnitudeCopy") - 0.25f) / 0.75f, 0.0f, 1.0f);
        pace = AI_MATHLerp(pace, wanted, 2.0f * AI_TIMEGetObjectFrameTime());
        AI_ACTSetPlayerFrequency(s.hero, 0, fn_fGetCoefNormWithBoundary(s.hero, pace, 5.0f, 20.0f));
    }
    return 1000;
}

int32_t Varek_EdgeWalkStrike()
{
    const Edge s{AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
    if (!s.hero || !s.v)
        return 1000;
    // Read before the early return below, so a stick movement during a running swing is still
    // noted. The flag stays set until DrawSword clears it.
    if (fn_bIsStickInQuadrant(s.hero, 0) || fn_bIsStickFlickedWithin(s.hero, 3, 0.01f) ||
        fn_bIsStickFlickedWithin(s.hero, 4, 0.01f))
        HERO_INT(s.v, "mi_SwingBoostFlag") = 1;
    if (s.Item(1) && !AI_ANIIsMainPlayerDone(s.hero))
        return 1000;
    int32_t& pending = HERO_INT(s.v, "mi_StrikePending");
    const int32_t pad = s.Pad();
    // The 0.2 s window lets a press made shortly before the item ends count as the next swing.
    if (pending || fn_bWasActionPressedWithin(s.hero, pad, 2, 0.2f))
    {
        pending = 0;
        HERO_INT(s.v, "mi_Message236Value") = 0;
        fn_ClearWeaponHitList(s.hero);
        // Successive swings use the same action number, 212, each time with the restart bit added.
        AI_ACTSetAction(s.hero, 212 | Restart);
        fn_PlayExpression(s.hero, 1, 0.5f);
        return 1000;
    }
    if (fn_bWasActionPressedWithin(s.hero, pad, 1, 0.2f) || fn_bWasActionPressedWithin(s.hero, pad, 0, 0.2f))
    {
        fn_SetWeaponActivation(s.hero, 0, 0);
        pending = 0;
        HERO_INT(s.v, "mi_SwordInHand") = 0;
        // Picks the stance from the side saved in DrawSword, setting mode and action together so
        // that Varek_EdgeWalk finds them in agreement.
        if (HERO_INT(s.v, "mi_EdgeSideFlags") & 8)
        {
            s.Mode() = StandNegative;
            AI_ACTSetActionEx(s.hero, StandNegative, 213, 0x50, 4);
        }
        else
        {
            s.Mode() = StandPositive;
            AI_ACTSetActionEx(s.hero, StandPositive, 213, 16, 4);
        }
        fn_PlayReaction(s.hero, 4, 0, 3.0f);
        HERO_INT(s.v, "mi_State") = Walking;
        AI_AITrackCurChange(Routine(Hero_C_Key_Varek_EdgeWalk));
        return 1000;
    }
    // Neither a swing nor a way out was asked for, so he waits in action 211 with the sword still
    // in hand.
    if (AI_ANIIsMainPlayerDone(s.hero))
        AI_ACTSetAction(s.hero, 211);
    return 1000;
}

int32_t Varek_EdgeWalkHop()
{
    const Edge s{AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
    if (!s.hero || !s.v || !AI_ANIIsMainPlayerDone(s.hero))
        return 1000;
    // Works in two stages. When 206 ends, the message flag picks action 208 or 207; when that one
    // ends, the test fails and the code below returns him to the walk.
    if (AI_ACTGetCurrentAction(s.hero) == 206)
    {
        int32_t& received = HERO_INT(s.v, "mi_Message700Received");
        AI_ACTSetAction(s.hero, received ? 208 : 207);
        received = 0;
        return 1000;
    }
    fn_SetReferenceBlendMode(s.hero, 1, -1.0f, 0.0f);
    // Reverses the flag change Jump made when the hop began.
    AI_DYNChangeFlags(s.hero, KnockedFlag, 0);
    // Only the action is set here. If mi_MoveMode holds another stance, Varek_EdgeWalk switches
    // the action to it.
    AI_ACTSetAction(s.hero, StandNegative);
    // The reaction is stored for later, not played.
    HERO_INT(s.v, "mi_ReactionColumn") = 4;
    HERO_FLOAT(s.v, "mf_ReactionDuration") = 3.0f;
    const MATH_tdst_Vector probe = Add(s.Position(), {0, 0, 0.5f});
    const MATH_tdst_Vector ahead = Scaled(s.Sight(), 0.2f);
    fn_ProbeWallMaterial(s.hero, &probe, &ahead, 1);
    const MATH_tdst_Vector at = s.Position();
    fn_EmitGrabParticles(s.hero, &at, 1.5f);
    AI_AITrackCurChange(Routine(Hero_C_Key_Varek_EdgeWalk));
    return 1000;
}
