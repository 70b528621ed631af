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
// No procedural or animated texture, shared effect object, text object or
// sort table exists yet: nothing to update or drop.
void TEX_UpdateProceduralTextures(DISP_tdst_DisplayData*) {}
void TEX_UpdateAnimatedTextures(DISP_tdst_DisplayData*) {}
void GFX_ReleaseSharedObject() {}
void TXO_ClearKeyTable() {}
void SORT_Reset() {}
