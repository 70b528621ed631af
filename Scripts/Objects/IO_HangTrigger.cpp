// The hang trigger (IO_HangTrigger): fired once when the hero or the
// companion hangs from it (or by message 119), it plays its event tracks,
// tells up to ten targets and relays its event; a reset plays four other
// tracks and sends the "off" messages.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PlateVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

namespace
{
// Runs a one-shot trigger as a state machine kept in the object's variables. Init writes defaults,
// restores the saved state over them, registers the object with the manager and installs two
// tracks: Messages on track 0 turns messages into flags and states, and Run on track 2 acts on
// them. Run fires when a main actor is attached to the object or a forced trigger is pending, then
// waits for its tracks and rests. A reset passes through its own states and clears mi_Triggered,
// which allows another firing.
constexpr IO_tdst_Model<sizeof Hang_Vars / sizeof Hang_Vars[0]> Model{Hang_Vars};
constexpr uint32_t Targets = 10, Tracks = 4;
constexpr uint32_t GrabSound = 0xf0060094, RewindManagerKey = 0x0a000411, HeroKey = 0xcc000431;
constexpr int32_t MsgArm = 110, MsgReset = 111, MsgSave = 7, SaveId = 1;
constexpr int32_t IdentityEventTracks = 0x2000000;

// The values are saved in the owner word, so renumbering them changes how stored states are read.
// Apply accepts the range from Idle to ResetMessages.
enum : int32_t
{
    Idle = 0,
    Fired = 1,
    TracksPlaying = 2,
    ResetAsked = 4,
    ResetTracksPlaying = 5,
    ResetMessages = 6,
};

void Words(OBJ_tdst_GameObject* self, char* v, IO_tdst_OwnerWords* out)
{
    // Bit 0 holds mi_ExtraFlag, bit 1 mi_Triggered, and the state starts at bit 16. A fired
    // trigger still waiting for its tracks gives 2 + 65536 * 2 = 131074 when the extra flag is
    // clear.
    out->i_Integer = (IO_I(v, HangVar("mi_ExtraFlag")) != 0) + 2 * (IO_I(v, HangVar("mi_Triggered")) != 0) +
                     65536 * IO_I(v, HangVar("mi_TriggerState"));
    out->b_Position = true;
    AI_OBJGetPos(self, &out->st_Position);
}

bool Apply(OBJ_tdst_GameObject* self, char* v, const IO_tdst_OwnerWords& w)
{
    // Undoes the packing of Words: 131074 >> 16 is 2, TracksPlaying. A state out of range is
    // refused before a variable is written, so the trigger stays as it was.
    const int32_t state = w.i_Integer >> 16;
    if (state < Idle || state > ResetMessages)
        return false;
    IO_I(v, HangVar("mi_ExtraFlag")) = w.i_Integer & 1;
    IO_I(v, HangVar("mi_Triggered")) = (w.i_Integer >> 1) & 1;
    IO_I(v, HangVar("mi_TriggerState")) = state;
    if (w.b_Position)
        AI_OBJSetPos(self, &w.st_Position);
    return true;
}

void SendTargets(OBJ_tdst_GameObject* self, char* v, bool resetOnly)
{
    OBJ_tdst_GameObject* second = IO_O(v, HangVar("mo_TriggerActor")).Get();
    for (uint32_t i = 0; i < Targets; i++)
    {
        OBJ_tdst_GameObject* target = IO_O(v, HangVar("mo_TriggerTargets"), i).Get();
        const int32_t kind = IO_I(v, HangVar("mi_TargetMessageKind"), i);
        if (!target || (resetOnly && kind != 2))
            continue;
        // At firing, kind 1 gets the released id and the other kinds the pressed id. At reset only
        // kind 2 gets here, so just those targets are told both on and off.
        const int32_t id = resetOnly || kind == 1 ? Plate_C_IdReleased : Plate_C_IdPressed;
        IO_SendId(target, self, id, IO_F(v, HangVar("mf_TargetDelays"), i), second);
    }
}

void PlayTracks(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& tracks)
{
    // Track numbers are stored one too high so that 0 can mean an empty entry: a stored 3 plays
    // track 2.
    for (uint32_t i = 0; i < Tracks; i++)
        if (const int32_t t = IO_I(v, tracks, i))
            AI_EVEPlayTrack(self, t - 1);
}

bool TracksStopped(OBJ_tdst_GameObject* self, char* v, const SCR_tdst_Var& tracks)
{
    // Empty entries count as stopped, so a row without tracks lets Run move on in the same frame.
    for (uint32_t i = 0; i < Tracks; i++)
        if (const int32_t t = IO_I(v, tracks, i); t && !AI_EVEIsTrackStopped(self, t - 1))
            return false;
    return true;
}

void Arm(char* v)
{
    // A trigger that has fired waits for a reset; arming it here could cut off a cycle still
    // running.
    if (IO_I(v, HangVar("mi_Triggered")))
        return;
    IO_I(v, HangVar("mi_SendEnabled")) = 1;
    IO_I(v, HangVar("mi_Resetting")) = 0;
    IO_I(v, HangVar("mi_TriggerState")) = Idle;
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_HangTrigger_Run));
}
} // namespace

