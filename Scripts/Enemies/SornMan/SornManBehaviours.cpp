// The SornMan's behaviour start: the one place a behaviour begins. It sets
// the behaviour's class, kind bit and state on track 3, runs the start
// effects of its id and shifts the three-deep behaviour history; the caller
// then starts the action.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManBehaviours.h"
#include "SornManNeighbours.h"
#include "SornManPending.h"
#include "SornManPrivate.h"
#include "SornManProcs.h"
#include "Spawner.h"

namespace
{
// The behaviour states on track 3.
enum : uint32_t
{
    // Keys that fn_StartBehavior resolves to track functions. Several ids can share one key; the
    // class and sub state in the Row then tell them apart.
    StWait = 0x320007d3,
    StMoveLoop = 0x320007d4,
    StMoveOnce = 0x320007d2,
    StTeleport = 0x32001f76,
    StWaitAction = 0x320007c6,
    StAttack = 0x320007be,
    StDodge = 0x320007c2,
    StHit = 0x320007bf,
    StRecoil = 0x320007c1,
    StStagger = 0x320012af,
    StStruck = 0x320007c3,
    StBlock = 0x320012ae,
    StStunned = 0x320017f4,
    StSliced = 0x320017f5,
    StDeath = 0x320012b3,
    StDissolve = 0x320007c9,
    StPerformance = 0x320012b5,
    StCinematic = 0x3200319f,
    StFallRecovery = 0x320007d1,
    StFall = 0x320007d0,
    StShortAction = 0x320007c4,
    StOneShot = 0x32000da7,
};

// Marks a row that leaves mi_SubState as it was.
constexpr int32_t None = -1;
constexpr uint32_t TeleportSound = 0xf00500c7;

// What StartEffects picks for an id. fn_StartBehavior copies klass, bit and boost into the
// SornMan's fields on a successful start, and subState unless it is None.
struct Row
{
    uint32_t key;
    int32_t klass;
    int32_t bit;
    int32_t boost;
    int32_t subState; // None: unchanged
};

OBJ_tdst_GameObject* Manager()
{
    return SM_pst_Ref(SM_C_RefCombatManager);
}

// The hero is main actor 0. When there is none the answer is false, so an empty target never
// matches an empty hero.
bool TargetIsHero(char* v)
{
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    return hero && SM_pst_Target(v) == hero;
}

// Restarts the time since the last hit and empties the hit history. Attacks, dodges and falls use
// it as well as hits taken.
void HitStamp(char* v)
{
    SM_FLOAT("mf_LastHitTime") = SM_f_Now();
    SM_INT("mi_HitHistory") = 0;
}

void SpawnerMark(char* v)
{
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    if (spawner && TargetIsHero(v))
        fn_RaiseHeroAttackMark(spawner);
}

// Does nothing without a target, as the slot belongs to a SornMan and target pair. Attacks pass 0;
// dodges and reactions pass 1.
void SlotState(char* v, int32_t state)
{
    if (SM_b_HasTarget(v))
        fn_SetFormationSlotState(Manager(), SM_OBJ("mo_Self"), SM_OBJ("mo_Target"), state);
}

// A short freeze then a burst, on top of the slow-downs already running.
void HitStop(OBJ_tdst_GameObject* self, char* v)
{
    if (fn_bHasTimeFactors(self) == 1)
        fn_ConsumeTimeFactorEntry(self, 1, 0.15f);
    // Read after the entry above was consumed. The count decides where the two new entries go: at
    // 4 both overwrite entries 2 and 3, at 3 the first overwrites entry 2 and the second is
    // pushed, and at other counts both are pushed.
    const int32_t count = SM_INT("mi_TimeFactorCount");
    if (count == 4)
    {
        fn_SetTimeFactorEntry(self, 2, 0.05f, 0.1f);
        fn_SetTimeFactorEntry(self, 3, 0.1f, 2.0f);
    }
    else if (count == 3)
    {
        fn_SetTimeFactorEntry(self, 2, 0.05f, 0.1f);
        fn_PushTimeFactor(self, 0.1f, 2.0f);
    }
    else
    {
        fn_PushTimeFactor(self, 0.05f, 0.1f);
        fn_PushTimeFactor(self, 0.1f, 2.0f);
    }
}

void TimeFactorsReset(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mi_TimeFactorCount") > 0)
        fn_ResetTimeFactors(self);
}

void SightOnTarget(OBJ_tdst_GameObject* self, char* v, float factor, int32_t limited)
{
    fn_SetSight(self, SM_OBJ("mo_Target"), factor, limited);
}

// Used by the waiting behaviours. Zero life points are reported and replaced by 10, so the wait
// does not start on a count of zero.
void CheckAlive(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mi_LifePoints") != 0)
        return;
    SM_Report("AI Error: Trying to go in wait when actor is dead", self);
    SM_INT("mi_LifePoints") = 10;
}

// Skipped unless mb_UsesDissolve is set. Id 44 passes trigger 3, fn_StartStagger passes 2.
void TriggerDissolve(char* v, int32_t trigger)
{
    if (SM_INT("mb_UsesDissolve"))
        AI_MDFTextureDissolveTrigger(AI_ActorCodeToObject(SM_OBJ("mo_DissolveObject")), 0, trigger);
}

// Start effects shared by the ids that fn_bIsAttackAction accepts. It resets the combo and side
// step, takes the attack token, updates the formation slot and drops a pending teleport request. A
// lost target is reported but does not stop the start.
void StartAttack(OBJ_tdst_GameObject* self, char* v, int32_t id)
{
    if (!SM_b_HasTarget(v))
        SM_Report("AI Error: No Target to attack. Why did I lose'it?", self);
    SM_INT("mb_SideStepping") = 0;
    SM_INT("mi_ComboStep") = 0;
    SM_INT("mi_AttackStep") = 0;
    HitStamp(v);
    OBJ_tdst_GameObject* target = SM_OBJ("mo_Target");
    fn_ArmAttackToken(Manager(), target, fn_fGetAttackHoldTime(self, id));
    fn_RaiseSlotAttackScore(Manager(), SM_OBJ("mo_Self"), target);
    SlotState(v, 0);
    fn_UpdateReactionStreaks(self, 2);
    fn_ClearStrikeHistory(self);
    fn_CancelTeleportRequest(self);
    OBJ_tdst_GameObject* spawner = AI_ActorCodeToObject(SM_OBJ("mo_Spawner"));
    // Runs only while the spawner's hero attack mark reads 0. The mark is raised here just for the
    // hero; against another target the times are stamped without it.
    if (spawner && fn_iGetHeroAttackMark(spawner) == 0)
    {
        if (TargetIsHero(v))
            fn_RaiseHeroAttackMark(spawner);
        const MATH_tdst_Vector pos = SM_VEC("mv_Position");
        fn_StampSlotTakenTime(Manager(), target, &pos);
        fn_SetHeroAttackTime(Manager(), target);
    }
    OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1);
    // Main actor 1 gets the message only when the hero is the target and the relative zone is 3.
    if (TargetIsHero(v) && SM_INT("mi_RelativeZone") == 3 && companion)
        AI_MSGSendTypeId(companion, 2, 336);
    // Option bit 8 keeps an attack out of mi_LastAttack and stamps a time with the manager
    // instead. With options 12 the bit is set, so the earlier attack stays remembered; with
    // options 7 it is clear and id is stored.
    if (fn_iGetAttackOptions(self, id) & 8)
        fn_SetAttackTimeStamp(Manager(), target, 2, SM_f_Now());
    else
        SM_INT("mi_LastAttack") = id;
    SM_FLOAT("mf_AttackStartTime") = SM_f_Now();
    if (SM_INT("mi_AttackGlow") != 0)
        fn_SetWeaponGlowMode(self, 0, 1);
}

