// Screen effects at the end of the frame, and the water pass's registrations:
// pixels of the 32 x 24 target before and after.
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "DISwork.h"
#include "DRVservices.h"
#include "DriverFixture.h"
#include "GEOstruct.h"
#include "MDFmodifier.h"
#include "MDFwavegrid.h"
#include "OBJstruct.h"
#include "PCGlowMaskRecorder.h"
#include "PCGraphicsDraw.h"
#include "PCScreenEffect.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "base/memory/Allocator.h"

namespace
{
constexpr int32_t c_l_Options = 5; // pinch, smart blur, colour diffusion, motion smoothing, motion blur

class ScreenEffectTest : public DriverTest
{
protected:
    void SetUp() override
    {
        DriverTest::SetUp();
        m_work.reset(new uint8_t[DISP_C_WorkBufferSize]());
        g_st_Display.puc_WorkBuffer = m_work.get();
        DISP_gpst_Current = &g_st_Display;
        GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader | c_ul_CapColorDiffusion);
        PixelShaderSet::Init(m_device);
        Options(-1);
        for (ScreenEffectId s = 0; s < c_l_ScreenEffectCount; s++)
            PCAfterEffectsMgr::Enable(s, false);
    }
    void TearDown() override
    {
        Options(-1);
        DriverTest::TearDown();
    }
    // Only the option given on (-1: none).
    static void Options(int32_t on)
    {
        for (int32_t o = 0; o < c_l_Options; o++)
            GameSettingsMgr::Get().SetEffectSwitch(o, o == on);
    }
    // Black with a white rectangle.
    void Picture(int x0, int y0, int x1, int y1)
    {
        Xbox_l_Clear(3, 0xFF000000u);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        Quad(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1), 0,
             0xFFFFFFFFu);
    }
    static int Red(D3DCOLOR c) { return static_cast<int>(c >> 16 & 0xFF); }
    // A surface's pixels, read through a system-memory copy.
    std::vector<D3DCOLOR> ReadSurface(IDirect3DSurface9* surface)
    {
        std::vector<D3DCOLOR> out;
        D3DSURFACE_DESC desc{};
        IDirect3DSurface9* copy = nullptr;
        if (!surface || FAILED(surface->GetDesc(&desc)) ||
            FAILED(m_device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                         nullptr)))
            return out;
        D3DLOCKED_RECT lr;
        if (SUCCEEDED(m_device->GetRenderTargetData(surface, copy)) &&
            SUCCEEDED(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY)))
        {
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    out.push_back(static_cast<const D3DCOLOR*>(lr.pBits)[y * (lr.Pitch / 4) + x]);
            copy->UnlockRect();
        }
        copy->Release();
        return out;
    }
    std::unique_ptr<uint8_t[]> m_work;
};

// " x,y", to list the pixels that are wrong.
std::string PixelName(int x, int y)
{
    std::string name(" ");
    name.append(std::to_string(x)).append(",").append(std::to_string(y));
    return name;
}

// Each of the four channels within one step.
bool WithinAStep(D3DCOLOR a, D3DCOLOR b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 1)
            return false;
    return true;
}
} // namespace

