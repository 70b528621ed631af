/*
 * Animates a widget from sorted keyframes and, for focusable elements, keeps the interaction
 * flags. SetTime picks the current keyframe, writes a copied or interpolated state into the
 * widget, runs the keyframe's actions and then updates the widget; Draw depends on the frame
 * chosen there. Flag changes go to the widget first, and focus changes then go to the handlers.
 * MoveFocus follows neighbour links to pass the selection on.
 */
#include "MNU_Element.h"

#include "MNU_Check.h"
#include "MNU_Keyframe.h"
#include "MNU_State.h"
#include "MNU_Widget.h"

#include <cstring>

MNU_CElement::MNU_CElement(MNU_CWidget* pWidget) : m_pWidget(pWidget)
{
    MNU_ASSERT(pWidget);
}

MNU_CElement::~MNU_CElement()
{
    // The element owns its keyframes and its widget.
    for (MNU_CKeyframe* pKeyframe : m_Keyframes)
        delete pKeyframe;
    delete m_pWidget;
}

void MNU_CElement::SetName(const char* szName)
{
    std::strncpy(m_szName, szName ? szName : "", MAX_NAME - 1);
    m_szName[MAX_NAME - 1] = '\0';
}

int MNU_CElement::FindKeyframe(float fTime, int32_t iFrameDurationMs) const
{
    // Gives the last keyframe at or before the time, or -1 before the first. With keyframes at 0,
    // 1 and 3 seconds, time 2 gives index 1. Stopping early relies on the sorted order.
    int iFound = -1;
    for (size_t i = 0; i < m_Keyframes.size(); ++i)
    {
        if (m_Keyframes[i]->GetTime(iFrameDurationMs) > fTime)
            break;
        iFound = static_cast<int>(i);
    }
    return iFound;
}

void MNU_CElement::SetTime(float fTime, int32_t iFrameDurationMs, bool bFireActions)
{
    const int32_t iPrevious = m_iCurrentFrame;
    m_iCurrentFrame = FindKeyframe(fTime, iFrameDurationMs);
    // Before the first keyframe the widget is neither changed nor updated, and Draw skips the
    // element.
    if (m_iCurrentFrame == -1)
        return;
    MNU_ASSERT(m_iCurrentFrame < static_cast<int32_t>(m_Keyframes.size()));
    const MNU_CKeyframe* pCurrent = m_Keyframes[m_iCurrentFrame];
    const size_t iNext = static_cast<size_t>(m_iCurrentFrame) + 1;
    // The kind is stored on the keyframe being approached, so it governs the stretch leading up to
    // it. Without one, or after the last keyframe, the current state is held.
    if (iNext < m_Keyframes.size() && m_Keyframes[iNext]->m_eInterpolation != E_NONE)
    {
        const MNU_CKeyframe* pNext = m_Keyframes[iNext];
        MNU_SInterpolationFrame frame;
        // Between keyframes at 1.0 and 3.0, time 1.5 gives a span of 2.0 and 0.5 elapsed.
        frame.m_fSpan = pNext->GetTime(iFrameDurationMs) - pCurrent->GetTime(iFrameDurationMs);
        frame.m_fElapsed = fTime - pCurrent->GetTime(iFrameDurationMs);
        frame.m_eKind = pNext->m_eInterpolation;
        frame.m_pPrev = pCurrent->GetState();
        frame.m_pNext = pNext->GetState();
        m_pWidget->GetState()->Interpolate(frame);
    }
    else
    {
        m_pWidget->GetState()->CopyFrom(*pCurrent->GetState());
    }
    // Actions run on entering a keyframe, not while staying in it. Keyframes jumped over in a
    // single step do not run theirs.
    if (m_iCurrentFrame != iPrevious && bFireActions)
        m_Keyframes[m_iCurrentFrame]->RunActions();
    // Comes last so that the widget updates with its new state in place.
    m_pWidget->Update(fTime);
}

void MNU_CElement::Draw()
{
    if (!m_bVisible || m_iCurrentFrame == -1)
        return;
    MNU_Notify(m_DrawHandlers, [this](MNU_CDrawHandler* h) { return h->OnPreDraw(this); });
    m_pWidget->Draw();
    MNU_Notify(m_DrawHandlers, [this](MNU_CDrawHandler* h) { return h->OnPostDraw(this); });
}

void MNU_CElement::AddKeyframe(MNU_CKeyframe* pKeyframe)
{
    MNU_ASSERT(pKeyframe);
    auto it = m_Keyframes.begin();
    // Finds the sorted place. The comparison includes equality so that a duplicate frame index
    // reaches the assertion.
    for (; it != m_Keyframes.end() && (*it)->GetFrameIdx() <= pKeyframe->GetFrameIdx(); ++it)
        MNU_ASSERT((*it)->GetFrameIdx() != pKeyframe->GetFrameIdx());
    m_Keyframes.insert(it, pKeyframe);
}

void MNU_CElement::AddDrawHandler(MNU_CDrawHandler* pHandler)
{
    MNU_ASSERT(pHandler);
    m_DrawHandlers.push_back(pHandler);
}

