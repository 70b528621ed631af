// The follow state of free-camera zones on the script bench: a follow run
// whose path is worked out by hand, the guards that keep the camera still,
// the pull-in turn at the smallest distance and the recentre of an idle pad.
#include "AIfunctions_obj.h"
#include "AIfunctions_wor.h"
#include "AItime.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "DISdata.h"
#include "ENGloop.h"
#include "PCClock.h"

#include <cmath>

namespace
{
constexpr float Frame = 0.02f;
constexpr float TurnSpeed = 1.5f;
// The zone's height curve at the middle distance: 3 x (4 - 2) / (6 - 2), its
// two power terms cancelling with the exponent 0.
constexpr float Lift = 1.5f;

class CameraFollow : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        m_SavedTime = g_PCClock.m_f_TotalSeconds;
        g_PCClock.m_f_FrameSeconds = Frame;
        g_PCClock.m_f_TotalSeconds = 10.0f;
        UncachedRays();
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Zone = m_Bench->Object(0x72000041, CameraZone_Vars);
        ZoneF("mf_ZoneMinDistance") = 2.0f;
        ZoneF("mf_ZoneMaxDistance") = 6.0f;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var("mi_ZoneType")) = 4;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = m_Zone;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        Cam<int32_t>("mi_Behaviour") = 1;
        Cam<int32_t>("mb_FirstZoneFrame") = 1;
        Cam<float>("mf_TurnSpeed") = TurnSpeed;
        // The camera's data: the pad counts as idle after 5 s.
        Cam<float>("mf_PadIdleLimit") = 5.0f;
        Mgr<int32_t>("mi_RequestedMode") = 1;
        const MATH_tdst_Vector north{0, 1, 0}, up{0, 0, 1};
        AI_OBJSetSightAndUp(m_Hero, &north, &up);
        PutHero({1, 0, 0});
        PutCamera({50, 50, 50});
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        g_PCClock.m_f_TotalSeconds = m_SavedTime;
        Collision::Clear();
        CameraBench::TearDown();
    }
    float& ZoneF(std::string_view name)
    {
        return *SCR_pVar<float>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var(name));
    }
    MATH_tdst_Vector& Stick(const char* name)
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, name), 0);
    }
    // The supervisor keeps the hero's point up to date before the state runs.
    void PutHero(MATH_tdst_Vector p)
    {
        AI_OBJSetPos(m_Hero, &p);
        Cam<MATH_tdst_Vector>("mv_HeroPos") = p;
    }
    void PutCamera(MATH_tdst_Vector p) { AI_OBJSetPos(m_Camera, &p); }
    MATH_tdst_Vector CameraAt()
    {
        MATH_tdst_Vector p{};
        return *AI_OBJGetPos(m_Camera, &p);
    }
    int32_t Step()
    {
        g_PCClock.m_f_TotalSeconds += Frame;
        return Run(m_Camera, Camera_C_Key_Camera_Follow);
    }
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Zone = nullptr;
    float m_SavedFrame = 0.0f, m_SavedTime = 0.0f;
};

void ExpectNear(const MATH_tdst_Vector& got, const MATH_tdst_Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}
} // namespace

// 300 frames at 50 a second. The hero walks away from the camera for two
// seconds at 2 m/s, stands while the camera stick turns the camera about him
// for one second, then walks on straight away from the camera for three.
// The zone keeps the bearing (distance (2 + 6) / 2, 12 m from him), and no
// wall or report interferes, so the camera goes with him without a blend.
TEST_F(CameraFollow, AFollowRunKeepsTheCameraOnItsHandWorkedPath)
{
    const float step = 2.0f * Frame;
    MATH_tdst_Vector hero{1, 0, 0};
    for (int frame = 1; frame <= 300; frame++)
    {
        SCOPED_TRACE(frame);
        if (frame > 1 && frame <= 100)
            hero.y += step;
        if (frame > 150)
        {
            hero.x += step * std::sin(3.0f);
            hero.y += step * std::cos(3.0f);
        }
        PutHero(hero);
        Stick("mv_CameraSticks") = frame > 100 && frame <= 150 ? MATH_tdst_Vector{1, 0, 0} : MATH_tdst_Vector{};
        ASSERT_EQ(Step(), 1000);
        if (frame == 1)
        {
            // Placed at once behind him at the middle distance.
            EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 4.0f);
            EXPECT_EQ(Cam<int32_t>("mb_FirstZoneFrame"), 0);
            ExpectNear(CameraAt(), {1, -12, Lift}, "placed");
        }
        if (frame == 100)
            ExpectNear(CameraAt(), {1, 3.96f - 12.0f, Lift}, "after the walk");
        if (frame == 150)
        {
            // 50 yaw steps of 2 x 0.02 x 1.5 x response(1) = 0.06 rad.
            ExpectNear(CameraAt(), {1 - 12 * std::sin(3.0f), 3.96f - 12 * std::cos(3.0f), Lift}, "after the turn");
            EXPECT_FLOAT_EQ(Cam<float>("mf_YawStep"), 0.06f);
        }
        if (frame == 300)
        {
            ExpectNear(CameraAt(), {hero.x - 12 * std::sin(3.0f), hero.y - 12 * std::cos(3.0f), Lift}, "at the end");
            // Looking at him from above, turned his way.
            MATH_tdst_Vector sight{};
            AI_OBJGetSight(m_Camera, &sight);
            const float flat = std::hypot(sight.x, sight.y);
            ExpectNear({sight.x / flat, sight.y / flat, 0}, {std::sin(3.0f), std::cos(3.0f), 0}, "looking at him");
            EXPECT_LT(sight.z, 0.0f);
            EXPECT_EQ(Cam<float>("mf_YawStep"), 0.0f);
        }
    }
    EXPECT_EQ(Cam<int32_t>("mb_FollowDone"), 1);
    ExpectNear(Cam<MATH_tdst_Vector>("mv_LastTargetPoint"), hero, "last target point");
}

