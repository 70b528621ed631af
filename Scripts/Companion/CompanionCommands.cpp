// The commands level and object scripts steer the companion with, her
// permission mask, the reset to plain play, her suspension and the saving
// and restoring of her command state in her factory record.
#include "ActorManager.h"
#include "AIfactory.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CombatManager.h"
#include "AItime.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "IOManager.h"
#include "SCRbuiltins.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
constexpr int32_t FollowBit = Companion_C_FlagFollow;
constexpr int32_t ArrivedBit = Companion_C_FlagArrived;
// The map whose restore puts her at a fixed start, and its two objects.
constexpr int32_t RestoreMap = 0x0d002504;
constexpr uint32_t RestoreTeleportKey = 0x22014463;
constexpr uint32_t RestoreGoToKey = 0x22014464;
// Game-state flags that tell which managers hold her.
constexpr uint32_t GameStateCombatOffset = 304;
constexpr uint32_t GameStateActorOffset = 292;
constexpr uint32_t GameStateSectorOffset = 260;
constexpr int32_t DynamicsActiveFlag = 0x40000000;

void RequestPathTo(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* goal)
{
    float unused = 0;
    const MATH_tdst_Vector at = Tw_st_Pos(goal);
    fn_RequestPath(companion, &unused, &at);
}

// The offset counts bytes, not words. With no game state the answer is 0, which the callers take
// as a manager that does not hold her or a map that does not match.
int32_t GameStateWord(uint32_t offset)
{
    char* state = Tw_pc_Vars(Tw_pst_Ref(Tw_C_RefGameState));
    return state ? *reinterpret_cast<int32_t*>(state + offset) : 0;
}

// Her position and her zones' previous one, so that the collision pass
// does not sweep her from the old place.
void PlaceAt(OBJ_tdst_GameObject* companion, MATH_tdst_Vector at)
{
    AI_OBJSetPos(companion, &at);
    AI_COLSetZonePrevPosition(companion, &at);
}
} // namespace

// A null target is a valid order: it ends following, drops both targets and asks for no path.
void fn_GoToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    Tw_ClearFlags(v, FollowBit | ArrivedBit);
    TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
    TW_OBJ(v, "mo_GoToTarget") = target;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    if (target)
        RequestPathTo(guard.pst_Object, target);
}

// Differs from fn_GoToObject in what happens to a target that is not interactable: it stays in
// mo_GoToTarget, but mo_InteractionObject stays null and no path is requested.
void fn_GoToInteractionObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    Tw_ClearFlags(v, FollowBit | ArrivedBit);
    TW_OBJ(v, "mo_GoToTarget") = target;
    TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    if (target)
    {
        if (!Tw_b_IsInteractable(target))
            return;
        TW_OBJ(v, "mo_InteractionObject") = target;
    }
    if (OBJ_tdst_GameObject* use = TW_OBJ(v, "mo_InteractionObject"))
        RequestPathTo(guard.pst_Object, use);
}

void fn_FollowHero(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    TW_INT(v, "mi_Flags") = (TW_INT(v, "mi_Flags") & ~ArrivedBit) | FollowBit;
    TW_FLOAT(v, "mf_ArrivalDistance") = 1.0f;
    OBJ_tdst_GameObject* hero = Tw_pst_Ref(Tw_C_RefHero);
    TW_OBJ(v, "mo_GoToTarget") = hero;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    RequestPathTo(guard.pst_Object, hero);
}

void fn_TeleportToObject(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* target)
{
    // Nowhere to put her: refused rather than read through none.
    OBJ_tdst_GameObject* goal = AI_ActorCodeToObject(target);
    if (!goal)
    {
        EmptyRoutine("Taweli : teleport to no object refused");
        return;
    }
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    Tw_ClearFlags(v, FollowBit | ArrivedBit);
    TW_OBJ(v, "mo_GoToTarget") = target;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    // The old path belongs to the place she leaves, so its index is dropped, and the request at
    // the end asks for a new one after the move.
    TW_INT(v, "mi_PathIndex") = -1;
    TW_FLOAT(v, "mf_AlertTime") = 0.0f;
    AI_ACTSetActionEx(self, 1, 1, 80, 0);
    PlaceAt(self, Tw_st_Pos(goal));
    // Her script position is a copy. It is refreshed after the move, or code such as
    // fn_bClimbStepAhead would measure from the old place.
    TW_VEC(v, "mv_Position") = Tw_st_Pos(self);
    const MATH_tdst_Vector sight = Tw_st_Sight(goal);
    const MATH_tdst_Vector up = {0, 0, 1};
    AI_OBJSetSightAndUp(self, &sight, &up);
    TW_INT(v, "mi_SkipUpdate") = 1;
    RequestPathTo(self, goal);
}

