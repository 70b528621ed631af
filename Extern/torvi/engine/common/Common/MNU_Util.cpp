/*
 * Converts tag names to enumerator values and back, classifies widget types, and finds packages,
 * pages, materials and elements by name. The tag functions index one table of name sets, so
 * enumerator values and array positions must agree. The focus functions build on the predicates:
 * AsFocusable filters a page's elements, InitFocus picks the one that starts with focus, and
 * SolveNeighbors turns stored neighbour names into element links.
 */
#include "MNU_Util.h"

#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_Element.h"
#include "MNU_Material.h"
#include "MNU_MenuSystem.h"
#include "MNU_Package.h"
#include "MNU_Widget.h"

#include <cctype>
#include <cstring>

namespace
{
// A name's position in its array is its enumerator's value, here and in the arrays below, so both
// must change together.
const char* const g_AreaClasses[] = {"PAGE", "AREA", "BUTTON", "CHECKBOX", "CURSOR"};
const char* const g_Interpolations[] = {"None", "Linear", "Square", "Root", "Sin", "Circle", "CircleDecel"};
// MOVIE holds slot 5 so that TEXT stays 6 and the later types keep their values, although
// CheckWidgetType refuses it.
const char* const g_WidgetTypes[] = {"AREAINST", "BUTTONINST", "CHECKBOXINST", "RADIOBUTTONINST",
                                     "IMAGE",    "MOVIE",      "TEXT",         "EDITBOX",
                                     "LIST",     "PLACEHOLDER", "SLIDER"};
const char* const g_Alignments[] = {"LEFT", "CENTER", "RIGHT"};
const char* const g_Directions[] = {"UP", "DOWN", "LEFT", "RIGHT"};
// Each CHK name stands five places after its plain form: OVER is 4, CHKOVER is 9.
const char* const g_CheckableStates[] = {"ENABLED",    "PRESSED",    "DISABLED",    "SELECTED",    "OVER",
                                         "CHKENABLED", "CHKPRESSED", "CHKDISABLED", "CHKSELECTED", "CHKOVER"};
const char* const g_Actions[] = {"GotoFrame", "Stop", "Continue"};
const char* const g_FontKinds[] = {"Pixmap", "Vector", "External"};
const char* const g_ListLayouts[] = {"Top and Bottom", "Left and Right"};
const char* const g_SliderOrientations[] = {"Horizontal", "Vertical"};

struct STagSet
{
    const char* const* m_ppNames;
    int m_nbTypes;
};

template <size_t N>
constexpr STagSet Set(const char* const (&names)[N], int count = N)
{
    return {names, count};
}

// The focusable states are the first five checkable states.
const STagSet m_nbTypes[NB_TAG_TYPES] = {
    Set(g_AreaClasses), Set(g_Interpolations),     Set(g_WidgetTypes), Set(g_Alignments),
    Set(g_Directions),  Set(g_CheckableStates, 5), Set(g_CheckableStates), Set(g_Actions),
    Set(g_FontKinds),   Set(g_ListLayouts),        Set(g_SliderOrientations)};

void CheckWidgetType(int eType)
{
    MNU_ASSERT(eType >= 0 && eType < m_nbTypes[MNU_TAG_WIDGET_TYPE].m_nbTypes && eType != MNU_WT_MOVIE);
}
} // namespace

bool MNU_CUtil::NamesEqualNoCase(const char* a, const char* b)
{
    // tolower needs a value in the unsigned char range (or EOF), hence the casts.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop stops at the end of the shorter name, so "Are" against "Area" compares the
    // terminator with 'a' and fails.
    return *a == *b;
}

bool MNU_CUtil::IsFocusable(int eType)
{
    CheckWidgetType(eType);
    // A type added to the enum counts as focusable until it is listed here.
    switch (eType)
    {
    case MNU_WT_AREAINST:
    case MNU_WT_IMAGE:
    case MNU_WT_TEXT:
    case MNU_WT_PLACEHOLDER:
        return false;
    default:
        return true;
    }
}

// MNU_CWidget::GetRect casts the state to MNU_CRectState on a true answer, so a type accepted here
// must carry such a state.
bool MNU_CUtil::IsRectState(int eType)
{
    CheckWidgetType(eType);
    return eType == MNU_WT_IMAGE || eType == MNU_WT_TEXT || eType == MNU_WT_PLACEHOLDER;
}

bool MNU_CUtil::IsRadioButton(int eType)
{
    CheckWidgetType(eType);
    return eType == MNU_WT_RADIOBUTTONINST;
}

int MNU_CUtil::GetTagCount(int eTagType)
{
    MNU_ASSERT(eTagType >= 0 && eTagType < NB_TAG_TYPES);
    return m_nbTypes[eTagType].m_nbTypes;
}

