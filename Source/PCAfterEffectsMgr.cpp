// The 25 screen-effect slots run at the end of the frame over a 512 x 512
// copy of the picture, and the helpers they (and the water pass) share.
#include <cmath>
#include <cstring>

#include "DISdata.h"
#include "GameSettingsMgr.h"
#include "PCDriverObjects.h"
#include "PCDynVertexBufferMgr.h"
#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCScreenEffect.h"
#include "PCStream.h"
#include "PCVertexShaderState.h"
#include "PixelShaderSet.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
constexpr UINT c_ul_TargetSize = 512;
constexpr DWORD c_ul_QuadFvf = 0x444; // transformed position, colour, four texture sets

// The member order has to follow the vertex format: position with rhw, then colour, then the
// texture sets. Direct3D reads the bytes by that format and knows nothing of this struct.
struct QuadVertex
{
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};
// 16 bytes of position, 4 of colour and 4 x 8 of texture coordinates make 52. Padding would shift
// the vertices against the stride given to the buffer.
static_assert(sizeof(QuadVertex) == 52);

struct Manager
{
    bool b_Created = false;
    // Set once a frame by ApplyAll and cleared by BeginEffect, so the first effect to begin copies
    // the picture and later ones reuse that copy unless they force a new one.
    bool b_FramePending = false;
    IDirect3DDevice9* pst_Device = nullptr;
    PCScreenEffect* apst_Slots[c_l_ScreenEffectCount] = {};
    // One bit per slot. A set bit is a request from the game; ApplyAll also asks
    // IsScreenEffectAllowed before it runs the slot.
    uint32_t ul_Active = 0;
    IDirect3DTexture9* apst_Texture[3] = {}; // A, B, C
    IDirect3DSurface9* apst_Surface[3] = {};

    Manager()
    {
        for (ScreenEffectId i = 0; i < c_l_ScreenEffectCount; i++)
            apst_Slots[i] = PCScreenEffect_Create(i);
        // These two slots are requested from the start, so their options alone decide whether they
        // run until Enable changes SmartBlur.
        ul_Active = 1u << c_l_SlotColorDiffusion | 1u << c_l_SlotSmartBlur;
    }
};

// The slots exist from the first call, with or without a device: the
// library sets parameters before the driver starts.
Manager& Mgr()
{
    return PCStaticObject<Manager, PCStatic_AfterEffectsMgr, true>::Get();
}

PCAfterEffectsMgr::Observer g_st_Observer{};

// Guards both the array index and the shift of the 32-bit mask, so it has to come before either.
bool ValidSlot(ScreenEffectId slot)
{
    return slot >= 0 && slot < c_l_ScreenEffectCount;
}

// Makes just the textures that are absent, so a second call without a release between does not
// leak. A texture that cannot be created stays null together with its surface, and CopyBackBuffer
// skips a null surface.
void CreateTargets(Manager& m)
{
    IDirect3DDevice9* d = m.pst_Device;
    if (!d)
        return;
    for (int32_t i = 0; i < 3; i++)
        if (!m.apst_Texture[i] &&
            SUCCEEDED(d->CreateTexture(c_ul_TargetSize, c_ul_TargetSize, 1, D3DUSAGE_RENDERTARGET,
                                       PCRender::Get().GetBackBufferFormat(), D3DPOOL_DEFAULT, &m.apst_Texture[i],
                                       nullptr)))
            m.apst_Texture[i]->GetSurfaceLevel(0, &m.apst_Surface[i]);
}

// GetSurfaceLevel gave each surface a reference of its own, so surface and texture are both
// released. Textures in the default pool have to be gone before the device can be reset.
void ReleaseTargets(Manager& m)
{
    for (int32_t i = 0; i < 3; i++)
    {
        if (m.apst_Surface[i])
            m.apst_Surface[i]->Release();
        if (m.apst_Texture[i])
            m.apst_Texture[i]->Release();
        m.apst_Surface[i] = nullptr;
        m.apst_Texture[i] = nullptr;
    }
    m.b_Created = false;
}
} // namespace

void PCAfterEffects_Make()
{
    Mgr();
}

