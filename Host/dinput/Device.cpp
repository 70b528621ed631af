// The device objects: the system keyboard and mouse fed by SDL's events, and
// SDL joysticks read when polled.
#include "Internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The three formats carry no object list. They work as identities: SetDataFormat compares
// addresses with FormatOf, so a copy with equal contents is refused. dwDataSize is the part that
// is read, as the exact size GetDeviceState demands from its caller.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, 256, 0, nullptr};
const DIDATAFORMAT c_dfDIMouse2 = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIMOUSESTATE2), 0, nullptr};
const DIDATAFORMAT c_dfDIJoystick = {
    sizeof(DIDATAFORMAT), sizeof(DIOBJECTDATAFORMAT), 0, sizeof(DIJOYSTATE), 0, nullptr};

namespace dinput
{
namespace
{
// These limits match the arrays of DIJOYSTATE: eight LONG axes counting the two sliders, 32
// buttons and four POVs. Raising one without changing the structure would make GetDeviceState
// write past its fields.
constexpr int MaxAxes = 8; // six axes, two sliders
constexpr int MaxButtons = 32;
constexpr int MaxHats = 4;
constexpr int MouseButtons = 5; // what SDL reports: left, right, middle and two side buttons

// Indexed by axis number, in the order of the LONG fields at the start of DIJOYSTATE, so entry a
// names the object at offset 4 * a.
const char* const g_axisNames[MaxAxes] = {"X Axis",     "Y Axis",     "Z Axis", "X Rotation",
                                          "Y Rotation", "Z Rotation", "Slider", "Slider"};

const DIDATAFORMAT* FormatOf(Kind kind)
{
    switch (kind)
    {
    case Kind::Keyboard:
        return &c_dfDIKeyboard;
    case Kind::Mouse:
        return &c_dfDIMouse2;
    default:
        return &c_dfDIJoystick;
    }
}

// Turns a hat position into hundredths of a degree, clockwise from up. Centred needs a value of
// its own because 0 already means up; combinations not listed read as centred too.
DWORD HatAngle(Uint8 hat)
{
    switch (hat)
    {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 0xFFFFFFFFu; // centred
    }
}
} // namespace

// Copies byte by byte, zero-extended, and cuts the text to fit: with capacity 4, "Mouse" becomes
// "Mou" and a terminator. The terminator is written in every case, so capacity must be at least 1.
void Widen(const char* text, WCHAR* out, size_t capacity)
{
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < capacity; ++i)
        out[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    // The loop stops with i at most capacity - 1, which leaves room for this.
    out[i] = 0;
}

// Takes over the joystick handle, which the destructor closes; it is null for the keyboard and the
// mouse. Registration happens under the shared lock, as does its counterpart in the destructor.
Device::Device(Kind kind, SDL_Joystick* joystick)
    : ComObject(IID_IDirectInputDevice8W), m_kind(kind), m_joystick(joystick)
{
    std::lock_guard<std::mutex> guard(State().lock);
    RegisterDevice(this);
}

Device::~Device()
{
    // Must come before the guard below: Unacquire takes the same non-recursive mutex, so calling
    // it with the lock held would deadlock.
    Unacquire();
    {
        std::lock_guard<std::mutex> guard(State().lock);
        ForgetDevice(this);
    }
    // Closed last, once the device is released and no longer registered.
    if (m_joystick != nullptr)
        SDL_JoystickClose(m_joystick);
}

// Tells the two unacquired states apart: input lost through a focus change or an unplugged
// joystick, or a device that simply is not acquired. It takes no lock, so callers hold
// State().lock, as the reading methods and Poll do.
HRESULT Device::Usable() const
{
    if (m_acquired)
        return DI_OK;
    return m_lost ? DIERR_INPUTLOST : DIERR_NOTACQUIRED;
}

int Device::AxisCount() const
{
    if (m_kind == Kind::Mouse)
        return 3;
    if (m_kind != Kind::Joystick)
        return 0;
    return std::min(SDL_JoystickNumAxes(m_joystick), MaxAxes);
}

// Builds the object list afresh for each call. An object's id is its type bits plus its instance
// number shifted left by eight, so the mouse wheel is 0x201 at offset 8, and the key with DIK code
// 30 is 0x1E04 at offset 30. EnumObjects and GetObjectInfo both work from this list, so ids and
// offsets agree between them.
std::vector<Device::Object> Device::Objects() const
{
    std::vector<Object> list;
    switch (m_kind)
    {
    case Kind::Keyboard:
        // Starts at 1 because DIK code 0 stands for no key. Codes without an SDL scan code are
        // left out, so the list is shorter than the 256 buttons GetCapabilities reports.
        for (int dik = 1; dik < 256; ++dik)
        {
            const int sc = HostDInput_ScancodeFromDik(static_cast<uint8_t>(dik));
            if (sc != SDL_SCANCODE_UNKNOWN)
                list.push_back({static_cast<DWORD>(dik), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(dik),
                                SDL_GetScancodeName(static_cast<SDL_Scancode>(sc))});
        }
        break;
    case Kind::Mouse:
        list.push_back({DIMOFS_X, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(0), "X Axis"});
        list.push_back({DIMOFS_Y, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(1), "Y Axis"});
        list.push_back({DIMOFS_Z, DIDFT_RELAXIS | DIDFT_MAKEINSTANCE(2), "Wheel"});
        for (int b = 0; b < MouseButtons; ++b)
            list.push_back({DIMOFS_BUTTON0 + static_cast<DWORD>(b), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b),
                            "Button " + std::to_string(b)});
        break;
    case Kind::Joystick:
    {
        const int axes = AxisCount();
        for (int a = 0; a < axes; ++a)
            list.push_back({static_cast<DWORD>(4 * a), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(a), g_axisNames[a]});
        const int hats = std::min(SDL_JoystickNumHats(m_joystick), MaxHats);
        for (int h = 0; h < hats; ++h)
            list.push_back({DIJOFS_POV(static_cast<DWORD>(h)), DIDFT_POV | DIDFT_MAKEINSTANCE(h), "Hat Switch"});
        const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), MaxButtons);
        for (int b = 0; b < buttons; ++b)
            list.push_back({DIJOFS_BUTTON(static_cast<DWORD>(b)), DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(b),
                            "Button " + std::to_string(b)});
        break;
    }
    }
    return list;
}

