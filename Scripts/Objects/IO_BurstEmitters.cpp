// Level effects of particle generators that shake the camera: the
// staggered burst fires its generators once, each after its own delay; the
// eruption emitter alternates eruptions and pauses of random length. Both
// keep under their owner key whether they were running, and start again
// after a reload.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "AItime.h"
#include "CameraProcs.h"
#include "EmitterVars.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "OwnerKeyState.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <string_view>

namespace
{
// The model's size is computed from its variable table, so adding a row to the table needs no
// second edit here. Every entry point below tests the pointer from Vars before it touches a
// variable.
constexpr IO_tdst_Model<sizeof Burst_Vars / sizeof Burst_Vars[0]> BurstModel{Burst_Vars};
constexpr IO_tdst_Model<sizeof Eruption_Vars / sizeof Eruption_Vars[0]> EruptionModel{Eruption_Vars};
// Looked up again for each shake instead of being kept, so a camera that cannot be found costs
// only that one shake.
constexpr uint32_t CameraKey = 0xcc000403;
constexpr int32_t MsgOn = 110, MsgOff = 111, MsgSave = 7, SaveId = 1, IdOn = 206, IdOff = 207;
// GeneratorOff is a bit that is set to switch a generator off and cleared to switch it on.
constexpr int32_t GeneratorOff = 0x40000, GeneratorFlag64 = 64, GeneratorFlag8 = 8;
constexpr int32_t SoundGroupEffects = 2, KeepCode = 1000, CycleTrack = 4;
constexpr uint32_t SoundSlots = 3;

enum class Kind
{
    On,
    Off,
    Save,
    Other
};

// Starting and stopping each have two forms: a message type of their own, or type 2 with a
// particular id. Type 110 counts whatever its id, while type 7 saves only with id 1; type 7 with
// id 5 gives Other, which both handlers pop and drop.
Kind KindOf(const AI_tdst_Message& m)
{
    if (m.i_Type == MsgOn || (m.i_Type == 2 && m.i_Id == IdOn))
        return Kind::On;
    if (m.i_Type == MsgOff || (m.i_Type == 2 && m.i_Id == IdOff))
        return Kind::Off;
    if (m.i_Type == MsgSave && m.i_Id == SaveId)
        return Kind::Save;
    return Kind::Other;
}

const SCR_tdst_Var& BV(std::string_view name)
{
    return SCR_Var(Burst_Vars, name);
}

const SCR_tdst_Var& EV(std::string_view name)
{
    return SCR_Var(Eruption_Vars, name);
}

void GeneratorOn(OBJ_tdst_GameObject* g)
{
    // The second argument holds the bits to set and the third the bits to clear. A null generator
    // is accepted, so callers can pass an empty slot.
    if (g)
        AI_OBJGeneratorSetFlags(g, GeneratorFlag64, GeneratorOff);
}

// Off, with flag 64 of the first word cleared and flag 8 of the second set,
// and its trigger count back to 0: how both models take their generators
// at initialisation.
void GeneratorRest(OBJ_tdst_GameObject* g)
{
    AI_OBJGeneratorSetFlags(g, GeneratorOff, GeneratorFlag64);
    AI_OBJGeneratorSetFlags2(g, GeneratorFlag8, 0);
    AI_OBJGeneratorTrigger(g, 0);
}

void CameraShake(float duration, float roll, float position, float fadeIn, float fadeOut)
{
    if (OBJ_tdst_GameObject* camera = SCR_pst_ObjectOfKey(CameraKey))
        fn_StartCameraShake(camera, duration, roll, position, 1, fadeIn, fadeOut);
}

// Whether the model's cycle runs on track 4 of the object.
bool CycleRuns(OBJ_tdst_GameObject* self, uint32_t cycleKey)
{
    // The track test takes no object, so the guard must be in place before it. When the guard
    // fails the cycle counts as not running, and a save then stores 0.
    SCR_tdst_ProcGuard guard(self);
    return guard && AI_AITrackIs(CycleTrack, AI_pst_FunctionOfKey(cycleKey));
}

void SaveRunning(OBJ_tdst_GameObject* self, int32_t key, uint32_t cycleKey)
{
    // Without an owner key, or when the attach fails, nothing is written. The attach has to come
    // before the write, which carries no key of its own.
    if (key == IO_C_NoOwnerKey || !IO_b_OwnerAttachForSave(self, key))
        return;
    // The 0 is stored as well as the 1, so a cycle that has ended replaces an earlier saved 1 and
    // does not start again on loading.
    AI_FACTSetInteger(self, CycleRuns(self, cycleKey) ? 1 : 0);
}

void fn_SaveBurstRunning(OBJ_tdst_GameObject* self, char* v)
{
    SaveRunning(self, IO_I(v, SCR_Var(Burst_Vars, "mk_owner")), Objects_C_Key_StaggeredBurst_Run);
}

void fn_SaveEruptionRunning(OBJ_tdst_GameObject* self, char* v)
{
    SaveRunning(self, IO_I(v, SCR_Var(Eruption_Vars, "mk_owner")), Objects_C_Key_EruptionEmitter_Run);
}

// The restart is only a message that the object sends to itself: the model's message handler does
// the real start, under the same conditions as for any other on message. The integer is read only
// after the test that it is present, and only its lowest bit counts.
void fn_RestartIfSavedRunning(OBJ_tdst_GameObject* self, int32_t key)
{
    if (key != IO_C_NoOwnerKey && IO_b_OwnerAttachForLoad(self, key) && AI_FACTTestFlags(self, IO_C_FactInteger) &&
        (AI_FACTGetInteger(self) & 1))
        AI_MSGSendTypeId(self, MsgOn, 0);
}

// Staggered burst.

OBJ_tdst_GameObject* BurstGenerator(char* v, uint32_t i)
{
    return AI_ActorCodeToObject(IO_O(v, BV("mo_Generators"), i).Get());
}

// Holds the stored count to the slot array: -3 gives 0, and a count above Emitter_C_Generators
// gives Emitter_C_Generators. The count is a number of filled slots but serves as a slot bound, so
// generators belong in the first slots without gaps.
uint32_t BurstCount(char* v)
{
    const int32_t n = IO_I(v, BV("mi_GeneratorCount"));
    return n < 0 ? 0u : (n > int32_t(Emitter_C_Generators) ? Emitter_C_Generators : uint32_t(n));
}

// Switches one generator on, then spends the two pending marks set by the on message. The first
// generator fired thus brings the camera shake and the vibration for the whole burst, and the
// later ones only switch on.
void fn_FireBurstGenerator(OBJ_tdst_GameObject*, char* v, OBJ_tdst_GameObject* generator)
{
    GeneratorOn(generator);
    const float duration = IO_F(v, BV("mf_ShakeDuration"));
    if (IO_I(v, BV("mi_ShakePending")))
    {
        CameraShake(duration, IO_F(v, BV("mf_ShakeRoll")), IO_F(v, BV("mf_ShakePosition")),
                    IO_F(v, BV("mf_ShakeFadeIn")), IO_F(v, BV("mf_ShakeFadeOut")));
        IO_I(v, BV("mi_ShakePending")) = 0;
    }
    const int32_t intensity = IO_I(v, BV("mi_PulseIntensity"));
    // After initialisation the intensity is either 0, which asks for no vibration, or a value from
    // 101 to 255. The request lasts as long as the camera shake.
    if (IO_I(v, BV("mi_PulsePending")) && intensity > 0)
    {
        if (OBJ_tdst_GameObject* pulses = SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey))
            fn_AddVibrationRequest(pulses, 1, duration, float(intensity), float(intensity));
        IO_I(v, BV("mi_PulsePending")) = 0;
    }
}

