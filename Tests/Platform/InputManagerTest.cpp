// The input manager and the pad interface, driven frame by frame through
// SDL's event queue and SDL's virtual joysticks, with real time set by hand.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameSettingsMgr.h"
#include "INOjoy.h"
#include "Math/MATHstruct.h"
#include "PCClock.h"
#include "PCInputManager.h"
#include "PCLocalSettings.h"
#include "Win32.h"
#include "WorkFolder.h"
#include "base/Clock.h"

namespace
{
// The hooks are plain function pointers set from lambdas without captures, so what they record or
// answer has to live outside the fixture. SetUp() clears these for each test.
std::vector<std::string> g_menu; // what the page stack heard
std::string g_debug;
int32_t g_pages = 0;
bool g_underMenu = false;
bool g_gamePageOpen = false;

// Entries read "kind a b", for example "down 27 0", so that whole sequences can be compared as
// strings.
void Record(const char* kind, int32_t a, int32_t b)
{
    g_menu.push_back(std::string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
}

// Runs the real input manager without a window or hardware. A test queues SDL events, then calls
// Frame(), which sets the clock and runs one update; the results are read from JoyActionMask, the
// sticks or the hook records. The manager is a single shared object, so anything a test changes in
// it must be put back.
class InputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Held by the test too, so that virtual pads outlive a restart of
        // the input devices.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        m_ticks = nok::Clock::GetInstance()->m_ull_TicksPerMicrosecond;
        ASSERT_GT(m_ticks, 0u);
        // The clock is reset and set to zero before the devices start, so times given to Frame()
        // count from the same origin in each test.
        PCClock_Reset();
        At(0.0);
        g_menu.clear();
        g_debug.clear();
        g_pages = 0;
        g_underMenu = false;
        g_gamePageOpen = false;
        PCInputHooks& hooks = InputManagerPC::Get().Hooks();
        // A blank set of hooks comes first, so that a hook added by one test does not stay in
        // place for the next.
        hooks = PCInputHooks{};
        hooks.pfnl_PageCount = [] { return g_pages; };
        hooks.pfnv_KeyDown = [](int32_t k, int32_t c) { Record("down", k, c); };
        hooks.pfnv_KeyUp = [](int32_t k, int32_t c) { Record("up", k, c); };
        hooks.pfnv_Pointer = [](int32_t e, int32_t b, int16_t, int16_t)
        {
            // The hook's event number indexes this table: 0 press, 1 release, 2 double click, 3
            // move.
            static const char* names[] = {"press", "release", "double", "move"};
            Record(names[e], b, 0);
        };
        hooks.pfnb_GameUnderMenu = [] { return g_underMenu; };
        hooks.pfnb_GamePageOpen = [] { return g_gamePageOpen; };
        Region("EMEA");
        Start();
    }
    void TearDown() override
    {
        for (SDL_Scancode sc : m_held)
            Key(sc, false);
        INO_JoyClose();
        for (int index : m_virtual)
            SDL_JoystickDetachVirtual(index);
        InputManagerPC::Get().Hooks() = PCInputHooks{};
        host::SetDebugOutputHook(nullptr);
        // Events still queued would otherwise be read by the first frame of the next test, since
        // SDL's queue belongs to the process.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
    }

    static void Region(const char* region) { PCLocalSettings::Get().SetText("General", "Region", region); }
    static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010)); }

    // Starts the devices with the masks cleared and all action bits enabled. Tests call it again
    // after adding a pad, a key name or a script, because those are picked up at a start.
    void Start()
    {
        INO_JoyInit(Window());
        ASSERT_TRUE(InputManagerPC::Get().IsInitialised());
        JoyActionMask = JoyLastActionMask = 0;
        JoyEnableMask = 0xFFFFFFFF;
    }

    // The stopwatch is stopped and its accumulated ticks are written directly, so time moves only
    // when a test says so. For 0.5 seconds that is 500000 microseconds times the ticks per
    // microsecond; fractions of a microsecond are dropped.
    void At(double seconds)
    {
        g_PCStopwatch.m_b_Running = 0;
        g_PCStopwatch.m_ull_StartTick = 0;
        g_PCStopwatch.m_ull_AccumulatedTicks = static_cast<uint64_t>(seconds * 1e6) * m_ticks;
    }
    // The time must be set before the update, which measures its holds and click gaps with it.
    void Frame(double seconds)
    {
        At(seconds);
        INO_JoyUpdate();
    }

    void Key(SDL_Scancode sc, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        if (down)
            m_held.push_back(sc);
        else
            std::erase(m_held, sc);
    }
    // Only queues the event. Two calls before one Frame() make a press and release that the
    // manager sees in the same update.
    static void Button(Uint8 button, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void Move(int dx, int dy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    // A virtual pad; the manager sees it at its next start.
    SDL_Joystick* Pad(uint16_t vendor, uint16_t product)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 2;
        desc.nbuttons = 8;
        desc.nhats = 1;
        desc.vendor_id = vendor;
        desc.product_id = product;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // This is an EXPECT and not an ASSERT because the function returns a value, and gtest's
        // fatal checks can only be used in functions returning void.
        EXPECT_GE(index, 0) << SDL_GetError();
        m_virtual.push_back(index);
        return SDL_JoystickOpen(index);
    }

    static std::vector<uint8_t> Save()
    {
        PCChunkWriter w;
        InputManagerPC::Get().SaveData(w);
        return w.m_auc_Bytes;
    }
    static void Load(const std::vector<uint8_t>& bytes)
    {
        PCChunkReader r(bytes.data(), bytes.size());
        InputManagerPC::Get().LoadData(r);
    }
    // The order here is action, then slot, while SetBinding() takes the slot first: SetBinding(2,
    // 20, 0, 0x22) is checked with Bound(20, 2, 0, 0x22).
    static bool Bound(uint32_t action, uint32_t slot, uint8_t device, uint8_t control)
    {
        uint8_t d = 0, c = 0;
        return InputManagerPC::Get().GetBinding(action, slot, d, c) && d == device && c == control;
    }

    uint64_t m_ticks = 0;
    std::vector<SDL_Scancode> m_held;
    std::vector<int> m_virtual;
};

