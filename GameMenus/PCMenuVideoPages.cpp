// The video options page (two panels of choices, resolution and gamma) and
// the advanced video page. Both edit one working record, applied to the
// display only when the video page is left; a mode change must be confirmed
// within the timed box or the previous mode comes back.
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"

#include "MNU_Element.h"
#include "MNU_Slider.h"
#include "MNU_Util.h"
#include "PCLocalSettings.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace
{
// Word numbers of the video record.
enum : int32_t
{
    W_Width = 0,
    W_Height = 1,
    W_Depth = 2,
    W_FullScreen = 3,
    W_Gamma = 4,
    W_Filtering = 5,
    W_SpecialFX = 6,
    W_Shadows = 8,
    // The words from here to W_HaloOcclusion must stay consecutive and in this order: the advanced
    // page reaches them as W_Pinch + i, with i from 0 to 6.
    W_Pinch = 9,
    W_SmartBlur = 10,
    W_ColorDiffusion = 11,
    W_MotionSmooth = 12,
    W_MotionBlur = 13,
    W_Lightmaps = 14,
    W_HaloOcclusion = 15,
    W_Water = 16,
    W_Fog = 17,
    W_VSync = 18,
    W_TextureQuality = 19,
};

// PanelNone marks a page that has been left. The next OnShow turns it into PanelEffects, while a
// return from a message box keeps the panel that was open.
enum : int32_t
{
    PanelNone = 0,
    PanelBasic = 1,
    PanelEffects = 2,
};

PCMenuVideoState& State()
{
    return PCMenuOptions_States().m_Video;
}
// Hands out a reference into the working record, so assigning to it is an edit. The edit stays in
// the record until Apply sends it to the display.
uint32_t& Word(int32_t n)
{
    return PCMenuOptions_VideoWord(State().m_Working, n);
}

// One row of a panel: its label key, the keys of its choices (null =
// hidden), the word it sets and the value of each choice.
struct Item
{
    const char* m_szLabel;
    const char* m_aChoices[3];
    // A value of -2 marks a filler row that sets no word.
    int32_t m_iWord; // -1: the special-effects preset
    uint32_t m_aValues[3];
};

// Values follow the buttons from left to right, so Filtering1 stores 2 and Filtering3 stores 0.
// The empty last row is needed because RefreshPanel and ChooseItem walk four rows on either panel.
const Item c_aBasic[4] = {
    {"Filtering", {"Filtering1", "Filtering2", "Filtering3"}, W_Filtering, {2, 1, 0}},
    {"VSync", {"VSync1", "VSync2", nullptr}, W_VSync, {1, 0, 0}},
    {"TextureQuality", {"TextureQuality1", "TextureQuality2", nullptr}, W_TextureQuality, {1, 0, 0}},
    {nullptr, {nullptr, nullptr, nullptr}, -2, {0, 0, 0}},
};
const Item c_aEffects[4] = {
    {"SpecialFX", {"SpecialFX1", "SpecialFX2", "SpecialFX3"}, -1, {2, 1, 0}},
    {"Shadow", {"Shadow1", "Shadow2", "Shadow3"}, W_Shadows, {2, 1, 0}},
    {"Water", {"Water1", "Water2", nullptr}, W_Water, {1, 0, 0}},
    {"Fog", {"Fog1", "Fog2", nullptr}, W_Fog, {1, 0, 0}},
};

// PanelNone also gives the effects rows, which agrees with the panel OnShow falls back to.
const Item* Panel()
{
    return State().m_iPanel == PanelBasic ? c_aBasic : c_aEffects;
}

// Tells whether the hardware supports the setting behind a row. Rows without a requirement,
// including the preset and filler rows with negative words, give true; RefreshPanel still disables
// their hidden choices.
bool ItemEnabled(int32_t word)
{
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    if (word == W_VSync)
        return settings.IsEffectSupported(c_l_EffectImmediatePresent);
    if (word == W_Water)
        return settings.IsEffectSupported(c_l_EffectWater);
    if (word == W_Fog)
        return (settings.GetCapabilityBits() & c_ul_CapPixelFog) != 0;
    return true;
}

// Stores the preset level and overwrites the seven advanced effect words with it, so earlier
// choices on the advanced page are lost.
void ApplyPreset(uint32_t level)
{
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    Word(W_SpecialFX) = level;
    if (level == 2)
    {
        for (int32_t w : {W_Pinch, W_SmartBlur, W_MotionSmooth, W_MotionBlur, W_Lightmaps, W_HaloOcclusion})
            Word(w) = 1;
        // Effect 2 is color diffusion, numbered as RefreshAdvanced counts them: W_ColorDiffusion -
        // W_Pinch is 11 - 9 = 2.
        Word(W_ColorDiffusion) = settings.IsEffectSupported(2) ? 1 : 0;
        return;
    }
    // Here the level is 0 or 1 and doubles as the on/off value: level 1 turns these three on,
    // level 0 turns them off. Smart blur is on at both levels.
    Word(W_Pinch) = Word(W_MotionSmooth) = Word(W_Lightmaps) = level;
    Word(W_SmartBlur) = 1;
    Word(W_ColorDiffusion) = Word(W_MotionBlur) = Word(W_HaloOcclusion) = 0;
}

// Lists the modes in slider order and finds the working one among them. A slider position is an
// index into m_Modes, so the list and the slider range have to be refreshed together, as
// RefreshVideo does.
void RebuildModes()
{
    PCVideoSettings& working = State().m_Working;
    std::vector<PCMenuVideoState::Mode>& modes = State().m_Modes;
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    modes.clear();
    const int32_t count = settings.GetResolutionCount(1);
    for (int32_t i = 0; i < count; ++i)
    {
        const auto [width, height] = settings.GetResolution(i, 1);
        // Each mode is listed at 32 bits, so a working record with a depth of 16 matches none of
        // them.
        modes.push_back({width, height, 32});
    }
    // Orders by width, then height, then depth, so that moving the slider up goes from 800x600 to
    // 1024x768, for example.
    std::sort(modes.begin(), modes.end(),
              [](const auto& a, const auto& b) {
                  return std::tie(a.m_uWidth, a.m_uHeight, a.m_uDepth) < std::tie(b.m_uWidth, b.m_uHeight, b.m_uDepth);
              });
    // Stays -1 when the working size and depth are not in the list. If the list holds duplicates,
    // the last match is taken.
    State().m_iCurrentMode = -1;
    for (size_t i = 0; i < modes.size(); ++i)
        if (modes[i].m_uWidth == working.ul_Width && modes[i].m_uHeight == working.ul_Height &&
            modes[i].m_uDepth == working.ul_Depth)
            State().m_iCurrentMode = static_cast<int32_t>(i);
}

// Fills the four generic rows of widgets from the table of the open panel. The same widgets serve
// both panels, so text, visibility, enabling and check marks are all set again for each row.
void RefreshPanel()
{
    const PCLocalSettings& texts = PCLocalSettings::Get();
    const Item* items = Panel();
    for (int32_t row = 0; row < 4; ++row)
    {
        const Item& item = items[row];
        char name[32];
        std::snprintf(name, sizeof name, "Item%d_Label", row + 1);
        PCMenu_SetText(name, item.m_szLabel ? texts.GetWideText("P_VideoMenu", item.m_szLabel) : u" ");
        PCMenu_SetVisible(name, item.m_szLabel != nullptr);
        // The preset row shows the special-effects word, and a filler row reads as 0 without
        // touching the record, since -2 is not a valid word number.
        const uint32_t value = item.m_iWord == -1 ? Word(W_SpecialFX) : item.m_iWord >= 0 ? Word(item.m_iWord) : 0;
        for (int32_t c = 0; c < 3; ++c)
        {
            std::snprintf(name, sizeof name, "Item%d_Choice%d", row + 1, c + 1);
            const char* key = item.m_aChoices[c];
            PCMenu_SetButtonText(name, key ? texts.GetWideText("P_VideoMenu", key) : u" ");
            PCMenu_SetVisible(name, key != nullptr);
            PCMenu_SetEnabled(name, key != nullptr && ItemEnabled(item.m_iWord));
            // A shadow word of 1 checks Shadow2, because that row's values are 2, 1, 0. The key
            // test matters for two-choice rows: their hidden third value is 0, the same as the
            // second, and would be checked along with it.
            PCMenu_SetChecked(name, key != nullptr && value == item.m_aValues[c]);
        }
    }
    const bool basic = State().m_iPanel == PanelBasic;
    PCMenu_SetVisible("ShmueButton2", basic);
    PCMenu_SetVisible("ShmueButton", !basic);
}

// Brings the page in line with the working record. RebuildModes has to run before the slider is
// touched, since the range, the position and the enabled state all come from its list.
void RefreshVideo()
{
    RefreshPanel();
    RebuildModes();
    const PCMenuVideoState& state = State();
    const int32_t count = static_cast<int32_t>(state.m_Modes.size());
    // Three modes give the range 0 to 2. With one mode or none the range is 0 to 1, so that it
    // never has zero length, and the slider is disabled below.
    if (MNU_CSlider* slider = PCMenuOptions_FindSlider("ResolutionSlider"))
        slider->SetRange(0, count > 1 ? count - 1 : 1);
    PCMenu_SetEnabled("ResolutionSlider", count > 1);
    // With no matching mode the slider rests at 0, while the text still shows the size and depth
    // in the working record.
    PCMenu_SetSliderValue("ResolutionSlider", state.m_iCurrentMode < 0 ? 0 : state.m_iCurrentMode);
    char text[48];
    std::snprintf(text, sizeof text, "%ux%ux%u", state.m_Working.ul_Width, state.m_Working.ul_Height,
                  state.m_Working.ul_Depth);
    PCMenuOptions_SetNarrowText("ResolutionVal", text);

    const uint32_t gamma = state.m_Working.ul_Brightness;
    PCMenu_SetSliderValue("GammaSlider", static_cast<int32_t>(gamma));
    // Gamma is kept in whole hundredths: a stored 75 is shown as "0.75".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(gamma) / 100.0);
    PCMenuOptions_SetNarrowText("GammaVal", text);
    PCMenu_SetEnabled("GammaSlider", (GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapFullscreenGamma) != 0);
}

// Row i belongs to word W_Pinch + i and to effect number i, with the On button first and the Off
// button second. The order must match the word numbers above.
const char* const c_aAdvancedPairs[7][2] = {{"PinchOn", "PinchOff"},
                                            {"SmartBlurOn", "SmartBlurOff"},
                                            {"ColorDiffusionOn", "ColorDiffusionOff"},
                                            {"MotionSmoothOn", "MotionSmoothOff"},
                                            {"MotionBlurOn", "MotionBlurOff"},
                                            {"LightmapsOn", "LightmapsOff"},
                                            {"HaloOcclusionOn", "HaloOcclusionOff"}};

void RefreshAdvanced()
{
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    for (int32_t i = 0; i < 7; ++i)
    {
        // With i = 3, for example, this reads word 12, motion smoothing, and the next line asks
        // about effect 3.
        const bool on = Word(W_Pinch + i) != 0;
        bool enabled = settings.IsEffectSupported(i);
        // Color diffusion is not offered at 16 bits even where the hardware supports it, in step
        // with SetDepth, which clears it at that depth.
        if (W_Pinch + i == W_ColorDiffusion)
            enabled = enabled && Word(W_Depth) != 16;
        PCMenu_SetChecked(c_aAdvancedPairs[i][0], on);
        PCMenu_SetChecked(c_aAdvancedPairs[i][1], !on);
        PCMenu_SetEnabled(c_aAdvancedPairs[i][0], enabled);
        PCMenu_SetEnabled(c_aAdvancedPairs[i][1], enabled);
    }
    PCMenu_SetChecked("BitDepth16", Word(W_Depth) == 16);
    PCMenu_SetChecked("BitDepth32", Word(W_Depth) != 16);
    // The depth is only displayed here; both buttons are disabled on each refresh.
    PCMenu_SetEnabled("BitDepth16", false);
    PCMenu_SetEnabled("BitDepth32", false);
}

// Keeps the rule that color diffusion is off at 16 bits. Going back to 32 does not turn it on
// again; the resolution slider handles that case itself when the highest preset is active.
void SetDepth(uint32_t depth)
{
    Word(W_Depth) = depth;
    if (depth == 16)
        Word(W_ColorDiffusion) = 0;
}

// Applies a record to the display; true when the display mode changed.
bool Apply(const PCVideoSettings& record)
{
    // The settings manager works on a copy, so the caller's record stays as it was. Callers that
    // need the values now in force read them back with GetVideoSettings.
    PCVideoSettings copy = record;
    return GameSettingsMgr::Get().ApplyVideoSettings(copy);
}

// Asks whether to keep the new display mode. The answer is handled in VideoPageHandler::OnShow,
// which uses the state stored here to tell which question was answered. Anything but Yes there
// applies the saved record again.
void AskValidation(int32_t asked)
{
    State().m_iState = asked;
    PCMenuManager::m_pInstance->ShowMessageBox(PCMenu_C_BoxYesNoTimed, "VideoApplyValidation", PCMenu_C_DefaultNo);
}

// Writes the profile; on failure asks the player to acknowledge and stays.
bool WriteOrComplain()
{
    if (PCMenuOptions_WriteProfile())
        return true;
    PCMenuOptions_ShowSavingFailed(State().m_iState, PCMenuVideoState::SavingFailed);
    return false;
}

// Clears the state and the panel before leaving, so the next visit starts with no question pending
// and on the default panel.
void GoBack()
{
    State().m_iState = PCMenuVideoState::Idle;
    State().m_iPanel = PanelNone;
    PCMenuManager::m_pInstance->Back();
}

// Finds the clicked choice by rebuilding the widget names that RefreshPanel uses: row 1 and choice
// 2 give "Item2_Choice3". The open panel then decides which word that button sets.
bool ChooseItem(MNU_CElement* element)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t c = 0; c < 3; ++c)
        {
            char name[32];
            std::snprintf(name, sizeof name, "Item%d_Choice%d", row + 1, c + 1);
            if (!PCMenuOptions_Is(element, name))
                continue;
            PCMenuGlue_PlayMenuSound(1);
            const Item& item = Panel()[row];
            // A hidden choice or the filler row is taken as handled but changes nothing. Without
            // this test, -2 would be used as a word number below.
            if (!item.m_aChoices[c] || item.m_iWord == -2)
                return true;
            if (item.m_iWord == -1)
                ApplyPreset(item.m_aValues[c]);
            else
                Word(item.m_iWord) = item.m_aValues[c];
            // A full refresh is needed because a preset changes several words and the check marks
            // of the whole row move.
            RefreshVideo();
            return true;
        }
    return false;
}