// Used by both models. It sets the off bit in the first flag word and flag 64 in the second, and
// ignores an empty slot.
void fn_StopBurstGenerator(OBJ_tdst_GameObject* generator)
{
    if (!generator)
        return;
    AI_OBJGeneratorSetFlags(generator, GeneratorOff, 0);
    AI_OBJGeneratorSetFlags2(generator, GeneratorFlag64, 0);
}

// Eruption emitter.

int32_t& EI(char* v, std::string_view name)
{
    // Returns a reference into the object's variables, so the call can stand on the left of an
    // assignment.
    return IO_I(v, EV(name));
}

float& EF(char* v, std::string_view name)
{
    return IO_F(v, EV(name));
}

OBJ_tdst_GameObject* EruptionGenerator(char* v, uint32_t i)
{
    return AI_ActorCodeToObject(IO_O(v, EV("mo_Generators"), i).Get());
}

// Raises the low end to 0 first, then the high end to the repaired low end; the second step relies
// on the first. A range of -2 to -1 becomes 0 to 0, and 5 to 3 becomes 5 to 5. The stored
// variables themselves are changed.
void RepairRange(float& low, float& high)
{
    low = low < 0.0f ? 0.0f : low;
    high = high < low ? low : high;
}

// Leaves the generator count at 0, so fn_CountEruptionParts has to follow before generators can be
// switched again. Setting mi_EruptNow makes the next cycle open with an eruption instead of a
// pause.
void fn_ResetEruption(char* v)
{
    EI(v, "mi_GeneratorCount") = 0;
    EF(v, "mf_RampValue") = 0.0f;
    EI(v, "mi_Started") = 0;
    EI(v, "mi_Erupting") = 0;
    EI(v, "mi_EruptNow") = 1;
}