TEST_F(ScreenEffectTest, SlotsTakeTheirSwitchesAndParameters)
{
    // ColorDiffusion cannot be switched off by its slot, only by its option.
    PCAfterEffectsMgr::Enable(21, false);
    EXPECT_TRUE(PCAfterEffectsMgr::IsEnabled(21));
    PCAfterEffectsMgr::Enable(22, false);
    EXPECT_FALSE(PCAfterEffectsMgr::IsEnabled(22));
    // Slot numbers past 24 (and below 0) are refused.
    for (ScreenEffectId bad : {25, 31, -1})
    {
        PCAfterEffectsMgr::EnableAndSetParam(bad, true, 0, 1.0f);
        EXPECT_FALSE(PCAfterEffectsMgr::IsEnabled(bad)) << bad;
        EXPECT_EQ(PCAfterEffectsMgr::GetParam(bad, 0), 0.0f) << bad;
    }
    EXPECT_FALSE(PCAfterEffectsMgr::IsEnabled(0)); // bit 31 is not slot 0's
    // A do-nothing slot keeps no parameter; an empty one takes its switch.
    PCAfterEffectsMgr::SetParam(24, 5, 3.0f);
    EXPECT_EQ(PCAfterEffectsMgr::GetParam(24, 5), 0.0f);
    PCAfterEffectsMgr::Enable(3, true);
    EXPECT_TRUE(PCAfterEffectsMgr::IsEnabled(3));
    // ColorDiffusion: the bias is given as parameter 8 and read as 7;
    // intensity whole; flags from one half up.
    PCAfterEffectsMgr::SetParam(21, 8, 2.0f);
    EXPECT_NEAR(PCAfterEffectsMgr::GetParam(21, 7), 2.0f, 1e-6f);
    EXPECT_EQ(PCAfterEffectsMgr::GetParam(21, 8), 0.0f);
    PCAfterEffectsMgr::SetParam(21, 5, 51.7f);
    EXPECT_EQ(PCAfterEffectsMgr::GetParam(21, 5), 51.0f);
    PCAfterEffectsMgr::SetParam(21, 6, 0.4f);
    EXPECT_EQ(PCAfterEffectsMgr::GetParam(21, 6), 0.0f);
    // MotionBlur: strength as given.
    PCAfterEffectsMgr::EnableAndSetParam(1, true, 0, 0.25f);
    EXPECT_EQ(PCAfterEffectsMgr::GetParam(1, 0), 0.25f);
    PCAfterEffectsMgr::SetParam(21, 5, 128.0f);
    PCAfterEffectsMgr::SetParam(21, 6, 1.0f);
    PCAfterEffectsMgr::SetParam(21, 8, 4.0f);
}

TEST_F(ScreenEffectTest, EffectWhoseOptionIsOffOrWithoutWorkLeavesThePictureAlone)
{
    Picture(12, 8, 20, 16);
    const std::vector<D3DCOLOR> before = ReadBack();
    // Every slot on, every option off.
    for (ScreenEffectId s = 0; s < c_l_ScreenEffectCount; s++)
        PCAfterEffectsMgr::Enable(s, true);
    PCAfterEffectsMgr::ApplyAll();
    EXPECT_EQ(ReadBack(), before);
    // Pinch allowed but with exponent 0: nothing drawn.
    Options(0);
    for (auto [n, v] : {std::pair{0, 10.0f}, {5, 0.0f}, {6, 0.5f}, {7, 1.0f}, {9, 255.0f}})
        PCAfterEffectsMgr::SetParam(17, n, v);
    PCAfterEffectsMgr::ApplyAll();
    EXPECT_EQ(ReadBack(), before);
    PCAfterEffectsMgr::SetParam(17, 5, 0.5f);
}

TEST_F(ScreenEffectTest, PinchPullsThePictureTowardsItsCentre)
{
    // N 10, exponent 0.5, radius 0.5: the grid point one cell right of the
    // centre is drawn at 5 + sin(pi / 10)^0.5 = 5.556 cells, 17.8 pixels,
    // with the picture of 19.2 pixels; two cells right at 20.9 pixels with
    // that of 22.4. The white square of 12-19 shrinks: pixel 19 now shows
    // the picture at 21, black; the centre stays white.
    Picture(12, 8, 20, 16);
    EXPECT_EQ(ReadBack()[12 * 32 + 19], 0xFFFFFFFFu);
    Options(0);
    PCAfterEffectsMgr::Enable(17, true);
    for (auto [n, v] : {std::pair{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.5f}, {6, 0.5f},
                        {7, 1.0f}, {9, 255.0f}, {10, 0.0f}})
        PCAfterEffectsMgr::SetParam(17, n, v);
    PCAfterEffectsMgr::ApplyAll();
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_LT(Red(px[12 * 32 + 19]), 0x40) << std::hex << px[12 * 32 + 19];
    EXPECT_GT(Red(px[12 * 32 + 16]), 0xC0) << std::hex << px[12 * 32 + 16];
    EXPECT_LT(Red(px[12 * 32 + 4]), 0x10); // outside the radius nothing moves
}

