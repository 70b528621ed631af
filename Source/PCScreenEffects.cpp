// MotionBlur, MotionSmooth, Pinch, ColorDiffusion and SmartBlur, and the
// do-nothing effect of the unused slots.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DISdata.h"
#include "Math/MATHmatrix.h"
#include "PCDynVertexBufferMgr.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCScreenEffect.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "VIEWcamera.h"

namespace
{
constexpr float c_f_TargetSize = 512.0f;

void SetTarget(IDirect3DDevice9* d, IDirect3DSurface9* s)
{
    d->SetRenderTarget(0, s);
    // Direct3D 9 wants a depth surface no smaller than the target, and the effects draw without
    // depth, so it is taken off.
    d->SetDepthStencilSurface(nullptr);
}

void BackBufferTarget()
{
    PCRender::Get().RestoreBackBuffer();
}

void Blend(IDirect3DDevice9* d, bool on, DWORD src = D3DBLEND_ONE, DWORD dst = D3DBLEND_ZERO)
{
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
    if (on)
    {
        d->SetRenderState(D3DRS_SRCBLEND, src);
        d->SetRenderState(D3DRS_DESTBLEND, dst);
    }
}

void Stage0Only(IDirect3DDevice9* d, IDirect3DBaseTexture9* t)
{
    d->SetTexture(0, t);
    for (DWORD s = 1; s < 4; s++)
        d->SetTexture(s, nullptr);
}

float ScreenW()
{
    return static_cast<float>(PCRender::Get().GetScreenWidth());
}
float ScreenH()
{
    return static_cast<float>(PCRender::Get().GetScreenHeight());
}

IDirect3DDevice9* Device()
{
    return PCRender::Get().GetDevice();
}

class DoNothing final : public PCScreenEffect
{
};

// Blends a full-screen quad of effects texture 2 over the back buffer by alpha. Parameter 0 is the
// strength, expected from 0 to 1; the other parameters are ignored.
class MotionBlur final : public PCScreenEffect
{
public:
    void SetParam(int32_t n, float v) override
    {
        if (n != 0)
            return;
        m_f_Strength = v;
        // Strength goes into the alpha byte, the colour bytes staying 0: 0.5 * 255 truncates to
        // 127, giving 0x7F000000.
        m_ul_Colour = static_cast<uint32_t>(static_cast<int32_t>(v * 255.0f)) << 24;
    }
    float GetParam(int32_t n) override { return n == 0 ? m_f_Strength : 0.0f; }
    void Apply() override
    {
        if (m_b_FirstFrame)
        {
            m_b_FirstFrame = false;
            return;
        }
        PCAfterEffectsMgr::BeginEffect(false);
        IDirect3DDevice9* d = Device();
        PixelShaderSet::Select(5);
        BackBufferTarget();
        Stage0Only(d, PCAfterEffectsMgr::GetTexture(2));
        Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        // 7 is red, green and blue, which leaves the back buffer's alpha as it is; 15 afterwards
        // lets alpha be written again.
        d->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
        PCAfterEffectsMgr::DrawQuad(0, 0, ScreenW(), ScreenH(), m_ul_Colour, PCQuadRects(0, 0, 1, 1).af);
        d->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    }
    bool m_b_FirstFrame = true;

private:
    float m_f_Strength = 0.0f;
    uint32_t m_ul_Colour = 0;
};

// The camera's direction: the third column of its matrix.
MATH_tdst_Vector CameraDirection(const DISP_tdst_DisplayData* display)
{
    const auto* m = reinterpret_cast<const float*>(&display->st_Camera.st_Matrix);
    return {m[2], m[6], m[10]};
}

// Smears the picture along the camera's turn. The direction kept from the last drawn frame is
// carried into the present camera's space, and its offset from the view axis gives the smear's
// length and slope. Passes between two 512 x 512 targets then add pairs of shifted copies, and the
// result goes back to the screen.
class MotionSmooth final : public PCScreenEffect
{
public:
    void SetParam(int32_t n, float) override
    {
        // Parameter 1 takes the present direction as the reference, whatever value is passed, so
        // the next Apply measures the turn from here and not from the last drawn frame.
        if (n == 1 && DISP_gpst_Current)
            m_st_Reference = CameraDirection(DISP_gpst_Current);
    }
    void Apply() override
    {
        DISP_tdst_DisplayData* display = DISP_gpst_Current;
        if (!display || display->f_CinemaBand > 0.0f)
            return;
        PCAfterEffectsMgr::BeginEffect(false);
        IDirect3DDevice9* d = Device();
        MATH_tdst_Vector v;
        MATH_TransformVector(&v, &display->st_Camera.st_Matrix, &m_st_Reference);
        const float sx = v.z != 0.0f ? v.x / v.z : 0.0f, sy = v.z != 0.0f ? v.y / v.z : 0.0f;
        const float ox = sx * c_f_TargetSize * 0.2f, oy = sy * c_f_TargetSize * 0.25f;
        const int32_t m = static_cast<int32_t>(std::max(std::fabs(ox) / 2.0f, std::fabs(oy) / 2.0f));
        int32_t passes = 0;
        // One pass for each binary digit of the half shift in texels, at most six. sx = 0.1 with
        // sy = 0 gives ox = 10.24 and m = 5, which halves to 2, 1 and 0: three passes.
        for (int32_t b = m; b > 0 && passes < 6; b >>= 1)
            passes++;
        // Half the shift, in texture co-ordinates: ox = 10.24 gives du = 0.01.
        float du = ox / (2.0f * c_f_TargetSize), dv = oy / (2.0f * c_f_TargetSize);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        d->SetDepthStencilSurface(nullptr);
        for (DWORD s = 1; s < 4; s++)
            d->SetTexture(s, nullptr);
        PixelShaderSet::Select(4);
        for (int32_t i = 0; i < passes; i++)
        {
            // Ping-pong between B and C, starting from A.
            SetTarget(d, PCAfterEffectsMgr::GetSurface(i % 2 == 0 ? 1 : 2));
            d->SetTexture(0, PCAfterEffectsMgr::GetTexture(i == 0 ? 0 : i % 2 == 1 ? 1 : 2));
            // The first quad covers the target with blending off, so no clear is needed; the
            // second adds the copy shifted the other way.
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            PCAfterEffectsMgr::DrawQuad(0, 0, c_f_TargetSize, c_f_TargetSize, 0x80808080u,
                                        PCQuadRects(-du, -dv, 1 - du, 1 - dv).af);
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
            PCAfterEffectsMgr::DrawQuad(0, 0, c_f_TargetSize, c_f_TargetSize, 0x80808080u,
                                        PCQuadRects(du, dv, 1 + du, 1 + dv).af);
            // Halving makes the copies fall at even steps: 0.01, 0.005 and 0.0025 put eight copies
            // 0.005 apart, from -0.0175 to 0.0175. Each pass doubles the number of copies for two
            // quads.
            du /= 2.0f;
            dv /= 2.0f;
        }
        BackBufferTarget();
        // The last target written: texture 1 after an odd number of passes, 2 after an even one.
        // With no pass it is the unshifted copy, texture 0.
        d->SetTexture(0, PCAfterEffectsMgr::GetTexture(passes == 0 ? 0 : passes % 2 == 1 ? 1 : 2));
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        PCAfterEffectsMgr::DrawQuad(0, 0, ScreenW(), ScreenH(), 0xFFFFFFFFu, PCQuadRects(0, 0, 1, 1).af);
        // Kept for the next frame, so it must follow the use of the old reference above.
        m_st_Reference = CameraDirection(display);
    }

private:
    MATH_tdst_Vector m_st_Reference = {0, 1, 0};
};

// A pre-transformed vertex: x and y are screen pixels and rhw is 1. The order and the 28 bytes
// must match vertex format 0x144 (XYZRHW, diffuse colour, one texture co-ordinate pair) given to
// the vertex buffers.
struct ScreenVertex28
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ScreenVertex28) == 28);

