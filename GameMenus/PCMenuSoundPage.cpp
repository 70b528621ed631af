// The sound options page: the three group volumes, 3D audio, EAX and
// virtualization, kept or restored when the page is left.
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"

#include "MNU_Element.h"
#include "MNU_Util.h"

#include <cstdio>

namespace
{
// The index is the group number that GetVolume and SetVolume take, and c_aValues uses the same
// index for the text beside each slider. Reordering one array alone would make a slider change one
// group and show the percentage of another.
const char* const c_aSliders[3] = {"MusicSlider", "VoicesSlider", "EffectsSlider"};
const char* const c_aValues[3] = {"MusicVal", "VoicesVal", "EffectsVal"};

// Redraws the whole page from GameSettingsMgr and keeps nothing of its own. Present calls it when
// the page is shown and Choose after each change, so the widgets follow what the settings hold
// rather than what was clicked.
void Refresh()
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    for (int32_t group = 0; group < 3; ++group)
    {
        // The cast drops the fraction instead of rounding: a volume of 0.756 becomes 75 and the
        // text reads "75%".
        const int32_t percent = static_cast<int32_t>(settings.GetVolume(group) * 100.0f);
        PCMenu_SetSliderValue(c_aSliders[group], percent);
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", percent);
        PCMenuOptions_SetNarrowText(c_aValues[group], text);
    }
    // The three buttons act as one group over the values 0, 1 and 2; any other value would leave
    // all three unchecked.
    const uint32_t virtualization = settings.Get3DQuality();
    PCMenu_SetChecked("VirtualizationNone", virtualization == 0);
    PCMenu_SetChecked("VirtualizationLight", virtualization == 1);
    PCMenu_SetChecked("VirtualizationFull", virtualization == 2);
    PCMenu_SetChecked("3DAudioOn", settings.GetHardwareSound());
    PCMenu_SetChecked("3DAudioOff", !settings.GetHardwareSound());
    PCMenu_SetChecked("EAXOn", settings.GetEAX());
    PCMenu_SetChecked("EAXOff", !settings.GetEAX());
    // Without EAX both buttons are disabled but still show the stored choice, because the checked
    // state is set separately above.
    const bool eax = settings.IsEAXAvailable();
    PCMenu_SetEnabled("EAXOn", eax);
    PCMenu_SetEnabled("EAXOff", eax);
}

class SoundElementHandler : public PCMenuSimpleElementHandler
{
protected:
    PCMenuSimplePageState& State() override { return PCMenuOptions_States().m_Sound; }
    bool Changed() override { return GameSettingsMgr::Get().AudioChanged(); }
    const char* BackMessage() override { return "SoundApplyConfirm"; }
    const char* DefaultsMessage() override { return "SoundDefaultConfirm"; }

    // Writes the choice into the settings at once, then redraws. Returns true when the element is
    // one of this page's controls and false when it is not.
    bool Choose(MNU_CElement* element) override
    {
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        for (int32_t group = 0; group < 3; ++group)
            if (PCMenuOptions_Is(element, c_aSliders[group]))
            {
                settings.SetVolume(group, PCMenuOptions_SliderToUnit(PCMenu_GetSliderValue(c_aSliders[group])));
                Refresh();
                return true;
            }
        // Each row ties a button to a setting and the value it stores. Clicking EAXOff, for
        // instance, finds setting 1 with value 0 and ends in SetEAX(false).
        static const struct
        {
            const char* m_szName;
            int32_t m_iSetting; // 0 3D audio, 1 EAX, 2 virtualization
            uint32_t m_uValue;
        } s_Choices[] = {{"3DAudioOn", 0, 1},
                         {"3DAudioOff", 0, 0},
                         {"EAXOn", 1, 1},
                         {"EAXOff", 1, 0},
                         {"VirtualizationNone", 2, 0},
                         {"VirtualizationLight", 2, 1},
                         {"VirtualizationFull", 2, 2}};
        for (const auto& choice : s_Choices)
        {
            if (!PCMenuOptions_Is(element, choice.m_szName))
                continue;
            // Only the buttons click here; a slider has already returned from the loop above.
            PCMenuGlue_PlayMenuSound(1);
            if (choice.m_iSetting == 0)
                settings.SetHardwareSound(choice.m_uValue != 0);
            else if (choice.m_iSetting == 1)
                settings.SetEAX(choice.m_uValue != 0);
            else
                settings.Set3DQuality(choice.m_uValue);
            Refresh();
            return true;
        }
        return false;
    }
};

class SoundPageHandler : public PCMenuSimplePageHandler
{
protected:
    PCMenuSimplePageState& State() override { return PCMenuOptions_States().m_Sound; }
    void SetDefaults() override
    {
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        // The calls after this one have the last word on volumes, 3D audio, EAX and
        // virtualization, so the page shows 100% for each group whatever SetAudioDefaults chose.
        settings.SetAudioDefaults();
        for (int32_t group = 0; group < 3; ++group)
            settings.SetVolume(group, 1.0f);
        settings.SetHardwareSound(true);
        settings.SetEAX(true);
        settings.Set3DQuality(0);
    }
    void Restore() override { GameSettingsMgr::Get().RestoreAudio(); }
    void Snapshot() override { GameSettingsMgr::Get().SaveAudio(); }
    void Present(MNU_CPage*) override { Refresh(); }
};
} // namespace

void PCMenuSoundPage_Register(PCMenuManager& manager)
{
    manager.Register<SoundElementHandler>(PCMenu_C_SoundsMenu);
    manager.Register<SoundPageHandler>(PCMenu_C_SoundsMenu);
    manager.RegisterBackKey(PCMenu_C_SoundsMenu);
    manager.RegisterFocusSound(PCMenu_C_SoundsMenu);
}