TEST_F(ScreenEffectTest, ColorDiffusionSpreadsABrightSpot)
{
    Picture(14, 10, 18, 14);
    const std::vector<D3DCOLOR> before = ReadBack();
    ASSERT_EQ(before[12 * 32 + 22] & 0xFFFFFFu, 0u);
    Options(2);
    PCAfterEffectsMgr::SetParam(21, 0, 0.0f); // the whole picture, no glow mask
    PCAfterEffectsMgr::SetParam(21, 5, 128.0f);
    PCAfterEffectsMgr::ApplyAll();
    const std::vector<D3DCOLOR> px = ReadBack();
    // The bloom reaches pixels the spot never covered, and only adds.
    EXPECT_GT(Red(px[12 * 32 + 22]), Red(before[12 * 32 + 22]));
    EXPECT_GT(Red(px[6 * 32 + 16]), 0);
    EXPECT_EQ(px[12 * 32 + 16] & 0xFFFFFFu, 0xFFFFFFu);
    PCAfterEffectsMgr::SetParam(21, 0, 1.0f);
}

// The bloom's six levels added in three passes of two, in one pass over the
// whole screen, and in one pass over where the levels hold light: the same
// picture to a step a channel, with and without the levels' blur, where the
// sum saturates, with SmartBlur's blend drawn over it, and with the glow mask
// marking one small spot or nothing at all.
TEST_F(ScreenEffectTest, ColorDiffusionInOnePassDrawsWhatItsThreePassesDraw)
{
    enum Glow
    {
        e_All,  // no mask: the whole picture glows
        e_Spot, // the mask marks the top left rectangle only
        e_None, // the mask marks nothing
    };
    struct Case
    {
        float intensity;
        bool blur, smartBlur;
        Glow glow;
    };
    const Case cases[] = {{128.0f, true, false, e_All},  {255.0f, true, true, e_All}, {40.0f, false, false, e_All},
                          {255.0f, true, false, e_Spot}, {128.0f, true, true, e_Spot}, {128.0f, true, false, e_None}};
    const PCBloomComposite ways[] = {PCBloomComposite::e_Pairs, PCBloomComposite::e_WholeScreen,
                                     PCBloomComposite::e_WhereLit};
    for (const Case& c : cases)
    {
        std::vector<D3DCOLOR> before, frames[3];
        for (int way = 0; way < 3; way++)
        {
            PCScreenEffect_SetBloomComposite(ways[way]);
            // Rectangles of several colours and sizes on a dark grey ground;
            // with the mask, alpha marks what glows.
            const D3DCOLOR marked = c.glow == e_All ? 0xFF000000u : 0;
            Xbox_l_Clear(3, marked | 0x101010u);
            m_device->SetRenderState(D3DRS_ZENABLE, 0);
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
            Quad(2, 2, 9, 20, 0, marked | 0xFFFFFFu);
            Quad(12, 4, 14, 6, 0, marked | 0xFF4020u);
            Quad(17, 9, 29, 13, 0, marked | 0x30C0F0u);
            Quad(22, 16, 31, 24, 0, marked | 0x806000u);
            if (c.glow == e_Spot)
                Quad(3, 3, 6, 6, 0, 0xFFFFFFFFu);
            before = ReadBack();
            GameSettingsMgr::Get().SetEffectSwitch(c_l_OptionColorDiffusion, true);
            GameSettingsMgr::Get().SetEffectSwitch(c_l_OptionSmartBlur, c.smartBlur);
            PCAfterEffectsMgr::Enable(22, c.smartBlur);
            PCAfterEffectsMgr::SetParam(21, 0, c.glow == e_All ? 0.0f : 1.0f);
            PCAfterEffectsMgr::SetParam(21, 5, c.intensity);
            PCAfterEffectsMgr::SetParam(21, 6, c.blur ? 1.0f : 0.0f);
            PCAfterEffectsMgr::ApplyAll();
            frames[way] = ReadBack();
        }
        ASSERT_EQ(frames[0].size(), 32u * 24u);
        for (int way = 1; way < 3; way++)
        {
            ASSERT_EQ(frames[way].size(), frames[0].size());
            std::string wrong;
            for (int y = 0; y < 24; y++)
                for (int x = 0; x < 32; x++)
                {
                    const size_t i = static_cast<size_t>(y * 32 + x);
                    if (!WithinAStep(frames[0][i], frames[way][i]))
                        wrong += PixelName(x, y);
                }
            EXPECT_EQ(wrong, "") << "intensity " << c.intensity << " glow " << c.glow << " way " << way;
        }
        int lit = 0;
        for (size_t i = 0; i < before.size(); i++)
            lit += Red(frames[2][i]) > Red(before[i]) + 4;
        if (c.glow == e_All) // the bloom did show: most of the picture got lighter
        {
            EXPECT_GT(lit, 32 * 24 / 2) << "intensity " << c.intensity;
        }
        else if (c.glow == e_Spot && !c.smartBlur) // around the spot only
        {
            EXPECT_GT(lit, 10) << "intensity " << c.intensity;
            EXPECT_EQ(frames[2][20 * 32 + 30], before[20 * 32 + 30]) << std::hex << frames[2][20 * 32 + 30];
        }
        else if (c.glow == e_None && !c.smartBlur) // nothing glows: nothing changes
        {
            EXPECT_EQ(frames[2], before);
        }
    }
    PCScreenEffect_SetBloomComposite(PCBloomComposite::e_WhereLit);
    PCAfterEffectsMgr::SetParam(21, 0, 1.0f);
    PCAfterEffectsMgr::SetParam(21, 6, 1.0f);
}

