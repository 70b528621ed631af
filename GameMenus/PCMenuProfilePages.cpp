// The profile list and profile creation pages: the player picks, makes or
// deletes the profile whose settings and saves the game uses.
#include "ENGloop.h"
#include "MNU_Area.h"
#include "MNU_EditBox.h"
#include "MNU_Element.h"
#include "MNU_List.h"
#include "PCApp.h"
#include "PCHD.h"
#include "PCInputManager.h"
#include "PCLocalSettings.h"
#include "PCLog.h"
#include "PCMenuGlue.h"
#include "PCMenuPages.h"

#include <cstring>

namespace
{
// Runs two front-end pages: one lists the profiles to pick or delete, the other makes a new one.
// Each page pairs an element handler, which reacts to buttons, rows and keys, with a page handler,
// which runs when the page is shown or hidden. To ask a question, a handler stores a state in the
// shared page states and opens a message box; when the page is shown again, OnShow reads that
// state and acts on the answer. The selected name lives in the same shared states, so it outlasts
// a page change.
constexpr const char* c_ProfileList = "ProfileList";
constexpr const char* c_ProfileName = "ProfileName";

// Remembers why a box was opened; 0 means that none was. The List and Create values may overlap
// because each page has its own state field.
enum : int32_t
{
    ListDeleteAsked = 1,
    ListQuitAsked = 2,
    ListLoadError = 3,

    CreateQuitAsked = 1,
    CreateExists = 2,
    CreateBadName = 3,
    CreateFailed = 4,
    CreateEmpty = 5,
};

PCMenuPageStates& States()
{
    return PCMenu_gst_Pages;
}

PCMenuManager& Manager()
{
    return *PCMenuManager::m_pInstance;
}

// Only raises a flag after closing the pages, so control comes back here and both callers return
// at once without filling their page.
void QuitProgram()
{
    Manager().CloseAll();
    ENG_gi_QuitRequest = 1;
}

// Profile names are one byte a character: the row's wide name is cut down.
void SetSelectedName(const std::u16string& name)
{
    char* out = States().m_szSelectedProfile;
    size_t n = 0;
    for (; n < name.size() && n < PCHD_C_MaxNameLength; ++n)
        out[n] = static_cast<char>(name[n]);
    // At this point n is at most PCHD_C_MaxNameLength, so the buffer needs one byte more than that
    // for the end mark. An empty name leaves an empty string, which the rest of the code takes as
    // no selection.
    out[n] = 0;
}

// Widens the stored bytes again, since the profile calls take wide names.
std::u16string SelectedName()
{
    return PCMenuPages_Widen(States().m_szSelectedProfile);
}

// Gives null without a list or for a row outside it. The pointer leads into the list's own item,
// so it must not be kept across a Clear or a refill.
const std::u16string* RowName(MNU_CList* list, int32_t row)
{
    if (!list || row < 0 || row >= static_cast<int32_t>(list->m_Items.size()))
        return nullptr;
    return &list->m_Items[static_cast<size_t>(row)].m_Label;
}

// Takes the name from the highlighted row; without such a row the name chosen earlier stands. An
// empty name ends the call after the sound.
void SelectProfile(MNU_CPage* page)
{
    PCMenuGlue_PlayMenuSound(1);
    MNU_CList* list = PCMenuPages_FindList(page, c_ProfileList);
    if (const std::u16string* name = RowName(list, list ? list->m_iCurrentItem : -1))
        SetSelectedName(*name);
    const std::u16string name = SelectedName();
    if (name.empty())
        return;
    // The profile becomes the current one only after its load has succeeded, and only then does
    // the main menu open.
    if (PCHD_LoadProfile(name.c_str()))
    {
        PCApp_ClearSafeMode();
        PCHD_SetCurrentProfile(name.c_str());
        Manager().SetProfileSelected(true);
        Manager().ShowPage(PCMenu_C_MainMenu, true);
        return;
    }
    PCLog_Printf("[Error] Profile load failed -> using default options\n");
    PCHD_UpdateProfile(name.c_str());
    // After a failed load the player stays on the list with no current profile. The state is
    // stored before the box opens, so that the next OnShow knows to take the box's answer.
    States().m_iProfileListState = ListLoadError;
    Manager().ShowMessageBox(PCMenu_C_BoxOK, "ProfileLoadError", PCMenu_C_DefaultOK);
}

// Shares its key repeat state with the page handler below, which ends the repeat on showing and
// advances it on each update.
class ProfileListElementHandler : public PCMenuListPageHandler
{
public:
    ProfileListElementHandler() : PCMenuListPageHandler(PCMenu_gst_Pages.m_ProfileRepeat, c_ProfileList) {}