// Builds an input chunk by hand: 16-bit version, 32-bit count, eight-byte records, then the
// sensitivity as a float, all little-endian. In a record, byte 0 is the action, byte 1 the slot,
// byte 2 the device kind and byte 7 the control. The count is passed separately from the records
// so that a test can make the two disagree.
std::vector<uint8_t> Chunk(uint16_t version, uint32_t count, const std::vector<std::vector<uint8_t>>& records,
                           float sensitivity)
{
    std::vector<uint8_t> b = {static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8)};
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (const auto& r : records)
        b.insert(b.end(), r.begin(), r.end());
    uint8_t f[4];
    std::memcpy(f, &sensitivity, 4);
    b.insert(b.end(), f, f + 4);
    return b;
}
} // namespace

TEST_F(InputTest, DefaultKeysSetTheirGameActionBits)
{
    struct Case
    {
        SDL_Scancode key;
        uint32_t bit;
    } cases[] = {{SDL_SCANCODE_SPACE, 0}, {SDL_SCANCODE_RCTRL, 0}, {SDL_SCANCODE_C, 1},      {SDL_SCANCODE_KP_1, 1},
                 {SDL_SCANCODE_E, 3},     {SDL_SCANCODE_R, 4},     {SDL_SCANCODE_RSHIFT, 4}, {SDL_SCANCODE_Q, 6},
                 {SDL_SCANCODE_END, 6},   {SDL_SCANCODE_F, 7},     {SDL_SCANCODE_DELETE, 7}, {SDL_SCANCODE_ESCAPE, 9},
                 {SDL_SCANCODE_X, 10}};
    double t = 0.0;
    for (const Case& c : cases)
    {
        // Each key is pressed alone and released before the next one, so the mask must equal a
        // single bit: C gives 1 << 1, which is 2.
        Key(c.key, true);
        Frame(t += 0.02);
        EXPECT_EQ(JoyActionMask, 1u << c.bit) << SDL_GetScancodeName(c.key);
        EXPECT_TRUE(INO_JoyJustPressed(0, static_cast<int32_t>(c.bit)));
        EXPECT_FALSE(INO_JoyPressed(1, static_cast<int32_t>(c.bit))); // only pad 0 exists
        Key(c.key, false);
        Frame(t += 0.02);
        EXPECT_EQ(JoyActionMask, 0u);
        EXPECT_TRUE(INO_JoyJustReleased(0, static_cast<int32_t>(c.bit)));
    }
    // Clearing bit 0 of the enable mask hides action 0 from the game although Space is down.
    JoyEnableMask = ~1u;
    Key(SDL_SCANCODE_SPACE, true);
    Frame(t += 0.02);
    EXPECT_EQ(JoyActionMask, 0u);
}

TEST_F(InputTest, Action2TapHoldsHalfASecondThenOneClearFrame)
{
    // Held for a single frame.
    Button(SDL_BUTTON_LEFT, true);
    Frame(0.0);
    EXPECT_EQ(JoyActionMask, 1u << 2);
    Button(SDL_BUTTON_LEFT, false);
    // The button is already released by the first of these frames. The bit stays set up to and
    // including 0.5 seconds after the press and is gone by 0.52.
    for (double t : {0.02, 0.3, 0.5})
    {
        Frame(t);
        EXPECT_EQ(JoyActionMask, 1u << 2) << t;
    }
    Frame(0.52);
    EXPECT_EQ(JoyActionMask, 0u);
    // The tap is spent: the bit does not come back without a new press.
    Frame(0.6);
    EXPECT_EQ(JoyActionMask, 0u);

    // Held for two seconds: set throughout, without a gap.
    Button(SDL_BUTTON_LEFT, true);
    // The hold only lengthens short presses. A button kept down past the half second must not show
    // a clear frame when the hold runs out.
    for (double t = 1.0; t <= 3.0; t += 0.05)
    {
        Frame(t);
        EXPECT_EQ(JoyActionMask, 1u << 2) << t;
    }
    Button(SDL_BUTTON_LEFT, false);
}

