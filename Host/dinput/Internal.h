// Private to the DirectInput stand-in: the state the SDL event watch shares
// with the device objects.
#pragma once

#include "DInput.h"

#include <SDL.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace dinput
{
// ASCII text into a wide buffer of capacity characters, terminated.
void Widen(const char* text, WCHAR* out, size_t capacity);

// COM's identity and reference count for the stand-in's objects: the count
// is kept under the shared lock, and the object deletes itself at zero.
template <class Interface> class ComObject : public Interface
{
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

protected:
    explicit ComObject(const IID& iid) : m_iid(iid) {}

private:
    const IID& m_iid;
    uint32_t m_refs = 1;
};

enum class Kind
{
    Keyboard,
    Mouse,
    Joystick,
};

// One device object; the event watch feeds it under the shared lock.
class Device final : public ComObject<IDirectInputDevice8W>
{
public:
    Device(Kind kind, SDL_Joystick* joystick);
    ~Device() override;

    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) override;
    HRESULT GetProperty(REFDIPROP property, LPDIPROPHEADER header) override;
    HRESULT SetProperty(REFDIPROP property, LPCDIPROPHEADER header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, LPVOID data) override;
    HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) override;
    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD object, DWORD how) override;
    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEW info) override;
    HRESULT Poll() override;

    Kind GetKind() const { return m_kind; }
    // With the shared lock held.
    void Buffer(DWORD ofs, DWORD data, DWORD time, DWORD sequence);
    void Move(Sint32 dx, Sint32 dy, Sint32 dz);
    void FocusLost();

private:
    struct Axis
    {
        LONG min = 0;
        LONG max = 65535;
        DWORD deadZone = 0; // of 10000
        DWORD saturation = 10000;
    };
    struct Object
    {
        DWORD ofs;
        DWORD type;
        std::string name;
    };

    // DI_OK when acquired, else the error that says why not.
    HRESULT Usable() const;
    std::vector<Object> Objects() const;
    int AxisIndex(DWORD obj, DWORD how) const;
    int AxisCount() const;
    LONG AxisValue(int axis) const;
    void Fill(const Object& o, DIDEVICEOBJECTINSTANCEW* info) const;
    void SetRelativeMode(bool on);

    Kind m_kind;
    const DIDATAFORMAT* m_format = nullptr;
    DWORD m_coop = 0;
    HWND m_window = nullptr;
    bool m_acquired = false;
    bool m_lost = false;
    DWORD m_bufferSize = 0;
    std::deque<DIDEVICEOBJECTDATA> m_buffer;
    bool m_overflow = false;
    LONG m_dx = 0, m_dy = 0, m_dz = 0;
    SDL_Joystick* m_joystick = nullptr;
    Axis m_axes[8];
};

struct Shared
{
    std::mutex lock;
    int objects = 0;        // live DirectInput objects
    uint8_t keys[256] = {}; // by DIK code
    uint8_t buttons[8] = {};
    bool focusLost = false;
    DWORD sequence = 0;
    std::vector<Device*> devices;
};
Shared& State();

// The DirectInput button number of an SDL mouse button, -1 for none.
int MouseButtonIndex(int sdlButton);
int SdlMouseButton(int index);

// Called with the shared lock held.
void RegisterDevice(Device* device);
void ForgetDevice(Device* device);

// The SDL event watch and the scripted input file.
void StartEvents();
void StopEvents();
void LoadScript();

IDirectInputDevice8W* CreateKeyboard();
IDirectInputDevice8W* CreateMouse();
// Null when no joystick with that instance id is attached.
IDirectInputDevice8W* CreateJoystick(SDL_JoystickID id);

GUID JoystickGuid(SDL_JoystickID id);

template <class Interface> HRESULT ComObject<Interface>::QueryInterface(REFIID iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == m_iid)
    {
        AddRef();
        *out = static_cast<Interface*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

template <class Interface> uint32_t ComObject<Interface>::AddRef()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return ++m_refs;
}

template <class Interface> uint32_t ComObject<Interface>::Release()
{
    uint32_t left;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        left = --m_refs;
    }
    if (left == 0)
        delete this;
    return left;
}
bool JoystickIdFromGuid(const GUID& guid, SDL_JoystickID& id);
} // namespace dinput
