// Driver objects whose issues are still open. Without their device objects
// nothing is drawn, nothing deferred and no shadow cast.
#include <cstdio>

#include "DISdata.h"
#include "Win32.h"

// The driver objects: without a device there is nothing to set, nothing is
// deferred and no shadow is cast.
#include "DRVservices.h"
#include "PCApp.h"

void PCDeviceStates::DeferObject(OBJ_tdst_GameObject*, const MATH_tdst_Matrix*) {}
int32_t PCDeviceStates::IsDeferred(const OBJ_tdst_GameObject*)
{
    return 0;
}

// Without a device the screen effects draw nothing; their switches and
// parameters are kept as given, so that what is read back is what was set.
namespace
{
constexpr int32_t c_l_AfterEffectParams = 16;
struct AfterEffectSlot
{
    bool m_b_Enabled;
    float m_af_Param[c_l_AfterEffectParams];
};
AfterEffectSlot g_ast_AfterEffects[c_l_ScreenEffectCount];

AfterEffectSlot* AfterEffect(ScreenEffectId effect)
{
    return effect >= 0 && effect < c_l_ScreenEffectCount ? &g_ast_AfterEffects[effect] : nullptr;
}
} // namespace

void PCAfterEffectsMgr::Enable(ScreenEffectId effect, bool on)
{
    if (AfterEffectSlot* s = AfterEffect(effect))
        s->m_b_Enabled = on;
}
bool PCAfterEffectsMgr::IsEnabled(ScreenEffectId effect)
{
    const AfterEffectSlot* s = AfterEffect(effect);
    return s && s->m_b_Enabled;
}
float PCAfterEffectsMgr::GetParam(ScreenEffectId effect, int32_t param)
{
    const AfterEffectSlot* s = AfterEffect(effect);
    return s && param >= 0 && param < c_l_AfterEffectParams ? s->m_af_Param[param] : 0.0f;
}
void PCAfterEffectsMgr::SetParam(ScreenEffectId effect, int32_t param, float value)
{
    AfterEffectSlot* s = AfterEffect(effect);
    if (s && param >= 0 && param < c_l_AfterEffectParams)
        s->m_af_Param[param] = value;
}
void ShadowMgr::AddCaster(OBJ_tdst_GameObject*) {}
void ShadowMgr::DrawShadowOf(OBJ_tdst_GameObject*, GEO_tdst_Object*) {}
void ShadowMgr::ViewPass() {}

// The shadow states are kept so that their owners are known and the limit
// holds; without a device none is ever rendered.
namespace
{
constexpr int32_t c_l_MaxShadowStates = 32;
struct ShadowState
{
    OBJ_tdst_GameObject* pst_Owner;
    void* p_Parameters;
    bool b_Enabled;
};
ShadowState g_ast_ShadowStates[c_l_MaxShadowStates];

ShadowState* StateOf(const OBJ_tdst_GameObject* owner)
{
    for (ShadowState& s : g_ast_ShadowStates)
        if (s.p_Parameters && s.pst_Owner == owner)
            return &s;
    return nullptr;
}
} // namespace

void ShadowMgr::CreateShadow(OBJ_tdst_GameObject* owner, void* parameters)
{
    int32_t iIndex = 0;
    while (iIndex < c_l_MaxShadowStates && g_ast_ShadowStates[iIndex].p_Parameters)
        iIndex++;
    if (iIndex >= c_l_MaxShadowStates)
        PCApp_Assert(0, ".\\Source\\ShadowMgr", 50, "iIndex < MaxShadowStates", "ShadowMgr::CreateShadow", "", 1);
    g_ast_ShadowStates[iIndex] = {owner, parameters, false};
}
void ShadowMgr::EnableShadow(OBJ_tdst_GameObject* owner)
{
    if (ShadowState* s = StateOf(owner))
        s->b_Enabled = true;
}
void ShadowMgr::ClearFrameList()
{
    for (ShadowState& s : g_ast_ShadowStates)
        s.b_Enabled = false;
}
void ShadowMgr::ReleaseShadow(OBJ_tdst_GameObject* owner)
{
    if (ShadowState* s = StateOf(owner))
        *s = {};
}
bool ShadowMgr::HasShadow(const OBJ_tdst_GameObject* owner)
{
    return StateOf(owner) != nullptr;
}
bool ShadowMgr::IsEnabled(const OBJ_tdst_GameObject* owner)
{
    const ShadowState* s = StateOf(owner);
    return s && s->b_Enabled;
}
// No device: no water pass.
void PCWaterRenderer::ClearList() {}
// No device: no glow pass to hand glows to.
void PCGlowMgr::AddGlow(MDF_tdst_Modifier*) {}
void PCGraphics_EndView(DISP_tdst_DisplayData*) {}
