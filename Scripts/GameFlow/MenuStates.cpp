// The in-game menu around its pages: the per-frame state that watches the
// pause action and fades the dimmer and background, the short track-3
// states that wait for the dimmer, and the procedures that open, close and
// resume.
#include "AIbuiltins.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIfunctions_wor.h"
#include "AItime.h"
#include "GameInterface.h"
#include "HeroVars.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"

#include <algorithm>

namespace
{
constexpr int32_t PauseAction = 9;
// Counted in runs of Menus_FullState, not in seconds.
constexpr int32_t InputLockFrames = 15;
constexpr float PauseDisplaySeconds = 7.0f;
// Just over a sixth, so six steps add up to 1.000002 and a full fade takes six runs, the last one
// clipped.
constexpr float DimmerStep = 0.166667f;
constexpr float PauseBoxDelay = 0.2f;
constexpr float ControlPhaseDelay = 2.5f;
constexpr float SampleFade = 0.5f;
constexpr int32_t BackgroundObjects = 5;
constexpr int32_t ExtraEffects[] = {65, 66};

AI_tdst_Function* Fn(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

float DimmerOpacity(OBJ_tdst_GameObject* o, char* v)
{
    return AI_GFXGetFloatParam(o, MN_INT(v, "mi_Dimmer"), Menus_C_DimmerOpacity);
}

void CloseFromPause(OBJ_tdst_GameObject* o, char* v)
{
    if (MN_FLOAT(v, "mf_OpenTime") > 0.0f)
        MN_FLOAT(v, "mf_OpenTime") = -1.0f;
    fn_ClosePauseMenu(o);
}

// The track-3 wait for the dimmer, then the page.
int32_t OpenWhenDimmed(int32_t pageVar, int32_t mode, bool line)
{
    // The first parameter is the page's handle, already read from its variable by the caller.
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // This state does not move the dimmer itself. It relies on fn_UpdateMenuBackground, which
    // clips the opacity to exactly 1, so the test is sure to pass at the end of the fade.
    if (DimmerOpacity(o, v) < 1.0f)
        return AI_C_Code_CompiledEnd;
    AI_GUIOpenPage(pageVar, 1, mode);
    if (line)
        fnv_Play_Menu_Line(o);
    return AI_AITrackCurStop();
}

// The top page closed and the pause action ignored for a while.
void CloseTopPage(char* v)
{
    AI_GUIClosePage(-1, 1);
    MN_INT(v, "mi_InputLock") = InputLockFrames;
}

void ForgetOpenTime(char* v)
{
    // Menus_FullState needs both values above 0 for its delay check, so -1 switches the check off.
    MN_FLOAT(v, "mf_OpenTime") = -1.0f;
    MN_FLOAT(v, "mf_OpenDelay") = -1.0f;
}

bool Playing(int32_t play)
{
    // -1 stands for "no play" and is sorted out before the sound system is asked.
    return play != -1 && SOUND_IsPlaying(play);
}
} // namespace

int32_t Menus_FullState()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    MN_FLOAT(v, "mf_FrameTime") = AI_TIMEGetObjectFrameTime();
    int32_t& lock = MN_INT(v, "mi_InputLock");
    // Either variable alone is enough: the sequence can be 0 while the confirm box is up, and the
    // flow can be 0 while the sequence still ends.
    const bool saving = MN_INT(v, "mi_SaveFlow") == 1 || MN_INT(v, "mi_SaveSequence") != 0;
    // The run that counts from 1 to 0 does not look at the button either, so a lock of 15 skips 15
    // runs and the 16th tests it again.
    if (lock > 0)
        lock--;
    else if (!MN_INT(v, "mi_PauseDisabled") && !saving && AI_INOIsJustPressed(0, PauseAction))
    {
        // An open menu is closed by the same action. A closed one opens just when no letterbox is
        // showing.
        if (MN_INT(v, "mb_MenuOpen"))
            CloseFromPause(o, v);
        else if (AI_WORGetLetterbox() <= 0.0f)
            fn_OpenPauseMenu(o);
    }
    // Catches a page that was closed by its own action, such as the resume item, while the flag
    // still says open. The track 3 test is needed because the flag is set before the page appears:
    // without it the menu would close again during its opening fade.
    if (!AI_GUIHasActivePage() && MN_INT(v, "mb_MenuOpen") && !AI_AITrackGet(3) && !saving)
        CloseFromPause(o, v);
    float& delay = MN_FLOAT(v, "mf_OpenDelay");
    // After 7 seconds just the delay is dropped; the menu stays open and the open time keeps its
    // value.
    if (MN_FLOAT(v, "mf_OpenTime") > 0.0f && delay > 0.0f && AI_TIMEIsElapsed(MN_FLOAT(v, "mf_OpenTime"), delay))
        delay = -1.0f;
    fn_UpdatePauseBoxEnable(o);
    // Moves the fade on by one step per run. The states on track 3 wait for this.
    fn_UpdateMenuBackground(o, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t Menus_ReducedState()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Like Menus_FullState but without the pause action, the input lock and the check for a lost
    // page. The fade still runs, so a closing under way can finish.
    MN_FLOAT(v, "mf_FrameTime") = AI_TIMEGetObjectFrameTime();
    fn_UpdatePauseBoxEnable(o);
    fn_UpdateMenuBackground(o, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t Menus_PauseOpening()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    return OpenWhenDimmed(MN_INT(v, "mi_PausePage"), 0, false);
}

int32_t Menus_DeathOpening()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    return OpenWhenDimmed(MN_INT(v, "mi_DeathPage"), 1, true);
}

int32_t Menus_Closing()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    // The game stays frozen until the dimmer is fully gone.
    if (!v || DimmerOpacity(o, v) > 0.0f)
        return AI_C_Code_CompiledEnd;
    // Music is resumed here because fn_ResumeGameFromMenu resumes just the voices and effects.
    SOUND_ResumeGroup(Menus_C_Music);
    fn_ResumeGameFromMenu(o);
    return AI_AITrackCurStop();
}

