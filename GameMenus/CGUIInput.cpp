// Inputs: a game action just pressed or released, or a stick held into a
// sector, with a delayed repeat while it stays there.
#include "CGUIInput.h"

#include "INOjoy.h"
#include "Math/MATHstruct.h"
#include "base/Clock.h"

#include <cmath>

// Turns pad state into fired or not fired, which the actions read through Test and HasFired. Press
// and release inputs pass on the edge reported by the joystick layer, while a stick input makes
// its own edges from its previous result and a stopwatch. Test changes that state, so a second
// call in the same frame can already find a stick input unarmed.
uint32_t GUI_gul_StickRepeatDelay = 300;
uint32_t GUI_gul_StickRepeatRate = 50;

bool GUI_StickInSector(float x, float y, int32_t direction)
{
    if (std::sqrt(x * x + y * y) < 0.3f)
        return false;
    switch (direction)
    {
    case 0:
        // The diagonals belong to directions 0 and 1, whose tests include equality: (0.5, 0.5)
        // lies in 0 and not in 3.
        return x <= y && x >= -y;
    case 1:
        return x >= y && x <= -y;
    case 2:
        return x < y && x < -y;
    case 3:
        return x > y && x > -y;
    default:
        return false;
    }
}

bool CGUIPressInput::Test()
{
    m_i_Armed = 1;
    m_i_Result = INO_JoyJustPressed(m_i_Pad, m_i_Parameter);
    return HasFired();
}

bool CGUIReleaseInput::Test()
{
    m_i_Armed = 1;
    m_i_Result = INO_JoyJustReleased(m_i_Pad, m_i_Parameter);
    return HasFired();
}

bool CGUIStickInput::Test()
{
    MATH_tdst_Vector v{0.0f, 0.0f, 0.0f};
    INO_JoyGetStick(m_i_Pad, m_i_Parameter, &v);
    const bool wasIn = m_i_Result != 0;
    m_i_Result = GUI_StickInSector(v.x, v.y, m_i_Direction) ? 1 : 0;
    if (!m_i_Result)
    {
        m_i_Armed = 0;
        m_i_Repeating = 0;
        m_o_Repeat = PCStopwatch();
        return false;
    }
    if (!wasIn)
    {
        m_i_Armed = 1;
        m_i_Repeating = 0;
        m_o_Repeat.Restart();
        return true;
    }
    // With the default values a held stick fires on entry, again after 300 ms, then every 50 ms.
    const uint64_t wait = m_i_Repeating ? GUI_gul_StickRepeatRate : GUI_gul_StickRepeatDelay;
    if (m_o_Repeat.GetTicks() >= wait * nok::Clock::GetInstance()->m_ull_TicksPerMillisecond)
    {
        m_i_Armed = 1;
        m_i_Repeating = 1;
        m_o_Repeat.Restart();
    }
    else
        m_i_Armed = 0;
    return HasFired();
}
