// The in-game menu's start: every item bound to what it does (most send a
// command to the menu object), the controls diagram, the volume gauges, the
// background and the dimmer, then the per-frame state and the command
// handler started.
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gui.h"
#include "AIfunctions_msg.h"
#include "AItime.h"
#include "GFX.h"
#include "MenusKeys.h"
#include "MenusPrivate.h"
#include "SCRmessages.h"
#include "TEXTload.h"

#include <algorithm>

namespace
{
// Written into the track node at the end of Menus_Start, as a mark that the setup has been done.
constexpr uint32_t StartResume = 29;
constexpr float StartWait = 0.5f;
constexpr uint32_t DiagramColour = 0xff808080;
constexpr uint32_t TextColour = 0xff5f7078;

struct Binder
{
    OBJ_tdst_GameObject* Menu;
    char* V;

    int32_t Input(uint32_t i) const { return MN_INT(V, "mi_Inputs", i); }
    int32_t Command(int32_t id, int32_t param) const
    {
        AI_tdst_Message m = Menus_st_Command(id, param);
        return AI_GUICreateMessageAction(Menu, "command", &m);
    }
    // Returns the new action, so that one action can be shared by several items, as the quit
    // action is. Without an owner the menu object is used.
    int32_t Accept(int32_t item, int32_t action, OBJ_tdst_GameObject* owner = nullptr) const
    {
        int32_t out = -1;
        fn_ItemAddAcceptAction(Menu, &out, owner ? owner : Menu, action, item);
        return out;
    }
    // Left and right both send the command, with the navigation sound.
    void LeftRight(int32_t item, int32_t id, int32_t param) const
    {
        // All four inputs lead to the same param, so the command handler cannot tell from the
        // message whether right or left was pressed. Use RightAndLeft where the direction matters.
        const int32_t list =
            AI_GUICreateActionList(Menu, "toggle", Command(id, param), MN_INT(V, "mi_NavigateSound"));
        for (uint32_t i : {Menus_C_InRight, Menus_C_InRightStick, Menus_C_InLeft, Menus_C_InLeftStick})
            AI_GUIActionAddInput(list, Input(i));
        AI_GUIItemAddAction(item, list);
    }
    // Right and left send different commands.
    void RightAndLeft(int32_t item, int32_t id, int32_t right, int32_t left) const
    {
        // Two separate actions, one for each direction, each taking the matching button and stick
        // input. No navigation sound is added here, unlike in LeftRight.
        const int32_t r = Command(id, right);
        AI_GUIActionAddInput(r, Input(Menus_C_InRight));
        AI_GUIActionAddInput(r, Input(Menus_C_InRightStick));
        AI_GUIItemAddAction(item, r);
        const int32_t l = Command(id, left);
        AI_GUIActionAddInput(l, Input(Menus_C_InLeft));
        AI_GUIActionAddInput(l, Input(Menus_C_InLeftStick));
        AI_GUIItemAddAction(item, l);
    }
};

void ControlsDiagram(const Binder& b)
{
    char* v = b.V;
    const int32_t page = MN_INT(v, "mi_ControlsPage");
    // This first item gets no visual set. The pads and all the labels hang on the second item,
    // placed beside it.
    const int32_t a = AI_GUICreateItem(b.Menu, "diagram");
    AI_GUIPageAddItem(page, a, 0, 0);
    const int32_t item = AI_GUICreateItem(b.Menu, "diagram");
    AI_GUIPageAddItem(page, item, 1, 0);
    const int32_t set = AI_GUICreateVisualSet(b.Menu, "diagram");
    AI_GUIItemSetVisualSet(item, set);
    const MATH_tdst_Vector offset = {-1.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector pads[2] = {{0.5f, 0.35f, 0.0f}, {0.5f, 0.65f, 0.0f}};
    const char* const padTexts[2] = {"[ ]", "[ ]"};
    for (int32_t i = 0; i < 2; i++)
        AI_GUIVisualSetAddElement(b.Menu, set, padTexts[i], 7 + i, 5, 5, static_cast<int32_t>(DiagramColour),
                                  static_cast<int32_t>(DiagramColour), &pads[i], &offset);
    struct Label
    {
        int32_t Entry;
        int32_t Flags;
        float X, Y;
    };
    // Entry is the index into mt_ControlsTexts and does not follow the order of the rows. The rows
    // at X 0.32 have the value 2 set in Flags, those at 0.68 do not.
    constexpr Label Labels[11] = {{10, 6, 0.32f, 0.343f}, {12, 4, 0.68f, 0.343f}, {9, 2, 0.32f, 0.375f},
                                  {11, 0, 0.68f, 0.375f}, {7, 6, 0.32f, 0.554f},  {8, 4, 0.68f, 0.554f},
                                  {1, 6, 0.32f, 0.649f},  {3, 6, 0.32f, 0.744f},  {4, 4, 0.68f, 0.744f},
                                  {6, 4, 0.68f, 0.617333f}, {5, 4, 0.68f, 0.680667f}};
    const MATH_tdst_Vector labelOffset = {-0.75f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 11; i++)
    {
        const AI_tdst_TextRef text = Menus_st_Text(MN_TEXT(v, "mt_ControlsTexts"), Labels[i].Entry);
        const MATH_tdst_Vector at = {Labels[i].X, Labels[i].Y, 0.0f};
        // The numbering goes on from the pads, which took 7 and 8: the labels get 9 to 19, so no
        // two elements of the set share a number.
        AI_GUIVisualSetAddElementNoRefresh(b.Menu, set, &text, 9 + i, -1, Labels[i].Flags,
                                           static_cast<int32_t>(TextColour), static_cast<int32_t>(TextColour), &at,
                                           &labelOffset);
    }
}

void VolumeBindings(const Binder& b)
{
    char* v = b.V;
    for (uint32_t i = 0; i < 3; i++)
    {
        const int32_t gauge = AI_GFXCreateWithId(b.Menu, Menus_C_GaugeType, Menus_C_FirstVolumeGauge + int32_t(i));
        MN_INT(v, "mi_VolumeGauges", i) = gauge;
        AI_GFXSetIntParam(b.Menu, gauge, 23101, 3);
        AI_GFXSetFloatParam(b.Menu, gauge, 23000, 0.4f);
        // Gives 0.505, 0.638334 and 0.771668 for the three gauges, an even spacing.
        AI_GFXSetFloatParam(b.Menu, gauge, 23001, 0.505f + 0.133334f * static_cast<float>(i));
        AI_GFXSetFloatParam(b.Menu, gauge, 23002, 0.24f);
        AI_GFXSetFloatParam(b.Menu, gauge, 23003, 0.08f);
        AI_GUIVisualSetAddEffectId(MN_INT(v, "mi_VolumeSets", i), gauge);
        // Counted from 1 because the sign carries the direction, and 0 has none. The first gauge
        // sends 1 and -1, the third 3 and -3.
        const int32_t step = static_cast<int32_t>(i) + 1;
        b.RightAndLeft(MN_INT(v, "mi_VolumeItems", i), Menus_C_CmdStep, step, -step);
    }
    // Called after the loop, when the handles of all three gauges are stored.
    fn_RefreshVolumeGauges(b.Menu);
}

void BackgroundAndDimmer(const Binder& b)
{
    char* v = b.V;
    OBJ_tdst_GameObject* o = b.Menu;
    const int32_t background = AI_GFXCreateWithId(o, Menus_C_BackgroundType, Menus_C_BackgroundEffect);
    MN_INT(v, "mi_BackgroundId") = background;
    // Created switched off; fn_UpdateMenuBackground turns this flag on when the menu opens.
    AI_GFXSetFlag(o, background, 0, 0);
    const int32_t dimmer = AI_GFXCreateWithId(o, Menus_C_GaugeType, Menus_C_DimmerEffect);
    MN_INT(v, "mi_Dimmer") = dimmer;
    // The dimmer shares its effect type with the volume gauges but takes 0, 0, 1 and 1 where they
    // have their own place and size.
    AI_GFXSetIntParam(o, dimmer, 23100, 4);
    AI_GFXSetIntParam(o, dimmer, 23101, -2);
    AI_GFXSetFloatParam(o, dimmer, 23000, 0.0f);
    AI_GFXSetFloatParam(o, dimmer, 23001, 0.0f);
    AI_GFXSetFloatParam(o, dimmer, 23002, 1.0f);
    AI_GFXSetFloatParam(o, dimmer, 23003, 1.0f);
    // Starts at 0 to match a closed menu. fn_UpdateMenuBackground then moves this value, and the
    // opening and closing states wait on it.
    AI_GFXSetFloatParam(o, dimmer, Menus_C_DimmerOpacity, 0.0f);
    AI_GFXSetFlag(o, dimmer, 0, 0);
    for (uint32_t i = 0; i < 5; i++)
    {
        OBJ_tdst_GameObject* object = MN_OBJ(v, "mo_Background", i);
        if (!object)
            continue;
        // The id follows the index even when earlier objects are absent, because
        // fn_UpdateMenuBackground addresses these effects as first id + i.
        const int32_t id = AI_GFXCreateWithId(object, Menus_C_BackgroundType,
                                              Menus_C_FirstBackgroundEffect + static_cast<int32_t>(i));
        const MATH_tdst_Vector at = {-0.576f, -14.0f, -0.714f};
        if (GFX_tdst_List* list = AI_GFXListOf(id))
            GFX_SetVectorParam(list, id, 17200, &at);
        AI_GFXSetFlag(object, id, 8, 1);
        AI_GFXSetFloatParam(object, id, 17000, 1.0f);
        AI_GFXSetFlag(object, id, 0, 0);
    }
}
} // namespace

int32_t Menus_Start()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    char* v = GF_pc_CurrentVars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    Ptr32<AI_tdst_Node>* marker = AI_gp_CurrentTrackNode;
    // A marked node means the items, actions and effects exist already; going on would create them
    // a second time.
    if (marker && marker->Raw() == StartResume)
        return AI_C_Code_CompiledEnd;
    // Done before the bindings, whose actions send their commands to this object.
    AI_MSGAddMessageBox(o);
    const Binder b{o, v};

