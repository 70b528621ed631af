/*
 * Draws, measures and drives areas that are shown through instance widgets, and keeps radio button
 * groups to one checked member. Input events reach a button instance, which changes the flags of
 * its element; OnStateChanged then moves the linked template to the matching pose and stores the
 * time of that pose. Draw and GetRect put the template back to the stored time first, because the
 * template is shared. Caption and material reach the template's children through global overrides
 * that are set around each child. Every push on the display stack is preceded by a CanNest check
 * and paired with a Drop.
 */
#include "MNU_Instance.h"

#include "MNU_Area.h"
#include "MNU_Button.h"
#include "MNU_DisplayStack.h"
#include "MNU_Element.h"
#include "MNU_Material.h"
#include "MNU_Text.h"

#include <algorithm>

void MNU_Compose::Widen(MNU_SRect& rect, const MNU_SRect& other)
{
    rect.m_wX0 = std::min(rect.m_wX0, other.m_wX0);
    rect.m_wY0 = std::min(rect.m_wY0, other.m_wY0);
    rect.m_wX1 = std::max(rect.m_wX1, other.m_wX1);
    rect.m_wY1 = std::max(rect.m_wY1, other.m_wY1);
}

// The sum is formed in 64 bits and then cut to 16, so an edge at 32767 moved by 1 becomes -32768.
MNU_SRect MNU_Compose::Moved(MNU_SRect rect, int64_t x, int64_t y)
{
    rect.m_wX0 = static_cast<int16_t>(rect.m_wX0 + x);
    rect.m_wX1 = static_cast<int16_t>(rect.m_wX1 + x);
    rect.m_wY0 = static_cast<int16_t>(rect.m_wY0 + y);
    rect.m_wY1 = static_cast<int16_t>(rect.m_wY1 + y);
    return rect;
}

// The cast is not checked at run time: the caller must pass an element that really derives from
// MNU_CFocusable, as MNU_CFactory::CreateElement arranges for focusable widget types.
MNU_CFocusable* MNU_Compose::Focusable(MNU_CElement* pElement)
{
    MNU_ASSERT(pElement);
    return static_cast<MNU_CFocusable*>(pElement);
}

bool MNU_Compose::Inside(const MNU_SRect& r, int16_t x, int16_t y)
{
    return r.m_wX0 <= x && x <= r.m_wX1 && r.m_wY0 <= y && y <= r.m_wY1;
}

bool MNU_Compose::ConfirmOrCancel(MNU_CFocusable* pFocusable, int iKey)
{
    if (iKey == 13 || iKey == 128)
        pFocusable->Activate();
    else if (iKey == 27 || iKey == 129 || iKey == 133)
        pFocusable->Cancel();
    else
        return false;
    return true;
}

bool MNU_Compose::TakesStates(const MNU_CArea* pArea)
{
    return pArea && (pArea->GetType() == MNU_AREA_BUTTON || pArea->GetType() == MNU_AREA_CHECKBOX);
}

void MNU_Compose::GoToState(MNU_CArea* pArea, int iState, bool bFireActions)
{
    // Must come before the cast below, which holds only for BUTTON and CHECKBOX areas; it also
    // turns away a null area.
    if (!TakesStates(pArea))
        return;
    MNU_CButton* pButton = static_cast<MNU_CButton*>(pArea);
    // With five timings the states 0 to 4 have a pose, and state 5 is reported and leaves the area
    // as it is.
    if (iState < 0 || iState >= static_cast<int>(pButton->m_Timings.size()))
    {
        // A checked state shown through a plain button template.
        MNU_ReportError("[Error] MNU_CButton::GoToState() - Area '%s' has no pose for state %d\n", pArea->GetName(),
                        iState);
        return;
    }
    pButton->GoToState(iState, bFireActions);
}

bool MNU_Compose::CanNest()
{
    if (MNU_CDisplayStack::GetCount() < MNU_CDisplayStack::MAX_STACK)
        return true;
    MNU_ReportError("[Error] MNU_CDisplayStack - Areas nested too deep; not drawn\n");
    return false;
}

