// The driver objects that PCRender binds to the device, releases before a
// reset and re-creates after it, and the calls the entry points make on them.
#pragma once

#include <cstdint>

#include "DRVbuffers.h"
#include "DRVservices.h"
#include "d3d9.h"

struct MATH_tdst_Matrix;

// Each object, in the order Xbox_l_Init binds them.
void PCStream_Init();
void PCStream_Release();
void PCAfterEffects_Bind(IDirect3DDevice9* device);
void PCAfterEffects_Release();
void PCAfterEffects_Restore();
void PCRenderStateCache_Bind(IDirect3DDevice9* device);
// Every state group is applied again at the next draw.
void PCRenderStateCache_Invalidate();
void PCRenderStateCache_SetFog(bool on);
void VertexShaderMgr_Bind(IDirect3DDevice9* device);
void VertexShaderMgr_Release();
void VertexShaderMgr_Restore();
void PCTextureMgr_Bind(IDirect3DDevice9* device, int32_t textures, int32_t palettes);
void PCTextureMgr_Release();
void PCTextureMgr_ReleaseDefaultPool();
void PCTextureMgr_Restore();
void PCTextureMgr_ReloadPalette(int32_t index);
// Size of the shadow render targets (0: none) and the surface of target n.
int32_t PCTextureMgr_ShadowSize();
IDirect3DSurface9* PCTextureMgr_ShadowSurface(int32_t n);
void PCPixelShaderSet_Bind(IDirect3DDevice9* device);
void PCPixelShaderSet_Release();
void PCVertexShaderState_Bind(IDirect3DDevice9* device);
void PCVertexShaderState_SetWorldMatrix(const MATH_tdst_Matrix* matrix);
void PCVertexShaderState_SetProjection(const MATH_tdst_Matrix* matrix);
void PCVertexShaderState_SetFog(bool on, float start, float end, float density);
void PCVertexShaderState_AddLight(const void* light);
void PCDynVertexBufferMgr_Bind(IDirect3DDevice9* device);
void PCDynVertexBufferMgr_Release();
void PCDynVertexBufferMgr_ReleaseDefaultPool();
void PCDynVertexBufferMgr_Restore();
// Dynamic buffers start the next frame empty; queued deletions happen.
void PCDynVertexBufferMgr_EndFrame();
void PCWaterRenderer_Bind(IDirect3DDevice9* device);
void PCWaterRenderer_Release();
void PCHaloOcclusionMgr_Bind(IDirect3DDevice9* device);
void PCHaloOcclusionMgr_Release();
void PCGlowMaskRecorder_Bind(IDirect3DDevice9* device);
void ShadowMgr_Bind(IDirect3DDevice9* device);
// The movie player's device objects after a reset.
void PCMovie_RestoreDeviceObjects();
// Re-centres the menu pointer when a mouse exists.
void InputManagerPC_CenterPointer(uint32_t width, uint32_t height);
