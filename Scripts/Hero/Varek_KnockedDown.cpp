// Three short states of the behaviour track: the hero knocked down (class
// 18, states 1803-1806), the jump across to the far side of a column, and
// the turn of a jump off a vertical pole.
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
#include "ActorManager.h"
#include "HeroEdges.h"
#include "HeroKeys.h"
#include "HeroMessages.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

using namespace AI_VecOps;

namespace
{
// Drives the hero through being knocked down, jumping across a column and turning off a pole, each
// as a routine that runs once a frame until it hands over. The knock-down routine dispatches on
// the state variable: going down leads to lying or to a fall, and from lying he can block, get up
// or strike. The other two place him by hand around an axis and switch track 2 when their
// animation or time is over. Managers are reached through a shared reference table, which has to
// be refreshed before it is read.
constexpr MATH_tdst_Vector Zero = {0, 0, 0};
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr int32_t GroundReport = 0x40;
constexpr int32_t WallReport = 0x80;
constexpr int32_t KnockedFlag = 0x40000000;
constexpr int32_t GoingDown = 1803, Down = 1804, Rising = 1805, Blocking = 1806;

// These values index g_Refs, so both lists must keep the same order.
enum Ref : uint32_t
{
    ActorManager,
    CameraManager,
};
SCR_tdst_ObjectRef g_Refs[] = {{Actor_C_ManagerKey}, {Hero_C_CameraManager}};
uint32_t g_ul_Stamp = 0;

// The routines that read g_Refs call this first; an entry may still be null afterwards, so each
// use tests it.
void Resolve()
{
    Hero_b_RefreshRefs(g_Refs, &g_ul_Stamp);
}

// Accepts a press up to the given time back, so a button hit shortly before the state could react
// to it still counts.
bool Pressed(OBJ_tdst_GameObject* hero, char* v, int32_t action, float within = 0.2f)
{
    return fn_bWasActionPressedWithin(hero, HERO_INT(v, "mi_PadRow"), action, within) != 0;
}

// The orientation target is cleared because the take-off turns the hero for as long as it is not
// zero, and an old one would turn him on his next jump.
void KnockedFall(OBJ_tdst_GameObject* hero, char* v)
{
    fn_TransitionToFall(hero, 399, 0, 0, -2, 0, 0, 1);
    HERO_VEC(v, "mv_OrientationTarget") = Zero;
}

void SplashOnSpecialGround(char* v)
{
    if (HERO_INT(v, "mi_OnMaterial53"))
        HERO_FLOAT(v, "mt_SplashTime") = AI_TIMEGetTime();
}

// Gets up when jump or attack was pressed; else lies on. True when he rose.
bool GetUp(OBJ_tdst_GameObject* hero, char* v)
{
    if (!Pressed(hero, v, 0) && !Pressed(hero, v, 2))
    {
        // The lying action is set again only when the animation has run out, so it is not
        // restarted every frame.
        if (AI_ANIIsMainPlayerDone(hero))
            AI_ACTSetAction(hero, 422);
        return false;
    }
    HERO_OBJ(v, "mo_CombatTarget") = nullptr;
    HERO_FLOAT(v, "mt_GrabTime") = 0.0f;
    SplashOnSpecialGround(v);
    // With the sword already in hand he rises into an attack, otherwise into plain movement.
    if (HERO_INT(v, "mi_SwordInHand"))
        fn_TransitionToAttack(hero, 450);
    else
        fn_TransitionToMovement(hero, 0, 421, 80, 12);
    fn_PlayExpression(hero, 0, 1.0f);
    return true;
}

// The strike from the ground, or the fight's finishing move.
void StrikeFromGround(OBJ_tdst_GameObject* hero, char* v)
{
    int32_t finished = 0;
    fn_bTryFinishFromGround(hero, &finished);
    if (!finished)
    {
        // When both were pressed the sword wins, as the choice of action below asks for it first.
        const bool sword = Pressed(hero, v, 2);
        const bool power = HERO_INT(v, "mi_PowersEnabled") && Pressed(hero, v, 3);
        if (!sword && !power)
        {
            // Attack is already ruled out here, so within GetUp only the jump button can still
            // raise him.
            GetUp(hero, v);
            return;
        }
        AI_ACTSetAction(hero, sword ? 551 : 555);
        OBJ_tdst_GameObject* target = nullptr;
        const MATH_tdst_Vector sight = Edge_st_Sight(hero);
        if (OBJ_tdst_GameObject* manager = g_Refs[ActorManager].pst_Object)
            fno_GetBestActorForMultiTarget(manager, &target, 1, hero, nullptr, &sight, 3.141593f, 4.5f, 5);
        // Stored even when null, so a target from an earlier fight does not stay behind.
        HERO_OBJ(v, "mo_CombatTarget") = target;
    }
    else if (AI_AITrackIs(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_FinishingStab)))
        return;
    // Shared by a normal strike and by a finishing move that has not put its own routine on track
    // 2. The attack values are reset before the sword fight takes over, so that it starts from a
    // fresh count.
    SplashOnSpecialGround(v);
    fn_ResetAttackState(hero);
    HERO_FLOAT(v, "mf_AttackCountdown") = 15.0f;
    HERO_INT(v, "mi_AttackSubState") = 0;
    HERO_FLOAT(v, "mf_AttackSubTimer") = 0.0f;
    fn_PlayExpression(hero, 0, 1.0f);
    HERO_INT(v, "mi_BehaviourClass") = 10;
    HERO_INT(v, "mi_State") = 1808;
    AI_DYNChangeFlags(hero, KnockedFlag, 0);
    MATH_tdst_Vector down = {0, 0, -1};
    AI_DYNSetUserVector(hero, &down);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_SwordFight));
}

