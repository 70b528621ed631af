// The Sector model: trigger volumes that register with the Sector_Manager,
// act on entering and leaving, and keep their state in the owner key's
// factory record.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "AIstruct.h"
#include "Ptr32.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "SectorKeys.h"
#include "SectorPrivate.h"
#include "SectorProcs.h"

#include <algorithm>

namespace
{
// These values index g_Refs, so their order must match the order of its rows. A new object goes at
// the same place in both.
enum Ref : uint32_t
{
    Manager,
    GameState,
    Global,
    RewindManager,
    Hero,
};
// One cache for every sector routine: a routine resolves once per load.
SCR_tdst_ObjectRef g_Refs[] = {
    {GameFlow_C_SectorManagerKey},
    {GameFlow_C_GameStateKey},
    {GameFlow_C_GlobalKey},
    {GameFlow_C_VcrManagerKey},
    {Hero_C_Object},
};

// The cache is refreshed before the read, so the pointer belongs to the worlds loaded now. Ask
// again after a load instead of keeping it.
OBJ_tdst_GameObject* RefObject(Ref r)
{
    SCR_b_RefreshObjects(g_Refs);
    return g_Refs[r].pst_Object;
}

constexpr int32_t ExtFlagActionDone = 0x4000;
// The first frames of a repeat never take more than this.
constexpr float MaxRepeatStep = 0.05f;
// The collision zone whose value marks a sector (4) and what it ignores.
constexpr int32_t SectorZone = 2;
constexpr int32_t SectorZoneValue = 4;
constexpr int32_t IgnoredZoneValue = 8;
constexpr uint32_t OccupantCapacity = 5;
// Sets collected by test code are counted in a byte.
constexpr uint32_t CollectMax = 255;

char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

// The flag is set when a one-shot sector is spent and travels with the saved state. Init,
// fn_ReplaySectorAction or a loaded record without the bit clears it.
bool Disabled(char* v)
{
    return (SECTOR_INT(v, "mi_Flags") & Sector_C_FlagDisabled) != 0;
}

// Enter and Leave stay on track 4 until it is stopped, so an action that does not end here runs
// again. AI_AITrackStop names no object: the sector's own context must be current.
void EndAction(OBJ_tdst_GameObject* sector)
{
    AI_OBJSetExtFlagsA(sector, ExtFlagActionDone, 0);
    AI_AITrackStop(4);
}

// A message of the sector (as sender) with (8) as second object.
void SendToTarget(OBJ_tdst_GameObject* target, char* v, AI_tdst_MessageKind kind, float delay)
{
    AI_tdst_Message m = SCR_st_Message(kind);
    m.pst_Object = SECTOR_OBJ(v, "mo_SecondObject");
    if (delay > 0.0f)
        AI_MSGSendDelayed(target, &m, delay);
    else
        AI_MSGSend(target, &m);
}

// The message of a per-target kind: 0 on, 1 off, 2 and 3 the types 107
// and 108, any other value k type 2 with id k.
AI_tdst_MessageKind KindMessage(int32_t kind)
{
    switch (kind)
    {
    case 0:
        return {Sector_C_MsgOn, 0};
    case 1:
        return {Sector_C_MsgOff, 0};
    case 2:
        return {Sector_C_MsgTypeA, 0};
    case 3:
        return {Sector_C_MsgTypeB, 0};
    default:
        // Kind 206 gives {2, 206}, which a receiving sector reads as Sector_C_MsgSwitchOn. Ids 0
        // to 3 cannot be sent this way, as the cases above take them.
        return {2, kind};
    }
}

// Every target that is set gets the message of its kind from the list, or
// the one message given; with their delays unless told otherwise.
void SendToTargets(char* v, const SCR_tdst_Var* kinds, AI_tdst_MessageKind one, bool delays)
{
    for (uint32_t i = 0; i < Sector_C_MaxTargets; i++)
    {
        // Empty slots are skipped, not taken as the end of the list, so targets may have gaps
        // between them.
        OBJ_tdst_GameObject* target = SECTOR_OBJ(v, "mo_Targets", i);
        if (!target)
            continue;
        const AI_tdst_MessageKind kind = kinds ? KindMessage(Sector_Ref<int32_t>(v, *kinds, i)) : one;
        SendToTarget(target, v, kind, delays ? SECTOR_FLOAT(v, "mf_Delays", i) : 0.0f);
    }
}

void SendTypeIdToAll(char* v, AI_tdst_MessageKind kind)
{
    // Here the second object is itself a receiver, while SendToTarget attaches it to the message.
    // If it also stands among the targets, it gets the message twice.
    if (OBJ_tdst_GameObject* second = SECTOR_OBJ(v, "mo_SecondObject"))
        AI_MSGSendTypeId(second, kind.i_Type, kind.i_Id);
    for (uint32_t i = 0; i < Sector_C_MaxTargets; i++)
        if (OBJ_tdst_GameObject* target = SECTOR_OBJ(v, "mo_Targets", i))
            AI_MSGSendTypeId(target, kind.i_Type, kind.i_Id);
}

// Kind 4's conditions beside the side: (316) 0, or (4) 0 with (316) 1.
bool ConditionsHold(char* v)
{
    // With first 0 the second condition does not matter. First 1 needs second 0, and a first of 2
    // fails whatever the second is.
    const int32_t first = SECTOR_INT(v, "mi_FirstCondition");
    return first == 0 || (SECTOR_INT(v, "mi_SecondCondition") == 0 && first == 1);
}

int32_t StateInteger(char* v)
{
    // This is the layout fn_LoadSectorState unpacks, so a bit added here needs its counterpart
    // there. The two flags go in with their own bit values, which must stay apart from the two
    // state bits.
    return (SECTOR_INT(v, "mi_SwitchedOn") ? Sector_C_StateSwitchedOn : 0) |
           (SECTOR_INT(v, "mi_Registered") ? Sector_C_StateRegistered : 0) |
           (SECTOR_INT(v, "mi_Flags") & (Sector_C_FlagDisabled | Sector_C_FlagFired));
}

bool FromManager(const AI_tdst_Message& m)
{
    // The sender decides what 110 and 111 mean in TakeMessage. When no manager is resolved the
    // answer is false, and both types count as plain switch commands.
    OBJ_tdst_GameObject* manager = RefObject(Manager);
    return manager && AI_ActorCodeToObject(m.pst_Sender) == manager;
}

void TakeMessage(OBJ_tdst_GameObject* sector, char* v, const AI_tdst_Message& m)
{
    const bool on = m.i_Type == Sector_C_MsgOn ||
                    (m.i_Type == Sector_C_MsgSwitchOn.i_Type && m.i_Id == Sector_C_MsgSwitchOn.i_Id);
    const bool off = m.i_Type == Sector_C_MsgOff ||
                     (m.i_Type == Sector_C_MsgSwitchOff.i_Type && m.i_Id == Sector_C_MsgSwitchOff.i_Id);
    // A disabled sector drops switch commands and the manager's news alike, but a save request
    // still gets through, so its spent state reaches the record.
    if ((on || off) && Disabled(v))
        return;
    if (on && FromManager(m))
    {
        OBJ_tdst_GameObject* second = m.pst_Object;
        // The query replaces the object the manager sent. It may find nobody, and then
        // mo_SecondObject becomes null.
        if (SECTOR_INT(v, "mi_OccupantFromQuery") == 1)
            fn_FindSectorOccupant(sector, &second);
        SECTOR_OBJ(v, "mo_SecondObject") = second;
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    }
    else if (on)
    {
        // A registered sector ignores a further switch-on, which keeps it from joining the
        // manager's list twice.
        if (!SECTOR_INT(v, "mi_Registered"))
            Sector_SwitchOn(sector, v);
    }
    else if (off && FromManager(m))
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Leave));
    else if (off)
    {
        if (SECTOR_INT(v, "mi_Registered"))
            Sector_SwitchOff(sector, v);
    }
    else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
    {
        fn_SaveSectorState(sector);
        AI_OBJSetExtFlagsA(sector, ExtFlagActionDone, 0);
    }
}

