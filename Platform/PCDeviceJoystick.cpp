// A game controller: the standard joystick state read once a frame, its axes
// split into two half-controls each, and the first hat's four directions.
#include "PCDevice.h"

#include "PCLog.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr const char* ClassName = "PCDeviceJoystick";
constexpr uint32_t FirstAxisControl = 32;
constexpr uint32_t FirstHatControl = 48;
constexpr int32_t AxisRange = 32768;

// Index i runs from 0 to 7 in control order, so axis i owns controls 32 + 2i and 33 + 2i. The
// result points into s, not into the local table, and lives as long as s.
const LONG* Axes(const DIJOYSTATE& s, int i)
{
    const LONG* axes[8] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
    return axes[i];
}

// Only the low word is tested because some drivers report a centred hat as 65535 rather than
// 0xFFFFFFFF.
bool Centred(DWORD pov)
{
    return (pov & 0xFFFFu) == 0xFFFFu;
}

BOOL CALLBACK SetAxisRange(LPCDIDEVICEOBJECTINSTANCEW object, LPVOID ref)
{
    static_cast<PCDeviceJoystick*>(ref)->SetRange(object->dwType);
    return DIENUM_CONTINUE;
}

// A cleared state: nothing held and the hats centred (a hat at 0 would
// read as pushed up).
void Clear(DIJOYSTATE& s)
{
    std::memset(&s, 0, sizeof s);
    for (DWORD& pov : s.rgdwPOV)
        pov = 0xFFFFFFFFu;
}
} // namespace

bool PCDeviceJoystick::Init(HWND window, const GUID& instance)
{
    if (!Create(ClassName, instance, &c_dfDIJoystick, window))
        return false;
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof prop;
    prop.diph.dwHeaderSize = sizeof prop.diph;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = 2500; // a quarter of the range
    // Inside the dead zone an axis reads as its centre, which is 0 with the symmetric range set
    // below. Capture in Update() relies on that exact 0.
    HRESULT hr = m_p_Device->SetProperty(DIPROP_DEADZONE, &prop.diph);
    if (FAILED(hr))
    {
        PCLog_DebugPrintf("[Error] %s::Init() - %s() failed [%u]\n", ClassName, "SetProperty",
                          static_cast<uint32_t>(hr));
        return false;
    }
    prop.dwData = 0;
    hr = m_p_Device->GetProperty(DIPROP_VIDPID, &prop.diph);
    if (FAILED(hr))
    {
        PCLog_DebugPrintf("[Error] %s::Init() - %s() failed [%u]\n", ClassName, "GetProperty",
                          static_cast<uint32_t>(hr));
        return false;
    }
    m_uw_VendorId = static_cast<uint16_t>(prop.dwData & 0xFFFFu);
    m_uw_ProductId = static_cast<uint16_t>(prop.dwData >> 16);
    // The ranges go in before Acquire(), as DirectInput refuses to change this property on an
    // acquired device.
    m_p_Device->EnumObjects(&SetAxisRange, this, DIDFT_AXIS);
    Acquire();
    ResetState(false);
    return true;
}

void PCDeviceJoystick::SetRange(DWORD objectType)
{
    DIPROPRANGE range{};
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = objectType;
    range.diph.dwHow = DIPH_BYID;
    range.lMin = -AxisRange;
    range.lMax = AxisRange;
    const HRESULT hr = m_p_Device->SetProperty(DIPROP_RANGE, &range.diph);
    if (FAILED(hr))
        PCLog_DebugPrintf("[Error] PCDeviceJoystick::SetRange() - SetProperty() failed [%u]\n",
                          static_cast<uint32_t>(hr));
}

void PCDeviceJoystick::Update(bool capture, uint8_t& control, bool& changed)
{
    changed = false;
    // Capture looks for changes between two frames, so the old state is saved before the new one
    // overwrites it.
    m_st_LastState = m_st_State;
    if (Poll() == PollResult::Unavailable)
        return;
    if (FAILED(m_p_Device->GetDeviceState(sizeof m_st_State, &m_st_State)))
    {
        Clear(m_st_State);
        return;
    }
    if (!capture)
        return;
    for (uint32_t b = 0; b < 32; ++b)
        if ((m_st_State.rgbButtons[b] & 0x80) != 0 && (m_st_LastState.rgbButtons[b] & 0x80) == 0)
        {
            control = static_cast<uint8_t>(b);
            changed = true;
            return;
        }
    for (int a = 0; a < 8; ++a)
    {
        const LONG now = *Axes(m_st_State, a);
        // An axis counts only when it leaves 0, so one already held over is not captured. With lY
        // going from 0 to -20000, a is 1 and now is negative, giving control 32 + 2 + 0 = 34.
        if (*Axes(m_st_LastState, a) == 0 && now != 0)
        {
            control = static_cast<uint8_t>(FirstAxisControl + 2 * a + (now > 0 ? 1 : 0));
            changed = true;
            return;
        }
    }
    // The hat must come from its centre: rolling from one direction to another captures nothing.
    if (!Centred(m_st_LastState.rgdwPOV[0]))
        return;
    // Only the four straight directions are captured.
    switch (m_st_State.rgdwPOV[0])
    {
    case 0:
        control = FirstHatControl;
        break;
    case 9000:
        control = FirstHatControl + 3;
        break;
    case 18000:
        control = FirstHatControl + 1;
        break;
    case 27000:
        control = FirstHatControl + 2;
        break;
    default:
        return;
    }
    changed = true;
}

void PCDeviceJoystick::ResetState(bool)
{
    Clear(m_st_State);
    Clear(m_st_LastState);
}

float PCDeviceJoystick::GetControlValue(uint32_t control) const
{
    if (control < 32)
        return (m_st_State.rgbButtons[control] & 0x80) != 0 ? 1.0f : 0.0f;
    if (control < FirstHatControl)
    {
        const int axis = static_cast<int>((control - FirstAxisControl) / 2);
        // With a scale of 1, lX = -16384 gives -0.5; control 32 negates it to 0.5, while control
        // 33 keeps -0.5 and clamps to 0, so at most one half of an axis is above 0. The scale acts
        // before the clamp: a scale of 2 turns that half push into a full 1.0.
        float v = static_cast<float>(*Axes(m_st_State, axis)) / static_cast<float>(AxisRange);
        if (axis < 2)
            v *= m_f_StickScale;
        if ((control & 1) == 0)
            v = -v;
        return std::clamp(v, 0.0f, 1.0f);
    }
    const DWORD pov = m_st_State.rgdwPOV[0];
    if (control > 51 || Centred(pov))
        return 0.0f;
    bool on = false;
    // The angle is in hundredths of a degree clockwise from up. Each direction spans 55 degrees to
    // either side, so neighbours overlap near the diagonals: 4500 turns on both up (below 5500)
    // and right (above 3500). Up joins its tests with "or" because its span crosses 0.
    switch (control)
    {
    case 48:
        on = pov > 30500 || pov < 5500;
        break;
    case 49:
        on = pov > 12500 && pov < 23500;
        break;
    case 50:
        on = pov > 21500 && pov < 32500;
        break;
    default:
        on = pov > 3500 && pov < 14500;
        break;
    }
    return on ? 1.0f : 0.0f;
}

bool PCDeviceJoystick::GetOppositeControl(uint32_t control, uint32_t& opposite) const
{
    if (control < FirstAxisControl || control > 51)
        return false;
    // Pairs start on even numbers, so flipping the lowest bit swaps the two halves.
    opposite = control ^ 1u; // 32/33 ... 46/47, 48/49, 50/51
    return true;
}
