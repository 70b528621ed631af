#include "DeviceFixture.h"

#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <unistd.h>

namespace
{
constexpr D3DCOLOR kClear = 0xFF0000FF;

class PipelineTest : public DeviceTest
{
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(Create(4, 4), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }

    // A square render-target texture, its level 0 and the back buffer (one reference each).
    void TargetAndBackBuffer(UINT size, IDirect3DTexture9** target, IDirect3DSurface9** level, IDirect3DSurface9** back)
    {
        ASSERT_EQ(m_device->CreateTexture(size, size, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          target, nullptr),
                  D3D_OK);
        ASSERT_EQ((*target)->GetSurfaceLevel(0, level), D3D_OK);
        ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back), D3D_OK);
    }
};

TEST_F(PipelineTest, AlphaTestComparesTheByteWithTheReference)
{
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    m_device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    Quad(-0.5f, -0.5f, 1.5f, 3.5f, 0x80FF0000); // equal: rejected
    Quad(1.5f, -0.5f, 3.5f, 3.5f, 0x81FF0000);  // greater: kept
    EXPECT_EQ(Pixel(0, 1), kClear);
    EXPECT_EQ(Pixel(2, 1), 0x81FF0000u);
    m_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESS);
    Quad(-0.5f, -0.5f, 1.5f, 3.5f, 0x7F00FF00);
    EXPECT_EQ(Pixel(0, 1), 0x7F00FF00u);
}

TEST_F(PipelineTest, BlendingMixesByTheSourceAlpha)
{
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x40FF0000);
    // red 255 x 64/255 = 64; blue 255 x 191/255 = 191; alpha 64 x 64/255 + 255 x 191/255 = 207
    EXPECT_TRUE(Near(0xCF4000BF, Pixel(1, 1), 1)) << std::hex << Pixel(1, 1);
    // Additive: ONE, ONE saturates.
    m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x00C00080);
    EXPECT_TRUE(Near(0xCFFF00FF, Pixel(1, 1)));
    // Colour write mask: only green may change.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    m_device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0x11223344);
    EXPECT_TRUE(Near(0xCFFF33FF, Pixel(1, 1)));
}

TEST_F(PipelineTest, ScissorRectangleBoundsDrawing)
{
    const RECT r{1, 2, 3, 4};
    ASSERT_EQ(m_device->SetScissorRect(&r), D3D_OK);
    m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[y * 4 + x], (x >= 1 && x < 3 && y >= 2) ? 0xFFFFFFFFu : kClear) << x << "," << y;
}

struct LitVertex // XYZ | NORMAL | DIFFUSE
{
    float x, y, z, nx, ny, nz;
    D3DCOLOR colour;
};

// Two clip-space triangles covering the whole target, at depth z.
void FullScreen(IDirect3DDevice9* device, float z, D3DCOLOR colour, float nz = -1.0f)
{
    const LitVertex v[4] = {{-1, 1, z, 0, 0, nz, colour},
                            {1, 1, z, 0, 0, nz, colour},
                            {-1, -1, z, 0, 0, nz, colour},
                            {1, -1, z, 0, 0, nz, colour}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
}

// Linear fog at eye depth 0.5 between 0 and 1: half white, half the fog colour.
TEST_F(PipelineTest, VertexAndTableFogBlendTowardTheFogColour)
{
    m_device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFF0000);
    const float start = 0.0f, end = 1.0f;
    DWORD bits;
    std::memcpy(&bits, &start, 4);
    m_device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &end, 4);
    m_device->SetRenderState(D3DRS_FOGEND, bits);
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    FullScreen(m_device, 0.5f, 0xFFFFFFFF);
    EXPECT_TRUE(Near(0xFFFF8080, Pixel(2, 2))) << std::hex << Pixel(2, 2); // 127.5 either way
    m_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    m_device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    FullScreen(m_device, 0.25f, 0xFF00FF00);
    EXPECT_TRUE(Near(0xFF40BF00, Pixel(2, 2))) << std::hex << Pixel(2, 2); // 75% green, 25% red
}

