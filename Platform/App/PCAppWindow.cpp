// The main window, its display and its window procedure.
#include "PCAppMain.h"

#include "DISdata.h"
#include "ENGloop.h"
#include "GameSettingsMgr.h"
#include "MNUmenus.h"
#include "PCInputManager.h"
#include "PCMovie.h"
#include "WORreset.h"

#include <cstring>

HWND PCApp_gh_MainWindow = nullptr;
DISP_tdst_DisplayData* PCApp_gpst_DisplayData = nullptr;

namespace
{
// The name ties registration to creation: RegisterClassA and CreateWindowA must be given the same
// string, or the window is not found by its class.
constexpr const char* kClassName = "KvtVelm";
constexpr int kIconResource = 101;
constexpr LONG kMinTrackSize = 100;

// The game may take the input back: no front end holds it, or only its
// "save succeeded" box shows over the game.
bool GameMayResume()
{
    const PCMenuManager* menus = ENG_gpo_MenuManager;
    if (!menus || !menus->IsGameUnderMenu())
        return true;
    // The box is matched by its message name, spelled exactly as here; under another name the game
    // stays inactive when the window is activated again.
    return menus->IsMessageBoxOpen() && std::strcmp(menus->GetMessageName(), "SaveSucceded") == 0;
}

// Only asks the main loop to end. The window stays until PCApp_Shutdown destroys it, after the
// engine has closed. With no loop running there is nobody to take the request, so it is dropped.
LRESULT Close()
{
    if (!ENG_gi_LoopRunning)
        return 0;
    ENG_gi_QuitRequest = 1;
    return 1;
}
} // namespace

void PCApp_CreateWindow()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = PCApp_WndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);

    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    const int32_t width = settings.GetScreenWidth();
    const int32_t height = settings.GetScreenHeight();
    const DWORD style = settings.GetVideoSettings().ul_FullScreen ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION;
    RECT frame = {0, 0, width, height};
    // The settings give the size of the drawing area, so the rectangle is grown by the caption and
    // borders. Its left and top can turn negative, hence the differences below: a left of -3 and a
    // right of 803 make a window 806 wide.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowA(kClassName, "Quillmoor", style, 0, 0, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!window)
        return;
    // Both handles must be set before the display is made, since PCApp_CreateDisplay attaches it
    // to this window.
    PCApp_gh_MainWindow = window;
    ENG_gh_Window = window;
    PCApp_CreateDisplay();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

int32_t PCApp_CreateDisplay()
{
    DISP_tdst_DisplayData* display = DISP_CreateDisplay();
    PCApp_gpst_DisplayData = display;
    ENG_gpst_DisplayData = display;
    DISP_SetupDriverTable(display);
    // This driver's handle is always 0 and the record keeps none.
    display->st_Driver.pfnl_Unused0();
    // A device that cannot be made sets the error code itself.
    return DISP_ReattachWindow(display, PCApp_gh_MainWindow);
}

LRESULT CALLBACK PCApp_WndProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message)
    {
    case WM_CREATE:
        PCApp_gh_MainWindow = window;
        break;
    case WM_DESTROY:
        // DestroyWindow in PCApp_Shutdown sends this message before it returns, so the display is
        // released here: first detached from the window, then destroyed, then both pointers
        // cleared.
        if (DISP_tdst_DisplayData* display = PCApp_gpst_DisplayData)
        {
            DISP_DetachWindow(display);
            display->st_Driver.pfnv_Unused1();
            DISP_DestroyDisplay(display);
            PCApp_gpst_DisplayData = nullptr;
            ENG_gpst_DisplayData = nullptr;
        }
        if (window == PCApp_gh_MainWindow)
        {
            PCApp_gh_MainWindow = nullptr;
            ENG_gh_Window = nullptr;
        }
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        // The pair draws nothing but marks the area as painted; without it Windows would keep
        // sending WM_PAINT.
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (!w)
        {
            ENG_gi_AppInactive = 1;
            VIDEO_Suspend();
        }
        else
        {
            // The video and the input states come back on every activation, but the game itself
            // stays inactive while a menu still holds it.
            if (GameMayResume())
                ENG_gi_AppInactive = 0;
            VIDEO_Resume();
            InputManagerPC::Get().ResetStates(false);
        }
        break;
    case WM_GETMINMAXINFO:
    {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize.x = kMinTrackSize;
        info->ptMinTrackSize.y = kMinTrackSize;
        return 0;
    }
    case WM_KEYUP:
        InputManagerPC::Get().OnKeyUp(static_cast<uint32_t>(w));
        break;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command for itself, so they are masked off before
        // the comparison.
        if ((w & 0xFFF0u) != SC_CLOSE)
            break;
        // Closing would lose the text being typed.
        if (InputManagerPC::Get().IsTextMode())
            return 0;
        return Close();
    case WM_CLOSE:
    case WM_QUIT:
        return Close();
    case WM_MOUSEMOVE:
        // The window class has no cursor of its own, so the pointer is hidden again at each move.
        SetCursor(nullptr);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, w, l);
}
