/*
 * Drives a list of owned elements as one unit: an area's clock, drawing and visibility are passed
 * down to its elements. A page adds a stack of cursors, handlers that hear of its updates and its
 * coming and going, and the routing of pointer events. That routing rests on four pointers for the
 * focused, hovered, pressed and captured element. While an element holds the capture it gets the
 * pointer events wherever the pointer is; otherwise the topmost hit element does. After a press,
 * release or double click reaches a widget, the focus and the capture are read back from the
 * elements, because the widget may have changed them.
 */
#include "MNU_Area.h"

#include "MNU_Check.h"
#include "MNU_DisplayStack.h"
#include "MNU_Element.h"

#include <algorithm>
#include <cstring>

MNU_CArea::~MNU_CArea()
{
    // Deleting an element also deletes its widget and keyframes.
    for (MNU_CElement* pElement : m_Elements)
        delete pElement;
}

void MNU_CArea::SetName(const char* szName)
{
    // A null name is stored as an empty one. strncpy writes no terminator when the source fills
    // the count, so the last byte is set by hand and names are cut at 31 characters.
    std::strncpy(m_szName, szName ? szName : "", MAX_NAME - 1);
    m_szName[MAX_NAME - 1] = '\0';
}

void MNU_CArea::AddElement(MNU_CElement* pElement)
{
    MNU_ASSERT(pElement);
    m_Elements.push_back(pElement);
}

void MNU_CArea::RemoveElement(MNU_CElement* pElement)
{
    auto it = std::find(m_Elements.begin(), m_Elements.end(), pElement);
    // The element must belong to this area; an unknown pointer stops the program instead of being
    // deleted.
    MNU_ASSERT(it != m_Elements.end());
    m_Elements.erase(it);
    delete pElement;
}

void MNU_CArea::SetTime(float fTime, bool bFireActions)
{
    // The time is absolute, so an area can jump in either direction; each element looks up its own
    // keyframe from it.
    m_fTime = fTime;
    for (MNU_CElement* pElement : m_Elements)
        pElement->SetTime(fTime, m_iFrameDuration, bFireActions);
}

void MNU_CArea::Update(float fDt)
{
    // A stopped area does not refresh its elements at all; they keep the state of the last
    // SetTime.
    if (m_bPlaying)
        SetTime(m_fTime + fDt, true);
}

void MNU_CArea::Draw()
{
    if (!m_bVisible)
        return;
    // List order is drawing order: later elements lie over earlier ones, which ElementAt relies
    // on.
    for (MNU_CElement* pElement : m_Elements)
        pElement->Draw();
}

void MNU_CArea::SetVisible(bool bVisible, bool bRecursive)
{
    m_bVisible = bVisible;
    // Without bRecursive the elements keep their own flags and are hidden only because Draw stops
    // at the area.
    if (bRecursive)
        for (MNU_CElement* pElement : m_Elements)
            pElement->m_bVisible = bVisible;
}

void MNU_CArea::GetBounds(MNU_SRect& bounds) const
{
    // The union grows from a default rectangle, which is also the result for an area without
    // elements. Hidden elements count too.
    bounds = MNU_SRect{};
    for (const MNU_CElement* pElement : m_Elements)
    {
        MNU_SRect rect;
        pElement->GetWidget()->GetRect(rect);
        bounds.m_wX0 = std::min(bounds.m_wX0, rect.m_wX0);
        bounds.m_wY0 = std::min(bounds.m_wY0, rect.m_wY0);
        bounds.m_wX1 = std::max(bounds.m_wX1, rect.m_wX1);
        bounds.m_wY1 = std::max(bounds.m_wY1, rect.m_wY1);
    }
}

namespace
{
// Draws with a position pushed on the display stack, offset by the enclosing one.
template <class TDraw>
void DrawOffset(int16_t x, int16_t y, TDraw draw)
{
    // Push and drop must stay paired, or later drawing would inherit this offset.
    MNU_CDisplayStack::PushNested(x, y);
    draw();
    MNU_CDisplayStack::Drop();
}
} // namespace

