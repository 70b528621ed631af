// The DirectInput stand-in driven through SDL's event queue and SDL's
// virtual joysticks: no real device is read.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <atomic>
#include <thread>
#include <vector>

#include <unistd.h>

#include "DInput.h"

namespace
{
// The handle is a made-up nonzero number with no window behind it; the tests only pass it to
// SetCooperativeLevel.
HWND Window()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

// Queues a key event for the next device call to pick up. ASSERT_EQ inside a void helper leaves
// only the helper, so a failed push is recorded but the calling test runs on.
void PushKey(SDL_Scancode sc, bool down, bool repeat = false)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    // Only the scancode is filled in; the key symbol stays 0, so the device has to work from the
    // scancode.
    e.key.keysym.scancode = sc;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Takes SDL's button number, where left is 1, middle 2 and right 3. DirectInput counts left 0,
// right 1, middle 2, so the tests expect different indices from those they push.
void PushButton(Uint8 button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// The event carries window ID 0, so it names no particular window; the devices have to react to
// the kind of event alone.
void PushFocus(bool gained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
}

// Gives each test its own DirectInput object and a list of the devices opened from it. A test that
// calls CreateDevice itself adds the device to m_devices, so that TearDown releases it too, even
// when an assertion ends the test early.
class DInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        void* out = nullptr;
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr), DI_OK);
        m_di = static_cast<IDirectInput8W*>(out);
    }
    void TearDown() override
    {
        // Devices go before the interface that created them.
        for (IDirectInputDevice8W* d : m_devices)
            d->Release();
        // A test that stops between losing and regaining the focus would leave it lost. The gain
        // is pushed while m_di is still alive and ahead of the flush.
        PushFocus(true);
        m_di->Release();
        // SDL's event queue belongs to the process, so anything left in it would reach the next
        // test's devices.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Takes a device through the whole setup and hands it back acquired. The steps before Acquire
    // matter: without a data format Acquire fails, as AcquisitionFollowsTheFocus shows. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value; the result is
    // null only when no device was created.
    IDirectInputDevice8W* Open(const GUID& guid, const DIDATAFORMAT* format, DWORD buffer)
    {
        IDirectInputDevice8W* d = nullptr;
        EXPECT_EQ(m_di->CreateDevice(guid, &d, nullptr), DI_OK);
        if (d == nullptr)
            return nullptr;
        // Listed before the remaining steps, so the device is released even if one of them fails.
        m_devices.push_back(d);
        EXPECT_EQ(d->SetDataFormat(format), DI_OK);
        EXPECT_EQ(d->SetCooperativeLevel(Window(), DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // The header gives the size of the whole structure, its own size, object 0 and "the device
        // as a whole". The value after it is the buffer's length in events, not bytes; 0 leaves
        // the device unbuffered.
        DIPROPDWORD p{{sizeof p, sizeof p.diph, 0, DIPH_DEVICE}, buffer};
        EXPECT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
        EXPECT_EQ(d->Acquire(), DI_OK);
        return d;
    }

    // Takes out up to 64 buffered changes. Flags of 0 remove them from the buffer, so a second
    // call returns only what came since. A test that expects an overflow passes that code as the
    // wanted result.
    static std::vector<DIDEVICEOBJECTDATA> Read(IDirectInputDevice8W* d, HRESULT expected = DI_OK)
    {
        std::vector<DIDEVICEOBJECTDATA> events(64);
        // Goes in as the room in the array and comes back as the number of events written, which
        // then trims the vector.
        DWORD n = 64;
        EXPECT_EQ(d->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events.data(), &n, 0), expected);
        events.resize(n);
        return events;
    }

    IDirectInput8W* m_di = nullptr;
    // Holds one reference per device, dropped in TearDown; a test must not release a listed device
    // itself.
    std::vector<IDirectInputDevice8W*> m_devices;
};
} // namespace

