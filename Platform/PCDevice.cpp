// What the three input devices share: creating the DirectInput device and
// getting it back after it was lost.
#include "PCDevice.h"

#include "PCLog.h"

PCDevice::~PCDevice()
{
    if (m_p_Device != nullptr)
    {
        m_p_Device->Unacquire();
        m_p_Device->Release();
    }
}

namespace
{
void Failed(const char* className, const char* call, HRESULT hr)
{
    PCLog_DebugPrintf("[Error] %s::Init() - %s() failed [%u]\n", className, call, static_cast<uint32_t>(hr));
}
} // namespace

// Leaves the device unacquired, because the data format, the cooperative level and the buffer size
// must be set before Acquire(). When a step after CreateDevice fails, the device object stays held
// until the next Create() or the destructor releases it.
bool PCDevice::Create(const char* className, REFGUID instance, const DIDATAFORMAT* format, HWND window)
{
    if (m_p_Device != nullptr)
    {
        m_p_Device->Unacquire();
        m_p_Device->Release();
        m_p_Device = nullptr;
    }
    HRESULT hr = m_p_DirectInput->CreateDevice(instance, &m_p_Device, nullptr);
    if (FAILED(hr))
    {
        m_p_Device = nullptr;
        Failed(className, "CreateDevice", hr);
        return false;
    }
    hr = m_p_Device->SetDataFormat(format);
    if (FAILED(hr))
    {
        Failed(className, "SetDataFormat", hr);
        return false;
    }
    // At foreground level the device is lost when the window leaves the foreground; Poll() takes
    // it back.
    hr = m_p_Device->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    if (FAILED(hr))
    {
        Failed(className, "SetCooperativeLevel", hr);
        return false;
    }
    return true;
}

bool PCDevice::SetBufferSize(const char* className, DWORD events)
{
    DIPROPDWORD prop{};
    prop.diph.dwSize = sizeof prop;
    prop.diph.dwHeaderSize = sizeof prop.diph;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = events;
    const HRESULT hr = m_p_Device->SetProperty(DIPROP_BUFFERSIZE, &prop.diph);
    if (FAILED(hr))
    {
        Failed(className, "SetProperty", hr);
        return false;
    }
    return true;
}

bool PCDevice::Acquire()
{
    // A window in the background cannot take the device yet: the first
    // poll in the foreground acquires it.
    return SUCCEEDED(m_p_Device->Acquire());
}

// Only the two codes for a lost device lead to a new Acquire(); another result, even a failure,
// counts as Read. ResetState() is virtual, so the derived class drops its own held controls when
// the device stays away.
PCDevice::PollResult PCDevice::Poll()
{
    const HRESULT hr = m_p_Device->Poll();
    if (hr != DIERR_INPUTLOST && hr != DIERR_NOTACQUIRED)
        return PollResult::Read;
    if (FAILED(m_p_Device->Acquire()))
    {
        ResetState(false);
        return PollResult::Unavailable;
    }
    return PollResult::Reacquired;
}

DWORD PCDevice::ReadEvents(DIDEVICEOBJECTDATA (&events)[256])
{
    DWORD count = 256;
    // The count goes in as the capacity and comes back as the number of events copied; flag 0 also
    // removes them from the device's buffer.
    return SUCCEEDED(m_p_Device->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0)) ? count : 0;
}
