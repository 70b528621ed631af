// Projected shadows: a caster drawn into its shadow target and projected onto
// a receiver covering the 32 x 24 target.
#include <array>
#include <memory>

#include "DISwork.h"
#include "DRVservices.h"
#include "DriverFixture.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MATerial/MATstruct.h"
#include "MDFglow.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCTextureMgr.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "VISstruct.h"
#include "d3dx9.h"

namespace
{
// A square of half-size h in the object's xy plane, two triangles.
struct Square
{
    // The constructor stores the addresses of these members in one another, from element to tris
    // up to object to base. A copied or moved Square would still point into the old one, so the
    // tests keep each on the heap and pass pointers.
    std::array<MATH_tdst_Vector, 4> points;
    // Counter-clockwise on screen: the engine's front faces.
    std::array<GEO_tdst_Triangle, 2> tris{{{{0, 2, 1}, {0, 2, 1}, 0}, {{1, 2, 3}, {1, 2, 3}, 0}}};
    GEO_tdst_Element element{};
    GEO_tdst_Object geometry{};
    MTL_tdst_Material material{};
    VIS_tdst_Visual visual{};
    OBJ_tdst_Base base{};
    MATH_tdst_Matrix matrix{};
    OBJ_tdst_BV bv{};
    OBJ_tdst_GameObject object{};

    // Points at height z, or the object placed at it.
    Square(float h, float radius, uint32_t materialFlags, float z = 0.5f, bool placed = false)
    {
        // Either way the square ends up at world height z. Placed, its points lie at 0 and the
        // matrix carries z; otherwise the points carry z and the matrix stays identity.
        const float pz = placed ? 0.0f : z;
        points = {{{-h, h, pz}, {h, h, pz}, {-h, -h, pz}, {h, -h, pz}}};
        element.l_NbTriangles = 2;
        element.dst_Triangles = tris.data();
        geometry.st_Header.pst_Type = &GOBJ_TypeTable[GOBJ_C_Type_Geometry];
        geometry.l_NbPoints = 4;
        geometry.dst_Point = points.data();
        geometry.l_NbElements = 1;
        geometry.dst_Element = &element;
        material.st_Header.pst_Type = &GOBJ_TypeTable[GOBJ_C_Type_Material];
        material.ul_Flags = materialFlags;
        visual.pst_Object = &geometry.st_Header;
        visual.pst_Material = &material.st_Header;
        base.p_VisuOrAnim = reinterpret_cast<uint8_t*>(&visual);
        matrix.st_X = {1, 0, 0};
        matrix.st_Y = {0, 1, 0};
        matrix.st_Z = {0, 0, 1};
        matrix.f_W = 1;
        if (placed)
            matrix.st_T = {0, 0, z};
        // The sphere is centred on the object's origin at unit scale. Its radius, not the size of
        // the square, sets the width of the shadow projection.
        const MATH_tdst_Vector centre{0, 0, 0}, one{1, 1, 1};
        OBJ_BV_SphereFromPoint(&bv, &centre, radius, &one);
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &matrix;
        object.pst_BV = &bv;
        object.pst_Base = &base;
    }
};

class ShadowTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        // The trailing parentheses zero the buffer. The display gets only a raw pointer; m_work
        // keeps ownership.
        m_work.reset(new uint8_t[DISP_C_WorkBufferSize]());
        g_st_Display.puc_WorkBuffer = m_work.get();
        DISP_gpst_Current = &g_st_Display;
        // The type table is global and outlives a test, so it is filled only while its first entry
        // has no loader.
        if (!GOBJ_TypeTable[0].pfn_Load)
            GOBJ_InitTypeTable();
        GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader);
        PixelShaderSet::Init(m_device);
        Quality(1);
    }
    void TearDown() override
    {
        // Tests that never call Frame leave both pointers null. The receiver is passed too
        // although no shadow was created for it, and the last pair of the darkening test arrives
        // here for the second time, so DestroyShadow has to accept both.
        for (Square* s : {m_caster.get(), m_receiver.get()})
            if (s)
                ShadowMgr::DestroyShadow(&s->object);
        // Quality sets the capability bits to 3 itself, so clearing them has to come after it.
        Quality(0);
        GameSettingsMgr::Get().SetRenderCapabilityBits(0);
        DriverTest::TearDown();
    }
    // Shadow quality with R5G6B5 targets and the scaled projection.
    void Quality(uint32_t level)
    {
        GameSettingsMgr& s = GameSettingsMgr::Get();
        s.SetRenderCapabilityBits(3);
        // Only the shadow level changes: the current settings are copied, edited and applied as a
        // whole.
        PCVideoSettings v = s.GetVideoSettings();
        v.aul_Level[c_l_LevelShadows] = level;
        s.ApplyVideoSettings(v);
    }
    // Identity view and projection: world co-ordinates are clip co-ordinates.
    void Frame(uint32_t receiverFlags, bool render = true)
    {
        // Both in the plane z = 0.5: in the middle of the depth range, and
        // 10 above the shadow camera.
        m_caster = std::make_unique<Square>(0.25f, 1.0f, 0, 0.5f, true);
        // Not placed, so its matrix is a pure identity. That lets the same matrix serve below as
        // projection and as current matrix, which the caster's, with its 0.5 in z, could not.
        m_receiver = std::make_unique<Square>(1.0f, 1.0f, receiverFlags);
        m_shadowColour.ul_ValueD = 0xFF404040u;
        ShadowMgr::CreateShadow(&m_caster->object, &m_shadowColour);
        ShadowMgr::SetActive(&m_caster->object);
        // This clear supplies the white that the darkening test compares its pixels with.
        Xbox_l_Clear(3, 0xFFFFFFFFu);
        PCVertexShaderState::SetProjection(&m_receiver->matrix);
        g_st_Display.pst_CurrentMatrix = &m_receiver->matrix;
        g_st_Display.ul_CurrentDrawMask = 0x800;
        if (render)
            ShadowMgr::RenderCaster(&m_caster->object, &m_caster->geometry);
        // The receiver has to be in the list before DrawShadows, which projects onto the collected
        // receivers and then empties the list.
        ShadowMgr::AddReceiver(&m_receiver->object);
        ShadowMgr::DrawShadows();
    }
    std::unique_ptr<uint8_t[]> m_work;
    std::unique_ptr<Square> m_caster, m_receiver;
    MDF_tdst_Shadow m_shadowColour{};
};
} // namespace

