// The effect set-up (IO_FXSetup): a set-piece effect staged from up to
// fifteen level objects. The reset look rests every element; the start
// plays their actions, tracks or messages, sounds, a copy and generators;
// once every element has finished the end look follows. The finished state
// outlives a reload under the owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_objvisual.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "FXSetupVars.h"
#include "IOModelsPrivate.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <string_view>

namespace
{
constexpr IO_tdst_Model<sizeof FX_Vars / sizeof FX_Vars[0]> Model{FX_Vars};
// MsgStart is both the message that starts this set-up and the one fn_EndFX sends to mo_EndTarget,
// so the end of one effect can start another.
constexpr int32_t MsgStart = 110, MsgSkip = 111, MsgDone = 104, MsgSave = 7, SaveId = 1, IdStart = 206,
                  IdCobsOff = 711;
// Init tests these bits only to log a set-up mistake; the effect runs the same whether they are
// set or not.
constexpr int32_t ExtFlagData = 0x1000, ExtFlagAnims = 0x0400, ExtFlagEvents = 0x8000;
constexpr uint32_t IdentityEvents = 0x2000000, IdentityScript = 0x20;
// Generator flag cleared for "on", set for "off".
constexpr int32_t GeneratorOff = 0x40000;
// Every bit set, used as a mask: Cobs passes it either as the bits to turn on or as the bits to
// turn off.
constexpr int32_t AllCobs = -1;
constexpr const char* BadSetup = "AI Error: Bad Setup";

const SCR_tdst_Var& FV(std::string_view name)
{
    return SCR_Var(FX_Vars, name);
}

// Returns a reference into the object's variables, so assigning to the result changes the stored
// state. The index picks an entry of an array variable.
int32_t& I(char* v, std::string_view name, uint32_t i = 0)
{
    return IO_I(v, FV(name), i);
}

float F(char* v, std::string_view name, uint32_t i)
{
    return IO_F(v, FV(name), i);
}

// Level references pass through AI_ActorCodeToObject, so a slot may name an actor instead of a
// fixed object. An unset slot has to be expected, and callers test the result for null.
OBJ_tdst_GameObject* Obj(char* v, std::string_view name, uint32_t i = 0)
{
    return AI_ActorCodeToObject(IO_O(v, FV(name), i).Get());
}

// Element (row, i) of a two-dimensional message table.
int32_t Message(char* v, std::string_view name, uint32_t row, uint32_t i)
{
    // The rows lie one after the other, row 0 holding the types and row 1 the ids. With fifteen
    // elements, row 1 of element 3 is entry 18.
    return I(v, name, row * FX_C_Elements + i);
}

// fn_StartFX puts this function on track 2 and Waiting looks for it there, so both must use the
// same key.
AI_tdst_Function* WaitFunction()
{
    return AI_pst_FunctionOfKey(Objects_C_Key_IO_FXSetup_Wait);
}

void Cobs(OBJ_tdst_GameObject* object, bool on)
{
    if (object)
        AI_COLChangeActiveCobs(object, on ? AllCobs : 0, on ? 0 : AllCobs);
}

// The object carrying generator g: its bone when one is given; null when
// the bone is not found.
OBJ_tdst_GameObject* GeneratorOf(char* v, uint32_t g)
{
    // The object is not tested here before its bone is looked up; callers first check that the
    // generator slot is filled. A bone number of 0 or less means the object itself.
    OBJ_tdst_GameObject* o = Obj(v, "mo_Generators", g);
    const int32_t bone = I(v, "mi_GenBone", g);
    return bone > 0 ? AI_ACTGetBone(o, bone) : o;
}

void SwitchGenerator(OBJ_tdst_GameObject* generator, bool on)
{
    // The flag means "off", so the two masks are reversed: switching on clears it and switching
    // off sets it.
    AI_OBJGeneratorSetFlags(generator, on ? 0 : GeneratorOff, on ? GeneratorOff : 0);
}

// Every set generator on or off by the table given, a missing bone reported.
void SwitchGenerators(char* v, std::string_view table)
{
    // The table names an array with one on/off entry per generator, which lets the start and the
    // end of the effect share this loop.
    for (uint32_t g = 0; g < FX_C_Generators; g++)
    {
        if (!Obj(v, "mo_Generators", g))
            continue;
        OBJ_tdst_GameObject* generator = GeneratorOf(v, g);
        if (!generator)
        {
            EmptyRoutine("%s", BadSetup);
            continue;
        }
        SwitchGenerator(generator, I(v, table, g) != 0);
    }
}

// Start and end use the same sources and sound groups; only the table of sounds differs. Slots
// without a source stay silent.
void PlaySounds(char* v, std::string_view sounds)
{
    for (uint32_t j = 0; j < FX_C_SoundSlots; j++)
        if (OBJ_tdst_GameObject* source = Obj(v, "mo_SoundSources", j))
            IO_i_Play(source, I(v, "mi_FXSoundGroup", j), I(v, sounds, j));
}

// The element is finished by its own means (an element of no known kind
// always is).
bool ElementDone(OBJ_tdst_GameObject* element, int32_t kind)
{
    // Only animations and tracks have a playing state to ask about. A message element therefore
    // counts as done here and does not hold up IO_FXSetup_Wait.
    if (kind == FX_C_KindAnimated)
        return AI_ANIIsMainPlayerDone(element) != 0;
    if (kind == FX_C_KindTracks)
        return AI_EVEAreTracksStopped(element) != 0;
    return true;
}

// Whether the set-up's track 2 waits for its elements (the record's
// attachment has used up the target).
bool Waiting(OBJ_tdst_GameObject* setup)
{
    // The track test names no object and works on the current one, so the guard has to take the
    // set-up first. A guard that fails counts as not waiting.
    SCR_tdst_ProcGuard guard(setup);
    return guard && AI_AITrackIs(2, WaitFunction());
}

void Words(OBJ_tdst_GameObject* self, char* v, IO_tdst_OwnerWords* out)
{
    // Only the saved word is raised to 1; mi_FXDone itself stays 0, so the running effect goes on
    // and ends in the normal way. After a reload the word makes IO_FXSetup_Prepare show the end
    // look.
    out->i_Integer = I(v, "mi_FXDone");
    // A set-up saved while it runs may be kept as finished.
    if (!out->i_Integer && I(v, "mi_SaveRunningAsDone") == 1 && Waiting(self))
        out->i_Integer = 1;
}

bool Apply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& words)
{
    // Restores the flag and nothing else. The matching look is applied later by
    // IO_FXSetup_Prepare, which reads this flag.
    I(v, "mi_FXDone") = words.i_Integer;
    return true;
}

