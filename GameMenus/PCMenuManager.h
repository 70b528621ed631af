// The PC front end: the three menu packages, the 22 front-end pages by index,
// the page handlers attached to them, the front end's own message boxes and
// the pages it shows in place of some of the game's interface pages.
#pragma once

#include "MNU_Handlers.h"
#include "MNU_MenuSystem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class MNU_CPackage;
class MNU_CPage;
class MNU_CPageHandler;
class MNU_CHandler;
class MNU_CDrawHandler;

// Front-end pages by index (the package of an index: 0 up to 11, 1 up to 16,
// 2 above).
enum : int32_t
{
    PCMenu_C_SoundsMenu = 0,
    PCMenu_C_VideoMenu = 1,
    PCMenu_C_ControlsMenu = 2,
    PCMenu_C_Options = 3,
    PCMenu_C_MessageBoxOK = 4,
    PCMenu_C_MessageBoxYN = 5,
    PCMenu_C_MessageBoxYNTimed = 6,
    PCMenu_C_VideoAdvanced = 7,
    PCMenu_C_GameOptions = 8,
    PCMenu_C_MessageBoxYNC = 9,
    PCMenu_C_MessageBoxInfo = 10,
    PCMenu_C_Reserved = 11,
    PCMenu_C_MainMenu = 12,
    PCMenu_C_CreateProfile = 13,
    PCMenu_C_ProfileMenu = 14,
    PCMenu_C_SpecialLoad = 15,
    PCMenu_C_LoadSavedGame = 16,
    PCMenu_C_InGameMenu = 17,
    PCMenu_C_SaveGame = 18,
    PCMenu_C_PreInGameMenu = 19,
    PCMenu_C_GameOver = 20,
    PCMenu_C_SaveConfirmation = 21,
    PCMenu_C_PageCount = 22,
};

// Message-box kinds, answers and default buttons.
enum : int32_t
{
    PCMenu_C_BoxOK = 0,
    PCMenu_C_BoxYesNo = 1,
    PCMenu_C_BoxYesNoCancel = 2,
    PCMenu_C_BoxYesNoTimed = 3,
    PCMenu_C_BoxInfo = 4,

    PCMenu_C_AnswerNone = 0,
    PCMenu_C_AnswerYes = 1,
    PCMenu_C_AnswerNo = 2,
    PCMenu_C_AnswerOK = 3,
    PCMenu_C_AnswerCancel = 4,

    PCMenu_C_DefaultOK = 1,
    PCMenu_C_DefaultYes = 2,
    PCMenu_C_DefaultNo = 3,
    PCMenu_C_DefaultCancel = 4,
};

// How a registered handler is attached to its page: to the page, to every
// focusable element of it, or as a draw handler of every element.
enum : int32_t
{
    PCMenu_C_AttachPage = 0,
    PCMenu_C_AttachElement = 1,
    PCMenu_C_AttachDraw = 2,
};

// Makes a fresh handler each time a package is read; exactly one of the
// three is set, the one of the attachment kind.
struct PCMenuFactory
{
    MNU_CPageHandler* (*m_pfnPage)() = nullptr;
    MNU_CHandler* (*m_pfnElement)() = nullptr;
    MNU_CDrawHandler* (*m_pfnDraw)() = nullptr;
};

template <class T>
PCMenuFactory PCMenu_FactoryOf()
{
    PCMenuFactory f;
    if constexpr (std::is_base_of_v<MNU_CPageHandler, T>)
        f.m_pfnPage = []() -> MNU_CPageHandler* { return new T; };
    else if constexpr (std::is_base_of_v<MNU_CDrawHandler, T>)
        f.m_pfnDraw = []() -> MNU_CDrawHandler* { return new T; };
    else
        f.m_pfnElement = []() -> MNU_CHandler* { return new T; };
    return f;
}

template <class T>
constexpr int32_t PCMenu_AttachKindOf()
{
    if constexpr (std::is_base_of_v<MNU_CPageHandler, T>)
        return PCMenu_C_AttachPage;
    else if constexpr (std::is_base_of_v<MNU_CDrawHandler, T>)
        return PCMenu_C_AttachDraw;
    else
        return PCMenu_C_AttachElement;
}

class PCMenuManager
{
public:
    // The one manager, from Start to its destruction; null otherwise.
    static PCMenuManager* m_pInstance;

    PCMenuManager();
    ~PCMenuManager();
    PCMenuManager(const PCMenuManager&) = delete;
    PCMenuManager& operator=(const PCMenuManager&) = delete;

    // Registers every handler, loads packages 0 and 1, rebuilds the profile
    // list. Pushes no page.
    void Start();

    MNU_CPackage* GetPackage(int32_t package);
    MNU_CPage* GetPage(int32_t page);

    void Register(int32_t page, PCMenuFactory factory, int32_t kind);
    template <class T>
    void Register(int32_t page)
    {
        Register(page, PCMenu_FactoryOf<T>(), PCMenu_AttachKindOf<T>());
    }
    // The focus sound and click sound handlers, in that order.
    void RegisterCommonSounds(int32_t page);
    // The Escape key activates "Back", else "Continue".
    void RegisterBackKey(int32_t page);
    void RegisterFocusSound(int32_t page);
    // Attaches the registered handlers to a page just read.
    void AttachHandlers(MNU_CPage* page);

