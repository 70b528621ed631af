// DirectInput 8 over SDL2: the system keyboard (SDL scan codes turned into
// the DIK numbering), the system mouse and SDL's joysticks. Only the wide
// interfaces exist. Devices see SDL's events through an event watch, so
// events pushed with SDL_PushEvent reach them exactly as a real device's do.
#pragma once

#include "Com.h"
#include "Win32.h"

#include <cstdint>

#define DIRECTINPUT_VERSION 0x0800

// Results.
#define DI_OK S_OK
#define DI_NOEFFECT S_FALSE
#define DI_BUFFEROVERFLOW S_FALSE
#define DI_PROPNOEFFECT S_FALSE
#define DI_POLLEDDEVICE static_cast<HRESULT>(2)
#define DIERR_INVALIDPARAM E_INVALIDARG
#define DIERR_NOINTERFACE E_NOINTERFACE
#define DIERR_UNSUPPORTED E_NOTIMPL
#define DIERR_OUTOFMEMORY E_OUTOFMEMORY
#define DIERR_OTHERAPPHASPRIO static_cast<HRESULT>(0x80070005u)
#define DIERR_OBJECTNOTFOUND static_cast<HRESULT>(0x80070002u)
#define DIERR_NOTACQUIRED static_cast<HRESULT>(0x8007000Cu)
#define DIERR_NOTINITIALIZED static_cast<HRESULT>(0x80070015u)
#define DIERR_INPUTLOST static_cast<HRESULT>(0x8007001Eu)
#define DIERR_ACQUIRED static_cast<HRESULT>(0x800700AAu)
#define DIERR_DEVICENOTREG static_cast<HRESULT>(0x80040154u)
#define DIERR_NOTBUFFERED static_cast<HRESULT>(0x80040207u)

// Cooperative levels.
#define DISCL_EXCLUSIVE 0x00000001u
#define DISCL_NONEXCLUSIVE 0x00000002u
#define DISCL_FOREGROUND 0x00000004u
#define DISCL_BACKGROUND 0x00000008u
#define DISCL_NOWINKEY 0x00000010u

// Device classes and types.
#define DI8DEVCLASS_ALL 0u
#define DI8DEVCLASS_DEVICE 1u
#define DI8DEVCLASS_POINTER 2u
#define DI8DEVCLASS_KEYBOARD 3u
#define DI8DEVCLASS_GAMECTRL 4u
#define DI8DEVTYPE_MOUSE 0x12u
#define DI8DEVTYPE_KEYBOARD 0x13u
#define DI8DEVTYPE_JOYSTICK 0x14u
#define DI8DEVTYPE_GAMEPAD 0x15u
#define GET_DIDEVICE_TYPE(t) ((t)&0xFFu)
#define DIEDFL_ALLDEVICES 0x00000000u
#define DIEDFL_ATTACHEDONLY 0x00000001u
#define DIENUM_STOP 0
#define DIENUM_CONTINUE 1

// Object types and the way a property names its object.
#define DIDFT_ALL 0x00000000u
#define DIDFT_RELAXIS 0x00000001u
#define DIDFT_ABSAXIS 0x00000002u
#define DIDFT_AXIS 0x00000003u
#define DIDFT_PSHBUTTON 0x00000004u
#define DIDFT_TGLBUTTON 0x00000008u
#define DIDFT_BUTTON 0x0000000Cu
#define DIDFT_POV 0x00000010u
#define DIDFT_MAKEINSTANCE(n) (static_cast<DWORD>(n) << 8)
#define DIDFT_GETINSTANCE(n) ((static_cast<DWORD>(n) >> 8) & 0xFFFFu)
#define DIDFT_GETTYPE(n) ((n)&0xFFu)
#define DIPH_DEVICE 0u
#define DIPH_BYOFFSET 1u
#define DIPH_BYID 2u

// GetDeviceData flags.
#define DIGDD_PEEK 0x00000001u

// Properties: small numbers standing for the property GUIDs.
typedef const GUID* REFDIPROP;
#define DIPROP_BUFFERSIZE (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(1)))
#define DIPROP_AXISMODE (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(2)))
#define DIPROP_RANGE (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(4)))
#define DIPROP_DEADZONE (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(5)))
#define DIPROP_SATURATION (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(6)))
#define DIPROP_VIDPID (reinterpret_cast<REFDIPROP>(static_cast<uintptr_t>(24)))

struct DIPROPHEADER
{
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};
typedef DIPROPHEADER* LPDIPROPHEADER;
typedef const DIPROPHEADER* LPCDIPROPHEADER;

struct DIPROPDWORD
{
    DIPROPHEADER diph;
    DWORD dwData;
};

struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

// Data formats: the stand-in knows the three standard ones by address.
struct DIOBJECTDATAFORMAT
{
    const GUID* pguid;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
};

struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    const DIOBJECTDATAFORMAT* rgodf;
};
typedef const DIDATAFORMAT* LPCDIDATAFORMAT;

extern const DIDATAFORMAT c_dfDIKeyboard; // 256 bytes, one per DIK code
extern const DIDATAFORMAT c_dfDIMouse2;   // DIMOUSESTATE2
extern const DIDATAFORMAT c_dfDIJoystick; // DIJOYSTATE

struct DIMOUSESTATE2
{
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[8];
};
static_assert(sizeof(DIMOUSESTATE2) == 20);

struct DIJOYSTATE
{
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[32];
};
static_assert(sizeof(DIJOYSTATE) == 80);

