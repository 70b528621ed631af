// The game options page: hint frequency and tutorials, kept or restored when
// the page is left.
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuOptions.h"

#include "MNU_Element.h"
#include "MNU_Util.h"
#include "PCLocalSettings.h"

#include <cstdio>

namespace
{
// Shows the hint frequency and the tutorials switch and stores the player's choices. Choose passes
// a choice to GameSettingsMgr and then calls Refresh, which reads the values back, so the page
// shows what the manager holds rather than what was clicked. The element and page handlers fill in
// the hooks of their shared base classes, and both return the same m_Game state, so a question
// asked by one can be answered in the other.
void Refresh()
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    const uint32_t frequency = settings.GetFrequency();
    PCMenu_SetSliderValue("FrequencySlider", static_cast<int32_t>(frequency));
    char key[16];
    // A frequency of 2 looks up "IF_2", so each value the slider can give needs a text of its own.
    std::snprintf(key, sizeof key, "IF_%d", static_cast<int32_t>(frequency));
    PCMenu_SetText("FrequencyVal", PCLocalSettings::Get().GetWideText("P_GameOptions", key));
    PCMenu_SetChecked("TutorialsOn", settings.GetTutorials());
    PCMenu_SetChecked("TutorialsOff", !settings.GetTutorials());
}

class GameElementHandler : public PCMenuSimpleElementHandler
{
protected:
    PCMenuSimplePageState& State() override { return PCMenuOptions_States().m_Game; }
    bool Changed() override { return GameSettingsMgr::Get().GameChanged(); }
    const char* BackMessage() override { return "GameOptionsBackConfrim"; }
    const char* DefaultsMessage() override { return "GameOptionsDefaultConfirm"; }

    bool Choose(MNU_CElement* element) override
    {
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        if (PCMenuOptions_Is(element, "FrequencySlider"))
        {
            const int32_t value = PCMenu_GetSliderValue("FrequencySlider");
            // A negative slider value becomes 0, since a bare cast would turn -1 into 4294967295.
            settings.SetFrequency(value < 0 ? 0u : static_cast<uint32_t>(value));
            Refresh();
            return true;
        }
        const bool on = PCMenuOptions_Is(element, "TutorialsOn");
        if (on || PCMenuOptions_Is(element, "TutorialsOff"))
        {
            PCMenuGlue_PlayMenuSound(1);
            settings.SetTutorials(on);
            Refresh();
            return true;
        }
        // False means the element is none of this page's own choices.
        return false;
    }
};

class GamePageHandler : public PCMenuSimplePageHandler
{
protected:
    PCMenuSimplePageState& State() override { return PCMenuOptions_States().m_Game; }
    void SetDefaults() override { PCMenuOptions_SetGameDefaults(); }
    // Restoring re-sends the four messages through the setters.
    void Restore() override { GameSettingsMgr::Get().RestoreGame(); }
    // Sets the point that Restore goes back to; the controls page makes the same call on a fresh
    // showing.
    void Snapshot() override { GameSettingsMgr::Get().SaveVideo(); }
    // The captions are blanked with a space while their buttons are hidden outright.
    void Present(MNU_CPage* page) override
    {
        // Options the PC edition does not offer.
        for (const char* text : {"SetupMenu", "Cheats", "Interface", "WorkInProgress"})
            PCMenu_SetText(text, u" ");
        for (const char* hidden : {"SetupMenuOn", "SetupMenuOff", "CheatsOn", "CheatsOff", "InterfaceOn",
                                   "InterfaceOff", "WorkInProgressOn", "WorkInProgressOff"})
            PCMenu_SetVisible(hidden, false);
        MNU_CUtil::InitFocus(page);
        Refresh();
    }
};
} // namespace

// The focus sound is registered alone because Choose plays the click for the tutorials buttons
// itself.
void PCMenuGamePage_Register(PCMenuManager& manager)
{
    manager.Register<GameElementHandler>(PCMenu_C_GameOptions);
    manager.Register<GamePageHandler>(PCMenu_C_GameOptions);
    manager.RegisterBackKey(PCMenu_C_GameOptions);
    manager.RegisterFocusSound(PCMenu_C_GameOptions);
}
