// The boot sequence: the five message-box pages of the interface, a black
// screen while the save medium is checked, the start-up movies one after
// another, and the request for the first world.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_sav.h"
#include "AIfunctions_vid.h"
#include "AIlog.h"
#include "BootVars.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"
#include "TEXTload.h"
#include "TXOvars.h"
#include "TitleMenuVars.h"

#include <cstdio>

namespace
{
using Object = OBJ_tdst_GameObject;

// Builds the message-box pages and drives the start-up from the save check to the request for the
// first world. The page builder keeps its working values (current page, line position, string
// slot, item list) in the script's variables, and its helpers pass them on to each other, so their
// order matters. The start-up routines hand over with AI_AITrackCurChange: status check, branch,
// medium check if needed, then the movies, which advance through mi_MovieState. The language
// option, applied separately, refreshes the same text variables that the pages set up.
constexpr uint32_t FocusColour = 0xff5f7078;
constexpr uint32_t DimColour = 0x80000000;
constexpr int32_t ItemFlags = 2052;
constexpr int32_t FadeId = 1023;
// The ids must match between the effects created in Boot_MessageBoxPages and the visual sets that
// BoxPage attaches them to.
constexpr int32_t FrameEffect = 11, OwnerEffect = 10;
constexpr int32_t Pages = 5;
constexpr int32_t TextVariables = 7;
constexpr int32_t AnswerLine = 8;
// The language takes bits 4 to 7 of the option word: 0x30 gives language 3.
constexpr uint32_t LanguageShift = 4;

// Game actions and stick directions of the twelve inputs (a stick input
// has action -1): accept, 3, up, stick up, down, stick down, left, stick
// left, right, stick right, pause, 1.
struct InputRow
{
    int32_t Action;
    int32_t Direction;
};
constexpr InputRow Inputs[12] = {{0, 0},  {3, 0},  {12, 0}, {-1, 0}, {14, 0}, {-1, 1},
                                 {15, 0}, {-1, 2}, {13, 0}, {-1, 3}, {9, 0},  {1, 0}};
// These are positions in the table above and in mi_Inputs, so reordering the rows means changing
// them too.
constexpr uint32_t InAccept = 0, InUp = 2, InUpStick = 3, InDown = 4, InDownStick = 5;

// The answers of each slot's items.
constexpr int32_t SlotItems[Pages] = {1, 1, 2, 3, 1};
// A slot without answers gets its blank item but no confirm action and no closing text line. Slot
// 3 gets three items, giving answers 1, 2 and 3.
constexpr bool SlotAnswers[Pages] = {false, true, true, true, false};
// Indexed by the item's place in its slot, so an answering slot can have at most three items
// unless names are added.
constexpr const char* AnswerNames[] = {"answer 1", "answer 2", "answer 3"};

int32_t Colour(uint32_t c)
{
    return static_cast<int32_t>(c);
}

template <class T> T& BV(char* v, std::string_view name, uint32_t i = 0)
{
    // Gives a reference into the script's variables, so assignments last from one call to the
    // next. T has to fit the type of the named row, and v must not be null.
    return *SCR_pVar<T>(v, SCR_Var(Boot_Vars, name), i);
}

int32_t Input(char* v, uint32_t i)
{
    // The handles exist only after Boot_MessageBoxPages has filled mi_Inputs.
    return BV<int32_t>(v, "mi_Inputs", i);
}

int32_t SoundList(Object* o, int32_t action, int32_t sound, std::initializer_list<int32_t> inputs)
{
    const int32_t list = AI_GUICreateActionList(o, "set", action, sound);
    for (int32_t input : inputs)
        AI_GUIActionAddInput(list, input);
    return list;
}

// A box page at the line position: its title (filled by the box) framed by
// effects 11 and 10, fading in and out.
int32_t BoxPage(char* v, Object* owner)
{
    const int32_t page = AI_GUICreatePage(owner, "");
    const int32_t title = AI_GUICreateItem(owner, "");
    AI_GUIPageAddItem(page, title, 1, 0);
    const int32_t set = AI_GUICreateVisualSet(owner, "");
    AI_GUIItemSetVisualSet(title, set);
    BV<int32_t>(v, "mi_BuildPage") = page;
    BV<int32_t>(v, "mi_TitleSet") = set;
    // Starts a fresh item list for this page; otherwise LinkItems would also join the items of the
    // page before.
    BV<int32_t>(v, "mi_ItemCount") = 0;
    // The title stands at 0.45 and the first item at 0.55. Each item then moves the line down by
    // 0.066667, so after three items the answer line lands at about 0.75.
    BV<MATH_tdst_Vector>(v, "mv_LinePos") = {0.5f, 0.45f, 0.0f};
    BV<MATH_tdst_Vector>(v, "mv_TextOffset") = {-1.0f, 0.0f, 0.0f};
    BV<float>(v, "mf_Step") = 0.066667f;
    BV<int32_t>(v, "mi_ItemStringFlags") = ItemFlags;
    const MATH_tdst_Vector pos = BV<MATH_tdst_Vector>(v, "mv_LinePos");
    const MATH_tdst_Vector offset = {-0.8f, 0.0f, 0.0f};
    AI_GUIVisualSetAddElement(owner, set, "", BV<int32_t>(v, "mi_StringSlot"), -1, 9, Colour(FocusColour),
                              Colour(FocusColour), &pos, &offset);
    AI_GUIVisualSetAddEffectId(set, FrameEffect);
    AI_GUIVisualSetAddEffectId(set, OwnerEffect);
    Menus_AddAlphaTransitions(owner, page, 0.1f, 0.1f, 0.05f);
    BV<MATH_tdst_Vector>(v, "mv_LinePos").y += 0.1f;
    // The string slot is not reset per page, so each text element of all five pages gets its own
    // number.
    BV<int32_t>(v, "mi_StringSlot") += 1;
    return page;
}

// A blank item whose text brightens when focused, in the page's list.
int32_t BlankItem(char* v, Object* owner)
{
    const int32_t item = AI_GUICreateItem(owner, "");
    AI_GUIPageAddItem(BV<int32_t>(v, "mi_BuildPage"), item, 0, 0);
    AI_GUIItemAddTransition(item, AI_GUICreateTransition(owner, "focus in", 1, 0, 255, 0.15f, 0.0f, 0.0f), 4);
    AI_GUIItemAddTransition(item, AI_GUICreateTransition(owner, "focus out", 1, 255, 0, 0.15f, 0.0f, 0.0f), 5);
    const int32_t set = AI_GUICreateVisualSet(owner, "");
    // Copied before the line position moves on below, so the element keeps this item's place.
    const MATH_tdst_Vector pos = BV<MATH_tdst_Vector>(v, "mv_LinePos");
    const MATH_tdst_Vector offset = BV<MATH_tdst_Vector>(v, "mv_TextOffset");
    AI_GUIVisualSetAddElement(owner, set, "", BV<int32_t>(v, "mi_StringSlot"), -1,
                              BV<int32_t>(v, "mi_ItemStringFlags"), Colour(DimColour), Colour(FocusColour), &pos,
                              &offset);
    AI_GUIItemSetVisualSet(item, set);
    BV<int32_t>(v, "mi_StringSlot") += 1;
    int32_t& count = BV<int32_t>(v, "mi_ItemCount");
    // An item beyond the list's size is still put on the page, but LinkItems will not reach it
    // with up and down.
    if (count < static_cast<int32_t>(Boot_C_PageItems))
        BV<int32_t>(v, "mi_ItemList", static_cast<uint32_t>(count++)) = item;
    BV<MATH_tdst_Vector>(v, "mv_LinePos").y += BV<float>(v, "mf_Step");
    BV<int32_t>(v, "mi_LastItem") = item;
    return item;
}

// Up and down move round the page's items.
void LinkItems(char* v, Object* owner)
{
    const int32_t count = BV<int32_t>(v, "mi_ItemCount");
    const int32_t sound = BV<int32_t>(v, "mi_NavigateSound");
    // A single item would otherwise be linked to itself.
    if (count < 2)
        return;
    for (int32_t i = 0; i < count; i++)
    {
        const int32_t a = BV<int32_t>(v, "mi_ItemList", static_cast<uint32_t>(i));
        // The remainder closes the ring. Three items give the pairs 0-1, 1-2 and 2-0, and as each
        // pair adds one down and one up action, every listed item ends with both.
        const int32_t b = BV<int32_t>(v, "mi_ItemList", static_cast<uint32_t>((i + 1) % count));
        AI_GUIItemAddAction(b, SoundList(owner, AI_GUICreateSelectItemAction(owner, "up", a), sound,
                                         {Input(v, InUp), Input(v, InUpStick)}));
        AI_GUIItemAddAction(a, SoundList(owner, AI_GUICreateSelectItemAction(owner, "down", b), sound,
                                         {Input(v, InDown), Input(v, InDownStick)}));
    }
}

void SetTextVariables(char* v)
{
    // Variable n takes line n of the text bank. The text is looked up at this moment, so this has
    // to run again after a language change.
    for (int32_t n = 0; n < TextVariables; n++)
        TXO_SetTextVariable(static_cast<uint32_t>(n), Menus_sz_Text(Menus_st_Text(BV<AI_tdst_TextRef>(v, "mt_Texts"), n)));
}

AI_tdst_Function* Fn(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

// The start-up movie at a constant of the sequence, named by its number.
void Movie(int32_t constant, int32_t skippable)
{
    // The number is padded to three digits: 29 gives StartUp_029.int and 104 gives
    // StartUp_104.int.
    char name[32];
    std::snprintf(name, sizeof(name), "StartUp_%03d.int", constant);
    AI_VIDPlayMovieFile(name, skippable, 0);
}

bool SaveReady()
{
    // Either value counts as ready; with any other the callers leave the track where it is and ask
    // again on their next run.
    const int32_t status = AI_SAVGetStatus(2);
    return status == 1 || status == 2;
}
} // namespace

void fn_ApplyLanguageOption(OBJ_tdst_GameObject* boot)
{
    SCR_tdst_ProcGuard guard(boot);
    char* v = guard.Vars();
    const int32_t language = (GS_INT(Menus_pc_State(), "mi_OptionWord") >> LanguageShift) & 0xF;
    // The mask leaves 0 to 15, so only the upper bound needs a test. A language outside the range
    // leaves the current one in place.
    if (language >= TEXT_GetLanguageCount())
    {
        EmptyRoutine("Language not valid");
        return;
    }
    TEXT_SetLanguage(language);
    // Without variables the language still changes; only the text variables are left as they were.
    if (v)
        SetTextVariables(v);
}

void fn_ApplySavedOptions(OBJ_tdst_GameObject* boot)
{
    fn_RestoreVolumeOptions(boot);
    fn_RestoreCameraOptions(boot);
    fn_ApplyInputOption(boot);
    fn_ApplyTutorialsOption(boot);
    fn_ApplyLanguageOption(boot);
}

int32_t Boot_MessageBoxPages()
{
    char* v = GF_pc_CurrentVars();
    Object* owner = GF_pst_Object(Menus_C_BoxOwnerKey);
    if (!v || !owner)
        return AI_C_Code_CompiledEnd;
    // Clears what an earlier run built for this owner, so that running again replaces the pages
    // instead of adding to them.
    AI_GUIRemoveOwnerElements(owner);
    // The inputs and sounds come before the pages, because the action lists take their handles.
    for (uint32_t i = 0; i < std::size(Inputs); i++)
        BV<int32_t>(v, "mi_Inputs", i) = Inputs[i].Action >= 0
                                             ? AI_GUICreatePressInput(owner, 0, Inputs[i].Action)
                                             : AI_GUICreateStickInput(owner, 0, 0, Inputs[i].Direction);
    BV<int32_t>(v, "mi_NavigateSound") = AI_GUICreateSoundAction(owner, "navigate", Menus_C_Effects, Menus_C_SndNavigate);
    BV<int32_t>(v, "mi_ConfirmSound") = AI_GUICreateSoundAction(owner, "confirm", Menus_C_Effects, Menus_C_SndConfirm);
    // Has to be set before SetTextVariables and the answer lines below, which both find their text
    // through it.
    BV<AI_tdst_TextRef>(v, "mt_Texts") = {Menus_C_LegendBank, 0};
    SetTextVariables(v);

    AI_GFXCreateWithId(owner, Menus_C_GaugeType, FrameEffect);
    AI_GFXSetIntParam(owner, FrameEffect, 23100, 2);
    AI_GFXSetFloatParam(owner, FrameEffect, 23000, 0.0f);
    AI_GFXSetFloatParam(owner, FrameEffect, 23001, 0.0f);
    AI_GFXSetIntParam(owner, FrameEffect, 23101, -3);
    AI_GFXSetFloatParam(owner, FrameEffect, 23002, 0.9f);
    AI_GFXSetFloatParam(owner, FrameEffect, 23003, 0.85f);
    AI_GFXSetFlag(owner, FrameEffect, 0, 0);
    AI_GFXCreateWithId(owner, Menus_C_BackgroundType, OwnerEffect);
    AI_GFXSetFlag(owner, OwnerEffect, 0, 0);

    // Numbering starts at 4. Slot 0 uses 4 for its title and 5 for its item; slot 1 uses 6, 7 and,
    // for its answer line, 8; the last item, in slot 4, gets 19.
    BV<int32_t>(v, "mi_StringSlot") = 4;
    for (int32_t slot = 0; slot < Pages; slot++)
    {
        const int32_t page = BoxPage(v, owner);
        for (int32_t k = 0; k < SlotItems[slot]; k++)
        {
            const int32_t item = BlankItem(v, owner);
            if (!SlotAnswers[slot])
                continue;
            // Answers count from 1, so the first item, with k at 0, reports 1.
            const int32_t answer = AI_GUICreateAnswerAction(owner, AnswerNames[k], k + 1);
            AI_GUIItemAddAction(item, SoundList(owner, answer, BV<int32_t>(v, "mi_ConfirmSound"),
                                                {Input(v, InAccept)}));
        }
        if (SlotAnswers[slot])
        {
            const AI_tdst_TextRef line = Menus_st_Text(BV<AI_tdst_TextRef>(v, "mt_Texts"), AnswerLine);
            const MATH_tdst_Vector pos = BV<MATH_tdst_Vector>(v, "mv_LinePos");
            const MATH_tdst_Vector offset = {-0.8f, 0.0f, 0.0f};
            AI_GUIVisualSetAddElementNoRefresh(owner, BV<int32_t>(v, "mi_TitleSet"), &line,
                                               BV<int32_t>(v, "mi_StringSlot")++, -1, 2, Colour(FocusColour),
                                               Colour(FocusColour), &pos, &offset);
        }
        // Runs after the slot's last item, since the ring needs the complete list.
        LinkItems(v, owner);
        AI_GUISetMessageBoxPage(page, slot);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Boot_BlackScreen()
{
    Object* o = AI_gpst_CurrentGameObject;
    if (!o)
        return AI_C_Code_CompiledEnd;
    // Stays enabled through the checks and movies; the last step of Boot_Movies switches it off.
    AI_INOSetPauseBoxEnable(1);
    AI_GFXCreateWithId(o, GameFlow_C_EffectFade, FadeId);
    AI_GFXSetIntParam(o, FadeId, GameFlow_C_FadeColour, GameFlow_C_Black);
    // No duration and no delay make the screen black at once, and the very long hold keeps it so
    // while the checks run.
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDuration, 0.0f);
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDelay, 0.0f);
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeHold, 10000000.0f);
    return AI_C_Code_CompiledEnd;
}

