// The title menu's pages, built once by the title menu object through the
// in-game menu's page procedures, with the title object as owner: the
// load-game page and its slot line, the movie pages, the load-map pages,
// the main page and its sub-pages and the press-start page; then every
// item bound, the camera placed and the menu started.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_txo.h"
#include "AIfunctions_view.h"
#include "GFX.h"
#include "GFXoverlay.h"
#include "GameInterface.h"
#include "MenusKeys.h"
#include "OBJstruct.h"
#include "SCRmessages.h"
#include "SOUNDbinding.h"
#include "TitleMenuPrivate.h"

#include <algorithm>

namespace
{
using Object = OBJ_tdst_GameObject;

// Builds the title menu's pages and gives their items actions, in two runs made by the title
// object. TitleMenu_BuildPages comes first: it removes the object's old GUI elements and makes the
// load-game, movie, start and load-map pages. TitleMenu_Start then adds the main, bonus, extras
// and idle pages, binds the items of both runs, sets the scene and hands over to the fade-in. The
// in-game menu's variables work as a shared cursor (line position, string slot, last visual set),
// while the title's own variables keep the ids that link one step to the next.
constexpr int32_t FadeId = 1023;
constexpr int32_t SlotOverlay = 82, SlotPanel = 81, TitlePanel = 83, Background = 84;
constexpr int32_t OverlayType = 24, PanelType = 23, BackgroundType = 17;
constexpr uint32_t FocusColour = 0xff5f7078;
constexpr uint32_t DimColour = 0x80000000;
constexpr uint32_t GreyColour = 0xc02f383c;
constexpr int32_t EntriesPerPage = 30;
constexpr int32_t Rows = 15;
// A load-map page uses up to 31 string slots, its heading and 30 entries, so 62 holds two pages.
// Counted from slot 0, the first page takes 0 to 30, the second 31 to 61 and the third starts
// again at 0, so neighbouring pages share no slot.
constexpr int32_t StringSlots = 62;
constexpr int32_t FooterFlags = 2048;
constexpr float PageStep = 0.066667f;
constexpr float ViewFocal = 1.3f;
constexpr int32_t MsgHeroCommand = 234;
constexpr int32_t ExtrasFlag = 0x1000;
constexpr int32_t StateFlag4000 = 0x4000;

int32_t Colour(uint32_t c)
{
    return static_cast<int32_t>(c);
}

void Black(Object* o)
{
    // Deleting first keeps a single effect under the id although BuildFirst and Start both call
    // this. TitleMenu_FadeIn later replaces the fade through the same id.
    AI_GFXDelete(o, FadeId);
    AI_GFXCreateWithId(o, GameFlow_C_EffectFade, FadeId);
    AI_GFXSetIntParam(o, FadeId, GameFlow_C_FadeColour, GameFlow_C_Black);
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDuration, 0.0f);
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeDelay, 0.0f);
    AI_GFXSetFloatParam(o, FadeId, GameFlow_C_FadeHold, 1000000.0f);
}

void Panel(Object* o, int32_t id, float a, float b, int32_t c, int32_t d, float e, float f)
{
    AI_GFXCreateWithId(o, PanelType, id);
    AI_GFXSetIntParam(o, id, 23100, c);
    AI_GFXSetFloatParam(o, id, 23000, a);
    AI_GFXSetFloatParam(o, id, 23001, b);
    AI_GFXSetIntParam(o, id, 23101, d);
    AI_GFXSetFloatParam(o, id, 23002, e);
    AI_GFXSetFloatParam(o, id, 23003, f);
    AI_GFXSetFlag(o, id, 0, 0);
}

