// Projected shadows: casters drawn from below into the shadow targets in a
// flat colour, then each target projected onto the receivers it touches.
#include <cmath>
#include <cstring>

#include "COLbvtest.h"
#include "DISdata.h"
#include "DISwork.h"
#include "DRVservices.h"
#include "GEOpacked.h"
#include "GEOstruct.h"
#include "GameSettingsMgr.h"
#include "MATerial/MATstruct.h"
#include "MDFglow.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "PCGraphics.h"
#include "PCLog.h"
#include "PCRender.h"
#include "PCTextureMgr.h"
#include "PixelShaderSet.h"
#include "VISstruct.h"
#include "d3dx9.h"
#include "PCDriverStatic.h"
#include "PCStaticInit.h"

namespace
{
// CreateShadow fills a state, RenderCaster gives it a target and its two matrices, DrawShadows
// projects it and takes the target back, and DestroyShadow frees it. A state outlives the frame;
// its target does not have to.
struct ShadowState
{
    int32_t l_Index;
    int32_t l_Slot; // -1: no shadow target
    // Set by SetActive and passed as the second argument of Xbox_v_SetRenderTarget by the next
    // RenderCaster, which then clears it. Further draws of the same owner pass 0 until SetActive
    // is called again.
    uint8_t uc_Active;
    // Set by RenderCaster and cleared by DrawShadows, so a caster that was not drawn since the
    // last pass projects nothing.
    uint8_t uc_Rendered;
    // Both matrices are kept from RenderCaster because DrawShadows must project the target with
    // the same view it was drawn with.
    D3DXMATRIX st_View;
    D3DXMATRIX st_Projection;
    void* p_Parameters; // none: the state is free
    OBJ_tdst_GameObject* pst_Object;
};

// One object noted by AddReceiver, held until DrawShadows has run over the list; the object must
// stay alive until then.
struct Receiver
{
    OBJ_tdst_GameObject* pst_Object;
    // A copy taken when the object is added, as the display's current matrix belongs to whatever
    // is being drawn at the time.
    MATH_tdst_Matrix st_ObjectToEye;
};

struct ShadowData
{
    IDirect3DDevice9* pst_Device = nullptr;
    ShadowState ast_States[ShadowMgr::MaxShadowStates] = {};
    Receiver ast_Receivers[ShadowMgr::MaxReceivers] = {};
    // Entries from this index on are stale; DrawShadows empties the table by setting the count to
    // 0, without touching the entries.
    int32_t l_Receivers = 0;
    // Non-zero while a state holds that target. It must agree with the states' l_Slot: whoever
    // sets a slot back to -1 clears the entry here too.
    uint8_t auc_SlotUsed[PCTextureMgr::MaxShadows] = {};
};

// Slot 0 is a real target, so zeroed states would all seem to hold it; the constructor marks them
// as holding none.
struct ShadowMgrData : ShadowData
{
    ShadowMgrData()
    {
        for (ShadowState& s : ast_States)
            s.l_Slot = -1;
    }
};

ShadowData& Data()
{
    return PCStaticObject<ShadowMgrData, PCStatic_ShadowMgr, false>::Get();
}

// Identity flags bit 23: the object casts no shadow.
constexpr uint32_t c_ul_NoShadowCast = 1u << 23;
// Settings' render capability bits.
constexpr uint32_t c_ul_RenderCapR5G6B5 = 1u << 0;
// Chooses the factor in DrawShadows: 0.5 with the bit, 0.05 without.
constexpr uint32_t c_ul_RenderCapShadowScaling = 1u << 1;
// Materials that collect shadows and are no decal are darkened.
constexpr uint32_t c_ul_ReceiveBits = MTL_C_CollectsShadows | MTL_C_Decal;
// Compared after masking with c_ul_ReceiveBits, so the collecting bit must be set and the decal
// bit clear.
constexpr uint32_t c_ul_Receives = MTL_C_CollectsShadows;

// A free state may still be in the table, hence the test of p_Parameters before the owner counts.
// If one owner has two states, the lower index is found.
ShadowState* StateOf(const OBJ_tdst_GameObject* owner)
{
    if (!owner)
        return nullptr;
    for (ShadowState& s : Data().ast_States)
        if (s.p_Parameters && s.pst_Object == owner)
            return &s;
    return nullptr;
}

// Only sixteen floats come from the D3DX matrix; anything the engine type holds beyond them is
// left at zero.
void ToEngine(MATH_tdst_Matrix* out, const D3DXMATRIX& m)
{
    std::memset(out, 0, sizeof *out);
    std::memcpy(out, &m, 16 * sizeof(float));
}

D3DXMATRIX FromEngine(const MATH_tdst_Matrix* m)
{
    D3DXMATRIX out;
    std::memcpy(static_cast<void*>(&out), m, 16 * sizeof(float));
    return out;
}

// The object's global matrix with its scale in the axes, as a 4 x 4 matrix.
D3DXMATRIX BakedMatrix(const OBJ_tdst_GameObject* o)
{
    MATH_tdst_Matrix baked;
    MATH_BakeScale(&baked, OBJ_pst_GetGlobalMatrix(o));
    D3DXMATRIX m = FromEngine(&baked);
    // The fourth column is overwritten, whatever the engine keeps there, so that the matrix is
    // affine and its products with view and projection keep a correct w.
    m._14 = m._24 = m._34 = 0.0f;
    m._44 = 1.0f;
    return m;
}

// The radius of the object's volume taken as a sphere; the volume itself is left as it was.
float SphereRadius(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    if (!bv)
        return 0.0f;
    // OBJ_BV_Convert changes the volume in place, so the conversion works on a copy.
    OBJ_tdst_BV copy = *bv;
    if (OBJ_BV_GetType(&copy) != OBJ_C_BV_Sphere)
        OBJ_BV_Convert(&copy, OBJ_C_BV_Sphere);
    return OBJ_BV_Radius(&copy);
}

// The material of an element: a multi-material's sub-material by the
// element's index, limited to the last one.
const MTL_tdst_Material* ElementMaterial(GOBJ_tdst_Object* material, int32_t index)
{
    if (!material)
        return nullptr;
    if (GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const auto* multi = reinterpret_cast<const MTL_tdst_MultiMaterial*>(material);
        if (multi->l_NbMaterials <= 0 || !multi->dpst_Material)
            return nullptr;
        // With three sub-materials, index 7 becomes 2 and index -1 becomes 0. An empty entry at
        // the resulting index gives no material; no other entry is tried.
        index = index < 0 ? 0 : index >= multi->l_NbMaterials ? multi->l_NbMaterials - 1 : index;
        material = multi->dpst_Material[index] ? &multi->dpst_Material[index].Get()->st_Header : nullptr;
        if (!material)
            return nullptr;
    }
    // A sub-material that is itself a multi-material is not followed and gives none.
    return GOBJ_ul_GetType(material) == GOBJ_C_Type_Material ? reinterpret_cast<const MTL_tdst_Material*>(material)
                                                               : nullptr;
}

// The type is checked before the cast, as a visual can point at objects other than geometry. A
// non-null result also tells the caller that the object has a visual.
GEO_tdst_Object* GeometryOf(const OBJ_tdst_GameObject* o)
{
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    if (!v || !v->pst_Object || GOBJ_ul_GetType(v->pst_Object.Get()) != GOBJ_C_Type_Geometry)
        return nullptr;
    return reinterpret_cast<GEO_tdst_Object*>(v->pst_Object.Get());
}

} // namespace

