// The in-game menu object (model Menus): its variables, keys, sounds and
// effects. The page-building state at 64-844 is shared by every caller of
// the page procedures, so one page is built whole before the next starts.
#pragma once

#include "SCRvars.h"

#include <cstdint>

// Holds the numbers the in-game menu routines work with: object and text keys, sound events,
// command ids, effect numbers, and the Menus_Vars table, which gives names in the menu object's
// variable buffer a byte offset, a type and an element count. Routines reach a variable by looking
// its name up in that table, and index constants select an element within a row. Offsets are
// written out, not derived from row order, so inserting a row moves nothing and gaps stay gaps. A
// static_assert rejects rows that share bytes.
enum : uint32_t
{
    Menus_C_BoxOwnerKey = 0x0b0044f7,
    Menus_C_HeroKey = 0xcc000431,
};

// Text banks.
enum : uint32_t
{
    // A bank is the key half of a text reference. Menus_st_Text(Menus_C_LegendBank, 8) gives
    // {0x0b00461d, 8}, so an entry number means something only together with its bank.
    Menus_C_LegendBank = 0x0b00461d,
    Menus_C_GameBank = 0x0b00411f,
    Menus_C_OptionBank = 0x0b0041cd,
    Menus_C_DisplayBank = 0x0b00449c,
    Menus_C_MediumBank = 0x0b008c4e,
    Menus_C_TitleBank = 0x0b0041d2,
};

// Sound events.
enum : uint32_t
{
    // These values are above the int32_t maximum, hence the unsigned base type. Stored in an
    // int32_t variable they turn negative, so a test such as "greater than zero" cannot tell
    // whether one is set.
    Menus_C_SndNavigate = 0xf00e0006,
    Menus_C_SndConfirm = 0xf00e0005,
    Menus_C_SndClose = 0xf0070073,
    Menus_C_SndMusicSample = 0xf0070072,
    Menus_C_SndLanguage = 0xf0070070,
    Menus_C_SndVoiceSample = 0xf00a0001,
    Menus_C_SndSavePoint = 0xf00a0006,
    Menus_C_SndResume = 0xf00a0007,
};

// Command messages (type 50) and their ids.
enum : int32_t
{
    // The message type, as opposed to the Cmd values below, which are ids carried inside a message
    // of this type. The two are compared against different fields, so a Cmd value may equal a
    // message type without a clash.
    Menus_C_MsgCommand = 50,
    Menus_C_MsgFullState = 110,
    Menus_C_MsgReducedState = 111,
    // Zero is a real command, so a zero id cannot stand for "no command": a command message whose
    // id was left at 0 reads as this one.
    Menus_C_CmdQuit = 0,
    Menus_C_CmdLanguage = 1,
    Menus_C_CmdStep = 2,
    Menus_C_CmdOpenPage = 3,
    Menus_C_CmdRestart = 6,
    Menus_C_CmdBack = 7,
    Menus_C_CmdSave = 20,
    Menus_C_CmdKeepVolumes = 1013,
    Menus_C_CmdLookAxis = 2000,
    Menus_C_CmdNavigationAxis = 2001,
    Menus_C_CmdFrequency = 2002,
    Menus_C_CmdDisplay216 = 2003,
    Menus_C_CmdDisplay188 = 2004,
    Menus_C_CmdDisplay152 = 2005,
    Menus_C_CmdTutorials = 2006,
};

// Graphic effects of the menu object and their parameters.
enum : int32_t
{
    // This enum mixes effect ids, effect types and parameter numbers, all plain int32_t values.
    // The compiler will not notice one kind passed in place of another, so check which kind an
    // argument expects.
    Menus_C_DimmerEffect = 93,
    Menus_C_BackgroundEffect = 85,
    Menus_C_FrequencyGaugeEffect = 69,
    Menus_C_FirstVolumeGauge = 70,
    Menus_C_FirstBackgroundEffect = 87,
    Menus_C_BoxFrameEffect = 11,
    Menus_C_BoxOwnerEffect = 10,
    // The id Menus_WhiteFade makes again for each fade, so a new fade takes the place of the one
    // before instead of adding a second effect.
    Menus_C_WhiteFadeId = 14,
    Menus_C_GaugeType = 23,
    Menus_C_BackgroundType = 17,
    Menus_C_GaugeFill = 23004,
    Menus_C_DimmerOpacity = 23005,
};

// Sound groups.
enum : int32_t
{
    // The group numbers 0 to 2 match the three elements of mi_VolumeItems, mi_VolumeSets and
    // mi_VolumeGauges. A fourth group would need longer rows, and mi_VolumeGauges has no room to
    // grow: three ints from 784 end at 796, where mi_SavePage begins.
    Menus_C_Music = 0,
    Menus_C_Voices = 1,
    Menus_C_Effects = 2,
};

