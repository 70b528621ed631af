/*
 * Reaches the driver's global objects one after another, so their construction follows this fixed
 * sequence instead of depending on which part of the driver happens to use one first.
 */
#include "PCDriverStatic.h"

#include "PCRender.h"
#include "PCRenderStateCache.h"
#include "PCStream.h"
#include "PCTextureMgr.h"
#include "PCVertexShaderState.h"
#include "VertexShaderMgr.h"

void PCDriver_MakeStaticObjects()
{
    PCRender::Get();
    PCTextureMgr::Get();
    PCRenderStateCache::Current();
    VertexShaderMgr::Make();
    PCDynVertexBufferMgr_Make();
    PCAfterEffects_Make();
    PixelShaderSet_Make();
    PCStream::Current();
    PCVertexShaderState::Current();
    PCWaterRenderer_Make();
    PCGlowMaskRecorder_Make();
    ShadowMgr_Make();
    PCHaloOcclusionMgr_Make();
}
