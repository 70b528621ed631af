// The SornMan's short behaviour states of track 3 (wait, move, recoil,
// fall, one-shot, death, performance, short action, dissolve, stagger,
// teleport, attack brake, cinematic), its deactivation listener, and the
// small procedures that show it.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_view.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManActs.h"
#include "SornManBehaviours.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

#include <algorithm>
#include <cmath>

namespace
{
// Each state function here returns this value on every path, even when the entry fails or the work
// is over. Completion is therefore signalled through mb_StateDone or a behaviour request, not
// through the return value.
constexpr int32_t End = AI_C_Code_CompiledEnd;
// The top bit, or'ed into an action number for fn_SetCombatAction while the low bits still carry
// the action: Restart | 88 is 0x80000058.
constexpr int32_t Restart = static_cast<int32_t>(0x80000000u);
constexpr float DeathWatch = 25.0f;
constexpr float TokenDelay = 2.5f;
constexpr float RewindCut = 2.0f;
constexpr float HardLanding = 5.0f;
constexpr float SoftLanding = 0.2f;
constexpr float FallLimit = 10.0f;
// The get-up ghost starts this long before the lying time ends. With a lying time of 5 it starts
// at 3; with one below 2 the difference is negative, so it starts on the first lying tick.
constexpr float GhostLead = 2.0f;
constexpr float StandUpWait = 3.0f;
constexpr float MaxHidden = 0.75f;
constexpr float HiddenRange = 15.0f;

// Bundles the current actor with its variable block, and tests false if either is null, so a state
// must check it before touching a variable. The SM_INT, SM_FLOAT, SM_VEC and SM_OBJ accessors read
// through a local called v, which is why the states copy st.v into a variable of that name.
struct State
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SM_pc_Enter();
    explicit operator bool() const { return self && v; }
};

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

bool Done(OBJ_tdst_GameObject* self)
{
    return AI_ANIIsMainPlayerDone(self) != 0;
}

bool Playing(OBJ_tdst_GameObject* self, char* v, int32_t id)
{
    return SM_i_PlayedAction(self, v) == id;
}

bool ScriptedPath()
{
    OBJ_tdst_GameObject* global = SM_pst_Ref(SM_C_RefGlobal);
    return global && fn_bIsScriptedPathActive(global);
}

// Claims the formation slot for the current target. The target test comes first because mo_Target
// is handed to the combat manager; a frozen actor, or one without status bit 0x1000, claims
// nothing.
void SlotWhenEngaged(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_b_HasTarget(v) && fn_bCanEngage(self, 1) && !SM_INT("mb_Frozen") && (SM_INT("mi_StatusFlags") & 0x1000))
        fn_SetFormationSlotState(Manager(), self, SM_OBJ("mo_Target"), 1);
}

void LandingEffect(OBJ_tdst_GameObject* self)
{
    fn_SpawnLandingDust(self, 4.0f, 1.5f);
}

// The previous zone position is moved along with the object, so the collision zones do not see the
// jump as a movement swept from the old place to the new one.
void PlaceAt(OBJ_tdst_GameObject* object, MATH_tdst_Vector p)
{
    AI_OBJSetPos(object, &p);
    AI_COLSetZonePrevPosition(object, &p);
}

// Stores where the dissolve object stands on screen, for the teleport flash. Without such an
// object the last stored position stays. The teleport state calls this while vanishing and again
// after the move, since the two places differ.
void FlashPos(char* v)
{
    if (OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject"))
    {
        MATH_tdst_Vector at = SM_st_Pos(pelvis);
        AI_VIEWWorldToScreen(0, &at, &SM_VEC("mv_FlashScreenPos"));
    }
}

// The vanish: the appearance effect starts and the actor's teleport runs.
void StartVanish(char* v, float ramp)
{
    // Zeroing mf_StanceSwitchTime matters because the teleport state later adds the hidden time to
    // it. Presence 6 is the step in which that state hides the actor.
    SM_INT("mi_AppearStep") = 1;
    SM_FLOAT("mf_StanceSwitchTime") = 0.0f;
    SM_FLOAT("mf_TeleportRequestTime") = SM_f_Now();
    SM_INT("mi_Presence") = 6;
    SM_FLOAT("mf_AppearRampTime") = ramp;
}
} // namespace

