// The rewind manager (VCR_Manager): the script side of the rewind recorder.
// It starts a rewind, drives the playback speed while it runs, plays the
// rewind sounds and screen effect, and keeps a block time during which the
// recorder holds no history.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "GameFlowKeys.h"
#include "GameFlowPrivate.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRbuiltins.h"
#include "SOUNDbinding.h"

namespace
{
// Runs a rewind from request to end on one manager object. VCR_Init sets track 0 to the effect
// messages and track 4 to the block timer; fn_StartRewind later sets track 2 to VCR_Playback,
// which stops itself when the rewind is over. The routines share the manager's variables: mf_Speed
// carries the eased speed from run to run, mi_Finished tells playback that its work is done, and
// mi_EffectId names the screen effect. The block time is separate from a rewind: two procedures
// write it and fn_TickRewindBlock counts it down.
constexpr float LongestRewind = 10.0f;
constexpr float StartSpeed = 0.01f;
constexpr float CutSpan = 15.0f;
constexpr int32_t RewindAction = 4;
constexpr int32_t ExtFlagRecorded = 0x4000;
constexpr int32_t SoundGroupVoices = 1;
constexpr int32_t SoundGroupEffects = 2;
constexpr uint32_t SoundStartA = 0xf0030003;
constexpr uint32_t SoundStartB = 0xf0030001;
constexpr uint32_t SoundEndA = 0xf0030004;
constexpr uint32_t SoundEndB = 0xf0030002;

// Ends the rewind screen effect: it fades out by itself.
void EndRewindEffect(OBJ_tdst_GameObject* self, char* v)
{
    // A reference, so that the -1 below lands in the manager's variable once the id has been used
    // to address the effect.
    int32_t& id = GF_INT(v, VcrVar, "mi_EffectId");
    AI_GFXSetIntParam(self, id, GameFlow_C_RewindEffectState, 2);
    id = -1;
}

// The playback speed the rewind moves toward, and how fast.
void SpeedTarget(float sinceStart, float stickLength, float dt, float* target, float* rate)
{
    // The stick has no say in the first second. After that a length above 0.3 maps onto 0.5 to
    // 2.0: 0.65 gives 0.5 + 1.5 * 0.35 / 0.7 = 1.25, and a full 1.0 gives 2.0. The rate is the
    // fraction of the remaining gap to close in this frame: with dt = 0.02 it is 0.04, or 0.1 once
    // the stick is released.
    if (sinceStart < 1.0f)
    {
        *target = 0.7f;
        *rate = 2.0f * dt;
    }
    else if (stickLength > 0.3f)
    {
        *target = 0.5f + 1.5f * (stickLength - 0.3f) / 0.7f;
        *rate = 2.0f * dt;
    }
    else
    {
        *target = 0.5f;
        *rate = 5.0f * dt;
    }
}
} // namespace

int32_t VCR_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    AI_AISetExecOrder(self, 2);
    // A wrong object is just reported; the set-up goes on for it all the same.
    if (self != GF_pst_Object(GameFlow_C_VcrManagerKey))
        EmptyRoutine("VCR_Manager : the current object is not the rewind manager 0x%08x",
                     static_cast<uint32_t>(GameFlow_C_VcrManagerKey));
    if (char* state = GF_pc_VarsOf(GF_pst_Object(GameFlow_C_GameStateKey)))
        GF_INT(state, StateVar, "mi_VcrManagerPresent") = 1;
    AI_AITrackSet(4, AI_pst_FunctionOfKey(GameFlow_C_Key_fn_TickRewindBlock));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(GameFlow_C_Key_VCR_EffectMessages));
    return AI_C_Code_CompiledEnd;
}

int32_t fn_StartRewind(OBJ_tdst_GameObject* manager, float length, int32_t holdMode, int32_t clearAfter)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    // Refusing a second start keeps the settings of the running rewind intact. The caller learns
    // from the result, 0 for refused and 1 for started.
    if (!v || AI_VCRIsRewinding())
        return 0;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // The recorder keeps no more than ten seconds: a longer request is
    // reported and held to that.
    if (length > LongestRewind)
    {
        EmptyRoutine("VCR_Manager : Invalid rewind time.");
        length = LongestRewind;
    }
    EmptyRoutine("VCR_Manager : rewind of %f s", static_cast<double>(length));
    EmptyRoutine("VCR_Manager : hold mode %d", holdMode);
    // A length of 0 asks for the longest rewind and is stored as 10.
    GF_FLOAT(v, VcrVar, "mf_RequestedLength") = length == 0.0f ? LongestRewind : length;
    GF_INT(v, VcrVar, "mi_HoldMode") = holdMode;
    GF_INT(v, VcrVar, "mi_ClearAfter") = clearAfter;
    // Must be 0 before the playback track runs: VCR_Playback returns at once while it is set, as
    // the previous rewind left it.
    GF_INT(v, VcrVar, "mi_Finished") = 0;

    SOUND_StopGroup(SoundGroupVoices);
    SOUND_PauseAllButGroup(SoundGroupVoices);
    // The start sounds belong to group 2, so they come after the pause, which covers the groups
    // other than 1.
    AI_SNDPlay(self, SoundGroupEffects, SoundStartA);
    AI_SNDPlay(self, SoundGroupEffects, SoundStartB);

    // Stored before the effect is created, because fn_CreateRewindEffect reads mf_Speed.
    GF_FLOAT(v, VcrVar, "mf_Speed") = StartSpeed;
    GF_FLOAT(v, VcrVar, "mf_RewindStart") = AI_TIMEGetTime();
    AI_VCRSetReferenceObject(StartSpeed);
    fn_CreateRewindEffect(self);

    AI_VCRStartRewind();
    AI_AITrackSet(2, AI_pst_FunctionOfKey(GameFlow_C_Key_VCR_Playback));
    // VCR_Playback makes the opposite call with the same flag when the rewind ends.
    AI_OBJSetExtFlagsA(self, 0, ExtFlagRecorded);
    return 1;
}

