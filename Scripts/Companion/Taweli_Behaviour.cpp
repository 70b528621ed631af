// The companion's default state on track 2: once a frame she decides
// whether she falls, starts a ladder, a use, a jump or a climb, waits at a
// slot, or which walk, run or idle action she plays, where she turns and
// looks, and whether she joins combat. Her actions carry her.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AItime.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"

#include <cmath>

namespace
{
constexpr int32_t RunAction = 5;
constexpr int32_t StepAsideAction = 95;
constexpr int32_t FallAction = 20;
constexpr int32_t JoinCombatAction = 79;
constexpr float RunFrequencyLow = 15.0f;
constexpr float RunFrequencyHigh = 20.0f;
constexpr float TurnAngle = 1.308997f; // 75 degrees
constexpr float PitchLimit = 0.785398f;
constexpr float Pi = 3.14159265f;

// State of a single tick, passed by reference through the helpers below. busy is raised by a slot
// delay or by an obstacle in Walk; it keeps ChooseLocomotion from replacing the idle just set, and
// lets TurnToHero act although a path exists.
struct Frame
{
    OBJ_tdst_GameObject* self;
    char* v;
    char* slot; // the served slot's object variables; none
    bool busy = false;
};

bool IsFidget(int32_t action)
{
    return (action >= 91 && action <= 94) || action == 105;
}

bool IsTurnToHero(int32_t action)
{
    return action == 102 || action == 103 || action == 107 || action == 108;
}

bool AnimationRanOut(OBJ_tdst_GameObject* self)
{
    // An animation without frames counts as finished, so no caller waits on it. With 30 frames the
    // result turns true at frame 29.0, the last one.
    const int32_t frames = AI_ACTGetPlayerFrameCount(self, 0);
    return frames <= 0 || AI_ACTGetPlayerFrame(self, 0) >= static_cast<float>(frames - 1);
}

char* ServedSlot(char* v)
{
    // Either a missing array element or an empty entry gives null, so the callers test f.slot
    // before they read a slot variable.
    Ptr32<OBJ_tdst_GameObject>* slot =
        SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, TwVar("mo_InteractionSlots"), TW_INT(v, "mi_CurrentSlot"));
    return slot && *slot ? Tw_pc_Vars(*slot) : nullptr;
}

void RequestPathTo(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* goal)
{
    float unused = 0;
    const MATH_tdst_Vector at = Tw_st_Pos(goal);
    fn_RequestPath(companion, &unused, &at);
}

void PlayIdle(Frame& f)
{
    // The 1 stands if the procedure leaves the value alone. Storing the result in mi_MoveAction
    // matters as much as playing it: TurnToHero tests that variable and would otherwise see a
    // stale walk or run.
    int32_t idle = 1;
    fn_iGetIdleAction(f.self, &idle);
    TW_INT(f.v, "mi_MoveAction") = idle;
    AI_ACTSetAction(f.self, idle);
}

bool Succeeds(void (*procedure)(OBJ_tdst_GameObject*, int32_t*), OBJ_tdst_GameObject* self)
{
    // Starting from 0 makes a procedure that leaves early without writing its result count as a
    // failure.
    int32_t done = 0;
    procedure(self, &done);
    return done != 0;
}

// The centre of the grid cell under the point.
MATH_tdst_Vector Snapped(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& at)
{
    MATH_tdst_Vector centre = at;
    AI_GRIDSnapToCellCenter(self, &at, &centre);
    return centre;
}

