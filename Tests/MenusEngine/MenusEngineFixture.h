// A 64 x 48 offscreen device with the driver bound, the menu system made
// with the engine's factories, and a scratch folder as the working folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "DataArchiveWriter.h"
#include "GameSettingsMgr.h"
#include "MNU_MenuSystem.h"
#include "PCBuffers.h"
#include "PCDataArchive.h"
#include "PCGraphics.h"
#include "PCLocalSettings.h"
#include "PCLog.h"
#include "PCRender.h"
#include "TextureWriter.h"
#include "Win32.h"

namespace mnuengine
{
using fix::SolidTga;
// The window, the screen setting and ReadBack's surface share this size, because
// GetRenderTargetData needs a target as large as the back buffer.
constexpr UINT c_ul_Width = 64;
constexpr UINT c_ul_Height = 48;

inline void WriteFile(const std::filesystem::path& p, const void* data, size_t size)
{
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& data)
{
    WriteFile(p, data.data(), data.size());
}
inline void WriteFile(const std::filesystem::path& p, const std::string& text)
{
    WriteFile(p, text.data(), text.size());
}

// Whether a pixel is the colour, one step a channel.
inline bool Near(D3DCOLOR got, D3DCOLOR want)
{
    // Alpha counts as a channel too. The bytes are compared as signed ints, so 0x1F against 0x20
    // gives -1 and passes, where an unsigned difference would wrap.
    for (int s = 0; s < 32; s += 8)
        if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 1)
            return false;
    return true;
}

inline bool RegisterTestClass()
{
    // The static's initialiser runs once per process: registering the same class name again would
    // fail, so later tests get the stored result.
    static const bool s_b_Registered = []
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MenusEngineTest";
        return RegisterClassA(&wc) != 0;
    }();
    return s_b_Registered;
}

inline std::string ReadWhole(const std::filesystem::path& p)
{
    // Binary mode keeps the bytes as they are; a file that can't be opened gives an empty string.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class MenusEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        // Process id and test name keep runs side by side out of each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("varek-menus-engine-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        // The log is opened after the change of folder, since Log() looks for it in m_dir.
        PCLog_Open();
        ASSERT_TRUE(RegisterTestClass());
        GameSettingsMgr& s = GameSettingsMgr::Get();
        s.SetVideoDefaults();
        s.SetScreenSize(c_ul_Width, c_ul_Height);
        m_window = CreateWindowExA(0, "MenusEngineTest", "Menus", WS_POPUP, 0, 0, c_ul_Width, c_ul_Height, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr);
        // The video settings make a round trip through their saved form, so that one byte of it
        // can be changed before the device is made.
        PCChunkWriter w;
        s.SaveVideoData(w, false);
        w.m_auc_Bytes[2 + 12] = 0; // windowed
        PCChunkReader r(w.m_auc_Bytes.data(), w.m_auc_Bytes.size());
        s.LoadVideoData(r);
        // Set again after the load, so the size holds whatever the block brought along.
        s.SetScreenSize(c_ul_Width, c_ul_Height);
        m_display = DISP_tdst_DisplayData{};
        // The table has to be filled before pfnl_Init can be called through it. Success is 1 here
        // but 0 from the driver's own calls.
        ASSERT_EQ(DISP_SetupDriverTable(&m_display), 1);
        ASSERT_EQ(m_display.st_Driver.pfnl_Init(m_window, &m_display), 0);
        m_device = PCRender::Get().GetDevice();
        ASSERT_NE(m_device, nullptr);
        ASSERT_EQ(PCRender::Get().GetScreenWidth(), c_ul_Width);
        m_settings = std::make_unique<PCLocalSettings>();
        m_system = std::make_unique<MNU_CMenuSystem>();
    }
    // GoogleTest runs this after a fatal failure in SetUp too, so the device and the window may
    // still be null.
    void TearDown() override
    {
        // Packages hold named textures: they go before the device.
        m_system.reset();
        m_archive.reset();
        m_settings.reset();
        if (m_device)
        {
            EXPECT_EQ(m_display.st_Driver.pfnl_Close(&m_display), 0);
        }
        if (m_window)
            DestroyWindow(m_window);
        PCLog_Close();
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }

    // Writes "KVTData.BF" and opens it as the program's archive.
    void OpenArchive(const std::vector<fix::ArchiveEntry>& entries)
    {
        // The earlier archive goes first, before its file is overwritten and the new one has to be
        // the instance.
        m_archive.reset();
        WriteFile(m_dir / "KVTData.BF", fix::PackedDataArchive(entries));
        m_archive = std::make_unique<PCDataArchive>("KVTData", true);
        ASSERT_EQ(PCDataArchive::GetInstance(), m_archive.get());
    }

    // Copies the back buffer to system memory, where it can be locked, and returns it row by row
    // from the top: pixel (x, y) is at y * 64 + x. A failed call gives an empty vector, so a test
    // can check the size before it indexes.
    std::vector<D3DCOLOR> ReadBack()
    {
        IDirect3DSurface9 *back = nullptr, *copy = nullptr;
        std::vector<D3DCOLOR> out;
        if (FAILED(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
            return out;
        if (SUCCEEDED(m_device->CreateOffscreenPlainSurface(c_ul_Width, c_ul_Height, D3DFMT_A8R8G8B8,
                                                            D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(m_device->GetRenderTargetData(back, copy)))
        {
            D3DLOCKED_RECT lr;
            if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
            {
                // Pitch is the row length in bytes and may exceed 64 x 4, so rows are stepped by
                // it; a quarter of it is the step in pixels.
                for (UINT y = 0; y < c_ul_Height; ++y)
                    for (UINT x = 0; x < c_ul_Width; ++x)
                        out.push_back(static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x]);
                copy->UnlockRect();
            }
        }
        if (copy)
            copy->Release();
        back->Release();
        return out;
    }
    // Every line is flushed as it is written.
    std::string Log() { return ReadWhole(m_dir / "KVT.LOG"); }

    std::filesystem::path m_old, m_dir;
    HWND m_window = nullptr;
    // TearDown takes a set pointer as the sign that the driver was opened and must be closed.
    IDirect3DDevice9* m_device = nullptr;
    DISP_tdst_DisplayData m_display{};
    std::unique_ptr<PCLocalSettings> m_settings;
    std::unique_ptr<PCDataArchive> m_archive;
    std::unique_ptr<MNU_CMenuSystem> m_system;
};
} // namespace mnuengine