void MNU_CCursor::Draw()
{
    // The hot spot is added to the pointer position pushed by DrawCursor: pointer (100, 50) with
    // hot spot (-4, -2) draws at (96, 48). The qualified call avoids recursing into this override.
    DrawOffset(m_wHotSpotX, m_wHotSpotY, [this] { MNU_CArea::Draw(); });
}

void MNU_CPage::Update(float fDt)
{
    MNU_CArea::Update(fDt);
    // Only the cursor on top advances; those beneath it stand still until it is removed.
    if (!m_Cursors.empty())
        m_Cursors.back()->Update(fDt);
    MNU_Notify(m_Handlers, [&](MNU_CPageHandler* h) { return h->OnUpdate(this, fDt); });
}

void MNU_CPage::DrawCursor(int16_t x, int16_t y)
{
    if (m_Cursors.empty())
        return;
    DrawOffset(x, y, [this] { m_Cursors.back()->Draw(); });
}

void MNU_CPage::PushCursor(MNU_CCursor* pCursor, bool bPlaying)
{
    MNU_ASSERT(pCursor);
    // The cursor starts from time zero even when it is not going to play, so that its elements
    // have a current frame to draw.
    pCursor->SetTime(0.0f, true);
    pCursor->m_bPlaying = bPlaying;
    m_Cursors.push_back(pCursor);
}

MNU_CCursor* MNU_CPage::RemoveCursor()
{
    if (m_Cursors.empty())
        return nullptr;
    // The cursor is handed back, not deleted, and the one beneath it becomes current.
    MNU_CCursor* pCursor = m_Cursors.back();
    m_Cursors.pop_back();
    return pCursor;
}

void MNU_CPage::AddHandler(MNU_CPageHandler* pHandler)
{
    MNU_ASSERT(pHandler);
    m_Handlers.push_back(pHandler);
}

void MNU_CPage::AddElementHandler(MNU_CHandler* pHandler)
{
    // Reaches only the elements present now; those added later do not get the handler.
    for (MNU_CElement* pElement : m_Elements)
        if (MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(pElement))
            pFocusable->AddHandler(pHandler);
}

void MNU_CPage::AddDrawHandler(MNU_CDrawHandler* pHandler)
{
    for (MNU_CElement* pElement : m_Elements)
        pElement->AddDrawHandler(pHandler);
}

void MNU_CPage::NotifyShow()
{
    MNU_Notify(m_Handlers, [this](MNU_CPageHandler* h) { return h->OnShow(this); });
}

void MNU_CPage::NotifyHide()
{
    // No further move will reach a hidden page, so the leave is sent here to let the widget drop
    // its hover state. The capture is released without telling the widget.
    if (m_pHovered)
    {
        m_pHovered->GetWidget()->OnPointerLeave(m_pHovered);
        m_pHovered = nullptr;
    }
    m_pCaptured = nullptr;
    MNU_Notify(m_Handlers, [this](MNU_CPageHandler* h) { return h->OnHide(this); });
}

void MNU_CPage::NotifyCovered(MNU_CPage* pAbove)
{
    MNU_Notify(m_Handlers, [&](MNU_CPageHandler* h) { return h->OnCovered(this, pAbove); });
}

void MNU_CPage::NotifyUncovered(MNU_CPage* pLeaving)
{
    MNU_Notify(m_Handlers, [&](MNU_CPageHandler* h) { return h->OnUncovered(this, pLeaving); });
}

void MNU_CPage::RefreshFocus()
{
    // Takes the first selected element in list order. If none is selected, the previous focus
    // pointer stays.
    for (MNU_CElement* pElement : m_Elements)
    {
        MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(pElement);
        if (pFocusable && pFocusable->IsSelected())
        {
            m_pFocused = pFocusable;
            return;
        }
    }
}