// With a fixed frame step the hold counts the frames, not the wall clock:
// taps 0.6 s of frames apart are two presses and taps 0.4 s apart one, on
// any machine.
TEST_F(InputTest, Action2HoldCountsSteppedFrames)
{
    // With 16667 microseconds a frame, 36 frames are 0.6 seconds and 24 frames are 0.4 seconds.
    g_PCClock.m_ll_FixedFrameMicroseconds = 16667;
    const auto presses = [](int gapFrames)
    {
        int count = 0;
        // Three gaps of frames leave room for the second press and its full hold, so the next call
        // starts with the bit clear. At 24 frames the second press arrives inside the first hold,
        // the bit does not drop between them, and only one press is counted.
        for (int f = 0; f < 3 * gapFrames; ++f)
        {
            if (f == 0 || f == gapFrames)
                Button(SDL_BUTTON_LEFT, true);
            if (f == 6 || f == gapFrames + 6)
                Button(SDL_BUTTON_LEFT, false);
            // The clock has to step before the update, since with a fixed step these ticks are the
            // only time that passes.
            PCClock_Tick();
            INO_JoyUpdate(); // the stopwatch stands still throughout
            count += INO_JoyJustPressed(0, 2);
        }
        return count;
    };
    EXPECT_EQ(presses(36), 2);
    EXPECT_EQ(presses(24), 1);
    // The fixed step is global, so it is switched off again for the tests that set the stopwatch.
    g_PCClock.m_ll_FixedFrameMicroseconds = 0;
}

TEST_F(InputTest, PauseRequestIsOneFreshPressThenTenEmptyFrames)
{
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_SPACE, true);
    Frame(0.0);
    ASSERT_EQ(JoyActionMask, (1u << 9) | 1u);
    // Escape was already down in the previous frame, so the held key alone would not count as a
    // new press. The request removes bit 9 from the last mask and drops Space from the current
    // one, leaving a clean press of the pause.
    INO_JoyRequestPause();
    Frame(0.02);
    EXPECT_EQ(JoyActionMask, 1u << 9);
    EXPECT_EQ(JoyLastActionMask & (1u << 9), 0u);
    EXPECT_TRUE(INO_JoyJustPressed(0, 9));
    // Both masks stay empty from 0.04 to 0.22 although both keys are still down. Afterwards the
    // held keys show again without new key events.
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.04 + 0.02 * i);
        EXPECT_EQ(JoyActionMask, 0u) << i;
        EXPECT_EQ(JoyLastActionMask, 0u) << i;
    }
    Frame(0.3);
    EXPECT_EQ(JoyActionMask, (1u << 9) | 1u);

    // Under the front end's menu the game hears nothing but the pause.
    g_underMenu = true;
    // The keys are still held from above, so the empty mask comes from the menu flag alone.
    Frame(0.32);
    EXPECT_EQ(JoyActionMask, 0u);
    INO_JoyRequestPause();
    Frame(0.34);
    EXPECT_EQ(JoyActionMask, 1u << 9);
}

// While the game's page stays open (it ignored the press) the pause is a
// fresh press again each frame; once the page has gone, no more.
TEST_F(InputTest, PauseRequestRepeatsWhileTheGamePageStaysOpen)
{
    g_gamePageOpen = true;
    INO_JoyRequestPause();
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.02 * i);
        EXPECT_TRUE(INO_JoyJustPressed(0, 9)) << i;
    }
    g_gamePageOpen = false;
    Frame(0.1);
    EXPECT_FALSE(INO_JoyJustPressed(0, 9));
    Frame(0.12);
    EXPECT_EQ(JoyActionMask, 0u);

    // A page that closes with the first press hears one press only.
    INO_JoyRequestPause();
    Frame(0.14);
    EXPECT_TRUE(INO_JoyJustPressed(0, 9));
    Frame(0.16);
    EXPECT_FALSE(INO_JoyJustPressed(0, 9));

    // A page that never closes is asked for half a second of frames, then
    // the input is the player's again.
    g_gamePageOpen = true;
    INO_JoyRequestPause();
    int presses = 0;
    double t = 0.2;
    // Sixty frames are run but only thirty carry the press. The limit counts frames and not clock
    // time: at 0.02 seconds a step, thirty frames are 0.6 seconds.
    for (int i = 0; i < 60; ++i, t += 0.02)
    {
        Frame(t);
        presses += INO_JoyJustPressed(0, 9) ? 1 : 0;
    }
    EXPECT_EQ(presses, 30);
    // The page is still reported open here, so Space getting through shows that the request has
    // been given up.
    Key(SDL_SCANCODE_SPACE, true);
    Frame(t + 0.02);
    EXPECT_EQ(JoyActionMask, 1u);
}

