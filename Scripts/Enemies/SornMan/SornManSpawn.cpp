// A SornMan handed over by its spawner: the zone and the first order, the
// spawner's suspend and release, the scripted hold, the hero's power on its
// dissolved form, and its death and withdrawal from every registry.
#include "ActorManager.h"
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "SornManKeys.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"

#include <bit>
#include <cmath>

namespace
{
// Byte offsets into the game state's variable block, read as raw 32-bit integers by GameStateFlag.
// They must follow any change in that block's layout.
constexpr int32_t GameStateCombatBookkeeping = 304;
constexpr int32_t GameStateActorBookkeeping = 292;
// An instant death is stamped this far in the past: at time 100, mt_DeathTime becomes 85, so waits
// counted from it are already 15 along.
constexpr float InstantDeathAge = 15.0f;
// So long that the dissolve step does not run out during play; fn_LeavePowerDissolve ends it by
// stopping the transition.
constexpr float DissolveHold = 100000000.0f;

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

int32_t GameStateFlag(int32_t offset)
{
    char* g = SM_pc_Vars(SM_pst_Ref(SM_C_RefGameState));
    // A missing game state reads as 0, so the bookkeeping that depends on these flags is skipped.
    return g ? *reinterpret_cast<int32_t*>(g + offset) : 0;
}

// The hold's start, shared by the plain and the timed form.
void StartHoldAction(OBJ_tdst_GameObject* self, char* v)
{
    SM_FLOAT("mf_AnimSpeedRatio") = 0.0f;
    SM_FLOAT("mf_TurnRate") = 0.0f;
    MATH_tdst_Vector still = {0, 0, 0};
    AI_DYNSetSpeed(self, &still);
}

// Shared second half of both hold forms. If the actor has no behaviour registered under 130 it
// stops after fn_ReturnToFight, and the hold action is not played.
void StartHoldBehaviour(OBJ_tdst_GameObject* self, char* v)
{
    fn_ReturnToFight(self);
    const int32_t word = SM_i_Registered(self, v, 130);
    if (word == -1)
        return;
    const int32_t behaviour = fn_StartBehavior(self, word);
    // Keeps only the top byte of the started word: 0x12345678 would leave 0x12000000. Masking as
    // unsigned keeps a set top bit from causing trouble.
    SM_INT("mi_BehaviorFlags") = static_cast<int32_t>(static_cast<uint32_t>(behaviour) & 0xff000000u);
    fn_SetCombatAction(self, SM_INT("mi_HoldAction"));
}
} // namespace

// Returns the order kind the actor may really use, or 0. Kinds 2 and 3 stand in for each other
// when mi_AllowOrder1 is set: with only that permission, a request for 2 gives 3 and a request for
// 3 gives 2. The other kinds have no substitute.
int32_t fn_ValidateOrderKind(OBJ_tdst_GameObject* sornMan, int32_t i_OrderKind)
{
    SM_ENTER(sornMan, 0);
    const bool k1 = SM_INT("mi_AllowOrder1") != 0;
    switch (i_OrderKind)
    {
    case 1:
    case 2:
    case 3: {
        int32_t kind = 0;
        if (i_OrderKind == 1)
            kind = k1 ? 1 : 0;
        else if (i_OrderKind == 2)
            kind = SM_INT("mi_AllowOrder2") ? 2 : k1 ? 3 : 0;
        else
            kind = SM_INT("mi_AllowOrder3") ? 3 : k1 ? 2 : 0;
        if (kind == 0)
            SM_Report("Error: No other acceptable behavior", self);
        return kind;
    }
    case 4:
        return SM_INT("mi_AllowOrder4") ? 4 : 0;
    case 5:
        return SM_INT("mi_AllowOrder5") ? 5 : 0;
    case 7:
        return SM_INT("mi_AllowOrder7") ? 7 : 0;
    case 10:
        return SM_INT("mi_ArmourWears") ? 10 : 0;
    default:
        return 0;
    }
}

// Builds the order message for the kind that fn_ValidateOrderKind lets through, which can differ
// from the one requested. Only kinds 1 to 3 can become a message; anything else is reported and
// gives an empty one.
AI_tdst_Message fn_MakeZoneOrder(OBJ_tdst_GameObject* sornMan, int32_t i_OrderKind)
{
    SM_ENTER(sornMan, AI_tdst_Message{});
    AI_tdst_Message m{};
    OBJ_tdst_GameObject* zone = AI_ActorCodeToObject(SM_OBJ("mo_Zone"));
    switch (fn_ValidateOrderKind(self, i_OrderKind))
    {
    case 1:
        m = fn_MakeNavigationOrder(Manager(), SM_OBJ("mo_Self"), zone, SM_INT("mi_Side"), 1, 0.0f);
        break;
    case 2:
        if (!SM_b_HasTarget(v))
            SM_Report("Invalid Target Actor", self);
        m = fn_MakeTargetOrder(Manager(), SM_OBJ("mo_Target"));
        break;
    case 3:
        m = fn_MakeNavigationOrder(Manager(), SM_OBJ("mo_Self"), zone, SM_INT("mi_Side"), 3,
                                   SM_FLOAT("mf_OrderSearchDistance"));
        break;
    default:
        SM_Report("Error", self);
        return AI_tdst_Message{};
    }
    if (m.i_Type != Combat_C_OrderType || m.i_Id == 0)
        SM_Report("Error: Invalid Message", self);
    return m;
}

