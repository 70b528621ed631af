// The Direct3D object: one adapter (the GL of SDL's video driver), its modes
// and capabilities, and device creation on a Win32 stand-in window.
#include "Internal.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace d3d
{
// Runs the process-wide video set-up once, whichever thread asks first, and returns the stored
// outcome from then on. A failed SDL_InitSubSystem is remembered too, so later calls return false
// without a second try.
bool StartVideo()
{
    static std::once_flag s_once;
    static bool s_ok = false;
    std::call_once(s_once, [] {
        // The software rasteriser mallocs and frees blocks of megabytes for every
        // large draw, blit and scaled copy. By default glibc hands such memory back
        // to the system at once, and every frame then pays for fresh zeroed pages
        // (a third of a frame on two cores): keep it in the heap instead.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // Setting a threshold by hand also turns off glibc's own adjustment, so the two values, 32
        // MiB for mmap and 128 MiB for trimming, stay as given.
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        // An empty variable counts as unset. The offscreen driver is picked when neither display
        // is named, and an SDL_VIDEODRIVER from the environment still wins. The hint has to be set
        // before SDL_InitSubSystem, which is where SDL chooses its driver.
        const bool headless = (display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0');
        if (headless && std::getenv("SDL_VIDEODRIVER") == nullptr)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        s_ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (s_ok)
            InstallEventPump();
        // Held for the whole process: SDL would unload the GL library with the
        // last window, and a thread that once drew would then run destructors
        // of the unloaded library when it ends.
        if (s_ok)
            SDL_GL_LoadLibrary(nullptr);
    });
    return s_ok;
}

// Needs StartVideo to have succeeded: before that SDL has no current driver, and the null name
// would count as a real screen. The desktop kind of full screen keeps the display's mode, so no
// mode switch takes place.
Uint32 FullScreenFlag(BOOL windowed)
{
    // Filling the offscreen driver's desktop only scales every frame up
    // (and runs the gamma pass over more pixels) for a picture nobody sees.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (windowed || (driver != nullptr && std::strcmp(driver, "offscreen") == 0))
        return 0;
    return SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Direct3D::FillCaps(D3DCAPS9& c)
{
    // Whatever is not set below stays 0, which a program reads as unsupported, so a new capability
    // has to be named here to be seen.
    std::memset(&c, 0, sizeof c);
    c.DeviceType = D3DDEVTYPE_HAL;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                   D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS |
                   D3DPRASTERCAPS_DEPTHBIAS;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                    D3DPTEXTURECAPS_MIPMAP;
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 16;
    c.MaxVertexW = 1e10f;
    // The draw code loops over eight stages, eight samplers and eight light slots. Raising one of
    // these limits without widening its loop and uniform array would promise something that is not
    // drawn.
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 8;
    c.MaxActiveLights = 8;
    c.MaxPointSize = 2048.0f;
    c.MaxPrimitiveCount = 0xFFFFF;
    c.MaxVertexIndex = 0xFFFFFF;
    // UseStreams fills four streams, and UploadUniforms sends 192 vertex constants as one array,
    // so those counts and the ones reported here must change together.
    c.MaxStreams = 4;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    c.MaxVertexShaderConst = 192;
    c.PixelShaderVersion = D3DPS_VERSION(1, 3); // the assembler takes ps.1.0 to ps.1.3
    c.PixelShader1xMaxValue = 8.0f;
    c.DevCaps2 = D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES | D3DDEVCAPS2_STREAMOFFSET;
    c.NumberOfAdaptersInGroup = 1;
    c.NumSimultaneousRTs = 1;
}

// The list is built afresh on each call and is not empty on return: offscreen, or when SDL reports
// no mode, the fixed sizes at 60 Hz stand in. An SDL error gives a negative count, which skips the
// loop and ends in the same fallback.
std::vector<D3DDISPLAYMODE> Direct3D::Modes()
{
    std::vector<D3DDISPLAYMODE> modes;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver != nullptr && std::strcmp(driver, "offscreen") == 0;
    if (!offscreen)
        for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n; ++i)
        {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(0, i, &m) == 0)
                modes.push_back({static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                                 D3DFMT_X8R8G8B8});
        }
    if (modes.empty())
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 720u}, {1280u, 1024u},
                            {1920u, 1080u}})
            modes.push_back({w, h, 60, D3DFMT_X8R8G8B8});
    return modes;
}

