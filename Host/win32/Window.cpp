// Windows without a desktop: a window is a record with its class's procedure,
// owned by the thread that created it. Each thread has a message queue with
// its posted messages, its quit request and its timers; the pump takes them
// in Windows' order (posted, quit, paint, timer). Sent messages call the
// procedure directly.
#include "Win32.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>

namespace
{
// A registered class. The name member keeps the caller's spelling and owns the text that
// wc.lpszClassName points to, so the pointer is good only as long as this very record stays in the
// map.
struct WindowClass
{
    WNDCLASSA wc{};
    std::string name;
};

// State of one window, guarded by g_lock. The procedure is copied from the class at creation, so a
// later SetWindowLongPtrA changes this window alone and unregistering the class leaves it working.
struct Window
{
    std::string className;
    WNDPROC proc = nullptr;
    DWORD thread = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    // Outer rectangle, frame and caption included; GetClientRect derives the client size from it.
    RECT rect{};
    std::string title;
    LONG_PTR userData = 0;
    bool visible = false;
    // Stands in for a queued WM_PAINT: TakeMessage makes the message up while this is set, and
    // BeginPaint clears it.
    bool needsPaint = false;
};

// A running timer, identified by window and id together. The due time is an absolute
// GetTickCount64 value, and a null proc means that WM_TIMER goes to the window procedure.
struct Timer
{
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    ULONGLONG due;
    TIMERPROC proc;
};

// Message state of one thread. Other threads may post to it or set timers in it, so its fields are
// touched only with its own lock held, and whoever adds something notifies the condition variable
// to wake a sleeping GetMessageA.
struct Queue
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<MSG> posted;
    std::vector<Timer> timers;
    // A flag instead of a posted message, so that WM_QUIT comes after whatever is still in the
    // posted list. Repeated quit requests collapse into one, with the last exit code.
    bool quit = false;
    int quitCode = 0;
};

// Lock order: TakeMessage takes this one while a queue's lock is held, so never lock a queue while
// holding g_lock. It is not recursive either, so it must be released before a window procedure
// runs, since procedures call back into these functions.
std::mutex g_lock; // classes, windows, queues

// Built on first use, whatever the order of static constructors.
std::map<std::string, WindowClass>& Classes() // by lower-case name
{
    static std::map<std::string, WindowClass> s_classes;
    return s_classes;
}
std::map<uintptr_t, Window>& Windows()
{
    static std::map<uintptr_t, Window> s_windows;
    return s_windows;
}
std::map<DWORD, std::shared_ptr<Queue>>& Queues()
{
    static std::map<DWORD, std::shared_ptr<Queue>> s_queues;
    return s_queues;
}
// Handles count up by 2 and are not reused, so the handle of a destroyed window does not come to
// mean a newer one.
uintptr_t g_nextWindow = 0x00010010;
ATOM g_nextAtom = 0xC000;
UINT_PTR g_nextTimerId = 0x7FF0;
HWND g_active = nullptr;
HWND g_focus = nullptr;
HCURSOR g_cursor = nullptr;
int g_cursorCount = 0;

// Makes the case-insensitive key for class names; null gives an empty string. The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
std::string Lower(const char* s)
{
    std::string r(s != nullptr ? s : "");
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

uintptr_t Key(HWND h)
{
    return reinterpret_cast<uintptr_t>(h);
}

// Finds the queue of a thread, creating it on first request, so a message can be posted to a
// thread before it first looks for one. Takes g_lock, so the caller must hold neither that nor a
// queue's lock.
std::shared_ptr<Queue> QueueOf(DWORD thread)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::shared_ptr<Queue>& q = Queues()[thread];
    if (!q)
        q = std::make_shared<Queue>();
    return q;
}

// Looks up the owner of a window. On failure the output is left as it was, so callers can preset
// it with the current thread for the null-window case.
bool WindowThread(HWND h, DWORD& thread)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(h));
    if (it == Windows().end())
        return false;
    thread = it->second.thread;
    return true;
}

// Null means there is no such window, which callers use as their existence test. The lock is gone
// on return, so the procedure can be called straight away.
WNDPROC ProcOf(HWND h)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(h));
    return it == Windows().end() ? nullptr : it->second.proc;
}

