// The records visuals share by key, counted by their users.
#include "TEXture/TEXprivate.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

static Ptr32<VIS_tdst_SharedRecord> VIS_gpst_SharedRecords;

VIS_tdst_SharedRecord* VIS_GetSharedRecord(uint32_t key)
{
    for (VIS_tdst_SharedRecord* r = VIS_gpst_SharedRecords; r; r = r->pst_Next)
        if (r->ul_Key == key)
        {
            r->l_UseCount++;
            return r;
        }
    auto* r = static_cast<VIS_tdst_SharedRecord*>(TEX_p_AllocZero(sizeof(VIS_tdst_SharedRecord)));
    // The caller's own use is counted, so each get needs one release.
    r->l_UseCount = 1;
    r->ul_Key = key;
    r->pst_Next = VIS_gpst_SharedRecords;
    VIS_gpst_SharedRecords = r;
    return r;
}

void VIS_ReleaseSharedRecord(VIS_tdst_SharedRecord* record)
{
    // From 2 to 1 the record stays; from 1 to 0 it is unlinked and freed.
    if (!record || --record->l_UseCount > 0)
        return;
    // Walks the links, not the records, so the list head needs no case of its own.
    for (Ptr32<VIS_tdst_SharedRecord>* link = &VIS_gpst_SharedRecords; *link; link = &(*link)->pst_Next)
        if (link->Get() == record)
        {
            *link = record->pst_Next;
            break;
        }
    // Freed only once unlinked, or the next lookup would walk freed memory.
    nok::Free(record);
}