// The caller's dwSize is saved across the clearing; fields that the device has no value for read
// as zero.
void Device::Fill(const Object& o, DIDEVICEOBJECTINSTANCEW* info) const
{
    const DWORD size = info->dwSize;
    std::memset(info, 0, sizeof *info);
    info->dwSize = size;
    info->dwOfs = o.ofs;
    info->dwType = o.type;
    Widen(o.name.c_str(), info->tszName, 260);
}

HRESULT Device::GetCapabilities(DIDEVCAPS* caps)
{
    if (caps == nullptr || caps->dwSize < sizeof(DIDEVCAPS))
        return DIERR_INVALIDPARAM;
    const DWORD size = caps->dwSize;
    std::memset(caps, 0, sizeof *caps);
    caps->dwSize = size;
    caps->dwFlags = DIDC_ATTACHED;
    switch (m_kind)
    {
    case Kind::Keyboard:
        caps->dwDevType = DI8DEVTYPE_KEYBOARD;
        caps->dwButtons = 256;
        break;
    case Kind::Mouse:
        caps->dwDevType = DI8DEVTYPE_MOUSE;
        caps->dwAxes = 3;
        caps->dwButtons = MouseButtons;
        break;
    case Kind::Joystick:
        caps->dwDevType = DI8DEVTYPE_JOYSTICK;
        caps->dwAxes = static_cast<DWORD>(AxisCount());
        caps->dwButtons = static_cast<DWORD>(std::min(SDL_JoystickNumButtons(m_joystick), MaxButtons));
        caps->dwPOVs = static_cast<DWORD>(std::min(SDL_JoystickNumHats(m_joystick), MaxHats));
        // The joystick handle stays open after the hardware is unplugged, so attachment is asked
        // of SDL on each call.
        if (!SDL_JoystickGetAttached(m_joystick))
            caps->dwFlags = 0;
        break;
    }
    return DI_OK;
}

