// A vector compared component by component.
#pragma once

#include <gtest/gtest.h>

#include "Math/MATHstruct.h"

inline void ExpectVecNear(const MATH_tdst_Vector& v, float x, float y, float z, float eps = 1e-5f)
{
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}