// Time the actor stays hidden during a teleport, growing linearly with distance. At 8 units it is
// 7.5 / 15 * 0.75 = 0.375; at 0.5 or less it is 0, and from 15.5 on it stays at 0.75.
float SornMan_f_HiddenTime(float targetDistance)
{
    return std::clamp(targetDistance - 0.5f, 0.0f, HiddenRange) / HiddenRange * MaxHidden;
}

// Puts the actor on show at once, without the teleport. Presence goes back to 2, the resting step
// from which st_SornMan_Teleport starts a new vanish, and leftovers of dissolve, time factors and
// slice beam are cleared. A dormant actor is left untouched.
void fn_ShowActor(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_Dormant"))
        return;
    SM_INT("mi_Presence") = 2;
    SM_INT("mb_StateDone") = 1;
    AI_OBJSetHidden(self, 0);
    fn_ClearTimeFactors(self);
    fn_ClearDissolveBand(self, SM_OBJ("mo_DissolveObject"));
    fn_ResetFinishedChannels(self);
    fn_ShowStanceAura(self);
    fn_StopSliceBeam(self);
}

// A positive mf_TeleportDelay sends the entrance through behaviour 94, whose action the teleport
// state plays as its vanish; zero or less shows the actor directly.
void fn_Appear(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (SM_FLOAT("mf_TeleportDelay") > 0.0f)
        fn_RequestBehavior(self, 94, 1, 1);
    else
        fn_ShowActor(self);
}

// Wait actions: done unless the next item holds the behaviour; 113 and 114
// hand over to action 16 once they ran out.
int32_t st_SornMan_WaitAction()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    fn_CheckHeroPowerFreeze(self);
    // Both gates must open on the same tick, so the wound channels are refreshed far less often
    // than either gate alone would allow.
    if (AI_AIEvery11Frames(self) && AI_AIEvery5Frames(self))
        fn_UpdateWoundChannels(self);
    SM_INT("mb_StateDone") = 0;
    const bool special = Playing(self, v, 113) || Playing(self, v, 114);
    // For ordinary waits the state is held only while the next item has flag bit 0 set and the
    // animation still runs. Actions 113 and 114 never report done here: they keep the 0 set above
    // and pass to action 16 at their end.
    if (!special)
        SM_INT("mb_StateDone") = (AI_ACTGetNextItemFlags(self) & 1) && !Done(self) ? 0 : 1;
    else if (Done(self))
        fn_SetCombatAction(self, 16);
    SlotWhenEngaged(self, v);
    return End;
}

int32_t st_SornMan_MoveOnce()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    fn_CheckHeroPowerFreeze(self);
    // Either of the two bits in 0x6000000 is enough to hold the move until its animation ends; in
    // any other category the state counts as done from the first tick.
    SM_INT("mb_StateDone") = (SM_INT("mi_BehaviorCategory") & 0x6000000) ? 0 : 1;
    if (Done(self))
    {
        SM_INT("mb_StateDone") = 1;
        return End;
    }
    SlotWhenEngaged(self, v);
    return End;
}

int32_t st_SornMan_MoveLoop()
{
    State st;
    if (!st)
        return End;
    fn_CheckHeroPowerFreeze(st.self);
    char* v = st.v;
    // A looping move has no end to wait for, so done is set on every tick and the move holds
    // nothing back.
    SM_INT("mb_StateDone") = 1;
    SlotWhenEngaged(st.self, v);
    return End;
}

