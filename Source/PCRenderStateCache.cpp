/*
 * Turns a packed render-state word into Direct3D 9 device states while avoiding calls for groups
 * that have not changed. Set compares the new word with the stored one and marks dirty bits;
 * Apply, called before a draw, sends the marked groups and clears the marks. The state is one
 * shared object reached through Instance, so a draw sees whatever the latest Set, SetFog or
 * SetDepthBias left there. Init must supply a device first, since Apply returns at once without
 * one. Code that writes these device states itself has to call Invalidate, or the cache goes on
 * trusting its own last values.
 */
#include "PCRenderStateCache.h"

#include <cstring>

#include "DISdata.h"
#include "DISwork.h"
#include "GameSettingsMgr.h"
#include "MATstruct.h"
#include "PCDriverObjects.h"
#include "PCRender.h"
#include "PCVertexShaderState.h"
#include "PCStaticInit.h"

namespace
{
constexpr uint32_t c_ul_WordSampler = 0x7;
constexpr uint32_t c_ul_WordColourWrite = 0x68;
constexpr uint32_t c_ul_WordAlphaTest = 0x90;
constexpr uint32_t c_ul_WordNoZWrite = 0x200;
// Mode in bits 16 to 19 plus the variant and invert bits, since ApplyBlend picks its factors from
// the three together.
constexpr uint32_t c_ul_WordBlend = 0x000F1080;
constexpr uint32_t c_ul_WordTextureFactor = 0xE400;
constexpr uint32_t c_ul_WordUVGen = 0x00F00000;
// Shared by the alpha test and the blend: a change of this bit marks both groups in Set.
constexpr uint32_t c_ul_Invert = 0x80;
constexpr uint32_t c_ul_Variant = 0x1000;
constexpr uint32_t c_ul_FactorAlpha = 0x400;

constexpr uint32_t c_ul_FlagZTest = 0x1000000;
constexpr uint32_t c_ul_FlagNoCull = 0x800;
constexpr uint32_t c_ul_FlagCCW = 0x2000;
constexpr uint32_t c_ul_FlagFog = 0x4000;

constexpr uint32_t c_ul_CapZBias = 0x200000;
constexpr uint32_t c_ul_RenderCapZEnableFix = 0x4;
constexpr int32_t c_l_EffectFog = 8;
constexpr uint32_t c_ul_UVGenChrome = 2;

uint32_t BlendMode(uint32_t word)
{
    return word >> 16 & 0xF;
}

// The drawing context's constant and XOR colours, when a display exists.
uint32_t ContextColour(uint32_t alphaOrMask)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const DISP_tdst_WorkBuffer* w = d ? DISP_pst_Work(d) : nullptr;
    if (!w)
        return alphaOrMask;
    // The mask is ORed in before the XOR. With constant 0x00102030, mask 0xFF000000 and extra 0
    // the result is 0xFF102030; a non-zero top byte in the extra colour still changes the alpha
    // afterwards.
    return (w->ul_ConstantColor | alphaOrMask) ^ w->ul_ExtraColor;
}

const MATH_tdst_Matrix* ObjectToEye()
{
    return DISP_gpst_Current ? DISP_gpst_Current->st_MatrixStack.pst_Top.Get() : nullptr;
}

// Turning it on also hands over the current object-to-eye matrix, so the display's matrix stack
// must already hold the object being drawn. Without a display the constants stay as they were.
void Chrome(uint32_t stage, bool on)
{
    PCVertexShaderState::SetChrome(stage, on);
    if (on)
        if (const MATH_tdst_Matrix* m = ObjectToEye())
            PCVertexShaderState::SetChromeConstants(m);
}
} // namespace

PCRenderStateCache& PCRenderStateCache::Instance()
{
    return PCStaticObject<PCRenderStateCache, PCStatic_RenderStateCache, false>::Get();
}