// Sets the actor up from its spawner's message: random extra parts, entry flags, search distance,
// zone, and at last the first order. The order must come last because fn_MakeZoneOrder reads the
// zone and the search distance stored before it.
void fn_OnSpawned(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    for (uint32_t i = 0; i < 5; i++)
    {
        const int32_t bone = SM_INT("mi_ExtraVisualBones", i);
        if (!bone || AI_MATHRandomInt(0, 2) != 1)
            continue;
        if (OBJ_tdst_GameObject* part = AI_ACTGetBone(self, bone))
            AI_OBJSetHidden(part, 1);
        else
            SM_Report("AI Error: Extra Visual Channel was Not found in the Shape", self);
    }
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(message->pst_Sender);
    OBJ_tdst_GameObject* zone = message->pst_Object;
    int32_t& rules = SM_INT("mi_RulesOfEngagement");
    if (rules & 0x4000)
    {
        if (SM_INT("mi_HiddenEntry"))
            AI_OBJSetHidden(self, 1);
        else
            rules &= ~0x4000;
    }
    if (rules & 0x8000)
    {
        if (SM_INT("mi_HiddenEntry"))
        {
            if (spawner && fn_iGetSpawnerResume(spawner))
                SM_INT("mi_EntryMode") = 3;
            fn_PrepareRunIn(self);
            const MATH_tdst_Vector z = SM_st_Pos(zone);
            // The run-in goes to the zone's ground position but keeps the actor's own height.
            SM_VEC("mv_Destination") = {z.x, z.y, SM_st_Pos(self).z};
        }
        else
            rules &= ~0x8000;
    }
    if (rules & 0x800)
        SM_INT("mi_ExtraFlags") |= 0x400;
    const uint32_t high = static_cast<uint32_t>(rules) >> 29;
    // The top three rule bits add up to a distance of 2, 3 and 5: the value 6 has the upper two
    // set and gives 3 + 5 = 8. With none set, the existing distance stays.
    if (high)
        SM_FLOAT("mf_OrderSearchDistance") = (high & 1 ? 2.0f : 0.0f) + (high & 2 ? 3.0f : 0.0f) +
                                             (high & 4 ? 5.0f : 0.0f);
    // Called before mo_Zone is overwritten, because it needs both the old zone and the new one.
    fn_ReadZoneOrders(self, AI_ActorCodeToObject(SM_OBJ("mo_Zone")), zone);
    SM_OBJ("mo_Zone") = zone;
    SM_OBJ("mo_Spawner") = message->pst_Sender;
    SM_INT("mk_SpawnerId") = message->i_Param;
    const float value = message->f_ValueA;
    if (zone && value == 1.0f)
    {
        OBJ_tdst_GameObject* next = fn_GetNextZone(self, zone);
        // The actor moves one zone further only if there is a different one; otherwise it keeps
        // the zone it was given.
        if (next && next != zone)
        {
            fn_ReadZoneOrders(self, zone, next);
            SM_OBJ("mo_Zone") = next;
        }
    }
    // The same message value picks the first order: 1 gives kind 3, 2 gives kind 2, and everything
    // else kind 1.
    const int32_t kind = value == 1.0f ? 3 : value == 2.0f ? 2 : 1;
    const AI_tdst_Message order = fn_MakeZoneOrder(self, kind);
    fn_SubmitOrder(Manager(), self, &order);
}

void fn_OnSpawnerSuspend(OBJ_tdst_GameObject* sornMan, int32_t i_SpawnerId)
{
    SM_ENTER(sornMan, );
    if (i_SpawnerId == SornMan_C_SuspendKillAll)
    {
        // Hidden here because an instant death skips the hiding in fn_SornManDie.
        AI_OBJSetHidden(self, 1);
        fn_SornManDie(self, 1);
        return;
    }
    // Other spawners' messages are ignored, and so is a repeated suspend, which would otherwise
    // overwrite the time of the first one.
    if (i_SpawnerId != SM_INT("mk_SpawnerId") || SM_INT("mi_Suspended"))
        return;
    SM_INT("mi_Suspended") = 1;
    SM_FLOAT("mt_Suspended") = SM_f_Now();
    if (SM_b_HasTarget(v))
        fn_ReleaseTargetSlots(Manager(), SM_OBJ("mo_Target"), self);
    SM_INT("mi_WasHit") = 0;
}

