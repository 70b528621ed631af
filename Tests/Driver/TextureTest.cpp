// Texture slots, palettes, shadow targets and named textures, checked in the
// system-memory copies and in pixels drawn with them.
#include "DriverFixture.h"
#include "HardwareIniWriter.h"
#include "PCTextureMgr.h"
#include "TEXfile.h"
#include "TEXlist.h"

namespace
{
// The member order and the 28-byte size must match the D3DFVF_XYZRHW | D3DFVF_DIFFUSE |
// D3DFVF_TEX1 format set in DrawTexture, which also passes sizeof(TexVertex) as the stride.
struct TexVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// An image record as the graphics library hands it over; it owns its pixels.
struct Image
{
    TEX_tdst_Image st{};
    std::unique_ptr<uint8_t[]> pixels;

    // The mips argument counts the levels stored after the base one. With 0 the flag and the count
    // keep the zeros from st{}. The record points into pixels, so the Image must outlive a load
    // that reads it.
    Image(uint16_t w, uint16_t h, uint8_t bpp, uint8_t kind, std::vector<uint8_t> bytes, uint32_t mips = 0)
    {
        st.uw_Width = w;
        st.uw_Height = h;
        st.uc_Bpp = bpp;
        st.st_Header.uc_Format = kind;
        if (mips)
        {
            st.uw_Flags = TEX_C_ImgMipMaps;
            st.ul_MipCount = mips;
        }
        // Exactly the bytes given, so that a read past them is caught.
        pixels.reset(new uint8_t[bytes.size()]);
        std::memcpy(pixels.get(), bytes.data(), bytes.size());
        st.puc_Pixels = pixels.get();
        st.ul_PixelBytes = static_cast<uint32_t>(bytes.size());
    }
};

struct Palette
{
    TEX_tdst_Palette st{};
    // The trailing () zeroes the table, so entries a test does not list are 0. The list copied in
    // below must not exceed 256 colours.
    std::unique_ptr<uint32_t[]> colours{new uint32_t[256]()};
    explicit Palette(uint16_t flags, std::initializer_list<uint32_t> first)
    {
        std::copy(first.begin(), first.end(), colours.get());
        st.pul_Colours = colours.get();
        st.uw_Flags = flags;
    }
};

// The pixels of every level of a slot's system-memory texture.
std::vector<std::vector<D3DCOLOR>> SystemLevels(const PCTexture* t)
{
    // An absent slot or system texture gives an empty list, which a comparison or a size check
    // reports as a failed expectation.
    std::vector<std::vector<D3DCOLOR>> out;
    if (!t || !t->m_pst_SysTexture)
        return out;
    for (DWORD l = 0; l < t->m_pst_SysTexture->GetLevelCount(); l++)
    {
        D3DSURFACE_DESC d;
        D3DLOCKED_RECT lr;
        t->m_pst_SysTexture->GetLevelDesc(l, &d);
        // Rows may be wider than the image, so pixels are found through the pitch. It is in bytes,
        // hence Pitch / 4 for 32-bit pixels; block-compressed levels cannot be read this way.
        t->m_pst_SysTexture->LockRect(l, &lr, nullptr, D3DLOCK_READONLY);
        std::vector<D3DCOLOR> level;
        for (UINT y = 0; y < d.Height; y++)
            for (UINT x = 0; x < d.Width; x++)
                level.push_back(static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x]);
        t->m_pst_SysTexture->UnlockRect(l);
        out.push_back(level);
    }
    return out;
}

class TextureTest : public DriverTest
{
protected:
    // The tests share this one manager, and the slot numbers they load do not overlap between
    // tests.
    PCTextureMgr& m = PCTextureMgr::Get();