    void ShowPage(int32_t page, bool replaceTop, bool exclusive = true);
    void Back(int32_t answer = 0);
    void CloseAll();
    bool IsNoPageOpen() const;
    // The top page of the menu library's page stack; null when none.
    MNU_CPage* GetTopPage() const;

    // Either of the two release flags is set.
    bool HasPendingReleases() const;
    void ReleasePendingPages();
    void SetReleaseMainMenu() { m_bReleaseMainMenu = true; }
    void SetReleaseInGame() { m_bReleaseInGame = true; }

    void ShowMessageBox(int32_t kind, const char* messageName, int32_t defaultButton);
    void SetInsertString(int32_t index, const char* text);
    // Called by the box's buttons: stores the answer and removes the box.
    void Answer(int32_t answer);
    // The answer, reset to none: each answer is read once.
    int32_t TakeAnswer();
    int32_t GetAnswer() const { return m_iAnswer; }
    bool IsMessageBoxOpen() const { return m_bMessageBoxOpen; }
    const char* GetMessageName() const { return m_strMessageName.c_str(); }
    void SetInfoBoxDuration(float seconds) { m_fInfoBoxDuration = seconds; }
    float GetInfoBoxDuration() const { return m_fInfoBoxDuration; }
    int32_t GetDefaultButton() const { return m_iDefaultButton; }
    const std::string (&GetInserts() const)[3] { return m_strInserts; }

    void ResetCursor();
    void HideCursor();

    bool IsGameUnderMenu() const { return m_bGameUnderMenu; }
    void SetGameUnderMenu(bool on) { m_bGameUnderMenu = on; }
    bool GetResume() const { return m_bResume; }
    void SetResume(bool on) { m_bResume = on; }
    bool IsProfileSelected() const { return m_bProfileSelected; }
    void SetProfileSelected(bool on) { m_bProfileSelected = on; }
    bool GetKeepLoadList() const { return m_bKeepLoadList; }
    void SetKeepLoadList(bool on) { m_bKeepLoadList = on; }
    bool GetKeepSaveList() const { return m_bKeepSaveList; }
    void SetKeepSaveList(bool on) { m_bKeepSaveList = on; }
    // The save prompt shown for the game's save-point box offers a replay.
    bool OffersReplay() const { return m_bOffersReplay; }

    // Requests from the game (through the glue).
    void RegisterPageName(const char* name, int32_t page);
    void RequestMenu(int32_t page);
    int32_t GetLastRequest() const { return m_iLastRequest; }
    void OnGameMessageBox(int32_t box, const char* text, int32_t choices);
    void AnswerGameMessageBox(int32_t answer);
    int32_t GetRequestAnswer();
    // The front-end page kind recorded for an interface page, 4 when none.
    int32_t GetPageKind(int32_t page) const;

private:
    struct Registration
    {
        PCMenuFactory m_Factory;
        int32_t m_iKind = 0;
    };

    // The handlers made for the pages of one package, freed with it; the
    // last slot holds those of pages read outside GetPackage.
    struct OwnedHandlers
    {
        std::vector<std::unique_ptr<MNU_CPageHandler>> m_Pages;
        std::vector<std::unique_ptr<MNU_CHandler>> m_Elements;
        std::vector<std::unique_ptr<MNU_CDrawHandler>> m_Draws;
    };
    void ReleasePackage(int32_t package);

    std::map<std::string, std::vector<Registration>> m_Registry;
    MNU_CPackage* m_pPackages[3] = {nullptr, nullptr, nullptr};
    OwnedHandlers m_Owned[4];
    int32_t m_iLoadingPackage = 3;
    bool m_bReleaseMainMenu = false;
    bool m_bReleaseInGame = false;
    bool m_bGameUnderMenu = false;
    bool m_bResume = false;
    bool m_bProfileSelected = false;
    bool m_bKeepLoadList = false;
    bool m_bKeepSaveList = false;
    bool m_bMessageBoxOpen = false;
    int32_t m_iAnswer = 0;
    int32_t m_iDefaultButton = 0;
    std::string m_strMessageName;
    std::string m_strInserts[3];
    float m_fInfoBoxDuration = 0.0f;
    std::map<int32_t, int32_t> m_PageKinds;
    int32_t m_iGameBoxMode = 0;
    int32_t m_iGameBoxAnswer = 0;
    bool m_bOffersReplay = false;
    int32_t m_iLastRequest = -1;
};

// Each registers the handlers of its pages, in the order they attach:
// profile, main, level selection, pause entry, in-game, game over and save
// prompt pages; the options pages; the load and save pages.
void PCMenuMainPages_Register(PCMenuManager& manager);
void PCMenuOptionsPages_Register(PCMenuManager& manager);
void PCMenuSavePages_Register(PCMenuManager& manager);