// The messages of the action kind, on entering or on leaving.
void SendAction(char* v, bool entering)
{
    const AI_tdst_MessageKind onOrOff{entering ? Sector_C_MsgOn : Sector_C_MsgOff, 0};
    switch (SECTOR_INT(v, "mi_ActionKind"))
    {
    case Sector_C_KindPerTarget:
        SendToTargets(v, entering ? &SectorVar("mi_EnterKinds") : &SectorVar("mi_LeaveKinds"), {}, true);
        break;
    // The message does not depend on the side: a sector of this kind with leaving enabled sends
    // 110 on entering and 110 again on leaving. The next kind does the same with 111.
    case Sector_C_KindAllOn:
        SendToTargets(v, nullptr, {Sector_C_MsgOn, 0}, true);
        break;
    case Sector_C_KindAllOff:
        SendToTargets(v, nullptr, {Sector_C_MsgOff, 0}, true);
        break;
    // With mi_ActOnEnter 1 the targets get 110 from Enter. With 0 they get 111 from Leave, which
    // also needs mi_LeaveEnabled to be 1.
    case Sector_C_KindConditional:
        // Kind 4 acts on one side only, without delays.
        if (SECTOR_INT(v, "mi_ActOnEnter") == (entering ? 1 : 0) && ConditionsHold(v))
            SendToTargets(v, nullptr, onOrOff, false);
        break;
    case Sector_C_KindTypeId:
        SendTypeIdToAll(v, entering ? Sector_C_MsgEntered : Sector_C_MsgLeft);
        break;
    case Sector_C_KindTrace:
        if (entering)
            EmptyRoutine("%s", "Sector: enter action");
        break;
    default:
        break;
    }
}

