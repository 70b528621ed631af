// The Global model: once a frame, at the front of the script order, the pad
// state that every other script reads, the player-control lock, delayed
// factory commits and clears, the end-of-level fade sequences, and the
// hand-over to a world re-initialisation.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_vid.h"
#include "AIfunctions_wor.h"
#include "AIfactory.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "GameFlowKeys.h"
#include "GameFlowPrivate.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "PCLog.h"
#include "SCRbuiltins.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int32_t Pads = 2;
constexpr int32_t Actions = 16;
// Seconds between noticing that the move stick left its last sample and taking the new sample.
constexpr float SampleDelay = 0.05f;
constexpr float SampleMove = 0.001f;
constexpr float PadBlockSeconds = 0.4f;

// The debug combinations answer only in a debug build: the game-state word
// that allows them is also a display option the player can set.
#ifdef NDEBUG
constexpr bool DebugBuild = false;
#else
constexpr bool DebugBuild = true;
#endif

// Particle-generator tables: kind 0 and 3 hold two generators per entry,
// kinds 1 and 2 one (0 = no generator).
constexpr uint32_t Kind0First[5] = {0x2e004f22, 0x2e004f59, 0x2e00587a, 0x2e005865, 0};
// Runs parallel to Kind0First: the same index names the second generator of the same entry, and
// Global_Init stores it five places further on.
constexpr uint32_t Kind0Second[5] = {0, 0x2e004f22, 0, 0, 0};
constexpr uint32_t Kind1[6] = {0x2e004f22, 0x2e004f59, 0x2e00584c, 0x2e005831, 0x2e00586f, 0x2e00587a};
constexpr uint32_t Kind2[5] = {0x2e0104fb, 0x2e0104fb, 0x2e010502, 0, 0};
constexpr uint32_t Kind3First[5] = {0x2e004f2d, 0x2e010ecf, 0x2e010ecd, 0x2e010eca, 0x2e004f2d};
constexpr uint32_t Kind3Second[5] = {0, 0, 0, 0, 0x2e004f38};

// Key 0 becomes a null object, which the particle code skips.
OBJ_tdst_GameObject* Generator(uint32_t key)
{
    return key ? GF_pst_Object(key) : nullptr;
}

MATH_tdst_Vector Negated(const MATH_tdst_Vector& v)
{
    return {-v.x, -v.y, -v.z};
}

void Screen(int32_t parameter, float value)
{
    AI_GFXSetScreenEffect(AI_gpst_CurrentGameObject, GameFlow_C_ScreenEffectFade, 1, parameter, value);
}

// The closing fade: effect 13, black, over 0.5 s.
void SetUpClosingFade(OBJ_tdst_GameObject* self)
{
    AI_GFXCreateWithId(self, GameFlow_C_EffectFade, GameFlow_C_FadeCloseId);
    AI_GFXSetIntParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeColour, GameFlow_C_Black);
    // FadeSequence waits the same 0.5 s before it acts on the end of the fade; the two numbers
    // belong together.
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeDuration, 0.5f);
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeDelay, 0.0f);
    AI_GFXSetFloatParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeHold, 100000.0f);
}