// Applies the window and range filters of PeekMessage and GetMessage. A window of -1 accepts only
// messages without a window, null accepts all of them, and a range of 0 to 0 lets every message
// number through.
bool InFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi)
{
    if (hwnd == reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
    {
        if (m.hwnd != nullptr)
            return false;
    }
    else if (hwnd != nullptr && m.hwnd != hwnd)
        return false;
    if (lo == 0 && hi == 0)
        return true;
    return m.message >= lo && m.message <= hi;
}

// The frame sizes of a classic window.
void Frame(DWORD style, BOOL menu, LONG& side, LONG& top)
{
    LONG frame = 0;
    if ((style & WS_THICKFRAME) != 0)
        frame = 4;
    else if ((style & WS_DLGFRAME) != 0)
        frame = 3;
    else if ((style & WS_BORDER) != 0)
        frame = 1;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for
    // non-zero would give a caption to a window with a plain border. With WS_THICKFRAME and
    // WS_CAPTION the side is 4 and the top 4 + 19 = 23, or 42 with a menu.
    const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    side = frame;
    top = frame + caption + (menu ? 19 : 0);
}

// Looks for the next message without waiting. The caller must hold the lock of q, and q must be
// the calling thread's own queue, because the paint step picks windows by the current thread id.
// With remove false nothing changes, so the next call finds the same message.
bool TakeMessage(Queue& q, LPMSG msg, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    const DWORD now = GetTickCount();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it)
        if (InFilter(*it, hwnd, lo, hi))
        {
            *msg = *it;
            // Erasing invalidates the iterator; this works only because the function returns right
            // after.
            if (remove)
                q.posted.erase(it);
            return true;
        }
    MSG quit{};
    quit.message = WM_QUIT;
    quit.wParam = static_cast<WPARAM>(q.quitCode);
    quit.time = now;
    // WM_QUIT belongs to the thread, not to a window. When the caller filters by a window, the
    // filter is swapped for -1, which accepts the null window of this message, so a window filter
    // cannot hide it. The message range still applies.
    if (q.quit && InFilter(quit, hwnd == nullptr ? nullptr : reinterpret_cast<HWND>(static_cast<intptr_t>(-1)), lo, hi))
    {
        *msg = quit;
        if (remove)
            q.quit = false;
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The map is ordered by handle, so among several windows waiting for paint the one created
        // first is served first.
        for (auto& w : Windows())
        {
            MSG paint{};
            paint.hwnd = reinterpret_cast<HWND>(w.first);
            paint.message = WM_PAINT;
            paint.time = now;
            if (w.second.needsPaint && w.second.thread == GetCurrentThreadId() && InFilter(paint, hwnd, lo, hi))
            {
                // Stays until the window is painted.
                *msg = paint;
                return true;
            }
        }
    }
    const ULONGLONG tick = GetTickCount64();
    // Reached only when no posted message, quit or paint matched, so a window that stays unpainted
    // holds its thread's timers back.
    for (Timer& t : q.timers)
    {
        MSG m{};
        m.hwnd = t.hwnd;
        m.message = WM_TIMER;
        m.wParam = t.id;
        m.lParam = reinterpret_cast<LPARAM>(t.proc);
        m.time = now;
        if (t.due <= tick && InFilter(m, hwnd, lo, hi))
        {
            *msg = m;
            // Missed periods fold into one message.
            if (remove)
                t.due = tick + t.period;
            return true;
        }
    }
    return false;
}

// Appends a message to a thread's queue and wakes the thread if it sleeps in GetMessageA. The
// notification comes after the lock is released, so the woken thread does not run straight into
// it.
bool Post(DWORD thread, HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    std::shared_ptr<Queue> q = QueueOf(thread);
    {
        std::lock_guard<std::mutex> guard(q->lock);
        MSG m{};
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = w;
        m.lParam = l;
        m.time = GetTickCount();
        q->posted.push_back(m);
    }
    q->changed.notify_all();
    return true;
}
} // namespace

