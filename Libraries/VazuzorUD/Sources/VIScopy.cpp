// Copies of visuals and their instance data.
#include <cstring>

#include "GOBJtypes.h"
#include "PRT/PRT.h"
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"

// Each pointer is cleared after its release, so a second call finds nothing left to free through
// it.
void VIS_FreeInstanceData(VIS_tdst_Visual* v)
{
    VIS_FreePackedBuffer(v);
    nok::Free(v->pul_InstanceColours.Get());
    v->pul_InstanceColours = nullptr;
    VIS_ReleaseKeyedTextures(v);
    v->p_KeyedTextures = nullptr;
    VIS_ReleaseSharedRecord(v->pst_Shared);
    v->pst_Shared = nullptr;
    PRT_FreeInstance(v);
}

void VIS_Copy(const VIS_tdst_Visual* src, VIS_tdst_Visual* dst)
{
    if (src == dst)
        return;
    // What dst owns must go before the assignment below overwrites its pointers, or it could no
    // longer be reached.
    VIS_FreeInstanceData(dst);
    GOBJ_Release(dst->pst_Object);
    GOBJ_Release(dst->pst_Material);
    *dst = *src;
    // A particle instance is the source's own.
    if (dst->pst_Object && GOBJ_ul_GetType(dst->pst_Object) == GOBJ_C_Type_ParticleGenerator)
        dst->af_AmbientStart[0] = 0.0f;
    GOBJ_AddRef(dst->pst_Object);
    GOBJ_AddRef(dst->pst_Material);
    if (const uint32_t* colours = src->pul_InstanceColours)
    {
        // The first word holds the number of colours, so 10 colours take (10 + 1) * 4 = 44 bytes.
        // The copy gets its own block because VIS_FreeInstanceData frees it per visual.
        uint32_t bytes = (colours[0] + 1) * 4;
        dst->pul_InstanceColours = static_cast<uint32_t*>(TEX_p_Alloc(bytes));
        std::memcpy(dst->pul_InstanceColours.Get(), colours, bytes);
    }
    dst->ul_RunTime1 = 0;
    dst->ul_RunTime2 = 0;
    // Keyed texture references and the vertex buffer belong to the source.
    dst->p_KeyedTextures = nullptr;
    dst->pst_VertexBuffer = nullptr;
    // The shared record is not duplicated; counting dst as another user balances the release in
    // VIS_FreeInstanceData.
    if (dst->pst_Shared)
        dst->pst_Shared->l_UseCount++;
}
