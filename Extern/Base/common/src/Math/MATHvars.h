// Constants and lookup tables of the math library, filled once by MATH_Init.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

// Gradient noise tables (B = 256, doubled plus two for wrap-around).
inline constexpr uint32_t MATH_Cul_NoiseB = 256;
inline constexpr uint32_t MATH_Cul_NoiseSize = 2 * 256 + 2;

struct MATH_tdst_NoiseTables
{
    int32_t ai_P[MATH_Cul_NoiseSize];
    float aaf_G3[MATH_Cul_NoiseSize][3];
    float aaf_G2[MATH_Cul_NoiseSize][2];
    float af_G1[MATH_Cul_NoiseSize];
};

// 3 * 2^51: added to a double, the low 32 bits hold the value rounded to the nearest integer.
inline constexpr double MATH_Cd_RoundConstant = 6755399441055744.0;

extern float MATH_gf_SinFactor;
extern double MATH_gd_RoundConstant;

extern float MATH_gaf_SinTable[1024];
extern uint32_t MATH_gaul_SqrtTable[2048];
extern uint32_t MATH_gaul_InvSqrtTable[2048];
extern uint32_t MATH_gaul_InvTable[1024];

extern MATH_tdst_Matrix MATH_gst_IdentityMatrix;
extern MATH_tdst_Matrix MATH_gst_IdentityMatrixCopy;
extern MATH_tdst_Vector MATH_gst_BaseVectorI;
extern MATH_tdst_Vector MATH_gst_BaseVectorJ;
extern MATH_tdst_Vector MATH_gst_BaseVectorK;
extern MATH_tdst_Vector MATH_gst_NullVector;
extern MATH_tdst_Vector MATH_gst_UnitScaleVector;

extern MATH_tdst_NoiseTables MATH_gst_NoiseTables;

// Fills every constant and table above; called once at engine start-up.
void MATH_Init();
// Fills the noise tables from the runtime's random generator (seeded by MATH_Init).
void MATH_InitNoise(MATH_tdst_NoiseTables* tables);