// Just five of the 25 slots can pass this test. The others may be enabled and hold parameters, but
// ApplyAll does not run them.
bool IsScreenEffectAllowed(ScreenEffectId effect)
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    switch (effect)
    {
    case c_l_SlotMotionBlur: return s.GetEffectSwitch(c_l_OptionMotionBlur);
    case c_l_SlotMotionSmooth: return s.GetEffectSwitch(c_l_OptionMotionSmooth);
    case c_l_SlotPinch: return s.GetEffectSwitch(c_l_OptionPinch);
    case c_l_SlotColorDiffusion:
        // This effect needs the player's option and the capability bit together.
        return s.GetEffectSwitch(c_l_OptionColorDiffusion) && (s.GetCapabilityBits() & c_ul_CapColorDiffusion);
    case c_l_SlotSmartBlur: return s.GetEffectSwitch(c_l_OptionSmartBlur);
    default: return false;
    }
}

void PCAfterEffectsMgr::Init(IDirect3DDevice9* device, DISP_tdst_DisplayData*)
{
    Manager& m = Mgr();
    m.pst_Device = device;
    CreateTargets(m);
    // Tells that a device is bound, not that the three textures were created. The display data
    // argument is not used.
    m.b_Created = device != nullptr;
}

void PCAfterEffectsMgr::Enable(ScreenEffectId effect, bool on)
{
    Manager& m = Mgr();
    if (!ValidSlot(effect))
        return;
    // The observer hears of each valid request before the state changes, even when the request
    // changes nothing.
    if (g_st_Observer.pfn_Enable)
        g_st_Observer.pfn_Enable(effect, on);
    const uint32_t bit = 1u << effect;
    // Tested before the bit is updated, to catch the step from off to on. Enabling an effect that
    // already runs does not arm its first frame again.
    if (effect == c_l_SlotMotionBlur && on && !(m.ul_Active & bit))
        PCScreenEffect_ArmFirstFrame(m.apst_Slots[effect]);
    // ColorDiffusion stays on: only its option stops it.
    if (effect != c_l_SlotColorDiffusion)
        m.ul_Active = on ? m.ul_Active | bit : m.ul_Active & ~bit;
    // Parameter 1 goes back to zero on switching on and on switching off, so a value meant to last
    // has to be set after Enable.
    if (effect == c_l_SlotMotionSmooth && m.apst_Slots[effect])
        m.apst_Slots[effect]->SetParam(1, 0.0f);
}

bool PCAfterEffectsMgr::IsEnabled(ScreenEffectId effect)
{
    return ValidSlot(effect) && (Mgr().ul_Active >> effect & 1u);
}

float PCAfterEffectsMgr::GetParam(ScreenEffectId effect, int32_t param)
{
    PCScreenEffect* e = ValidSlot(effect) ? Mgr().apst_Slots[effect] : nullptr;
    return e ? e->GetParam(param) : 0.0f;
}

void PCAfterEffectsMgr::SetObserver(const Observer* observer)
{
    // The structure is copied, so the caller's own may go away afterwards. Null puts back empty
    // callbacks, which the calls above and below test for.
    g_st_Observer = observer ? *observer : Observer{};
}

void PCAfterEffectsMgr::SetParam(ScreenEffectId effect, int32_t param, float value)
{
    if (ValidSlot(effect) && g_st_Observer.pfn_SetParam)
        g_st_Observer.pfn_SetParam(effect, param, value);
    if (PCScreenEffect* e = ValidSlot(effect) ? Mgr().apst_Slots[effect] : nullptr)
        e->SetParam(param, value);
}

void PCAfterEffectsMgr::EnableAndSetParam(ScreenEffectId effect, bool on, int32_t param, float value)
{
    // Enable comes first because it clears parameter 1 of MotionSmooth; in the other order that
    // value would be lost.
    Enable(effect, on);
    SetParam(effect, param, value);
}

bool PCAfterEffectsMgr::IsCreated()
{
    return Mgr().b_Created;
}

IDirect3DTexture9* PCAfterEffectsMgr::GetTexture(int32_t n)
{
    return n >= 0 && n < 3 ? Mgr().apst_Texture[n] : nullptr;
}

IDirect3DSurface9* PCAfterEffectsMgr::GetSurface(int32_t n)
{
    return n >= 0 && n < 3 ? Mgr().apst_Surface[n] : nullptr;
}

// Runs the requested and permitted slots in rising slot order, then puts back the state that the
// rest of the driver expects.
void PCAfterEffectsMgr::ApplyAll()
{
    Manager& m = Mgr();
    if (!m.b_Created || !m.pst_Device)
        return;
    m.b_FramePending = true;
    for (ScreenEffectId i = 0; i < c_l_ScreenEffectCount; i++)
        if ((m.ul_Active >> i & 1u) && m.apst_Slots[i] && IsScreenEffectAllowed(i))
            m.apst_Slots[i]->Apply();
    // The previous frame of the next MotionBlur.
    if ((m.ul_Active >> c_l_SlotMotionBlur & 1u) && GameSettingsMgr::Get().GetEffectSwitch(c_l_OptionMotionBlur))
        CopyBackBuffer(m.apst_Surface[2]);
    // Filter leaves its own target bound and no depth surface, so the back buffer has to be put
    // back before more drawing.
    PCRender::Get().RestoreBackBuffer();
    PixelShaderSet::Select(0);
    // The effects set the device's states behind the cache's back.
    PCRenderStateCache::Invalidate();
}