void ShadowMgr_Make()
{
    Data();
}

// Both the capability bit and a shadow level above 0 are needed. The drawing methods ask again at
// each call, so a change of the setting takes effect without rebuilding the states.
bool ShadowMgr::AreShadowsAllowed()
{
    const GameSettingsMgr& s = GameSettingsMgr::Get();
    return (s.GetRenderCapabilityBits() & c_ul_RenderCapR5G6B5) && s.GetVideoSettings().aul_Level[c_l_LevelShadows] > 0;
}

void ShadowMgr::SetDevice(IDirect3DDevice9* device)
{
    Data().pst_Device = device;
}

// Takes the lowest free state. The parameters must not be null, since a null pointer is what marks
// a state as free; they are kept by pointer and read at each RenderCaster, so they must outlive
// the shadow.
void ShadowMgr::CreateShadow(OBJ_tdst_GameObject* owner, void* parameters)
{
    ShadowData& d = Data();
    int32_t iIndex = 0;
    while (iIndex < MaxShadowStates && d.ast_States[iIndex].p_Parameters)
        iIndex++;
    if (iIndex >= MaxShadowStates)
        PCApp_Assert(0, ".\\Source\\ShadowMgr", 50, "iIndex < MaxShadowStates", "ShadowMgr::CreateShadow", "", 1);
    ShadowState& s = d.ast_States[iIndex];
    s = ShadowState{};
    s.l_Index = iIndex;
    s.l_Slot = -1;
    s.p_Parameters = parameters;
    s.pst_Object = owner;
}