void fn_OnSpawnerRelease(OBJ_tdst_GameObject* sornMan, int32_t i_SpawnerId)
{
    SM_ENTER(sornMan, );
    if (i_SpawnerId != SM_INT("mk_SpawnerId") || !SM_INT("mi_Suspended"))
        return;
    SM_INT("mi_Suspended") = 0;
    SM_FLOAT("mt_Suspended") = 0.0f;
    if (SM_b_HasTarget(v))
        fn_RemoveFromFormations(Manager(), self);
}

void fn_CheckSpawnMessages(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mi_CheckSpawnMessages"))
        return;
    if (message->i_Id != 559 || !AI_MSGHasMessage(self, 2, 558))
        SM_Report("AI Error: unexpected spawn progress message", self);
}

void fn_SetupHold(OBJ_tdst_GameObject* sornMan, const AI_tdst_Message* message)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_HoldReady") = 1;
    // Holds a duration for now; fn_StartTimedHold turns it into an end time by adding the clock.
    SM_FLOAT("mt_HoldEnd") = message->f_ValueA;
    SM_INT("mi_HoldParam") = message->i_Param;
    // The second value word holds an integer: its bits, not a conversion.
    SM_INT("mi_HoldValue") = std::bit_cast<int32_t>(message->f_ValueB);
    SM_VEC("mv_HoldVector") = message->st_VectorB;
    // The action number travels as a float and is rounded, not cut: 129.9999 still gives 130.
    SM_INT("mi_HoldAction") = static_cast<int32_t>(std::lround(message->st_VectorA.x));
}

int32_t fn_bIsNotHeld(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, 0);
    return SM_INT("mi_Held") == 0;
}

void fn_StartTimedHold(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_Held") = 1;
    SM_INT("mi_HoldFlag") = 0;
    // Turns the stored duration into an end time: 5 at time 40 becomes 45. Each timed start
    // therefore needs a fresh fn_SetupHold, or the clock would be added twice.
    SM_FLOAT("mt_HoldEnd") = SM_f_Now() + SM_FLOAT("mt_HoldEnd");
    StartHoldAction(self, v);
    if (SM_INT("mi_PresenceState") != 2)
        SM_INT("mi_ResumeAction") = AI_ACTGetCurrentAction(self);
    StartHoldBehaviour(self, v);
}

void fn_StartHold(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    StartHoldAction(self, v);
    if (SM_INT("mi_PresenceState") == 2)
    {
        const int32_t played = AI_ACTGetCurrentAction(self);
        // In presence state 2 an action above 150 is stored without that offset: 173 resumes as
        // 23, while 150 stays 150.
        SM_INT("mi_ResumeAction") = played > 150 ? played - 150 : played;
    }
    StartHoldBehaviour(self, v);
}

// Ends the hold and resumes the stored action. With nothing stored, marked by -1, it starts the
// registered word 16 during a battle or a running zone hold, and word 0 otherwise.
void fn_EndHold(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_Held") = 0;
    SM_INT("mi_StateDone") = 1;
    fn_StampIdleTimer(self);
    const int32_t resume = SM_INT("mi_ResumeAction");
    if (resume == -1)
    {
        const bool fight = fn_bIsBattleOn(Manager()) || fn_bIsZoneHoldRunning(self);
        const int32_t word = SM_i_Registered(self, v, fight ? 16 : 0);
        if (word == -1)
            return;
        fn_StartActionWord(self, word, 1, 0);
        if (!(word & 0x10000))
            SM_INT("mi_BehaviorFlags") = 0x8000000;
        return;
    }
    fn_StartActionWord(self, resume, 0, 1);
    // Cleared after use, so a later hold that stores no action takes the fallback above instead of
    // this old one.
    SM_INT("mi_ResumeAction") = -1;
}

