// Offsets of nested drawing: a child drawn inside an area, a button or at the
// pointer adds its ancestors' positions. Empty between frames.
#pragma once

#include "MNU_State.h"

class MNU_CDisplayStack
{
public:
    static constexpr int MAX_STACK = 10;

    // The state copies the source, then takes the top entry's position offset.
    static void Apply(MNU_CStateBase& state, const MNU_CStateBase& source);
    static void Push(const MNU_CStateBase& state);
    // Pushes the state offset by the entry on top, for drawing nested inside it.
    static void PushNested(const MNU_CStateBase& state);
    static void PushNested(int16_t x, int16_t y);
    static void Drop();
    static int GetCount() { return m_nStates; }
    // The ten records, made with the program's other global objects in
    // their order (also on first use).
    static void MakeRecords();

private:
    static int m_nStates;
};
