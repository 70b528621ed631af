// The fog-zone table of the current view.
#include "DISfogzones.h"

DISP_tdst_FogZones DISP_gst_FogZones = {{}, -1, 0};

const DISP_tdst_Fog* DISP_pst_FogOfZone(int32_t index)
{
    if (index < 0 || index >= DISP_gst_FogZones.l_Count)
        return nullptr;
    return &DISP_gst_FogZones.ast_Zone[index].st_Fog;
}
