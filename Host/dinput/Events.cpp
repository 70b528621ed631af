// SDL's keyboard, mouse and window events as the devices see them, and the
// scripted input file that a headless run plays through the same path.
#include "Internal.h"

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace dinput
{
namespace
{
// One line of the scripted input file, due at a time since the first
// DirectInput object was created.
struct ScriptEvent
{
    Uint64 dueMs;
    int line;
    SDL_Event event;
    bool wait; // the program stands after this frame until a "go" line is read
};

std::vector<ScriptEvent> g_script;
size_t g_scriptNext = 0;
Uint64 g_scriptStart = 0;
// Where the script's milliseconds come from: the wall clock unless the
// program gives its own frame clock.
uint64_t (*g_scriptClock)() = nullptr;
std::mutex g_scriptLock;
std::string g_scriptPath;
uint64_t g_scriptRead = 0; // bytes of the file taken so far
int g_scriptLine = 0;
// "wait" lines reached and "go" lines read: a go read early lets the next
// wait pass at once.
int g_scriptWaits = 0;
int g_scriptGoes = 0;
// A wait reached at this time stands the game at the first read after it.
bool g_scriptWaitArmed = false;
Uint64 g_scriptWaitAt = 0;
void (*g_standingHook)(bool) = nullptr;
// A wait with no go for this long is given up: the run goes on.
constexpr Uint64 kScriptWaitLimitMs = 300000;

void ToDevices(Kind kind, DWORD ofs, DWORD data, DWORD time)
{
    Shared& s = State();
    ++s.sequence;
    for (Device* d : s.devices)
        if (d->GetKind() == kind)
            d->Buffer(ofs, data, time, s.sequence);
}

int SDLCALL Watch(void*, SDL_Event* e)
{
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    switch (e->type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        if (e->key.repeat != 0)
            break; // devices report changes only
        const uint8_t dik = HostDInput_DikFromScancode(e->key.keysym.scancode);
        if (dik == 0)
            break;
        const BYTE v = e->type == SDL_KEYDOWN ? 0x80 : 0;
        if (s.keys[dik] == v)
            break;
        s.keys[dik] = v;
        ToDevices(Kind::Keyboard, dik, v, e->key.timestamp);
        break;
    }
    case SDL_MOUSEMOTION:
        for (Device* d : s.devices)
            if (d->GetKind() == Kind::Mouse)
                d->Move(e->motion.xrel, e->motion.yrel, 0);
        if (e->motion.xrel != 0)
            ToDevices(Kind::Mouse, DIMOFS_X, static_cast<DWORD>(e->motion.xrel), e->motion.timestamp);
        if (e->motion.yrel != 0)
            ToDevices(Kind::Mouse, DIMOFS_Y, static_cast<DWORD>(e->motion.yrel), e->motion.timestamp);
        break;
    case SDL_MOUSEWHEEL:
    {
        // One notch is 120 units, forward positive.
        Sint32 y = e->wheel.y * 120;
        if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            y = -y;
        if (y == 0)
            break;
        for (Device* d : s.devices)
            if (d->GetKind() == Kind::Mouse)
                d->Move(0, 0, y);
        ToDevices(Kind::Mouse, DIMOFS_Z, static_cast<DWORD>(y), e->wheel.timestamp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const int i = MouseButtonIndex(e->button.button);
        if (i < 0)
            break;
        const BYTE v = e->type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
        if (s.buttons[i] == v)
            break;
        s.buttons[i] = v;
        ToDevices(Kind::Mouse, DIMOFS_BUTTON0 + static_cast<DWORD>(i), v, e->button.timestamp);
        break;
    }
    case SDL_WINDOWEVENT:
        if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // Foreground devices lose their acquisition with the focus.
            s.focusLost = true;
            for (Device* d : s.devices)
                d->FocusLost();
        }
        else if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            s.focusLost = false;
        break;
    default:
        break;
    }
    return 0;
}

SHORT KeyState(int vk)
{
    Shared& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    bool down = false;
    switch (vk)
    {
    case VK_SHIFT:
        down = s.keys[0x2A] != 0 || s.keys[0x36] != 0;
        break;
    case VK_CONTROL:
        down = s.keys[0x1D] != 0 || s.keys[0x9D] != 0;
        break;
    case VK_MENU:
        down = s.keys[0x38] != 0 || s.keys[0xB8] != 0;
        break;
    case VK_LBUTTON:
        down = s.buttons[0] != 0;
        break;
    case VK_RBUTTON:
        down = s.buttons[1] != 0;
        break;
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        {
            const char name[2] = {static_cast<char>(vk), 0};
            const uint8_t dik = HostDInput_DikFromScancode(SDL_GetScancodeFromName(name));
            down = dik != 0 && s.keys[dik] != 0;
        }
        break;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

Uint32 FocusWindowId()
{
    SDL_Window* w = SDL_GetKeyboardFocus();
    if (w == nullptr)
        w = SDL_GetMouseFocus();
    return w != nullptr ? SDL_GetWindowID(w) : 0;
}

// A key by number (a DIK code) or by SDL's name ("Space", "Left Shift").
SDL_Scancode ScriptKey(const std::string& text)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 0);
    if (end != text.c_str() && *end == '\0')
        return n > 0 && n < 256 ? static_cast<SDL_Scancode>(HostDInput_ScancodeFromDik(static_cast<uint8_t>(n)))
                                : SDL_SCANCODE_UNKNOWN;
    return SDL_GetScancodeFromName(text.c_str());
}

Uint64 ScriptNow()
{
    return g_scriptClock ? g_scriptClock() : SDL_GetTicks64();
}

Uint64 ScriptElapsed()
{
    const Uint64 now = ScriptNow();
    return now > g_scriptStart ? now - g_scriptStart : 0;
}

// `nowMs` is the script's time as the line is read: a time written "+2"
// counts from it.
bool ParseLine(const std::string& line, Uint64 nowMs, ScriptEvent& out)
{
    char verb[16] = {}, arg[16] = {};
    double seconds = 0.0;
    int used = 0;
    const size_t first = line.find_first_not_of(" \t");
    const bool relative = first != std::string::npos && line[first] == '+';
    if (std::sscanf(line.c_str() + (relative ? first + 1 : 0), " %lf %15s %n", &seconds, verb, &used) < 2 ||
        !(seconds >= 0.0) || seconds > 1.0e9)
        return false;
    std::string rest = line.substr(static_cast<size_t>(used) + (relative ? first + 1 : 0));
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t'))
        rest.pop_back();
    out.dueMs = static_cast<Uint64>(seconds * 1000.0 + 0.5) + (relative ? nowMs : 0);
    SDL_Event& e = out.event;
    std::memset(&e, 0, sizeof e);
    const std::string v = verb;
    out.wait = v == "wait";
    if (out.wait)
        return rest.empty();
    if (v == "key" || v == "button")
    {
        int used2 = 0;
        if (std::sscanf(rest.c_str(), "%15s %n", arg, &used2) < 1)
            return false;
        const std::string state = arg;
        if (state != "down" && state != "up")
            return false;
        const bool down = state == "down";
        const std::string what = rest.substr(static_cast<size_t>(used2));
        if (v == "key")
        {
            const SDL_Scancode sc = ScriptKey(what);
            if (sc == SDL_SCANCODE_UNKNOWN)
                return false;
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = sc;
            e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
            return true;
        }
        char* end = nullptr;
        const long b = std::strtol(what.c_str(), &end, 10);
        if (end == what.c_str() || *end != '\0' || b < 0 || b > 7)
            return false;
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.button = static_cast<Uint8>(SdlMouseButton(static_cast<int>(b)));
        e.button.clicks = 1;
        return true;
    }
    if (v == "move")
    {
        int dx = 0, dy = 0;
        if (std::sscanf(rest.c_str(), "%d %d", &dx, &dy) != 2)
            return false;
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return true;
    }
    if (v == "wheel")
    {
        int n = 0;
        if (std::sscanf(rest.c_str(), "%d", &n) != 1)
            return false;
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = n;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return true;
    }
    return false;
}
} // namespace