const IO_tdst_OwnerModel FX_Owner{FV("mk_owner").ul_Offset, nullptr, Words, Apply};
} // namespace

// Sends one message from the set-up to the target. Type 0 marks an empty table entry, so nothing
// is sent for it, whatever its id or delay.
void fn_SendFXMessage(OBJ_tdst_GameObject* setup, OBJ_tdst_GameObject* target, int32_t type, int32_t id, float delay)
{
    SCR_tdst_ProcGuard guard(setup);
    if (!guard || type == 0 || !target)
        return;
    AI_tdst_Message m{};
    // Read after the guard is in place, so the receiver sees the set-up as sender, not the object
    // whose code made the call.
    m.pst_Sender = AI_gpst_CurrentGameObject;
    m.i_Type = type;
    m.i_Id = id;
    if (delay == 0.0f)
        AI_MSGSend(target, &m);
    else
        AI_MSGSendDelayed(target, &m, delay);
}

// Puts elements, collision and generators in the look they have before the effect. A nonzero
// keepGenerators skips the cloning, but the generators are still switched.
void fn_ResetFX(OBJ_tdst_GameObject* setup, int32_t keepGenerators)
{
    SCR_tdst_ProcGuard guard(setup);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return;
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i);
        if (!element)
            continue;
        const int32_t kind = I(v, "mi_ElementKind", i);
        // With a restart, an animated element returns to action 0 and tracks play from the reset
        // on. Without one, tracks are stopped and an animated element keeps its present action.
        if (I(v, "mi_RestartAtReset", i) == 1)
        {
            if (kind == FX_C_KindAnimated)
                AI_ACTSetAction(element, 0);
            else if (kind == FX_C_KindTracks)
                AI_EVEPlayAllTracks(element);
        }
        else if (kind == FX_C_KindTracks)
            AI_EVEStopAllTracks(element);
        AI_OBJSetHidden(element, I(v, "mi_HiddenAtReset", i));
    }
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        // On comes before off, so an object named in the same slot of both tables ends with its
        // collision off. fn_EndFX uses the opposite order.
        Cobs(Obj(v, "mo_CobsOnAtReset", i), true);
        Cobs(Obj(v, "mo_CobsOffAtReset", i), false);
    }
    for (uint32_t g = 0; g < FX_C_Generators; g++)
    {
        if (!Obj(v, "mo_Generators", g))
            continue;
        // A missing bone is passed over without a report here; SwitchGenerators logs it when the
        // effect starts or ends.
        OBJ_tdst_GameObject* generator = GeneratorOf(v, g);
        if (!generator)
            continue;
        // A generator that runs during the effect gets its own copy, so that
        // switching it leaves the shared one alone.
        if (I(v, "mi_GenOnWhileRunning", g) == 1 && !keepGenerators)
            AI_OBJGeneratorClone(generator);
        // Must follow the cloning, or the switch would act on the shared generator.
        SwitchGenerator(generator, I(v, "mi_GenOnAtReset", g) != 0);
    }
}