// Turns clicks on the video page into edits of the working record. Gamma is the exception, as it
// also goes to the settings at once. Applying and saving are left to VideoPageHandler.
class VideoElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        PCMenuVideoState& state = State();
        if (PCMenuOptions_Is(element, "Back"))
        {
            PCMenuOptions_AskBack(state.m_iState, PCMenuOptions_VideoDiffers(state.m_Working, state.m_Saved),
                                  PCMenuVideoState::BackAsked, "VideoBackConfrim");
            // A state that is still Idle means no question is pending, so the open panel is
            // forgotten. While a question is pending the panel is kept for the return to the page.
            if (state.m_iState == PCMenuVideoState::Idle)
                state.m_iPanel = PanelNone;
            return true;
        }
        if (PCMenuOptions_Is(element, "DefaultSettings"))
        {
            PCMenuOptions_AskDefaults(state.m_iState, PCMenuVideoState::DefaultsAsked, "VideoDefaultConfirm");
            return true;
        }
        if (PCMenuOptions_Is(element, "Advanced"))
        {
            PCMenuGlue_PlayMenuSound(1);
            // Tells OnShow that the page comes back from the advanced page. Without it the working
            // record would be reloaded and the edits made there lost.
            state.m_bAdvancedOpen = true;
            manager->ShowPage(PCMenu_C_VideoAdvanced, false);
            return true;
        }
        const int32_t panel = PCMenuOptions_Is(element, "Basic")     ? PanelBasic
                              : PCMenuOptions_Is(element, "Effects") ? PanelEffects
                                                                     : PanelNone;
        if (panel != PanelNone)
        {
            PCMenuGlue_PlayMenuSound(1);
            // Choosing the panel that is already open plays the sound but redraws nothing.
            if (state.m_iPanel != panel)
            {
                state.m_iPanel = panel;
                RefreshVideo();
            }
            return true;
        }
        if (PCMenuOptions_Is(element, "ResolutionSlider"))
        {
            const int32_t i = PCMenu_GetSliderValue("ResolutionSlider");
            // The slider range reaches 1 even when fewer than two modes exist, so the position has
            // to be checked against the list.
            if (i >= 0 && i < static_cast<int32_t>(state.m_Modes.size()))
            {
                const PCMenuVideoState::Mode mode = state.m_Modes[static_cast<size_t>(i)];
                Word(W_Width) = mode.m_uWidth;
                Word(W_Height) = mode.m_uHeight;
                // Picking a resolution also selects full screen.
                Word(W_FullScreen) = 1;
                SetDepth(mode.m_uDepth);
                // The highest preset includes color diffusion where it is supported. SetDepth only
                // ever clears it, so it is set again here when the new mode allows it.
                if (mode.m_uDepth != 16 && Word(W_SpecialFX) == 2)
                    Word(W_ColorDiffusion) = GameSettingsMgr::Get().IsEffectSupported(2) ? 1 : 0;
            }
            RefreshVideo();
            return true;
        }
        if (PCMenuOptions_Is(element, "GammaSlider"))
        {
            const int32_t value = std::clamp(PCMenu_GetSliderValue("GammaSlider"), 0, 100);
            // The player sees the new gamma while moving the slider. The saved value stays in
            // m_Saved, and OnShow puts it back if the changes are refused.
            GameSettingsMgr::Get().SetBrightness(static_cast<uint32_t>(value));
            Word(W_Gamma) = static_cast<uint32_t>(value);
            RefreshVideo();
            return true;
        }
        return ChooseItem(element);
    }
};

