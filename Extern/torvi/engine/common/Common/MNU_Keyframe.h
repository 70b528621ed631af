// Keyframes set a widget's display state at a point of the area's timeline
// and run their actions when reached.
#pragma once

#include "MNU_Link.h"
#include "MNU_Util.h"
#include "MNU_Visitor.h"

#include <cstdint>
#include <vector>

class MNU_CStateBase;

class MNU_CAction : public MNU_CVisitable
{
public:
    virtual void Run() = 0;
    virtual int GetType() const = 0;

    // AREALINK as read; the solver sets the target from it.
    MNU_CAreaLink m_Link;
    // Not owned. While it is null, Run does nothing.
    MNU_CArea* m_pTarget = nullptr;
};

// Sets the target to the time of a frame and fires the actions found there, which may include
// further jumps.
class MNU_CGotoFrameAction : public MNU_CAction
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitGotoFrameAction(this); }
    void Run() override;
    int GetType() const override { return MNU_ACTION_GOTOFRAME; }

    // The depth is counted across all jump actions together: eight may be nested, and a ninth is
    // dropped.
    static constexpr int MAX_NESTED_JUMPS = 8;

    // Counted in frames of the target area, not of the area that holds the action: frame 25 at 40
    // ms is 1 second.
    int32_t m_iFrame = 0;
};

// Only clears the target's playing flag, so its time stays where it is.
class MNU_CStopAction : public MNU_CAction
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitStopAction(this); }
    void Run() override;
    int GetType() const override { return MNU_ACTION_STOP; }
};

class MNU_CContinueAction : public MNU_CAction
{
public:
    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitContinueAction(this); }
    void Run() override;
    int GetType() const override { return MNU_ACTION_CONTINUE; }
};

class MNU_CKeyframe : public MNU_CVisitable
{
public:
    // Takes ownership of the state.
    explicit MNU_CKeyframe(MNU_CStateBase* pState) : m_pState(pState) {}
    ~MNU_CKeyframe() override;
    MNU_CKeyframe(const MNU_CKeyframe&) = delete;
    MNU_CKeyframe& operator=(const MNU_CKeyframe&) = delete;

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitKeyframe(this); }

    int32_t GetFrameIdx() const { return m_iFrameIdx; }
    void SetFrameIdx(int32_t iFrame) { m_iFrameIdx = iFrame; }
    // Milliseconds become seconds: frame 12 at 50 ms gives 0.6.
    float GetTime(int32_t iFrameDurationMs) const
    {
        return static_cast<float>(m_iFrameIdx) * static_cast<float>(iFrameDurationMs) * 0.001f;
    }
    MNU_CStateBase* GetState() const { return m_pState; }
    // The keyframe takes ownership: its destructor deletes the actions, so one action must not be
    // added twice or to two keyframes.
    void AddAction(MNU_CAction* pAction) { m_Actions.push_back(pAction); }
    void RunActions();

    // MNU_CInterpolator::Interpolate asserts that the kind is not E_NONE, so callers must test for
    // this default first.
    int m_eInterpolation = E_NONE;
    std::vector<MNU_CAction*> m_Actions;

private:
    int32_t m_iFrameIdx = 0;
    MNU_CStateBase* m_pState;
};
