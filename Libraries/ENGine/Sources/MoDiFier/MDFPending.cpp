// Operations of modifier types that are not built yet.
#include "MDFprivate.h"

// The recorded states of ropes, vertex springs and instancers are not kept
// yet: nothing extra to record, capture or restore.
uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject*, uint16_t)
{
    return 0;
}
void MDF_CaptureRecorded(OBJ_tdst_GameObject*, uint16_t, uint8_t*, uint32_t) {}
void MDF_RestoreRecorded(OBJ_tdst_GameObject*, uint16_t, const uint8_t*, const uint8_t*, float, float) {}

// No modifier is attached to a bone before the bone modifiers exist.
void MDF_ApplySkeletonModifiers(OBJ_tdst_GameObject*, GRP_tdst_Group*) {}
