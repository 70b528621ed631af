// The driver objects that PCRender binds to the device, releases before a
// reset and re-creates after it, and the calls the entry points make on them.
#pragma once

#include <cstdint>

#include "DRVbuffers.h"
#include "DRVservices.h"
#include "PCDynVertexBufferMgr.h"
#include "PCGlowMaskRecorder.h"
#include "PCHaloOcclusionMgr.h"
#include "PCTextureMgr.h"
#include "PixelShaderSet.h"
#include "d3d9.h"

struct MATH_tdst_Matrix;

// The objects the library also calls (declared with the library's view of
// them): their part in the device's life.
void PCAfterEffects_Bind(IDirect3DDevice9* device);
void PCAfterEffects_Release();
void PCAfterEffects_Restore();
void PCAfterEffects_Apply();
struct PCElementVertex;
struct PCStaticIndexList;
// The glow mask takes the triangles (and frees them).
void PCGlowMaskRecorder_RecordTriangles(PCElementVertex* vertices, uint32_t triangles);
void PCGlowMaskRecorder_RecordList(const PCStaticIndexList* list);
void PCWaterRenderer_Bind(IDirect3DDevice9* device);
void PCWaterRenderer_Release();
void ShadowMgr_Bind(IDirect3DDevice9* device);



// The movie player's device objects after a reset.
void PCMovie_RestoreDeviceObjects();
// The video layer's frame texture and quad on this device.
void PCVideoDisplay_SetHooks();
void PCVideoDisplay_Release();