// The row of the id and its start effects; false when the id is no
// behaviour of this model.
bool StartEffects(OBJ_tdst_GameObject* self, char* v, int32_t id, Row& row)
{
    const float now = SM_f_Now();
    // The order of the tests matters. These fixed ids are settled first, then the model's wait and
    // attack tests, then the reaction ids. Id 18, for example, is a dodge only if neither test
    // claims it.
    switch (id)
    {
    case 0:
    case 50:
        row = {StWait, 10, 8192, 0, None};
        CheckAlive(self, v);
        return true;
    case 1:
        row = {StMoveLoop, 12, 32, 1, None};
        return true;
    case 3:
        row = {StMoveOnce, 11, 32, 1, None};
        return true;
    case 94:
        row = {StTeleport, 80, 32, 0, None};
        // The report does not refuse the teleport; the row stands and the start goes on.
        if (SM_INT("mb_CanTeleport") != 1)
            SM_Report("AI Error: Trying to teleport, but Cannot", self);
        SM_INT("mb_SideStepping") = 0;
        TimeFactorsReset(self, v);
        fn_StampTeleportTime(Manager(), SM_OBJ("mo_Target"));
        // The sound is held back while a scripted path is active.
        if (!fn_bIsScriptedPathActive(SM_pst_Ref(SM_C_RefGlobal)))
            AI_SNDPlay(self, 2, static_cast<int32_t>(TeleportSound));
        return true;
    default:
        break;
    }
    if (fn_bIsWaitAction(self, id))
    {
        row = {StWaitAction, 120, 8192, 0, None};
        SM_INT("mb_SideStepping") = 0;
        CheckAlive(self, v);
        return true;
    }
    if (fn_bIsAttackAction(self, id))
    {
        row = {StAttack, 50, 16, 0, None};
        StartAttack(self, v, id);
        return true;
    }
    switch (id)
    {
    case 18:
    case 19:
    case 20:
    case 21:
        row = {StDodge, 90, 32, 1, None};
        HitStamp(v);
        // Kind 0 clears mi_ReactStreak and raises the no-dodge and no-attack streaks by one.
        fn_UpdateReactionStreaks(self, 0);
        SlotState(v, 1);
        SM_FLOAT("mf_DodgeTime") = now;
        SM_INT("mi_ComboStep") = 0;
        SM_INT("mi_AttackStep") = 0;
        return true;
    case 30:
    case 58:
    case 59:
    case 60:
        row = {StHit, 70, 512, 0, None};
        SM_INT("mi_ComboStep") = 0;
        // Clears this one flag and keeps the rest of the word.
        SM_INT("mi_RulesAIFlags") &= ~0x20000;
        HitStamp(v);
        fn_CancelTeleportRequest(self);
        SlotState(v, 1);
        return true;
    case 25:
    case 39:
    case 46:
    case 120:
        row = {StRecoil, 150, 16, 0, None};
        SM_FLOAT("mf_ReactionTime") = now;
        SM_INT("mb_SideStepping") = 0;
        // Of the four ids in this group, only 39 schedules a stance switch.
        if (id == 39)
            fn_ScheduleStanceSwitch(self);
        HitStop(self, v);
        SightOnTarget(self, v, 1.0f, 1);
        SlotState(v, 1);
        return true;
    case 121:
        row = {StStagger, 155, 2, 0, 2};
        SlotState(v, 1);
        SM_FLOAT("mf_ReactionTime") = now;
        fn_ScheduleStanceSwitch(self);
        HitStop(self, v);
        SightOnTarget(self, v, 1.0f, 1);
        SM_INT("mi_GuardPoints") = 0;
        return true;
    default:
        break;
    }
    // Ids 122 and 126 count as struck even when the model's hit test denies them. Ids 120 and 121
    // were taken by the switch above and cannot arrive here.
    if (fn_bIsHitAction(self, id) || id == 122 || id == 126)
    {
        row = {StStruck, 150, 16, 0, None};
        SpawnerMark(v);
        SlotState(v, 1);
        if (id == 126)
            SM_INT("mi_ComboStep") = 0;
        // Tested on the base id, so variants follow their base. Base 24 or 122 opens a wound but
        // leaves the sight alone; base 126 opens no wound but turns the sight; other bases blend
        // the sight at 0.25, open a wound and turn.
        const int32_t base = SM_i_BaseId(v, id);
        const bool plain = base == 24 || base == 122;
        if (base != 126)
        {
            if (!plain)
                SM_FLOAT("mf_SightBlend") = 0.25f;
            fn_OpenWound(self, SM_INT("mi_ReactionParam"));
        }
        HitStop(self, v);
        if (!plain)
        {
            // Without a target the sight turns to mo_OrderTarget, at factor 1.0 instead of 0.75.
            if (SM_b_HasTarget(v))
                SightOnTarget(self, v, 0.75f, 0);
            else
                fn_SetSight(self, SM_OBJ("mo_OrderTarget"), 1.0f, 0);
        }
        SM_FLOAT("mf_ReactionStartTime") = now;
        SM_INT("mi_AttackStep") = 0;
        return true;
    }
    switch (id)
    {
    case 89:
    case 124:
    case 125:
        row = {StBlock, 154, 1, 0, 1};
        SpawnerMark(v);
        SlotState(v, 1);
        SM_FLOAT("mf_ReactionStartTime") = now;
        SM_INT("mi_ComboStep") = 0;
        SM_FLOAT("mf_BlockReactionTime") = now;
        fn_OpenWound(self, SM_INT("mi_ReactionParam"));
        SM_FLOAT("mf_SightBlend") = 0.25f;
        // Unlike the struck case there is no fallback: without a target the sight stays as it is.
        if (SM_b_HasTarget(v))
            SightOnTarget(self, v, 1.0f, 1);
        return true;
    case 95:
        row = {StStunned, 157, 256, 0, 9};
        HitStamp(v);
        SpawnerMark(v);
        fn_ConsumeTimeFactorEntry(self, 1, 0.2f);
        fn_PushTimeFactor(self, 0.1f, 0.1f);
        fn_PushTimeFactor(self, 0.1f, 0.75f);
        SM_FLOAT("mf_ReactionStartTime") = now;
        SM_INT("mi_ComboStep") = 0;
        SightOnTarget(self, v, 1.0f, 0);
        fn_OpenWound(self, 5);
        // Life points are 0 from here on, so a later wait behaviour would be caught by CheckAlive.
        SM_INT("mi_LifePoints") = 0;
        SM_INT("mi_GuardPoints") = 0;
        return true;
    case 74:
    case 76:
        row = {StSliced, 160, 2048, 0, 10};
        SpawnerMark(v);
        SM_INT("mi_LifePoints") = 0;
        SM_INT("mi_GuardPoints") = 0;
        // Stops tracks 1, 2 and 4. Track 3 is spared because fn_StartBehavior sets it next.
        fn_StopSideTracks(self);
        return true;
    case 84:
    case 96:
        // Both ids run the same state; class 151 with sub state 8 or class 158 with sub state 11
        // tells them apart.
        row = id == 84 ? Row{StDeath, 151, 4, 0, 8} : Row{StDeath, 158, 4, 0, 11};
        TimeFactorsReset(self, v);
        SpawnerMark(v);
        SM_FLOAT("mf_DeathTime") = now;
        if (id == 96)
            SightOnTarget(self, v, 1.0f, 0);
        fn_StartDeathBodyEffect(self);
        fn_ScheduleStanceSwitch(self);
        if (id == 84)
            SM_INT("mi_ComboStep") = 0;
        return true;
    case 87:
    case 88:
        row = {StStagger, 155, 2, 0, 2};
        // Id 88 passes 1, which skips the wound, and it does not turn the sight either.
        fn_StartStagger(self, id == 88);
        if (id == 87)
            SightOnTarget(self, v, 1.0f, 0);
        SM_INT("mi_ComboStep") = 0;
        return true;
    case 44:
        row = {StDissolve, 128, 128, 0, 3};
        TimeFactorsReset(self, v);
        SpawnerMark(v);
        HitStamp(v);
        TriggerDissolve(v, 3);
        return true;
    case 90:
    case 91:
    case 97:
        // One state, three classes. Id 91 keeps the current sub state, while 42 and 43 below share
        // its class 34 but set sub state 13.
        row = id == 90   ? Row{StPerformance, 33, 64, 0, 4}
              : id == 91 ? Row{StPerformance, 34, 64, 0, None}
                         : Row{StPerformance, 35, 64, 0, 12};
        SpawnerMark(v);
        HitStamp(v);
        return true;
    case 42:
    case 43:
        row = {StPerformance, 34, 64, 0, 13};
        HitStamp(v);
        return true;
    case 130:
        row = {StCinematic, 5, 4096, 0, None};
        fn_ScheduleStanceSwitch(self);
        return true;
    case 128:
        row = {StRecoil, 159, 32, 0, None};
        SM_FLOAT("mf_SightBlend") = 0.0f;
        SM_FLOAT("mf_SightProgress") = 0.0f;
        SM_FLOAT("mf_ReactionTime") = now;
        return true;
    case 4:
    case 7:
        row = id == 4 ? Row{StFallRecovery, 13, 32, 0, None} : Row{StFall, 14, 32, 1, None};
        // Keeps the place where the fall or recovery began, taken before the state is set on track
        // 3.
        SM_VEC("mv_BehaviorStartPos") = SM_VEC("mv_Position");
        if (id == 4)
            AI_DYNChangeFlags(self, 0, 0x40000000);
        HitStamp(v);
        return true;
    case 51:
        row = {StMoveLoop, 131, 32, 1, None};
        SM_INT("mb_MoveMark") = 1;
        HitStamp(v);
        fn_OnActionItemStart(self, 0);
        return true;
    case 34:
    case 35:
        row = {StShortAction, 15, 32, 1, None};
        return true;
    case 41:
        row = {StOneShot, 131, 32, 0, None};
        return true;
    default:
        return false;
    }
}
} // namespace