int32_t Boot_SaveStatusCheck()
{
    if (SaveReady())
        AI_AITrackCurChange(Fn(Menus_C_Key_Boot_SaveStatusBranch));
    return AI_C_Code_CompiledEnd;
}

int32_t Boot_SaveStatusBranch()
{
    char* v = GF_pc_CurrentVars();
    // Asks for readiness again, because the status may have changed since the check that led here.
    if (!v || !SaveReady())
        return AI_C_Code_CompiledEnd;
    // Zero goes straight to the movies; anything else goes through the medium check first.
    if (AI_SAVGetStatus(5) != 0)
    {
        AI_AITrackCurChange(Fn(Menus_C_Key_Boot_MediumCheck));
        return AI_C_Code_CompiledEnd;
    }
    // Set before the change of routine, because Boot_Movies goes on from whatever state it finds.
    BV<int32_t>(v, "mi_MovieState") = Boot_C_MoviesStart;
    AI_AITrackCurChange(Fn(Menus_C_Key_Boot_Movies));
    return AI_C_Code_CompiledEnd;
}

int32_t Boot_MediumCheck()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    const int32_t status = AI_SAVGetStatus(1);
    // 1 leads on to the movies, while 2 and -1 go back to the status check, which can lead here
    // again. Any other value changes nothing, so the question is repeated on the next run.
    if (status == 1)
    {
        BV<int32_t>(v, "mi_MovieState") = Boot_C_MoviesStart;
        AI_AITrackCurChange(Fn(Menus_C_Key_Boot_Movies));
    }
    else if (status == 2 || status == -1)
    {
        EmptyRoutine("BootSequence: save medium status %d", status);
        AI_AITrackCurChange(Fn(Menus_C_Key_Boot_SaveStatusCheck));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Boot_Movies()
{
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // A reference, so each case stores the next step for the following call. One call handles one
    // step and starts at most one movie: 29, 104, 141, then 179.
    int32_t& state = BV<int32_t>(v, "mi_MovieState");
    switch (state)
    {
    case Boot_C_MoviesStart:
        state = Boot_C_FirstMovie;
        break;
    case Boot_C_FirstMovie:
        Movie(29, 1);
        state = Boot_C_SecondMovie;
        break;
    case Boot_C_SecondMovie:
        Movie(104, 1);
        state = Boot_C_ThirdMovie;
        break;
    case Boot_C_ThirdMovie:
        Movie(141, 1);
        state = Boot_C_LastMovie;
        break;
    // A shorter way in: it plays movie 68, passing 0 for skippable, and joins the normal order at
    // the last movie.
    case Boot_C_ShortStart:
        Movie(68, 0);
        state = Boot_C_LastMovie;
        break;
    case Boot_C_LastMovie:
        Movie(179, 1);
        // Adds its bit and leaves the other opening flags as they are.
        GS_INT(Menus_pc_State(), "mi_OpeningFlags") |= GameState_C_MoviesPlayed;
        state = Boot_C_FirstWorld;
        break;
    case Boot_C_FirstWorld:
    {
        // The map request is written in full within one call, before the track stops.
        char* s = Menus_pc_State();
        GS_INT(s, "mi_CheckpointMap") = static_cast<int32_t>(Boot_C_FirstWorldKey);
        GS_INT(s, "mi_StartCheckpoint") = -1;
        GS_INT(s, "mi_RequestedMap") = static_cast<int32_t>(Boot_C_FirstWorldKey);
        GS_INT(s, "mi_MapRequestFrames") = 3;
        AI_INOSetPauseBoxEnable(0);
        // Puts the sequence back to its beginning, so a later run would play it from the first
        // movie.
        state = Boot_C_MoviesStart;
        return AI_AITrackCurStop();
    }
    default:
        break;
    }
    return AI_C_Code_CompiledEnd;
}

// Its only branch asks a platform query that answers 0 here.
int32_t Boot_Idle()
{
    return AI_C_Code_CompiledEnd;
}