void PCRenderStateCache::Init(IDirect3DDevice9* device)
{
    // Assigning a fresh object drops the earlier state and leaves every group dirty, so the first
    // Apply on a device sends them all. The device goes in afterwards because the assignment
    // clears it.
    Instance() = PCRenderStateCache();
    Instance().m_pst_Device = device;
}

void PCRenderStateCache::Set(uint32_t word, uint32_t reference, int32_t texture)
{
    PCRenderStateCache& c = Instance();
    // A bit is set here where the old and new words differ: 0x00010003 after 0x00000001 gives
    // 0x00010002, which marks the sampler, blend and fog groups.
    const uint32_t d = word ^ c.m_ul_Word;
    if (d & c_ul_WordSampler)
        c.m_ul_Dirty |= Group_Sampler;
    if (d & c_ul_WordColourWrite)
        c.m_ul_Dirty |= Group_ColourWrite;
    if ((d & c_ul_WordAlphaTest) || reference != c.m_ul_AlphaRef)
    {
        c.m_ul_Dirty |= Group_AlphaTest;
        c.m_ul_AlphaRef = reference;
    }
    if (d & c_ul_WordNoZWrite)
        c.m_ul_Dirty |= Group_ZWrite;
    if (d & c_ul_WordBlend)
        c.m_ul_Dirty |= Group_Blend;
    if (d & (c_ul_FactorAlpha | c_ul_WordTextureFactor))
    {
        c.m_ul_Dirty |= Group_TextureFactor;
        c.m_ul_AlphaOrMask = (word & c_ul_FactorAlpha) ? 0xFF000000u : 0;
    }
    // The context's colours can change while the word stays the same, so the factor is recomputed
    // on each Set and compared by value. This also replaces a colour written by SetTextureFactor.
    const uint32_t factor = ContextColour(c.m_ul_AlphaOrMask);
    if (factor != c.m_ul_TextureFactor)
    {
        c.m_ul_Dirty |= Group_TextureFactor;
        c.m_ul_TextureFactor = factor;
    }
    if (BlendMode(d))
    {
        const uint32_t mode = BlendMode(word);
        // Worked out on a change of mode alone; the stored flag stays right in between because it
        // depends on nothing else.
        c.m_ul_FogAllowed = mode <= 3 || mode == 7;
        c.m_ul_Dirty |= Group_Fog;
    }
    if (d & c_ul_WordUVGen)
        Chrome(0, (word >> 20 & 0xF) == c_ul_UVGenChrome);
    // No dirty bit is needed for the texture: Apply binds it on each call.
    c.m_l_Texture = texture;
    c.m_pst_Override = nullptr;
    c.m_ul_Word = word;
}

void PCRenderStateCache::SetOverrideTexture(IDirect3DBaseTexture9* texture)
{
    PCRenderStateCache& c = Instance();
    c.m_pst_Override = texture;
    c.m_ul_Dirty |= Group_Sampler;
}

