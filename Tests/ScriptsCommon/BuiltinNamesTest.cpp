// The scripts' own names of built-ins do what the scripts rely on.
#include "SCRbuiltins.h"

#include <gtest/gtest.h>

TEST(ScriptBuiltinNames, TheSegmentCrossingStopsAtItsEndsAndTheLineIntersectionDoesNot)
{
    const MATH_tdst_Vector point{0, 0, 0}, up{0, 0, 1};
    const MATH_tdst_Vector a{1, 0, 1}, b{1, 0, 2}, below{1, 0, -1};
    MATH_tdst_Vector out{9, 9, 9};
    // Both ends lie above the plane z = 0, so zeroes must replace the 9s.
    AI_MATHSegmentPlaneCrossing(&point, &up, &a, &b, &out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
    // The line through a and b, extended below a, meets the plane at (1, 0, 0).
    AI_MATHSegmentPlaneIntersection(&point, &up, &a, &b, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 0.0f);
    // Without this reset the 1 and 0 left by the previous call would already satisfy the checks
    // below.
    out = {9, 9, 9};
    AI_MATHSegmentPlaneCrossing(&point, &up, &a, &below, &out);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.z, 0.0f);
}

TEST(ScriptBuiltinNames, NoRopeMeansNoObjectPoint)
{
    EXPECT_EQ(AI_MDFRopeTestObjectPoint(nullptr), 0);
    EXPECT_EQ(AI_FACTCreate(nullptr, 0x0a000001), 0);
}