TEST_F(ScreenEffectTest, MotionSmoothWithAStillCameraCopiesThePictureBack)
{
    Xbox_l_Clear(3, 0xFF604020u); // engine order: red 0x20, blue 0x60
    g_st_Display.st_Camera.st_Matrix.st_X = {1, 0, 0};
    g_st_Display.st_Camera.st_Matrix.st_Y = {0, 1, 0};
    g_st_Display.st_Camera.st_Matrix.st_Z = {0, 0, 1};
    Options(3);
    PCAfterEffectsMgr::Enable(4, true); // the reference is the camera's direction now
    PCAfterEffectsMgr::ApplyAll();
    const std::vector<D3DCOLOR> px = ReadBack();
    for (int i : {0, 12 * 32 + 16, 23 * 32 + 31})
    {
        EXPECT_NEAR(Red(px[i]), 0x20, 1) << i;
        EXPECT_NEAR(static_cast<int>(px[i] & 0xFF), 0x60, 1) << i;
    }
}

TEST_F(ScreenEffectTest, MotionBlurBlendsThePreviousFrameOverTheNewOne)
{
    // Strength 0.5: alpha int(0.5 x 255) = 127 of the previous frame.
    Options(4);
    PCAfterEffectsMgr::EnableAndSetParam(1, true, 0, 0.5f);
    // Frame 1, the left half white: the first frame after switching on is
    // left alone, but kept for the next.
    Picture(0, 0, 16, 24);
    const std::vector<D3DCOLOR> first = ReadBack();
    PCAfterEffectsMgr::ApplyAll();
    EXPECT_EQ(ReadBack(), first);
    // Frame 2, the right half white: each half is now half of each frame.
    Picture(16, 0, 32, 24);
    PCAfterEffectsMgr::ApplyAll();
    std::vector<D3DCOLOR> px = ReadBack();
    for (int i : {12 * 32 + 4, 12 * 32 + 27})
    {
        EXPECT_NEAR(Red(px[i]), 0x80, 2) << i << std::hex << " " << px[i];
        EXPECT_EQ(px[i] >> 24, 0xFFu) << i; // colour only
    }
    // Frame 3, black: half of frame 2 as it was shown, blur included, so
    // the trail fades by halves.
    Xbox_l_Clear(3, 0xFF000000u);
    PCAfterEffectsMgr::ApplyAll();
    px = ReadBack();
    EXPECT_NEAR(Red(px[12 * 32 + 4]), 0x40, 2);
    EXPECT_NEAR(Red(px[12 * 32 + 27]), 0x40, 2);
    // Switched off and on again: a first frame again.
    PCAfterEffectsMgr::Enable(1, false);
    PCAfterEffectsMgr::Enable(1, true);
    Xbox_l_Clear(3, 0xFF000000u);
    PCAfterEffectsMgr::ApplyAll();
    px = ReadBack();
    EXPECT_EQ(px[12 * 32 + 27] & 0xFFFFFFu, 0u);
}

