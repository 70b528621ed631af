// The hero's behaviour transitions: onto the ground, into the air, into a
// sword attack, onto the spot after a teleport, and the small steps state
// routines share. Each leaves variables, zones, dynamics and track 2 as the
// target behaviour's routine expects them.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "GameFlowManagers.h"
#include "HeroKeys.h"
#include "HeroPrivate.h"
#include "HeroProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Moves the hero between ground, air and fight by rewriting his variables, starting an action and
// handing track 2 to the matching routine. Each large transition first reads what it needs of the
// old state, then overwrites mi_BehaviourClass and mi_State, and sets the track last, so the
// routine finds its variables ready. fn_TeleportHero undoes father and rope and then lands in
// fn_TransitionToMovement. fn_bOrientHeroTo turns him without changing his class. The smaller
// procedures start or stop overlay actions, or switch the current track.
constexpr int32_t NoAction = -2;
// The transition action that lowers the sword on the way to the ground.
constexpr int32_t SheatheTransition = 23;
constexpr int32_t DrawOverlay = 222;
// Stored as the previous move index; it lies outside the table's rows 0 to 2 and so matches no
// real move.
constexpr int32_t NoMoveIndex = -2;
constexpr int32_t MoveRows = 3;
constexpr int32_t DynFlagGrounded = 0x40000000;
constexpr uint32_t AttackSound = 0xf0030024;
constexpr MATH_tdst_Vector Up = {0, 0, 1};
constexpr MATH_tdst_Vector Zero = {0, 0, 0};

// The Class values belong in mi_BehaviourClass and the State values in mi_State. The rope pair is
// only compared here, never set.
enum : int32_t
{
    ClassGround = 3,
    ClassAir = 4,
    ClassRope = 9,
    ClassFight = 10,
    StateGround = 1031,
    StateJump = 1041,
    StateFall = 1042,
    StateRope = 1092,
};

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p;
    return *AI_OBJGetPos(o, &p);
}
MATH_tdst_Vector Sight(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector s;
    return *AI_OBJGetSight(o, &s);
}

// T = -2 starts the action plainly, any other T through that transition.
void StartAction(OBJ_tdst_GameObject* hero, int32_t action, int32_t transition, int32_t flags, int32_t blend)
{
    if (transition == NoAction)
        AI_ACTSetAction(hero, action);
    else
        AI_ACTSetActionEx(hero, action, static_cast<uint16_t>(transition), static_cast<uint8_t>(flags),
                          static_cast<uint8_t>(blend));
}

// Dynamics of a hero standing on something: grounded, pushed down, no friction.
void HoldOnGround(OBJ_tdst_GameObject* hero)
{
    AI_DYNChangeFlags(hero, DynFlagGrounded, 0);
    MATH_tdst_Vector down = {0, 0, -1}, still = Zero;
    AI_DYNSetUserVector(hero, &down);
    AI_DYNSetFrictionVector(hero, &still);
}

void ResetIdle(char* v)
{
    HERO_INT(v, "mi_IdleStep") = 0;
    HERO_INT(v, "mi_IdleRepeat") = 0;
    HERO_INT(v, "mi_IdleStarted") = 0;
}

// The sight turned about the vertical by -angle.
MATH_tdst_Vector TurnedSight(OBJ_tdst_GameObject* hero, float angle)
{
    // The stick angle is applied with its sign reversed: a positive angle turns him by a negative
    // rotation about the up axis.
    const MATH_tdst_Vector sight = Sight(hero);
    MATH_tdst_Vector axis = Up, out;
    return *AI_MATHVecRotateAxis(&sight, &axis, -angle, &out);
}

// Makes the direction, flattened, the hero's sight, wanted sight and
// orientation target.
void Face(OBJ_tdst_GameObject* hero, char* v, const MATH_tdst_Vector& direction)
{
    const MATH_tdst_Vector flat = Hero_st_Flat(direction);
    HERO_VEC(v, "mv_WantedSight") = flat;
    HERO_VEC(v, "mv_OrientationTarget") = flat;
    AI_OBJSetUpAndSight(hero, &flat, &Up);
}

AI_tdst_Function* Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}
} // namespace