void PCAfterEffectsMgr::CopyBackBuffer(IDirect3DSurface9* surface)
{
    Manager& m = Mgr();
    IDirect3DSurface9* back = nullptr;
    // A null surface, as after a failed creation, makes this a no-op. GetBackBuffer adds a
    // reference, which is released below; keeping it would block a device reset.
    if (!m.pst_Device || !surface || FAILED(m.pst_Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)))
        return;
    // Null rectangles mean the whole of both surfaces, so the picture is squeezed to 512 x 512
    // with linear filtering whatever the screen's shape.
    m.pst_Device->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_LINEAR);
    back->Release();
}

// Prepares texture A and the fixed states for one effect. The states go straight to the device, so
// PCRenderStateCache does not know of them until it is invalidated.
void PCAfterEffectsMgr::BeginEffect(bool force)
{
    Manager& m = Mgr();
    IDirect3DDevice9* d = m.pst_Device;
    if (!d)
        return;
    if (m.b_FramePending || force)
        CopyBackBuffer(m.apst_Surface[0]);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    // 7 is the red, green and blue bits together; the target's alpha is left untouched.
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, 0);
    d->SetRenderState(D3DRS_ZENABLE, 0);
    // Four stages, to match the four texture sets of QuadVertex. Clamping stops shifted
    // coordinates from wrapping to the opposite edge of the picture.
    for (DWORD s = 0; s < 4; s++)
    {
        d->SetTextureStageState(s, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        d->SetSamplerState(s, D3DSAMP_BORDERCOLOR, 0);
        d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
    PCVertexShaderState::SetUnlit();
    PCVertexShaderState::Apply();
    m.b_FramePending = false;
}

// Draws one rectangle in pixel coordinates. rects must hold four entries, one per texture set,
// each as left, top, right, bottom.
void PCAfterEffectsMgr::DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float (*rects)[4])
{
    Manager& m = Mgr();
    IDirect3DDevice9* d = m.pst_Device;
    if (!m.b_Created || !d || !rects)
        return;
    // Peek adds no user, whereas GetDynamicBuffer adds one for an existing buffer, so calling the
    // latter for each quad would raise the count without end.
    PCDynVertexBuffer* b = PCDynVertexBufferMgr::PeekDynamicBuffer(c_ul_QuadFvf);
    if (!b)
        b = PCDynVertexBufferMgr::GetDynamicBuffer(4, sizeof(QuadVertex), c_ul_QuadFvf);
    auto* v = static_cast<QuadVertex*>(b->Lock(4));
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels. A quad from 0 to 512 is sent as -0.5 to 511.5.
    const float xs[4] = {x0 - 0.5f, x1 - 0.5f, x1 - 0.5f, x0 - 0.5f};
    const float ys[4] = {y0 - 0.5f, y0 - 0.5f, y1 - 0.5f, y1 - 0.5f};
    const uint32_t c = PCRender_SwapRedBlue(colour);
    for (int32_t i = 0; i < 4; i++)
    {
        // Corners run top left, top right, bottom right, bottom left, the order that the quad
        // indices 0, 1, 2 and 0, 2, 3 expect. Depth is 0 and rhw is 1 because the positions are
        // already in screen space.
        v[i] = QuadVertex{xs[i], ys[i], 0.0f, 1.0f, c, {}};
        for (int32_t k = 0; k < 4; k++)
        {
            // Corners 1 and 2 are on the right and take the right edge of the rectangle; corners 2
            // and 3 are at the bottom and take its lower edge.
            v[i].uv[k][0] = (i == 1 || i == 2) ? rects[k][2] : rects[k][0];
            v[i].uv[k][1] = (i >= 2) ? rects[k][3] : rects[k][1];
        }
    }
    PCStream::SetDrawType(DrawType_ScreenEffect, b, nullptr);
    PCVertexShaderState::Apply();
    PCIndexBuffer* q = PCDynVertexBufferMgr::GetQuadIndexBuffer(1);
    q->Upload();
    d->SetIndices(q->GetBuffer());
    // The indices run from 0 to 3, and the base vertex moves them to where Lock placed this quad.
    // With a start of 8 they address vertices 8 to 11.
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(b->GetStart()), 0, 4, 0, 2);
    PCRenderStateCache::Invalidate();
}

