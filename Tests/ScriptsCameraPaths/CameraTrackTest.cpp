// The tracking state's goal beside the reference object and its per-axis
// speed step.
#include "CameraTrack.h"

#include <gtest/gtest.h>

TEST(CameraTrack, TheGoalStaysFiveToFifteenUnitsFromTheReference)
{
    struct Case
    {
        MATH_tdst_Vector target;
        MATH_tdst_Vector goal;
    };
    const Case cases[] = {
        {{3.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 1.0f}},   // nearer than 4.5: 5 units out
        {{0.0f, 4.49f, 0.0f}, {0.0f, 5.0f, 0.0f}},  // in any direction
        {{8.0f, 0.0f, 2.0f}, {8.5f, 0.0f, 2.0f}},   // half a unit past the target
        {{14.6f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}}, // beyond 14.5: 15
        {{-30.0f, 0.0f, 0.0f}, {-15.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        const MATH_tdst_Vector g = Cam_st_TrackGoal({0.0f, 0.0f, 0.0f}, c.target);
        EXPECT_NEAR(g.x, c.goal.x, 1e-4f);
        EXPECT_NEAR(g.y, c.goal.y, 1e-4f);
        EXPECT_FLOAT_EQ(g.z, c.goal.z);
    }
}

TEST(CameraTrack, ASmallRemainingSpeedIsDampedAndSnappedByAxis)
{
    struct Case
    {
        int32_t axis;
        float e, v, expected;
    };
    // No acceleration: neither far enough to speed up nor near enough to brake.
    const Case cases[] = {
        {0, 0.6f, 0.5f, 0.4f},      {1, 0.6f, 0.5f, 0.25f},     {2, 0.6f, 0.5f, 0.25f},
        {0, 0.006f, 0.005f, 0.004f}, {1, 0.006f, 0.005f, 0.0f}, {2, 0.006f, 0.005f, 0.0025f},
        {0, 0.0006f, 0.0005f, 0.0f}, {2, 0.0006f, 0.0005f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " v " << c.v);
        EXPECT_NEAR(Cam_f_TrackAxisSpeed(c.axis, c.e, c.v, 0.0f, 100.0f), c.expected, 1e-6f);
    }
}

TEST(CameraTrack, FarAwayTheSpeedGrowsUpToTheFramesTopSpeed)
{
    // 2 x (5a + v) below the distance: accelerate, at most a fifth of it.
    EXPECT_FLOAT_EQ(Cam_f_TrackAxisSpeed(0, 10.0f, 0.0f, 0.1f, 100.0f), 0.1f);
    EXPECT_FLOAT_EQ(Cam_f_TrackAxisSpeed(0, 10.0f, 1.95f, 0.1f, 100.0f), 2.0f);
    EXPECT_FLOAT_EQ(Cam_f_TrackAxisSpeed(0, 10.0f, 0.0f, 0.1f, 0.05f), 0.05f);
    // Overshooting: brake by half the acceleration.
    EXPECT_FLOAT_EQ(Cam_f_TrackAxisSpeed(0, 0.1f, 2.0f, 0.1f, 100.0f), 1.95f);
}