// Step 2 of the enter action: the repeat time runs out.
void RunDownRepeat(OBJ_tdst_GameObject* sector, char* v)
{
    // The reference counts down the sector's own variable, so a spent repeat time stays 0 and a
    // later enter sends its action once.
    float& repeat = SECTOR_FLOAT(v, "mf_RepeatTime");
    if (repeat <= 0.0f)
        return;
    // The cap keeps one long frame from using up the repeat. With 0.12 left and frames of 0.2 the
    // value goes 0.07, 0.02, -0.03, so the time ends on the third run, and Enter sends its action
    // in all three.
    repeat -= std::min(AI_TIMEGetObjectFrameTime(), MaxRepeatStep);
    if (repeat > 0.0f)
        return;
    // Enter disables a one-shot at once only when it has no repeat time. One that repeats stays
    // enabled until its time is used up here.
    if (SECTOR_INT(v, "mi_OneShot"))
    {
        SECTOR_INT(v, "mi_SwitchedOn") = 0;
        SECTOR_INT(v, "mi_Flags") |= Sector_C_FlagDisabled;
    }
    repeat = 0.0f;
    EndAction(sector);
}

// Runs the body on the running sector; nothing without its variables.
int32_t OnRunningSector(void (*body)(OBJ_tdst_GameObject* sector, char* v))
{
    // The body is skipped when there is no current object or no variables, yet the routine still
    // returns 1000 as usual.
    OBJ_tdst_GameObject* sector = AI_gpst_CurrentGameObject;
    if (char* v = Vars(); sector && v)
        body(sector, v);
    return 1000;
}
} // namespace

OBJ_tdst_GameObject* Sector_pst_Manager()
{
    return RefObject(Manager);
}

OBJ_tdst_GameObject* Sector_pst_Global()
{
    return RefObject(Global);
}

OBJ_tdst_GameObject* Sector_pst_RewindManager()
{
    return RefObject(RewindManager);
}

OBJ_tdst_GameObject* Sector_pst_Hero()
{
    return RefObject(Hero);
}

char* Sector_pc_GameStateVars()
{
    return SCR_pc_Vars(AI_ActorCodeToInstance(RefObject(GameState)));
}

void Sector_SettleZones(OBJ_tdst_GameObject* object)
{
    // The position is read from the current matrix, so call this after the object has been moved,
    // not before.
    MATH_tdst_Vector position = OBJ_pst_GetGlobalMatrix(object)->st_T;
    AI_COLSetZonePrevPosition(object, &position);
}

void Sector_JoinManager(OBJ_tdst_GameObject* sector)
{
    fn_AddSectorZone(RefObject(Manager), sector);
}

void Sector_LeaveManager(OBJ_tdst_GameObject* sector, bool tellSector)
{
    SectorManager_Remove(RefObject(Manager), sector, tellSector);
}

void Sector_SwitchOn(OBJ_tdst_GameObject* sector, char* v)
{
    // All three are set together. If mi_AppliedRegistration were left at 0, KeepRegistration would
    // see a difference and join the manager a second time.
    SECTOR_INT(v, "mi_SwitchedOn") = SECTOR_INT(v, "mi_Registered") = SECTOR_INT(v, "mi_AppliedRegistration") = 1;
    Sector_JoinManager(sector);
}