// Stores a copy of the class under its lower-case name; a second registration that differs only in
// case fails. A null procedure is refused here, which lets ProcOf use null for a missing window.
ATOM RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || lpWndClass->lpfnWndProc == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    const std::string key = Lower(lpWndClass->lpszClassName);
    if (Classes().count(key) != 0)
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // This must be a reference into the map: the name pointer set below points into this record,
    // and std::map does not move its elements when others are added or erased.
    WindowClass& c = Classes()[key];
    c.wc = *lpWndClass;
    c.name = lpWndClass->lpszClassName;
    // The caller's string may be gone after the call, so the pointer is moved to the copy held
    // here. The menu name has no such copy and is cleared.
    c.wc.lpszClassName = c.name.c_str();
    c.wc.lpszMenuName = nullptr;
    return g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (Classes().erase(Lower(lpClassName)) == 0)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Builds the record, then lets the procedure see WM_GETMINMAXINFO, WM_NCCREATE and WM_CREATE, in
// that order, on the calling thread. The procedure can therefore be called before WM_NCCREATE has
// handed it lpParam, and must cope with user data that is still 0.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y, int nWidth,
                     int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    HWND h = nullptr;
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto c = Classes().find(Lower(lpClassName));
        if (c == Classes().end())
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        Window w;
        w.className = c->second.name;
        w.proc = proc = c->second.wc.lpfnWndProc;
        w.thread = GetCurrentThreadId();
        // Visibility is left out here and added by ShowWindow at the end, so that the window
        // counts as hidden during creation and showing it is a real change that sends
        // WM_SHOWWINDOW.
        w.style = dwStyle & ~WS_VISIBLE;
        w.exStyle = dwExStyle;
        const LONG x = X == CW_USEDEFAULT ? 0 : X;
        // A default X makes Y irrelevant, and a default width does the same for the height: with
        // nWidth at CW_USEDEFAULT the window is 640 by 480 whatever nHeight says.
        const LONG y = (X == CW_USEDEFAULT || Y == CW_USEDEFAULT) ? 0 : Y;
        const LONG cx = nWidth == CW_USEDEFAULT ? 640 : nWidth;
        const LONG cy = nWidth == CW_USEDEFAULT ? 480 : nHeight;
        w.rect = RECT{x, y, x + cx, y + cy};
        w.title = lpWindowName != nullptr ? lpWindowName : "";
        h = reinterpret_cast<HWND>(g_nextWindow);
        g_nextWindow += 2;
        // The record must be in the map before the first message, because the procedure may
        // already call functions such as SetWindowLongPtrA with this handle.
        Windows()[Key(h)] = w;
    }
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{4096, 4096};
    mmi.ptMaxTrackSize = POINT{4096, 4096};
    proc(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    CREATESTRUCTA cs{};
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    // The procedure gets the arguments as passed in, so CW_USEDEFAULT can appear here although the
    // stored rectangle has real numbers.
    cs.x = X;
    cs.y = Y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = static_cast<LONG>(dwStyle);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = dwExStyle;
    // A zero from WM_NCCREATE or -1 from WM_CREATE cancels the creation. After a refused
    // WM_NCCREATE, WM_CREATE is not sent, but DestroyWindow still sends both destroy messages.
    if (proc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
        proc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(h);
        // Set after DestroyWindow, whose handlers could otherwise overwrite the error.
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if ((dwStyle & WS_VISIBLE) != 0)
        ShowWindow(h, SW_SHOW);
    SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL IsWindow(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return Windows().count(Key(hWnd)) != 0 ? TRUE : FALSE;
}

// Sends the destroy messages first and removes the record afterwards, so that handlers can still
// read the title, user data and rectangle through the handle.
BOOL DestroyWindow(HWND hWnd)
{
    WNDPROC proc = ProcOf(hWnd);
    if (proc == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    proc(hWnd, WM_DESTROY, 0, 0);
    proc(hWnd, WM_NCDESTROY, 0, 0);
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Windows().find(Key(hWnd));
        // A handler may have destroyed the window itself in the meantime; the inner call has then
        // done the cleanup.
        if (it == Windows().end())
            return TRUE;
        thread = it->second.thread;
        Windows().erase(it);
        if (g_active == hWnd)
            g_active = nullptr;
        if (g_focus == hWnd)
            g_focus = nullptr;
    }
    // QueueOf locks g_lock again, hence the closed scope above. Timers and posted messages of the
    // window are dropped so that none is delivered to a dead handle; messages posted to the thread
    // with a null window stay.
    std::shared_ptr<Queue> q = QueueOf(thread);
    std::lock_guard<std::mutex> guard(q->lock);
    q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hWnd; }),
                    q->timers.end());
    q->posted.erase(std::remove_if(q->posted.begin(), q->posted.end(), [&](const MSG& m) { return m.hwnd == hWnd; }),
                    q->posted.end());
    return TRUE;
}