// Plays the start of the effect only. The running flag and the wait on track 2 belong to
// fn_StartFX, which calls this.
void fn_ActivateFX(OBJ_tdst_GameObject* setup)
{
    SCR_tdst_ProcGuard guard(setup);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return;
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i);
        if (!element)
            continue;
        const int32_t kind = I(v, "mi_ElementKind", i);
        if (I(v, "mi_ElementEnabled", i))
        {
            if (kind == FX_C_KindAnimated)
            {
                if (!AI_ACTHasActionKit(element))
                {
                    EmptyRoutine("IO_FXSetup : element %u", i);
                    EmptyRoutine("AI Error: Bad Setup - Object has no ActionKit to play an action");
                }
                // Action numbers follow the stages of the effect: 0 at reset, 1 at the start and 2
                // at the end. The check above only logs, and the action is set in any case.
                AI_ACTSetAction(element, 1);
            }
            else if (kind == FX_C_KindTracks)
            {
                if (!(element->ul_IdentityFlags & IdentityEvents))
                {
                    EmptyRoutine("IO_FXSetup : element %u", i);
                    EmptyRoutine("AI Error: Bad Setup - Object has no Event associated");
                }
                AI_EVEPlayAllTracks(element);
            }
            // From here IO_FXSetup_Wait watches the element until it is done, or until a message
            // marks it as finished.
            I(v, "mi_ElementState", i) = FX_C_Started;
        }
        else if (kind == FX_C_KindMessage)
        {
            if (!(element->ul_IdentityFlags & IdentityScript))
            {
                EmptyRoutine("IO_FXSetup : element %u", i);
                EmptyRoutine("AI Error: Bad Setup - Object has no AI assocaited");
            }
            fn_SendFXMessage(guard.pst_Object, element, Message(v, "mi_StartMessage", 0, i),
                             Message(v, "mi_StartMessage", 1, i), F(v, "mf_StartDelays", i));
            // Finished as soon as the message is handed over, even a delayed one, so the wait does
            // not cover the delay.
            I(v, "mi_ElementState", i) = FX_C_Finished;
        }
    }
    PlaySounds(v, "mk_StartSounds");
    if (OBJ_tdst_GameObject* source = Obj(v, "mo_CopySource"))
    {
        // Without its waypoint the copy would have no place: none is made.
        if (OBJ_tdst_GameObject* waypoint = Obj(v, "mo_CopyWaypoint"))
        {
            // The copy is made at the waypoint's position and then attached to it, so it belongs
            // to the waypoint until fn_EndFX detaches it.
            MATH_tdst_Vector at;
            AI_OBJGetPos(waypoint, &at);
            OBJ_tdst_GameObject* copy = AI_OBJCreateCopy(source, &at, nullptr);
            // Kept so that fn_EndFX can find and destroy the copy. A failed creation stores null,
            // and the end then has nothing to remove.
            IO_O(v, FV("mo_SpawnedCopy")) = copy;
            if (copy)
                AI_OBJSetFather(copy, waypoint);
        }
        else
            EmptyRoutine("IO_FXSetup : The FX has not reference WP to be applied to");
    }
    SwitchGenerators(v, "mi_GenOnWhileRunning");
}

// Starts the effect at most once: a call while it runs or after it has finished does nothing.
void fn_StartFX(OBJ_tdst_GameObject* setup)
{
    SCR_tdst_ProcGuard guard(setup);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v || I(v, "mi_FXRunning") || I(v, "mi_FXDone"))
        return;
    // Set before the activation, so a further start request that arrives while the elements are
    // being started is refused.
    I(v, "mi_FXRunning") = 1;
    fn_ActivateFX(guard.pst_Object);
    // The wait is installed last, when the element states already say which ones were started.
    AI_AITrackSet(2, WaitFunction());
}

