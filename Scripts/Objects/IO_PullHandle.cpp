// The pull handle (IO_PullHandle): dragged from its rest point by its
// holder, it fires at full range (its receivers switched on and told),
// reports its ratio from then on, slides back once let go and allowed, and
// switches its receivers off again back at rest.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PullHandleVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>

namespace
{
// Works through four entry points that share one block of script variables. Init records the rest
// point and works out the return speed, so it has to come before the others. Start restores the
// saved state and puts the message loop on track 0. Run, on track 2, turns the distance from the
// rest point into a ratio, hands it with the previous one to the sound and receiver steps, then
// stores it for the next frame. Run stops its own track at full range or at rest, and messages
// start it again.
constexpr IO_tdst_Model<sizeof Pull_Vars / sizeof Pull_Vars[0]> Model{Pull_Vars};
constexpr int32_t KindPullHandle = 9, MsgSave = 7, SaveId = 1, SoundGroup = 2;
constexpr int32_t ExtFlagAsleep = 0x4000;
// ReleaseWait is compared with the clock, LongestStep caps the frame time of a slide, Still is a
// difference between two ratios, and AtRest is a distance, not a ratio.
constexpr float ReleaseWait = 0.5f, LongestStep = 0.05f, Still = 0.000005f, AtRest = 0.00001f;
// Bits of the saved integer word above the state.
constexpr int32_t SavedOn = 0x100, SavedFired = 0x200, SavedReturn = 0x400, SavedReleased = 0x800,
                  SavedWait = 0x1000;
// Variables the data leaves unnamed: two vectors cleared and a word set at
// init.
constexpr uint32_t ClearedVectors[] = {12, 36};
constexpr uint32_t InitWord = 52;
constexpr int32_t InitWordValue = 6;

float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// Straight-line distance, so the direction of the pull does not matter: an offset of (3, 4, 0)
// gives 5.
float DistanceToRest(OBJ_tdst_GameObject* self, char* v)
{
    MATH_tdst_Vector p;
    return Distance(*AI_OBJGetPos(self, &p), IO_V(v, PullVar("mv_RestPoint")));
}

// d / range; 0 for a handle whose data gives it no range.
float Ratio(char* v, float d)
{
    // The result is not clamped: with a range of 2, a distance of 1.5 gives 0.75 and a distance of
    // 3 gives 1.5. The test also keeps a zero range out of the division.
    const float range = IO_F(v, PullVar("mf_PullRange"));
    return range > 0.0f ? d / range : 0.0f;
}

// Ratios come from floating-point positions, so a handle held still may differ by a hair from
// frame to frame.
bool Same(float a, float b)
{
    return std::fabs(a - b) < Still;
}

// A play id still playing is stopped; the id becomes "none".
void StopLoop(int32_t& play)
{
    // The id is taken by reference. Setting it back to "none" is what lets a later frame start the
    // loop again, since the starters test for that value.
    if (play == Pull_C_NoPlay)
        return;
    // A sound may have ended by itself, in which case its id is simply forgotten.
    if (SOUND_IsPlaying(play))
        AI_SNDStopPlay(play, 0.0f);
    play = Pull_C_NoPlay;
}

void StopAllLoops(char* v)
{
    StopLoop(IO_I(v, PullVar("mi_HandleLoopPlay")));
    for (uint32_t i = 0; i < Pull_C_RatioReceivers; i++)
        StopLoop(IO_I(v, PullVar("mi_LoopPlays"), i));
}

// The two receiver lists are told differently: the first gets a message type, the second an id
// with the value 0. Firing passes the on pair, arrival at rest the off pair.
void SendReceivers(OBJ_tdst_GameObject* self, char* v, int32_t type, int32_t id)
{
    for (uint32_t i = 0; i < Pull_C_OffReceivers; i++)
        IO_SendType(IO_O(v, PullVar("mo_OffReceivers"), i).Get(), self, type);
    for (uint32_t i = 0; i < Pull_C_RatioReceivers; i++)
        IO_SendId(IO_O(v, PullVar("mo_RatioReceivers"), i).Get(), self, id, 0.0f);
}

// Called at init and beside both places where Run stops track 2.
void Sleep(OBJ_tdst_GameObject* self)
{
    AI_OBJSetExtFlagsA(self, ExtFlagAsleep, 0);
}

// The slide back toward the rest point; the ratio where it ends.
float SlideBack(OBJ_tdst_GameObject* self, char* v)
{
    const MATH_tdst_Vector& rest = IO_V(v, PullVar("mv_RestPoint"));
    MATH_tdst_Vector old;
    AI_OBJGetPos(self, &old);
    const float d = Distance(old, rest);
    // Guards the division by d below. The caller has ruled out an exact match, but the squares of
    // tiny offsets can still round to zero.
    if (d > 0.0f)
    {
        const float frame = AI_TIMEGetObjectFrameTime();
        // The cap keeps one slow frame from throwing the handle far. At a speed of 0.5, a frame of
        // 0.2 counts as 0.05 and moves it 0.025.
        const float step = (frame < LongestStep ? frame : LongestStep) * IO_F(v, PullVar("mf_ReturnSpeed"));
        const MATH_tdst_Vector world = {(rest.x - old.x) / d * step, (rest.y - old.y) / d * step,
                                        (rest.z - old.z) / d * step};
        MATH_tdst_Vector local;
        // The direction is worked out in world axes, while the move call takes an offset in the
        // object's own axes.
        AI_MATHVecWorldToLocal(self, &world, &local);
        AI_OBJMoveLocal(self, &local);
    }
    MATH_tdst_Vector now;
    // The position is read back after the move, so the tests below use where the handle really
    // stands.
    AI_OBJGetPos(self, &now);
    // Dot product of the ways from the new position to the old one and to the rest point. It is
    // positive when both lie on the same side, which means the handle overshot. On one axis with
    // rest 0, going from 0.01 to -0.015 gives 0.025 * 0.015, above zero; going from 1 to 0.9 gives
    // 0.1 * -0.9, below zero.
    const float back = (old.x - now.x) * (rest.x - now.x) + (old.y - now.y) * (rest.y - now.y) +
                       (old.z - now.z) * (rest.z - now.z);
    // Past the rest point: it lands on it.
    if (back > 0.0f)
    {
        // Copies the rest point exactly, which Run relies on when it compares the coordinates for
        // equality.
        AI_OBJSetPos(self, &rest);
        return 0.0f;
    }
    const float left = Distance(now, rest);
    // A tiny remainder is reported as 0 though the handle is not moved onto the rest point here;
    // Run goes on sliding it until the coordinates match.
    return left < AtRest ? 0.0f : Ratio(v, left);
}

void HandleSounds(OBJ_tdst_GameObject* self, char* v, float r, float previous)
{
    // Two zero ratios in a row mean the handle has not left its rest point, so there is nothing to
    // play.
    if (r == 0.0f && previous == 0.0f)
        return;
    int32_t& loop = IO_I(v, PullVar("mi_HandleLoopPlay"));
    const float release = IO_F(v, PullVar("mf_ReleaseRatio"));
    // Going from 0 to 0.1 plays the start sound, from 0.1 to 0.2 starts the loop, and a second 0.2
    // stops it.
    if (!Same(r, previous))
    {
        if (r > 0.0f && previous == 0.0f)
            IO_i_Play(self, SoundGroup, IO_I(v, PullVar("mi_StartSound")));
        else if (r != 0.0f && r != release && loop == Pull_C_NoPlay)
            loop = IO_i_Play(self, SoundGroup, IO_I(v, PullVar("mi_LoopSound")), true);
    }
    else if (loop != Pull_C_NoPlay)
    {
        // Exact equality works because Run computes the release ratio with the same division as
        // the current ratio. The stop sound is therefore kept for a handle that comes to a halt at
        // or past full range, and clearing the loop id below keeps it from repeating.
        if (r == release)
            IO_i_Play(self, SoundGroup, IO_I(v, PullVar("mi_StopSound")));
        StopLoop(loop);
    }
}

// Takes the filled receiver slots in order. The ratio is sent before the firing test, so the frame
// that fires sends no ratio; that begins with the next step.
void ReceiverSteps(OBJ_tdst_GameObject* self, char* v, float r, float previous)
{
    for (uint32_t i = 0; i < Pull_C_RatioReceivers; i++)
    {
        OBJ_tdst_GameObject* receiver = IO_O(v, PullVar("mo_RatioReceivers"), i).Get();
        if (!receiver)
            continue;
        OBJ_tdst_GameObject* object = AI_ActorCodeToObject(receiver);
        if (r == 0.0f && previous == 0.0f)
            IO_i_Play(object, IO_I(v, PullVar("mi_RestGroups"), i), IO_I(v, PullVar("mi_RestSounds"), i));
        if (IO_F(v, PullVar("mf_PullRange")) > 0.0f && IO_I(v, PullVar("mi_PullFired")))
        {
            fn_SendPullRatio(self, receiver, r);
            // An event of -1 means that there is nothing to relay.
            if (const int32_t event = IO_I(v, PullVar("mi_EventRelay")); event != -1)
                IO_RelayEvent(self, event, r, previous);
        }
        int32_t& loop = IO_I(v, PullVar("mi_LoopPlays"), i);
        // Same rule as for the handle's own loop: it plays while the ratio changes and stops when
        // it holds. A sound id of 0 means this receiver has no loop.
        if (Same(r, previous))
            StopLoop(loop);
        else if (IO_I(v, PullVar("mi_LoopSounds"), i) && loop == Pull_C_NoPlay)
            loop = IO_i_Play(object, IO_I(v, PullVar("mi_LoopGroups"), i), IO_I(v, PullVar("mi_LoopSounds"), i),
                             true);
        // Reached on a rising ratio only, for example 0.95 to 1.05. A handle held still at full
        // range or sliding back does not play the end sound.
        if (r >= 1.0f && r > previous)
        {
            IO_i_Play(object, IO_I(v, PullVar("mi_EndGroups"), i), IO_I(v, PullVar("mi_EndSounds"), i));
            StopLoop(loop);
            // The fired flag keeps the receivers from being switched on twice in one pull; Run
            // clears it once the handle has rested.
            if (!IO_I(v, PullVar("mi_PullFired")))
            {
                SendReceivers(self, v, Pull_C_MsgOn, Pull_C_IdFired);
                IO_I(v, PullVar("mi_PullFired")) = 1;
                // SendReceivers has already told both lists, so the remaining slots are left until
                // the next step.
                return;
            }
        }
    }
}

void Words(OBJ_tdst_GameObject* self, char* v, IO_tdst_OwnerWords* out)
{
    // The state sits in the low byte and the switches in the bits above it, so adding acts as
    // combining as long as the state stays below 0x100. On and fired together add 0x300.
    out->i_Integer = IO_I(v, PullVar("mi_HandleState")) + (IO_I(v, PullVar("mi_HandleOn")) ? SavedOn : 0) +
                     (IO_I(v, PullVar("mi_PullFired")) ? SavedFired : 0) +
                     (IO_I(v, PullVar("mi_ReturnEnabled")) ? SavedReturn : 0) +
                     (IO_I(v, PullVar("mi_Released111")) ? SavedReleased : 0) +
                     (IO_I(v, PullVar("mi_WaitAtRest")) ? SavedWait : 0);
    out->b_Position = true;
    // The position field carries no position: x is the hold time, y the arrival time and z the
    // current ratio. Apply reads back z alone.
    out->st_Position = {IO_F(v, PullVar("mf_HoldTime")), IO_F(v, PullVar("mf_ArrivalTime")),
                        Ratio(v, DistanceToRest(self, v))};
}

// The saved switches and state come back; the saved times belong to the
// clock of the run that wrote them, so the waits start again from now.
bool Apply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& w)
{
    const int32_t state = w.i_Integer & 0xFF;
    // An unknown state is refused before anything is written, so the variables keep their values.
    if (state != Pull_C_Idle && state != Pull_C_HeldAtFull && state != Pull_C_BackAtRest)
        return false;
    IO_I(v, PullVar("mi_HandleState")) = state;
    IO_I(v, PullVar("mi_HandleOn")) = (w.i_Integer & SavedOn) != 0;
    IO_I(v, PullVar("mi_PullFired")) = (w.i_Integer & SavedFired) != 0;
    IO_I(v, PullVar("mi_ReturnEnabled")) = (w.i_Integer & SavedReturn) != 0;
    IO_I(v, PullVar("mi_Released111")) = (w.i_Integer & SavedReleased) != 0;
    IO_I(v, PullVar("mi_WaitAtRest")) = (w.i_Integer & SavedWait) != 0;
    IO_F(v, PullVar("mf_HoldTime")) = IO_F(v, PullVar("mf_ArrivalTime")) = AI_TIMEGetTime();
    // A ratio that is not finite or not above zero is ignored and the previous ratio stays as it
    // was. A good one lets the first step after loading compare with the pull as it was saved.
    if (w.b_Position && std::isfinite(w.st_Position.z) && w.st_Position.z > 0.0f)
        IO_F(v, PullVar("mf_PullPrevRatio")) = w.st_Position.z;
    return true;
}
} // namespace

