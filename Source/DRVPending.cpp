// The driver objects whose own issues are still open: render-state cache,
// streams, vertex and pixel shaders, textures, buffers, water, halos, glow
// mask, shadows and screen effects. Until they exist they hold no device
// object, so binding, releasing and restoring them does nothing, and the
// entry points that hand work to them draw nothing.
#include "PCDriverObjects.h"
#include "PCGraphics.h"

void PCStream_Init() {}
void PCStream_Release() {}
void PCAfterEffects_Bind(IDirect3DDevice9*) {}
void PCAfterEffects_Release() {}
void PCAfterEffects_Restore() {}
void PCRenderStateCache_Bind(IDirect3DDevice9*) {}
void PCRenderStateCache_Invalidate() {}
void PCRenderStateCache_SetFog(bool) {}
void VertexShaderMgr::Bind(IDirect3DDevice9*) {}
void VertexShaderMgr::Release() {}
void VertexShaderMgr::Restore() {}
void PCTextureMgr::Bind(IDirect3DDevice9*, int32_t, int32_t) {}
void PCTextureMgr::Release() {}
void PCTextureMgr::ReleaseDefaultPool() {}
void PCTextureMgr::Restore() {}
void PCTextureMgr::ReloadPalette(int32_t) {}
// No shadow targets yet.
int32_t PCTextureMgr::ShadowSize()
{
    return 0;
}
IDirect3DSurface9* PCTextureMgr::ShadowSurface(int32_t)
{
    return nullptr;
}
void PCPixelShaderSet::Bind(IDirect3DDevice9*) {}
void PCPixelShaderSet::Release() {}
void PCVertexShaderState_Bind(IDirect3DDevice9*) {}
void PCVertexShaderState_SetWorldMatrix(const MATH_tdst_Matrix*) {}
void PCVertexShaderState_SetProjection(const MATH_tdst_Matrix*) {}
void PCVertexShaderState_SetFog(bool, float, float, float) {}
void PCVertexShaderState_AddLight(const void*) {}
void PCDynVertexBufferMgr_Bind(IDirect3DDevice9*) {}
void PCDynVertexBufferMgr_Release() {}
void PCDynVertexBufferMgr_ReleaseDefaultPool() {}
void PCDynVertexBufferMgr_Restore() {}
void PCDynVertexBufferMgr_EndFrame() {}
void PCWaterRenderer_Bind(IDirect3DDevice9*) {}
void PCWaterRenderer_Release() {}
void PCHaloOcclusionMgr::Bind(IDirect3DDevice9*) {}
void PCHaloOcclusionMgr::Release() {}
void PCGlowMaskRecorder::Bind(IDirect3DDevice9*) {}
void ShadowMgr_Bind(IDirect3DDevice9*) {}
// The movie player is a PC-layer issue.
void PCMovie_RestoreDeviceObjects() {}

int32_t Xbox_l_DrawRectangle(float, float, float, float, uint32_t, uint32_t)
{
    return 0;
}
int32_t Xbox_l_DrawElement(void*, const MATH_tdst_Vector*, const void*, int32_t)
{
    return 0;
}
int32_t Xbox_l_DrawSprites(void*, void*)
{
    return 0;
}
void Xbox_v_SetRenderState(uint32_t, uint32_t, uint32_t) {}
int32_t Xbox_l_LoadTexture(DISP_tdst_DisplayData*, TEX_tdst_TextureRecord*, TEX_tdst_Image*, int32_t)
{
    return 0;
}
int32_t Xbox_l_LoadPalette(DISP_tdst_DisplayData*, TEX_tdst_Palette*, int32_t)
{
    return 0;
}
int32_t Xbox_l_SetTexturePalette(DISP_tdst_DisplayData*, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}
int32_t Xbox_l_UnloadTexture(DISP_tdst_DisplayData*, int32_t)
{
    return 0;
}
int32_t Xbox_l_UnloadPalette(DISP_tdst_DisplayData*, int32_t)
{
    return 0;
}