void ShadowMgr::SetActive(OBJ_tdst_GameObject* owner)
{
    if (ShadowState* s = StateOf(owner))
        s->uc_Active = 1;
}

// Clears the active flags alone; targets, rendered flags and the receiver list are left for
// DrawShadows.
void ShadowMgr::ClearFrameList()
{
    for (ShadowState& s : Data().ast_States)
        s.uc_Active = 0;
}

void ShadowMgr::DestroyShadow(OBJ_tdst_GameObject* owner)
{
    ShadowState* s = StateOf(owner);
    if (!s)
        return;
    // The target must be given back before the state is wiped: DrawShadows skips states with no
    // rendered flag, so the entry would otherwise stay taken.
    if (s->l_Slot >= 0 && s->l_Slot < PCTextureMgr::MaxShadows)
        Data().auc_SlotUsed[s->l_Slot] = 0;
    *s = ShadowState{};
    s->l_Slot = -1;
}

bool ShadowMgr::HasShadow(const OBJ_tdst_GameObject* owner)
{
    return StateOf(owner) != nullptr;
}

bool ShadowMgr::IsEnabled(const OBJ_tdst_GameObject* owner)
{
    const ShadowState* s = StateOf(owner);
    return s && s->uc_Active;
}

int32_t ShadowMgr::GetReceiverCount()
{
    return Data().l_Receivers;
}

bool ShadowMgr::GetProjection(const OBJ_tdst_GameObject* owner, float* out)
{
    const ShadowState* s = StateOf(owner);
    if (!s || !out)
        return false;
    std::memcpy(out, &s->st_Projection, 16 * sizeof(float));
    return true;
}

// Gives the state the lowest free target and returns its index, or -1 for a state out of range or
// when all are taken. The target stays with the state until DrawShadows or DestroyShadow gives it
// back.
int32_t ShadowMgr::AssignShadowTextureIndex(int32_t state)
{
    ShadowData& d = Data();
    if (state < 0 || state >= MaxShadowStates)
        return -1;
    int32_t iIndex = 0;
    while (iIndex < PCTextureMgr::MaxShadows && d.auc_SlotUsed[iIndex])
        iIndex++;
    if (iIndex >= PCTextureMgr::MaxShadows)
    {
        // More casters than targets in one frame: this one is skipped, the game goes on.
        PCLog_Printf("[Error] .\\Source\\ShadowMgr(462): ShadowMgr::AssignShadowTextureIndex "
                     "(iIndex < PCTextureMgr::MaxShadows): Too many simultaneous shadows!\n");
        return -1;
    }
    d.auc_SlotUsed[iIndex] = 1;
    d.ast_States[state].l_Slot = iIndex;
    return iIndex;
}

