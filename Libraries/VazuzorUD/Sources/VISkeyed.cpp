// The keyed texture list and the deferred pass.
#include "VISkeyed.h"

#include <cstring>

#include "DISplay/DISdata.h"
#include "DISplay/DISfogzones.h"
#include "DISplay/DISpending.h"
#include "DISplay/DISwork.h"
#include "DISplay/DRVbuffers.h"
#include "DISplay/DRVservices.h"
#include "GEOmetric/GEOstruct.h"
#include "LIGht/LGTstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "TEXture/TEXlist.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

static Ptr32<VIS_tdst_KeyedTexture> VIS_gpst_KeyedTextures;

// Finds the entry for a key or, when create is set, adds one at the head of the list. addRef
// matters only for an entry that already exists. A new entry that is not lazy starts with one
// reference and a texture; a lazy one starts with count 0 and texture -1.
VIS_tdst_KeyedTexture* VIS_GetKeyedTexture(uint32_t key, bool create, bool addRef, bool lazy)
{
    for (VIS_tdst_KeyedTexture* e = VIS_gpst_KeyedTextures; e; e = e->pst_Next)
        if (e->ul_Key == key)
        {
            if (addRef)
            {
                e->uw_RefCount++;
                if (!lazy && e->l_Texture >= 0)
                    TEX_AddTextureRef(e->l_Texture);
            }
            return e;
        }
    if (!create)
        return nullptr;
    auto* e = static_cast<VIS_tdst_KeyedTexture*>(TEX_p_AllocZero(sizeof(VIS_tdst_KeyedTexture)));
    e->ul_Key = key;
    e->l_Texture = -1;
    if (!lazy)
    {
        e->uw_RefCount = 1;
        e->l_Texture = TEX_AddTexture(key, 0, 0);
        TEX_AddTextureRef(e->l_Texture);
    }
    e->pst_Next = VIS_gpst_KeyedTextures;
    VIS_gpst_KeyedTextures = e;
    return e;
}

void VIS_ReleaseKeyedTexture(VIS_tdst_KeyedTexture* entry)
{
    if (!entry)
        return;
    // The texture reference is given back on each call, even when the entry itself survives,
    // because a non-lazy lookup with addRef takes one texture reference along with each entry
    // reference.
    if (entry->l_Texture >= 0)
        TEX_ReleaseTexture(entry->l_Texture);
    if (entry->uw_RefCount > 1)
    {
        entry->uw_RefCount--;
        return;
    }
    // Walking the links rather than the entries lets the head and a middle entry be unhooked by
    // the same assignment.
    for (Ptr32<VIS_tdst_KeyedTexture>* link = &VIS_gpst_KeyedTextures; *link; link = &(*link)->pst_Next)
        if (link->Get() == entry)
        {
            *link = entry->pst_Next;
            break;
        }
    nok::Free(entry);
}

void VIS_MarkKeyedTextures(uint8_t* marks)
{
    // Lazy entries still hold -1 and are skipped. marks needs room for TEX_GetMaxTextures() bytes.
    for (const VIS_tdst_KeyedTexture* e = VIS_gpst_KeyedTextures; e; e = e->pst_Next)
        if (e->l_Texture >= 0 && e->l_Texture < TEX_GetMaxTextures())
            marks[e->l_Texture] = 1;
}

void VIS_ReleaseKeyedTextures(VIS_tdst_Visual* visual)
{
    VIS_ReleaseKeyedTexture(reinterpret_cast<VIS_tdst_KeyedTexture*>(visual->p_KeyedTextures.Get()));
    visual->p_KeyedTextures = nullptr;
}

static DISP_tdst_DeferredEntry DISP_gast_Deferred[DISP_C_MaxDeferred];
static int32_t DISP_gl_NbDeferred;

int32_t DISP_l_DeferredCount()
{
    return DISP_gl_NbDeferred;
}

