// The fog zones the view pass finds around the camera, read by geometry
// drawing to choose each object's fog.
#pragma once

#include <cstdint>

#include "DISdata.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;

inline constexpr int32_t DISP_C_MaxFogZones = 16;

struct DISP_tdst_FogZone
{
    DISP_tdst_Fog st_Fog;
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    float f_Volume;
};

struct DISP_tdst_FogZones
{
    DISP_tdst_FogZone ast_Zone[DISP_C_MaxFogZones];
    int32_t l_Current; // -1: none
    int32_t l_Count;
};

extern DISP_tdst_FogZones DISP_gst_FogZones;

// The fog record of a zone index, or null when there is no such zone.
const DISP_tdst_Fog* DISP_pst_FogOfZone(int32_t index);
