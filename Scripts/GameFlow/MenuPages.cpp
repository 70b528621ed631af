// Menu pages built by script: a title, a vertical list of items whose text
// brightens when focused, wrap-around up/down links, accept and back
// actions, legend lines and the page's fade in and out. The running
// page-building state lives in the menu object's variables.
#include "AIfunctions_gui.h"
#include "AIlog.h"
#include "MenusPrivate.h"

namespace
{
constexpr uint32_t FocusColour = 0xff5f7078;
constexpr uint32_t DimColour = 0x80000000;
constexpr int32_t ItemFlags = 2052;
constexpr int32_t CentredFlags = 2053;
constexpr int32_t TitleFlagsAfterLink = 4;
constexpr int32_t StringSlots = 64;
constexpr float LegendX = 0.075f;
constexpr float LegendY = 0.925f;
constexpr float LegendStep = 0.055f;
constexpr float TitleGap = 0.1f;

int32_t Colour(uint32_t c)
{
    return static_cast<int32_t>(c);
}

OBJ_tdst_GameObject* Owner(OBJ_tdst_GameObject* owner)
{
    return AI_ActorCodeToObject(owner);
}

// The fixed start of every page: slot, count, position, offset and step.
void StartPage(char* v, int32_t firstSlot, float x, float y, float step, float offsetX, int32_t itemFlags)
{
    MN_INT(v, "mi_StringSlot") = firstSlot;
    MN_INT(v, "mi_ItemCount") = 0;
    MN_VEC(v, "mv_LinePos") = {x, y, 0.0f};
    MN_VEC(v, "mv_TextOffset") = {offsetX, 0.0f, 0.0f};
    MN_FLOAT(v, "mf_Step") = step;
    MN_INT(v, "mi_ItemStringFlags") = itemFlags;
}

// The page, its title item (list 1) and the title's visual set.
void MakeTitle(char* v, OBJ_tdst_GameObject* o, const char* name)
{
    MN_INT(v, "mi_BuildPage") = AI_GUICreatePage(o, name);
    const int32_t title = AI_GUICreateItem(o, name);
    MN_INT(v, "mi_LastItem") = title;
    MN_INT(v, "mi_TitleItem") = title;
    AI_GUIPageAddItem(MN_INT(v, "mi_BuildPage"), title, 1, 0);
    const int32_t set = AI_GUICreateVisualSet(o, name);
    MN_INT(v, "mi_LastSet") = set;
    MN_INT(v, "mi_TitleSet") = set;
    AI_GUIItemSetVisualSet(title, set);
}

// The legend lines of the flags, one under the other from the bottom left.
void AddLegend(char* v, OBJ_tdst_GameObject* o, int32_t flags)
{
    const int32_t legend = AI_GUICreateItem(o, "legend");
    AI_GUIPageAddItem(MN_INT(v, "mi_BuildPage"), legend, 1, 0);
    const int32_t set = AI_GUICreateVisualSet(o, "legend");
    AI_GUIItemSetVisualSet(legend, set);
    MN_INT(v, "mi_LastItem") = legend;
    MN_INT(v, "mi_LastSet") = set;

    const AI_tdst_TextRef legends = MN_TEXT(v, "mt_LegendTexts");
    AI_tdst_TextRef lines[4];
    int32_t n = 0;
    if (flags & 1)
        lines[n++] = Menus_st_Text(legends, 9);
    if (flags & 2)
        lines[n++] = Menus_st_Text(legends, 8);
    else if (flags & 4)
        lines[n++] = Menus_st_Text(legends, 10);
    if (flags & 8)
        lines[n++] = Menus_st_Text(legends, 13);
    if (flags & 0x10)
        lines[n++] = Menus_st_Text(MN_TEXT(v, "mt_OptionTexts"), 49);
    MATH_tdst_Vector cursor = {LegendX, LegendY, 0.0f};
    const MATH_tdst_Vector offset = {-1.0f, 1.0f, 0.0f};
    for (int32_t i = 0; i < n; i++)
    {
        MN_INT(v, "mi_StringSlot") += 1;
        AI_GUIVisualSetAddElementNoRefresh(o, set, &lines[i], MN_INT(v, "mi_StringSlot"), -1, 8, Colour(FocusColour),
                                           Colour(FocusColour), &cursor, &offset);
        cursor.y -= LegendStep;
    }
}

// An action list of the action and a sound action, with inputs.
int32_t SoundList(OBJ_tdst_GameObject* o, int32_t action, int32_t sound, std::initializer_list<int32_t> inputs)
{
    const int32_t list = AI_GUICreateActionList(o, "set", action, sound);
    for (int32_t input : inputs)
        AI_GUIActionAddInput(list, input);
    return list;
}

// The item's element at the line position and text offset; with a null
// text an empty literal, refreshed at once.
void FadableItem(char* v, OBJ_tdst_GameObject* o, int32_t* out, const AI_tdst_TextRef* text, int32_t list)
{
    if (MN_INT(v, "mi_StringSlot") >= StringSlots)
        EmptyRoutine("Menus fn_PageAddFadableItem: Index of string too high");
    const char* name = text ? Menus_sz_Text(*text) : "";
    const int32_t item = AI_GUICreateItem(o, name);
    MN_INT(v, "mi_LastItem") = item;
    AI_GUIPageAddItem(MN_INT(v, "mi_BuildPage"), item, list, 0);
    AI_GUIItemAddTransition(item, AI_GUICreateTransition(o, "focus in", 1, 0, 255, 0.15f, 0.0f, 0.0f), 4);
    AI_GUIItemAddTransition(item, AI_GUICreateTransition(o, "focus out", 1, 255, 0, 0.15f, 0.0f, 0.0f), 5);
    const int32_t set = AI_GUICreateVisualSet(o, name);
    MN_INT(v, "mi_LastSet") = set;
    const MATH_tdst_Vector pos = MN_VEC(v, "mv_LinePos");
    const MATH_tdst_Vector offset = MN_VEC(v, "mv_TextOffset");
    if (text)
        AI_GUIVisualSetAddElementNoRefresh(o, set, text, MN_INT(v, "mi_StringSlot"), -1,
                                           MN_INT(v, "mi_ItemStringFlags"), Colour(DimColour), Colour(FocusColour),
                                           &pos, &offset);
    else
        AI_GUIVisualSetAddElement(o, set, "", MN_INT(v, "mi_StringSlot"), -1, MN_INT(v, "mi_ItemStringFlags"),
                                  Colour(DimColour), Colour(FocusColour), &pos, &offset);
    AI_GUIItemSetVisualSet(item, set);
    MN_INT(v, "mi_StringSlot") += 1;
    *out = item;
}

void TogglableItem(char* v, OBJ_tdst_GameObject* o, int32_t* out, const AI_tdst_TextRef* text)
{
    int32_t& count = MN_INT(v, "mi_ItemCount");
    if (count >= static_cast<int32_t>(Menus_C_PageItems))
        EmptyRoutine("Menus fn_PageAddTogglableItem: Too much items used in page");
    int32_t item = -1;
    FadableItem(v, o, &item, text, 0);
    if (count < static_cast<int32_t>(Menus_C_PageItems))
    {
        MN_INT(v, "mi_ItemList", static_cast<uint32_t>(count)) = item;
        count += 1;
    }
    MN_VEC(v, "mv_LinePos").y += MN_FLOAT(v, "mf_Step");
    *out = item;
}
} // namespace