    // The whole target covered by stage 0's texture, point sampled.
    void DrawTexture()
    {
        // These must equal the size of the fixture's target, because the tests index ReadBack()
        // with 32 pixels to a row. Direct3D 9 puts pixel centres on whole co-ordinates, so the
        // corners are moved by half a pixel to line texels up with pixels.
        const float w = 32, h = 24;
        const TexVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                {w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                {-0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                {w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
        // A bound shader would take the place of the fixed-function stages set below, so both are
        // removed first.
        m_device->SetPixelShader(nullptr);
        m_device->SetVertexShader(nullptr);
        m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        // Taking the texture alone for colour and for alpha ignores the white vertex colour, so
        // the texel's own alpha can also be read back.
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // Point sampling keeps neighbouring texels from mixing, which the exact colour comparisons
        // depend on.
        m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex));
    }
    IDirect3DBaseTexture9* Bound()
    {
        IDirect3DBaseTexture9* t = nullptr;
        m_device->GetTexture(0, &t);
        // GetTexture adds a reference. It is given back at once, so the result serves for
        // comparison and is not owned by the caller.
        if (t)
            t->Release();
        return t;
    }
};
} // namespace

TEST_F(TextureTest, ManagerHasFiveHundredSlotsAndTrueColourSwapsRedAndBlue)
{
    EXPECT_EQ(m.GetSlotCount(), 500);
    // Engine order: red, green, blue, alpha bytes. 2 x 1 pixels.
    Image im(2, 1, 32, TEX_C_Fmt32, {0x10, 0x20, 0x30, 0xFF, 0xA0, 0xB0, 0xC0, 0x80});
    ASSERT_EQ(Xbox_l_LoadTexture(nullptr, nullptr, &im.st, 7), 0);
    const PCTexture* t = m.GetSlot(7);
    ASSERT_NE(t->m_pst_Texture, nullptr);
    EXPECT_FALSE(t->m_b_Paletted);
    // The bytes A0 B0 C0 80 become the D3DCOLOR 0x80A0B0C0: alpha moves to the top byte and red to
    // bits 16 to 23.
    EXPECT_EQ(SystemLevels(t), (std::vector<std::vector<D3DCOLOR>>{{0xFF102030u, 0x80A0B0C0u}}));
    // The caller's pixels stay as they were.
    EXPECT_EQ(im.pixels[0], 0x10);

    m.BindTexture(0, 7);
    EXPECT_EQ(Bound(), t->m_pst_Texture);
    DrawTexture();
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_EQ(px[0], 0xFF102030u);
    // Pixel 31 samples u = 31.5 / 32, which is 1.97 texels into a row of two and so falls in the
    // second texel.
    EXPECT_EQ(px[31], 0x80A0B0C0u);

    // The all-ones number stands for no texture and empties the stage. Doing this before the
    // unload also drops the stage's own reference.
    m.BindTexture(0, 0xFFFFFFFFu);
    EXPECT_EQ(Bound(), nullptr);
    Xbox_l_UnloadTexture(nullptr, 7);
    // The slot record outlives its texture, so t can still be read after the unload.
    EXPECT_EQ(t->m_pst_Texture, nullptr);
}

