// Inputs of the in-game interface: tests of the game actions and sticks of
// a pad that gate actions.
#pragma once

#include "CGUIObject.h"
#include "PCClock.h"

#include <cstdint>

enum : int32_t
{
    GUI_C_PressInput = 0,
    GUI_C_StickInput = 1,
    GUI_C_ReleaseInput = 2,
};

class CGUIInput : public CGUIObject
{
public:
    CGUIInput(void* owner, int32_t pad, int32_t parameter) : CGUIObject(owner), m_i_Pad(pad), m_i_Parameter(parameter)
    {
    }

    // Stores result and armed; true when both are set.
    virtual bool Test() = 0;
    virtual int32_t GetKind() const = 0;

    bool HasFired() const { return m_i_Result != 0 && m_i_Armed != 0; }
    int32_t GetResult() const { return m_i_Result; }
    int32_t GetArmed() const { return m_i_Armed; }

protected:
    int32_t m_i_Result = 0;
    int32_t m_i_Armed = 0;
    int32_t m_i_Pad;
    int32_t m_i_Parameter; // action number, or stick number
};

class CGUIPressInput final : public CGUIInput
{
public:
    using CGUIInput::CGUIInput;
    bool Test() override;
    int32_t GetKind() const override { return GUI_C_PressInput; }
};

class CGUIReleaseInput final : public CGUIInput
{
public:
    using CGUIInput::CGUIInput;
    bool Test() override;
    int32_t GetKind() const override { return GUI_C_ReleaseInput; }
};

class CGUIStickInput final : public CGUIInput
{
public:
    CGUIStickInput(void* owner, int32_t pad, int32_t stick, int32_t direction)
        : CGUIInput(owner, pad, stick), m_i_Direction(direction)
    {
    }
    bool Test() override;
    int32_t GetKind() const override { return GUI_C_StickInput; }
    int32_t GetDirection() const { return m_i_Direction; }

    PCStopwatch m_o_Repeat;

private:
    int32_t m_i_Direction;
    int32_t m_i_Repeating = 0;
};

// Whether a stick vector lies in the sector of a direction (0-3); a vector
// shorter than 0.3 lies in none.
bool GUI_StickInSector(float x, float y, int32_t direction);

// Milliseconds a held stick waits before it repeats, and between repeats.
extern uint32_t GUI_gul_StickRepeatDelay;
extern uint32_t GUI_gul_StickRepeatRate;
