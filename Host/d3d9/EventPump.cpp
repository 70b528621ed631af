// SDL's events turned into the Win32 messages of the window a device opened,
// in the order Windows sends them.
#include "Internal.h"

namespace d3d
{
namespace
{
// Keeps a table of open windows, keyed by SDL window id, and drains SDL's event queue into posted
// window messages. InstallEventPump records the calling thread and hands Pump to the host;
// RegisterWindow and ForgetWindow maintain the table under g_windowsLock. Pump polls an event,
// looks up its HWND, translates keys, buttons and positions, and posts through Post. The counter
// Post raises tells Pump when an event produced something, and it then stops, leaving later events
// queued in SDL for the next call.
std::mutex g_windowsLock;
// Both pointers are borrowed. Minimised dereferences the device, so an entry has to leave the
// table before its device is destroyed.
struct Registered
{
    HWND hwnd;
    Device* device;
};
std::map<Uint32, Registered>& WindowsById()
{
    // Built on first use, so registration does not depend on static initialisation order. Callers
    // hold g_windowsLock for as long as they use the map or an iterator into it.
    static std::map<Uint32, Registered> s_windows;
    return s_windows;
}
// Until InstallEventPump runs, this default id matches no running thread, so Pump returns at once.
std::thread::id g_videoThread;
Uint32 g_posted = 0; // messages posted by the pump, so it knows when an event made some

BOOL Post(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    // Counted before the post and whatever its result, so a failed PostMessageA still ends the
    // current pump pass.
    ++g_posted;
    return PostMessageA(hwnd, msg, w, l);
}

HWND WindowOf(Uint32 id)
{
    // The handle is copied out under the lock and the lock is dropped on return, so callers post
    // without holding it.
    std::lock_guard<std::mutex> guard(g_windowsLock);
    auto it = WindowsById().find(id);
    // Events without a window (scripted input while no window has the
    // focus, as offscreen) go to the only window there is.
    if (it == WindowsById().end() && id == 0 && WindowsById().size() == 1)
        it = WindowsById().begin();
    return it == WindowsById().end() ? nullptr : it->second.hwnd;
}

HWND FirstWindow()
{
    // The map is ordered by id, so this is the window with the lowest SDL id, or null when none is
    // registered.
    std::lock_guard<std::mutex> guard(g_windowsLock);
    return WindowsById().empty() ? nullptr : WindowsById().begin()->second.hwnd;
}

// A minimised window loses its device until it is restored and reset.
void Minimised(Uint32 id, bool minimised)
{
    // The lock stays held during SetMinimised so that ForgetWindow cannot remove the entry
    // meanwhile. The mutex is not recursive, so SetMinimised must not come back into this file's
    // window functions.
    std::lock_guard<std::mutex> guard(g_windowsLock);
    auto it = WindowsById().find(id);
    if (it != WindowsById().end())
        it->second.device->SetMinimised(minimised);
}

// Returns 0 for a key without a mapping, which Pump takes as a reason to drop the event.
WPARAM VirtualKey(SDL_Keycode key)
{
    // SDL names letter keys by their lower-case character while Windows uses the capital: SDLK_c
    // gives 'A' + 2, which is 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<WPARAM>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
    // SDL orders the keypad 1 to 9 and then 0, so the range covers 1 to 9 and zero has its own
    // case below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<WPARAM>(VK_NUMPAD0 + 1 + (key - SDLK_KP_1));
    switch (key)
    {
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    default:
        return 0;
    }
}

WPARAM MouseKeys(Uint32 buttons)
{
    WPARAM w = 0;
    if ((buttons & SDL_BUTTON_LMASK) != 0)
        w |= MK_LBUTTON;
    if ((buttons & SDL_BUTTON_RMASK) != 0)
        w |= MK_RBUTTON;
    if ((buttons & SDL_BUTTON_MMASK) != 0)
        w |= MK_MBUTTON;
    // The button mask comes from the caller, but Shift and Ctrl are read as they stand now, not as
    // they stood when the event was queued.
    const SDL_Keymod mod = SDL_GetModState();
    if ((mod & KMOD_SHIFT) != 0)
        w |= MK_SHIFT;
    if ((mod & KMOD_CTRL) != 0)
        w |= MK_CONTROL;
    return w;
}

LPARAM Point(int x, int y)
{
    // Packs x into the low word and y into the high word: (10, 20) gives 0x0014000A. The masks
    // keep a negative x from spilling into y; -1 becomes 0xFFFF, which a receiver reads back as a
    // signed 16-bit value.
    return static_cast<LPARAM>((static_cast<DWORD>(y & 0xFFFF) << 16) | static_cast<DWORD>(x & 0xFFFF));
}

void Window(const SDL_WindowEvent& e)
{
    HWND hwnd = WindowOf(e.windowID);
    if (hwnd == nullptr)
        return;
    switch (e.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        Post(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        Post(hwnd, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Post(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        Post(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        Post(hwnd, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // The device is marked before the message is posted, so it already counts as minimised
        // when the game handles WM_SIZE.
        Minimised(e.windowID, true);
        Post(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    {
        // A plain size change does not clear the minimised mark; maximising or restoring does.
        if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED)
            Minimised(e.windowID, false);
        SDL_Window* w = SDL_GetWindowFromID(e.windowID);
        // data1 and data2 hold the new size for SIZE_CHANGED. The other two events don't carry
        // one, so the window is asked instead.
        int width = e.data1, height = e.data2;
        if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED && w != nullptr)
            SDL_GetWindowSize(w, &width, &height);
        Post(hwnd, WM_SIZE, e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     Point(width, height));
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        Post(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void Pump()
{
    if (std::this_thread::get_id() != g_videoThread)
        return; // SDL's events belong to the thread that opened the video
    // One event that makes messages at a time.
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0)
    {
        const Uint32 before = g_posted;
        switch (e.type)
        {
        case SDL_WINDOWEVENT:
            Window(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            HWND hwnd = WindowOf(e.key.windowID);
            const WPARAM vk = VirtualKey(e.key.keysym.sym);
            if (hwnd == nullptr || vk == 0)
                break;
            const bool down = e.type == SDL_KEYDOWN;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 && vk != VK_MENU;
            // The low word is a repeat count of 1 and bits 16 to 23 hold the low byte of SDL's
            // scancode. Bit 29 marks Alt held, bit 30 that the key was already down, and bit 31 a
            // release. A release without Alt therefore has 0xC0000001 plus the scancode bits.
            DWORD l = 1u | (static_cast<DWORD>(e.key.keysym.scancode & 0xFF) << 16);
            if (alt)
                l |= 1u << 29;
            if (e.key.repeat != 0 || !down)
                l |= 1u << 30;
            if (!down)
                l |= 1u << 31;
            Post(hwnd, alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP), vk,
                         static_cast<LPARAM>(l));
            break;
        }
        case SDL_MOUSEMOTION:
            if (HWND hwnd = WindowOf(e.motion.windowID))
                Post(hwnd, WM_MOUSEMOVE, MouseKeys(e.motion.state), Point(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            HWND hwnd = WindowOf(e.button.windowID);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Stays 0 for buttons other than left, right and middle, and such events are dropped
            // below.
            UINT msg = 0;
            if (e.button.button == SDL_BUTTON_LEFT)
                msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            else if (e.button.button == SDL_BUTTON_RIGHT)
                msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            else if (e.button.button == SDL_BUTTON_MIDDLE)
                msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            if (hwnd != nullptr && msg != 0)
                Post(hwnd, msg, MouseKeys(SDL_GetMouseState(nullptr, nullptr)), Point(e.button.x, e.button.y));
            break;
        }
        case SDL_QUIT:
            // Ctrl-C, a kill or the session ending: the window's close, so
            // the game quits as a player's quit does.
            if (HWND hwnd = FirstWindow())
                Post(hwnd, WM_CLOSE, 0, 0);
            break;
        case SDL_MOUSEWHEEL:
            if (HWND hwnd = WindowOf(e.wheel.windowID))
            {
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
                // One notch is 120. A notch towards the user is -120, or 0xFF88 as 16 bits; going
                // through uint16_t stops the sign from filling the upper bits of a wider WPARAM.
                const WPARAM delta = static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(e.wheel.y * 120)));
                Post(hwnd, WM_MOUSEWHEEL, (delta << 16) | MouseKeys(SDL_GetMouseState(nullptr, nullptr)),
                             Point(x, y));
            }
            break;
        default:
            break;
        }
        // Events that posted nothing, such as an unmapped key, don't end the loop, so they cost
        // the caller no extra pass.
        if (g_posted != before)
            return;
    }
}
} // namespace

void RegisterWindow(SDL_Window* window, HWND hwnd, Device* device)
{
    std::lock_guard<std::mutex> guard(g_windowsLock);
    // Registering an id again replaces its entry.
    WindowsById()[SDL_GetWindowID(window)] = {hwnd, device};
}

void ForgetWindow(SDL_Window* window)
{
    // The id is read from the SDL window, so this has to run before that window is destroyed.
    // Forgetting an unknown window does nothing.
    std::lock_guard<std::mutex> guard(g_windowsLock);
    WindowsById().erase(SDL_GetWindowID(window));
}

void InstallEventPump()
{
    // Must run on the thread that opened SDL's video. The id is stored before the pump is handed
    // over, so the first call already sees it.
    g_videoThread = std::this_thread::get_id();
    HostSetEventPump(&Pump);
}
} // namespace d3d