void Sector_SwitchOff(OBJ_tdst_GameObject* sector, char* v)
{
    // Clearing the applied value as well keeps KeepRegistration from leaving the list again on its
    // next run.
    SECTOR_INT(v, "mi_SwitchedOn") = SECTOR_INT(v, "mi_Registered") = SECTOR_INT(v, "mi_AppliedRegistration") = 0;
    Sector_LeaveManager(sector);
}

namespace
{
// Takes every waiting message out of the box.
void Messages(OBJ_tdst_GameObject* sector, char* v)
{
    while (AI_MSGGetCount(sector) > 0)
    {
        // The message is copied, so the handler does not depend on the box while it works. The
        // count is read again each time round, so a message that arrives during handling is taken
        // in the same run.
        const AI_tdst_Message m = *AI_MSGPop(sector);
        TakeMessage(sector, v, m);
    }
}

// The enter action (track 4).
void Enter(OBJ_tdst_GameObject* sector, char* v)
{
    // The check covers the bookkeeping alone. The action further down is sent even when the sector
    // is disabled.
    if (!Disabled(v))
    {
        if (SECTOR_INT(v, "mi_OneShot"))
        {
            // A spent one-shot leaves the list by itself: no leave follows.
            if (SECTOR_INT(v, "mi_Registered"))
            {
                // Later runs of a repeating action find this already 0, so the sector leaves the
                // list once.
                SECTOR_INT(v, "mi_Registered") = SECTOR_INT(v, "mi_AppliedRegistration") = 0;
                Sector_LeaveManager(sector, false);
            }
            // A one-shot without repeat time is spent on this run. With 0.5, for example, it stays
            // enabled, and RunDownRepeat disables it later.
            if (SECTOR_FLOAT(v, "mf_RepeatTime") == 0.0f)
            {
                SECTOR_INT(v, "mi_SwitchedOn") = 0;
                SECTOR_INT(v, "mi_Flags") |= Sector_C_FlagDisabled;
            }
        }
        // The flag is set before the action, so the save that a checkpoint asks for below already
        // records that the sector has fired.
        SECTOR_INT(v, "mi_Flags") |= Sector_C_FlagFired;
    }
    RunDownRepeat(sector, v);

    // There is no EndAction on this path: Sector_TakeCheckpoint stops track 4 itself when it is
    // done, or leaves it running to try again.
    if (SECTOR_INT(v, "mi_ActionKind") == Sector_C_KindCheckpoint)
    {
        Sector_TakeCheckpoint(sector, v);
        return;
    }
    SendAction(v, true);
    // While repeat time is left the track goes on, and the next run sends the action again.
    if (SECTOR_FLOAT(v, "mf_RepeatTime") <= 0.0f)
        EndAction(sector);
}

// The leave action (track 4).
void Leave(OBJ_tdst_GameObject* sector, char* v)
{
    if (SECTOR_INT(v, "mi_LeaveEnabled") == 1)
        SendAction(v, false);
    EndAction(sector);
}

// Keeps the registration in step with (12).
void KeepRegistration(OBJ_tdst_GameObject* sector, char* v)
{
    // mi_Registered is the wish and mi_AppliedRegistration what the manager was last told. Writing
    // the first alone is enough to make the sector join or leave on the next run.
    const int32_t wanted = SECTOR_INT(v, "mi_Registered");
    if (wanted != SECTOR_INT(v, "mi_AppliedRegistration"))
    {
        if (wanted)
            Sector_JoinManager(sector);
        else
            Sector_LeaveManager(sector);
        SECTOR_INT(v, "mi_AppliedRegistration") = wanted;
    }
}

// First init: box, order, flags, zone-2 value.
void Init(OBJ_tdst_GameObject* sector, char* v)
{
    AI_MSGAddMessageBox(sector);
    AI_AISetExecOrder(sector, 50);
    // The flags are cleared before InitState, whose load then puts back the two that are saved.
    SECTOR_INT(v, "mi_Flags") = 0;
    AI_COLSetZoneValue(sector, SectorZone, SectorZoneValue);
}

// Second init: saved state, registration, restore, tracks.
void InitState(OBJ_tdst_GameObject* sector, char* v)
{
    // The load comes first because the registration, the restore and the replay below all depend
    // on the values it brings.
    fn_LoadSectorState(sector);
    if (!Disabled(v))
    {
        if (SECTOR_INT(v, "mi_SwitchedOn"))
        {
            Sector_JoinManager(sector);
            SECTOR_INT(v, "mi_Registered") = 1;
        }
        else
        {
            // mi_SwitchedOn has the last word: a record saved as registered but switched off joins
            // during the load and is taken off the list again here.
            if (SECTOR_INT(v, "mi_Registered"))
                Sector_LeaveManager(sector);
            SECTOR_INT(v, "mi_Registered") = 0;
        }
        SECTOR_INT(v, "mi_AppliedRegistration") = SECTOR_INT(v, "mi_Registered");
    }
    if (SECTOR_INT(v, "mi_ActionKind") == Sector_C_KindCheckpoint)
    {
        // Clearing this keeps the test further down from starting Enter, which would take the
        // checkpoint again straight after a load.
        SECTOR_INT(v, "mi_ReplayAfterLoad") = 0;
        fn_RestoreAtCheckpoint(sector);
    }
    if (SECTOR_INT(v, "mi_OneShot"))
        EmptyRoutine("%s", "Sector: one-shot sector");
    if (SECTOR_INT(v, "mk_OwnerKey") == -1)
        EmptyRoutine("%s", "Sector: no owner key");
    if (!SECTOR_INT(v, "mi_SwitchedOn"))
        EmptyRoutine("%s", "Sector: not switched on");

    AI_AIAddListener(sector, sector, Sector_C_CallbackRemoved, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Removed));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Messages));
    // Other sectors that are switched on and marked for replay run their enter action once more
    // after the load.
    if (SECTOR_INT(v, "mi_SwitchedOn") && SECTOR_INT(v, "mi_ReplayAfterLoad"))
        AI_AITrackSet(4, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    AI_OBJSetExtFlagsA(sector, ExtFlagActionDone, 0);
}

