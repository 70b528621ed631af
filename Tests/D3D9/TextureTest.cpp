/*
 * Draws small textures over a 4 x 4 target through a Direct3D 9 device and compares the pixels
 * read back with values worked out by hand. The fixture sets up a state in which the texture alone
 * decides each pixel; a test then fills a texture, draws a quad or a point, and reads the target.
 * Filtering, 16-bit and DXT decoding, stage arithmetic and point sprites are checked this way,
 * while other tests check only the return codes of creating and locking. Tests that use the
 * fixture's texture member leave its release to the teardown; those that create their own textures
 * release them themselves.
 */
#include "DeviceFixture.h"

#include <cstring>

namespace
{
constexpr D3DCOLOR kClear = 0xFF000000;

class TextureTest : public DeviceTest
{
  protected:
    // Leaves stage 0 passing the texture through: SELECTARG1 takes the first argument, which is
    // the texture by default in Direct3D 9, so the quad's diffuse colour has no effect until a
    // test changes the operation.
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(Create(4, 4), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
        // Clamping matters for the linear test: with the default wrap mode the outermost pixels
        // would blend in a quarter of the texel at the opposite edge instead of staying pure black
        // and white.
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        m_device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    }
    void TearDown() override
    {
        // Tests that never set the member leave it null. The texture is released before the base
        // teardown runs.
        if (m_texture != nullptr)
            m_texture->Release();
        DeviceTest::TearDown();
    }
    // Draws the texture over the whole 4 x 4 target and returns the first row.
    std::vector<D3DCOLOR> Draw(UINT w, UINT h, D3DFORMAT format, const void* texels, UINT rowBytes)
    {
        // Overwrites the member without releasing what it held, so a test that draws more than
        // once must release the previous texture first.
        m_texture = Texture(w, h, format, texels, rowBytes);
        EXPECT_EQ(m_device->SetTexture(0, m_texture), D3D_OK);
        // Direct3D 9 puts pixel centres at whole co-ordinates, so a quad from -0.5 to 3.5 covers
        // pixels 0 to 3 exactly, and pixel x samples at (x + 0.5) / 4.
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
        return ReadBack();
    }
    IDirect3DTexture9* m_texture = nullptr;
};

// A black and a white texel stretched over four pixels: pixel centres sit at u = 1/8, 3/8, 5/8, 7/8.
TEST_F(TextureTest, PointAndLinearFilteringSampleWhereDirect3DPutsPixelCentres)
{
    const D3DCOLOR texels[2] = {0xFF000000, 0xFFFFFFFF};
    // Point sampling is the default filter. Pixel 1 lands at 3/8 x 2 = 0.75, still in texel 0;
    // pixel 2 lands at 5/8 x 2 = 1.25, in texel 1.
    std::vector<D3DCOLOR> row = Draw(2, 1, D3DFMT_A8R8G8B8, texels, 8);
    EXPECT_EQ(row[0], 0xFF000000u);
    EXPECT_EQ(row[1], 0xFF000000u);
    EXPECT_EQ(row[2], 0xFFFFFFFFu);
    EXPECT_EQ(row[3], 0xFFFFFFFFu);
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    row = ReadBack();
    // Texel positions -0.25 (clamped), 0.25, 0.75, 1.25 (clamped).
    EXPECT_TRUE(Near(0xFF000000, row[0]));
    EXPECT_TRUE(Near(0xFF404040, row[1])); // 0.25 x 255 = 63.75
    EXPECT_TRUE(Near(0xFFBFBFBF, row[2])); // 191.25
    EXPECT_TRUE(Near(0xFFFFFFFF, row[3]));
}

TEST_F(TextureTest, TextureRowsStartAtTheTop)
{
    const D3DCOLOR texels[2] = {0xFFFF0000, 0xFF0000FF}; // 1 x 2: red above blue
    const std::vector<D3DCOLOR> pixels = Draw(1, 2, D3DFMT_X8R8G8B8, texels, 4);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    // Pixels are stored row by row, four to a row, so this is the left pixel of the bottom row;
    // its v of 7/8 falls in the second texel row.
    EXPECT_EQ(pixels[3 * 4], 0xFF0000FFu);
}

TEST_F(TextureTest, SixteenBitFormatsExpandToFullBytes)
{
    struct Case
    {
        D3DFORMAT format;
        uint16_t texel;
        D3DCOLOR expected;
    };
    // Each channel is scaled by its own maximum: 16/31 x 255 = 131.6 gives 0x84 and 32/63 x 255 =
    // 129.5 gives 0x82. A 4-bit channel repeats its digit, 8 becoming 0x88. The A1 format takes
    // alpha from its top bit, while X1 reads as opaque although the bit is clear here.
    const Case cases[] = {
        {D3DFMT_R5G6B5, 0xF800, 0xFFFF0000},   {D3DFMT_R5G6B5, 0x07E0, 0xFF00FF00},
        {D3DFMT_R5G6B5, 0x8410, 0xFF848284},   // 16/31, 32/63, 16/31
        {D3DFMT_A1R5G5B5, 0x7C00, 0x00FF0000}, {D3DFMT_A1R5G5B5, 0x801F, 0xFF0000FF},
        {D3DFMT_A4R4G4B4, 0x8F42, 0x88FF4422}, {D3DFMT_X1R5G5B5, 0x03E0, 0xFF00FF00},
    };
    for (const Case& c : cases)
    {
        const uint16_t texels[1] = {c.texel};
        // From the second case on, the member still holds the last case's texture, which Draw
        // would overwrite. The final one is left to the teardown.
        if (m_texture != nullptr)
            m_texture->Release();
        const std::vector<D3DCOLOR> pixels = Draw(1, 1, c.format, texels, 2);
        EXPECT_TRUE(Near(c.expected, pixels[5])) << std::hex << c.format << " " << c.texel;
    }
}

// One DXT1 block: colour 0 red, colour 1 blue, each row using one of the four codes.
TEST_F(TextureTest, Dxt1BlocksDecodeToTheirFourColours)
{
    // The colours are little-endian R5G6B5: 0xF800, then 0x001F. The first being the larger
    // selects the mode with two blended colours; in the other order code 3 would mean transparent
    // black. The bytes 0x00, 0x55, 0xAA and 0xFF repeat codes 0 to 3 across one row each.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    const std::vector<D3DCOLOR> pixels = Draw(4, 4, D3DFMT_DXT1, block, 8);
    EXPECT_TRUE(Near(0xFFFF0000, pixels[0 * 4 + 1]));
    EXPECT_TRUE(Near(0xFF0000FF, pixels[1 * 4 + 2]));
    EXPECT_TRUE(Near(0xFFAA0055, pixels[2 * 4 + 0])); // 2/3 red + 1/3 blue
    EXPECT_TRUE(Near(0xFF5500AA, pixels[3 * 4 + 3]));
}

// The first alpha being larger than the second selects the eight-step ramp; otherwise there would
// be six steps plus fixed 0 and 255. The 3-bit codes are packed from the low end: 0x88, 0x0E read
// as 0xE88, which splits into 0, 1, 2, 7. Both colours are white, so only alpha varies.
TEST_F(TextureTest, Dxt5AlphaUsesItsEightStepRamp)
{
    // Alpha 0: 255, alpha 1: 0 (so six steps between); codes 0, 1, 2 and 7 in the first four texels.
    const uint8_t block[16] = {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00,
                               0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    // With blending off, the sampled alpha is written to the target as it is and can be read back.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const std::vector<D3DCOLOR> pixels = Draw(4, 4, D3DFMT_DXT5, block, 16);
    EXPECT_TRUE(Near(0xFFFFFFFF, pixels[0]));
    EXPECT_TRUE(Near(0x00FFFFFF, pixels[1]));
    EXPECT_TRUE(Near(0xDBFFFFFF, pixels[2])); // (6 x 255 + 0) / 7 = 218.6
    EXPECT_TRUE(Near(0x24FFFFFF, pixels[3])); // (1 x 255 + 6 x 0) / 7 = 36.4
}

// The three draws build on each other's state: stage 0 alone, then stage 1 on top of it, then
// stage 1 off again with a new operation in stage 0.
TEST_F(TextureTest, StagesModulateAndAdd)
{
    const D3DCOLOR texel[1] = {0xFFC86432}; // 200, 100, 50
    m_texture = Texture(1, 1, D3DFMT_A8R8G8B8, texel, 4);
    m_device->SetTexture(0, m_texture);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF80FF00); // diffuse 128, 255, 0
    EXPECT_TRUE(Near(0xFF646400, Pixel(1, 1))); // 200 x 128 / 255 = 100.4, 100, 0
    // Stage 1 adds the texture factor to what stage 0 gave; the sum saturates.
    m_device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFC80064);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Alpha needs its own operation in stage 1; here it passes stage 0's 255 on unchanged.
    m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF80FF00);
    // Red 100 + 200 passes 255 and is clamped, green is 100 + 0, and blue is 0 + 100.
    EXPECT_TRUE(Near(0xFFFF6464, Pixel(1, 1)));
    // MODULATE2X with a grey diffuse gives the texture back.
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF808080);
    EXPECT_TRUE(Near(0xFFC96432, Pixel(1, 1))); // 200 x 2 x 128 / 255 = 200.8
}