// Handles several reactions by the low 16 bits of the behaviour word. When the animation ends, 121
// continues into behaviour 88 and the others report done; before that, 39 and 128 have timed parts
// of their own, counted from mf_ReactionTime.
int32_t st_SornMan_Recoil()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    const int32_t id = SM_INT("mi_BehaviorWord") & 0xffff;
    if (Done(self))
    {
        if (id == 121)
            fn_StartBehaviorById(self, 88);
        else
            SM_INT("mb_StateDone") = 1;
        return End;
    }
    SM_INT("mb_StateDone") = 0;
    SM_FLOAT("mf_SightBlend") = 0.0f;
    const float since = SM_f_Now() - SM_FLOAT("mf_ReactionTime");
    if (id == 39)
    {
        if (since >= 0.5f)
            return End;
        // The sight turns back to the target over the first half second: 0.25 after the reaction
        // the blend is 0.5. Later ticks return above and leave mf_SightBlend at the 0 just
        // written.
        if (SM_b_HasTarget(v))
            fn_SetSight(self, SM_OBJ("mo_Target"), std::clamp(since / 0.5f, 0.0f, 1.0f), 0);
    }
    else if (id == 128)
    {
        // Reaction 128 is cut short after 1.25 without waiting for its animation, and its start
        // time is cleared so that it no longer counts as running.
        if (since < 1.25f)
            return End;
        SM_FLOAT("mf_ReactionTime") = 0.0f;
        SM_INT("mb_StateDone") = 1;
    }
    return End;
}

// Runs the fall as a chain of actions: 7 in the air, 43 on landing, 6 to recover, then done. Only
// the end of action 6 sets mb_StateDone, unless a hard fall hands over to behaviour 43 first.
int32_t st_SornMan_Fall()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    AI_DYNChangeFlags(self, 0, 0x40000000);
    const float now = SM_f_Now();
    if (Playing(self, v, 7))
    {
        // Touchdown is read from the ground stamp: ground contact within the last 0.02 counts as
        // landed. The drop is the height difference to where the behaviour began, taken without
        // its sign.
        const bool landed = now - SM_FLOAT("mf_GroundTime") < 0.02f;
        const float drop = std::fabs(SM_VEC("mv_BehaviorStartPos").z - SM_VEC("mv_Position").z);
        // After touchdown the height decides: a drop of 6 is deadly, a drop of 1 leads to the
        // normal landing. Still airborne, 10 without ground contact counts as deadly too, so an
        // actor that falls out of the world does not fall forever.
        const bool hard = landed ? drop > HardLanding : now - SM_FLOAT("mf_GroundTime") >= FallLimit;
        if (hard)
        {
            SM_INT("mi_GuardPoints") = 0;
            SM_INT("mi_LifePoints") = 0;
            SM_INT("mb_StateDone") = 0;
            LandingEffect(self);
            fn_RequestBehavior(self, 43, 0, 1);
        }
        else if (landed && drop > SoftLanding)
        {
            LandingEffect(self);
            fn_SetCombatAction(self, 43);
        }
    }
    else if (Playing(self, v, 43))
    {
        if (Done(self))
        {
            LandingEffect(self);
            fn_SetCombatAction(self, 6);
        }
    }
    else if (Playing(self, v, 6) && Done(self))
    {
        AI_DYNChangeFlags(self, 0, 0x40000000);
        SM_INT("mb_SideStepping") = 0;
        // The ground stamp is renewed so the next fall measures its airtime from here and not from
        // an old contact.
        SM_FLOAT("mf_GroundTime") = now;
        SM_INT("mb_StateDone") = 1;
    }
    return End;
}

int32_t st_SornMan_OneShot()
{
    State st;
    if (!st)
        return End;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    if (Done(st.self))
    {
        SM_INT("mb_StateDone") = 1;
        // Track 3 is the one these states run on, so this ends the state itself; the done flag has
        // to be set before it.
        AI_AITrackStop(3);
    }
    return End;
}