// The slot line's overlay: two arrows and three slot icons (not drawn
// until the save-slot state shows them).
void SlotOverlayEffect(Object* o)
{
    AI_GFXCreateWithId(o, OverlayType, SlotOverlay);
    AI_GFXSetFloatParam(o, SlotOverlay, 24001, 1.0f);
    if (GFX_tdst_List* list = AI_GFXListOf(SlotOverlay))
    {
        const MATH_tdst_Vector centre = {0.5f, 0.5f, 0.0f};
        GFX_SetVectorParam(list, SlotOverlay, 24200, &centre);
    }
    AI_GFXSetFlag(o, SlotOverlay, 8, 1);
    AI_GFXSetFlag(o, SlotOverlay, 0, 0);
    // Positions are relative to the overlay's centre. The arrows are 0.08 wide, so they span
    // -0.415 to -0.335 and 0.335 to 0.415, equally far out on both sides.
    GFX_OverlayCreateImageComp(o, SlotOverlay, 0, 1, -0.415f, -0.05f, 0.08f, 0.1f, 1, -1);
    GFX_OverlayCreateImageComp(o, SlotOverlay, 1, 1, 0.335f, -0.05f, 0.08f, 0.1f, 1, -1);
    GFX_OverlaySetCompParams4(o, SlotOverlay, 1, 1.0f, 0.0f, 0.0f, 1.0f);
    // Left edges of icons 0.2 wide, which puts their centres at -0.225, 0 and 0.225.
    // fn_ShowSaveSlotIcon computes the same three values, so the two must change together.
    const float xs[] = {-0.325f, -0.1f, 0.125f};
    for (int32_t i = 0; i < 3; i++)
    {
        GFX_OverlayCreateImageComp(o, SlotOverlay, 2 + i, 1, xs[i], 0.15f, 0.2f, 0.2f, 7, -1);
        GFX_OverlaySetCompParams4(o, SlotOverlay, 2 + i, 0.0f, 0.125f, 1.0f, 0.875f);
        // The last two arguments are the bits to set and the bits to clear, so this hides the
        // icon; ShowComponent in the waiting states sets the bit again.
        GFX_OverlaySetCompFlags(o, SlotOverlay, 2 + i, 0, 1);
    }
}

// The build in progress: the in-game menu that builds, the title object
// that owns, and their variables.
struct Build
{
    Object* Menu;
    char* M;
    Object* Title;
    char* T;

    // A reference into the title's variable table, so an id written through it outlives this Build
    // and is there for the second run and the waiting states.
    int32_t& Var(std::string_view name, uint32_t i = 0) const
    {
        return *SCR_pVar<int32_t>(T, SCR_Var(TitleMenu_Vars, name), i);
    }
    AI_tdst_TextRef Text(int32_t n) const { return TitleMenu_st_Text(T, n); }
    // Item and Link pass no page on; their procedures work on the page the menu is building. A
    // page therefore has to be finished in the order Page, Item calls, Link before the next one is
    // begun.
    int32_t Page(const char* var, AI_tdst_TextRef title, int32_t slot, float x, float y, float step,
                 int32_t flags) const
    {
        fn_PageCreate(Menu, &Var(var), Title, &title, slot, x, y, step, flags);
        return Var(var);
    }
    int32_t Item(int32_t& out, AI_tdst_TextRef text) const
    {
        fn_PageAddTogglableItem(Menu, &out, Title, &text);
        return out;
    }
    void Link() const { fn_PageLinkItems(Menu, Title); }
    int32_t Input(uint32_t i) const { return MN_INT(M, "mi_Inputs", i); }
    int32_t Command(int32_t id, int32_t param) const
    {
        AI_tdst_Message m = Menus_st_Command(id, param);
        return AI_GUICreateMessageAction(Title, "command", &m);
    }
    int32_t Open(int32_t page) const { return AI_GUICreateOpenPageAction(Title, "open", page, 0, 1); }
    void Accept(int32_t item, int32_t action) const
    {
        int32_t out = -1;
        fn_ItemAddAcceptAction(Menu, &out, Title, action, item);
    }
    // An action fired by the inputs, on the item.
    void On(int32_t item, int32_t action, std::initializer_list<uint32_t> inputs) const
    {
        for (uint32_t i : inputs)
            AI_GUIActionAddInput(action, Input(i));
        AI_GUIItemAddAction(item, action);
    }
};

// The select action of the entry joined with the navigation sound.
int32_t Select(const Build& b, const char* name, int32_t item, std::initializer_list<uint32_t> inputs)
{
    // The inputs go on the list and not on the select action, so one press both moves the
    // selection and plays the sound.
    const int32_t list = AI_GUICreateActionList(b.Title, "set", AI_GUICreateSelectItemAction(b.Title, name, item),
                                                MN_INT(b.M, "mi_NavigateSound"));
    for (uint32_t i : inputs)
        AI_GUIActionAddInput(list, b.Input(i));
    return list;
}