// One directional light at 60 degrees from the normal: N.L = 0.5.
TEST_F(PipelineTest, DirectionalLightLightsByTheCosine)
{
    m_device->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(m_device->SetMaterial(&material), D3D_OK);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.8f, 0.4f, 0.4f, 1.0f};
    light.Direction = {0.0f, -std::sqrt(3.0f) / 2.0f, 0.5f};
    ASSERT_EQ(m_device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(m_device->LightEnable(0, TRUE), D3D_OK);
    m_device->SetRenderState(D3DRS_AMBIENT, 0xFF000010); // adds 16 to blue
    // The vertex colour (white) is the diffuse material: COLORVERTEX with DIFFUSEMATERIALSOURCE COLOR1.
    FullScreen(m_device, 0.5f, 0xFFFFFFFF);
    // 0.5 x (0.8, 0.4, 0.4) x 255 = 102, 51, 51; blue + 16 = 67
    EXPECT_TRUE(Near(0xFF663343, Pixel(1, 1))) << std::hex << Pixel(1, 1);
    // A normal facing away gets only the ambient part.
    m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    FullScreen(m_device, 0.5f, 0xFFFFFFFF, 1.0f);
    EXPECT_TRUE(Near(0xFF000010, Pixel(1, 1)));
    // From the material instead: its diffuse (0.5, 0, 0) halves the light's red.
    m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
    material.Diffuse = {0.5f, 0.0f, 0.0f, 1.0f};
    m_device->SetMaterial(&material);
    FullScreen(m_device, 0.5f, 0xFFFFFFFF);
    EXPECT_TRUE(Near(0xFF330010, Pixel(1, 1))) << std::hex << Pixel(1, 1); // 0.5 x 0.5 x 0.8 x 255 = 51
    // World and view move the geometry: behind the far plane nothing is drawn.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
    D3DMATRIX world{};
    world._11 = world._22 = world._33 = world._44 = 1.0f;
    world._43 = 0.75f;
    m_device->SetTransform(D3DTS_WORLD, &world);
    FullScreen(m_device, 0.5f, 0xFF000000);
    EXPECT_EQ(Pixel(1, 1), kClear);
}

TEST_F(PipelineTest, BuffersDrawWithTheirLockFlagsAndRefuseReadsPastTheirEnd)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kScreenFvf,
                                           D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr),
              D3D_OK);
    ScreenVertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
    const ScreenVertex left[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 0}, {1.5f, -0.5f, 0.5f, 1, 0xFFFF0000, 0, 0},
                                  {-0.5f, 3.5f, 0.5f, 1, 0xFFFF0000, 0, 0},  {1.5f, 3.5f, 0.5f, 1, 0xFFFF0000, 0, 0}};
    std::memcpy(v, left, sizeof left);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    // No-overwrite: the second half is written while the first stays as it is.
    ASSERT_EQ(vb->Lock(4 * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v),
                       D3DLOCK_NOOVERWRITE),
              D3D_OK);
    for (int i = 0; i < 4; ++i)
    {
        v[i] = left[i];
        v[i].x += 2.0f;
        v[i].colour = 0xFF00FF00;
    }
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    uint16_t* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, quad, sizeof quad);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetIndices(ib), D3D_OK);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(Pixel(0, 2), 0xFFFF0000u);
    EXPECT_EQ(Pixel(3, 2), 0xFF00FF00u);
    // Read-only locks see what was written.
    const ScreenVertex* r = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(const_cast<ScreenVertex**>(&r)), D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(r[5].colour, 0xFF00FF00u);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    // Past the end: vertices, indices, base vertex, and locks.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 7), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(8 * sizeof(ScreenVertex), 4, &p, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), D3D_OK);
    idx[5] = 9; // an index past the buffer
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetIndices(nullptr);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    vb->Release();
    ib->Release();
}

