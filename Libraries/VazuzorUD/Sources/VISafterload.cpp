// What a loaded visual finishes when its object is attached to a world.
#include <algorithm>
#include <cstring>

#include "GEOmetric/GEOstruct.h"
#include "LIGht/LGTstruct.h"
#include "MATerial/MATstruct.h"
#include "MDFmodifier.h"
#include "OBJstruct.h"
#include "PRT/PRT.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

namespace
{
constexpr uint32_t c_ul_AmbientLightKind = 5;
constexpr uint32_t c_ul_FogZoneLightKind = 3;
constexpr uint32_t c_ul_ShadowModifier = 6;
constexpr uint32_t c_ul_MaskCollectsShadows = 0x10000;
constexpr uint32_t c_ul_MaskNeverCollects = 0x200;
constexpr uint32_t c_ul_MaskShadowModifier = 0x80000000u;

// The material's own flag, the one the shadow projection reads too; the
// summary's sorting bits say nothing about shadows.
bool CollectsShadows(GOBJ_tdst_Object* material)
{
    return material && GOBJ_ul_GetType(material) == GOBJ_C_Type_Material &&
           (reinterpret_cast<const MTL_tdst_Material*>(material)->ul_Flags & MTL_C_CollectsShadows);
}

bool AnyCollectsShadows(GOBJ_tdst_Object* object, GOBJ_tdst_Object* material)
{
    if (!material)
        return false;
    if (GOBJ_ul_GetType(object) != GOBJ_C_Type_Geometry || GOBJ_ul_GetType(material) != GOBJ_C_Type_MultiMaterial)
        return CollectsShadows(material);
    const auto* g = reinterpret_cast<const GEO_tdst_Object*>(object);
    for (int32_t i = 0; i < g->l_NbElements; i++)
        if (CollectsShadows(GOBJ_GetSubMaterial(material, g->dst_Element[i].l_SubMaterial)))
            return true;
    return false;
}

bool HasModifierOfType(const OBJ_tdst_GameObject* o, uint32_t type)
{
    if (!o->pst_Extended)
        return false;
    for (const MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers; m; m = m->pst_Next)
        if (m->pst_Type && m->pst_Type->ul_Type == type)
            return true;
    return false;
}

// A geometry's colours are one per point: a block of another count takes the
// geometry's, keeping what it has and zeroing the rest.
void FitInstanceColours(VIS_tdst_Visual* v, const GEO_tdst_Object* g)
{
    const uint32_t* old = v->pul_InstanceColours;
    const uint32_t points = g->l_NbPoints > 0 ? static_cast<uint32_t>(g->l_NbPoints) : 0;
    if (!old || old[0] == points)
        return;
    auto* fitted = static_cast<uint32_t*>(TEX_p_AllocZero((points + 1) * sizeof(uint32_t)));
    fitted[0] = points;
    std::memcpy(fitted + 1, old + 1, std::min(old[0], points) * sizeof(uint32_t));
    nok::Free(v->pul_InstanceColours.Get());
    v->pul_InstanceColours = fitted;
}

OBJ_tdst_GameObject* LightOfKind(OBJ_tdst_GameObject* o, uint32_t kind)
{
    return o ? LGT_GetObjectLightOfKind(nullptr, o, kind) : nullptr;
}
} // namespace

void VIS_FinishAfterLoad(OBJ_tdst_GameObject* o, VIS_tdst_Visual* v)
{
    GOBJ_tdst_Object* object = v->pst_Object;
    if (!object)
        return;
    GOBJ_AfterLoad(object);
    const uint32_t type = GOBJ_ul_GetType(object);
    // A generator's visual holds its particle instance where the lights would be.
    if (type == GOBJ_C_Type_ParticleGenerator)
        PRT_CreateInstance(v);
    else
    {
        v->pst_AmbientSource = LightOfKind(v->pst_AmbientSource, c_ul_AmbientLightKind);
        v->pst_FogZone = LightOfKind(v->pst_FogZone, c_ul_FogZoneLightKind);
    }
    if (type == GOBJ_C_Type_Geometry)
        FitInstanceColours(v, reinterpret_cast<const GEO_tdst_Object*>(object));
    if (type == GOBJ_C_Type_Geometry || type == GOBJ_C_Type_Lod)
    {
        v->ul_DrawMask &= ~c_ul_MaskCollectsShadows;
        if (AnyCollectsShadows(object, v->pst_Material) && !(v->ul_DrawMask & c_ul_MaskNeverCollects))
            v->ul_DrawMask |= c_ul_MaskCollectsShadows;
        if (HasModifierOfType(o, c_ul_ShadowModifier))
            v->ul_DrawMask |= c_ul_MaskShadowModifier;
    }
}