// Watches a downed actor, then takes it out of play. While status bit 0x40000 is set and less than
// 25 has passed since mf_DeathTime, it only re-arms the attack tokens for the main actor. After
// that, or without the bit, it goes on to the shutdown below.
int32_t st_SornMan_Death()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    const bool down = SM_INT("mi_StatusFlags") & 0x40000;
    if (down)
    {
        if (SM_f_Now() - SM_FLOAT("mf_DeathTime") < DeathWatch)
        {
            fn_RearmAttackTokens(Manager(), AI_AIGetMainActor(0), TokenDelay);
            return End;
        }
        SM_Report("AI: down too long, the copy is released", self);
        fn_DestroyAttachedObjects(self);
    }
    // An actor past the watch time still finishes its animation before the shutdown; without the
    // status bit the shutdown does not wait for it.
    if (!Done(self) && down)
        return End;
    // The cut keeps the last seconds of history, as the other deaths do.
    fn_CutRewindHistory(SM_pst_Ref(SM_C_RefRewindManager), RewindCut);
    AI_VCRRemoveObject(self);
    SM_INT("mb_Dead") = 1;
    const MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNSetSpeed(self, const_cast<MATH_tdst_Vector*>(&zero));
    // The masks of -1 cover every bit, so all dynamics flags, zones and collision objects are
    // switched together, unlike the single flag changed in the fall state.
    AI_DYNChangeFlags(self, 0, -1);
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, -1);
    const int32_t sub = SM_INT("mi_SubState");
    if (sub == 8)
    {
        // Substate 8 takes two passes if either of the 0x30000 bits is set: the first only clears
        // them, and a later one finds them gone, reports done and requests behaviour 90.
        if (SM_INT("mi_StatusFlags") & 0x30000)
            SM_INT("mi_StatusFlags") &= ~0x30000;
        else
        {
            SM_INT("mb_StateDone") = 1;
            fn_RequestBehavior(self, 90, 0, 1);
        }
    }
    else if (sub == 11)
    {
        fn_RequestBehavior(self, 97, 0, 1);
        SM_INT("mi_StatusFlags") &= ~0x80000;
        SM_INT("mb_StateDone") = 0;
    }
    return End;
}

int32_t st_SornMan_Performance()
{
    State st;
    if (!st)
        return End;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    if (Done(st.self))
    {
        // The stance switch is scheduled before fn_Deactivate takes the actor out of action.
        fn_ScheduleStanceSwitch(st.self);
        fn_Deactivate(st.self, 0);
    }
    return End;
}

// Cleans up after a deactivation: the actor is deactivated, its spawner is told the child is gone
// unless mb_NoSpawnerNotice forbids it, and a running screen flash is cleared unless its time is
// exactly 0.5.
int32_t st_SornMan_DeactivateListener()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    fn_Deactivate(self, 1);
    if (!SM_INT("mb_NoSpawnerNotice"))
        if (OBJ_tdst_GameObject* spawner = SM_OBJ("mo_Spawner"))
            ChildActorKilled(spawner, SM_OBJ("mo_Self"));
    if (SM_INT("mb_ScreenFlash") && SM_FLOAT("mf_FlashTime") != 0.5f)
        fn_ClearScreenFlash(self);
    return End;
}

int32_t st_SornMan_ShortAction()
{
    State st;
    if (!st)
        return End;
    char* v = st.v;
    if (Done(st.self))
    {
        SM_INT("mb_StateDone") = 1;
        SM_INT("mb_ShortActionFlag") = 0;
    }
    else
        SM_INT("mb_StateDone") = 0;
    return End;
}

// Holds the actor until the dissolve animation ends, turning it towards the target now and then.
// It then resets the fight counters, refills the guard, picks an order and returns through
// behaviour 16.
int32_t st_SornMan_Dissolve()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    if (!Done(self))
    {
        if (SM_b_HasTarget(v) && AI_AIEvery5Frames(self))
            fn_LookAtPoint(self, &SM_VEC("mv_TargetPos"));
        return End;
    }
    SM_INT("mb_StateDone") = 1;
    SM_INT("mi_SubState") = 0;
    SM_INT("mb_SideStepping") = 0;
    SM_INT("mi_HitSeriesCount") = 0;
    SM_INT("mi_CountersAfterBreak") = 0;
    SM_INT("mi_BudgetBlocks") = 0;
    SM_INT("mi_WallCounters") = 0;
    // Integer division rounds down: a maximum of 101 comes back as 50.
    SM_INT("mi_LifePoints") = SM_INT("mi_MaxLifePoints") / 2;
    SM_Report("SornMan back from the dissolve with half its life", self);
    SM_INT("mi_GuardPoints") = SM_INT("mi_MaxGuardPoints");
    fn_CheckHeroPowerFreeze(self);
    // With a target the existing order is applied again; without one a new order must be selected
    // first. Both happen before behaviour 16 is requested, so the actor re-enters the fight with
    // its order settled.
    if (SM_b_HasTarget(v))
        fn_ApplyOrder(self);
    else
        fn_SelectOrder(self, 1, 0);
    fn_ResetFinishedChannels(self);
    fn_RequestBehavior(self, 16, 0, 1);
    return End;
}

