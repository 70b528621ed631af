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
void GFX_PrepareWorldLists(WOR_tdst_World*) {}
