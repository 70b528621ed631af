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
void PCAfterEffects_Bind(IDirect3DDevice9* device);
void PCAfterEffects_Release();
void PCAfterEffects_Restore();
void PCDynVertexBufferMgr_Bind(IDirect3DDevice9* device);
void PCDynVertexBufferMgr_Release();
void PCDynVertexBufferMgr_ReleaseDefaultPool();
void PCDynVertexBufferMgr_Restore();
// Dynamic buffers start the next frame empty; queued deletions happen.
void PCDynVertexBufferMgr_EndFrame();
void PCWaterRenderer_Bind(IDirect3DDevice9* device);
void PCWaterRenderer_Release();
void ShadowMgr_Bind(IDirect3DDevice9* device);

// Texture slots, palettes, shadow render targets and named textures.
class PCTextureMgr
{
public:
    static void Bind(IDirect3DDevice9* device, int32_t textures, int32_t palettes);
    static void Release();
    static void ReleaseDefaultPool();
    static void Restore();
    static void ReloadPalette(int32_t index);
    // Binds the texture of slot `index` (-1: none) in a stage.
    static void BindTexture(DWORD stage, int32_t index);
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
    // Slot n's set-up; 0 is the default modulate.
    static void Select(int32_t n);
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