// Covers being thrown, lying in action 88 and getting up. Two status bits take precedence and
// return early: 0x400 is a timed wait, 0x100 a hit that restarts the stagger. mf_DeathTime serves
// as the clock for both the wait and the lying.
int32_t st_SornMan_Stagger()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    int32_t& status = SM_INT("mi_StatusFlags");
    const float now = SM_f_Now();
    if (status & 0x400)
    {
        if (now - SM_FLOAT("mf_DeathTime") >= StandUpWait)
        {
            SM_FLOAT("mf_DeathTime") = now;
            fn_ClearStatusBit40000(self);
            fn_ClearStatusBits48000(self);
            status &= ~0x400;
        }
        return End;
    }
    const bool lying = Playing(self, v, 88);
    if (status & 0x100)
    {
        // Clears the whole group 0x100 to 0x800, not just the tested bit, so one hit is handled
        // once. The stagger is restarted only if the actor was already lying.
        status &= ~0xf00;
        fn_ShortenGhost(self);
        if (lying)
        {
            fn_SetCombatAction(self, Restart | 88);
            fn_StartStagger(self, 0);
        }
        return End;
    }
    if (lying)
    {
        const float lie = SM_FLOAT("mf_StaggerLieTime");
        const float since = now - SM_FLOAT("mf_DeathTime");
        // Lying ends with the animation or the lying time, whichever comes first. An early
        // animation end also starts the ghost below, so the get-up never goes without it.
        const bool over = Done(self) || since >= lie;
        if (!over && since < lie - GhostLead)
            return End;
        if (!SM_INT("mb_GhostActive"))
        {
            if (SM_INT("mb_UsesDissolve") && SM_OBJ("mo_DissolveObject") &&
                AI_MDFTextureDissolveGetValue(SM_OBJ("mo_DissolveObject"), 0, 12) > 0.0f)
                SM_Report("AI: a dissolve is under way at the get-up", self);
            fn_StartGhost(self);
        }
        if (!over)
            return End;
        if (SM_INT("mb_PerformAfterStagger"))
            fn_RequestBehavior(self, 90, 0, 1);
        else if (!(status & 0x40000))
            fn_RequestBehavior(self, 44, 0, 1);
        return End;
    }
    if (Done(self))
    {
        SM_FLOAT("mf_StanceSwitchTime") = now;
        if (SM_INT("mb_PerformAfterStagger"))
            fn_RequestBehavior(self, 90, 0, 1);
        else
        {
            // The lying time counts from the end of the throw, so the clock is restarted just as
            // action 88 begins.
            SM_FLOAT("mf_DeathTime") = now;
            fn_SetCombatAction(self, 88);
        }
        // Arms the landing effect for the next throw. The lying branch returns before the effect
        // is tested, so the flag waits until an action other than 88 plays.
        SM_INT("mb_LandPending") = 1;
        return End;
    }
    const int32_t frames = AI_ACTGetPlayerFrameCount(self, 0);
    // Share of the animation already played: frame 30 of 40 gives 0.75, enough for the dust. A
    // frame count of 0 gives 0 instead of a division by zero, and then neither effect fires.
    const float r = frames > 0 ? AI_ACTGetPlayerFrame(self, 0) / static_cast<float>(frames) : 0.0f;
    if (SM_INT("mb_LandPending") == 1)
    {
        if (SM_INT("mb_OnSlipperyGround"))
        {
            // On slippery ground the effect is a pulse request past 30 percent of the animation;
            // on normal ground it is dust from 70 percent. Clearing mb_LandPending limits either
            // to once per throw.
            if (r > 0.3f)
            {
                SM_INT("mb_LandPending") = 0;
                fn_SendPulseRequest(self);
            }
        }
        else if (r >= 0.7f)
        {
            SM_INT("mb_LandPending") = 0;
            fn_SpawnLandingDust(self, 6.0f, 1.5f);
        }
    }
    fn_bCrushTouchingObjects(self, SM_OBJ("mo_Self"));
    return End;
}