// Returns whether the window was visible before, not whether the call worked. State is changed
// under the lock and the messages are sent after it, in the order show, activate application,
// activate, focus.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    WNDPROC proc = ProcOf(hWnd);
    if (proc == nullptr)
        return FALSE;
    // Minimizing counts as hiding here.
    const bool show = nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE;
    bool was = false;
    bool activate = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        Window& w = Windows()[Key(hWnd)];
        was = w.visible;
        w.visible = show;
        if (show)
        {
            w.style |= WS_VISIBLE;
            w.needsPaint = true;
        }
        else
            w.style &= ~WS_VISIBLE;
        // Decided and stored under one lock, so two threads showing their first windows cannot
        // both become active.
        activate = show && g_active == nullptr;
        if (activate)
            g_active = g_focus = hWnd;
    }
    // Showing a visible window again sends no WM_SHOWWINDOW, but it has still been marked for
    // painting above.
    if (was != show)
        proc(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (activate)
    {
        // The first window shown becomes the active one of the application.
        proc(hWnd, WM_ACTIVATEAPP, TRUE, 0);
        proc(hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
        proc(hWnd, WM_SETFOCUS, 0, 0);
    }
    return was ? TRUE : FALSE;
}

// Paints at once by calling the procedure, past the queue, and only if painting is due. The flag
// is not cleared here: that is left to BeginPaint in the handler.
BOOL UpdateWindow(HWND hWnd)
{
    WNDPROC proc = ProcOf(hWnd);
    if (proc == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool paint = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        paint = Windows()[Key(hWnd)].needsPaint;
    }
    if (paint)
        proc(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

// Grows a client rectangle to the outer one. With a thick frame, a caption and no menu,
// 0,0,640,480 becomes -4,-23,644,484; the bottom has only the frame, so it uses the side width.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD)
{
    LONG side = 0, top = 0;
    Frame(dwStyle, bMenu, side, top);
    lpRect->left -= side;
    lpRect->right += side;
    lpRect->top -= top;
    lpRect->bottom += side;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu)
{
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = it->second.rect;
    return TRUE;
}

// Reverses AdjustWindowRectEx for a window without a menu: an outer size of 648 by 507 with a
// thick frame and caption gives 648 - 8 = 640 and 507 - 23 - 4 = 480. The origin is always 0,0,
// and a window smaller than its frame gives 0 instead of a negative size.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const Window& w = it->second;
    LONG side = 0, top = 0;
    Frame(w.style, FALSE, side, top);
    const LONG cx = std::max<LONG>(0, w.rect.right - w.rect.left - 2 * side);
    const LONG cy = std::max<LONG>(0, w.rect.bottom - w.rect.top - top - side);
    *lpRect = RECT{0, 0, cx, cy};
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL)
{
    WNDPROC proc = ProcOf(hWnd);
    if (proc == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        Windows()[Key(hWnd)].rect = RECT{X, Y, X + nWidth, Y + nHeight};
    }
    // GetClientRect takes g_lock itself, so it can only be called after the scope above. WM_SIZE
    // carries the client size, while the rectangle just stored is the outer one.
    RECT client{};
    GetClientRect(hWnd, &client);
    proc(hWnd, WM_SIZE, SIZE_RESTORED, MAKELONG(client.right, client.bottom));
    proc(hWnd, WM_MOVE, 0, MAKELONG(X, Y));
    return TRUE;
}

BOOL SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    it->second.title = lpString != nullptr ? lpString : "";
    return TRUE;
}

int GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end() || lpString == nullptr || nMaxCount <= 0)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The check for nMaxCount above keeps this subtraction from turning negative and then into a
    // huge size_t. One place is kept for the terminator: "Hello" with room for 4 gives "Hel" and
    // returns 3.
    const size_t n = std::min(it->second.title.size(), static_cast<size_t>(nMaxCount - 1));
    std::memcpy(lpString, it->second.title.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

LONG_PTR GetWindowLongPtrA(HWND hWnd, int nIndex)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex)
    {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(it->second.style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(it->second.exStyle);
    case GWLP_USERDATA:
        return it->second.userData;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(it->second.proc);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Swaps one value and returns the previous one. A return of 0 is also what a failure gives, so for
// a value that was 0, such as fresh user data, the result alone does not tell them apart.
LONG_PTR SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Windows().find(Key(hWnd));
    if (it == Windows().end())
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Window& w = it->second;
    LONG_PTR old = 0;
    switch (nIndex)
    {
    case GWL_STYLE:
        old = w.style;
        w.style = static_cast<DWORD>(dwNewLong);
        break;
    case GWL_EXSTYLE:
        old = w.exStyle;
        w.exStyle = static_cast<DWORD>(dwNewLong);
        break;
    case GWLP_USERDATA:
        old = w.userData;
        w.userData = dwNewLong;
        break;
    case GWLP_WNDPROC:
        // The next message already goes to the new procedure, as ProcOf reads this field for each
        // call. The returned old one lets the new procedure pass on what it does not handle.
        old = reinterpret_cast<LONG_PTR>(w.proc);
        w.proc = reinterpret_cast<WNDPROC>(dwNewLong);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return old;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_active;
}

HWND SetFocus(HWND hWnd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    HWND old = g_focus;
    g_focus = hWnd;
    return old;
}

// Fallback for procedures that leave a message alone. Its answers matter to other functions here:
// without TRUE for WM_NCCREATE, CreateWindowExA would give up.
LRESULT DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM)
{
    switch (Msg)
    {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0u) == SC_CLOSE)
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT:
    {
        // The pair draws nothing but clears the paint flag; without it TakeMessage would hand out
        // WM_PAINT for this window again and again.
        PAINTSTRUCT ps;
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
{
    std::memset(lpPaint, 0, sizeof *lpPaint);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = Windows().find(Key(hWnd));
        if (it == Windows().end())
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Cleared before the handler draws, so an InvalidateRect made during painting is kept and
        // leads to another WM_PAINT.
        it->second.needsPaint = false;
    }
    // The area to paint is the whole client area, since no smaller update region is recorded.
    GetClientRect(hWnd, &lpPaint->rcPaint);
    // No drawing surface exists; the value only has to be non-null.
    lpPaint->hdc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x00DC0000));
    return lpPaint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