// Removal: save, and leave a manager that still exists.
void Removed(OBJ_tdst_GameObject* sector, char* v)
{
    fn_SaveSectorState(sector);
    char* g = Sector_pc_GameStateVars();
    if (g && Sector_GameStateInt(g, "mi_SectorManagerExists") && SECTOR_INT(v, "mi_Registered"))
        Sector_LeaveManager(sector);
}
} // namespace

int32_t Sector_Messages()
{
    return OnRunningSector(Messages);
}

int32_t Sector_Enter()
{
    return OnRunningSector(Enter);
}

int32_t Sector_Leave()
{
    return OnRunningSector(Leave);
}

int32_t Sector_KeepRegistration()
{
    return OnRunningSector(KeepRegistration);
}

int32_t Sector_Init()
{
    return OnRunningSector(Init);
}

int32_t Sector_InitState()
{
    return OnRunningSector(InitState);
}

int32_t Sector_Removed()
{
    return OnRunningSector(Removed);
}

int32_t Sector_Save()
{
    fn_SaveSectorState(AI_gpst_CurrentGameObject);
    return 1000;
}

void fn_SaveSectorState(OBJ_tdst_GameObject* sector)
{
    // The guard makes the sector the current one, so these procedures can be called from the
    // routine of another object.
    SCR_tdst_ProcGuard guard(sector);
    char* v = guard.Vars();
    if (!v)
        return;
    // A key of -1 means the sector has no record, so its state is not kept.
    const int32_t key = SECTOR_INT(v, "mk_OwnerKey");
    if (key == -1)
        return;
    AI_FACTAttachOrCreate(guard.pst_Object, static_cast<uint32_t>(key));
    // Every record slot taken: nothing to write into.
    if (guard.pst_Instance->pst_FactoryData)
        AI_FACTSetInteger(guard.pst_Object, StateInteger(v));
}