// Picks source and destination factors from mode, invert and variant. Mode 1 with source alpha
// 0.25 gives 0.25 source + 0.75 picture, and with the invert bit 0.75 source + 0.25 picture. The
// variant bit makes modes 2, 3 and 6 read the target's alpha instead of the source's.
void PCRenderStateCache::ApplyBlend(IDirect3DDevice9* d) const
{
    const uint32_t w = m_ul_Word;
    const bool inv = (w & c_ul_Invert) != 0, variant = (w & c_ul_Variant) != 0;
    DWORD src, dst;
    switch (BlendMode(w))
    {
    case 0:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        src = D3DBLEND_ONE;
        dst = D3DBLEND_ZERO;
        break;
    case 1:
        if (variant)
        {
            // Blending off, factors left as they were.
            d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
            return;
        }
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = inv ? D3DBLEND_INVSRCALPHA : D3DBLEND_SRCALPHA;
        dst = inv ? D3DBLEND_SRCALPHA : D3DBLEND_INVSRCALPHA;
        break;
    case 2:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = D3DBLEND_ONE;
        dst = variant ? D3DBLEND_DESTALPHA : D3DBLEND_SRCALPHA;
        break;
    case 3:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = D3DBLEND_ZERO;
        if (variant)
            dst = inv ? D3DBLEND_INVDESTALPHA : D3DBLEND_DESTALPHA;
        else
            dst = inv ? D3DBLEND_INVSRCALPHA : D3DBLEND_SRCALPHA;
        break;
    case 4:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = D3DBLEND_ONE;
        dst = D3DBLEND_ONE;
        break;
    case 5:
    case 15:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = D3DBLEND_ZERO;
        dst = D3DBLEND_INVSRCCOLOR;
        break;
    case 6:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = variant ? D3DBLEND_DESTALPHA : D3DBLEND_SRCALPHA;
        dst = D3DBLEND_ONE;
        break;
    case 7:
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        src = D3DBLEND_ZERO;
        dst = inv ? D3DBLEND_INVSRCCOLOR : D3DBLEND_SRCCOLOR;
        break;
    // Modes 8 to 14 touch no state and keep the previous draw's blending.
    default:
        return;
    }
    d->SetRenderState(D3DRS_SRCBLEND, src);
    d->SetRenderState(D3DRS_DESTBLEND, dst);
}

