// The recorded animation states of the rewind recorder are built by a later
// issue: nothing is recorded or restored for them until then.
#include "ANImain.h"

uint32_t ANI_ul_RecordedExtraBytes(const OBJ_tdst_GameObject*, uint16_t)
{
    return 0;
}
void ANI_CaptureRecorded(OBJ_tdst_GameObject*, uint16_t, uint8_t*, uint32_t) {}
void ANI_RestoreRecorded(OBJ_tdst_GameObject*, uint16_t, const uint8_t*, const uint8_t*, float, float) {}