    b.Accept(MN_INT(v, "mi_ResumeItem"), AI_GUICreateCloseAction(o, "resume", 1, -1, 0));
    b.Accept(MN_INT(v, "mi_OptionsItem"), AI_GUICreateOpenPageAction(o, "options", MN_INT(v, "mi_OptionsPage"), 0, 1));
    const int32_t quit = b.Accept(MN_INT(v, "mi_QuitItem"), b.Command(Menus_C_CmdQuit, GameFlow_C_TitleMap));
    // Both quit items share one action, so they send the same command with the same map.
    AI_GUIItemAddAction(MN_INT(v, "mi_DeathQuitItem"), quit);
    b.Accept(MN_INT(v, "mi_RestartItem"), b.Command(Menus_C_CmdRestart, 0));
    // The param is the slot's index, from 0.
    for (uint32_t i = 0; i < Menus_C_SaveSlots; i++)
        b.Accept(MN_INT(v, "mi_SlotItems", i), b.Command(Menus_C_CmdSave, static_cast<int32_t>(i)));
    b.Accept(MN_INT(v, "mi_SoundItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_SoundPage")));
    b.Accept(MN_INT(v, "mi_TutorialsItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_TutorialsPage")));
    b.Accept(MN_INT(v, "mi_CameraItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_CameraPage")));
    b.Accept(MN_INT(v, "mi_ControlsItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_ControlsPage")));
    // The step command tells options apart by param: 1 to 3 and their negatives for the volumes, 4
    // and 5 the axes, 6 and 7 the frequency, 8 input, 9 tutorials, 10 the extra toggle, 1000 to
    // 1003 the display page. A new option needs a number not yet taken.
    b.LeftRight(MN_INT(v, "mi_InputItem"), Menus_C_CmdStep, 8);
    fn_RefreshInputOptionItems(o);
    // An item of -1 does not exist and must not be bound; the same test guards the other optional
    // items below.
    if (MN_INT(v, "mi_LanguageItem") != -1)
        b.Accept(MN_INT(v, "mi_LanguageItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_LanguagePage")));
    VolumeBindings(b);
    b.LeftRight(MN_INT(v, "mi_TutorialsToggle"), Menus_C_CmdStep, 9);
    if (MN_INT(v, "mi_ExtraToggleItem") != -1)
        b.LeftRight(MN_INT(v, "mi_ExtraToggleItem"), Menus_C_CmdStep, 10);
    fn_RefreshTutorialsItems(o);
    OBJ_tdst_GameObject* titleOwner = MN_OBJ(v, "mo_TitleOwner");
    if (MN_INT(v, "mi_TitleOwnerItem") != -1 && titleOwner)
    {
        // This command goes to the title owner and not to the menu, so that object also owns the
        // action. Both the item and the object must be there.
        AI_tdst_Message m = SCR_st_Message({Menus_C_MsgCommand, 8});
        b.Accept(MN_INT(v, "mi_TitleOwnerItem"), AI_GUICreateMessageAction(titleOwner, "title", &m), titleOwner);
    }
    for (uint32_t i = 0; i < 2; i++)
        b.LeftRight(MN_INT(v, "mi_AxisItems", i), Menus_C_CmdStep, 4 + static_cast<int32_t>(i));
    // Right and left get two numbers of their own here, not one number with a sign as the volumes
    // do.
    b.RightAndLeft(MN_INT(v, "mi_FrequencyItem"), Menus_C_CmdStep, 6, 7);
    fn_RefreshCameraItems(o);
    // Keeps the loop inside the language items: a negative count binds none, and a count above
    // Menus_C_Languages stops at that number.
    const int32_t languages = std::clamp(TEXT_GetLanguageCount(), 0, static_cast<int32_t>(Menus_C_Languages));
    for (int32_t n = 0; n < languages; n++)
        b.Accept(MN_INT(v, "mi_LanguageItems", static_cast<uint32_t>(n)), b.Command(Menus_C_CmdLanguage, n));
    ControlsDiagram(b);
    b.Accept(MN_INT(v, "mi_DisplayPageItem"), b.Command(Menus_C_CmdOpenPage, MN_INT(v, "mi_DisplayPage")));
    b.LeftRight(MN_INT(v, "mi_DisplayToggle"), Menus_C_CmdStep, 1000);
    if (MN_INT(v, "mi_Display188Item") != -1)
        b.LeftRight(MN_INT(v, "mi_Display188Item"), Menus_C_CmdStep, 1001);
    if (MN_INT(v, "mi_Display152Item") != -1)
        b.LeftRight(MN_INT(v, "mi_Display152Item"), Menus_C_CmdStep, 1002);
    // Bound to accept, though it sends a step command like the toggles above.
    if (MN_INT(v, "mi_MessagesItem") != -1)
        b.Accept(MN_INT(v, "mi_MessagesItem"), b.Command(Menus_C_CmdStep, 1003));
    fn_RefreshDisplayOptionItems(o);
    BackgroundAndDimmer(b);

    // Last, because the per-frame state reads the dimmer and background handles on each run, and
    // the command handler serves the items bound above.
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Menus_C_Key_Menus_FullState));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Menus_C_Key_Menus_Commands));
    if (marker)
        *marker = Ptr32<AI_tdst_Node>::FromRaw(StartResume);
    return AI_TIMEWait(StartWait);
}