// Draws the copied picture on an N x N grid whose vertices near a centre are moved along the line
// to that centre while their texture co-ordinates stay put. Parameters used by Apply: 0 grid
// cells, 1 and 2 offset, 3 and 4 centre from the middle of the grid, 5 exponent, 6 radius, 7 size
// as a share of the screen, 9 opacity from 0 to 255, 10 wireframe.
class Pinch final : public PCScreenEffect
{
public:
    // Opacity (parameter 9) starts at 0, so nothing is drawn until it is set.
    Pinch()
    {
        m_af[0] = 20;
        m_af[5] = m_af[6] = 0.5f;
        m_af[7] = 1;
    }
    void SetParam(int32_t n, float v) override
    {
        if (n < 0 || n > 10)
            return;
        m_af[n] = (n == 8 || n == 10) ? (v > 0.5f ? 1.0f : 0.0f) : v;
    }
    float GetParam(int32_t n) override { return n >= 0 && n <= 10 ? m_af[n] : 0.0f; }
    void Apply() override
    {
        const int32_t N = static_cast<int32_t>(m_af[0]);
        // No cells would mean a division by zero below, and a zero exponent would leave each
        // vertex in place. A zero opacity also stops the wireframe.
        if (N <= 0 || m_af[5] == 0.0f || m_af[9] == 0.0f)
            return;
        PCAfterEffectsMgr::BeginEffect(false);
        IDirect3DDevice9* d = Device();
        BackBufferTarget();
        d->SetDepthStencilSurface(nullptr);
        Stage0Only(d, PCAfterEffectsMgr::GetTexture(0));
        PixelShaderSet::Select(4);
        const bool wire = m_af[10] != 0.0f;
        uint32_t colour = 0;
        if (wire)
        {
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            d->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        }
        else
        {
            Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
            colour = static_cast<uint32_t>(static_cast<int32_t>(m_af[9])) << 24 | 0xFFFFFFu;
        }
        const float size = m_af[7];
        // Centres a smaller grid: size 0.5 with no offset leaves a margin of 0.25 on each side.
        // Positions and texture co-ordinates share this origin, so unmoved vertices show the
        // picture in place.
        const float ox = (1 - size) / 2 + m_af[1], oy = (1 - size) / 2 + m_af[2];
        const float cell = size / static_cast<float>(N);
        const float cellW = size * ScreenW() / static_cast<float>(N), cellH = size * ScreenH() / static_cast<float>(N);
        // Centre and radius in cells: with N = 20, centre parameters 0 and radius 0.5, both cx and
        // cy are 10 and R is 10.
        const float cx = (m_af[3] + 0.5f) * static_cast<float>(N), cy = (m_af[4] + 0.5f) * static_cast<float>(N);
        const float R = m_af[6] * static_cast<float>(N);
        const float exponent = m_af[5];
        // Two vertices for each of the N + 1 columns; N = 20 gives 42 vertices and, in a strip, 40
        // triangles.
        const uint32_t count = static_cast<uint32_t>(N + 1) * 2;
        for (int32_t j = 0; j < N; j++)
        {
            PCDynVertexBuffer* b = PCDynVertexBufferMgr::PeekDynamicBuffer(0x144);
            if (!b)
                b = PCDynVertexBufferMgr::GetDynamicBuffer(count, sizeof(ScreenVertex28), 0x144);
            auto* v = static_cast<ScreenVertex28*>(b->Lock(count));
            for (int32_t i = 0; i <= N; i++)
                for (int32_t k = 0; k < 2; k++)
                {
                    // k picks the strip's upper or lower row. The lower row of one strip and the
                    // upper row of the next come from the same numbers, so they meet without
                    // cracks.
                    const float r = static_cast<float>(j + k);
                    const float dx = static_cast<float>(i) - cx, dy = r - cy;
                    const float dist = std::sqrt(dx * dx + dy * dy);
                    float px = static_cast<float>(i), py = r;
                    // A vertex at or beyond R stays put, and R = 0 never reaches the division.
                    if (dist < R)
                    {
                        // The angle runs from 0 at the centre to a quarter turn at R, where the
                        // factor is 1 and the moved part joins the rest. At half of R with
                        // exponent 0.5, sin(pi/4) = 0.707 gives 0.841, pulling the vertex inwards;
                        // a negative exponent pushes outwards. The lower clamp keeps pow finite
                        // for a negative exponent at the centre.
                        const float a = std::clamp(dist * 1.5707964f / R, 1e-7f, 1.5707964f);
                        const float f = std::pow(std::sin(a), exponent);
                        px = cx + f * dx;
                        py = cy + f * dy;
                    }
                    v[2 * i + k] = {ox * ScreenW() + px * cellW, oy * ScreenH() + py * cellH, 1, 1, colour,
                                    ox + static_cast<float>(i) * cell, oy + r * cell};
                }
            PCVertexShaderState::SetUnlit();
            PCStream::SetDrawType(DrawType_ScreenTextured, b, nullptr);
            PCVertexShaderState::Apply();
            d->DrawPrimitive(D3DPT_TRIANGLESTRIP, b->GetStart(), count - 2);
        }
        // Put back for both branches; later draws would stay in wireframe otherwise.
        d->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    }

private:
    float m_af[11] = {};
};

