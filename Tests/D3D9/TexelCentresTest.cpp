// Screen passes whose look-ups all fall on texel centres are sampled at the
// points: the picture must be the linear filter's to the bit, and any pass
// with a look-up off a centre keeps the filter.
#include "DeviceFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace
{
struct TwoSetVertex // FVF XYZRHW | DIFFUSE | TEX2
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float uv[2][2];
};
constexpr DWORD kTwoSetFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;
constexpr UINT kSize = 32;

// A quad over the target's pixels [x0, x1) x [y0, y1) (edges half a pixel
// before the centres) reading the texture's rectangle (u0, v0)-(u1, v1).
struct Pass
{
    const char* name;
    UINT texture; // its width and height
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    bool exact;
    float rhwFar = 1.0f;         // the rhw of the two right vertices
    float secondSetShift = 0.0f; // >0: stage 1 samples the same texture this many texels further right
    bool shader = false;         // through a ps.1.1 `tex` in place of the stages
};

class TexelCentresTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(Create(kSize, kSize), D3D_OK);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        for (DWORD s = 0; s < 2; ++s)
        {
            m_device->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            m_device->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            m_device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            m_device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        }
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    void TearDown() override
    {
        D3D9_SetExactTexelSampling(true);
        D3D9_SetAffineScreenPasses(true);
        DeviceTest::TearDown();
    }

    // Noise: any texel taken for its neighbour, or mixed with it, shows.
    IDirect3DTexture9* Noise(UINT size)
    {
        std::mt19937 random(size);
        std::vector<D3DCOLOR> texels(size * size);
        for (D3DCOLOR& t : texels)
            t = static_cast<D3DCOLOR>(random());
        return Texture(size, size, D3DFMT_A8R8G8B8, texels.data(), size * 4);
    }

    std::vector<D3DCOLOR> Draw(const Pass& p)
    {
        const D3DVIEWPORT9 whole{0, 0, kSize, kSize, 0, 1};
        EXPECT_EQ(m_device->SetViewport(&whole), D3D_OK);
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // The viewport bounds the pass, as the effects' targets do.
        const D3DVIEWPORT9 pass{static_cast<DWORD>(p.x0),
                                static_cast<DWORD>(p.y0),
                                static_cast<DWORD>(p.x1 - p.x0),
                                static_cast<DWORD>(p.y1 - p.y0),
                                0,
                                1};
        EXPECT_EQ(m_device->SetViewport(&pass), D3D_OK);
        const float shift = p.secondSetShift / static_cast<float>(p.texture);
        TwoSetVertex v[4] = {{p.x0 - 0.5f, p.y0 - 0.5f, 0, 1, 0xFFFFFFFF, {{p.u0, p.v0}, {p.u0 + shift, p.v0}}},
                             {p.x1 - 0.5f, p.y0 - 0.5f, 0, p.rhwFar, 0xFFFFFFFF, {{p.u1, p.v0}, {p.u1 + shift, p.v0}}},
                             {p.x0 - 0.5f, p.y1 - 0.5f, 0, 1, 0xFFFFFFFF, {{p.u0, p.v1}, {p.u0 + shift, p.v1}}},
                             {p.x1 - 0.5f, p.y1 - 0.5f, 0, p.rhwFar, 0xFFFFFFFF, {{p.u1, p.v1}, {p.u1 + shift, p.v1}}}};
        EXPECT_EQ(m_device->SetFVF(kTwoSetFvf), D3D_OK);
        EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TwoSetVertex)), D3D_OK);
        return ReadBack();
    }

    // The pass drawn on a noise texture with a shortcut on, then off (each
    // answered by `count` once when the pass is `exact`); the shortcut is
    // left on. Both pictures show the texture, not the clear colour.
    std::pair<std::vector<D3DCOLOR>, std::vector<D3DCOLOR>> BothWays(const Pass& p, void (*shortcut)(bool),
                                                                     uint64_t (*count)())
    {
        IDirect3DTexture9* texture = nullptr;
        IDirect3DPixelShader9* ps = Begin(p, texture);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return {};
        shortcut(true);
        const uint64_t before = count();
        std::vector<D3DCOLOR> on = Draw(p);
        EXPECT_EQ(count() - before, p.exact ? 1u : 0u);
        shortcut(false);
        std::vector<D3DCOLOR> off = Draw(p);
        EXPECT_EQ(count() - before, p.exact ? 1u : 0u);
        shortcut(true);
        End(ps, texture);
        const size_t inside = static_cast<size_t>(p.y0 + 1) * kSize + static_cast<size_t>(p.x0 + 1);
        EXPECT_TRUE(on.size() > inside && on[inside] != 0xFF000000u && off[inside] != 0xFF000000u);
        return {std::move(on), std::move(off)};
    }

    // The pass's noise texture made and set on its stages (and its pixel shader, returned).
    IDirect3DPixelShader9* Begin(const Pass& p, IDirect3DTexture9*& texture)
    {
        texture = Noise(p.texture);
        m_device->SetTexture(0, texture);
        IDirect3DPixelShader9* ps = p.shader ? CopyShader() : nullptr;
        m_device->SetPixelShader(ps);
        if (p.secondSetShift > 0)
        {
            m_device->SetTexture(1, texture);
            m_device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
            m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
            m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        }
        return ps;
    }
    void End(IDirect3DPixelShader9* ps, IDirect3DTexture9* texture)
    {
        m_device->SetPixelShader(nullptr);
        if (ps != nullptr)
            ps->Release();
        m_device->SetTexture(0, nullptr);
        m_device->SetTexture(1, nullptr);
        m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        texture->Release();
    }

    IDirect3DPixelShader9* CopyShader()
    {
        static const char text[] = "ps.1.1\ntex t0\nmov r0, t0\n";
        ID3DXBuffer* code = nullptr;
        EXPECT_EQ(D3DXAssembleShader(text, sizeof text, nullptr, nullptr, 0, &code, nullptr), D3D_OK);
        IDirect3DPixelShader9* ps = nullptr;
        if (code != nullptr)
        {
            EXPECT_EQ(m_device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &ps), D3D_OK);
            code->Release();
        }
        return ps;
    }
};