HRESULT Device::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, LPVOID ref, DWORD flags)
{
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    // No lock is held while the callback runs, so it may call back into the device, for example to
    // set an axis range.
    for (const Object& o : Objects())
    {
        // Only the type bits are compared, so DIDFT_AXIS (3) selects both relative (1) and
        // absolute (2) axes. Instance numbers in the flags play no part.
        if (flags != DIDFT_ALL && (DIDFT_GETTYPE(o.type) & flags) == 0)
            continue;
        DIDEVICEOBJECTINSTANCEW info{};
        info.dwSize = sizeof info;
        Fill(o, &info);
        if (callback(&info, ref) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

// Resolves a property's object to an axis number, or -1. By offset, 12 gives axis 3, while 14 is
// not a multiple of 4 and 32 is past the last slider. By id, 0x202 gives axis 2. The final check
// also rejects axes this joystick lacks, so the result can index m_axes directly.
int Device::AxisIndex(DWORD obj, DWORD how) const
{
    int axis = -1;
    if (how == DIPH_BYOFFSET && obj % 4 == 0 && obj < 4 * MaxAxes)
        axis = static_cast<int>(obj / 4);
    else if (how == DIPH_BYID && (DIDFT_GETTYPE(obj) & DIDFT_AXIS) != 0)
        axis = static_cast<int>(DIDFT_GETINSTANCE(obj));
    return axis >= 0 && axis < AxisCount() ? axis : -1;
}

HRESULT Device::GetProperty(REFDIPROP property, LPDIPROPHEADER header)
{
    if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    // Properties are small integers dressed as pointers, so they may be compared but never
    // dereferenced.
    if (property == DIPROP_BUFFERSIZE || property == DIPROP_VIDPID)
    {
        if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
            return DIERR_INVALIDPARAM;
        DWORD& out = reinterpret_cast<DIPROPDWORD*>(header)->dwData;
        if (property == DIPROP_BUFFERSIZE)
        {
            out = m_bufferSize;
            return DI_OK;
        }
        if (m_kind != Kind::Joystick)
            return DIERR_UNSUPPORTED;
        // Vendor in the low word, product in the high word: vendor 0x1234 and product 0xABCD give
        // 0xABCD1234.
        out = static_cast<DWORD>(SDL_JoystickGetVendor(m_joystick)) |
              (static_cast<DWORD>(SDL_JoystickGetProduct(m_joystick)) << 16);
        return DI_OK;
    }
    if (m_kind != Kind::Joystick)
        return DIERR_UNSUPPORTED;
    // A query for the whole device is answered from axis 0, whereas SetProperty applies such a
    // request to every axis. After axes have been set one by one, the answer therefore speaks for
    // the first only.
    const int axis =
        header->dwHow == DIPH_DEVICE ? (AxisCount() > 0 ? 0 : -1) : AxisIndex(header->dwObj, header->dwHow);
    if (axis < 0)
        return DIERR_OBJECTNOTFOUND;
    if (property == DIPROP_RANGE)
    {
        if (header->dwSize != sizeof(DIPROPRANGE))
            return DIERR_INVALIDPARAM;
        auto* range = reinterpret_cast<DIPROPRANGE*>(header);
        range->lMin = m_axes[axis].min;
        range->lMax = m_axes[axis].max;
        return DI_OK;
    }
    if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION)
    {
        if (header->dwSize != sizeof(DIPROPDWORD))
            return DIERR_INVALIDPARAM;
        reinterpret_cast<DIPROPDWORD*>(header)->dwData =
            property == DIPROP_DEADZONE ? m_axes[axis].deadZone : m_axes[axis].saturation;
        return DI_OK;
    }
    return DIERR_UNSUPPORTED;
}

HRESULT Device::SetProperty(REFDIPROP property, LPCDIPROPHEADER header)
{
    if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(State().lock);
    if (property == DIPROP_BUFFERSIZE)
    {
        if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
            return DIERR_INVALIDPARAM;
        // The buffer size is fixed while the device is acquired; the caller must unacquire first.
        // A change also throws away events still waiting.
        if (m_acquired)
            return DIERR_ACQUIRED;
        m_bufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        m_buffer.clear();
        return DI_OK;
    }
    if (m_kind != Kind::Joystick)
        return DIERR_UNSUPPORTED;
    // The range first..last covers all axes for a whole-device request. With no axes last is -1,
    // so the loops below do nothing and the call still succeeds.
    int first = 0, last = AxisCount() - 1;
    if (header->dwHow != DIPH_DEVICE)
    {
        first = last = AxisIndex(header->dwObj, header->dwHow);
        if (first < 0)
            return DIERR_OBJECTNOTFOUND;
    }
    if (property == DIPROP_RANGE)
    {
        if (header->dwSize != sizeof(DIPROPRANGE))
            return DIERR_INVALIDPARAM;
        const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
        // An empty or reversed range is refused, so the half-width that AxisValue scales by is
        // positive.
        if (range->lMin >= range->lMax)
            return DIERR_INVALIDPARAM;
        for (int a = first; a <= last; ++a)
        {
            m_axes[a].min = range->lMin;
            m_axes[a].max = range->lMax;
        }
        return DI_OK;
    }
    if (property == DIPROP_DEADZONE || property == DIPROP_SATURATION)
    {
        if (header->dwSize != sizeof(DIPROPDWORD))
            return DIERR_INVALIDPARAM;
        // Both values are in ten-thousandths of the axis's travel from its centre: 1000 is 10
        // percent, 10000 the full way.
        const DWORD v = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
        if (v > 10000)
            return DIERR_INVALIDPARAM;
        for (int a = first; a <= last; ++a)
            (property == DIPROP_DEADZONE ? m_axes[a].deadZone : m_axes[a].saturation) = v;
        return DI_OK;
    }
    return DIERR_UNSUPPORTED;
}

// Leaves the pointer alone for a nonexclusive mouse, and also when video is not running or no
// window of the program has the keyboard focus.
void Device::SetRelativeMode(bool on)
{
    // An exclusive mouse hides and holds the pointer, as relative mode does.
    if (m_kind == Kind::Mouse && (m_coop & DISCL_EXCLUSIVE) != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0 &&
        SDL_GetKeyboardFocus() != nullptr)
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

// Needs SetDataFormat first. A foreground device is refused while the program lacks focus, so a
// caller that got DIERR_INPUTLOST can retry until this succeeds. The inner block releases the
// mutex before SetRelativeMode calls into SDL.
HRESULT Device::Acquire()
{
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (m_format == nullptr)
            return DIERR_INVALIDPARAM;
        if (m_acquired)
            return DI_NOEFFECT;
        if ((m_coop & DISCL_FOREGROUND) != 0 && State().focusLost)
            return DIERR_OTHERAPPHASPRIO;
        if (m_kind == Kind::Joystick && !SDL_JoystickGetAttached(m_joystick))
            return DIERR_INPUTLOST;
        m_acquired = true;
        m_lost = false;
        // Starts clean, so that events and motion from an earlier acquisition are not reported as
        // new.
        m_buffer.clear();
        m_overflow = false;
        m_dx = m_dy = m_dz = 0;
    }
    SetRelativeMode(true);
    return DI_OK;
}

HRESULT Device::Unacquire()
{
    {
        std::lock_guard<std::mutex> guard(State().lock);
        if (!m_acquired)
            return DI_NOEFFECT;
        m_acquired = false;
        m_lost = false;
    }
    SetRelativeMode(false);
    return DI_OK;
}

// Drops foreground devices only; background ones keep their input. Like Buffer and Move it takes
// no lock itself, though it changes fields that other methods guard with State().lock, so the
// caller must hold it.
void Device::FocusLost()
{
    if (m_acquired && (m_coop & DISCL_FOREGROUND) != 0)
    {
        m_acquired = false;
        m_lost = true;
    }
}

// Queues one event for GetDeviceData. With a size of 2, a third event is dropped and sets
// m_overflow, which the next read reports. A size of 0 means the device is unbuffered and nothing
// is kept.
void Device::Buffer(DWORD ofs, DWORD data, DWORD time, DWORD sequence)
{
    if (!m_acquired || m_bufferSize == 0)
        return;
    if (m_buffer.size() >= m_bufferSize)
    {
        m_overflow = true; // the newest events are the ones lost
        return;
    }
    m_buffer.push_back({ofs, data, time, sequence, 0});
}

// Motion adds up between reads; GetDeviceState hands out the sum and resets it.
void Device::Move(Sint32 dx, Sint32 dy, Sint32 dz)
{
    if (!m_acquired)
        return;
    m_dx += dx;
    m_dy += dy;
    m_dz += dz;
}

// Maps SDL's raw position to the caller's range through the dead zone and saturation. With range
// -1000..1000, dead zone 1000 and saturation 9000, a raw 16384 is 0.5; (0.5 - 0.1) / (0.9 - 0.1)
// is again 0.5, giving 500. Anything from 0.9 outwards gives the full 1000, and anything within
// 0.1 gives the centre.
LONG Device::AxisValue(int axis) const
{
    if (axis >= AxisCount())
        return 0; // objects the device lacks read 0 in the format
    const Axis& a = m_axes[axis];
    const double centre = (static_cast<double>(a.min) + static_cast<double>(a.max)) / 2.0;
    // -1..1, with the dead zone read as the centre and the rest stretched
    // to the whole range, saturating at the saturation point.
    double n = std::clamp(SDL_JoystickGetAxis(m_joystick, axis) / 32768.0, -1.0, 1.0);
    const double dead = a.deadZone / 10000.0;
    // Keeps the divisor below positive even when saturation is set at or under the dead zone; the
    // axis then jumps from centre to its end.
    const double sat = std::max(a.saturation / 10000.0, dead + 1e-6);
    const double mag = std::fabs(n);
    // The calculation works on the magnitude, so copysign restores the direction.
    n = mag <= dead ? 0.0 : std::copysign(std::min((mag - dead) / (sat - dead), 1.0), n);
    const double half = (static_cast<double>(a.max) - static_cast<double>(a.min)) / 2.0;
    return static_cast<LONG>(std::lround(centre + n * half));
}

HRESULT Device::GetDeviceState(DWORD size, LPVOID data)
{
    // Runs before the lock is taken and before any checks, so that scripted events now due are
    // counted in this read.
    HostDInput_FeedScript();
    if (data == nullptr)
        return DIERR_INVALIDPARAM;
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The size must match the format exactly, which is what makes the fixed-size copies below fit
    // the caller's memory.
    if (m_format == nullptr || size != m_format->dwDataSize)
        return DIERR_INVALIDPARAM;
    if (const HRESULT hr = Usable(); hr != DI_OK)
        return hr;
    switch (m_kind)
    {
    case Kind::Keyboard:
        std::memcpy(data, s.keys, 256);
        break;
    case Kind::Mouse:
    {
        DIMOUSESTATE2 st{};
        st.lX = m_dx;
        st.lY = m_dy;
        st.lZ = m_dz;
        // Reading consumes the motion, so a second read with no movement in between returns zeros.
        // Buttons come from shared state and are not consumed; each mouse device has its own
        // motion but sees the same buttons.
        m_dx = m_dy = m_dz = 0;
        std::memcpy(st.rgbButtons, s.buttons, sizeof st.rgbButtons);
        std::memcpy(data, &st, sizeof st);
        break;
    }
    case Kind::Joystick:
    {
        DIJOYSTATE st{};
        // Lets the axis number pick its field, in the same order as the object offsets and
        // g_axisNames.
        LONG* axes[MaxAxes] = {&st.lX, &st.lY, &st.lZ, &st.lRx, &st.lRy, &st.lRz, &st.rglSlider[0], &st.rglSlider[1]};
        for (int a = 0; a < MaxAxes; ++a)
            *axes[a] = AxisValue(a);
        const int hats = std::min(SDL_JoystickNumHats(m_joystick), MaxHats);
        // All four POVs are filled: a missing hat left at 0 would read as pushed up.
        for (int h = 0; h < MaxHats; ++h)
            st.rgdwPOV[h] = h < hats ? HatAngle(SDL_JoystickGetHat(m_joystick, h)) : 0xFFFFFFFFu;
        const int buttons = std::min(SDL_JoystickNumButtons(m_joystick), MaxButtons);
        // A pressed button is marked by the high bit, 0x80.
        for (int b = 0; b < buttons; ++b)
            st.rgbButtons[b] = SDL_JoystickGetButton(m_joystick, b) != 0 ? 0x80 : 0;
        std::memcpy(data, &st, sizeof st);
        break;
    }
    }
    return DI_OK;
}

// Hands out the oldest events first and sets *inOut to the number taken. With null data the events
// are counted and, unless peeking, discarded, so a large count with null data empties the buffer.
HRESULT Device::GetDeviceData(DWORD objectSize, LPDIDEVICEOBJECTDATA data, LPDWORD inOut, DWORD flags)
{
    HostDInput_FeedScript();
    if (inOut == nullptr || (data != nullptr && objectSize != sizeof(DIDEVICEOBJECTDATA)))
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(State().lock);
    if (const HRESULT hr = Usable(); hr != DI_OK)
        return hr;
    // Joysticks are read by state only, whatever buffer size was set.
    if (m_bufferSize == 0 || m_kind == Kind::Joystick)
        return DIERR_NOTBUFFERED;
    const size_t n = std::min<size_t>(*inOut, m_buffer.size());
    if (data != nullptr)
        std::copy(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n), data);
    if ((flags & DIGDD_PEEK) == 0)
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(n));
    *inOut = static_cast<DWORD>(n);
    const bool overflow = m_overflow;
    // A peek leaves both the events and the overflow mark for the next real read.
    if ((flags & DIGDD_PEEK) == 0)
        m_overflow = false;
    return overflow ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT Device::SetDataFormat(LPCDIDATAFORMAT format)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (m_acquired)
        return DIERR_ACQUIRED;
    // Only the standard format of the device's own kind is understood.
    if (format != FormatOf(m_kind))
        return DIERR_INVALIDPARAM;
    m_format = format;
    return DI_OK;
}