// 0x3EAB0001 and 0x3EAAAA9F.
float Bits(uint32_t b)
{
    // Weights given by bit pattern to keep them exact: the first is about 0.33398, so three taps
    // sum to 1.002; the second is just under 1/3.
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// Bloom: the copied picture is reduced to a 256 x 256 level, each further level is made from the
// one before at half the size and optionally blurred, and the six are added to the back buffer.
// Apply runs the chain; the composite setting chooses between DrawLevelsInPairs and
// DrawLevelsInOnePass, the latter narrowed by LitExtent when the levels can be read back.
class ColorDiffusion final : public PCScreenEffect
{
public:
    static constexpr int32_t c_l_Levels = 6;
    ~ColorDiffusion() override { OnLostDevice(); }
    void SetParam(int32_t n, float v) override
    {
        switch (n)
        {
        case 0: m_b_Mask = v >= 0.5f; break;
        case 4: m_l_Param4 = static_cast<int32_t>(v); break;
        case 5: m_l_Intensity = static_cast<int32_t>(v); break;
        case 6: m_b_Blur = v >= 0.5f; break;
        // A value of 3.8 gives the starting bias: 3.8 / 128 / 0.95 = 0.03125.
        case 8: m_f_Bias = v / 128.0f / 0.95f; break;
        default: break;
        }
    }
    float GetParam(int32_t n) override
    {
        switch (n)
        {
        case 0: return m_b_Mask ? 1.0f : 0.0f;
        case 4: return static_cast<float>(m_l_Param4);
        case 5: return static_cast<float>(m_l_Intensity);
        case 6: return m_b_Blur ? 1.0f : 0.0f;
        case 7: return m_f_Bias * 128.0f * 0.95f;
        default: return 0.0f;
        }
    }
    void OnResetDevice() override
    {
        IDirect3DDevice9* d = Device();
        if (!d)
            return;
        for (int32_t k = 0; k < c_l_Levels; k++)
        {
            const UINT size = 256u >> k;
            // Creates what is missing and skips what exists, so a second call leaks nothing.
            for (IDirect3DTexture9** t : {&m_apst_L[k], &m_apst_M[k]})
                if (!*t)
                    d->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, PCRender::Get().GetBackBufferFormat(),
                                     D3DPOOL_DEFAULT, t, nullptr);
        }
    }
    void OnLostDevice() override
    {
        // Textures in the default pool must be released before the device can be reset. The
        // read-back surfaces go too; ReadLevel makes them again in whatever format the back buffer
        // then has.
        for (int32_t k = 0; k < c_l_Levels; k++)
        {
            for (IDirect3DTexture9** t : {&m_apst_L[k], &m_apst_M[k]})
                if (*t)
                {
                    (*t)->Release();
                    *t = nullptr;
                }
            if (m_apst_Read[k])
                m_apst_Read[k]->Release();
            m_apst_Read[k] = nullptr;
        }
    }
    void Apply() override
    {
        if (!m_apst_L[0])
            OnResetDevice();
        if (!m_apst_L[c_l_Levels - 1] || !m_apst_M[c_l_Levels - 1])
            return;
        PCAfterEffectsMgr::BeginEffect(false);
        IDirect3DDevice9* d = Device();
        const PCQuadRects whole(0, 0, 1, 1);
        Target(d, m_apst_L[0]);
        Stage0Only(d, PCAfterEffectsMgr::GetTexture(0));
        // Writes colour times alpha, so what carries alpha in the picture glows; without the mask
        // the whole picture does.
        if (m_b_Mask)
            Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_ZERO);
        else
            Blend(d, false);
        PixelShaderSet::Select(1);
        PCAfterEffectsMgr::DrawQuad(0, 0, 256, 256, 0xFF808080u, whole.af);
        // Where nothing glows the first level is black, and so is every level
        // made from it: there is nothing to add.
        const PCBloomComposite how = PCScreenEffect_BloomComposite();
        LitTexels first{};
        const bool read = how == PCBloomComposite::e_WhereLit && ReadLevel(d, 0, first);
        if (read && first.lo[0] > first.hi[0])
        {
            PixelShaderSet::Select(0);
            return;
        }
        const float w = Bits(0x3EAB0001u);
        const PCFilterTap horizontal[3] = {{w, -1, 0}, {w, 0, 0}, {w, 1, 0}};
        const PCFilterTap vertical[3] = {{w, 0, -1}, {w, 0, 0}, {w, 0, 1}};
        for (int32_t k = 1; k < c_l_Levels; k++)
        {
            const UINT size = 256u >> k;
            const auto fs = static_cast<float>(size);
            // Also ends the mask's blending, which is meant for the first level alone.
            Blend(d, false);
            Stage0Only(d, m_apst_L[k - 1]);
            Target(d, m_apst_L[k]);
            PixelShaderSet::Select(1);
            PCAfterEffectsMgr::DrawQuad(0, 0, fs, fs, 0xFF808080u, whole.af);
            if (m_b_Blur)
            {
                // Three taps across into the scratch texture, three down on the way back: a 3 x 3
                // reach for six look-ups, and the result is again in m_apst_L[k], where the next
                // level reads it.
                PCAfterEffectsMgr::Filter(m_apst_M[k], size, size, m_apst_L[k], size, size, horizontal, 3, m_f_Bias, 1,
                                          1);
                PCAfterEffectsMgr::Filter(m_apst_L[k], size, size, m_apst_M[k], size, size, vertical, 3, m_f_Bias, 1,
                                          1);
            }
        }
        BackBufferTarget();
        Blend(d, true, D3DBLEND_ONE, D3DBLEND_ONE);
        if (how == PCBloomComposite::e_Pairs)
            DrawLevelsInPairs(d);
        else
        {
            LitRect lit{0, 0, ScreenW(), ScreenH()};
            if (read)
                lit = LitExtent(d, first);
            if (lit.x1 > lit.x0 && lit.y1 > lit.y0)
                DrawLevelsInOnePass(d, lit);
        }
        PixelShaderSet::Select(0);
    }

