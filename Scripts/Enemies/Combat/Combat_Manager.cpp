// The Combat_Manager: registration of targets and attackers, the engagement
// count, the free attack turn, time stamps, watched actors and the
// per-frame routine that drives the formations of a fight.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIobject.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatKeys.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "CompanionProcs.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.283185f;
constexpr float MarkAge = 2.0f;
constexpr float SkipSlotLife = 1.0f;
constexpr float SlotLife = 5.0f;
constexpr float AttackCountLife = 5.0f;
constexpr int32_t SlotColour = static_cast<int32_t>(0xff0000ffu);
// The track the per-frame routine runs on.
constexpr int32_t UpdateTrack = 2;
constexpr uint32_t HeroKey = 0xcc000431;
// LevelObject takes its index from this order: 0 for the hero, 1 for the global object.
SCR_tdst_ObjectRef g_LevelObjects[] = {{HeroKey}, {GameFlow_C_GlobalKey}};

// Looks both keys up once per world load and keeps the pointers until the load counter changes, so
// a pointer from the previous world is not handed out. An object not found then stays null until
// the next load.
OBJ_tdst_GameObject* LevelObject(uint32_t i)
{
    static uint32_t resolvedAt = ~0u;
    if (resolvedAt != AI_gul_WorldLoadCounter)
    {
        for (SCR_tdst_ObjectRef& ref : g_LevelObjects)
            ref.pst_Object = SCR_pst_ObjectOfKey(ref.ul_Key);
        resolvedAt = AI_gul_WorldLoadCounter;
    }
    return g_LevelObjects[i].pst_Object;
}

// Entries keep what the caller passed; both sides are resolved to compare,
// so an actor listed through its code is found again through either form
// (it would otherwise fill a second entry and never leave the list).
int32_t FindStored(char* v, const SCR_tdst_Var& list, OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    for (uint32_t i = 0; i < list.ul_Elements; i++)
    {
        OBJ_tdst_GameObject* entry = AI_ActorCodeToObject(Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, i));
        // The null test keeps an actor that resolves to nothing from matching an unused entry.
        if (entry && entry == resolved)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Tests the stored value itself, not what it resolves to: an entry keeps its place until it is set
// to null, even if its actor can no longer be resolved.
int32_t FirstEmpty(char* v, const SCR_tdst_Var& list)
{
    for (uint32_t i = 0; i < list.ul_Elements; i++)
        if (!Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, i))
            return static_cast<int32_t>(i);
    return -1;
}

// Adds to a list: 1 when listed already or stored, 0 when full.
int32_t AddTo(char* v, const SCR_tdst_Var& list, OBJ_tdst_GameObject* actor, int32_t* stored)
{
    *stored = -1;
    // Returns with stored still at -1, which is how fn_RegisterCombatActor tells a repeated actor
    // from a new one, both giving 1.
    if (FindStored(v, list, actor) >= 0)
        return 1;
    const int32_t free = FirstEmpty(v, list);
    if (free < 0)
        return 0;
    Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, static_cast<uint32_t>(free)) = actor;
    *stored = free;
    return 1;
}

// Clocks that stand still while a scripted path plays: they keep their age.
void HoldClocks(char* v, float dt)
{
    // Moving a stamp on by the frame's time keeps its age: 90 seen at 100 is 10 seconds old, and
    // after a frame of 0.5 it is 90.5 seen at 100.5.
    CMB_FLOAT(v, "mt_LastAttack") += dt;
    CMB_FLOAT(v, "mt_LastAttackStart") += dt;
    CMB_FLOAT(v, "mt_LastEngage") += dt;
    // Zero means not set, here and for mt_MainActorNear below. Adding to it would turn an unset
    // clock into a very old stamp.
    if (CMB_FLOAT(v, "mt_FirstAttack") != 0.0f)
        CMB_FLOAT(v, "mt_FirstAttack") += dt;
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
        if (CMB_FLOAT(v, "mt_MainActorNear", i) != 0.0f)
            CMB_FLOAT(v, "mt_MainActorNear", i) += dt;
}

int32_t MainActorCount()
{
    return (AI_AIGetMainActor(0) ? 1 : 0) + (AI_AIGetMainActor(1) ? 1 : 0);
}

OBJ_tdst_GameObject* MainActorAt(char* v, int32_t i)
{
    return AI_ActorCodeToObject(CMB_OBJ(v, "mo_MainActor", static_cast<uint32_t>(i)));
}

