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
void Refresh()
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    const uint32_t frequency = settings.GetFrequency();
    PCMenu_SetSliderValue("FrequencySlider", static_cast<int32_t>(frequency));
    char key[16];
    std::snprintf(key, sizeof key, "IF_%d", static_cast<int32_t>(frequency));
    PCMenu_SetText("FrequencyVal", PCLocalSettings::Get().GetWideText("P_GameOptions", key));
    PCMenu_SetChecked("TutorialsOn", settings.GetTutorials());
    PCMenu_SetChecked("TutorialsOff", !settings.GetTutorials());
}

// Each setter tells the scripts through the settings' message hooks.
void ApplyGame(uint32_t fl, uint32_t nav, uint32_t frequency, bool tutorials)
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    settings.SetAxisSwitch(0, fl);
    settings.SetAxisSwitch(1, nav);
    settings.SetFrequency(frequency);
    settings.SetTutorials(tutorials);
}

class GameElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        int32_t& state = PCMenuOptions_States().m_Game.m_iState;
        if (PCMenuOptions_Is(element, "Back"))
        {
            PCMenuOptions_AskBack(state, settings.GameChanged(), 2, "GameOptionsBackConfrim");
            return true;
        }
        if (PCMenuOptions_Is(element, "DefaultSettings"))
        {
            PCMenuOptions_AskDefaults(state, 1, "GameOptionsDefaultConfirm");
            return true;
        }
        if (PCMenuOptions_Is(element, "FrequencySlider"))
        {
            const int32_t value = PCMenu_GetSliderValue("FrequencySlider");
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
        return false;
    }
};

class GamePageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager* manager = PCMenuManager::m_pInstance;
        if (!manager)
            return false;
        GameSettingsMgr& settings = GameSettingsMgr::Get();
        int32_t& state = PCMenuOptions_States().m_Game.m_iState;
        const int32_t answer = manager->TakeAnswer();
        if (state == 1 && answer == PCMenu_C_AnswerYes)
        {
            settings.SetGameDefaults();
            ApplyGame(1, 1, 2, true);
            if (!PCMenuOptions_WriteProfile())
                {
                PCMenuOptions_ShowSavingFailed(state, 3);
                return true;
            }
        }
        else if (state == 2 && answer == PCMenu_C_AnswerYes)
        {
            if (!PCMenuOptions_WriteProfile())
                {
                PCMenuOptions_ShowSavingFailed(state, 3);
                return true;
            }
            state = 0;
            manager->Back();
            return true;
        }
        else if (state == 2 && answer == PCMenu_C_AnswerNo)
        {
            settings.RestoreGame();
            state = 0;
            manager->Back();
            return true;
        }
        else if (state == 0)
            settings.SaveVideo();
        // Options the PC edition does not offer.
        for (const char* text : {"SetupMenu", "Cheats", "Interface", "WorkInProgress"})
            PCMenu_SetText(text, u" ");
        for (const char* hidden : {"SetupMenuOn", "SetupMenuOff", "CheatsOn", "CheatsOff", "InterfaceOn",
                                   "InterfaceOff", "WorkInProgressOn", "WorkInProgressOff"})
            PCMenu_SetVisible(hidden, false);
        state = 0;
        MNU_CUtil::InitFocus(page);
        Refresh();
        return true;
    }

};
} // namespace

void PCMenuGamePage_Register(PCMenuManager& manager)
{
    manager.Register<GameElementHandler>(PCMenu_C_GameOptions);
    manager.Register<GamePageHandler>(PCMenu_C_GameOptions);
    manager.RegisterBackKey(PCMenu_C_GameOptions);
    manager.RegisterFocusSound(PCMenu_C_GameOptions);
}
