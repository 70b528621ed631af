/*
 * Keeps the open menu pages and routes time, drawing and input to them. Push and RemoveTop change
 * the entries, tell the affected pages what happened to them, then send the page now on top the
 * last known pointer position. m_iFirstVisible marks the lowest entry still in view: Update and
 * Draw run from it upward, while keys and pointer events go to the last entry alone. The stack
 * holds plain pointers and deletes no page, so a page must outlive its entry.
 */
#include "MNU_PageStack.h"

#include "MNU_Area.h"
#include "MNU_Check.h"
#include "MNU_Element.h"

void MNU_CPageStack::SendPointer(MNU_CPage* pPage)
{
    MNU_SPointerEvent event;
    event.m_wX = m_wPointerX;
    event.m_wY = m_wPointerY;
    pPage->OnPointerMove(event);
}

void MNU_CPageStack::ComputeFirstVisible()
{
    // Zero also stands for the empty stack, so m_nEntries has to be tested before indexing with
    // it.
    m_iFirstVisible = 0;
    for (int32_t i = m_nEntries - 1; i >= 0; --i)
        if (m_Entries[i].m_bExclusive)
        {
            m_iFirstVisible = i;
            return;
        }
}

void MNU_CPageStack::Push(MNU_CPage* pPage, bool bExclusive)
{
    MNU_ASSERT(pPage);
    // The first page counts as exclusive whatever the caller asked for, so entry 0 is exclusive
    // and the downward searches end there at the latest.
    const bool bShown = bExclusive || m_nEntries == 0;
    // Runs before push_back, so the new page gets none of these calls.
    if (m_bNotifyHandlers)
        for (int32_t i = m_nEntries - 1; i >= m_iFirstVisible; --i)
        {
            if (bShown)
                m_Entries[i].m_pPage->NotifyHide();
            else
                m_Entries[i].m_pPage->NotifyCovered(pPage);
        }
    m_Entries.push_back({pPage, bShown});
    // m_nEntries still holds the old count, which is the index of the new entry: with two pages
    // open, the third lands at index 2.
    if (bShown)
        m_iFirstVisible = m_nEntries;
    ++m_nEntries;
    if (m_bNotifyHandlers)
        pPage->NotifyShow();
    if (m_bPlayAnimations)
    {
        pPage->SetTime(0.0f, true);
        pPage->m_bPlaying = true;
    }
    SendPointer(pPage);
}

// With bAll set, overlays are popped until an exclusive page has gone as well. For A exclusive, B
// exclusive and C an overlay, RemoveTop(true) takes C and B and reveals A; RemoveTop(false) takes
// just C.
void MNU_CPageStack::RemoveTop(bool bAll)
{
    bool bRevealed = false;
    do
    {
        if (m_nEntries == 0)
            break;
        const SEntry top = m_Entries.back();
        if (m_bNotifyHandlers)
            top.m_pPage->NotifyHide();
        if (m_bPlayAnimations)
            top.m_pPage->m_bPlaying = false;
        if (top.m_bExclusive)
        {
            bRevealed = true;
            bAll = false;
        }
        else if (m_bNotifyHandlers)
        {
            // Stops after the nearest exclusive page, since the entries under it were hidden
            // rather than covered.
            for (int32_t i = m_nEntries - 2; i >= 0; --i)
            {
                m_Entries[i].m_pPage->NotifyUncovered(top.m_pPage);
                if (m_Entries[i].m_bExclusive)
                    break;
            }
        }
        m_Entries.pop_back();
        --m_nEntries;
    } while (bAll);

    ComputeFirstVisible();
    // Pages that had been hidden restart from time zero and are shown again; removing a mere
    // overlay leaves the pages below at the time they had reached.
    if (bRevealed)
        for (int32_t i = m_iFirstVisible; i < m_nEntries; ++i)
        {
            if (m_bPlayAnimations)
                m_Entries[i].m_pPage->SetTime(0.0f, true);
            if (m_bNotifyHandlers)
                m_Entries[i].m_pPage->NotifyShow();
        }
    if (m_nEntries > 0)
        SendPointer(m_Entries.back().m_pPage);
}