// Stops at 0 instead of passing it: 0.01 left with a frame of 0.016 becomes 0. Cooldowns already
// at 0 or below are not touched.
void LowerCooldowns(char* v, float dt)
{
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
    {
        float& left = CMB_FLOAT(v, "mf_MainActorCooldown", i);
        if (left > 0.0f)
            left = left - dt < 0.0f ? 0.0f : left - dt;
    }
}

// The cycle runs from 0 to 7 and comes round every eight updates. Clearing mi_EngageSlotA lets the
// next attacker claim a turn, so this belongs at the end of an update.
void AdvanceEngageCycle(char* v)
{
    CMB_INT(v, "mi_EngageCycle") = (CMB_INT(v, "mi_EngageCycle") + 1) % 8;
    CMB_INT(v, "mi_EngageSlotA") = 0;
}

// Slot claims not renewed in time go back to the ring.
void ExpireSlots(OBJ_tdst_GameObject* self, char* v, int32_t i)
{
    int32_t count = CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(i));
    if (count >= Combat_C_SlotsPerRing)
    {
        EmptyRoutine("AI Error: Too many slots in the formation (%d)", count);
        // Slot 5 of main actor 0 would be element 5, which is slot 0 of main actor 1. The limit
        // keeps one ring from freeing the other's slots.
        count = Combat_C_SlotsPerRing;
    }
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SkipActor"));
    const float now = AI_TIMEGetTime();
    for (int32_t j = 0; j < count; j++)
    {
        const uint32_t e = Combat_ul_Slot(j, i);
        OBJ_tdst_GameObject* holder = AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", e));
        if (!holder)
            continue;
        // The skip actor's hold on a slot ends after one second and any other holder's after five,
        // counted from the last stamp in mt_SlotTime.
        const float life = holder == skip ? SkipSlotLife : SlotLife;
        if (Combat_b_Elapsed(now, CMB_FLOAT(v, "mt_SlotTime", e), life))
            fn_FreeSlot(self, j, i);
    }
}

// fmod's result for the phase turned on by one frame's step, without its
// call in the usual case (a step smaller than a turn, forward): x - 2 pi is
// exact there, as fmod is.
float WrappedPhase(float x)
{
    // A phase of 6.5 comes back as 6.5 - 6.283185 = 0.216815. A negative one goes to fmod, which
    // keeps the sign, so the caller has to add a turn.
    if (x >= 0.0f && x < TwoPi)
        return x;
    if (x >= TwoPi && x < 2.0f * TwoPi)
        return x - TwoPi;
    return std::fmod(x, TwoPi);
}

// One frame of a fight. Work that need not run each frame waits for a 5 or 11 frame beat, or is
// forced by mi_RecountNow. The rings are laid out per main actor first; tokens, cooldowns and the
// wave attack follow once all rings are up to date.
void FightFrame(OBJ_tdst_GameObject* self, char* v, int32_t n, float dt)
{
    const bool recount = CMB_INT(v, "mi_RecountNow") != 0;
    if (recount || AI_AIEvery11Frames(self))
    {
        // The attack counts start over once five seconds have passed since the last attack.
        if (AI_TIMEIsElapsed(CMB_FLOAT(v, "mt_LastAttack"), AttackCountLife))
            fn_ResetAttackCounts(self);
        Combat_RerollSlotModes(v);
    }
    // The attackers' cell marks are the SornMen's: none without their model.
    const bool sornMen = Combat_pst_Model(Enemy_C_ModelSornMan) != nullptr;
    if (sornMen)
        Combat_MarkAttackerCells(v, 1, 0);
    const bool beat5 = AI_AIEvery5Frames(self) != 0;
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* actor = MainActorAt(v, i);
        if (!actor || !Combat_b_Active(actor))
            continue;
        if (recount || beat5)
            fn_MarkMainActorCell(self, i, 0);
        float& phase = CMB_FLOAT(v, "mf_LayoutPhase", static_cast<uint32_t>(i));
        // The spin is in turns per second: 0.1 over a frame of 0.02 turns the ring by 0.002 of a
        // circle, about 0.0126 radians. A negative spin can take the phase below 0, and the next
        // step lifts it back into the circle.
        phase = WrappedPhase(phase + CMB_FLOAT(v, "mf_LayoutSpin", static_cast<uint32_t>(i)) * TwoPi * dt);
        if (phase < 0.0f)
            phase += TwoPi;
        Combat_LayoutFormation(self, v, i, 0, CMB_INT(v, "mi_WaveSize"), CMB_FLOAT(v, "mf_LayoutParamB"),
                               CMB_FLOAT(v, "mf_LayoutParamA"), phase);
        if (recount || beat5)
            ExpireSlots(self, v, i);
        if (CMB_INT(v, "mi_DebugDraw"))
            fn_DrawFormation(self, i, 0, SlotColour);
    }
    if (sornMen)
        Combat_MarkAttackerCells(v, 1, 1);
    // Both calls write the same open flags, so the result of the second is the one that holds
    // after the frame.
    Combat_RefreshAttackSlots(v);
    Combat_UpdateAttackTokens(self, v, dt);
    LowerCooldowns(v, dt);
    Combat_UpdateWaveAttack(self, v);
    // Cleared last, since the loop above must see the same request for each main actor. CalmFrame
    // reads the flag without clearing it itself, so a request raised as a fight ends stays up
    // until a fight frame gets here.
    CMB_INT(v, "mi_RecountNow") = 0;
}