TEST_F(TexelCentresTest, PassesOnTexelCentresDrawTheLinearFiltersPictureAndOthersKeepTheFilter)
{
    constexpr float h32 = 0.5f / 32, h64 = 0.5f / 64;
    const float n = static_cast<float>(kSize);
    const Pass passes[] = {
        {"copy 1:1", 32, 0, 0, n, n, 0, 0, 1, 1, true},
        {"copy shifted a texel, clamped at the edges", 32, 0, 0, n, n, -2 * h32, 2 * h32, 1 - 2 * h32, 1 + 2 * h32,
         true},
        {"every other texel of one twice the size", 64, 0, 0, n, n, -h64, -h64, 1 - h64, 1 - h64, true},
        {"a 1:1 copy into part of the target", 16, 8, 4, 24, 20, 0, 0, 1, 1, true},
        {"through a pixel shader", 32, 0, 0, n, n, 0, 0, 1, 1, true, 1.0f, 0.0f, true},
        {"two by two into one", 64, 0, 0, n, n, 0, 0, 1, 1, false},
        {"shifted half a texel", 32, 0, 0, n, n, h32, h32, 1 + h32, 1 + h32, false},
        {"magnified", 8, 0, 0, n, n, 0, 0, 1, 1, false},
        {"in perspective", 32, 0, 0, n, n, 0, 0, 1, 1, false, 0.5f},
        {"shared with a stage half a texel off", 32, 0, 0, n, n, 0, 0, 1, 1, false, 1.0f, 0.5f},
    };
    for (const Pass& p : passes)
    {
        SCOPED_TRACE(p.name);
        const auto [sampled, filtered] = BothWays(p, D3D9_SetExactTexelSampling, D3D9_ExactTexelDraws);
        ASSERT_EQ(sampled.size(), filtered.size());
        int differ = 0, first = -1;
        for (size_t i = 0; i < sampled.size(); ++i)
            if (sampled[i] != filtered[i] && differ++ == 0)
                first = static_cast<int>(i);
        EXPECT_EQ(differ, 0) << "first at (" << first % static_cast<int>(kSize) << ", "
                             << first / static_cast<int>(kSize) << ")";
    }
}
} // namespace

namespace
{
// The largest difference of one channel between two pictures.
int LargestChannelStep(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b)
{
    int most = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int step = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            most = std::max(most, std::abs(step));
        }
    return most;
}

// Screen passes of one rhw are interpolated without the perspective divide:
// the picture stays the perspective one's within a step per channel, and a
// pass in perspective keeps the divide.
TEST_F(TexelCentresTest, PassesOfOneRhwDrawThePerspectivePictureWithoutTheDivide)
{
    constexpr float h32 = 0.5f / 32;
    const float n = static_cast<float>(kSize);
    const Pass passes[] = {
        {"copy 1:1", 32, 0, 0, n, n, 0, 0, 1, 1, true},
        {"shifted half a texel", 32, 0, 0, n, n, h32, h32, 1 + h32, 1 + h32, true},
        {"two by two into one", 64, 0, 0, n, n, 0, 0, 1, 1, true},
        {"magnified into part of the target", 8, 4, 2, 30, 28, 0.1f, 0.2f, 0.9f, 0.7f, true},
        {"through a pixel shader, a second stage", 32, 0, 0, n, n, 0, 0, 1, 1, true, 1.0f, 0.5f, true},
        {"in perspective", 32, 0, 0, n, n, 0, 0, 1, 1, false, 0.5f},
    };
    for (const Pass& p : passes)
    {
        SCOPED_TRACE(p.name);
        // `exact` here: the pass has one rhw.
        const auto [affine, perspective] = BothWays(p, D3D9_SetAffineScreenPasses, D3D9_AffineScreenDraws);
        EXPECT_LE(LargestChannelStep(affine, perspective), 1);
    }
}
} // namespace