private:
    // The levels added to the picture, 2 x intensity / 255 times each, in
    // three full-screen passes of two levels (pixel-shader slot 9).
    void DrawLevelsInPairs(IDirect3DDevice9* d)
    {
        PixelShaderSet::Select(9);
        const float c = static_cast<float>(m_l_Intensity) / 255.0f;
        const float c0[4] = {c, c, c, c};
        d->SetPixelShaderConstantF(0, c0, 1);
        const PCQuadRects whole(0, 0, 1, 1);
        for (int32_t pair = 0; pair < 3; pair++)
        {
            d->SetTexture(0, m_apst_L[5 - 2 * pair]);
            d->SetTexture(1, m_apst_L[4 - 2 * pair]);
            PCAfterEffectsMgr::DrawQuad(0, 0, ScreenW(), ScreenH(), 0xFFFFFFFFu, whole.af);
        }
        d->SetTexture(1, nullptr);
    }
    struct LitRect
    {
        float x0, y0, x1, y1;
    };
    // A level's texels that are not black: columns lo[0]..hi[0] and rows
    // lo[1]..hi[1] (lo above hi when all are).
    struct LitTexels
    {
        int32_t lo[2], hi[2];
    };
    // Where the levels hold light, in screen pixels (empty when none does),
    // from the levels read back (the first one's given): beyond it every
    // look-up of every level meets black texels only, and adding black
    // changes nothing. Glowing elements usually cover a small part of the
    // screen.
    LitRect LitExtent(IDirect3DDevice9* d, const LitTexels& first)
    {
        const float W = ScreenW(), H = ScreenH();
        // An inside-out rectangle: if no level is lit it stays so, and Apply then draws nothing.
        float sx0 = W, sy0 = H, sx1 = 0, sy1 = 0;
        for (int32_t k = 0; k < c_l_Levels; k++)
        {
            LitTexels t = first;
            if (k > 0 && !ReadLevel(d, k, t))
                return {0, 0, W, H};
            if (t.lo[0] > t.hi[0])
                continue;
            // Pixel x looks up texels floor(u) and floor(u) + 1 with
            // u = (x + 0.5) size / W - 0.5: it meets [lo, hi] when
            // lo - 1 <= u < hi + 1. Two pixels more on each side for the
            // interpolated co-ordinates' roundings.
            const auto fs = static_cast<float>(256u >> k);
            // With W = 1024 and level 0, lit column 100 gives 99.5 * 4 - 0.5 = 397.5, so sx0 =
            // 395, and 101.5 * 4 - 0.5 = 405.5, so sx1 = 408. At level 5, eight texels wide, one
            // texel spans 128 pixels, so a small level widens the rectangle far more.
            sx0 = std::min(sx0, std::floor((static_cast<float>(t.lo[0]) - 0.5f) * W / fs - 0.5f) - 2.0f);
            sx1 = std::max(sx1, std::ceil((static_cast<float>(t.hi[0]) + 1.5f) * W / fs - 0.5f) + 2.0f);
            sy0 = std::min(sy0, std::floor((static_cast<float>(t.lo[1]) - 0.5f) * H / fs - 0.5f) - 2.0f);
            sy1 = std::max(sy1, std::ceil((static_cast<float>(t.hi[1]) + 1.5f) * H / fs - 0.5f) + 2.0f);
        }
        return {std::max(sx0, 0.0f), std::max(sy0, 0.0f), std::min(sx1, W), std::min(sy1, H)};
    }
    // Level k's lit texels, read back. False when it cannot be read.
    bool ReadLevel(IDirect3DDevice9* d, int32_t k, LitTexels& t)
    {
        const UINT size = 256u >> k;
        const D3DFORMAT format = PCRender::Get().GetBackBufferFormat();
        if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
            return false;
        // GetRenderTargetData needs a system-memory surface of the same size and format; it is
        // made once and kept until OnLostDevice.
        if (!m_apst_Read[k] && FAILED(d->CreateOffscreenPlainSurface(size, size, format, D3DPOOL_SYSTEMMEM,
                                                                     &m_apst_Read[k], nullptr)))
        {
            m_apst_Read[k] = nullptr;
            return false;
        }
        IDirect3DSurface9* s = nullptr;
        if (FAILED(m_apst_L[k]->GetSurfaceLevel(0, &s)))
            return false;
        const HRESULT got = d->GetRenderTargetData(s, m_apst_Read[k]);
        s->Release();
        D3DLOCKED_RECT lr;
        if (FAILED(got) || FAILED(m_apst_Read[k]->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
            return false;
        // An X8 format's fourth byte is not the picture's.
        const uint32_t mask = format == D3DFMT_X8R8G8B8 ? 0xFFFFFFu : 0xFFFFFFFFu;
        // Starts with lo above hi, which stays so for a black level and is how callers recognise
        // one.
        t.lo[0] = t.lo[1] = static_cast<int32_t>(size);
        t.hi[0] = t.hi[1] = -1;
        for (UINT y = 0; y < size; y++)
        {
            // Rows are Pitch bytes apart, which can be more than size * 4.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lr.pBits) +
                                                                static_cast<size_t>(y) * static_cast<UINT>(lr.Pitch));
            int32_t first = -1, last = -1;
            for (UINT x = 0; x < size; x++)
                if (row[x] & mask)
                {
                    if (first < 0)
                        first = static_cast<int32_t>(x);
                    last = static_cast<int32_t>(x);
                }
            if (first < 0)
                continue;
            t.lo[0] = std::min(t.lo[0], first);
            t.hi[0] = std::max(t.hi[0], last);
            t.lo[1] = std::min(t.lo[1], static_cast<int32_t>(y));
            t.hi[1] = static_cast<int32_t>(y);
        }
        m_apst_Read[k]->UnlockRect();
        return true;
    }
    // The same sum in one pass over the rectangle r: six texture stages on the quad's
    // first co-ordinates, each adding its level times the intensity (the
    // texture factor), and a seventh doubling the sum. Every pass of the pairs
    // only adds, and each stage clamps as the picture does, so a pixel differs
    // from the pairs' by their roundings alone; the frame is read and written
    // once rather than three times.
    void DrawLevelsInOnePass(IDirect3DDevice9* d, const LitRect& r)
    {
        // Without a pixel shader the texture stages below take effect. The pass needs a device
        // with six textures at once, eight stages and MULTIPLYADD.
        d->SetPixelShader(nullptr);
        // An intensity of 128 gives 0x80808080, so the four channels scale by 128 / 255. The clamp
        // keeps the value within its byte.
        const auto i = static_cast<DWORD>(std::clamp<int32_t>(m_l_Intensity, 0, 255));
        d->SetRenderState(D3DRS_TEXTUREFACTOR, i << 24 | i << 16 | i << 8 | i);
        for (DWORD st = 0; st < c_l_Levels; st++)
        {
            d->SetTexture(st, m_apst_L[c_l_Levels - 1 - st]);
            d->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, 0);
            // Stage 0 starts the sum with level 5 times the factor; stages 1 to 5 add levels 4 to
            // 0.
            Stage(d, st, st == 0 ? D3DTOP_MODULATE : D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_TFACTOR);
            // Stages 4 and 5 sample as the effects' first four do.
            d->SetSamplerState(st, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            d->SetSamplerState(st, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
            d->SetSamplerState(st, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            d->SetSamplerState(st, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            d->SetSamplerState(st, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        }
        Stage(d, c_l_Levels, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_CURRENT);
        // The chain stops at the first disabled colour stage; without this, stage 7 would run with
        // whatever it last held.
        d->SetTextureStageState(c_l_Levels + 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(c_l_Levels + 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // The rectangle's own part of the levels: each pixel looks them up
        // where the whole screen's quad would.
        const float W = ScreenW(), H = ScreenH();
        const PCQuadRects part(r.x0 / W, r.y0 / H, r.x1 / W, r.y1 / H);
        PCAfterEffectsMgr::DrawQuad(r.x0, r.y0, r.x1, r.y1, 0xFFFFFFFFu, part.af);
        // The stages as the rest of the frame expects them: each on its own
        // co-ordinates, those past the effects' four off and empty.
        for (DWORD st = 1; st <= c_l_Levels; st++)
        {
            d->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, st);
            if (st >= 4)
            {
                d->SetTexture(st, nullptr);
                d->SetTextureStageState(st, D3DTSS_COLOROP, D3DTOP_DISABLE);
                d->SetTextureStageState(st, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            }
        }
        for (DWORD st = 1; st < 4; st++)
            d->SetTexture(st, nullptr);
    }
    // A stage's colour and alpha alike: arg1 op arg2, or for MULTIPLYADD the
    // current value plus arg1 x arg2.
    static void Stage(IDirect3DDevice9* d, DWORD st, D3DTEXTUREOP op, DWORD a1, DWORD a2)
    {
        d->SetTextureStageState(st, D3DTSS_COLOROP, op);
        d->SetTextureStageState(st, D3DTSS_COLORARG0, D3DTA_CURRENT);
        d->SetTextureStageState(st, D3DTSS_COLORARG1, a1);
        d->SetTextureStageState(st, D3DTSS_COLORARG2, a2);
        d->SetTextureStageState(st, D3DTSS_ALPHAOP, op);
        d->SetTextureStageState(st, D3DTSS_ALPHAARG0, D3DTA_CURRENT);
        d->SetTextureStageState(st, D3DTSS_ALPHAARG1, a1);
        d->SetTextureStageState(st, D3DTSS_ALPHAARG2, a2);
        d->SetTextureStageState(st, D3DTSS_RESULTARG, D3DTA_CURRENT);
    }
    static void Target(IDirect3DDevice9* d, IDirect3DTexture9* t)
    {
        IDirect3DSurface9* s = nullptr;
        if (SUCCEEDED(t->GetSurfaceLevel(0, &s)))
        {
            SetTarget(d, s);
            // The device holds its own reference to the target, so the one from GetSurfaceLevel
            // can go.
            s->Release();
        }
    }
    bool m_b_Mask = true;
    int32_t m_l_Param4 = 6;
    bool m_b_Blur = true;
    int32_t m_l_Intensity = 128;
    float m_f_Bias = 0.03125f;
    // Level k is 256 >> k texels a side, from 256 down to 8; m_apst_M holds the half-blurred
    // picture between the two filter passes.
    IDirect3DTexture9* m_apst_L[c_l_Levels] = {};
    IDirect3DTexture9* m_apst_M[c_l_Levels] = {};
    IDirect3DSurface9* m_apst_Read[c_l_Levels] = {}; // system-memory copies of the levels
};

// Softens the picture: reduces the effects' copy to 256 x 256, filters it down to 128 x 128 and
// back up, then blends it over the back buffer. The reduced pictures fill the top left corner of
// 512 x 512 textures, hence the shares 0.5 (256 / 512) and 0.25 (128 / 512) passed to Filter.
class SmartBlur final : public PCScreenEffect
{
public:
    void Apply() override
    {
        PCAfterEffectsMgr::BeginEffect(false);
        IDirect3DDevice9* d = Device();
        Blend(d, false);
        const PCQuadRects whole(0, 0, 1, 1);
        if (PCScreenEffect_SmartBlurReduction() == PCSmartBlurReduction::e_CopyThenReduce)
        {
            SetTarget(d, PCAfterEffectsMgr::GetSurface(1));
            Stage0Only(d, PCAfterEffectsMgr::GetTexture(0));
            PixelShaderSet::Select(1);
            PCAfterEffectsMgr::DrawQuad(0, 0, 512, 512, 0x80808080u, whole.af);
            SetTarget(d, PCAfterEffectsMgr::GetSurface(2));
            d->SetTexture(0, PCAfterEffectsMgr::GetTexture(1));
            PCAfterEffectsMgr::DrawQuad(0, 0, 256, 256, 0x80808080u, whole.af);
        }
        else
            ReduceInOnePass(d);
        const float w = Bits(0x3EAAAA9Fu);
        // The three offsets sum to zero in x and in y, so the blur doesn't shift the picture.
        const PCFilterTap taps[3] = {{w, -1, -1}, {w, 1, 0}, {w, 0, 1}};
        PCAfterEffectsMgr::Filter(PCAfterEffectsMgr::GetTexture(1), 128, 128, PCAfterEffectsMgr::GetTexture(2), 256,
                                  256, taps, 3, 0, 0.5f, 0.5f);
        PCAfterEffectsMgr::Filter(PCAfterEffectsMgr::GetTexture(2), 256, 256, PCAfterEffectsMgr::GetTexture(1), 128,
                                  128, taps, 3, 0, 0.25f, 0.25f);
        BackBufferTarget();
        Stage0Only(d, PCAfterEffectsMgr::GetTexture(2));
        Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        PixelShaderSet::Select(4);
        // Alpha 0x68 is 104 / 255, about 0.41, the quad's part of the blend weight. Co-ordinates
        // up to 0.5 pick the 256 x 256 corner that holds the blurred picture.
        PCAfterEffectsMgr::DrawQuad(0, 0, ScreenW(), ScreenH(), 0x68FFFFFFu, PCQuadRects(0, 0, 0.5f, 0.5f).af);
    }

private:
    // The 512 x 512 copy's colour and the reduction's colour applied in one
    // reduction of the effects' copy, on two texture stages: the copy was
    // read only by the reduction, and the 512 x 512 pass over it is saved.
    // Each texel differs from the two passes' by the copy's rounding alone.
    static void ReduceInOnePass(IDirect3DDevice9* d)
    {
        SetTarget(d, PCAfterEffectsMgr::GetSurface(2));
        Stage0Only(d, PCAfterEffectsMgr::GetTexture(0));
        d->SetPixelShader(nullptr);
        for (DWORD st = 0; st < 2; st++)
        {
            // Colour is doubled after each product with 0x80: 2 * 128 / 255 = 1.004, so two stages
            // leave it nearly unchanged. Alpha isn't doubled and drops to about a quarter.
            d->SetTextureStageState(st, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
            d->SetTextureStageState(st, D3DTSS_COLORARG1, st == 0 ? D3DTA_TEXTURE : D3DTA_CURRENT);
            d->SetTextureStageState(st, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            d->SetTextureStageState(st, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            d->SetTextureStageState(st, D3DTSS_ALPHAARG1, st == 0 ? D3DTA_TEXTURE : D3DTA_CURRENT);
            d->SetTextureStageState(st, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            d->SetTextureStageState(st, D3DTSS_RESULTARG, D3DTA_CURRENT);
        }
        d->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        PCAfterEffectsMgr::DrawQuad(0, 0, 256, 256, 0x80808080u, PCQuadRects(0, 0, 1, 1).af);
        // Stage 1 as the fixed stages leave it when they use one stage.
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        // Ends the use of the fixed stages and leaves selected the same slot as the two-pass way,
        // so Apply goes on alike after either.
        PixelShaderSet::Select(1);
    }
};
} // namespace

namespace
{
// The environment is read once, when this is first called. The setter comes through here too, so a
// value it stores replaces the environment's, even when the setter makes that first call. Strings
// other than 1 and 3 give the default.
PCBloomComposite& BloomComposite()
{
    static PCBloomComposite how = [] {
        const char* passes = std::getenv("VAREK_BLOOM_PASSES");
        if (passes != nullptr && std::strcmp(passes, "3") == 0)
            return PCBloomComposite::e_Pairs;
        if (passes != nullptr && std::strcmp(passes, "1") == 0)
            return PCBloomComposite::e_WholeScreen;
        return PCBloomComposite::e_WhereLit;
    }();
    return how;
}

PCSmartBlurReduction& SmartBlurReductionSetting()
{
    static PCSmartBlurReduction how = [] {
        const char* steps = std::getenv("VAREK_SMARTBLUR_COPY");
        return steps != nullptr && std::strcmp(steps, "1") == 0 ? PCSmartBlurReduction::e_CopyThenReduce
                                                                 : PCSmartBlurReduction::e_OnePass;
    }();
    return how;
}
} // namespace

PCSmartBlurReduction PCScreenEffect_SmartBlurReduction()
{
    return SmartBlurReductionSetting();
}

void PCScreenEffect_SetSmartBlurReduction(PCSmartBlurReduction how)
{
    SmartBlurReductionSetting() = how;
}

PCBloomComposite PCScreenEffect_BloomComposite()
{
    return BloomComposite();
}

void PCScreenEffect_SetBloomComposite(PCBloomComposite how)
{
    BloomComposite() = how;
}

// The caller owns the new effect. Slots in the long list get an object whose methods do nothing,
// while slots outside the switch, such as 3, give null, so callers must check.
PCScreenEffect* PCScreenEffect_Create(ScreenEffectId slot)
{
    switch (slot)
    {
    case c_l_SlotMotionBlur: return new MotionBlur;
    case c_l_SlotMotionSmooth: return new MotionSmooth;
    case c_l_SlotPinch: return new Pinch;
    case c_l_SlotColorDiffusion: return new ColorDiffusion;
    case c_l_SlotSmartBlur: return new SmartBlur;
    case 0: case 2: case 5: case 6: case 7: case 8: case 9: case 10: case 12: case 15: case 18: case 23: case 24:
        return new DoNothing;
    default: return nullptr;
    }
}

// Null or an effect of another class fails the cast and is ignored.
void PCScreenEffect_ArmFirstFrame(PCScreenEffect* motionBlur)
{
    if (auto* m = dynamic_cast<MotionBlur*>(motionBlur))
        m->m_b_FirstFrame = true;
}