// Arrived: count down the slot's stay, use what she came for, and follow
// again when the followed object moved away. True when a state took over.
bool Arrived(Frame& f)
{
    char* v = f.v;
    // One tick without countdown. The mark is cleared here, before MaybeJoinCombat tests it later
    // in the same tick.
    if (TW_INT(v, "mi_SkipIdleTick") == 1)
        TW_INT(v, "mi_SkipIdleTick") = 0;
    else if (f.slot && SIDE_INT(f.slot, "mi_InteractionType") == Companion_C_SlotGoTo &&
             SIDE_FLOAT(f.slot, "mf_SlotValue") != -1.0f)
    {
        // The stay ends on the tick after the value drops below zero: 0.01 with a 0.02 s frame
        // becomes -0.01, and the next pass sets mi_Done. A value of exactly -1 switches the
        // countdown off.
        if (SIDE_FLOAT(f.slot, "mf_SlotValue") < 0.0f)
            SIDE_INT(f.slot, "mi_Done") = 1;
        else
            SIDE_FLOAT(f.slot, "mf_SlotValue") -= AI_TIMEGetObjectFrameTime();
    }
    if (Succeeds(fn_bUseInteractionObject, f.self) || Succeeds(fn_bUseLadder, f.self))
        return true;
    OBJ_tdst_GameObject* goal = TW_OBJ(v, "mo_GoToTarget");
    if (!(TW_INT(v, "mi_Flags") & Companion_C_FlagFollow))
        return false;
    // Both positions are snapped, so shifting about inside one cell does not count as moving away.
    const MATH_tdst_Vector here = Snapped(f.self, Tw_st_Pos(f.self));
    const MATH_tdst_Vector there = Snapped(f.self, Tw_st_Pos(goal));
    // The factor 1.5 leaves a margin against flickering between arrived and following: with an
    // arrival distance of 1.0 the cells must be more than 1.5 apart.
    if (Tw_f_Distance(here, there) <= 1.5f * TW_FLOAT(v, "mf_ArrivalDistance"))
        return false;
    // With the arrived flag gone, the next tick leaves this branch and goes by mi_PathIndex
    // instead. This tick still returns false, so an action is chosen as usual.
    TW_INT(v, "mi_Flags") = (TW_INT(v, "mi_Flags") & ~Companion_C_FlagArrived) | Companion_C_FlagFollow;
    TW_FLOAT(v, "mf_ArrivalDistance") = 1.0f;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    if (goal)
        RequestPathTo(f.self, goal);
    return false;
}

// Walking a way: the follower, obstacles, and a gap jump. True when a
// state took over.
bool Walk(Frame& f)
{
    fn_FollowPath(f.self, 0);
    if (TW_OBJ(f.v, "mo_InteractionObject"))
    {
        OBJ_tdst_GameObject* toPoint = nullptr;
        fn_oGetObstacleToPathPoint(f.self, &toPoint);
        OBJ_tdst_GameObject* toTarget = nullptr;
        if (toPoint)
            fn_oGetObstacleToTarget(f.self, &toTarget);
        // Both obstacles must be found, and the one toward the path point must have the obstacle
        // model. She then stands still, and busy stops the walk from being chosen again below.
        if (toPoint && toTarget && Tw_b_HasModel(toPoint, Companion_C_ObstacleModel))
        {
            fn_FollowPath(f.self, 1);
            // A turn toward the hero that is still playing is allowed to finish before the idle
            // replaces it.
            const int32_t action = AI_ACTGetCurrentAction(f.self);
            if (!IsTurnToHero(action) || AnimationRanOut(f.self))
                PlayIdle(f);
            f.busy = true;
        }
    }
    return Succeeds(fn_bJumpGapOnPath, f.self);
}

void CallHero(Frame& f)
{
    char* v = f.v;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    // Without a hero the height difference is 0, which passes the test below.
    const float h = hero ? std::fabs(Tw_st_Pos(hero).z - Tw_st_Pos(f.self).z) : 0.0f;
    const MATH_tdst_Vector& start = TW_VEC(v, "mv_PathStart");
    const MATH_tdst_Vector* end = SCR_pVar<MATH_tdst_Vector>(v, TwVar("mv_Path"));
    const float w = Tw_f_Distance(start, *end);
    if ((TW_INT(v, "mi_Flags") & Companion_C_FlagFollow) && w > 20.0f && !TW_INT(v, "mi_CalledHero") && h < 2.0f &&
        Tw_f_Now() - TW_FLOAT(v, "mt_StartTime") >= 5.0f)
    {
        if (AI_SNDIsVoiceQueueEmpty())
            Tw_Say(f.self, v, 6, 0, 0.0f, 1.5f);
        // Set even when the voice queue was occupied, so the call is dropped and not retried.
        // Going idle or back to a walk in ChooseLocomotion clears the mark for another run.
        TW_INT(v, "mi_CalledHero") = 1;
    }
}