TEST_F(TextureTest, MipLevelsCopiedOrTheFirstSkippedWithoutFullSizeTextures)
{
    // 4 x 4 with two stored mips: level 0 red, level 1 green, level 2 blue.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 16; i++)
        bytes.insert(bytes.end(), {0xFF, 0, 0, 0xFF});
    for (int i = 0; i < 4; i++)
        bytes.insert(bytes.end(), {0, 0xFF, 0, 0xFF});
    bytes.insert(bytes.end(), {0, 0, 0xFF, 0xFF});
    // The pixels are (16 + 4 + 1) * 4 = 84 bytes, stored largest level first. The 2 counts the two
    // smaller levels, so a full load has three.
    Image im(4, 4, 32, TEX_C_Fmt32, bytes, 2);

    GameSettingsMgr::Get().SetEffectSwitch(10, true);
    m.LoadTexture(1, &im.st);
    std::vector<std::vector<D3DCOLOR>> levels = SystemLevels(m.GetSlot(1));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[0], std::vector<D3DCOLOR>(16, 0xFFFF0000u));
    EXPECT_EQ(levels[1], std::vector<D3DCOLOR>(4, 0xFF00FF00u));
    EXPECT_EQ(levels[2], std::vector<D3DCOLOR>(1, 0xFF0000FFu));

    // The switch is read when a texture is loaded, so the same slot is loaded again. The stored 2
    // x 2 level then becomes level 0 and the 4 x 4 one is left out.
    GameSettingsMgr::Get().SetEffectSwitch(10, false);
    m.LoadTexture(1, &im.st);
    levels = SystemLevels(m.GetSlot(1));
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0], std::vector<D3DCOLOR>(4, 0xFF00FF00u));
    EXPECT_EQ(levels[1], std::vector<D3DCOLOR>(1, 0xFF0000FFu));
}

TEST_F(TextureTest, CompressedBlocksKeepTheirFormatAndBytes)
{
    // One DXT1 block: colour 0 white, colour 1 black, every index 0.
    Image im(4, 4, 4, 96, {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0});
    // A DXT1 block packs 4 x 4 pixels into 8 bytes, hence 4 bits a pixel. Colour 0 is larger than
    // colour 1, which selects the opaque mode, and index 0 picks white.
    m.LoadTexture(2, &im.st);
    const PCTexture* t = m.GetSlot(2);
    ASSERT_NE(t->m_pst_SysTexture, nullptr);
    D3DSURFACE_DESC d;
    t->m_pst_SysTexture->GetLevelDesc(0, &d);
    EXPECT_EQ(d.Format, D3DFMT_DXT1);
    m.BindTexture(0, 2);
    DrawTexture();
    EXPECT_EQ(ReadBack()[5 * 32 + 5], 0xFFFFFFFFu);
}

TEST_F(TextureTest, PalettedTexturesExpandAtTheirFirstBindAfterAPaletteChange)
{
    // 4 x 2, four bits a pixel, the first pixel in the low nibble: 4 bytes only.
    Image im(4, 2, 4, TEX_C_Fmt4, {0x10, 0x32, 0x01, 0x23});
    Xbox_l_LoadTexture(nullptr, nullptr, &im.st, 3);
    Xbox_l_LoadTexture(nullptr, nullptr, &im.st, 4);
    PCTexture* a = m.GetSlot(3);
    PCTexture* b = m.GetSlot(4);
    ASSERT_TRUE(a->m_b_Paletted);
    // Each byte gives its low nibble first: 0x10 becomes 0, 1 and 0x23 becomes 3, 2. The load
    // keeps one index per byte so that later palettes can be applied to them.
    EXPECT_EQ(a->m_auc_Indices, (std::vector<uint8_t>{0, 1, 2, 3, 1, 0, 3, 2}));
    // Both slots are tied to palette 5 before it exists. The last argument names a slot to copy
    // from, and -1 means none.
    Xbox_l_SetTexturePalette(nullptr, 3, 0, 5, -1);
    Xbox_l_SetTexturePalette(nullptr, 4, 0, 5, -1);

    // No palette yet: bound as it is, still to be expanded.
    m.BindTexture(0, 3);
    EXPECT_EQ(Bound(), a->m_pst_Texture);
    EXPECT_TRUE(a->m_b_Dirty);

    // Sixteen colours without alpha: alpha becomes 255.
    Palette p(1, {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF});
    Xbox_l_LoadPalette(nullptr, &p.st, 5);
    EXPECT_TRUE(a->m_b_Dirty);
    m.BindTexture(0, 3);
    EXPECT_FALSE(a->m_b_Dirty);
    EXPECT_TRUE(b->m_b_Dirty); // not bound, not expanded
    // Palette entries hold red in the low byte, so 0x000000FF comes out as 0xFFFF0000. The second
    // row has indices 1, 0, 3, 2: green, red, white, blue.
    const std::vector<D3DCOLOR> want = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu,
                                        0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF0000FFu};
    EXPECT_EQ(SystemLevels(a), std::vector<std::vector<D3DCOLOR>>{want});
    DrawTexture();
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_EQ(px[0], 0xFFFF0000u);  // texel (0, 0)
    EXPECT_EQ(px[9], 0xFF00FF00u);  // texel (1, 0)
    // Row 12 gives v = 12.5 / 24, or 1.04 of two rows, and column 25 gives u = 25.5 / 32, or 3.19
    // of four columns. That is texel (3, 1), whose index is 2.
    EXPECT_EQ(px[12 * 32 + 25], 0xFF0000FFu); // texel (3, 1)

    // A palette with alpha keeps it; reloading marks its users again.
    Palette q(3, {0x80000000});
    Xbox_l_LoadPalette(nullptr, &q.st, 5);
    EXPECT_TRUE(a->m_b_Dirty);
    m.BindTexture(0, 3);
    EXPECT_EQ(SystemLevels(a)[0][0], 0x80000000u);

    // Unloading the palette drops its users' textures.
    Xbox_l_UnloadPalette(nullptr, 5);
    EXPECT_EQ(a->m_pst_Texture, nullptr);
    EXPECT_EQ(m.GetPalette(5), nullptr);
}