void fn_StopDrawOverlay(OBJ_tdst_GameObject* hero)
{
    SCR_tdst_ProcGuard guard(hero);
    // Other secondary actions are left running; only the draw overlay is stopped.
    if (guard && AI_ACTGetSecondaryAction(hero) == DrawOverlay)
        AI_ACTStopSecondaryAction(hero, 2);
}

// Does nothing when the sword is not in hand, so a repeated call does not restart the overlay.
// Only the flag is cleared; reattaching the weapon is the work of fn_SnapSword.
void fn_PlaySheatheOverlay(OBJ_tdst_GameObject* hero, int32_t action)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard || !HERO_INT(guard.Vars(), "mi_SwordInHand"))
        return;
    AI_ACTSetSecondaryAction(hero, action);
    HERO_INT(guard.Vars(), "mi_SwordInHand") = 0;
}

// Changes the current track, whereas the larger transitions set track 2 by number. Class and state
// number are written before the routine is switched.
void fn_GotoState(OBJ_tdst_GameObject* hero, AI_tdst_Function* state, int32_t action, int32_t behaviourClass,
                  int32_t stateNumber)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    AI_ACTSetAction(hero, action);
    HERO_INT(guard.Vars(), "mi_BehaviourClass") = behaviourClass;
    HERO_INT(guard.Vars(), "mi_State") = stateNumber;
    AI_AITrackCurChange(state);
}

void fn_StartActionWithState(OBJ_tdst_GameObject* hero, AI_tdst_Function* state, int32_t action, int32_t behaviourClass,
                             int32_t stateNumber)
{
    fn_GotoState(hero, state, action, behaviourClass, stateNumber);
}

// A move of -1 takes the row from the stick; 0, 1 and 2 name it directly, and a value outside the
// table becomes 0.
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags,
                             int32_t blend)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    fn_StopDrawOverlay(hero);

    // Material 53 outranks the sword. The sheathing transition chooses the unarmed mode although
    // the sword may still be in hand, since he arrives without it.
    int32_t mode = 0;
    if (HERO_INT(v, "mi_OnMaterial53"))
        mode = 2;
    else if (HERO_INT(v, "mi_SwordInHand") && transition != SheatheTransition)
        mode = 1;
    int32_t index = move == -1 ? fn_iGetMovementActionBasedOnJoy(hero, HERO_FLOAT(v, "mf_StickRatio")) : move;
    // The movement table has three rows: wait, walk, run.
    if (index < 0 || index >= MoveRows)
        index = 0;
    HERO_INT(v, "mi_GroundMoveMode") = mode;
    HERO_INT(v, "mi_MoveIndex") = index;
    HERO_INT(v, "mi_PrevMoveIndex") = transition == SheatheTransition ? 0 : NoMoveIndex;
    HERO_VEC(v, "mv_WantedSight") = Sight(hero);
    HERO_FLOAT(v, "mf_WalkBlend") = 0.0f;
    HERO_FLOAT(v, "mf_HorizontalSpeed") = 0.0f;
    HERO_INT(v, "mi_FacingWall") = 0;
    // The sword stance starts its idle time from now, with a delay of 10.
    if (mode == 1)
    {
        HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
        HERO_FLOAT(v, "mf_IdleDelay") = 10.0f;
    }
    ResetIdle(v);

    // Each mode takes three entries: running (2) with the sword (mode 1) gives 2 + 3 * 1 = 5.
    const uint32_t entry = static_cast<uint32_t>(index + MoveRows * mode);
    StartAction(hero, HERO_INT(v, "mi_MoveActions", entry), transition, flags, blend);
    // This needs the class he is coming from, so it must stay ahead of the assignment of
    // ClassGround below.
    if (HERO_INT(v, "mi_BehaviourClass") == ClassAir)
    {
        fn_PlayReaction(hero, 0, 0, -1.0f);
        fn_PlayExpression(hero, 0, 0.5f);
    }
    else
        fn_PlayReaction(hero, 0, 1, 1.0f);

    HERO_INT(v, "mi_BehaviourClass") = ClassGround;
    HERO_INT(v, "mi_State") = StateGround;
    SetupZde(hero, 0);
    AI_COLChangeZoneFlags(hero, 0, 0x220);
    HoldOnGround(hero);
    AI_AITrackSet(2, Routine(Hero_C_Key_Varek_MainState));
}