TEST_F(ShadowTest, CasterFillsTheMiddleHalfOfItsTargetInTheShadowColour)
{
    Frame(0x80);
    // The square of half-size 0.25 under an orthographic width of
    // 10 asin(0.1) = 1.0017, in the viewport (1, 1, 126, 126) of the
    // 128-pixel target: pixels 33 to 95 each way, grey 0x40 in R5G6B5.
    IDirect3DSurface9* s = PCTextureMgr::Get().GetShadowSurface(0);
    ASSERT_NE(s, nullptr);
    IDirect3DSurface9* copy = nullptr;
    // A render target in video memory can't be locked, so it is copied to a system-memory surface.
    // GetRenderTargetData demands the same size and format on both sides, hence 128 x 128 in
    // R5G6B5.
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(128, 128, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    ASSERT_EQ(m_device->GetRenderTargetData(s, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch counts bytes and may exceed the row's own 256, so it is halved to step in 16-bit
    // pixels. With a pitch of 256, pixel (35, 93) is entry 93 x 128 + 35 = 11939.
    auto at = [&](int x, int y) { return static_cast<const uint16_t*>(lr.pBits)[y * (lr.Pitch / 2) + x]; };
    // Grey 0x40 keeps 5, 6 and 5 bits: 8 << 11 | 16 << 5 | 8 = 0x4208. The samples stay two pixels
    // inside the edges at 33 and 95, so rounding at the border can't decide the result.
    for (auto [x, y] : {std::pair{64, 64}, {35, 35}, {93, 93}, {35, 93}})
        EXPECT_EQ(at(x, y), 0x4208) << x << "," << y;
    // The first four lie just outside the square. The two corners lie outside the viewport, which
    // spans pixels 1 to 126, and show that the border stays black.
    for (auto [x, y] : {std::pair{30, 64}, {98, 64}, {64, 30}, {64, 98}, {0, 0}, {127, 127}})
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
    copy->UnlockRect();
    copy->Release();
    s->Release();
    // Projection gave the slot back and forgot the receivers.
    EXPECT_EQ(ShadowMgr::GetReceiverCount(), 0);
    EXPECT_EQ(ShadowMgr::AssignShadowTextureIndex(0), 0);
}

TEST_F(ShadowTest, ShadowDarkensTheReceiverUnderTheCasterOnly)
{
    // The receiver fills the 32 x 24 screen in white; the caster's square,
    // a quarter of the receiver's width, sits over its middle. The shadow
    // colour 0x40 leaves (1 - 0.25 x 2) of white under the caster.
    struct Case
    {
        // Flag 0x80 lets the receiver take a shadow, and 0x40 on top of it turns that off again.
        // Without 0x80 nothing is darkened either.
        uint32_t flags;
        bool darkened;
    };
    for (const Case c : {Case{0x80, true}, Case{0xC0, false}, Case{0x00, false}})
    {
        Frame(c.flags, true);
        const std::vector<D3DCOLOR> px = ReadBack();
        ASSERT_EQ(px.size(), 32u * 24u);
        auto red = [&](int x, int y) { return static_cast<int>(px[y * 32 + x] >> 16 & 0xFF); };
        if (c.darkened)
        {
            // Half of 255 is 127.5; the tolerance of 2 accepts 126 to 130.
            for (auto [x, y] : {std::pair{16, 12}, {15, 11}, {17, 13}})
                EXPECT_NEAR(red(x, y), 0x80, 2) << x << "," << y;
        }
        // Half-size 0.25 covers about x 12 to 20 and y 9 to 15. The points at x 8 and 24 are
        // therefore 4 pixels clear of the shadow, those at y 4 and 20 about 5. The mask drops
        // alpha.
        for (auto [x, y] : {std::pair{0, 0}, {31, 23}, {8, 12}, {24, 12}, {16, 4}, {16, 20}})
            EXPECT_EQ(px[y * 32 + x] & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
        if (!c.darkened)
        {
            EXPECT_EQ(red(16, 12), 0xFF) << c.flags;
        }
        // The next Frame replaces both squares and TearDown sees only the last pair, so each pair
        // is released here while its objects still exist.
        ShadowMgr::DestroyShadow(&m_caster->object);
        ShadowMgr::DestroyShadow(&m_receiver->object);
    }
}

TEST_F(ShadowTest, QualityZeroRendersNoCasterAndCollectsNoReceiver)
{
    // SetUp has already chosen level 1, so this switches shadows off before Frame runs its full
    // sequence.
    Quality(0);
    Frame(0x80);
    EXPECT_EQ(PCTextureMgr::Get().GetShadowSize(), 0);
    float projection[16];
    // The shadow record exists even at quality zero, so the call succeeds. A rendered caster of
    // radius 1 would show 2 / 1.0017, about 1.997, in the first element.
    ASSERT_TRUE(ShadowMgr::GetProjection(&m_caster->object, projection));
    EXPECT_EQ(projection[0], 0.0f); // never drawn
    // Added once more because the DrawShadows in Frame empties the list anyway, which would hide a
    // receiver wrongly collected there.
    ShadowMgr::AddReceiver(&m_receiver->object);
    EXPECT_EQ(ShadowMgr::GetReceiverCount(), 0);
}

TEST_F(ShadowTest, ProjectionWidthFollowsTheSphereRadius)
{
    // Radius 2 doubles the angle: width 20 asin(0.2); near 8, far 12.
    auto owned = std::make_unique<Square>(0.25f, 2.0f, 0);
    Square& caster = *owned;
    ShadowMgr::CreateShadow(&caster.object, &m_shadowColour);
    // Called without DrawShadows, so the check on the render target below concerns RenderCaster
    // alone.
    ShadowMgr::RenderCaster(&caster.object, &caster.geometry);
    D3DXMATRIX want;
    D3DXMatrixOrthoRH(&want, 20.0f * std::asin(0.2f), 20.0f * std::asin(0.2f), 8.0f, 12.0f);
    float got[16];
    ASSERT_TRUE(ShadowMgr::GetProjection(&caster.object, got));
    const float* w = &want._11;
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(got[i], w[i]) << i;
    // The first element of an orthographic matrix is 2 / width. Here the width is about 4.027 and
    // the element about 0.497.
    EXPECT_NEAR(2.0f / got[0], 20.0f * std::asin(0.2f), 1e-5f);
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget and GetBackBuffer each add a reference, which is why both surfaces are
    // released even when they are the same one.
    m_device->GetRenderTarget(0, &target);
    IDirect3DSurface9* back = nullptr;
    m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(target, back); // the back buffer is the target again
    target->Release();
    back->Release();
    // TearDown knows only m_caster and m_receiver, so a local caster has to be released before its
    // memory goes.
    ShadowMgr::DestroyShadow(&caster.object);
}

TEST_F(ShadowTest, SeventeenthCasterOfAFrameIsToldAndSkipped)
{
    // Growing the vector moves the pointers, not the squares, so the object addresses given to
    // ShadowMgr stay valid.
    std::vector<std::unique_ptr<Square>> casters;
    // No DrawShadows runs in between, so no slot comes back: casters 0 to 15 use up all 16, and
    // number 16 is refused.
    for (int i = 0; i < 17; i++)
    {
        casters.push_back(std::make_unique<Square>(0.25f, 1.0f, 0));
        ShadowMgr::CreateShadow(&casters.back()->object, &m_shadowColour);
        ShadowMgr::RenderCaster(&casters.back()->object, &casters.back()->geometry);
    }
    EXPECT_NE(Log().find("[Error] .\\Source\\ShadowMgr(462): ShadowMgr::AssignShadowTextureIndex "
                         "(iIndex < PCTextureMgr::MaxShadows): Too many simultaneous shadows!"),
              std::string::npos);
    // Projection frees every slot: the next frame has all 16 again.
    ShadowMgr::DrawShadows();
    // Getting back the number asked for, 0 to 15 in turn, shows that no slot was still held.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(ShadowMgr::AssignShadowTextureIndex(i), i);
    for (auto& c : casters)
        ShadowMgr::DestroyShadow(&c->object);
}

TEST_F(ShadowTest, ReceiversPastFiveHundredAndTwelveAreIgnored)
{
    auto owned = std::make_unique<Square>(1.0f, 1.0f, 0x80);
    Square& receiver = *owned;
    g_st_Display.pst_CurrentMatrix = &receiver.matrix;
    // The same object is added each time: duplicates are not merged, so 600 calls fill the 512
    // places and the last 88 are dropped.
    for (int i = 0; i < 600; i++)
        ShadowMgr::AddReceiver(&receiver.object);
    EXPECT_EQ(ShadowMgr::GetReceiverCount(), ShadowMgr::MaxReceivers);
    ShadowMgr::DrawShadows();
    EXPECT_EQ(ShadowMgr::GetReceiverCount(), 0);
}