void PCRenderStateCache::Apply(uint32_t flags)
{
    PCRenderStateCache& c = Instance();
    IDirect3DDevice9* d = c.m_pst_Device;
    if (!d)
        return;
    // Texture and stage operations are sent on each call, dirty or not, and before the switch
    // test, so they still work while SetApplySwitch is off.
    if (c.m_pst_Override)
    {
        d->SetTexture(0, c.m_pst_Override);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    }
    else
    {
        PCTextureMgr::Get().BindTexture(0, static_cast<uint32_t>(c.m_l_Texture));
        const bool none = c.m_l_Texture == -1;
        d->SetTextureStageState(0, D3DTSS_COLOROP, none ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE2X);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, none ? D3DTOP_SELECTARG2 : D3DTOP_MODULATE);
    }
    // Leaves the dirty bits alone, so changes made meanwhile are sent by the first Apply after the
    // switch is back on.
    if (!c.m_ul_ApplySwitch)
        return;
    const uint32_t w = c.m_ul_Word;
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    if (c.m_ul_Dirty & Group_Sampler)
    {
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, (w & 1) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
        d->SetSamplerState(0, D3DSAMP_ADDRESSV, (w & 2) ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
        DWORD mag = D3DTEXF_POINT, mip = D3DTEXF_LINEAR;
        if (w & 4)
        {
            // Level 0 gives point sampling, level 1 linear within a mip level, level 2 and up
            // linear between mip levels too. A changed level is picked up when the sampler group
            // is next dirty.
            const uint32_t filtering = s.GetVideoSettings().aul_Level[0];
            mag = filtering == 0 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
            mip = filtering < 2 ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        }
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, mag);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, mag);
        d->SetSamplerState(0, D3DSAMP_MIPFILTER, mip);
    }
    if (c.m_ul_Dirty & Group_ColourWrite)
    {
        DWORD mask = (w & 0x40) ? 0 : D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE;
        if (w & 0x28)
            mask |= D3DCOLORWRITEENABLE_ALPHA;
        d->SetRenderState(D3DRS_COLORWRITEENABLE, mask);
    }
    if (c.m_ul_Dirty & Group_AlphaTest)
    {
        if (w & 0x10)
        {
            d->SetRenderState(D3DRS_ALPHAFUNC, (w & c_ul_Invert) ? D3DCMP_LESS : D3DCMP_GREATER);
            d->SetRenderState(D3DRS_ALPHAREF, c.m_ul_AlphaRef);
            d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
        }
        else
            d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    if (c.m_ul_Dirty & Group_ZWrite)
        d->SetRenderState(D3DRS_ZWRITEENABLE, (w & c_ul_WordNoZWrite) || c.m_ul_NoZWriteHeld ? 0 : 1);
    if (c.m_ul_Dirty & Group_Blend)
        c.ApplyBlend(d);
    // Must run before the fog block: fog depends on the flags too, and a change here marks that
    // group.
    if (flags != c.m_ul_LastFlags)
    {
        DWORD z = 0;
        if (flags & c_ul_FlagZTest)
            z = (s.GetRenderCapabilityBits() & c_ul_RenderCapZEnableFix) ? 255 : 1;
        d->SetRenderState(D3DRS_ZENABLE, z);
        c.m_ul_Dirty |= Group_Fog;
        d->SetRenderState(D3DRS_CULLMODE, (flags & c_ul_FlagNoCull) ? D3DCULL_NONE
                                          : (flags & c_ul_FlagCCW)  ? D3DCULL_CCW
                                                                    : D3DCULL_CW);
        c.m_ul_LastFlags = flags;
    }
    if (c.m_ul_Dirty & Group_Fog)
    {
        const bool fog = (flags & c_ul_FlagFog) && (s.GetCapabilityBits() & c_ul_CapPixelFog) &&
                         s.GetEffectSwitch(c_l_EffectFog) && c.m_ul_FogRequested && c.m_ul_FogAllowed;
        d->SetRenderState(D3DRS_FOGENABLE, fog ? 1 : 0);
    }
    if (c.m_ul_Dirty & Group_TextureFactor)
    {
        d->SetTextureStageState(0, D3DTSS_ALPHAARG2, (w & c_ul_FactorAlpha) ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
        const uint32_t source = w >> 13 & 7;
        d->SetTextureStageState(0, D3DTSS_COLORARG2, source == 2 || source == 4 ? D3DTA_TFACTOR : D3DTA_DIFFUSE);
        // Engine colours hold red in the low byte, Direct3D's D3DCOLOR holds blue there.
        d->SetRenderState(D3DRS_TEXTUREFACTOR, PCRender_SwapRedBlue(c.m_ul_TextureFactor));
    }
    if (c.m_ul_Dirty & Group_DepthBias)
    {
        DWORD slope, bias;
        // SetRenderState takes a DWORD, and these two states expect the bits of a float in it; a
        // numeric cast would turn 0.5 into 0.
        std::memcpy(&slope, &c.m_f_SlopeScaledBias, 4);
        std::memcpy(&bias, &c.m_f_DepthBias, 4);
        d->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, slope);
        d->SetRenderState(D3DRS_DEPTHBIAS, bias);
    }
    c.m_ul_Dirty = 0;
}

void PCRenderStateCache::Invalidate()
{
    PCRenderStateCache& c = Instance();
    c.m_ul_Dirty = Group_All;
    // All bits set stands for unknown flags, so the depth test and culling, which have no dirty
    // bit, are sent again too.
    c.m_ul_LastFlags = 0xFFFFFFFFu;
}

void PCRenderStateCache::SetFog(bool on)
{
    PCRenderStateCache& c = Instance();
    c.m_ul_FogRequested = on ? 1 : 0;
    c.m_ul_Dirty |= Group_Fog;
    if (c.m_pst_Device)
        c.m_pst_Device->SetRenderState(D3DRS_FOGENABLE, on ? 1 : 0);
}

void PCRenderStateCache::SetDepthBias(float slopeScaled, float bias)
{
    PCRenderStateCache& c = Instance();
    if (!(GameSettingsMgr::Get().GetCapabilityBits() & c_ul_CapZBias))
        return;
    if (slopeScaled == c.m_f_SlopeScaledBias && bias == c.m_f_DepthBias)
        return;
    c.m_f_SlopeScaledBias = slopeScaled;
    c.m_f_DepthBias = bias;
    c.m_ul_Dirty |= Group_DepthBias;
}

