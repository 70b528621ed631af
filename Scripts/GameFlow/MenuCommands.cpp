// The in-game menu's command handler (track 0, every frame): the commands
// its pages and the front end send as messages of type 50, the track-2
// switches of types 110 and 111, the save-point sequence of white fades
// around the save box, and the boxes' answers polled.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vid.h"
#include "AIlog.h"
#include "AItime.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"
#include "TEXTload.h"

#include <vector>

namespace
{
constexpr int32_t MediumStatusKind = 5;
constexpr int32_t InputLockFrames = 15;
// Equal to the 0.5 in or out time of the white fades, so the next step begins when the screen has
// finished fading.
constexpr float FadeWait = 0.5f;

// The save-point sequence's steps (392 below 0) and the resume points of
// its waits.
enum : int32_t
{
    // The values are not in running order. SeqStartFade leads to SeqOpenMenu and SeqOpenBox;
    // SeqMovieFade leads to SeqMovie, which joins that path at SeqOpenMenu; SeqEndFade leads to
    // SeqEnd, which returns to 0, the idle state.
    SeqMovieFade = -1,
    SeqOpenBox = -2,
    SeqOpenMenu = -3,
    SeqMovie = -4,
    SeqEndFade = -5,
    SeqEnd = -6,
    SeqStartFade = -7,
};
// These are the values FadeStep is called with. A wait started with a number absent from this list
// would not be recognised by ResumedFromWait.
constexpr uint32_t ResumePoints[] = {63, 67, 69, 72};

AI_tdst_Function* Fn(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

bool Is(char* v, const char* page, int32_t p)
{
    return *SCR_pVar<int32_t>(v, SCR_Var(Menus_Vars, page)) == p;
}

// The menu's own pages: a command may open only these.
bool OwnPage(char* v, int32_t p)
{
    // The message-box pages are not in this list, so OpenPage refuses them. A new menu page has to
    // be added here before a command can open it.
    for (const char* page : {"mi_SoundPage", "mi_TutorialsPage", "mi_CameraPage", "mi_LanguagePage",
                             "mi_DisplayPage", "mi_ControlsPage", "mi_OptionsPage", "mi_SavePage", "mi_PausePage",
                             "mi_DeathPage"})
        if (Is(v, page, p))
            return true;
    return false;
}

void Language(OBJ_tdst_GameObject* o, char* v, int32_t p)
{
    // An invalid number is logged and the current language does nothing, but both still reach the
    // close call at the end.
    if (p < 0 || p >= TEXT_GetLanguageCount())
        EmptyRoutine("Menus: language %d not valid", p);
    else if (p != TEXT_GetLanguage())
    {
        // The language is changed before the text variables are set, so that they are set under
        // the new one.
        TEXT_SetLanguage(p);
        fn_SetMenuTextVariables(o);
        AI_SNDPlay(o, Menus_C_Music, Menus_C_SndLanguage);
        if (MN_INT(v, "mb_MenuOpen"))
            SOUND_PauseGroup(Menus_C_Music);
    }
    AI_GUIClosePage(-1, 0);
}

void Toggle(char* s, const char* name)
{
    int32_t& flag = *SCR_pVar<int32_t>(s, SCR_Var(GameState_Vars, name));
    // Any nonzero value becomes 0 and 0 becomes 1, so the option is a clean 0 or 1 after the first
    // toggle.
    flag = !flag;
}

void Volume(OBJ_tdst_GameObject* o, char* v, int32_t p)
{
    // The sign of p is the direction and its size is the group plus one: 2 raises group 1, -3
    // lowers group 2. Step passes only 1 to 3 and -1 to -3, so p is not 0 here.
    const int32_t group = p > 0 ? p - 1 : -p - 1;
    int32_t level = 0;
    fn_iGetVolumeLevel(o, &level, group);
    int32_t ok = 0;
    const int32_t next = level + (p > 0 ? 1 : -1);
    // Levels run from 0 to 9. At 9 a raise gives 10, the set call is skipped, ok stays 0 and no
    // sound is played.
    if (next >= 0 && next <= 9)
        fn_SetVolumeLevel(o, &ok, group, next);
    if (ok)
    {
        AI_SNDPlay(o, Menus_C_Effects, Menus_C_SndNavigate);
        int32_t playing = -1;
        fn_iGetSamplePlayId(o, &playing);
        // Starts a voice sample only when the voices group was changed and no sample is playing
        // (-1), so repeated steps do not stack samples.
        if (group == Menus_C_Voices && playing == -1)
            MN_INT(v, "mi_VoiceSample") = AI_SNDPlayAndTrack(o, Menus_C_Voices, Menus_C_SndVoiceSample);
    }
    fn_RefreshVolumeGauges(o);
}

void Step(OBJ_tdst_GameObject* o, char* v, int32_t p)
{
    char* s = Menus_pc_State();
    switch (p)
    {
    case 4:
        Toggle(s, "mi_InvertLookAxis");
        fn_RefreshCameraItems(o);
        return;
    case 5:
        Toggle(s, "mi_InvertNavigationAxis");
        fn_RefreshCameraItems(o);
        return;
    case 6:
    case 7:
    {
        // Kept within 0 to 3. Going up from 3 gives 4, which is put back to 3 without the navigate
        // sound; the value is still set and the items refreshed.
        int32_t f = GS_INT(s, "mi_CameraInsertFrequency") + (p == 6 ? 1 : -1);
        if (f < 0 || f > 3)
            f = f < 0 ? 0 : 3;
        else
            AI_SNDPlay(o, Menus_C_Effects, Menus_C_SndNavigate);
        fn_SetCameraInsertFrequency(GF_pst_Object(GameFlow_C_CameraManagerKey), f);
        fn_RefreshCameraItems(o);
        return;
    }
    case 8:
        AI_INOSetOption(!AI_INOGetOption());
        fn_RefreshInputOptionItems(o);
        return;
    case 9:
        Toggle(s, "mi_TutorialsOn");
        fn_RefreshTutorialsItems(o);
        return;
    case 1000:
        Toggle(s, "mi_DebugAllowed");
        fn_RefreshDisplayOptionItems(o);
        return;
    case 1001:
        Toggle(s, "mi_ShowInterface");
        fn_RefreshDisplayOptionItems(o);
        return;
    case 1002:
        Toggle(s, "mi_DisplayOption");
        AI_GFXSetFlag(o, 1, 0, GS_INT(s, "mi_DisplayOption"));
        fn_RefreshDisplayOptionItems(o);
        return;
    case 1003:
        // Reset before the track starts, so the message sequence begins from 0 each time.
        MN_INT(v, "mi_SequenceText") = 0;
        AI_AITrackSet(3, Fn(Menus_C_Key_Menus_MessageSequence));
        return;
    case 1:
    case 2:
    case 3:
    case -1:
    case -2:
    case -3:
        Volume(o, v, p);
        return;
    default:
        return;
    }
}

void OpenPage(OBJ_tdst_GameObject* o, char* v, int32_t p)
{
    if (!OwnPage(v, p))
    {
        EmptyRoutine("Menus: page %d is not one of the menu's", p);
        return;
    }
    // In these branches the items are refreshed from the current values and the options are then
    // stored. For the sound and camera pages, that stored copy is what Back returns to.
    if (Is(v, "mi_SoundPage", p))
    {
        fn_RefreshVolumeGauges(o);
        fn_StoreVolumeOptions(o);
        AI_AITrackSet(3, Fn(Menus_C_Key_Menus_SoundSamples));
    }
    else if (Is(v, "mi_TutorialsPage", p))
    {
        fn_RefreshTutorialsItems(o);
        fn_StoreTutorialsOption(o);
        MN_INT(v, "mi_TutorialsOpened") = 0;
    }
    else if (Is(v, "mi_CameraPage", p))
    {
        fn_RefreshCameraItems(o);
        fn_StoreCameraOptions(o);
    }
    else if (Is(v, "mi_LanguagePage", p))
    {
        fn_SelectLanguageItem(o);
        fn_StoreLanguageOption(o);
    }
    else if (Is(v, "mi_DisplayPage", p))
        fn_RefreshDisplayOptionItems(o);
    else if (Is(v, "mi_ControlsPage", p))
    {
        fn_RefreshInputOptionItems(o);
        fn_StoreInputOption(o);
    }
    // Opened last, so the items are already up to date when the page appears. The options, save,
    // pause and death pages need no preparation and come straight here.
    AI_GUIOpenPage(p, 0, 1);
}

// Leaving the sound and camera pages restores their options, while the tutorials and controls
// pages apply theirs. Leaving the save page returns to the save box instead, after closing the
// page and stopping track 3.
void Back(OBJ_tdst_GameObject* o, char* v, int32_t p)
{
    if (Is(v, "mi_SoundPage", p))
    {
        fn_RestoreVolumeOptions(o);
        fn_StopMusicSample(o);
        fn_StopVoiceSample(o);
        AI_AITrackStop(3);
    }
    else if (Is(v, "mi_TutorialsPage", p))
        fn_ApplyTutorialsOption(o);
    else if (Is(v, "mi_CameraPage", p))
        fn_RestoreCameraOptions(o);
    else if (Is(v, "mi_ControlsPage", p))
        fn_ApplyInputOption(o);
    else if (Is(v, "mi_SavePage", p))
    {
        AI_GUIClosePage(-1, 1);
        AI_AITrackStop(3);
        fn_OpenSaveMessageBox(o);
    }
}

// With three saves the accepted slots are -1 to 2; with none, only -1. A refused slot leaves the
// page open and saves nothing.
void Save(OBJ_tdst_GameObject* o, char* v, int32_t slot)
{
    // The slot comes from the message: a new save (-1) or one of the
    // profile's saves, nothing else.
    if (slot < -1 || slot >= AI_SAVGetSaveCount())
    {
        EmptyRoutine("Menus: save slot %d out of range", slot);
        return;
    }
    // Comes before the save call, which takes mi_OptionWord as an argument. The outcome is left to
    // the track-3 function set at the end.
    fn_StoreAllOptions(o);
    AI_GUIClosePage(-1, 0);
    AI_SAVSaveGame(slot, MN_INT(v, "mi_SavePointCode"), GS_INT(Menus_pc_State(), "mi_OptionWord"));
    AI_AITrackSet(3, Fn(Menus_C_Key_Menus_SaveResult));
}

void Command(OBJ_tdst_GameObject* o, char* v, int32_t id, int32_t p)
{
    char* s = Menus_pc_State();
    OBJ_tdst_GameObject* global = GF_pst_Object(GameFlow_C_GlobalKey);
    switch (id)
    {
    case Menus_C_CmdQuit:
        GS_INT(s, "mi_QuitFlag") = 1;
        fn_CloseMenuForMapChange(o);
        fn_ChangeMapDefaultEntry(global, GameFlow_C_TitleMap);
        return;
    case Menus_C_CmdLanguage:
        Language(o, v, p);
        return;
    case Menus_C_CmdStep:
        Step(o, v, p);
        return;
    case Menus_C_CmdOpenPage:
        OpenPage(o, v, p);
        return;
    case Menus_C_CmdRestart:
        if (MN_INT(v, "mb_MenuOpen") && MN_FLOAT(v, "mf_OpenTime") > 0.0f)
            MN_FLOAT(v, "mf_OpenTime") = -1.0f;
        fn_CloseMenuForMapChange(o);
        fn_RestartCurrentMap(global);
        return;
    case Menus_C_CmdBack:
        Back(o, v, p);
        return;
    case Menus_C_CmdSave:
        Save(o, v, p);
        return;
    case Menus_C_CmdKeepVolumes:
        fn_StopMusicSample(o);
        fn_StopVoiceSample(o);
        AI_AITrackStop(3);
        return;
    case Menus_C_CmdLookAxis:
        // The axis and tutorials commands give a value and store the option at once, whereas Step
        // flips it and leaves storing to other calls. Any nonzero p counts as 1.
        GS_INT(s, "mi_InvertLookAxis") = p != 0;
        fn_StoreCameraOptions(o);
        return;
    case Menus_C_CmdNavigationAxis:
        GS_INT(s, "mi_InvertNavigationAxis") = p != 0;
        fn_StoreCameraOptions(o);
        return;
    case Menus_C_CmdFrequency:
        fn_SetCameraInsertFrequency(GF_pst_Object(GameFlow_C_CameraManagerKey), p);
        fn_StoreCameraOptions(o);
        return;
    case Menus_C_CmdDisplay216:
        GS_INT(s, "mi_DebugAllowed") = p != 0;
        return;
    case Menus_C_CmdDisplay188:
        GS_INT(s, "mi_ShowInterface") = p != 0;
        return;
    case Menus_C_CmdDisplay152:
        GS_INT(s, "mi_DisplayOption") = p != 0;
        return;
    case Menus_C_CmdTutorials:
        GS_INT(s, "mi_TutorialsOn") = p != 0;
        fn_StoreTutorialsOption(o);
        return;
    default:
        return;
    }
}

// Messages in arrival order; those that commands send to the menu itself
// are taken in the same call.
void Dispatch(OBJ_tdst_GameObject* o, char* v)
{
    // The outer loop repeats because a handled command may have queued more. A command that always
    // sent another to the menu would keep it from ending.
    while (AI_MSGGetCount(o) > 0)
    {
        std::vector<AI_tdst_Message> arrived;
        // Pop hands back the newest message first, so each is put at the front: C, B, A popped
        // become A, B, C.
        while (AI_MSGGetCount(o) > 0)
            arrived.insert(arrived.begin(), *AI_MSGPop(o));
        for (const AI_tdst_Message& m : arrived)
        {
            if (m.i_Type == Menus_C_MsgReducedState)
                AI_AITrackSet(2, Fn(Menus_C_Key_Menus_ReducedState));
            else if (m.i_Type == Menus_C_MsgFullState)
                AI_AITrackSet(2, Fn(Menus_C_Key_Menus_FullState));
            else if (m.i_Type == Menus_C_MsgCommand)
                Command(o, v, m.i_Id, m.i_Param);
        }
    }
}

// A white fade step: the next state, the resume point and the wait.
int32_t FadeStep(OBJ_tdst_GameObject* o, char* v, float in, float hold, float out, int32_t next, uint32_t resume)
{
    Menus_WhiteFade(o, in, hold, out);
    // Stored before the wait starts, so the call after it goes on with the next step instead of
    // fading again.
    MN_INT(v, "mi_SaveSequence") = next;
    // The marker takes a plain number in place of a node, which ResumedFromWait later looks for.
    // With no current track node, no resume point is left.
    if (Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode)
        *marker = Ptr32<AI_tdst_Node>::FromRaw(resume);
    return AI_TIMEWait(FadeWait);
}

// One step of the save-point sequence; true when it started a wait (its
// code in *code).
bool Sequence(OBJ_tdst_GameObject* o, char* v, int32_t* code)
{
    // A reference to the menu's variable, so assigning to state carries over to the next frame.
    int32_t& state = MN_INT(v, "mi_SaveSequence");
    switch (state)
    {
    case 0:
        return false;
    case SeqStartFade:
        *code = FadeStep(o, v, 0.5f, 10000000.0f, 0.0f, SeqOpenMenu, 72);
        return true;
    case SeqOpenMenu:
        // Set before the background update, as SeqEnd also does, so that the update sees the new
        // open state.
        MN_INT(v, "mb_MenuOpen") = 1;
        fn_UpdateMenuBackground(o, 1);
        *code = FadeStep(o, v, 0.0f, 0.0f, 0.5f, SeqOpenBox, 67);
        return true;
    case SeqOpenBox:
        AI_GFXDelete(o, Menus_C_WhiteFadeId);
        // The state is not advanced here, so while another page is active this step comes round
        // again every frame and the save box waits for it to close.
        if (!AI_GUIHasActivePage())
            fn_OpenSaveMessageBox(o);
        return false;
    case SeqMovieFade:
        *code = FadeStep(o, v, 0.5f, 10000000.0f, 0.0f, SeqMovie, 63);
        return true;
    case SeqMovie:
        // The movie waits until no page is active. The step after it is SeqOpenMenu, the same one
        // an ordinary save point reaches.
        if (!AI_GUIHasActivePage())
        {
            AI_VIDPlayMovie(0, MN_INT(v, "mi_SavePointCode"), 0, 0);
            state = SeqOpenMenu;
        }
        return false;
    case SeqEndFade:
        *code = FadeStep(o, v, 0.5f, 10000000.0f, 0.0f, SeqEnd, 69);
        return true;
    case SeqEnd:
        AI_GFXDelete(o, Menus_C_WhiteFadeId);
        AI_GFXResetEffect1023(o, -1, 0.0f, 0.2f, 0.5f);
        MN_INT(v, "mi_InputLock") = InputLockFrames;
        MN_INT(v, "mb_MenuOpen") = 0;
        SOUND_ResumeGroup(Menus_C_Music);
        fn_UpdateMenuBackground(o, 1);
        fn_ResumeGameFromMenu(o);
        state = 0;
        return false;
    // Other values, including those above 0, belong to the save process and not to the fades.
    default:
        fn_SaveGameProcess(o);
        return false;
    }
}

// Returns true once per wait: a matching marker is replaced before returning, so the following
// call runs normally.
bool ResumedFromWait()
{
    Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode;
    if (!marker)
        return false;
    for (uint32_t point : ResumePoints)
        if (marker->Raw() == point)
        {
            *marker = Ptr32<AI_tdst_Node>::FromRaw(AI_C_TrackCompiled);
            return true;
        }
    return false;
}
} // namespace

int32_t Menus_Commands()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // The call that ends a wait skips messages and sequence steps. Queued messages stay for the
    // next call, which also takes the step FadeStep stored.
    if (!ResumedFromWait())
    {
        MN_INT(v, "mi_MediumStatus") = AI_SAVGetStatus(MediumStatusKind);
        if (MN_INT(v, "mi_RefreshTutorials"))
        {
            fn_RefreshTutorialsItems(o);
            MN_INT(v, "mi_RefreshTutorials") = 0;
        }
        // Messages come first, so a command's effect on the menu's variables is seen by the
        // sequence step in the same frame.
        Dispatch(o, v);
        int32_t code = AI_C_Code_CompiledEnd;
        if (Sequence(o, v, &code))
            return code;
    }
    // The boxes are polled after a resumed wait as well, but not in a call that starts one, since
    // that has already returned its wait code.
    if (MN_INT(v, "mi_ConfirmNoSaveBox"))
        fn_ConfirmNoSaveMBProcess(o);
    if (MN_INT(v, "mi_ConfirmQuitBox"))
        fn_ConfirmQuitMBProcess(o);
    return AI_C_Code_CompiledEnd;
}