TEST_F(TextureTest, CopiedSlotsShareTrueColourAndCopyPalettedTextures)
{
    Image rgba(1, 1, 32, TEX_C_Fmt32, {1, 2, 3, 4});
    Image idx(1, 1, 8, TEX_C_Fmt8, {2});
    m.LoadTexture(10, &rgba.st);
    m.LoadTexture(11, &idx.st);
    Xbox_l_SetTexturePalette(nullptr, 12, 0, 6, 10);
    EXPECT_EQ(m.GetSlot(12)->m_pst_Texture, m.GetSlot(10)->m_pst_Texture);
    Xbox_l_SetTexturePalette(nullptr, 13, 0, 6, 11);
    // A paletted copy needs a texture of its own, since its palette may differ from the source's.
    // A true-colour copy has nothing to expand and can share the pointer.
    EXPECT_NE(m.GetSlot(13)->m_pst_Texture, m.GetSlot(11)->m_pst_Texture);
    EXPECT_EQ(m.GetSlot(13)->m_auc_Indices, std::vector<uint8_t>{2});
    EXPECT_EQ(m.GetSlot(13)->m_l_Palette, 6);
    Palette p(0, {0, 0, 0xFF123456});
    m.LoadPalette(6, &p.st);
    m.BindTexture(0, 13);
    // Index 2 picks 0xFF123456, whose low byte 0x56 is red, so the D3DCOLOR is 0xFF563412.
    EXPECT_EQ(SystemLevels(m.GetSlot(13))[0][0], 0xFF563412u);
}

