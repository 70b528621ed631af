// Multi-materials: an array of materials that elements pick by index.
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "GEOmetric/GEOstruct.h"
#include "MATstruct.h"
#include "TEXture/TEXprivate.h"

// Builds, loads and reference-counts arrays of materials, and answers questions about their
// combined flags. MTL_RegisterTypes puts the handlers into the type table, through which objects
// of this type are then created, loaded and released. The multi-material holds a reference on its
// sub-materials, and its own count moves in step with theirs. The flag queries accept single and
// multi-materials alike, with index -1 standing for the whole object.
void MTL_RegisterSingle();

MTL_tdst_MultiMaterial* MTL_MultiCreate()
{
    auto* m = static_cast<MTL_tdst_MultiMaterial*>(TEX_p_AllocZero(sizeof(MTL_tdst_MultiMaterial)));
    GOBJ_Init(&m->st_Header, GOBJ_C_Type_MultiMaterial);
    return m;
}

// Any earlier array is freed without releasing the materials in it, so their references must be
// given up first. The new slots start empty, and a count over the limit gives no slots at all.
void MTL_MultiSetCount(MTL_tdst_MultiMaterial* m, uint32_t n)
{
    if (GOBJ_ul_GetType(&m->st_Header) != GOBJ_C_Type_MultiMaterial)
        return;
    if (n > MTL_C_MaxSubMaterials)
        n = 0;
    nok::Free(m->dpst_Material.Get());
    m->dpst_Material = nullptr;
    m->l_NbMaterials = static_cast<int32_t>(n);
    if (n)
        m->dpst_Material =
            static_cast<Ptr32<MTL_tdst_Material>*>(TEX_p_AllocZero(n * sizeof(Ptr32<MTL_tdst_Material>)));
}

static GOBJ_tdst_Object* MTL_MultiCreateOne(uint32_t)
{
    MTL_tdst_MultiMaterial* m = MTL_MultiCreate();
    MTL_MultiSetCount(m, 1);
    return &m->st_Header;
}

static GOBJ_tdst_Object* MTL_MultiLoad(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t)
{
    MTL_tdst_MultiMaterial* m = MTL_MultiCreate();
    uint32_t n = LOA_Cursor_Long(c);
    // The same limit as in MTL_MultiSetCount, so the loop below cannot run past the slots that
    // were allocated.
    if (n > MTL_C_MaxSubMaterials)
        n = 0;
    // Keys past the end of the resource leave their slots empty.
    MTL_MultiSetCount(m, n);
    for (uint32_t i = 0; i < n; i++)
    {
        const uint32_t key = LOA_Cursor_Long(c);
        // The end shows only after a read, so the flag is tested before the key is used.
        if (c->b_Short)
            break;
        if (key != 0xFFFFFFFFu)
            LOA_MakeFileRef(key, LOA_SlotOf(&m->dpst_Material[i]), GOBJ_LoadCallback, 1);
    }
    return &m->st_Header;
}

static void MTL_MultiRelease(GOBJ_tdst_Object* o)
{
    auto* m = reinterpret_cast<MTL_tdst_MultiMaterial*>(o);
    // Each release also releases the sub-materials, not just the last one; this matches
    // MTL_MultiAddRef, which adds to them on each call.
    for (int32_t i = 0; i < m->l_NbMaterials; i++)
        if (MTL_tdst_Material* s = m->dpst_Material[i])
            GOBJ_Release(&s->st_Header);
    // The old count is compared: at 2 the object stays with 1, at 1 it is destroyed.
    if (o->l_RefCount-- > 1)
        return;
    nok::Free(m->dpst_Material.Get());
    m->dpst_Material = nullptr;
    m->l_NbMaterials = 0;
    LOA_DeleteAddress(host::Addr32(o));
    nok::Free(o);
}

static GOBJ_tdst_Object* MTL_MultiAddRef(GOBJ_tdst_Object* o)
{
    auto* m = reinterpret_cast<MTL_tdst_MultiMaterial*>(o);
    for (int32_t i = 0; i < m->l_NbMaterials; i++)
        if (MTL_tdst_Material* s = m->dpst_Material[i])
            GOBJ_AddRef(&s->st_Header);
    return GOBJ_DefaultAddRef(o);
}