HRESULT Device::SetCooperativeLevel(HWND window, DWORD flags)
{
    // Exactly one flag of each pair must be given: exclusive with foreground (5) passes, exclusive
    // with nonexclusive (3) fails.
    const DWORD share = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD ground = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if (share == 0 || share == (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE) || ground == 0 ||
        ground == (DISCL_FOREGROUND | DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    // A null window is taken as the program's whole set of windows: tools
    // that run the game without one still get their devices.
    if (m_kind == Kind::Keyboard && flags == (DISCL_EXCLUSIVE | DISCL_BACKGROUND))
        return DIERR_UNSUPPORTED;
    std::lock_guard<std::mutex> guard(State().lock);
    if (m_acquired)
        return DIERR_ACQUIRED;
    m_coop = flags;
    m_window = window;
    return DI_OK;
}

HRESULT Device::GetObjectInfo(LPDIDEVICEOBJECTINSTANCEW info, DWORD object, DWORD how)
{
    if (info == nullptr || info->dwSize != sizeof(DIDEVICEOBJECTINSTANCEW) || how == DIPH_DEVICE)
        return DIERR_INVALIDPARAM;
    // An id has to match in full, type bits and instance together, unlike the type filter of
    // EnumObjects.
    for (const Object& o : Objects())
        if ((how == DIPH_BYOFFSET && o.ofs == object) || (how == DIPH_BYID && o.type == object))
        {
            Fill(o, info);
            return DI_OK;
        }
    return DIERR_OBJECTNOTFOUND;
}

HRESULT Device::GetDeviceInfo(LPDIDEVICEINSTANCEW info)
{
    if (info == nullptr || info->dwSize != sizeof(DIDEVICEINSTANCEW))
        return DIERR_INVALIDPARAM;
    // Clears everything after dwSize, which keeps the size the caller filled in.
    std::memset(reinterpret_cast<char*>(info) + sizeof(DWORD), 0, sizeof *info - sizeof(DWORD));
    switch (m_kind)
    {
    case Kind::Keyboard:
        info->guidInstance = info->guidProduct = GUID_SysKeyboard;
        info->dwDevType = DI8DEVTYPE_KEYBOARD;
        Widen("Keyboard", info->tszInstanceName, 260);
        break;
    case Kind::Mouse:
        info->guidInstance = info->guidProduct = GUID_SysMouse;
        info->dwDevType = DI8DEVTYPE_MOUSE;
        Widen("Mouse", info->tszInstanceName, 260);
        break;
    case Kind::Joystick:
    {
        info->guidInstance = JoystickGuid(SDL_JoystickInstanceID(m_joystick));
        info->guidProduct = info->guidInstance;
        // The product GUID differs from the instance GUID in Data1, which holds the vendor and
        // product numbers packed as for DIPROP_VIDPID.
        info->guidProduct.Data1 = static_cast<DWORD>(SDL_JoystickGetVendor(m_joystick)) |
                                  (static_cast<DWORD>(SDL_JoystickGetProduct(m_joystick)) << 16);
        info->dwDevType = DI8DEVTYPE_JOYSTICK;
        // SDL may have no name for the joystick and then returns null, which Widen cannot take.
        const char* name = SDL_JoystickName(m_joystick);
        Widen(name != nullptr ? name : "Joystick", info->tszInstanceName, 260);
        break;
    }
    }
    std::memcpy(info->tszProductName, info->tszInstanceName, sizeof info->tszProductName);
    return DI_OK;
}

// Refreshes SDL's joystick state, which GetDeviceState reads without updating it. This is also
// where an unplugged joystick is noticed: it loses its acquisition, and reads return
// DIERR_INPUTLOST until Acquire succeeds again.
HRESULT Device::Poll()
{
    HostDInput_FeedScript();
    std::lock_guard<std::mutex> guard(State().lock);
    if (const HRESULT hr = Usable(); hr != DI_OK)
        return hr;
    if (m_kind != Kind::Joystick)
        return DI_NOEFFECT; // fed by events, nothing to poll
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(m_joystick))
    {
        m_acquired = false;
        m_lost = true;
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

IDirectInputDevice8W* CreateKeyboard()
{
    return new Device(Kind::Keyboard, nullptr);
}

IDirectInputDevice8W* CreateMouse()
{
    return new Device(Kind::Mouse, nullptr);
}

// Looks the joystick up by instance id, since SDL's device indexes shift as joysticks come and go.
// Returns null if it is gone or cannot be opened; otherwise the new device owns the opened handle.
IDirectInputDevice8W* CreateJoystick(SDL_JoystickID id)
{
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id)
        {
            SDL_Joystick* j = SDL_JoystickOpen(i);
            return j != nullptr ? new Device(Kind::Joystick, j) : nullptr;
        }
    return nullptr;
}
} // namespace dinput
