// The title menu's waiting states: the idle page watching for input, the
// fade-in from black, the save-slot line of the load-game page and the wait
// while it is open, and the load result that restores a saved game.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vid.h"
#include "AItime.h"
#include "GFXoverlay.h"
#include "MenusKeys.h"
#include "SCRbuiltins.h"
#include "TitleMenuPrivate.h"

namespace
{
using Object = OBJ_tdst_GameObject;

// Runs the title menu's tracks once the pages are built. TitleMenu_FadeIn lifts the black, then
// opens the main page or changes to TitleMenu_Idle. TitleMenu_SaveSlots fills the slot line, opens
// the load page and changes to TitleMenu_SlotWait, which closes the page when the medium fails;
// TitleMenu_LoadResult restores the loaded game and changes the map. These functions do not block:
// they are run again and keep their progress in the title's variables or the track label. The
// overlay and fade ids must match those used when the pages were built.
constexpr int32_t SlotOverlay = 82;
constexpr int32_t FadeId = 1023;
constexpr int32_t LeftArrow = 0, RightArrow = 1, FirstIcon = 2;
constexpr uint32_t Drawn = 1;
constexpr int32_t StatusMedium = 1, StatusLoad = 3;
constexpr int32_t MediumNoSaves = 32, MediumMissing = 33, MediumAnswer = 26;
constexpr int32_t GameActions = 16;
constexpr float StickDeadZone = 0.25f;
constexpr float FadeSeconds = 0.5f;
constexpr uint32_t LabelLoaded = 3;
constexpr float LoadedWait = 0.5f;

Object* Menu()
{
    return GF_pst_Object(GameFlow_C_InGameMenuKey);
}

AI_tdst_TextRef MenuRef(const char* name)
{
    char* m = GF_pc_VarsOf(Menu());
    return m ? GF_Ref<AI_tdst_TextRef>(m, SCR_Var(Menus_Vars, name)) : AI_tdst_TextRef{AI_C_TextNone, 0};
}

const char* MediumText(int32_t entry)
{
    return Menus_sz_Text(Menus_st_Text(MenuRef("mt_MediumTexts"), entry));
}

void MediumBox(int32_t entry)
{
    AI_GUIShowMessageBox(MediumText(entry), 1, 0, MediumText(MediumAnswer), "", "");
}

bool MediumPresent()
{
    char* m = GF_pc_VarsOf(Menu());
    // A menu without variables counts as no medium.
    return m && MN_INT(m, "mi_MediumStatus") != 0;
}

void ShowComponent(Object* o, int32_t n, bool shown)
{
    // The masks to set and to clear are opposites, so the result does not depend on the
    // component's earlier state.
    GFX_OverlaySetCompFlags(o, SlotOverlay, n, shown ? Drawn : 0, shown ? 0 : Drawn);
}

bool InputSeen()
{
    for (int32_t action = 0; action < GameActions; action++)
        if (AI_INOIsJustPressed(0, action))
            return true;
    MATH_tdst_Vector stick;
    if (GF_f_Length(*AI_INOGetMoveStick(0, &stick)) > StickDeadZone)
        return true;
    return GF_f_Length(*AI_INOGetLookStick(0, &stick)) > StickDeadZone;
}

// The saves around the selected slot on the line: names, label cells and
// the selected slot's label.
void FillSlots(Object* o, char* t, int32_t count)
{
    const int32_t selected = TM_INT(t, "mi_Slot");
    const int32_t set = TM_INT(t, "mi_SlotSet");
    for (int32_t k = 0; k < count; k++)
    {
        // Query 4 gives the slot of save k. Only the selected slot and its two neighbours are on
        // the line: with slot 4 selected, a save in slot 5 fills name element 3 and icon column 2.
        const int32_t index = AI_SAVIsCode6Or8(k, 4);
        if (index < selected - 1 || index > selected + 1)
            continue;
        // Label 2 is kept for a save whose query 8 gives 0. Results of query 7 above 1 move up to
        // leave it free: 0 and 1 stay, 2 becomes 3.
        int32_t label = 2;
        if (AI_SAVIsCode6Or8(k, 8))
        {
            AI_GUIVisualSetSetElementValue(set, index - selected + 2, AI_SAVGetSaveName());
            label = AI_SAVIsCode6Or8(k, 7);
            if (label > 1)
                label += 1;
        }
        fn_ShowSaveSlotIcon(o, index - selected + 1, label);
        if (index == selected)
            AI_GUIVisualSetSetElementValue(set, 0, Menus_sz_Text(Menus_st_Text(MenuRef("mt_SlotLabels"), label)));
    }
}
} // namespace