// Applies the end look and, unless quiet, tells the outside world. Quiet is for a set-up restored
// as finished: its elements, collision, copy and generators are settled, but no message, sound,
// start of the target or end notice goes out again. Callers must pass on any code other than
// AI_C_Code_CompiledEnd.
int32_t fn_EndFX(OBJ_tdst_GameObject* setup, int32_t quiet)
{
    SCR_tdst_ProcGuard guard(setup);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        if (OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i))
        {
            const int32_t kind = I(v, "mi_ElementKind", i);
            // The end action is played in the quiet case too, since it is part of the final look;
            // end messages are not.
            if (kind == FX_C_KindAnimated && I(v, "mi_EndAction", i))
                AI_ACTSetAction(element, 2);
            else if (kind == FX_C_KindMessage && !quiet)
                fn_SendFXMessage(self, element, Message(v, "mi_EndMessage", 0, i), Message(v, "mi_EndMessage", 1, i),
                                 F(v, "mf_EndDelays", i));
        }
        // Off comes before on, so an object in the same slot of both tables ends with its
        // collision on.
        Cobs(Obj(v, "mo_CobsOffAtEnd", i), false);
        Cobs(Obj(v, "mo_CobsOnAtEnd", i), true);
        if (OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i))
            AI_OBJSetHidden(element, I(v, "mi_HiddenAtEnd", i));
    }
    if (!quiet)
        PlaySounds(v, "mk_EndSounds");
    if (OBJ_tdst_GameObject* copy = IO_O(v, FV("mo_SpawnedCopy")).Get())
    {
        // Undoes the attachment made in fn_ActivateFX, so the waypoint no longer has the copy as a
        // child when it is destroyed.
        AI_OBJDetachFromFather(copy);
        const int32_t code = AI_OBJDestroy(copy);
        // Any other code has to reach the engine at once, so the steps below are not carried out
        // in this call.
        if (code != AI_C_Code_CompiledEnd)
            return code;
        // Cleared after the destruction, so a later end does not try to destroy the same copy
        // again.
        IO_O(v, FV("mo_SpawnedCopy")) = nullptr;
    }
    if (!quiet)
        if (OBJ_tdst_GameObject* target = Obj(v, "mo_EndTarget"))
            AI_MSGSendTypeId(target, MsgStart, 0);
    // Done before the quiet return, because the generators belong to the end look.
    SwitchGenerators(v, "mi_GenOnAtEnd");
    if (quiet)
        return AI_C_Code_CompiledEnd;
    const bool asSender = I(v, "mi_EndAsSender") != 0;
    for (uint32_t k = 0; k < 2; k++)
        if (OBJ_tdst_GameObject* notify = Obj(v, "mo_EndNotify", k))
            IO_SendEnd(notify, self, asSender);
    return AI_C_Code_CompiledEnd;
}

// Ends the effect without waiting for its elements. Once mi_FXDone is set there is nothing left to
// skip.
int32_t fn_SkipFX(OBJ_tdst_GameObject* setup)
{
    SCR_tdst_ProcGuard guard(setup);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v || I(v, "mi_FXDone"))
        return AI_C_Code_CompiledEnd;
    // With this state IO_FXSetup_Wait passes an element even while its animation or tracks are
    // still playing.
    for (uint32_t i = 0; i < FX_C_Elements; i++)
        if (Obj(v, "mo_Elements", i))
            I(v, "mi_ElementState", i) = FX_C_Finished;
    return fn_EndFX(guard.pst_Object, 0);
}

// Loads the saved state and clears what belongs to one run. It has to come before
// IO_FXSetup_Prepare, which chooses the look from mi_FXDone.
int32_t IO_FXSetup_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    EmptyRoutine(I(v, "mk_owner") == IO_C_NoOwnerKey ? "IO_FXSetup_Init : owner key not set"
                                                      : "IO_FXSetup_Init : owner key set");
    if (!AI_OBJTestExtFlagsA(self, ExtFlagData))
        EmptyRoutine("IO_FXSetup_Init : extended flag 0x1000 expected");
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i);
        if (!element)
            continue;
        const int32_t kind = I(v, "mi_ElementKind", i);
        if (kind == FX_C_KindAnimated && !AI_OBJTestExtFlagsA(element, ExtFlagAnims))
            EmptyRoutine("IO_FXSetup_Init : element %u needs the extended flag 0x0400", i);
        else if (kind == FX_C_KindTracks && !AI_OBJTestExtFlagsA(element, ExtFlagEvents))
            EmptyRoutine("IO_FXSetup_Init : element %u needs the extended flag 0x8000", i);
    }
    fn_LoadOwnerState(self, FX_Owner);
    // One source can give its visual reference to all the elements. Without a source, or if it has
    // no reference, they keep their own.
    if (OBJ_tdst_GameObject* source = Obj(v, "mo_VisualSource"))
        if (OBJ_tdst_GameObject* reference = AI_OBJGetVisualRefObject(source))
            for (uint32_t i = 0; i < FX_C_Elements; i++)
                if (OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i))
                    AI_OBJSetVisualRefObject(element, reference);
    // States are not part of the owner record, so each element begins idle, even when the effect
    // was saved as finished.
    for (uint32_t i = 0; i < FX_C_Elements; i++)
        I(v, "mi_ElementState", i) = FX_C_Idle;
    // Cleared so that a quiet end in IO_FXSetup_Prepare does not take an old value for a copy to
    // destroy.
    IO_O(v, FV("mo_SpawnedCopy")) = nullptr;
    return AI_C_Code_CompiledEnd;
}

