// The title menu's command handler (track 0, every frame): the commands its
// pages and the front end send as messages of type 50, the two-step movie
// start, and the secret key sequence; and the title menu's clean-up.
#include "AIbuiltins.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vid.h"
#include "AIfunctions_wor.h"
#include "AIlog.h"
#include "AItime.h"
#include "MenusKeys.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "SCRmessages.h"
#include "SOUNDbinding.h"
#include "TEXTload.h"
#include "TitleMenuPrivate.h"

namespace
{
using Object = OBJ_tdst_GameObject;

// A movie start takes three runs. The command run opens the blank page and sets label 30; the run
// at 30 plays the movie and sets 31; the run at 31 closes the page and goes on with the messages.
// A wait separates them.
constexpr uint32_t LabelMovie = 30;
constexpr uint32_t LabelMovieShown = 31;
constexpr float MovieWait = 0.5f;
constexpr float SecretTimeout = 1.5f;
constexpr int32_t MovieKindCinematic = 1;
constexpr int32_t MsgHeroCommand = 234;
constexpr int32_t MsgStartGame = 110;
// The movie items' numbers run 0-5; 9010 + 10 n + language names a movie.
constexpr int32_t Movies = 6;
constexpr int32_t MovieBase = 9010;

// The secret sequence answers only in a debug build, with the debug
// combinations allowed, while the modifier is held.
constexpr int32_t SecretModifier = 11;
#ifdef NDEBUG
constexpr bool DebugBuild = false;
#else
constexpr bool DebugBuild = true;
#endif

AI_tdst_Function* Fn(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

Object* Menu()
{
    return GF_pst_Object(GameFlow_C_InGameMenuKey);
}

Object* Global()
{
    return GF_pst_Object(GameFlow_C_GlobalKey);
}

// Moves the selected slot by one when p is the selector value or its negative; other values do
// nothing.
void SlotStep(Object* o, char* t, int32_t p)
{
    int32_t& slot = TM_INT(t, "mi_Slot");
    const int32_t selector = TM_INT(t, "mi_SlotSelector");
    const int32_t before = slot;
    if (p == selector && slot < TitleMenu_C_Slots - 1)
        slot += 1;
    else if (p == -selector && slot > 0)
        slot -= 1;
    // At either end of the list the slot stays the same, so there is no sound and the slot routine
    // is not started again.
    if (slot == before)
        return;
    AI_SNDPlay(o, Menus_C_Effects, Menus_C_SndNavigate);
    AI_AITrackSet(3, Fn(Menus_C_Key_TitleMenu_SaveSlots));
}

// Answers for the load page alone. With a non-zero medium status the slots are shown; with 0, or
// when the in-game menu has no variables, a message box opens instead.
void LoadGamePage(char* t, int32_t p)
{
    if (p != TM_INT(t, "mi_LoadPage"))
        return;
    char* m = GF_pc_VarsOf(Menu());
    if (m && MN_INT(m, "mi_MediumStatus") != 0)
    {
        AI_AITrackSet(3, Fn(Menus_C_Key_TitleMenu_SaveSlots));
        return;
    }
    // Without the menu's variables there is no text list to take from, so an empty text reference
    // stands in for it.
    const AI_tdst_TextRef medium = m ? MN_TEXT(m, "mt_MediumTexts") : AI_tdst_TextRef{AI_C_TextNone, 0};
    AI_GUIShowMessageBox(Menus_sz_Text(Menus_st_Text(medium, 33)), 1, 0, Menus_sz_Text(Menus_st_Text(medium, 26)),
                         "", "");
}

// What happens depends on the page that was left: the load page ends the slot routine on track 3,
// the optional page needs nothing, and the main page starts the idle wait afresh.
void Back(char* t, int32_t p)
{
    if (p == TM_INT(t, "mi_LoadPage"))
        AI_AITrackStop(3);
    else if (p == TM_INT(t, "mi_OptionalPage"))
        return;
    else if (p == TM_INT(t, "mi_MainPage"))
    {
        TM_INT(t, "mb_InputSeen") = 0;
        // The idle time counts from now, and the input mark is cleared with it, before track 2
        // takes the idle routine.
        TM_FLOAT(t, "mf_IdleTime") = AI_TIMEGetTime();
        AI_AITrackSet(2, Fn(Menus_C_Key_TitleMenu_Idle));
    }
}

// The slot to load: the front end's load page sends it; the slot line
// sends -1 for the slot it shows selected.
void LoadSlot(char* t, int32_t p)
{
    const int32_t slot = p == TitleMenu_C_SelectedSlot ? TM_INT(t, "mi_Slot") : p;
    // Tested after the selected slot has been filled in, so a stored slot out of range is refused
    // as well.
    if (slot < 0 || slot >= TitleMenu_C_Slots)
    {
        EmptyRoutine("TitleMenu: save slot %d out of range", slot);
        return;
    }
    TM_INT(t, "mi_Slot") = slot;
    AI_SAVLoadGame(slot);
    TM_INT(t, "mb_LoadResult") = 0;
    // Track 3 also carries the slot routine, which the result routine replaces here.
    AI_AITrackSet(3, Fn(Menus_C_Key_TitleMenu_LoadResult));
}

// Starts the movie: the blank page and a fade now, the movie itself on the
// run after the wait. False when the number names no movie.
bool Movie(Object* o, char* t, int32_t n)
{
    if (n < 0 || n >= Movies)
    {
        EmptyRoutine("TitleMenu: movie %d does not exist", n);
        return false;
    }
    // Movie 2 in language 1 gives 20 + 9010 + 1 = 9031. Ten numbers belong to each movie, so a
    // language number of 10 would name the next movie.
    TM_INT(t, "mi_MovieNumber") = n * 10 + MovieBase + TEXT_GetLanguage();
    AI_GUIOpenPage(TM_INT(t, "mi_StartPage"), 0, 1);
    AI_GFXResetEffect1023(o, GameFlow_C_Black, 0.45f, 0.5f, 0.5f);
    AI_SNDPlay(o, Menus_C_Music, TitleMenu_C_SndMovieStart);
    return true;
}

// Closes the pages, loads the options and wakes the camera manager before it sends any start
// message, so the receivers begin with these in place. The game time is reset at the end.
void NewGame(char* t)
{
    AI_GUIClosePage(-1, 1);
    Object* menu = Menu();
    if (menu)
        fn_LoadOptionsFromProfile(menu);
    if (char* m = GF_pc_VarsOf(menu))
        MN_INT(m, "mb_TitleIdle") = 0;
    if (Object* camera = GF_pst_Object(GameFlow_C_CameraManagerKey))
    {
        AI_OBJSetStatusFlags(camera, 0, OBJ_C_StatusFlag_Deactivated);
        AI_OBJResume(camera);
    }
    // The casts give all three entries one type, which the braced list needs. Receivers that are
    // not there are skipped, and the menu is told last.
    for (Object* receiver : {static_cast<Object*>(TM_OBJ(t, "mo_StartReceiverB")),
                             static_cast<Object*>(TM_OBJ(t, "mo_StartReceiverA")), menu})
        if (receiver)
            SCR_Send(receiver, {MsgStartGame, 0});
    if (Object* hero = GF_pst_Object(Menus_C_HeroKey))
        SCR_Send(hero, {2, MsgHeroCommand}, 1);
    PCClock_ResetGameTime();
}

void LoadMap(char* t, int32_t i)
{
    // The pages send 0-125 only; anything else would read past the table.
    if (i < 0 || i >= static_cast<int32_t>(TitleMenu_C_Levels))
    {
        EmptyRoutine("TitleMenu: level %d out of range", i);
        return;
    }
    // The options are loaded before the change of world is asked for.
    if (Object* menu = Menu())
        fn_LoadOptionsFromProfile(menu);
    AI_GUIClosePage(-1, 1);
    // The world and its start come from two tables that share the index, so an entry added to one
    // needs its partner in the other.
    if (Object* global = Global())
        fn_ChangeMap(global, TM_INT(t, "mk_LevelWorlds", i), TM_INT(t, "mk_LevelStarts", i));
    PCClock_ResetGameTime();
}

// Carries out one command; false when it started a movie wait.
bool Command(Object* o, char* t, int32_t id, int32_t p)
{
    char* s = Menus_pc_State();
    Object* menu = Menu();
    switch (id)
    {
    case TitleMenu_C_CmdSlotStep:
        SlotStep(o, t, p);
        break;
    case TitleMenu_C_CmdLoadGamePage:
        LoadGamePage(t, p);
        break;
    case TitleMenu_C_CmdBack:
        Back(t, p);
        break;
    case TitleMenu_C_CmdOptionalPage:
        TM_INT(t, "mi_Cleared2276") = 0;
        TM_INT(t, "mi_Cleared8") = 0;
        // -1 means that there is no optional page to open.
        if (TM_INT(t, "mi_OptionalPage") != -1)
            AI_GUIOpenPage(TM_INT(t, "mi_OptionalPage"), 0, 1);
        break;
    case TitleMenu_C_CmdAdjust:
        // A platform adjustment this platform does not keep: only its sound.
        if (p != 0 && p != 2)
            AI_SNDPlay(o, Menus_C_Effects, Menus_C_SndNavigate);
        break;
    case TitleMenu_C_CmdConfirm:
        AI_SNDPlay(o, Menus_C_Effects, Menus_C_SndConfirm);
        break;
    case TitleMenu_C_CmdLoadSlot:
        LoadSlot(t, p);
        break;
    case TitleMenu_C_CmdMovie:
        // The result is turned round: a started movie returns false and makes the caller wait,
        // while a bad number returns true and the next message is handled.
        return !Movie(o, t, p);
    case TitleMenu_C_CmdTitleWorld:
        AI_GUIClosePage(-1, 1);
        // Added with an or, so the other opening flags stay. It is set before the change of world
        // is asked for.
        GS_INT(s, "mi_OpeningFlags") |= GameState_C_TitleReturn;
        if (Object* global = Global())
            fn_ChangeMap(global, static_cast<int32_t>(TitleMenu_C_TitleWorld), -1);
        PCClock_ResetGameTime();
        break;
    case TitleMenu_C_CmdNewGame:
        NewGame(t);
        break;
    case TitleMenu_C_CmdLoadMap:
        LoadMap(t, p);
        break;
    case TitleMenu_C_CmdStopIdle:
        // Track 2 is where Back puts the idle routine.
        AI_AITrackStop(2);
        break;
    case Menus_C_CmdLookAxis:
        // Any value but 0 is kept as 1. The state is written first and the camera options are
        // stored after it.
        GS_INT(s, "mi_InvertLookAxis") = p != 0;
        fn_StoreCameraOptions(menu);
        break;
    case Menus_C_CmdNavigationAxis:
        GS_INT(s, "mi_InvertNavigationAxis") = p != 0;
        fn_StoreCameraOptions(menu);
        break;
    case Menus_C_CmdFrequency:
        fn_SetCameraInsertFrequency(GF_pst_Object(GameFlow_C_CameraManagerKey), p);
        fn_StoreCameraOptions(menu);
        break;
    // This option and the next two go into the game state and are not stored through the menu,
    // unlike the camera and tutorial options.
    case Menus_C_CmdDisplay216:
        GS_INT(s, "mi_DebugAllowed") = p != 0;
        break;
    case Menus_C_CmdDisplay188:
        GS_INT(s, "mi_ShowInterface") = p != 0;
        break;
    case Menus_C_CmdDisplay152:
        GS_INT(s, "mi_DisplayOption") = p != 0;
        break;
    case Menus_C_CmdTutorials:
        GS_INT(s, "mi_TutorialsOn") = p != 0;
        fn_StoreTutorialsOption(menu);
        break;
    // The options, the ended mark and the closing of the pause menu all come before the change of
    // world, which uses the world's default entry.
    case TitleMenu_C_CmdOpeningDone:
        fn_LoadOptionsFromProfile(menu);
        GS_INT(s, "mi_OpeningEnded") = 1;
        fn_ClosePauseMenu(menu);
        if (Object* global = Global())
            fn_ChangeMapDefaultEntry(global, static_cast<int32_t>(TitleMenu_C_TitleWorld));
        break;
    // Unknown commands are ignored, and the caller carries on with the next message.
    default:
        break;
    }
    return true;
}

// Follows the sequence one key per step, with the progress kept in the menu's variables between
// frames. It does nothing unless this is a debug build and the game state allows the combinations.
void CheckSecretSequence(Object* o)
{
    char* t = GF_pc_VarsOf(o);
    char* s = GF_pc_StateVars();
    if (!t || !DebugBuild || !s || !GS_INT(s, "mi_DebugAllowed"))
        return;
    // Keys pressed while a page is open or the letterbox shows do not count.
    if (AI_GUIHasActivePage() || AI_WORGetLetterbox() != 0.0f)
        return;
    int32_t& step = TM_INT(t, "mi_SecretStep");
    const float now = AI_TIMEGetTime();
    // The time runs from the last right key, so the limit applies to each gap and not to the whole
    // sequence.
    if (step != 0 && now - TM_FLOAT(t, "mf_SecretTime") > SecretTimeout)
        step = 0;
    // The step is used as an index into mi_Secret just below, so a stored value outside the table
    // starts again at 0.
    if (step < 0 || step >= static_cast<int32_t>(TitleMenu_C_SecretSteps))
        step = 0;
    // A wrong key neither advances nor resets the sequence; the timeout alone takes the progress
    // back.
    if (!AI_INOIsPressed(0, SecretModifier) || !AI_INOIsJustPressed(0, TM_INT(t, "mi_Secret", step)))
        return;
    step += 1;
    TM_FLOAT(t, "mf_SecretTime") = now;
    if (step == static_cast<int32_t>(TitleMenu_C_SecretSteps))
    {
        // Reset before the change of world, so the next attempt starts from the first key.
        step = 0;
        if (Object* global = Global())
            fn_ChangeMap(global, static_cast<int32_t>(TitleMenu_C_SecretWorld),
                         static_cast<int32_t>(TitleMenu_C_SecretStart));
    }
}
} // namespace

// The guard makes the given title object's variables available, and nothing is checked when it
// does not hold.
void fn_CheckSecretSequence(OBJ_tdst_GameObject* title)
{
    SCR_tdst_ProcGuard guard(title);
    if (guard)
        CheckSecretSequence(guard.pst_Object);
}

// The track label tells which part of the movie start this run belongs to; with any other label it
// is an ordinary run that checks the key sequence and empties the box.
int32_t TitleMenu_Commands()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* t = GF_pc_CurrentVars();
    if (!o || !t)
        return AI_C_Code_CompiledEnd;
    const uint32_t label = TitleMenu_ul_Label();
    if (label == LabelMovie)
    {
        // The effects and voices are stopped before the movie begins, and the music group gets its
        // own sound for it.
        SOUND_StopGroup(Menus_C_Effects);
        SOUND_StopGroup(Menus_C_Voices);
        AI_SNDPlay(o, Menus_C_Music, TitleMenu_C_SndMovieShown);
        AI_VIDPlayMovie(MovieKindCinematic, TM_INT(t, "mi_MovieNumber"), 1, 0);
        TitleMenu_SetLabel(LabelMovieShown);
        return AI_TIMEWait(MovieWait);
    }
    // Back after the movie wait: the page that Movie opened is closed, and the key sequence is
    // left out for this run.
    if (label == LabelMovieShown)
        AI_GUIClosePage(TM_INT(t, "mi_StartPage"), 0);
    else
        fn_CheckSecretSequence(o);
    while (AI_MSGGetCount(o) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(o);
        // Messages of another type are dropped. A command that returns true lets the loop go on to
        // the next one.
        if (m.i_Type != Menus_C_MsgCommand || Command(o, t, m.i_Id, m.i_Param))
            continue;
        // A movie start: the rest of the box waits for the next runs.
        TitleMenu_SetLabel(LabelMovie);
        return AI_TIMEWait(MovieWait);
    }
    // Takes back label 31, as the next run would otherwise close the start page again and skip the
    // key sequence.
    TitleMenu_SetLabel(AI_C_TrackCompiled);
    return AI_C_Code_CompiledEnd;
}

// Takes away what the menu has on screen: its background, by the stored id, and the interface
// elements it owns.
int32_t TitleMenu_CleanUp()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* t = GF_pc_CurrentVars();
    if (!o || !t)
        return AI_C_Code_CompiledEnd;
    AI_GFXDelete(o, TM_INT(t, "mi_BackgroundId"));
    AI_GUIRemoveOwnerElements(o);
    return AI_C_Code_CompiledEnd;
}
