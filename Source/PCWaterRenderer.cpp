// Water surfaces: registered during the frame, drawn together after it over a
// copy of the frame whose alpha marks where water lies.
#include <cstring>

#include "DISdata.h"
#include "DRVservices.h"
#include "GameSettingsMgr.h"
#include "MATerial/MATstruct.h"
#include "MDFmodifier.h"
#include "MDFwavegrid.h"
#include "OBJstruct.h"
#include "PCDriverObjects.h"
#include "PCGraphics.h"
#include "PCRender.h"
#include "PCScreenEffect.h"
#include "PCTextureMgr.h"
#include "PixelShaderSet.h"
#include "VISstruct.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
// Draws the frame's registered water objects in two passes. Objects are collected with a copy of
// their matrix; Draw then runs their modifiers, builds a screen-sized copy of the frame whose
// alpha is 1 on water and 0 elsewhere, and draws the surfaces again while sampling that copy. The
// mask target exists only after a device is set and the settings allow water, and without it Draw
// does nothing. Draw leaves the list filled; ClearList or CreateTarget empties it.
struct WaterEntry
{
    OBJ_tdst_GameObject* pst_Object;
    MATH_tdst_Matrix st_Matrix;
};

struct Water
{
    IDirect3DDevice9* pst_Device = nullptr;
    // Borrowed from PCAfterEffectsMgr and not released here, unlike pst_Mask, which this object
    // owns.
    IDirect3DTexture9* pst_Refraction = nullptr;
    IDirect3DSurface9* pst_Mask = nullptr;
    int32_t l_Count = 0;
    WaterEntry ast_Entries[PCWaterRenderer::c_l_MaxObjects] = {};
};

Water& W()
{
    return PCStaticObject<Water, PCStatic_WaterRenderer, true>::Get();
}

// The first texture of the object's visual: its material's first layer.
int32_t FirstTexture(const OBJ_tdst_GameObject* o, uint32_t* colour)
{
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    *colour = 0xFFFFFFFFu;
    // The colour is already white here, so a caller can use it even when the result is -1.
    if (!v || !v->pst_Material)
        return -1;
    uint32_t* c = nullptr;
    MTL_GetColorsPtr(v->pst_Material.Get(), 0, &c);
    if (c)
        *colour = *c;
    MTL_tdst_Layer* layer = nullptr;
    MTL_GetLayer(v->pst_Material.Get(), 0, 0, &layer);
    return layer ? layer->w_Texture : -1;
}

void DrawCells(OBJ_tdst_GameObject* o)
{
    MDF_WaveGrid_DrawCells(o);
    // Drawn once a frame by default: the second pass draws it again.
    if (MDF_tdst_WaveGrid* g = MDF_WaveGrid_FindByObject(o))
        g->ul_Drawn = 0;
}
} // namespace

void PCWaterRenderer_Make()
{
    W();
}

bool PCWaterRenderer::IsAllowed()
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    // Comparing with the whole mask demands both capabilities; testing for non-zero would let a
    // card with only one of them through.
    return s.GetEffectSwitch(c_l_EffectWater) &&
           (s.GetCapabilityBits() & (c_ul_CapPixelShader | c_ul_CapVertexShader)) ==
               (c_ul_CapPixelShader | c_ul_CapVertexShader);
}

void PCWaterRenderer::SetDevice(IDirect3DDevice9* device)
{
    W().pst_Device = device;
    GameSettingsHooks& h = GameSettingsMgr::Get().Hooks();
    // The settings can drop and rebuild the mask through these two hooks without knowing this
    // class.
    h.pfnv_CreateWaterTarget = [] { PCWaterRenderer::CreateTarget(); };
    h.pfnv_ReleaseWaterTarget = [] { PCWaterRenderer::Release(); };
    CreateTarget();
}

void PCWaterRenderer::CreateTarget()
{
    Water& w = W();
    w.l_Count = 0;
    // An existing mask is kept, so a new screen size or device needs Release first. Render targets
    // live in the default pool, which also has to be emptied before a device reset.
    if (!w.pst_Device || w.pst_Mask || !IsAllowed())
        return;
    PCRender& r = PCRender::Get();
    w.pst_Device->CreateRenderTarget(r.GetScreenWidth(), r.GetScreenHeight(), r.GetBackBufferFormat(),
                                     D3DMULTISAMPLE_NONE, 0, FALSE, &w.pst_Mask, nullptr);
}

void PCWaterRenderer::Release()
{
    Water& w = W();
    if (w.pst_Mask)
        w.pst_Mask->Release();
    w.pst_Mask = nullptr;
}

IDirect3DSurface9* PCWaterRenderer::GetMaskTarget()
{
    return W().pst_Mask;
}

void PCWaterRenderer::ClearList()
{
    W().l_Count = 0;
}

int32_t PCWaterRenderer::GetCount()
{
    return W().l_Count;
}

void PCWaterRenderer::Register(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix)
{
    Water& w = W();
    // Objects past c_l_MaxObjects are dropped without notice. Nothing checks for duplicates here;
    // IsRegistered lets the caller do that.
    if (!object || !matrix || w.l_Count >= c_l_MaxObjects)
        return;
    w.ast_Entries[w.l_Count++] = {object, *matrix};
}

bool PCWaterRenderer::IsRegistered(const OBJ_tdst_GameObject* object)
{
    const Water& w = W();
    for (int32_t i = 0; i < w.l_Count; i++)
        if (w.ast_Entries[i].pst_Object == object)
            return true;
    return false;
}