// A nonzero jump takes off with state 1041; zero starts a fall with state 1042. In fallFlags, bit
// 0 keeps the recorded start of the fall and bit 1 marks a ledge.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transition, int32_t flags, int32_t blend, int32_t fallFlags)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    SetupZde(hero, 0);
    AI_COLActivateZones(hero, 19, 0);
    AI_COLChangeZoneFlags(hero, 0, 0x20);

    HERO_INT(v, "mi_EdgeProbeDone") = 0;
    // With fallFlags 2 the start is recorded and the ledge mark is 1; with 1 or 3 position, height
    // and mark all stay from before, so a fall that continues is still measured from its first
    // point.
    if (!(fallFlags & 1))
    {
        const MATH_tdst_Vector position = Pos(hero);
        HERO_VEC(v, "mv_FallStartPosition") = position;
        HERO_FLOAT(v, "mf_FallStartHeight") = position.z;
        HERO_INT(v, "mi_FallFromLedge") = (fallFlags >> 1) & 1;
    }
    HERO_INT(v, "mi_ScreamPlayed") = 0;
    HERO_INT(v, "mi_JumpToHang") = jumpToHang;
    HERO_INT(v, "mi_StuckCounter") = 0;
    HERO_INT(v, "mi_BehaviourClass") = ClassAir;

    MATH_tdst_Vector& target = HERO_VEC(v, "mv_OrientationTarget");
    if (jump)
    {
        // Only a jump out of the ground routine picks a direction. From another routine the target
        // is cleared, and a target already set on the ground is kept.
        if (AI_AITrackGet(2) != Routine(Hero_C_Key_Varek_MainState))
            target = Zero;
        else if (AI_MATHVecIsZero(&target))
        {
            // A jump from the ground aims where the stick points, or at a
            // nearby edge in that direction.
            HERO_VEC(v, "mv_WantedSight") = Sight(hero);
            target = TurnedSight(hero, HERO_FLOAT(v, "mf_StickAngle"));
            HERO_FLOAT(v, "mt_OrientationStartTime") = AI_TIMEGetTime();
            MATH_tdst_Vector found = Zero;
            // Looks 3 units out with an angle of 0.52359, about 30 degrees. found starts at zero
            // and, if still zero, leaves the stick's direction in force.
            fn_vScanForNearbyAutoOrientObject(hero, &found, &target, 3.0f, 8, 0.52359f, 624);
            if (!AI_MATHVecIsZero(&found))
                target = found;
        }
        HERO_INT(v, "mi_State") = StateJump;
        AI_AITrackSet(2, Routine(Hero_C_Key_Varek_JumpToTarget));
    }
    else
    {
        HERO_FLOAT(v, "mt_AirStartTime") = AI_TIMEGetTime();
        // mi_KeepCarrier lets him fall while still attached to his father; otherwise the father is
        // released before the fall routine takes over.
        if (!HERO_INT(v, "mi_KeepCarrier"))
            Hero_Detach(hero);
        AI_DYNChangeFlags(hero, 0, DynFlagGrounded);
        HERO_INT(v, "mi_State") = StateFall;
        // The fall runs the routine whose key is named Jump, while the jump above runs
        // JumpToTarget.
        AI_AITrackSet(2, Routine(Hero_C_Key_Varek_Jump));
    }

    // Action 42 is not interrupted, and -2 leaves the current action in place; the state and the
    // track have changed in both cases.
    if (action != NoAction && AI_ACTGetCurrentAction(hero) != 42)
        StartAction(hero, action, transition, flags, blend);
    if (AI_ACTHasPendingAction(hero))
        HERO_FLOAT(v, "mf_StepDuration", 0) = 0.1f;
}