// Offsets of the objects in the mouse and joystick formats.
#define DIMOFS_X 0u
#define DIMOFS_Y 4u
#define DIMOFS_Z 8u
#define DIMOFS_BUTTON0 12u
#define DIMOFS_BUTTON7 19u
#define DIJOFS_X 0u
#define DIJOFS_Y 4u
#define DIJOFS_Z 8u
#define DIJOFS_RX 12u
#define DIJOFS_RY 16u
#define DIJOFS_RZ 20u
#define DIJOFS_SLIDER(n) (24u + 4u * (n))
#define DIJOFS_POV(n) (32u + 4u * (n))
#define DIJOFS_BUTTON(n) (48u + (n))

// One buffered event.
struct DIDEVICEOBJECTDATA
{
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp; // milliseconds
    DWORD dwSequence;
    UINT_PTR uAppData;
};
typedef DIDEVICEOBJECTDATA* LPDIDEVICEOBJECTDATA;

struct DIDEVCAPS
{
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
#define DIDC_ATTACHED 0x00000001u

struct DIDEVICEINSTANCEW
{
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    WCHAR tszInstanceName[260];
    WCHAR tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
typedef DIDEVICEINSTANCEW* LPDIDEVICEINSTANCEW;
typedef const DIDEVICEINSTANCEW* LPCDIDEVICEINSTANCEW;

struct DIDEVICEOBJECTINSTANCEW
{
    DWORD dwSize;
    GUID guidType;
    DWORD dwOfs;
    DWORD dwType;
    DWORD dwFlags;
    WCHAR tszName[260];
    DWORD dwFFMaxForce;
    DWORD dwFFForceResolution;
    WORD wCollectionNumber;
    WORD wDesignatorIndex;
    WORD wUsagePage;
    WORD wUsage;
    DWORD dwDimension;
    WORD wExponent;
    WORD wReportId;
};
typedef DIDEVICEOBJECTINSTANCEW* LPDIDEVICEOBJECTINSTANCEW;
typedef const DIDEVICEOBJECTINSTANCEW* LPCDIDEVICEOBJECTINSTANCEW;

typedef BOOL(CALLBACK* LPDIENUMDEVICESCALLBACKW)(LPCDIDEVICEINSTANCEW, LPVOID);
typedef BOOL(CALLBACK* LPDIENUMDEVICEOBJECTSCALLBACKW)(LPCDIDEVICEOBJECTINSTANCEW, LPVOID);

struct IDirectInputDevice8W : public IUnknown
{
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT GetProperty(REFDIPROP property, LPDIPROPHEADER header) = 0;
    virtual HRESULT SetProperty(REFDIPROP property, LPCDIPROPHEADER header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD size, LPVOID data) = 0;
    virtual HRESULT GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD object, DWORD how) = 0;
    virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEW info) = 0;
    virtual HRESULT Poll() = 0;
};
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8W;
typedef IDirectInputDevice8W* LPDIRECTINPUTDEVICE8;
typedef IDirectInputDevice8W IDirectInputDevice8;

struct IDirectInput8W : public IUnknown
{
    virtual HRESULT CreateDevice(REFGUID instance, LPDIRECTINPUTDEVICE8W* device, LPUNKNOWN outer) = 0;
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, LPVOID ref, DWORD flags) = 0;
    virtual HRESULT GetDeviceStatus(REFGUID instance) = 0;
};
typedef IDirectInput8W* LPDIRECTINPUT8W;
typedef IDirectInput8W* LPDIRECTINPUT8;
typedef IDirectInput8W IDirectInput8;

// Our own identifiers: only compared, never interpreted.
inline constexpr IID IID_IDirectInput8W = {0x56415245, 0x4449, 0x3801, {'D', 'I', 'N', 'P', 'U', 'T', '8', 'W'}};
inline constexpr IID IID_IDirectInputDevice8W = {0x56415245, 0x4449, 0x3802, {'D', 'I', 'D', 'E', 'V', '8', 'W', 0}};
inline constexpr GUID GUID_SysKeyboard = {0x56415245, 0x4449, 0x3803, {'K', 'E', 'Y', 'B', 'O', 'A', 'R', 'D'}};
inline constexpr GUID GUID_SysMouse = {0x56415245, 0x4449, 0x3804, {'M', 'O', 'U', 'S', 'E', 0, 0, 0}};

// Creates the DirectInput object (version 0x0800, IID_IDirectInput8W only).
// It starts SDL's event and joystick subsystems; the last object released
// stops them.
HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out, LPUNKNOWN outer);

// Host side. The DIK code of an SDL scan code (0 for none) and back.
uint8_t HostDInput_DikFromScancode(int scancode);
int HostDInput_ScancodeFromDik(uint8_t dik);
// Pushes the events of the scripted input file whose time has come (the
// devices call it whenever they are read).
void HostDInput_FeedScript();
// The script's times count from now on: the program calls it when its run
// starts, so that its screenshot times and the script's share one start.
void HostDInput_RestartScriptClock();
// The script's clock in milliseconds (a clock that never goes back), in
// place of the wall clock; null gives the wall clock back. The script's
// times then count from this call.
void HostDInput_SetScriptClock(uint64_t (*millisecondsNow)());
// Told true as the script's "wait" stands the program, false as it goes on:
// the program tells whoever watches it that it stands on purpose.
void HostDInput_SetStandingHook(void (*standing)(bool));
