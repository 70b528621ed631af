// The driver bound to a 32 x 24 offscreen device for each test, and the
// helpers the driver tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameSettingsMgr.h"
#include "PCGraphics.h"
#include "PCLog.h"
#include "PCRender.h"
#include "VIEWcamera.h"
#include "Win32.h"
#include "d3dx9.h"

// Once for every test file of the program.
inline bool RegisterDriverTestClass()
{
    // The static of an inline function is one object for the whole program, so RegisterClassA runs
    // on the first call and later calls return the stored result. Registering the same class name
    // a second time would fail.
    static const bool s_b_Registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "DriverTest";
        return RegisterClassA(&wc) != 0;
    }();
    return s_b_Registered;
}

namespace
{
// What the driver writes to the debugger output.
std::string g_s_Debug;
// Appends, so a test clears g_s_Debug before it installs this hook. A file that includes the
// header without using the helper gets its own unused copy, hence maybe_unused.
[[maybe_unused]] void CaptureDebug(const char* text)
{
    g_s_Debug += text;
}

// A missing file gives an empty string, the same as an empty one.
[[maybe_unused]] std::string ReadWhole(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The field order must match the D3DFVF_XYZRHW | D3DFVF_DIFFUSE format set in Quad: four floats,
// then the colour, 20 bytes in a row.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
};

DISP_tdst_DisplayData g_st_Display;

class DriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        // The process id and the test name keep parallel runs out of each other's directories.
        m_dir = std::filesystem::temp_directory_path() /
                ("varek-driver-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        // Opened after the change of directory, because Log() looks for the file in m_dir.
        PCLog_Open();
        ASSERT_TRUE(RegisterDriverTestClass());
        GameSettingsMgr& s = GameSettingsMgr::Get();
        s.SetVideoDefaults();
        s.SetScreenSize(32, 24);
        s.SetHardwareCaps(c_ul_CapFullscreenGamma | c_ul_CapPixelFog);
        m_window = CreateWindowExA(0, "DriverTest", "Driver test", WS_POPUP, 0, 0, 32, 24, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // The settings are saved to bytes, patched and loaded back to get a windowed mode. The
        // check of ul_FullScreen below fails if offset 14 stops being the right byte.
        PCChunkWriter w;
        s.SaveVideoData(w, false);
        w.m_auc_Bytes[2 + 12] = 0; // windowed
        PCChunkReader r(w.m_auc_Bytes.data(), w.m_auc_Bytes.size());
        s.LoadVideoData(r); // no device yet: stored as read
        ASSERT_EQ(s.GetVideoSettings().ul_FullScreen, 0u);
        s.SetScreenSize(32, 24);
        g_st_Display = DISP_tdst_DisplayData{};
        ASSERT_EQ(DISP_SetupDriverTable(&g_st_Display), 1);
        ASSERT_EQ(g_st_Display.st_Driver.pfnl_Init(m_window, &g_st_Display), 0);
        m_device = PCRender::Get().GetDevice();
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown() override
    {
        EXPECT_EQ(g_st_Display.st_Driver.pfnl_Close(&g_st_Display), 0);
        EXPECT_EQ(PCRender::Get().GetDevice(), nullptr);
        if (m_window)
            DestroyWindow(m_window);
        PCLog_Close();
        // Done before the directory is removed: the next SetUp starts by asking for the current
        // directory, which must still exist.
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

    // The back buffer, or with front the picture last presented.
    std::vector<D3DCOLOR> ReadBack(bool front = false)
    {
        // Returns an empty vector when a call fails, so check the size before indexing. The
        // surface is copied to system memory, where it can be locked.
        IDirect3DSurface9 *back = nullptr, *copy = nullptr;
        std::vector<D3DCOLOR> out;
        const UINT w = PCRender::Get().GetScreenWidth(), h = PCRender::Get().GetScreenHeight();
        if (!front && FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return out;
        if (SUCCEEDED(m_device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                            nullptr)) &&
            SUCCEEDED(front ? m_device->GetFrontBufferData(0, copy) : m_device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
            {
                // Pitch is in bytes and may be more than 4 * w, but the result is packed: pixel
                // (x, y) ends up at y * w + x.
                for (UINT y = 0; y < h; ++y)
                    for (UINT x = 0; x < w; ++x)
                        out.push_back(static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x]);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        if (back)
            back->Release();
        return out;
    }
    void Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour)
    {
        // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift makes the
        // quad cover x0 to x1 - 1 exactly. From 8 to 24 the edges lie at 7.5 and 23.5, which fills
        // columns 8 to 23.
        const ScreenVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, colour},
                                   {x1 - 0.5f, y0 - 0.5f, z, 1, colour},
                                   {x0 - 0.5f, y1 - 0.5f, z, 1, colour},
                                   {x1 - 0.5f, y1 - 0.5f, z, 1, colour}};
        m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        m_device->SetTexture(0, nullptr);
        // Argument 2 of stage 0 defaults to the current colour, which there is the vertex colour,
        // so the quad is drawn in its plain colour and alpha.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex));
    }
    std::string Log() { return ReadWhole(m_dir / "KVT.LOG"); }

    std::filesystem::path m_old, m_dir;
    HWND m_window = nullptr;
    // Borrowed from PCRender; the fixture does not release it.
    IDirect3DDevice9* m_device = nullptr;
};
} // namespace