// Sizes mi_LanguageItems, which fills bytes 84 to 103. With 6 the row would reach into
// mi_DeathQuitItem at 104 and the overlap assertion would stop the build.
inline constexpr uint32_t Menus_C_Languages = 5;
// Capacity of mi_ItemList: ten ints from 560 end exactly at mi_TitleString, 600. An eleventh item
// written without a bounds check would overwrite that variable.
inline constexpr uint32_t Menus_C_PageItems = 10;
// Sizes both mi_SlotSets and mi_SlotItems. The first is the tight one: ten ints from 400 end at
// 440, where mi_ConfirmSound begins.
inline constexpr uint32_t Menus_C_SaveSlots = 10;

// clang-format off
inline constexpr SCR_tdst_Var Menus_Vars[] = {
    {"mo_TitleOwner", 0, SCR_C_Object},
    {"mf_OpenTime", 4, SCR_C_Float, 1, 0, 0xbf800000},
    {"mt_SlotLabels", 8, SCR_C_Text},
    {"mi_ControlsItem", 16, SCR_C_Int},
    {"mi_CameraItem", 20, SCR_C_Int},
    {"mi_CloseList", 24, SCR_C_Int},
    {"mi_BackgroundShown", 28, SCR_C_Int},
    {"mi_ResumeItem", 32, SCR_C_Int},
    {"mi_VolumeItems", 40, SCR_C_Int, 3},
    {"mi_FrequencyItem", 56, SCR_C_Int},
    {"mi_FrequencyLabel", 60, SCR_C_Int},
    {"mi_BuildPage", 64, SCR_C_Int},
    {"mi_TutorialsPair", 72, SCR_C_Int, 2},
    {"mi_LanguageItems", 84, SCR_C_Int, Menus_C_Languages},
    {"mi_DeathQuitItem", 104, SCR_C_Int},
    {"mi_NavigateSound", 108, SCR_C_Int},
    {"mi_Trace", 112, SCR_C_Int},
    {"mt_OptionTexts", 116, SCR_C_Text},
    {"mi_CameraPage", 124, SCR_C_Int},
    {"mi_ControlsPage", 128, SCR_C_Int},
    {"mi_CloseAction", 132, SCR_C_Int},
    {"mi_BackgroundId", 136, SCR_C_Int},
    {"mi_Display188Item", 140, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_ItemCount", 144, SCR_C_Int},
    {"mi_LastItem", 148, SCR_C_Int},
    {"mi_Slot5String", 152, SCR_C_Int},
    {"mf_ControlPhaseStart", 156, SCR_C_Float},
    {"mi_SequenceText", 160, SCR_C_Int},
    {"mi_BoxFrameId", 164, SCR_C_Int},
    {"mi_OptionsPage", 168, SCR_C_Int},
    {"mo_Background", 176, SCR_C_Object, 5},
    {"mi_Display152Item", 196, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_Slot5Page", 200, SCR_C_Int},
    {"mi_MediumStatus", 204, SCR_C_Int},
    {"mi_DisplayPageItem", 208, SCR_C_Int},
    {"mi_ConfirmNoSaveBox", 212, SCR_C_Int},
    {"mi_MessagesItem", 228, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_Slot5Answer", 232, SCR_C_Int},
    {"mi_LineHandle", 236, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mf_OpenDelay", 240, SCR_C_Float, 1, 0, 0xbf800000},
    {"mi_TutorialsPairB", 248, SCR_C_Int, 2},
    {"mi_AxisItems", 260, SCR_C_Int, 2},
    {"mi_FrequencyGauge", 268, SCR_C_Int},
    {"mi_InputItem", 272, SCR_C_Int},
    {"mi_RestartItem", 276, SCR_C_Int},
    {"mt_DisplayTexts", 284, SCR_C_Text},
    {"mi_Display188Pair", 296, SCR_C_Int, 2},
    {"mi_TutorialsItem", 304, SCR_C_Int},
    {"mi_TutorialsOpened", 308, SCR_C_Int},
    {"mb_OpenRequest", 312, SCR_C_Int, 1, 0, 0, "mi_PauseDisabled"},
    {"mi_LastSet", 316, SCR_C_Int},
    {"mv_TextOffset", 320, SCR_C_Vector},
    {"mi_TutorialsPage", 332, SCR_C_Int},
    {"mi_InputPair", 340, SCR_C_Int, 2},
    {"mi_FadeEffect", 348, SCR_C_Int, 1, 0, 0, "mi_Dimmer"},
    {"mi_DisplayPage", 352, SCR_C_Int},
    {"mi_Display152Pair", 360, SCR_C_Int, 2},
    {"mi_TitleItem", 368, SCR_C_Int},
    {"mi_StringSlot", 372, SCR_C_Int},
    {"mi_BoxOwnerId", 376, SCR_C_Int},
    {"mi_MusicSample", 380, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_VoiceSample", 384, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_QuitItem", 388, SCR_C_Int},
    {"mi_SaveSequence", 392, SCR_C_Int},
    {"mi_SlotSets", 400, SCR_C_Int, Menus_C_SaveSlots},
    {"mi_ConfirmSound", 440, SCR_C_Int},
    {"mi_SoundPage", 444, SCR_C_Int},
    {"mi_Display216Pair", 452, SCR_C_Int, 2},
    {"mi_TitleFlags", 460, SCR_C_Int},
    {"mi_PauseBoxRequest", 464, SCR_C_Int},
    {"mi_RecordingPaused", 468, SCR_C_Int},
    {"mt_GameTexts", 472, SCR_C_Text},
    {"mi_OptionsItem", 480, SCR_C_Int},
    {"mi_LanguageItem", 484, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_VolumeSets", 492, SCR_C_Int, 3},
    {"mi_TutorialsToggle", 504, SCR_C_Int},
    {"mi_ExtraToggleItem", 508, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_TitleSet", 512, SCR_C_Int},
    {"mf_PauseBoxRequestTime", 516, SCR_C_Float},
    {"mt_ControlsTexts", 520, SCR_C_Text},
    {"mi_TitleOwnerItem", 528, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    {"mi_LookPair", 536, SCR_C_Int, 2},
    {"mi_NavigationPair", 544, SCR_C_Int, 2},
    {"mi_MenuPage", 552, SCR_C_Int, 1, 0, 0, "mi_DeathPage"},
    {"mi_ItemList", 560, SCR_C_Int, Menus_C_PageItems},
    {"mi_TitleString", 600, SCR_C_Int},
    {"mi_PauseBoxEnabled", 604, SCR_C_Int},
    {"mf_FrameTime", 608, SCR_C_Float},
    {"mt_SoundTexts", 612, SCR_C_Text},
    {"mt_CameraTexts", 620, SCR_C_Text},
    {"mi_ConfirmQuitBox", 628, SCR_C_Int},
    {"mo_Companion", 632, SCR_C_Object},
    {"mi_SlotItems", 640, SCR_C_Int, Menus_C_SaveSlots},
    {"mi_Inputs", 684, SCR_C_Int, 12},
    {"mi_AnswerInputs", 736, SCR_C_Int, 2},
    {"mi_DisplayToggle", 756, SCR_C_Int},
    {"mf_Step", 760, SCR_C_Float},
    {"mb_MenuOpen", 764, SCR_C_Int},
    {"mi_InputLock", 768, SCR_C_Int},
    {"mf_SavedTimeFactor", 772, SCR_C_Float, 1, 0, 0x3f800000},
    {"mi_PausePage", 776, SCR_C_Int},
    {"mi_VolumeGauges", 784, SCR_C_Int, 3},
    {"mi_SavePage", 796, SCR_C_Int},
    {"mb_TitleIdle", 804, SCR_C_Int},
    {"mt_LegendTexts", 808, SCR_C_Text},
    {"mi_SoundItem", 816, SCR_C_Int},
    {"mi_LanguagePage", 820, SCR_C_Int},
    {"mi_SavePointCode", 824, SCR_C_Int},
    {"mi_SaveFlow", 828, SCR_C_Int},
    {"mv_LinePos", 832, SCR_C_Vector},
    {"mi_ItemStringFlags", 844, SCR_C_Int},
    {"mi_PauseBoxBlocked", 848, SCR_C_Int},
    {"mi_RefreshTutorials", 852, SCR_C_Int},
    {"mt_MediumTexts", 856, SCR_C_Text},
};
// clang-format on
static_assert(!SCR_b_VarsOverlap(Menus_Vars), "two Menus variables share bytes");

// The input tests at 684-728, by their place.
enum : uint32_t
{
    // Places are element numbers in mi_Inputs, so place i lies at byte 684 + 4 * i:
    // Menus_C_InPause, 10, is at 724. The row has twelve elements, so a place beyond 11 needs its
    // count raised as well.
    Menus_C_InAccept = 0,
    Menus_C_InBack = 1,
    // From here to Menus_C_InRightStick the directions come in pairs, with the stick's test one
    // place after the plain one. Up is 2 and 3, down is 4 and 5.
    Menus_C_InUp = 2,
    Menus_C_InUpStick = 3,
    Menus_C_InDown = 4,
    Menus_C_InDownStick = 5,
    Menus_C_InLeft = 6,
    Menus_C_InLeftStick = 7,
    Menus_C_InRight = 8,
    Menus_C_InRightStick = 9,
    Menus_C_InPause = 10,
    Menus_C_InAction1 = 11,
};
