// Colour preparation: the lit source colours finished for the driver.
#include "CLRops.h"
#include "DISdata.h"
#include "DISwork.h"
#include "MATdraw.h"

// Finishes the lit source colours in place and hands that same array to the driver, so a second
// call on the same colours would add and modulate again.
void CLR_PrepareVertexColors(int32_t count)
{
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (count < 1 || !d)
        return;
    if (count > DISP_C_WorkVertices)
        count = DISP_C_WorkVertices;
    DISP_tdst_WorkBuffer* w = DISP_pst_Work(d);
    uint32_t* c = w->pul_SourceColors;
    w->pul_DriverColors = c;
    if (!c)
        return;
    const auto n = static_cast<uint32_t>(count);
    // The added colour goes in before the modulation, so the object's own colours scale it too.
    if ((d->ul_CurrentDrawMask & DISP_C_Mask_AddColour) && !(d->ul_CurrentDrawMask & DISP_C_Mask_NoLights))
        CLR_AddSaturatedArray(d->ul_AddedColour | 0xFF000000u, c, n, c);
    if (!(d->ul_GlobalDrawMask & DISP_C_Mask_NoLights) && d->pul_CurrentColours)
        CLR_Modulate(c, d->pul_CurrentColours.Get(), n, c);
}
