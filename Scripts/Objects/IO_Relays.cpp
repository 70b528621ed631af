// Glue between other objects: the lever relay (LeverRelay), the hover
// follower (HoverFollower) and the portal switch (PortalSwitch).
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_wor.h"
#include "IOModelsPrivate.h"
#include "LeverVars.h"
#include "ObjectsProcs.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "RelayVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Three small message-driven objects, each with its own variable block. The lever relay turns
// start and off ids from its two levers into on and off messages for the matching targets. The
// hover follower starts or stops a track that places it above another object. The portal switch
// loads its saved flag first, then opens or removes its portal, and opens it later on an on
// message; it also notes whether the portal was open at load, because leaving depends on that.
constexpr IO_tdst_Model<sizeof LeverRelay_Vars / sizeof LeverRelay_Vars[0]> RelayModel{LeverRelay_Vars};
constexpr IO_tdst_Model<sizeof Hover_Vars / sizeof Hover_Vars[0]> HoverModel{Hover_Vars};
constexpr IO_tdst_Model<sizeof Portal_Vars / sizeof Portal_Vars[0]> PortalModel{Portal_Vars};
constexpr int32_t MsgOn = 110, MsgOff = 111, MsgSave = 7, SaveId = 1;
constexpr uint32_t GlobalKey = 0x4e000254, HoverSlots = 5, PortalObjects = 8;
constexpr int32_t IdentityMessages = 0x8000;
constexpr float HoverHeight = 5.0f;

// Two forms count as on: type 110 with whatever id, or type 2 with the lever's on id. IsOff
// mirrors this, and a message matching neither does not switch anything.
bool IsOn(const AI_tdst_Message& m)
{
    return m.i_Type == MsgOn || (m.i_Type == 2 && m.i_Id == Lever_C_IdOn);
}

bool IsOff(const AI_tdst_Message& m)
{
    return m.i_Type == MsgOff || (m.i_Type == 2 && m.i_Id == Lever_C_IdOff);
}

const SCR_tdst_Var& PV(std::string_view name)
{
    return SCR_Var(Portal_Vars, name);
}

// The portal's variables in a procedure's context; null without them.
char* PortalVars(const SCR_tdst_ProcGuard& guard)
{
    // The guard is tested before its object is used, so callers need a single null check.
    return guard ? PortalModel.Vars(guard.pst_Object) : nullptr;
}
} // namespace

void fn_SavePortalState(OBJ_tdst_GameObject* portal)
{
    SCR_tdst_ProcGuard guard(portal);
    char* v = PortalVars(guard);
    if (!v)
        return;
    const int32_t key = IO_I(v, PV("mk_owner"));
    // A key of -1 means the portal has no place to save to. The owner must be attached before the
    // integer is written.
    if (key != -1 && IO_b_OwnerAttachForSave(guard.pst_Object, key))
        AI_FACTSetInteger(guard.pst_Object, IO_I(v, PV("mi_PortalOpen")) ? 1 : 0);
}

void fn_LoadPortalState(OBJ_tdst_GameObject* portal)
{
    SCR_tdst_ProcGuard guard(portal);
    char* v = PortalVars(guard);
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const int32_t key = IO_I(v, PV("mk_owner"));
    // The order matters: attach, check that an integer is stored, then read it. Only bit 0 counts.
    // Loading can turn the flag on but not off, so a stored 0 leaves the flag as the data set it.
    if (key != -1 && IO_b_OwnerAttachForLoad(self, key) && AI_FACTTestFlags(self, IO_C_FactInteger) &&
        (AI_FACTGetInteger(self) & 1))
        IO_I(v, PV("mi_PortalOpen")) = 1;
}

void fn_OpenPortal(OBJ_tdst_GameObject* portal)
{
    SCR_tdst_ProcGuard guard(portal);
    char* v = PortalVars(guard);
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // One slot more than the portal's own objects; the last is filled below with the object found
    // by the global key, so nine entries are passed on.
    uint32_t list[PortalObjects + 1] = {};
    AI_ARRCopy(list, SCR_pVar<uint32_t>(v, PV("mo_PortalObjects")), PortalObjects);
    // The list holds 32-bit addresses, hence the conversion of the pointer.
    list[PortalObjects] = host::Addr32(SCR_pst_ObjectOfKey(GlobalKey));
    AI_WORAddPortal(self, IO_I(v, PV("mi_PortalWorld")), IO_I(v, PV("mi_PortalList")), list, PortalObjects + 1,
                    IO_I(v, PV("mi_PortalValue")));
    AI_AITrackStop(0);
    // Without its message box a portal once opened takes no more messages.
    AI_OBJSetIdentityFlags(self, 0, IdentityMessages);
}

