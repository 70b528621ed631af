// Operations of modifier types that are not built yet.
#include "MDFprivate.h"

// Graphic types have no after-load entry yet: nothing to run on the
// materials of particle generators.
void MDF_AfterLoadAttachedObjects(OBJ_tdst_GameObject*) {}

// The recorded states of ropes, vertex springs and instancers are not kept
// yet: nothing extra to record, capture or restore.
uint32_t MDF_ul_RecordedExtraBytes(const OBJ_tdst_GameObject*, uint16_t)
{
    return 0;
}
void MDF_CaptureRecorded(OBJ_tdst_GameObject*, uint16_t, uint8_t*, uint32_t) {}
void MDF_RestoreRecorded(OBJ_tdst_GameObject*, uint16_t, const uint8_t*, const uint8_t*, float, float) {}
