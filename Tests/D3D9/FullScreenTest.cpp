// A full-screen device on the offscreen driver: nobody sees its window, so
// the window keeps the back buffer's size rather than the driver's desktop
// (which would scale every presented frame up).
#include "DeviceFixture.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace
{
TEST_F(DeviceTest, AFullScreenDeviceOffscreenPresentsAtTheBackBuffersOwnSize)
{
    ASSERT_EQ(Create(8, 4), D3D_OK);
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") != 0)
        GTEST_SKIP() << "a real display fills its desktop";
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    // From windowed to full screen and between full-screen sizes: the
    // window's picture is the back buffer's size each time.
    for (const auto& [w, h] : {std::pair<UINT, UINT>{12, 6}, {20, 10}})
    {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = w;
        pp.BackBufferHeight = h;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = m_window;
        pp.Windowed = FALSE;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        ASSERT_EQ(m_device->Reset(&pp), D3D_OK) << w << " x " << h;
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int shownW = 0, shownH = 0;
        SDL_GL_GetDrawableSize(window, &shownW, &shownH);
        EXPECT_EQ(shownW, static_cast<int>(w));
        EXPECT_EQ(shownH, static_cast<int>(h));
    }
}
} // namespace