int32_t VCR_Playback()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v || GF_INT(v, VcrVar, "mi_Finished"))
        return AI_C_Code_CompiledEnd;
    const int32_t hold = GF_INT(v, VcrVar, "mi_HoldMode");
    MATH_tdst_Vector stick = {0.0f, 0.0f, 0.0f};
    // Without hold mode the stick stays zero, so the target settles at 0.5 after the first second.
    if (hold)
        AI_INOGetMoveStick(0, &stick);
    float l = GF_f_Length(stick);
    // A longer vector would push the target speed above 2.0.
    if (l > 1.0f)
        l = 1.0f;

    const float clock = AI_TIMEGetTime();
    float target = 0.0f;
    float rate = 0.0f;
    SpeedTarget(clock - GF_FLOAT(v, VcrVar, "mf_RewindStart"), l, AI_TIMEGetObjectFrameTime(), &target, &rate);
    // Keeps the blend from overshooting on a long frame: at rate 5 * dt, a frame of 0.3 s would
    // give 1.5.
    rate = rate < 0.0f ? 0.0f : rate > 1.0f ? 1.0f : rate;
    float& speed = GF_FLOAT(v, VcrVar, "mf_Speed");
    // From 0.01 toward 0.7 at rate 0.04, the first step gives 0.01 + 0.69 * 0.04 = 0.0376.
    speed = AI_MATHLerp(speed, target, rate);
    AI_GFXSetFloatParam(self, GF_INT(v, VcrVar, "mi_EffectId"), 26000, speed);
    AI_VCRSetReferenceObject(speed);

    // The rewind goes on while the recorder is still rewinding and, in hold mode, the button is
    // also held. Whichever stops first leads to the ending below.
    if (AI_VCRIsRewinding() && (!hold || AI_INOIsPressed(0, RewindAction)))
        return AI_C_Code_CompiledEnd;

    GF_INT(v, VcrVar, "mi_Finished") = 1;
    AI_VCRStopRewind();
    EndRewindEffect(self, v);
    // Both times take the clock read at the top of this run, so they are equal.
    GF_FLOAT(v, VcrVar, "mf_RewindEnd") = GF_FLOAT(v, VcrVar, "mf_LastRewindEnd") = clock;
    AI_SNDPlayForced(self, SoundGroupEffects, SoundEndA);
    AI_SNDPlayForced(self, SoundGroupEffects, SoundEndB);
    if (GF_INT(v, VcrVar, "mi_ClearAfter"))
        AI_VCRClearRecordedTime();
    fn_SetInterfaceState(GF_pst_Object(GameFlow_C_InterfaceManagerKey), 0);
    AI_OBJSetExtFlagsA(self, ExtFlagRecorded, 0);
    return AI_AITrackCurStop();
}

void fn_SetRewindBlockTime(OBJ_tdst_GameObject* manager, float seconds)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_StopSlowMotion(GF_pst_Object(Hero_C_Object), 0);
    // A negative block would read as "nothing blocked" yet be compared
    // with later cuts: it is reported and stored as 0.
    if (seconds < 0.0f)
    {
        EmptyRoutine("AI VCR Error: NO Negative time available");
        seconds = 0.0f;
    }
    // This replaces the block even with a shorter one, unlike fn_CutRewindHistory. Nothing is cut
    // here; fn_TickRewindBlock does that on its next run.
    GF_FLOAT(v, VcrVar, "mf_BlockTime") = seconds;
}

void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_StopSlowMotion(GF_pst_Object(Hero_C_Object), 0);
    float& block = GF_FLOAT(v, VcrVar, "mf_BlockTime");
    // A request can lengthen the block but not shorten it: with 5 s left, asking for 3 changes
    // nothing, while asking for 8 sets 8 and cuts at once.
    if (seconds == 0.0f || !(seconds > block))
        return;
    block = seconds;
    // The span of 15 s is longer than the ten seconds the recorder keeps, so no earlier moment
    // remains to rewind to.
    AI_VCRConsumeTime(CutSpan);
}

int32_t fn_TickRewindBlock()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    float& block = GF_FLOAT(v, VcrVar, "mf_BlockTime");
    if (block > 0.0f)
    {
        block -= AI_TIMEGetObjectFrameTime();
        if (block < 0.0f)
            block = 0.0f;
        // Tested again after the countdown, so the run that brings the block to 0 cuts nothing:
        // with 0.01 left and a frame of 0.02, the value goes to -0.01, is held to 0, and recording
        // is left alone.
        if (block > 0.0f)
            AI_VCRConsumeTime(CutSpan);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t VCR_EffectMessages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Empties the box on each run; messages of other types are popped and dropped.
    while (AI_MSGGetCount(self) > 0)
    {
        const int32_t type = AI_MSGPop(self)->i_Type;
        if (type == GameFlow_C_MsgRewindEffectOn)
            fn_CreateRewindEffect(self);
        else if (type == GameFlow_C_MsgRewindEffectOff || type == GameFlow_C_MsgEnd)
            EndRewindEffect(self, v);
    }
    return AI_C_Code_CompiledEnd;
}