void fn_RepairEruptionRanges(char* v)
{
    RepairRange(EF(v, "mf_FirstDelayMin"), EF(v, "mf_FirstDelayMax"));
    RepairRange(EF(v, "mf_PauseMin"), EF(v, "mf_PauseMax"));
    RepairRange(EF(v, "mf_EruptionMin"), EF(v, "mf_EruptionMax"));
    RepairRange(EF(v, "mf_TotalMin"), EF(v, "mf_TotalMax"));
    EI(v, "mi_SecondIntensity") = EI(v, "mi_SecondIntensity") < 0 ? 0 : EI(v, "mi_SecondIntensity");
    EI(v, "mi_RampMax") = EI(v, "mi_RampMax") < 0 ? 0 : EI(v, "mi_RampMax");
    // The strength multiplies the shake, so a minimum of 0 or less becomes 1, and the maximum is
    // then raised to it if needed: 0 and 0.5 end as 1 and 1.
    if (EF(v, "mf_StrengthMin") <= 0.0f)
        EF(v, "mf_StrengthMin") = 1.0f;
    if (EF(v, "mf_StrengthMax") < EF(v, "mf_StrengthMin"))
        EF(v, "mf_StrengthMax") = EF(v, "mf_StrengthMin");
}

// Counts the filled slots and draws the random times for the next activity. The ranges must
// already be repaired. Stopping calls this again, so each new start gets a fresh total time and
// first delay.
void fn_CountEruptionParts(OBJ_tdst_GameObject* self, char* v)
{
    int32_t generators = 0;
    for (uint32_t i = 0; i < Emitter_C_Generators; i++)
        generators += EruptionGenerator(v, i) != nullptr;
    int32_t sounds = 0;
    for (uint32_t j = 0; j < SoundSlots; j++)
        sounds += IO_I(v, EV("mi_StartSounds"), j) != 0;
    // With no generator in the data the object itself goes into slot 0 and acts as the generator.
    // A later call finds it there and counts it like any other.
    if (!generators)
    {
        IO_O(v, EV("mo_Generators"), 0) = self;
        generators = 1;
    }
    EI(v, "mi_GeneratorCount") = generators;
    EI(v, "mi_StartSoundCount") = sounds;
    EF(v, "mf_TotalTime") = AI_MATHRandomFloat(EF(v, "mf_TotalMin"), EF(v, "mf_TotalMax"));
    // A first delay of -1 means none, since the cycle waits only while the value is above 0.
    EF(v, "mf_FirstDelay") = EI(v, "mi_UseFirstDelay")
                                 ? AI_MATHRandomFloat(EF(v, "mf_FirstDelayMin"), EF(v, "mf_FirstDelayMax"))
                                 : -1.0f;
}

