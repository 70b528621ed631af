// The render-state cache: which device states a word and a flags word send,
// read from the log of a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GameSettingsMgr.h"
#include "MATstruct.h"
#include "PCDriverObjects.h"
#include "PCGraphics.h"
#include "PCRenderStateCache.h"
#include "PCVertexShaderState.h"
#include "RecordingDevice.h"

namespace
{
using Log = std::vector<std::string>;

// Builds the text expected in the log for a render state, with type and value in decimal:
// RS(D3DRS_ZENABLE, 0) gives "RS 7 0". Tests compare whole strings, so the format must match what
// the recording device writes.
std::string RS(D3DRENDERSTATETYPE s, DWORD v)
{
    return "RS " + std::to_string(s) + " " + std::to_string(v);
}
std::string TSS(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v)
{
    return "TSS " + std::to_string(stage) + " " + std::to_string(t) + " " + std::to_string(v);
}
// The stage is fixed at 0, so only the first stage's sampler states can be checked with this.
std::string SS(D3DSAMPLERSTATETYPE t, DWORD v)
{
    return "SS 0 " + std::to_string(t) + " " + std::to_string(v);
}

// Flags given to Apply, not bits of the word given to Set. Without c_ul_ZTest the cache sends
// D3DRS_ZENABLE 0.
constexpr uint32_t c_ul_ZTest = 0x1000000;
constexpr uint32_t c_ul_FogWanted = 0x4000;

// Gives each test a cache bound to its own recording device, in a known state and with an empty
// log. A test changes state through Set and Apply, then reads with Take what was sent since the
// last Take.
class RenderStateCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object is shared by the whole process, so its values are read here before
        // being overwritten and put back in TearDown.
        GameSettingsMgr& s = GameSettingsMgr::Get();
        m_caps = s.GetCapabilityBits();
        m_renderCaps = s.GetRenderCapabilityBits();
        m_fog = s.GetEffectSwitch(8);
        s.SetHardwareCaps(c_ul_CapPixelFog);
        s.SetRenderCapabilityBits(0);
        s.SetEffectSwitch(8, true);
        PCVertexShaderState::Init(nullptr);
        PCRenderStateCache::Init(&m_device);
        PCTextureMgr::Get().Init(&m_device, 0, 0);
        // Applies word 0, reference 0, texture 0 and c_ul_ZTest once and drops the log. Tests then
        // see only what differs from this start; without it, the first Apply of a test would also
        // send the groups left pending by Init.
        PCRenderStateCache::Set(0, 0, 0);
        PCRenderStateCache::Apply(c_ul_ZTest);
        m_device.m_as_Log.clear();
    }
    void TearDown() override
    {
        GameSettingsMgr& s = GameSettingsMgr::Get();
        s.SetHardwareCaps(m_caps);
        s.SetRenderCapabilityBits(m_renderCaps);
        s.SetEffectSwitch(8, m_fog);
        // The device is a member of the fixture and dies with it, so the cache must let go of its
        // pointer here.
        PCRenderStateCache::Init(nullptr);
        PCTextureMgr::Get().Close();
    }
    // Returns the log and empties it, so two calls in a row never report the same line twice.
    Log Take()
    {
        Log l = m_device.m_as_Log;
        m_device.m_as_Log.clear();
        return l;
    }
    // Looks for one whole line, wherever it stands and however often it occurs. Tests that care
    // about order or extra lines compare the complete log instead.
    bool Sent(const Log& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // Whether any render state of this type was sent.
    bool SentState(const Log& log, D3DRENDERSTATETYPE s)
    {
        // The trailing space ends the number, so that type 7 does not also match "RS 70 ...".
        const std::string prefix = "RS " + std::to_string(s) + " ";
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    RecordingDevice m_device;
    uint32_t m_caps = 0, m_renderCaps = 0;
    bool m_fog = false;
};

TEST_F(RenderStateCacheTest, RepeatedWordSendsOnlyTextureAndStageOps)
{
    const uint32_t word = 0x00010017; // wrap, filtered, alpha test, blend mode 1
    PCRenderStateCache::Set(word, 0x80, 3);
    PCRenderStateCache::Apply(c_ul_ZTest);
    EXPECT_GT(Take().size(), 3u);
    PCRenderStateCache::Set(word, 0x80, 3);
    PCRenderStateCache::Set(word, 0x80, 3);
    PCRenderStateCache::Apply(c_ul_ZTest);
    // The word, reference and texture are unchanged, so no group is pending, yet Apply still binds
    // the texture and sends both stage operations. The comparison is exact, order included.
    EXPECT_EQ(Take(), (Log{"TEX 0", TSS(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X), TSS(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE)}));
    // No texture: diffuse only.
    PCRenderStateCache::Set(word, 0x80, -1);
    PCRenderStateCache::Apply(c_ul_ZTest);
    // "TEX 0" names the stage, not the texture, so it reads the same for texture 3 and for none.
    // Only the stage operations tell the two cases apart.
    EXPECT_EQ(Take(),
              (Log{"TEX 0", TSS(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), TSS(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2)}));
    // A changed reference alone sends the alpha-test group.
    PCRenderStateCache::Set(word, 0x40, -1);
    PCRenderStateCache::Apply(c_ul_ZTest);
    const Log l = Take();
    EXPECT_TRUE(Sent(l, RS(D3DRS_ALPHAREF, 0x40)));
    EXPECT_TRUE(Sent(l, RS(D3DRS_ALPHAFUNC, D3DCMP_GREATER)));
    // The three lines that come with each Apply, plus three for the alpha test, of which the
    // reference and the compare function are checked above.
    EXPECT_EQ(l.size(), 6u);
}

TEST_F(RenderStateCacheTest, DriverTableEntry)
{
    // The arguments are texture, word and a value whose top byte is the alpha reference:
    // 0x7F001234 gives 0x7F, and the low bits do not reach it. Texture 0xFFFFFFFF is read back as
    // -1, no texture.
    Xbox_v_SetRenderState(0xFFFFFFFFu, 0x00000010, 0x7F001234);
    EXPECT_EQ(PCRenderStateCache::GetTexture(), -1);
    EXPECT_EQ(PCRenderStateCache::GetWord(), 0x10u);
    PCRenderStateCache::Apply(c_ul_ZTest);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_ALPHAREF, 0x7F)));
}