// The slots are not emptied here: each slot object that has variables is marked done, then
// fn_bReleaseDoneInteractions is called at once to act on the marks. Its answer is not needed.
void fn_CancelAllInteractions(OBJ_tdst_GameObject* companion, int32_t)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Companion_C_Slots; i++)
        if (char* slot = Tw_pc_Vars(TW_OBJ(v, "mo_InteractionSlots", i)))
            SIDE_INT(slot, "mi_Done") = 1;
    int32_t released = 0;
    fn_bReleaseDoneInteractions(guard.pst_Object, &released);
}

void fn_SetCombatAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        TW_INT(v, "mi_CombatAllowed") = allowed;
}

void fn_SetAutonomyAllowed(OBJ_tdst_GameObject* companion, int32_t allowed)
{
    SCR_tdst_ProcGuard guard(companion);
    if (char* v = guard.Vars())
        TW_INT(v, "mi_AutonomyAllowed") = allowed;
}

// The bit number wraps at 32, which keeps the shift defined: 33 works on bit 1, and -1 becomes 31.
// Value 5 with bit 1 on gives 7, and with bit 0 off gives 4.
void fn_iSetBit(OBJ_tdst_GameObject*, int32_t* pi_Result, int32_t i_Value, int32_t i_Bit, int32_t i_On)
{
    const uint32_t bit = 1u << (static_cast<uint32_t>(i_Bit) % 32u);
    const uint32_t value = static_cast<uint32_t>(i_Value);
    *pi_Result = static_cast<int32_t>(i_On ? value | bit : value & ~bit);
}

// Answers the bit in its place, not 0 or 1: value 6 and bit 2 give 4, and bit 31 gives a negative
// number. Compare it with zero only.
void fn_iTestBit(OBJ_tdst_GameObject*, int32_t* pi_Result, int32_t i_Value, int32_t i_Bit)
{
    *pi_Result = static_cast<int32_t>(static_cast<uint32_t>(i_Value) & (1u << (static_cast<uint32_t>(i_Bit) % 32u)));
}

// Bit 0 is following, bit 1 combat, bit 2 autonomy. Following with combat allowed and autonomy off
// gives 1 + 2 = 3. A companion without variables gives 0.
void fn_iGetPermissionMask(OBJ_tdst_GameObject* companion, int32_t* pi_Mask)
{
    *pi_Mask = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    int32_t mask = 0;
    fn_iSetBit(guard.pst_Object, &mask, mask, 0, TW_INT(v, "mi_Flags") & FollowBit);
    fn_iSetBit(guard.pst_Object, &mask, mask, 1, TW_INT(v, "mi_CombatAllowed"));
    fn_iSetBit(guard.pst_Object, &mask, mask, 2, TW_INT(v, "mi_AutonomyAllowed"));
    *pi_Mask = mask;
}

// Bit 0 works one way: set, it drops her interactions and makes her follow; clear, it leaves her
// present target and follow flag alone. Bits 1 and 2 are written either way. Mask 5 thus means
// follow, no combat, autonomy allowed.
void fn_SetPermissionMask(OBJ_tdst_GameObject* companion, int32_t i_Mask)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t bit = 0;
    fn_iTestBit(self, &bit, i_Mask, 0);
    if (bit)
    {
        fn_CancelAllInteractions(self, 0);
        fn_FollowHero(self);
    }
    fn_iTestBit(self, &bit, i_Mask, 1);
    fn_SetCombatAllowed(self, bit ? 1 : 0);
    fn_iTestBit(self, &bit, i_Mask, 2);
    fn_SetAutonomyAllowed(self, bit ? 1 : 0);
}

