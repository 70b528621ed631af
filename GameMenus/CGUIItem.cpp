// Items: their looks (focus and normal visual sets) and the transitions
// they start on the set they show as they are shown, hidden, covered,
// focused and enabled.
#include "CGUIItem.h"

#include "CGUIAction.h"
#include "CGUITransition.h"
#include "CGUIVisualSet.h"

#include <algorithm>

namespace
{
// The other list of a pair: shown/hidden, uncovered/covered, focus
// gained/lost, enabled/disabled look.
int32_t PairOf(int32_t list)
{
    // Indexed by the list constants and its own inverse: 0 pairs with 3, 1 with 2, 4 with 5, 6
    // with 7. A new list needs its partner entered both ways.
    static constexpr int32_t pairs[GUI_C_ItemListCount] = {3, 2, 1, 0, 5, 4, 7, 6};
    return pairs[list];
}

void SetVisible(CGUIVisualSet* set, int32_t visible)
{
    if (set)
        set->SetVisible(visible);
}
} // namespace

void CGUIItem::AddAction(CGUIAction* action)
{
    if (action)
        m_apo_Actions.push_back(action);
}

void CGUIItem::AddTransition(CGUITransition* transition, int32_t list)
{
    if (transition && list >= 0 && list < GUI_C_ItemListCount)
        m_aapo_Transitions[list].push_back(transition);
}

void CGUIItem::SetFocusColour(uint32_t colour)
{
    if (!m_po_Focus)
        return;
    for (int32_t j = 0; j < m_po_Focus->GetElementCount(); ++j)
        m_po_Focus->GetElement(j)->m_ul_ColourA = colour;
}

CGUIVisualSet* CGUIItem::GetVisualSet() const
{
    // Show makes the same choice for visibility, so the two must change together or transitions
    // would run on a set that is not visible.
    if (m_i_Enabled)
        return m_po_Focus;
    if (m_po_Normal)
        return m_po_Normal;
    return m_aapo_Transitions[GUI_C_ItemDisabledLook].empty() ? nullptr : m_po_Focus;
}

void CGUIItem::StartList(int32_t k)
{
    // The opposite list stops first, so that a fade out and a fade in do not both drive the same
    // set.
    GUI_StopAll(m_aapo_Transitions[PairOf(k)]);
    std::vector<CGUIVisualSet*> targets;
    // Without a current set the targets stay empty, yet the paired list has still been stopped.
    if (CGUIVisualSet* set = GetVisualSet())
        targets.push_back(set);
    GUI_StartAll(m_aapo_Transitions[k], targets);
}

void CGUIItem::ShowVisualSet(bool instant)
{
    // The lit state is checked first, so gaining focus twice does not light the set twice; the
    // transitions do start again.
    if (m_po_Focus && !m_po_Focus->IsLit())
        m_po_Focus->Light();
    if (!instant)
        StartList(GUI_C_ItemFocusGained);
}

void CGUIItem::HideVisualSet(bool instant)
{
    if (m_po_Focus && m_po_Focus->IsLit())
        m_po_Focus->Unlight();
    if (!instant)
        StartList(GUI_C_ItemFocusLost);
}

void CGUIItem::Show(bool instant)
{
    const bool focusLook = m_i_Enabled || (!m_po_Normal && !m_aapo_Transitions[GUI_C_ItemDisabledLook].empty());
    if (focusLook)
    {
        SetVisible(m_po_Normal, 0);
        SetVisible(m_po_Focus, 1);
    }
    else
    {
        SetVisible(m_po_Focus, 0);
        SetVisible(m_po_Normal, 1);
    }
    if (instant)
        return;
    // Noted here so that UpdateLook sees no change on the next frame and does not start the same
    // look list again.
    m_i_Look = m_i_Enabled ? 1 : 0;
    if (!m_i_NoOwnFocusTransition)
        StartList(m_i_Enabled ? GUI_C_ItemEnabledLook : GUI_C_ItemDisabledLook);
    StartList(GUI_C_ItemShown);
}

void CGUIItem::Hide(bool instant)
{
    if (!instant)
    {
        // The sets stay visible while the hidden list plays; it is IsHidden that switches them off
        // once the list has ended, so a caller has to poll it.
        StartList(GUI_C_ItemHidden);
        return;
    }
    SetVisible(m_po_Focus, 0);
    SetVisible(m_po_Normal, 0);
}

void CGUIItem::Cover(bool instant)
{
    if (!instant)
        StartList(GUI_C_ItemCovered);
}

void CGUIItem::Uncover(bool instant)
{
    if (!instant)
        StartList(GUI_C_ItemUncovered);
}

bool CGUIItem::IsHidden()
{
    if (GUI_IsRunning(m_aapo_Transitions[GUI_C_ItemHidden]))
        return false;
    // This query has a side effect: when no hidden transition runs, it hides both sets, even if
    // Hide was never called.
    SetVisible(m_po_Focus, 0);
    SetVisible(m_po_Normal, 0);
    return true;
}

bool CGUIItem::IsShown() const
{
    return !GUI_IsRunning(m_aapo_Transitions[GUI_C_ItemShown]);
}

void CGUIItem::UpdateLook()
{
    // Only a change of look starts its transitions: restarted every frame
    // they would replay from their first value for ever.
    const int32_t look = m_i_Enabled ? 1 : 0;
    // The look starts at -1, which matches neither state, so the first call on an item not yet
    // shown with transitions applies its look.
    if (look == m_i_Look)
        return;
    m_i_Look = look;
    if (m_i_Enabled)
    {
        SetVisible(m_po_Normal, 0);
        SetVisible(m_po_Focus, 1);
        StartList(GUI_C_ItemEnabledLook);
        return;
    }
    // A disabled item without a normal set keeps its focus set visible only if the disabled list
    // has transitions to play on it.
    if (m_po_Normal)
    {
        SetVisible(m_po_Focus, 0);
        SetVisible(m_po_Normal, 1);
    }
    else if (m_aapo_Transitions[GUI_C_ItemDisabledLook].empty())
        SetVisible(m_po_Focus, 0);
    StartList(GUI_C_ItemDisabledLook);
}

void CGUIItem::RunActions(CGUIPage* page)
{
    for (CGUIAction* action : m_apo_Actions)
        action->Run(page);
}

void CGUIItem::Forget(const CGUIObject* gone)
{
    // Pointers are compared by address only and every occurrence goes, as AddAction lets the same
    // action in twice.
    m_apo_Actions.erase(std::remove(m_apo_Actions.begin(), m_apo_Actions.end(), gone), m_apo_Actions.end());
    for (auto& list : m_aapo_Transitions)
        list.erase(std::remove(list.begin(), list.end(), gone), list.end());
    if (m_po_Focus == gone)
        m_po_Focus = nullptr;
    if (m_po_Normal == gone)
        m_po_Normal = nullptr;
}