// Up, down, left and right of entry i on the page of first entry f.
void Navigate(const Build& b, int32_t f, int32_t i, int32_t count)
{
    const int32_t last = std::min(f + EntriesPerPage - 1, count - 1);
    const int32_t column = (i - f) / Rows;
    const int32_t row = (i - f) % Rows;
    const int32_t top = f + column * Rows;
    const int32_t item = b.Var("mi_LoadMapItems", static_cast<uint32_t>(i));
    auto entry = [&](int32_t e) { return b.Var("mi_LoadMapItems", static_cast<uint32_t>(e)); };
    // Adding Rows - 1 before the remainder steps up one row without going negative, and row 0
    // wraps to row 14. In a short column the result is cut to the last entry: on a page from 30 to
    // 39, up from 30 gives 44 and then 39.
    int32_t up = top + (row + Rows - 1) % Rows;
    if (up > f + EntriesPerPage - 1)
        up = f + EntriesPerPage - 1;
    up = std::min(up, last);
    AI_GUIItemAddAction(item, Select(b, "up", entry(up), {Menus_C_InUp, Menus_C_InUpStick}));
    // Row 14 wraps through the remainder, the last entry of a short column through the test below:
    // on a page from 30 to 39, down from 39 gives 40, which becomes 30.
    int32_t down = top + (row + 1) % Rows;
    if (down > last)
        down = top;
    AI_GUIItemAddAction(item, Select(b, "down", entry(down), {Menus_C_InDown, Menus_C_InDownStick}));
    // With two columns, left and right both lead to the same row of the other column. On a page
    // from 30 to 49, entry 35 would lead to 50, which does not exist, so it gets neither action.
    const int32_t other = f + (1 - column) * Rows + row;
    if (other <= last)
    {
        AI_GUIItemAddAction(item, Select(b, "left", entry(other), {Menus_C_InLeft, Menus_C_InLeftStick}));
        AI_GUIItemAddAction(item, Select(b, "right", entry(other), {Menus_C_InRight, Menus_C_InRightStick}));
    }
}

void BuildFirst(const Build& b)
{
    Object* o = b.Title;
    MN_OBJ(b.M, "mo_TitleOwner") = o;
    AI_GUIRemoveOwnerElements(o);
    AI_MSGAddMessageBox(o);
    Black(o);
    SlotOverlayEffect(o);
    Panel(o, SlotPanel, 0.5f, 0.5f, 2, -4, 0.24f, 0.35f);

    // The menu's variables act as extra arguments of the page procedures, so they are set before
    // the call that uses them.
    MN_INT(b.M, "mi_TitleFlags") = 5;
    b.Page("mi_LoadPage", b.Text(4), 20, 0.5f, 0.175f, 0.0f, 3);
    MN_INT(b.M, "mi_ItemStringFlags") = 5;
    MN_VEC(b.M, "mv_LinePos").y = 0.72f;
    MN_VEC(b.M, "mv_TextOffset").x = -0.8f;
    fn_PageAddBlankTogglableItem(b.Menu, &b.Var("mi_SlotSelector"), o);
    // mi_LastSet is the visual set of the item just made and changes with later items, so it is
    // kept in mi_SlotSet. The waiting states write to it: element 0 is the slot's label, 1 to 3
    // are the names added below.
    const int32_t set = MN_INT(b.M, "mi_LastSet");
    b.Var("mi_SlotSet") = set;
    AI_GUIVisualSetAddEffectId(set, SlotPanel);
    AI_GUIVisualSetAddEffectId(set, SlotOverlay);
    MATH_tdst_Vector& pos = MN_VEC(b.M, "mv_LinePos");
    pos.y = 0.59f;
    MN_VEC(b.M, "mv_TextOffset").x = -1.0f;
    for (int32_t c = 0; c < 3; c++)
    {
        // x becomes 0.275, 0.5 and 0.725, in line with the icon centres around the overlay's
        // middle.
        pos.x = 0.5f + static_cast<float>(c - 1) * 0.225f;
        MN_INT(b.M, "mi_StringSlot") += 1;
        const MATH_tdst_Vector offset = MN_VEC(b.M, "mv_TextOffset");
        AI_GUIVisualSetAddElement(o, set, "", MN_INT(b.M, "mi_StringSlot"), 0, 1, Colour(DimColour),
                                  Colour(FocusColour), &pos, &offset);
    }
    b.Link();

    b.Page("mi_MoviePage", b.Text(14), 40, 0.4f, 0.316666f, PageStep, 3);
    // Index 1 is left out, and with it text 19; the others take texts 18, 20, 21, 22 and 23. Bind
    // walks the same indices, so the two lists must change together.
    for (uint32_t i : {0u, 2u, 3u, 4u, 5u})
        b.Item(b.Var("mi_MovieItems", i), b.Text(18 + static_cast<int32_t>(i)));
    b.Link();

    b.Var("mi_StartPage") = AI_GUICreatePage(o, "");
    const int32_t blank = AI_GUICreateItem(o, "");
    AI_GUIPageAddItem(b.Var("mi_StartPage"), blank, 0, 0);

    const AI_tdst_TextRef names = b.Text(8);
    fn_BuildLoadMapPages(o, &b.Var("mi_FirstLoadMapPage"), static_cast<int32_t>(TitleMenu_C_Levels), &names, 0, 0.2f,
                         0.045f);
}

