// Choosing the set of lights the driver lights the next draws with.
#include "DISdata.h"

bool DISP_b_SelectLightSet(DISP_tdst_DisplayData* d, int32_t index)
{
    if (!d || index < 0 || uint32_t(index) >= d->st_LightSets.ul_Count || !d->st_LightSets.dpst_Sets)
        return false;
    if (!d->st_Driver.pfnv_SetLightSet)
        return false;
    d->st_Driver.pfnv_SetLightSet(d->st_LightSets.dpst_Sets.Get()[index].Get());
    return true;
}
