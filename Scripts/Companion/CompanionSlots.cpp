// The companion's five interaction slots: objects that ask her, by
// priority, to walk somewhere, use something, follow, jump or run a state.
// Each frame the finished ones are released and the best one is started
// when the choice changed.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "IOManager.h"
#include "SCRguard.h"
#include "SCRmessages.h"

namespace
{
// The slot object's variables; none for an index past the slots or an
// empty slot.
char* SlotVars(char* v, int32_t index)
{
    // The array takes 24 bytes from offset 1688: one header word, then 4 bytes a slot, so slot 2
    // is read at 1700.
    Ptr32<OBJ_tdst_GameObject>* slot = SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, TwVar("mo_InteractionSlots"), index);
    return slot && *slot ? Tw_pc_Vars(*slot) : nullptr;
}

// The goal must not be null; callers check it first. Its position is read once, so a goal that
// moves later needs a new request.
void RequestPathTo(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* goal)
{
    float unused = 0;
    const MATH_tdst_Vector at = Tw_st_Pos(goal);
    fn_RequestPath(companion, &unused, &at);
}

// The event number a used object runs.
constexpr SCR_tdst_Var UsedObject_Vars[] = {{"mi_EventNumber", 8, SCR_C_Int}};
} // namespace

// The result is written before the guard can return early, so the loop in
// fn_UpdatePendingInteractions ends even when she cannot be entered.
void fn_bReleaseDoneInteractions(OBJ_tdst_GameObject* companion, int32_t* released)
{
    *released = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    for (uint32_t i = 0; i < Companion_C_Slots; i++)
    {
        char* slot = SlotVars(v, static_cast<int32_t>(i));
        if (!slot || SIDE_INT(slot, "mi_Done") != 1)
            continue;
        // Reset while the object can still be reached through its slot. Left at 1, it would be
        // released at once the next time it is put in a slot.
        SIDE_INT(slot, "mi_Done") = 0;
        TW_OBJ(v, "mo_InteractionSlots", i) = nullptr;
        // Releasing a waiting slot leaves the running one alone. Only when the running one goes is
        // mi_SlotReleased raised, which tells fn_SwitchToInteraction that the next choice counts
        // as new.
        if (TW_INT(v, "mi_CurrentSlot") == static_cast<int32_t>(i))
        {
            TW_INT(v, "mi_CurrentSlot") = -1;
            TW_INT(v, "mi_SlotReleased") = 1;
        }
        *released = 1;
    }
}

// Gives -1 when all slots are empty. The comparison is strict, so on equal priorities the lower
// index wins: priorities 2, 5, 5 in slots 0 to 2 give 1.
void fn_iGetBestInteraction(OBJ_tdst_GameObject* companion, int32_t* index)
{
    *index = -1;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    for (int32_t i = 0; i < static_cast<int32_t>(Companion_C_Slots); i++)
    {
        char* slot = SlotVars(v, i);
        // The test for -1 must come first: it keeps the second SlotVars from being read before
        // there is a best slot. After that *index names a filled slot.
        if (slot && (*index == -1 || SIDE_INT(slot, "mi_Priority") > SIDE_INT(SlotVars(v, *index), "mi_Priority")))
            *index = i;
    }
}