TEST_F(TextureTest, ShadowTargetsFollowTheQualityAndTheR5G6B5Bit)
{
    // The fixture's settings give no R5G6B5 render targets: no shadows.
    EXPECT_EQ(m.GetShadowSize(), 0);
    Xbox_v_SetRenderTarget(0, 1);
    IDirect3DSurface9* target = nullptr;
    m_device->GetRenderTarget(0, &target);
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back);
    target->Release();

    // The file is written and read before the settings are copied, so v starts from the state
    // after the read and differs from it by the shadow level alone.
    fix::WriteHardwareIni(".");
    GameSettingsMgr& s = GameSettingsMgr::Get();
    s.ReadHardwareIni(".");
    PCVideoSettings v = s.GetVideoSettings();
    v.aul_Level[c_l_LevelShadows] = 1;
    s.ApplyVideoSettings(v);
    ASSERT_EQ(m.GetShadowSize(), 128);
    m_device->GetRenderTarget(0, &target);
    EXPECT_EQ(target, back); // the hook's caller gets the back buffer back
    target->Release();
    back->Release();

    // The top bit marks a shadow number and the low bits carry it, so this is shadow 3.
    m.BindTexture(0, 0x80000003u);
    IDirect3DBaseTexture9* shadow3 = Bound();
    ASSERT_NE(shadow3, nullptr);
    IDirect3DSurface9* level = m.GetShadowSurface(3);
    D3DSURFACE_DESC d;
    level->GetDesc(&d);
    // GetShadowSurface hands over a reference that the caller must release. One left behind would
    // stop the device from being reset.
    level->Release();
    EXPECT_EQ(d.Width, 128u);
    EXPECT_EQ(d.Format, D3DFMT_R5G6B5);

    // Shadow 16 does not exist: told in the log, nothing bound, drawing goes on.
    m.BindTexture(0, 0x80000000u | 16);
    EXPECT_EQ(Bound(), nullptr);
    EXPECT_NE(Log().find("[Error] PCTextureMgr::BindTexture(): Maximum number of shadows exceeded"),
              std::string::npos);

    v.aul_Level[c_l_LevelShadows] = 0;
    s.ApplyVideoSettings(v);
    EXPECT_EQ(m.GetShadowSize(), 0);
    // The file must be gone before the second read, so that the settings return to having no
    // R5G6B5 targets for later tests.
    std::filesystem::remove("Hardware.INI");
    s.ReadHardwareIni(".");
}

TEST_F(TextureTest, NamedTexturesAreSharedByName)
{
    // A 1 x 1 24-bit BMP: blue, green, red.
    const uint8_t bmp[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0,
                           0,   0,   1,  0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,  4, 0, 0, 0, 0, 0,
                           0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  9, 8, 7, 0};
    PCNamedTexture* a = m.CreateTextureFromMemory("menu.bmp", bmp, sizeof bmp, 1);
    ASSERT_NE(a, nullptr);
    PCNamedTexture* b = m.CreateTextureFromMemory("menu.bmp", bmp, sizeof bmp, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->l_RefCount, 2);
    EXPECT_EQ(a->ul_Width, 1u);
    EXPECT_EQ(m.FindTexture("other.bmp"), nullptr);
    m.ReleaseTexture(a);
    // A successful find takes a reference too. The count goes from 2 to 1 at the release above and
    // back to 2 here, so two more releases are needed to remove the name.
    EXPECT_EQ(m.FindTexture("menu.bmp"), a);
    m.ReleaseTexture(a);
    m.ReleaseTexture(a);
    EXPECT_EQ(m.FindTexture("menu.bmp"), nullptr);

    // Not an image: none, and the failing call in the log.
    EXPECT_EQ(m.CreateTextureFromMemory("bad.bmp", "nonsense", 8, 1), nullptr);
    EXPECT_NE(Log().find("[D3DError] PCTextureMgr::CreateTextureFromMemory() - Call to "
                         "D3DXCreateTextureFromFileInMemoryEx() failed"),
              std::string::npos);
}

TEST_F(TextureTest, ResetRestoresSlotsFromTheirSystemCopies)
{
    Image im(1, 1, 32, TEX_C_Fmt32, {0x11, 0x22, 0x33, 0xFF});
    m.LoadTexture(20, &im.st);
    // The two hooks are called directly, without a real device reset. The first drops the video
    // texture and keeps the system copy, from which the second builds it again.
    m.OnLostDevice();
    EXPECT_EQ(m.GetSlot(20)->m_pst_Texture, nullptr);
    m.OnResetDevice();
    ASSERT_NE(m.GetSlot(20)->m_pst_Texture, nullptr);
    m.BindTexture(0, 20);
    DrawTexture();
    EXPECT_EQ(ReadBack()[0], 0xFF112233u);
}