void PCWaterRenderer::Draw()
{
    Water& w = W();
    IDirect3DDevice9* d = w.pst_Device;
    DISP_tdst_DisplayData* display = DISP_gpst_Current;
    if (w.l_Count == 0 || !d || !w.pst_Mask || !PCAfterEffectsMgr::IsCreated())
        return;
    PCRender& r = PCRender::Get();
    const auto W_ = static_cast<float>(r.GetScreenWidth()), H_ = static_cast<float>(r.GetScreenHeight());
    for (int32_t i = 0; i < w.l_Count; i++)
    {
        // The modifiers run with the object's own matrix as the current one, and before both
        // passes, so that neither pass has to run them again.
        if (display)
            display->pst_CurrentMatrix = &w.ast_Entries[i].st_Matrix;
        MDF_ApplyDrawModifiers(w.ast_Entries[i].pst_Object);
    }

    // The mask: the frame's colours under alpha 1 where water lies.
    PCAfterEffectsMgr::CopyBackBuffer(PCAfterEffectsMgr::GetSurface(0));
    w.pst_Refraction = PCAfterEffectsMgr::GetTexture(0);
    d->SetRenderTarget(0, w.pst_Mask);
    // Alpha 0 everywhere means no water until the cells are drawn.
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
    // 8 lets only alpha through. With c7 at 1 the constant-colour program then writes alpha 1
    // under each cell and leaves the colours alone.
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 8);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, 0);
    PixelShaderSet::Select(8);
    const float one[4] = {1, 1, 1, 1};
    d->SetPixelShaderConstantF(7, one, 1);
    for (int32_t i = 0; i < w.l_Count; i++)
    {
        Xbox_l_SetWorldMatrix(&w.ast_Entries[i].st_Matrix);
        DrawCells(w.ast_Entries[i].pst_Object);
    }
    PixelShaderSet::Select(0);
    d->SetTexture(0, PCAfterEffectsMgr::GetTexture(0));
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    // 7 is red, green and blue without alpha, so the full-screen quad fills in the frame's colours
    // and keeps the mask just drawn.
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    PCAfterEffectsMgr::DrawQuad(0, 0, W_, H_, 0xFFFFFFFFu, PCQuadRects(0, 0, 1, 1).af);
    r.RestoreBackBuffer();
    PCRenderStateCache::Invalidate();
    // The mask is a plain surface and cannot be bound for sampling, so it is copied into the
    // surface behind a texture.
    d->StretchRect(w.pst_Mask, nullptr, PCAfterEffectsMgr::GetSurface(1), nullptr, D3DTEXF_LINEAR);
    w.pst_Refraction = PCAfterEffectsMgr::GetTexture(1);

    // The surfaces, refracting the masked copy.
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d->SetRenderState(D3DRS_COLORWRITEENABLE, 7);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_FOGENABLE, 0);
    d->SetRenderState(D3DRS_ZENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    for (DWORD s = 1; s < 4; s++)
    {
        d->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2 | D3DTTFF_PROJECTED);
        d->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetSamplerState(s, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Point sampling takes a single texel, so the mask's alpha is not mixed with that of its
        // neighbours at the water's edge.
        d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        // All three stages hold the same copy; the water program reads it at three different
        // shifts.
        d->SetTexture(s, w.pst_Refraction);
    }
    PCVertexShaderState::SetWater(true);
    PixelShaderSet::Select(7);
    // Off for these draws only. A return added before the matching call below would leave it off
    // for later drawing.
    PCRenderStateCache::SetApplySwitch(false);
    for (int32_t i = 0; i < w.l_Count; i++)
    {
        WaterEntry& e = w.ast_Entries[i];
        Xbox_l_SetWorldMatrix(&e.st_Matrix);
        uint32_t colour;
        const int32_t texture = FirstTexture(e.pst_Object, &colour);
        PCTextureMgr::Get().BindTexture(0, static_cast<uint32_t>(texture));
        // Red sits in the low byte: 0x80FF4020 gives red 32/255 = 0.125, green 64/255 = 0.251,
        // blue 1.0 and alpha 128/255 = 0.502.
        const float c[4] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                            static_cast<float>(colour >> 16 & 0xFF) / 255.0f,
                            static_cast<float>(colour >> 24 & 0xFF) / 255.0f};
        MDF_tdst_WaveGrid* g = MDF_WaveGrid_FindByObject(e.pst_Object);
        // An object without a wave grid passes null for the matrix.
        PCVertexShaderState::SetWaterConstants(c, g ? &g->st_TextureMatrix : nullptr);
        DrawCells(e.pst_Object);
    }
    PCRenderStateCache::SetApplySwitch(true);
    PCVertexShaderState::SetWater(false);
    for (DWORD s = 1; s < 4; s++)
    {
        d->SetTextureStageState(s, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        // The copy must not stay bound, as the next Draw writes to it again.
        d->SetTexture(s, nullptr);
    }
    PCRenderStateCache::Invalidate();
    PCVertexShaderState::SetUnlit();
    PixelShaderSet::Select(0);
}

void PCWaterRenderer_Bind(IDirect3DDevice9* device)
{
    PCWaterRenderer::SetDevice(device);
}

void PCWaterRenderer_Release()
{
    PCWaterRenderer::Release();
}
