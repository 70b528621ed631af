// Per-vertex lighting of one light over the current points: omni, directional and spot.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

inline constexpr uint32_t LIGHT_C_KindMask = 0x0F;
inline constexpr uint32_t LIGHT_C_Kind_Omni = 0;
inline constexpr uint32_t LIGHT_C_Kind_Direct = 1;
inline constexpr uint32_t LIGHT_C_Kind_Spot = 2;
inline constexpr uint32_t LIGHT_C_Flag_NoShading = 0x10;
inline constexpr uint32_t LIGHT_C_Flag_Negative = 0x80;
inline constexpr uint32_t LIGHT_C_Flag_OmniAsDirect = 0x2000;
inline constexpr uint32_t LIGHT_C_Flag_InShadow = 0x8000;
inline constexpr uint32_t LIGHT_C_Flag_OmniAtOrigin = 0x100000;

// What the kernels read while one object is lit with one light.
struct LIGHT_tdst_Context
{
    const MATH_tdst_Vector* dst_Points;
    uint32_t ul_NbPoints;
    uint32_t ul_Flags;
    uint32_t ul_Color;
    float f_Near;
    float f_Far;
    float f_InnerAngle;
    float f_OuterAngle;
    // Mean scale of the inverse object matrix: carries omni radii into object space.
    float f_RadiusScale;
    // The light's matrix in the object's space: translation = position, Y = axis.
    MATH_tdst_Matrix st_Light;
};

extern LIGHT_tdst_Context LIGHT_gst_Context;

void LIGHT_OmniVertices(uint32_t* colours, const MATH_tdst_Vector* normals);
void LIGHT_DirectVertices(uint32_t* colours, const MATH_tdst_Vector* normals);
void LIGHT_SpotVertices(uint32_t* colours, const MATH_tdst_Vector* normals);