// Runs the teleport over two actions, 94 to vanish and 98 to appear, with mi_Presence as the step:
// 2 at rest, 6 hide, 8 set the hidden time, 10 wait and move, 12 arrived. Each step takes its own
// tick, and the end of 98 sets presence back to 2.
int32_t st_SornMan_Teleport()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    if (!SM_INT("mb_WeaponsSpawned"))
    {
        fn_CreateWeapons(self);
        SM_INT("mb_WeaponsSpawned") = 1;
    }
    SM_INT("mb_StateDone") = 0;
    int32_t& presence = SM_INT("mi_Presence");
    const float now = SM_f_Now();
    const bool vanish = Playing(self, v, 94);
    const bool appear = Playing(self, v, 98);
    if (!vanish && !appear)
    {
        // Some other action has replaced the teleport's own. If the actor has already arrived it
        // resumes appearing; otherwise the whole sequence starts again from the vanish.
        if (presence == 12)
            fn_SetCombatAction(self, 98);
        else
        {
            presence = 2;
            AI_ACTSetAction(self, 94);
        }
        return End;
    }
    if (appear)
    {
        if (!Done(self))
            return End;
        SM_INT("mb_SideStepping") = 0;
        SM_INT("mb_StateDone") = 1;
        SM_FLOAT("mf_TeleportRequestTime") = 0.0f;
        // The appear action ended while the step still says hide, so the vanish has to be played
        // once more.
        if (presence == 6)
        {
            presence = 2;
            AI_ACTSetAction(self, 94);
            return End;
        }
        if (presence != 12)
            SM_Report("AI Error: teleport ended in an unexpected step", self);
        presence = 2;
        const MATH_tdst_Vector delta =
            SM_b_HasTarget(v) ? SM_st_Sub(SM_st_Pos(SM_pst_Target(v)), SM_VEC("mv_Position")) : MATH_tdst_Vector{};
        // The jump would look like a huge target movement in the sampled history, so both
        // histories are refilled: the deltas with the present offset, the velocities with zero.
        fn_ResetTargetDeltaSamples(self, &delta);
        const MATH_tdst_Vector still{};
        fn_ResetTargetVelocitySamples(self, &still);
        SornMan_tdst_Slot slot{};
        // A zero mv_LayoutPos means the actor had no place in the layout, and then no slot is
        // looked up.
        if (SM_b_HasTarget(v) && !SM_b_IsZero(SM_VEC("mv_LayoutPos")) &&
            fn_FindFormationSlot(Manager(), SM_OBJ("mo_Target"), SM_OBJ("mo_Self"), 63, &slot))
        {
            SM_VEC("mv_LayoutPos") = slot.st_Pos;
            SM_FLOAT("mf_LayoutSector") = slot.f_Sector;
            SM_FLOAT("mf_LayoutDepth") = slot.f_Depth - 0.5f;
            const float d = SM_f_Length(SM_st_Sub(SM_VEC("mv_Position"), slot.st_Pos));
            // The distance carries the sign of the shifted depth: a slot depth of 0.25 becomes
            // -0.25, so a distance of 3 is stored as -3.
            SM_FLOAT("mf_LayoutDistance") = SM_FLOAT("mf_LayoutDepth") < 0.0f ? -d : d;
            SM_INT("mi_LayoutIndex") = slot.i_Index;
            SM_FLOAT("mf_LayoutAngleOffset") = slot.f_AngleOffset;
        }
        fn_CheckHeroPowerFreeze(self);
        fn_RequestBehavior(self, fn_iChooseWaitAction(self), 1, 0);
        return End;
    }
    const int32_t item = AI_ACTGetCurrentItem(self);
    if (item == 0)
    {
        fn_LookAtPoint(self, &SM_VEC("mv_LayoutPos"));
        return End;
    }
    if (item == 1)
    {
        if (presence == 2)
            StartVanish(v, AI_ACTGetItemDuration(self, 94, 1));
        FlashPos(v);
        return End;
    }
    if (item != 2)
        return End;
    // Item 1 may pass without a tick of this state. Presence is then still 2, and the vanish is
    // started here with a ramp so short that it is practically instant.
    if (presence == 2)
        StartVanish(v, 0.0001f);
    switch (presence)
    {
    case 6:
        AI_OBJSetHidden(self, 1);
        if (SM_b_HasTarget(v) && !ScriptedPath())
            fn_StartTeleportFlash(self);
        SM_FLOAT("mf_HiddenTime") = now;
        SM_FLOAT("mf_TeleportRequestTime") = now;
        if (OBJ_tdst_GameObject* pelvis = SM_OBJ("mo_DissolveObject"))
            AI_MDFEnableByType(pelvis, 23, 8, 1);
        presence = 8;
        break;
    case 8:
        // The wait is set in this step and the clock restarted with it, so step 10 measures the
        // hidden time from now.
        SM_FLOAT("mf_StanceSwitchTime") += SornMan_f_HiddenTime(SM_FLOAT("mf_TargetDistance"));
        SM_FLOAT("mf_TeleportRequestTime") = now;
        presence = 10;
        break;
    case 10:
    {
        // Both conditions must hold: the hidden time is over and the combat manager reports combat
        // free. Otherwise the actor stays hidden and asks again on the next tick.
        if (now - SM_FLOAT("mf_TeleportRequestTime") < SM_FLOAT("mf_StanceSwitchTime") ||
            !fn_bIsCombatFree(Manager()))
            break;
        fn_ComputeTeleportTarget(self);
        fn_UpdatePositionAndCells(self);
        fn_SetCombatAction(self, Restart | 98);
        // Shown only after the new position is set and the appear action started, so the actor is
        // not seen at the place it left.
        AI_OBJSetHidden(self, 0);
        FlashPos(v);
        if (SM_b_HasTarget(v) && !ScriptedPath())
            fn_StartTeleportFlash(self);
        SM_INT("mi_AppearStep") = 4;
        SM_FLOAT("mf_AppearFadeTime") = AI_ACTGetActionDuration(self, 98);
        OBJ_tdst_GameObject* target = SM_OBJ("mo_Target");
        if (target && !fn_bTestMainActorCell(Manager(), target))
        {
            fn_SetTarget(self, target);
            OBJ_tdst_GameObject* spawner = SM_OBJ("mo_Spawner");
            if (SM_INT("mb_TeleportAttack") == 1 && spawner && fn_iGetHeroAttackMark(spawner) &&
                fn_bAllowTeleportAttack(Manager(), target, SM_OBJ("mo_Self")))
            {
                fn_StampTeleportStrike(Manager(), target, SM_OBJ("mo_Self"));
                const MATH_tdst_Vector zero = {0, 0, 0};
                fn_SendHitMessage(self, target, SM_INT("mi_TeleportAttackParam"), 2, 5, 4, 2,
                                  SM_INT("mi_HitStrength"), 0.0f, &zero, 0.0f);
                const MATH_tdst_Vector pos = SM_VEC("mv_Position");
                // Stops just short of the target instead of exactly on it: from 10 units away,
                // 0.001 remains, which keeps a direction between the two.
                PlaceAt(self, SM_st_Add(pos, SM_st_Scale(SM_st_Sub(SM_VEC("mv_TargetPos"), pos), 0.9999f)));
                fn_SetTarget(self, target);
            }
            if (fn_bCanEngage(self, 1) && !SM_INT("mb_Frozen"))
                fn_SetFormationSlotState(Manager(), self, target, 1);
        }
        fn_LookAtPoint(self, &SM_VEC("mv_TargetPos"));
        presence = 12;
        break;
    }
    // Reached only if 94 is still the played action after the arrival. Going back to 10 makes the
    // move and the start of 98 run again.
    case 12:
        presence = 10;
        break;
    default:
        break;
    }
    return End;
}

