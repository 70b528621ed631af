// The game's requests: which of its interface pages the front end replaces,
// the pages it shows for them, and the game's message boxes it answers.
#include "AIinterp.h"
#include "MNUmenus.h"
#include "PCHD.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"

#include <cstring>

namespace
{
// Links the game's own interface to the front end. Page names are matched against the game's texts
// at registration and stored as kinds, so that a later request by number can open the right
// front-end page. Message boxes are recognised by text in the same way and set a mode, from which
// GetRequestAnswer replies when polled. The glue functions at the end forward to the manager and
// do nothing, or return 0, while there is none.
constexpr uint32_t c_MainMenuTexts = 0x0B0041D2;
constexpr uint32_t c_GameTexts = 0x0B00411F;

enum : int32_t
{
    c_KindMainMenu = 0,
    c_KindPause = 1,
    c_KindGameOver = 2,
    c_KindSave = 3,
    c_KindNone = 4,
};

// Polled by every box of mode 3 alike.
uint32_t s_ul_PollCounter = 0;

// Matches the whole text exactly; a null on either side counts as no match.
bool IsText(const char* text, uint32_t bank, int32_t entry)
{
    const AI_tdst_TextRef ref{bank, entry};
    const char* localised = AI_GetTextRefString(&ref);
    return text && localised && std::strcmp(text, localised) == 0;
}
} // namespace

void PCMenuManager::RegisterPageName(const char* name, int32_t page)
{
    int32_t kind = c_KindNone;
    if (IsText(name, c_MainMenuTexts, 0))
        kind = c_KindMainMenu;
    else if (IsText(name, c_GameTexts, 0))
        kind = c_KindPause;
    else if (IsText(name, c_GameTexts, 4))
        kind = c_KindGameOver;
    else if (IsText(name, c_GameTexts, 10))
        kind = c_KindSave;
    // Unknown names are stored as well, and registering a page again replaces its kind.
    m_PageKinds[page] = kind;
}

int32_t PCMenuManager::GetPageKind(int32_t page) const
{
    auto it = m_PageKinds.find(page);
    return it == m_PageKinds.end() ? c_KindNone : it->second;
}

void PCMenuManager::RequestMenu(int32_t page)
{
    // Recorded even if the request is then ignored because a page is already open.
    m_iLastRequest = page;
    if (!IsNoPageOpen())
        return;
    switch (GetPageKind(page))
    {
    case c_KindMainMenu:
    {
        // A selected profile leads to the main menu, existing profiles without a selection to the
        // list, and no profiles to the creation page.
        int32_t shown = PCMenu_C_CreateProfile;
        if (m_bProfileSelected)
            shown = PCMenu_C_MainMenu;
        else if (PCHD_GetProfileCount() > 0)
            shown = PCMenu_C_ProfileMenu;
        CloseAll();
        ShowPage(shown, true);
        break;
    }
    case c_KindPause:
        CloseAll();
        ShowPage(PCMenu_C_PreInGameMenu, true);
        break;
    case c_KindGameOver:
        ShowPage(PCMenu_C_GameOver, true);
        break;
    case c_KindSave:
        ShowPage(PCMenu_C_SaveGame, true);
        break;
    default:
        break;
    }
}

void PCMenuManager::OnGameMessageBox(int32_t, const char* text, int32_t choices)
{
    // Clears the previous box's answer. Mode 1 waits for the player, mode 2 is answered with 1 at
    // once without a page, mode 3 counts polls and mode 0 answers 0.
    m_iGameBoxAnswer = 0;
    if (IsText(text, c_GameTexts, 8))
    {
        m_iGameBoxMode = 1;
        m_bOffersReplay = choices == 3;
        ShowPage(PCMenu_C_SaveConfirmation, true);
    }
    else if (IsText(text, c_GameTexts, 19))
    {
        m_iGameBoxMode = 2;
        m_iGameBoxAnswer = 1;
    }
    else if (IsText(text, c_GameTexts, 17))
        m_iGameBoxMode = 3;
    else
        m_iGameBoxMode = 0;
}

// The answer is stored for polling and also passed to the game's top page, if there is one.
void PCMenuManager::AnswerGameMessageBox(int32_t answer)
{
    m_iGameBoxAnswer = answer;
    const PCMenuGlue_tdst_GameInterface& game = PCMenuGlue_gst_GameInterface;
    if (CGUIPage* top = game.pfn_GetTopPage())
        game.pfn_AnswerMessageBox(top, answer);
}

int32_t PCMenuManager::GetRequestAnswer()
{
    switch (m_iGameBoxMode)
    {
    case 1:
    case 2:
        return m_iGameBoxAnswer;
    case 3:
        // Starting from 0, the first poll gives 0; the second brings the counter to 2, resets it
        // and gives 1.
        if (++s_ul_PollCounter > 1)
        {
            s_ul_PollCounter = 0;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void PCMenuGlue_RegisterPageName(const char* name, int32_t page)
{
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->RegisterPageName(name, page);
}

void PCMenuGlue_RequestMenu(int32_t page)
{
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->RequestMenu(page);
}

void PCMenuGlue_OnGameMessageBox(int32_t box, const char* text, int32_t choices)
{
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->OnGameMessageBox(box, text, choices);
}

void PCMenuGlue_AnswerGameMessageBox(int32_t answer)
{
    if (PCMenuManager::m_pInstance)
        PCMenuManager::m_pInstance->AnswerGameMessageBox(answer);
}

int32_t PCMenuGlue_GetRequestAnswer()
{
    return PCMenuManager::m_pInstance ? PCMenuManager::m_pInstance->GetRequestAnswer() : 0;
}