void fn_ShowSaveSlotIcon(OBJ_tdst_GameObject* title, int32_t a, int32_t b)
{
    if (!title)
        return;
    const int32_t n = a + FirstIcon;
    ShowComponent(title, n, true);
    // Columns 0, 1 and 2 give x -0.325, -0.1 and 0.125. Images are counted from 7, so label 3
    // shows image 10.
    GFX_OverlaySetCompParams6(title, SlotOverlay, n, static_cast<float>(a - 1) * 0.225f - 0.1f, -0.125f, 0.2f, 0.2f,
                              b + 7, -1);
}

int32_t TitleMenu_Idle()
{
    char* t = GF_pc_CurrentVars();
    if (!t)
        return AI_C_Code_CompiledEnd;
    char* m = GF_pc_VarsOf(Menu());
    float& since = TM_FLOAT(t, "mf_IdleTime");
    // A negative time marks the first run, so the idle page is opened once; later runs refresh
    // only the background flag, the input flag and the timer.
    if (since < 0.0f)
    {
        since = AI_TIMEGetTime();
        if (m)
            MN_INT(m, "mb_TitleIdle") = 1;
        AI_GUIOpenPage(TM_INT(t, "mi_IdlePage"), 1, 0);
    }
    if (m)
        AI_GFXSetFlag(Menu(), MN_INT(m, "mi_BackgroundId"), 0, AI_GUIHasActivePage());
    TM_INT(t, "mb_InputSeen") = InputSeen();
    if (TM_INT(t, "mb_InputSeen"))
        since = AI_TIMEGetTime();
    return AI_C_Code_CompiledEnd;
}

int32_t TitleMenu_FadeIn()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* t = GF_pc_CurrentVars();
    if (!o || !t)
        return AI_C_Code_CompiledEnd;
    if (Object* global = GF_pst_Object(GameFlow_C_GlobalKey))
        fn_ResetPadState(global);
    // System time: it runs on while the game is paused.
    float& start = TM_FLOAT(t, "mf_FadeStart");
    // Negative means the fade has not begun. With a start of 10.0, runs up to 10.5 return early;
    // the first one after that sets the start back to -1 for the next fade.
    if (start < 0.0f)
    {
        start = AI_TIMEGetSystemTime();
        AI_GFXDelete(o, FadeId);
        AI_GFXCreateWithId(o, GameFlow_C_EffectFade, FadeId);
        AI_GFXSetIntParam(o, FadeId, GameFlow_C_FadeColour, GameFlow_C_Black);
        AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDuration, 0.0f);
        AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDelay, FadeSeconds);
        AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeHold, 0.0f);
    }
    if (AI_TIMEGetSystemTime() - start <= FadeSeconds)
        return AI_C_Code_CompiledEnd;
    start = -1.0f;
    AI_GFXDelete(o, FadeId);
    char* s = Menus_pc_State();
    // Back from a game that was quit: straight to the main page.
    if (GS_INT(s, "mi_QuitFlag"))
    {
        // Cleared once used, so that the next fade-in leads to the idle page unless the flag is
        // set again.
        GS_INT(s, "mi_QuitFlag") = 0;
        AI_GUIOpenPage(TM_INT(t, "mi_MainPage"), 1, 3);
        return AI_AITrackCurStop();
    }
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_Idle));
    return AI_C_Code_CompiledEnd;
}

