// Transitions: fades of the blend (kind 0) or alpha (kind 1) of visual sets
// over the interface time.
#pragma once

#include "CGUIObject.h"

#include <cstdint>
#include <vector>

class CGUIVisualSet;

enum : int32_t
{
    GUI_C_TransitionIdle = 0,
    GUI_C_TransitionStarted = 1,
    GUI_C_TransitionRunning = 2,
};

enum : int32_t
{
    GUI_C_TransitionBlend = 0,
    GUI_C_TransitionAlpha = 1,
};

class CGUITransition final : public CGUIObject
{
public:
    // Times in ticks of the interface time.
    CGUITransition(void* owner, int32_t kind, uint8_t from, uint8_t to, uint64_t fade, uint64_t delay, uint64_t total);
    ~CGUITransition() override;

    // Replaces the targets, then starts: an idle transition begins now and
    // gives its targets the from value; a running one keeps its start time.
    void Start(const std::vector<CGUIVisualSet*>& targets);
    // Cancels: the targets keep their values.
    void Stop();
    // Once a frame while active.
    void Update();
    bool IsRunning() const { return m_i_State != GUI_C_TransitionIdle; }
    // 0 before the delay has passed, 1 once the total time has.
    float GetProgress() const;

    int32_t GetState() const { return m_i_State; }
    int32_t GetKind() const { return m_i_Kind; }
    const std::vector<CGUIVisualSet*>& GetTargets() const { return m_apo_Targets; }
    void Forget(const CGUIObject* gone) override;

private:
    void Finish();
    void SetValue(uint8_t value) const;

    int32_t m_i_Kind;
    int32_t m_i_State = GUI_C_TransitionIdle;
    // 64-bit: a few seconds of processor ticks pass 32 bits.
    uint64_t m_ull_Fade;
    uint64_t m_ull_Delay;
    uint64_t m_ull_Total;
    uint64_t m_ull_Start = 0;
    std::vector<CGUIVisualSet*> m_apo_Targets;
    uint8_t m_uc_From;
    uint8_t m_uc_To;
};

// Whether any transition of the list is not idle.
bool GUI_IsRunning(const std::vector<CGUITransition*>& list);
void GUI_StartAll(const std::vector<CGUITransition*>& list, const std::vector<CGUIVisualSet*>& targets);
void GUI_StopAll(const std::vector<CGUITransition*>& list);
