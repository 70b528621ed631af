// The in-game menu's pages, built once when its instance starts: pause,
// options and its sub-pages, language, display, death and save slots, and
// the six message-box pages the interface manager shows its boxes in. Only
// elements are made here; the start routine binds what the items do.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"
#include "TEXTload.h"

#include <algorithm>

namespace
{
constexpr float PageX = 0.4f;
constexpr float PageY = 0.383333f;
// WideStep is two Steps (0.133334 against 0.066667), so a page that uses it has room for another
// line half-way between two items. The camera page puts its label pairs there.
constexpr float Step = 0.066667f;
constexpr float WideStep = 0.133334f;
constexpr int32_t CentredFlags = 2053;
constexpr int32_t OffLabel = 31;
constexpr int32_t OnLabel = 32;
constexpr float BoxX = 0.5f;
constexpr float BoxY = 0.45f;
constexpr float Slot5Rise = 0.077f;
// Both colours have the top bit set and do not fit a positive int32_t, so they are kept unsigned
// and cast where they are passed. The cast hands over the same 32 bits.
constexpr uint32_t BoxFocus = 0xff5f7078;
constexpr uint32_t BoxDim = 0x80000000;

// Game actions and stick directions of the twelve inputs, in their order;
// a stick input has action -1.
struct InputRow
{
    int32_t Action;
    // Read for stick inputs only; the press rows leave it at 0. Action 0 is a press, so the sign
    // of Action tells the two kinds apart, not this field.
    int32_t Direction;
};
// A row's position here is its index in mi_Inputs, and inputs are picked by such an index
// (Menus_C_InAccept). Moving or inserting a row therefore shifts which input those constants
// select.
constexpr InputRow Inputs[12] = {{0, 0},  {3, 0},  {12, 0}, {-1, 0}, {14, 0}, {-1, 1},
                                 {15, 0}, {-1, 2}, {13, 0}, {-1, 3}, {9, 0},  {1, 0}};

// The build in progress: the menu, its variables and the owner of what is
// made.
struct Build
{
    OBJ_tdst_GameObject* Menu;
    char* V;
    OBJ_tdst_GameObject* Owner;

    // fn_PageCreate writes the page's id through &var, so it is stored in the menu's variables as
    // well as returned. Item, Blank and Link name no page, so a page's items have to be added
    // after its own Page call and before the next one.
    int32_t Page(int32_t& var, AI_tdst_TextRef title, int32_t slot, float x, float y, float step, int32_t flags)
    {
        fn_PageCreate(Menu, &var, Owner, &title, slot, x, y, step, flags);
        return var;
    }
    int32_t Item(int32_t& var, AI_tdst_TextRef text)
    {
        fn_PageAddTogglableItem(Menu, &var, Owner, &text);
        return var;
    }
    int32_t Blank(int32_t& var)
    {
        fn_PageAddBlankTogglableItem(Menu, &var, Owner);
        return var;
    }
    void Link() { fn_PageLinkItems(Menu, Owner); }

