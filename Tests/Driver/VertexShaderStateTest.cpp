// The vertex-shader state: constants, key bits and what Apply uploads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DISdata.h"
#include "LIGHTvertex.h"
#include "Math/MATHvars.h"
#include "PCVertexShaderState.h"
#include "RecordingDevice.h"
#include "VertexShaderMgr.h"

namespace
{
using Log = std::vector<std::string>;

// Positions are row vectors, with the translation in st_T. f_W must be 1 or the translation and
// the resulting w would be lost.
MATH_tdst_Matrix Identity()
{
    MATH_tdst_Matrix m{};
    m.st_X.x = m.st_Y.y = m.st_Z.z = 1.0f;
    m.f_W = 1.0f;
    return m;
}

void ExpectRegister(uint32_t reg, float x, float y, float z, float w)
{
    // This reads the state's own copy of the constants, so values can be checked before Apply has
    // sent them. The assertion ends this helper and not the calling test.
    const float* c = PCVertexShaderState::GetConstant(reg);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c[0], x, 1e-5f) << "c" << reg << ".x";
    EXPECT_NEAR(c[1], y, 1e-5f) << "c" << reg << ".y";
    EXPECT_NEAR(c[2], z, 1e-5f) << "c" << reg << ".z";
    EXPECT_NEAR(c[3], w, 1e-5f) << "c" << reg << ".w";
}

class VertexShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MATH_Init(); // the cosine table the cone angles go through
        VertexShaderMgr::Init(&m_device);
        PCVertexShaderState::Init(&m_device);
        // The first Apply sends the whole starting state. Clearing the log afterwards leaves each
        // test with the uploads it causes itself.
        PCVertexShaderState::Apply();
        m_device.m_as_Log.clear();
        // The light context is global, so values left by an earlier test would otherwise leak into
        // this one.
        LIGHT_gst_Context = LIGHT_tdst_Context{};
    }
    void TearDown() override
    {
        // The recording device is a member of the fixture, so shaders and pointers that refer to
        // it are dropped before it is destroyed.
        VertexShaderMgr::Release();
        PCVertexShaderState::Init(nullptr);
    }
    Log TakeApplied()
    {
        // Log entries read "VSC first count" for a constant upload and "VS" for a shader change.
        // The log is emptied on the way out, so a second call shows what changed since the first.
        PCVertexShaderState::Apply();
        // Shaders made for new keys are not what these tests look at.
        Log l;
        for (const std::string& line : m_device.m_as_Log)
            if (line != "CREATEVS")
                l.push_back(line);
        m_device.m_as_Log.clear();
        return l;
    }
    RecordingDevice m_device;
};

TEST_F(VertexShaderStateTest, TransformRegisters)
{
    ExpectRegister(16, 0.0f, 1.0f, 0.5f, 2.0f);
    EXPECT_EQ(PCVertexShaderState::GetKey(), 1u);
    // World: scale 2 and a translation; projection: a perspective-like matrix.
    MATH_tdst_Matrix w = Identity();
    w.st_X.x = w.st_Y.y = w.st_Z.z = 2.0f;
    w.st_T = {1.0f, 2.0f, 3.0f};
    PCVertexShaderState::SetWorldMatrix(&w);
    // One upload covers three matrices: c0-c3 world times projection, c4-c7 the transposed world
    // matrix and c8-c11 its inverse.
    EXPECT_EQ(TakeApplied(), (Log{"VSC 0 12"}));
    ExpectRegister(4, 2, 0, 0, 1); // transpose(W): column 0
    ExpectRegister(7, 0, 0, 0, 1);
    ExpectRegister(8, 0.5f, 0, 0, 0); // inverse(W), rows
    // The inverse of scale 2 with translation (1, 2, 3) is scale 0.5 with translation (-0.5, -1,
    // -1.5).
    ExpectRegister(11, -0.5f, -1.0f, -1.5f, 1);
    MATH_tdst_Matrix p{};
    p.st_X.x = 1.5f;
    p.st_Y.y = -2.0f;
    p.st_Z.z = 1.1f;
    p.f_ScaleZ = 1.0f; // m34
    p.st_T.z = -0.05f; // m43
    PCVertexShaderState::SetProjection(&p);
    // The product in c0-c3 depends on the projection, so its block is sent again together with
    // c21-c24.
    EXPECT_EQ(TakeApplied(), (Log{"VSC 0 12", "VSC 21 4"}));
    ExpectRegister(21, 1.5f, 0, 0, 0);
    ExpectRegister(23, 0, 0, 1.1f, -0.05f);
    ExpectRegister(24, 0, 0, 1, 0);
    // c0-c3 = transpose(W P): the object point (1, 0, 0) lands at x = (2 + 1) * 1.5.
    ExpectRegister(0, 3.0f, 0, 0, 1.5f);
    // Clip w is the dot product with c3. As m34 is 1, it equals the world z, which is 2z + 3 here.
    ExpectRegister(3, 0, 0, 2, 3);
    EXPECT_TRUE(TakeApplied().empty());
}