int32_t Menus_SoundSamples()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v || !MN_INT(v, "mb_MenuOpen"))
        return AI_C_Code_CompiledEnd;
    const int32_t current = AI_GUIGetPageCurrentItem(MN_INT(v, "mi_SoundPage"));
    // The sample plays while the cursor is on the music volume. The handle is compared with -1 so
    // that it is started once and not on every run.
    if (current != MN_INT(v, "mi_VolumeItems", 0))
        fn_StopMusicSample(o);
    else if (MN_INT(v, "mi_MusicSample") == -1)
        MN_INT(v, "mi_MusicSample") = AI_SNDPlayAndTrack(o, Menus_C_Music, Menus_C_SndMusicSample);
    // No voice is started here: if a tracked line is playing, its handle is taken over as the
    // sample, and moving off the item then fades it out.
    if (current != MN_INT(v, "mi_VolumeItems", 1))
        fn_StopVoiceSample(o);
    else if (MN_INT(v, "mi_VoiceSample") == -1)
        fn_iGetSamplePlayId(o, &MN_INT(v, "mi_VoiceSample"));
    return AI_C_Code_CompiledEnd;
}

int32_t Menus_Teardown()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t g = 0; g < 3; g++)
        AI_GFXDelete(o, MN_INT(v, "mi_VolumeGauges", g));
    AI_GFXDelete(o, MN_INT(v, "mi_Dimmer"));
    AI_GFXDelete(o, MN_INT(v, "mi_BackgroundId"));
    AI_GFXDelete(o, 80);
    AI_GUIRemoveOwnerElements(o);
    // The message boxes' owner is a separate object, so its elements are not covered by the call
    // above.
    if (OBJ_tdst_GameObject* boxes = GF_pst_Object(Menus_C_BoxOwnerKey))
        AI_GUIRemoveOwnerElements(boxes);
    return AI_C_Code_CompiledEnd;
}

void fn_OpenPauseMenu(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    fn_PauseForMenu(guard.pst_Object);
    // Keeps the press that opened the menu from closing it again on the next runs.
    MN_INT(v, "mi_InputLock") = InputLockFrames;
    // Set before any page is open: this flag starts the dimmer's fade, and Menus_PauseOpening
    // opens the page when the fade is complete.
    MN_INT(v, "mb_MenuOpen") = 1;
    MN_FLOAT(v, "mf_OpenTime") = AI_TIMEGetTime();
    MN_FLOAT(v, "mf_OpenDelay") = PauseDisplaySeconds;
    SOUND_PauseGroup(Menus_C_Music);
    AI_AITrackSet(3, Fn(Menus_C_Key_Menus_PauseOpening));
}