// A line of page 28 drawn in grey in place of an item the player cannot
// choose yet.
void GreyLine(const Build& b, AI_tdst_TextRef text)
{
    MATH_tdst_Vector& pos = MN_VEC(b.M, "mv_LinePos");
    const MATH_tdst_Vector offset = MN_VEC(b.M, "mv_TextOffset");
    // The line is added to the last set instead of getting an item of its own, so it cannot be
    // selected.
    AI_GUIVisualSetAddElementNoRefresh(b.Title, MN_INT(b.M, "mi_LastSet"), &text, MN_INT(b.M, "mi_StringSlot"), -1,
                                       MN_INT(b.M, "mi_ItemStringFlags"), Colour(GreyColour), Colour(GreyColour),
                                       &pos, &offset);
    // The string slot and the line are moved on by hand, so that the next item lands one step
    // lower and does not reuse this text's slot.
    MN_INT(b.M, "mi_StringSlot") += 1;
    pos.y += MN_FLOAT(b.M, "mf_Step");
}

void BuildSecond(const Build& b)
{
    Object* o = b.Title;
    char* s = Menus_pc_State();
    const bool extras = GS_INT(s, "mi_StateFlagWord") & ExtrasFlag;
    // After a quit game the flag is still set here; TitleMenu_FadeIn clears it later and opens
    // this page directly. The page then gets flags 2, without the lowest bit.
    b.Page("mi_MainPage", b.Text(0), 40, 0.4f, 0.383333f, PageStep, GS_INT(s, "mi_QuitFlag") ? 2 : 3);
    const std::pair<int32_t, const char*> mainItems[] = {{3, "mi_NewGameItem"}, {4, "mi_LoadGameItem"},
                                                         {6, "mi_OptionsItem"}, {10, "mi_BonusItem"},
                                                         {8, "mi_LoadMapItem"}, {7, "mi_DisplayItem"}};
    for (const auto& [text, var] : mainItems)
        b.Item(b.Var(var), b.Text(text));
    b.Link();

    b.Page("mi_BonusPage", b.Text(10), 20, 0.4f, 0.383333f, PageStep, 3);
    if (extras)
        b.Item(b.Var("mi_ExtrasItem"), b.Text(11));
    else
        GreyLine(b, b.Text(11));
    GS_INT(s, "mi_StateFlagWord") &= ~StateFlag4000;
    b.Item(b.Var("mi_BackToTitleItem"), b.Text(17));
    b.Link();

    // Without the flag the extras ids are not written here, which is why Bind compares them with
    // -1 before using them.
    if (extras)
    {
        b.Page("mi_ExtrasPage", Menus_st_Text(MN_TEXT(b.M, "mt_LegendTexts"), 7), 40, 0.5f, 0.45f, PageStep, 3);
        MN_INT(b.M, "mi_ItemStringFlags") = 2053;
        b.Item(b.Var("mi_ExtrasPageItem"), b.Text(12));
        MN_VEC(b.M, "mv_TextOffset").x = -0.9f;
        const AI_tdst_TextRef thirteen = b.Text(13);
        int32_t shown = -1;
        fn_PageAddFadableItem(b.Menu, &shown, o, &thirteen, 1);
        AI_GUIItemShowVisualSet(shown, 1);
        b.Link();
    }

    b.Page("mi_IdlePage", b.Text(0), 0, 0.1f, 0.6f, 0.1f, 0);
    Panel(o, TitlePanel, 0.025f, 0.1f, 4, -1, 0.8f, 0.25f);
    AI_GUIVisualSetAddEffectId(MN_INT(b.M, "mi_TitleSet"), TitlePanel);
    b.Item(b.Var("mi_PressStartItem"), b.Text(1));
    b.Link();
    const int32_t effect = AI_TEXTAddEffect(o, 2, 1, 0, -1);
    AI_TEXTSetEffectInt(o, effect, 0, 1);
    AI_TEXTSetEffectInt(o, effect, 200, Colour(0xff6f787c));
    AI_TEXTSetEffectInt(o, effect, 201, Colour(0xc04f6c74));
    AI_TEXTSetEffectFloat(o, effect, 250, 0.5f);
}