// The locomotion choice. False when a turn-round action ended the run.
bool ChooseLocomotion(Frame& f)
{
    char* v = f.v;
    // A reference into her variables: what the procedures below write through it stays for later
    // ticks, where the previous choice decides between running on and slowing down.
    int32_t& move = TW_INT(v, "mi_MoveAction");
    if (TW_INT(v, "mi_PathIndex") == -1)
    {
        fn_iGetIdleAction(f.self, &move);
        TW_INT(v, "mi_CalledHero") = 0;
        if (move == 1)
            fn_UpdateNearHero(f.self);
        if (!TW_INT(v, "mi_UseWantedSight"))
        {
            // Seeded with the idle action, so she keeps it both when the procedure writes nothing
            // and when it answers -1.
            int32_t fidget = move;
            fn_iGetFidgetAction(f.self, &fidget);
            if (fidget != -1)
                move = fidget;
        }
    }
    else
    {
        const MATH_tdst_Vector& sight = TW_VEC(v, "mv_Sight");
        const MATH_tdst_Vector& wanted = TW_VEC(v, "mv_WantedSight");
        // For unit vectors the limit is the cosine of 135 degrees. Facing (1,0,0) with (-1,0,0)
        // wanted gives -1 and a turn-round; a right angle gives 0 and is left to TurnToWanted.
        if (sight.x * wanted.x + sight.y * wanted.y + sight.z * wanted.z < -0.707107f)
        {
            if (move == 2 || move == 4)
            {
                AI_ACTSetAction(f.self, 7);
                return false;
            }
            if (move != RunAction)
            {
                AI_ACTSetAction(f.self, 6);
                return false;
            }
            // A runner is not stopped for a turn-round; TurnToWanted bends her course while she
            // keeps running.
            TW_FLOAT(v, "mf_AlertTime") = 1.0f;
        }
        const MATH_tdst_Vector* end = SCR_pVar<MATH_tdst_Vector>(v, TwVar("mv_Path"));
        const float w = Tw_f_Distance(TW_VEC(v, "mv_PathStart"), *end);
        if (move == RunAction)
        {
            CallHero(f);
            TW_FLOAT(v, "mf_AlertTime") = 1.0f;
            // Below 6 she slows to a walk, above 6 she breaks into a run, and at exactly 6 she
            // keeps what she does. A slot with interaction type 0 and no mi_WalkIn is approached
            // at a run to the end.
            if (w < 6.0f)
            {
                if (!f.slot || SIDE_INT(f.slot, "mi_InteractionType") != 0 || SIDE_INT(f.slot, "mi_WalkIn") != 0)
                {
                    fn_iGetWalkAction(f.self, &move);
                    TW_INT(v, "mi_CalledHero") = 0;
                }
                else
                    AI_ACTSetAction(f.self, RunAction);
            }
        }
        else if (w > 6.0f)
        {
            move = RunAction;
            TW_FLOAT(v, "mf_AlertTime") = 1.0f;
            CallHero(f);
        }
        else
        {
            fn_iGetWalkAction(f.self, &move);
            TW_INT(v, "mi_CalledHero") = 0;
        }
    }
    // A side step plays to its last frame before the chosen action may replace it.
    if (AI_ACTGetCurrentAction(f.self) != StepAsideAction || AnimationRanOut(f.self))
        AI_ACTSetAction(f.self, move);
    return true;
}

void SetRunSpeed(Frame& f)
{
    char* v = f.v;
    float& frequency = TW_FLOAT(v, "mf_RunFrequency");
    if (AI_ACTGetCurrentAction(f.self) != RunAction || !(TW_INT(v, "mi_Flags") & Companion_C_FlagFollow))
    {
        frequency = RunFrequencyLow;
        return;
    }
    int32_t ladder = 0;
    fn_bIsLadderOnSegment(f.self, &ladder);
    if ((f.slot && SIDE_INT(f.slot, "mi_NoSprint") == 1) || ladder || TW_INT(v, "mi_LadderOnPath"))
        frequency = RunFrequencyLow;
    else
    {
        // The rate climbs by 5 per second, so going from 15 to 20 takes one second of unbroken
        // running. The lower clamp also lifts a stored value that was below 15.
        frequency += 5.0f * AI_TIMEGetObjectFrameTime();
        frequency = frequency < RunFrequencyLow ? RunFrequencyLow
                                                : (frequency > RunFrequencyHigh ? RunFrequencyHigh : frequency);
    }
    AI_ACTSetPlayerFrequency(f.self, 0, frequency);
}