void ShadowMgr::RenderCaster(OBJ_tdst_GameObject* object, GEO_tdst_Object* geometry)
{
    ShadowState* s = StateOf(object);
    if (!s || !geometry || !Data().pst_Device || !AreShadowsAllowed() || (object->ul_IdentityFlags & c_ul_NoShadowCast))
        return;
    const MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(object);
    if (!global)
        return;
    // A state that already has a target keeps it, so several draws of one owner go into the same
    // one. The assignment writes l_Slot through the state's index.
    if (s->l_Slot < 0 && AssignShadowTextureIndex(s->l_Index) < 0)
        return;
    s->uc_Rendered = 1;
    Xbox_v_SetRenderTarget(s->l_Slot, s->uc_Active);
    s->uc_Active = 0;

    IDirect3DDevice9* device = Data().pst_Device;
    // No Z write, alpha and colour from the texture factor.
    Xbox_v_SetRenderState(0xFFFFFFFFu, 0x4600, 0);
    PCRenderStateCache::SetFog(false);
    const auto* params = static_cast<const MDF_tdst_Shadow*>(s->p_Parameters);
    PCRenderStateCache::SetTextureFactor(params ? params->ul_ValueD : 0xFFFFFFFFu);
    // The stage passes its second argument alone, which keeps the texture out of the flat shape.
    // Both operations are set to fixed values after the draw, not to those found here.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);

    // The camera looks up at the object from 10 below it.
    const MATH_tdst_Vector& p = global->st_T;
    // The line of sight runs along Z, so the up vector has to be Y; an up vector along Z would be
    // parallel to it and leave the view matrix undefined.
    const D3DXVECTOR3 eye(p.x, p.y, p.z - 10.0f), target(p.x, p.y, p.z), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtRH(&s->st_View, &eye, &target, &up);
    // Must be taken before the first SetWorldMatrix below, as the scene's transforms are restored
    // from it at the end.
    const PCVertexShaderState kept = PCVertexShaderState::Current();
    D3DXMATRIX world = BakedMatrix(object), drawWorld;
    // D3DX multiplies row vectors, so the object's matrix comes first and the view second. The
    // product is set as the world matrix, leaving the projection to be set apart.
    D3DXMatrixMultiply(&drawWorld, &world, &s->st_View);
    MATH_tdst_Matrix m;
    ToEngine(&m, drawWorld);
    PCVertexShaderState::SetWorldMatrix(&m);

    const float r = SphereRadius(object);
    const float dist = 10.0f;
    // Depth spans the sphere around the object: r = 2 gives 8 to 12. The lower limit of 0.1 keeps
    // the near plane in front of the camera once r nears 10.
    const float zNear = std::fmax(dist - r, 0.1f), zFar = zNear + 2.0f * r;
    // The ratio is limited to 1 because asin of more is not a number. For r = 2 the angle is
    // 0.201, doubled to 0.403 as r is above 1.75, which makes the view 4.03 wide and high; r = 1
    // is not doubled and gives 1.00.
    float a = std::asin(std::fmin(r / dist, 1.0f));
    if (r > 1.75f)
        a *= 2.0f;
    D3DXMatrixOrthoRH(&s->st_Projection, 10.0f * a, 10.0f * a, zNear, zFar);
    ToEngine(&m, s->st_Projection);
    PCVertexShaderState::SetProjection(&m);

    for (int32_t e = 0; e < geometry->l_NbElements; e++)
        Xbox_l_DrawElement(&geometry->dst_Element[e], geometry->dst_Point.Get(), nullptr, geometry->l_NbPoints);

    PCVertexShaderState::RestoreTransforms(kept);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Xbox_v_SetRenderTarget(-1, 0);
    // Fog ends switched on, whatever it was on entry.
    PCRenderStateCache::SetFog(true);
}

void ShadowMgr::AddReceiver(OBJ_tdst_GameObject* object)
{
    ShadowData& d = Data();
    const DISP_tdst_DisplayData* display = DISP_gpst_Current;
    if (!object || !display || !AreShadowsAllowed())
        return;
    // The table holds 512 a frame; further receivers get no shadow.
    if (d.l_Receivers >= MaxReceivers)
        return;
    Receiver& r = d.ast_Receivers[d.l_Receivers++];
    r.pst_Object = object;
    // The matrix current while the object is being displayed is preferred, with its scale baked
    // in; the global matrix stands in when there is none.
    if (const MATH_tdst_Matrix* m = display->pst_CurrentMatrix.Get())
        MATH_BakeScale(&r.st_ObjectToEye, m);
    else
        r.st_ObjectToEye = *OBJ_pst_GetGlobalMatrix(object);
}

