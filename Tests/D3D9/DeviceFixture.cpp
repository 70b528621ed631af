/*
 * Gives the Direct3D 9 tests a window, a device, small drawing helpers and two ways to read
 * pixels. SetUp makes only the Direct3D interface; a test calls Create before it uses any other
 * helper, and TearDown undoes both. ReadBack copies the back buffer through Direct3D, while Shown
 * asks OpenGL for the window's own framebuffer. Both rely on the size stored by Create, so a test
 * that resets the device to another size has to update m_width and m_height itself.
 */
#include "DeviceFixture.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    return DefWindowProcA(hwnd, msg, w, l);
}
} // namespace

::testing::AssertionResult Near(D3DCOLOR expected, D3DCOLOR actual, int tolerance)
{
    // Compares the four channels separately, so a tolerance of 1 accepts 0x10 against 0x11 in each
    // of them but rejects 0x10 against 0x12.
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int e = static_cast<int>((expected >> shift) & 0xFF), a = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(e - a) > tolerance)
        {
            char text[96];
            std::snprintf(text, sizeof text, "expected 0x%08X, got 0x%08X", expected, actual);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

void DeviceTest::SetUp()
{
    // SetUp runs for each test, but a window class name can be registered only once in a process.
    static bool s_registered = false;
    if (!s_registered)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = "D3D9Test";
        ASSERT_NE(RegisterClassA(&wc), 0);
        s_registered = true;
    }
    m_d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(m_d3d, nullptr);
}

void DeviceTest::TearDown()
{
    if (m_device != nullptr)
    {
        // The count must fall to zero here, so a test that still holds a reference to the device
        // fails.
        EXPECT_EQ(m_device->Release(), 0u);
    }
    if (m_d3d != nullptr)
        m_d3d->Release();
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

HRESULT DeviceTest::Create(UINT width, UINT height)
{
    m_window = CreateWindowExA(0, "D3D9Test", "Device test", WS_OVERLAPPEDWINDOW, 0, 0, static_cast<int>(width),
                               static_cast<int>(height), nullptr, nullptr, nullptr, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    // ReadBack creates its copy in this same format, because GetRenderTargetData needs matching
    // formats and sizes.
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = m_window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    m_width = width;
    m_height = height;
    const HRESULT hr = m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window,
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp,
                                           &m_device);
    if (SUCCEEDED(hr))
    {
        // Direct3D starts with counter-clockwise culling and lighting on. Turning both off lets
        // tests draw plain coloured vertices in either winding; a test about culling sets its own
        // mode.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }
    return hr;
}

std::vector<D3DCOLOR> DeviceTest::ReadBack()
{
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(m_width, m_height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr),
              D3D_OK);
    if (back == nullptr || copy == nullptr)
        return pixels;
    // The back buffer is not created lockable, so its pixels go through a surface in system
    // memory.
    EXPECT_EQ(m_device->GetRenderTargetData(back, copy), D3D_OK);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    pixels.resize(static_cast<size_t>(m_width) * m_height);
    // The pitch may be larger than a row of pixels. Copying row by row drops the padding, so pixel
    // (x, y) ends up at y * m_width + x.
    for (UINT y = 0; y < m_height; ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * m_width, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch,
                    m_width * 4);
    copy->UnlockRect();
    copy->Release();
    // GetBackBuffer added a reference, and Reset fails while one is held.
    back->Release();
    return pixels;
}

D3DCOLOR DeviceTest::Shown(int x, int y)
{
    auto readPixels = reinterpret_cast<PFNGLREADPIXELSPROC>(SDL_GL_GetProcAddress("glReadPixels"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    auto readBuffer = reinterpret_cast<PFNGLREADBUFFERPROC>(SDL_GL_GetProcAddress("glReadBuffer"));
    EXPECT_TRUE(readPixels && bindFramebuffer && readBuffer);
    if (!readPixels || !bindFramebuffer || !readBuffer)
        return 0;
    uint8_t bgra[4] = {};
    // Framebuffer 0 is the window's own, not an offscreen one.
    bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    readBuffer(GL_BACK);
    // OpenGL counts rows from the bottom: with a height of 4, y = 0 reads row 3.
    readPixels(x, static_cast<GLint>(m_height) - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    return static_cast<D3DCOLOR>(0xFF000000u | bgra[2] << 16 | bgra[1] << 8 | bgra[0]);
}

void DeviceTest::Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0, float v0, float u1, float v1)
{
    // Corners go top left, top right, bottom left, bottom right, the order in which a strip of two
    // triangles fills the rectangle.
    const ScreenVertex v[4] = {{x0, y0, 0.5f, 1.0f, colour, u0, v0},
                               {x1, y0, 0.5f, 1.0f, colour, u1, v0},
                               {x0, y1, 0.5f, 1.0f, colour, u0, v1},
                               {x1, y1, 0.5f, 1.0f, colour, u1, v1}};
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
}

IDirect3DTexture9* DeviceTest::Texture(UINT w, UINT h, D3DFORMAT format, const void* texels, UINT rowBytes)
{
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(m_device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    if (t == nullptr)
        return nullptr;
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // DXT formats store blocks of 4 by 4 texels, so a height of 6 takes (6 + 3) / 4 = 2 rows, and
    // rowBytes is then the size of one row of blocks.
    const UINT rows = (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) ? (h + 3) / 4 : h;
    for (UINT y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, static_cast<const uint8_t*>(texels) + y * rowBytes,
                    rowBytes);
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    return t;
}

// Mesa's GL driver keeps allocations until the process ends; leak checks would only report those.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer looks this function up by its C name at start-up; only leak detection is
    // turned off.
    return "detect_leaks=0";
}