// Returns the word now in force: the new one on success, the unchanged mi_BehaviorWord for an
// unsupported id. In that case the track, sub state and history are kept, but class, bit and boost
// stay at the 0 written first.
int32_t fn_StartBehavior(OBJ_tdst_GameObject* sornMan, int32_t word)
{
    SM_ENTER(sornMan, word);
    SM_INT("mi_BehaviorClass") = 0;
    SM_INT("mi_BehaviorBit") = 0;
    SM_INT("mb_AnimBoost") = 0;
    // The id is the low 16 bits; the upper bits are kept in the stored word. Word 0x1005e gives id
    // 0x5e, which is 94, the teleport.
    const int32_t id = word & 0xffff;
    Row row{};
    if (!StartEffects(self, v, id, row))
    {
        EmptyRoutine("SornMan behaviour word %d id %d", word, id);
        SM_Report("AI Error: Behavior NOT supported in this actor. Tell An Engineer", self);
        return SM_INT("mi_BehaviorWord");
    }
    SM_INT("mi_BehaviorClass") = row.klass;
    SM_INT("mi_BehaviorBit") = row.bit;
    SM_INT("mb_AnimBoost") = row.boost;
    if (row.subState != None)
        SM_INT("mi_SubState") = row.subState;
    // The fields above are written before the track changes. If track 3 already runs this state it
    // is not set again, as when id 42 follows id 90, so only the fields carry the change. A key
    // without a function is reported, and the history still shifts.
    AI_tdst_Function* state = AI_pst_FunctionOfKey(row.key);
    if (!state)
        SM_Report("Invalid AI Function Call", self);
    else if (!AI_AITrackIs(3, state))
        AI_AITrackSet(3, state);
    // Oldest first, or a value would be overwritten before it is copied. With current 3, previous
    // 1 and oldest 0, starting 50 gives 50, 3 and 1.
    SM_INT("mi_PrevPrevBehavior") = SM_INT("mi_PrevBehavior");
    SM_INT("mi_PrevBehavior") = SM_INT("mi_BehaviorWord");
    SM_INT("mi_BehaviorWord") = word;
    return word;
}