// Letterbox bands on the screen or the manager's path mode: the camera
// stays where it is and no mode is applied.
TEST_F(CameraFollow, TheLetterboxOrThePathModeKeepsTheCameraStill)
{
    DISP_tdst_DisplayData* display = DISP_CreateDisplay();
    DISP_tdst_DisplayData* savedDisplay = ENG_gpst_DisplayData;
    ENG_gpst_DisplayData = display;
    struct Case
    {
        float letterbox;
        int32_t mode;
        bool moves;
    };
    for (const Case& c : {Case{0.13964f, 1, false}, Case{0.0f, 4, false}, Case{0.0f, 1, true}})
    {
        SCOPED_TRACE(testing::Message() << c.letterbox << " " << c.mode);
        AI_WORSetLetterbox(c.letterbox);
        Mgr<int32_t>("mi_RequestedMode") = c.mode;
        PutCamera({50, 50, 50});
        m_Bench->Calls.clear();
        EXPECT_EQ(Step(), 1000);
        EXPECT_EQ(CameraAt().x != 50.0f, c.moves);
        EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").size(), c.moves ? 1u : 0u);
    }
    AI_WORSetLetterbox(0.0f);
    ENG_gpst_DisplayData = savedDisplay;
    DISP_DestroyDisplay(display);
}

// Pulling in with the stick to the smallest distance and holding it there
// for 0.75 s turns the camera 0.3 rad about the hero by a cut of reason 8,
// unless a wall stands in either check ray.
TEST_F(CameraFollow, HoldingTheStickAtTheSmallestDistanceTurnsByACut)
{
    for (bool wall : {false, true})
    {
        SCOPED_TRACE(wall);
        Collision::Clear();
        if (wall)
            Collision::Walls.push_back({0, -1.0f, m_Bench->Plain(0x71000011)});
        Cam<int32_t>("mb_FirstZoneFrame") = 1;
        Cam<int32_t>("mi_CutReason") = -1;
        Cam<int32_t>("mb_AutoTurnArmed") = 0;
        Cam<int32_t>("mb_IdleTurnPending") = 0;
        Cam<float>("mf_IdleTime") = 0.0f;
        Stick("mv_CameraSticks") = {};
        ASSERT_EQ(Step(), 1000);
        Stick("mv_CameraSticks") = {0.2f, -1.0f, 0};
        int frames = 0;
        while (Cam<int32_t>("mi_CutReason") != 8 && frames < 100 && Cam<float>("mf_IdleTime") >= 0.0f)
        {
            Step();
            frames++;
        }
        EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 2.0f);
        EXPECT_EQ(Cam<int32_t>("mb_AutoTurnArmed"), 0);
        EXPECT_FLOAT_EQ(Cam<float>("mf_IdleTime"), -1.5f);
        if (wall)
        {
            EXPECT_EQ(Cam<int32_t>("mi_CutReason"), -1);
            continue;
        }
        // 2 m at 5 m/s take about 20 frames; at 2.0 the turn arms, then
        // counts 0.75 s (38 frames).
        EXPECT_GE(frames, 58);
        EXPECT_LE(frames, 61);
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 8);
        EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 1);
        // From behind him (0, -10) the vector to him, (0, 10), turned by
        // +0.3 for a stick x above 0.
        const MATH_tdst_Vector goal{1 - 10 * std::sin(0.3f), 10 * std::cos(0.3f), 0};
        ExpectNear(Cam<MATH_tdst_Vector>("mv_CutGoalPos"), goal, "cut goal");
        ExpectNear(Cam<MATH_tdst_Vector>("mv_WantedPos"), goal, "wanted");
    }
}