// Reads one pad for this frame: the move stick, its delayed sample, the press and release times
// and the camera stick. Current values are copied to their Prev fields before being overwritten,
// so scripts can compare two frames. It must therefore run only once per pad and frame.
void PadState(char* g, int32_t p)
{
    const uint32_t i = static_cast<uint32_t>(p);
    const float clock = AI_TIMEGetTime();
    MATH_tdst_Vector& move = GF_VEC(g, GlobalVar, "mv_MoveSticks", i);
    float& moveLength = GF_FLOAT(g, GlobalVar, "mf_MoveLengths", i);
    GF_VEC(g, GlobalVar, "mv_PrevMoveSticks", i) = move;
    GF_FLOAT(g, GlobalVar, "mf_PrevMoveLengths", i) = moveLength;

    MATH_tdst_Vector stick;
    AI_INOGetMoveStick(p, &stick);
    move = Negated(stick);
    moveLength = GF_f_Length(move);
    // Shortens the stick to length 1 and keeps its direction. A stick of (0.8, 0.8, 0) has length
    // 1.13 and becomes about (0.707, 0.707, 0). The camera stick further down is not limited this
    // way.
    if (moveLength > 1.0f)
    {
        const float scale = 1.0f / moveLength;
        move = {move.x * scale, move.y * scale, move.z * scale};
        moveLength = 1.0f;
        if (GF_f_Length(move) > 1.0f)
            EmptyRoutine("Global: move stick of pad %d still above 1 after clamping", p);
    }

    int32_t& moving = p == 0 ? GF_INT(g, GlobalVar, "mi_StickMovingPad0") : GF_INT(g, GlobalVar, "mi_StickMovingPad1");
    MATH_tdst_Vector& sample = GF_VEC(g, GlobalVar, "mv_MoveSamples", i);
    float& sampleStart = GF_FLOAT(g, GlobalVar, "mf_SampleStarts", i);
    // A slower copy of the stick. When it moves more than 0.001 from the last sample, the time is
    // noted; at least 0.05 s later the stick's position at that moment becomes the new sample. A
    // move seen at 10.00 is thus sampled in the first frame from 10.05 on, wherever the stick is
    // by then.
    if (!moving)
    {
        const MATH_tdst_Vector d = {move.x - sample.x, move.y - sample.y, move.z - sample.z};
        if (GF_f_Length(d) > SampleMove)
        {
            moving = 1;
            sampleStart = clock;
        }
    }
    else if (clock - sampleStart >= SampleDelay)
    {
        moving = 0;
        float& sampleLength = GF_FLOAT(g, GlobalVar, "mf_SampleLengths", i);
        // The old sample has to be saved before the new one replaces it below.
        GF_VEC(g, GlobalVar, "mv_PrevMoveSamples", i) = sample;
        GF_FLOAT(g, GlobalVar, "mf_PrevSampleLengths", i) = sampleLength;
        sample = move;
        sampleLength = moveLength;
    }

    for (int32_t a = 0; a < Actions; a++)
    {
        // Sixteen entries per pad, so action 3 of pad 1 is entry 19. fn_fGetButtonPressTime uses
        // the same layout.
        const uint32_t k = static_cast<uint32_t>(a + Actions * p);
        if (AI_INOIsJustPressed(p, a))
            GF_FLOAT(g, GlobalVar, "mf_PressTimes", k) = clock;
        if (AI_INOIsJustReleased(p, a))
            GF_FLOAT(g, GlobalVar, "mf_ReleaseTimes", k) = clock;
    }

    MATH_tdst_Vector& look = GF_VEC(g, GlobalVar, "mv_CameraSticks", i);
    float& lookLength = GF_FLOAT(g, GlobalVar, "mf_LookLengths", i);
    GF_VEC(g, GlobalVar, "mv_PrevCameraSticks", i) = look;
    GF_FLOAT(g, GlobalVar, "mf_PrevLookLengths", i) = lookLength;
    AI_INOGetLookStick(p, &stick);
    look = Negated(stick);
    lookLength = GF_f_Length(look);

    char* state = GF_pc_StateVars();
    // In a release build the function ends here, whatever the game state allows.
    if (!DebugBuild || !state || !GF_INT(state, StateVar, "mi_DebugAllowed"))
        return;
    // Actions 11 and 7 must both be held; a fresh press of 0, 2 or 3 then flips one toggle bit.
    if (!AI_INOIsPressed(p, 11) || !AI_INOIsPressed(p, 7))
        return;
    int32_t& toggles = GF_INT(g, GlobalVar, "mi_DebugToggles");
    if (AI_INOIsJustPressed(p, 0))
        toggles ^= 0x08;
    if (AI_INOIsJustPressed(p, 2))
        toggles ^= 0x20;
    if (AI_INOIsJustPressed(p, 3) && fn_bIsHeroPowerActive(GF_pst_Object(Combat_C_ManagerKey)))
    {
        toggles ^= 0x10;
        // Turning the bit on puts the power's start far ahead of the clock; turning it off puts it
        // ten seconds behind. The time is stored as a whole number.
        if (char* hero = GF_pc_VarsOf(GF_pst_Object(Hero_C_Object)))
            *SCR_pVar<int32_t>(hero, SCR_Var(Hero_Vars, "mi_PowerStart")) =
                static_cast<int32_t>(std::lround((toggles & 0x10) ? clock + 500000000.0f : clock - 10.0f));
    }
}