// Counts behaviours since the last of each kind: 0 clears the reaction streak, 1 the no-dodge
// streak, 2 the no-attack streak, and the others grow by one. Streaks 2, 0, 4 with kind 2 become
// 3, 1, 0.
void fn_UpdateReactionStreaks(OBJ_tdst_GameObject* sornMan, int32_t kind)
{
    SM_ENTER(sornMan, );
    int32_t& react = SM_INT("mi_ReactStreak");
    int32_t& noDodge = SM_INT("mi_NoDodgeStreak");
    int32_t& noAttack = SM_INT("mi_NoAttackStreak");
    react = kind == 0 ? 0 : react + 1;
    noDodge = kind == 1 ? 0 : noDodge + 1;
    noAttack = kind == 2 ? 0 : noAttack + 1;
}

// Forgets the ten remembered objects; only the references are cleared, the objects are not
// touched.
void fn_ClearStrikeHistory(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    for (uint32_t i = 0; i < 10; i++)
        SM_OBJ("mo_StrikeHistory", i) = nullptr;
}

// Reaction start and death time get the same instant. A non-zero noBodyReaction leaves out the
// wound, while the sub state and dissolve trigger are set either way.
void fn_StartStagger(OBJ_tdst_GameObject* sornMan, int32_t noBodyReaction)
{
    SM_ENTER(sornMan, );
    SM_FLOAT("mf_ReactionStartTime") = SM_FLOAT("mf_DeathTime") = SM_f_Now();
    SM_INT("mi_SubState") = 2;
    TriggerDissolve(v, 2);
    if (!noBodyReaction)
        fn_OpenWound(self, 5);
}

void fn_StopSideTracks(OBJ_tdst_GameObject* sornMan)
{
    // The track calls below name no object, so the guard for sornMan must come first; if it fails,
    // no track is stopped.
    SCR_tdst_ProcGuard guard(sornMan);
    if (!guard)
        return;
    AI_AITrackStop(1);
    AI_AITrackStop(2);
    AI_AITrackStop(4);
}