MNU_CFocusable* MNU_CPage::ElementAt(int16_t x, int16_t y) const
{
    // Walks backwards so that the element drawn last wins where several overlap. Both edges count
    // as inside: a rectangle from 10 to 20 is hit at 10 and at 20.
    for (auto it = m_Elements.rbegin(); it != m_Elements.rend(); ++it)
    {
        MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(*it);
        if (!pFocusable)
            continue;
        MNU_SRect rect;
        pFocusable->GetWidget()->GetRect(rect);
        if (rect.m_wX0 <= x && x <= rect.m_wX1 && rect.m_wY0 <= y && y <= rect.m_wY1)
            return pFocusable;
    }
    return nullptr;
}

namespace
{
MNU_CFocusable* CaptureOf(MNU_CFocusable* pElement)
{
    // Asked anew after each press, release or double click, so a widget starts or ends a capture
    // by changing its answer.
    return pElement->GetWidget()->CapturesPointer() ? pElement : nullptr;
}
} // namespace

void MNU_CPage::OnPointerDown(const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pTarget = m_pCaptured ? m_pCaptured : ElementAt(event.m_wX, event.m_wY);
    // Stored even when null, so a press on empty space forgets an earlier one.
    m_pPressed = pTarget;
    if (!pTarget)
        return;
    // True means the widget saw to the focus itself and the page only reads it back. On false the
    // page moves the focus, and pressing the element that already has it still sends an unfocus
    // and a focus.
    if (pTarget->GetWidget()->OnPointerDown(pTarget, event))
    {
        RefreshFocus();
    }
    else
    {
        if (m_pFocused)
            m_pFocused->Unfocus();
        m_pFocused = pTarget;
        pTarget->Focus();
    }
    m_pCaptured = CaptureOf(pTarget);
}

void MNU_CPage::OnPointerUp(const MNU_SPointerEvent& event)
{
    // A captured element gets the release even when the pointer has left its rectangle.
    if (MNU_CFocusable* pCaptured = m_pCaptured)
    {
        pCaptured->GetWidget()->OnPointerUp(pCaptured, event);
        RefreshFocus();
        m_pPressed = nullptr;
        m_pCaptured = CaptureOf(pCaptured);
        return;
    }
    MNU_CFocusable* pTarget = ElementAt(event.m_wX, event.m_wY);
    // Without a capture, a release counts only over the element that was pressed; pressing one and
    // releasing over another reaches neither.
    if (pTarget && pTarget == m_pPressed)
    {
        pTarget->GetWidget()->OnPointerUp(pTarget, event);
        RefreshFocus();
        m_pCaptured = CaptureOf(pTarget);
    }
    m_pPressed = nullptr;
}

void MNU_CPage::OnDoubleClick(const MNU_SPointerEvent& event)
{
    MNU_CFocusable* pTarget = m_pCaptured ? m_pCaptured : ElementAt(event.m_wX, event.m_wY);
    if (!pTarget)
        return;
    pTarget->GetWidget()->OnDoubleClick(pTarget, event);
    RefreshFocus();
    m_pCaptured = CaptureOf(pTarget);
}

void MNU_CPage::OnPointerMove(const MNU_SPointerEvent& event)
{
    // Hovering is frozen during a capture; enter and leave resume with the first move after it
    // ends.
    if (m_pCaptured)
    {
        m_pCaptured->GetWidget()->OnPointerMove(m_pCaptured, event);
        return;
    }
    MNU_CFocusable* pTarget = ElementAt(event.m_wX, event.m_wY);
    if (pTarget != m_pHovered)
    {
        // The old element is left before the new one is entered, so two are not hovered at once.
        if (m_pHovered)
            m_pHovered->GetWidget()->OnPointerLeave(m_pHovered);
        m_pHovered = pTarget;
        if (pTarget)
            pTarget->GetWidget()->OnPointerEnter(pTarget);
    }
    if (pTarget)
        pTarget->GetWidget()->OnPointerMove(pTarget, event);
}