    bool OnActivate(MNU_CElement* element) override
    {
        MNU_CPage* page = Manager().GetTopPage();
        // A plain activation of the list only picks the name; loading takes the Select button or a
        // double click.
        if (IsList(element))
        {
            MNU_CList* list = PCMenuPages_FindList(page, c_ProfileList);
            if (const std::u16string* name = RowName(list, list ? list->m_iCurrentItem : -1))
                SetSelectedName(*name);
            return true;
        }
        if (PCMenuPages_Is(element, "Select"))
        {
            SelectProfile(page);
            return true;
        }
        PCMenuGlue_PlayMenuSound(1);
        if (PCMenuPages_Is(element, "CreateNew"))
            Manager().ShowPage(PCMenu_C_CreateProfile, true);
        else if (PCMenuPages_Is(element, "Delete"))
        {
            // Nothing is removed yet: OnShow does that once the answer is Yes. The name goes in as
            // insert 0 of the box's text.
            States().m_iProfileListState = ListDeleteAsked;
            Manager().SetInsertString(0, States().m_szSelectedProfile);
            Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmProfileDelete", PCMenu_C_DefaultNo);
        }
        else if (PCMenuPages_Is(element, "Quit"))
        {
            States().m_iProfileListState = ListQuitAsked;
            Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmQuit", PCMenu_C_DefaultNo);
        }
        else
            return false;
        return true;
    }

    // Loads the profile under the pointer. A double click outside the rows returns false and
    // changes nothing.
    bool OnDoubleClick(MNU_CElement* element, const MNU_SPointerEvent& event) override
    {
        if (!IsList(element))
            return false;
        MNU_CList* list = static_cast<MNU_CList*>(element->GetWidget());
        const int32_t row = RowAt(element, event);
        if (!RowName(list, row))
            return false;
        // SelectProfile reads the current row from the list, so the clicked row must be made
        // current first.
        list->m_iCurrentItem = row;
        SelectProfile(Manager().GetTopPage());
        return true;
    }
};

// OnShow serves both a fresh opening and the return from a message box; the stored state tells
// them apart.
class ProfileListPageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuPageStates& s = States();
        PCMenuListRepeat_End(s.m_ProfileRepeat);
        PCHD_SetCurrentProfile(nullptr);
        Manager().SetProfileSelected(false);
        const int32_t state = s.m_iProfileListState;
        // Cleared before any branch, so that an answer is acted on once and a later plain opening
        // is not taken for a return from a box.
        s.m_iProfileListState = 0;
        // The answer is taken only if this page had opened a box itself.
        const int32_t answer = state ? Manager().TakeAnswer() : PCMenu_C_AnswerNone;
        if (state == ListQuitAsked && answer == PCMenu_C_AnswerYes)
        {
            QuitProgram();
            return true;
        }
        if (state == ListDeleteAsked && answer == PCMenu_C_AnswerYes)
        {
            // This is a copy of the name, which stays valid when the selection is emptied below.
            // With the selection empty, Fill falls back to the first row. If no profile is left,
            // the creation page opens instead.
            const std::u16string name = SelectedName();
            PCHD_RemoveProfile(name.c_str());
            s.m_szSelectedProfile[0] = 0;
            if (PCHD_GetProfileCount() == 0)
            {
                Manager().ShowPage(PCMenu_C_CreateProfile, true);
                return true;
            }
        }
        s.m_iProfileLastRow = 0;
        Fill(page);
        PCMenuPages_FocusDefault(page, false);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        // The repeat must not go on holding the list of a hidden page.
        States().m_ProfileRepeat.m_pList = nullptr;
        return true;
    }

    bool OnUpdate(MNU_CPage* page, float dt) override
    {
        PCMenuPageStates& s = States();
        PCMenuListRepeat_Update(s.m_ProfileRepeat, dt);
        MNU_CList* list = PCMenuPages_FindList(page, c_ProfileList);
        // Comparing with the last row catches a change however it came about, by key repeat or by
        // pointer.
        if (list && list->m_iCurrentItem != s.m_iProfileLastRow)
        {
            s.m_iProfileLastRow = list->m_iCurrentItem;
            // The highlighted row is the one Delete names and removes.
            if (const std::u16string* name = RowName(list, list->m_iCurrentItem))
                SetSelectedName(*name);
            PCMenuGlue_PlayMenuSound(0);
        }
        return false;
    }

