// Screenshots: the picture last shown, written as "Screenshot%04u.BMP" in the
// first free number of the working folder.
#include <cstdio>
#include <string>

#include "PCRender.h"
#include "Win32.h"
#include "d3dx9.h"

// The front buffer is read, so the picture is the one on show, not a frame still being drawn. Once
// the surface exists, each way out has to release it.
void PCRender::SaveBackBufferToFile()
{
    if (!m_pst_Device)
        return;
    // The desktop: on this host the window's picture sits at its top left.
    D3DDISPLAYMODE desktop{};
    m_pst_D3D->GetAdapterDisplayMode(0, &desktop);
    // In a window GetFrontBufferData copies the whole desktop, so the surface takes the larger
    // size each way: a 1920x1080 desktop with a 1280x720 picture needs 1920x1080.
    const UINT w = desktop.Width > GetScreenWidth() ? desktop.Width : GetScreenWidth();
    const UINT h = desktop.Height > GetScreenHeight() ? desktop.Height : GetScreenHeight();
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = m_pst_Device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr);
    if (FAILED(hr))
    {
        PCRender_ReportError("PCRender::SaveBackBufferToFile", "CreateOffscreenPlainSurface", hr);
        return;
    }
    hr = m_pst_Device->GetFrontBufferData(0, surface);
    if (FAILED(hr))
    {
        PCRender_ReportError("PCRender::SaveBackBufferToFile", "GetFrontBufferData", hr);
        surface->Release();
        return;
    }
    RECT client = {0, 0, static_cast<LONG>(GetScreenWidth()), static_cast<LONG>(GetScreenHeight())};
    // The client size crops the desktop copy when saving, so the file holds the window's picture
    // without the rest of the desktop.
    if (m_h_FocusWindow)
        GetClientRect(m_h_FocusWindow, &client);
    std::string folder = m_s_ScreenshotFolder;
    if (folder.empty())
    {
        char cwd[MAX_PATH] = ".";
        if (GetCurrentDirectoryA(sizeof cwd, cwd) == 0)
            std::snprintf(cwd, sizeof cwd, ".");
        folder = cwd;
    }
    // Numbers 0 to 999 are tried; when all of them are taken, nothing is written.
    for (unsigned i = 0; i < 1000; ++i)
    {
        char name[MAX_PATH + 32];
        std::snprintf(name, sizeof name, "%s\\Screenshot%04u.BMP", folder.c_str(), i);
        HANDLE f = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE)
        {
            CloseHandle(f);
            continue;
        }
        hr = D3DXSaveSurfaceToFileA(name, D3DXIFF_BMP, surface, nullptr, &client);
        if (FAILED(hr))
            PCRender_ReportError("PCRender::SaveBackBufferToFile", "D3DXSaveSurfaceToFileA", hr);
        // One save is tried, even if it fails, so an error is reported once and not for each
        // remaining number.
        break;
    }
    surface->Release();
}
