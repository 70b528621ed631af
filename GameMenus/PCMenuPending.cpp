// The front-end menu manager and its glue are built by a later issue: until
// then no handler is registered and no page is pushed. Start still makes the
// package reader hand every page it reads to AttachHandlers. Weak, so test
// doubles can stand in.
#include "MNU_LoadVisitorKesh.h"
#include "MNUmenus.h"

// Supplies bodies for the manager and its glue that let callers link and run while doing next to
// nothing. Queries return null, 0 or false, except IsNoPageOpen, which returns true to agree with
// the null top page. Only Start and the destructor have an effect: they set and clear the instance
// pointer and the package reader's hook as a pair. After Start, code that tests m_pInstance goes
// ahead, but it must still cope with null pages and with boxes that never open.
PCMenuManager* PCMenuManager::m_pInstance = nullptr;

PCMenuManager::PCMenuManager() = default;
void PCMenuManager::Start()
{
    // Set before the hook, since the lambda reads m_pInstance each time a page is read. If a
    // second manager starts, it takes over both.
    m_pInstance = this;
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = [](MNU_CPage* page) { m_pInstance->AttachHandlers(page); };
}
PCMenuManager::~PCMenuManager()
{
    // A manager that was never started, or whose place another has taken, must leave the current
    // one's pointer and hook alone.
    if (m_pInstance != this)
        return;
    m_pInstance = nullptr;
    // Without this, the next page read would call AttachHandlers through a null instance.
    MNU_CLoadVisitorKesh::m_pfnAttachHandlers = nullptr;
}
MNU_CPackage* PCMenuManager::GetPackage(int32_t) { return nullptr; }
MNU_CPage* PCMenuManager::GetPage(int32_t) { return nullptr; }
void PCMenuManager::Register(int32_t, PCMenuFactory, int32_t) {}
void PCMenuManager::RegisterCommonSounds(int32_t) {}
void PCMenuManager::RegisterBackKey(int32_t) {}
void PCMenuManager::RegisterFocusSound(int32_t) {}
// Each page the reader hands over arrives here and leaves with no handler added.
void PCMenuManager::AttachHandlers(MNU_CPage*) {}
void PCMenuManager::ShowPage(int32_t, bool, bool) {}
void PCMenuManager::Back(int32_t) {}
void PCMenuManager::CloseAll() {}
bool PCMenuManager::IsNoPageOpen() const { return true; }
MNU_CPage* PCMenuManager::GetTopPage() const { return nullptr; }
bool PCMenuManager::HasPendingReleases() const { return false; }
void PCMenuManager::ReleasePendingPages() {}
void PCMenuManager::ShowMessageBox(int32_t, const char*, int32_t) {}
void PCMenuManager::SetInsertString(int32_t, const char*) {}
void PCMenuManager::Answer(int32_t) {}
// 0 is PCMenu_C_AnswerNone, so a page that asked a question takes neither its Yes nor its No path.
int32_t PCMenuManager::TakeAnswer() { return 0; }
void PCMenuManager::ResetCursor() {}
void PCMenuManager::HideCursor() {}
void PCMenuManager::RegisterPageName(const char*, int32_t) {}
void PCMenuManager::RequestMenu(int32_t) {}
void PCMenuManager::OnGameMessageBox(int32_t, const char*, int32_t) {}
void PCMenuManager::AnswerGameMessageBox(int32_t) {}
int32_t PCMenuManager::GetRequestAnswer() { return 0; }

// A normal definition of the same name elsewhere in the link replaces a weak one without a
// duplicate-symbol error. The manager's members above are not weak, so a second definition of
// those would clash.
[[gnu::weak]] void PCMenuGlue_RegisterPageName(const char*, int32_t) {}
[[gnu::weak]] void PCMenuGlue_RequestMenu(int32_t) {}
[[gnu::weak]] void PCMenuGlue_OnGameMessageBox(int32_t, const char*, int32_t) {}
[[gnu::weak]] void PCMenuGlue_AnswerGameMessageBox(int32_t) {}
[[gnu::weak]] int32_t PCMenuGlue_GetRequestAnswer() { return 0; }
[[gnu::weak]] void PCMenuGlue_SendQuitToMenuMsg() {}
[[gnu::weak]] void PCMenuGlue_SendRetryMsg() {}
[[gnu::weak]] void PCMenuGlue_SendSaveCancelledMsg() {}
[[gnu::weak]] void PCMenuGlue_SendSaveMsg(int32_t) {}
[[gnu::weak]] void PCMenuGlue_SendLoadMsg(int32_t) {}
[[gnu::weak]] void PCMenuGlue_SendNewGameMsg() {}
[[gnu::weak]] void PCMenuGlue_SendLevelMsg(int32_t) {}
[[gnu::weak]] void PCMenuGlue_SendFLInvertedMsg() {}
[[gnu::weak]] void PCMenuGlue_SendNavInvertedMsg() {}
[[gnu::weak]] void PCMenuGlue_SendFrequencyMsg() {}
[[gnu::weak]] void PCMenuGlue_SendTutorialsMsg() {}
[[gnu::weak]] void PCMenuGlue_SendCreditsMsg() {}
[[gnu::weak]] int32_t PCMenuGlue_PlayMenuSound(int32_t) { return 0; }
[[gnu::weak]] int32_t PCMenuGlue_OnSaveGameResult(bool) { return 0; }
[[gnu::weak]] int32_t PCMenuGlue_OnLoadGameResult() { return 0; }
[[gnu::weak]] void PCMenuGlue_SetSaveSoundPlay(int32_t) {}
[[gnu::weak]] void PCMenu_SetChecked(const char*, bool) {}
[[gnu::weak]] void PCMenu_SetEnabled(const char*, bool) {}
[[gnu::weak]] void PCMenu_SetVisible(const char*, bool) {}
// Passed through PCMenuOptions_SliderToUnit, this 0 becomes 0.0.
[[gnu::weak]] int32_t PCMenu_GetSliderValue(const char*) { return 0; }
[[gnu::weak]] void PCMenu_SetSliderValue(const char*, int32_t) {}
[[gnu::weak]] void PCMenu_SetText(const char*, const char16_t*) {}
[[gnu::weak]] void PCMenu_SetButtonText(const char*, const char16_t*) {}