TEST_F(RenderStateCacheTest, ApplySwitchOffBindsTheTextureOnly)
{
    PCRenderStateCache::SetApplySwitch(false);
    PCRenderStateCache::Set(0x00040000, 0, 2);
    PCRenderStateCache::Apply(0);
    EXPECT_EQ(Take().size(), 3u);
    PCRenderStateCache::SetApplySwitch(true);
    // No Set comes between, so the blend and Z states found here were kept pending while the
    // switch was off, not lost.
    PCRenderStateCache::Apply(0);
    const Log l = Take();
    EXPECT_TRUE(Sent(l, RS(D3DRS_SRCBLEND, D3DBLEND_ONE)));
    EXPECT_TRUE(Sent(l, RS(D3DRS_ZENABLE, 0)));
}

// One word and the blending it must give. D3DBLEND values start at 1, which leaves 0 free as the
// marker in src.
struct BlendCase
{
    uint32_t word;
    DWORD enable, src, dst; // src 0: factors not sent
};

TEST_F(RenderStateCacheTest, BlendModes)
{
    // Bits 16 to 19 hold the mode; 0x80 and 0x1000 pick variants of it. For 0x00031080, mode 3,
    // 0x1000 takes destination alpha instead of source alpha and 0x80 inverts it, giving
    // INVDESTALPHA. In mode 1, 0x80 swaps the two factors and 0x1000 turns blending off.
    const BlendCase cases[] = {
        {0x00000000, 0, D3DBLEND_ONE, D3DBLEND_ZERO},
        {0x00010000, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
        {0x00010080, 1, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA},
        {0x00011000, 0, 0, 0},
        {0x00020000, 1, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
        {0x00021000, 1, D3DBLEND_ONE, D3DBLEND_DESTALPHA},
        {0x00030000, 1, D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
        {0x00030080, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
        {0x00031000, 1, D3DBLEND_ZERO, D3DBLEND_DESTALPHA},
        {0x00031080, 1, D3DBLEND_ZERO, D3DBLEND_INVDESTALPHA},
        {0x00040000, 1, D3DBLEND_ONE, D3DBLEND_ONE},
        {0x00050000, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
        {0x000F0000, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
        {0x00060000, 1, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
        {0x00061000, 1, D3DBLEND_DESTALPHA, D3DBLEND_ONE},
        {0x00070000, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
        {0x00070080, 1, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
    };
    for (const BlendCase& c : cases)
    {
        SCOPED_TRACE(c.word);
        // Passing through mode 8 makes the next word a change of blend mode. Without it the first
        // case, word 0, would equal the state left by SetUp and send no blend state.
        PCRenderStateCache::Set(0x00080000, 0, 0); // mode 8 sends nothing
        PCRenderStateCache::Apply(c_ul_ZTest);
        EXPECT_FALSE(SentState(Take(), D3DRS_ALPHABLENDENABLE));
        PCRenderStateCache::Set(c.word, 0, 0);
        PCRenderStateCache::Apply(c_ul_ZTest);
        const Log l = Take();
        EXPECT_TRUE(Sent(l, RS(D3DRS_ALPHABLENDENABLE, c.enable)));
        if (c.src == 0)
        {
            // Blending off, the factors of before kept.
            EXPECT_FALSE(SentState(l, D3DRS_SRCBLEND));
            EXPECT_FALSE(SentState(l, D3DRS_DESTBLEND));
        }
        else
        {
            EXPECT_TRUE(Sent(l, RS(D3DRS_SRCBLEND, c.src)));
            EXPECT_TRUE(Sent(l, RS(D3DRS_DESTBLEND, c.dst)));
        }
    }
}

TEST_F(RenderStateCacheTest, FogNeedsAModeThatAllowsIt)
{
    // SetFog reaches the device at once, without waiting for Apply.
    PCRenderStateCache::SetFog(true);
    EXPECT_EQ(Take(), (Log{RS(D3DRS_FOGENABLE, 1)}));
    PCRenderStateCache::Apply(c_ul_ZTest | c_ul_FogWanted);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_FOGENABLE, 1)));
    PCRenderStateCache::Set(0x00040000, 0, 0); // additive
    EXPECT_FALSE(PCRenderStateCache::GetFogAllowed());
    PCRenderStateCache::Apply(c_ul_ZTest | c_ul_FogWanted);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_FOGENABLE, 0)));
    for (uint32_t mode : {0u, 1u, 2u, 3u, 7u})
    {
        // Additive mode forbids fog, so going back to it each time proves that the next mode
        // allows it again, rather than leaving an earlier answer standing.
        PCRenderStateCache::Set(0x00040000, 0, 0);
        PCRenderStateCache::Set(mode << 16, 0, 0);
        EXPECT_TRUE(PCRenderStateCache::GetFogAllowed()) << mode;
    }
    // The option, the capability and the object's flag each switch it off.
    PCRenderStateCache::Apply(c_ul_ZTest);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_FOGENABLE, 0)));
    // The last mode of the loop, 7, allows fog and the flag below asks for it, so only this option
    // can account for the 0.
    GameSettingsMgr::Get().SetEffectSwitch(8, false);
    PCRenderStateCache::Apply(c_ul_ZTest | c_ul_FogWanted);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_FOGENABLE, 0)));
}