int32_t st_SornMan_AttackBrake()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    // The braking is repeated on every tick for as long as an attack action plays, so speed gained
    // in between is removed again.
    if (SM_INT("mb_BrakeAttacks") == 1 && fn_bIsAttackAction(self, SM_i_PlayedAction(self, v)))
    {
        const MATH_tdst_Vector zero = {0, 0, 0};
        AI_DYNSetSpeed(self, const_cast<MATH_tdst_Vector*>(&zero));
        AI_ACTSetPlayerMotionMode(self, 0, 3);
    }
    return End;
}

// Outside a cinematic it waits until neither the stance lock nor a scripted path is active, then
// restores the stored behaviour. Inside one it starts the action once at its set time, and ends
// early if the stance gets locked.
int32_t st_SornMan_Cinematic()
{
    State st;
    if (!st)
        return End;
    OBJ_tdst_GameObject* self = st.self;
    char* v = st.v;
    SM_INT("mb_StateDone") = 0;
    const bool scripted = ScriptedPath();
    if (!SM_INT("mb_InCinematic"))
    {
        if (!SM_INT("mb_StanceLocked") && !scripted)
        {
            SM_INT("mb_StateDone") = 1;
            SM_INT("mb_CinematicStarted") = 1;
            // -1 means nothing is stored. The value is reset after use so the same behaviour is
            // not requested again on the next tick.
            if (SM_INT("mi_ResumeBehavior") != -1)
            {
                fn_RequestBehavior(self, SM_INT("mi_ResumeBehavior"), 0, 1);
                SM_INT("mi_ResumeBehavior") = -1;
            }
            if (!(SM_INT("mi_BehaviorCategory") & 0x10000))
                SM_INT("mi_BehaviorCategory") = 0x8000000;
            SM_INT("mi_PathIndex") = -1;
            SlotWhenEngaged(self, v);
        }
        return End;
    }
    float& saved = SM_FLOAT("mf_SavedFrequency");
    if (SM_INT("mb_StanceLocked"))
    {
        fn_EndCinematic(self);
        if (saved != 0.0f)
            AI_ACTSetPlayerFrequency(self, 0, saved);
        SM_INT("mb_CinematicStarted") = 1;
        SM_INT("mi_CinematicAction") = -1;
        return End;
    }
    // mb_CinematicStarted makes this a one-time start; without it the action and the position
    // would be set again every tick.
    if (SM_f_Now() >= SM_FLOAT("mf_CinematicStartTime") && !SM_INT("mb_CinematicStarted"))
    {
        if (SM_INT("mi_CinematicAction") == -1)
            SM_Report("AI Error: cinematic without action word", self);
        fn_SetCombatAction(self, SM_INT("mi_CinematicAction"));
        SM_INT("mb_CinematicStarted") = 1;
        PlaceAt(SM_OBJ("mo_Self"), SM_VEC("mv_CinematicPos"));
        const float freq = SM_FLOAT("mf_CinematicFrequency");
        if (freq != 0.0f)
        {
            // The old frequency is read before it is overwritten, as both exits put it back. A
            // saved value of 0 means nothing was changed.
            saved = AI_ACTGetPlayerFrequency(self, 0);
            AI_ACTSetPlayerFrequency(self, 0, freq);
        }
    }
    if (Done(self))
    {
        fn_SetCombatAction(self, 16);
        SM_INT("mi_BehaviorCategory") = 0x8000000;
        if (saved != 0.0f)
            AI_ACTSetPlayerFrequency(self, 0, saved);
    }
    return End;
}