TEST_F(ScreenEffectTest, SmartBlurSoftensEdgesAndKeepsEvenAreas)
{
    Options(1);
    PCAfterEffectsMgr::Enable(22, true);
    // An even colour stays as it is: the blurred copy is the same colour.
    Xbox_l_Clear(3, 0xFF604020u);
    PCAfterEffectsMgr::ApplyAll();
    for (D3DCOLOR c : ReadBack())
    {
        ASSERT_NEAR(Red(c), 0x20, 2) << std::hex << c;
        ASSERT_NEAR(static_cast<int>(c & 0xFF), 0x60, 2) << std::hex << c;
    }
    // A white square: the blurred copy (alpha 0x68) darkens the pixels just
    // inside its edge and lights those just outside; far from it, nothing.
    Picture(12, 8, 20, 16);
    PCAfterEffectsMgr::ApplyAll();
    const std::vector<D3DCOLOR> px = ReadBack();
    EXPECT_GT(Red(px[12 * 32 + 20]), 4) << std::hex << px[12 * 32 + 20];
    EXPECT_LT(Red(px[12 * 32 + 19]), 0xFB) << std::hex << px[12 * 32 + 19];
    EXPECT_GE(Red(px[12 * 32 + 19]), 0xFF - 0x68 - 1) << std::hex << px[12 * 32 + 19];
    EXPECT_NEAR(Red(px[12 * 32 + 16]), 0xFF, 2);
    EXPECT_EQ(px[2 * 32 + 2] & 0xFFFFFFu, 0u);
}