TEST(DInputKeys, ScanCodesMapToDikNumbers)
{
    // The digit row runs 1 to 9 and then 0, so the 0 key is 11 and not 2. Codes from 128 up are
    // mostly the extended keys: right Ctrl is left Ctrl's 29 plus 128, which is 157. An unknown
    // scancode gives 0, meaning no key.
    struct Case
    {
        SDL_Scancode sc;
        uint8_t dik;
    } cases[] = {{SDL_SCANCODE_ESCAPE, 1},        {SDL_SCANCODE_0, 11},
                 {SDL_SCANCODE_BACKSPACE, 14},    {SDL_SCANCODE_W, 17},
                 {SDL_SCANCODE_LSHIFT, 42},       {SDL_SCANCODE_SPACE, 57},
                 {SDL_SCANCODE_KP_1, 79},         {SDL_SCANCODE_KP_0, 82},
                 {SDL_SCANCODE_KP_PERIOD, 83},    {SDL_SCANCODE_RCTRL, 157},
                 {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_HOME, 199},
                 {SDL_SCANCODE_UP, 200},          {SDL_SCANCODE_LEFT, 203},
                 {SDL_SCANCODE_END, 207},         {SDL_SCANCODE_DELETE, 211},
                 {SDL_SCANCODE_F13, 0x64},        {SDL_SCANCODE_UNKNOWN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(HostDInput_DikFromScancode(c.sc), c.dik) << SDL_GetScancodeName(c.sc);
    // Every DIK code with a key maps back to itself.
    int keys = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int dik = 1; dik < 256; ++dik)
    {
        const int sc = HostDInput_ScancodeFromDik(static_cast<uint8_t>(dik));
        if (sc == SDL_SCANCODE_UNKNOWN)
            continue;
        ++keys;
        EXPECT_EQ(HostDInput_DikFromScancode(sc), dik);
    }
    // Codes without a key are skipped above, so an empty table would pass the loop unchecked; this
    // count rules that out.
    EXPECT_GT(keys, 100);
}

// Four pushed events must leave three buffered changes, while the state array shows only where the
// keys ended up: Space up, right Ctrl down.
TEST_F(DInputTest, KeyboardBuffersChangesInOrderAndKeepsState)
{
    IDirectInputDevice8W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 16);
    ASSERT_NE(kb, nullptr);
    PushKey(SDL_SCANCODE_SPACE, true);
    PushKey(SDL_SCANCODE_SPACE, true, true); // a repeat is no change
    PushKey(SDL_SCANCODE_RCTRL, true);
    PushKey(SDL_SCANCODE_SPACE, false);
    // DI_NOEFFECT is a success code: the keyboard needs no polling, and the call is harmless.
    EXPECT_EQ(kb->Poll(), DI_NOEFFECT);
    const auto events = Read(kb);
    ASSERT_EQ(events.size(), 3u);
    // In the keyboard format an object's offset is its DIK number, so 57 is Space and 157 right
    // Ctrl. The high bit, 0x80, means down and 0 means up.
    EXPECT_EQ(events[0].dwOfs, 57u);
    EXPECT_EQ(events[0].dwData, 0x80u);
    EXPECT_EQ(events[1].dwOfs, 157u);
    EXPECT_EQ(events[2].dwOfs, 57u);
    EXPECT_EQ(events[2].dwData, 0u);
    // Sequence numbers rise with each change, which lets a caller put events of several devices in
    // order.
    EXPECT_LT(events[0].dwSequence, events[1].dwSequence);
    BYTE keys[256];
    ASSERT_EQ(kb->GetDeviceState(sizeof keys, keys), DI_OK);
    EXPECT_EQ(keys[57], 0);
    EXPECT_EQ(keys[157], 0x80);
    // GetKeyState sees the same events: right Ctrl alone is enough for VK_CONTROL, and its top bit
    // marks the key as held.
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0x8000);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    // The size must match the data format, 256 bytes for the keyboard; 100 is refused instead of
    // being filled in part.
    EXPECT_EQ(kb->GetDeviceState(100, keys), DIERR_INVALIDPARAM);
    // Lets the key go and reads the change, so right Ctrl does not stay held in the state.
    PushKey(SDL_SCANCODE_RCTRL, false);
    EXPECT_TRUE(Read(kb).size() == 1);
}