UINT Direct3D::GetAdapterCount()
{
    return 1;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* id)
{
    if (Adapter != 0 || id == nullptr)
        return D3DERR_INVALIDCALL;
    std::memset(id, 0, sizeof *id);
    std::snprintf(id->Driver, sizeof id->Driver, "%s", "opengl");
    // m_renderer takes the GL's renderer string in CreateDevice, so the description reflects the
    // real GL after a device has been made. A longer string is cut to the field.
    std::snprintf(id->Description, sizeof id->Description, "%s", m_renderer.c_str());
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "%s", "\\\\.\\DISPLAY1");
    id->DriverVersion.QuadPart = (static_cast<int64_t>(3) << 48) | (static_cast<int64_t>(3) << 32);
    return D3D_OK;
}

// Both accepted formats share one mode list, so they give the same count; another format or
// adapter has 0 modes. EnumAdapterModes applies the same test, which keeps count and enumeration
// in step.
UINT Direct3D::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    if (Adapter != 0 || (Format != D3DFMT_X8R8G8B8 && Format != D3DFMT_R5G6B5))
        return 0;
    return static_cast<UINT>(Modes().size());
}

HRESULT Direct3D::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    const std::vector<D3DDISPLAYMODE> modes = Modes();
    if (Adapter != 0 || pMode == nullptr || Mode >= modes.size() ||
        (Format != D3DFMT_X8R8G8B8 && Format != D3DFMT_R5G6B5))
        return D3DERR_INVALIDCALL;
    *pMode = modes[Mode];
    // Modes labels its entries X8R8G8B8, so a caller that enumerates R5G6B5 must get its own
    // format written back.
    pMode->Format = Format;
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || pMode == nullptr)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0)
        *pMode = {static_cast<UINT>(m.w), static_cast<UINT>(m.h), static_cast<UINT>(m.refresh_rate),
                  D3DFMT_X8R8G8B8};
    else
        *pMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
}

