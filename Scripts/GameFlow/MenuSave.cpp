// The save flow at a save point: the white screen, the save box (save, do
// not save, or see the save point's movie again), the confirm box, the slot
// page and the save's result; the states that wait for the save medium;
// and the confirm box before quitting to the title world.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"

namespace
{
// This value and OtherBox serve in Answer just to word the log line. Both lie above the numbers of
// the buttons, so they are folded like other bad answers.
constexpr int32_t NoBox = 0x10000;
constexpr int32_t OtherBox = 0x20000;
constexpr int32_t SaveStatusKind = 0;
constexpr int32_t SlotListStatusKind = 1;
constexpr int32_t MediumCheckStatusKind = 2;
constexpr int32_t LastMessage = 24;

enum : int32_t
{
    TextQuestion = 8,
    TextReplay = 9,
    TextNo = 11,
    TextYes = 12,
    TextConfirm = 19,
    MediumAnswer = 26,
    MediumMessage = 33,
};

const char* GameText(char* v, int32_t entry)
{
    return Menus_sz_Text(Menus_st_Text(MN_TEXT(v, "mt_GameTexts"), entry));
}

const char* MediumText(char* v, int32_t entry)
{
    return Menus_sz_Text(Menus_st_Text(MN_TEXT(v, "mt_MediumTexts"), entry));
}

// The code is group x 10 + number. Group 3, number 2 gives 32 and two answers; group 12, number 3
// gives 123 and three; group 24, number 4 gives 244, the exception with two.
bool TwoAnswers(int32_t code)
{
    return code < 100 || code == 244;
}

// The answer of the box, reported and folded to `fallback` when it is not
// one the box offers (fallback 0: ignored). 0 while none has come.
int32_t Answer(int32_t box, int32_t offered, int32_t fallback, const char* procedure)
{
    // With two answers offered, 1 and 2 pass through, while 3 is logged and becomes the fallback.
    const int32_t a = AI_GUIGetPCMenuAnswer(box);
    if (a == 0 || (a >= 1 && a <= offered))
        return a;
    EmptyRoutine("%s: %s", procedure, a == NoBox ? "No MessageBox" : a == OtherBox ? "Wrong MessageBox" : "Error");
    // A fallback of 0 comes back as -1, because callers read 0 as "no answer yet" and would go on
    // polling. fn_ConfirmQuitMBProcess thus forgets its box and does not quit.
    return fallback ? fallback : -1;
}

void MediumBox(char* v)
{
    // One button and no handle kept: nothing here waits for the answer to this box.
    AI_GUIShowMessageBox(MediumText(v, MediumMessage), 1, 0, MediumText(v, MediumAnswer), "", "");
}

void SlotsLeft(char* v)
{
    // Being nonzero, the value keeps Menus_FullState from acting on the pause action or closing
    // the menu.
    MN_INT(v, "mi_SaveSequence") = -2;
}

void OpenSlotPage(char* v)
{
    AI_GUIOpenPage(MN_INT(v, "mi_SavePage"), 1, 1);
    // The flag also makes fn_UpdateMenuBackground show the background and raise the dimmer behind
    // the page.
    MN_INT(v, "mb_MenuOpen") = 1;
}
} // namespace

void SaveGameMessageBox(OBJ_tdst_GameObject* menu, int32_t group, int32_t number)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    // Refused before anything is changed. A second fn_PauseForMenu during a pause would store the
    // menu's factor of 1 over the one saved for the game.
    if (AI_GUIHasActivePage())
    {
        EmptyRoutine("SaveGameMessageBox cannot open if menu is already on");
        return;
    }
    fn_PauseForMenu(o);
    // Started after fn_PauseForMenu, which pauses this same sound group. The handle is what
    // fn_iGetSamplePlayId later uses to find the line.
    if (group < 10)
        MN_INT(v, "mi_LineHandle") = AI_SNDPlayAndTrack(o, Menus_C_Voices, Menus_C_SndSavePoint);
    const int32_t code = group * 10 + number;
    MN_INT(v, "mi_SavePointCode") = code;
    if (TwoAnswers(code))
        MN_INT(v, "mi_SaveSequence") = -7;
    else
    {
        // Codes with three answers start from another step than those with two, and begin with the
        // white fade.
        MN_INT(v, "mi_SaveSequence") = -3;
        Menus_WhiteFade(o, 0.0f, 10000000.0f, 0.0f);
    }
    // While this is 1, Menus_FullState counts the save as running, even at moments when
    // mi_SaveSequence is 0.
    MN_INT(v, "mi_SaveFlow") = 1;
}

