// The front end's main menu, level selection, and the pages shown over a
// running game: pause entry, in-game menu, game over and save prompt.
#include "ENGloop.h"
#include "INOjoy.h"
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "PCHD.h"
#include "PCLocalSettings.h"
#include "PCMenuGlue.h"
#include "PCMenuPages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr float c_PauseDelay = 1.0f;
constexpr float c_QuitFade = 1.0f;
constexpr int32_t c_LevelButtons = 15;
// The last window shows levels 111 to 125 (111 + 15 - 1), which makes 125 the highest level the
// buttons can choose.
constexpr int32_t c_LastFirstLevel = 111;

PCMenuPageStates& States()
{
    return PCMenu_gst_Pages;
}

PCMenuManager& Manager()
{
    return *PCMenuManager::m_pInstance;
}

class MainMenuElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager& m = Manager();
        if (PCMenuPages_Is(element, "NewGame"))
        {
            PCMenuGlue_SendNewGameMsg();
            m.CloseAll();
            // The package is only marked here and unloaded later by ReleasePendingPages: unloading
            // destroys the handlers made for its pages, this one included.
            m.SetReleaseMainMenu();
        }
        else if (PCMenuPages_Is(element, "LoadGame"))
            m.ShowPage(PCMenu_C_LoadSavedGame, false);
        else if (PCMenuPages_Is(element, "Options"))
            m.ShowPage(PCMenu_C_Options, false);
        else if (PCMenuPages_Is(element, "Credits"))
        {
            PCMenuGlue_SendCreditsMsg();
            m.CloseAll();
            m.SetReleaseMainMenu();
        }
        else if (PCMenuPages_Is(element, "Quit"))
        {
            // Set before the box opens, so that OnHide keeps the save list if the box hides this
            // page, and the next OnShow knows an answer is waiting.
            States().m_bMainQuitAsked = true;
            m.ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmQuit", PCMenu_C_DefaultNo);
        }
        else if (PCMenuPages_Is(element, "Back"))
            m.ShowPage(PCMenu_C_ProfileMenu, true);
        else
            return false;
        return true;
    }
};

class MainMenuPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager& m = Manager();
        // A load is under way: the game uses the save list now.
        if (m.GetKeepLoadList())
            return true;
        PCMenuPageStates& s = States();
        // Coming back from the quit question, the save list is still held, so it is not read
        // again. On other showings it is enumerated afresh.
        if (s.m_bMainQuitAsked)
        {
            s.m_bMainQuitAsked = false;
            if (m.TakeAnswer() == PCMenu_C_AnswerYes)
            {
                ENG_gi_QuitRequest = 1;
                m.CloseAll();
                return true;
            }
        }
        else
            PCHD_EnumSaves();
        // The default goes to LoadGame when there are saves and to NewGame when there are none, so
        // the focus never starts on the disabled LoadGame button. Both are set each time because
        // the saves may have changed since the last showing.
        const bool saves = PCHD_GetSaveCount() > 0;
        PCMenuPages_SetEnabled(page, "LoadGame", saves);
        if (MNU_CFocusable* newGame = PCMenuPages_FindFocusable(page, "NewGame"))
            newGame->SetDefault(!saves);
        if (MNU_CFocusable* loadGame = PCMenuPages_FindFocusable(page, "LoadGame"))
            loadGame->SetDefault(saves);
        PCMenuPages_FocusDefault(page, true);
        PCMenuPages_SetVisible(page, "SpecialLoad", false);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        // The list must outlive this page in two cases: the quit question, after which OnShow
        // reuses it, and a load handed to the game, which still reads it.
        if (!States().m_bMainQuitAsked && !Manager().GetKeepLoadList())
            PCHD_FreeSaveList();
        return true;
    }
};

