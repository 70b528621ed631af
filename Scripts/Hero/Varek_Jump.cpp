// The hero in the air (class 4): falling (1042) and the wall kick (1043).
// Frame by frame he catches a ledge, pole, rope or column, kicks off a
// wall, attacks from the air, or lands: softly, rolling, hard, knocked
// down, in a landing attack, or dead. Below z = -200 the death menu opens.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroAir.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SwingPole.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr int32_t FallState = 1042;
constexpr int32_t KickState = 1043;
constexpr int32_t HangClass = 7;
constexpr int32_t KnockedClass = 18;
constexpr int32_t StabClass = 10;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t SoundGroupEffects = 2;
constexpr uint32_t SoundFallScream = 0xf00f0010;
constexpr uint32_t SoundFatalLanding = 0xf00f0043;
// Compared with the hero's world z before any state is handled, so it ends a fall or a wall kick
// alike.
constexpr float DeathHeight = -200.0f;

// Indexes into g_Refs below; the order of the two must match.
enum Ref : uint32_t
{
    Global,
    Actors,
    Pulse,
    Combat,
    RayObject,
};
SCR_tdst_ObjectRef g_Refs[] = {{GameFlow_C_GlobalKey},
                               {Actor_C_ManagerKey},
                               {LEV_C_PulseObjectKey},
                               {Combat_C_ManagerKey},
                               {Hero_C_RayTestObject}};
uint32_t g_ul_Stamp = 0;
AI_tdst_Function* g_Self = nullptr;
AI_tdst_Function* g_Hang = nullptr;
AI_tdst_Function* g_Stab = nullptr;
AI_tdst_Function* g_KnockedDown = nullptr;
AI_tdst_Model* g_SwingPole = nullptr;

void Resolve()
{
    // With no change reported, the functions and the pole model from the last lookup stay in use.
    if (!Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp))
        return;
    g_Self = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Jump);
    g_Hang = AI_pst_FunctionOfKey(Hero_C_Key_Varek_Hang);
    g_Stab = AI_pst_FunctionOfKey(Hero_C_Key_Varek_FinishingStab);
    g_KnockedDown = AI_pst_FunctionOfKey(Hero_C_Key_Varek_KnockedDown);
    g_SwingPole = SCR_pst_ModelOfKey(IO_C_SwingPoleModel);
}

// Bundles the hero, his variable block and the two landing flags for one call. The accessors
// return references into the block, so writing through them changes the hero's lasting state,
// while knocked and alternate vanish with the struct. Varek_Jump and the two public entry points
// each build a fresh one.
struct Air
{
    OBJ_tdst_GameObject* hero;
    char* v;
    bool knocked = false;
    // The alternate fall's reduced landing.
    bool alternate = false;
    int32_t& I(const SCR_tdst_Var& var, uint32_t i = 0) const { return Hero_Ref<int32_t>(v, var, i); }
    float& F(const SCR_tdst_Var& var) const { return Hero_Ref<float>(v, var); }
    MATH_tdst_Vector& V(const SCR_tdst_Var& var) const { return Hero_Ref<MATH_tdst_Vector>(v, var); }
    int32_t Pad() const { return I(HeroVar("mi_PadRow")); }
};

void PulseOf(float duration, float a, float b)
{
    fn_AddVibrationRequest(g_Refs[Pulse].pst_Object, 1, duration, a, b);
}

float VerticalSpeed(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector s;
    AI_DYNGetSpeed(hero, &s);
    return s.z;
}

void StopMoving(OBJ_tdst_GameObject* hero)
{
    MATH_tdst_Vector still = Zero;
    AI_DYNSetSpeed(hero, &still);
}

void DetachUnlessKept(const Air& a)
{
    if (!a.I(HeroVar("mi_KeepCarrier")))
        Hero_Detach(a.hero);
}

void BufferAttackPresses(const Air& a)
{
    fn_BufferAttackPresses(a.hero);
}

// One orientation step in the air, ending back in this routine.
void AirStep(const Air& a, const MATH_tdst_Vector& facing, int32_t action)
{
    const MATH_tdst_Vector none = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
    // The step is given g_Self to come back to, so Resolve must have run before this is called.
    fn_SetNbBhv_OrientToObjectTransitions(a.hero, 1);
    fn_TransitionToBhv_OrientToObject(a.hero, 0, &none, &facing, &Up, 0.133f, action, 0, g_Self, -2);
    fn_StartBhv_OrientToObject(a.hero, 0, 0);
}

// Clearing mi_FallFromLedge makes Fall take a new start height on the first frame without upward
// speed. A kick at z = 5 that rises to 7 and comes down to 4 then counts as a fall of about 3, not
// 1.
void RestartFallStart(const Air& a)
{
    MATH_tdst_Vector pos = Edge_st_Position(a.hero);
    a.V(HeroVar("mv_FallStartPosition")) = pos;
    a.F(HeroVar("mf_FallStartHeight")) = pos.z;
    a.I(HeroVar("mi_FallFromLedge")) = 0;
}