uint32_t EruptionCount(char* v)
{
    const int32_t n = EI(v, "mi_GeneratorCount");
    return n < 0 ? 0u : (n > int32_t(Emitter_C_Generators) ? Emitter_C_Generators : uint32_t(n));
}

void fn_GeneratorsOn(char* v)
{
    for (uint32_t i = 0; i < EruptionCount(v); i++)
    {
        OBJ_tdst_GameObject* g = EruptionGenerator(v, i);
        if (!g)
            EmptyRoutine("EruptionEmitter_Run : generator %u missing", i);
        GeneratorOn(g);
    }
}

void fn_GeneratorsOff(char* v)
{
    for (uint32_t i = 0; i < EruptionCount(v); i++)
        fn_StopBurstGenerator(EruptionGenerator(v, i));
}

void PlaySounds(OBJ_tdst_GameObject* self, char* v, std::string_view sounds)
{
    // The number of start sounds bounds both lists: with two start sounds, at most the first two
    // stop sounds are played.
    const int32_t n = EI(v, "mi_StartSoundCount");
    for (uint32_t j = 0; j < SoundSlots && int32_t(j) < n; j++)
        IO_i_Play(self, SoundGroupEffects, IO_I(v, EV(sounds), j));
}

void fn_PlayStartSounds(OBJ_tdst_GameObject* self, char* v)
{
    PlaySounds(self, v, "mi_StartSounds");
}

void fn_PlayStopSounds(OBJ_tdst_GameObject* self, char* v)
{
    PlaySounds(self, v, "mi_StopSounds");
}

void fn_StartEruptionShake(char* v, float strength)
{
    CameraShake(EF(v, "mf_EruptionLength"), strength * EF(v, "mf_ShakeRoll"), strength * EF(v, "mf_ShakePosition"),
                EF(v, "mf_RampIn"), EF(v, "mf_RampOut"));
}

// A shake of no duration fades the running one out.
void fn_StopEruptionShake(char* v)
{
    CameraShake(0.0f, EF(v, "mf_ShakeRoll"), EF(v, "mf_ShakePosition"), 0.0f, EF(v, "mf_RampOut"));
}

void fn_StartIntensityRamp(char* v)
{
    if (EI(v, "mi_RampMax") > 0 && EF(v, "mf_RampIn") != 0.0f)
    {
        EI(v, "mi_RampActive") = 1;
        EI(v, "mi_RampTarget") = EI(v, "mi_RampMax");
        // Number of frames in the ramp-in time, from which the step per frame follows: a ramp-in
        // of 2 with a frame time of 0.02 gives 100 frames, and a maximum of 200 then gives a step
        // of 2. A frame time of 0 makes the quotient infinite, which the test below turns into a
        // step of 0.
        const float frames = EF(v, "mf_RampIn") / AI_TIMEGetObjectFrameTime();
        EI(v, "mi_RampStep") = std::isfinite(frames) && frames != 0.0f
                                   ? static_cast<int32_t>(std::lround(float(EI(v, "mi_RampTarget")) / frames))
                                   : 0;
        return;
    }
    EmptyRoutine("EruptionEmitter : no intensity ramp (ramp-in time %g)", double(EF(v, "mf_RampIn")));
}

void fn_StopIntensityRamp(char* v)
{
    EmptyRoutine("EruptionEmitter : intensity ramp ends at %g", double(EF(v, "mf_RampValue")));
    if (EI(v, "mi_SecondIntensity"))
        EmptyRoutine("EruptionEmitter : second intensity %d", EI(v, "mi_SecondIntensity"));
}

// Both clocks start at the same moment. mf_ActivityStart stays fixed as the base of the first
// delay and the total time, while mf_PhaseStart moves with every eruption and pause.
void fn_StartEruptions(OBJ_tdst_GameObject*, char* v)
{
    EF(v, "mf_ActivityStart") = EF(v, "mf_PhaseStart") = AI_TIMEGetTime();
    AI_AITrackSet(CycleTrack, AI_pst_FunctionOfKey(Objects_C_Key_EruptionEmitter_Run));
}

