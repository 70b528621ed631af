// Reading and writing the widgets of the top page by element name; a name
// the page does not have changes nothing.
#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_Element.h"
#include "MNU_Instance.h"
#include "MNU_Slider.h"
#include "MNU_Text.h"
#include "MNU_Util.h"
#include "PCMenuGlue.h"
#include "PCMenuManager.h"
#include "PCMenuPrivate.h"

namespace
{
// Looks the name up on the top page at each call, so no widget pointer is kept when pages change.
// Gives null without a manager, an open page or a name, and the functions below then do nothing.
MNU_CElement* Find(const char* name)
{
    MNU_CPage* top = PCMenuManager::m_pInstance ? PCMenuManager::m_pInstance->GetTopPage() : nullptr;
    return top && name ? MNU_CUtil::FindElement(top, name) : nullptr;
}

MNU_CSlider* FindSlider(const char* name)
{
    MNU_CElement* e = Find(name);
    // The type test has to come first, because static_cast does not check what the widget really
    // is.
    return e && e->GetWidget()->GetType() == MNU_WT_SLIDER ? static_cast<MNU_CSlider*>(e->GetWidget()) : nullptr;
}
} // namespace

void PCMenu_SetChecked(const char* name, bool on)
{
    // dynamic_cast gives null both for a missing element and for one that cannot be checked.
    if (auto* check = dynamic_cast<MNU_CCheckable*>(Find(name)))
        check->SetChecked(on);
}

void PCMenu_SetEnabled(const char* name, bool on)
{
    if (MNU_CFocusable* f = MNU_CUtil::AsFocusable(Find(name)))
        f->SetEnabled(on);
}

void PCMenu_SetVisible(const char* name, bool on)
{
    if (MNU_CElement* e = Find(name))
        e->m_bVisible = on;
}

int32_t PCMenu_GetSliderValue(const char* name)
{
    const MNU_CSlider* slider = FindSlider(name);
    // A missing slider reads as 0, which callers cannot tell from a real position of 0.
    return slider ? slider->GetReading() : 0;
}

void PCMenu_SetSliderValue(const char* name, int32_t value)
{
    MNU_CSlider* slider = FindSlider(name);
    // A slider that already reads this value keeps its exact m_fValue.
    if (slider && slider->GetReading() != value)
        slider->m_fValue = static_cast<float>(value);
}

void PCMenu_SetText(const char* name, const char16_t* text)
{
    MNU_CElement* e = Find(name);
    if (e && e->GetWidget()->GetType() == MNU_WT_TEXT)
        PCMenu_SetElementText(e, text ? text : u"");
}

void PCMenu_SetButtonText(const char* name, const char16_t* text)
{
    MNU_CElement* e = Find(name);
    // Text widgets are left to PCMenu_SetText; any other type is accepted here.
    if (e && e->GetWidget()->GetType() != MNU_WT_TEXT)
        PCMenu_SetElementText(e, text ? text : u"");
}
