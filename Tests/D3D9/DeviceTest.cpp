#include "DeviceFixture.h"

#include <functional>
#include <thread>

namespace
{
constexpr D3DCOLOR kClear = 0xFF102030;

TEST_F(DeviceTest, ClearKeepsTheColourBytesInBgraOrder)
{
    ASSERT_EQ(Create(16, 8), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x80FF4020, 1.0f, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 16u * 8u);
    for (D3DCOLOR p : pixels)
        ASSERT_EQ(p, 0x80FF4020u);
    // One rectangle only, bounded by the target.
    const D3DRECT r{2, 1, 40, 3};
    ASSERT_EQ(m_device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), 0x80FF4020u);
    EXPECT_EQ(Pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(15, 2), 0xFF00FF00u);
    EXPECT_EQ(Pixel(2, 3), 0x80FF4020u);
}

// A pre-transformed rectangle from (1.5, 2.5) to (5.5, 4.5) covers the pixels whose
// centres (on integers) lie inside: columns 2-5, rows 3-4, and nothing else.
TEST_F(DeviceTest, PretransformedQuadCoversThePixelsOfDirect3DRules)
{
    ASSERT_EQ(Create(8, 8), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    Quad(1.5f, 2.5f, 5.5f, 4.5f, 0xFFC08040);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            EXPECT_EQ(pixels[y * 8 + x], inside ? 0xFFC08040u : kClear) << x << "," << y;
        }
}

// Clip-space triangles: clockwise ones are front faces; the default cull mode drops counter-clockwise ones.
TEST_F(DeviceTest, ClockwiseTrianglesAreFrontFaces)
{
    struct V
    {
        float x, y, z;
        D3DCOLOR c;
    };
    ASSERT_EQ(Create(8, 8), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    // Left half: clockwise on screen (y up in clip space); right half: counter-clockwise.
    const V cw[3] = {{-1, 1, 0.5f, 0xFFFF0000}, {0, 1, 0.5f, 0xFFFF0000}, {-1, -1, 0.5f, 0xFFFF0000}};
    const V ccw[3] = {{0, 1, 0.5f, 0xFF00FF00}, {0, -1, 0.5f, 0xFF00FF00}, {1, 1, 0.5f, 0xFF00FF00}};
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(V)), D3D_OK);
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(V)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u); // top left: inside the clockwise one
    EXPECT_EQ(Pixel(5, 0), kClear);      // top right: the culled one
}

// Depth runs 0..1 and LESSEQUAL keeps the nearer of two quads whatever the order.
TEST_F(DeviceTest, DepthRunsFromZeroToOne)
{
    ASSERT_EQ(Create(4, 4), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    ScreenVertex near[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFF0000FF, 0, 0}, {3.5f, -0.5f, 0.1f, 1, 0xFF0000FF, 0, 0},
                            {-0.5f, 3.5f, 0.1f, 1, 0xFF0000FF, 0, 0},  {3.5f, 3.5f, 0.1f, 1, 0xFF0000FF, 0, 0}};
    ScreenVertex far[4] = {{-0.5f, -0.5f, 0.9f, 1, 0xFFFF0000, 0, 0}, {3.5f, -0.5f, 0.9f, 1, 0xFFFF0000, 0, 0},
                           {-0.5f, 3.5f, 0.9f, 1, 0xFFFF0000, 0, 0},  {3.5f, 3.5f, 0.9f, 1, 0xFFFF0000, 0, 0}};
    ASSERT_EQ(m_device->SetFVF(kScreenFvf), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, far, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
    // A depth clear to 0.05 puts both behind.
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 0.05f, 0), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(Pixel(1, 1), kClear);
}

