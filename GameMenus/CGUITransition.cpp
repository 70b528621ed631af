// Transitions: the blend or alpha of visual sets moved from one value to
// another over the interface time, after a delay.
#include "CGUITransition.h"

#include "CGUIManager.h"
#include "CGUIVisualSet.h"

#include <algorithm>

// Drives the blend or alpha of a group of visual sets from one byte value to another on the
// manager's clock. Start takes the targets, notes the time, registers with the manager and writes
// the first value. Each later Update turns GetProgress into an interpolated value, and at the end
// Finish unregisters and writes the exact last one. The targets are not owned here, so Forget has
// to be told of a set before it goes away.
CGUITransition::CGUITransition(void* owner, int32_t kind, uint8_t from, uint8_t to, uint64_t fade, uint64_t delay,
                               uint64_t total)
    : CGUIObject(owner), m_i_Kind(kind), m_ull_Fade(fade), m_ull_Delay(delay), m_ull_Total(total), m_uc_From(from),
      m_uc_To(to)
{
}

CGUITransition::~CGUITransition()
{
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->RemoveActiveTransition(this);
}

void CGUITransition::SetValue(uint8_t value) const
{
    for (CGUIVisualSet* s : m_apo_Targets)
    {
        if (m_i_Kind == GUI_C_TransitionBlend)
            s->SetBlend(value);
        else
            s->SetAlpha(value);
    }
}

void CGUITransition::Start(const std::vector<CGUIVisualSet*>& targets)
{
    m_apo_Targets = targets;
    if (m_i_State != GUI_C_TransitionIdle)
        return;
    m_i_State = GUI_C_TransitionStarted;
    m_ull_Start = ENG_gpo_GUIManager ? ENG_gpo_GUIManager->GetTime() : 0;
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->AddActiveTransition(this);
    SetValue(m_uc_From);
}

void CGUITransition::Stop()
{
    m_i_State = GUI_C_TransitionIdle;
    if (ENG_gpo_GUIManager)
        ENG_gpo_GUIManager->RemoveActiveTransition(this);
}

void CGUITransition::Finish()
{
    Stop();
    SetValue(m_uc_To);
}

float CGUITransition::GetProgress() const
{
    const uint64_t now = ENG_gpo_GUIManager ? ENG_gpo_GUIManager->GetTime() : m_ull_Start;
    const uint64_t elapsed = now - m_ull_Start;
    if (elapsed <= m_ull_Delay)
        return 0.0f;
    const uint64_t run = elapsed - m_ull_Delay;
    // A fade of 0 never reaches the division, as no run is below it. The total also counts from
    // the end of the delay: delay 10, fade 20 and total 50 give 0.5 at elapsed 20, the hold from
    // 30 and the end at 60.
    if (run < m_ull_Fade)
        return static_cast<float>(static_cast<double>(run) / static_cast<double>(m_ull_Fade));
    // Held just below the end until the total time has passed.
    return run < m_ull_Total ? 0.9999999f : 1.0f;
}

void CGUITransition::Update()
{
    if (m_i_State == GUI_C_TransitionStarted)
    {
        // The first Update only changes the state, so the from value written by Start stands until
        // a later Update.
        m_i_State = GUI_C_TransitionRunning;
        return;
    }
    if (m_i_State != GUI_C_TransitionRunning)
        return;
    const float progress = GetProgress();
    if (progress >= 1.0f)
    {
        Finish();
        return;
    }
    const float value = (1.0f - progress) * static_cast<float>(m_uc_From) + progress * static_cast<float>(m_uc_To);
    // The cast drops the fraction: from 0 to 255, the held progress gives 254, and only Finish
    // writes 255.
    SetValue(static_cast<uint8_t>(value));
}

void CGUITransition::Forget(const CGUIObject* gone)
{
    m_apo_Targets.erase(std::remove(m_apo_Targets.begin(), m_apo_Targets.end(), gone), m_apo_Targets.end());
}

bool GUI_IsRunning(const std::vector<CGUITransition*>& list)
{
    return std::any_of(list.begin(), list.end(), [](const CGUITransition* t) { return t && t->IsRunning(); });
}

void GUI_StartAll(const std::vector<CGUITransition*>& list, const std::vector<CGUIVisualSet*>& targets)
{
    for (CGUITransition* t : list)
        if (t)
            t->Start(targets);
}

void GUI_StopAll(const std::vector<CGUITransition*>& list)
{
    for (CGUITransition* t : list)
        if (t)
            t->Stop();
}