int MouseButtonIndex(int sdlButton)
{
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return sdlButton >= SDL_BUTTON_X1 && sdlButton <= 8 ? sdlButton - 1 : -1;
    }
}

int SdlMouseButton(int index)
{
    switch (index)
    {
    case 0:
        return SDL_BUTTON_LEFT;
    case 1:
        return SDL_BUTTON_RIGHT;
    case 2:
        return SDL_BUTTON_MIDDLE;
    default:
        return index + 1;
    }
}

void StartEvents()
{
    SDL_AddEventWatch(&Watch, nullptr);
    HostSetKeyStateSource(&KeyState);
}

void StopEvents()
{
    HostSetKeyStateSource(nullptr);
    SDL_DelEventWatch(&Watch, nullptr);
}

namespace
{
// Reads the lines added to the script since the last read: a test may go on
// writing the file while the program runs. Only whole lines are taken; the
// events not yet due are kept in time order. The first read takes a last
// line without its line break too. Called with the script lock.
void ReadNewLines(bool first)
{
    struct stat info{};
    if (g_scriptPath.empty() || stat(g_scriptPath.c_str(), &info) != 0 ||
        static_cast<uint64_t>(info.st_size) <= g_scriptRead)
        return;
    FILE* f = std::fopen(g_scriptPath.c_str(), "r");
    if (f == nullptr || std::fseek(f, static_cast<long>(g_scriptRead), SEEK_SET) != 0)
    {
        if (f != nullptr)
            std::fclose(f);
        return;
    }
    char* buffer = nullptr;
    size_t capacity = 0;
    bool added = false;
    for (ssize_t n; (n = getline(&buffer, &capacity, f)) > 0;)
    {
        std::string line(buffer, static_cast<size_t>(n));
        if (line.back() != '\n' && !first)
            break; // still being written
        g_scriptRead += line.size();
        ++g_scriptLine;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        if (line.compare(first, 2, "go") == 0 && line.find_first_not_of(" \t", first + 2) == std::string::npos)
        {
            ++g_scriptGoes;
            continue;
        }
        ScriptEvent ev{};
        if (!ParseLine(line, ScriptElapsed(), ev))
        {
            std::fprintf(stderr, "input script %s:%d: not understood: %s\n", g_scriptPath.c_str(), g_scriptLine,
                         line.c_str());
            continue;
        }
        ev.line = g_scriptLine;
        g_script.push_back(ev);
        added = true;
    }
    std::free(buffer);
    std::fclose(f);
    // Lines may come in any order; equal times keep theirs.
    if (added)
        std::sort(g_script.begin() + static_cast<std::ptrdiff_t>(g_scriptNext), g_script.end(),
                  [](const ScriptEvent& a, const ScriptEvent& b)
                  { return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.line < b.line; });
}
} // namespace