void Menus_AddAlphaTransitions(OBJ_tdst_GameObject* owner, int32_t page, float outFade, float inFade, float inDelay)
{
    AI_GUIPageAddTransition(page, AI_GUICreateTransition(owner, "alpha out", 0, 255, 0, outFade, 0.0f, 0.0f), 3);
    AI_GUIPageAddTransition(page, AI_GUICreateTransition(owner, "alpha in", 0, 0, 255, inFade, inDelay, 0.0f), 0);
}

void fn_PageCreate(OBJ_tdst_GameObject* menu, int32_t* page, OBJ_tdst_GameObject* owner,
                   const AI_tdst_TextRef* title, int32_t firstSlot, float x, float y, float step, int32_t flags)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = Owner(owner);
    StartPage(v, firstSlot, x, y, step, -1.2f, ItemFlags);
    const char* name = Menus_sz_Text(*title);
    MakeTitle(v, o, name);
    const MATH_tdst_Vector pos = MN_VEC(v, "mv_LinePos");
    const MATH_tdst_Vector offset = {-1.0f, 0.0f, 0.0f};
    AI_GUIVisualSetAddElementNoRefresh(o, MN_INT(v, "mi_TitleSet"), title, MN_INT(v, "mi_StringSlot"), 0,
                                       MN_INT(v, "mi_TitleFlags"), Colour(FocusColour), Colour(FocusColour), &pos,
                                       &offset);
    MN_INT(v, "mi_TitleString") = MN_INT(v, "mi_StringSlot");
    if (flags)
        AddLegend(v, o, flags);
    const int32_t built = MN_INT(v, "mi_BuildPage");
    if (flags & 1)
    {
        const int32_t back = SoundList(o, MN_INT(v, "mi_CloseAction"), MN_INT(v, "mi_ConfirmSound"),
                                       {MN_INT(v, "mi_Inputs", Menus_C_InBack)});
        AI_GUIPageAddAction(built, back);
        AI_tdst_Message message = Menus_st_Command(Menus_C_CmdBack, built);
        AI_GUIActionAddChild(back, AI_GUICreateMessageAction(o, "back", &message));
    }
    Menus_AddAlphaTransitions(o, built, 0.2f, 0.2f, 0.1f);
    MN_VEC(v, "mv_LinePos").y += TitleGap;
    MN_INT(v, "mi_StringSlot") += 1;
    *page = built;
}