// SmartBlur's 256 x 256 picture made by one reduction of the effects' copy
// and by its 512 x 512 copy then the reduction: the blurred picture and the
// screen it is blended over the same to a step a channel, through the
// pixel-shader slots and through the fixed stages that stand in for them.
TEST_F(ScreenEffectTest, SmartBlurInOneReductionDrawsWhatItsCopyAndReductionDraw)
{
    Options(1);
    PCAfterEffectsMgr::Enable(22, true);
    const PCSmartBlurReduction ways[] = {PCSmartBlurReduction::e_CopyThenReduce, PCSmartBlurReduction::e_OnePass};
    for (const uint32_t caps : {c_ul_CapPixelShader | c_ul_CapVertexShader, 0u})
    {
        GameSettingsMgr::Get().SetHardwareCaps(caps | c_ul_CapColorDiffusion);
        PixelShaderSet::Init(m_device);
        std::vector<D3DCOLOR> before, screens[2], blurred[2];
        for (int way = 0; way < 2; way++)
        {
            PCScreenEffect_SetSmartBlurReduction(ways[way]);
            // Saturated, middle and dark colours, each with its own alpha,
            // whose doubled values round differently.
            Xbox_l_Clear(3, 0x40101010u);
            m_device->SetRenderState(D3DRS_ZENABLE, 0);
            m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
            Quad(2, 2, 9, 20, 0, 0xFFFFFFFFu);
            Quad(12, 4, 15, 7, 0, 0x80FF4020u);
            Quad(17, 9, 29, 13, 0, 0x7F7F8081u);
            Quad(22, 16, 31, 24, 0, 0xC0FE0103u);
            before = ReadBack();
            PCAfterEffectsMgr::ApplyAll();
            screens[way] = ReadBack();
            blurred[way] = ReadSurface(PCAfterEffectsMgr::GetSurface(2));
        }
        ASSERT_EQ(screens[0].size(), 32u * 24u);
        ASSERT_EQ(blurred[0].size(), 512u * 512u);
        EXPECT_NE(screens[1], before) << "caps " << caps; // the blur did show
        for (auto [a, b, width] : {std::tuple{&screens[0], &screens[1], 32}, {&blurred[0], &blurred[1], 512}})
        {
            ASSERT_EQ(a->size(), b->size());
            std::string wrong;
            for (size_t i = 0; i < a->size() && wrong.size() < 200; i++)
                if (!WithinAStep((*a)[i], (*b)[i]))
                    wrong += PixelName(static_cast<int>(i) % width, static_cast<int>(i) / width);
            EXPECT_EQ(wrong, "") << "caps " << caps << " width " << width;
        }
    }
    PCScreenEffect_SetSmartBlurReduction(PCSmartBlurReduction::e_OnePass);
    GameSettingsMgr::Get().SetHardwareCaps(c_ul_CapPixelShader | c_ul_CapVertexShader | c_ul_CapColorDiffusion);
    PixelShaderSet::Init(m_device);
}