void MNU_CPageStack::Update(float fDt)
{
    for (int32_t i = m_iFirstVisible; i < m_nEntries; ++i)
        m_Entries[i].m_pPage->Update(fDt);
}

void MNU_CPageStack::Draw()
{
    for (int32_t i = m_iFirstVisible; i < m_nEntries; ++i)
        m_Entries[i].m_pPage->Draw();
    // Drawn last so that the cursor lies over the page contents.
    if (m_nEntries > 0)
        m_Entries.back().m_pPage->DrawCursor(m_wPointerX, m_wPointerY);
}

MNU_CPage* MNU_CPageStack::GetPage(bool bFirstVisible) const
{
    if (m_nEntries == 0)
        return nullptr;
    return bFirstVisible ? m_Entries[m_iFirstVisible].m_pPage : m_Entries.back().m_pPage;
}

namespace
{
// A key goes to the top page's focused element, or nowhere.
template <class TCall>
void ToFocused(MNU_CPage* pTop, TCall call)
{
    MNU_CFocusable* pFocused = pTop ? pTop->GetFocused() : nullptr;
    if (!pFocused)
        return;
    call(pFocused->GetWidget(), pFocused);
    pTop->RefreshFocus();
}
} // namespace

void MNU_CPageStack::OnKeyDown(const MNU_SKeyEvent* pEvent)
{
    ToFocused(GetPage(false), [&](MNU_CWidget* w, MNU_CFocusable* e) { w->OnKeyDown(e, *pEvent); });
}

void MNU_CPageStack::OnKeyUp(const MNU_SKeyEvent* pEvent)
{
    ToFocused(GetPage(false), [&](MNU_CWidget* w, MNU_CFocusable* e) { w->OnKeyUp(e, *pEvent); });
}

template <class TEvent, class TCall>
void MNU_CPageStack::ToTop(const TEvent* pEvent, TCall call)
{
    // Stored even when no page is open, so a page pushed later can be told where the pointer is.
    m_wPointerX = pEvent->m_wX;
    m_wPointerY = pEvent->m_wY;
    if (MNU_CPage* pTop = GetPage(false))
        call(pTop, *pEvent);
}

void MNU_CPageStack::OnPointerDown(const MNU_SPointerEvent* pEvent)
{
    ToTop(pEvent, [](MNU_CPage* p, const MNU_SPointerEvent& e) { p->OnPointerDown(e); });
}

void MNU_CPageStack::OnPointerUp(const MNU_SPointerEvent* pEvent)
{
    ToTop(pEvent, [](MNU_CPage* p, const MNU_SPointerEvent& e) { p->OnPointerUp(e); });
}

void MNU_CPageStack::OnDoubleClick(const MNU_SPointerEvent* pEvent)
{
    ToTop(pEvent, [](MNU_CPage* p, const MNU_SPointerEvent& e) { p->OnDoubleClick(e); });
}

void MNU_CPageStack::OnPointerMove(const MNU_SPointerEvent* pEvent)
{
    ToTop(pEvent, [](MNU_CPage* p, const MNU_SPointerEvent& e) { p->OnPointerMove(e); });
}

void MNU_CPageStack::RefreshPointer(int16_t x, int16_t y)
{
    MNU_SPointerEvent event;
    event.m_wX = x;
    event.m_wY = y;
    OnPointerMove(&event);
}

void MNU_CPageStack::FreeStorage()
{
    m_Entries.clear();
    // clear() keeps the capacity, so the memory is asked back separately. Pages get no hide call
    // here.
    m_Entries.shrink_to_fit();
    m_nEntries = 0;
    m_iFirstVisible = 0;
}