namespace
{
// A close target turns the first attack into a lunge.
int32_t AimAttack(OBJ_tdst_GameObject* hero, char* v, int32_t action)
{
    Ptr32<OBJ_tdst_GameObject>& target = HERO_OBJ(v, "mo_CombatTarget");
    if (!target)
    {
        OBJ_tdst_GameObject* best = nullptr;
        const MATH_tdst_Vector sight = Sight(hero);
        // 3.141593 covers all directions, so a foe behind him counts too; the reach is 6.
        fno_GetBestActorForMultiTarget(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), &best, 1, hero, nullptr, &sight,
                                       3.141593f, 6.0f, 1);
        target = best;
    }
    if (!target)
        return action;
    const MATH_tdst_Vector d = AI_VecOps::Sub(Pos(target), Pos(hero));
    // Compares squares on the ground plane: an offset of 2 and 3 gives 13 and lunges, while 4 and
    // 0 gives 16 and keeps the action.
    if (d.x * d.x + d.y * d.y >= 16.0f)
        return action;
    HERO_INT(v, "mi_CloseTarget") = 1;
    return HERO_FLOAT(v, "mf_HorizontalSpeed") > 3.0f ? 455 : 454;
}

// The recoil of a weapon on a wall: sparks off the blade's middle and a clang.
void Recoil(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* weapon)
{
    // Without a weapon the sparks are left out, but the sound still plays.
    if (weapon)
    {
        MATH_tdst_Vector up, point = Pos(weapon);
        AI_OBJGetUp(weapon, &up);
        point = AI_VecOps::Add(point, AI_VecOps::Scaled(up, 0.5f));
        const MATH_tdst_Vector back = AI_VecOps::Scaled(Sight(weapon), -1.0f);
        fn_GenerateEnvironmentParticles(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey), 1, 64, &point, &back);
    }
    AI_SNDPlay(hero, static_cast<SoundGroup>(2), static_cast<SoundEventEditorId>(AttackSound));
}
} // namespace

// Takes him into the fight class. A sword not yet in hand may change the requested action, alerts
// the companion and ends up marked as drawn.
void fn_TransitionToAttack(OBJ_tdst_GameObject* hero, int32_t action)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    fn_ResetAttackState(hero);
    HERO_INT(v, "mi_AttackSlot") = -1;
    HERO_FLOAT(v, "mf_AttackCountdown") = 15.0f;
    // Must be cleared before AimAttack, which sets it to 1 for a close target.
    HERO_INT(v, "mi_CloseTarget") = 0;
    HERO_INT(v, "mi_AttackSubState") = 0;
    // Kept as it was on entry, because mi_SwordInHand may become 1 further down while later steps
    // still ask whether he came in unarmed.
    const bool swordInHand = HERO_INT(v, "mi_SwordInHand") != 0;
    // Action 451 is exempt from aiming. Other requests, 450 included, can come back as 454 or 455,
    // so the switch below works on the replaced action.
    if (!swordInHand && action != 451)
        action = AimAttack(hero, v, action);

    HERO_INT(v, "mi_BehaviourClass") = ClassFight;
    HERO_INT(v, "mi_AttackHold") = 0;
    switch (action)
    {
    case 450:
        HERO_INT(v, "mi_State") = 1106;
        // His guard starts now: with no foe near, the fight lets him stand
        // on guard (and strike at what is in reach) for its 4 s before it
        // gives him back to his moves, instead of at once by the time of
        // an earlier guard.
        HERO_FLOAT(v, "mt_GuardStart") = AI_TIMEGetTime();
        break;
    case 451:
        HERO_INT(v, "mi_AttackHold") = 1;
        break;
    case 523:
    case 524:
        HERO_INT(v, "mi_State") = 1131;
        break;
    case 593:
    case 594:
        // 593 recoils from the secondary weapon, 594 from the sword.
        Recoil(hero, action == 593 ? HERO_OBJ(v, "mo_Weapon").Get() : HERO_OBJ(v, "mo_SwordObject").Get());
        HERO_INT(v, "mi_State") = 1139;
        HERO_FLOAT(v, "mt_AttackStartTime") = AI_TIMEGetTime();
        break;
    default:
        break;
    }

    HERO_FLOAT(v, "mf_AttackSubTimer") = 0.0f;
    AI_ACTSetAction(hero, action);
    if (!swordInHand)
    {
        fn_SendCompanionMessage(hero, 330, nullptr);
        HERO_FLOAT(v, "mt_SwordToggle") = AI_TIMEGetTime();
    }
    if (action == 454 || action == 455 || action == 598)
    {
        if (!AI_ACTIsSecondaryStopped(hero) && AI_ACTGetSecondaryAction(hero) == 437)
            AI_ACTStopSecondaryAction(hero, 3);
        // The chain is reset first and its starting values written afterwards, so the reset cannot
        // undo them.
        fn_ResetAttackChain(hero);
        HERO_INT(v, "mi_State") = 1101;
        HERO_INT(v, "mi_ChainAllowed") = 1;
        HERO_INT(v, "mi_ChainCount") = 0;
        HERO_INT(v, "mi_AttackSlot") = 0;
        HERO_INT(v, "mi_SwordInHand") = 1;
    }
    else if (!swordInHand)
    {
        AI_ACTSetSecondaryAction(hero, 439);
        HERO_INT(v, "mi_SwordInHand") = 1;
    }

    fn_PlayReaction(hero, 6, 1, 5.0f);
    // Tests the action now current rather than the one requested, and overrides the state chosen
    // above.
    if (AI_ACTGetCurrentAction(hero) == 420)
        HERO_INT(v, "mi_State") = 1807;
    HoldOnGround(hero);
    AI_AITrackSet(2, Routine(Hero_C_Key_Varek_SwordFight));
}