// Level button n ("000" to "014"), or -1.
int32_t LevelButton(const MNU_CElement* element)
{
    const char* name = element ? element->GetName() : "";
    // The length is tested first, so name + 3 is the end of the string. The digit test is needed
    // because atoi would read "abc" as 0 and take it for the first button. "014" gives 14, while
    // "015" gives -1.
    if (std::strlen(name) != 3 || !std::all_of(name, name + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int32_t n = std::atoi(name);
    return n < c_LevelButtons ? n : -1;
}

// The buttons keep their names and only their texts move with the window: with first at 30, button
// "004" shows the text of SL_034. The arrows are disabled at 0 and at 111, where there is nothing
// further to show.
void RefreshLevels(MNU_CPage* page)
{
    const int32_t first = States().m_iFirstLevel;
    for (int32_t n = 0; n < c_LevelButtons; ++n)
    {
        char button[8], key[16];
        std::snprintf(button, sizeof(button), "%03d", n);
        std::snprintf(key, sizeof(key), "SL_%03d", first + n);
        PCMenuPages_SetButtonText(page, button, PCLocalSettings::Get().GetWideText("MapNames", key));
    }
    PCMenuPages_SetEnabled(page, "Prev15", first > 0);
    PCMenuPages_SetEnabled(page, "Next15", first < c_LastFirstLevel);
}

class LevelElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuPageStates& s = States();
        PCMenuManager& m = Manager();
        if (PCMenuPages_Is(element, "Back"))
            m.Back();
        else if (PCMenuPages_Is(element, "Next15"))
        {
            // Clamped to the last window, so the final step is shorter: 105 goes to 111, not 120.
            s.m_iFirstLevel = std::min(s.m_iFirstLevel + c_LevelButtons, c_LastFirstLevel);
            RefreshLevels(s.m_pLevelPage);
        }
        else if (PCMenuPages_Is(element, "Prev15"))
        {
            // Going back from 111 gives 96, 81 and so on down to 6, and from there 0, because a
            // value under 15 would turn negative.
            s.m_iFirstLevel = s.m_iFirstLevel < c_LevelButtons ? 0 : s.m_iFirstLevel - c_LevelButtons;
            RefreshLevels(s.m_pLevelPage);
        }
        else if (const int32_t n = LevelButton(element); n >= 0)
        {
            // The level must be worked out before the window is reset: button "004" in the window
            // starting at 30 is level 34.
            const int32_t level = s.m_iFirstLevel + n;
            s.m_iFirstLevel = 0;
            PCMenuGlue_SendLevelMsg(level);
            m.CloseAll();
            m.SetReleaseMainMenu();
        }
        else
            return false;
        return true;
    }
};

class LevelPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        States().m_iFirstLevel = 0;
        // The element handler is given only the element, so the page it has to refresh is kept
        // here while it is shown and dropped in OnHide.
        States().m_pLevelPage = page;
        RefreshLevels(page);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        States().m_pLevelPage = nullptr;
        return true;
    }
};

// Shown as soon as the game asks for its pause menu; the in-game menu comes
// over it a second later, once the game has settled into its pause.
class PauseEntryPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage*) override
    {
        Manager().SetGameUnderMenu(true);
        return true;
    }

    bool OnUpdate(MNU_CPage*, float dt) override
    {
        PCMenuPageStates& s = States();
        s.m_fPauseTimer += dt;
        // The timer goes on growing past the delay; m_bPauseDone is what keeps later updates from
        // opening the in-game menu again.
        if (s.m_fPauseTimer > c_PauseDelay && !s.m_bPauseDone)
        {
            s.m_bPauseDone = true;
            ENG_gi_AppInactive = 1;
            // Cleared before the in-game menu is pushed: if that hides this page while the flag is
            // set, OnHide would resume the game at once.
            Manager().SetResume(false);
            Manager().ShowPage(PCMenu_C_InGameMenu, false);
        }
        return false;
    }

    bool OnHide(MNU_CPage*) override
    {
        PCMenuManager& m = Manager();
        // This page can be hidden because another covers it or because the menus close for good.
        // Only the resume flag tells the two apart, and without it the pause stays as it is.
        if (!m.GetResume())
            return true;
        // Read once: a flag left set would resume the next pause the
        // moment its page is hidden.
        m.SetResume(false);
        PCMenuPageStates& s = States();
        m.SetGameUnderMenu(false);
        // Timer and flag are reset together, so the next pause waits its full second and can open
        // the in-game menu again.
        s.m_fPauseTimer = 0.0f;
        s.m_bPauseDone = false;
        ENG_gi_AppInactive = 0;
        // Closes the game's own pause page.
        INO_JoyRequestPause();
        return true;
    }
};