// Runs the page as a small state machine. The page is shown again after each message box, and
// m_iState tells which question the answer belongs to. A case either returns, because another box
// is open or the page is being left, or falls to the common end, which resets the state and
// redraws.
class VideoPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        PCMenuVideoState& state = State();
        const int32_t answer = manager->TakeAnswer();
        const bool yes = answer == PCMenu_C_AnswerYes;
        // Fresh means that both records are reloaded from the settings at the end. Cases whose
        // working record must survive set it to false.
        bool fresh = true;
        switch (state.m_iState)
        {
        case PCMenuVideoState::DefaultsAsked:
            if (!yes)
                break;
            {
                PCVideoSettings defaults{};
                settings.GetDefaultVideoSettings(defaults);
                // A changed display mode must be confirmed first, so nothing is written to the
                // profile yet and m_Saved keeps the old mode to return to.
                if (Apply(defaults))
                {
                    AskValidation(PCMenuVideoState::ValidateDefaults);
                    return true;
                }
                state.m_Working = settings.GetVideoSettings();
                if (!WriteOrComplain())
                    return true;
                state.m_Saved = state.m_Working;
                fresh = false;
            }
            break;
        case PCMenuVideoState::ValidateDefaults:
            // No, or any answer other than Yes, applies the old record. Both records are then read
            // back, so they match what is in force in either case.
            if (!yes)
                Apply(state.m_Saved);
            state.m_Working = settings.GetVideoSettings();
            state.m_Saved = state.m_Working;
            fresh = false;
            if (!WriteOrComplain())
                return true;
            break;
        case PCMenuVideoState::BackAsked:
            if (yes)
            {
                // m_Saved is left alone here because ValidateBack needs it to undo the mode.
                // Without a mode change there is nothing to confirm, and the profile is written
                // directly.
                const bool changed = Apply(state.m_Working);
                state.m_Working = settings.GetVideoSettings();
                if (changed)
                {
                    AskValidation(PCMenuVideoState::ValidateBack);
                    return true;
                }
                if (!WriteOrComplain())
                    return true;
                GoBack();
                return true;
            }
            if (answer == PCMenu_C_AnswerNo)
            {
                // Gamma is the one edit that already reached the settings, so it is the one that
                // has to be undone.
                settings.SetBrightness(state.m_Saved.ul_Brightness);
                state.m_Working.ul_Brightness = state.m_Saved.ul_Brightness;
                state.m_iState = PCMenuVideoState::Idle;
                manager->Back();
                return true;
            }
            // Cancel: stay with the changes.
            fresh = false;
            break;
        case PCMenuVideoState::ValidateBack:
            // The profile is written after this step, so a refused mode is replaced by the saved
            // one before anything is stored.
            if (!yes)
                Apply(state.m_Saved);
            if (!WriteOrComplain())
                return true;
            GoBack();
            return true;
        case PCMenuVideoState::Idle:
            // Back from the advanced page: its edits are in the working record.
            fresh = !state.m_bAdvancedOpen;
            break;
        // Any other state, such as SavingFailed, ends with both records reloaded from the
        // settings.
        default:
            break;
        }
        state.m_bAdvancedOpen = false;
        if (fresh)
        {
            // Both records start out equal, so the Back button finds a difference only after an
            // edit.
            state.m_Working = settings.GetVideoSettings();
            state.m_Saved = state.m_Working;
        }
        state.m_iState = PCMenuVideoState::Idle;
        if (state.m_iPanel == PanelNone)
            state.m_iPanel = PanelEffects;
        RefreshVideo();
        MNU_CUtil::InitFocus(page);
        return true;
    }
};