// Runs state 1043. He starts in action 217, 218 or 223; a press in time sends him off the wall,
// otherwise 217 and 218 lead on to 220 or 221, and when those run out he drops back to falling.
void WallKick(const Air& a)
{
    const int32_t current = AI_ACTGetCurrentAction(a.hero);
    // Only the state changes here; the landing itself is worked out by Fall on a later call, which
    // sees the ground contact.
    if (current == 223 && AI_COLHasReport(a.hero, GroundReport))
    {
        a.I(HeroVar("mi_State")) = FallState;
        return;
    }
    // Actions whose item has flag 1 must play to the end before anything is decided. Those without
    // it pass straight on to the tests below.
    if (AI_ACTTestCurrentItemFlags(a.hero, 1) && !AI_ANIIsMainPlayerDone(a.hero))
        return;
    int32_t& side = a.I(HeroVar("mi_WallKickSide"));
    // Item flag 0x40 kicks off without a press; otherwise action 0 must have been pressed within
    // the last half second. Action 223 can never kick.
    if (current != 223 &&
        (AI_ACTTestCurrentItemFlags(a.hero, 0x40) || fn_bWasActionPressedWithin(a.hero, a.Pad(), 0, 0.5f)))
    {
        // The sight is reversed first, and the scan then looks along that new direction. A zero
        // result means that nothing was found, so the plain reversal stands.
        MATH_tdst_Vector sight = Scaled(Edge_st_Sight(a.hero), -1.0f), found;
        AI_OBJSetUpAndSight(a.hero, &sight, &Up);
        fn_vScanForNearbyAutoOrientObject(a.hero, &found, &sight, 3.0f, 8.0f, 0.52359f, 624);
        if (!AI_MATHVecIsZero(&found))
            sight = found;
        AI_ACTSetAction(a.hero, side == 0 ? 215 : 216);
        fn_PlayExpression(a.hero, 0, 0.5f);
        a.I(HeroVar("mi_EdgeProbeDone")) = 0;
        // The sides alternate: side 0 plays 215 and leaves 1, so the next kick plays 216 and
        // leaves 0. WallContact reads the same value to choose the matching contact action.
        side = 1 - side;
        RestartFallStart(a);
        AI_OBJSetUpAndSight(a.hero, &sight, &Up);
        DetachUnlessKept(a);
        // A leftover target would make Fall go on blending his sight and undo the direction just
        // set.
        a.V(HeroVar("mv_OrientationTarget")) = Zero;
        a.I(HeroVar("mi_State")) = FallState;
        // A small shift along the new sight moves him off the contact point before Fall takes
        // over.
        const MATH_tdst_Vector moved = Add(Edge_st_Position(a.hero), Scaled(sight, 0.02f));
        AI_OBJSetPos(a.hero, &moved);
        return;
    }
    // No kick came in time. Action 223 goes to the plain fall action, while 220 and 221 keep their
    // action but let go of the carrier and the turn.
    if (current != 217 && current != 218)
    {
        if (current == 223)
            AI_ACTSetAction(a.hero, 59);
        else
        {
            DetachUnlessKept(a);
            a.V(HeroVar("mv_OrientationTarget")) = Zero;
        }
        a.I(HeroVar("mi_State")) = FallState;
        return;
    }
    // Only 217 and 218 get here. The state stays 1043, so the follow-up action is judged by the
    // tests above and gives the player another chance to press.
    AI_ACTSetAction(a.hero, side == 1 ? 221 : 220);
}