// Ties the owner key's variable to the two functions that pack and unpack the state. Start loads
// through it; the save message and removal save through it.
const IO_tdst_OwnerModel Pull_Owner = {PullVar("mk_owner").ul_Offset, IO_sz_OwnerKeyNotSet, Words, Apply, true};

void fn_SendPullRatio(OBJ_tdst_GameObject* handle, OBJ_tdst_GameObject* receiver, float value)
{
    // The sender is taken from the guard rather than from the argument.
    SCR_tdst_ProcGuard guard(handle);
    IO_SendType(receiver, guard.pst_Object, Pull_C_MsgRatio, 1, value);
}

// The value the hero reads when he takes hold: how far the handle stands
// pulled, 0 at rest and 1 at full range.
void fn_fGetDeviceValue(OBJ_tdst_GameObject* device, float* out)
{
    *out = 0.0f;
    // The zero set above stands when the object has no pull handle variables. Past full range the
    // result goes above 1.
    SCR_tdst_ProcGuard guard(device);
    if (char* v = Model.Vars(guard.pst_Object))
        *out = Ratio(v, DistanceToRest(guard.pst_Object, v));
}

int32_t IO_PullHandle_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    // A missing flag is only reported; init carries on.
    if (!AI_OBJTestExtFlagsA(self, 0x1000) || !AI_OBJTestExtFlagsA(self, 0x0100))
        EmptyRoutine("IO_PullHandle_Init : extended flags 0x1000 and 0x0100 expected");
    EmptyRoutine(IO_I(v, PullVar("mk_owner")) == -1 ? "IO_PullHandle_Init : owner key not set"
                                                     : "IO_PullHandle_Init : owner key set");
    Sleep(self);
    IO_I(v, PullVar("mi_Released111")) = 0;
    std::memcpy(v + InitWord, &InitWordValue, sizeof InitWordValue);
    for (uint32_t at : ClearedVectors)
        std::memset(v + at, 0, sizeof(MATH_tdst_Vector));
    // Wherever the handle stands now becomes its rest point, from which both the pull and the
    // return are measured.
    AI_OBJGetPos(self, &IO_V(v, PullVar("mv_RestPoint")));
    IO_F(v, PullVar("mf_HoldTime")) = AI_TIMEGetTime();
    const float range = IO_F(v, PullVar("mf_PullRange")), time = IO_F(v, PullVar("mf_ReturnTime"));
    // Speed that covers the full range in the return time: range 2 over time 4 gives 0.5. A time
    // of zero would divide by zero, so the range itself serves as the speed.
    IO_F(v, PullVar("mf_ReturnSpeed")) = time != 0.0f ? range / time : range;
    // The loop ids must read "none" before the first step, or the loops would be taken as already
    // playing and would not start.
    IO_I(v, PullVar("mi_HandleLoopPlay")) = Pull_C_NoPlay;
    for (uint32_t i = 0; i < Pull_C_RatioReceivers; i++)
        IO_I(v, PullVar("mi_LoopPlays"), i) = Pull_C_NoPlay;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PullHandle_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_RegisterObject(manager, KindPullHandle, self);
        fn_RegisterKeyedObject(manager, self, IO_I(v, PullVar("mi_EventRelay")));
    }
    // Comes before the tracks are set, because the test for starting Run reads the restored switch
    // and state.
    fn_LoadOwnerState(self, Pull_Owner);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Messages));
    // A handle saved on its way keeps going.
    if (IO_I(v, PullVar("mi_HandleOn")) && IO_I(v, PullVar("mi_HandleState")) != Pull_C_HeldAtFull)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Run));
    IO_ListenRemoval(self, AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Remove));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PullHandle_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied out, so its handling does not depend on the queue's storage.
        const AI_tdst_Message m = *AI_MSGPop(self);
        int32_t& on = IO_I(v, PullVar("mi_HandleOn"));
        if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, Pull_Owner);
        else if (m.i_Type == Pull_C_MsgOn && !on)
        {
            on = 1;
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Run));
        }
        else if (m.i_Type == Pull_C_MsgOff && on)
        {
            // Switching off does not stop Run; a pulled handle still finds its way back.
            on = 0;
            IO_I(v, PullVar("mi_Released111")) = 1;
        }
        else if (m.i_Type == Pull_C_MsgRatio && IO_I(v, PullVar("mi_HandleState")) != Pull_C_HeldAtFull)
        {
            // A pull message starts Run even when the handle is switched off, but is ignored while
            // it is held at full range.
            IO_O(v, PullVar("mo_PullOther")) = m.pst_Object.Get();
            // Restarts the release wait. Without it, Run could find an unattached handle at its
            // rest point and stop its own track before the holder has taken hold.
            IO_F(v, PullVar("mf_HoldTime")) = AI_TIMEGetTime();
            AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_PullHandle_Run));
        }
        else if (m.i_Type == Pull_C_MsgReturn)
            IO_I(v, PullVar("mi_ReturnEnabled")) = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PullHandle_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    float r = 0.0f;
    // Having a father object counts as being held. Held frames measure the pull; the others wait,
    // rest or slide. The early returns skip the sounds, the receivers and the stored ratio.
    if (AI_OBJGetFatherIfChild(self))
    {
        // Refreshed on each held frame, so the wait below counts from the moment of letting go:
        // released at 10.0, the handle does nothing until 10.5.
        IO_F(v, PullVar("mf_HoldTime")) = AI_TIMEGetTime();
        const float d = DistanceToRest(self, v), range = IO_F(v, PullVar("mf_PullRange"));
        if (range > 0.0f && d >= range)
        {
            IO_F(v, PullVar("mf_ReleaseRatio")) = d / range;
            if (!IO_I(v, PullVar("mi_KeepOnFull")))
            {
                // The run ends with this frame.
                IO_I(v, PullVar("mi_HandleState")) = Pull_C_HeldAtFull;
                // The code below still runs this time, and it has to: ReceiverSteps does the
                // firing for this same ratio.
                AI_AITrackStop(2);
                Sleep(self);
            }
        }
        r = Ratio(v, d);
    }
    else
    {
        if (!AI_TIMEIsElapsed(IO_F(v, PullVar("mf_HoldTime")), ReleaseWait))
            return AI_C_Code_CompiledEnd;
        IO_O(v, PullVar("mo_PullOther")) = nullptr;
        MATH_tdst_Vector p;
        AI_OBJGetPos(self, &p);
        const MATH_tdst_Vector& rest = IO_V(v, PullVar("mv_RestPoint"));
        // An exact comparison is enough, since SlideBack sets the rest point itself when it
        // overshoots.
        if (p.x == rest.x && p.y == rest.y && p.z == rest.z)
        {
            StopAllLoops(v);
            int32_t& state = IO_I(v, PullVar("mi_HandleState"));
            // The receivers are switched off once, on the frame it arrives.
            if (IO_I(v, PullVar("mi_PullFired")) && state != Pull_C_BackAtRest)
            {
                state = Pull_C_BackAtRest;
                // This switch is used up by one arrival. It makes the rest wait count from now;
                // without it the wait counts from the older arrival time.
                if (IO_I(v, PullVar("mi_WaitAtRest")))
                {
                    IO_I(v, PullVar("mi_WaitAtRest")) = 0;
                    IO_F(v, PullVar("mf_ArrivalTime")) = AI_TIMEGetTime();
                }
                SendReceivers(self, v, Pull_C_MsgOff, Pull_C_IdAtRest);
            }
            // Until the wait is over, the track stays on and comes back here each frame; the state
            // set above keeps the off messages from going out again.
            if (!AI_TIMEIsElapsed(IO_F(v, PullVar("mf_ArrivalTime")), IO_F(v, PullVar("mf_RestWait"))))
                return AI_C_Code_CompiledEnd;
            // Makes the handle ready for a new pull: it can fire again, and a new return message
            // is needed before it may slide back.
            IO_I(v, PullVar("mi_ReturnEnabled")) = 0;
            IO_I(v, PullVar("mi_PullFired")) = 0;
            state = Pull_C_Idle;
            AI_AITrackStop(2);
            Sleep(self);
            return AI_C_Code_CompiledEnd;
        }
        // Let go but not yet allowed to return, the handle stays where it is. The previous ratio
        // is kept, so the later slide is compared with the last measured pull.
        if (!IO_I(v, PullVar("mi_ReturnEnabled")))
        {
            StopLoop(IO_I(v, PullVar("mi_HandleLoopPlay")));
            return AI_C_Code_CompiledEnd;
        }
        r = SlideBack(self, v);
    }
    const float previous = IO_F(v, PullVar("mf_PullPrevRatio"));
    HandleSounds(self, v, r, previous);
    ReceiverSteps(self, v, r, previous);
    // Stored last, since both calls above need the old value to see the change.
    IO_F(v, PullVar("mf_PullPrevRatio")) = r;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PullHandle_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!Model.Vars(self))
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
    {
        fn_UnregisterObject(manager, KindPullHandle, self);
        fn_UnregisterKeyedObject(manager, self);
    }
    // Saving reads the handle's variables and position, so it happens here while the object can
    // still supply them.
    fn_SaveOwnerState(self, Pull_Owner);
    return AI_C_Code_CompiledEnd;
}