void PCRenderStateCache::BeginSecondLayer(const MTL_tdst_Layer* layer)
{
    PCRenderStateCache& c = Instance();
    if (!layer)
        return;
    PCTextureMgr::Get().BindTexture(1, static_cast<uint32_t>(static_cast<int32_t>(layer->w_Texture)));
    // Set comes before the factor is read below, because it recomputes the factor for the layer's
    // word. The top byte of ul_Anim is the alpha reference, and stage 0 keeps the base texture.
    Set(layer->ul_Flags & ~0x20u, layer->ul_Anim >> 24, c.m_l_Texture);
    PixelShaderSet::Select(6);
    const uint32_t f = c.m_ul_TextureFactor;
    const float colour[4] = {static_cast<float>(f & 0xFF) / 255.0f, static_cast<float>(f >> 8 & 0xFF) / 255.0f,
                             static_cast<float>(f >> 16 & 0xFF) / 255.0f, static_cast<float>(f >> 24) / 255.0f};
    if (c.m_pst_Device)
        c.m_pst_Device->SetPixelShaderConstantF(0, colour, 1);
    // Set may have turned chrome on for stage 0 from the layer's word; here it belongs to stage 1.
    PCVertexShaderState::SetChrome(0, false);
    Chrome(1, true);
}

void PCRenderStateCache::EndSecondLayer()
{
    PCVertexShaderState::SetChrome(1, false);
    PCTextureMgr::Get().BindTexture(1, 0xFFFFFFFFu);
    PixelShaderSet::Select(0);
}

void PCRenderStateCache::BindSecondStage(const MTL_tdst_Layer* layer)
{
    BeginSecondLayer(layer);
}

void PCRenderStateCache::ReleaseSecondStage()
{
    EndSecondLayer();
}

void PCRenderStateCache::SetApplySwitch(bool on)
{
    Instance().m_ul_ApplySwitch = on ? 1 : 0;
}

void PCRenderStateCache::HoldDepthWritesOff(bool hold)
{
    PCRenderStateCache& c = Instance();
    c.m_ul_NoZWriteHeld = hold ? 1 : 0;
    c.m_ul_Dirty |= Group_ZWrite;
}

void PCRenderStateCache::SetTextureFactor(uint32_t colour)
{
    PCRenderStateCache& c = Instance();
    c.m_ul_TextureFactor = colour;
    c.m_ul_Dirty |= Group_TextureFactor;
}

uint32_t PCRenderStateCache::GetWord()
{
    return Instance().m_ul_Word;
}
uint32_t PCRenderStateCache::GetDirty()
{
    return Instance().m_ul_Dirty;
}
uint32_t PCRenderStateCache::GetTextureFactor()
{
    return Instance().m_ul_TextureFactor;
}
uint32_t PCRenderStateCache::GetAlphaReference()
{
    return Instance().m_ul_AlphaRef;
}
const PCRenderStateCache& PCRenderStateCache::Current()
{
    // A live reference, not a snapshot: copy the object to keep a state for CopyFrom.
    return Instance();
}
void PCRenderStateCache::CopyFrom(const PCRenderStateCache& saved)
{
    PCRenderStateCache& s = Instance();
    // The saved copy may hold an older device, so the current one is kept across the assignment.
    // An override texture is copied as a bare pointer and must still be alive at the next Apply.
    IDirect3DDevice9* device = s.m_pst_Device;
    s = saved;
    s.m_pst_Device = device;
    s.m_ul_Dirty = Group_All;
    s.m_ul_LastFlags = 0xFFFFFFFFu;
}
int32_t PCRenderStateCache::GetTexture()
{
    return Instance().m_l_Texture;
}
bool PCRenderStateCache::GetFogAllowed()
{
    return Instance().m_ul_FogAllowed != 0;
}
