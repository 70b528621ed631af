/*
 * Checks how the Direct3D 9 device and its window behave together on top of SDL. The window tests
 * push made-up SDL events, pump the message queue, and look at what a recording window procedure
 * received or at the state the device reports. The last two tests work as a pair: one starts this
 * test program again inside a virtual X server, and the other, skipped in an ordinary run, draws
 * there in a real window and reads the picture back.
 */
#include "DeviceFixture.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Global because a window procedure is a plain function with no access to the fixture; SetUp
// empties it for each test.
std::vector<std::pair<UINT, WPARAM>> g_messages;
// Position of the last left click, x in the low word and y in the high word.
LPARAM g_clickAt = 0;

LRESULT CALLBACK Recorder(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Paint and erase requests are left out because they would disturb the exact sequence the
    // tests compare.
    if (msg >= WM_SIZE && msg <= WM_MOUSEWHEEL && msg != WM_PAINT && msg != WM_ERASEBKGND)
        g_messages.emplace_back(msg, w);
    if (msg == WM_LBUTTONDOWN)
        g_clickAt = l;
    // DefWindowProcA would answer by destroying the window, which the fixture still needs.
    if (msg == WM_CLOSE)
        return 0; // kept open: the program decides
    return DefWindowProcA(hwnd, msg, w, l);
}

class WindowTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(Create(8, 8), D3D_OK);
        // From here on the window's messages go to Recorder instead of its former procedure.
        SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Recorder));
        // The device's window is the current one of its context.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        m_sdl = SDL_GL_GetCurrentWindow();
        ASSERT_NE(m_sdl, nullptr);
        // Comes last, so that messages caused by the setup itself are not counted.
        g_messages.clear();
    }

    // SDL copies the event, so a local will do. The return value is 1 only if the event was
    // queued; 0 means a filter dropped it.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void WindowEvent(Uint8 what, int a = 0, int b = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(m_sdl);
        e.window.event = what;
        e.window.data1 = a;
        e.window.data2 = b;
        Push(e);
    }
    // Runs until the queue is empty. TranslateMessage is what turns a key press into a WM_CHAR, so
    // without it the expected character would be missing.
    void Dispatch()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    // Borrowed from SDL and not released here.
    SDL_Window* m_sdl = nullptr;
};

TEST_F(WindowTest, WindowSystemEventsBecomeMessagesInWindowsOrder)
{
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(m_sdl);
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    Push(key);
    key.type = SDL_KEYUP;
    Push(key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(m_sdl);
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 3;
    click.button.y = 5;
    Push(click);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_CLOSE);
    Dispatch();
    // Six events give eleven messages. Gaining focus yields three, with the application activated
    // before the window; losing it yields three, with the window deactivated first. The key press
    // gives both the virtual key 'A' and the character 'a'.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_ACTIVATEAPP, TRUE}, {WM_ACTIVATE, WA_ACTIVE},     {WM_SETFOCUS, 0}, {WM_KEYDOWN, 'A'},
        {WM_CHAR, 'a'},         {WM_KEYUP, 'A'},              {WM_LBUTTONDOWN, 0},
        {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, FALSE}, {WM_KILLFOCUS, 0}, {WM_CLOSE, 0}};
    // Fatal on a mismatch, since the loop indexes both lists by the same count.
    ASSERT_EQ(g_messages.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(g_messages[i].first, expected[i].first) << i;
        // The click's WPARAM carries button and modifier flags and is not compared; its position
        // is checked below.
        if (expected[i].first != WM_LBUTTONDOWN)
        {
            EXPECT_EQ(g_messages[i].second, expected[i].second) << i;
        }
    }
    EXPECT_EQ(LOWORD(g_clickAt), 3);
    EXPECT_EQ(HIWORD(g_clickAt), 5);
}

// Minimised, the device is lost; restored, it waits for a reset.
TEST_F(WindowTest, MinimisingLosesTheDeviceUntilReset)
{
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Dispatch();
    // Guards the calls to back(), which are undefined on an empty vector.
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().first, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(g_messages.back().second, static_cast<WPARAM>(SIZE_MINIMIZED));
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Dispatch();
    // Restoring the window alone does not revive the device: it goes from lost to ready for a
    // reset, and only a successful Reset brings back D3D_OK.
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 8;
    pp.BackBufferHeight = 8;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = m_window;
    pp.Windowed = TRUE;
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Run inside Xvfb by the test below: a real X11 window opens, draws, presents and reads back.
TEST_F(DeviceTest, DrawsInARealWindow)
{
    // The test is found by an ordinary run too, so it draws only when the variable is set,
    // whatever its value.
    if (std::getenv("VAREK_D3D9_REAL_WINDOW") == nullptr)
        GTEST_SKIP() << "runs only under Xvfb, started by XvfbWindow.RealWindowDrawsAndPresents";
    ASSERT_EQ(Create(32, 16), D3D_OK);
    // Makes sure a real X11 window is in use and not one of SDL's windowless drivers.
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // Covers pixels 8 to 15 across and 4 to 11 down, the far edges being exclusive.
    Quad(7.5f, 3.5f, 15.5f, 11.5f, 0xFF3366CC);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* front = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
              D3D_OK);
    // Reads what was presented, hence after Present, into a system-memory surface that can be
    // locked.
    ASSERT_EQ(m_device->GetFrontBufferData(0, front), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(front->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const uint8_t*>(lr.pBits);
    // Row 4 is the quad's top row: pixel 8 is its first, and pixel 7 is still background.
    EXPECT_EQ(reinterpret_cast<const D3DCOLOR*>(rows + 4 * lr.Pitch)[8], 0xFF3366CCu);
    EXPECT_EQ(reinterpret_cast<const D3DCOLOR*>(rows + 4 * lr.Pitch)[7], 0xFF000000u);
    front->UnlockRect();
    front->Release();
    // The quad's last pixel, followed by the one diagonally beyond it.
    EXPECT_EQ(Pixel(15, 11), 0xFF3366CCu);
    EXPECT_EQ(Pixel(16, 12), 0xFF000000u);
}

TEST(XvfbWindow, RealWindowDrawsAndPresents)
{
    if (access("/usr/bin/xvfb-run", X_OK) != 0)
        GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb): the real-window test does not run";
    // The option -a picks a free display number. The variable must be the one the inner test looks
    // for: a skipped test also ends with status 0, so a different name would let this pass without
    // drawing.
    const std::string command = std::string("VAREK_D3D9_REAL_WINDOW=1 SDL_VIDEODRIVER=x11 xvfb-run -a -s "
                                            "'-screen 0 640x480x24' ") +
                                VAREK_D3D9_TEST + " --gtest_filter=DeviceTest.DrawsInARealWindow > /dev/null 2>&1";
    // The child's output is discarded, so a failure prints the command for running by hand.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
} // namespace