// Plays the end-of-level fade, timed from mf_FadeTime (negative when idle). A frame countdown
// comes first and restarts the clock at its end. In the first second parameter 5 rises to 255, in
// the next an opening fade is created and parameter 7 rises, and from 2.4 s the screen values are
// restored and fn_FinishFadeSequence acts on the mode. Modes 2 and 3 then go through a closing
// fade of half a second.
void FadeSequence(OBJ_tdst_GameObject* self, char* g)
{
    const float clock = AI_TIMEGetTime();
    // Runs after PadState has read the pads, so scripts see idle sticks and no press times during
    // the fade.
    fn_ResetPadState(self);
    int32_t& mode = GF_INT(g, GlobalVar, "mi_FadeMode");
    float& fade = GF_FLOAT(g, GlobalVar, "mf_FadeTime");
    int32_t& countdown = GF_INT(g, GlobalVar, "mi_FadeCountdown");
    float& closing = GF_FLOAT(g, GlobalVar, "mf_ClosingFadeTime");
    int32_t& effect = GF_INT(g, GlobalVar, "mi_FadeEffectId");

    if (fade >= 0.0f)
    {
        const float since = clock - fade;
        if (countdown > 1)
        {
            countdown--;
            Screen(7, static_cast<float>(countdown));
            if (countdown == 1)
            {
                Screen(5, 0.0f);
                Screen(0, 0.0f);
                // The timed phases below count from the end of the countdown, not from when the
                // sequence was started.
                fade = clock;
                AI_GFXDelete(self, GameFlow_C_FadeOpenId);
                effect = -1;
            }
        }
        else if (since < 1.0f)
            Screen(5, since * 255.0f);
        else if (since < 2.0f)
        {
            // Creates the effect once. If the creation fails the id stays -1 and the next frame
            // tries again.
            if (effect == -1)
            {
                effect = AI_GFXCreateWithId(self, GameFlow_C_EffectFade, GameFlow_C_FadeOpenId);
                if (effect != -1)
                {
                    AI_GFXSetIntParam(self, effect, GameFlow_C_FadeColour, -1);
                    AI_GFXSetFloatParam(self, effect, GameFlow_C_FadeDuration, 1.0f);
                    AI_GFXSetFloatParam(self, effect, GameFlow_C_FadeDelay, 0.0f);
                    AI_GFXSetFloatParam(self, effect, GameFlow_C_FadeHold, 100000.0f);
                }
            }
            int32_t v = static_cast<int32_t>(std::lround((since - 1.0f) * 255.0f));
            // Keeps the value within 2-255. At 1.0 s the computed 0 is raised to 2; at 1.5 s 127.5
            // rounds to 128.
            v = v > 255 ? 255 : v <= 1 ? 2 : v;
            Screen(7, static_cast<float>(v));
        }
        else if (since >= 2.4f)
        {
            Screen(5, 128.0f);
            Screen(7, 4.0f);
            Screen(0, 1.0f);
            // Marks the fade as over before the mode is acted on. In mode 2 the test below then
            // starts the closing fade in this same frame.
            fade = -1.0f;
            fn_FinishFadeSequence(self);
        }
    }

    // Mode 2 starts its closing fade here, whereas fn_FinishFadeSequence starts the one of mode 3.
    // Both finish in the branch below, which sets mi_ClosingDone for mode 3 and changes the map
    // for mode 2.
    if (closing < 0.0f && mode == 2 && fade < 0.0f)
    {
        closing = clock;
        SetUpClosingFade(self);
    }
    else if (closing >= 0.0f && clock - closing >= 0.5f)
    {
        AI_GFXSetIntParam(self, GameFlow_C_FadeCloseId, GameFlow_C_FadeColour, GameFlow_C_Black);
        closing = -1.0f;
        EmptyRoutine("Global: closing fade over");
        EmptyRoutine("Global: fade sequence mode %d ends", mode);
        if (mode == 3)
            GF_INT(g, GlobalVar, "mi_ClosingDone") = 1;
        else if (mode == 2)
            fn_ChangeMapDefaultEntry(self, GF_INT(g, GlobalVar, "mi_FadeEndMap"));
        mode = -1;
    }
}