BOOL InvalidateRect(HWND hWnd, const RECT*, BOOL)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // A null handle marks every window, those of other threads included. The rectangle is ignored,
    // so a window is either painted whole or not at all.
    for (auto& w : Windows())
        if (hWnd == nullptr || w.first == Key(hWnd))
            w.second.needsPaint = true;
    return TRUE;
}

// Drawing objects, icons and cursors have no surface to go to: distinct
// non-null values stand for them.
HGDIOBJ GetStockObject(int i)
{
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x00B00000u + static_cast<uint32_t>(i) * 4u));
}

HICON LoadIconA(HINSTANCE, LPCSTR lpIconName)
{
    // Only the low 16 bits of the name count, so the highest icon value is 0x00C00000 + 0xFFFF * 4
    // = 0x00C3FFFC, just below the cursor range that starts at 0x00C40000. An icon and a cursor
    // with the same resource number thus stay distinct.
    return reinterpret_cast<HICON>(0x00C00000u + (reinterpret_cast<uintptr_t>(lpIconName) & 0xFFFFu) * 4u);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR lpCursorName)
{
    return reinterpret_cast<HCURSOR>(0x00C40000u + (reinterpret_cast<uintptr_t>(lpCursorName) & 0xFFFFu) * 4u);
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    HCURSOR old = g_cursor;
    g_cursor = hCursor;
    return old;
}