void MNU_Compose::DrawAt(MNU_CArea* pArea, int16_t x, int16_t y)
{
    if (!CanNest())
        return;
    MNU_CDisplayStack::PushNested(x, y);
    pArea->Draw();
    MNU_CDisplayStack::Drop();
}

MNU_COverrides::MNU_COverrides(const std::u16string* pLabel, MNU_CMaterial* pMaterial)
{
    // A null or empty caption clears the override instead of setting an empty one.
    MNU_CText::SetLabelOverride(pLabel && !pLabel->empty() ? pLabel : nullptr);
    MNU_CMaterial::MaterialOverride = pMaterial;
}

// Clears both overrides and does not bring back earlier values, so an inner MNU_COverrides also
// ends the effect of an outer one.
MNU_COverrides::~MNU_COverrides()
{
    MNU_CText::SetLabelOverride(nullptr);
    MNU_CMaterial::MaterialOverride = nullptr;
}

void MNU_CAreaInstance::Draw()
{
    CBusy busy(this, BUSY_DRAWING);
    MNU_CArea* pArea = GetLinkedArea();
    // CanNest is tested last because it reports an error, which a missing link or a refused guard
    // should not cause.
    if (!pArea || !busy || !MNU_Compose::CanNest())
        return;
    MNU_CDisplayStack::PushNested(*m_pState);
    pArea->Draw();
    MNU_CDisplayStack::Drop();
}

void MNU_CAreaInstance::GetRect(MNU_SRect& rect) const
{
    rect = MNU_SRect{};
    CBusy busy(this, BUSY_MEASURING);
    MNU_CArea* pArea = GetLinkedArea();
    if (!pArea || !busy)
        return;
    pArea->GetBounds(rect);
    // The bounds are in the area's own coordinates: 0..100 across, shown at x = 50, becomes
    // 50..150.
    rect = MNU_Compose::Moved(rect, GetPositionState()->m_wX, GetPositionState()->m_wY);
}

// Only a synchronized instance passes its time on to the area, and it lets the keyframe actions
// fire; otherwise the area's time is left alone.
void MNU_CAreaInstance::Update(float fTime)
{
    CBusy busy(this, BUSY_UPDATING);
    if (m_bSynchronized && GetLinkedArea() && busy)
        GetLinkedArea()->SetTime(fTime, true);
}

// Restores this instance's pose without firing actions, so that drawing has no effect beyond the
// template's time, then draws the children one by one instead of calling the area's Draw.
void MNU_CButtonInstance::Draw()
{
    CBusy busy(this, BUSY_DRAWING);
    MNU_CArea* pArea = GetLinkedArea();
    if (!pArea || !busy || !MNU_Compose::CanNest())
        return;
    // Several instances may share one template, each showing its own pose.
    pArea->SetTime(m_fAreaTime, false);
    MNU_CDisplayStack::PushNested(*m_pState);
    for (MNU_CElement* pChild : pArea->GetElements())
    {
        // Set anew for each child: a child that is itself a button instance clears both overrides
        // when its own drawing ends, and the next child would lose them.
        MNU_COverrides overrides(&m_Label, m_pMaterial);
        pChild->Draw();
    }
    MNU_CDisplayStack::Drop();
}

void MNU_CButtonInstance::GetRect(MNU_SRect& rect) const
{
    rect = MNU_SRect{};
    CBusy busy(this, BUSY_MEASURING);
    MNU_CArea* pArea = GetLinkedArea();
    if (!pArea || !busy)
        return;
    // Another instance may have left the shared template in a different pose, so the time is set
    // before measuring; false keeps the actions from running.
    pArea->SetTime(m_fAreaTime, false);
    for (MNU_CElement* pChild : pArea->GetElements())
    {
        MNU_COverrides overrides(&m_Label, m_pMaterial);
        MNU_SRect child;
        pChild->GetWidget()->GetRect(child);
        MNU_Compose::Widen(rect, child);
    }
    rect = MNU_Compose::Moved(rect, GetPositionState()->m_wX, GetPositionState()->m_wY);
}

using MNU_Compose::Focusable;