const IO_tdst_OwnerModel Hang_Owner = {HangVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSetTrapeze, Words, Apply, true};

bool IO_b_ActorHangsFrom(OBJ_tdst_GameObject* object)
{
    // Hanging is read from the hierarchy: main actor 0 or 1 counts when its father is this object.
    for (int32_t actor = 0; actor < 2; actor++)
        if (OBJ_tdst_GameObject* a = AI_AIGetMainActor(actor); a && AI_OBJGetFatherIfChild(a) == object)
            return true;
    return false;
}

void IO_StartGrab(OBJ_tdst_GameObject* self, int32_t cutRewind, int32_t takeControl)
{
    IO_i_Play(self, 2, static_cast<int32_t>(GrabSound));
    if (cutRewind)
        if (OBJ_tdst_GameObject* rewind = SCR_pst_ObjectOfKey(RewindManagerKey))
            fn_CutRewindHistory(rewind, 1.0f);
    if (takeControl)
        if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(HeroKey))
            fn_SetPlayerControl(hero, 0);
}

int32_t IO_HangTrigger_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    AI_OBJSetExtFlagsA(self, 0x0001, 0);
    EmptyRoutine(IO_I(v, HangVar("mk_owner")) == -1 ? "IO_HangTrigger_Init : owner key not set"
                                                    : "IO_HangTrigger_Init : owner key set");
    if (!AI_OBJTestExtFlagsA(self, 0x1000) || !AI_OBJTestExtFlagsA(self, 0x0100))
        EmptyRoutine("IO_HangTrigger_Init : extended flags 0x1000 and 0x0100 expected");
    // Reads the value set by the data, so this check has to stay above the line that forces
    // mi_SendEnabled to 1.
    if (IO_I(v, HangVar("mi_SendEnabled")) && !AI_OBJTestExtFlagsA(self, 0x8000))
        EmptyRoutine("IO_HangTrigger_Init : extended flag 0x8000 expected");
    IO_I(v, HangVar("mi_WasReset")) = 0;
    IO_I(v, HangVar("mi_SendEnabled")) = 1;
    IO_I(v, HangVar("mi_Resetting")) = 0;
    // Comes after the defaults because Apply may overwrite mi_ExtraFlag, mi_Triggered and
    // mi_TriggerState.
    fn_LoadOwnerState(self, Hang_Owner);
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_RegisterObject(manager, IO_C_KindHanging, self);
        // A trigger event of -1 gets no entry: fn_RegisterKeyedObject takes it as no key.
        fn_RegisterKeyedObject(manager, self, IO_I(v, HangVar("mi_TriggerEvent")));
    }
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_HangTrigger_Messages));
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_HangTrigger_Run));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HangTrigger_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgArm || (m.i_Type == 2 && m.i_Id == Plate_C_IdPressed))
            Arm(v);
        else if (m.i_Type == Hang_C_MsgForce)
        {
            // Arm does nothing on a trigger that has already fired, but the force flag is set all
            // the same. It then waits until a reset has finished and fires the trigger on a
            // following run.
            Arm(v);
            IO_I(v, HangVar("mi_ForceTrigger")) = 1;
        }
        else if ((m.i_Type == MsgReset || (m.i_Type == 2 && m.i_Id == Plate_C_IdReleased)) &&
                 IO_I(v, HangVar("mi_Triggered")))
        {
            if (IO_I(v, HangVar("mi_TriggerState")) != Idle)
                EmptyRoutine("IO_HangTrigger : reset while its cycle runs");
            IO_I(v, HangVar("mi_WasReset")) = 1;
            IO_I(v, HangVar("mi_Resetting")) = 1;
            IO_I(v, HangVar("mi_SendEnabled")) = 0;
            IO_I(v, HangVar("mi_TriggerState")) = ResetAsked;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_HangTrigger_Run));
        }
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Hang_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HangTrigger_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A reference, so each step sees the state the step above has written. The separate ifs stand
    // in cycle order and let one run pass through several states: a reset without tracks goes from
    // ResetAsked to Idle in a single frame.
    int32_t& state = IO_I(v, HangVar("mi_TriggerState"));
    // Taken before the flag is cleared below, since the firing step still needs it: a forced
    // firing tells the targets but does not relay the event.
    const bool forced = IO_I(v, HangVar("mi_ForceTrigger")) != 0;
    if (state == Idle && !IO_I(v, HangVar("mi_Triggered")) && (forced || IO_b_ActorHangsFrom(self)))
    {
        // SendTargets passes this object along with its messages: a forced firing names main actor
        // 1, a real hang names none.
        IO_O(v, HangVar("mo_TriggerActor")) = forced ? AI_AIGetMainActor(1) : nullptr;
        IO_StartGrab(self, IO_I(v, HangVar("mi_CutRewind")), IO_I(v, HangVar("mi_TakeControl")));
        state = Fired;
    }
    if (state == Fired)
    {
        if (IO_I(v, HangVar("mi_SendEnabled")))
        {
            if (!AI_OBJTestIdentityFlags(self, IdentityEventTracks))
                EmptyRoutine("IO_HangTrigger : the object has no event tracks");
            PlayTracks(self, v, HangVar("mi_FireTracks"));
            SendTargets(self, v, false);
            if (!forced)
                IO_RelayEvent(self, IO_I(v, HangVar("mi_TriggerEvent")));
        }
        IO_I(v, HangVar("mi_Triggered")) = 1;
        state = TracksPlaying;
        IO_I(v, HangVar("mi_ForceTrigger")) = 0;
    }
    if (state == TracksPlaying &&
        (!IO_I(v, HangVar("mi_SendEnabled")) || TracksStopped(self, v, HangVar("mi_FireTracks"))))
        state = Idle; // passing back to rest in the same frame
    if (state == ResetAsked)
    {
        if (IO_I(v, HangVar("mi_Resetting")))
            PlayTracks(self, v, HangVar("mi_ResetTracks"));
        state = ResetTracksPlaying;
    }
    if (state == ResetTracksPlaying &&
        (!IO_I(v, HangVar("mi_Resetting")) || TracksStopped(self, v, HangVar("mi_ResetTracks"))))
        state = ResetMessages;
    if (state == ResetMessages)
    {
        if (IO_I(v, HangVar("mi_Resetting")))
        {
            SendTargets(self, v, true);
            // The trigger can fire again from here. The Idle test stands at the top of the method,
            // so an actor still hanging fires it on the next run and not in this one.
            IO_I(v, HangVar("mi_Triggered")) = 0;
        }
        state = Idle;
        IO_I(v, HangVar("mi_WasReset")) = 0;
        IO_I(v, HangVar("mi_Resetting")) = 0;
        IO_I(v, HangVar("mi_SendEnabled")) = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HangTrigger_Remove()
{
    return IO_i_LeaveHanging(Hang_Owner, SCR_ul_VarsEnd(Hang_Vars));
}
