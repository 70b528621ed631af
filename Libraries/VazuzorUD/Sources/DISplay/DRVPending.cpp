// The driver entry whose issue is still open: the end-of-view pass sets
// nothing.
#include <cstdio>

#include "DISdata.h"
#include "Win32.h"

void PCGraphics_EndView(DISP_tdst_DisplayData*) {}