// Edits the same working record as the video page. Back leaves without a question, since the video
// page keeps the edits and asks about them when it is left itself.
class AdvancedElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        if (PCMenuOptions_Is(element, "Back"))
        {
            manager->Back();
            return true;
        }
        for (int32_t i = 0; i < 7; ++i)
            for (int32_t on = 0; on < 2; ++on)
                if (PCMenuOptions_Is(element, c_aAdvancedPairs[i][1 - on]))
                {
                    Word(W_Pinch + i) = static_cast<uint32_t>(on);
                    RefreshAdvanced();
                    return true;
                }
        const bool depth16 = PCMenuOptions_Is(element, "BitDepth16");
        if (depth16 || PCMenuOptions_Is(element, "BitDepth32"))
        {
            SetDepth(depth16 ? 16 : 32);
            RefreshAdvanced();
            return true;
        }
        return false;
    }
};

// Loads nothing itself: it shows the working record that the video page filled before opening this
// one.
class AdvancedPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage*) override
    {
        RefreshAdvanced();
        return true;
    }
};
} // namespace

void PCMenuVideoPages_Register(PCMenuManager& manager)
{
    manager.Register<VideoElementHandler>(PCMenu_C_VideoMenu);
    manager.Register<VideoPageHandler>(PCMenu_C_VideoMenu);
    manager.RegisterBackKey(PCMenu_C_VideoMenu);
    manager.RegisterFocusSound(PCMenu_C_VideoMenu);
    manager.Register<AdvancedElementHandler>(PCMenu_C_VideoAdvanced);
    manager.Register<AdvancedPageHandler>(PCMenu_C_VideoAdvanced);
    manager.RegisterBackKey(PCMenu_C_VideoAdvanced);
    manager.RegisterCommonSounds(PCMenu_C_VideoAdvanced);
}