void fn_ClosePauseMenu(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    CloseTopPage(v);
    // The sounds are handled just for a menu that was really open; the page, the times and track 3
    // are dealt with in either case.
    if (MN_INT(v, "mb_MenuOpen"))
    {
        fn_StopMusicSample(o);
        fn_StopVoiceSample(o);
        int32_t play = -1;
        fn_iGetSamplePlayId(o, &play);
        // The voice sample was dropped just above, so a play found here can only be the tracked
        // line, and its handle is the right one to stop.
        if (play != -1 && !AI_SNDIsVoiceQueueEmpty())
            AI_SNDStopPlay(MN_INT(v, "mi_LineHandle"), SampleFade);
        AI_SNDPlay(o, Menus_C_Music, Menus_C_SndClose);
        MN_INT(v, "mb_MenuOpen") = 0;
    }
    ForgetOpenTime(v);
    // Replaces an opening that may still be waiting on track 3. The game itself resumes later, in
    // Menus_Closing, when the dimmer has faded out.
    AI_AITrackSet(3, Fn(Menus_C_Key_Menus_Closing));
}

void fn_CloseMenuForMapChange(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    CloseTopPage(v);
    if (MN_INT(v, "mb_MenuOpen"))
    {
        AI_INOFlush(0);
        AI_SNDPlay(o, Menus_C_Music, Menus_C_SndClose);
        int32_t play = -1;
        fn_iGetSamplePlayId(o, &play);
        if (play != -1)
            AI_SNDStopPlay(MN_INT(v, "mi_LineHandle"), SampleFade);
        MN_INT(v, "mb_MenuOpen") = 0;
        // Done directly, because no closing state is started here that would let time run again.
        AI_TIMEResume();
    }
    ForgetOpenTime(v);
    AI_SNDStopVoices();
}

void fn_ResumeGameFromMenu(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    SOUND_ResumeGroup(Menus_C_Voices);
    SOUND_ResumeGroup(Menus_C_Effects);
    AI_INOFlush(0);
    // Resumes the recorder just if fn_PauseForMenu paused it, not one that was idle or rewinding.
    if (MN_INT(v, "mi_RecordingPaused"))
        AI_VCRResume();
    if (OBJ_tdst_GameObject* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_ActivateInterface(manager);
    AI_WOREnableObjects(0, -1);
    AI_TIMEResume();
    AI_TIMESetGlobalFactor(MN_FLOAT(v, "mf_SavedTimeFactor"));
    // Back to the neutral value, so a second call without a new pause sets 1 and not an old
    // factor.
    MN_FLOAT(v, "mf_SavedTimeFactor") = 1.0f;
}

void fn_UpdateMenuBackground(OBJ_tdst_GameObject* menu, int32_t immediate)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    const bool open = MN_INT(v, "mb_MenuOpen") != 0;
    // Remembers the last state applied, so the flags are switched and the generators triggered
    // just when the menu opens or closes, not on every run.
    int32_t& shown = MN_INT(v, "mi_BackgroundShown");
    if (open && !shown)
    {
        AI_GFXSetFlag(o, MN_INT(v, "mi_BackgroundId"), 0, 1);
        // Absent objects are skipped for the trigger, but the loop after it goes through all five
        // effect ids regardless.
        for (uint32_t i = 0; i < BackgroundObjects; i++)
            if (OBJ_tdst_GameObject* b = MN_OBJ(v, "mo_Background", i))
                AI_OBJGeneratorTrigger(b, 0);
        for (int32_t i = 0; i < BackgroundObjects; i++)
            AI_GFXSetFlag(o, Menus_C_FirstBackgroundEffect + i, 0, 1);
        shown = 1;
    }
    else if (!open && shown)
    {
        AI_GFXSetFlag(o, MN_INT(v, "mi_BackgroundId"), 0, 0);
        for (int32_t i = 0; i < BackgroundObjects; i++)
            AI_GFXSetFlag(o, Menus_C_FirstBackgroundEffect + i, 0, 0);
        // These two are switched off on closing, though the opening branch above does not switch
        // them on.
        for (int32_t id : ExtraEffects)
            AI_GFXSetFlag(o, id, 0, 0);
        shown = 0;
    }
    const float target = open ? 1.0f : 0.0f;
    // An immediate update jumps to the target; otherwise the opacity moves one step from where it
    // is.
    float opacity = target;
    if (!immediate)
    {
        const float now = DimmerOpacity(o, v);
        // The clip makes the fade land exactly on its target: 0.9 would go to 1.066667 and becomes
        // 1, and 0.1 on the way down becomes 0.
        opacity = now < target ? std::min(target, now + DimmerStep) : std::max(target, now - DimmerStep);
    }
    const int32_t dimmer = MN_INT(v, "mi_Dimmer");
    AI_GFXSetFloatParam(o, dimmer, Menus_C_DimmerOpacity, opacity);
    // At 0 the dimmer is switched off and not just drawn fully clear.
    AI_GFXSetFlag(o, dimmer, 0, opacity > 0.0f ? 1 : 0);
}