// Draws the weighted taps of source into target in groups of four. It leaves the target bound, no
// depth surface and, after at least one group, blending enabled; the caller has to account for
// these.
void PCAfterEffectsMgr::Filter(IDirect3DTexture9* target, UINT width, UINT height, IDirect3DTexture9* source,
                               UINT sourceWidth, UINT sourceHeight, const PCFilterTap* taps, int32_t count,
                               float bias, float uExtent, float vExtent)
{
    IDirect3DDevice9* d = Mgr().pst_Device;
    IDirect3DSurface9* s = nullptr;
    if (!d || !target || !source || !taps || !sourceWidth || !sourceHeight ||
        FAILED(target->GetSurfaceLevel(0, &s)))
        return;
    d->SetRenderTarget(0, s);
    // The device keeps its own reference to a bound target, so this one can go at once.
    s->Release();
    // A depth surface smaller than the target would make drawing invalid, and these quads do not
    // test depth.
    d->SetDepthStencilSurface(nullptr);
    for (DWORD k = 0; k < 4; k++)
        d->SetTexture(k, source);
    PixelShaderSet::Select(2);
    // The first group has to overwrite what the target held. Blending is switched on after it, and
    // the one-plus-one factors then add the later groups.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    const float su = uExtent / static_cast<float>(sourceWidth), sv = vExtent / static_cast<float>(sourceHeight);
    // Six taps need two passes: taps 0 to 3, then taps 4 and 5 with two empty stages.
    for (int32_t first = 0; first < count; first += 4)
    {
        float rects[4][4] = {};
        for (int32_t k = 0; k < 4; k++)
        {
            float c[4] = {0, 0, 0, 0};
            if (first + k < count)
            {
                const PCFilterTap& t = taps[first + k];
                // The weight loses its sign: a bias of 0.5 and a weight of -0.75 give 0.25 in all
                // four components.
                c[0] = c[1] = c[2] = c[3] = std::fabs(bias + t.f_Weight);
                // Offsets are in source texels. With an extent of 1 and a width of 512, an f_DU of
                // 2 moves both edges by 2/512, so the rectangle keeps its size.
                rects[k][0] = t.f_DU * su;
                rects[k][1] = t.f_DV * sv;
                rects[k][2] = uExtent + t.f_DU * su;
                rects[k][3] = vExtent + t.f_DV * sv;
                d->SetTexture(static_cast<DWORD>(k), source);
            }
            else
                d->SetTexture(static_cast<DWORD>(k), nullptr);
            // Also written for an absent tap, as zeros; otherwise the register would keep the
            // weight of the previous group.
            d->SetPixelShaderConstantF(static_cast<UINT>(k), c, 1);
        }
        DrawQuad(0, 0, static_cast<float>(width), static_cast<float>(height), 0xFFFFFFFFu, rects);
        // Later groups add to the first.
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    }
    PixelShaderSet::Select(0);
}

void PCAfterEffectsMgr::OnLostDevice()
{
    Manager& m = Mgr();
    for (PCScreenEffect* e : m.apst_Slots)
        if (e)
            e->OnLostDevice();
    // This also clears b_Created, so ApplyAll and DrawQuad do nothing until the device returns.
    ReleaseTargets(m);
}

void PCAfterEffectsMgr::OnResetDevice()
{
    Manager& m = Mgr();
    // The shared targets exist again before the effects rebuild, the reverse of the order used on
    // loss.
    CreateTargets(m);
    for (PCScreenEffect* e : m.apst_Slots)
        if (e)
            e->OnResetDevice();
    m.b_Created = m.pst_Device != nullptr;
}

// The effects live for the process: their switches and parameters belong to
// the game, not to one device. Closing gives back every device object.
void PCAfterEffectsMgr::Close()
{
    OnLostDevice();
    Mgr().pst_Device = nullptr;
}

void PCAfterEffects_Bind(IDirect3DDevice9* device)
{
    PCAfterEffectsMgr::Init(device, DISP_gpst_Current);
}
void PCAfterEffects_Release()
{
    PCAfterEffectsMgr::OnLostDevice();
}
void PCAfterEffects_Restore()
{
    PCAfterEffectsMgr::OnResetDevice();
}
void PCAfterEffects_Apply()
{
    PCAfterEffectsMgr::ApplyAll();
}