void fn_EnterPowerDissolve(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    fn_ClearReactionSlots(self);
    fn_ClearReactionTargets(self);
    // The running transition is stopped before the new steps are queued, so they do not line up
    // behind it.
    fn_StopDissolveTransition(self);
    fn_QueueDissolveStep(self, DissolveHold, 0.1f);
    fn_QueueDissolveStep(self, 0.1f, 0.1f);
    // The old state is read before the flag is set, so the look is triggered only on the first
    // entry.
    const bool wasDissolved = SM_INT("mi_Dissolved") != 0;
    // Marked even without the dissolve look: the power's per-frame test
    // would otherwise enter again each frame and throw the actor back to
    // full speed.
    SM_INT("mi_Dissolved") = 1;
    if (!SM_INT("mi_PowerDissolve") || wasDissolved)
        return;
    fn_SetDissolveParams(self, DissolveHold);
    if (OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder")))
        AI_MDFTextureDissolveTrigger(holder, 0, 1);
}

void fn_LeavePowerDissolve(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    fn_StopDissolveTransition(self);
    if (!SM_INT("mi_PowerDissolve"))
        return;
    SM_INT("mi_Dissolved") = 0;
    OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(SM_OBJ("mo_DissolveHolder"));
    fn_ResetDissolve(self, holder);
    // Command 4 ends what fn_EnterPowerDissolve started on the same holder with command 1.
    if (holder)
        AI_MDFTextureDissolveTrigger(holder, 0, 4);
}

// Sends message 8 to the pulse object, naming this actor as its sender; the stagger state uses it
// for a landing on slippery ground. Without a pulse object nothing is sent.
void fn_SendPulseRequest(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* pulse = SM_pst_Ref(SM_C_RefPulseRequest);
    if (!pulse)
        return;
    MATH_tdst_Vector a = {0, 0, 0.4f};
    MATH_tdst_Vector b = {0, 0, 0};
    AI_MSGSendFull(pulse, 8, self, SM_OBJ("mo_Self"), &a, &b, 2.0f, 0.0f, 22, 0);
}

// Tells the spawner of the death at most once, guarded by mi_SpawnerNotified. With no spawner
// left, the actor is only removed from the formations and the guard stays unset.
void fn_NotifySpawnerOfDeath(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* o_Spawner)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mi_SpawnerNotified"))
        return;
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(o_Spawner);
    if (!spawner)
    {
        fn_RemoveFromFormations(Manager(), self);
        return;
    }
    const int32_t armour = SM_INT("mi_ArmourCount");
    // While suspended, the armour count reads 1 during the spawner's call and gets its real value
    // back right after. The count is saved first for that reason.
    if (SM_INT("mi_Suspended"))
        SM_INT("mi_ArmourCount") = 1;
    ChildActorKilled(spawner, SM_OBJ("mo_Self"));
    if (SM_INT("mi_Suspended"))
        SM_INT("mi_ArmourCount") = armour;
    SM_INT("mi_SpawnerNotified") = 1;
}

void fn_ForgetSelfAtSpawner(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner")))
        fn_ForgetActor(spawner, SM_OBJ("mo_Self"));
}

// Takes the actor out of the spawner, the grid, the formations and the registries. The target is
// cleared last because freeing its formation slot still needs mo_Target.
void fn_Withdraw(OBJ_tdst_GameObject* sornMan, int32_t i_Instant)
{
    SM_ENTER(sornMan, );
    fn_NotifySpawnerOfDeath(self, SM_OBJ("mo_Spawner"));
    fn_RefreshGridLink(self);
    fn_ReleaseAttachments(self, i_Instant);
    if (GameStateFlag(GameStateCombatBookkeeping))
    {
        if (SM_b_HasTarget(v))
            fn_SetFormationSlotState(Manager(), self, SM_OBJ("mo_Target"), 0);
        fn_RemoveFromFormations(Manager(), self);
        fn_UnregisterCombatActor(Manager(), SM_INT("mi_Side"), SM_OBJ("mo_Self"));
    }
    if (GameStateFlag(GameStateActorBookkeeping))
        fn_RemoveActor(SM_pst_Ref(SM_C_RefActorManager), self, 1);
    SM_OBJ("mo_Target") = nullptr;
    fn_SetTarget(self, nullptr);
}

// Kills the actor: physics and collision first, then the withdrawal, the dropped object and the
// death stamp, and finally the switch of tracks. An instant death leaves visibility to the caller.
void fn_SornManDie(OBJ_tdst_GameObject* sornMan, int32_t i_Instant)
{
    SM_ENTER(sornMan, );
    SM_INT("mi_Dead") = 1;
    MATH_tdst_Vector zero = {0, 0, 0};
    AI_DYNSetForce(self, &zero);
    AI_COLActivateZones(self, 0, -1);
    AI_COLChangeActiveCobs(self, 0, -1);
    if (!SM_INT("mi_KeepBodyVisible") && !i_Instant)
        AI_OBJSetHidden(self, 1);
    AI_MDFEnableByType(self, 6, -1, 1);
    fn_Withdraw(self, i_Instant);
    fn_DropCarriedObject(self, i_Instant);
    SM_INT("mi_CombatState") = 64;
    SM_INT("mi_Behavior") = 64;
    SM_INT("mi_FightMode") = 6;
    SM_FLOAT("mt_DeathTime") = SM_f_Now() - (i_Instant ? InstantDeathAge : 0.0f);
    // The other tracks are stopped before track 2 receives the death state, so no behaviour keeps
    // running beside it.
    for (int32_t track : {3, 1, 0, 4})
        AI_AITrackStop(track);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(SornMan_C_Key_SornMan_DeathState));
}
