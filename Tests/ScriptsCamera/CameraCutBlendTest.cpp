// The cut blend on the script bench: its length, a blocked way, the goals
// of the reasons that follow the hero and the snap to the zone's compass
// placement.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraBlend.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "PCClock.h"

#include <cmath>

namespace
{
class CameraCutBlend : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        g_PCClock.m_f_FrameSeconds = 0.02f;
        m_Zone = m_Bench->Object(0x72000021, CameraZone_Vars);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = m_Zone;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        const MATH_tdst_Vector origin{}, sight{0, 1, 0}, up{0, 0, 1};
        AI_OBJSetPos(m_Hero, &origin);
        AI_OBJSetSightAndUp(m_Hero, &sight, &up);
        Cam<MATH_tdst_Vector>("mv_CutStartPos") = {0, -10, 2};
        Cam<MATH_tdst_Vector>("mv_CutGoalPos") = {10, -10, 2};
        Cam<MATH_tdst_Vector>("mv_CutSight") = {0, 1, 0};
        Cam<MATH_tdst_Vector>("mv_CutGoalSight") = {1, 0, 0};
        Cam<float>("mf_BlendWeight") = 0.0f;
        Cam<int32_t>("mi_CutReason") = -1;
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        Collision::Clear();
        CameraBench::TearDown();
    }
    float& ZoneF(std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var(name));
    }
    MATH_tdst_Vector CameraAt()
    {
        MATH_tdst_Vector p{};
        return *AI_OBJGetPos(m_Camera, &p);
    }
    OBJ_tdst_GameObject* m_Zone = nullptr;
    float m_SavedFrame = 0.0f;
};
} // namespace

TEST_F(CameraCutBlend, ABlendLastsHalfASecondOverItsSpeedAndInterpolatesTheStoredGoal)
{
    int frames = 0;
    while (!fn_bBlendToZoneCamera(m_Camera, 1.0f) && frames < 100)
    {
        frames++;
        if (frames == 10)
        {
            // Weight 0.4: the position and sight between start and goal.
            EXPECT_NEAR(CameraAt().x, 4.0f, 1e-4f);
            EXPECT_NEAR(CameraAt().y, -10.0f, 1e-4f);
            const MATH_tdst_Vector sight = Cam<MATH_tdst_Vector>("mv_Sight");
            EXPECT_NEAR(sight.x / sight.y, 0.4f / 0.6f, 1e-4f);
        }
    }
    EXPECT_EQ(frames + 1, 25);
    EXPECT_NEAR(CameraAt().x, 10.0f, 1e-4f);
    EXPECT_EQ(Cam<float>("mf_BlendWeight"), 1.0f);
}

TEST_F(CameraCutBlend, SpeedZeroArrivesOnlyWhenTheWayIsBlocked)
{
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(fn_bBlendToZoneCamera(m_Camera, 0.0f), 0);
    EXPECT_EQ(Cam<float>("mf_BlendWeight"), 0.0f);
    // A wall between the camera and the goal: it jumps there.
    Collision::Walls.push_back({0, 5.0f, m_Zone});
    EXPECT_EQ(fn_bBlendToZoneCamera(m_Camera, 0.0f), 1);
    EXPECT_NEAR(CameraAt().x, 10.0f, 1e-4f);
    // Unless the camera looks at a position: then the way does not count.
    Cam<float>("mf_BlendWeight") = 0.0f;
    Cam<int32_t>("mb_LookAtPos") = 1;
    Cam<float>("mf_RayCacheFrames", 13) = 9999.0f;
    EXPECT_EQ(fn_bBlendToZoneCamera(m_Camera, 0.0f), 0);
}

TEST_F(CameraCutBlend, ReasonEightMovesOnlyTheGoalsHeight)
{
    Cam<int32_t>("mi_CutReason") = 8;
    Cam<MATH_tdst_Vector>("mv_ZoneOffsetDefault") = {3, 3, 1.25f};
    fn_bBlendToZoneCamera(m_Camera, 1.0f);
    const MATH_tdst_Vector goal = Cam<MATH_tdst_Vector>("mv_CutGoalPos");
    EXPECT_EQ(goal.x, 10.0f);
    EXPECT_EQ(goal.y, -10.0f);
    EXPECT_EQ(goal.z, 1.25f);
}