TEST_F(InputTest, AnOpenMenuPageTakesTheDevices)
{
    // One open page is enough to move the devices from the game to the menu: the mask, the action
    // values and the stick all read zero while Space and W are down.
    g_pages = 1;
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_W, true);
    Frame(0.0);
    EXPECT_EQ(JoyActionMask, 0u);
    for (uint32_t action = 0; action < InputManagerPC::ActionCount; ++action)
        EXPECT_EQ(InputManagerPC::Get().GetActionValue(action), 0.0f) << action;
    MATH_tdst_Vector stick{};
    INO_JoyGetStick(0, 0, &stick);
    EXPECT_EQ(stick.y, 0.0f);

    // Menu keys from scan codes; the 0 key (scan code 11) sends nothing.
    g_menu.clear();
    for (SDL_Scancode sc : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_1, SDL_SCANCODE_0, SDL_SCANCODE_RETURN, SDL_SCANCODE_UP})
    {
        Key(sc, true);
        Key(sc, false);
    }
    Frame(0.02);
    // The first number is a key code and the second a character, with the unused one 0. Escape,
    // Return and Up go out as 27, 13 and 38, while the 1 key goes out as character 49.
    const std::vector<std::string> keys = {"down 27 0", "up 27 0", "down 0 49", "up 0 49",
                                           "down 13 0", "up 13 0", "down 38 0", "up 38 0"};
    EXPECT_EQ(g_menu, keys);

    // Text entry: window key messages, DirectInput let go.
    g_menu.clear();
    // In text mode characters come from OnKeyUp(), and one release yields both the down and the up
    // entry. Letters arrive in lower case, so 'A' gives 97.
    InputManagerPC::Get().SetTextMode(true);
    InputManagerPC::Get().OnKeyUp('0');
    InputManagerPC::Get().OnKeyUp('A');
    // Shift is still read as a device key, so a frame must pass before the next 'A' turns into 65.
    // F1 has no character and adds nothing.
    Key(SDL_SCANCODE_LSHIFT, true);
    Frame(0.04);
    InputManagerPC::Get().OnKeyUp('A');
    InputManagerPC::Get().OnKeyUp(VK_F1);
    const std::vector<std::string> text = {"down 0 48", "up 0 48", "down 0 97", "up 0 97", "down 0 65", "up 0 65"};
    EXPECT_EQ(g_menu, text);
    InputManagerPC::Get().SetTextMode(false);
    g_pages = 0;
    g_menu.clear();
    InputManagerPC::Get().OnKeyUp('B'); // no page, no text entry
    EXPECT_TRUE(g_menu.empty());

    // Pressed in the game, let go over a page: the page hears nothing (the
    // pause key held past the pause page's second is no "Continue").
    Key(SDL_SCANCODE_ESCAPE, true);
    Frame(0.06);
    g_pages = 1;
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame(0.08);
    EXPECT_TRUE(g_menu.empty());
    // A press and release that both happen over the page are passed on, so only the release of the
    // earlier press is swallowed.
    Key(SDL_SCANCODE_ESCAPE, true);
    Key(SDL_SCANCODE_ESCAPE, false);
    Frame(0.10);
    EXPECT_EQ(g_menu, (std::vector<std::string>{"down 27 0", "up 27 0"}));
}

TEST_F(InputTest, KeyNamesBecomeControlNamesAndThePointerCentres)
{
    PCLocalSettings& texts = PCLocalSettings::Get();
    // Names are stored under IOD_, the device and the control, using the same numbers as the
    // bindings: device 0, control 57 is Space.
    EXPECT_STREQ(texts.GetText("Keys", "IOD_0_57"), "Space");
    EXPECT_STREQ(texts.GetText("KeysLong", "IOD_0_200"), "Up");
    // A name the settings file gives is kept.
    texts.SetText("Keys", "IOD_0_17", "Avant");
    // Starting again fills in names only where none is set. The short name stays "Avant", while
    // the long one for the same key still comes from the device.
    Start();
    EXPECT_STREQ(texts.GetText("Keys", "IOD_0_17"), "Avant");
    EXPECT_STREQ(texts.GetText("KeysLong", "IOD_0_17"), "W");

    static int16_t s_x = 0, s_y = 0;
    InputManagerPC::Get().Hooks().pfnv_RefreshPointer = [](int16_t x, int16_t y)
    {
        s_x = x;
        s_y = y;
    };
    g_pages = 1;
    // Moving the pointer off first makes the centring visible. The result is 320,240 for a
    // 1024x768 screen, so the pointer works in a 640x480 space whatever the screen size.
    Move(600, 600);
    Frame(0.0);
    InputManagerPC::CenterPointer(1024, 768);
    EXPECT_EQ(s_x, 320);
    EXPECT_EQ(s_y, 240);

    // A flush forgets what is held until the devices report it again.
    g_pages = 0;
    Key(SDL_SCANCODE_SPACE, true);
    Frame(0.02);
    ASSERT_EQ(JoyActionMask, 1u);
    // No key-up was sent, so Space is still down when the masks and the action value drop to zero.
    INO_JoyFlush(0);
    EXPECT_EQ(JoyActionMask | JoyLastActionMask, 0u);
    EXPECT_EQ(InputManagerPC::Get().GetActionValue(0), 0.0f);
}

TEST_F(InputTest, RegionDecidesWhetherTheThirdSlotExists)
{
    struct Case
    {
        const char* region;
        bool third;
    } cases[] = {{"NA", false}, {"na", false}, {"EMEA", true}, {"JP", true}};
    for (const Case& c : cases)
    {
        // The region is read when a binding is set, without a restart, and its case does not
        // matter. Only slot 2 depends on it; slot 1 accepts a key in each region.
        Region(c.region);
        InputManagerPC& in = InputManagerPC::Get();
        EXPECT_EQ(in.SetBinding(2, 20, 0, 0x22), c.third) << c.region;
        EXPECT_EQ(Bound(20, 2, 0, 0x22), c.third) << c.region;
        EXPECT_TRUE(in.SetBinding(1, 20, 0, 0x23));
        // Emptied so that the next region does not find this round's binding in the slot.
        in.ClearBinding(2, 20);
    }
}