// A dynamic buffer streamed as the driver streams it: a discard starts a new
// round at any offset, no-overwrite locks add to it, and each quad is drawn
// right after its unlock. A discard uploads only what it wrote, so every quad
// must land at its own offset and the round's earlier quads must survive.
TEST_F(PipelineTest, StreamedBufferDrawsEachQuadFromTheRangeItWrote)
{
    IDirect3DVertexBuffer9* vb = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(12 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                           kScreenFvf, D3DPOOL_DEFAULT, &vb, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, vb, 0, sizeof(ScreenVertex)), D3D_OK);
    struct Step
    {
        UINT first;
        DWORD flags;
        int column;
        D3DCOLOR colour;
    };
    const Step steps[] = {{0, D3DLOCK_DISCARD, 0, 0xFFFF0000},     {4, D3DLOCK_NOOVERWRITE, 1, 0xFF00FF00},
                          {8, D3DLOCK_DISCARD, 2, 0xFF0000FF},     {0, D3DLOCK_NOOVERWRITE, 3, 0xFFFFFF00},
                          {4, D3DLOCK_NOOVERWRITE, 1, 0xFF00FFFF}};
    for (const Step& step : steps)
    {
        ScreenVertex* v = nullptr;
        ASSERT_EQ(vb->Lock(step.first * sizeof(ScreenVertex), 4 * sizeof(ScreenVertex), reinterpret_cast<void**>(&v),
                           step.flags),
                  D3D_OK);
        const float x0 = static_cast<float>(step.column) - 0.5f, x1 = x0 + 1.0f;
        const ScreenVertex quad[4] = {{x0, -0.5f, 0.5f, 1, step.colour, 0, 0},
                                      {x1, -0.5f, 0.5f, 1, step.colour, 0, 0},
                                      {x0, 3.5f, 0.5f, 1, step.colour, 0, 0},
                                      {x1, 3.5f, 0.5f, 1, step.colour, 0, 0}};
        std::memcpy(v, quad, sizeof quad);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, step.first, 2), D3D_OK);
    }
    // The second round's blue drawn again after the no-overwrite uploads
    // around it: they must have left its range alone.
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 8, 2), D3D_OK);
    const D3DCOLOR expected[4] = {0xFFFF0000, 0xFF00FFFF, 0xFF0000FF, 0xFFFFFF00};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(Pixel(x, y), expected[x]) << x << "," << y;
    vb->Release();
}

