// What the front end's page handlers share: their kept states and the
// widget access on a given page (a handler's page need not be the top one
// yet while it is being shown).
#include "MNU_Area.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_List.h"
#include "MNU_MenuSystem.h"
#include "MNU_PageStack.h"
#include "MNU_Text.h"
#include "PCMenuPages.h"

// These helpers find widgets by name on a page passed in by the caller and change them only if the
// lookup succeeds. The lookups and setters all go through PCMenuPages_Find, so a null page or an
// unknown name ends in null or in no change. Where a cast to a widget class follows, the widget
// type is checked first. The states are one global object shared by the page handlers.
PCMenuPageStates PCMenu_gst_Pages;

MNU_CElement* PCMenuPages_Find(MNU_CPage* page, const char* name)
{
    return page ? MNU_CUtil::FindElement(page, name) : nullptr;
}

MNU_CFocusable* PCMenuPages_FindFocusable(MNU_CPage* page, const char* name)
{
    return MNU_CUtil::AsFocusable(PCMenuPages_Find(page, name));
}

MNU_CList* PCMenuPages_FindList(MNU_CPage* page, const char* name)
{
    MNU_CElement* element = PCMenuPages_Find(page, name);
    MNU_CWidget* widget = element ? element->GetWidget() : nullptr;
    // A widget that is not a list gives null, so callers need a single check.
    return widget && widget->GetType() == MNU_WT_LIST ? static_cast<MNU_CList*>(widget) : nullptr;
}

void PCMenuPages_SetEnabled(MNU_CPage* page, const char* name, bool on)
{
    if (MNU_CFocusable* focusable = PCMenuPages_FindFocusable(page, name))
        focusable->SetEnabled(on);
}

void PCMenuPages_SetVisible(MNU_CPage* page, const char* name, bool on)
{
    if (MNU_CElement* element = PCMenuPages_Find(page, name))
        element->m_bVisible = on;
}

void PCMenuPages_SetButtonText(MNU_CPage* page, const char* name, const char16_t* text)
{
    MNU_CElement* element = PCMenuPages_Find(page, name);
    MNU_CWidget* widget = element ? element->GetWidget() : nullptr;
    if (widget && widget->GetType() == MNU_WT_BUTTONINST)
        static_cast<MNU_CButtonInstance*>(widget)->m_Label = text;
}

void PCMenuPages_SetText(MNU_CPage* page, const char* name, const char16_t* text)
{
    MNU_CElement* element = PCMenuPages_Find(page, name);
    MNU_CWidget* widget = element ? element->GetWidget() : nullptr;
    if (widget && widget->GetType() == MNU_WT_TEXT)
        static_cast<MNU_CText*>(widget)->SetText(text);
}

bool PCMenuPages_Is(const MNU_CElement* element, const char* name)
{
    return element && MNU_CUtil::NamesEqualNoCase(element->GetName(), name);
}

void PCMenuPages_FocusDefault(MNU_CPage* page, bool movePointer)
{
    if (!page)
        return;
    MNU_CFocusable* earlier = page->GetFocused();
    // The earlier element's marks are cleared before InitFocus, because afterwards GetFocused may
    // already name another element.
    if (movePointer && earlier)
    {
        earlier->SetOver(false);
        earlier->SetSelected(false);
    }
    MNU_CFocusable* focused = MNU_CUtil::InitFocus(page);
    if (!movePointer || !focused)
        return;
    // The pointer is moved to the new element's hot spot and the element marked as under it, so
    // pointer and focus agree.
    int16_t x = 0, y = 0;
    focused->GetWidget()->GetHotSpot(x, y);
    if (MNU_CMenuSystem::m_pInstance)
        MNU_CMenuSystem::m_pInstance->GetPageStack()->RefreshPointer(x, y);
    focused->SetOver(true);
}

std::u16string PCMenuPages_Widen(const char* text)
{
    std::u16string wide;
    // Null text gives an empty string. The unsigned char step keeps bytes above 127 from turning
    // into 0xFFxx units.
    for (const char* p = text ? text : ""; *p; ++p)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return wide;
}