TEST_F(VertexShaderStateTest, LightsInEyeSpace)
{
    // Lights with lighting off do nothing.
    PCVertexShaderState::AddLight(VSLight_Directional);
    // The mask covers bits 1 to 13. Bits 2 to 13 hold four light kinds of three bits each.
    EXPECT_EQ(PCVertexShaderState::GetKey() & 0x3FFEu, 0u);
    MATH_tdst_Matrix w = Identity();
    w.st_T = {0.0f, 0.0f, 10.0f};
    PCVertexShaderState::SetWorldMatrix(&w);
    PCVertexShaderState::SetLighting(true, 0x00402010);
    // Engine colours keep red in the low byte, so 0x00402010 gives red 16, green 32 and blue 64.
    ExpectRegister(25, 16 / 255.0f, 32 / 255.0f, 64 / 255.0f, 1);
    LIGHT_tdst_Context& l = LIGHT_gst_Context;
    l.ul_Color = 0x00FF8000;
    l.f_Near = 2.0f;
    l.f_Far = 6.0f;
    l.f_InnerAngle = 0.2f;
    l.f_OuterAngle = 0.6f;
    l.st_Light.st_T = {1.0f, 2.0f, 3.0f};
    l.st_Light.st_Y = {0.0f, 0.0f, -2.0f};
    PCVertexShaderState::AddLight(VSLight_Spot);
    // The world matrix in force when the light is added moves its position: z is 3 + 10 = 13. The
    // direction in c27 is also brought to unit length.
    ExpectRegister(26, 1, 2, 13, 1);
    ExpectRegister(27, 0, 0, -1, 0);
    ExpectRegister(28, 0, 128 / 255.0f, 1, 1);
    const float* a = PCVertexShaderState::GetConstant(29);
    // c29 holds the far distance, 1 / (6 - 2) = 0.25, the cosine of the outer angle and one over
    // the difference of the cosines. The last two get wide tolerances because they come from a
    // table.
    EXPECT_FLOAT_EQ(a[0], 6.0f);
    EXPECT_FLOAT_EQ(a[1], 0.25f);
    EXPECT_NEAR(a[2], std::cos(0.6f), 1e-2f);
    EXPECT_NEAR(a[3], 1.0f / (std::cos(0.2f) - std::cos(0.6f)), 0.2f);
    // Equal cone angles: the largest float instead of a division by zero.
    l.f_InnerAngle = l.f_OuterAngle;
    PCVertexShaderState::AddLight(VSLight_Omni);
    // A light takes four registers from c26 on, so the second one fills c30-c33 and its cone scale
    // is c33.w.
    EXPECT_EQ(PCVertexShaderState::GetConstant(33)[3], 3.4028235e38f);
    PCVertexShaderState::AddLight(VSLight_Directional);
    PCVertexShaderState::AddLight(VSLight_AttenuatedDirectional);
    const uint32_t key = PCVertexShaderState::GetKey();
    // The kinds fill the key in the order the lights were added: spot 4, omni 3, directional 1,
    // attenuated directional 2.
    EXPECT_EQ(key >> 2 & 0xFFF, 4u | 3u << 3 | 1u << 6 | 2u << 9);
    // A fifth light is ignored.
    PCVertexShaderState::AddLight(VSLight_Spot);
    EXPECT_EQ(PCVertexShaderState::GetKey(), key);
    EXPECT_EQ(PCVertexShaderState::GetLightCount(), 4u);
    const Log applied = TakeApplied();
    // The light block is sent whole: the ambient colour in c25 and four lights of four registers
    // make 17.
    EXPECT_EQ(applied, (Log{"VS", "VSC 0 12", "VSC 25 17"}));
    // Lights added with lighting already on still go up.
    PCVertexShaderState::SetLighting(false, 0);
    EXPECT_EQ(PCVertexShaderState::GetKey() & 0x3FFEu, 0u);
    PCVertexShaderState::SetLighting(true, 0);
    // This flushes the change made by switching lighting on, so the next upload can come only from
    // AddLight.
    TakeApplied();
    PCVertexShaderState::AddLight(VSLight_Directional);
    EXPECT_EQ(TakeApplied(), (Log{"VS", "VSC 25 17"}));
}