// Keeps a counter, not a switch: two calls with FALSE need two with TRUE to undo them. The first
// hide returns -1, and by the Windows convention the cursor shows while the count is 0 or more.
int ShowCursor(BOOL bShow)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_cursorCount += bShow ? 1 : -1;
    return g_cursorCount;
}

// ---------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    // The timer goes into the queue of the window's owner, which may be another thread; without a
    // window it goes to the caller's own.
    DWORD thread = GetCurrentThreadId();
    if (hWnd != nullptr && !WindowThread(hWnd, thread))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    UINT_PTR id = nIDEvent;
    if (hWnd == nullptr)
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Without a window the caller's id is ignored and a fresh one is handed out, so such calls
        // do not replace each other's timers. The returned id is the one KillTimer needs.
        id = g_nextTimerId++;
    }
    const UINT period = std::max<UINT>(uElapse, USER_TIMER_MINIMUM);
    std::shared_ptr<Queue> q = QueueOf(thread);
    {
        std::lock_guard<std::mutex> guard(q->lock);
        // The same window and id replace the running timer.
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hWnd && t.id == id; });
        const Timer t{hWnd, id, period, GetTickCount64() + period, lpTimerFunc};
        if (it != q->timers.end())
            *it = t;
        else
            q->timers.push_back(t);
    }
    // A thread asleep in GetMessageA worked out its waiting time without this timer, so it must
    // wake and compute it again.
    q->changed.notify_all();
    // Zero would read as failure, so a window timer with id 0 reports 1. It is still stored under
    // 0, the id that its WM_TIMER messages carry.
    return hWnd != nullptr && id == 0 ? 1 : id;
}

// Looks in the same queue that SetTimer chose. A timer without a window must therefore be stopped
// by the thread that set it.
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    DWORD thread = GetCurrentThreadId();
    if (hWnd != nullptr && !WindowThread(hWnd, thread))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    std::shared_ptr<Queue> q = QueueOf(thread);
    std::lock_guard<std::mutex> guard(q->lock);
    auto it = std::find_if(q->timers.begin(), q->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
    if (it == q->timers.end())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    q->timers.erase(it);
    // A WM_TIMER already taken by PeekMessage is not posted, so nothing else to remove.
    return TRUE;
}

namespace
{
std::atomic<HostEventPump> g_pump{nullptr};

// Like Windows' input queue, the window system gives its next event only when
// what was posted before (a WM_CHAR of TranslateMessage among them) is taken.
void PumpEvents(Queue& q)
{
    // Loaded once, so that the pointer tested is also the one called, even if another thread
    // replaces the pump in between.
    HostEventPump pump = g_pump.load();
    if (pump == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        if (!q.posted.empty())
            return;
    }
    // Called with no lock held, because a pump that posts to this queue needs the queue's lock.
    pump();
}
} // namespace

void HostSetEventPump(HostEventPump pump)
{
    g_pump.store(pump);
}

namespace
{
std::atomic<HostKeyStateSource> g_keyState{nullptr};
}

void HostSetKeyStateSource(HostKeyStateSource source)
{
    g_keyState.store(source);
}

SHORT GetKeyState(int nVirtKey)
{
    const HostKeyStateSource source = g_keyState.load();
    return source != nullptr ? source(nVirtKey) : 0;
}

