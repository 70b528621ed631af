// Packed vertex and index buffers of geometries.
#include "GEOpacked.h"

#include "BIGfat.h"
#include "BIGio.h"
#include "BIGread.h"
#include "DRVbuffers.h"
#include "GEOskin.h"
#include "GEOstruct.h"
#include "GameSettingsMgr.h"
#include "LOAcursor.h"
#include "TEXture/TEXprivate.h"

#include <cstring>

// Reads vertex and index data stored ready for the driver and makes buffers from it.
// GEOM_LoadPackedBuffers picks the source, the current cursor when streaming or a resource of its
// own otherwise, and GEOM_ReadPackedData attaches a new record to the geometry and fills it. A
// skin with more bones than the driver has registers for gets no buffers, but its data is still
// stepped over so that the cursor stays in place.
uint32_t GEO_ul_BoneRegisters()
{
    // Six bits starting at bit 3: a value of 0x1A8 gives 0x35, or 53 registers.
    return (GameSettingsMgr::Get().GetHardwareCaps() >> 3) & 0x3Fu;
}

// The limit concerns the hard-skin format alone; other formats pass whatever the bone count.
static bool GEO_b_SkinTooLarge(const GEO_tdst_Object* g, uint32_t format)
{
    const auto* skin = static_cast<const GEO_tdst_Skin*>(g->p_Skin.Get());
    return format == GEO_C_Format_HardSkin && skin && skin->uw_NbBones > GEO_ul_BoneRegisters();
}

// Reads a sub-material and a triangle count per element, 8 bytes each. It makes the element array
// if the geometry has none; otherwise the number of elements must match.
static bool GEO_ReadElementHeads(GEO_tdst_Object* g, LOA_tdst_Cursor* c)
{
    const uint32_t n = LOA_Cursor_Long(c);
    if (c->b_Short || 8ull * n > LOA_Cursor_Left(c) || n > 0x7FFFFFFFu)
        return false;
    if (!g->dst_Element)
    {
        g->dst_Element = static_cast<GEO_tdst_Element*>(TEX_p_AllocZero(n * sizeof(GEO_tdst_Element)));
        g->l_NbElements = static_cast<int32_t>(n);
    }
    else if (n != static_cast<uint32_t>(g->l_NbElements))
        return false;
    for (uint32_t i = 0; i < n; i++)
    {
        GEO_tdst_Element* e = &g->dst_Element[i];
        e->l_SubMaterial = static_cast<int32_t>(LOA_Cursor_Long(c));
        const int32_t triangles = static_cast<int32_t>(LOA_Cursor_Long(c));
        // Elements read with the geometry keep their triangle arrays' size.
        if (e->dst_Triangles && triangles != e->l_NbTriangles)
            return false;
        e->l_NbTriangles = triangles;
    }
    return true;
}

// Returns null if no buffer can be created, which GEO_ReadPacked takes as a reason to stay in
// software mode.
PCVertexBuffer* GEO_MakeVertexBuffer(const char* data, uint32_t count, uint32_t stride)
{
    PCVertexBuffer* vb = PCDynVertexBufferMgr::CreateBuffer({count, stride, 0});
    if (!vb)
        return nullptr;
    if (void* p = PCDynVertexBufferMgr::Lock(vb))
        std::memcpy(p, data, static_cast<size_t>(count) * stride);
    PCDynVertexBufferMgr::Unlock(vb);
    return vb;
}

