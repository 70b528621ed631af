// Occlusion-tested halos: the visible fraction of a glow measured with the
// device's occlusion queries, on the 32 x 24 target with identity transforms.
#include <memory>

#include "DISwork.h"
#include "DRVservices.h"
#include "DriverFixture.h"
#include "GOBJtypes.h"
#include "MATerial/MATstruct.h"
#include "MDFglow.h"
#include "MDFmodifier.h"
#include "MSTKstack.h"
#include "OBJstruct.h"
#include "PCHaloOcclusionMgr.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "base/memory/Allocator.h"

namespace
{
// A glow of half-size 0.25 (8 x 6 pixels) at clip position (x, 0, 0.5).
struct Halo
{
    MTL_tdst_Layer layer{};
    MTL_tdst_Material material{};
    MATH_tdst_Matrix matrix{};
    OBJ_tdst_GameObject owner{};
    MDF_tdst_Glow glow{};
    MDF_tdst_Modifier modifier{};

    // Drawn in the material's colour, writing no depth as glows do unless asked.
    explicit Halo(float x, bool writesDepth = false)
    {
        layer.w_Texture = -1;
        layer.ul_Flags = 2u << 13 | (writesDepth ? 0 : 0x200);
        material.st_Header.pst_Type = &GOBJ_TypeTable[GOBJ_C_Type_Material];
        material.ul_Color = 0xFFFFFFFFu;
        material.pst_FirstLayer = &layer;
        matrix.st_X = {1, 0, 0};
        matrix.st_Y = {0, 1, 0};
        matrix.st_Z = {0, 0, 1};
        matrix.st_T = {x, 0, 0.5f};
        matrix.f_W = 1;
        owner.ul_IdentityFlags = OBJ_C_IdentityFlag_BaseObject;
        owner.pst_Matrices = &matrix;
        glow.ul_Enabled = 1;
        glow.f_ProbeSize = 0.5f;
        glow.f_Size = 0.5f;
        glow.f_Low = glow.f_High = 255.0f;
        glow.pst_Material = &material.st_Header;
        glow.ul_MaterialKey = 0xFFFFFFFFu;
        modifier.p_Data = &glow;
        modifier.pst_Owner = &owner;
    }
    ~Halo()
    {
        // The sprite's point is the modifier's; the rest is ours.
        if (glow.dst_SpritePoints)
            nok::Free(glow.dst_SpritePoints.Get());
    }
};

class HaloTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        m_work.reset(new uint8_t[DISP_C_WorkBufferSize]());
        g_st_Display.puc_WorkBuffer = m_work.get();
        MSTK_Init(&g_st_Display.st_MatrixStack);
        DISP_gpst_Current = &g_st_Display;
        if (!GOBJ_TypeTable[0].pfn_Load)
            GOBJ_InitTypeTable();
        GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader | c_ul_CapOcclusion);
        GameSettingsMgr::Get().SetEffectSwitch(6, true);
        PixelShaderSet::Init(m_device);
    }
    void TearDown() override
    {
        PCHaloOcclusionMgr::ReleaseAll();
        DriverTest::TearDown();
    }
    // One frame: a cleared picture, a wall at depth 0.1 over the whole
    // screen when asked, then the halos of the frame.
    void Frame(std::initializer_list<Halo*> halos, bool wall = false)
    {
        Xbox_l_Clear(3, 0xFF000000u);
        MATH_tdst_Matrix identity{};
        identity.st_X = {1, 0, 0};
        identity.st_Y = {0, 1, 0};
        identity.st_Z = {0, 0, 1};
        identity.f_W = 1;
        PCVertexShaderState::SetProjection(&identity);
        MSTK_Reset(&g_st_Display.st_MatrixStack, &identity);
        if (wall)
        {
            m_device->SetRenderState(D3DRS_ZENABLE, 1);
            m_device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
            m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
            for (D3DRENDERSTATETYPE off : {D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_FOGENABLE})
                m_device->SetRenderState(off, 0);
            m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
            m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            Quad(0, 0, 32, 24, 0.1f, 0xFF202020u);
            // States were set behind the cache's back.
            PCRenderStateCache::Invalidate();
        }
        for (Halo* h : halos)
        {
            // The sprite is built at the glow's first draw; build it before
            // the test sizes it.
            if (!h->glow.dst_SpritePoints)
                MDF_Glow_DrawForDriver(&h->modifier, 0.0f);
            PCHaloOcclusionMgr::Register(&h->modifier);
        }
        PCHaloOcclusionMgr::Draw();
        WaitForDevice();
    }
    // The driver reads its queries without waiting; the test waits for the
    // device after each frame, so a pair issued in one frame is back by the next.
    void WaitForDevice()
    {
        IDirect3DQuery9* q = nullptr;
        ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &q), D3D_OK);
        q->Issue(D3DISSUE_END);
        BOOL done = FALSE;
        HRESULT hr;
        while ((hr = q->GetData(&done, sizeof done, D3DGETDATA_FLUSH)) == S_FALSE)
            ;
        EXPECT_EQ(hr, D3D_OK);
        q->Release();
    }
    // Frames until the first query pair of the halo is collected: the first
    // (when the device was quick) or the second.
    int FramesToFirstResult(Halo& h, bool wall)
    {
        for (int frame = 1; frame <= 2; frame++)
        {
            Frame({&h}, wall);
            if (PCHaloOcclusionMgr::GetPending(&h.modifier) < std::min(frame, 3))
                return frame;
            EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&h.modifier), 0.0f) << "nothing collected in frame " << frame;
        }
        return 0;
    }
    std::unique_ptr<uint8_t[]> m_work;
};
} // namespace