// Arrow keys act on the press, while confirm and cancel wait for the release in OnKeyUp. The
// result is false even when the focus has moved.
bool MNU_CButtonInstance::OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyDown(pElement, event);
    switch (event.m_iKey)
    {
    case 37:
        pFocusable->MoveFocus(MNU_DIR_LEFT);
        break;
    case 38:
        pFocusable->MoveFocus(MNU_DIR_UP);
        break;
    case 39:
        pFocusable->MoveFocus(MNU_DIR_RIGHT);
        break;
    case 40:
        pFocusable->MoveFocus(MNU_DIR_DOWN);
        break;
    default:
        break;
    }
    return false;
}

bool MNU_CButtonInstance::OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnKeyUp(pElement, event);
    MNU_Compose::ConfirmOrCancel(pFocusable, event.m_iKey);
    return false;
}

bool MNU_CButtonInstance::OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerDown(pElement, event);
    pFocusable->SetPressed(true);
    return false;
}

bool MNU_CButtonInstance::OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerUp(pElement, event);
    // The press is cleared before Activate, so whatever the activation sets off comes after the
    // button's release.
    pFocusable->SetPressed(false);
    pFocusable->Activate();
    return false;
}

bool MNU_CButtonInstance::OnPointerEnter(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerEnter(pElement);
    pFocusable->SetOver(true);
    return false;
}

bool MNU_CButtonInstance::OnPointerLeave(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = Focusable(pElement);
    MNU_CWidget::OnPointerLeave(pElement);
    pFocusable->SetOver(false);
    // A pointer that leaves while held down also ends the press, since the release may then happen
    // over another element.
    pFocusable->SetPressed(false);
    return false;
}

void MNU_CButtonInstance::OnStateChanged(MNU_CElement* pElement)
{
    MNU_CFocusable* pFocusable = dynamic_cast<MNU_CFocusable*>(pElement);
    MNU_ASSERT(pFocusable);
    MNU_CArea* pArea = GetLinkedArea();
    if (!MNU_Compose::TakesStates(pArea))
        return;
    MNU_Compose::GoToState(pArea, pFocusable->GetState(), true);
    // Draw and GetRect return to this time later, after other instances have moved the same
    // template.
    m_fAreaTime = pArea->GetTime();
}

void MNU_CRadioButton::Activate()
{
    // Activating a checked radio button does nothing and tells no handler; it is unchecked by
    // checking another member of its group.
    if (!IsEnabled() || m_bChecked)
        return;
    SetChecked(true);
    NotifyHandlers([this](MNU_CHandler* h) { return h->OnActivate(this); });
}

void MNU_CRadioButton::SetChecked(bool bChecked)
{
    if (bChecked)
    {
        // The group: every radio button reachable through radio buttons.
        std::vector<MNU_CElement*> seen{this};
        // Still to be expanded, while seen collects the whole group. With A, B and C linked in a
        // row, checking B finds A and C from B's links, and expanding those adds nothing new.
        std::vector<MNU_CElement*> pending{this};
        while (!pending.empty())
        {
            MNU_CElement* pAt = pending.back();
            pending.pop_back();
            // The cast relies on pending holding only this button and elements whose widget is a
            // radio button.
            MNU_CFocusable* pFocusable = static_cast<MNU_CFocusable*>(pAt);
            for (int eDirection = MNU_NB_DIRECTIONS - 1; eDirection >= 0; --eDirection)
            {
                MNU_CElement* pNext = pFocusable->GetNeighbor(eDirection);
                // The search in seen ends the walk when links form a ring or point back; without
                // it two linked neighbours would be added forever.
                if (!pNext || !MNU_CUtil::IsRadioButton(pNext->GetWidget()->GetType()) ||
                    std::find(seen.begin(), seen.end(), pNext) != seen.end())
                    continue;
                seen.push_back(pNext);
                pending.push_back(pNext);
            }
        }
        for (MNU_CElement* pMember : seen)
            if (auto* pRadio = dynamic_cast<MNU_CRadioButton*>(pMember))
                pRadio->MNU_CCheckable::SetChecked(false);
    }
    // Has to come last, because the group includes this button and the loop above has just
    // unchecked it.
    MNU_CCheckable::SetChecked(bChecked);
}