// The flush after a reset: the input is flushed while any of pad 0's
// actions is active, and the flag drops once none is.
void FlushHeldInput(char* g)
{
    int32_t& flush = GF_INT(g, GlobalVar, "mi_FlushInput");
    if (!flush)
        return;
    for (int32_t a = 0; a < Actions; a++)
        if (AI_INOIsJustPressed(0, a) || AI_INOIsJustReleased(0, a) || AI_INOIsPressed(0, a))
        {
            AI_INOFlush(-1);
            return;
        }
    flush = 0;
}

// Empties the queue and drops whatever is not a map change. If several map changes are waiting,
// the last one counts.
void TakeMessages(OBJ_tdst_GameObject* self)
{
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message* m = AI_MSGPop(self);
        if (m->i_Type != GameFlow_Msg_MapChange.i_Type || m->i_Id != GameFlow_Msg_MapChange.i_Id)
            continue;
        if (char* state = GF_pc_StateVars())
            GF_INT(state, StateVar, "mi_CurrentMap") = GF_INT(state, StateVar, "mi_RequestedMap") = m->i_Param;
    }
}

// Creates an effect, stores its id through keptId, sets its flags and takes its material from the
// object itself. The id is stored first because the calls that follow use it.
void MakeEffect(OBJ_tdst_GameObject* self, int32_t type, int32_t id, int32_t& keptId)
{
    keptId = AI_GFXCreateWithId(self, type, id);
    for (const auto& [bit, on] : {std::pair{0, 1}, std::pair{3, 1}, std::pair{4, 0}, std::pair{2, 1}})
        AI_GFXSetFlag(self, keptId, bit, on);
    AI_GFXSetMaterial(self, keptId, self, -1);
}
} // namespace

// Resolves the generator keys into the Global's tables once, so that
// fn_GenerateEnvironmentParticles only has to index them, and then hands the track to Global_Main.
int32_t Global_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* g = GF_pc_CurrentVars();
    if (!self || !g)
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 1);
    fn_ResetPadState(self);
    for (uint32_t e = 0; e < 5; e++)
    {
        GF_OBJ(g, GlobalVar, "mo_FootstepGenerators", e) = Generator(Kind0First[e]);
        // The second generators fill entries 5-9, where the particle code looks for them by adding
        // 5 to the first index.
        GF_OBJ(g, GlobalVar, "mo_FootstepGenerators", e + 5) = Generator(Kind0Second[e]);
        GF_OBJ(g, GlobalVar, "mo_Kind2Generators", e) = Generator(Kind2[e]);
        GF_OBJ(g, GlobalVar, "mo_Kind3Generators", e) = Generator(Kind3First[e]);
        GF_OBJ(g, GlobalVar, "mo_Kind3Generators", e + 5) = Generator(Kind3Second[e]);
    }
    for (uint32_t e = 0; e < 6; e++)
        GF_OBJ(g, GlobalVar, "mo_HitGenerators", e) = Generator(Kind1[e]);
    AI_INOSetPauseBoxEnable(1);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(GameFlow_C_Key_Global_Main));
    return AI_C_Code_CompiledEnd;
}