// The jump toward a target reaches it: the hands take the edge there.
bool ReachTarget(const Air& a)
{
    // Needed here because Hero_b_ReachJumpTarget comes in without passing through Varek_Jump.
    Resolve();
    a.I(HeroVar("mi_JumpTargetPending")) = 0;
    OBJ_tdst_GameObject* edge = nullptr;
    fn_oGetJumpTargetEdgeObject(a.hero, &edge);
    // With no edge to hold he falls on in action 59. The pending mark is already cleared, so Fall
    // does not try this target again.
    if (!edge)
    {
        AI_ACTSetAction(a.hero, 59);
        return false;
    }
    fn_AttachToCarrier(a.hero, edge);
    StopMoving(a.hero);
    // He is placed at the aim point, while the material probe and the particles below use the
    // separate hang point.
    AI_OBJSetPos(a.hero, &a.V(HeroVar("mv_JumpAimPoint")));
    const MATH_tdst_Vector hang = a.V(HeroVar("mv_HangPoint"));
    // The probe lies slightly beyond and above the hang point: from (0, 0, 10) with sight (1, 0,
    // 0) it is (0.1, 0, 10.5).
    MATH_tdst_Vector probe = Add(hang, Scaled(Edge_st_Sight(a.hero), 0.1f));
    probe.z += 0.5f;
    fn_ProbeGroundMaterial(a.hero, &probe, 1);
    fn_EmitLandingParticles(a.hero, &hang, 0.0f);
    a.I(HeroVar("mi_BehaviourClass")) = HangClass;
    // The class is the same for both arrivals, but the state and action must be chosen as a pair:
    // 1071 with 192, or 1073 with the first hang action.
    if (AI_ACTGetCurrentAction(a.hero) == 191)
    {
        a.I(HeroVar("mi_State")) = 1071;
        AI_ACTSetAction(a.hero, 192);
    }
    else
    {
        // The model can be null when its lookup found nothing, and then the edge is treated as an
        // ordinary one.
        if (g_SwingPole && AI_AIHasModel(edge, g_SwingPole))
        {
            Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_GrabbedObject")) = edge;
            fn_SetGrabType(edge, 0);
        }
        const MATH_tdst_Vector shift = {0, 0.3f, 0};
        fn_StartZoneBlend(a.hero, &shift, 0.5f);
        AI_COLActivateZones(a.hero, 0, 0x12);
        fn_PlayReaction(a.hero, 1, 0, 5.0f);
        fn_PlayExpression(a.hero, 0, 0.5f);
        a.I(HeroVar("mi_State")) = 1073;
        AI_ACTSetAction(a.hero, a.I(HeroVar("mi_HangActions")));
    }
    AI_COLChangeZoneFlags(a.hero, 0x20, 0x200);
    AI_DYNSetFriction(a.hero, 0.0f);
    a.F(HeroVar("mf_WalkBlend")) = 0.0f;
    a.I(HeroVar("mi_ShimmyDirection")) = 0;
    a.I(HeroVar("mi_HangEntered")) = 0;
    a.F(HeroVar("mt_GrabTime")) = 0.0f;
    // Track 2 is handed over after class, state and action agree, so the hang routine starts from
    // a complete set.
    AI_AITrackSet(2, g_Hang);
    return true;
}

// The wall contact in the air: crush, nudge, push, then the kick off it.
// True when the frame ends here.
bool WallContact(const Air& a, float fallHeight)
{
    MATH_tdst_Vector speed;
    AI_DYNGetSpeed(a.hero, &speed);
    const MATH_tdst_Vector flat = {speed.x, speed.y, 0.0f};
    // Compares squared lengths, so the message needs a horizontal speed above 0.1: a speed of 0.2
    // gives 0.04 and passes, 0.05 gives 0.0025 and does not.
    if (Dot(flat, flat) > 0.01f)
        fn_bSendCrushMessage(a.hero, 0xc0, 0);
    if (fn_bNudgeTouchedBoxes(a.hero, 0xc0) || fn_bPushAwayFromObject(a.hero, 0x80))
        return true;
    // These cases rule out a kick but not the rest of the frame: false lets Fall go on with its
    // remaining air steps. A fall of 6 or more is one of them.
    if (a.knocked || AI_ACTTestCurrentItemFlags(a.hero, 8) || fallHeight >= 6.0f ||
        AI_ACTGetCurrentAction(a.hero) == 88 || AI_COLGetReportMaterialId(a.hero, WallReport) == 54)
        return false;
    AI_DYNSetFriction(a.hero, 0.0f);
    uint32_t points[15 * 3];
    // The buffer holds 15 points of three 32-bit words each. The clamp keeps the loop inside it
    // should the call report more.
    const int32_t count = std::min(AI_COLGetReportPoints(a.hero, points, 15, WallReport), 15);
    const auto* contacts = reinterpret_cast<const MATH_tdst_Vector*>(points);
    // With no contact points this stays at 1e9, so the height test below ends the frame.
    float lowest = 1e9f;
    for (int32_t i = 0; i < count; i++)
        lowest = std::min(lowest, contacts[i].z);
    // Height of the lowest contact above the hero. With him at z = 10, a contact at 10.4 stops him
    // only while he rises, and one at 11.2 stops him either way.
    const float d = lowest - Edge_st_Position(a.hero).z;
    if ((VerticalSpeed(a.hero) > 0.0f && d < 1.0f) || d > 1.0f)
        return true;
    if (fn_bTryCatchColumnOrRope(a.hero, -1))
    {
        fn_SnapSword(a.hero, 0, 3);
        return true;
    }
    const int32_t recorded = a.I(HeroVar("mi_RecordedAction"));
    // The wall is sought along his horizontal movement. With no such movement there is no
    // direction to normalise, so his sight is used, as it is for action 268.
    MATH_tdst_Vector along = (Dot(flat, flat) == 0.0f || recorded == 268) ? Edge_st_Sight(a.hero) : Unit(flat);
    MATH_tdst_Vector n;
    if (!AI_COLGetReportNormalAlong(a.hero, WallReport, &along, 0.5f, &n))
        return true;
    n = Hero_st_Flat(n);
    // What is left of the movement along the wall. For n = (-1, 0, 0) and a speed of (3, 0.5, 0)
    // it is (0, 0.5, 0), long enough to go on; a sideways 0.2 would end the frame, except in
    // action 268.
    const MATH_tdst_Vector across = Sub(flat, Scaled(n, Dot(flat, n)));
    if (recorded != 268 && Length(across) < 0.4f)
        return true;
    const MATH_tdst_Vector sight = Edge_st_Sight(a.hero);
    // The normal points out of the wall, so the negated product is large when he faces it. For
    // unit vectors, 0.5 means within 60 degrees of head-on.
    if (!AI_ACTTestCurrentItemFlags(a.hero, 0x80) || -Dot(sight, n) <= 0.5f)
        return false;
    Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_GrabbedObject")) = nullptr;
    MATH_tdst_Vector from = Edge_st_Position(a.hero), down = {0, 0, -1.6f};
    // Nothing within 1.6 below him allows the kick at once. If the ray hits something, a segment
    // or beam edge must lie within 0.5 of the hit point, so open ground close below prevents it.
    bool kick = !AI_COLRayCastVectorEx(g_Refs[RayObject].pst_Object, &from, &down, AI_COLGetZoneFlags(a.hero), 0, 0,
                                       1, 0, a.hero);
    if (!kick)
    {
        MATH_tdst_Vector hit;
        // Reads the result of the cast just made from the ray object, so no other cast on that
        // object may come between.
        AI_COLGetRayHitPoint(g_Refs[RayObject].pst_Object, &hit);
        AI_COLLineEvtFindInSphereWorld(a.hero, 0, &hit, 0.5f);
        kick = AI_COLLineEvtFindNearest(a.hero, 0, &hit, Edge_C_Segment, Edge_C_Beam) >= 0;
    }
    if (!kick)
        return true;
    fn_AddVibrationRequest(g_Refs[Pulse].pst_Object, 1, 0.1f, 165.0f, 165.0f);
    AI_COLChangeZoneFlags(a.hero, 0, 0x200);
    int32_t action = a.I(HeroVar("mi_WallKickSide")) == 0 ? 218 : 217;
    // Both must hold: Fall's probe found a wall ahead, and the secondary action 222 it may have
    // started is still running. Action 223 then replaces the side-based one, and WallKick treats
    // it differently.
    if (a.I(HeroVar("mi_EdgeProbeDone")) && AI_ACTGetSecondaryAction(a.hero) == 222)
    {
        AI_ACTStopSecondaryAction(a.hero, 0);
        action = 223;
    }
    AirStep(a, Scaled(n, 1.0f), action);
    a.I(HeroVar("mi_State")) = KickState;
    return true;
}

