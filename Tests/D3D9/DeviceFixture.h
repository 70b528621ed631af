// A device on a small window, drawn offscreen, and its back buffer read back.
#pragma once

#include "d3d9.h"
#include "d3dx9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct ScreenVertex // FVF XYZRHW | DIFFUSE | TEX1
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class DeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    HRESULT Create(UINT width, UINT height);
    // The back buffer as D3DCOLOR words, row by row.
    std::vector<D3DCOLOR> ReadBack();
    D3DCOLOR Pixel(int x, int y) { return ReadBack()[static_cast<size_t>(y) * m_width + x]; }
    // What the window shows after Present, read from its own framebuffer:
    // the pixel (x, y) counted from the top, as the picture's (alpha 255).
    D3DCOLOR Shown(int x, int y);
    // A screen-space rectangle drawn as two triangles (pixel centres on integers).
    void Quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float u0 = 0, float v0 = 0, float u1 = 1,
              float v1 = 1);
    IDirect3DTexture9* Texture(UINT w, UINT h, D3DFORMAT format, const void* texels, UINT rowBytes);

    HWND m_window = nullptr;
    IDirect3D9* m_d3d = nullptr;
    IDirect3DDevice9* m_device = nullptr;
    UINT m_width = 0, m_height = 0;
};

// Each channel within one step.
::testing::AssertionResult Near(D3DCOLOR expected, D3DCOLOR actual, int tolerance = 1);