// The order matters. The countdowns, the held-input flush and the messages come first, then a
// pending re-initialisation, which ends the frame early. The pads are read after that, and the
// fade and the pad block come last so that they can wipe what was just read.
int32_t Global_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* g = GF_pc_CurrentVars();
    if (!self || !g)
        return AI_C_Code_CompiledEnd;
    const int32_t trace = GF_INT(g, GlobalVar, "mi_Trace");
    if (trace)
        EmptyRoutine("Global: frame starts");

    fn_AdvanceRequestStage(self);
    fn_TickControlLock(self);
    fn_TickFactoryCommit(self);
    fn_TickFactoryClear(self);

    GF_INT(g, GlobalVar, "mi_FrameFlag") = 0;
    FlushHeldInput(g);
    TakeMessages(self);
    EmptyRoutine("Global: messages taken");

    if (char* state = GF_pc_StateVars())
    {
        int32_t& reinit = GF_INT(state, StateVar, "mi_ReinitRequest");
        if (reinit)
        {
            // Cleared before leaving; otherwise the world would be re-initialised again on the
            // next run.
            reinit = 0;
            return AI_WORReinit();
        }
    }

    for (int32_t p = 0; p < Pads; p++)
        PadState(g, p);
    if (GF_INT(g, GlobalVar, "mi_FadeMode") != 0)
        FadeSequence(self, g);

    float& block = GF_FLOAT(g, GlobalVar, "mf_PadBlockStart");
    // 0 means no block. Otherwise the value is the time the block began, and the pad state is
    // wiped each frame until 0.4 s have passed: a block begun at 20.0 lifts in the first frame
    // from 20.4 on.
    if (block != 0.0f)
    {
        fn_ResetPadState(self);
        if (AI_TIMEGetTime() - block >= PadBlockSeconds)
            block = 0.0f;
    }
    if (trace)
        EmptyRoutine("Global: frame ends");
    return AI_C_Code_CompiledEnd;
}

int32_t Global_MakeEffect11()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* g = GF_pc_CurrentVars();
    if (!self || !g)
        return AI_C_Code_CompiledEnd;
    int32_t& id = GF_INT(g, GlobalVar, "mi_Effect11Id");
    // Deletes the effect of the stored id before a new one takes its place.
    AI_GFXDelete(self, id);
    MakeEffect(self, 11, 0, id);
    AI_GFXSetIntParam(self, id, 11100, GameFlow_C_Black);
    AI_GFXSetIntParam(self, id, 11101, 0);
    const float floats[] = {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // The values go to parameters 11000-11005 in the order of the array, so their positions
    // matter.
    for (int32_t k = 0; k < 6; k++)
        AI_GFXSetFloatParam(self, id, 11000 + k, floats[k]);
    return AI_C_Code_CompiledEnd;
}

int32_t Global_MakeEffect14()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* g = GF_pc_CurrentVars();
    if (!self || !g)
        return AI_C_Code_CompiledEnd;
    int32_t& id = GF_INT(g, GlobalVar, "mi_Effect14Id");
    MakeEffect(self, 14, 1, id);
    AI_GFXSetIntParam(self, id, 14100, 258);
    AI_GFXSetIntParam(self, id, 14101, GameFlow_C_Black);
    const float floats[] = {0.0f, 0.15f, 1.0f, 0.85f, 0.0f, 0.5f, 0.5f};
    // As with effect 11, the position in the array picks the parameter, here 14000-14006.
    for (int32_t k = 0; k < 7; k++)
        AI_GFXSetFloatParam(self, id, 14000 + k, floats[k]);
    return AI_C_Code_CompiledEnd;
}