// An idle pad with every compass point free turns the camera slowly at the
// smallest distance; a wall behind the hero stops the recentre.
TEST_F(CameraFollow, AnIdlePadRecentresOnlyWithEveryCompassPointFree)
{
    struct Case
    {
        bool wall;
        int32_t side;
        float yaw; // 2 x 0.02 x 1.5 x response(0.4)
    };
    for (const Case& c : {Case{false, 0, -0.06f / 7.0f}, Case{false, 1, 0.06f / 7.0f}, Case{true, 0, 0.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.wall << " " << c.side);
        Collision::Clear();
        if (c.wall)
            Collision::Walls.push_back({1, -5.0f, m_Bench->Plain(0x71000012 + c.side)});
        Cam<int32_t>("mb_FirstZoneFrame") = 1;
        Cam<int32_t>("mb_PadIdleCheck") = 1;
        Cam<float>("mf_PadIdleLimit") = 0.1f;
        Cam<float>("mf_PadIdleTime") = 0.0f;
        Cam<int32_t>("mb_TurnSide") = c.side;
        // The idle time grows by the frame time while the pad rests.
        Step();
        EXPECT_FLOAT_EQ(Cam<float>("mf_PadIdleTime"), Frame);
        Cam<float>("mf_PadIdleTime") = 0.1f;
        Step();
        if (c.wall)
        {
            EXPECT_EQ(Cam<float>("mf_PadIdleTime"), 0.0f);
            EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 4.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(Cam<float>("mf_PadIdleTime"), 1.1f);
            EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), 2.0f);
        }
        EXPECT_NEAR(Cam<float>("mf_YawStep"), c.yaw, 1e-6f);
    }
}

// One yaw step ahead: the wanted position about the target point, its
// horizontal part at 8 + mf_Distance and its height difference kept.
TEST_F(CameraFollow, TheOrbitPositionIsTheWantedPositionTurnedByOneYawStep)
{
    ZoneF("mv_ZoneLookOffset") = 0.0f;
    Cam<MATH_tdst_Vector>("mv_WantedPos") = {1, -3, 2};
    Cam<float>("mf_Distance") = -4.0f;
    for (float yaw : {0.0f, 0.5f, -1.0f})
    {
        SCOPED_TRACE(yaw);
        Cam<float>("mf_YawStep") = yaw;
        MATH_tdst_Vector at{};
        fn_GetOrbitPosition(m_Camera, &at);
        // From the hero at (1, 0, 0): (0, -4) at length 4, turned by -yaw.
        ExpectNear(at, {1 + 4 * std::sin(-yaw), -4 * std::cos(-yaw), 2}, "orbit");
    }
}

namespace
{
class CameraFollowHanging : public CameraFollow
{
protected:
    CameraFollowHanging() { m_HeroVars = true; }
};
} // namespace

// A hanging hero (class 7) is hidden when his hands on the edge are, not his
// feet 1.4 m below them: a wall top between his feet and his hands leaves
// the camera where it is, one above his hands cuts (reason 16) after 0.15 s.
TEST_F(CameraFollowHanging, AHangingHeroIsHiddenWhenHisHandsAreNotHisFeet)
{
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Hero_Var("mi_BehaviourClass")) = 7;
    Cam<MATH_tdst_Vector>("mv_ZoneOffsetDefault") = {0.0f, 0.0f, 2.0f};
    ASSERT_EQ(Step(), 1000);
    // The camera 2 m over his feet, behind him.
    PutCamera({1.0f, -10.0f, 2.0f});
    Cam<MATH_tdst_Vector>("mv_WantedPos") = {1.0f, -10.0f, 2.0f};
    Step();
    ASSERT_NEAR(CameraAt().z, 2.0f, 0.01f);
    for (const auto& [wallTop, cuts] : {std::pair{1.0f, false}, std::pair{1.7f, true}})
    {
        SCOPED_TRACE(wallTop);
        Collision::Clear();
        Collision::Walls.push_back({2, wallTop, m_Bench->Plain(0x71000021)});
        Cam<int32_t>("mi_CutReason") = -1;
        Cam<int32_t>("mb_CutStart") = 0;
        Cam<int32_t>("mb_OcclusionChecked") = 1;
        Cam<float>("mf_OcclusionTime") = 0.0f;
        for (int frame = 0; frame < 15 && Cam<int32_t>("mi_CutReason") == -1; frame++)
            Step();
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), cuts ? 16 : -1);
        EXPECT_EQ(Cam<int32_t>("mb_CutStart"), cuts ? 1 : 0);
        ASSERT_FALSE(Collision::Casts.empty());
    }
}