// Runs after the casters and receivers of the frame are in. Each drawn caster is tested against
// every listed receiver, and the elements that collect shadows are drawn once more with the
// caster's target projected on them.
void ShadowMgr::DrawShadows()
{
    ShadowData& d = Data();
    DISP_tdst_DisplayData* display = DISP_gpst_Current;
    if (!d.pst_Device || !display || !AreShadowsAllowed())
    {
        // The list is dropped here too, or it would go on filling from frame to frame while
        // shadows are off.
        d.l_Receivers = 0;
        return;
    }
    PixelShaderSet::Select(1);
    const float k = (GameSettingsMgr::Get().GetRenderCapabilityBits() & c_ul_RenderCapShadowScaling) ? 0.5f : 0.05f;
    D3DXMATRIX bias;
    // With k = 0.5 the _11 and _41 terms take x from -1..1 to 0..1; _22 is negative because
    // texture rows run downwards. The _33 and _43 terms take depth 0 to -1.25, 0.5 to 0 and 1 to
    // 1.25.
    bias._11 = k;
    bias._22 = -k;
    bias._33 = 2.5f;
    bias._41 = k;
    bias._42 = k;
    bias._43 = -1.25f;
    bias._44 = 1.0f;
    DISP_tdst_WorkBuffer* work = DISP_pst_Work(display);
    // The receiver loop overwrites the display's current object and geometry, so both are put back
    // after it.
    void* const keptObject = display->pst_CurrentGameObject.Get();
    void* const keptGeometry = display->pst_CurrentGeometry.Get();

    for (ShadowState& s : d.ast_States)
    {
        if (!s.uc_Rendered)
            continue;
        s.uc_Rendered = 0;
        D3DXMATRIX vp, t;
        D3DXMatrixMultiply(&vp, &s.st_View, &s.st_Projection);
        D3DXMatrixMultiply(&t, &vp, &bias);

        PCVertexShaderState::SetLighting(false, 0);
        if (work)
        {
            work->ul_ConstantColor = 0;
            work->pul_DriverColors = nullptr;
        }
        display->ul_CurrentDrawMask &= ~0x800u;
        // Filtering, alpha test, no Z write, blend mode 15: the destination times one minus the shadow.
        Xbox_v_SetRenderState(static_cast<uint32_t>(s.l_Slot) | PCTextureMgr::c_ul_ShadowBit, 0xF0214, 0);

        OBJ_tdst_GameObject* caster = s.pst_Object;
        OBJ_tdst_BV* bv = caster ? caster->pst_BV.Get() : nullptr;
        OBJ_tdst_BV kept{};
        if (bv)
        {
            // The test takes the caster as a sphere; its own volume comes back after.
            kept = *bv;
            // COL_IntersectBVs is given objects, not volumes, so the caster's own volume has to be
            // converted in place. A cylinder goes to a box first and from there to a sphere.
            if (OBJ_BV_GetType(bv) == OBJ_C_BV_Cylinder)
                OBJ_BV_Convert(bv, OBJ_C_BV_Box);
            if (OBJ_BV_GetType(bv) != OBJ_C_BV_Sphere)
                OBJ_BV_Convert(bv, OBJ_C_BV_Sphere);
        }
        for (int32_t i = 0; caster && bv && i < d.l_Receivers; i++)
        {
            Receiver& r = d.ast_Receivers[i];
            GEO_tdst_Object* g = GeometryOf(r.pst_Object);
            if (!g || !r.pst_Object->pst_BV || !COL_IntersectBVs(r.pst_Object, caster))
                continue;
            display->pst_CurrentGameObject = r.pst_Object;
            display->pst_CurrentGeometry = g;
            const auto* pb = static_cast<const GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
            PCStream::SetDrawType(g->ul_DrawType, pb ? static_cast<void*>(pb->pst_VertexBuffer.Get()) : nullptr,
                                  static_cast<VIS_tdst_SharedRecord*>(nullptr));
            // Two matrices are in play: this one places the receiver on the screen, while the
            // texture projection below starts from its global matrix and goes through the caster's
            // view.
            PCVertexShaderState::SetWorldMatrix(&r.st_ObjectToEye);
            D3DXMATRIX projection, receiverWorld = BakedMatrix(r.pst_Object);
            D3DXMatrixMultiply(&projection, &receiverWorld, &t);
            MATH_tdst_Matrix m;
            ToEngine(&m, projection);
            PCVertexShaderState::SetTextureProjection(&m);
            // The visual is not null here, since GeometryOf has already gone through it.
            GOBJ_tdst_Object* material = OBJ_pst_GetVisual(r.pst_Object)->pst_Material.Get();
            for (int32_t e = 0; e < g->l_NbElements; e++)
            {
                const MTL_tdst_Material* mt = ElementMaterial(material, g->dst_Element[e].l_SubMaterial);
                if (mt && (mt->ul_Flags & c_ul_ReceiveBits) == c_ul_Receives)
                    Xbox_l_DrawElement(&g->dst_Element[e], g->dst_Point.Get(), nullptr, g->l_NbPoints);
            }
        }
        // Restored before the next caster, because this object may also stand in the receiver list
        // and be tested with its own volume.
        if (bv)
            *bv = kept;
        // Given back even when no receiver was touched, so the target is free for the next frame.
        if (s.l_Slot >= 0 && s.l_Slot < PCTextureMgr::MaxShadows)
            d.auc_SlotUsed[s.l_Slot] = 0;
        s.l_Slot = -1;
    }
    display->pst_CurrentGameObject = keptObject;
    display->pst_CurrentGeometry = keptGeometry;
    PCVertexShaderState::SetTextureProjection(nullptr);
    d.l_Receivers = 0;
    PixelShaderSet::Select(0);
}

void ShadowMgr_Bind(IDirect3DDevice9* device)
{
    ShadowMgr::SetDevice(device);
}