uint32_t MTL_GetSummaryFlags(GOBJ_tdst_Object* o, int32_t index)
{
    if (!o)
        return 0;
    if (GOBJ_ul_GetType(o) == GOBJ_C_Type_Material)
        return reinterpret_cast<MTL_tdst_Material*>(o)->ul_Summary;
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_MultiMaterial)
        return 0;
    auto* m = reinterpret_cast<MTL_tdst_MultiMaterial*>(o);
    if (index == -1)
        return m->ul_Summary;
    if (m->l_NbMaterials <= 0)
        return 0;
    // Other indices outside the array take the last material: with three materials, 5 gives 2.
    if (index < 0 || index >= m->l_NbMaterials)
        index = m->l_NbMaterials - 1;
    MTL_tdst_Material* s = m->dpst_Material[index];
    // A nested multi-material is answered by its own first slot.
    return s ? MTL_GetSummaryFlags(&s->st_Header, 0) : 0;
}

static void MTL_MultiMarkTextures(GOBJ_tdst_Object* o, uint8_t* marks, GOBJ_tdst_Object* material)
{
    auto* m = reinterpret_cast<MTL_tdst_MultiMaterial*>(o);
    for (int32_t i = 0; i < m->l_NbMaterials; i++)
        if (MTL_tdst_Material* s = m->dpst_Material[i]; s && GOBJ_ul_GetType(&s->st_Header) == GOBJ_C_Type_Material)
            s->st_Header.pst_Type->pfn_MarkTextures(&s->st_Header, marks, material);
}

void MTL_RegisterTypes()
{
    MTL_RegisterSingle();
    GOBJ_tdst_TypeRow* r = &GOBJ_TypeTable[GOBJ_C_Type_MultiMaterial];
    r->pfn_Create = MTL_MultiCreateOne;
    r->pfn_Load = MTL_MultiLoad;
    r->pfn_Release = MTL_MultiRelease;
    r->pfn_AddRef = MTL_MultiAddRef;
    r->pfn_MarkTextures = MTL_MultiMarkTextures;
    r->pfn_MaterialQuery = MTL_GetSummaryFlags;
}

void GOBJ_RegisterMaterialTypes()
{
    MTL_RegisterTypes();
}

uint32_t MTL_CombineElementFlags(GOBJ_tdst_Object* o, int32_t index, const GEO_tdst_Object* g)
{
    if (!o)
        return MTL_C_NoMaterialFlags;
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_MultiMaterial || index != -1 || !g)
        return MTL_GetSummaryFlags(o, index);
    // Decal and sorting bits count only when every element has them (so a
    // geometry without elements has them all).
    uint32_t any = 0, all = MTL_C_AllElementsBits;
    // Ordinary bits are gathered from any element. If one element is a decal and another is not,
    // the decal bit drops out of all, while their other bits are merged.
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        const uint32_t f = MTL_GetSummaryFlags(o, g->dst_Element[i].l_SubMaterial);
        any |= f;
        all &= f;
    }
    return (any & ~MTL_C_AllElementsBits) | all;
}

uint32_t MTL_NeedsSorting(GOBJ_tdst_Object* o, int32_t index, const GEO_tdst_Object* g)
{
    if (!o)
        return 0;
    const uint32_t f = MTL_GetSummaryFlags(o, index);
    if (GOBJ_ul_GetType(o) != GOBJ_C_Type_MultiMaterial)
        return (f & MTL_C_SortingBits) ? 1 : 0;
    if (f & MTL_C_Decal)
        return 1;
    // The summary can rule sorting out cheaply. If it cannot, the elements decide, so a
    // transparent sub-material that no element picks does not force sorting.
    if (!(f & MTL_C_Transparent))
        return 0;
    if (index != -1 || !g)
        return 1;
    for (int32_t i = 0; i < g->l_NbElements; i++)
        if (MTL_GetSummaryFlags(o, g->dst_Element[i].l_SubMaterial) & MTL_C_SortingBits)
            return 1;
    return 0;
}