private:
    // Rebuilds the rows and puts the highlight back on the selected name. With profiles A, B and C
    // and B selected, row 1 is highlighted; after B is deleted the selection is empty, so row 0 is
    // taken and A becomes the selected name.
    static void Fill(MNU_CPage* page)
    {
        MNU_CList* list = PCMenuPages_FindList(page, c_ProfileList);
        if (!list)
            return;
        list->Clear();
        const std::u16string selected = SelectedName();
        int32_t row = -1;
        for (int32_t i = 0; i < PCHD_GetProfileCount(); ++i)
        {
            const PCHD_ProfileEntry* entry = PCHD_GetProfileEntry(i);
            if (!entry)
                continue;
            // The item's value is the profile index, but the row comes from AddItem: skipped
            // entries can make the two differ.
            const int added = list->AddItem(entry->awc_Name, i);
            if (row < 0 && !selected.empty() && selected == entry->awc_Name)
                row = added;
        }
        if (list->m_Items.empty())
            return;
        if (row < 0)
        {
            row = 0;
            SetSelectedName(list->m_Items[0].m_Label);
        }
        list->m_iCurrentItem = row;
        // Recorded here so that OnUpdate does not take the fresh highlight for a move and play the
        // sound.
        States().m_iProfileLastRow = row;
    }
};