// The pages are closed before the quit message goes out, so hide handlers that act on the resume
// flag have run by then. The package is marked for release last.
void LeaveInGameMenu()
{
    PCMenuManager& m = Manager();
    m.CloseAll();
    States().m_bInGameQuitAsked = false;
    PCMenuGlue_SendQuitToMenuMsg();
    m.SetReleaseInGame();
}

class InGameElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuPageStates& s = States();
        // Exactly -1.0f means that no fade is running. OnUpdate writes that same value back when
        // the fade ends, so comparing for equality is enough.
        PCMenuManager& m = Manager();
        // The game is being left: nothing else may start now.
        if (s.m_fQuitFade != -1.0f)
            return true;
        if (PCMenuPages_Is(element, "Options"))
            m.ShowPage(PCMenu_C_Options, false);
        else if (PCMenuPages_Is(element, "MainMenu"))
        {
            PCMenuGlue_PlayMenuSound(3);
            s.m_bInGameQuitAsked = true;
            m.ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmInGameQuit", PCMenu_C_DefaultNo);
        }
        else if (PCMenuPages_Is(element, "Continue") || PCMenuPages_Is(element, "Back"))
        {
            // Must come before CloseAll: the pause entry page reads the flag while it is being
            // hidden, and only then lets the game go on.
            m.SetResume(true);
            m.CloseAll();
            m.SetReleaseInGame();
        }
        else
            return false;
        return true;
    }
};

class InGamePageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage*) override
    {
        PCMenuPageStates& s = States();
        PCMenuManager& m = Manager();
        // OnShow also runs when the quit question has closed and this page is on top again.
        // Without the flag it is a plain opening, and no answer is taken.
        if (!s.m_bInGameQuitAsked)
            return true;
        if (m.TakeAnswer() != PCMenu_C_AnswerYes)
        {
            s.m_bInGameQuitAsked = false;
            return true;
        }
        // Over a paused game the leave is delayed by the fade that OnUpdate counts down; otherwise
        // it happens at once. m_bInGameQuitAsked stays set until LeaveInGameMenu clears it.
        if (m.IsGameUnderMenu())
        {
            PCMenuGlue_PlayMenuSound(2);
            m.HideCursor();
            s.m_fQuitFade = c_QuitFade;
        }
        else
            LeaveInGameMenu();
        return true;
    }

    bool OnUpdate(MNU_CPage*, float dt) override
    {
        PCMenuPageStates& s = States();
        if (s.m_fQuitFade == -1.0f)
            return false;
        // With updates of 0.25 s the fade goes 0.75, 0.5, 0.25, 0, and the fourth update leaves
        // the game, since zero counts as finished.
        s.m_fQuitFade -= dt;
        if (s.m_fQuitFade > 0.0f)
            return false;
        s.m_fQuitFade = -1.0f;
        // Setting resume lets the pause entry page undo the pause when LeaveInGameMenu closes it,
        // ahead of the quit message.
        if (Manager().IsGameUnderMenu())
            Manager().SetResume(true);
        LeaveInGameMenu();
        return false;
    }
};

class GameOverElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        if (PCMenuPages_Is(element, "Retry"))
        {
            ENG_gi_AppInactive = 0;
            Manager().CloseAll();
            PCMenuGlue_SendRetryMsg();
        }
        else if (PCMenuPages_Is(element, "Quit"))
        {
            PCMenuGlue_PlayMenuSound(3);
            States().m_bGameOverQuitAsked = true;
            Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmGameOverQuit", PCMenu_C_DefaultNo);
        }
        else
            return false;
        return true;
    }
};

class GameOverPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage*) override
    {
        PCMenuPageStates& s = States();
        if (!s.m_bGameOverQuitAsked)
            return true;
        // Cleared before the answer is looked at, so the question is over either way. On No the
        // page simply stays, with the game still held.
        s.m_bGameOverQuitAsked = false;
        if (Manager().TakeAnswer() != PCMenu_C_AnswerYes)
            return true;
        ENG_gi_AppInactive = 0;
        PCMenuGlue_PlayMenuSound(2);
        Manager().CloseAll();
        PCMenuGlue_SendQuitToMenuMsg();
        return true;
    }
};