TEST_F(DeviceTest, ViewportBoundsDrawingAndClears)
{
    ASSERT_EQ(Create(8, 8), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT9 vp{4, 2, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(m_device->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(3, 2), kClear);
    EXPECT_EQ(Pixel(4, 2), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(7, 5), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(7, 6), kClear);
    const D3DVIEWPORT9 outside{6, 0, 4, 4, 0.0f, 1.0f};
    EXPECT_EQ(m_device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ResetNeedsEveryDefaultPoolObjectReleasedAndTakesTheNewSize)
{
    ASSERT_EQ(Create(8, 8), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                      nullptr),
              D3D_OK);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 12;
    pp.BackBufferHeight = 6;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = m_window;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(m_device->Reset(&pp), D3DERR_INVALIDCALL); // the back buffer is still held
    back->Release();
    ASSERT_EQ(m_device->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    m_width = 12;
    m_height = 6;
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 72u);
    EXPECT_EQ(pixels[71], 0xFF123456u);
    D3DVIEWPORT9 vp{};
    ASSERT_EQ(m_device->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, 12u);
    EXPECT_EQ(vp.Height, 6u);
}

TEST_F(DeviceTest, PresentShowsTheFrameThatTheFrontBufferGivesBack)
{
    ASSERT_EQ(Create(8, 4), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0), D3D_OK);
    EXPECT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL); // inside a scene
    EXPECT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DSurface9* front = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->GetFrontBufferData(0, front), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(front->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* row3 = reinterpret_cast<const D3DCOLOR*>(static_cast<uint8_t*>(lr.pBits) + 3 * lr.Pitch);
    EXPECT_EQ(row3[7], 0xFF405060u);
    EXPECT_EQ(row3[8], 0u); // past the window
    front->UnlockRect();
    front->Release();
}

namespace
{
D3DCOLOR FrontPixel(IDirect3DDevice9* device);
} // namespace

// What Present showed stays in the back buffer until it is written again, and
// the front buffer keeps it after that write: a whole clear, a partial clear,
// a draw, a colour fill of the whole surface.
TEST_F(DeviceTest, TheShownPictureOutlivesTheNextWriteToTheBackBuffer)
{
    ASSERT_EQ(Create(8, 4), D3D_OK);
    const D3DRECT part{0, 0, 4, 2};
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const std::function<void()> writes[] = {
        [&] { m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0); },
        [&] { m_device->Clear(1, &part, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0); },
        [&]
        {
            m_device->BeginScene();
            Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0xFF0000FF);
            m_device->EndScene();
        },
        [&] { m_device->ColorFill(back, nullptr, 0xFF0000FF); },
    };
    for (size_t i = 0; i < std::size(writes); ++i)
    {
        SCOPED_TRACE(i);
        const D3DCOLOR shown = 0xFF405060 + static_cast<D3DCOLOR>(i);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, shown, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(Pixel(7, 3), shown);
        EXPECT_EQ(FrontPixel(m_device), shown);
        writes[i]();
        EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
        EXPECT_EQ(FrontPixel(m_device), shown);
        // Shown twice, with nothing written between.
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(FrontPixel(m_device), Pixel(0, 0));
    }
    back->Release();
}

namespace
{
bool s_frameWanted = true;
int s_framesDrawn = 0;
D3DCOLOR FrontPixel(IDirect3DDevice9* device)
{
    IDirect3DSurface9* front = nullptr;
    if (device->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front, nullptr) != D3D_OK)
        return 0;
    D3DCOLOR c = 0;
    D3DLOCKED_RECT lr{};
    if (device->GetFrontBufferData(0, front) == D3D_OK && front->LockRect(&lr, nullptr, D3DLOCK_READONLY) == D3D_OK)
    {
        c = *static_cast<const D3DCOLOR*>(lr.pBits);
        front->UnlockRect();
    }
    front->Release();
    return c;
}
} // namespace

// A frame the filter turns down is not drawn: its clear and its query do
// nothing, a read-back leaves its copy as it was, Present keeps the picture
// before, and the query answers what it last counted. A frame it takes is
// drawn and told of once shown.
TEST_F(DeviceTest, AFrameTheFilterTurnsDownIsNotDrawn)
{
    ASSERT_EQ(Create(8, 4), D3D_OK);
    s_framesDrawn = 0;
    D3D9_SetFrameFilter([] { return s_frameWanted; }, [] { ++s_framesDrawn; });
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    // The first pixel of the back buffer read back in the frame, over a copy
    // marked beforehand.
    const auto readBack = [&]
    {
        D3DLOCKED_RECT lr{};
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, 0)))
        {
            *static_cast<D3DCOLOR*>(lr.pBits) = 0x12345678u;
            copy->UnlockRect();
        }
        EXPECT_EQ(m_device->GetRenderTargetData(back, copy), D3D_OK);
        D3DCOLOR c = 0;
        if (SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
        {
            c = *static_cast<const D3DCOLOR*>(lr.pBits);
            copy->UnlockRect();
        }
        return c;
    };
    D3DCOLOR read = 0;
    // The colour cleared, then a quad two rows high and `columns` wide counted.
    const auto frame = [&](D3DCOLOR colour, bool wanted, float columns = 3.0f)
    {
        s_frameWanted = wanted;
        EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0), D3D_OK);
        EXPECT_EQ(query->Issue(D3DISSUE_BEGIN), D3D_OK);
        Quad(0.5f, 0.5f, 0.5f + columns, 2.5f, colour);
        EXPECT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
        read = readBack();
        EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        DWORD count = 12345;
        EXPECT_EQ(query->GetData(&count, sizeof count, D3DGETDATA_FLUSH), D3D_OK);
        return count;
    };
    EXPECT_EQ(frame(0xFF102030, true), 6u);
    EXPECT_EQ(FrontPixel(m_device), 0xFF102030u);
    EXPECT_EQ(read, 0xFF102030u);
    EXPECT_TRUE(D3D9_LastFrameDrawn());
    EXPECT_EQ(frame(0xFF405060, false, 5.0f), 6u);
    EXPECT_EQ(FrontPixel(m_device), 0xFF102030u);
    EXPECT_EQ(read, 0x12345678u);
    EXPECT_FALSE(D3D9_LastFrameDrawn());
    EXPECT_EQ(frame(0xFF708090, true, 5.0f), 10u);
    EXPECT_EQ(FrontPixel(m_device), 0xFF708090u);
    EXPECT_EQ(read, 0xFF708090u);
    EXPECT_EQ(s_framesDrawn, 2);
    D3D9_SetFrameFilter(nullptr, nullptr);
    s_frameWanted = true;
    frame(0xFF0000FF, false);
    EXPECT_EQ(FrontPixel(m_device), 0xFF0000FFu) << "without a filter every frame is drawn";
    query->Release();
    copy->Release();
    back->Release();
}

