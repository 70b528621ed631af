/*
 * Turns an interaction state into a time on the button's timeline. A check box adds five checked
 * states after the five plain ones, so state numbers and timing entries must stay in step.
 */
#include "MNU_Button.h"

#include "MNU_Check.h"
#include "MNU_Widget.h"

MNU_CButton::MNU_CButton() : m_Timings{0, 10, 20, 30, 40}
{
    MNU_ASSERT(m_Timings.size() == MNU_CFocusable::NB_STATES);
}

void MNU_CButton::GoToState(int iStateIndex, bool bFireActions)
{
    MNU_ASSERT(iStateIndex >= 0 && iStateIndex < static_cast<int>(m_Timings.size()));
    // Milliseconds to seconds: frame duration 100 and timing 20 give 100 x 20 x 0.001 = 2.0.
    SetTime(static_cast<float>(m_iFrameDuration) * static_cast<float>(m_Timings[iStateIndex]) * 0.001f, bFireActions);
}

MNU_CCheckBox::MNU_CCheckBox()
{
    m_Timings.insert(m_Timings.end(), {50, 60, 70, 80, 90});
    MNU_ASSERT(m_Timings.size() == MNU_CCheckable::NB_STATES);
}

int MNU_CCheckable::GetState() const
{
    if (!m_bChecked)
        return MNU_CFocusable::GetState();
    // Same precedence as the unchecked states: disabled, pressed, over, selected.
    if (!(m_ucFlags & ENABLED))
        return E_STATE_CHKDISABLED;
    if (m_ucFlags & PRESSED)
        return E_STATE_CHKPRESSED;
    if (m_ucFlags & OVER)
        return E_STATE_CHKOVER;
    if (m_ucFlags & SELECTED)
        return E_STATE_CHKSELECTED;
    return E_STATE_CHKENABLED;
}

void MNU_CCheckable::SetChecked(bool bChecked)
{
    if (bChecked == m_bChecked)
        return;
    m_bChecked = bChecked;
    m_pWidget->OnStateChanged(this);
}

void MNU_CCheckable::Activate()
{
    if (!IsEnabled())
        return;
    // Toggled before the handlers run, so they see the new value.
    SetChecked(!m_bChecked);
    MNU_CFocusable::Activate();
}