MNU_CFocusable::MNU_CFocusable(MNU_CWidget* pWidget)
    : MNU_CElement(pWidget), m_NeighborTags(std::make_unique<std::array<std::string, MNU_NB_DIRECTIONS>>())
{
}

int MNU_CFocusable::GetState() const
{
    // Several flags can be set at once, so the order of the tests decides: a pressed element under
    // the pointer counts as pressed.
    if (!(m_ucFlags & ENABLED))
        return E_STATE_DISABLED;
    if (m_ucFlags & PRESSED)
        return E_STATE_PRESSED;
    if (m_ucFlags & OVER)
        return E_STATE_OVER;
    if (m_ucFlags & SELECTED)
        return E_STATE_SELECTED;
    return E_STATE_ENABLED;
}

void MNU_CFocusable::ChangeFlags(uint8_t ucFlags)
{
    // Unchanged flags do not notify the widget, which keeps it from restarting its pose.
    if (ucFlags == m_ucFlags)
        return;
    m_ucFlags = ucFlags;
    m_pWidget->OnStateChanged(this);
}

void MNU_CFocusable::SetEnabled(bool bEnabled)
{
    if (bEnabled)
        ChangeFlags(static_cast<uint8_t>(m_ucFlags | ENABLED));
    else
        ChangeFlags(static_cast<uint8_t>(m_ucFlags & ~(ENABLED | PRESSED | OVER)));
}

namespace
{
uint8_t WithFlag(uint8_t ucFlags, uint8_t ucFlag, bool bOn)
{
    return static_cast<uint8_t>(bOn ? ucFlags | ucFlag : ucFlags & ~ucFlag);
}
} // namespace

void MNU_CFocusable::SetPressed(bool bPressed)
{
    if (IsEnabled())
        ChangeFlags(WithFlag(m_ucFlags, PRESSED, bPressed));
}

void MNU_CFocusable::SetSelected(bool bSelected)
{
    // A disabled element ignores this even for false; Unfocus is what clears its selection.
    if (IsEnabled())
        ChangeFlags(WithFlag(m_ucFlags, SELECTED, bSelected));
}

void MNU_CFocusable::SetOver(bool bOver)
{
    if (IsEnabled())
        ChangeFlags(WithFlag(m_ucFlags, OVER, bOver));
}

void MNU_CFocusable::SetDefault(bool bDefault)
{
    // Written directly, because this flag plays no part in GetState and the widget has nothing to
    // redraw.
    m_ucFlags = WithFlag(m_ucFlags, DEFAULT, bDefault);
}

void MNU_CFocusable::Focus()
{
    if (!IsEnabled())
        return;
    // Unlike SetSelected, this notifies the widget and the handlers even if the element was
    // already selected.
    m_ucFlags |= SELECTED;
    m_pWidget->OnStateChanged(this);
    NotifyHandlers([this](MNU_CHandler* h) { return h->OnFocus(this); });
}

void MNU_CFocusable::Unfocus()
{
    // Works on disabled elements too, so one that was disabled while selected can still lose the
    // focus.
    m_ucFlags = static_cast<uint8_t>(m_ucFlags & ~SELECTED);
    m_pWidget->OnStateChanged(this);
    NotifyHandlers([this](MNU_CHandler* h) { return h->OnUnfocus(this); });
}

void MNU_CFocusable::Activate()
{
    if (IsEnabled())
        NotifyHandlers([this](MNU_CHandler* h) { return h->OnActivate(this); });
}

void MNU_CFocusable::Cancel()
{
    if (IsEnabled())
        NotifyHandlers([this](MNU_CHandler* h) { return h->OnCancel(this); });
}

void MNU_CFocusable::AddHandler(MNU_CHandler* pHandler)
{
    MNU_ASSERT(pHandler);
    m_Handlers.push_back(pHandler);
}

MNU_CElement* MNU_CFocusable::MoveFocus(int eDirection)
{
    MNU_ASSERT(eDirection >= 0 && eDirection < MNU_NB_DIRECTIONS);
    // Disabled neighbours are passed over; a walk that comes back to an
    // element already seen (this one included) gives up.
    std::vector<const MNU_CFocusable*> seen{this};
    // With a disabled B between A and C, a move from A unfocuses A, focuses C and returns C.
    // Getting this element back tells the caller that nothing moved.
    MNU_CFocusable* pNext = MNU_CUtil::AsFocusable(m_apNeighbors[eDirection]);
    while (pNext)
    {
        // Checking against this element alone would not be enough: two disabled neighbours linked
        // to each other would loop forever.
        for (const MNU_CFocusable* pSeen : seen)
            if (pSeen == pNext)
                return this;
        if (pNext->IsEnabled())
        {
            // The old element lets go first, so its handlers run before the new one is selected.
            Unfocus();
            pNext->Focus();
            return pNext;
        }
        seen.push_back(pNext);
        pNext = MNU_CUtil::AsFocusable(pNext->m_apNeighbors[eDirection]);
    }
    return this;
}
