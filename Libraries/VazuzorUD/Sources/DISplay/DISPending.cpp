// Procedural textures, the sorted list, text and
// effects are built by later issues. Until then nothing is registered or drawn.
#include <cstring>

#include "DISdata.h"
#include "DISpending.h"
#include "Math/MATHmatrix.h"

void PRO_InitKinds() {}
void PRO_ReleaseAll() {}
void PRO_AllocateBuffers() {}
void SOFT_InitSortedList() {}
void TXT_CloseFontContext() {}
void GFX_CloseScratch() {}
void GFX_PrepareWorldLists(WOR_tdst_World*) {}
void GFX_DrawWorldList(WOR_tdst_World*) {}
// Without the sorted list nothing is queued: the caller draws at once.
void SOFT_SetCurrentTable(int32_t) {}
int32_t SOFT_AddObject(OBJ_tdst_GameObject*)
{
    return 0;
}
void SOFT_DrawProceduralLayer(DISP_tdst_DisplayData*, GEO_tdst_Object*, GEO_tdst_Element*, MTL_tdst_Layer*) {}
void DISP_DeferObject(OBJ_tdst_GameObject*) {}
void SOFT_DrawQueued() {}
void GFX_DrawEffectList(WOR_tdst_World*, int32_t) {}
void GFX_DrawOverlays() {}