void fn_OpenSaveMessageBox(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t code = MN_INT(v, "mi_SavePointCode");
    AI_SAVSetSavePoint(code);
    const bool two = TwoAnswers(code);
    // From here mi_SaveSequence holds the handle of the box in place of a negative step number,
    // and fn_SaveGameProcess polls it as such. The third text stays empty when the code has two
    // answers.
    MN_INT(v, "mi_SaveSequence") =
        AI_GUIShowMessageBox(GameText(v, TextQuestion), two ? 2 : 3, 0, GameText(v, TextYes), GameText(v, TextNo),
                             two ? "" : GameText(v, TextReplay));
}

void fn_SaveGameProcess(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    // Must agree with the number of buttons that fn_OpenSaveMessageBox gave the box for the same
    // code.
    const int32_t offered = TwoAnswers(MN_INT(v, "mi_SavePointCode")) ? 2 : 3;
    // A bad answer counts as 2, "do not save", which still leads to the confirm box, so the flow
    // is not left without a question.
    const int32_t a = Answer(MN_INT(v, "mi_SaveSequence"), offered, 2, "fn_SaveGameProcess");
    if (a == 0)
        return;
    // The handle is used up. Saving without a medium and answer 3 write a new step below; after
    // answer 2 the value stays 0 and the confirm box has its own variable.
    MN_INT(v, "mi_SaveSequence") = 0;
    if (a == 1)
    {
        SOUND_PauseGroup(Menus_C_Music);
        // The slot page needs a medium. With a status of 0 the player gets the message instead and
        // the sequence goes to -2.
        if (MN_INT(v, "mi_MediumStatus"))
            OpenSlotPage(v);
        else
        {
            MediumBox(v);
            SlotsLeft(v);
        }
    }
    else if (a == 3)
        MN_INT(v, "mi_SaveSequence") = -1;
    else
        MN_INT(v, "mi_ConfirmNoSaveBox") = AI_GUIShowMessageBox(GameText(v, TextConfirm), 2, 1, GameText(v, TextYes),
                                                                GameText(v, TextNo), "");
}

void fn_ConfirmNoSaveMBProcess(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    // The fallback 2 means "no", so a bad answer leads back to the save question and does not drop
    // the save.
    const int32_t a = Answer(MN_INT(v, "mi_ConfirmNoSaveBox"), 2, 2, "fn_ConfirmNoSaveMBProcess");
    if (a == 0)
        return;
    MN_INT(v, "mi_ConfirmNoSaveBox") = 0;
    if (a != 1)
    {
        fn_OpenSaveMessageBox(o);
        return;
    }
    AI_GUIClosePage(-1, 1);
    // mi_SaveFlow is cleared below, but this nonzero step keeps the pause action blocked until the
    // sequence returns to 0.
    MN_INT(v, "mi_SaveSequence") = -5;
    int32_t playing = -1;
    fn_iGetSamplePlayId(o, &playing);
    // Played just when no voice is queued and neither the voice sample nor the tracked line is
    // playing, so that it does not talk over them.
    if (AI_SNDIsVoiceQueueEmpty() && playing == -1)
        AI_SNDPlay(o, Menus_C_Voices, Menus_C_SndResume);
    MN_INT(v, "mi_SaveFlow") = 0;
}

void fn_ConfirmQuitMBProcess(OBJ_tdst_GameObject* menu)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    // No fallback here: a bad answer becomes -1, which is handled below like "no".
    const int32_t a = Answer(MN_INT(v, "mi_ConfirmQuitBox"), 2, 0, "fn_ConfirmQuitMBProcess");
    if (a == 0)
        return;
    MN_INT(v, "mi_ConfirmQuitBox") = 0;
    if (a != 1)
        return;
    GS_INT(Menus_pc_State(), "mi_QuitFlag") = 1;
    // Closes the page and lets time run again before the map change is asked for; the usual
    // closing state is not started.
    fn_CloseMenuForMapChange(guard.pst_Object);
    fn_ChangeMapDefaultEntry(GF_pst_Object(GameFlow_C_GlobalKey), GameFlow_C_TitleMap);
}

// The save's result handed to the front end; the flow ends once it has
// been taken.
int32_t Menus_SaveResult()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    const int32_t status = AI_SAVGetStatus(SaveStatusKind);
    // Any other status leaves the state in place, to ask again on its next run.
    if (status != 1 && status != 2)
        return AI_C_Code_CompiledEnd;
    // If the front end does not take the result, nothing has been changed yet and the same result
    // is offered again on the next run.
    if (!AI_SAVNotifySaveResult(status == 1 ? 1 : 0))
        return AI_C_Code_CompiledEnd;
    // A failed save has written nothing.
    MN_INT(v, "mi_SaveFlow") = status == 1 ? 2 : 0;
    AI_GUIClosePage(-1, 1);
    MN_INT(v, "mi_SaveSequence") = -5;
    return AI_AITrackCurStop();
}