// Page ids are passed by value into the actions, so this has to follow both build steps; an id
// stored later would not reach an action already made.
void Bind(const Build& b)
{
    const int32_t start = AI_GUICreateActionList(b.Title, "set", b.Command(TitleMenu_C_CmdStopIdle, 0),
                                                 b.Open(b.Var("mi_MainPage")));
    AI_GUIActionAddChild(start, MN_INT(b.M, "mi_ConfirmSound"));
    b.On(b.Var("mi_PressStartItem"), start, {Menus_C_InPause});
    b.Accept(b.Var("mi_NewGameItem"), b.Command(TitleMenu_C_CmdNewGame, 0));
    // The load page goes along as a parameter instead of being opened here; TitleMenu_SaveSlots
    // opens it once the medium and the saves have been checked.
    b.Accept(b.Var("mi_LoadGameItem"), b.Command(TitleMenu_C_CmdLoadGamePage, b.Var("mi_LoadPage")));
    b.Accept(b.Var("mi_OptionsItem"), b.Open(MN_INT(b.M, "mi_OptionsPage")));
    if (b.Var("mi_BonusPage") != -1 && b.Var("mi_BonusItem") != -1)
        b.Accept(b.Var("mi_BonusItem"), b.Open(b.Var("mi_BonusPage")));
    b.Accept(b.Var("mi_LoadMapItem"), b.Open(b.Var("mi_FirstLoadMapPage")));
    const int32_t display = MN_INT(b.M, "mi_DisplayPage");
    const int32_t openDisplay = b.Open(display);
    AI_tdst_Message tell = Menus_st_Command(Menus_C_CmdOpenPage, display);
    AI_GUIActionAddChild(openDisplay, AI_GUICreateMessageAction(b.Menu, "display", &tell));
    b.Accept(b.Var("mi_DisplayItem"), openDisplay);
    const int32_t selector = b.Var("mi_SlotSelector");
    // The parameter is fixed now but the selection changes later, so a constant for the selected
    // slot is sent in place of a slot number.
    b.Accept(selector, b.Command(TitleMenu_C_CmdLoadSlot, TitleMenu_C_SelectedSlot));
    // The sign of the item id carries the direction: item 12 sends 12 for right and -12 for left,
    // which needs an id other than 0.
    b.On(selector, b.Command(TitleMenu_C_CmdSlotStep, selector), {Menus_C_InRight, Menus_C_InRightStick});
    b.On(selector, b.Command(TitleMenu_C_CmdSlotStep, -selector), {Menus_C_InLeft, Menus_C_InLeftStick});
    if (b.Var("mi_ExtrasItem") != -1 && b.Var("mi_ExtrasPage") != -1)
        b.Accept(b.Var("mi_ExtrasItem"), b.Open(b.Var("mi_ExtrasPage")));
    if (b.Var("mi_ExtrasPageItem") != -1)
        b.Accept(b.Var("mi_ExtrasPageItem"), b.Command(TitleMenu_C_CmdExtras, 0));
    for (uint32_t i : {0u, 2u, 3u, 4u, 5u})
        b.Accept(b.Var("mi_MovieItems", i), b.Command(TitleMenu_C_CmdMovie, static_cast<int32_t>(i)));
    // An id of -1 means there is no such item. Up sends 0, down 1, left 2 and right 3; confirm is
    // added only when the optional page exists as well.
    if (const int32_t optional = b.Var("mi_OptionalItem"); optional != -1)
    {
        if (b.Var("mi_OptionalPage") != -1)
            b.On(optional, b.Command(TitleMenu_C_CmdConfirm, 0), {Menus_C_InAction1});
        const std::pair<uint32_t, int32_t> adjust[] = {
            {Menus_C_InRight, 3}, {Menus_C_InLeft, 2}, {Menus_C_InUp, 0}, {Menus_C_InDown, 1}};
        for (const auto& [input, value] : adjust)
            b.On(optional, b.Command(TitleMenu_C_CmdAdjust, value), {input});
    }
    b.Accept(b.Var("mi_BackToTitleItem"), b.Command(TitleMenu_C_CmdTitleWorld, 0));
}