// Switching the generators off must come before the reset, which sets their count to 0 and would
// leave that loop nothing to do. The recount then prepares the next start. The track is not
// stopped here; both callers do that right after.
void fn_StopEruptions(OBJ_tdst_GameObject* self, char* v)
{
    fn_GeneratorsOff(v);
    fn_PlayStopSounds(self, v);
    fn_ResetEruption(v);
    fn_CountEruptionParts(self, v);
    fn_StopIntensityRamp(v);
    fn_StopEruptionShake(v);
}

// The ramp value over the eruption: up over the ramp-in time, held, down
// over the ramp-out time; reported only.
void TraceRamp(char* v, float t)
{
    const float top = float(EI(v, "mi_RampMax"));
    const float in = EF(v, "mf_RampIn"), out = EF(v, "mf_RampOut"), length = EF(v, "mf_EruptionLength");
    float value = top;
    if (in > 0.0f && t < in)
        value = top * t / in;
    else if (out > 0.0f && t > length - out)
        value = top * (length - t) / out;
    EF(v, "mf_RampValue") = value < 0.0f ? 0.0f : value;
    EmptyRoutine("EruptionEmitter : intensity %ld", std::lround(EF(v, "mf_RampValue")));
}
} // namespace

int32_t StaggeredBurst_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = BurstModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    // Assumed until the loop below finds a generator. If it stays 1, the run function uses the
    // object itself as the generator.
    IO_I(v, BV("mi_NoGenerator")) = 1;
    IO_F(v, BV("mf_FireStart")) = 0.0f;
    IO_I(v, BV("mi_GeneratorCount")) = IO_I(v, BV("mi_ToFire")) = IO_I(v, BV("mi_Started")) = 0;
    int32_t& intensity = IO_I(v, BV("mi_PulseIntensity"));
    // Held to 0 to 155, then moved up by 100 unless it is 0: 30 becomes 130, 400 becomes 155 and
    // then 255, and -5 becomes 0 and stays there.
    intensity = intensity < 0 ? 0 : (intensity > 155 ? 155 : intensity);
    if (intensity > 0)
        intensity += 100;
    for (uint32_t i = 0; i < Emitter_C_Generators; i++)
        if (OBJ_tdst_GameObject* g = BurstGenerator(v, i))
        {
            GeneratorRest(g);
            IO_I(v, BV("mi_GeneratorCount"))++;
            IO_I(v, BV("mi_NoGenerator")) = 0;
        }
    if (IO_I(v, BV("mk_owner")) == IO_C_NoOwnerKey)
        EmptyRoutine("StaggeredBurst_Init : owner key not set");
    // Comes last, when the message box exists and the generators are counted, because the message
    // it may send relies on both.
    fn_RestartIfSavedRunning(self, IO_I(v, BV("mk_owner")));
    return AI_C_Code_CompiledEnd;
}

int32_t StaggeredBurst_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = BurstModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const Kind k = KindOf(*AI_MSGPop(self));
        if (k == Kind::On)
        {
            // Neither the off message nor the end of the run clears mi_Started. A burst without
            // mi_Restartable therefore accepts one on message after each initialisation.
            if (IO_I(v, BV("mi_Started")) && !IO_I(v, BV("mi_Restartable")))
                continue;
            for (uint32_t i = 0; i < BurstCount(v); i++)
                IO_I(v, BV("mi_Fired"), i) = 0;
            IO_I(v, BV("mi_Started")) = 1;
            // Counted down once for each slot fired; the run function ends the cycle when it
            // reaches 0.
            IO_I(v, BV("mi_ToFire")) = IO_I(v, BV("mi_GeneratorCount"));
            IO_F(v, BV("mf_FireStart")) = AI_TIMEGetTime();
            AI_AITrackSet(CycleTrack, AI_pst_FunctionOfKey(Objects_C_Key_StaggeredBurst_Run));
            if (IO_F(v, BV("mf_ShakeDuration")) > 0.0f)
                IO_I(v, BV("mi_ShakePending")) = IO_I(v, BV("mi_PulsePending")) = 1;
        }
        else if (k == Kind::Off && IO_I(v, BV("mi_Started")))
        {
            for (uint32_t i = 0; i < BurstCount(v); i++)
                fn_StopBurstGenerator(BurstGenerator(v, i));
            AI_AITrackStop(CycleTrack);
        }
        else if (k == Kind::Save)
            fn_SaveBurstRunning(self, v);
    }
    return AI_C_Code_CompiledEnd;
}