// Turns him in the ground and fight classes, but reports 1 only on the ground, where he is also
// put back to waiting.
void fn_bOrientHeroTo(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* direction)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    const int32_t behaviourClass = HERO_INT(v, "mi_BehaviourClass");
    if (behaviourClass == ClassGround || behaviourClass == ClassFight)
        Face(hero, v, *direction);
    // The result is not used; the call stands before the stick variables are read.
    fn_fGetStickAngle(hero, 0);
    if (HERO_FLOAT(v, "mf_StickRatio") > 0.25f)
    {
        // The stick wins over the asked direction.
        HERO_INT(v, "mi_CameraFrameLocked") = 0;
        HERO_FLOAT(v, "mf_TurnScale") = 1.0f;
        // TurnedSight starts from the present sight, which the Face above may already have turned
        // to the asked direction.
        Face(hero, v, TurnedSight(hero, HERO_FLOAT(v, "mf_SmoothStickAngle") * HERO_FLOAT(v, "mf_TurnScale")));
    }
    if (behaviourClass != ClassGround)
        return;
    AI_ACTSetAction(hero, 3);
    AI_ACTSetAction(hero, 1);
    // Row 0 is the wait row, and the previous index matches no row, in line with the action just
    // set.
    HERO_INT(v, "mi_MoveIndex") = 0;
    HERO_INT(v, "mi_PrevMoveIndex") = NoMoveIndex;
    if (HERO_INT(v, "mi_SwordInHand"))
        HERO_FLOAT(v, "mt_IdleStartTime") = AI_TIMEGetTime();
    ResetIdle(v);
    *out = 1;
}

// A zero position or direction means leave it as it is, so the world origin itself cannot be given
// as a destination.
void fn_TeleportHero(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!guard)
        return;
    char* v = guard.Vars();
    if (!AI_MATHVecIsZero(position))
    {
        // The father is released before the move, so the new position is not tied to him.
        Hero_Detach(hero);
        AI_OBJSetPos(hero, position);
        // Collision sees the jump as no sweep.
        MATH_tdst_Vector at = *position;
        AI_COLSetZonePrevPosition(hero, &at);
    }
    if (!AI_MATHVecIsZero(direction))
        Face(hero, v, *direction);
    // Has to come before fn_TransitionToMovement, which overwrites the class and state tested
    // here. The rope is let go only in state 1092, but both references are cleared whenever the
    // class is rope.
    if (HERO_INT(v, "mi_BehaviourClass") == ClassRope)
    {
        OBJ_tdst_GameObject* rope = HERO_OBJ(v, "mo_RopeObject");
        if (HERO_INT(v, "mi_State") == StateRope && rope)
        {
            AI_MDFRopeActivate(rope);
            AI_MDFRopeDetachAll(rope);
        }
        HERO_OBJ(v, "mo_RopeObject") = nullptr;
        HERO_OBJ(v, "mo_GrabbedObject") = nullptr;
    }
    AI_OBJReleaseVisualRefObject(hero);
    fn_SetDefaultZoneCentres(hero);
    // Move 0 without a transition: he stands waiting at once, with zones, dynamics and track 2 set
    // for the ground.
    fn_TransitionToMovement(hero, 0, NoAction, 0, 0);
}