static bool GEO_ReadPacked(GEO_tdst_Object* g, LOA_tdst_Cursor* c, GEO_tdst_PackedBuffers* pb)
{
    const uint32_t size = LOA_Cursor_Long(c);
    if (c->b_Short || size > LOA_Cursor_Left(c))
        return false;
    // Software is assumed until a vertex buffer really exists, so an empty block also leaves it
    // set.
    pb->ul_Software = 1;
    if (size)
    {
        // A cursor limited to the block keeps the vertex count and stride from reaching beyond it.
        // The main cursor later moves by the whole size, whatever the block used.
        LOA_tdst_Cursor block = LOA_Cursor_Make(c->pc_Cur, size);
        pb->ul_Format = LOA_Cursor_Long(&block);
        const uint32_t count = LOA_Cursor_Long(&block);
        const uint32_t stride = LOA_Cursor_Long(&block);
        if (block.b_Short || uint64_t{count} * stride > LOA_Cursor_Left(&block))
            return false;
        if (count && stride && !GEO_b_SkinTooLarge(g, pb->ul_Format))
        {
            pb->pst_VertexBuffer = GEO_MakeVertexBuffer(block.pc_Cur, count, stride);
            pb->ul_Software = pb->pst_VertexBuffer ? 0 : 1;
        }
        c->pc_Cur += size;
    }
    const uint32_t indexFlag = LOA_Cursor_Long(c);
    if (c->b_Short)
        return false;
    if (indexFlag && g->l_NbElements > 0)
    {
        uint64_t total = 0;
        for (int32_t i = 0; i < g->l_NbElements; i++)
            total +=
                6ull * static_cast<uint32_t>(g->dst_Element[i].l_NbTriangles < 0 ? 0 : g->dst_Element[i].l_NbTriangles);
        // Three 16-bit indices make 6 bytes per triangle, so elements of 10 and 4 triangles need
        // 84. Checking the sum first lets the loop below move the cursor without further tests.
        if (total > LOA_Cursor_Left(c))
            return false;
        pb->l_NbIndexBuffers = g->l_NbElements;
        pb->dpst_IndexBuffers = static_cast<Ptr32<PCIndexBuffer>*>(
            TEX_p_AllocZero(static_cast<uint32_t>(g->l_NbElements) * sizeof(Ptr32<PCIndexBuffer>)));
        const bool make = !GEO_b_SkinTooLarge(g, pb->ul_Format);
        for (int32_t i = 0; i < g->l_NbElements; i++)
        {
            const uint32_t triangles =
                static_cast<uint32_t>(g->dst_Element[i].l_NbTriangles < 0 ? 0 : g->dst_Element[i].l_NbTriangles);
            if (make && triangles)
                pb->dpst_IndexBuffers[i] =
                    PCIndexBuffer_Create(triangles, reinterpret_cast<const uint16_t*>(c->pc_Cur));
            // Moves on even when no buffer was made, because the next element's indices follow
            // directly.
            c->pc_Cur += 6ull * triangles;
        }
    }
    // Too many bones for the driver: the points are skinned on the processor.
    if (GEO_b_SkinTooLarge(g, pb->ul_Format) || (pb->ul_Format == GEO_C_Format_HardSkin && !pb->pst_VertexBuffer))
        pb->ul_Format = 0;
    return true;
}

// Drops older buffers first, then attaches the new record before reading, so that after a failure
// the geometry still owns it and GEO_FreePackedBuffers can release it.
bool GEOM_ReadPackedData(GEO_tdst_Object* g, LOA_tdst_Cursor* c, bool withElements)
{
    GEO_FreePackedBuffers(g);
    auto* pb = static_cast<GEO_tdst_PackedBuffers*>(TEX_p_AllocZero(sizeof(GEO_tdst_PackedBuffers)));
    g->p_PackedBuffers = pb;
    return (!withElements || GEO_ReadElementHeads(g, c)) && GEO_ReadPacked(g, c, pb);
}

bool GEO_ReadOwnResource(uint32_t key, bool (*read)(void* context, LOA_tdst_Cursor* cursor), void* context)
{
    const uint32_t position = BIG_KeyToPos(key);
    // A key that leads to no position of its own is not an error: the callback is not run and the
    // geometry goes without packed data.
    if (position == 0xFFFFFFFFu || position == key)
        return true;
    uint32_t length = 0;
    char* data = static_cast<char*>(BIG_ReadFileAlloc(position, &length, true));
    // Failed reads give a cursor of length 0, leaving the callback to report the missing data.
    LOA_tdst_Cursor own = LOA_Cursor_Make(data, data ? length : 0);
    const bool ok = read(context, &own);
    nok::Free(data);
    return ok;
}

bool GEOM_LoadPackedBuffers(GEO_tdst_Object* g, LOA_tdst_Cursor* c, uint32_t key, bool withElements)
{
    if (BIG_IsStreaming())
        return GEOM_ReadPackedData(g, c, withElements);
    // The separate resource carries no element heads, so false is passed and the triangle counts
    // already in the geometry size the index data.
    return GEO_ReadOwnResource(
        key,
        [](void* geometry, LOA_tdst_Cursor* own)
        { return GEOM_ReadPackedData(static_cast<GEO_tdst_Object*>(geometry), own, false); },
        g);
}

bool GEO_ReadPackedBuffers(GEO_tdst_Object* g, LOA_tdst_Cursor* c, uint32_t word)
{
    return GEOM_LoadPackedBuffers(g, c, word, true);
}

void GEO_FreePackedBuffers(GEO_tdst_Object* g)
{
    auto* pb = static_cast<GEO_tdst_PackedBuffers*>(g->p_PackedBuffers.Get());
    if (!pb)
        return;
    PCDynVertexBufferMgr::ReleaseBuffer(pb->pst_VertexBuffer);
    // The index buffers are released one by one before the array that holds them; entries may be
    // null for elements without triangles.
    if (pb->dpst_IndexBuffers)
        for (int32_t i = 0; i < pb->l_NbIndexBuffers; i++)
            PCIndexBuffer_Release(pb->dpst_IndexBuffers[i]);
    nok::Free(pb->dpst_IndexBuffers.Get());
    nok::Free(pb);
    g->p_PackedBuffers = nullptr;
}
