// The driver objects that PCRender binds to the device, releases before a
// reset and re-creates after it, and the calls the entry points make on them.
#pragma once

#include <cstdint>

#include "DRVbuffers.h"
#include "DRVservices.h"
#include "d3d9.h"

struct MATH_tdst_Matrix;

// The objects the library also calls (declared with the library's view of
// them): their part in the device's life.
void PCStream_Init();
void PCStream_Release();
void PCAfterEffects_Bind(IDirect3DDevice9* device);
void PCAfterEffects_Release();
void PCAfterEffects_Restore();
void PCRenderStateCache_Bind(IDirect3DDevice9* device);
// Every state group is applied again at the next draw.
void PCRenderStateCache_Invalidate();
void PCRenderStateCache_SetFog(bool on);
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
void ShadowMgr_Bind(IDirect3DDevice9* device);

// Generated vertex shaders cached by key, and the water shader.
class VertexShaderMgr
{
public:
    static void Bind(IDirect3DDevice9* device);
    static void Release();
    static void Restore();
};

// Texture slots, palettes, shadow render targets and named textures.
class PCTextureMgr
{
public:
    static void Bind(IDirect3DDevice9* device, int32_t textures, int32_t palettes);
    static void Release();
    static void ReleaseDefaultPool();
    static void Restore();
    static void ReloadPalette(int32_t index);
    // Size of the shadow render targets (0: none) and the surface of target n.
    static int32_t ShadowSize();
    static IDirect3DSurface9* ShadowSurface(int32_t n);
};

// The eleven pixel-shader slots.
class PCPixelShaderSet
{
public:
    static void Bind(IDirect3DDevice9* device);
    static void Release();
};

class PCHaloOcclusionMgr
{
public:
    static void Bind(IDirect3DDevice9* device);
    static void Release();
};

class PCGlowMaskRecorder
{
public:
    static void Bind(IDirect3DDevice9* device);
};

// The movie player's device objects after a reset.
void PCMovie_RestoreDeviceObjects();
