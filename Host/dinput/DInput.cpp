// The DirectInput object: device creation and enumeration, and the SDL
// subsystems it holds while it lives.
#include "Internal.h"

#include <algorithm>
#include <cstring>

namespace dinput
{
namespace
{
// Joystick instance GUIDs carry SDL's instance id in their first word.
constexpr GUID JoystickGuidBase = {0, 0x5344, 0x4C4A, {'S', 'D', 'L', 'J', 'O', 'Y', 0, 0}};

// Each object owns one use of SDL's event subsystem and, if it could be started, one of the
// joystick subsystem. DirectInput8Create takes them and the destructor gives them back.
class DirectInput final : public ComObject<IDirectInput8W>
{
public:
    HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device, LPUNKNOWN outer) override
    {
        if (device == nullptr)
            return E_POINTER;
        *device = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (instance == GUID_SysKeyboard)
            *device = CreateKeyboard();
        else if (instance == GUID_SysMouse)
            *device = CreateMouse();
        else if (SDL_JoystickID id; JoystickIdFromGuid(instance, id) && SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
            *device = CreateJoystick(id);
        // One test covers an unknown GUID, a joystick GUID while the joystick subsystem is down,
        // and a creation function that returned null.
        return *device != nullptr ? DI_OK : DIERR_DEVICENOTREG;
    }

    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD) override
    {
        // Device classes are numbered upward from DI8DEVCLASS_ALL at 0 to DI8DEVCLASS_GAMECTRL at
        // 4, so one upper bound rejects the rest.
        if (callback == nullptr || deviceClass > DI8DEVCLASS_GAMECTRL)
            return DIERR_INVALIDPARAM;
        // Reports one device and returns false once the callback asks to stop. The record lives on
        // the stack, so a callback must copy whatever it wants to keep.
        auto send = [&](const GUID& guid, DWORD type, const char* name)
        {
            DIDEVICEINSTANCEW info{};
            info.dwSize = sizeof info;
            info.guidInstance = info.guidProduct = guid;
            info.dwDevType = type;
            Widen(name, info.tszInstanceName, 260);
            Widen(name, info.tszProductName, 260);
            return callback(&info, ref) != DIENUM_STOP;
        };
        // A stop request is a normal end of the enumeration, so it still yields DI_OK.
        if ((deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_POINTER) &&
            !send(GUID_SysMouse, DI8DEVTYPE_MOUSE, "Mouse"))
            return DI_OK;
        if ((deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_KEYBOARD) &&
            !send(GUID_SysKeyboard, DI8DEVTYPE_KEYBOARD, "Keyboard"))
            return DI_OK;
        if ((deviceClass == DI8DEVCLASS_ALL || deviceClass == DI8DEVCLASS_GAMECTRL) &&
            SDL_WasInit(SDL_INIT_JOYSTICK) != 0)
        {
            SDL_JoystickUpdate(); // notices joysticks plugged in since
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
            {
                const char* name = SDL_JoystickNameForIndex(i);
                // The GUID is built from the instance id rather than the index i, because indices
                // shift as joysticks come and go.
                if (!send(JoystickGuid(SDL_JoystickGetDeviceInstanceID(i)), DI8DEVTYPE_JOYSTICK,
                          name != nullptr ? name : "Joystick"))
                    break;
            }
        }
        return DI_OK;
    }

    HRESULT GetDeviceStatus(REFGUID instance) override
    {
        if (instance == GUID_SysKeyboard || instance == GUID_SysMouse)
            return DI_OK;
        SDL_JoystickID id;
        if (!JoystickIdFromGuid(instance, id) || SDL_WasInit(SDL_INIT_JOYSTICK) == 0)
            return DIERR_DEVICENOTREG;
        // A well-formed GUID may name a joystick that has since been unplugged, so the id is
        // looked up among those present. The fall-through value is a success code, so callers must
        // compare against DI_OK rather than use SUCCEEDED().
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                return DI_OK;
        return DI_NOEFFECT; // not attached
    }

    // Expects the SDL subsystems to be started and State().objects already incremented; the
    // destructor undoes both.
    explicit DirectInput(bool joysticks) : ComObject(IID_IDirectInput8W), m_joysticks(joysticks) {}

    ~DirectInput() override
    {
        bool last;
        {
            std::lock_guard<std::mutex> guard(State().lock);
            last = --State().objects == 0;
        }
        // Runs while this object still holds its use of the event subsystem, which is given up
        // only at the end.
        if (last)
            StopEvents();
        // SDL counts its subsystems' users.
        if (m_joysticks)
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

private:
    // True if this object's joystick initialisation succeeded. Quitting without it would drop a
    // use that belongs to someone else.
    bool m_joysticks;
};
} // namespace

// The local static is built on the first call, which C++ makes thread-safe, and lasts until the
// program exits.
Shared& State()
{
    static Shared s;
    return s;
}

// Stores a bare pointer without taking ownership, so the device must be passed to ForgetDevice
// before it is destroyed.
void RegisterDevice(Device* device)
{
    State().devices.push_back(device);
}

void ForgetDevice(Device* device)
{
    auto& list = State().devices;
    // Removes every copy of the pointer and keeps the others in order; a pointer that was never
    // registered changes nothing.
    list.erase(std::remove(list.begin(), list.end(), device), list.end());
}

GUID JoystickGuid(SDL_JoystickID id)
{
    GUID g = JoystickGuidBase;
    g.Data1 = static_cast<uint32_t>(id);
    return g;
}

// The reverse of JoystickGuid: with the first word cleared, the rest must equal the base. Id 5
// gives Data1 = 5 and reads back as 5; on a mismatch id is left unset.
bool JoystickIdFromGuid(const GUID& guid, SDL_JoystickID& id)
{
    GUID base = guid;
    base.Data1 = 0;
    if (base != JoystickGuidBase)
        return false;
    id = static_cast<SDL_JoystickID>(guid.Data1);
    return true;
}
} // namespace dinput

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer)
{
    using namespace dinput;
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (iid != IID_IDirectInput8W)
        return E_NOINTERFACE;
    if (version != DIRECTINPUT_VERSION)
        return DIERR_INVALIDPARAM; // DIERR_BETADIRECTINPUTVERSION / OLDDIRECTINPUTVERSION
    // Comes after the argument checks and before the object count changes, so a failure up to here
    // leaves nothing to undo.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return DIERR_NOTINITIALIZED;
    // Joysticks are optional: without the subsystem none is attached.
    const bool joysticks = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (joysticks)
        SDL_JoystickEventState(SDL_IGNORE); // read by polling; no events to fill the queue
    bool first;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // The post-increment yields the old count, so only a step from 0 to 1 sets first. If all
        // objects are released and another is created, the start-up below runs again.
        first = State().objects++ == 0;
    }
    if (first)
    {
        StartEvents();
        LoadScript();
    }
    *out = static_cast<IDirectInput8W*>(new DirectInput(joysticks));
    return DI_OK;
}
