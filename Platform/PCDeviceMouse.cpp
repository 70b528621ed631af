// The mouse: buttons, wheel and the frame's motion for the camera; the menu
// pointer with presses, releases and double clicks while a page is shown.
#include "PCDevice.h"

#include "PCClock.h"
#include "PCInputManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* ClassName = "PCDeviceMouse";
// The pointer lives in a fixed 640 by 480 space, whatever the window measures, and starts in its
// middle at 320, 240.
constexpr float MenuWidth = 640.0f;
constexpr float MenuHeight = 480.0f;
} // namespace

bool PCDeviceMouse::Init(HWND window)
{
    // The 256 buffered events match the array Update reads them into, so the two sizes belong
    // together.
    if (!Create(ClassName, GUID_SysMouse, &c_dfDIMouse2, window) || !SetBufferSize(ClassName, 256))
        return false;
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    m_ul_ButtonCount = SUCCEEDED(m_p_Device->GetCapabilities(&caps)) ? caps.dwButtons : 0;
    Acquire();
    CenterPointer();
    ResetState(false);
    return true;
}

void PCDeviceMouse::CenterPointer()
{
    m_f_PointerX = MenuWidth / 2.0f;
    m_f_PointerY = MenuHeight / 2.0f;
    const PCInputHooks& hooks = InputManagerPC::Get().Hooks();
    if (hooks.pfnv_RefreshPointer)
        hooks.pfnv_RefreshPointer(static_cast<int16_t>(m_f_PointerX), static_cast<int16_t>(m_f_PointerY));
}

// The position is kept as fractions so that small scaled steps add up; it is cut to whole units
// only here, 319.9 going out as 319.
void PCDeviceMouse::SendPointer(int32_t kind, int32_t buttons) const
{
    const PCInputHooks& hooks = InputManagerPC::Get().Hooks();
    if (hooks.pfnv_Pointer)
        hooks.pfnv_Pointer(kind, buttons, static_cast<int16_t>(m_f_PointerX), static_cast<int16_t>(m_f_PointerY));
}

// Replays the buffered events in order. While capturing, the first press or wheel turn is reported
// through control, which keeps its old value as long as changed is false.
void PCDeviceMouse::Update(bool capture, uint8_t& control, bool& changed)
{
    changed = false;
    m_l_MotionX = m_l_MotionY = m_l_Wheel = 0;
    const PollResult polled = Poll();
    if (polled == PollResult::Reacquired)
        ResetState(false); // whatever was held before the loss is stale
    // Motion and wheel are already zero here, so a device that is gone reads as standing still.
    if (polled == PollResult::Unavailable)
        return;
    DIDEVICEOBJECTDATA events[256];
    const DWORD count = ReadEvents(events);
    InputManagerPC& input = InputManagerPC::Get();
    // Capture silences the menu pointer, so a press being captured as a control is not also sent
    // as a click.
    const bool menu = input.IsPageShown() && !capture;
    const float scale = input.GetPointerScale();
    for (DWORD i = 0; i < count; ++i)
    {
        const DWORD ofs = events[i].dwOfs;
        // The event data is unsigned; the cast brings back the sign of leftward, upward and
        // backward steps.
        const int32_t value = static_cast<int32_t>(events[i].dwData);
        if (ofs == DIMOFS_X || ofs == DIMOFS_Y)
        {
            (ofs == DIMOFS_X ? m_l_MotionX : m_l_MotionY) += value;
            if (menu)
            {
                if (ofs == DIMOFS_X)
                    m_f_PointerX = std::clamp(m_f_PointerX + static_cast<float>(value) * scale, 0.0f, MenuWidth);
                else
                    m_f_PointerY = std::clamp(m_f_PointerY + static_cast<float>(value) * scale, 0.0f, MenuHeight);
                // Bit 1 is the first button and bit 2 the second, as they stood at this point in
                // the event order; both held gives 3.
                const int32_t held =
                    ((m_auc_Buttons[0] & 0x80) != 0 ? 1 : 0) | ((m_auc_Buttons[1] & 0x80) != 0 ? 2 : 0);
                SendPointer(PCInputHooks::PointerMove, held);
            }
        }
        else if (ofs == DIMOFS_Z)
        {
            m_l_Wheel += value;
            // The same numbers as in GetControlValue: 8 for a positive wheel sum, 9 for a negative
            // one.
            if (capture && !changed && m_l_Wheel != 0)
            {
                control = m_l_Wheel < 0 ? 9 : 8;
                changed = true;
            }
        }
        else if (ofs >= DIMOFS_BUTTON0 && ofs <= DIMOFS_BUTTON7)
        {
            const uint32_t button = ofs - DIMOFS_BUTTON0;
            const bool down = (events[i].dwData & 0x80) != 0;
            m_auc_Buttons[button] = down ? 0x80 : 0;
            if (capture && down && !changed)
            {
                control = static_cast<uint8_t>(button);
                changed = true;
            }
            // Further buttons still count as controls through m_auc_Buttons, but the menu pointer
            // knows just the first two.
            if (!menu || button > 1)
                continue;
            if (!down)
            {
                SendPointer(PCInputHooks::PointerUp, static_cast<int32_t>(button) + 1);
                continue;
            }
            const float now = PCClock_GetRealSeconds();
            float& last = m_af_LastPress[button];
            // A double click uses up the remembered press, so three quick presses give
            // PointerDown, DoubleClick, PointerDown and not two double clicks.
            if (last != NoPress && now - last <= DoubleClickSeconds)
            {
                last = NoPress;
                SendPointer(PCInputHooks::DoubleClick, static_cast<int32_t>(button) + 1);
            }
            else
            {
                last = now;
                m_l_Movement = 0; // motion counts from this press
                SendPointer(PCInputHooks::PointerDown, static_cast<int32_t>(button) + 1);
            }
        }
    }
    // A pointer that moved since the press never double-clicks.
    m_l_Movement += std::abs(m_l_MotionX) + std::abs(m_l_MotionY);
    // Both buttons forget their press at once, so the next press of either starts afresh as
    // PointerDown.
    if (m_l_Movement > DoubleClickDistance)
        m_af_LastPress[0] = m_af_LastPress[1] = NoPress;
}

// With keepPointerState set, the remembered presses and the movement since then survive, and a
// double click can still complete.
void PCDeviceMouse::ResetState(bool keepPointerState)
{
    m_l_MotionX = m_l_MotionY = m_l_Wheel = 0;
    std::memset(m_auc_Buttons, 0, sizeof m_auc_Buttons);
    if (!keepPointerState)
    {
        m_af_LastPress[0] = m_af_LastPress[1] = NoPress;
        m_l_Movement = 0;
    }
}

// Controls 0 to 7 are buttons, 8 and 9 the two wheel directions, and higher numbers read 0. The
// wheel sum is cleared by each Update, so a turn reads as pressed for one update.
float PCDeviceMouse::GetControlValue(uint32_t control) const
{
    if (control < 8)
        return (m_auc_Buttons[control] & 0x80) != 0 ? 1.0f : 0.0f;
    if (control == 8)
        return m_l_Wheel > 0 ? 1.0f : 0.0f;
    if (control == 9)
        return m_l_Wheel < 0 ? 1.0f : 0.0f;
    return 0.0f;
}

// Only the wheel directions form a pair; for other controls opposite is left untouched.
bool PCDeviceMouse::GetOppositeControl(uint32_t control, uint32_t& opposite) const
{
    if (control != 8 && control != 9)
        return false;
    opposite = control == 8 ? 9 : 8;
    return true;
}
