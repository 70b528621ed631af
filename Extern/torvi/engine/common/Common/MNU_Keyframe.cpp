#include "MNU_Keyframe.h"

#include "MNU_Area.h"
#include "MNU_State.h"

MNU_CKeyframe::~MNU_CKeyframe()
{
    for (MNU_CAction* pAction : m_Actions)
        delete pAction;
    delete m_pState;
}

void MNU_CKeyframe::RunActions()
{
    for (MNU_CAction* pAction : m_Actions)
        pAction->Run();
}

void MNU_CGotoFrameAction::Run()
{
    // Keyframes that jump to each other would recurse without end: a jump
    // made from within too many jumps is dropped.
    static int s_iDepth = 0;
    if (!m_pTarget || s_iDepth >= MAX_NESTED_JUMPS)
        return;
    ++s_iDepth;
    m_pTarget->SetTime(static_cast<float>(m_pTarget->m_iFrameDuration) * static_cast<float>(m_iFrame) * 0.001f, true);
    --s_iDepth;
}

void MNU_CStopAction::Run()
{
    if (m_pTarget)
        m_pTarget->m_bPlaying = false;
}

void MNU_CContinueAction::Run()
{
    if (m_pTarget)
        m_pTarget->m_bPlaying = true;
}