// Starts the slot only when the choice differs from mi_CurrentSlot or the running slot was just
// released. An unchanged choice returns early, so a walk under way is not restarted each frame.
void fn_SwitchToInteraction(OBJ_tdst_GameObject* companion, int32_t index)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // After the last slot is released both values are -1 and look unchanged. mi_SlotReleased lets
    // that case through once, and she goes back to following the hero.
    if (index == TW_INT(v, "mi_CurrentSlot") && !TW_INT(v, "mi_SlotReleased"))
        return;
    TW_INT(v, "mi_SlotReleased") = 0;
    if (index == -1)
        fn_FollowHero(self);
    else if (char* slot = SlotVars(v, index))
    {
        // Track 2 gets her behaviour only when it is empty; a function already running there is
        // kept. The script case below may then replace it.
        if (!AI_AITrackGet(2))
            AI_AITrackSet(2, Tw_pst_Behaviour());
        switch (SIDE_INT(slot, "mi_InteractionType"))
        {
        case Companion_C_SlotGoTo:
            fn_StartInteraction_GoTo(self, index);
            break;
        case Companion_C_SlotUse:
            fn_StartInteraction_Use(self, index);
            break;
        case Companion_C_SlotFollow:
            fn_StartInteraction_Follow(self, index);
            break;
        case Companion_C_SlotTeleport:
            fn_StartInteraction_Teleport(self, index);
            break;
        case Companion_C_SlotCancel:
            fn_CancelAllInteractions(self, index);
            break;
        case Companion_C_SlotScript:
            fn_StartInteraction_Script(self, index);
            break;
        // The appear and disappear types (3 and 4) start nothing here, but their slot is still
        // recorded as the current one.
        default:
            break;
        }
    }
    // Written after the start method has run, so during the call mi_CurrentSlot still holds the
    // former slot, except where the method sets it itself.
    TW_INT(v, "mi_CurrentSlot") = index;
}

// The order matters: release first, so that a finished slot cannot be chosen again, then choose,
// then switch. If slot 1 is done and slot 3 waits, slot 1 is emptied, 3 becomes the best and is
// started in the same call.
void fn_UpdatePendingInteractions(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    int32_t released = 1;
    // Runs at least two passes, and goes on until one releases nothing.
    for (int32_t pass = 0; released || pass < 2; pass++)
        fn_bReleaseDoneInteractions(guard.pst_Object, &released);
    int32_t best = -1;
    fn_iGetBestInteraction(guard.pst_Object, &best);
    fn_SwitchToInteraction(guard.pst_Object, best);
}

void fn_StartInteraction_GoTo(OBJ_tdst_GameObject* companion, int32_t index)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    char* slot = v ? SlotVars(v, index) : nullptr;
    if (!slot)
        return;
    // An arrival at the former target must not count for the new one, and a plain walk ends
    // following. The other flag bits stay.
    Tw_ClearFlags(v, Companion_C_FlagFollow | Companion_C_FlagArrived);
    TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
    OBJ_tdst_GameObject* destination = SIDE_OBJ(slot, "mo_Destination");
    TW_OBJ(v, "mo_GoToTarget") = destination;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    if (destination)
        RequestPathTo(guard.pst_Object, destination);
}

void fn_StartInteraction_Use(OBJ_tdst_GameObject* companion, int32_t index)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    char* slot = v ? SlotVars(v, index) : nullptr;
    if (!slot)
        return;
    Tw_ClearFlags(v, Companion_C_FlagFollow | Companion_C_FlagArrived);
    TW_OBJ(v, "mo_GoToTarget") = SIDE_OBJ(slot, "mo_Destination");
    TW_FLOAT(v, "mf_ArrivalDistance") = 0.5f;
    // Emptied first, so an object that is missing or not interactable leaves null here and not the
    // one from an earlier slot.
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    OBJ_tdst_GameObject* use = SIDE_OBJ(slot, "mo_UseObject");
    if (use && Tw_b_IsInteractable(use))
        TW_OBJ(v, "mo_InteractionObject") = use;
    // Without a destination of its own, the object to use becomes the place to go.
    if (!TW_OBJ(v, "mo_GoToTarget"))
        TW_OBJ(v, "mo_GoToTarget") = TW_OBJ(v, "mo_InteractionObject");
    if (OBJ_tdst_GameObject* object = TW_OBJ(v, "mo_InteractionObject"))
        RequestPathTo(guard.pst_Object, object);
    // fn_SwitchToInteraction stores the same index on return; a direct call relies on this write.
    TW_INT(v, "mi_CurrentSlot") = index;
}