// The driver's layouts: a declaration over two streams, colours in the second.
TEST_F(PipelineTest, DeclarationsReadSeveralStreams)
{
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                          {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END()};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    const float positions[4][4] = {{-0.5f, -0.5f, 0.5f, 1}, {3.5f, -0.5f, 0.5f, 1}, {-0.5f, 3.5f, 0.5f, 1},
                                   {3.5f, 3.5f, 0.5f, 1}};
    const D3DCOLOR colours[4] = {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00};
    IDirect3DVertexBuffer9* vb[2] = {};
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof positions, 0, 0, D3DPOOL_MANAGED, &vb[0], nullptr), D3D_OK);
    ASSERT_EQ(m_device->CreateVertexBuffer(sizeof colours, 0, 0, D3DPOOL_MANAGED, &vb[1], nullptr), D3D_OK);
    void* p = nullptr;
    vb[0]->Lock(0, 0, &p, 0);
    std::memcpy(p, positions, sizeof positions);
    vb[0]->Unlock();
    vb[1]->Lock(0, 0, &p, 0);
    std::memcpy(p, colours, sizeof colours);
    vb[1]->Unlock();
    ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, vb[0], 0, 16), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL); // stream 1 missing
    ASSERT_EQ(m_device->SetStreamSource(1, vb[1], 0, 4), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
    UINT count = 0;
    ASSERT_EQ(decl->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 3u);
    const D3DVERTEXELEMENT9 bad[] = {{7, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                     D3DDECL_END()};
    IDirect3DVertexDeclaration9* refused = nullptr;
    EXPECT_EQ(m_device->CreateVertexDeclaration(bad, &refused), D3DERR_INVALIDCALL);
    m_device->SetStreamSource(0, nullptr, 0, 0);
    m_device->SetStreamSource(1, nullptr, 0, 0);
    m_device->SetVertexDeclaration(nullptr);
    decl->Release();
    vb[0]->Release();
    vb[1]->Release();
}

TEST_F(PipelineTest, RenderTargetCopiedToTheBackBuffer)
{
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_NO_FATAL_FAILURE(TargetAndBackBuffer(2, &target, &surface, &back));
    ASSERT_EQ(m_device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(m_device->SetDepthStencilSurface(nullptr), D3D_OK);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL); // no depth surface
    Quad(0.5f, -0.5f, 1.5f, 1.5f, 0xFFFFFFFF); // right column of the target
    ASSERT_EQ(m_device->SetRenderTarget(0, back), D3D_OK);
    // Into the lower right 2 x 2 of the back buffer, unscaled.
    const RECT dest{2, 2, 4, 4};
    ASSERT_EQ(m_device->StretchRect(surface, nullptr, back, &dest, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), kClear);
    EXPECT_EQ(Pixel(2, 2), 0xFF204060u);
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFFFu);
    // The target is also a texture: drawn stretched over the whole back buffer with point sampling.
    m_device->SetTexture(0, target);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF000000);
    EXPECT_EQ(Pixel(0, 3), 0xFF204060u);
    EXPECT_EQ(Pixel(3, 0), 0xFFFFFFFFu);
    const RECT tooBig{0, 0, 5, 5};
    EXPECT_EQ(m_device->StretchRect(surface, &tooBig, back, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    m_device->SetTexture(0, nullptr);
    surface->Release();
    back->Release();
    target->Release();
}

// A scaled copy filters as asked, and leaves the source texture sampled with
// its own stage's filter afterwards, as before it.
TEST_F(PipelineTest, ScaledCopyFiltersAsAskedAndKeepsTheTexturesOwnSampling)
{
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* back = nullptr;
    ASSERT_NO_FATAL_FAILURE(TargetAndBackBuffer(4, &target, &surface, &back));
    const D3DCOLOR columns[4] = {0xFF000000, 0xFF400000, 0xFF800000, 0xFFC00000};
    for (LONG x = 0; x < 4; ++x)
    {
        const RECT column{x, 0, x + 1, 4};
        ASSERT_EQ(m_device->ColorFill(surface, &column, columns[x]), D3D_OK);
    }
    // Its left half magnified twice over the back buffer with the stage's
    // default point filter: each column twice, nothing mixed.
    m_device->SetTexture(0, target);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    auto magnified = [&](const char* when)
    {
        Quad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFF000000, 0.0f, 0.0f, 0.5f, 1.0f);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(x, 3), columns[x / 2]) << when << " " << x;
    };
    magnified("before the copies");
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    // Four columns into two: linear takes the mean of each pair, point the
    // second of each.
    const RECT left{0, 0, 2, 2}, right{2, 0, 4, 2};
    ASSERT_EQ(m_device->StretchRect(surface, nullptr, back, &right, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(m_device->StretchRect(surface, nullptr, back, &left, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_TRUE(Near(0xFF200000u, Pixel(0, 1)));
    EXPECT_TRUE(Near(0xFFA00000u, Pixel(1, 0)));
    EXPECT_EQ(Pixel(2, 0), 0xFF400000u);
    EXPECT_EQ(Pixel(3, 1), 0xFFC00000u);
    EXPECT_EQ(Pixel(3, 2), kClear); // below the copy
    magnified("after the copies");
    m_device->SetTexture(0, nullptr);
    surface->Release();
    back->Release();
    target->Release();
}

TEST_F(PipelineTest, OcclusionQueryCountsTheDrawnPixels)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, nullptr), D3D_OK); // the support test
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    DWORD pixels = 0;
    EXPECT_EQ(query->GetData(&pixels, 4, 0), D3DERR_INVALIDCALL); // never issued
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    Quad(0.5f, 0.5f, 3.5f, 2.5f, 0xFFFFFFFF); // 3 x 2 pixels
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    HRESULT hr;
    while ((hr = query->GetData(&pixels, 4, D3DGETDATA_FLUSH)) == S_FALSE)
        ;
    ASSERT_EQ(hr, D3D_OK);
    EXPECT_EQ(pixels, 6u);
    // Behind what is there: nothing passes the depth test.
    ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
    ScreenVertex far[4] = {{-0.5f, -0.5f, 0.9f, 1, 0, 0, 0}, {3.5f, -0.5f, 0.9f, 1, 0, 0, 0},
                           {-0.5f, 3.5f, 0.9f, 1, 0, 0, 0},  {3.5f, 3.5f, 0.9f, 1, 0, 0, 0}};
    m_device->SetFVF(kScreenFvf);
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof(ScreenVertex));
    ScreenVertex nearer[4] = {{-0.5f, -0.5f, 0.1f, 1, 0, 0, 0}, {0.5f, -0.5f, 0.1f, 1, 0, 0, 0},
                              {-0.5f, 0.5f, 0.1f, 1, 0, 0, 0},  {0.5f, 0.5f, 0.1f, 1, 0, 0, 0}};
    m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, nearer, sizeof(ScreenVertex));
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    while ((hr = query->GetData(&pixels, 4, D3DGETDATA_FLUSH)) == S_FALSE)
        ;
    EXPECT_EQ(pixels, 11u); // 16 - 6 of the far quad, plus the near pixel drawn over it

    // Nothing drawn at all: with the flush flag the answer (0) comes at the
    // first call; polled without it, it still comes.
    for (DWORD flags : {D3DGETDATA_FLUSH, 0u})
    {
        ASSERT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
        ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
        pixels = 99;
        hr = query->GetData(&pixels, 4, flags);
        for (int poll = 0; hr == S_FALSE && flags == 0 && poll < 2000; poll++)
        {
            ::usleep(1000);
            hr = query->GetData(&pixels, 4, flags);
        }
        EXPECT_EQ(hr, D3D_OK) << flags;
        EXPECT_EQ(pixels, 0u) << flags;
    }
    query->Release();
}