int32_t fn_EnableMessageReceive()
{
    if (AI_gpst_CurrentGameObject)
        AI_MSGAddMessageBox(AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t LeverRelay_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = RelayModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Either direction of the lever counts as a start. The message type is not looked at, only
        // the id.
        const bool start = m.i_Id == Lever_C_IdStartPlus || m.i_Id == Lever_C_IdStartMinus;
        if (!start && m.i_Id != Lever_C_IdOff)
            continue;
        // Only the relay's own levers are heard.
        OBJ_tdst_GameObject* sender = AI_ActorCodeToObject(m.pst_Sender.Get());
        // Lever k drives target k. There is no early exit, so one lever placed in both slots
        // switches both targets. The sender test keeps a message without a sender from matching an
        // empty slot.
        for (uint32_t k = 0; k < 2; k++)
            if (sender && AI_ActorCodeToObject(IO_O(v, SCR_Var(LeverRelay_Vars, "mo_RelayLevers"), k).Get()) == sender)
                IO_SendType(IO_O(v, SCR_Var(LeverRelay_Vars, "mo_RelayTargets"), k).Get(), self,
                            start ? MsgOn : MsgOff);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HoverFollower_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = HoverModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    const SCR_tdst_Var& list = SCR_Var(Hover_Vars, "mo_HoverList");
    int32_t& count = IO_I(v, SCR_Var(Hover_Vars, "mi_HoverCount"));
    count = 0;
    // Each filled slot adds 1, so three filled slots give 3. The count is rebuilt here, whatever
    // the data held.
    for (uint32_t i = 0; i < HoverSlots; i++)
        count += IO_O(v, list, i).Get() != nullptr;
    // With no entry given, the follower lists itself, so the count is at least 1 from here on.
    if (!count)
    {
        IO_O(v, list, 0) = self;
        count = 1;
    }
    int32_t& floor = IO_I(v, SCR_Var(Hover_Vars, "mi_HoverFloor"));
    floor = floor < 0 ? 0 : floor;
    // Bounded by the array size as well as by the count. A percentage of 130 becomes 100 and -5
    // becomes 0; values are only kept from going below zero.
    for (uint32_t i = 0; i < HoverSlots && i < static_cast<uint32_t>(count); i++)
    {
        int32_t& percent = IO_I(v, SCR_Var(Hover_Vars, "mi_HoverPercents"), i);
        percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
        int32_t& value = IO_I(v, SCR_Var(Hover_Vars, "mi_HoverValues"), i);
        value = value < 0 ? 0 : value;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HoverFollower_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!HoverModel.Vars(self))
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Switching on puts Run on track 4 and switching off stops that track, so the follower
        // stays where it was last placed.
        if (IsOn(m))
            AI_AITrackSet(4, AI_pst_FunctionOfKey(Objects_C_Key_HoverFollower_Run));
        else if (IsOff(m))
            AI_AITrackStop(4);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HoverFollower_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = HoverModel.Vars(self);
    // Null both without variables and without an object to follow; either way this frame moves
    // nothing.
    OBJ_tdst_GameObject* followed =
        v ? AI_ActorCodeToObject(IO_O(v, SCR_Var(Hover_Vars, "mo_HoverFollowed")).Get()) : nullptr;
    if (!followed)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector p;
    AI_OBJGetPos(followed, &p);
    // Only the height differs from the followed object: at z 2 the follower is placed at z 7. The
    // position is set outright, with no easing.
    p.z += HoverHeight;
    AI_OBJSetPos(self, &p);
    return AI_C_Code_CompiledEnd;
}

int32_t PortalSwitch_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PortalModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // Must come before the two reads of the open flag below, which would otherwise miss the saved
    // state.
    fn_LoadPortalState(self);
    // Kept apart from the open flag, which a later message may change; PortalSwitch_Leave needs
    // the value from load time.
    IO_I(v, PV("mi_PortalOpenAtLoad")) = IO_I(v, PV("mi_PortalOpen"));
    if (IO_I(v, PV("mi_PortalOpen")))
        fn_OpenPortal(self);
    else
        AI_WORRemovePortal(self);
    return AI_C_Code_CompiledEnd;
}

int32_t PortalSwitch_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PortalModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (IsOn(m))
        {
            // Set before opening, so that a later save stores the portal as open.
            IO_I(v, PV("mi_PortalOpen")) = 1;
            fn_OpenPortal(self);
            // Opening has taken away the message box flag, so the rest of the queue is not read.
            return AI_C_Code_CompiledEnd;
        }
        if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SavePortalState(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t PortalSwitch_Leave()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PortalModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Saved before the portal is removed, and the removal leaves the open flag alone, so a portal
    // opened during this stay is stored as open.
    fn_SavePortalState(self);
    // A portal opened since load is taken out again, as is one that stayed closed; with a valid
    // key, the saved flag lets the next init open it. One that was open at load is left in place.
    if (!IO_I(v, PV("mi_PortalOpenAtLoad")))
        AI_WORRemovePortal(self);
    return AI_C_Code_CompiledEnd;
}