// The display format and the windowed flag play no part. D3DFMT_UNKNOWN passes as a back buffer
// format, and CreateDevice relies on this same test for its own parameters.
HRESULT Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT, D3DFORMAT BackBufferFormat, BOOL)
{
    if (Adapter != 0 || DevType != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    return (BackBufferFormat == D3DFMT_A8R8G8B8 || BackBufferFormat == D3DFMT_X8R8G8B8 ||
            BackBufferFormat == D3DFMT_R5G6B5 || BackBufferFormat == D3DFMT_UNKNOWN)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT, DWORD Usage,
                                    D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (Adapter != 0 || DeviceType != D3DDEVTYPE_HAL)
        return D3DERR_INVALIDCALL;
    // The depth test comes before the resource type test, so a depth format is judged by its
    // format alone. After it, cube and volume textures are refused, then render targets are held
    // to three colour formats, and the rest is left to IsTextureFormat.
    if ((Usage & D3DUSAGE_DEPTHSTENCIL) != 0)
        return (CheckFormat == D3DFMT_D24S8 || CheckFormat == D3DFMT_D24X8 || CheckFormat == D3DFMT_D16)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    if (RType != D3DRTYPE_TEXTURE && RType != D3DRTYPE_SURFACE)
        return D3DERR_NOTAVAILABLE;
    if ((Usage & D3DUSAGE_RENDERTARGET) != 0)
        return (CheckFormat == D3DFMT_A8R8G8B8 || CheckFormat == D3DFMT_X8R8G8B8 || CheckFormat == D3DFMT_R5G6B5)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    return IsTextureFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// A supported depth format matches any colour format here, so only the depth side is checked.
HRESULT Direct3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT DepthStencilFormat)
{
    if (Adapter != 0)
        return D3DERR_INVALIDCALL;
    return (DepthStencilFormat == D3DFMT_D24S8 || DepthStencilFormat == D3DFMT_D24X8 ||
            DepthStencilFormat == D3DFMT_D16)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (Adapter != 0 || DeviceType != D3DDEVTYPE_HAL || pCaps == nullptr)
        return D3DERR_INVALIDCALL;
    FillCaps(*pCaps);
    return D3D_OK;
}

// Checks and completes the parameters, opens an SDL window with a GL context of the back buffer's
// size, and hands both to a new Device. *ppDevice is nulled before the other checks, so a failed
// call leaves no stale pointer behind.
HRESULT Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                               D3DPRESENT_PARAMETERS* pp, IDirect3DDevice9** ppDevice)
{
    if (ppDevice == nullptr)
        return D3DERR_INVALIDCALL;
    *ppDevice = nullptr;
    if (Adapter != 0 || DeviceType != D3DDEVTYPE_HAL || pp == nullptr)
        return D3DERR_INVALIDCALL;
    HWND window = pp->hDeviceWindow != nullptr ? pp->hDeviceWindow : hFocusWindow;
    if (window == nullptr || !IsWindow(window))
        return D3DERR_INVALIDCALL;
    // Each missing dimension is taken from the client area by itself and written back to the
    // caller's structure: a width of 800 with height 0 on a 640 x 480 client area becomes 800 x
    // 480.
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0)
    {
        RECT r{};
        GetClientRect(window, &r);
        if (pp->BackBufferWidth == 0)
            pp->BackBufferWidth = static_cast<UINT>(r.right - r.left);
        if (pp->BackBufferHeight == 0)
            pp->BackBufferHeight = static_cast<UINT>(r.bottom - r.top);
    }
    // A window with an empty client area still has a zero size at this point and is refused, as is
    // a side above 8192.
    if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0 || pp->BackBufferWidth > 8192 ||
        pp->BackBufferHeight > 8192 || CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, pp->BackBufferFormat,
                                                       pp->Windowed) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (!StartVideo())
        return D3DERR_NOTAVAILABLE;

    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both, and after StartVideo has brought the video subsystem up.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* sdl =
        SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, static_cast<int>(pp->BackBufferWidth),
                         static_cast<int>(pp->BackBufferHeight),
                         SDL_WINDOW_OPENGL | FullScreenFlag(pp->Windowed));
    if (sdl == nullptr)
        return D3DERR_NOTAVAILABLE;
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    // SDL_GL_CreateContext leaves the new context current, which gl::Load needs to find the
    // functions. On failure the context goes before the window it belongs to.
    if (context == nullptr || !gl::Load())
    {
        if (context != nullptr)
            SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(sdl);
        return D3DERR_NOTAVAILABLE;
    }
    if (const GLubyte* r = gl::GetString(GL_RENDERER); r != nullptr)
        m_renderer = reinterpret_cast<const char*>(r);
    // llvmpipe and softpipe are the names of Mesa's software rasterisers as they appear in the
    // renderer string.
    m_softwareRenderer = m_renderer.find("llvmpipe") != std::string::npos ||
                         m_renderer.find("softpipe") != std::string::npos;
    Device* device = new Device(this, window, sdl, context, true);
    const HRESULT hr = device->Init(*pp);
    // The Device has been given the window and context by now, so a failed Init is undone through
    // Release alone; destroying them here as well would be a second release.
    if (FAILED(hr))
    {
        device->Release();
        return hr;
    }
    *ppDevice = device;
    return D3D_OK;
}
} // namespace d3d

// The SDK version passed by the caller is ignored. The caller receives the new object and gives it
// up through Release.
IDirect3D9* Direct3DCreate9(UINT)
{
    return new d3d::Direct3D();
}

// Returns string literals, so the caller must not free them. The casts to uint32_t let negative
// HRESULT constants serve as case labels, and NAME turns each constant's own spelling into its
// text.
const char* DXGetErrorString9A(HRESULT hr)
{
    switch (static_cast<uint32_t>(hr))
    {
#define NAME(x)                                                                                                        \
    case static_cast<uint32_t>(x):                                                                                     \
        return #x;
        NAME(D3D_OK) NAME(S_FALSE) NAME(E_FAIL) NAME(E_OUTOFMEMORY) NAME(E_INVALIDARG) NAME(E_NOTIMPL)
        NAME(D3DERR_WRONGTEXTUREFORMAT) NAME(D3DERR_UNSUPPORTEDCOLOROPERATION) NAME(D3DERR_UNSUPPORTEDALPHAOPERATION)
        NAME(D3DERR_TOOMANYOPERATIONS) NAME(D3DERR_NOTFOUND) NAME(D3DERR_MOREDATA) NAME(D3DERR_DEVICELOST)
        NAME(D3DERR_DEVICENOTRESET) NAME(D3DERR_NOTAVAILABLE) NAME(D3DERR_OUTOFVIDEOMEMORY)
        NAME(D3DERR_INVALIDDEVICE) NAME(D3DERR_INVALIDCALL) NAME(D3DERR_DRIVERINTERNALERROR)
        NAME(D3DERR_WASSTILLDRAWING)
        case 0x88760B59u:
            return "D3DXERR_INVALIDDATA";
#undef NAME
    default:
        return "Unknown";
    }
}
