// The driver's passes at the end of a view: the glow mask, the halos and the
// water after the world and its effects, then the screen effects over the
// finished picture.
#include "DRVservices.h"
#include "GameSettingsMgr.h"
#include "PCGlowMaskRecorder.h"
#include "PCGraphicsDraw.h"
#include "PCHaloOcclusionMgr.h"

namespace
{
// Video options (switch numbers of the settings' effect list).
constexpr int32_t c_l_EffectColorDiffusion = 2;
constexpr int32_t c_l_EffectHaloOcclusion = 6;

bool Switch(int32_t effect, uint32_t caps)
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    return s.GetEffectSwitch(effect) && (s.GetCapabilityBits() & caps) == caps;
}
} // namespace

void PCAfterEffectPass_Draw()
{
    if (Switch(c_l_EffectColorDiffusion, c_ul_CapColorDiffusion))
        PCGlowMaskRecorder::EndFrame();
}

void PCGlowPass_Draw()
{
    if (Switch(c_l_EffectHaloOcclusion, c_ul_CapOcclusion))
        PCHaloOcclusionMgr::Draw();
}

void PCRender_DrawRegisteredObjects()
{
    if (PCWaterRenderer::IsAllowed())
        PCWaterRenderer::Draw();
}

void PCGraphics_EndView(DISP_tdst_DisplayData* display)
{
    EndFrameEffects(display);
}