int32_t Menus_MediumCheck()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (OBJ_tdst_GameObject* global = GF_pst_Object(GameFlow_C_GlobalKey))
        fn_ResetPadState(global);
    const int32_t status = AI_SAVGetStatus(MediumCheckStatusKind);
    // Tested before the status, so a missing medium ends the wait whatever the check reports.
    if (!MN_INT(v, "mi_MediumStatus"))
    {
        MediumBox(v);
        SlotsLeft(v);
        return AI_AITrackCurStop();
    }
    if (status == 1)
    {
        AI_SAVIsCode6Or8(0, 0);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_Menus_SlotList));
        return AI_C_Code_CompiledEnd;
    }
    if (status == 2)
    {
        SlotsLeft(v);
        return AI_AITrackCurStop();
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Menus_SlotList()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    const AI_tdst_TextRef labels = MN_TEXT(v, "mt_SlotLabels");
    // Every row first gets the default label and an empty second text. Slots that the list below
    // does not name keep these, so no text from an earlier listing stays behind.
    for (uint32_t i = 0; i < Menus_C_SaveSlots; i++)
    {
        const int32_t set = MN_INT(v, "mi_SlotSets", i);
        AI_GUIVisualSetSetElementValue(set, 0, Menus_sz_Text(labels));
        AI_GUIVisualSetSetElementValue(set, 1, "");
    }
    const int32_t status = AI_SAVGetStatus(SlotListStatusKind);
    const bool medium = MN_INT(v, "mi_MediumStatus") != 0;
    // Status 2 with a medium present still opens the page, with the rows as just reset.
    if (status == 1 || (status == 2 && medium))
    {
        if (status == 1)
        {
            const int32_t count = AI_SAVIsCode6Or8(0, 1);
            for (int32_t i = 0; i < count; i++)
            {
                // The list's order need not be the slots' order: each entry names its own slot. An
                // index outside the slots is skipped, as it would read past mi_SlotSets.
                const int32_t index = AI_SAVIsCode6Or8(i, 4);
                if (index < 0 || index >= static_cast<int32_t>(Menus_C_SaveSlots))
                    continue;
                const int32_t set = MN_INT(v, "mi_SlotSets", static_cast<uint32_t>(index));
                if (AI_SAVIsCode6Or8(i, 8))
                {
                    int32_t d = AI_SAVIsCode6Or8(i, 7);
                    // Label 2 is kept for the entries handled in the else branch, so the numbers
                    // from 2 up move one on: 1 stays 1, 2 becomes 3, 3 becomes 4.
                    if (d > 1)
                        d += 1;
                    AI_GUIVisualSetSetElementValue(set, 0, AI_SAVGetSaveName());
                    AI_GUIVisualSetSetElementValue(set, 1, Menus_sz_Text(Menus_st_Text(labels, d)));
                }
                else
                    AI_GUIVisualSetSetElementValue(set, 0, Menus_sz_Text(Menus_st_Text(labels, 2)));
            }
        }
        OpenSlotPage(v);
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_Menus_SlotWatch));
        return AI_C_Code_CompiledEnd;
    }
    // Status 2 gets here just without a medium, since the test above took the other case. With -1
    // and a medium present, the flow ends without a message.
    if (status == 2 || status == -1)
    {
        if (!medium)
            MediumBox(v);
        SlotsLeft(v);
        return AI_AITrackCurStop();
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Menus_SlotWatch()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    const bool medium = MN_INT(v, "mi_MediumStatus") != 0;
    // The page stays as long as the medium is present and the list has not gone to -1.
    if (medium && AI_SAVGetStatus(SlotListStatusKind) != -1)
        return AI_C_Code_CompiledEnd;
    AI_GUIClosePage(-1, 0);
    if (!medium)
        MediumBox(v);
    SlotsLeft(v);
    return AI_AITrackCurStop();
}

int32_t Menus_MessageSequence()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A reference, so the step forward is kept between runs. Each run shows one message; 24 is
    // still shown, and the run that finds 25 stops the track.
    int32_t& n = MN_INT(v, "mi_SequenceText");
    if (n > LastMessage)
        return AI_AITrackCurStop();
    AI_GUIShowMessageBox(MediumText(v, n), 1, 0, MediumText(v, MediumAnswer), "", "");
    n += 1;
    return AI_C_Code_CompiledEnd;
}