TEST_F(PipelineTest, GammaRampIsKeptForPresent)
{
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(std::min(65535, i * 255 * 2));
    m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    D3DGAMMARAMP back{};
    m_device->GetGammaRamp(0, &back);
    EXPECT_EQ(std::memcmp(&ramp, &back, sizeof ramp), 0);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// What the window shows after Present, read from its own framebuffer: the
// picture with its rows back in GL's order, each channel through the ramp.
TEST_F(PipelineTest, PresentShowsThePictureThroughTheRamp)
{
    auto shown = [&](int x, int y) { return Shown(x, y); };
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFC08040); // the top left pixel alone
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(shown(0, 0), 0xFFC08040u);
    EXPECT_EQ(shown(1, 0), 0xFF204060u);
    EXPECT_EQ(shown(0, 1), 0xFF204060u);
    EXPECT_EQ(shown(static_cast<int>(m_width) - 1, static_cast<int>(m_height) - 1), 0xFF204060u);
    // A ramp doubling every channel (up to white).
    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(std::min(65535, i * 257 * 2));
    m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    Quad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFC08040);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(Near(0xFFFFFF80u, shown(0, 0)));
    EXPECT_TRUE(Near(0xFF4080C0u, shown(1, 0)));
    EXPECT_TRUE(Near(0xFF4080C0u, shown(static_cast<int>(m_width) - 1, static_cast<int>(m_height) - 1)));
}

// Every 8-bit level of every channel through ramps that are clamped lines
// (worked out in the pass) and ramps that are not (looked up): the window
// shows each level's ramp entry, its top byte.
TEST_F(DeviceTest, PresentShowsEveryLevelThroughItsRampEntry)
{
    ASSERT_EQ(Create(256, 2), D3D_OK);
    auto line = [](double scale) {
        return [scale](int i) { return static_cast<WORD>(std::min(65535.0, i * scale)); };
    };
    struct Ramp
    {
        const char* name;
        std::function<WORD(int)> red, green, blue;
    };
    const Ramp ramps[] = {
        {"brightened by the settings' half", line(255 * std::exp(0.25)), line(255 * std::exp(0.25)),
         line(255 * std::exp(0.25))},
        {"brightened by the settings' whole", line(255 * std::exp(0.5)), line(255 * std::exp(0.5)),
         line(255 * std::exp(0.5))},
        {"a line a channel, one darkening", line(257 * 1.3), line(257), line(128)},
        {"squared", [](int i) { return static_cast<WORD>(i * i); }, line(257 * 2), line(257 * 2)},
        {"a step", line(257), [](int i) { return static_cast<WORD>(i < 128 ? 0 : 65535); }, line(257)},
    };
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    // Column x: red x, green 255 - x, blue 7x (mod 256).
    auto level = [](int x, int shift) { return shift == 16 ? x : shift == 8 ? 255 - x : (x * 7) & 255; };
    for (int x = 0; x < 256; ++x)
    {
        const RECT column{x, 0, x + 1, 2};
        const D3DCOLOR c = 0xFF000000u | level(x, 16) << 16 | level(x, 8) << 8 | level(x, 0);
        ASSERT_EQ(m_device->ColorFill(back, &column, c), D3D_OK);
    }
    back->Release();
    for (const Ramp& r : ramps)
    {
        SCOPED_TRACE(r.name);
        D3DGAMMARAMP ramp{};
        for (int i = 0; i < 256; ++i)
        {
            ramp.red[i] = r.red(i);
            ramp.green[i] = r.green(i);
            ramp.blue[i] = r.blue(i);
        }
        m_device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        int wrong = 0;
        for (int x = 0; x < 256; ++x)
        {
            const D3DCOLOR expected = 0xFF000000u | (ramp.red[level(x, 16)] >> 8) << 16 |
                                      (ramp.green[level(x, 8)] >> 8) << 8 | ramp.blue[level(x, 0)] >> 8;
            const D3DCOLOR shown = Shown(x, 1);
            if (shown != expected && wrong++ < 3)
                ADD_FAILURE() << "column " << x << ": " << std::hex << shown << " for " << expected;
        }
        EXPECT_EQ(wrong, 0);
    }
}
} // namespace
