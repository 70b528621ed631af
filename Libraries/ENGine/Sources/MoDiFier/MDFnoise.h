// Noise and vector routines that several modifier types share.
#pragma once

#include "Math/MATHstruct.h"

struct MATH_tdst_NoiseTables;

// One-dimensional gradient noise over the shared noise tables, about
// [-1, 1]; 0 at every integer.
float MDF_Noise1D(const MATH_tdst_NoiseTables* tables, float x);
// dst = src / |src|; a source whose components are all +-0 gives (0, 0, 0).
MATH_tdst_Vector* MDF_NormalizeOrZero(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src);