// Queues the object with a copy of the current matrix, or identity when there is none, since the
// matrix may have changed by the time the list is drawn. Returns true only if an entry was added:
// a repeat or a full queue gives false. The same object under two different matrices takes two
// entries.
bool DISP_DeferObjectChecked(OBJ_tdst_GameObject* o)
{
    const DISP_tdst_DisplayData* d = DISP_gpst_Current;
    MATH_tdst_Matrix m = {};
    if (d && d->pst_CurrentMatrix)
        m = *d->pst_CurrentMatrix;
    else
        MTX_SetIdentity(&m);
    // An object drawn twice in the same place is queued once.
    for (int32_t i = 0; i < DISP_gl_NbDeferred; i++)
        if (DISP_gast_Deferred[i].pst_Object.Get() == o && !std::memcmp(&DISP_gast_Deferred[i].st_Matrix, &m, sizeof m))
            return false;
    if (DISP_gl_NbDeferred >= DISP_C_MaxDeferred)
        return false;
    DISP_gast_Deferred[DISP_gl_NbDeferred].pst_Object = o;
    DISP_gast_Deferred[DISP_gl_NbDeferred].st_Matrix = m;
    DISP_gl_NbDeferred++;
    return true;
}

void DISP_DeferObject(OBJ_tdst_GameObject* o)
{
    DISP_DeferObjectChecked(o);
}

// The fog of the light of the visual's fog-source object, else the default fog entry.
static const DISP_tdst_Fog* DISP_DeferredFog(const VIS_tdst_Visual* v)
{
    // Only the low byte of ul_RunTime picks the fog, so 0x1203 selects 3. If a link in this chain
    // is missing or the object is not a light, the current zone below is used.
    if (const OBJ_tdst_GameObject* z = v->pst_FogZone)
        if (const VIS_tdst_Visual* zv = OBJ_pst_GetVisual(z))
            if (zv->pst_Object && GOBJ_ul_GetType(zv->pst_Object) == GOBJ_C_Type_Light)
                return DISP_pst_FogOfZone(static_cast<int32_t>(
                    reinterpret_cast<const LGT_tdst_Light*>(zv->pst_Object.Get())->ul_RunTime & 0xFF));
    return DISP_pst_FogOfZone(DISP_gst_FogZones.l_Current);
}

// Draws the queued objects in the order they were deferred, then empties the queue. Without
// display data it returns early and the queue is kept. Entries whose visual no longer shows a
// geometry are passed over but still dropped at the end.
void DISP_DrawDeferredList()
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!d)
        return;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    d->ul_PassFlags |= DISP_C_Pass_DeferredList;
    PCVertexShaderState::SetUnlit();
    for (int32_t i = 0; i < DISP_gl_NbDeferred; i++)
    {
        DISP_tdst_DeferredEntry& e = DISP_gast_Deferred[i];
        OBJ_tdst_GameObject* o = e.pst_Object;
        VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
        if (!v || GOBJ_ul_GetType(v->pst_Object) != GOBJ_C_Type_Geometry)
            continue;
        auto* g = reinterpret_cast<GEO_tdst_Object*>(v->pst_Object.Get());
        d->st_Driver.pfnl_SetWorldMatrix(&e.st_Matrix);
        d->pst_CurrentGeometry = g;
        d->pst_CurrentGameObject = o;
        if (const DISP_tdst_Fog* fog = DISP_DeferredFog(v))
            d->st_Driver.pfnl_Request(DISP_C_Request_Fog, reinterpret_cast<uintptr_t>(fog));
        // The work buffer is shared by all entries, so the constant colour is set and the UV and
        // colour pointers are cleared again for each one, leaving nothing from the previous draw.
        w->ul_ConstantColor = DISP_C_DeferredColor;
        w->pst_DriverUVs = nullptr;
        w->pul_DriverColors = nullptr;
        w->ul_ExtraColor = 0;
        const auto* keyed = reinterpret_cast<const VIS_tdst_KeyedTexture*>(v->p_KeyedTextures.Get());
        // 0xFFFFFFFF stands for no texture. A lazy entry gives the same value, as its -1 converts
        // to 0xFFFFFFFF.
        d->st_Driver.pfnv_SetRenderState(keyed ? static_cast<uint32_t>(keyed->l_Texture) : 0xFFFFFFFFu,
                                         DISP_C_DeferredFlags, 0);
        PCGraphics_DrawPackedGeometry(v, g);
    }
    // Resetting the count is enough to empty the queue, because both the duplicate search and the
    // draw loop stop at it.
    DISP_gl_NbDeferred = 0;
    d->ul_PassFlags &= ~DISP_C_Pass_DeferredList;
}