// Never waits: gives the window system one chance to deliver, then takes what matches. Without
// PM_REMOVE the message stays and the next call sees it again.
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    std::shared_ptr<Queue> q = QueueOf(GetCurrentThreadId());
    PumpEvents(*q);
    std::lock_guard<std::mutex> guard(q->lock);
    return TakeMessage(*q, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Repeats pump, take and sleep until a message matches. Returns FALSE only for WM_QUIT, which is
// what ends the usual message loop.
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    std::shared_ptr<Queue> q = QueueOf(GetCurrentThreadId());
    std::unique_lock<std::mutex> lock(q->lock);
    for (;;)
    {
        if (g_pump.load() != nullptr)
        {
            // PumpEvents locks the queue itself and the pump may post to it, so the lock has to be
            // released around the call. TakeMessage runs after relocking and sees whatever arrived
            // meanwhile.
            lock.unlock();
            PumpEvents(*q);
            lock.lock();
        }
        if (TakeMessage(*q, lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        // Sleep until something is posted or the next timer is due.
        ULONGLONG next = ~0ull;
        for (const Timer& t : q->timers)
            next = std::min(next, t.due);
        if (g_pump.load() != nullptr)
            next = std::min<ULONGLONG>(next, GetTickCount64() + 10); // the window system is polled
        // With neither a timer nor a pump there is nothing to wait for but a notification. Early
        // wake-ups do no harm, as the loop looks at the queue again.
        if (next == ~0ull)
            q->changed.wait(lock);
        else
        {
            const ULONGLONG now = GetTickCount64();
            // The comparison keeps the unsigned subtraction from wrapping to a huge wait when the
            // time has already passed. With a pump and a timer due in 40 ms the sleep is 10 ms;
            // with 3 ms to go it is 3.
            q->changed.wait_for(lock, std::chrono::milliseconds(next > now ? next - now : 0));
        }
    }
}

BOOL TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)
        return FALSE;
    // No keyboard layout here: letters come out lower case.
    const WPARAM vk = lpMsg->wParam;
    WPARAM ch = 0;
    // Key codes of letters equal their upper-case characters, so 'Q' (0x51) becomes 'q' (0x71).
    // The digits and control keys below have the same number as key and as character and pass
    // unchanged.
    if (vk >= 'A' && vk <= 'Z')
        ch = vk - 'A' + 'a';
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE ||
             vk == VK_TAB)
        ch = vk;
    // The WM_CHAR goes to the back of the posted list. Other keys, and all WM_SYSKEYDOWN messages,
    // produce no character but still return TRUE.
    if (ch != 0 && lpMsg->message == WM_KEYDOWN)
        Post(GetCurrentThreadId(), lpMsg->hwnd, WM_CHAR, ch, lpMsg->lParam);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* lpMsg)
{
    if (lpMsg->message == WM_TIMER && lpMsg->lParam != 0)
    {
        // TakeMessage put the timer's callback into lParam. It is called instead of the window
        // procedure and before the test for a null window, since timers without a window arrive
        // here too.
        reinterpret_cast<TIMERPROC>(lpMsg->lParam)(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
        return 0;
    }
    if (lpMsg->hwnd == nullptr)
        return 0;
    WNDPROC proc = ProcOf(lpMsg->hwnd);
    if (proc == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    DWORD thread = GetCurrentThreadId();
    if (hWnd != nullptr && !WindowThread(hWnd, thread))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Post(thread, hWnd, Msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return Post(idThread, nullptr, Msg, wParam, lParam) ? TRUE : FALSE;
}

UINT RegisterWindowMessageA(LPCSTR lpString)
{
    if (lpString == nullptr || *lpString == 0)
        return 0;
    // The list has its own lock and lives as long as the process, so an id, once given, keeps its
    // meaning.
    static std::mutex lock;
    static std::vector<std::string> names;
    std::string name(lpString);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> guard(lock);
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<UINT>(0xC000 + i);
    // Ids end at 0xFFFF, which leaves room for 0x4000 names; after that only known names still
    // succeed.
    if (names.size() >= 0x4000)
        return 0;
    names.push_back(name);
    return static_cast<UINT>(0xC000 + names.size() - 1);
}

// Called on the calling thread, whichever thread owns the window.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    // ProcOf has released g_lock by the time the procedure runs, so a handler can send further
    // messages or destroy the window.
    WNDPROC proc = ProcOf(hWnd);
    if (proc == nullptr)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return proc(hWnd, Msg, wParam, lParam);
}

// Only records the request in the caller's own queue. Messages already posted, and those posted
// before the flag is taken, are still delivered first, and GetMessageA then returns FALSE with the
// exit code in wParam.
void PostQuitMessage(int nExitCode)
{
    std::shared_ptr<Queue> q = QueueOf(GetCurrentThreadId());
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->quit = true;
        q->quitCode = nExitCode;
    }
    q->changed.notify_all();
}