TEST_F(VertexShaderStateTest, AddedColourLightsWithTheDisplaysColour)
{
    // The global pointer set below refers to this object. It is static so that it outlives the
    // test body, and the pointer is cleared at the end.
    static DISP_tdst_DisplayData s_st_Display;
    s_st_Display.ul_AddedColour = 0x00336699;
    DISP_gpst_Current = &s_st_Display;
    PCVertexShaderState::SetAddedColour(0, true);
    EXPECT_NE(PCVertexShaderState::GetKey() & VSKey_Lighting, 0u);
    // With 0 passed, the ambient colour comes from the display: 0x00336699 has red 0x99, green
    // 0x66 and blue 0x33.
    ExpectRegister(25, 0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1);
    EXPECT_EQ(TakeApplied(), (Log{"VS", "VSC 25 17"}));
    PCVertexShaderState::AddLight(VSLight_Omni);
    PCVertexShaderState::SetAddedColour(0, false);
    EXPECT_EQ(PCVertexShaderState::GetKey() & 0x3FFEu, 0u);
    DISP_gpst_Current = nullptr;
}

TEST_F(VertexShaderStateTest, BonesAndTextureMatrix)
{
    MATH_tdst_Matrix b = Identity();
    b.st_T = {4.0f, 5.0f, 6.0f};
    b.f_ScaleX = 2.0f;
    b.f_ScaleY = b.f_ScaleZ = 1.0f;
    b.ul_Type = MATH_Cul_Scale;
    PCVertexShaderState::SetBoneMatrix(1, &b);
    PCVertexShaderState::SetBoneCount(2);
    // Bone n starts at c42 + 3n, so bone 1 fills c45-c47. Row 0 is the x scale of 2 with the x
    // translation of 4 in w.
    ExpectRegister(45, 2, 0, 0, 4); // bone 1 row 0: scale baked, transposed
    ExpectRegister(47, 0, 0, 1, 6);
    EXPECT_NE(PCVertexShaderState::GetKey() & VSKey_Skinning, 0u);
    EXPECT_EQ(TakeApplied(), (Log{"VS", "VSC 42 6"}));
    // Far past the 50 bones of the block: only 50 are uploaded.
    PCVertexShaderState::SetBoneMatrix(60, &b);
    PCVertexShaderState::SetBoneCount(80);
    // Three registers for each of 50 bones make 150. The key already had the skinning bit, so no
    // shader change is logged.
    EXPECT_EQ(TakeApplied(), (Log{"VSC 42 150"}));

    // The starting key has the texture matrix bit; none clears it, and none again changes nothing.
    PCVertexShaderState::SetTextureMatrix(nullptr);
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_TextureMatrix, 0u);
    TakeApplied();
    PCVertexShaderState::SetTextureMatrix(nullptr);
    EXPECT_EQ(PCVertexShaderState::GetDirty(), 0u);
    const float t[6] = {1, 2, 3, 4, 5, 6};
    PCVertexShaderState::SetTextureTransform(t);
    // The transform is a 2 x 2 part followed by a translation. With (u, v, 1), the new u is 1u +
    // 2v + 5.
    ExpectRegister(12, 1, 2, 5, 0);
    ExpectRegister(13, 3, 4, 6, 0);
    EXPECT_EQ(TakeApplied(), (Log{"VS", "VSC 12 4"}));
    PCVertexShaderState::SetTextureMatrix(nullptr);
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_TextureMatrix, 0u);
}

TEST_F(VertexShaderStateTest, UnlitKeepsTheLayoutBits)
{
    const uint32_t kept = VSKey_SecondSetFirst | VSKey_Colour | VSKey_Normal | VSKey_Water | VSKey_Chrome0 |
                          VSKey_Chrome1 | VSKey_Halo;
    PCVertexShaderState::SetLighting(true, 0);
    PCVertexShaderState::SetBoneCount(3);
    PCVertexShaderState::SetSecondSetFirst(true);
    PCVertexShaderState::SetColour(true);
    PCVertexShaderState::SetNormal(true);
    PCVertexShaderState::SetChrome(0, true);
    PCVertexShaderState::SetChrome(1, true);
    PCVertexShaderState::SetChrome(2, true);
    PCVertexShaderState::SetHalo(true);
    PCVertexShaderState::SetTexSets(4);
    PCVertexShaderState::SetImmediate(true);
    const uint32_t before = PCVertexShaderState::GetKey() | VSKey_Water;
    TakeApplied();
    PCVertexShaderState::SetUnlit();
    const uint32_t key = PCVertexShaderState::GetKey();
    EXPECT_EQ(key & kept, before & kept & ~VSKey_Water);
    // The low half of the key, with the texture matrix bit and the light kinds, must come out
    // empty while the layout bits above it stay.
    EXPECT_EQ(key & 0xFFFFu, 0u);
    EXPECT_EQ(VSKey_TexSets(key), 1u);
    EXPECT_NE(key & VSKey_Transform, 0u);
    EXPECT_EQ(PCVertexShaderState::GetBoneCount(), 0u);
    // Going unlit changes the key alone, so no constant block is marked for upload.
    EXPECT_EQ(PCVertexShaderState::GetDirty(), uint32_t{PCVertexShaderState::Dirty_Key});
    // Unlit twice: nothing changed.
    TakeApplied();
    PCVertexShaderState::SetUnlit();
    EXPECT_EQ(PCVertexShaderState::GetDirty(), 0u);
}