    // A label on the row of the item before it, at x, rise above the line.
    int32_t Label(AI_tdst_TextRef text, float x, float rise)
    {
        // This is a reference to the menu's own line position: writing to it places the next item,
        // and the copy below is what allows it to be put back.
        MATH_tdst_Vector& pos = MN_VEC(V, "mv_LinePos");
        const MATH_tdst_Vector saved = pos;
        const MATH_tdst_Vector savedOffset = MN_VEC(V, "mv_TextOffset");
        const int32_t savedFlags = MN_INT(V, "mi_ItemStringFlags");
        // Smaller y is higher. After an item on a page with step 0.066667 the line stands one row
        // further down, so a rise of 0.066667 brings the label level with that item, while a rise
        // of 0 leaves it on the line.
        pos = {x, saved.y - rise, 0.0f};
        MN_VEC(V, "mv_TextOffset") = {-1.0f, 0.0f, 0.0f};
        MN_INT(V, "mi_ItemStringFlags") = CentredFlags;
        int32_t item = -1;
        fn_PageAddFadableItem(Menu, &item, Owner, &text, 1);
        // The label only borrows the position, offset and flags. Without this restore the next
        // item would start at the label's x and take its centred flags.
        pos = saved;
        MN_VEC(V, "mv_TextOffset") = savedOffset;
        MN_INT(V, "mi_ItemStringFlags") = savedFlags;
        return item;
    }
    // The off and on labels of a pair.
    void Pair(const char* pair, AI_tdst_TextRef off, AI_tdst_TextRef on, float offX, float onX, float rise)
    {
        // The pair is a two-element variable: element 0 holds the off label's item and element 1
        // the on label's.
        const SCR_tdst_Var& p = SCR_Var(Menus_Vars, pair);
        *SCR_pVar<int32_t>(V, p, 0) = Label(off, offX, rise);
        *SCR_pVar<int32_t>(V, p, 1) = Label(on, onX, rise);
    }
    // The rise is the page's current mf_Step, not the Step constant, so the same helper fits pages
    // of different spacing. On stands to the left of off, at 0.8 against 0.9.
    void OptionPair(const char* pair)
    {
        const AI_tdst_TextRef options = MN_TEXT(V, "mt_OptionTexts");
        Pair(pair, Menus_st_Text(options, OffLabel), Menus_st_Text(options, OnLabel), 0.9f, 0.8f,
             MN_FLOAT(V, "mf_Step"));
    }
};

// Runs before the page functions, because they read mi_Inputs, mi_ConfirmSound, mi_CloseAction and
// mi_CloseList while they build and would otherwise bind whatever those variables held before.
void MakeSharedActions(Build& b)
{
    // Row 0 has action 0 and becomes a press input; row 3 has action -1 and becomes a stick input
    // with direction 0. The test must therefore include 0.
    for (uint32_t i = 0; i < std::size(Inputs); i++)
        MN_INT(b.V, "mi_Inputs", i) = Inputs[i].Action >= 0
                                          ? AI_GUICreatePressInput(b.Menu, 0, Inputs[i].Action)
                                          : AI_GUICreateStickInput(b.Menu, 0, 0, Inputs[i].Direction);
    MN_INT(b.V, "mi_NavigateSound") = AI_GUICreateSoundAction(b.Menu, "navigate", Menus_C_Effects, Menus_C_SndNavigate);
    MN_INT(b.V, "mi_ConfirmSound") = AI_GUICreateSoundAction(b.Menu, "confirm", Menus_C_Effects, Menus_C_SndConfirm);
    MN_INT(b.V, "mi_CloseAction") = AI_GUICreateCloseAction(b.Menu, "close", 0, -1, 0);
    const int32_t list =
        AI_GUICreateActionList(b.Menu, "close list", MN_INT(b.V, "mi_CloseAction"), MN_INT(b.V, "mi_ConfirmSound"));
    // The input is attached to the list, not to its two actions, so one accept press both closes
    // and plays the confirm sound.
    AI_GUIActionAddInput(list, MN_INT(b.V, "mi_Inputs", Menus_C_InAccept));
    MN_INT(b.V, "mi_CloseList") = list;
}

// The pages copy these references as they build, so this comes before them.
// fn_SetMenuTextVariables is also called by the command handler, after it has changed the
// language.
void MakeTexts(Build& b)
{
    MN_TEXT(b.V, "mt_LegendTexts") = {Menus_C_LegendBank, 0};
    MN_TEXT(b.V, "mt_GameTexts") = {Menus_C_GameBank, 0};
    MN_TEXT(b.V, "mt_OptionTexts") = {Menus_C_OptionBank, 0};
    MN_TEXT(b.V, "mt_DisplayTexts") = {Menus_C_DisplayBank, 0};
    MN_TEXT(b.V, "mt_MediumTexts") = {Menus_C_MediumBank, 0};
    fn_SetMenuTextVariables(b.Menu);
}

void PausePages(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef game = MN_TEXT(v, "mt_GameTexts");
    const AI_tdst_TextRef options = MN_TEXT(v, "mt_OptionTexts");
    const AI_tdst_TextRef display = MN_TEXT(v, "mt_DisplayTexts");

    b.Page(MN_INT(v, "mi_PausePage"), game, 20, PageX, PageY, Step, 2);
    b.Item(MN_INT(v, "mi_ResumeItem"), Menus_st_Text(game, 1));
    b.Item(MN_INT(v, "mi_OptionsItem"), Menus_st_Text(game, 2));
    b.Item(MN_INT(v, "mi_QuitItem"), Menus_st_Text(game, 3));
    b.Item(MN_INT(v, "mi_DisplayPageItem"), Menus_st_Text(display, 16));
    b.Link();

    b.Page(MN_INT(v, "mi_OptionsPage"), options, 40, PageX, PageY, Step, 3);
    b.Item(MN_INT(v, "mi_SoundItem"), Menus_st_Text(options, 1));
    b.Item(MN_INT(v, "mi_TutorialsItem"), Menus_st_Text(options, 45));
    b.Item(MN_INT(v, "mi_CameraItem"), Menus_st_Text(options, 3));
    b.Item(MN_INT(v, "mi_ControlsItem"), Menus_st_Text(options, 4));
    // The language is chosen only in the title world.
    if (GS_INT(Menus_pc_State(), "mi_CurrentMap") == GameFlow_C_TitleMap)
        b.Item(MN_INT(v, "mi_LanguageItem"), Menus_st_Text(options, 5));
    // The map test above is made once, during the build, so the language item reflects the map
    // current at that moment and not the one current when the page opens. Linking waits until
    // after it so that the optional item is included.
    b.Link();
}

void SoundPage(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef sound = MN_TEXT(v, "mt_SoundTexts");
    const int32_t page = b.Page(MN_INT(v, "mi_SoundPage"), sound, 0, PageX, PageY, WideStep, 5);
    for (uint32_t i = 0; i < 3; i++)
    {
        b.Item(MN_INT(v, "mi_VolumeItems", i), Menus_st_Text(sound, static_cast<int32_t>(i) + 1));
        // mi_LastSet names the visual set of the item just added and is replaced by the next one,
        // so it has to be copied inside the loop.
        MN_INT(v, "mi_VolumeSets", i) = MN_INT(v, "mi_LastSet");
    }
    b.Link();
    // Accept keeps the volumes; back (the page's back action) restores them.
    const int32_t keep =
        AI_GUICreateActionList(b.Menu, "keep", MN_INT(v, "mi_CloseAction"), MN_INT(v, "mi_ConfirmSound"));
    // This list repeats the two actions of mi_CloseList instead of reusing it. The message child
    // added below would otherwise also be sent from the tutorials, camera, controls and display
    // pages, which share that list.
    AI_GUIActionAddInput(keep, MN_INT(v, "mi_Inputs", Menus_C_InAccept));
    AI_GUIPageAddAction(page, keep);
    // The page travels as the message's parameter, but the handler's keep-volumes case does not
    // read it: it stops both samples and track 3 and leaves the volumes as they are.
    AI_tdst_Message message = Menus_st_Command(Menus_C_CmdKeepVolumes, page);
    AI_GUIActionAddChild(keep, AI_GUICreateMessageAction(b.Menu, "keep volumes", &message));
}

void TutorialsPage(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef options = MN_TEXT(v, "mt_OptionTexts");
    b.Page(MN_INT(v, "mi_TutorialsPage"), Menus_st_Text(options, 45), 0, PageX, PageY, Step, 3);
    // The close list is attached to the single toggle item here, whereas the camera, controls and
    // display pages attach it to the page.
    AI_GUIItemAddAction(b.Item(MN_INT(v, "mi_TutorialsToggle"), Menus_st_Text(options, 46)),
                        MN_INT(v, "mi_CloseList"));
    b.OptionPair("mi_TutorialsPair");
    b.Link();
}

void CameraPage(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef camera = MN_TEXT(v, "mt_CameraTexts");
    const AI_tdst_TextRef options = MN_TEXT(v, "mt_OptionTexts");
    const int32_t page = b.Page(MN_INT(v, "mi_CameraPage"), camera, 0, PageX, PageY, WideStep, 5);
    b.Item(MN_INT(v, "mi_AxisItems", 0), Menus_st_Text(camera, 1));
    // The rise is Step although the page is spaced by WideStep, so the labels stand 0.066667 above
    // the current line, half a row below the item's own line.
    b.Pair("mi_LookPair", Menus_st_Text(camera, 3), Menus_st_Text(camera, 4), 0.55f, 0.8f, Step);
    b.Item(MN_INT(v, "mi_AxisItems", 1), Menus_st_Text(camera, 2));
    b.Pair("mi_NavigationPair", Menus_st_Text(camera, 3), Menus_st_Text(camera, 4), 0.55f, 0.8f, Step);
    b.Item(MN_INT(v, "mi_FrequencyItem"), Menus_st_Text(options, 34));

    const int32_t gauge = AI_GFXCreateWithId(b.Menu, Menus_C_GaugeType, Menus_C_FrequencyGaugeEffect);
    MN_INT(v, "mi_FrequencyGauge") = gauge;
    // Taken after the frequency item was added, so the gauge is placed from the line below that
    // item: its y is 0.066667 + 0.045 = 0.111667 above it, inside the page's 0.133334 row.
    const MATH_tdst_Vector pos = MN_VEC(v, "mv_LinePos");
    AI_GFXSetIntParam(b.Menu, gauge, 23101, 3);
    AI_GFXSetFloatParam(b.Menu, gauge, 23000, pos.x);
    AI_GFXSetFloatParam(b.Menu, gauge, 23001, pos.y - Step - 0.045f);
    AI_GFXSetFloatParam(b.Menu, gauge, 23002, 0.24f);
    AI_GFXSetFloatParam(b.Menu, gauge, 23003, 0.08f);
    // Has to come before the label below is made, since mi_LastSet still names the frequency
    // item's set here and the label's item replaces it.
    AI_GUIVisualSetAddEffectId(MN_INT(v, "mi_LastSet"), gauge);

    // The frequency's label, one step up at the right.
    MATH_tdst_Vector& line = MN_VEC(v, "mv_LinePos");
    // Label() is not used here because this item starts blank and its visual set, not its item id,
    // is what gets stored. As there, the position and flags are put back afterwards.
    const MATH_tdst_Vector saved = line;
    const int32_t savedFlags = MN_INT(v, "mi_ItemStringFlags");
    line = {0.8f, saved.y - MN_FLOAT(v, "mf_Step"), 0.0f};
    MN_INT(v, "mi_ItemStringFlags") = CentredFlags;
    int32_t label = -1;
    fn_PageAddBlankFadableItem(b.Menu, &label, b.Owner, 1);
    AI_GUIItemShowVisualSet(label, 1);
    MN_INT(v, "mi_FrequencyLabel") = MN_INT(v, "mi_LastSet");
    line = saved;
    MN_INT(v, "mi_ItemStringFlags") = savedFlags;
    b.Link();
    AI_GUIPageAddAction(page, MN_INT(v, "mi_CloseList"));
}

void ControlsPage(Build& b)
{
    char* v = b.V;
    // Set ahead of Page, because the title is made inside that call.
    MN_INT(v, "mi_TitleFlags") = 1;
    const int32_t page = b.Page(MN_INT(v, "mi_ControlsPage"), MN_TEXT(v, "mt_ControlsTexts"), 0, 0.5f, 0.15f, 0.0f, 5);
    // With a step of 0 the line does not move by itself, so the only item is placed by hand near
    // the bottom, and its labels land on the same y of 0.883335.
    MN_VEC(v, "mv_LinePos") = {0.4f, 0.883335f, 0.0f};
    b.Item(MN_INT(v, "mi_InputItem"), Menus_st_Text(MN_TEXT(v, "mt_LegendTexts"), 11));
    // The page's step is 0: the pair sits on the item's own line.
    b.OptionPair("mi_InputPair");
    b.Link();
    AI_GUIPageAddAction(page, MN_INT(v, "mi_CloseList"));
}

void LanguagePage(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef options = MN_TEXT(v, "mt_OptionTexts");
    b.Page(MN_INT(v, "mi_LanguagePage"), Menus_st_Text(options, 5), 0, PageX, PageY, Step, 5);
    // The count is limited to the size of mi_LanguageItems, so extra languages get no item rather
    // than writing past the variable. A negative count becomes 0 and leaves the page without
    // items. Texts follow the language number: language 0 uses text 39, language 2 uses text 41.
    const int32_t count = std::clamp(TEXT_GetLanguageCount(), 0, static_cast<int32_t>(Menus_C_Languages));
    for (int32_t n = 0; n < count; n++)
        b.Item(MN_INT(v, "mi_LanguageItems", static_cast<uint32_t>(n)), Menus_st_Text(options, 39 + n));
    b.Link();
}

void DisplayPage(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef display = MN_TEXT(v, "mt_DisplayTexts");
    const int32_t page = b.Page(MN_INT(v, "mi_DisplayPage"), Menus_st_Text(display, 16), 0, PageX, PageY, Step, 1);
    b.Item(MN_INT(v, "mi_DisplayToggle"), Menus_st_Text(display, 3));
    b.OptionPair("mi_Display216Pair");
    b.Item(MN_INT(v, "mi_Display188Item"), Menus_st_Text(display, 17));
    b.OptionPair("mi_Display188Pair");
    b.Item(MN_INT(v, "mi_Display152Item"), Menus_st_Text(display, 18));
    b.OptionPair("mi_Display152Pair");
    // Moves the line one extra step down, which leaves an empty row between the option pairs and
    // the messages item.
    MN_VEC(v, "mv_LinePos").y += MN_FLOAT(v, "mf_Step");
    b.Item(MN_INT(v, "mi_MessagesItem"), Menus_st_Text(display, 19));
    b.Link();
    AI_GUIPageAddAction(page, MN_INT(v, "mi_CloseList"));
}

void DeathAndSavePages(Build& b)
{
    char* v = b.V;
    const AI_tdst_TextRef game = MN_TEXT(v, "mt_GameTexts");
    b.Page(MN_INT(v, "mi_DeathPage"), Menus_st_Text(game, 4), 0, PageX, PageY, Step, 2);
    b.Item(MN_INT(v, "mi_RestartItem"), Menus_st_Text(game, 5));
    b.Item(MN_INT(v, "mi_DeathQuitItem"), Menus_st_Text(game, 6));
    b.Link();

    // As on the controls page, the title flags must be in place before the Page call that makes
    // the title.
    MN_INT(v, "mi_TitleFlags") = 5;
    b.Page(MN_INT(v, "mi_SavePage"), Menus_st_Text(game, 10), 0, 0.5f, 0.075f, Step, 3);
    for (uint32_t i = 0; i < Menus_C_SaveSlots; i++)
    {
        MATH_tdst_Vector& line = MN_VEC(v, "mv_LinePos");
        line.x = 0.1f;
        // line is a reference that adding the item moves on, so the row's y is copied first. The
        // string element below then shares the row of the blank item.
        const float row = line.y;
        b.Blank(MN_INT(v, "mi_SlotItems", i));
        const int32_t set = MN_INT(v, "mi_LastSet");
        MN_INT(v, "mi_SlotSets", i) = set;
        const MATH_tdst_Vector at = {0.35f, row, 0.0f};
        const MATH_tdst_Vector offset = {-0.8f, 0.0f, 0.0f};
        AI_GUIVisualSetAddElement(b.Menu, set, "", MN_INT(v, "mi_StringSlot"), 0, MN_INT(v, "mi_ItemStringFlags"),
                                  static_cast<int32_t>(BoxDim), static_cast<int32_t>(BoxFocus), &at, &offset);
        // Each string element takes a slot of its own; without this step the next save row would
        // be given the same one.
        MN_INT(v, "mi_StringSlot") += 1;
    }
    b.Link();
}

void BoxEffects(Build& b, OBJ_tdst_GameObject* boxOwner)
{
    char* v = b.V;
    const int32_t frame = AI_GFXCreateWithId(b.Menu, Menus_C_GaugeType, Menus_C_BoxFrameEffect);
    MN_INT(v, "mi_BoxFrameId") = frame;
    AI_GFXSetIntParam(b.Menu, frame, 23100, 2);
    AI_GFXSetFloatParam(b.Menu, frame, 23000, 0.0f);
    AI_GFXSetFloatParam(b.Menu, frame, 23001, 0.0f);
    AI_GFXSetIntParam(b.Menu, frame, 23101, -3);
    AI_GFXSetFloatParam(b.Menu, frame, 23002, 0.9f);
    AI_GFXSetFloatParam(b.Menu, frame, 23003, 0.85f);
    AI_GFXSetFlag(b.Menu, frame, 0, 0);
    // Created on boxOwner, so its flag has to be set through that object too. This may be the menu
    // itself when Menus_Build found no separate owner.
    const int32_t shade = AI_GFXCreateWithId(boxOwner, Menus_C_BackgroundType, Menus_C_BoxOwnerEffect);
    MN_INT(v, "mi_BoxOwnerId") = shade;
    AI_GFXSetFlag(boxOwner, shade, 0, 0);
}

// The six message-box pages: the text in the title's set, the answers'
// texts in their items' sets (which the manager reads as the items' own).
void BoxPages(Build& b, OBJ_tdst_GameObject* boxOwner)
{
    char* v = b.V;
    // Number of answer items per box, indexed by slot: slot 2 has two and slot 3 has three, the
    // others one each.
    constexpr int32_t Answers[6] = {1, 1, 2, 3, 1, 1};
    for (int32_t slot = 0; slot < 6; slot++)
    {
        // Slot 0 starts at string slot 4 and each later page goes on from where the one before it
        // stopped, so the boxes have to be built in ascending order.
        const int32_t first = slot == 0 ? 4 : MN_INT(v, "mi_StringSlot");
        int32_t page = -1;
        fn_PageCreateMessageBox(b.Menu, &page, boxOwner, first, BoxX, BoxY, slot == 5 ? 0.0f : Step);
        AI_GUIItemSetNormalVisualSet(MN_INT(v, "mi_TitleItem"), MN_INT(v, "mi_TitleSet"));
        if (slot >= 1 && slot <= 3)
        {
            const AI_tdst_TextRef legend = Menus_st_Text(MN_TEXT(v, "mt_LegendTexts"), 8);
            const MATH_tdst_Vector pos = MN_VEC(v, "mv_LinePos");
            const MATH_tdst_Vector offset = {-0.8f, 0.0f, 0.0f};
            // Both colour arguments are BoxFocus, unlike the save rows, which pass BoxDim and
            // BoxFocus.
            AI_GUIVisualSetAddElementNoRefresh(boxOwner, MN_INT(v, "mi_TitleSet"), &legend,
                                               MN_INT(v, "mi_StringSlot"), -1, 2, static_cast<int32_t>(BoxFocus),
                                               static_cast<int32_t>(BoxFocus), &pos, &offset);
            MN_INT(v, "mi_StringSlot") += 1;
        }
        if (slot == 5)
        {
            MN_INT(v, "mi_Slot5Page") = page;
            // Remembered before the answer item is added, while mi_StringSlot still holds the
            // value left by the page and its title.
            MN_INT(v, "mi_Slot5String") = MN_INT(v, "mi_StringSlot");
            // This box is created with step 0, so its item is lifted off the text's line by hand,
            // by 0.077.
            MN_VEC(v, "mv_LinePos").y -= Slot5Rise;
            MN_VEC(v, "mv_TextOffset") = {-1.0f, 0.0f, 0.0f};
        }
        int32_t items[3] = {-1, -1, -1};
        for (int32_t a = 0; a < Answers[slot]; a++)
        {
            b.Blank(items[a]);
            // Must directly follow Blank, while mi_LastSet still belongs to this item.
            AI_GUIItemSetNormalVisualSet(items[a], MN_INT(v, "mi_LastSet"));
        }
        fn_PageLinkItems(b.Menu, boxOwner);
        // Only receives the ids of the actions made below; nothing here reads it back.
        int32_t out = -1;
        if (slot >= 1 && slot <= 3)
            for (int32_t a = 0; a < Answers[slot]; a++)
                fn_ItemAddAcceptAction(b.Menu, &out, boxOwner, AI_GUICreateAnswerAction(boxOwner, "answer", a + 1),
                                       items[a]);
        // The one item of slot 5 gives two different answers, 1 and 2, through a pair of actions.
        // Slots 1 to 3 instead give one answer per item, counted from 1, and slots 0 and 4 get no
        // answer action here.
        if (slot == 5)
        {
            MN_INT(v, "mi_Slot5Answer") = items[0];
            fn_ItemAddAnswerActions(b.Menu, &out, boxOwner, AI_GUICreateAnswerAction(boxOwner, "answer", 1),
                                    AI_GUICreateAnswerAction(boxOwner, "answer", 2), items[0]);
        }
        // Registers the finished page under its slot number, after its items and actions are in
        // place.
        AI_GUISetMessageBoxPage(page, slot);
    }
}
} // namespace

int32_t Menus_Build()
{
    OBJ_tdst_GameObject* menu = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Without a separate box owner the menu owns the boxes too, so the code below never passes a
    // null owner.
    OBJ_tdst_GameObject* boxOwner = GF_pst_Object(Menus_C_BoxOwnerKey);
    if (!boxOwner)
        boxOwner = menu;
    AI_AISetExecOrder(menu, 0);
    // Clears what these objects already own, so running the build again does not pile a second set
    // of elements on the first. It must precede the build, and the second call is skipped when
    // both owners are the same object.
    AI_GUIRemoveOwnerElements(menu);
    if (boxOwner != menu)
        AI_GUIRemoveOwnerElements(boxOwner);
    Build b{menu, v, menu};
    MakeSharedActions(b);
    MakeTexts(b);
    PausePages(b);
    SoundPage(b);
    TutorialsPage(b);
    CameraPage(b);
    ControlsPage(b);
    LanguagePage(b);
    DisplayPage(b);
    DeathAndSavePages(b);
    BoxEffects(b, boxOwner);
    BoxPages(b, boxOwner);
    return AI_C_Code_CompiledEnd;
}