// The knocked flag picks the two hurt actions and the death number as one set: 429, 430 and 63, or
// 64, 65 and 62. They are stored before the transition starts.
void Fatal(const Air& a)
{
    a.I(HeroVar("mi_HurtKind")) = 1;
    a.I(HeroVar("mi_DeadFlag")) = 1;
    a.I(HeroVar("mi_HurtActionA")) = a.knocked ? 429 : 64;
    a.I(HeroVar("mi_HurtActionB")) = a.knocked ? 430 : 65;
    fn_TransitionToDeath(a.hero, a.knocked ? 63 : 62, -2, 0, 0, 3.0f, 0);
}

// Class, state and action are set before track 2 changes to the routine that carries them on. The
// loss of life, if there is one, is taken by Land beforehand.
void KnockedDown(const Air& a)
{
    a.I(HeroVar("mi_BehaviourClass")) = KnockedClass;
    a.I(HeroVar("mi_State")) = 1804;
    fn_PlayExpression(a.hero, 3, 1.5f);
    SetupZde(a.hero, 5);
    AI_ACTSetAction(a.hero, 400);
    AI_AITrackSet(2, g_KnockedDown);
    PulseOf(0.2f, 140.0f, 140.0f);
}

// The stab after a finishing leap: action (blended from `from`) in class 10.
void FinishingStab(const Air& a, int32_t action, int32_t from)
{
    AI_DYNChangeFlags(a.hero, KnockedFlag, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(a.hero, &down);
    AI_DYNSetFriction(a.hero, 0.0f);
    // A negative value means there is no action to blend from. It needs its own branch because the
    // cast would turn -1 into 65535.
    if (from >= 0)
        AI_ACTSetActionEx(a.hero, action, static_cast<uint16_t>(from), 16, 4);
    else
        AI_ACTSetAction(a.hero, action);
    a.I(HeroVar("mi_BehaviourClass")) = StabClass;
    a.I(HeroVar("mi_State")) = 1143;
    AI_AITrackSet(2, g_Stab);
    PulseOf(0.1f, 140.0f, 140.0f);
}

void Attack(const Air& a, int32_t attack)
{
    fn_TransitionToAttack(a.hero, attack);
    PulseOf(0.1f, 140.0f, 140.0f);
}

void CommonEnd(const Air& a, int32_t move)
{
    PulseOf(0.1f, 140.0f, 140.0f);
    // With the sword in hand and a combat target, every ordinary landing goes to attack 450 and
    // the requested move is ignored.
    if (a.I(HeroVar("mi_SwordInHand")) && Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_CombatTarget")))
    {
        fn_TransitionToAttack(a.hero, 450);
        return;
    }
    // Only move -1 is open to change. The stick angle turns his sight about the vertical, and more
    // than about 125 degrees away from it gives move 0: a stick straight back (180) does, one at
    // 90 keeps -1.
    if (move == -1 && !a.alternate)
    {
        const MATH_tdst_Vector sight = Edge_st_Sight(a.hero);
        MATH_tdst_Vector axis = Up, stick;
        AI_MATHVecRotateAxis(&sight, &axis, -a.F(HeroVar("mf_SmoothStickAngle")), &stick);
        if (AI_MATHVecAngle(&stick, &sight) > 2.181662f)
            move = 0;
    }
    fn_TransitionToMovement(a.hero, move, -2, 0, 0);
}

// Landing attacks after a leap (506, 507) or with the flag-8 item.
bool LandingAttack(const Air& a)
{
    const int32_t recorded = a.I(HeroVar("mi_RecordedAction"));
    // The second slot filled by fn_BufferAttackPresses: 2 or 3 for the action pressed, -1 while
    // empty. It decides the follow-up to a leap.
    const int32_t second = a.I(HeroVar("mi_BufferedAttacks"), 1);
    const bool powers = a.I(HeroVar("mi_PowersEnabled")) != 0;
    OBJ_tdst_GameObject* target = Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_CombatTarget"));
    OBJ_tdst_GameObject* combat = g_Refs[Combat].pst_Object;
    // Once this mark is set, only actions 506 and 507 start an attack. Any other action returns
    // false without reaching the tests further down.
    if (a.I(HeroVar("mi_LandingAttack")))
    {
        // The stab needs powers, a 3 in the second slot and a target whose state flags are not 2.
        // If one is missing, the press ends in 510, as an empty slot does.
        if (recorded == 506)
        {
            if (second == 2)
                Attack(a, 502);
            else if (powers && second == 3 && target && fn_iGetActorStateFlags(combat, target) != 2)
                FinishingStab(a, 591, 504);
            else
                Attack(a, 510);
            return true;
        }
        if (recorded == 507)
        {
            const bool accepts = target && fn_bActorAcceptsInteraction(combat, a.hero, target, 6);
            // A 2 gives 503 when the target accepts the interaction and 502 when it does not or
            // there is no target; a 3 gives 501, and anything else 510.
            Attack(a, second == 2 ? (accepts ? 503 : 502) : second == 3 ? 501 : 510);
            return true;
        }
        return false;
    }
    if (AI_ACTTestCurrentItemFlags(a.hero, 8))
    {
        // Action 2 is asked first, so it wins when both were pressed within the half second.
        const int32_t attack = fn_bWasActionPressedWithin(a.hero, a.Pad(), 2, 0.5f)                ? 500
                               : powers && fn_bWasActionPressedWithin(a.hero, a.Pad(), 3, 0.5f) ? 501
                                                                                                  : 510;
        Attack(a, attack);
        return true;
    }
    // Here the recorded action number is itself the attack number.
    if (recorded == 523 || recorded == 524)
    {
        fn_TransitionToAttack(a.hero, recorded);
        return true;
    }
    return false;
}

// Works down a list of outcomes and stops at the first that applies: slides, skids and push-offs,
// then the narrow ledge, then the height of the fall, then knocked down, stab, landing attack or
// ordinary end. True from LandingAttack keeps CommonEnd from starting a second transition.
void Land(const Air& a, float fallHeight)
{
    a.F(HeroVar("mt_GrabTime")) = 0.0f;
    a.I(HeroVar("mi_HitWhileHanging")) = 0;
    // For half a second after a slide-off a ground contact is ignored, except in the alternate
    // landing. With a slide at 12.0, contact at 12.3 returns here and at 12.5 goes on.
    if (!a.alternate && AI_TIMEGetTime() - a.F(HeroVar("mt_SlideOff")) < 0.5f)
        return;
    int32_t done = 0;
    if (!a.alternate && fn_bSkidOnMaterial(a.hero, &done))
    {
        PulseOf(0.15f, 180.0f, 180.0f);
        return;
    }
    if (a.knocked && fn_bSlideOffEdge(a.hero))
    {
        PulseOf(0.15f, 180.0f, 180.0f);
        return;
    }
    if (fn_bSlideOffUnstandable(a.hero, 0))
    {
        fn_bSendCrushMessage(a.hero, 0xc0, 0);
        if (fn_bNudgeTouchedBoxes(a.hero, 0xc0) && !a.alternate)
            fn_PushInRandomDirection(a.hero, 5.0f, 3.0f);
        return;
    }
    if (fn_bPushOffLineEvent(a.hero))
    {
        fn_bSendCrushMessage(a.hero, 0xc0, 0);
        fn_bNudgeTouchedBoxes(a.hero, 0xc0);
        return;
    }
    // From here on the landing is accepted. The exits above leave him falling, so the resets below
    // must not move ahead of them.
    if (fn_bPushAwayFromObject(a.hero, GroundReport) || a.I(HeroVar("mi_LandingHold")))
        return;

    if (!a.knocked)
        fn_SetReferenceBlendMode(a.hero, 1, -1.0f, 0.0f);
    a.I(HeroVar("mi_EdgeProbeDone")) = 0;
    a.I(HeroVar("mi_StopOnTurn")) = 1;
    // While a walk to an object is active, the object held in this variable is still needed.
    if (!a.I(HeroVar("mi_WalkToActive")))
        Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_GrabbedObject")) = nullptr;
    a.I(HeroVar("mi_MoveIndex")) = -2;
    AI_COLChangeZoneFlags(a.hero, 0, 0x200);
    fn_AttachToCarrier(a.hero, AI_COLGetReportObject(a.hero, GroundReport));
    // The step is tried only when the current action is the seventh hang action; otherwise the
    // call is not made at all.
    if (AI_ACTGetCurrentAction(a.hero) == a.I(HeroVar("mi_HangActions"), 6) &&
        fn_bStepOntoNarrowLedge(a.hero, &done))
    {
        PulseOf(0.1f, 140.0f, 140.0f);
        return;
    }
    fn_EmitImpactEffects(a.hero, fallHeight);
    fn_StopDrawOverlay(a.hero);
    // Shared by two endings: a fall beyond the fatal height, and a hard fall that takes the last
    // life points.
    auto fatal = [&]
    {
        Fatal(a);
        if (!a.alternate)
            AI_SNDPlay(a.hero, SoundGroupEffects, SoundFatalLanding);
        PulseOf(0.2f, 180.0f, 180.0f);
        MATH_tdst_Vector normal;
        AI_COLGetReportNormal(a.hero, GroundReport, &normal);
        // Lays him to the slope of the ground he hit instead of leaving him upright.
        AI_OBJSetUp(a.hero, &normal);
        StopMoving(a.hero);
    };
    // The fatal limit is tested before the hard one, since a fatal fall passes both. A fall of
    // exactly the limit is not fatal.
    if (fallHeight > Hero_f_FatalFall)
    {
        fatal();
        return;
    }
    if (fallHeight > Hero_f_HardFall)
    {
        // Pushing the stick toward his sight turns a hard landing into action 60 and costs no
        // life. A knocked hero cannot do this.
        if (!a.knocked && fn_bIsStickPushedTowardSight(a.hero, 1.047198f, 0.25f, 0))
        {
            AI_ACTSetAction(a.hero, 60);
            CommonEnd(a, -2);
            return;
        }
        int32_t& life = a.I(HeroVar("mi_LifePoints"));
        // The loss stops at zero: 25 points become 15, while 7 become 0 and lead to the fatal
        // ending.
        life = std::max(life - 10, 0);
        if (life == 0)
        {
            fatal();
            return;
        }
        fn_SendCompanionMessage(a.hero, 340, nullptr);
        if (a.knocked)
        {
            KnockedDown(a);
            return;
        }
        AI_ACTSetAction(a.hero, 61);
        PulseOf(0.2f, 140.0f, 140.0f);
        CommonEnd(a, -2);
        return;
    }
    // Below the hard limit a knocked hero still goes down, but loses no life points.
    if (a.knocked)
    {
        KnockedDown(a);
        return;
    }
    if (a.I(HeroVar("mi_RecordedAction")) == 508)
    {
        FinishingStab(a, 509, -1);
        return;
    }
    if (LandingAttack(a))
        return;
    // Action 86 fixes the move at 0; with -1, CommonEnd decides from the stick.
    CommonEnd(a, AI_ACTGetCurrentAction(a.hero) == 86 ? 0 : -1);
}

// One frame of state 1042. The order matters: grabs come before the ground test, so catching a
// ledge or pole wins over landing, and each success returns because it has already set up what
// follows. The hero lands only with ground contact after he has stopped rising.
void Fall(Air& a)
{
    a.knocked = AI_ACTTestNextItemFlags(a.hero, 0x1000) != 0;
    BufferAttackPresses(a);
    const int32_t recorded = a.I(HeroVar("mi_RecordedAction"));
    const float now = AI_TIMEGetTime();
    const float sinceSlide = now - a.F(HeroVar("mt_SlideOff"));
    int32_t& stuck = a.I(HeroVar("mi_StuckCounter"));
    // The stuck count is kept only in these four actions and from half a second after a slide-off;
    // otherwise it is reset. Above 20, with ground or wall contact, he is pushed loose.
    const bool stuckAction = recorded == 59 || recorded == 69 || recorded == 70 || recorded == 399;
    if (!stuckAction || sinceSlide < 0.5f)
        stuck = 0;
    else if (stuck > 20 && (AI_COLHasReport(a.hero, GroundReport) || AI_COLHasReport(a.hero, WallReport)))
        fn_PushInRandomDirection(a.hero, 10.0f, 3.0f);
    if (!AI_ACTTestCurrentItemFlags(a.hero, 8) && recorded != 48 && recorded != 479)
    {
        MATH_tdst_Vector pos = Edge_st_Position(a.hero);
        fn_Repulse_At(g_Refs[Actors].pst_Object, a.hero, &pos, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
    }
    if (recorded == 259 || recorded == 268)
    {
        MATH_tdst_Vector up, sight = Edge_st_Sight(a.hero), blended;
        AI_OBJGetUp(a.hero, &up);
        // Closes part of the gap to upright each frame, scaled by frame time: at 0.02 seconds the
        // factor is 0.1.
        AI_MATHVecLerp(&up, &Up, 5.0f * AI_TIMEGetObjectFrameTime(), &blended);
        AI_OBJSetUpAndSight(a.hero, &sight, &blended);
    }
    const int32_t pad = a.Pad();
    if (!a.knocked && fn_bIsActionJustPressed(a.hero, pad, 0) && recorded != 48 && recorded != 333 &&
        recorded != 479 && !a.I(HeroVar("mi_EdgeProbeDone")))
    {
        MATH_tdst_Vector from = Edge_st_Position(a.hero), ray = Scaled(Edge_st_Sight(a.hero), 4.0f);
        from.z += 1.0f;
        // The mark is set only when the ray hits and the material flags are 0, so after a miss a
        // new press may probe again.
        if (AI_COLRayCastVector(g_Refs[RayObject].pst_Object, &from, &ray, -1, 0, 0, 1) &&
            AI_COLGetReportMaterialFlags(a.hero, 0xffff) == 0)
        {
            a.I(HeroVar("mi_EdgeProbeDone")) = 1;
            MATH_tdst_Vector hit;
            AI_COLGetRayHitPoint(g_Refs[RayObject].pst_Object, &hit);
            // Closer than this there is no lead-in action, and WallContact then uses the
            // side-based kick action.
            if (Length(Sub(hit, from)) > 1.0f)
                AI_ACTSetSecondaryAction(a.hero, 222);
        }
    }
    const bool pending = a.I(HeroVar("mi_JumpTargetPending")) != 0;
    // A pending jump target is left alone, since ReachTarget ends that jump. Otherwise the
    // recorded speed is put back before the fall action starts.
    if (!pending && AI_ANIIsMainPlayerDone(a.hero) && recorded != 70)
    {
        AI_DYNSetSpeed(a.hero, &a.V(HeroVar("mv_RecordedSpeed")));
        AI_ACTSetAction(a.hero, 59);
    }
    const float vz = VerticalSpeed(a.hero);
    const float z = Edge_st_Position(a.hero).z;
    // The height is measured from the first frame without upward speed, not from the take-off.
    // Until then the mark stays 0, which also blocks the landing below.
    if (!a.I(HeroVar("mi_FallFromLedge")) && vz <= 0.0f)
    {
        a.I(HeroVar("mi_MoveIndex")) = 2;
        a.I(HeroVar("mi_FallFromLedge")) = 1;
        a.F(HeroVar("mf_FallStartHeight")) = z;
    }
    const float fallHeight = a.F(HeroVar("mf_FallStartHeight")) - z;
    if (fallHeight > 9.0f && !a.I(HeroVar("mi_ScreamPlayed")) && sinceSlide >= 0.3f)
    {
        a.I(HeroVar("mi_ScreamPlayed")) = 1;
        AI_SNDStopVoices();
        AI_SNDPlay(a.hero, SoundGroupEffects, SoundFallScream);
    }
    const bool fromLedge = a.I(HeroVar("mi_FallFromLedge")) != 0;
    if (fromLedge && fallHeight > 0.1f)
    {
        AI_COLChangeZoneFlags(a.hero, 0x200, 0);
        fn_bSendCrushMessage(a.hero, 0x2000, 0);
    }
    if (!a.knocked)
    {
        // The target counts as reached as soon as he starts to come down. The frame ends whether
        // or not an edge was found.
        if (pending && vz < 0.0f)
        {
            ReachTarget(a);
            return;
        }
        // The catch is called last because it acts when it succeeds; after a drop of 7 or more it
        // is no longer tried.
        if ((!fromLedge || fallHeight < 7.0f) && !AI_ACTTestCurrentItemFlags(a.hero, 8) &&
            fn_bTryCatchColumnOrRope(a.hero, -1))
        {
            fn_SnapSword(a.hero, 0, 3);
            AI_DYNSetFriction(a.hero, 0.0f);
            AI_COLChangeZoneFlags(a.hero, 0, 0x200);
            return;
        }
    }
    const int32_t current = AI_ACTGetCurrentAction(a.hero);
    // During the first nine frames of action 371 no ledge, wall or ground is looked at.
    if (current == 371 && AI_ACTGetPlayerFrame(a.hero, 0) < 9.0f)
        return;
    int32_t grabbed = 0;
    if (!a.knocked && !pending && current != 48 && fn_bTryCatchLedge(a.hero, &grabbed))
    {
        AI_COLChangeZoneFlags(a.hero, 0, 0x200);
        a.F(HeroVar("mt_GrabTime")) = 0.0f;
        a.I(HeroVar("mi_HitWhileHanging")) = 0;
        a.I(HeroVar("mi_JumpTargetPending")) = 0;
        AI_DYNSetFriction(a.hero, 0.0f);
        return;
    }
    // Ground contact while he is still rising is not a landing, so touching the floor at take-off
    // does not end the jump.
    if (!AI_COLHasReport(a.hero, GroundReport) || !fromLedge)
    {
        // An early press in action 89 starts the wall kick state directly, without the checks in
        // WallContact.
        if (recorded == 89 && AI_ACTGetPlayerFrame(a.hero, 0) < 6.0f &&
            fn_bWasActionPressedWithin(a.hero, pad, 0, 0.1f))
        {
            Hero_Ref<Ptr32<OBJ_tdst_GameObject>>(a.v, HeroVar("mo_GrabbedObject")) = nullptr;
            AirStep(a, Edge_st_Sight(a.hero), 218);
            RestartFallStart(a);
            a.I(HeroVar("mi_State")) = KickState;
            return;
        }
        if (AI_COLHasReport(a.hero, WallReport) && WallContact(a, fallHeight))
            return;
        if (recorded == 479)
        {
            const float frame = AI_ACTGetPlayerFrame(a.hero, 0);
            // Inside these frames a press of action 2 or 3 changes the action. The frame ends here
            // even without a press, so the turn below waits.
            if (frame >= 3.0f && frame <= 10.0f)
            {
                if (fn_bWasActionPressedWithin(a.hero, pad, 2, 0.2f))
                    AI_ACTSetAction(a.hero, 481);
                else if (a.I(HeroVar("mi_PowersEnabled")) && fn_bWasActionPressedWithin(a.hero, pad, 3, 0.2f))
                    AI_ACTSetAction(a.hero, 482);
                return;
            }
        }
        MATH_tdst_Vector& target = a.V(HeroVar("mv_OrientationTarget"));
        if (!AI_MATHVecIsZero(&target))
        {
            // The turn takes 0.2 seconds: after 0.05 the blend is 0.25, and from 0.2 on it is held
            // at 1. The target is then cleared, which ends the turn.
            const float t = std::min((now - a.F(HeroVar("mt_OrientationStartTime"))) / 0.2f, 1.0f);
            MATH_tdst_Vector sight;
            AI_MATHVecLerp(&a.V(HeroVar("mv_WantedSight")), &target, t, &sight);
            AI_OBJSetUpAndSight(a.hero, &sight, &Up);
            if (t >= 1.0f)
                target = Zero;
        }
        return;
    }
    Land(a, fallHeight);
}
} // namespace

bool Hero_b_ReachJumpTarget(OBJ_tdst_GameObject* hero, char* vars)
{
    return ReachTarget(Air{hero, vars});
}

// The caller supplies the fall height and both flags, so the start height kept by Fall plays no
// part. Resolve runs first because Land uses the resolved objects and functions.
void Hero_LandFromFall(OBJ_tdst_GameObject* hero, char* vars, float fallHeight, bool knocked, bool alternate)
{
    Resolve();
    Air a{hero, vars};
    a.knocked = knocked;
    a.alternate = alternate;
    Land(a, fallHeight);
}

// The height test comes before the states, so below it neither handler runs. States other than
// 1042 and 1043 do nothing here.
int32_t Varek_Jump()
{
    Air a{AI_gpst_CurrentGameObject, Hero_pc_CurrentVars()};
    if (!a.hero || !a.v)
        return 1000;
    Resolve();
    if (Edge_st_Position(a.hero).z < DeathHeight)
    {
        fn_OpenDeathMenu(g_Refs[Global].pst_Object);
        return 1000;
    }
    const int32_t state = a.I(HeroVar("mi_State"));
    if (state == KickState)
        WallKick(a);
    else if (state == FallState)
        Fall(a);
    return 1000;
}

// Fresh presses of the attack actions fill the first empty slot.
void fn_BufferAttackPresses(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t pad = Hero_Ref<int32_t>(v, HeroVar("mi_PadRow"));
    // With both pressed in the same frame, 2 is stored before 3.
    for (int32_t action : {2, 3})
    {
        if (!fn_bIsActionJustPressed(hero, pad, action))
            continue;
        // Starting from -1, -1, a press of 3 gives 3, -1 and a later 2 gives 3, 2. With both slots
        // taken a further press is dropped, so the earliest two are kept.
        for (uint32_t slot = 0; slot < 2; slot++)
            if (Hero_Ref<int32_t>(v, HeroVar("mi_BufferedAttacks"), slot) == -1)
            {
                Hero_Ref<int32_t>(v, HeroVar("mi_BufferedAttacks"), slot) = action;
                break;
            }
    }
}