TEST_F(VertexShaderStateTest, PointSpritesNeedLargePoints)
{
    m_device.m_f_MaxPointSize = 64.0f;
    PCVertexShaderState::SetPointSprites(true);
    PCVertexShaderState::SetKeyBit27(true);
    // A device limit of 64 is too small, so the request is refused and the bit stays clear.
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_PointSprites, 0u);
    m_device.m_f_MaxPointSize = 2048.5f;
    PCVertexShaderState::SetPointSprites(true);
    EXPECT_NE(PCVertexShaderState::GetKey() & VSKey_PointSprites, 0u);
    // The limit is cut to a whole number, 2048.5 to 2048, and kept in c19.x. The log below shows
    // it goes to the device without waiting for Apply.
    ExpectRegister(19, 2048, 0, 0, 0);
    EXPECT_EQ(m_device.m_as_Log, (Log{"VSC 19 1"}));
    PCVertexShaderState::SetPointSprites(false);
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_PointSprites, 0u);
    PCVertexShaderState::SetHaloPush(3.0f);
    // The halo push shares c19 with the point size, and x is 0 again by now.
    ExpectRegister(19, 0, 0, 3, 0);
}

TEST_F(VertexShaderStateTest, FogChromeWaterAndCopy)
{
    PCVertexShaderState::SetFog(true, 10.0f, 30.0f, 0.5f);
    // The last component is one over the fog range: 1 / (30 - 10) = 0.05.
    ExpectRegister(20, 10, 30, 0.5f, 0.05f);
    EXPECT_EQ(TakeApplied(), (Log{"VS", "VSC 20 1"}));
    MATH_tdst_Matrix m = Identity();
    m.st_Y.x = 0.5f;
    PCVertexShaderState::SetChromeConstants(&m);
    // Each register is a matrix column times -0.5 with 0.5 in w, which maps a normal component
    // from -1..1 to 1..0. The x column (1, 0.5, 0) gives (-0.5, -0.25, 0).
    ExpectRegister(17, -0.5f, -0.25f, 0, 0.5f);
    ExpectRegister(18, 0, -0.5f, 0, 0.5f);
    EXPECT_EQ(TakeApplied(), (Log{"VSC 17 2"}));
    PCVertexShaderState::SetWater(true);
    ExpectRegister(12, 0.6f, 0.36f, 0.04375f, 0.009375f);
    ExpectRegister(13, 0.5f, 0, 1, 3);
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    PCVertexShaderState::SetWaterConstants(colour, &m);
    ExpectRegister(14, 0.1f, 0.2f, 0.3f, 0.4f);
    // The water constants go to the device at once. They share c12-c15 with the texture matrix, so
    // switching water off has to send the ordinary registers again.
    EXPECT_EQ(m_device.m_as_Log, (Log{"VSC 12 2", "VSC 14 1"}));
    m_device.m_as_Log.clear();
    PCVertexShaderState::SetWater(false);
    EXPECT_EQ(m_device.m_as_Log, (Log{"VS", "VSC 12 4", "VSC 17 2"}));

    // A saved state copied back: same key as applied, so no shader change; no bones, so
    // only the transforms, fog and texture registers are sent.
    const PCVertexShaderState saved = PCVertexShaderState::Current();
    PCVertexShaderState::SetFog(false, 0, 0, 0);
    PCVertexShaderState::CopyFrom(saved);
    EXPECT_EQ(PCVertexShaderState::GetDirty() & (PCVertexShaderState::Dirty_Key | PCVertexShaderState::Dirty_Bones |
                                                 PCVertexShaderState::Dirty_Lights),
              0u);
    m_device.m_as_Log.clear();
    // The transforms are sent although this test never set them: copying a state marks such groups
    // for upload without comparing their values.
    EXPECT_EQ(TakeApplied(), (Log{"VSC 0 12", "VSC 21 4", "VSC 20 1"}));
}
} // namespace