// One frame without engaged attackers. The attack counts and the wave are set back each time and
// stale slots are released on the 11 frame beat. Main actors' cells are still marked, but no ring
// is laid out and no token is run down here.
void CalmFrame(OBJ_tdst_GameObject* self, char* v, int32_t n)
{
    fn_ResetAttackCounts(self);
    if (AI_AIEvery11Frames(self))
        fn_ReleaseStaleSlots(self);
    fn_ResetEngagement(self);
    const bool mark = CMB_INT(v, "mi_RecountNow") != 0 || AI_AIEvery5Frames(self);
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* actor = MainActorAt(v, i);
        if (actor && Combat_b_Active(actor) && mark)
            fn_MarkMainActorCell(self, i, 0);
    }
}
} // namespace

OBJ_tdst_GameObject* Combat_pst_Hero()
{
    return LevelObject(0);
}

OBJ_tdst_GameObject* Combat_pst_Global()
{
    return LevelObject(1);
}

// Compares resolved objects, so an actor's code and the actor himself give the same index. The
// early return for null matters: an empty main actor entry could otherwise match and pass for a
// valid index.
int32_t Combat_i_MainActorIndex(char* v, OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    if (!resolved)
        return -1;
    for (int32_t i = 0; i < Combat_C_MainActors; i++)
        if (MainActorAt(v, i) == resolved)
            return i;
    return -1;
}

// Returns 0 only when the list is full or the manager can't be entered; an actor already listed
// gives 1, and so does an unknown kind.
int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Kind)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    char* v = g.Vars();
    int32_t stored = -1;
    switch (i_Kind)
    {
    case Combat_C_KindTarget: {
        const int32_t ok = AddTo(v, CombatVar("mo_TargetList"), actor, &stored);
        // Only a newly stored target becomes a main actor, so registering one twice does not add
        // him twice.
        if (stored >= 0)
            fn_AddMainActor(manager, actor);
        return ok;
    }
    case Combat_C_KindAttacker:
        return AddTo(v, CombatVar("mo_AttackerList"), actor, &stored);
    default:
        EmptyRoutine("Unknown type of actor");
        return 1;
    }
}

// Both main actors are told to forget the actor before the lists are searched, so this happens
// even for one who was not listed. In that case the function returns without resetting the wave.
// The kind comes before the actor here, the other way round from fn_RegisterCombatActor.
void fn_UnregisterCombatActor(OBJ_tdst_GameObject* manager, int32_t i_Kind, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    if (AI_AIGetMainActor(0))
        fn_ForgetTarget(AI_AIGetMainActor(0), actor);
    if (AI_AIGetMainActor(1))
        fn_ForgetCombatTarget(AI_AIGetMainActor(1), actor);
    if (i_Kind == Combat_C_KindTarget || i_Kind == Combat_C_KindAttacker)
    {
        const bool target = i_Kind == Combat_C_KindTarget;
        const SCR_tdst_Var& list = target ? CombatVar("mo_TargetList") : CombatVar("mo_AttackerList");
        const int32_t at = FindStored(v, list, actor);
        if (at < 0)
        {
            EmptyRoutine("The actor was not found inside the available actor");
            return;
        }
        if (target)
        {
            // Done while the actor is still in the target list; his entry is cleared after this.
            fn_RemoveMainActor(manager, actor);
            EmptyRoutine("REMOVING %p", static_cast<void*>(actor));
        }
        Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(v, list, static_cast<uint32_t>(at)) = nullptr;
    }
    fn_ResetEngagement(manager);
}