void Start(const Build& b)
{
    Object* o = b.Title;
    AI_GFXCreateWithId(o, BackgroundType, Background);
    AI_GFXSetFlag(o, Background, 0, 1);
    b.Var("mi_BackgroundId") = Background;
    AI_GFXSetFlag(b.Menu, MN_INT(b.M, "mi_BackgroundId"), 0, 1);
    // The groups are stopped before the title's sound starts in the music group; the other way
    // round it would be cut off at once.
    for (int32_t group : {Menus_C_Music, Menus_C_Voices, Menus_C_Effects})
        SOUND_StopGroup(group);
    AI_SNDPlay(o, Menus_C_Music, TitleMenu_C_SndMovieShown);
    Object* camera = GF_pst_Object(GameFlow_C_CameraManagerKey);
    if (camera)
    {
        AI_OBJSuspend(camera);
        AI_OBJSetStatusFlags(camera, OBJ_C_StatusFlag_Deactivated, 0);
    }
    if (Object* manager = GF_pst_Object(GameFlow_C_InterfaceManagerKey))
        fn_DeactivateInterface(manager);
    SCR_Send(b.Menu, {Menus_C_MsgReducedState, 0});
    // The camera takes position, sight and up from the place object; without that object it stays
    // where it is.
    if (Object* place = TM_OBJ(b.T, "mo_CameraPlace"); camera && place)
    {
        MATH_tdst_Vector v;
        AI_OBJSetPos(camera, AI_OBJGetPos(place, &v));
        MATH_tdst_Vector sight, up;
        AI_OBJGetSight(place, &sight);
        AI_OBJGetUp(place, &up);
        AI_OBJSetUpAndSight(camera, &sight, &up);
    }
    AI_VIEWSetFocal(0, ViewFocal);
    if (Object* hero = GF_pst_Object(Menus_C_HeroKey))
        SCR_Send(hero, {2, MsgHeroCommand}, 0);
    // Keeps the new scene covered until the fade-in track has its first run and puts its own
    // effect under the same id.
    Black(o);
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_FadeIn));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Menus_C_Key_TitleMenu_Commands));
}

// Takes the title from the object whose script is running, so both entry points have to be run by
// the title object. On false the caller builds nothing.
bool Begin(Build& b)
{
    b.Title = AI_gpst_CurrentGameObject;
    b.T = GF_pc_CurrentVars();
    b.Menu = GF_pst_Object(GameFlow_C_InGameMenuKey);
    b.M = GF_pc_VarsOf(b.Menu);
    return b.Title && b.T && b.M;
}
} // namespace

// An index out of range or a title without variables leaves *set as it was, so the caller sets it
// to -1 beforehand. The item id is handed back through mi_LoadMapItems.
void fn_CreateLoadMapEntry(OBJ_tdst_GameObject* title, int32_t* set, int32_t i)
{
    char* t = GF_pc_VarsOf(title);
    if (!t || i < 0 || i >= static_cast<int32_t>(TitleMenu_C_Levels))
        return;
    const int32_t item = AI_GUICreateItem(title, "");
    TM_INT(t, "mi_LoadMapItems", static_cast<uint32_t>(i)) = item;
    *set = AI_GUICreateVisualSet(title, "");
    AI_GUIItemSetVisualSet(item, *set);
}