TEST_F(TextureTest, LocksCoverLevelsAndRectangles)
{
    IDirect3DTexture9* t = nullptr;
    // A level count of 0 asks for the whole chain, each side halving down to a minimum of 1.
    ASSERT_EQ(m_device->CreateTexture(8, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 4u); // 8x4, 4x2, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(t->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT lr{};
    // Four levels are numbered 0 to 3, so level 4 is the first one out of range.
    EXPECT_EQ(t->LockRect(4, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    const RECT outside{0, 0, 9, 1};
    EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
    const RECT r{2, 1, 4, 3};
    ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
    // The pitch is that of the whole level, 8 texels x 4 bytes, not the 8 bytes that the
    // two-texel-wide rectangle needs.
    EXPECT_EQ(lr.Pitch, 32);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    // The refused second lock leaves the first in force, so exactly one unlock succeeds.
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL);
    t->Release();
    // Default-pool textures are not lockable; render targets never.
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
    t->Release();
}

TEST_F(TextureTest, CreateRefusesBadSizesAndFormats)
{
    // Starts as a non-null dummy so that the check below proves a failed creation writes null.
    IDirect3DTexture9* t = reinterpret_cast<IDirect3DTexture9*>(0x1);
    EXPECT_EQ(m_device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(m_device->CreateTexture(8192, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_INVALIDCALL);
    // A 4 x 4 texture has only three levels: 4 x 4, 2 x 2 and 1 x 1.
    EXPECT_EQ(m_device->CreateTexture(4, 4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
    // A block-compressed format cannot serve as a render target.
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &t, nullptr),
              D3DERR_INVALIDCALL);
}

// The driver's upload path: a system-memory copy, filtered mip levels, copied to the default pool.
TEST_F(TextureTest, UpdateTextureCopiesSystemMemoryLevels)
{
    IDirect3DTexture9* sys = nullptr;
    IDirect3DTexture9* gpu = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    ASSERT_EQ(m_device->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &gpu, nullptr), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(sys->LockRect(0, &lr, nullptr, 0), D3D_OK);
    // A checkerboard: its rows differ, so swapped rows would show, and its average is mid grey,
    // 127.5.
    const D3DCOLOR texels[4] = {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000};
    std::memcpy(lr.pBits, texels, 8);
    // The second row starts one pitch further on, which need not equal the 8 bytes of a row.
    std::memcpy(static_cast<uint8_t*>(lr.pBits) + lr.Pitch, texels + 2, 8);
    ASSERT_EQ(sys->UnlockRect(0), D3D_OK);
    // Fills level 1 from level 0; without it the 1 x 1 level would hold no defined content.
    ASSERT_EQ(D3DXFilterTexture(sys, nullptr, 0, D3DX_DEFAULT), D3D_OK);
    ASSERT_EQ(sys->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_TRUE(Near(0xFF808080, *static_cast<D3DCOLOR*>(lr.pBits)));
    sys->UnlockRect(1);
    EXPECT_EQ(m_device->SetTexture(0, sys), D3DERR_INVALIDCALL); // system memory is not drawable
    ASSERT_EQ(m_device->UpdateTexture(sys, gpu), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, gpu), D3D_OK);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    // Each texel covers 2 x 2 pixels, so three corners are enough to tell the copied checkerboard
    // from one that is flipped in either direction.
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(Pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(0, 3), 0xFFFFFFFFu);
    // Unbinds the local texture before its release; the fixture's teardown knows nothing of either
    // local.
    m_device->SetTexture(0, nullptr);
    sys->Release();
    gpu->Release();
}
// A point sprite of size 2 centred on pixel (2, 2) covers pixels 1-2 in each direction, its texture from the top left.
TEST_F(TextureTest, PointSpritesCoverTheirSizeWithTheWholeTexture)
{
    const D3DCOLOR texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    m_texture = Texture(2, 2, D3DFMT_A8R8G8B8, texels, 8);
    m_device->SetTexture(0, m_texture);
    m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    const float size = 2.0f;
    DWORD bits;
    // Render states are DWORDs, so the size is passed as the float's bit pattern, not converted to
    // an integer.
    std::memcpy(&bits, &size, 4);
    m_device->SetRenderState(D3DRS_POINTSIZE, bits);
    // The vertex's own texture co-ordinates are both 0; with point sprites on, the device
    // generates 0 to 1 across the point. It spans 1.0 to 3.0, which takes in the pixel centres at
    // 1 and 2.
    const ScreenVertex point = {2.0f, 2.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0};
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), kClear);
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1, 2), 0xFF0000FFu);
    EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(3, 3), kClear);
}
} // namespace