TEST_F(HaloTest, FractionIsZeroUntilTheFirstPairReturnsThenWhatIsVisible)
{
    auto open = std::make_unique<Halo>(0.0f);
    EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&open->modifier), 0.0f);
    ASSERT_GT(FramesToFirstResult(*open, false), 0);
    // Nothing in front: every pixel of the test shape passes the depth test.
    EXPECT_NEAR(PCHaloOcclusionMgr::GetFraction(&open->modifier), 1.0f, 1e-6f);
    // The halo itself was drawn over the picture.
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_GT(px[12 * 32 + 16] & 0xFF, 0u);
    EXPECT_EQ(px[2 * 32 + 2] & 0xFFFFFFu, 0u);
}

TEST_F(HaloTest, HaloBehindAWallGetsZero)
{
    // Visible 0 of the whole shape once the first pair is back, also for a
    // material that writes depth: its first test draw must not hide the wall.
    for (bool writesDepth : {false, true})
    {
        auto h = std::make_unique<Halo>(0.0f, writesDepth);
        ASSERT_GT(FramesToFirstResult(*h, true), 0) << writesDepth;
        for (int frame = 0; frame < 3; frame++)
        {
            Frame({h.get()}, true);
            EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&h->modifier), 0.0f) << writesDepth;
        }
        PCHaloOcclusionMgr::ReleaseAll();
    }
}

TEST_F(HaloTest, HaloOffScreenHasNoPixelToCountAndGetsZero)
{
    // The test shape lies wholly outside the picture: total 0, fraction 0
    // (not a division by zero) once the pair is back.
    auto h = std::make_unique<Halo>(5.0f);
    ASSERT_GT(FramesToFirstResult(*h, false), 0);
    for (int frame = 0; frame < 3; frame++)
    {
        Frame({h.get()});
        EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&h->modifier), 0.0f);
    }
}

TEST_F(HaloTest, GlowMissingForOneFrameIsForgotten)
{
    auto kept = std::make_unique<Halo>(0.0f);
    auto missing = std::make_unique<Halo>(0.0f);
    ASSERT_GT(FramesToFirstResult(*missing, false), 0);
    ASSERT_GT(PCHaloOcclusionMgr::GetFraction(&missing->modifier), 0.5f);
    // Another glow goes on; this one skips a frame and loses its record.
    Frame({kept.get()});
    EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&missing->modifier), 0.0f);
    // Back again: a new record from fraction 0 (a carried one would say 1).
    PCHaloOcclusionMgr::Register(&missing->modifier);
    EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&missing->modifier), 0.0f);
    Frame({kept.get()});
    // With no glow at all in a frame the records go too.
    ASSERT_GT(PCHaloOcclusionMgr::GetFraction(&kept->modifier), 0.5f);
    Frame({});
    PCHaloOcclusionMgr::Register(&kept->modifier);
    EXPECT_EQ(PCHaloOcclusionMgr::GetFraction(&kept->modifier), 0.0f);
    PCHaloOcclusionMgr::Draw();
}
