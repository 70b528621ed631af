// The driver objects whose own issues are still open: streams, vertex and
// pixel shaders, textures, buffers, water, halos, glow
// mask, shadows and screen effects. Until they exist they hold no device
// object, so binding, releasing and restoring them does nothing, and the
// entry points that hand work to them draw nothing.
#include "PCDriverObjects.h"
#include "PCGraphics.h"
#include "PCStream.h"

void PCAfterEffects_Bind(IDirect3DDevice9*) {}
void PCAfterEffects_Release() {}
void PCAfterEffects_Restore() {}
// No texture is loaded yet, so every slot binds as none.
namespace
{
IDirect3DDevice9* g_pst_TextureDevice = nullptr;
}
void PCTextureMgr::Bind(IDirect3DDevice9* device, int32_t, int32_t)
{
    g_pst_TextureDevice = device;
}
void PCTextureMgr::Release()
{
    g_pst_TextureDevice = nullptr;
}
void PCTextureMgr::ReleaseDefaultPool() {}
void PCTextureMgr::Restore() {}
void PCTextureMgr::ReloadPalette(int32_t) {}
void PCTextureMgr::BindTexture(DWORD stage, int32_t)
{
    if (g_pst_TextureDevice)
        g_pst_TextureDevice->SetTexture(stage, nullptr);
}
// No vertex buffers are made yet, so none is a stream.
PCStreamBuffer* PCVertexBuffer_Stream(PCVertexBuffer*)
{
    return nullptr;
}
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
void PCPixelShaderSet::Select(int32_t) {}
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
