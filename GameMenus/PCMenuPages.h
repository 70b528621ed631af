// Private to the front end's page handlers: the states they keep across
// showings and the small helpers they share.
#pragma once

#include "MNU_Handlers.h"
#include "PCMenuManager.h"

#include <cstdint>
#include <string>

class MNU_CElement;
class MNU_CFocusable;
class MNU_CList;
class MNU_CMaterialKesh;
class MNU_CPage;

// A list held on its arrow (key or pointer) moves by itself.
struct PCMenuListRepeat
{
    bool m_bKeyHold = false;
    bool m_bPointerHold = false;
    bool m_bRepeating = false;
    bool m_bMovingUp = false;
    float m_fTimer = 0.0f;
    MNU_CElement* m_pList = nullptr;
    // Set while the repeat sends its own key events to the list.
    bool m_bGenerating = false;
};

// One each for the load page and the save page.
struct PCMenuSaveListPage
{
    int32_t m_iState = 0; // 0, 1 delete asked, 2 overwrite asked
    MNU_CPage* m_pPage = nullptr;
    MNU_CElement* m_pList = nullptr;
    int32_t m_iCaptionColumn = -1;
    int32_t m_iTimeColumn = -1;
    int32_t m_iPctColumn = -1;
    int32_t m_iLastRow = 0;
    MNU_CMaterialKesh* m_pPicture = nullptr;
    int32_t m_iPictureIndex = -1;
    PCMenuListRepeat m_Repeat;
};

// Kept outside the handler objects: these survive a release and reload of
// the package that holds the pages.
struct PCMenuPageStates
{
    bool m_bMainQuitAsked = false;
    int32_t m_iProfileListState = 0;   // 1 delete asked, 2 quit asked, 3 load error shown
    int32_t m_iProfileCreateState = 0; // 1 quit asked, 2-5 an error box shown
    bool m_bInGameQuitAsked = false;
    bool m_bGameOverQuitAsked = false;
    int32_t m_iSavePromptState = 0; // 3 abort asked
    char m_szSelectedProfile[11] = {};
    int32_t m_iProfileLastRow = 0;
    float m_fQuitFade = -1.0f; // -1 while not running
    float m_fPauseTimer = 0.0f;
    bool m_bPauseDone = false;
    int32_t m_iFirstLevel = 0;
    MNU_CPage* m_pLevelPage = nullptr;
    PCMenuListRepeat m_ProfileRepeat;
    PCMenuSaveListPage m_Load;
    PCMenuSaveListPage m_Save;
};

extern PCMenuPageStates PCMenu_gst_Pages;

// The profile list and profile creation pages.
void PCMenuProfilePages_Register(PCMenuManager& manager);

// Widgets of a page by name; null when the page has no such element.
MNU_CElement* PCMenuPages_Find(MNU_CPage* page, const char* name);
MNU_CFocusable* PCMenuPages_FindFocusable(MNU_CPage* page, const char* name);
MNU_CList* PCMenuPages_FindList(MNU_CPage* page, const char* name);
void PCMenuPages_SetEnabled(MNU_CPage* page, const char* name, bool on);
void PCMenuPages_SetVisible(MNU_CPage* page, const char* name, bool on);
void PCMenuPages_SetButtonText(MNU_CPage* page, const char* name, const char16_t* text);
void PCMenuPages_SetText(MNU_CPage* page, const char* name, const char16_t* text);
bool PCMenuPages_Is(const MNU_CElement* element, const char* name);
// Gives the default element the focus, and to the pointer when asked.
void PCMenuPages_FocusDefault(MNU_CPage* page, bool movePointer);
std::u16string PCMenuPages_Widen(const char* text);

// Holding a list's arrow (keys 38 and 40, or the list's up and down arrows
// with the left button) steps it after 0.4 s, then every 0.15 s.
void PCMenuListRepeat_End(PCMenuListRepeat& repeat);
bool PCMenuListRepeat_OnKeyDown(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t key);
bool PCMenuListRepeat_OnKeyUp(PCMenuListRepeat& repeat);
bool PCMenuListRepeat_OnPointerDown(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t buttons, int16_t x,
                                    int16_t y);
bool PCMenuListRepeat_OnPointerMove(PCMenuListRepeat& repeat, MNU_CElement* element, int32_t buttons, int16_t x,
                                    int16_t y);
void PCMenuListRepeat_Update(PCMenuListRepeat& repeat, float dt);

// Element handler of a page with a list: the list's auto-repeat, and sound 0
// when the pointer enters another element.
class PCMenuListPageHandler : public MNU_CHandler
{
public:
    PCMenuListPageHandler(PCMenuListRepeat& repeat, const char* listName) : m_Repeat(repeat), m_szList(listName) {}

    bool OnKeyDown(MNU_CElement* element, const MNU_SKeyEvent& event) override;
    bool OnKeyUp(MNU_CElement* element, const MNU_SKeyEvent& event) override;
    bool OnPointerDown(MNU_CElement* element, const MNU_SPointerEvent& event) override;
    bool OnPointerMove(MNU_CElement* element, const MNU_SPointerEvent& event) override;
    bool OnPointerUp(MNU_CElement* element, const MNU_SPointerEvent& event) override;
    bool OnPointerLeave(MNU_CElement* element) override;
    bool OnPointerEnter(MNU_CElement* element) override;

protected:
    bool IsList(const MNU_CElement* element) const { return PCMenuPages_Is(element, m_szList); }
    // The row under the pointer, else the current row; -1 without rows.
    static int32_t RowAt(MNU_CElement* list, const MNU_SPointerEvent& event);

    PCMenuListRepeat& m_Repeat;
    const char* m_szList;
};