// Reaching exactly 0 asks for a recount, so the next calm frame marks the main actors' cells
// without waiting for its beat. A count below 0 is reported and kept as it is.
void fn_DecreaseEngagedCount(OBJ_tdst_GameObject* manager, int32_t count)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    int32_t& engaged = CMB_INT(g.Vars(), "mi_EngagedCount");
    engaged -= count;
    if (engaged < 0)
        EmptyRoutine("AI Error: Too many to remove. Count mismatch");
    else if (engaged == 0)
        CMB_INT(g.Vars(), "mi_RecountNow") = 1;
}

int32_t fn_iGetEngagedCount(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_EngagedCount") : 0;
}

// Both values must be 0: no turn claimed since the last update, and the cycle at its start. So
// even with no claims it is true for only one update in eight.
int32_t fn_bIsCombatFree(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    return CMB_INT(g.Vars(), "mi_EngageSlotA") == 0 && CMB_INT(g.Vars(), "mi_EngageCycle") == 0 ? 1 : 0;
}

// Claims the frame's turn without asking whether it is free and without arming a token.
// fn_bClaimAttackTurn then refuses everyone until the update's end clears the claim.
void fn_TakeAttackTurn(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        CMB_INT(g.Vars(), "mi_EngageSlotA") = 1;
}

// Sets back the wave only; mi_EngagedCount, which decides between a fight and a calm frame, is not
// changed. The index goes to -1, its default in the variable table, as 0 is a real index.
void fn_ResetEngagement(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    CMB_INT(g.Vars(), "mi_WaveIndex") = -1;
    CMB_INT(g.Vars(), "mi_NbWaveAttacks") = 0;
    CMB_INT(g.Vars(), "mi_WaveState") = 0;
}

void fn_SetCombatTime(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject*, int32_t i_Which, float f_Value)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    // The first bit wins: a value of 3 sets mt_CombatTimeB and leaves mt_LastAttackStart alone.
    if (i_Which & 1)
        CMB_FLOAT(g.Vars(), "mt_CombatTimeB") = f_Value;
    else if (i_Which & 2)
        CMB_FLOAT(g.Vars(), "mt_LastAttackStart") = f_Value;
    else
        EmptyRoutine("AI Error: NO DATA Type to Set. Not Supported");
}

void fn_MarkMainActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    const int32_t i = Combat_i_MainActorIndex(g.Vars(), actor);
    if (i >= 0)
        CMB_FLOAT(g.Vars(), "mt_MainActorMark", static_cast<uint32_t>(i)) = AI_TIMEGetTime();
}

// True once two seconds have passed since fn_MarkMainActor stamped this main actor. For anyone
// else the answer is 0, the same as for a fresh mark.
int32_t fn_bIsMainActorMarkOld(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return 0;
    const int32_t i = Combat_i_MainActorIndex(g.Vars(), actor);
    return i >= 0 && AI_TIMEIsElapsed(CMB_FLOAT(g.Vars(), "mt_MainActorMark", static_cast<uint32_t>(i)), MarkAge)
               ? 1
               : 0;
}

void fn_StampHeroEngage(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    CMB_FLOAT(g.Vars(), "mt_LastEngage") = CMB_FLOAT(g.Vars(), "mt_HeroLastAttacked") = AI_TIMEGetTime();
}

// One value serves both main actors: the actor passed only decides whether it may be set. The
// result is 0 whether or not it was.
int32_t fn_SetAttackedOverride(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t i_Value)
{
    SCR_tdst_ProcGuard g(manager);
    if (g && Combat_i_MainActorIndex(g.Vars(), actor) >= 0)
        CMB_INT(g.Vars(), "mi_AttackedOverride") = i_Value;
    return 0;
}

void fn_CountKill(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    CMB_INT(g.Vars(), "mi_KillCount")++;
    CMB_INT(g.Vars(), "mi_TotalKillCount")++;
}

int32_t fn_iGetTotalKillCount(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_TotalKillCount") : 0;
}

void fn_NotifyCombatManagerDeath(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        CMB_INT(g.Vars(), "mi_HeroDied") = 1;
}

// FightFrame already lowers the cooldowns by its own frame time, so a call in the same frame takes
// the time off twice.
void fn_UpdateMainActorCooldowns(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        LowerCooldowns(g.Vars(), AI_TIMEGetObjectFrameTime());
}

void fn_AddWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    // The whole list is searched for the actor before a place is looked for. Taking the first gap
    // at once could list him a second time when he already stands further on.
    for (uint32_t i = 0; i < Combat_C_MaxWatched; i++)
        if (AI_ActorCodeToObject(CMB_OBJ(v, "mo_WatchedActors", i)) == resolved)
            return;
    // A place counts as empty when its entry no longer resolves, so places of vanished actors are
    // used again. When all ten are taken the actor is not added.
    for (uint32_t i = 0; i < Combat_C_MaxWatched; i++)
        if (!AI_ActorCodeToObject(CMB_OBJ(v, "mo_WatchedActors", i)))
        {
            CMB_OBJ(v, "mo_WatchedActors", i) = actor;
            return;
        }
}