// With room for two events and three presses, the oldest two are kept and the newest is dropped.
// The overflow is reported by the read that empties the buffer, and the read after it is an
// ordinary empty success.
TEST_F(DInputTest, BufferOverflowAndUnbufferedDevices)
{
    IDirectInputDevice8W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 2);
    ASSERT_NE(kb, nullptr);
    PushKey(SDL_SCANCODE_A, true);
    PushKey(SDL_SCANCODE_B, true);
    PushKey(SDL_SCANCODE_C, true); // lost
    auto events = Read(kb, DI_BUFFEROVERFLOW);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].dwOfs, 0x30u); // B
    EXPECT_TRUE(Read(kb, DI_OK).empty());
    for (SDL_Scancode sc : {SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C})
        PushKey(sc, false);

    // A second device on the same keyboard, with a buffer length of 0: it can be acquired, but
    // asking it for buffered data is an error and not an empty result.
    IDirectInputDevice8W* plain = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 0);
    DWORD n = 4;
    DIDEVICEOBJECTDATA d[4];
    EXPECT_EQ(plain->GetDeviceData(sizeof d[0], d, &n, 0), DIERR_NOTBUFFERED);
}

TEST_F(DInputTest, AcquisitionFollowsTheFocus)
{
    IDirectInputDevice8W* kb = Open(GUID_SysKeyboard, &c_dfDIKeyboard, 8);
    ASSERT_NE(kb, nullptr);
    // Created by hand, because Open would set the format and acquire it, and this device has to be
    // seen before both steps.
    IDirectInputDevice8W* idle = nullptr;
    ASSERT_EQ(m_di->CreateDevice(GUID_SysKeyboard, &idle, nullptr), DI_OK);
    m_devices.push_back(idle);
    EXPECT_EQ(idle->Acquire(), DIERR_INVALIDPARAM); // no data format yet
    // A format naming mouse objects does not fit a keyboard, and the refusal leaves the device
    // ready for the right one.
    ASSERT_EQ(idle->SetDataFormat(&c_dfDIMouse2), DIERR_INVALIDPARAM);
    BYTE keys[256];
    ASSERT_EQ(idle->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    // Having a format is not enough: the only Acquire on this device failed, so its state cannot
    // be read.
    EXPECT_EQ(idle->GetDeviceState(sizeof keys, keys), DIERR_NOTACQUIRED);

    PushFocus(false);
    // A device that was acquired and lost the focus answers DIERR_INPUTLOST, unlike the one above
    // that was never acquired and answers DIERR_NOTACQUIRED.
    EXPECT_EQ(kb->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(kb->GetDeviceState(sizeof keys, keys), DIERR_INPUTLOST);
    // Open asked for exclusive foreground access, so the device cannot be taken back until the
    // focus returns.
    EXPECT_EQ(kb->Acquire(), DIERR_OTHERAPPHASPRIO);
    PushKey(SDL_SCANCODE_Q, true); // not seen by an unacquired device
    PushFocus(true);
    // After the focus comes back the caller acquires again before it reads.
    EXPECT_EQ(kb->Acquire(), DI_OK);
    EXPECT_EQ(kb->Poll(), DI_NOEFFECT);
    EXPECT_TRUE(Read(kb).empty());
    ASSERT_EQ(kb->GetDeviceState(sizeof keys, keys), DI_OK);
    // Code 16 is Q. Its press left no buffered event, as the empty read shows, yet the state array
    // reports the key as down.
    EXPECT_EQ(keys[16], 0x80); // the state is the keyboard's, whoever held it
    PushKey(SDL_SCANCODE_Q, false);
}

// Four SDL events become five records, because one motion event is split into an X and a Y change.
// The records keep the order of the pushes.
TEST_F(DInputTest, MouseMotionWheelAndButtons)
{
    IDirectInputDevice8W* mouse = Open(GUID_SysMouse, &c_dfDIMouse2, 32);
    ASSERT_NE(mouse, nullptr);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(mouse->GetCapabilities(&caps), DI_OK);
    // The middle button is checked below, so two buttons would not do.
    EXPECT_GT(caps.dwButtons, 2u);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 7;
    e.motion.yrel = -3;
    SDL_PushEvent(&e);
    // The event is a union; clearing it keeps the motion fields from showing through as wheel
    // fields.
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -1;
    SDL_PushEvent(&e);
    PushButton(SDL_BUTTON_RIGHT, true);
    PushButton(SDL_BUTTON_MIDDLE, true);
    const auto events = Read(mouse);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].dwOfs, DIMOFS_X);
    // dwData is unsigned, so a movement is cast back to LONG to recover its sign.
    EXPECT_EQ(static_cast<LONG>(events[0].dwData), 7);
    EXPECT_EQ(events[1].dwOfs, DIMOFS_Y);
    EXPECT_EQ(static_cast<LONG>(events[1].dwData), -3);
    EXPECT_EQ(events[2].dwOfs, DIMOFS_Z);
    // One wheel step counts 120, so a step of -1 arrives as -120.
    EXPECT_EQ(static_cast<LONG>(events[2].dwData), -120);
    // SDL's right button, 3, is DirectInput's button 1, and SDL's middle, 2, is button 2.
    EXPECT_EQ(events[3].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(events[4].dwOfs, DIMOFS_BUTTON0 + 2);
    DIMOUSESTATE2 st{};
    ASSERT_EQ(mouse->GetDeviceState(sizeof st, &st), DI_OK);
    EXPECT_EQ(st.lX, 7);
    EXPECT_EQ(st.lY, -3);
    EXPECT_EQ(st.lZ, -120);
    EXPECT_EQ(st.rgbButtons[0], 0);
    EXPECT_EQ(st.rgbButtons[1], 0x80);
    // The axes are relative: the first GetDeviceState handed out the 7 and started the sum again,
    // so with no motion in between this one gives 0.
    ASSERT_EQ(mouse->GetDeviceState(sizeof st, &st), DI_OK);
    EXPECT_EQ(st.lX, 0); // motion since the last read
    PushButton(SDL_BUTTON_RIGHT, false);
    PushButton(SDL_BUTTON_MIDDLE, false);
}

TEST_F(DInputTest, VirtualJoystickEnumeratedWithRangeDeadZoneAndHat)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    desc.nbuttons = 4;
    desc.nhats = 1;
    desc.vendor_id = 0x045E;
    desc.product_id = 0x028E;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The test's own handle to the pad, through which it moves the axes, button and hat; the
    // device under test is opened separately by its instance GUID.
    SDL_Joystick* handle = SDL_JoystickOpen(index);
    ASSERT_NE(handle, nullptr);

    std::vector<GUID> found;
    // The callback has to be a plain function pointer and so cannot capture; the list travels
    // through the reference argument.
    ASSERT_EQ(m_di->EnumDevices(
                  DI8DEVCLASS_GAMECTRL,
                  [](LPCDIDEVICEINSTANCEW i, LPVOID ref) -> BOOL
                  {
                      static_cast<std::vector<GUID>*>(ref)->push_back(i->guidInstance);
                      return DIENUM_CONTINUE;
                  },
                  &found, DIEDFL_ATTACHEDONLY),
              DI_OK);
    // The virtual pad must be the only game controller listed, and its GUID is what CreateDevice
    // takes next.
    ASSERT_EQ(found.size(), 1u);
    IDirectInputDevice8W* joy = nullptr;
    ASSERT_EQ(m_di->CreateDevice(found[0], &joy, nullptr), DI_OK);
    m_devices.push_back(joy);
    ASSERT_EQ(joy->SetDataFormat(&c_dfDIJoystick), DI_OK);
    DIPROPDWORD vidpid{{sizeof vidpid, sizeof vidpid.diph, 0, DIPH_DEVICE}, 0};
    ASSERT_EQ(joy->GetProperty(DIPROP_VIDPID, &vidpid.diph), DI_OK);
    // The product ID sits in the high word and the vendor ID in the low word: 0x028E and 0x045E
    // make 0x028E045E.
    EXPECT_EQ(vidpid.dwData, 0x028E045Eu);
    // Dead zones are given in ten-thousandths of the axis's travel from the centre, so 2500 is 25
    // percent.
    DIPROPDWORD dead{{sizeof dead, sizeof dead.diph, 0, DIPH_DEVICE}, 2500};
    ASSERT_EQ(joy->SetProperty(DIPROP_DEADZONE, &dead.diph), DI_OK);
    int axes = 0;
    // Carries the device and the counter into the callback below, which cannot capture them.
    struct Ctx
    {
        IDirectInputDevice8W* joy;
        int* axes;
    } ctx{joy, &axes};
    joy->EnumObjects(
        [](LPCDIDEVICEOBJECTINSTANCEW o, LPVOID ref) -> BOOL
        {
            auto* c = static_cast<Ctx*>(ref);
            // DIPH_BYID makes dwObj the object's ID, so the range is set on this one axis. Two
            // axes are described for the pad, so the callback must run twice.
            DIPROPRANGE r{{sizeof r, sizeof r.diph, o->dwType, DIPH_BYID}, -32768, 32768};
            EXPECT_EQ(c->joy->SetProperty(DIPROP_RANGE, &r.diph), DI_OK);
            ++*c->axes;
            return DIENUM_CONTINUE;
        },
        &ctx, DIDFT_AXIS);
    EXPECT_EQ(axes, 2);
    ASSERT_EQ(joy->Acquire(), DI_OK);

    // A quarter of 32768 is 8192, so 4000 and -8000 both lie in the dead zone and read 0. Beyond
    // it the rest is stretched over the full range: (20000 - 8192) / (32768 - 8192) * 32768 =
    // 15744.
    struct Case
    {
        Sint16 x, y;
        LONG wantX, wantY;
    } cases[] = {{0, 0, 0, 0}, {4000, -8000, 0, 0}, {32767, -32768, 32767, -32768}, {20000, 0, 15744, 0}};
    for (const Case& c : cases)
    {
        SDL_JoystickSetVirtualAxis(handle, 0, c.x);
        SDL_JoystickSetVirtualAxis(handle, 1, c.y);
        // Unlike the keyboard, the pad has to be polled before new positions show in its state,
        // and Poll then answers DI_OK.
        ASSERT_EQ(joy->Poll(), DI_OK);
        DIJOYSTATE st{};
        ASSERT_EQ(joy->GetDeviceState(sizeof st, &st), DI_OK);
        // The stretching rounds, and SDL's largest value, 32767, is one short of the range's top,
        // hence the tolerance of 2.
        EXPECT_NEAR(st.lX, c.wantX, 2) << c.x;
        EXPECT_NEAR(st.lY, c.wantY, 2) << c.y;
        EXPECT_EQ(st.lZ, 0); // an axis the pad lacks reads 0
    }
    SDL_JoystickSetVirtualButton(handle, 3, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(handle, 0, SDL_HAT_RIGHT);
    ASSERT_EQ(joy->Poll(), DI_OK);
    DIJOYSTATE st{};
    ASSERT_EQ(joy->GetDeviceState(sizeof st, &st), DI_OK);
    EXPECT_EQ(st.rgbButtons[3], 0x80);
    EXPECT_EQ(st.rgbButtons[2], 0);
    // Hats read in hundredths of a degree clockwise from up, so right is 9000. A hat that is
    // centred, or that the pad lacks, reads 0xFFFFFFFF.
    EXPECT_EQ(st.rgdwPOV[0], 9000u);
    EXPECT_EQ(st.rgdwPOV[1], 0xFFFFFFFFu);

    SDL_JoystickClose(handle);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    // With the pad gone the device reports lost input, and unlike a lost focus this cannot be
    // cured by acquiring again.
    EXPECT_EQ(joy->Poll(), DIERR_INPUTLOST);
    EXPECT_EQ(joy->Acquire(), DIERR_INPUTLOST);
}

namespace
{
// The first DirectInput object of the process reads the script named by the
// environment.
IDirectInput8W* ScriptedDirectInput(const std::filesystem::path& script)
{
    // The variable is set only around the creating call, so a DirectInput object made later by
    // another test does not find the script.
    setenv("VAREK_INPUT_SCRIPT", script.c_str(), 1);
    void* out = nullptr;
    const HRESULT hr = DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &out, nullptr);
    unsetenv("VAREK_INPUT_SCRIPT");
    return hr == DI_OK ? static_cast<IDirectInput8W*>(out) : nullptr;
}

using Events = std::vector<std::pair<DWORD, DWORD>>;

// Lines added to a script a program reads as it runs.
void AppendLines(const std::filesystem::path& path, const char* text)
{
    // Append mode creates the file when it is missing, which lets a test start its script this
    // way. Closing it on each call puts the text on disk before the function returns.
    FILE* f = std::fopen(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

// Sets a keyboard up as Open does, but for background, nonexclusive use, so scripted keys do not
// depend on the focus. The chain stops at the first step that fails and returns null; otherwise
// the caller releases the device.
IDirectInputDevice8W* BufferedKeyboard(IDirectInput8W* di)
{
    IDirectInputDevice8W* kb = nullptr;
    DIPROPDWORD p{{sizeof p, sizeof p.diph, 0, DIPH_DEVICE}, 16};
    if (di->CreateDevice(GUID_SysKeyboard, &kb, nullptr) != DI_OK || kb->SetDataFormat(&c_dfDIKeyboard) != DI_OK ||
        kb->SetCooperativeLevel(Window(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND) != DI_OK ||
        kb->SetProperty(DIPROP_BUFFERSIZE, &p.diph) != DI_OK || kb->Acquire() != DI_OK)
        return nullptr;
    return kb;
}

// The keyboard's buffered changes (DIK number, state), after feeding the
// script's due lines.
Events Read(IDirectInputDevice8W* kb)
{
    // Poll plays the script lines that are due into the event path; its result does not matter
    // here.
    kb->Poll();
    DIDEVICEOBJECTDATA ev[16];
    DWORD n = 16;
    Events got;
    // Only DI_OK fills the list, so an overflow would look like no events; the tests keep each
    // read well under the 16 places.
    if (kb->GetDeviceData(sizeof ev[0], ev, &n, 0) == DI_OK)
        for (DWORD i = 0; i < n; ++i)
            got.emplace_back(ev[i].dwOfs, ev[i].dwData);
    return got;
}
} // namespace

TEST(DInputScript, ScriptedEventsArriveThroughTheEventPath)
{
    // The process ID in the name keeps test programs running side by side from sharing a script.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varek_dinput_script_" + std::to_string(getpid()) + ".txt");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Each line starts with its time in seconds. A key may be named or given by DIK number, so
        // "Space" and 57 are the same key. The unknown key name is passed over without stopping
        // the lines after it, and the line at 3600 s never comes due during the test.
        std::fputs("# scripted input\n"
                   "0 key down Space\n"
                   "0.0 button down 1\n"
                   "0 move 3 -4\n"
                   "0 wheel 2\n"
                   "0 key up 57\n"
                   "0 key down NoSuchKey\n"
                   "0 button up 1\n"
                   "3600 key down W\n",
                   f);
        std::fclose(f);
    }
    IDirectInput8W* di = ScriptedDirectInput(path);
    ASSERT_NE(di, nullptr);
    IDirectInputDevice8W* kb = nullptr;
    IDirectInputDevice8W* mouse = nullptr;
    ASSERT_EQ(di->CreateDevice(GUID_SysKeyboard, &kb, nullptr), DI_OK);
    ASSERT_EQ(di->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    DIPROPDWORD p{{sizeof p, sizeof p.diph, 0, DIPH_DEVICE}, 16};
    for (IDirectInputDevice8W* d : {kb, mouse})
    {
        ASSERT_EQ(d->SetDataFormat(d == kb ? &c_dfDIKeyboard : &c_dfDIMouse2), DI_OK);
        ASSERT_EQ(d->SetCooperativeLevel(Window(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
        ASSERT_EQ(d->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
        ASSERT_EQ(d->Acquire(), DI_OK);
    }
    EXPECT_EQ(kb->Poll(), DI_NOEFFECT); // feeds the due lines
    DIDEVICEOBJECTDATA ev[16];
    DWORD n = 16;
    ASSERT_EQ(kb->GetDeviceData(sizeof ev[0], ev, &n, 0), DI_OK);
    // The press and release of Space only: the mouse lines between them go to the other device,
    // and the W line is still waiting.
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(ev[0].dwOfs, 57u);
    EXPECT_EQ(ev[0].dwData, 0x80u);
    EXPECT_EQ(ev[1].dwData, 0u);
    // The previous call overwrote n with its count, so the room has to be set again.
    n = 16;
    ASSERT_EQ(mouse->GetDeviceData(sizeof ev[0], ev, &n, 0), DI_OK);
    // Button down, X, Y, wheel and button up. The script counts buttons as DirectInput does, so 1
    // is DIMOFS_BUTTON0 + 1, and two wheel steps give 2 * 120 = 240.
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(ev[0].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(static_cast<LONG>(ev[1].dwData), 3);
    EXPECT_EQ(static_cast<LONG>(ev[2].dwData), -4);
    EXPECT_EQ(static_cast<LONG>(ev[3].dwData), 240);
    EXPECT_EQ(ev[4].dwOfs, DIMOFS_BUTTON0 + 1);
    EXPECT_EQ(ev[4].dwData, 0u);
    kb->Release();
    mouse->Release();
    di->Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::filesystem::remove(path);
}

// A test drives a running program by adding lines to its script: each whole
// line is played at the next read, a line still being written waits.
TEST(DInputScript, LinesAddedWhileRunningArePlayed)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varek_dinput_growing_" + std::to_string(getpid()) + ".txt");
    const auto append = [&path](const char* text) { AppendLines(path, text); };
    // The script has to exist before the DirectInput object that reads it is created.
    append("0 key down A\n");
    IDirectInput8W* di = ScriptedDirectInput(path);
    ASSERT_NE(di, nullptr);
    IDirectInputDevice8W* kb = BufferedKeyboard(di);
    ASSERT_NE(kb, nullptr);
    const auto read = [kb]() { return Read(kb); };
    EXPECT_EQ(read(), (Events{{30, 0x80}}));
    // The second line has no newline yet, so only A's release (code 30) may play; the next append
    // completes it to "0 key down B".
    append("0 key up A\n0 key dow");
    EXPECT_EQ(read(), (Events{{30, 0}}));
    append("n B\n0 key up B\n");
    EXPECT_EQ(read(), (Events{{48, 0x80}, {48, 0}}));
    // Lines already played are not played again.
    EXPECT_EQ(read(), Events{});
    kb->Release();
    di->Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::filesystem::remove(path);
}

// A run that restarts the script's clock (when its screenshot times start)
// plays each line that long after the restart, however long it took to get
// there.
TEST(DInputScript, TimesCountFromTheClockRestart)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varek_dinput_restart_" + std::to_string(getpid()) + ".txt");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("0.5 key down A\n", f);
        std::fclose(f);
    }
    IDirectInput8W* di = ScriptedDirectInput(path);
    ASSERT_NE(di, nullptr);
    IDirectInputDevice8W* kb = BufferedKeyboard(di);
    ASSERT_NE(kb, nullptr);
    // A slow start: the line's time has passed when the run begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // About 0.7 s have passed, more than the line's 0.5 s, but nothing has been read yet. A read
    // before the restart would have played the line.
    HostDInput_RestartScriptClock();
    EXPECT_EQ(Read(kb), Events{});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(Read(kb), (Events{{30, 0x80}}));
    kb->Release();
    di->Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::filesystem::remove(path);
}

namespace
{
// Milliseconds that move only when a test changes them. The value outlives a test, so each one
// sets it before installing FakeClock.
uint64_t s_FakeClockMs = 0;
uint64_t FakeClock()
{
    return s_FakeClockMs;
}
} // namespace

// A program may count the script by its own frame clock: times then follow
// that clock, not the wall's, and a line timed "+N" plays N seconds after
// it is read.
TEST(DInputScript, TheProgramsClockTimesLinesAndPlusTimesCountFromTheirReading)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varek_dinput_clock_" + std::to_string(getpid()) + ".txt");
    const auto append = [&path](const char* text) { AppendLines(path, text); };
    append("1 key down Q\n");
    IDirectInput8W* di = ScriptedDirectInput(path);
    ASSERT_NE(di, nullptr);
    IDirectInputDevice8W* kb = BufferedKeyboard(di);
    ASSERT_NE(kb, nullptr);
    // An arbitrary start far from 0: script time is counted from the clock's value when it is
    // installed, so 50000 is 0 s and 51000 is 1 s.
    s_FakeClockMs = 50000;
    HostDInput_SetScriptClock(FakeClock);
    // The wall clock runs on; the program's stands still.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(Read(kb), Events{});
    s_FakeClockMs += 1000;
    EXPECT_EQ(Read(kb), (Events{{16, 0x80}}));
    // Read at 3 s of the script: due at 5 s (and " +0.5" at 3.5 s).
    s_FakeClockMs += 2000;
    // The lines are written out of the order they fall due: E at 3.5 s must play before Q's
    // release at 5 s. The blank before "+0.5" is allowed.
    append("+2 key up Q\n +0.5 key down E\n");
    EXPECT_EQ(Read(kb), Events{});
    s_FakeClockMs += 500;
    EXPECT_EQ(Read(kb), (Events{{18, 0x80}}));
    // 3500 + 1499 is 4999 ms, one short of the 5 s the line waits for; the next millisecond
    // releases it.
    s_FakeClockMs += 1499;
    EXPECT_EQ(Read(kb), Events{});
    s_FakeClockMs += 1;
    EXPECT_EQ(Read(kb), (Events{{16, 0}}));
    // A clock that went back (a reset) counts as the start, not as a wrap.
    s_FakeClockMs = 0;
    append("+1 key up E\n");
    EXPECT_EQ(Read(kb), Events{});
    HostDInput_SetScriptClock(nullptr);
    // The keys up again for the tests after.
    append("0 key up E\n");
    // Run for its effect only: it plays the release just added.
    Read(kb);
    kb->Release();
    di->Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::filesystem::remove(path);
}

// A "wait" line lets its frame end and stands the program at its next read
// until a "go" line comes; the lines written meanwhile play at once after it,
// however long the writer took. A go written early lets the next wait pass.
TEST(DInputScript, AWaitStandsTheProgramUntilAGoIsRead)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("varek_dinput_wait_" + std::to_string(getpid()) + ".txt");
    const auto append = [&path](const char* text) { AppendLines(path, text); };
    // All three lines are due at once, so it is the wait alone that holds back F's release.
    append("0 key down F\n0 wait\n0 key up F\n");
    IDirectInput8W* di = ScriptedDirectInput(path);
    ASSERT_NE(di, nullptr);
    IDirectInputDevice8W* kb = BufferedKeyboard(di);
    ASSERT_NE(kb, nullptr);
    s_FakeClockMs = 1000;
    HostDInput_SetScriptClock(FakeClock);
    // The frame of the wait plays what came before it, and nothing after.
    EXPECT_EQ(Read(kb), (Events{{33, 0x80}}));
    // The fake clock has not moved, so this is still the frame of the wait and the read returns at
    // once with nothing.
    EXPECT_EQ(Read(kb), Events{});
    std::atomic<bool> written{false};
    std::thread writer(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            // Set before the go is written, so a read that truly waited for the go must find it
            // true afterwards.
            written = true;
            append("+0 key down G\ngo\n");
        });
    // A new clock value makes a new frame, and the next read stands until the writer thread has
    // added its go.
    s_FakeClockMs += 17;
    // F's release, queued behind the wait, comes first, then the press of G written while the
    // program stood.
    EXPECT_EQ(Read(kb), (Events{{33, 0}, {34, 0x80}}));
    EXPECT_TRUE(written) << "the read did not stand until the go was written";
    // The thread uses this test's locals by reference and appends to the same script, so it has to
    // finish before either is touched again.
    writer.join();
    // An early go: the wait after it does not stand.
    append("go\n0 wait\n0 key up G\n");
    s_FakeClockMs += 17;
    // Even with its go already given, the wait ends the frame, so G's release plays only on the
    // next one.
    EXPECT_EQ(Read(kb), Events{});
    s_FakeClockMs += 17;
    EXPECT_EQ(Read(kb), (Events{{34, 0}}));
    // "wait" takes nothing after it.
    append("0 wait now\n");
    s_FakeClockMs += 17;
    EXPECT_EQ(Read(kb), Events{});
    HostDInput_SetScriptClock(nullptr);
    kb->Release();
    di->Release();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::filesystem::remove(path);
}