TEST_F(InputTest, BindingsMoveAndInvalidControlsBindNothing)
{
    InputManagerPC& in = InputManagerPC::Get();
    ASSERT_TRUE(Bound(0, 0, 0, 57));
    EXPECT_FALSE(in.BindingsChanged());
    // A control belongs to one action at a time. Giving Space to action 10 takes it away from
    // action 0, and FindBinding() then reports the new place.
    EXPECT_TRUE(in.SetBinding(1, 10, 0, 57));
    EXPECT_FALSE(Bound(0, 0, 0, 57));
    EXPECT_TRUE(Bound(10, 1, 0, 57));
    uint32_t action = 0, slot = 0;
    ASSERT_TRUE(in.FindBinding(0, 57, action, slot));
    EXPECT_EQ(action, 10u);
    EXPECT_EQ(slot, 1u);
    EXPECT_TRUE(in.BindingsChanged());

    // Mouse controls stop at 9; joystick 0 does not exist; 255 is no control.
    EXPECT_FALSE(in.SetBinding(0, 7, 1, 10));
    // A refused control must leave no trace, so it cannot be found afterwards either.
    EXPECT_FALSE(in.FindBinding(1, 10, action, slot));
    EXPECT_TRUE(in.SetBinding(0, 7, 1, 9));
    EXPECT_FALSE(in.SetBinding(0, 12, 2, 0));
    EXPECT_FALSE(in.SetBinding(0, 12, 0, 255));
    // Action 46 does not exist; the chunk test below relies on the same limit.
    EXPECT_FALSE(in.SetBinding(0, 46, 0, 3));

    uint32_t opposite = 0;
    // Some actions come in opposing pairs, such as 14 and 12. Action 0 has no opposite, and the
    // call says so by returning false.
    EXPECT_TRUE(InputManagerPC::GetOppositeAction(14, opposite));
    EXPECT_EQ(opposite, 12u);
    EXPECT_FALSE(InputManagerPC::GetOppositeAction(0, opposite));
    EXPECT_TRUE(in.GetOppositeControl(1, 9, opposite));
    EXPECT_EQ(opposite, 8u);

    // The setter limits its value to 1, unlike loading a chunk, which takes a finite value
    // unchanged. Restoring the bindings also puts the sensitivity back to 0.44 and clears the
    // changed flag.
    in.SetMouseSensitivity(3.0f);
    EXPECT_EQ(in.GetMouseSensitivity(), 1.0f);
    in.RestoreBindings();
    EXPECT_TRUE(Bound(0, 0, 0, 57));
    EXPECT_EQ(in.GetMouseSensitivity(), 0.44f);
    EXPECT_FALSE(in.BindingsChanged());
}

TEST_F(InputTest, CaptureTakesKeysOnReleaseAndTheMouseOnPress)
{
    InputManagerPC& in = InputManagerPC::Get();
    uint8_t device = 9, control = 9;
    // The results are 0 while waiting, 1 for cancelled or not capturing, 2 for Backspace and 3 for
    // a captured control.
    EXPECT_EQ(in.GetCaptureResult(device, control), 1); // no capture under way
    struct Case
    {
        SDL_Scancode key;
        int32_t result;
        uint8_t control;
    } cases[] = {{SDL_SCANCODE_W, 3, 17}, {SDL_SCANCODE_ESCAPE, 1, 1}, {SDL_SCANCODE_BACKSPACE, 2, 14}};
    double t = 0.0;
    for (const Case& c : cases)
    {
        in.StartCapture();
        // A key is not reported while it is down, so the result stays 0 until the frame that sees
        // the release. Device and control are filled in for Escape and Backspace too.
        Key(c.key, true);
        Frame(t += 0.02);
        EXPECT_EQ(in.GetCaptureResult(device, control), 0);
        Key(c.key, false);
        Frame(t += 0.02);
        EXPECT_EQ(in.GetCaptureResult(device, control), c.result);
        EXPECT_EQ(device, 0);
        EXPECT_EQ(control, c.control);
    }
    // Print Screen is no answer: the capture goes on.
    in.StartCapture();
    Key(SDL_SCANCODE_PRINTSCREEN, true);
    Key(SDL_SCANCODE_PRINTSCREEN, false);
    Frame(t += 0.02);
    EXPECT_EQ(in.GetCaptureResult(device, control), 0);
    // The same capture is still running after Print Screen. The mouse button answers it while
    // down, without waiting for the release.
    Button(SDL_BUTTON_RIGHT, true);
    Frame(t += 0.02);
    EXPECT_EQ(in.GetCaptureResult(device, control), 3);
    EXPECT_EQ(device, 1);
    EXPECT_EQ(control, 1);
    Button(SDL_BUTTON_RIGHT, false);
}

TEST_F(InputTest, DoubleClicksNeedStillnessAndFourTenthsOfASecond)
{
    g_pages = 1;
    // Press and release are queued together, so one frame handles the whole click.
    auto click = [this](double t)
    {
        Button(SDL_BUTTON_LEFT, true);
        Button(SDL_BUTTON_LEFT, false);
        Frame(t);
    };
    // Returns only the press and double entries, reduced to their kind, and empties the record so
    // that each check starts fresh.
    auto presses = []
    {
        std::vector<std::string> kinds;
        for (const std::string& s : g_menu)
            if (s.rfind("press", 0) == 0 || s.rfind("double", 0) == 0)
                kinds.push_back(s.substr(0, s.find(' ')));
        g_menu.clear();
        return kinds;
    };
    // The second click comes 0.3 seconds after the first and counts as a double. The next pair is
    // 0.5 seconds apart and gives two single presses.
    click(0.0);
    click(0.3);
    EXPECT_EQ(presses(), (std::vector<std::string>{"press", "double"}));
    click(1.0);
    click(1.5); // too late
    EXPECT_EQ(presses(), (std::vector<std::string>{"press", "press"}));
    click(3.0);
    // The distance is the sum of both axes, 4 + 2. The click at 3.3 is within the time limit, so
    // the motion alone is what makes it a single press.
    Move(4, 2); // six units
    Frame(3.1);
    click(3.3);
    EXPECT_EQ(presses(), (std::vector<std::string>{"press", "press"}));
    // The motion counts from the last press, so a still pointer clicks again.
    click(3.5);
    EXPECT_EQ(presses(), (std::vector<std::string>{"double"}));
}

