/*
 * Keeps a fixed stack of positions for nested drawing. Each nested push stores the sum with the
 * entry below, so Apply needs to read only the top one.
 */
#include "MNU_DisplayStack.h"

#include "MNU_Check.h"
#include "PCStaticInit.h"

namespace
{
struct StackRecords
{
    MNU_CState m_aStates[MNU_CDisplayStack::MAX_STACK];
};

MNU_CState* States()
{
    return PCStaticObject<StackRecords, PCStatic_MenuDisplayStack, true>::Get().m_aStates;
}
} // namespace

void MNU_CDisplayStack::MakeRecords()
{
    States();
}

int MNU_CDisplayStack::m_nStates = 0;

void MNU_CDisplayStack::Apply(MNU_CStateBase& state, const MNU_CStateBase& source)
{
    state.CopyFrom(source);
    if (m_nStates > 0)
        state.Add(States()[m_nStates - 1]);
}

void MNU_CDisplayStack::Push(const MNU_CStateBase& state)
{
    // Overflow stops the program; callers that may nest deeply must check first.
    MNU_ASSERT(m_nStates < MAX_STACK);
    MNU_CState& top = States()[m_nStates++];
    top.SetRotation(state.GetRotation());
    state.GetPosition(top.m_wX, top.m_wY);
}

void MNU_CDisplayStack::Drop()
{
    MNU_ASSERT(m_nStates > 0);
    --m_nStates;
}

void MNU_CDisplayStack::PushNested(const MNU_CStateBase& state)
{
    // With (10, 20) on top, pushing (5, 5) stores (15, 25).
    MNU_CState combined;
    Apply(combined, state);
    Push(combined);
}

void MNU_CDisplayStack::PushNested(int16_t x, int16_t y)
{
    MNU_CState at;
    at.SetPosition(x, y);
    PushNested(at);
}