// Zeroes the sticks, samples and button times of both pads and flushes the input. A press time of
// 0 afterwards means that no press has been recorded since the reset.
void fn_ResetPadState(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    constexpr MATH_tdst_Vector Zero = {0.0f, 0.0f, 0.0f};
    for (uint32_t p = 0; p < Pads; p++)
    {
        for (const SCR_tdst_Var* v :
             {&GlobalVar("mv_MoveSticks"), &GlobalVar("mv_MoveSamples"), &GlobalVar("mv_PrevMoveSticks"),
              &GlobalVar("mv_PrevMoveSamples"), &GlobalVar("mv_CameraSticks"), &GlobalVar("mv_PrevCameraSticks")})
            GF_Ref<MATH_tdst_Vector>(g, *v, p) = Zero;
        for (const SCR_tdst_Var* v :
             {&GlobalVar("mf_MoveLengths"), &GlobalVar("mf_PrevMoveLengths"), &GlobalVar("mf_SampleLengths"),
              &GlobalVar("mf_PrevSampleLengths"), &GlobalVar("mf_SampleStarts"), &GlobalVar("mf_LookLengths"),
              &GlobalVar("mf_PrevLookLengths")})
            GF_Ref<float>(g, *v, p) = 0.0f;
        for (uint32_t a = 0; a < Actions; a++)
        {
            GF_FLOAT(g, GlobalVar, "mf_PressTimes", a + Actions * p) = 0.0f;
            GF_FLOAT(g, GlobalVar, "mf_ReleaseTimes", a + Actions * p) = 0.0f;
        }
    }
    GF_INT(g, GlobalVar, "mi_StickMovingPad0") = 0;
    GF_INT(g, GlobalVar, "mi_StickMovingPad1") = 0;
    AI_INOFlush(-1);
    // Makes FlushHeldInput go on flushing in later frames until no action of pad 0 is active, so a
    // button held across the reset does not count as a new press.
    GF_INT(g, GlobalVar, "mi_FlushInput") = 1;
}

// Counts the frames for which mi_RequestFlag has been set: 1 in the first, 2 from the second on.
// Clearing the flag returns the stage to 0.
void fn_AdvanceRequestStage(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    int32_t& stage = GF_INT(g, GlobalVar, "mi_RequestStage");
    if (!GF_INT(g, GlobalVar, "mi_RequestFlag"))
        stage = 0;
    else if (stage < 2)
        stage++;
}

namespace
{
// One frame of a factory countdown: the step from 1 to 0 acts and leaves
// the counter at -1, so that it acts once.
bool TickCountdown(int32_t& frames)
{
    if (frames <= 0)
        return false;
    // A delay of 3 goes to 2, then 1, and acts on the third call; a delay of 1 acts on the next
    // call.
    if (--frames != 0)
        return false;
    frames = -1;
    return true;
}
} // namespace

// Global_Main calls this before fn_TickFactoryClear, so when both countdowns end in the same frame
// the commit comes before the clear.
void fn_TickFactoryCommit(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (g && TickCountdown(GF_INT(g, GlobalVar, "mi_FactoryCommitFrames")))
        AI_FACTCommitAll(guard.pst_Object);
}

void fn_TickFactoryClear(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (g && TickCountdown(GF_INT(g, GlobalVar, "mi_FactoryClearFrames")))
        AI_FactoryClearAll();
}

// Counts the lock down by the frame time and writes the hero's control each frame while it runs.
// With 0.02 s left and a frame of 0.03 s, the lock stops at 0 and control returns in that frame.
void fn_TickControlLock(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    float& lock = GF_FLOAT(g, GlobalVar, "mf_ControlLock");
    if (!(lock > 0.0f))
        return;
    // A scripted path or a letterbox owns the hero: the lock drops and the
    // control stays with them.
    if (fn_bIsScriptedPathActive(guard.pst_Object) || AI_WORGetLetterbox() != 0.0f)
    {
        lock = 0.0f;
        return;
    }
    lock -= AI_TIMEGetObjectFrameTime();
    if (lock < 0.0f)
        lock = 0.0f;
    fn_SetPlayerControl(GF_pst_Object(Hero_C_Object), lock > 0.0f ? 0 : 1);
}

