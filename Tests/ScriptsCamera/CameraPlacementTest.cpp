// The camera's placement and aiming procedures on the script bench: the
// eased blend, keeping clear of the target, the collision sphere and the
// input query.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraPlacement.h"
#include "CameraProcs.h"
#include "PCClock.h"

#include <cmath>

namespace
{
// Drives the placement procedures directly, without running a camera state: a test writes the
// camera's script variables, calls one procedure and reads back its result, the variables and the
// camera's position. The fixture fixes the frame time at 0.02 s, on which the blend's frame count
// rests. That time lives in the global clock, so it is saved after the base set-up and put back
// before the base tear-down.
class CameraPlacement : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        g_PCClock.m_f_FrameSeconds = 0.02f;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        CameraBench::TearDown();
    }
    MATH_tdst_Vector CameraAt()
    {
        MATH_tdst_Vector p{};
        return *AI_OBJGetPos(m_Camera, &p);
    }
    void PutCamera(MATH_tdst_Vector p) { AI_OBJSetPos(m_Camera, &p); }
    float m_SavedFrame = 0.0f;
};
} // namespace

TEST_F(CameraPlacement, TheBlendEasesInAndArrivesAfterAboutSixTenthsOfASecond)
{
    PutCamera({0, 0, 0});
    Cam<MATH_tdst_Vector>("mv_DesiredPos") = {10, 0, 0};
    fn_StartPlacementBlend(m_Camera, 0.0f);
    int32_t arrived = -1, frames = 0;
    float lastX = 0.0f, lastStep = 0.0f;
    // The cap of 100 frames ends the loop if the blend never finishes; the frame count checked
    // afterwards then fails.
    while (Cam<int32_t>("mb_Blending") && frames < 100)
    {
        fn_StepPlacementBlend(m_Camera, &arrived);
        frames++;
        // The step that ends the blend leaves the camera on the goal.
        EXPECT_EQ(arrived, Cam<int32_t>("mb_Blending") ? 0 : 1);
        // Without a zone the speed is 5: every step is longer than the last.
        const float step = CameraAt().x - lastX;
        // The last step is left out because it is cut off at the goal: from 9.92 to 10 it covers
        // 0.08, while the step before it covered 0.62.
        if (Cam<int32_t>("mb_Blending"))
        {
            EXPECT_GT(step, lastStep) << frames;
        }
        lastStep = step;
        lastX = CameraAt().x;
    }
    // After n frames the factor is 0.001 n (n + 1): past 1 at frame 32 (0.64 s).
    EXPECT_EQ(frames, 32);
    EXPECT_FLOAT_EQ(Cam<float>("mf_BlendT"), 1.0f);
    EXPECT_FLOAT_EQ(CameraAt().x, 10.0f);
    // With the blend over and the camera on the goal, a further step still answers 1, so a caller
    // may go on asking.
    fn_StepPlacementBlend(m_Camera, &arrived);
    EXPECT_EQ(arrived, 1);

    // A blend whose start is its goal ends at once.
    Cam<MATH_tdst_Vector>("mv_DesiredPos") = {10, 0, 0};
    fn_StartPlacementBlend(m_Camera, 0.0f);
    // The start raises the flag even when there is no way to go; it takes one step to lower it.
    EXPECT_EQ(Cam<int32_t>("mb_Blending"), 1);
    fn_StepPlacementBlend(m_Camera, &arrived);
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(Cam<int32_t>("mb_Blending"), 0);
    // Not standing at the goal without a blend: put there, not yet arrived.
    Cam<MATH_tdst_Vector>("mv_DesiredPos") = {1, 2, 3};
    fn_StepPlacementBlend(m_Camera, &arrived);
    EXPECT_EQ(arrived, 0);
    EXPECT_FLOAT_EQ(CameraAt().z, 3.0f);
}

