// The driver objects whose own issues are still open: render-state cache,
// streams, vertex and pixel shaders, textures, buffers, water, halos, glow
// mask, shadows and screen effects. Until they exist they hold no device
// object, so binding, releasing and restoring them does nothing, and the
// entry points that hand work to them draw nothing.
#include "PCDriverObjects.h"
#include "PCGraphics.h"
#include "PCGraphicsDraw.h"

void PCStream_Init() {}
void PCStream_Release() {}
void PCAfterEffects_Bind(IDirect3DDevice9*) {}
void PCAfterEffects_Release() {}
void PCAfterEffects_Restore() {}
void PCRenderStateCache_Bind(IDirect3DDevice9*) {}
void PCRenderStateCache_Invalidate() {}
void PCRenderStateCache_SetFog(bool) {}
void PCRenderStateCache_Set(uint32_t, uint32_t, uint32_t) {}
void PCRenderStateCache_SetOverrideTexture(PCNamedTexture*) {}
void PCRenderStateCache_Apply(uint32_t) {}
uint32_t PCRenderStateCache_AlphaOrMask()
{
    return 0;
}
uint32_t PCRenderStateCache_Word()
{
    return 0;
}
void PCStream_SetDrawType(uint32_t, PCVertexBufferBase*, PCVertexBufferBase*) {}
void PCStream_ResetStreams() {}
PCVertexBufferBase* PCStream_Stream0()
{
    return nullptr;
}
void PCVertexShaderState_Apply() {}
uint32_t PCVertexShaderState_Key()
{
    return 1;
}
void PCVertexShaderState_SetLighting(bool) {}
void PCVertexShaderState_SetKeyBit(uint32_t, bool) {}
void PCAfterEffects_Apply() {}
void PCGlowMaskRecorder_RecordTriangles(PCElementVertex* vertices, uint32_t)
{
    delete[] vertices;
}
void PCGlowMaskRecorder_RecordList(const PCStaticIndexList*) {}
void VertexShaderMgr::Bind(IDirect3DDevice9*) {}
void VertexShaderMgr::Release() {}
void VertexShaderMgr::Restore() {}
void PCVertexShaderState_Bind(IDirect3DDevice9*) {}
void PCVertexShaderState_SetWorldMatrix(const MATH_tdst_Matrix*) {}
void PCVertexShaderState_SetProjection(const MATH_tdst_Matrix*) {}
void PCVertexShaderState_SetFog(bool, float, float, float) {}
void PCVertexShaderState_AddLight(const void*) {}
void PCWaterRenderer_Bind(IDirect3DDevice9*) {}
void PCWaterRenderer_Release() {}
void PCHaloOcclusionMgr::Bind(IDirect3DDevice9*) {}
void PCHaloOcclusionMgr::Release() {}
void PCGlowMaskRecorder::Bind(IDirect3DDevice9*) {}
void ShadowMgr_Bind(IDirect3DDevice9*) {}
// The movie player and the input manager are PC-layer issues.
void PCMovie_RestoreDeviceObjects() {}
void InputManagerPC::CenterPointer(uint32_t, uint32_t) {}

void Xbox_v_SetRenderState(uint32_t, uint32_t, uint32_t) {}
