// Procedural textures, text and
// effects are built by later issues. Until then nothing is registered or drawn.
#include <cstring>

#include "DISdata.h"
#include "DISpending.h"
#include "Math/MATHmatrix.h"

void PRO_InitKinds() {}
void PRO_ReleaseAll() {}
void PRO_AllocateBuffers() {}
// Maps (effect type 16), whose palettes a new world invalidates, are built by
// a later issue.
void GFX_PrepareWorldLists(WOR_tdst_World*) {}
// No procedural texture or text object exists yet: nothing to update or
// drop.
void TEX_UpdateProceduralTextures(DISP_tdst_DisplayData*) {}