void fn_LoadSectorState(OBJ_tdst_GameObject* sector)
{
    SCR_tdst_ProcGuard guard(sector);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t key = SECTOR_INT(v, "mk_OwnerKey");
    if (key == -1)
    {
        EmptyRoutine("%s", "Sector: The Owner's Key is not set. The sector status will act as if it was the first time");
        return;
    }
    // Without a saved record, or with one that holds no integer, the variables keep the values
    // they have.
    if (!AI_FACTAttachSaved(guard.pst_Object, static_cast<uint32_t>(key)) ||
        !AI_FACTTestFlags(guard.pst_Object, AI_C_Factory_Integer))
        return;
    const int32_t state = AI_FACTGetInteger(guard.pst_Object);
    SECTOR_INT(v, "mi_SwitchedOn") = (state & Sector_C_StateSwitchedOn) ? 1 : 0;
    if (state & Sector_C_StateRegistered)
    {
        SECTOR_INT(v, "mi_Registered") = 1;
        Sector_JoinManager(guard.pst_Object);
    }
    else
        SECTOR_INT(v, "mi_Registered") = 0;
    // The join is done by now, so the applied value follows and KeepRegistration finds nothing to
    // do.
    SECTOR_INT(v, "mi_AppliedRegistration") = SECTOR_INT(v, "mi_Registered");
    const int32_t kept = Sector_C_FlagDisabled | Sector_C_FlagFired;
    // Just the two saved bits are replaced. If they were 0x1 and 0x2, flags of 0x5 and a state of
    // 0x2 would give 0x6: bit 0x4 stays, 0x1 goes and 0x2 comes in.
    SECTOR_INT(v, "mi_Flags") = (SECTOR_INT(v, "mi_Flags") & ~kept) | (state & kept);
}

void fn_iGetSectorEvent(OBJ_tdst_GameObject* sector, int32_t* out)
{
    SCR_tdst_ProcGuard guard(sector);
    char* v = guard.Vars();
    *out = v ? SECTOR_INT(v, "mi_Event") : -1;
}

int32_t Sector_i_ActorFilter(OBJ_tdst_GameObject* sector)
{
    char* v = SCR_pc_Vars(AI_ActorCodeToInstance(sector));
    const int32_t filter = v ? SECTOR_INT(v, "mi_ActorFilter") : 0;
    return filter >= 1 && filter <= 3 ? filter : 0;
}

void fn_iGetSectorActorFilter(OBJ_tdst_GameObject* sector, int32_t* out)
{
    *out = Sector_i_ActorFilter(sector);
}

void fn_bIsSectorActive(OBJ_tdst_GameObject* sector, int32_t* out)
{
    SCR_tdst_ProcGuard guard(sector);
    // Active means switched on. Registration and the disabled flag are not looked at.
    char* v = guard.Vars();
    *out = v ? SECTOR_INT(v, "mi_SwitchedOn") : 0;
}

void fn_ReplaySectorAction(OBJ_tdst_GameObject* sector)
{
    SCR_tdst_ProcGuard guard(sector);
    char* v = guard.Vars();
    if (!v)
        return;
    // Both marks go so that the action runs as if for the first time. Enter sets the fired flag
    // again, and disables a one-shot again once it is spent.
    SECTOR_INT(v, "mi_Flags") &= ~(Sector_C_FlagDisabled | Sector_C_FlagFired);
    AI_AITrackSet(4, AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    AI_OBJSetExtFlagsA(guard.pst_Object, 0, ExtFlagActionDone);
}

void fn_FindSectorOccupant(OBJ_tdst_GameObject* sector, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(sector);
    if (!guard)
        return;
    // The query may find more than the list of five takes: it fills a
    // buffer of its own size and only the first five are looked at.
    uint32_t found[CollectMax];
    // A negative result becomes 0 before the cast, since -1 as an unsigned count would be
    // 4294967295. A result of 8 is cut to 5 below.
    uint32_t n = static_cast<uint32_t>(
        std::max(0, AI_COLCollectObjects(guard.pst_Object, found, SectorZone, SectorZone, -1, 0, 0)));
    if (n > OccupantCapacity)
    {
        EmptyRoutine("%s", "Array out of bound");
        n = OccupantCapacity;
    }
    for (uint32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* o = host::FromAddr32<OBJ_tdst_GameObject>(found[i]);
        const int32_t value = AI_COLGetZoneValue(o, SectorZone);
        // Other sectors and ignored objects are passed over: zone values 4, 8, 2 give the third
        // object. If the objects looked at are all of these two kinds, the result stays null.
        if (value != IgnoredZoneValue && value != SectorZoneValue)
        {
            *out = o;
            return;
        }
    }
}