TEST_F(ScreenEffectTest, WaterMaskCoversTheWaterPixelsOnly)
{
    // One wave-grid cell over the middle of the screen: clip co-ordinates
    // -0.5..0.5 at depth 0.5 under identity transforms, pixels 8-23 x 6-17.
    auto Water = [](int x, int y) { return x >= 8 && x < 24 && y >= 6 && y < 18; };
    GameSettingsMgr::Get().SetEffectSwitch(c_l_EffectWater, true);
    PCWaterRenderer::CreateTarget();
    ASSERT_NE(PCWaterRenderer::GetMaskTarget(), nullptr);
    // Engine records hold 4-byte addresses: the patch lives on the heap.
    struct Patch
    {
        MATH_tdst_Matrix identity{};
        OBJ_tdst_GameObject owner{};
        MDF_tdst_Modifier modifier{};
    };
    auto patch = std::make_unique<Patch>();
    MATH_tdst_Matrix& identity = patch->identity;
    identity.st_X = {1, 0, 0};
    identity.st_Y = {0, 1, 0};
    identity.st_Z = {0, 0, 1};
    identity.f_W = 1;
    PCVertexShaderState::SetProjection(&identity);
    OBJ_tdst_GameObject& owner = patch->owner;
    owner.ul_IdentityFlags = OBJ_C_IdentityFlag_BaseObject;
    owner.pst_Matrices = &identity;
    GEO_tdst_Object* mesh = GEO_Create(4, 0, 0, 0);
    const MATH_tdst_Vector corners[4] = {
        {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
    for (int i = 0; i < 4; i++)
        mesh->dst_Point[i] = corners[i];
    MDF_tdst_Modifier& modifier = patch->modifier;
    MDF_WaveGrid_Create(&owner, &modifier, nullptr);
    auto* grid = static_cast<MDF_tdst_WaveGrid*>(modifier.p_Data);
    MDF_WaveGrid_Build(grid, mesh);
    ASSERT_EQ(grid->l_CellsAcross * grid->l_CellsDown, 1);
    // A resting cell is drawn as one flat quad (the water option is on), a
    // moving one as its strip mesh.
    for (bool resting : {true, false})
    {
        SCOPED_TRACE(resting ? "resting" : "moving");
        grid->dpst_Cells[0]->ul_Flags = resting ? uint32_t{MDF_C_WaveCell_Resting} : 0u;
        grid->ul_Stepped = 1; // this frame's step, without the camera's view test
        grid->ul_Drawn = 0;
        // A frame of two colours, so that the mask's copy of it can be seen.
        Xbox_l_Clear(3, 0xFF604020u);
        m_device->SetRenderState(D3DRS_ZENABLE, 0);
        m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        m_device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
        m_device->SetVertexShader(nullptr);
        m_device->SetPixelShader(nullptr);
        Quad(0, 0, 4, 24, 0, 0xFF00FF00u);
        PCRenderStateCache::Invalidate();
        const std::vector<D3DCOLOR> before = ReadBack();
        PCWaterRenderer::ClearList();
        PCWaterRenderer::Register(&owner, &identity);
        PCWaterRenderer::Draw();

        const std::vector<D3DCOLOR> mask = ReadSurface(PCWaterRenderer::GetMaskTarget());
        ASSERT_EQ(mask.size(), 32u * 24u);
        std::string wrongAlpha, wrongColour;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 32; x++)
            {
                const int i = y * 32 + x;
                const std::string at = PixelName(x, y);
                if (mask[i] >> 24 != (Water(x, y) ? 0xFFu : 0u))
                    wrongAlpha += at;
                // Under the mask, the frame's own colours (through the 512 x 512
                // copy, which smooths the edge of the green band).
                if (x != 3 && x != 4 && (mask[i] & 0xFFFFFFu) != (before[i] & 0xFFFFFFu))
                    wrongColour += at;
            }
        EXPECT_EQ(wrongAlpha, "");
        EXPECT_EQ(wrongColour, "");
        // The surface the water refracts (B, 512 x 512) has the mask in its alpha.
        const std::vector<D3DCOLOR> b = ReadSurface(PCAfterEffectsMgr::GetSurface(1));
        ASSERT_EQ(b.size(), 512u * 512u);
        EXPECT_EQ(b[256 * 512 + 256] >> 24, 0xFFu);
        EXPECT_EQ(b[20 * 512 + 20] >> 24, 0u);
        // The water is drawn over its own pixels and nowhere else.
        const std::vector<D3DCOLOR> after = ReadBack();
        std::string changed;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 32; x++)
                if (!Water(x, y) && after[y * 32 + x] != before[y * 32 + x])
                    changed += PixelName(x, y);
        EXPECT_EQ(changed, "");
        EXPECT_NE(after[12 * 32 + 16] & 0xFFFFFFu, before[12 * 32 + 16] & 0xFFFFFFu);
    }

    PCWaterRenderer::ClearList();
    MDF_WaveGrid_Destroy(&modifier);
    GEO_FreeData(mesh);
    nok::Free(mesh);
    GameSettingsMgr::Get().SetEffectSwitch(c_l_EffectWater, false);
    PCWaterRenderer::Release();
}

