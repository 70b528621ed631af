// Driver entries whose issues are still open: packed geometry draws nothing
// and the end-of-view pass sets nothing.
#include <cstdio>

#include "DISdata.h"
#include "Win32.h"

#include "DRVbuffers.h"

void PCGraphics_DrawPackedGeometry(VIS_tdst_Visual*, GEO_tdst_Object*) {}

void PCGraphics_EndView(DISP_tdst_DisplayData*) {}