void TurnToHero(Frame& f)
{
    char* v = f.v;
    const int32_t move = TW_INT(v, "mi_MoveAction");
    const int32_t action = AI_ACTGetCurrentAction(f.self);
    // busy means she stands in front of an obstacle or waits for a slot, so an existing path does
    // not count as walking then.
    const bool walking = TW_INT(v, "mi_PathIndex") != -1 && !f.busy;
    if ((move != 1 && move != 2) || TW_INT(v, "mi_UseWantedSight") || IsTurnToHero(action) || walking ||
        action == StepAsideAction || action == 89)
        return;
    OBJ_tdst_GameObject* hero = Tw_pst_Hero();
    const MATH_tdst_Vector here = Tw_st_Pos(f.self), there = Tw_st_Pos(hero);
    const MATH_tdst_Vector d = Tw_st_Normalised({there.x - here.x, there.y - here.y, there.z - here.z});
    const MATH_tdst_Vector j = Tw_st_Normalised({d.x, d.y, 0.0f});
    const MATH_tdst_Vector sight = Tw_st_Sight(f.self);
    const float angle = AI_MATHVecAngle(&sight, &j);
    if (angle > TurnAngle)
    {
        // z of j x sight: the side of the turn.
        const float side = j.x * sight.y - j.y * sight.x;
        // With sight (0,1,0), a hero toward (1,0,0) gives side 1 and action 103 or 108; one toward
        // (-1,0,0) gives -1 and 102 or 107. The idle in mi_MoveAction picks within the pair.
        const int32_t turn = side < 0.0f ? (move == 1 ? 102 : 107) : (move == 1 ? 103 : 108);
        AI_ACTSetAction(f.self, turn);
        AI_ACTResetChannels(f.self);
        // The share of a half turn blends the animation: 90 degrees gives 0.5. The channels are
        // reset before the weight is set, and the pose update comes last so that it uses the new
        // weight.
        const float weight = angle / Pi;
        AI_ACTSetChannelWeight(f.self, 1, weight > 1.0f ? 1.0f : weight);
        AI_ACTUpdatePoseNow(f.self);
    }
    MATH_tdst_Vector look = {sight.x, sight.y, d.z - 0.25f};
    const float pitch = AI_MATHVecAngle(&sight, &look);
    // Past 45 degrees the height is scaled back. With a level unit sight and d.z of -0.9, look.z
    // is -1.15, the tangent is 1.15 and the result is -1.0.
    if (pitch > PitchLimit)
        look.z /= std::tan(pitch);
    TW_VEC(v, "mv_LookAt") = {j.x, j.y, look.z};
}

void TurnToWanted(Frame& f)
{
    char* v = f.v;
    const int32_t action = AI_ACTGetCurrentAction(f.self);
    if (!TW_INT(v, "mi_UseWantedSight") && ((AI_ACTGetCurrentItemFlags(f.self) & 2) || action == 1 || action == 2))
        return;
    // The rate times the frame time is the share of the turn made in this tick: 10 at 0.02 s gives
    // 0.2, or 0.4 when doubled. An index of -1, no path, is doubled too.
    float rate = (action >= 1 && action <= 4) ? 2.5f : 10.0f;
    if (TW_INT(v, "mi_PathIndex") < 3)
        rate *= 2.0f;
    const MATH_tdst_Vector& wanted = TW_VEC(v, "mv_WantedSight");
    if (Tw_b_IsZero(wanted))
        return;
    MATH_tdst_Vector& sight = TW_VEC(v, "mv_Sight");
    MATH_tdst_Vector turned;
    AI_MATHVecSlerp(&sight, &wanted, AI_TIMEGetObjectFrameTime() * rate, &turned);
    sight = turned;
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_OBJSetSightAndUp(f.self, &sight, &up);
}

void StepAsideTurn(Frame& f)
{
    char* v = f.v;
    if (AI_ACTGetCurrentAction(f.self) != StepAsideAction || !TW_INT(v, "mi_StepAsideTurn"))
        return;
    // The side step's turn is spread over a third of a second: 0.1 s after the start t is about
    // 0.3. Past 1 the wanted sight is set exactly and the mark cleared, so this runs no further.
    const float t = (Tw_f_Now() - TW_FLOAT(v, "mt_StepAsideStart")) / 0.333f;
    const MATH_tdst_Vector& wanted = TW_VEC(v, "mv_WantedSight");
    const MATH_tdst_Vector& start = TW_VEC(v, "mv_TurnStartSight");
    const MATH_tdst_Vector up = {0, 0, 1};
    if (t > 1.0f && !Tw_b_IsZero(wanted))
    {
        AI_OBJSetSightAndUp(f.self, &wanted, &up);
        TW_INT(v, "mi_StepAsideTurn") = 0;
    }
    else if (!Tw_b_IsZero(wanted) && !Tw_b_IsZero(start))
    {
        MATH_tdst_Vector sight;
        AI_MATHVecLerp(&start, &wanted, t, &sight);
        AI_OBJSetSightAndUp(f.self, &sight, &up);
    }
}