void fn_BuildLoadMapPages(OBJ_tdst_GameObject* title, int32_t* firstPage, int32_t count, const AI_tdst_TextRef* text,
                          int32_t firstSlot, float firstRowY, float rowStep)
{
    SCR_tdst_ProcGuard guard(title);
    Build b{GF_pst_Object(GameFlow_C_InGameMenuKey), nullptr, guard.pst_Object, guard.Vars()};
    b.M = GF_pc_VarsOf(b.Menu);
    if (!b.T || !b.M)
        return;
    // With a count of 0 no page is made and *firstPage keeps its value.
    count = std::clamp(count, 0, static_cast<int32_t>(TitleMenu_C_Levels));
    Object* o = b.Title;
    int32_t slot = firstSlot;
    int32_t previous = -1;
    const char* name = Menus_sz_Text(*text);
    for (int32_t f = 0; f < count; f += EntriesPerPage)
    {
        const int32_t page = AI_GUICreatePage(o, "LoadGame");
        const int32_t titleItem = AI_GUICreateItem(o, name);
        const int32_t titleSet = AI_GUICreateVisualSet(o, name);
        AI_GUIItemSetVisualSet(titleItem, titleSet);
        AI_GUIPageAddItem(page, titleItem, 1, 0);
        // y grows downwards, so this line stands 0.1 above the first row in spite of its name.
        const MATH_tdst_Vector footerPos = {0.4f, firstRowY - 0.1f, 0.0f};
        const MATH_tdst_Vector footerOffset = {-1.0f, 0.0f, 0.0f};
        AI_GUIVisualSetAddElement(o, titleSet, f + EntriesPerPage < count ? "Load Map - \\p5\\B : more"
                                                                          : "Load Map - \\p5\\D : back",
                                  slot++ % StringSlots, -1, FooterFlags, Colour(FocusColour), Colour(FocusColour),
                                  &footerPos, &footerOffset);
        const int32_t back =
            AI_GUICreateActionList(o, "set", MN_INT(b.M, "mi_CloseAction"), MN_INT(b.M, "mi_ConfirmSound"));
        AI_GUIActionAddInput(back, b.Input(Menus_C_InBack));
        AI_GUIPageAddAction(page, back);
        // The action that leads on belongs to the previous page but needs this page's id, so it is
        // made one pass late. The first pass has no page before it and gives its id to the caller.
        if (previous != -1)
        {
            const int32_t next = AI_GUICreateActionList(o, "set", AI_GUICreateOpenPageAction(o, "Next Page", page, 0, 1),
                                                        MN_INT(b.M, "mi_ConfirmSound"));
            AI_GUIActionAddInput(next, b.Input(Menus_C_InAction1));
            AI_GUIPageAddAction(previous, next);
        }
        else
            *firstPage = page;
        const int32_t last = std::min(f + EntriesPerPage - 1, count - 1);
        for (int32_t i = f; i <= last; i++)
        {
            // Entries fill the left column first: entry 47 on the page from 30 is column 1, row 2,
            // so x is 0.7 and, with rows from 0.2 at a step of 0.045, y is 0.29.
            const int32_t column = (i - f) / Rows;
            const int32_t row = (i - f) % Rows;
            int32_t set = -1;
            fn_CreateLoadMapEntry(o, &set, i);
            const int32_t item = b.Var("mi_LoadMapItems", static_cast<uint32_t>(i));
            AI_GUIPageAddItem(page, item, 0, 0);
            const MATH_tdst_Vector pos = {0.4f + 0.3f * static_cast<float>(column),
                                          firstRowY + static_cast<float>(row) * rowStep, 0.0f};
            const MATH_tdst_Vector offset = {-0.6f, 0.0f, 0.0f};
            const char* entry = *SCR_pVar<Ptr32<const char>>(b.T, TitleVar("mp_LevelNames"), static_cast<uint32_t>(i));
            AI_GUIVisualSetAddElement(o, set, entry ? entry : "", slot++ % StringSlots, 0, FooterFlags,
                                      Colour(DimColour), Colour(FocusColour), &pos, &offset);
            AI_tdst_Message load = Menus_st_Command(TitleMenu_C_CmdLoadMap, i);
            int32_t out = -1;
            fn_ItemAddAcceptAction(b.Menu, &out, o, AI_GUICreateMessageAction(o, "load map", &load), item);
        }
        // A second pass, because Navigate reads the item ids of neighbours, and some of those are
        // created after the entry itself.
        for (int32_t i = f; i <= last; i++)
            Navigate(b, f, i, count);
        Menus_AddAlphaTransitions(o, page, 0.2f, 0.2f, 0.1f);
        previous = page;
    }
}

// Has to run before TitleMenu_Start, whose Bind reads the load page, slot selector, movie and
// load-map ids stored here.
int32_t TitleMenu_BuildPages()
{
    Build b{};
    if (Begin(b))
        BuildFirst(b);
    return AI_C_Code_CompiledEnd;
}

int32_t TitleMenu_Start()
{
    Build b{};
    if (!Begin(b))
        return AI_C_Code_CompiledEnd;
    BuildSecond(b);
    Bind(b);
    Start(b);
    return AI_C_Code_CompiledEnd;
}
