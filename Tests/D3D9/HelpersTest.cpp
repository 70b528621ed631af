/*
 * Checks the D3DX helpers by comparing their results with bytes and numbers worked out by hand.
 * The fixture supplies a fresh device to the tests that save a surface as a BMP and load textures
 * from memory, and Bmp24 builds the BMP input for the loading test. The matrix test does plain
 * arithmetic and needs no device.
 */
#include "DeviceFixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
class HelpersTest : public DeviceTest
{
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use m_device without
    // checking it.
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(Create(4, 4), D3D_OK);
    }
};

// Takes 0xRRGGBB pixels, top row first, and drops their high byte; topDown must hold at least w *
// h entries.
std::vector<uint8_t> Bmp24(int w, int h, const std::vector<uint32_t>& topDown)
{
    // BMP rows are padded to a multiple of four bytes: w = 2 gives 6, rounded up to 8, so a 2 x 2
    // file is 54 + 16 = 70 bytes.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> f(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    // The pixels start after the 14-byte file header and the 40-byte info header.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height means the rows are stored bottom first, which the copy below must match.
    put32(22, static_cast<uint32_t>(h));
    f[26] = 1;
    f[28] = 24;
    // On a little-endian host the first three bytes of a pixel are blue, green, red, the order BMP
    // wants. With h = 2, row 0 lands at 54 + 8 = 62.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(f.data() + 54 + static_cast<size_t>(h - 1 - y) * stride + x * 3, &topDown[y * w + x], 3);
    return f;
}

// The screenshot path: a system-memory surface written as a 24-bit BMP of the given rectangle.
TEST_F(HelpersTest, SurfaceSavedAsBmpOfItsRectangle)
{
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(3, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(s->LockRect(&lr, nullptr, 0), D3D_OK);
    const uint32_t pixels[6] = {0xFF010203, 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF};
    // Each row is copied on its own because Pitch may be larger than the 12 bytes of three pixels.
    std::memcpy(lr.pBits, pixels, 12);
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + lr.Pitch, pixels + 3, 12);
    s->UnlockRect();
    char name[] = "/tmp/d3d9-shotXXXXXX";
    // Only the unique name is needed, so the descriptor is closed at once and the save opens the
    // file by name.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    // Right and bottom are exclusive: columns 1 and 2 of both rows, a 2 x 2 picture.
    const RECT r{1, 0, 3, 2};
    ASSERT_EQ(D3DXSaveSurfaceToFileA(name, D3DXIFF_BMP, s, nullptr, &r), D3D_OK);
    FILE* f = std::fopen(name, "rb");
    ASSERT_NE(f, nullptr);
    // Larger than the expected 70 bytes, so a file that is too long shows up in n.
    uint8_t bytes[128] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    std::remove(name);
    ASSERT_EQ(n, 70u); // 54 + two rows of 6 bytes padded to 8
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[22], 2);
    EXPECT_EQ(bytes[28], 24);
    // Bottom row first: (1,1) = AA BB CC, then (2,1); the top row after its padding.
    const uint8_t expected[16] = {0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0, 0, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 54, expected, 16), 0);
    EXPECT_EQ(D3DXSaveSurfaceToFileA(name, D3DXIFF_PNG, s, nullptr, nullptr), D3DERR_INVALIDCALL);
    s->Release();
}

TEST_F(HelpersTest, TexturesLoadFromBmpAndDdsFilesInMemory)
{
    const std::vector<uint8_t> bmp = Bmp24(2, 2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF});
    IDirect3DTexture9* t = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, bmp.data(), static_cast<UINT>(bmp.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
              D3D_OK);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    // The default level count asks for the full chain, 2 x 2 then 1 x 1.
    ASSERT_EQ(t->GetLevelCount(), 2u);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // A 24-bit file has no alpha, so the texel must come back opaque.
    EXPECT_EQ(static_cast<uint32_t*>(lr.pBits)[1], 0xFF00FF00u); // top row, second texel
    t->UnlockRect(0);
    ASSERT_EQ(t->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_TRUE(Near(0xFF808080, *static_cast<uint32_t*>(lr.pBits))); // (255+0+0+255)/4 per channel
    t->UnlockRect(1);
    t->Release();
    // A DXT1 DDS with one level keeps its format and blocks.
    std::vector<uint8_t> dds(128 + 8, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    // The header's own size; with the four magic bytes before it, the block data starts at 128.
    dds[4] = 124;
    dds[12] = 4; // height
    dds[16] = 4; // width
    dds[80] = 4; // pixel format: four-cc
    std::memcpy(dds.data() + 84, "DXT1", 4);
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::memcpy(dds.data() + 128, block, 8);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, dds.data(), static_cast<UINT>(dds.size()), D3DX_DEFAULT,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
              D3D_OK);
    D3DSURFACE_DESC desc{};
    t->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_DXT1);
    EXPECT_EQ(t->GetLevelCount(), 1u);
    t->Release();
    // Truncated or unknown files are refused, nothing read past their end.
    for (size_t cut : {size_t{10}, size_t{60}, bmp.size() - 1})
    {
        // Still holds the released texture's address, so it is cleared for the null check below to
        // mean something.
        t = nullptr;
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, bmp.data(), static_cast<UINT>(cut), D3DX_DEFAULT,
                                                      D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                      D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
                  D3DXERR_INVALIDDATA)
            << cut;
        EXPECT_EQ(t, nullptr);
    }
    // The whole header but only two of the block's eight bytes.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_device, dds.data(), 130, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &t),
              D3DXERR_INVALIDDATA);
}

TEST(Matrices, LookAtAndOrthoFollowTheRightHandedRules)
{
    D3DXMATRIX view, proj, both;
    const D3DXVECTOR3 eye(0, 0, 10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    // The target sits 10 in front of the eye, on -z.
    EXPECT_FLOAT_EQ(view._43, -10.0f);
    EXPECT_FLOAT_EQ(view._11, 1.0f);
    EXPECT_FLOAT_EQ(view._33, 1.0f);
    // View depth -1 maps to 0 and -11 to 1.
    D3DXMatrixOrthoRH(&proj, 10.0f, 20.0f, 1.0f, 11.0f);
    D3DXMatrixMultiply(&both, &view, &proj);
    // (5, 10, 9) in the world: 1 in front of the eye, at the corner of the 10 x 20 view.
    const float p[4] = {5, 10, 9, 1};
    // Row vector times matrix, so the view applies before the projection.
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c] += p[r] * both.m[r][c];
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // An absolute tolerance, since a relative one is too strict around zero.
    EXPECT_NEAR(out[2], 0.0f, 1e-6f); // the near plane
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}
} // namespace