void fn_RemoveWatchedActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    OBJ_tdst_GameObject* resolved = AI_ActorCodeToObject(actor);
    // Does not stop at the first match, so no entry for this actor is left behind.
    for (uint32_t i = 0; i < Combat_C_MaxWatched; i++)
        if (AI_ActorCodeToObject(CMB_OBJ(g.Vars(), "mo_WatchedActors", i)) == resolved)
            CMB_OBJ(g.Vars(), "mo_WatchedActors", i) = nullptr;
}

void fn_ResetAttackCounts(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    CMB_INT(g.Vars(), "mi_AttackCount", 0) = CMB_INT(g.Vars(), "mi_AttackCount", 1) = 0;
    // Back to not set, a value HoldClocks leaves alone.
    CMB_FLOAT(g.Vars(), "mt_FirstAttack") = 0.0f;
}

void fn_AdvanceEngageCycle(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (g)
        AdvanceEngageCycle(g.Vars());
}

void fn_SetSlowMotionActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, int32_t on)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    CMB_OBJ(g.Vars(), "mo_SlowMotionActor") = actor;
    CMB_INT(g.Vars(), "mi_SlowMotionActive") = on;
}

int32_t fn_bIsSlowMotionActive(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_SlowMotionActive") : 0;
}

int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    return g ? CMB_INT(g.Vars(), "mi_HeroPowerActive") : 0;
}

// Prepares the manager when its script starts: the message box, the ring phases and the debug
// markers. The update track is then either started or stopped according to mi_StartActive; a
// manager that begins stopped waits for the start message.
int32_t Combat_Manager_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    for (uint32_t i = 0; i < Combat_C_MainActors; i++)
        CMB_FLOAT(v, "mf_LayoutPhase", i) = 0.0f;
    if (OBJ_tdst_GameObject* marker = AI_ActorCodeToObject(CMB_OBJ(v, "mo_DebugMarkerTemplate")))
    {
        MATH_tdst_Vector at{};
        AI_OBJGetPos(self, &at);
        // Two main actors with four markers each make eight copies, the size of mo_DebugMarkers.
        // They are created at the manager's own position, and only if a template is set.
        for (uint32_t i = 0; i < Combat_C_MainActors * Combat_C_MarkersPerMainActor; i++)
            CMB_OBJ(v, "mo_DebugMarkers", i) = AI_OBJCreateCopy(marker, &at, self);
    }
    if (CMB_INT(v, "mi_StartActive"))
        AI_AITrackSet(UpdateTrack, AI_pst_FunctionOfKey(Combat_C_Key_Combat_Manager_Update));
    else
        AI_AITrackStop(UpdateTrack);
    return AI_C_Code_CompiledEnd;
}

int32_t Combat_Manager_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Empties the whole box in one run, so several messages sent in a frame are handled in the
    // order they are popped. Types other than start and stop are dropped.
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Starting sets the track at once, while stopping only leaves a request in
        // mi_StopRequested; the track is not stopped here.
        if (m.i_Type == Combat_C_MsgStart)
            AI_AITrackSet(UpdateTrack, AI_pst_FunctionOfKey(Combat_C_Key_Combat_Manager_Update));
        else if (m.i_Type == Combat_C_MsgStop)
            CMB_INT(v, "mi_StopRequested") = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Combat_Manager_Update()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const int32_t n = MainActorCount();
    const float dt = AI_TIMEGetObjectFrameTime();
    // The clocks are shifted before the frame's work, so the elapsed tests in it already see the
    // held ages.
    if (fn_bIsScriptedPathActive(Combat_pst_Global()))
        HoldClocks(v, dt);
    // Any count other than 0 is taken for a fight.
    if (CMB_INT(v, "mi_EngagedCount") != 0)
        FightFrame(self, v, n, dt);
    else
        CalmFrame(self, v, n);
    CMB_INT(v, "mi_FrameCount16") = (CMB_INT(v, "mi_FrameCount16") + 1) % 16;
    Combat_UpdateBattleMusic(self, v);
    // Must come last: it clears the turn claim, and clearing it earlier would let a second
    // attacker claim within the same update. A claim made after this point holds until the end of
    // the next update.
    AdvanceEngageCycle(v);
    return AI_C_Code_CompiledEnd;
}
