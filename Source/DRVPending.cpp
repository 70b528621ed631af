// The driver objects whose own issues are still open: water, halos, glow
// mask, shadows and screen effects. Until they exist they hold no device
// object, so binding, releasing and restoring them does nothing, and the
// entry points that hand work to them draw nothing.
#include "PCDriverObjects.h"
#include "PCGraphics.h"
#include "PCGraphicsDraw.h"
#include "PCStream.h"

void PCAfterEffects_Bind(IDirect3DDevice9*) {}
void PCAfterEffects_Release() {}
void PCAfterEffects_Restore() {}
void PCAfterEffects_Apply() {}
// Without the glow mask the copied triangles are dropped.
void PCGlowMaskRecorder_RecordTriangles(PCElementVertex* vertices, uint32_t)
{
    delete[] vertices;
}
void PCGlowMaskRecorder_RecordList(const PCStaticIndexList*) {}
void PCWaterRenderer_Bind(IDirect3DDevice9*) {}
void PCWaterRenderer_Release() {}
void PCHaloOcclusionMgr::Bind(IDirect3DDevice9*) {}
void PCHaloOcclusionMgr::Release() {}
void PCGlowMaskRecorder::Bind(IDirect3DDevice9*) {}
void ShadowMgr_Bind(IDirect3DDevice9*) {}