TEST_F(InputTest, SticksWalkKeyAndUnclampedLook)
{
    MATH_tdst_Vector v{};
    Key(SDL_SCANCODE_D, true);
    Key(SDL_SCANCODE_W, true);
    // D and W each push their axis to 1, and both together are not scaled back to a unit length.
    Frame(0.0);
    INO_JoyGetStick(0, 0, &v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 1.0f);
    // Left Shift reduces the stick to 0.4 while held, and letting go restores the full value with
    // D and W still down.
    Key(SDL_SCANCODE_LSHIFT, true);
    Frame(0.02);
    INO_JoyGetStick(0, 0, &v);
    EXPECT_FLOAT_EQ(v.x, 0.4f);
    Key(SDL_SCANCODE_LSHIFT, false);
    Frame(0.04);
    INO_JoyGetStick(0, 0, &v);
    EXPECT_FLOAT_EQ(v.x, 1.0f);

    ASSERT_TRUE(InputManagerPC::Get().SetBinding(0, 41, 0, 0x24)); // J
    Key(SDL_SCANCODE_J, true);
    Move(-100, 40);
    Frame(0.06);
    INO_JoyGetStick(0, 1, &v);
    // The J key adds 1 to the mouse's share: 1 + 2 * (0.44 * 9 + 1) = 10.92, where 0.44 is the
    // default sensitivity. Y has the mouse alone, -2 * 1.44 = -2.88.
    EXPECT_NEAR(v.x, 1.0f + 2.0f * (0.44f * 9.0f + 1.0f), 1e-4); // far past 1
    EXPECT_NEAR(v.y, -2.0f * 1.44f, 1e-4);
    EXPECT_EQ(v.z, 0.0f);
    // Clearing bit 25 of the enable mask silences the second stick even though J is still held.
    // The call after it asks for pad 1, which does not exist, and also reads zero.
    JoyEnableMask &= ~(1u << 25);
    INO_JoyGetStick(0, 1, &v);
    EXPECT_EQ(v.x, 0.0f);
    INO_JoyGetStick(1, 0, &v);
    EXPECT_EQ(v.x, 0.0f);
}

TEST_F(InputTest, InputChunkRoundTripsWithTheProfileLayout)
{
    InputManagerPC& in = InputManagerPC::Get();
    in.SetMouseSensitivity(0.75f);
    // A mouse control in the third slot makes sure that more than the default keyboard bindings
    // has to survive the trip.
    ASSERT_TRUE(in.SetBinding(2, 30, 1, 8));
    const std::vector<uint8_t> saved = Save();
    ASSERT_GE(saved.size(), 14u);
    EXPECT_EQ(saved[0], 0x00);
    EXPECT_EQ(saved[1], 0x01); // version 256
    uint32_t count = 0;
    std::memcpy(&count, saved.data() + 2, 4);
    // Six bytes of version and count, eight for each record and four for the sensitivity. The
    // first record is action 0, slot 0, device 0, control 57, the default Space.
    EXPECT_EQ(saved.size(), 6u + 8u * count + 4u);
    const std::vector<uint8_t> first = {0, 0, 0, 0, 0, 0, 0, 57};
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 6, saved.begin() + 14), first);
    float s = 0.0f;
    std::memcpy(&s, saved.data() + saved.size() - 4, 4);
    EXPECT_EQ(s, 0.75f);

    // Going back to the defaults first means that the equal bytes below can only come from the
    // load.
    in.SetDefaultBindings();
    Load(saved);
    EXPECT_EQ(Save(), saved);
    EXPECT_TRUE(Bound(30, 2, 1, 8));
}

