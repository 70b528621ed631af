// The pixel-shader slots, with and without pixel shaders, drawn over a known
// texture and vertex colour.
#include "DriverFixture.h"
#include "PixelShaderSet.h"

namespace
{
// Field order and sizes must match the FVF that Draw sets: four floats of screen position, a
// 32-bit colour, then one pair of texture coordinates. sizeof(TexVertex), 28 bytes, is the stride.
struct TexVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// The three colour channels differ, so a swapped or wrongly masked channel shows up as a wrong
// value.
constexpr D3DCOLOR c_Texture = 0x80C08040u; // a, r, g, b
constexpr D3DCOLOR c_Diffuse = 0x40808080u;
constexpr D3DCOLOR c_Factor = 0x20304050u;
// In r, g, b, a order, so the test can index it by its channel number. It goes to register c7.
const float c_af_C7[4] = {0.1f, 0.2f, 0.3f, 0.4f};
const float c_af_Quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};

// Takes the byte at the given bit shift: red of c_Texture, shift 16, is 0xC0, giving 192 / 255 =
// 0.753.
float Channel(D3DCOLOR c, int shift)
{
    return static_cast<float>((c >> shift) & 0xFF) / 255.0f;
}

// What a slot makes of texture t, diffuse d: (r, g, b, a) from 0 to 1.
using Expect = void (*)(float t, float d, float f, float c7, int channel, float* out);

// One picture to check: which slot, built with programs or with fixed stages, and the formula for
// its pixel.
struct SlotCase
{
    int32_t slot;
    bool programmable;
    Expect expect;
};

// Clamps as the device does when a stage writes its result, so that a formula with a x2 or x4
// cannot ask for more than 1.
float Sat(float v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Slot 0, red: 2 * 192/255 * 128/255 = 0.756, or 193 of 255; its alpha is not doubled: 128/255 *
// 64/255 gives 32. Slots 6 and 9 have a program row only, because without pixel shaders they are
// null.
const SlotCase c_ast_Cases[] = {
    {0, false, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : Sat(2 * t * d); }},
    {0, true, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : Sat(2 * t * d); }},
    {1, false, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : Sat(2 * t * d); }},
    {1, true, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : Sat(2 * t * d); }},
    // Fixed: equal weights of 63/255; alpha is the last stage's product alone.
    {2, false,
     [](float t, float, float, float, int ch, float* o) { *o = ch == 3 ? t * 63.0f / 255.0f : Sat(4 * t * 63.0f / 255.0f); }},
    {2, true, [](float t, float, float, float, int, float* o) { *o = Sat(4 * 0.25f * t); }},
    {3, false, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : d; }},
    {3, true, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? t * d : d; }},
    {4, false, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? d : t * d; }},
    {4, true, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? d : t * d; }},
    {5, false, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? d : t; }},
    {5, true, [](float t, float d, float, float, int ch, float* o) { *o = ch == 3 ? d : t; }},
    // The second layer: the base (x2) blended toward stage 1 (x2 c0) by the base's alpha.
    {6, true,
     [](float t, float d, float, float, int ch, float* o)
     {
         // The blend weight is the texture's alpha whichever channel is being worked out, so it
         // cannot come from t. Red: 0.502 * 0.376 + 0.498 * 0.756 = 0.565, or 144.
         const float a = Channel(c_Texture, 24);
         *o = ch == 3 ? t : a * Sat(2 * t * 0.25f) + (1 - a) * Sat(2 * t * d);
     }},
    {8, false, [](float, float, float f, float, int, float* o) { *o = f; }},
    {8, true, [](float, float, float, float c7, int, float* o) { *o = c7; }},
    {9, true, [](float t, float, float, float, int, float* o) { *o = Sat(2 * 0.25f * t + 2 * 0.25f * t); }},
};