void fn_StartInteraction_Follow(OBJ_tdst_GameObject* companion, int32_t index)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    char* slot = v ? SlotVars(v, index) : nullptr;
    if (!slot)
        return;
    // Clears Arrived and sets Follow in one step: flags 0x82 become 0x81.
    TW_INT(v, "mi_Flags") = (TW_INT(v, "mi_Flags") & ~Companion_C_FlagArrived) | Companion_C_FlagFollow;
    TW_FLOAT(v, "mf_ArrivalDistance") = 1.0f;
    OBJ_tdst_GameObject* destination = SIDE_OBJ(slot, "mo_Destination");
    TW_OBJ(v, "mo_GoToTarget") = destination;
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    // A follow slot without destination is a data fault: nothing to walk to.
    if (destination)
        RequestPathTo(guard.pst_Object, destination);
}

// Done within one call: she is placed, the slot is marked finished, and the next
// fn_UpdatePendingInteractions empties it and picks what follows.
void fn_StartInteraction_Teleport(OBJ_tdst_GameObject* companion, int32_t index)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    char* slot = v ? SlotVars(v, index) : nullptr;
    if (!slot)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* destination = AI_ActorCodeToObject(SIDE_OBJ(slot, "mo_Destination"));
    TW_INT(v, "mi_Flags") = (TW_INT(v, "mi_Flags") & ~Companion_C_FlagArrived) | Companion_C_FlagFollow;
    TW_OBJ(v, "mo_GoToTarget") = SIDE_OBJ(slot, "mo_Destination");
    TW_OBJ(v, "mo_InteractionObject") = nullptr;
    // Back to its starting value of -1, so no index of the former path outlives the jump.
    TW_INT(v, "mi_PathIndex") = -1;
    TW_FLOAT(v, "mf_AlertTime") = 0.0f;
    AI_ACTSetActionEx(self, 1, 1, 80, 0);
    if (destination)
    {
        MATH_tdst_Vector at = Tw_st_Pos(destination);
        AI_OBJSetPos(self, &at);
        // The previous zone position moves along with her, so the jump does not stand as a
        // movement from the old place to the new one.
        AI_COLSetZonePrevPosition(self, &at);
        const MATH_tdst_Vector sight = Tw_st_Sight(destination);
        const MATH_tdst_Vector up = {0, 0, 1};
        AI_OBJSetSightAndUp(self, &sight, &up);
    }
    // Read back after the placing, so the stored position matches the object. Without a
    // destination it is simply where she stands.
    TW_VEC(v, "mv_Position") = Tw_st_Pos(self);
    // Set even when there is no destination; otherwise the slot would stay the best choice and
    // hold up those of lower priority.
    SIDE_INT(slot, "mi_Done") = 1;
    TW_INT(v, "mi_SkipUpdate") = 1;
}

void fn_StartInteraction_Script(OBJ_tdst_GameObject* companion, int32_t)
{
    SCR_tdst_ProcGuard guard(companion);
    if (!guard)
        return;
    AI_tdst_Function* slotAction = Tw_pst_Function(Companion_C_Key_Taweli_SlotAction);
    // The function is set only when another one holds the track, so a slot action already running
    // is left as it is.
    if (AI_AITrackGet(2) != slotAction)
        AI_AITrackSet(2, slotAction);
}

void fn_RelayEventToLinkedObjects(OBJ_tdst_GameObject* object)
{
    char* v = Tw_pc_Vars(object);
    AI_tdst_Message message{};
    message.i_Type = C_Msg_EventRun.i_Type;
    message.i_Id = C_Msg_EventRun.i_Id;
    // An object without variables sends event number 0.
    message.i_Param = v ? *SCR_pVar<int32_t>(v, UsedObject_Vars[0]) : 0;
    message.pst_Sender = object;
    fn_RelayMessage(Tw_pst_Ref(Tw_C_RefIOManager), &message);
}
