/*
 * Supplies a widget's default behaviour: it frees the state, reports a rectangle and forwards
 * input. Each event method wraps its own handler call in a lambda and gives it to TellHandlers,
 * which reaches handlers through the focusable element.
 */
#include "MNU_Widget.h"

#include "MNU_Element.h"
#include "MNU_Util.h"

namespace
{
// What the handlers answer does not reach the caller: the result is false even for an element that
// is not focusable and so notifies nobody.
template <class TCall>
bool TellHandlers(MNU_CElement* pElement, TCall call)
{
    if (MNU_CFocusable* pFocusable = MNU_CUtil::AsFocusable(pElement))
        pFocusable->NotifyHandlers(call);
    return false;
}
} // namespace

MNU_CWidget::~MNU_CWidget()
{
    delete m_pState;
}

void MNU_CWidget::GetRect(MNU_SRect& rect) const
{
    if (!MNU_CUtil::IsRectState(GetType()))
        return;
    // The cast is unchecked and relies on IsRectState above.
    const MNU_CRectState* pState = static_cast<const MNU_CRectState*>(m_pState);
    rect.m_wX0 = pState->m_wX0;
    rect.m_wX1 = pState->m_wX1;
    rect.m_wY0 = pState->m_wY0;
    rect.m_wY1 = pState->m_wY1;
}

bool MNU_CWidget::OnKeyDown(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnKeyDown(pElement, event); });
}

bool MNU_CWidget::OnKeyUp(MNU_CElement* pElement, const MNU_SKeyEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnKeyUp(pElement, event); });
}

bool MNU_CWidget::OnPointerDown(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnPointerDown(pElement, event); });
}

bool MNU_CWidget::OnPointerUp(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnPointerUp(pElement, event); });
}

bool MNU_CWidget::OnDoubleClick(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnDoubleClick(pElement, event); });
}

bool MNU_CWidget::OnPointerMove(MNU_CElement* pElement, const MNU_SPointerEvent& event)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnPointerMove(pElement, event); });
}

bool MNU_CWidget::OnPointerEnter(MNU_CElement* pElement)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnPointerEnter(pElement); });
}

bool MNU_CWidget::OnPointerLeave(MNU_CElement* pElement)
{
    return TellHandlers(pElement, [&](MNU_CHandler* h) { return h->OnPointerLeave(pElement); });
}

// Gives the horizontal middle, a quarter of the height up from m_wY1: X 10 to 50 and Y 20 to 60
// give (30, 50). If GetRect leaves the rectangle alone, its zero defaults give (0, 0).
void MNU_CWidget::GetHotSpot(int16_t& x, int16_t& y) const
{
    MNU_SRect rect;
    GetRect(rect);
    x = static_cast<int16_t>(rect.m_wX0 + (rect.m_wX1 - rect.m_wX0) / 2);
    y = static_cast<int16_t>(rect.m_wY1 - (rect.m_wY1 - rect.m_wY0) / 4);
}