void MaybeJoinCombat(Frame& f)
{
    char* v = f.v;
    if (TW_INT(v, "mi_NeedPlayerAction") && !AI_INOIsPressed(0, 5))
        return;
    // A slot priority of 199 still lets her join; 200 keeps her at the slot.
    if ((f.slot && SIDE_INT(f.slot, "mi_Priority") > 199) || TW_INT(v, "mi_SkipIdleTick") ||
        !TW_INT(v, "mi_CombatAllowed") || TW_INT(v, "mi_FarFromHero") || !TW_OBJ(v, "mo_CombatTarget"))
        return;
    fn_JoinCombat(f.self, JoinCombatAction);
}
} // namespace

int32_t Taweli_Behaviour()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Tw_pc_CurrentVars();
    if (!self || !v)
        return 1000;
    if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 2))
    {
        AI_OBJSetHidden(bone, 1);
        AI_OBJSetInactive(bone, 1);
    }
    if (OBJ_tdst_GameObject* projectile = Tw_pst_Ref(Tw_C_RefProjectile))
        AI_OBJSetHidden(projectile, 1);
    // A one-shot request to sit out a tick. The hiding above has already been done by then.
    if (TW_INT(v, "mi_SkipUpdate"))
    {
        TW_INT(v, "mi_SkipUpdate") = 0;
        return 1000;
    }
    MATH_tdst_Vector user = {0, 0, 0};
    AI_DYNGetUserVector(self, &user);
    if (user.x != 0.0f || user.y != 0.0f || user.z != -1.0f)
    {
        MATH_tdst_Vector down = {0, 0, -1.0f};
        AI_DYNSetUserVector(self, &down);
    }
    const int32_t action = AI_ACTGetCurrentAction(self);
    // Missing ground is tested if she moves, follows or has an interaction object; otherwise an
    // idle companion is left where she stands.
    const bool moving = action == RunAction || action == 3 || action == 4 || action == StepAsideAction;
    if ((moving || (TW_INT(v, "mi_Flags") & Companion_C_FlagFollow) || TW_OBJ(v, "mo_InteractionObject")) &&
        Succeeds(fn_bIsGroundMissing, self))
    {
        fn_StartAirborne(self, FallAction, 0, 0);
        return 1000;
    }
    if (TW_INT(v, "mi_LadderOnPath") && Succeeds(fn_bUseLadder, self))
        return 1000;

    Frame f{self, v, ServedSlot(v)};
    // The delay outranks arrival and walking: until it has run down, neither the path nor the use
    // of the slot is advanced.
    if (f.slot && SIDE_FLOAT(f.slot, "mf_Delay") > 0.0f)
    {
        PlayIdle(f);
        SIDE_FLOAT(f.slot, "mf_Delay") -= AI_TIMEGetObjectFrameTime();
        f.busy = true;
    }
    else if (TW_INT(v, "mi_Flags") & Companion_C_FlagArrived)
    {
        if (Arrived(f))
            return 1000;
    }
    else if (TW_INT(v, "mi_PathIndex") == -1)
    {
        // Both throttles must pass in the same frame, which keeps path requests rare while she has
        // a target but no path.
        if (AI_AIEvery11Frames(self) && AI_AIEvery5Frames(self) && TW_OBJ(v, "mo_GoToTarget"))
        {
            RequestPathTo(self, TW_OBJ(v, "mo_GoToTarget"));
            fn_FollowPath(self, 0);
        }
    }
    else if (Walk(f))
        return 1000;

    const int32_t now = AI_ACTGetCurrentAction(self);
    // An action whose current item has flag 1 plays to its end before a new choice is made, except
    // for fidgets, 89 and 104, which may be cut short.
    if (!f.busy && (!(AI_ACTGetCurrentItemFlags(self) & 1) || AnimationRanOut(self) || IsFidget(now) || now == 89 ||
                    now == 104))
        if (!ChooseLocomotion(f))
            return 1000;
    SetRunSpeed(f);
    TurnToHero(f);
    TurnToWanted(f);
    // Comes after TurnToWanted because the ledge test compares the edge with mv_Sight, which that
    // call has just turned.
    if (Succeeds(fn_bClimbDownLedgeOnPath, self) || Succeeds(fn_bClimbStepAhead, self))
        return 1000;
    // Placed after TurnToWanted so that during a side step the sight set here is the one that
    // remains.
    StepAsideTurn(f);
    const int32_t current = AI_ACTGetCurrentAction(self);
    fn_SetFaceAction(self, current == RunAction ? 9 : (current == 4 ? 10 : 0));
    MaybeJoinCombat(f);
    return 1000;
}