// Runs on track 4 until every counted slot has fired. Delays all count from mf_FireStart, not from
// one another: with a start at 10 and delays 0, 0.5 and 0.5, the first fires at once and the other
// two together in the first run at or after 10.5.
int32_t StaggeredBurst_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = BurstModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (IO_I(v, BV("mi_NoGenerator")))
    {
        fn_FireBurstGenerator(self, v, self);
        AI_AITrackStop(CycleTrack);
        return AI_C_Code_CompiledEnd;
    }
    const float now = AI_TIMEGetTime();
    for (uint32_t i = 0; i < BurstCount(v); i++)
    {
        if (IO_I(v, BV("mi_Fired"), i) || now < IO_F(v, BV("mf_FireStart")) + IO_F(v, BV("mf_Delays"), i))
            continue;
        fn_FireBurstGenerator(self, v, BurstGenerator(v, i));
        // The slot is counted as fired even if its object has gone, so a missing generator cannot
        // keep the cycle running.
        IO_I(v, BV("mi_ToFire"))--;
        IO_I(v, BV("mi_Fired"), i) = 1;
    }
    if (IO_I(v, BV("mi_ToFire")) <= 0)
        AI_AITrackStop(CycleTrack);
    return AI_C_Code_CompiledEnd;
}

int32_t StaggeredBurst_SaveNow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (char* v = BurstModel.Vars(self))
        fn_SaveBurstRunning(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t StaggeredBurst_Replay()
{
    // The burst asks the question of the replay and leaves the answer.
    static_cast<void>(AI_VCRIsInState5());
    return AI_C_Code_CompiledEnd;
}

int32_t EruptionEmitter_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = EruptionModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    fn_ResetEruption(v);
    // The ranges are repaired before the next call draws random times from them. The generators
    // are put to rest only after that call, which may have placed this object in slot 0.
    fn_RepairEruptionRanges(v);
    fn_CountEruptionParts(self, v);
    for (uint32_t i = 0; i < Emitter_C_Generators; i++)
        if (OBJ_tdst_GameObject* g = EruptionGenerator(v, i))
            GeneratorRest(g);
    if (EI(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("EruptionEmitter_Init : owner key not set");
    // The box comes before the restart message, which would find none
    // otherwise.
    if (!EI(v, "mi_StartAtInit"))
        AI_MSGAddMessageBox(self);
    fn_RestartIfSavedRunning(self, EI(v, "mk_owner"));
    // This start is direct and does not depend on the saved state: the emitter runs whether or not
    // it was running when saved.
    if (EI(v, "mi_StartAtInit"))
        fn_StartEruptions(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t EruptionEmitter_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = EruptionModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const Kind k = KindOf(*AI_MSGPop(self));
        // An on message is ignored while the emitter is started, so it cannot reset the clocks. An
        // off message is carried out in either case and clears mi_Started through the reset.
        if (k == Kind::On && !EI(v, "mi_Started"))
        {
            EI(v, "mi_Started") = 1;
            fn_StartEruptions(self, v);
        }
        else if (k == Kind::Off)
        {
            fn_StopEruptions(self, v);
            AI_AITrackStop(CycleTrack);
        }
        else if (k == Kind::Save)
            fn_SaveEruptionRunning(self, v);
    }
    return AI_C_Code_CompiledEnd;
}

// One step of the cycle, with the checks in order of priority: total time, first delay, start of
// an eruption, eruption under way, pause. With an eruption of 3 begun at 100 and a pause of 5, the
// first run after 103 ends the eruption, and the pause counts from that run.
int32_t EruptionEmitter_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = EruptionModel.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float now = AI_TIMEGetTime();
    // Tested first, so the activity can end in the middle of an eruption or during the first
    // delay. The total includes that delay: a start at 100 with a total of 20 and a delay of 5
    // leaves about 15 for eruptions and pauses.
    if (EI(v, "mi_SelfStop") && now > EF(v, "mf_ActivityStart") + EF(v, "mf_TotalTime"))
    {
        fn_StopEruptions(self, v);
        AI_AITrackStop(CycleTrack);
        return AI_C_Code_CompiledEnd;
    }
    if (EF(v, "mf_FirstDelay") > 0.0f)
    {
        if (now < EF(v, "mf_ActivityStart") + EF(v, "mf_FirstDelay"))
            return AI_C_Code_CompiledEnd;
        // Marks the delay as used, so later runs go straight to the eruptions.
        EF(v, "mf_FirstDelay") = -1.0f;
    }
    if (EI(v, "mi_EruptNow"))
    {
        EF(v, "mf_PhaseStart") = now;
        // The pause that will follow this eruption is drawn here too. Both lengths are set before
        // the shake starts, since the shake reads the eruption length.
        EF(v, "mf_PauseLength") = AI_MATHRandomFloat(EF(v, "mf_PauseMin"), EF(v, "mf_PauseMax"));
        EF(v, "mf_EruptionLength") = AI_MATHRandomFloat(EF(v, "mf_EruptionMin"), EF(v, "mf_EruptionMax"));
        if (EI(v, "mi_SwitchGenerators"))
            fn_GeneratorsOn(v);
        if (EI(v, "mi_PlaySounds"))
            fn_PlayStartSounds(self, v);
        if (EI(v, "mi_ShakeCamera"))
            fn_StartEruptionShake(v, AI_MATHRandomFloat(EF(v, "mf_StrengthMin"), EF(v, "mf_StrengthMax")));
        if (EI(v, "mi_Ramp"))
            fn_StartIntensityRamp(v);
        EI(v, "mi_Erupting") = 1;
        EI(v, "mi_EruptNow") = 0;
        return AI_C_Code_CompiledEnd;
    }
    if (EI(v, "mi_Erupting"))
    {
        const float t = now - EF(v, "mf_PhaseStart");
        if (t <= EF(v, "mf_EruptionLength"))
        {
            if (EI(v, "mi_RampActive"))
                TraceRamp(v, t);
            return AI_C_Code_CompiledEnd;
        }
        EI(v, "mi_Erupting") = 0;
        if (EI(v, "mi_SwitchGenerators"))
            fn_GeneratorsOff(v);
        if (EI(v, "mi_PlaySounds"))
            fn_PlayStopSounds(self, v);
        if (EI(v, "mi_ShakeCamera"))
            fn_StopEruptionShake(v);
        if (EI(v, "mi_Ramp"))
            fn_StopIntensityRamp(v);
        EF(v, "mf_PhaseStart") = now;
        return AI_C_Code_CompiledEnd;
    }
    // Only sets the mark; the eruption itself begins on the next run, which also draws its new
    // lengths.
    if (now > EF(v, "mf_PhaseStart") + EF(v, "mf_PauseLength"))
        EI(v, "mi_EruptNow") = 1;
    return AI_C_Code_CompiledEnd;
}

int32_t EruptionEmitter_SaveNow()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (char* v = EruptionModel.Vars(self))
        fn_SaveEruptionRunning(self, v);
    return AI_C_Code_CompiledEnd;
}

int32_t EruptionEmitter_Replay()
{
    if (!AI_VCRIsInState5())
        return AI_C_Code_CompiledEnd;
    // Runs the ordinary cycle step while the replay is in state 5 and passes its result on, except
    // that 1000 is turned into the normal end code.
    const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(Objects_C_Key_EruptionEmitter_Run));
    return code == KeepCode ? static_cast<int32_t>(AI_C_Code_CompiledEnd) : code;
}