int32_t TitleMenu_SaveSlots()
{
    Object* o = AI_gpst_CurrentGameObject;
    char* t = GF_pc_CurrentVars();
    if (!o || !t)
        return AI_C_Code_CompiledEnd;
    const int32_t set = TM_INT(t, "mi_SlotSet");
    AI_GUIVisualSetSetElementValue(set, 0, Menus_sz_Text(Menus_st_Text(MenuRef("mt_SlotLabels"), 0)));
    for (int32_t e = 1; e <= 3; e++)
        AI_GUIVisualSetSetElementValue(set, e, "");
    for (int32_t n = FirstIcon; n < FirstIcon + 3; n++)
        ShowComponent(o, n, false);
    ShowComponent(o, LeftArrow, true);
    ShowComponent(o, RightArrow, true);

    const int32_t status = AI_SAVGetStatus(StatusMedium);
    // Both values end the track, but -1 with a medium present does so without a message. A status
    // other than 1, 2 or -1 returns, and the next run checks again.
    if (status == 2 || status == -1)
    {
        if (!MediumPresent())
            MediumBox(MediumMissing);
        else if (status == 2)
            MediumBox(MediumNoSaves);
        return AI_AITrackCurStop();
    }
    if (status != 1)
        return AI_C_Code_CompiledEnd;
    const int32_t selected = TM_INT(t, "mi_Slot");
    for (int32_t k = 0; k < 3; k++)
    {
        // With slot 0 selected, k = 0 gives slot -1, which is skipped, so its icon stays hidden;
        // the left arrow goes too. FillSlots later overwrites the blank entries of slots that hold
        // a save.
        const int32_t slot = selected + k - 1;
        if (slot < 0 || slot >= TitleMenu_C_Slots)
            continue;
        fn_ShowSaveSlotIcon(o, k, 0);
        AI_GUIVisualSetSetElementValue(set, k + 1, "");
    }
    if (selected == 0)
        ShowComponent(o, LeftArrow, false);
    if (selected == TitleMenu_C_Slots - 1)
        ShowComponent(o, RightArrow, false);
    const int32_t count = AI_SAVIsCode6Or8(0, 1);
    if (count == 0)
    {
        MediumBox(MediumNoSaves);
        return AI_AITrackCurStop();
    }
    FillSlots(o, t, count);
    AI_GUIOpenPage(TM_INT(t, "mi_LoadPage"), 0, 1);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_SlotWait));
    return AI_C_Code_CompiledEnd;
}

int32_t TitleMenu_SlotWait()
{
    // When the wait ends the page is closed either way, but the message appears only if the medium
    // itself is gone.
    if (MediumPresent() && AI_SAVGetStatus(StatusMedium) != -1)
        return AI_C_Code_CompiledEnd;
    AI_GUIClosePage(-1, 0);
    if (!MediumPresent())
        MediumBox(MediumMissing);
    return AI_AITrackCurStop();
}

int32_t TitleMenu_LoadResult()
{
    char* t = GF_pc_CurrentVars();
    if (!t)
        return AI_C_Code_CompiledEnd;
    // The second part, reached after the wait below; the label is put back first so that the track
    // counts as running normally.
    if (TitleMenu_ul_Label() == LabelLoaded)
    {
        TitleMenu_SetLabel(AI_C_TrackCompiled);
        if (Object* menu = Menu())
            fn_LoadOptionsFromProfile(menu);
        char* s = Menus_pc_State();
        if (Object* global = GF_pst_Object(GameFlow_C_GlobalKey))
            fn_ChangeMap(global, GS_INT(s, "mi_CheckpointMap"), GS_INT(s, "mi_StartCheckpoint"));
        return AI_AITrackCurStop();
    }
    switch (AI_SAVGetStatus(StatusLoad))
    {
    case 1:
        AI_SAVRestoreUniverseVars();
        AI_GUIClosePage(-1, 1);
        AI_SNDStopAllPlays(0.5f, 0);
        // The label must be set before the wait, since it tells the resumed track to go on to the
        // map change; without it the load status would be checked again.
        TitleMenu_SetLabel(LabelLoaded);
        return AI_TIMEWait(LoadedWait);
    case 2:
        // A result other than 0 ends the track; on 0 it stays, and the status is read again on the
        // next run.
        if (AI_SAVReportLoadResult() != 0)
            return AI_AITrackCurStop();
        return AI_C_Code_CompiledEnd;
    default:
        return AI_C_Code_CompiledEnd;
    }
}
