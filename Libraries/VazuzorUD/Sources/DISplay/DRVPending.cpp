// The display driver is a later issue. Until it exists the table answers as
// that driver does for what it cannot do here: no device, nothing drawn,
// unsupported requests told on the debugger output.
#include <cstdio>

#include "DISdata.h"
#include "Win32.h"

namespace
{
int32_t DRV_Zero()
{
    return 0;
}
void DRV_Nothing() {}
int32_t DRV_Init(void*, DISP_tdst_DisplayData*)
{
    return 0;
}
int32_t DRV_Close(DISP_tdst_DisplayData*)
{
    return 0;
}
int32_t DRV_Reattach(void*, DISP_tdst_DisplayData*)
{
    return 0;
}
int32_t DRV_Clear(uint32_t, uint32_t)
{
    return 0;
}
int32_t DRV_Rectangle(float, float, float, float, uint32_t, uint32_t)
{
    return 0;
}
int32_t DRV_Matrix(const MATH_tdst_Matrix*)
{
    return 0;
}
void DRV_Camera(VIEW_tdst_Camera*) {}
int32_t DRV_Element(void*, const MATH_tdst_Vector*, const void*, int32_t)
{
    return 0;
}
int32_t DRV_Request(uint32_t id, uintptr_t)
{
    switch (id)
    {
    case 1:
    case 22:
    case 31:
    case 32:
    case 35:
        return 0;
    default:
        break;
    }
    char text[80];
    std::snprintf(text, sizeof(text), "\nWARNING: Xbox_l_Request(): Unsupported request id (0x%08x)\n", id);
    OutputDebugStringA(text);
    return 0;
}
void DRV_RenderState(uint32_t, uint32_t, uint32_t) {}
int32_t DRV_Sprites(void*, void*)
{
    return 0;
}
int32_t DRV_TexInit(DISP_tdst_DisplayData*, int32_t, int32_t)
{
    return 0;
}
int32_t DRV_LoadTexture(DISP_tdst_DisplayData*, TEX_tdst_TextureRecord*, TEX_tdst_Image*, int32_t)
{
    return 0;
}
int32_t DRV_LoadPalette(DISP_tdst_DisplayData*, TEX_tdst_Palette*, int32_t)
{
    return 0;
}
int32_t DRV_TexturePalette(DISP_tdst_DisplayData*, int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}
int32_t DRV_Unload(DISP_tdst_DisplayData*, int32_t)
{
    return 0;
}
void DRV_RenderTarget(int32_t, int32_t) {}
// Without a device there is nothing to light: choosing a set does nothing.
void DRV_LightSet(void*) {}
} // namespace

// No device: no driver buffer is made, so packed geometry takes the software path.
#include "DRVbuffers.h"

PCVertexBuffer* PCDynVertexBufferMgr::CreateBuffer(const PCVertexBufferDesc&)
{
    return nullptr;
}
void* PCDynVertexBufferMgr::Lock(PCVertexBuffer*)
{
    return nullptr;
}
void PCDynVertexBufferMgr::Unlock(PCVertexBuffer*) {}
void PCDynVertexBufferMgr::ReleaseBuffer(PCVertexBuffer*) {}
PCIndexBuffer* PCIndexBuffer_Create(uint32_t, const uint16_t*)
{
    return nullptr;
}
void PCIndexBuffer_Release(PCIndexBuffer*) {}
void PCGraphics_DrawPackedGeometry(VIS_tdst_Visual*, GEO_tdst_Object*) {}

int32_t DISP_SetupDriverTable(DISP_tdst_DisplayData* d)
{
    DISP_tdst_DriverTable& t = d->st_Driver;
    t = {DRV_Zero,           DRV_Nothing,  DRV_Init,    DRV_Close,       DRV_Reattach,     DRV_Clear,
         DRV_Rectangle,      DRV_Nothing,  DRV_Matrix,  DRV_Camera,      DRV_Element,      DRV_Request,
         DRV_RenderState,    DRV_Sprites,  DRV_TexInit, DRV_LoadTexture, DRV_LoadTexture,  DRV_LoadPalette,
         DRV_TexturePalette, DRV_LightSet, DRV_Unload,  DRV_Unload,      DRV_RenderTarget, DRV_Matrix};
    return 1;
}

// The driver objects: without a device there is nothing to set, nothing is
// deferred and no shadow is cast.
#include "DRVservices.h"
#include "PCApp.h"

void PCVertexShaderState::SetUnlit() {}
void PCVertexShaderState::SetKeyBit27(bool) {}
void PCVertexShaderState::SetTextureTransform(const float*) {}
void PCVertexShaderState::SetReflectionMatrix(const MATH_tdst_Matrix*) {}
void PCVertexShaderState::SetAddedColour(uint32_t, bool) {}
void PCVertexShaderState::SetBoneCount(uint32_t) {}
void PCVertexShaderState::SetBoneMatrix(uint32_t, const MATH_tdst_Matrix*) {}
void PCVertexShaderState::AddLight(uint32_t) {}
bool PCVertexShaderState::IsHardwareLit()
{
    return false;
}
void PCRenderStateCache::BindSecondStage(const MTL_tdst_Layer*) {}
void PCRenderStateCache::ReleaseSecondStage() {}
void PCRenderStateCache::SetDepthBias(float, float) {}
void PCStream::SetDrawType(uint32_t, void*, VIS_tdst_SharedRecord*) {}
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
// No device: nothing drawn, no water pass.
void DrawStripRows(GEO_tdst_Object*, const MATH_tdst_Vector*) {}
void DrawHeightQuad(const float*) {}
void PCWaterRenderer::ClearList() {}
// No device: no glow pass to hand glows to.
void PCGlowMgr::AddGlow(MDF_tdst_Modifier*) {}
void PCGraphics_EndView(DISP_tdst_DisplayData*) {}