TEST_F(CameraPlacement, KeepingAboveTheTargetLiftsOnlyWithinTwoMetres)
{
    Cam<MATH_tdst_Vector>("mv_TargetPoint") = {0, 0, 0};
    struct Case
    {
        const char* name;
        int32_t action;
        MATH_tdst_Vector camera;
        int32_t applied;
        float z;
    };
    // Distance from the camera at (1.5, 0, 2.5) to the target point lifted by 1.5, which is about
    // 1.803. The blend factor is then 2 - e = 0.197 and the expected height 2.303.
    const float e = std::sqrt(1.5f * 1.5f + 1.0f);
    // The distance is measured to the lifted point, 1.5 above the target unless the action changes
    // it. At (0.5, 0, 1.5) it is 0.5, so the camera rises by 1 - 0.5 to 2.0. At exactly 2 m the
    // procedure still answers 1 although the height stays.
    const Case cases[] = {
        {"exactly 2 m: factor 0", 0, {2, 0, 1.5f}, 1, 1.5f},
        {"within 1 m: raised by 1 - e", 0, {0.5f, 0, 1.5f}, 1, 2.0f},
        {"below the point: taken up to it first", 0, {0.5f, 0, -3.0f}, 1, 2.0f},
        {"between 1 and 2 m: blended towards the point", 0, {1.5f, 0, 2.5f}, 1, 2.5f + (1.5f - 2.5f) * (2.0f - e)},
        {"beyond 2 m", 0, {3, 0, 0}, 0, 0.0f},
        {"climbing actions lift 2.5", 150, {0.5f, 0, 2.5f}, 1, 3.0f},
        {"hanging actions lift 2.0", 130, {0.5f, 0, 2.0f}, 1, 2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cam<int32_t>("mi_HeroAction") = c.action;
        PutCamera(c.camera);
        int32_t applied = -1;
        fn_bKeepAboveTarget(m_Camera, &applied);
        EXPECT_EQ(applied, c.applied);
        EXPECT_NEAR(CameraAt().z, c.z, 1e-5f);
    }
}

TEST_F(CameraPlacement, TheCollisionSizeGrowsOverItsDistanceRange)
{
    Cam<float>("mf_CollisionNear") = 2.0f;
    Cam<float>("mf_CollisionFar") = 6.0f;
    Cam<float>("mf_CollisionSizeMin") = 0.5f;
    Cam<float>("mf_CollisionSizeMax") = 1.5f;
    // Between the ends the size is linear: at 4 it is 0.5 + (4 - 2) / (6 - 2) x (1.5 - 0.5) = 1.0.
    // Outside 2 to 6 it holds the nearer end.
    for (auto [distance, size] : {std::pair{1.0f, 0.5f}, {2.0f, 0.5f}, {4.0f, 1.0f}, {6.0f, 1.5f}, {7.0f, 1.5f}})
    {
        float out = -1.0f;
        fn_UpdateCollisionSize(m_Camera, &out, distance);
        EXPECT_FLOAT_EQ(out, size) << distance;
        EXPECT_FLOAT_EQ(Cam<float>("mf_CollisionSize"), size) << distance;
    }
}

TEST_F(CameraPlacement, AStickCountsFromThreeTenths)
{
    OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    Cam<int32_t>("mi_PadIndex") = 1;
    auto stick = [&](const char* name, uint32_t pad) -> MATH_tdst_Vector&
    { return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, name), pad); };
    struct Case
    {
        const char* name;
        uint32_t pad;
        MATH_tdst_Vector value;
        int32_t active;
    };
    // The limit applies to the size of each axis, not to the stick's length: (0.29, -0.29) is 0.41
    // long and still idle, while -0.3 on one axis counts. The last case pushes pad 0 fully, which
    // a camera on pad 1 ignores.
    for (const Case& c : {Case{"mv_MoveSticks", 1, {0.3f, 0, 0}, 1}, Case{"mv_MoveSticks", 1, {0.29f, -0.29f, 0}, 0},
                          Case{"mv_CameraSticks", 1, {0, -0.3f, 0}, 1}, Case{"mv_CameraSticks", 0, {1, 1, 0}, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.value.x << "," << c.value.y);
        // Both pads are cleared first, otherwise the stick of an earlier case would still count in
        // this one.
        stick("mv_MoveSticks", 0) = stick("mv_MoveSticks", 1) = {};
        stick("mv_CameraSticks", 0) = stick("mv_CameraSticks", 1) = {};
        stick(c.name, c.pad) = c.value;
        int32_t active = -1;
        fn_bPlayerInputActive(m_Camera, &active);
        EXPECT_EQ(active, c.active);
    }
}