TEST_F(RenderStateCacheTest, ZEnableAndCulling)
{
    // Render capability 4 turns Z enable from 1 into 255, but only together with c_ul_ZTest;
    // without that flag it stays 0. Flag 0x2000 reverses the culling, and 0x800 beside it switches
    // culling off.
    struct
    {
        uint32_t flags, renderCaps;
        DWORD z, cull;
    } const cases[] = {
        {0, 0, 0, D3DCULL_CW},
        {0, 4, 0, D3DCULL_CW},
        {c_ul_ZTest, 0, 1, D3DCULL_CW},
        {c_ul_ZTest | 0x2000, 4, 255, D3DCULL_CCW},
        {c_ul_ZTest | 0x2800, 0, 1, D3DCULL_NONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.flags);
        GameSettingsMgr::Get().SetRenderCapabilityBits(c.renderCaps);
        // The first two cases have the same flags, so without this the second would have nothing
        // to send.
        PCRenderStateCache::Invalidate();
        PCRenderStateCache::Apply(c.flags);
        const Log l = Take();
        EXPECT_TRUE(Sent(l, RS(D3DRS_ZENABLE, c.z)));
        EXPECT_TRUE(Sent(l, RS(D3DRS_CULLMODE, c.cull)));
    }
    // The same flags again: no Z or culling state.
    PCRenderStateCache::Apply(c_ul_ZTest | 0x2800);
    EXPECT_FALSE(SentState(Take(), D3DRS_ZENABLE));
}

TEST_F(RenderStateCacheTest, WordGroups)
{
    // Colour write off with alpha written, Z write off, texture-factor alpha and colour.
    PCRenderStateCache::Set(0x00004648, 0, 0);
    PCRenderStateCache::Apply(c_ul_ZTest);
    Log l = Take();
    EXPECT_TRUE(Sent(l, RS(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_ALPHA)));
    EXPECT_TRUE(Sent(l, RS(D3DRS_ZWRITEENABLE, 0)));
    EXPECT_TRUE(Sent(l, TSS(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR)));
    EXPECT_TRUE(Sent(l, TSS(0, D3DTSS_COLORARG2, D3DTA_TFACTOR)));
    EXPECT_TRUE(Sent(l, RS(D3DRS_TEXTUREFACTOR, 0xFF000000)));
    EXPECT_EQ(PCRenderStateCache::GetTextureFactor(), 0xFF000000u);
    // Sampler: clamp and point sampling with a linear mip filter.
    PCRenderStateCache::Set(0x00004649, 0, 0);
    PCRenderStateCache::Apply(c_ul_ZTest);
    l = Take();
    EXPECT_TRUE(Sent(l, SS(D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP)));
    EXPECT_TRUE(Sent(l, SS(D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)));
    EXPECT_TRUE(Sent(l, SS(D3DSAMP_MIPFILTER, D3DTEXF_LINEAR)));
    EXPECT_FALSE(SentState(l, D3DRS_ZWRITEENABLE));
    // The texture factor written directly, red and blue exchanged on the way out.
    PCRenderStateCache::SetTextureFactor(0x80112233);
    PCRenderStateCache::Apply(c_ul_ZTest);
    EXPECT_TRUE(Sent(Take(), RS(D3DRS_TEXTUREFACTOR, 0x80332211)));
}