TEST_F(InputTest, BadInputChunksFallBackToTheDefaults)
{
    host::SetDebugOutputHook([](const char* text) { g_debug += text; });
    InputManagerPC& in = InputManagerPC::Get();
    // The one record gives Space to action 10 instead of action 0. If a damaged chunk were partly
    // applied, Bound(10, 0, 0, 57) would show it.
    const std::vector<uint8_t> good = Chunk(256, 1, {{10, 0, 0, 0, 0, 0, 0, 57}}, 0.5f);

    Load(Chunk(255, 0, {}, 0.5f));
    EXPECT_EQ(g_debug, "[Warning] InputManagerPC::LoadData() - Unknown data version 255\n");
    EXPECT_TRUE(Bound(0, 0, 0, 57));

    // Cut anywhere, or a count past the data: defaults and the error.
    std::vector<std::vector<uint8_t>> bad;
    // The good chunk is 2 + 4 + 8 + 4 = 18 bytes, so this makes the cuts of 0 to 17 bytes.
    for (size_t n = 0; n < good.size(); ++n)
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    bad.push_back(Chunk(256, 1000, {{10, 0, 0, 0, 0, 0, 0, 57}}, 0.5f));
    // At eight bytes a record this count does not fit in 32 bits when multiplied, so the test also
    // covers a size that would wrap round.
    bad.push_back(Chunk(256, 0xFFFFFFFFu, {}, 0.5f));
    for (const auto& b : bad)
    {
        g_debug.clear();
        // A value other than the default is set first, so that 0.44 afterwards shows a reset.
        in.SetMouseSensitivity(0.9f);
        Load(b);
        EXPECT_EQ(g_debug, "[Error] InputManagerPC::LoadData() - Unable to read the input manager information\n")
            << b.size();
        EXPECT_TRUE(Bound(0, 0, 0, 57)) << b.size();
        EXPECT_FALSE(Bound(10, 0, 0, 57)) << b.size();
        EXPECT_EQ(in.GetMouseSensitivity(), 0.44f);
    }

    // Records naming actions, slots or kinds that do not exist are skipped.
    g_debug.clear();
    // The first three records have a bad action (46), slot (3) and kind (7), and the fourth is
    // good. Skipping them is silent, and so is replacing a sensitivity that is not a number.
    Load(Chunk(
        256, 4,
        {{46, 0, 0, 0, 0, 0, 0, 17}, {3, 3, 0, 0, 0, 0, 0, 18}, {4, 0, 7, 0, 0, 0, 0, 19}, {10, 0, 0, 0, 0, 0, 0, 57}},
        std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(g_debug.empty());
    EXPECT_TRUE(Bound(10, 0, 0, 57));
    uint32_t action = 0, slot = 0;
    // Key 17 is W, which has a default binding. Finding no action for it shows that a load
    // replaces the defaults and does not add to them.
    for (uint8_t key : {17, 18, 19})
        EXPECT_FALSE(in.FindBinding(0, key, action, slot)) << int(key);
    EXPECT_EQ(in.GetMouseSensitivity(), 0.44f);

    // A finite sensitivity is taken as it stands, even outside 0..1.
    for (float stored : {1.5f, -0.25f})
    {
        Load(Chunk(256, 0, {}, stored));
        EXPECT_EQ(in.GetMouseSensitivity(), stored);
    }
    Load(Chunk(256, 0, {}, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(in.GetMouseSensitivity(), 0.44f);
}

TEST_F(InputTest, GamepadsFileGivesScaleAndThirdSlotDefaults)
{
    SDL_Joystick* pad = Pad(0x045E, 0x028E);
    ASSERT_NE(pad, nullptr);
    auto record = [](uint16_t vendor, uint16_t product, float scale)
    {
        // A record is 31 bytes: two ids of two bytes, a float scale and 23 control bytes, where
        // 255 stands for no control.
        std::vector<uint8_t> r(31, 255);
        std::memcpy(r.data(), &vendor, 2);
        std::memcpy(r.data() + 2, &product, 2);
        std::memcpy(r.data() + 4, &scale, 4);
        return r;
    };
    // The record of another pad comes first, so the right one has to be found by its ids and not
    // by its place.
    std::vector<uint8_t> file = record(0x1111, 0x2222, 3.0f); // not attached
    std::vector<uint8_t> ours = record(0x045E, 0x028E, 2.0f);
    ours[8] = 0;   // action 0: button 0
    ours[15] = 60; // action 7: no such control
    ours[18] = 7;  // action 9: button 7
    ours[23] = 35; // action 39: Y positive half
    ours[30] = 48; // action 41: hat up
    file.insert(file.end(), ours.begin(), ours.end());
    file.insert(file.end(), 10, 0); // a partial record
    InputManagerPC& in = InputManagerPC::Get();
    // The manager keeps what it read for the whole process, so count from here.
    const size_t before = in.GetGamepadDescriptions().size();
    in.AddGamepadDescriptions(file.data(), file.size());
    // The ten trailing bytes are not a whole record and add nothing, so the count grows by two.
    ASSERT_EQ(in.GetGamepadDescriptions().size(), before + 2u);
    Start();
    ASSERT_EQ(in.GetJoystickCount(), 1u);
    // Pad defaults go into slot 2 and device 2 is the first joystick. The keyboard's own bindings
    // in the lower slots are left alone.
    EXPECT_TRUE(Bound(0, 2, 2, 0));
    EXPECT_TRUE(Bound(9, 2, 2, 7));
    EXPECT_TRUE(Bound(39, 2, 2, 35));
    EXPECT_TRUE(Bound(41, 2, 2, 48));
    EXPECT_FALSE(Bound(7, 2, 2, 60));

    // The stick scale multiplies X and Y after the dead zone.
    SDL_JoystickSetVirtualAxis(pad, 1, 16384);
    SDL_JoystickSetVirtualButton(pad, 0, SDL_PRESSED);
    Frame(0.0);
    // The axis value 16384 is 0.5. Taking off the dead zone of 0.25 and spreading the rest over
    // 0.75 gives 0.333, and the record's scale of 2 makes it 0.667.
    EXPECT_NEAR(in.GetActionValue(39), 2.0f * (0.5f - 0.25f) / 0.75f, 1e-3);
    EXPECT_EQ(JoyActionMask & 1u, 1u);

    // The chunk names the pad by its ids; without it only its records go.
    const std::vector<uint8_t> saved = Save();
    SDL_JoystickSetVirtualButton(pad, 0, SDL_RELEASED);
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(m_virtual.back());
    // The pad is already detached, so its index is dropped to keep TearDown() from detaching it a
    // second time.
    m_virtual.clear();
    Start();
    EXPECT_EQ(in.GetJoystickCount(), 0u);
    Load(saved);
    // The saved keyboard records still load when the pad is gone, so one absent device does not
    // spoil the chunk.
    EXPECT_TRUE(Bound(0, 0, 0, 57));
    EXPECT_FALSE(Bound(0, 2, 2, 0));

    // In this region slot 2 does not exist, so the pad is found but its defaults have nowhere to
    // go.
    Region("NA");
    Pad(0x045E, 0x028E);
    Start();
    EXPECT_EQ(in.GetJoystickCount(), 1u);
    EXPECT_FALSE(Bound(0, 2, 2, 0));
}

TEST_F(InputTest, PadCaptureTakesStraightHatsAndAxesLeavingTheDeadZone)
{
    SDL_Joystick* pad = Pad(0x1234, 0x5678);
    ASSERT_NE(pad, nullptr);
    Start();
    InputManagerPC& in = InputManagerPC::Get();
    uint8_t device = 0, control = 0;
    in.StartCapture();
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP); // diagonal: not captured
    // 6000 of 32768 is about 0.18, below the dead zone of 0.25.
    SDL_JoystickSetVirtualAxis(pad, 0, 6000);           // inside the dead zone
    Frame(0.0);
    EXPECT_EQ(in.GetCaptureResult(device, control), 0);
    // The hat is centred for one frame before it goes right, so that the capture sees a straight
    // move from rest. Hat controls start at 48 for up, and right is 51.
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    Frame(0.02);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
    Frame(0.04);
    EXPECT_EQ(in.GetCaptureResult(device, control), 3);
    EXPECT_EQ(device, 2);
    EXPECT_EQ(control, 51);

    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_CENTERED);
    // This frame lets the manager see the centred hat before the new capture begins.
    Frame(0.06);
    in.StartCapture();
    // About -0.92 is well past the dead zone. Control 32 is the negative half of the X axis.
    SDL_JoystickSetVirtualAxis(pad, 0, -30000);
    Frame(0.08);
    EXPECT_EQ(in.GetCaptureResult(device, control), 3);
    EXPECT_EQ(control, 32);
    SDL_JoystickClose(pad);
}

TEST_F(InputTest, ScriptedInputFileDrivesTheMask)
{
    const std::string path = testing::TempDir() + "varek_input_script_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Keys can be named or given by scan code: 17 and W are the same key, so the second and third
    // lines cancel out. The last line is timed far beyond the only frame and does not run.
    std::fputs("0 key down Space\n0 key down 17\n0 key up W\n3600 key up Space\n", f);
    std::fclose(f);
    INO_JoyClose(); // the script is read when the devices start
    setenv("VAREK_INPUT_SCRIPT", path.c_str(), 1);
    Start();
    // The variable is removed once the script has been read, so later starts in this process do
    // not run it.
    unsetenv("VAREK_INPUT_SCRIPT");
    Frame(0.0);
    EXPECT_EQ(JoyActionMask, 1u);
    MATH_tdst_Vector v{};
    INO_JoyGetStick(0, 0, &v);
    EXPECT_EQ(v.y, 0.0f); // W went down and up before the frame
    m_held.push_back(SDL_SCANCODE_SPACE);
    std::remove(path.c_str());
}

// Print Screen saves a shot each frame it is down, and once for a press let
// go before the frame read it.
TEST_F(InputTest, PrintScreenShootsEachFrameItIsDownAndOnceForAQuickTap)
{
    static int shots;
    // The counter is static because the hook cannot capture, and a static keeps its value if the
    // test is repeated in one process.
    shots = 0;
    InputManagerPC::Get().Hooks().pfnv_SaveScreenshot = [] { ++shots; };
    Key(SDL_SCANCODE_PRINTSCREEN, true);
    Frame(0.0);
    // There is no edge detection here: the second frame saves another shot with no new key event.
    Frame(0.02);
    EXPECT_EQ(shots, 2);
    Key(SDL_SCANCODE_PRINTSCREEN, false);
    Frame(0.04);
    EXPECT_EQ(shots, 2);
    // Down and up between two frames.
    Key(SDL_SCANCODE_PRINTSCREEN, true);
    Key(SDL_SCANCODE_PRINTSCREEN, false);
    // The key is up again when this frame runs, so the shot comes from the remembered press. The
    // next frame adds none.
    Frame(0.06);
    EXPECT_EQ(shots, 3);
    Frame(0.08);
    EXPECT_EQ(shots, 3);
}

namespace
{
class GamepadFileTest : public WorkFolderTest
{
};
} // namespace

// A cut "gamepads.dat" says so in the log, once.
TEST_F(GamepadFileTest, ATrailingPieceOfARecordIsLogged)
{
    // Ten bytes are less than one 31-byte record, so the whole input is the remainder that the
    // warning reports.
    const std::vector<uint8_t> piece(10, 0);
    InputManagerPC::Get().AddGamepadDescriptions(piece.data(), piece.size());
    EXPECT_EQ(Count(Log(), "[Warning] InputManagerPC::Init() - gamepads.dat ends with 10 bytes of a record\n"), 1u);
}