const char* MNU_CUtil::GetTagName(int eTagType, int eType)
{
    MNU_ASSERT(eTagType >= 0 && eTagType < NB_TAG_TYPES);
    MNU_ASSERT(eType >=0 && eType < m_nbTypes[eTagType].m_nbTypes);
    return m_nbTypes[eTagType].m_ppNames[eType];
}

// The tag type decides the value: "left" gives 0 for MNU_TAG_ALIGNMENT but 2 for
// MNU_TAG_DIRECTION. A null name skips the search and ends in the same failed check as an unknown
// one.
int MNU_CUtil::GetTagValue(int eTagType, const char* szName)
{
    MNU_ASSERT(eTagType >= 0 && eTagType < NB_TAG_TYPES);
    const STagSet& set = m_nbTypes[eTagType];
    for (int i = 0; szName && i < set.m_nbTypes; ++i)
        if (NamesEqualNoCase(set.m_ppNames[i], szName))
            return i;
    MNU_ASSERT(false);
    return -1;
}

// Compares with exact case, unlike the lookups below, and yields null while there is no menu
// system.
MNU_CPackage* MNU_CUtil::FindPackage(const char* szName)
{
    if (!MNU_CMenuSystem::m_pInstance || !szName)
        return nullptr;
    for (MNU_CPackage* pPackage : MNU_CMenuSystem::m_pInstance->GetPackages())
        if (std::strcmp(pPackage->GetName(), szName) == 0)
            return pPackage;
    return nullptr;
}

MNU_CArea* MNU_CUtil::FindPage(MNU_CPackage* pPackage, const char* szName)
{
    for (MNU_CArea* pArea : pPackage->GetAreas())
        if (NamesEqualNoCase(pArea->GetName(), szName))
            return pArea;
    return nullptr;
}

MNU_CMaterial* MNU_CUtil::FindMaterial(MNU_CPackage* pPackage, const char* szName)
{
    for (MNU_CMaterial* pMaterial : pPackage->GetMaterials())
        if (NamesEqualNoCase(pMaterial->GetName(), szName))
            return pMaterial;
    return nullptr;
}

MNU_CElement* MNU_CUtil::FindElement(MNU_CArea* pPage, const char* szName)
{
    for (MNU_CElement* pElement : pPage->GetElements())
        if (NamesEqualNoCase(pElement->GetName(), szName))
            return pElement;
    return nullptr;
}

MNU_CFocusable* MNU_CUtil::AsFocusable(MNU_CElement* pElement)
{
    if (!pElement || !IsFocusable(pElement->GetWidget()->GetType()))
        return nullptr;
    return dynamic_cast<MNU_CFocusable*>(pElement);
}

// Chooses the first enabled default element, else the first enabled one. With A enabled, B enabled
// and default, and C enabled and selected, C is unfocused before B gets the focus. Disabled
// elements are left as they are, and null is returned when nothing is enabled.
MNU_CFocusable* MNU_CUtil::InitFocus(MNU_CPage* pPage)
{
    pPage->SetFocused(nullptr);
    MNU_CFocusable* pDefault = nullptr;
    MNU_CFocusable* pFirstEnabled = nullptr;
    for (MNU_CElement* pElement : pPage->GetElements())
    {
        MNU_CFocusable* pFocusable = AsFocusable(pElement);
        if (!pFocusable || !pFocusable->IsEnabled())
            continue;
        if (!pFirstEnabled)
            pFirstEnabled = pFocusable;
        if (!pDefault && pFocusable->IsDefault())
            pDefault = pFocusable;
    }
    MNU_CFocusable* pChosen = pDefault ? pDefault : pFirstEnabled;
    for (MNU_CElement* pElement : pPage->GetElements())
    {
        MNU_CFocusable* pFocusable = AsFocusable(pElement);
        if (pFocusable && pFocusable != pChosen && pFocusable->IsSelected() && pFocusable->IsEnabled())
            pFocusable->Unfocus();
    }
    if (pChosen)
    {
        pChosen->Focus();
        pPage->SetFocused(pChosen);
    }
    return pChosen;
}

// Needs the page's elements in place, since a neighbour may come later in the list than the
// element naming it. An empty or unknown name gives a null neighbour.
void MNU_CUtil::SolveNeighbors(MNU_CArea* pPage)
{
    for (MNU_CElement* pAny : pPage->GetElements())
    {
        MNU_CFocusable* pElement = AsFocusable(pAny);
        if (!pElement)
            continue;
        MNU_ASSERT(pElement->m_NeighborTags);
        for (int eDirection = 0; eDirection < MNU_NB_DIRECTIONS; ++eDirection)
        {
            const std::string& name = (*pElement->m_NeighborTags)[eDirection];
            pElement->SetNeighbor(eDirection, name.empty() ? nullptr : FindElement(pPage, name.c_str()));
        }
        // The names are dropped once resolved, so a second run over the same page would fail the
        // check above.
        pElement->m_NeighborTags.reset();
    }
}