void LoadScript()
{
    std::lock_guard<std::mutex> guard(g_scriptLock);
    g_script.clear();
    g_scriptNext = 0;
    g_scriptRead = 0;
    g_scriptLine = 0;
    g_scriptWaits = 0;
    g_scriptGoes = 0;
    g_scriptWaitArmed = false;
    g_scriptPath.clear();
    g_scriptStart = ScriptNow();
    const char* path = std::getenv("VAREK_INPUT_SCRIPT");
    if (path == nullptr || *path == '\0')
        return;
    if (FILE* f = std::fopen(path, "r"))
        std::fclose(f);
    else
    {
        std::fprintf(stderr, "input script %s: %s\n", path, std::strerror(errno));
        return;
    }
    g_scriptPath = path;
    ReadNewLines(true);
}
} // namespace dinput

void HostDInput_RestartScriptClock()
{
    std::lock_guard<std::mutex> guard(dinput::g_scriptLock);
    dinput::g_scriptStart = dinput::ScriptNow();
}

void HostDInput_SetStandingHook(void (*standing)(bool))
{
    std::lock_guard<std::mutex> guard(dinput::g_scriptLock);
    dinput::g_standingHook = standing;
}

void HostDInput_SetScriptClock(uint64_t (*millisecondsNow)())
{
    std::lock_guard<std::mutex> guard(dinput::g_scriptLock);
    dinput::g_scriptClock = millisecondsNow;
    dinput::g_scriptStart = dinput::ScriptNow();
}

void HostDInput_FeedScript()
{
    using namespace dinput;
    std::vector<SDL_Event> due;
    {
        std::unique_lock<std::mutex> guard(g_scriptLock);
        // A wait reached in an earlier frame stands the game now, before
        // anything else is read or played.
        if (g_scriptWaitArmed && ScriptElapsed() > g_scriptWaitAt)
        {
            g_scriptWaitArmed = false;
            const Uint64 since = SDL_GetTicks64();
            const bool stands = g_scriptGoes < g_scriptWaits;
            if (stands && g_standingHook)
                g_standingHook(true);
            while (g_scriptGoes < g_scriptWaits)
            {
                if (SDL_GetTicks64() - since > kScriptWaitLimitMs)
                {
                    std::fprintf(stderr, "input script %s: no go after a wait; going on\n", g_scriptPath.c_str());
                    g_scriptGoes = g_scriptWaits;
                    break;
                }
                guard.unlock();
                SDL_Delay(2);
                guard.lock();
                ReadNewLines(false);
            }
            if (stands && g_standingHook)
                g_standingHook(false);
        }
        ReadNewLines(false);
        const Uint64 now = ScriptElapsed();
        while (!g_scriptWaitArmed && g_scriptNext < g_script.size() && g_script[g_scriptNext].dueMs <= now)
        {
            const ScriptEvent& ev = g_script[g_scriptNext++];
            if (!ev.wait)
            {
                due.push_back(ev.event);
                continue;
            }
            // The game plays this frame to its end (a screenshot asked for
            // with it is taken) and stands at its next read, while the
            // script's writer looks at what it showed: the lines added
            // meanwhile play from that frame, whatever time the writer took.
            ++g_scriptWaits;
            g_scriptWaitArmed = true;
            g_scriptWaitAt = now;
        }
    }
    // Pushed outside our locks: the watch takes the shared lock.
    const Uint32 window = due.empty() ? 0 : FocusWindowId();
    for (SDL_Event& e : due)
    {
        switch (e.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.key.windowID = window;
            break;
        case SDL_MOUSEMOTION:
            e.motion.windowID = window;
            break;
        case SDL_MOUSEWHEEL:
            e.wheel.windowID = window;
            break;
        default:
            e.button.windowID = window;
            break;
        }
        SDL_PushEvent(&e);
    }
}