void LyingDown(OBJ_tdst_GameObject* hero, char* v)
{
    const bool swordEnabled = HERO_INT(v, "mi_SwordEnabled") != 0;
    int32_t& inHand = HERO_INT(v, "mi_SwordInHand");
    // Blocking is asked first and so goes before striking and getting up while its button is held.
    if (swordEnabled && !AI_ACTTestCurrentItemFlags(hero, 1) && fn_iIsActionHeld(hero, HERO_INT(v, "mi_PadRow"), 5))
    {
        // Starts the block upright; Block eases on from the stored value.
        HERO_FLOAT(v, "mf_KnockLean") = 0.0f;
        if (inHand)
            AI_ACTSetAction(hero, 423);
        else
            AI_ACTSetActionEx(hero, 423, 441, 64, 6);
        inHand = 1;
        HERO_INT(v, "mi_State") = Blocking;
        return;
    }
    if (!inHand)
    {
        if ((swordEnabled && Pressed(hero, v, 2)) || (HERO_INT(v, "mi_PowersEnabled") && Pressed(hero, v, 3)))
            AI_ACTSetActionEx(hero, 442, 441, 16, 6);
        else
            GetUp(hero, v);
        return;
    }
    StrikeFromGround(hero, v);
}

// He stays in the block until the button is up, the current item no longer carries flag 1 and no
// blend is running.
void Block(OBJ_tdst_GameObject* hero, char* v)
{
    if (!AI_ACTTestCurrentItemFlags(hero, 1) && !AI_ACTIsBlending(hero) &&
        !fn_iIsActionHeld(hero, HERO_INT(v, "mi_PadRow"), 5))
    {
        AI_ACTSetAction(hero, 422);
        HERO_INT(v, "mi_State") = Down;
        return;
    }
    if (!AI_ACTIsChannelUsed(hero, 1))
        return;
    float& lean = HERO_FLOAT(v, "mf_KnockLean");
    const float angle = HERO_FLOAT(v, "mf_StickAngle");
    // Past a stick ratio of 0.25 a positive angle asks for a lean of -1 and a negative one for 1;
    // otherwise he returns to 0.
    const float wanted = HERO_FLOAT(v, "mf_StickRatio") > 0.25f ? (angle > 0.0f ? -1.0f : angle < 0.0f ? 1.0f : 0.0f) : 0.0f;
    // With a frame time of 0.02 the factor is 0.14, so a lean of 0 that should reach 1 goes to
    // 0.14 and then to about 0.26.
    lean = AI_MATHLerp(lean, wanted, 7.0f * AI_TIMEGetObjectFrameTime());
    AI_ACTResetChannels(hero);
    // Both weights were reset just before, so only one side is ever active: a lean of -0.3 gives
    // channel 2 a weight of 0.3.
    if (lean < 0.0f)
        AI_ACTSetChannelWeight(hero, 2, -lean);
    else
        AI_ACTSetChannelWeight(hero, 1, lean);
}
} // namespace

int32_t Varek_KnockedDown()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    // A reference, so assigning to it below changes the hero's state variable itself.
    int32_t& state = HERO_INT(v, "mi_State");
    if (state != GoingDown)
    {
        // The ground goes before the wall when both report a contact.
        const int32_t report = AI_COLHasReport(hero, GroundReport) ? GroundReport
                               : AI_COLHasReport(hero, WallReport) ? WallReport
                                                                   : 0;
        OBJ_tdst_GameObject* manager = g_Refs[ActorManager].pst_Object;
        if (report && manager && Hero_b_ReportOnMaterial(hero, report, 0x20))
        {
            const MATH_tdst_Vector at = Edge_st_Position(hero);
            fn_Repulse_At(manager, hero, &at, 1.3f, 0.1f, 100.0f, -3.0f, 3.0f);
        }
    }
    switch (state)
    {
    case GoingDown:
    {
        const bool ground = AI_COLHasReport(hero, GroundReport) != 0;
        // Action 419 may turn into a fall early, once it is past frame 4 without ground;
        // everything else waits for item 1.
        if (HERO_INT(v, "mi_RecordedAction") == 419 && AI_ACTGetPlayerFrame(hero, 0) > 4.0f && !ground)
        {
            KnockedFall(hero, v);
            break;
        }
        if (AI_ACTGetCurrentItem(hero) != 1)
            break;
        if (!ground)
            KnockedFall(hero, v);
        else if (!fn_bSlideOffEdge(hero))
        {
            SetupZde(hero, 5);
            HERO_FLOAT(v, "mt_KnockDown") = AI_TIMEGetTime();
            state = Down;
        }
        break;
    }
    case Rising:
        if (AI_ANIIsMainPlayerDone(hero))
        {
            AI_ACTSetAction(hero, 422);
            state = Down;
        }
        break;
    case Blocking: Block(hero, v); break;
    case Down: LyingDown(hero, v); break;
    default: break;
    }
    return 1000;
}

