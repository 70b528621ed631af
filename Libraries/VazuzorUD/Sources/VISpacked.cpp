// A visual's packed vertex buffer.
#include <cstring>

#include "BIGio.h"
#include "DRVbuffers.h"
#include "GEOpacked.h"
#include "LOAcursor.h"
#include "PCLog.h"
#include "VISstruct.h"

namespace
{
// The block at the cursor: a present flag, then the size of what follows,
// the vertex count, the stride and the vertices.
bool VIS_ReadPackedBlock(VIS_tdst_Visual* v, LOA_tdst_Cursor* c)
{
    const uint32_t present = LOA_Cursor_Long(c);
    if (c->b_Short)
        return false;
    // A zero flag is the whole block: the visual keeps the buffer it already had.
    if (!present)
        return true;
    const uint32_t size = LOA_Cursor_Long(c);
    if (c->b_Short || size > LOA_Cursor_Left(c))
    {
        c->b_Short = true;
        return false;
    }
    // Count and stride are read through a second cursor bounded to `size` bytes; `c` stays put
    // until the block is accepted.
    LOA_tdst_Cursor block = LOA_Cursor_Make(c->pc_Cur, size);
    const uint32_t count = LOA_Cursor_Long(&block);
    const uint32_t stride = LOA_Cursor_Long(&block);
    // The product is taken in 64 bits: 0x10000 vertices of 0x10000 bytes would wrap to 0 in 32
    // bits and pass.
    if (block.b_Short || uint64_t{count} * stride > LOA_Cursor_Left(&block))
    {
        c->b_Short = true;
        return false;
    }
    // The old buffer goes only after the checks, so a bad block leaves it; a zero count or stride
    // leaves none.
    VIS_FreePackedBuffer(v);
    if (count && stride)
        v->pst_VertexBuffer = GEO_MakeVertexBuffer(block.pc_Cur, count, stride);
    // The announced size counts, so bytes after the vertices are skipped too.
    c->pc_Cur += size;
    return true;
}
} // namespace

bool VIS_LoadPackedBuffer(VIS_tdst_Visual* v, LOA_tdst_Cursor* c, uint32_t key)
{
    if (BIG_IsStreaming())
        return VIS_ReadPackedBlock(v, c);
    const bool ok = GEO_ReadOwnResource(
        key,
        [](void* visual, LOA_tdst_Cursor* own)
        { return VIS_ReadPackedBlock(static_cast<VIS_tdst_Visual*>(visual), own); },
        v);
    if (!ok)
        PCLog_Printf("[Error] VIS_LoadPackedBuffer() - Packed buffer 0x%08X ends before its data\n", key);
    return ok;
}

void VIS_FreePackedBuffer(VIS_tdst_Visual* v)
{
    if (v->pst_VertexBuffer)
        PCDynVertexBufferMgr::ReleaseBuffer(v->pst_VertexBuffer);
    // Nulled so that a second call releases nothing.
    v->pst_VertexBuffer = nullptr;
}