TEST_F(DeviceTest, EnumeratesAdapterModesAndCapabilities)
{
    ASSERT_GT(m_d3d->GetAdapterCount(), 0u);
    const UINT modes = m_d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    ASSERT_GT(modes, 0u);
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(m_d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_EQ(m_d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &mode), D3DERR_INVALIDCALL);
    D3DCAPS9 caps{};
    ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_GE(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(1, 1));
    EXPECT_GT(caps.MaxVertexShaderConst, 95u);
    EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE, 0u);
    EXPECT_NE(caps.DevCaps2 & D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES, 0u);
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                        D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5})
        EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, f), D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8),
              D3DERR_NOTAVAILABLE);
    D3DADAPTER_IDENTIFIER9 id{};
    EXPECT_EQ(m_d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_EQ(m_d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_STREQ(DXGetErrorString9(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET");
}
// Clip space maps to pixels with their centres on integers: a quad over screen x and y 1.25 to 3.25
// covers pixels 2 and 3 (a GL without the half-pixel rule would cover pixel 2 only).
TEST_F(DeviceTest, ClipSpaceUsesPixelCentresOnIntegers)
{
    struct V
    {
        float x, y, z;
        D3DCOLOR c;
    };
    ASSERT_EQ(Create(4, 4), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), D3D_OK);
    const V v[4] = {{-0.375f, 0.375f, 0.5f, 0xFFFFFFFF},
                    {0.625f, 0.375f, 0.5f, 0xFFFFFFFF},
                    {-0.375f, -0.625f, 0.5f, 0xFFFFFFFF},
                    {0.625f, -0.625f, 0.5f, 0xFFFFFFFF}};
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(V)), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[y * 4 + x], (x >= 2 && y >= 2) ? 0xFFFFFFFFu : kClear) << x << "," << y;
}
} // namespace

// Shared between threads, a second thread draws while the first also calls
// the device, and both see each other's work; unshared, the first thread keeps
// drawing as before.
TEST_F(DeviceTest, SharedDeviceDrawsFromAnotherThread)
{
    ASSERT_EQ(Create(8, 4), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    D3D9_ShareDeviceBetweenThreads(m_device, true);
    HRESULT drawn = E_FAIL;
    std::thread other([&] {
        const D3DRECT left{0, 0, 4, 4};
        drawn = m_device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    });
    // Meanwhile this thread makes a texture, as loading does under a movie.
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    other.join();
    EXPECT_EQ(drawn, D3D_OK);
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(6, 1), 0xFF000000u);
    D3D9_ShareDeviceBetweenThreads(m_device, false);
    const D3DRECT right{4, 0, 8, 4};
    ASSERT_EQ(m_device->Clear(1, &right, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    EXPECT_EQ(Pixel(6, 1), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
    if (texture)
        texture->Release();
}

// The display objects share COM's one IUnknown with the other stand-ins:
// asked for it they hand themselves out with a reference; any other
// interface is refused.
TEST_F(DeviceTest, ObjectsAnswerForTheSharedIUnknown)
{
    ASSERT_EQ(Create(4, 4), D3D_OK);
    const ULONG held = m_device->AddRef() - 1;
    m_device->Release();
    IUnknown* unknown = nullptr;
    ASSERT_EQ(m_device->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(m_device));
    EXPECT_EQ(unknown->Release(), held); // the answer held one reference
    const IID other = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    void* out = m_device;
    EXPECT_EQ(m_device->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_device->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}