int32_t Varek_ColumnJumpAcross()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    OBJ_tdst_GameObject* column = HERO_OBJ(v, "mo_GrabbedObject");
    if (!column)
        return 1000;
    const MATH_tdst_Vector base = Edge_st_Position(column);
    MATH_tdst_Vector columnUp;
    AI_OBJGetUp(column, &columnUp);
    MATH_tdst_Vector position = Edge_st_Position(hero);
    if (!AI_ANIIsMainPlayerDone(hero))
    {
        // Eased to the nearest height step of the column.
        MATH_tdst_Vector offset = Sub(position, base), local, world;
        AI_MATHVecWorldToLocal(column, &offset, &local);
        // Rounding is done in the column's own space, so a tilted column keeps its steps along its
        // axis. A local height of 1.3 goes to 1.5.
        local.z = AI_MATHRoundTo(local.z, 0.5f);
        AI_MATHVecLocalToWorld(column, &local, &world);
        const MATH_tdst_Vector target = Add(base, world);
        AI_MATHVecLerp(&position, &target, 10.0f * AI_TIMEGetObjectFrameTime(), &position);
        AI_OBJSetPos(hero, &position);
        const MATH_tdst_Vector top = Add(base, columnUp);
        MATH_tdst_Vector anchor;
        // The camera follows the point on the column's axis nearest to the hero, not the hero
        // himself.
        AI_MATHProjectOnLine(&position, &base, &top, &anchor);
        fn_SetCameraAnchor(hero, &anchor);
        return 1000;
    }
    const MATH_tdst_Vector sight = Edge_st_Sight(hero);
    MATH_tdst_Vector up;
    AI_OBJGetUp(hero, &up);
    // The axis is taken to lie 0.55 ahead of him. With the base at the origin, sight (0, 1, 0) and
    // position (0, -0.55, 1.6), the point ahead is 1.6 from the base, h becomes 1.5 and he is set
    // to (0, -0.55, 1.5).
    const float h = AI_MATHRoundTo(Length(Sub(Add(position, Scaled(sight, 0.55f)), base)), 0.5f);
    position = Add(Sub(base, Scaled(sight, 0.55f)), Scaled(up, h));
    AI_OBJSetPos(hero, &position);
    AI_ACTSetActionEx(hero, 285, 311, 80, 10);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Column));
    return 1000;
}

int32_t Varek_PoleJumpTurn()
{
    OBJ_tdst_GameObject* hero = AI_gpst_CurrentGameObject;
    char* v = Hero_pc_CurrentVars();
    if (!hero || !v)
        return 1000;
    Resolve();
    const float duration = HERO_FLOAT(v, "mf_StepDuration", 0);
    const float elapsed = AI_TIMEGetTime() - HERO_FLOAT(v, "mt_OrientationStartTime");
    const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    MATH_tdst_Vector turned;
    AI_MATHVecSlerp(&HERO_VEC(v, "mv_StepStartSight"), &HERO_VEC(v, "mv_StepSight", 0), t, &turned);
    turned = Hero_st_Flat(turned);
    AI_OBJSetSightAndUp(hero, &turned, &Up);
    // The start position serves as the centre of the turn and he is kept 0.7 behind it: centre (0,
    // 0, 2) with sight (1, 0, 0) puts him at (-0.7, 0, 2).
    const MATH_tdst_Vector at = Sub(HERO_VEC(v, "mv_StepStartPosition"), Scaled(turned, 0.7f));
    AI_OBJSetPos(hero, &at);
    if (t < 1.0f)
        return 1000;
    // Only done with the turn complete, since he must stay attached while he is still being placed
    // around the pole.
    Hero_Detach(hero);
    fn_SetCameraAnchor(hero, &Zero);
    if (OBJ_tdst_GameObject* camera = g_Refs[CameraManager].pst_Object)
        fn_SetCameraRequestFlag(camera, 0);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Hero_C_Key_Varek_Jump));
    return 1000;
}
