// The hero balancing along a beam (class 15, state 1501): an edge line of
// the collision data flagged 0x80400. He walks it with the stick, turns
// round, wobbles under a random disturbance the stick must counter, falls
// into a hang when he loses his balance or drops, jumps off sideways or
// ahead, attacks, and steps off its end onto the ground or a narrow ledge.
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
#include "HeroClimb.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"
#include "SOUNDbinding.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t StepOffLines = 0x43e00f;
constexpr int32_t SheatheAction = 437;
constexpr float StickDeadZone = 0.25f;
// Bounds on the stick's angle from straight ahead, in radians: about 45 and 135 degrees for the
// sideways jump and the turn, 80 for walking, and 15 and 165 for the balance.
constexpr float Across = 0.785385f;
constexpr float Backward = 2.356155f;
constexpr float WalkAlong = 1.39624f;
constexpr float BalanceAlong = 0.261795f;
constexpr float BalanceBack = 2.879745f;

// Indices into g_Refs, whose entries must stay in this same order.
enum Ref : uint32_t
{
    Corner0,
    Corner1,
    Corner2,
    HangMarker,
    RayTest,
};
SCR_tdst_ObjectRef g_Refs[] = {{Edge_C_CornerMarker0},
                               {Edge_C_CornerMarker1},
                               {Edge_C_CornerMarker3},
                               {Edge_C_GrabMarker},
                               {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Attack = nullptr;
AI_tdst_Function* g_NarrowLedge = nullptr;
AI_tdst_Function* g_Ground = nullptr;
AI_tdst_Function* g_Hang = nullptr;

// The four routines are looked up again only when the object references were refreshed; in other
// frames the stored pointers serve.
void Resolve()
{
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Attack = AI_pst_FunctionOfKey(Hero_C_Key_Varek_BeamAttack);
    g_NarrowLedge = AI_pst_FunctionOfKey(Hero_C_Key_Varek_EdgeWalk);
    g_Ground = AI_pst_FunctionOfKey(Hero_C_Key_Varek_MainState);
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
}

// Working data for one frame, built afresh by Varek_Beam and filled by OnBeam. The stick's angle
// and its absolute value a come first, then the line's index, flags and ends, with e1 as the end
// he faces. s is the stick's direction, or zero inside the dead zone. The helpers depend on that
// order: NearEnd, for one, means nothing until e1 is set.
struct Beam
{
    OBJ_tdst_GameObject* hero;
    char* v;
    int32_t index = -1, flags = 0;
    float a = 0.0f, angle = 0.0f;
    MATH_tdst_Vector e0 = Zero, e1 = Zero, s = Zero;
    // The accessors return references into the hero's variables, so helpers that take a const Beam
    // still change his state through them.
    int32_t& I(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, var, i); }
    float& F(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<float>(v, var, i); }
    MATH_tdst_Vector& V(const SCR_tdst_Var& var) const { return Hero_Ref<MATH_tdst_Vector>(v, var); }
    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
    bool Sword() const { return I(HeroVar("mi_SwordInHand")) != 0; }
    float Ratio() const { return F(HeroVar("mf_SmoothStickRatio")); }
    MATH_tdst_Vector Pos() const { return Edge_st_Position(hero); }
    MATH_tdst_Vector Sight() const { return Edge_st_Sight(hero); }
    bool NearEnd() const { return Length(Sub(e1, Pos())) < 0.5f; }
};

MATH_tdst_Vector Turned(const MATH_tdst_Vector& v, float angle)
{
    MATH_tdst_Vector axis = Up, out;
    AI_MATHVecRotateAxis(&v, &axis, angle, &out);
    return out;
}

void Place(uint32_t ref, const MATH_tdst_Vector& at)
{
    Edge_PlaceMarker(g_Refs[ref].pst_Object, at);
}

// Called when an attack begins, so that no lean or walking speed is left over from before it.
void ClearMoves(const Beam& b)
{
    b.I(HeroVar("mi_StickMoved")) = 0;
    b.I(HeroVar("mi_ShimmyDirection")) = 0;
    b.F(HeroVar("mf_WalkBlend")) = 0.0f;
    b.F(HeroVar("mf_Balance")) = 0.0f;
}

// Puts channel 1 at full weight and applies the pose at once; Jump calls it after the change to
// the falling state.
void JumpPose(OBJ_tdst_GameObject* hero)
{
    AI_ACTSetChannelFlags(hero, 1, 1, 0);
    AI_ACTSetChannelWeight(hero, 1, 1.0f);
    AI_ACTUpdatePoseNow(hero);
}

// The far point of a segment on the sphere round the centre (t in 0..1,
// the larger root); false when the segment does not leave the sphere.
bool LeavesSphere(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, const MATH_tdst_Vector& c, float r,
                  MATH_tdst_Vector& out)
{
    // Solves |m + t * d| = r for t. With a at 0, b at 2 and the centre at 0.5 on one axis and r =
    // 0.4, qa is 4, qb is -2 and qc is 0.09, so t = (2 + 1.6) / 8 = 0.45, which is the point 0.9.
    const MATH_tdst_Vector d = Sub(b, a), m = Sub(a, c);
    const float qa = Dot(d, d), qb = 2.0f * Dot(m, d), qc = Dot(m, m) - r * r;
    const float disc = qb * qb - 4.0f * qa * qc;
    // A segment of no length has qa = 0 and is refused here, before the division by it.
    if (qa <= 0.0f || disc < 0.0f)
        return false;
    const float t = (-qb + std::sqrt(disc)) / (2.0f * qa);
    // t above 1 means that the segment ends before the sphere's far side. SteerAlong relies on
    // this near the beam's end to go on to a joined line.
    if (t < 0.0f || t > 1.0f)
        return false;
    out = Add(a, Scaled(d, t));
    return true;
}

// Steers toward the point where the path leaves a small sphere ahead: on
// the beam itself, or on the line joined to it the stick points along.
void SteerAlong(Beam& b)
{
    MATH_tdst_Vector& target = b.V(HeroVar("mv_OrientationTarget"));
    const MATH_tdst_Vector pos = b.Pos();
    MATH_tdst_Vector exit;
    bool found = LeavesSphere(b.e0, b.e1, pos, 0.4f, exit) && Dot(Sub(exit, pos), Sub(b.e1, b.e0)) >= 0.0f;
    for (int32_t mode = 0; mode < 2 && !found; mode++)
    {
        const int32_t j = AI_COLLineEvtFindConnectedAlong(b.hero, 0, b.index, Edge_C_Segment, Edge_C_Beam, &target, mode);
        if (j < 0)
            continue;
        // The joined line's ends may come in either order, so both directions are tried.
        found = LeavesSphere(Edge_st_End(b.hero, 0, j, 0), Edge_st_End(b.hero, 0, j, 1), pos, 0.4f, exit) ||
                LeavesSphere(Edge_st_End(b.hero, 0, j, 1), Edge_st_End(b.hero, 0, j, 0), pos, 0.4f, exit);
    }
    if (!found)
        return;
    Place(Corner2, exit);
    target = Hero_st_Flat(Sub(exit, pos));
}

// Looks for a line joined to the beam when e1 is less than 0.5 away. A line without
// Edge_C_WallBacked leads to the ground routine in state 1031, a wall-backed one to the narrow
// ledge in state 1081. True means the state has changed and OnBeam must do nothing more this
// frame.
bool StepOff(const Beam& b)
{
    MATH_tdst_Vector sight = b.Sight();
    const int32_t j = b.NearEnd() ? AI_COLLineEvtFindConnectedAlong(b.hero, 0, b.index, Edge_C_Segment, StepOffLines,
                                                                    &sight, 0)
                                  : -1;
    if (j < 0)
        return false;
    AI_COLActivateZones(b.hero, 0x13, 0);
    b.V(HeroVar("mv_WantedSight")) = sight;
    b.I(HeroVar("mi_PrevMoveIndex")) = -2;
    b.I(HeroVar("mi_MoveIndex")) = 0;
    b.F(HeroVar("mf_HorizontalSpeed")) = 0.0f;
    if (!(AI_COLLineEvtGetFlags(b.hero, 0, j) & Edge_C_WallBacked))
    {
        b.I(HeroVar("mi_IdleStep")) = 0;
        b.I(HeroVar("mi_IdleRepeat")) = 0;
        b.I(HeroVar("mi_IdleStarted")) = 0;
        fn_StartActionWithState(b.hero, g_Ground, 330, 3, 1031);
        fn_PlayReaction(b.hero, 0, 1, 3.0f);
        return true;
    }
    const MATH_tdst_Vector along = Scaled(Hero_st_Flat(Edge_st_Direction(b.hero, 0, j)), -1.0f);
    // The number of transitions is set first, then the transition is described, and only then is
    // the movement started; FallOff keeps the same order.
    fn_SetNbBhv_OrientToObjectTransitions(b.hero, 1);
    fn_TransitionToBhv_OrientToObject(b.hero, 0, &b.e1, &along, &Up, AI_ACTGetActionDuration(b.hero, 331), 331, 0,
                                      g_NarrowLedge, 197);
    fn_StartBhv_OrientToObject(b.hero, 0, 0);
    fn_PlayReaction(b.hero, 4, 1, 3.0f);
    fn_PlaySheatheOverlay(b.hero, SheatheAction);
    b.I(HeroVar("mi_MoveIndex")) = 197;
    b.I(HeroVar("mi_BehaviourClass")) = 8;
    b.I(HeroVar("mi_State")) = 1081;
    return true;
}

bool Attack(const Beam& b)
{
    if (!fn_bIsActionJustPressed(b.hero, b.Pad(), 2))
        return false;
    ClearMoves(b);
    // Tested before mi_SwordInHand is set below, since Sword reads that same variable; the other
    // way round, action 338 would never start.
    if (!b.Sword())
    {
        b.I(HeroVar("mi_AttackHold")) = 1;
        AI_ACTSetAction(b.hero, 338);
    }
    b.I(HeroVar("mi_SwordInHand")) = 1;
    fn_PlayReaction(b.hero, 6, 1, 3.0f);
    // Leaving 1501 keeps Varek_Beam from acting while the attack runs.
    b.I(HeroVar("mi_State")) = 1502;
    AI_AITrackSet(2, g_Attack);
    return true;
}

// A jump: off sideways, off ahead, at a column or rope, or at a ledge.
// False when the stick points back and the press counts as a walk.
bool Jump(const Beam& b)
{
    fn_PlaySheatheOverlay(b.hero, SheatheAction);
    if (b.Ratio() > StickDeadZone)
    {
        // An angle of -1.2 has the size 1.2, which lies between 45 and 135 degrees, and its sign
        // picks action 336; +1.2 picks 337.
        if (b.a > Across && b.a < Backward)
        {
            b.F(HeroVar("mf_Balance")) = 0.0f;
            AI_COLActivateZones(b.hero, 0x13, 0);
            fn_TransitionToFall(b.hero, 54, 1, 0, b.angle < 0.0f ? 336 : 337, 0, 4, 0);
            JumpPose(b.hero);
            return true;
        }
        // OnBeam goes on to Walk after this, and Walk makes the turn.
        if (b.a >= Backward)
            return false;
        // With the stick ahead he leaps off only if a ray of 1.2 units, cast from 1 unit above his
        // position, meets nothing. If it hits, he tries the column, rope and ledge below, as he
        // does with the stick at rest.
        MATH_tdst_Vector origin = Add(b.Pos(), Up), ray = Scaled(b.Sight(), 1.2f);
        if (!AI_COLRayCastVectorEx(g_Refs[RayTest].pst_Object, &origin, &ray, -1, 0, 0, 1, AI_COLGetZoneFlags(b.hero),
                                   b.hero))
        {
            const MATH_tdst_Vector along = Hero_st_Flat(Sub(b.e1, b.e0));
            AI_OBJSetSightAndUp(b.hero, &along, &Up);
            fn_TransitionToFall(b.hero, 54, 1, 0, -2, 0, 0, 0);
            JumpPose(b.hero);
            return true;
        }
    }
    int32_t& toHang = b.I(HeroVar("mi_JumpToHang"));
    // Cleared before the catch is tried, so an early return does not leave an old value behind.
    toHang = 0;
    int32_t action = 333;
    if (fn_bTryCatchColumnOrRope(b.hero, -1))
        return true;
    MATH_tdst_Vector p;
    fn_vFindHangPointAhead(b.hero, &p, -0.5f, 1.5f, 1.5f, 3.2f);
    // An x equal to Hero_f_FarPoint stands for no ledge found; the jump then keeps action 333 and
    // toHang stays 0.
    if (p.x != Hero_f_FarPoint)
    {
        toHang = 1;
        b.I(HeroVar("mi_JumpTargetPending")) = 1;
        MATH_tdst_Vector& offset = b.V(HeroVar("mv_HandOffset"));
        offset = {0, -0.5f, 1.4f};
        b.V(HeroVar("mv_HangPoint")) = p;
        const int32_t type = b.I(HeroVar("mi_HangType"));
        fn_SetHangType(b.hero, type);
        action = (type & 1) || (type & 4) ? 121 : 150;
        Place(HangMarker, p);
        // Works out where his position must be for the hands to meet the ledge. Since offset.y is
        // -0.5, the subtraction moves the point half a unit along mv_LedgeDirection, and a ledge
        // at height 5 gives a target height of 3.6.
        MATH_tdst_Vector target = Sub(p, Scaled(b.V(HeroVar("mv_LedgeDirection")), offset.y));
        target.z = p.z - offset.z;
        b.V(HeroVar("mv_JumpAimPoint")) = target;
    }
    fn_TransitionToFall(b.hero, action, 1, toHang, -2, 0, 0, 0);
    return true;
}

// Sets the action only when it is not already playing, so that standing still does not restart it
// each frame.
void Stand(const Beam& b)
{
    const int32_t stand = b.Sword() ? 339 : 323;
    if (AI_ACTGetCurrentAction(b.hero) != stand)
        AI_ACTSetAction(b.hero, stand);
    b.F(HeroVar("mf_WalkBlend")) = 0.0f;
}

// False when the walk ended the frame (the turn round).
bool Walk(const Beam& b)
{
    if (b.a > Backward)
    {
        b.V(HeroVar("mv_WantedSight")) = b.s;
        b.F(HeroVar("mf_WalkBlend")) = 0.0f;
        // The top bit is joined as unsigned and then cast, because the constant does not fit a
        // signed 32-bit integer.
        const uint32_t turn = b.Sword() ? 327 : 326;
        AI_ACTSetAction(b.hero, static_cast<int32_t>(turn | 0x80000000u));
        return false;
    }
    // Between 80 and 135 degrees he neither walks nor turns, but stands.
    if (b.a > WalkAlong)
        Stand(b);
    else if (b.NearEnd() && AI_COLLineEvtFindConnected(b.hero, 0, b.index, Edge_C_Segment, Edge_C_Beam, 0) < 0)
        Stand(b);
    else if (b.Ratio() <= StickDeadZone)
    {
        // An action whose item carries flag 2 plays to its end before he stands.
        if (!AI_ACTTestCurrentItemFlags(b.hero, 2) || AI_ANIIsMainPlayerDone(b.hero))
            Stand(b);
    }
    else
    {
        const int32_t current = AI_ACTGetCurrentAction(b.hero);
        if (current != 324)
            AI_ACTSetAction(b.hero, b.Sword() ? 325 : 324);
        // The stick's ratio is rescaled from the edge of the dead zone: 0.25 gives 0, 0.625 gives
        // 0.5 and 1 gives 1. The blend eases toward that value, or toward 0.2 near the end, and
        // then sets the playback rate.
        float& blend = b.F(HeroVar("mf_WalkBlend"));
        const float dt = AI_TIMEGetObjectFrameTime();
        const MATH_tdst_Vector toEnd = Sub(b.e1, b.Pos());
        // Near the end he slows down.
        if (Length(toEnd) < 1.2f && Dot(toEnd, b.Sight()) > 0.0f)
            blend = AI_MATHLerp(blend, 0.2f, 3.0f * dt);
        else
            blend = AI_MATHLerp(blend, (b.Ratio() - StickDeadZone) / 0.75f, dt);
        AI_ACTSetPlayerFrequency(
            b.hero, 0, fn_fGetCoefNormWithBoundary(b.hero, blend, 15.0f, AI_ACTGetCurrentAction(b.hero) == 325 ? 45.0f : 60.0f));
    }
    return true;
}

// With the stick within 15 degrees of ahead or behind, the balance drifts toward a random bias of
// at most 0.5 either way, redrawn after 0.2 to 1.5 s. At other angles it moves by 1 per second
// against the sign of the angle, so holding one side from 0 reaches the limit in a second, and
// OnBeam then calls FallOff.
void Balance(const Beam& b, float& balance)
{
    const float dt = AI_TIMEGetObjectFrameTime();
    if (b.a <= BalanceAlong || b.a >= BalanceBack)
    {
        const float now = AI_TIMEGetTime();
        if (now - b.F(HeroVar("mt_Disturbance")) >= b.F(HeroVar("mf_DisturbanceInterval")))
        {
            b.F(HeroVar("mt_Disturbance")) = now;
            b.F(HeroVar("mf_DisturbanceInterval")) = AI_MATHRandomFloat(0.2f, 1.5f);
            b.F(HeroVar("mf_DisturbanceBias")) = AI_MATHRandomFloat(-0.5f, 0.5f);
        }
        balance = AI_MATHLerp(balance, b.F(HeroVar("mf_DisturbanceBias")), 3.0f * dt);
    }
    else
        balance = AI_MATHClamp(balance + AI_MATHSignF(-b.angle) * dt, -1.0f, 1.0f);
    // Reset first, so that the lean of one side does not remain when the balance changes sign.
    AI_ACTResetChannels(b.hero);
    if (balance > 0.0f)
        AI_ACTSetChannelWeight(b.hero, 1, balance);
    else if (balance < 0.0f)
        AI_ACTSetChannelWeight(b.hero, 2, -balance);
    AI_ACTSetBlendMode(b.hero, 1);
}

// Moves him from the beam into a hang below it, either by his own drop or after a lost balance.
// With the sword in hand he only plays the sheathe overlay and a reaction this frame: state and
// balance stay as they are, so a balance at its limit leads here again.
void FallOff(const Beam& b, bool drop)
{
    if (b.Sword())
    {
        b.F(HeroVar("mf_WalkBlend")) = 0.0f;
        fn_PlaySheatheOverlay(b.hero, SheatheAction);
        fn_PlayReaction(b.hero, 3, 1, 3.0f);
        return;
    }
    AI_COLActivateZones(b.hero, 0, 0x13);
    // An exact comparison: any further flag bit on the line selects hang type 8 and the second set
    // of actions.
    const bool plain = b.flags == 0x400;
    fn_SetHangType(b.hero, plain ? 4 : 8);
    const MATH_tdst_Vector pos = b.Pos();
    MATH_tdst_Vector c;
    AI_MATHClosestPointOnSegmentMargin(&pos, &b.e0, &b.e1, 0.7f, &c);
    const bool left = b.angle < 0.0f;
    if (!drop)
        fn_PlaySheatheOverlay(b.hero, SheatheAction);
    // A drop to the left from a plain line gives 144. A lost balance to the right on another line
    // gives 143 + 32 = 175.
    const int32_t action = (drop ? (left ? 144 : 145) : (left ? 142 : 143)) + (plain ? 0 : 32);
    AI_DYNChangeFlags(b.hero, 0, KnockedFlag);
    const MATH_tdst_Vector along = Hero_st_Flat(Sub(b.e1, b.e0));
    // A quarter turn from the beam's direction, its sign set by the side he falls to. The probe
    // starts 1 unit below the beam and half a unit back from it, and points along this direction.
    const MATH_tdst_Vector hangSight = Turned(along, (left ? -1.0f : 1.0f) * 1.570796f);
    const MATH_tdst_Vector probe = Sub(Add(c, {0, 0, -1.0f}), Scaled(hangSight, 0.5f));
    fn_ProbeWallMaterial(b.hero, &probe, &hangSight, 1);
    fn_SetReferenceBlendMode(b.hero, 0, 5.0f, 0.0f);
    fn_SetNbBhv_OrientToObjectTransitions(b.hero, 1);
    fn_TransitionToBhv_OrientToObject(b.hero, 0, &c, &along, &Up, 0.1f, action, 0, g_Hang, -2);
    fn_StartBhv_OrientToObject(b.hero, 1, 1);
    b.F(HeroVar("mt_HangEntryStamps"), 0) = AI_TIMEGetTime();
    b.I(HeroVar("mi_ShimmyDirection")) = 0;
    b.I(HeroVar("mi_HangEntered")) = 0;
    b.I(HeroVar("mi_BehaviourClass")) = 7;
    b.I(HeroVar("mi_State")) = 1073;
}

// One frame on the beam. The steps that can end it come in order of priority: an attack out of the
// turn, an action that must finish, losing the line, stepping off, attacking, jumping and turning
// round. Balance and falling come last, so they run only when none of these has taken the frame.
void OnBeam(Beam& b)
{
    AI_COLActivateZones(b.hero, 0x13, 0);
    b.angle = b.F(HeroVar("mf_SmoothStickAngle"));
    b.a = std::fabs(b.angle);
    const MATH_tdst_Vector sight = b.Sight();
    b.V(HeroVar("mv_WantedSight")) = sight;
    MATH_tdst_Vector& target = b.V(HeroVar("mv_OrientationTarget"));
    if (b.Ratio() > StickDeadZone)
        target = b.s = Turned(sight, -b.angle);
    else
        target = sight, b.s = Zero;
    // During the first two frames of action 327, a press made in the last 0.2 s still counts and
    // becomes the attack 341.
    if (b.I(HeroVar("mi_RecordedAction")) == 327 && AI_ACTGetPlayerFrame(b.hero, 0) < 2.0f &&
        fn_bWasActionPressedWithin(b.hero, b.Pad(), 2, 0.2f))
    {
        ClearMoves(b);
        AI_ACTSetActionEx(b.hero, 341, 341, 17, 6);
        b.I(HeroVar("mi_State")) = 1502;
        AI_AITrackSet(2, g_Attack);
        return;
    }
    if (AI_ACTTestCurrentItemFlags(b.hero, 1) && !AI_ANIIsMainPlayerDone(b.hero))
        return;
    MATH_tdst_Vector pos = b.Pos();
    // The nearest line is asked for only when the sphere search found something; otherwise the
    // index is -1 and he falls.
    b.index = AI_COLLineEvtFindInSphereWorld(b.hero, 0, &pos, 1.0f) > 0
                  ? AI_COLLineEvtFindNearest(b.hero, 0, &pos, Edge_C_Segment, Edge_C_Beam)
                  : -1;
    if (b.index < 0)
    {
        target = Zero;
        fn_TransitionToFall(b.hero, 59, 0, 0, 59, 16, 10, 0);
        return;
    }
    b.flags = AI_COLLineEvtGetFlags(b.hero, 0, b.index);
    SOUND_SetObjectSoundParam(b.hero, AI_COLLineEvtGetData(b.hero, 0, b.index));
    // Orients the line by a copy of his sight before its ends are read, so that e0 to e1 runs the
    // way he faces.
    MATH_tdst_Vector along = sight;
    AI_COLLineEvtOrient(b.hero, 0, b.index, &along);
    b.e0 = Edge_st_End(b.hero, 0, b.index, 0);
    b.e1 = Edge_st_End(b.hero, 0, b.index, 1);
    // His feet stay on the beam's line.
    MATH_tdst_Vector onLine;
    AI_MATHProjectOnLine(&pos, &b.e0, &b.e1, &onLine);
    AI_OBJSetPos(b.hero, &onLine);
    Place(Corner0, b.e0);
    Place(Corner1, b.e1);
    // Needs the ends read above and replaces the stick's direction in target with one along the
    // path, which the turn of his sight below then follows.
    SteerAlong(b);
    if (StepOff(b) || Attack(b))
        return;
    if (fn_bIsActionJustPressed(b.hero, b.Pad(), 0) && Jump(b))
        return;
    if (!Walk(b))
        return;
    MATH_tdst_Vector facing;
    // Covers a fifth of the remaining turn per frame.
    AI_MATHVecSlerp(&sight, &target, 0.2f, &facing);
    b.V(HeroVar("mv_WantedSight")) = facing;
    AI_OBJSetSightAndUp(b.hero, &facing, &Up);
    float& balance = b.F(HeroVar("mf_Balance"));
    // The drop button counts only while the lean is below half; beyond that he can fall only by
    // reaching the limit of 1.
    const bool drop = fn_bIsActionJustPressed(b.hero, b.Pad(), 1) && std::fabs(balance) < 0.5f;
    if (std::fabs(balance) < 1.0f && !drop)
    {
        Balance(b, balance);
        return;
    }
    FallOff(b, drop);
}
} // namespace

// Acts only in state 1501, so a state set by a jump, an attack or a hang ends its work from the
// next call on.
int32_t Varek_Beam()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    Beam b{hero, v};
    if (b.I(HeroVar("mi_State")) == 1501)
        OnBeam(b);
    return 1000;
}