// Called once the opening part of the fade is over. Mode 1 changes the map at once, mode 2 plays
// the end movie, and mode 3 starts the closing fade, whose end FadeSequence handles.
void fn_FinishFadeSequence(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    const int32_t mode = GF_INT(g, GlobalVar, "mi_FadeMode");
    EmptyRoutine("Global: fade sequence of mode %d finishes", mode);
    if (mode == 2)
        AI_VIDPlayMovieFile("e3_end.int", 1, 0);
    else if (mode == 1)
    {
        EmptyRoutine("Global: fade sequence mode 1 over");
        EmptyRoutine("Global: change to the map 0x%08x", static_cast<uint32_t>(GF_INT(g, GlobalVar, "mi_FadeEndMap")));
        fn_ChangeMapDefaultEntry(guard.pst_Object, GF_INT(g, GlobalVar, "mi_FadeEndMap"));
    }
    else if (mode == 3)
    {
        GF_FLOAT(g, GlobalVar, "mf_ClosingFadeTime") = AI_TIMEGetTime();
        SetUpClosingFade(guard.pst_Object);
    }
}

// The longer lock wins and times are not added up. With 2 s left a request for 1 s is ignored,
// while one for 3 s sets the lock to 3.
void fn_LockPlayerControl(OBJ_tdst_GameObject* global, float seconds)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    if (!g)
        return;
    float& lock = GF_FLOAT(g, GlobalVar, "mf_ControlLock");
    if (lock >= seconds)
        return;
    // Takes control away immediately; fn_TickControlLock gives it back when the time has run out.
    fn_SetPlayerControl(GF_pst_Object(Hero_C_Object), 0);
    lock = seconds;
}

// Overwrites any running countdown. A delay of 0 leaves it idle: nothing is committed and
// fn_bIsFactoryCommitDone answers 0.
void fn_SetFactoryCommitDelay(OBJ_tdst_GameObject* global, int32_t frames)
{
    SCR_tdst_ProcGuard guard(global);
    if (char* g = guard.Vars())
        GF_INT(g, GlobalVar, "mi_FactoryCommitFrames") = frames;
}

void fn_bIsFactoryCommitDone(OBJ_tdst_GameObject* global, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(global);
    // The countdown ends at -1 once it has committed; 0 never committed.
    if (char* g = guard.Vars())
        *out = GF_INT(g, GlobalVar, "mi_FactoryCommitFrames") < 0 ? 1 : 0;
}

void fn_SetGlobalFlags(OBJ_tdst_GameObject* global, int32_t set, int32_t clear)
{
    SCR_tdst_ProcGuard guard(global);
    if (char* g = guard.Vars())
    {
        int32_t& flags = GF_INT(g, GlobalVar, "mi_GlobalFlags");
        // Clearing comes after setting, so a bit named in both ends up off. Flags 0x1 with set 0x6
        // and clear 0x2 become 0x5.
        flags = (flags | set) & ~clear;
    }
}

// Answers 1 when at least one bit of the mask is set, not only when all are. A mask of 0 gives 0.
int32_t fn_bTestGlobalFlags(OBJ_tdst_GameObject* global, int32_t mask)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    return g && (GF_INT(g, GlobalVar, "mi_GlobalFlags") & mask) ? 1 : 0;
}

// Tests a count, so the answer stays 1 until it is back at 0. fn_TickControlLock relies on this to
// leave the hero's control alone during a scripted path.
int32_t fn_bIsScriptedPathActive(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    char* g = guard.Vars();
    return g && GF_INT(g, GlobalVar, "mi_ScriptedPathCount") > 0 ? 1 : 0;
}

void fn_OpenDeathMenu(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    if (!guard)
        return;
    PCLog_Printf("Global: death menu requested\n");
    fn_OpenInGameMenu(GF_pst_Object(GameFlow_C_InGameMenuKey));
}

void fn_SavegameRequest(OBJ_tdst_GameObject* global)
{
    SCR_tdst_ProcGuard guard(global);
    EmptyRoutine("AI Warning: Savegame request");
}