void fn_PageCreateMessageBox(OBJ_tdst_GameObject* menu, int32_t* page, OBJ_tdst_GameObject* owner,
                             int32_t firstSlot, float x, float y, float step)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = Owner(owner);
    StartPage(v, firstSlot, x, y, step, -1.0f, CentredFlags);
    MakeTitle(v, o, "");
    const MATH_tdst_Vector pos = MN_VEC(v, "mv_LinePos");
    const MATH_tdst_Vector offset = {-0.8f, 0.0f, 0.0f};
    const int32_t set = MN_INT(v, "mi_TitleSet");
    AI_GUIVisualSetAddElement(o, set, "", MN_INT(v, "mi_StringSlot"), -1, 9, Colour(FocusColour),
                              Colour(FocusColour), &pos, &offset);
    MN_INT(v, "mi_TitleString") = MN_INT(v, "mi_StringSlot");
    AI_GUIVisualSetAddEffectId(set, MN_INT(v, "mi_BoxFrameId"));
    AI_GUIVisualSetAddEffectId(set, MN_INT(v, "mi_BoxOwnerId"));
    Menus_AddAlphaTransitions(o, MN_INT(v, "mi_BuildPage"), 0.1f, 0.1f, 0.05f);
    MN_VEC(v, "mv_LinePos").y += TitleGap;
    MN_INT(v, "mi_StringSlot") += 1;
    *page = MN_INT(v, "mi_BuildPage");
}

void fn_PageAddFadableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner,
                           const AI_tdst_TextRef* text, int32_t list)
{
    SCR_tdst_ProcGuard guard(menu);
    if (char* v = guard.Vars())
        FadableItem(v, Owner(owner), item, text, list);
}

void fn_PageAddBlankFadableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner, int32_t list)
{
    SCR_tdst_ProcGuard guard(menu);
    if (char* v = guard.Vars())
        FadableItem(v, Owner(owner), item, nullptr, list);
}

void fn_PageAddTogglableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner,
                             const AI_tdst_TextRef* text)
{
    SCR_tdst_ProcGuard guard(menu);
    if (char* v = guard.Vars())
        TogglableItem(v, Owner(owner), item, text);
}

void fn_PageAddBlankTogglableItem(OBJ_tdst_GameObject* menu, int32_t* item, OBJ_tdst_GameObject* owner)
{
    SCR_tdst_ProcGuard guard(menu);
    if (char* v = guard.Vars())
        TogglableItem(v, Owner(owner), item, nullptr);
}

void fn_PageLinkItems(OBJ_tdst_GameObject* menu, OBJ_tdst_GameObject* owner)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = Owner(owner);
    const int32_t count = MN_INT(v, "mi_ItemCount");
    const int32_t sound = MN_INT(v, "mi_NavigateSound");
    if (count > 1)
        for (int32_t i = 0; i < count; i++)
        {
            const int32_t a = MN_INT(v, "mi_ItemList", static_cast<uint32_t>(i));
            const int32_t b = MN_INT(v, "mi_ItemList", static_cast<uint32_t>((i + 1) % count));
            const int32_t up = SoundList(o, AI_GUICreateSelectItemAction(o, "up", a), sound,
                                         {MN_INT(v, "mi_Inputs", Menus_C_InUp), MN_INT(v, "mi_Inputs", Menus_C_InUpStick)});
            AI_GUIItemAddAction(b, up);
            const int32_t down =
                SoundList(o, AI_GUICreateSelectItemAction(o, "down", b), sound,
                          {MN_INT(v, "mi_Inputs", Menus_C_InDown), MN_INT(v, "mi_Inputs", Menus_C_InDownStick)});
            AI_GUIItemAddAction(a, down);
        }
    MN_INT(v, "mi_TitleFlags") = TitleFlagsAfterLink;
}

void fn_ItemAddAcceptAction(OBJ_tdst_GameObject* menu, int32_t* out, OBJ_tdst_GameObject* owner, int32_t action,
                            int32_t item)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    const int32_t list = SoundList(Owner(owner), action, MN_INT(v, "mi_ConfirmSound"),
                                   {MN_INT(v, "mi_Inputs", Menus_C_InAccept)});
    AI_GUIItemAddAction(item, list);
    *out = list;
}

void fn_ItemAddAnswerActions(OBJ_tdst_GameObject* menu, int32_t* out, OBJ_tdst_GameObject* owner, int32_t first,
                             int32_t second, int32_t item)
{
    SCR_tdst_ProcGuard guard(menu);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* o = Owner(owner);
    const int32_t sound = MN_INT(v, "mi_ConfirmSound");
    AI_GUIItemAddAction(item, SoundList(o, first, sound, {MN_INT(v, "mi_AnswerInputs", 0)}));
    const int32_t list = SoundList(o, second, sound, {MN_INT(v, "mi_AnswerInputs", 1)});
    AI_GUIItemAddAction(item, list);
    *out = list;
}