// Chooses the first look: the quiet end for a finished effect, otherwise the reset look. An
// automatic start follows the reset, because the reset would undo what the start had set.
int32_t IO_FXSetup_Prepare()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (I(v, "mi_FXDone"))
    {
        const int32_t code = fn_EndFX(self, 1);
        if (code != AI_C_Code_CompiledEnd)
            return code;
    }
    else
    {
        fn_ResetFX(self, 0);
        if (I(v, "mi_AutoStart"))
            fn_StartFX(self);
    }
    // Message handling begins only once the look is in place. If the quiet end returned early,
    // this line is not reached in that call.
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_FXSetup_Messages));
    return AI_C_Code_CompiledEnd;
}

// Runs on track 2 after a start. Each call goes through the elements from the first and returns at
// one that is still busy, so later elements are examined only when the earlier ones are done. With
// no elements at all, the first call ends the effect.
int32_t IO_FXSetup_Wait()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < FX_C_Elements; i++)
    {
        OBJ_tdst_GameObject* element = Obj(v, "mo_Elements", i);
        if (!element)
            continue;
        int32_t& state = I(v, "mi_ElementState", i);
        // A started animation that still plays stops the scan here. Had a done message set its
        // state to finished, the scan would go on to the next element.
        if (!I(v, "mi_ElementEnabled", i) || ElementDone(element, I(v, "mi_ElementKind", i)))
            state = FX_C_Finished;
        else if (state != FX_C_Finished)
            return AI_C_Code_CompiledEnd;
    }
    // Set before fn_EndFX sends anything, so a start message that comes back in answer finds the
    // effect finished and is refused.
    I(v, "mi_FXDone") = 1;
    const int32_t code = fn_EndFX(self, 0);
    if (code != AI_C_Code_CompiledEnd)
        return code;
    // Reached only when the end went through; until then the wait stays on its track.
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_FXSetup_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // May be null. A done message then matches no element, and the message that turns
        // collision off falls back on the set-up itself.
        OBJ_tdst_GameObject* sender = m.pst_Sender.Get();
        if (m.i_Type == MsgStart || (m.i_Type == 2 && m.i_Id == IdStart))
            fn_StartFX(self);
        else if (m.i_Type == MsgSkip)
        {
            const int32_t code = fn_SkipFX(self);
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
        else if (m.i_Type == MsgDone && !I(v, "mi_FXDone"))
        {
            for (uint32_t i = 0; i < FX_C_Elements; i++)
            {
                // The test for a sender comes first: a null sender would otherwise equal the first
                // empty slot and mark it as finished.
                if (!sender || Obj(v, "mo_Elements", i) != sender)
                    continue;
                // Only logged; the element is marked as finished whatever its kind, which can cut
                // short the wait for an animation or for tracks.
                if (I(v, "mi_ElementKind", i) != FX_C_KindMessage)
                    EmptyRoutine("IO_FXSetup_Messages : 104 from element %u, which is not a message element", i);
                I(v, "mi_ElementState", i) = FX_C_Finished;
                // Only the first slot holding the sender is marked, even if the same object fills
                // several.
                break;
            }
        }
        else if (m.i_Type == 2 && m.i_Id == IdCobsOff)
            Cobs(sender ? sender : self, false);
        else if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self, FX_Owner);
    }
    return AI_C_Code_CompiledEnd;
}

// Writes the same record as the save message, so a running effect may be kept as finished here
// too.
int32_t IO_FXSetup_Save()
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, FX_Owner);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_FXSetup_Rewind()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    // Only an unfinished effect goes back to the reset look; a finished one keeps its end look
    // through the rewind.
    if (v && AI_VCRIsInState5() && !I(v, "mi_FXDone"))
        fn_ResetFX(self, 0);
    return AI_C_Code_CompiledEnd;
}
