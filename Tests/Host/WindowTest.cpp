/*
 * Drives a window through its whole life: class registration, creation, showing, posted and sent
 * messages, a timer, closing and the quit message. Proc records what reaches it in a shared list,
 * which the test clears before a step and searches afterwards. Posted messages and timer ticks
 * arrive when Pump empties the queue, so it has to run before their effects are checked. A second
 * test covers a blocking GetMessageA woken by another thread.
 */
#include "Win32.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<UINT> g_messages;
HWND g_created = nullptr;
int g_heartbeats = 0;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    g_messages.push_back(msg);
    switch (msg)
    {
    case WM_CREATE:
        g_created = hwnd;
        break;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{100, 100};
        return 0;
    case WM_PAINT:
    {
        // BeginPaint marks the window as painted. Without it WM_PAINT would keep coming and Pump
        // would not run dry.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_USER:
        return static_cast<LRESULT>(w + 1);
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

void CALLBACK Heartbeat(HWND, UINT msg, UINT_PTR id, DWORD)
{
    if (msg == WM_TIMER && id == 77)
        ++g_heartbeats;
}

bool Seen(UINT msg)
{
    for (UINT m : g_messages)
        if (m == msg)
            return true;
    return false;
}

// Handles what is waiting and returns once the queue is empty; it does not block for new messages.
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

TEST(Window, LifeMessagesTimerAndPump)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(101));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "KvtTestClass";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_BORDER;
    RECT r{0, 0, 800, 600};
    // Grows the wanted client area by the frame, so left and top turn negative. The window is
    // created with the full width and height, and its client area must come out as 800 by 600
    // again.
    ASSERT_TRUE(AdjustWindowRect(&r, style, FALSE));
    EXPECT_LT(r.left, 0);
    EXPECT_LT(r.top, 0);
    EXPECT_GT(r.right, 800);
    // The class name is in lower case on purpose: lookup ignores case.
    HWND h = CreateWindowA("kvttestclass", "Quillmoor", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, wc.hInstance, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g_created, h);
    EXPECT_TRUE(Seen(WM_GETMINMAXINFO));
    RECT client;
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);

    g_messages.clear();
    ShowWindow(h, SW_SHOWNORMAL);
    UpdateWindow(h);
    EXPECT_TRUE(Seen(WM_ACTIVATEAPP));
    EXPECT_TRUE(Seen(WM_PAINT));
    EXPECT_EQ(GetForegroundWindow(), h);

    // Posted messages come in order, with filters honoured.
    g_messages.clear();
    PostMessageA(h, WM_KEYUP, 'A', 0);
    PostMessageA(h, WM_MOUSEMOVE, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    Pump();
    // Both messages are still here in posting order, so the filtered peek above neither removed
    // nor reordered anything.
    EXPECT_EQ(g_messages, (std::vector<UINT>{WM_KEYUP, WM_MOUSEMOVE}));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(SendMessageA(h, WM_USER, 41, 0), 42);

    // The heartbeat timer: its procedure runs from the pump.
    EXPECT_EQ(SetTimer(h, 77, 10, Heartbeat), 77u);
    // Ends at the second beat; the limit of 2000 rounds of 5 ms gives a slow machine about ten
    // seconds.
    for (int i = 0; i < 2000 && g_heartbeats < 2; ++i)
    {
        Sleep(5);
        Pump();
    }
    EXPECT_GE(g_heartbeats, 2);
    EXPECT_TRUE(KillTimer(h, 77));
    EXPECT_FALSE(KillTimer(h, 77));
    const int after = g_heartbeats;
    // Three periods of the 10 ms timer, enough for a beat to show if it were still running.
    Sleep(30);
    Pump();
    EXPECT_EQ(g_heartbeats, after);

    // Closing through the system menu ends in WM_DESTROY.
    g_messages.clear();
    SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Seen(WM_CLOSE));
    EXPECT_TRUE(Seen(WM_DESTROY));
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(h));

    PostQuitMessage(3);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(UnregisterClassA("KvtTestClass", nullptr));
    EXPECT_EQ(CreateWindowA("KvtTestClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(Window, GetMessageWaitsForAPostFromAnotherThread)
{
    struct Args
    {
        DWORD target;
    } args{GetCurrentThreadId()};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD
        {
            // Gives the main thread time to block in GetMessageA before the post arrives.
            Sleep(10);
            PostThreadMessageA(static_cast<Args*>(p)->target, WM_USER + 5, 9, 0);
            return 0;
        },
        &args, 0, nullptr);
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 5);
    EXPECT_EQ(m.wParam, 9u);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}
} // namespace