TEST_F(CameraCutBlend, ACircleGoalBlockedEverywhereLeavesCompassIndexEight)
{
    Cam<int32_t>("mi_CutReason") = 2;
    ZoneF("mf_ZoneMinDistance") = 0.0f;
    ZoneF("mf_ZoneMaxDistance") = 4.0f;
    const MATH_tdst_Vector camera{0, -20, 0};
    AI_OBJSetPos(m_Camera, &camera);
    fn_bBlendToZoneCamera(m_Camera, 1.0f);
    // Free: the middle distance on the camera's bearing, 10 m from the hero.
    EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 2.0f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_HorizontalDistance"), 10.0f);
    EXPECT_NEAR(Cam<MATH_tdst_Vector>("mv_CutGoalPos").y, -10.0f, 1e-4f);

    for (const WallPlane& w : {WallPlane{0, 3.0f, m_Zone}, WallPlane{0, -3.0f, m_Zone}, WallPlane{1, 3.0f, m_Zone},
                               WallPlane{1, -3.0f, m_Zone}})
        Collision::Walls.push_back(w);
    Cam<int32_t>("mi_CompassIndex") = 0;
    Cam<float>("mf_BlendWeight") = 0.0f;
    fn_bBlendToZoneCamera(m_Camera, 1.0f);
    EXPECT_EQ(Cam<int32_t>("mi_CompassIndex"), 8);
}

TEST_F(CameraCutBlend, TheSnapTurnsANearlyOppositeStartSightFirst)
{
    // The zone's look point is the hero point; the snap places behind him,
    // looking along +y: the start sight along -y is opposite.
    Cam<MATH_tdst_Vector>("mv_CutSight") = {0, -1, 0};
    fn_SnapToZoneCamera(m_Camera);
    EXPECT_EQ(Cam<int32_t>("mi_CompassIndex"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_CutReason"), -1);
    EXPECT_EQ(Cam<float>("mf_BlendWeight"), 1.0f);
    const MATH_tdst_Vector start = Cam<MATH_tdst_Vector>("mv_CutSight");
    EXPECT_NEAR(start.x, std::sin(0.45f), 1e-5f);
    EXPECT_NEAR(start.y, -std::cos(0.45f), 1e-5f);
    EXPECT_NEAR(CameraAt().y, -8.0f, 1e-4f);

    // Every compass point blocked: only the index says so.
    for (const WallPlane& w : {WallPlane{0, 3.0f, m_Zone}, WallPlane{0, -3.0f, m_Zone}, WallPlane{1, 3.0f, m_Zone},
                               WallPlane{1, -3.0f, m_Zone}})
        Collision::Walls.push_back(w);
    fn_SnapToZoneCamera(m_Camera);
    EXPECT_EQ(Cam<int32_t>("mi_CompassIndex"), -1);
}

TEST_F(CameraCutBlend, TheHerosBlendStartsFromWhereTheCameraStandsAndNeverRestartsARunningOne)
{
    const MATH_tdst_Vector at{1, 2, 3};
    AI_OBJSetPos(m_Camera, &at);
    Cam<MATH_tdst_Vector>("mv_Sight") = {0, 1, 0};
    Cam<int32_t>("mb_Blending") = 0;
    fn_StartCameraBlend(m_Camera, 0.1f);
    EXPECT_EQ(Cam<int32_t>("mb_Blending"), 1);
    EXPECT_FLOAT_EQ(Cam<float>("mf_BlendParam"), 10.0f) << "a tenth of a second";
    EXPECT_FLOAT_EQ(Cam<float>("mf_BlendRate"), 0.2f) << "a 0.02 s frame's share";
    const MATH_tdst_Vector start = Cam<MATH_tdst_Vector>("mv_BlendStartPos");
    EXPECT_FLOAT_EQ(start.x, 1.0f);
    EXPECT_FLOAT_EQ(start.z, 3.0f);

    // A second request, from elsewhere and longer, while the first runs.
    const MATH_tdst_Vector moved{5, 5, 5};
    AI_OBJSetPos(m_Camera, &moved);
    fn_StartCameraBlend(m_Camera, 1.0f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_BlendParam"), 10.0f);
    EXPECT_FLOAT_EQ(Cam<MATH_tdst_Vector>("mv_BlendStartPos").x, 1.0f);

    // No length: no blend.
    Cam<int32_t>("mb_Blending") = 0;
    fn_StartCameraBlend(m_Camera, 0.0f);
    EXPECT_EQ(Cam<int32_t>("mb_Blending"), 0);
}