// The loop goes on after a match, so an object held in two slots leaves both. Her state is reset
// only for the slot named by mi_CurrentSlot; the others are just emptied.
void fn_RemovePendingInteraction(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* gone = AI_ActorCodeToObject(object);
    for (uint32_t i = 0; i < Companion_C_Slots; i++)
    {
        Ptr32<OBJ_tdst_GameObject>& slot = TW_OBJ(v, "mo_InteractionSlots", i);
        if (!slot || AI_ActorCodeToObject(slot) != gone)
            continue;
        // The slot is a reference into her variables, so the object's own variables must be
        // fetched before it is nulled.
        char* released = Tw_pc_Vars(slot);
        slot = nullptr;
        if (TW_INT(v, "mi_CurrentSlot") == static_cast<int32_t>(i))
        {
            // A script slot let go mid-action must not leave the game slowed.
            if (released && SIDE_INT(released, "mi_InteractionType") == Companion_C_SlotScript &&
                SIDE_INT(released, "mi_TimeScaleMode"))
                AI_TIMESetGlobalFactor(1.0f);
            fn_ResetToDefaultState(guard.pst_Object);
            TW_INT(v, "mi_CurrentSlot") = -1;
        }
    }
}

// Both sides are resolved, since one object may be named directly or by an actor code. Flags and
// path index are not touched, so a follow flag outlives its target here.
void fn_ForgetGoToTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* gone = AI_ActorCodeToObject(object);
    if (AI_ActorCodeToObject(TW_OBJ(v, "mo_GoToTarget")) == gone)
        TW_OBJ(v, "mo_GoToTarget") = nullptr;
    if (AI_ActorCodeToObject(TW_OBJ(v, "mo_InteractionObject")) == gone)
        TW_OBJ(v, "mo_InteractionObject") = nullptr;
}

void fn_ForgetCombatTarget(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (v && AI_ActorCodeToObject(TW_OBJ(v, "mo_CombatTarget")) == AI_ActorCodeToObject(object))
        TW_OBJ(v, "mo_CombatTarget") = nullptr;
}

// Wipes orders, targets and path, then gives back what fn_Deactivate takes away: collision, zones,
// downward force, dynamics flag and both script tracks. The combat and autonomy permissions are
// kept, and so is mi_CurrentSlot, which fn_RemovePendingInteraction clears itself.
void fn_ResetToDefaultState(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    Tw_ClearFlags(v, FollowBit | ArrivedBit);
    TW_OBJ(v, "mo_GoToTarget") = nullptr;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    TW_OBJ(v, "mo_CombatTarget") = nullptr;
    TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
    TW_INT(v, "mi_PathIndex") = -1;
    TW_INT(v, "mi_NoPath") = 0;
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassNormal;
    TW_INT(v, "mi_SubState") = 1000;
    AI_COLChangeActiveCobs(self, 255, 0);
    AI_COLActivateZones(self, 1, 0);
    MATH_tdst_Vector force = {0, 0, -25.0f};
    AI_DYNSetForce(self, &force);
    AI_DYNChangeFlags(self, DynamicsActiveFlag, 0);
    AI_ACTSetAction(self, 1);
    AI_AITrackSet(2, Tw_pst_Behaviour());
    AI_AITrackSet(3, Tw_pst_LookAt());
    AI_OBJSetHidden(self, 0);
    // Undoes the actor and sector part of fn_UnregisterFromManagers. The combat manager is not
    // rejoined here.
    fn_AddActor(Tw_pst_Ref(Tw_C_RefActorManager), self, 0);
    fn_AddSectorActor(Tw_pst_Ref(Tw_C_RefSectorManager), self);
    TW_INT(v, "mi_LifePoints") = 5;
}

void fn_InitCommandState(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_ResetToDefaultState(guard.pst_Object);
    for (uint32_t i = 0; i < Companion_C_Slots; i++)
        TW_OBJ(v, "mo_InteractionSlots", i) = TW_OBJ(v, "mo_SlotDefaults", i);
}

