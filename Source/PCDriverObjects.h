// The driver objects that PCRender binds to the device, releases before a
// reset and re-creates after it, and the calls the entry points make on them.
#pragma once

#include <cstdint>

#include "DRVbuffers.h"
#include "DRVservices.h"
#include "PCDynVertexBufferMgr.h"
#include "PCTextureMgr.h"
#include "PixelShaderSet.h"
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
// The render-state word, alpha reference and stage-0 texture (-1: none).
void PCRenderStateCache_Set(uint32_t word, uint32_t alphaRef, uint32_t texture);
// A named texture in stage 0 at the next apply.
void PCRenderStateCache_SetOverrideTexture(PCNamedTexture* texture);
// Sends what changed, with the display flags word.
void PCRenderStateCache_Apply(uint32_t flags);
// 0xFF000000 while the word takes alpha from the texture factor, else 0.
uint32_t PCRenderStateCache_AlphaOrMask();
uint32_t PCRenderStateCache_Word();
// Declaration, streams and key bits of draw type 0-11.
void PCStream_SetDrawType(uint32_t type, PCVertexBufferBase* stream0, PCVertexBufferBase* stream1);
void PCStream_ResetStreams();
PCVertexBufferBase* PCStream_Stream0();
void PCVertexShaderState_Apply();
uint32_t PCVertexShaderState_Key();
void PCVertexShaderState_SetLighting(bool on);
void PCVertexShaderState_SetKeyBit(uint32_t bit, bool on);
void PCAfterEffects_Apply();
struct PCElementVertex;
struct PCStaticIndexList;
// The glow mask takes the triangles (and frees them).
void PCGlowMaskRecorder_RecordTriangles(PCElementVertex* vertices, uint32_t triangles);
void PCGlowMaskRecorder_RecordList(const PCStaticIndexList* list);
void PCVertexShaderState_Bind(IDirect3DDevice9* device);
void PCVertexShaderState_SetWorldMatrix(const MATH_tdst_Matrix* matrix);
void PCVertexShaderState_SetProjection(const MATH_tdst_Matrix* matrix);
void PCVertexShaderState_SetFog(bool on, float start, float end, float density);
void PCVertexShaderState_AddLight(const void* light);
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

class InputManagerPC
{
public:
    // Re-centres the menu pointer when a mouse exists.
    static void CenterPointer(uint32_t width, uint32_t height);
};

// The movie player's device objects after a reset.
void PCMovie_RestoreDeviceObjects();