void fn_UpdatePauseBoxEnable(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    int32_t& enabled = MN_INT(v, "mi_PauseBoxEnabled");
    // First way to enable: a request at least 0.2 seconds old, with no letterbox. It also lifts a
    // block, which the second way below respects.
    if (MN_INT(v, "mi_PauseBoxRequest") && AI_TIMEIsElapsed(MN_FLOAT(v, "mf_PauseBoxRequestTime"), PauseBoxDelay) &&
        AI_WORGetLetterbox() <= 0.0f)
    {
        if (enabled)
            return;
        MN_FLOAT(v, "mf_PauseBoxRequestTime") = 0.0f;
        MN_INT(v, "mi_PauseBoxRequest") = 0;
        MN_INT(v, "mi_PauseBoxBlocked") = 0;
        enabled = 1;
        AI_INOSetPauseBoxEnable(1);
    }
    // Second way, without a request: 2.5 seconds into the control phase, if nothing blocks it and
    // the hero has player control. Without hero variables it stays disabled.
    if (enabled || MN_INT(v, "mi_PauseBoxBlocked") ||
        !AI_TIMEIsElapsed(MN_FLOAT(v, "mf_ControlPhaseStart"), ControlPhaseDelay))
        return;
    char* hero = GF_pc_VarsOf(GF_pst_Object(Menus_C_HeroKey));
    if (hero && *SCR_pVar<int32_t>(hero, SCR_Var(Hero_Vars, "mi_PlayerControl")))
    {
        enabled = 1;
        AI_INOSetPauseBoxEnable(1);
    }
}

void fn_StopMusicSample(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v || MN_INT(v, "mi_MusicSample") == -1)
        return;
    // The sample's handle is not used to stop it: another sound is played in the music group
    // instead. Setting -1 afterwards lets Menus_SoundSamples start the sample again.
    AI_SNDPlay(guard.pst_Object, Menus_C_Music, Menus_C_SndClose);
    MN_INT(v, "mi_MusicSample") = -1;
}

void fn_StopVoiceSample(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v || MN_INT(v, "mi_VoiceSample") == -1)
        return;
    // Fades out over half a second, then forgets the handle, so a second call does nothing.
    AI_SNDStopPlay(MN_INT(v, "mi_VoiceSample"), SampleFade);
    MN_INT(v, "mi_VoiceSample") = -1;
}

void fn_iGetSamplePlayId(OBJ_tdst_GameObject* menu, int32_t* out)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    *out = -1;
    // The result is already -1 here, so callers get "nothing playing" even without variables.
    if (!v)
        return;
    // The voice sample comes before the tracked line. When Menus_SoundSamples passes
    // mi_VoiceSample itself as the result, the -1 written above has cleared it, so just the line
    // can be found. A line that has ended is forgotten in the last branch.
    if (Playing(MN_INT(v, "mi_VoiceSample")))
        *out = MN_INT(v, "mi_VoiceSample");
    else if (MN_INT(v, "mi_LineHandle") == -1)
        *out = -1;
    else if (Playing(MN_INT(v, "mi_LineHandle")))
        *out = MN_INT(v, "mi_LineHandle");
    else
        MN_INT(v, "mi_LineHandle") = -1;
}