// Accepts ASCII letters and digits only, so each character fits the single byte that
// SetSelectedName keeps. An empty name passes too, which is why CreateProfile tests for that
// first.
bool IsPlainName(const std::u16string& name)
{
    for (char16_t c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// The nonzero state also tells OnShow to leave the typed name in place.
void ShowCreateError(int32_t state, const char* message)
{
    States().m_iProfileCreateState = state;
    Manager().ShowMessageBox(PCMenu_C_BoxOK, message, PCMenu_C_DefaultOK);
}

// Tests the typed name for being empty, then for its characters and length, then for an existing
// profile; the first failure opens its box and ends the call. A missing edit box counts as an
// empty name.
void CreateProfile(MNU_CPage* page)
{
    MNU_CElement* edit = PCMenuPages_Find(page, c_ProfileName);
    MNU_CWidget* widget = edit ? edit->GetWidget() : nullptr;
    const std::u16string name =
        widget && widget->GetType() == MNU_WT_EDITBOX ? static_cast<MNU_CEditBox*>(widget)->GetText() : u"";
    if (name.empty())
        return ShowCreateError(CreateEmpty, "ProfileEmptyName");
    // Longer names would be cut short by the profile list.
    if (!IsPlainName(name) || name.size() > PCHD_C_MaxNameLength)
        return ShowCreateError(CreateBadName, "ProfileInvalidName");
    if (PCHD_FindProfile(name.c_str()))
        return ShowCreateError(CreateExists, "ProfileAlreadyExists");
    // Result 0 means success and 4 has its own message for reserved names; any other value gets
    // the general failure message.
    const int32_t result = PCHD_CreateProfile(name.c_str());
    if (result == 0)
    {
        PCHD_SetCurrentProfile(name.c_str());
        // Keeps the new name as the selection, so that the profile list highlights it when it is
        // next opened.
        SetSelectedName(name);
        Manager().SetProfileSelected(true);
        Manager().ShowPage(PCMenu_C_MainMenu, true);
    }
    else if (result == 4)
        ShowCreateError(CreateBadName, "ProfileReservedName");
    else
        ShowCreateError(CreateFailed, "ProfileCreationFailed");
}

// The Create button and the key in OnKeyUp both end in the same CreateProfile call, so the name
// checks cannot differ between them.
class CreateProfileElementHandler : public MNU_CHandler
{
public:
    bool OnActivate(MNU_CElement* element) override
    {
        if (PCMenuPages_Is(element, "Create"))
        {
            PCMenuGlue_PlayMenuSound(1);
            CreateProfile(Manager().GetTopPage());
            return true;
        }
        if (!PCMenuPages_Is(element, "Back"))
            return false;
        PCMenuGlue_PlayMenuSound(1);
        // With no profiles there is no list to return to, so the same button asks to quit. OnShow
        // uses the same test to label it.
        if (PCHD_GetProfileCount() > 0)
            Manager().ShowPage(PCMenu_C_ProfileMenu, true);
        else
        {
            States().m_iProfileCreateState = CreateQuitAsked;
            Manager().ShowMessageBox(PCMenu_C_BoxYesNo, "ConfirmQuit", PCMenu_C_DefaultNo);
        }
        return true;
    }

    // Reacts when key 13 is released in the name box; other keys and elements are left to others
    // by returning false.
    bool OnKeyUp(MNU_CElement* element, const MNU_SKeyEvent& event) override
    {
        if (event.m_iKey != 13 || !PCMenuPages_Is(element, c_ProfileName))
            return false;
        PCMenuGlue_PlayMenuSound(1);
        CreateProfile(Manager().GetTopPage());
        return true;
    }

    // The name box stays silent; for other elements the sound plays, and the event is passed on in
    // either case.
    bool OnPointerEnter(MNU_CElement* element) override
    {
        if (!PCMenuPages_Is(element, c_ProfileName))
            PCMenuGlue_PlayMenuSound(0);
        return false;
    }
};

class CreateProfilePageHandler : public MNU_CPageHandler
{
public:
    bool OnShow(MNU_CPage* page) override
    {
        PCMenuPageStates& s = States();
        // Unlike on the list page, the state stays set for a while, because it decides below
        // whether the name box is emptied. The quit branch returns early and so clears it itself.
        const int32_t state = s.m_iProfileCreateState;
        const int32_t answer = state ? Manager().TakeAnswer() : PCMenu_C_AnswerNone;
        if (state == CreateQuitAsked && answer == PCMenu_C_AnswerYes)
        {
            s.m_iProfileCreateState = 0;
            QuitProgram();
            return true;
        }
        PCHD_SetCurrentProfile(nullptr);
        Manager().SetProfileSelected(false);
        // Text mode lasts only while this page is shown: OnHide switches it off again.
        InputManagerPC::Get().SetTextMode(true);
        const bool any = PCHD_GetProfileCount() > 0;
        PCMenuPages_SetButtonText(page, "Back",
                                  PCLocalSettings::Get().GetWideText("P_CreateProfile", any ? "Back" : "Quit"));
        // Only a fresh opening empties the box. After an error message or a refused quit the typed
        // name stays, so that the player can correct it.
        if (state == 0)
            if (MNU_CElement* edit = PCMenuPages_Find(page, c_ProfileName))
                if (edit->GetWidget()->GetType() == MNU_WT_EDITBOX)
                    static_cast<MNU_CEditBox*>(edit->GetWidget())->SetText(u"");
        s.m_iProfileCreateState = 0;
        PCMenuPages_FocusDefault(page, false);
        return true;
    }

    bool OnHide(MNU_CPage*) override
    {
        InputManagerPC::Get().SetTextMode(false);
        return true;
    }
};
} // namespace

// Gives each page its element handler and its page handler. What must survive between them is kept
// in PCMenu_gst_Pages, not in the handlers.
void PCMenuProfilePages_Register(PCMenuManager& manager)
{
    manager.Register<ProfileListElementHandler>(PCMenu_C_ProfileMenu);
    manager.Register<ProfileListPageHandler>(PCMenu_C_ProfileMenu);
    manager.Register<CreateProfileElementHandler>(PCMenu_C_CreateProfile);
    manager.Register<CreateProfilePageHandler>(PCMenu_C_CreateProfile);
}