// Value of m_iSavePromptState while the abort question is open; 0 means that nothing was asked.
constexpr int32_t c_SaveAbortAsked = 3;

// The answers sent to the game are 1 for Yes, 2 for No and 3 for ReplayVision. Only Yes passes
// resume as false, which leaves the game marked as under the menu after the prompt closes.
void AnswerSavePrompt(int32_t answer, bool resume)
{
    PCMenuManager& m = Manager();
    ENG_gi_AppInactive = 0;
    if (resume)
        m.SetGameUnderMenu(false);
    PCMenuGlue_AnswerGameMessageBox(answer);
    m.CloseAll();
}

class SavePromptElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        PCMenuManager& m = Manager();
        if (PCMenuPages_Is(element, "Yes"))
            AnswerSavePrompt(1, false);
        else if (PCMenuPages_Is(element, "ReplayVision"))
            AnswerSavePrompt(3, true);
        else if (!PCMenuPages_Is(element, "No"))
            return false;
        else if (m.OffersReplay())
        {
            AnswerSavePrompt(2, true);
            m.SetReleaseInGame();
        }
        else
        {
            // Set before the box opens, so the prompt's next OnShow can tell a returning answer
            // from a first showing.
            States().m_iSavePromptState = c_SaveAbortAsked;
            m.ShowMessageBox(PCMenu_C_BoxYesNo, "SaveAbortConfirm", PCMenu_C_DefaultNo);
        }
        return true;
    }
};

class SavePromptPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuManager& m = Manager();
        PCMenuPageStates& s = States();
        m.SetGameUnderMenu(true);
        const bool asked = s.m_iSavePromptState == c_SaveAbortAsked;
        // Reset on each showing so that one question is answered once: after No, the prompt is
        // back in its first state.
        s.m_iSavePromptState = 0;
        // The order of the test matters: TakeAnswer is called only if this page asked, so an
        // answer meant for another page is not used up.
        if (asked && m.TakeAnswer() == PCMenu_C_AnswerYes)
        {
            AnswerSavePrompt(2, true);
            m.SetReleaseInGame();
            return true;
        }
        PCMenuPages_SetEnabled(page, "ReplayVision", m.OffersReplay());
        return true;
    }
};
} // namespace

// Has to run before the packages load, because handlers are attached while pages are read. They
// are attached to a page in the order registered here. The pause entry page gets neither back key
// nor sounds, as it only waits for the in-game menu.
void PCMenuMainPages_Register(PCMenuManager& manager)
{
    PCMenuProfilePages_Register(manager);

    manager.Register<MainMenuElementHandler>(PCMenu_C_MainMenu);
    manager.Register<MainMenuPageHandler>(PCMenu_C_MainMenu);
    manager.RegisterCommonSounds(PCMenu_C_MainMenu);

    manager.Register<SavePromptElementHandler>(PCMenu_C_SaveConfirmation);
    manager.Register<SavePromptPageHandler>(PCMenu_C_SaveConfirmation);
    manager.RegisterCommonSounds(PCMenu_C_SaveConfirmation);

    manager.Register<InGameElementHandler>(PCMenu_C_InGameMenu);
    manager.Register<InGamePageHandler>(PCMenu_C_InGameMenu);
    manager.RegisterBackKey(PCMenu_C_InGameMenu);
    manager.RegisterCommonSounds(PCMenu_C_InGameMenu);

    manager.Register<LevelElementHandler>(PCMenu_C_SpecialLoad);
    manager.Register<LevelPageHandler>(PCMenu_C_SpecialLoad);
    manager.RegisterBackKey(PCMenu_C_SpecialLoad);
    manager.RegisterCommonSounds(PCMenu_C_SpecialLoad);

    manager.Register<PauseEntryPageHandler>(PCMenu_C_PreInGameMenu);

    manager.Register<GameOverElementHandler>(PCMenu_C_GameOver);
    manager.Register<GameOverPageHandler>(PCMenu_C_GameOver);
    manager.RegisterCommonSounds(PCMenu_C_GameOver);
}