void fn_UnregisterFromManagers(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (GameStateWord(GameStateCombatOffset))
        fn_UnregisterCombatActor(Tw_pst_Ref(Tw_C_RefCombatManager), 2, self);
    if (GameStateWord(GameStateActorOffset))
        fn_RemoveActor(Tw_pst_Ref(Tw_C_RefActorManager), self, 0);
    if (GameStateWord(GameStateSectorOffset))
        fn_RemoveSectorActor(Tw_pst_Ref(Tw_C_RefSectorManager), self);
}

// Unregistering is tried on every call with variables, but the rest runs only while mi_Running is
// set. A second call would otherwise save action 1 and the stopped track over what the first one
// kept.
void fn_Deactivate(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    fn_UnregisterFromManagers(self);
    if (!TW_INT(v, "mi_Running"))
        return;
    TW_OBJ(v, "mo_CombatTarget") = nullptr;
    AI_COLChangeActiveCobs(self, 0, 255);
    AI_COLActivateZones(self, 0, 1);
    MATH_tdst_Vector none = {0, 0, 0};
    AI_DYNSetForce(self, &none);
    AI_DYNChangeFlags(self, 0, DynamicsActiveFlag);
    // The current action must be read before action 1 replaces it, and likewise track 2 before it
    // is stopped.
    TW_INT(v, "mi_SuspendedAction") = AI_ACTGetCurrentAction(self);
    AI_ACTSetAction(self, 1);
    TW_FN(v, "mk_SuspendedFunction") = AI_AITrackGet(2);
    AI_AITrackStop(2);
    AI_AITrackStop(3);
    TW_INT(v, "mi_Running") = 0;
}

// Key -1 means she has no record, and nothing is saved. The record's integer is the permission
// mask, whose presence the restore tests.
void fn_SaveCommandState(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v || TW_INT(v, "mk_FactoryKey") == -1)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (!AI_FACTCreate(self, static_cast<uint32_t>(TW_INT(v, "mk_FactoryKey"))))
        return;
    int32_t mask = 0;
    fn_iGetPermissionMask(self, &mask);
    AI_FACTSetInteger(self, mask);
    OBJ_tdst_GameObject* goal = AI_ActorCodeToObject(TW_OBJ(v, "mo_GoToTarget"));
    // On the way to an object she is saved as already there: standing at x 4 with a goal at x 10,
    // the position kept has x 10. With the hero as goal, arrived or without a goal, she is saved
    // where she stands.
    MATH_tdst_Vector at = !goal || goal == Tw_pst_Hero() || (TW_INT(v, "mi_Flags") & ArrivedBit)
                              ? Tw_st_Pos(self)
                              : Tw_st_Pos(goal);
    AI_FACTSetPosition(self, &at);
    AI_FACTSetSight(self, &at);
}

// A linked switch that is on stops the restore before anything is changed. Otherwise RestoreMap
// gets its fixed start without reading the record, and other maps go by the record.
void fn_RestoreCommandState(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t held = 0;
    fn_bAnyLinkedSwitchOn(Tw_pst_Ref(Tw_C_RefIOManager), &held);
    if (held)
        return;
    if (GameStateWord(0) == RestoreMap)
    {
        if (OBJ_tdst_GameObject* start = SCR_pst_ObjectOfKey(RestoreTeleportKey))
            fn_TeleportToObject(self, start);
        fn_CancelAllInteractions(self, 0);
        if (OBJ_tdst_GameObject* goal = SCR_pst_ObjectOfKey(RestoreGoToKey))
            fn_GoToObject(self, goal);
        // 4 is bit 2 alone: autonomy on, combat off. As bit 0 is clear, the go-to order just given
        // is kept.
        fn_SetPermissionMask(self, 4);
        return;
    }
    // Having a record is not enough: without a stored integer there is no mask to restore, and she
    // stays where she is.
    if (TW_INT(v, "mk_FactoryKey") == -1 || !AI_FACTCreate(self, static_cast<uint32_t>(TW_INT(v, "mk_FactoryKey"))) ||
        !AI_FACTTestFlags(self, AI_C_Factory_Integer))
        return;
    const int32_t mask = AI_FACTGetInteger(self);
    MATH_tdst_Vector at;
    AI_FACTGetPosition(self, &at);
    // She is placed before the mask is applied, because a set follow bit requests a path to the
    // hero at once.
    PlaceAt(self, at);
    fn_SetPermissionMask(self, mask);
}