TEST_F(ScreenEffectTest, WaterWithoutObjectsLeavesTheFrameAndItsCopyAlone)
{
    // Registrations stop at 10 a frame.
    std::vector<std::unique_ptr<OBJ_tdst_GameObject>> objects;
    MATH_tdst_Matrix m{};
    PCWaterRenderer::ClearList();
    for (int i = 0; i < 12; i++)
    {
        objects.push_back(std::make_unique<OBJ_tdst_GameObject>());
        PCWaterRenderer::Register(objects.back().get(), &m);
    }
    EXPECT_EQ(PCWaterRenderer::GetCount(), PCWaterRenderer::c_l_MaxObjects);
    EXPECT_TRUE(PCWaterRenderer::IsRegistered(objects[9].get()));
    EXPECT_FALSE(PCWaterRenderer::IsRegistered(objects[10].get()));
    PCWaterRenderer::ClearList();
    EXPECT_FALSE(PCWaterRenderer::IsRegistered(objects[0].get()));

    // A frame with no water: neither the back buffer nor texture A changes.
    Xbox_l_Clear(3, 0xFF102030u);
    PCAfterEffectsMgr::CopyBackBuffer(PCAfterEffectsMgr::GetSurface(0));
    Xbox_l_Clear(3, 0xFF405060u);
    const std::vector<D3DCOLOR> before = ReadBack();
    PCWaterRenderer::Draw();
    EXPECT_EQ(ReadBack(), before);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(512, 512, PCRender::Get().GetBackBufferFormat(),
                                                    D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(m_device->GetRenderTargetData(PCAfterEffectsMgr::GetSurface(0), copy), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const D3DCOLOR*>(lr.pBits)[256 * (lr.Pitch / 4) + 256] & 0xFFFFFFu, 0x302010u);
    copy->UnlockRect();
    copy->Release();
}

TEST_F(ScreenEffectTest, GlowMaskHoldsTheAlphaOfTheRecordedElementsOnly)
{
    // A square over the middle half of the screen, drawn with alpha writes
    // at alpha 0x80; identity transforms make its points clip co-ordinates.
    MATH_tdst_Matrix identity{};
    identity.st_X = {1, 0, 0};
    identity.st_Y = {0, 1, 0};
    identity.st_Z = {0, 0, 1};
    identity.f_W = 1;
    auto square = [&]
    {
        PCVertexShaderState::SetProjection(&identity);
        PCVertexShaderState::SetWorldMatrix(&identity);
        PCVertexShaderState::SetLighting(false, 0);
        PCVertexShaderState::SetImmediate(true);
        PCRenderStateCache::Set(0x8, 0, -1);
        auto* v = new PCElementVertex[6];
        const float h = 0.5f;
        // Counter-clockwise on screen: the engine's front faces.
        const MATH_tdst_Vector corners[6] = {{-h, h, 0.5f}, {-h, -h, 0.5f}, {h, h, 0.5f},
                                             {h, h, 0.5f},  {-h, -h, 0.5f}, {h, -h, 0.5f}};
        for (int i = 0; i < 6; i++)
            v[i] = {corners[i], {0, 0, 1}, 0x80FFFFFFu, 0, 0};
        PCGlowMaskRecorder::Record(nullptr, v, 2);
    };
    for (bool option : {false, true})
    {
        Options(option ? 2 : -1);
        Xbox_l_Clear(3, 0xFF000000u);
        square();
        PCAfterEffectPass_Draw();
        const std::vector<D3DCOLOR> px = ReadBack();
        if (!option)
        {
            // Without ColorDiffusion nothing is masked: alpha stays as cleared.
            EXPECT_EQ(px[12 * 32 + 16] >> 24, 0xFFu);
            PCAfterEffectsMgr::Enable(21, false);
            Options(2);
            PCAfterEffectPass_Draw(); // the pending record goes
            continue;
        }
        for (int i : {12 * 32 + 16, 7 * 32 + 9, 16 * 32 + 22})
            EXPECT_NEAR(static_cast<int>(px[i] >> 24), 0x80, 1) << i;
        for (int i : {0, 12 * 32 + 4, 2 * 32 + 16, 23 * 32 + 31})
            EXPECT_EQ(px[i] >> 24, 0u) << i;
        // Colour is never written by the mask.
        for (D3DCOLOR c : px)
            EXPECT_EQ(c & 0xFFFFFFu, 0u);
        EXPECT_EQ(PCGlowMaskRecorder::GetCount(), 0u);
    }
}