class PixelShaderTest : public DriverTest
{
protected:
    // The capability has to be set before the slots are built, as it decides between programs and
    // fixed stages.
    void Init(bool programmable)
    {
        GameSettingsMgr::Get().SetHardwareCaps(programmable ? c_ul_CapPixelShader : 0);
        PixelShaderSet::Init(m_device);
    }
    void TearDown() override
    {
        if (m_texture)
            m_texture->Release();
        DriverTest::TearDown();
    }
    // The texture in stages 0-3, the constants set, slot n selected, one quad.
    void Draw(int32_t n)
    {
        // Made on the first draw and kept for the following cases; TearDown releases it.
        if (!m_texture)
        {
            ASSERT_EQ(m_device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_texture, nullptr),
                      D3D_OK);
            // With a single texel, each texture coordinate of the quad samples the same colour.
            D3DLOCKED_RECT lr;
            m_texture->LockRect(0, &lr, nullptr, 0);
            *static_cast<D3DCOLOR*>(lr.pBits) = c_Texture;
            m_texture->UnlockRect(0);
        }
        // Cleared to zero, so a quad that was not drawn cannot pass for a right pixel.
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The vertex has one pair of coordinates, so all four stages must read set 0.
        for (DWORD s = 0; s < 4; s++)
        {
            m_device->SetTexture(s, m_texture);
            m_device->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
        }
        // Stages left on by the previous slot would otherwise add to this one. Select comes later
        // and can turn on those it needs.
        for (DWORD s = 1; s < 4; s++)
            m_device->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_device->SetRenderState(D3DRS_TEXTUREFACTOR, c_Factor);
        for (UINT c = 0; c < 4; c++)
            m_device->SetPixelShaderConstantF(c, c_af_Quarter, 1);
        m_device->SetPixelShaderConstantF(7, c_af_C7, 1);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetVertexShader(nullptr);
        m_device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        PixelShaderSet::Select(n);
        // Direct3D 9 has pixel centres at whole coordinates, so the half-pixel shift makes the
        // quad cover columns 0-31 and rows 0-23 exactly.
        const TexVertex v[4] = {{-0.5f, -0.5f, 0, 1, c_Diffuse, 0, 0},
                                {31.5f, -0.5f, 0, 1, c_Diffuse, 1, 0},
                                {-0.5f, 23.5f, 0, 1, c_Diffuse, 0, 1},
                                {31.5f, 23.5f, 0, 1, c_Diffuse, 1, 1}};
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex));
        m_device->SetPixelShader(nullptr);
    }
    IDirect3DTexture9* m_texture = nullptr;
};
} // namespace

TEST_F(PixelShaderTest, SlotsAreProgramsOrFixedStagesByTheCapabilityBit)
{
    Init(true);
    for (int32_t n = 1; n <= 9; n++)
    {
        // The cast gives null both for an empty slot and for one of the other kind, so one check
        // covers both.
        auto* p = dynamic_cast<PCProgrammablePixelShader*>(PixelShaderSet::GetSlot(n));
        ASSERT_NE(p, nullptr) << n;
        EXPECT_NE(p->GetShader(), nullptr) << n; // every text assembles, the water program too
    }
    EXPECT_EQ(PixelShaderSet::GetSlot(10), nullptr);
    EXPECT_EQ(Log().find("[D3DError]"), std::string::npos) << Log();

    Init(false);
    for (int32_t n : {0, 1, 2, 3, 4, 5, 8})
        EXPECT_NE(dynamic_cast<PCFixedPixelStage*>(PixelShaderSet::GetSlot(n)), nullptr) << n;
    // These have no fixed-stage form; slot 10 is empty in either mode.
    for (int32_t n : {6, 7, 9, 10})
        EXPECT_EQ(PixelShaderSet::GetSlot(n), nullptr) << n;

    // Released before a reset: slot 0 stays.
    PixelShaderSet::Release();
    EXPECT_NE(PixelShaderSet::GetSlot(0), nullptr);
    EXPECT_EQ(PixelShaderSet::GetSlot(1), nullptr);
}

TEST_F(PixelShaderTest, EachSlotGivesItsPixel)
{
    for (const SlotCase& c : c_ast_Cases)
    {
        Init(c.programmable);
        Draw(c.slot);
        // Row 12, column 16 of a picture 32 pixels wide: well inside the quad, away from its
        // edges.
        const D3DCOLOR got = ReadBack()[12 * 32 + 16];
        // Red, green, blue, alpha: channel 3 is alpha, as the formulas expect.
        static const int shifts[4] = {16, 8, 0, 24};
        for (int ch = 0; ch < 4; ch++)
        {
            float want = 0;
            c.expect(Channel(c_Texture, shifts[ch]), Channel(c_Diffuse, shifts[ch]), Channel(c_Factor, shifts[ch]),
                     c_af_C7[ch], ch, &want);
            const int w = static_cast<int>(want * 255.0f + 0.5f);
            const int g = static_cast<int>((got >> shifts[ch]) & 0xFF);
            // Two steps of tolerance leave room for rounding in the device's own arithmetic.
            EXPECT_NEAR(g, w, 2) << "slot " << c.slot << (c.programmable ? " program" : " fixed") << " channel "
                                 << ch;
        }
    }
}