TEST_F(RenderStateCacheTest, DepthBiasOnlyWithTheCapabilityAndAChange)
{
    // Only the pixel fog capability is set here, so the call is ignored and the bias is not even
    // stored: otherwise the call with zeros below would count as a change.
    PCRenderStateCache::SetDepthBias(0.0f, -2e-6f);
    EXPECT_EQ(PCRenderStateCache::GetDirty(), 0u);
    GameSettingsMgr::Get().SetHardwareCaps(0x200000);
    PCRenderStateCache::SetDepthBias(0.0f, 0.0f);
    EXPECT_EQ(PCRenderStateCache::GetDirty(), 0u);
    PCRenderStateCache::SetDepthBias(0.0f, -2e-6f);
    EXPECT_EQ(PCRenderStateCache::GetDirty(), uint32_t{PCRenderStateCache::Group_DepthBias});
    PCRenderStateCache::Apply(c_ul_ZTest);
    const float bias = -2e-6f;
    DWORD bits;
    // D3DRS_DEPTHBIAS takes the bits of a float in a DWORD. A cast would convert the value instead
    // and give 0.
    std::memcpy(&bits, &bias, 4);
    const Log l = Take();
    EXPECT_TRUE(Sent(l, RS(D3DRS_DEPTHBIAS, bits)));
    EXPECT_TRUE(Sent(l, RS(D3DRS_SLOPESCALEDEPTHBIAS, 0)));
}

TEST_F(RenderStateCacheTest, SecondStageAndChrome)
{
    MTL_tdst_Layer layer{};
    layer.w_Texture = 5;
    layer.ul_Flags = 0x00010020 | 2u << 20; // alpha written, blend mode 1, chrome
    layer.ul_Anim = 0x7F000000;
    PCRenderStateCache::Set(0x00000400, 0, 9); // base: texture-factor alpha
    // Drops whatever the base word logged, so that the exact comparison below covers
    // BindSecondStage alone.
    Take();
    PCRenderStateCache::BindSecondStage(&layer);
    // The layer's flags replace the base word, less bit 0x20: 0x00210020 becomes 0x00210000, and
    // the base's 0x400 is gone. The current texture stays the base's 9, because the layer's is
    // bound to stage 1.
    EXPECT_EQ(PCRenderStateCache::GetWord(), (0x00010000u | 2u << 20));
    EXPECT_EQ(PCRenderStateCache::GetTexture(), 9);
    const uint32_t key = PCVertexShaderState::GetKey();
    EXPECT_EQ(key & (VSKey_Chrome0 | VSKey_Chrome1), VSKey_Chrome1);
    EXPECT_EQ(Take(), (Log{"TEX 1", "PSC 0 1"}));
    PCRenderStateCache::ReleaseSecondStage();
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_Chrome1, 0u);
    EXPECT_EQ(Take(), (Log{"TEX 1"}));
    // Chrome on stage 0 from the word's generation bits, off again with another value.
    PCRenderStateCache::Set(0, 0, 0);
    PCRenderStateCache::Set(2u << 20, 0, 0);
    EXPECT_NE(PCVertexShaderState::GetKey() & VSKey_Chrome0, 0u);
    PCRenderStateCache::Set(1u << 20, 0, 0);
    EXPECT_EQ(PCVertexShaderState::GetKey() & VSKey_Chrome0, 0u);
}

TEST_F(RenderStateCacheTest, InvalidateSendsEveryGroup)
{
    // Neither word nor flags change after SetUp, so the states found below are due to this call.
    // Depth bias is among them although its capability is off here: that capability holds back
    // SetDepthBias, not the sending.
    PCRenderStateCache::Invalidate();
    PCRenderStateCache::Apply(c_ul_ZTest);
    const Log l = Take();
    for (D3DRENDERSTATETYPE s : {D3DRS_COLORWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZWRITEENABLE,
                                 D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_FOGENABLE,
                                 D3DRS_TEXTUREFACTOR, D3DRS_DEPTHBIAS})
        EXPECT_TRUE(SentState(l, s)) << s;
    EXPECT_EQ(PCRenderStateCache::GetDirty(), 0u);
}
} // namespace
