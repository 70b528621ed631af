// The fight camera on the script bench: the targets taken from the actor
// registry and the zone's combat settings, the blocked directions and the
// escape turn, the tests that switch to the fight camera or cut a blocked
// one, the stick along the trajectory and the orbit step that is refused.
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_view.h"
#include "AItime.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraVector.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "DISdata.h"
#include "PCClock.h"
#include "WORdisplay.h"
#include "WORobjects.h"
#include "WORstruct.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float Frame = 0.02f;

class CameraFight : public CameraBench
{
protected:
    CameraFight() { m_HeroVars = true; }
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        m_SavedTime = g_PCClock.m_f_TotalSeconds;
        g_PCClock.m_f_FrameSeconds = Frame;
        g_PCClock.m_f_TotalSeconds = 10.0f;
        UncachedRays();
        m_Registry = m_Bench->Object(Actor_C_ManagerKey, Actor_Vars);
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        m_Zone = m_Bench->Object(0x72000031, CameraZone_Vars);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = m_Zone;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CameraActor") = m_Hero;
        WOR_AddObjectToTables(m_Bench->World(), m_Hero, m_Hero->ul_IdentityFlags);
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        g_PCClock.m_f_TotalSeconds = m_SavedTime;
        Collision::Clear();
        CameraBench::TearDown();
    }
    OBJ_tdst_GameObject* Enemy(MATH_tdst_Vector at)
    {
        OBJ_tdst_GameObject* e = m_Bench->Plain(m_NextEnemy++);
        // The camera takes only enemies of the loaded world.
        WOR_AddObjectToTables(m_Bench->World(), e, e->ul_IdentityFlags);
        AI_OBJSetPos(e, &at);
        fn_AddActor(m_Registry, e, 1);
        return e;
    }
    int32_t& HeroI(std::string_view name) { return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Hero_Var(name)); }
    void HeroFights(int32_t on)
    {
        std::memcpy(fix::ScriptBench::Vars(m_Hero) + 108, &on, sizeof on);
    }
    // A fight with one target on a trajectory of +-4, the stick turning at
    // 1 a second, the hero at the origin.
    void OneTargetOnATrajectory()
    {
        HeroFights(1);
        Cam<int32_t>("mi_TargetCount") = 1;
        Cam<float>("mf_CurrentTrajMax") = 4.0f;
        Cam<float>("mf_CurrentTrajMin") = -4.0f;
        Cam<float>("mf_PadTurnSpeed") = 1.0f;
        const MATH_tdst_Vector hero{0, 0, 0};
        AI_OBJSetPos(m_Hero, &hero);
    }
    template <class T> T& Z(std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var(name));
    }
    MATH_tdst_Vector& CameraStick()
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mv_CameraSticks"), 0);
    }
    int32_t Ask(void (*test)(OBJ_tdst_GameObject*, int32_t*))
    {
        int32_t out = -7;
        test(m_Camera, &out);
        return out;
    }
    OBJ_tdst_GameObject* m_Registry = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    OBJ_tdst_GameObject* m_Zone = nullptr;
    uint32_t m_NextEnemy = 0x73000001;
    float m_SavedFrame = 0.0f, m_SavedTime = 0.0f;
};
} // namespace

TEST_F(CameraFight, TargetsAreTheFirstEightEnemiesWithinSixMetresMeasuredFlat)
{
    // High above but 5.9 m away on the ground counts; 6.0 m does not.
    OBJ_tdst_GameObject* high = Enemy({5.9f, 0.0f, 10.0f});
    OBJ_tdst_GameObject* edge = Enemy({0.0f, 6.0f, 0.0f});
    std::vector<OBJ_tdst_GameObject*> near;
    for (int i = 0; i < 8; i++)
        near.push_back(Enemy({1.0f, float(i) * 0.5f, 0.0f}));
    fnv_UpdateTargetList(m_Camera);
    EXPECT_EQ(Cam<int32_t>("mi_TargetCount"), 8);
    EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mo_Targets", 0).Get(), high);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mo_Targets", uint32_t(i + 1)).Get(), near[size_t(i)]) << i;
    int32_t is = -1;
    fn_bIsTarget(m_Camera, &is, edge);
    EXPECT_EQ(is, 0);
    fn_bIsTarget(m_Camera, &is, near.back()); // the ninth is dropped
    EXPECT_EQ(is, 0);
    fn_bIsTarget(m_Camera, &is, high);
    EXPECT_EQ(is, 1);

    // An empty entry of the registry is reported and skipped.
    int32_t& listed = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Registry), SCR_Var(Actor_Vars, "mi_ActiveCount"), 1);
    ASSERT_EQ(listed, 10);
    listed = 11;
    m_Bench->Log.clear();
    fnv_UpdateTargetList(m_Camera);
    EXPECT_TRUE(Logged("Invalid gao in fnv_UpdateTargetList() of Camera, enemy list not valid"));
    EXPECT_EQ(Cam<int32_t>("mi_TargetCount"), 8);
}

TEST_F(CameraFight, TheZonesCombatSettingsAreCopiedOnlyWhileThereAreTargets)
{
    struct Case
    {
        const char* name;
        bool target, zoneSettings, inverted;
        int32_t heroState;
        float top, bottom; // what the camera holds after
        bool flagged;
    };
    for (const Case& c : {Case{"no target", false, true, false, 0, 0.0f, 0.0f, false},
                          Case{"the zone's", true, true, false, 0, 5.0f, -2.0f, true},
                          Case{"inverted ends swapped", true, true, true, 0, 5.0f, -2.0f, true},
                          Case{"the defaults without zone settings", true, false, false, 0, 4.0f, -4.0f, true},
                          Case{"kept while the hero holds", true, true, false, 1602, 0.0f, 0.0f, false},
                          Case{"kept in state 2202", true, false, false, 2202, 0.0f, 0.0f, false}})
    {
        SCOPED_TRACE(c.name);
        Cam<float>("mf_CurrentTrajMax") = Cam<float>("mf_CurrentTrajMin") = 0.0f;
        Cam<int32_t>("mb_CombatSettingsChanged") = Cam<int32_t>("mb_CombatSettingsSet") = 0;
        Z<int32_t>("mb_ZoneEnabled") = Z<int32_t>("mb_HasCombatSettings") = c.zoneSettings ? 1 : 0;
        Z<float>("mf_Combat_TrajMax") = c.inverted ? -2.0f : 5.0f;
        Z<float>("mf_Combat_TrajMin") = c.inverted ? 5.0f : -2.0f;
        HeroI("mi_State") = c.heroState;
        m_Bench->Log.clear();
        OBJ_tdst_GameObject* e = c.target ? Enemy({1.0f, 0.0f, 0.0f}) : nullptr;
        fnv_UpdateTargetList(m_Camera);
        EXPECT_EQ(Cam<float>("mf_CurrentTrajMax"), c.top);
        EXPECT_EQ(Cam<float>("mf_CurrentTrajMin"), c.bottom);
        EXPECT_EQ(Cam<int32_t>("mb_CombatSettingsChanged"), c.flagged ? 1 : 0);
        EXPECT_EQ(Cam<int32_t>("mb_CombatSettingsSet"), c.flagged ? 1 : 0);
        EXPECT_EQ(Logged("=====> Error in cam zone, mf_Combat_TrajMax < mf_Combat_TrajMin. Inverting but may crash "
                         "soon or have strange behavior <======"),
                  c.inverted);
        if (e)
            fn_RemoveActor(m_Registry, e, 1);
    }
}

TEST_F(CameraFight, BlockedDirectionsAndTheEscapeTurnFollowTheWallFlags)
{
    struct Case
    {
        const char* name;
        const char* flag; // none for no flag
        MATH_tdst_Vector toHero;
        int32_t allowed, turn;
    };
    // From the camera at the origin to the hero: (1, 0) is pi after the half
    // turn (sector 5), (-1, -0.1) just above 0 (sector 1), (-1, 0.1) just
    // below 2 pi (sector 8).
    for (const Case& c : {Case{"no flag", nullptr, {-1, -0.1f, 0}, 1, 0},
                          Case{"-X flag, sector 1", "mb_BlockNegX", {-1, -0.1f, 0}, 0, -1},
                          Case{"-X flag, sector 8", "mb_BlockNegX", {-1, 0.1f, 0}, 0, 1},
                          Case{"-X flag, sector 5", "mb_BlockNegX", {1, 0, 0}, 1, 0},
                          Case{"+Y flag, sector 8", "mb_BlockPosY", {-1, 0.1f, 0}, 0, -1},
                          Case{"-Y flag, sector 1", "mb_BlockNegY", {-1, -0.1f, 0}, 0, 1}})
    {
        SCOPED_TRACE(c.name);
        for (const char* f : {"mb_BlockNegX", "mb_BlockPosY", "mb_BlockPosX", "mb_BlockNegY"})
            Cam<int32_t>(f) = 0;
        if (c.flag)
            Cam<int32_t>(c.flag) = 1;
        const MATH_tdst_Vector origin{};
        AI_OBJSetPos(m_Camera, &origin);
        Cam<MATH_tdst_Vector>("mv_DesiredPos") = origin;
        Cam<MATH_tdst_Vector>("mv_TargetPoint") = c.toHero;
        EXPECT_EQ(Ask(fn_bDirectionAllowed), c.allowed);
        EXPECT_EQ(Ask(fni_GetEscapeTurn), c.turn);
    }
}

TEST_F(CameraFight, TheFightCameraStartsOnlyWhenEveryConditionHolds)
{
    struct Case
    {
        const char* name;
        int32_t fighting, targets, state, action, kind;
        bool zone, zoneRefuses;
        uint32_t track;
        int32_t want;
    };
    for (const Case& c : {Case{"a fight state", 1, 1, 1101, 0, 0, true, false, 0, 1},
                          Case{"state 1131 is in the range", 1, 1, 1131, 0, 0, true, false, 0, 1},
                          Case{"another state", 1, 1, 1102, 0, 0, true, false, 0, 0},
                          Case{"action 140 in any state", 1, 1, 1102, 140, 0, true, false, 0, 1},
                          Case{"not fighting", 0, 1, 1101, 0, 0, true, false, 0, 0},
                          Case{"no target", 1, 0, 1101, 0, 0, true, false, 0, 0},
                          Case{"a zone switch of kind 1", 1, 1, 1101, 0, 1, true, false, 0, 0},
                          Case{"a zone switch of kind 2", 1, 1, 1101, 0, 2, true, false, 0, 0},
                          Case{"no zone", 1, 1, 1101, 0, 0, false, false, 0, 0},
                          Case{"the zone ends fights", 1, 1, 1101, 0, 0, true, true, 0, 0},
                          Case{"the cut runs", 1, 1, 1101, 0, 0, true, false, Camera_C_Key_Camera_Cut, 0},
                          Case{"the fight runs", 1, 1, 1101, 0, 0, true, false, Camera_C_Key_Camera_Combat, 0}})
    {
        SCOPED_TRACE(c.name);
        HeroFights(c.fighting);
        Cam<int32_t>("mi_FramingMode") = c.targets;
        HeroI("mi_State") = c.state;
        Cam<int32_t>("mi_HeroAction") = c.action;
        Cam<int32_t>("mi_ZoneSwitchKind") = c.kind;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = c.zone ? m_Zone : nullptr;
        Z<int32_t>("mb_ZoneEnabled") = 1;
        Z<int32_t>("mb_EndFightOnEntry") = c.zoneRefuses ? 1 : 0;
        fix::ScriptBench::Instance(m_Camera)->apst_Tracks[2] = c.track ? AI_pst_FunctionOfKey(c.track) : nullptr;
        EXPECT_EQ(Ask(fn_bCanStartCombatCamera), c.want);
    }
}

TEST_F(CameraFight, ABlockedCameraAsksForACutAndToggleItsTurnSide)
{
    OBJ_tdst_GameObject* zone = Zone(CameraZone_C_TypeFree);
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    Cam<MATH_tdst_Vector>("mv_HeroPos") = {0, 0, 0};
    const MATH_tdst_Vector at{0, -10, 1.5f};
    AI_OBJSetPos(m_Camera, &at);
    Collision::Walls.push_back({1, -5.0f, m_Bench->Plain(0x71000031)});

    // The flag of the orbit or the crossing test comes first, even in an insert.
    Cam<int32_t>("mb_WallTurnDone") = 1;
    Cam<int32_t>("mi_InsertKind") = 1;
    const int32_t side = Cam<int32_t>("mb_AltSide");
    EXPECT_EQ(Ask(fn_bIsCameraBlocked), 1);
    EXPECT_EQ(Cam<int32_t>("mb_WallTurnDone"), 0);
    EXPECT_NE(Cam<int32_t>("mb_AltSide"), side);
    EXPECT_EQ(Ask(fn_bIsCameraBlocked), 0); // the insert
    Cam<int32_t>("mi_InsertKind") = 0;

    // Without a collision report the line is not even cast.
    Cam<float>("mf_BlockedTime") = 3.0f;
    EXPECT_EQ(Ask(fn_bIsCameraBlocked), 0);
    EXPECT_EQ(Cam<float>("mf_BlockedTime"), 0.0f);
    EXPECT_TRUE(Collision::Casts.empty());

    Collision::Reports = {0x40};
    struct Case
    {
        int32_t action, state;
        float fromHeight, gap;
    };
    for (const Case& c : {Case{0, 0, 1.5f, 0.1f}, Case{160, 0, 2.5f, 0.1f}, Case{0, 1091, 1.5f, 1.0f}})
    {
        SCOPED_TRACE(c.action + c.state);
        Cam<int32_t>("mi_HeroAction") = c.action;
        HeroI("mi_State") = c.state;
        Collision::Casts.clear();
        EXPECT_EQ(Ask(fn_bIsCameraBlocked), 1);
        ASSERT_FALSE(Collision::Casts.empty());
        const RayCast& ray = Collision::Casts.front();
        const MATH_tdst_Vector head{0, 0, c.fromHeight};
        const MATH_tdst_Vector to{at.x - head.x, at.y - head.y, at.z - head.z};
        const float length = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        EXPECT_NEAR(ray.origin.z, head.z + to.z * c.gap / length, 1e-4f);
        EXPECT_NEAR(ray.origin.y, head.y + to.y * c.gap / length, 1e-4f);
        EXPECT_NEAR(std::sqrt(ray.ray.x * ray.ray.x + ray.ray.y * ray.ray.y + ray.ray.z * ray.ray.z), length - c.gap,
                    1e-4f);
    }
    // A free line resets the time.
    Collision::Walls.clear();
    EXPECT_EQ(Ask(fn_bIsCameraBlocked), 0);
    EXPECT_EQ(Cam<float>("mf_BlockedTime"), 0.0f);
}

TEST_F(CameraFight, TheCameraStickMovesAlongTheTrajectoryAndIsRememberedSevenSeconds)
{
    OneTargetOnATrajectory();
    const MATH_tdst_Vector at{0, -8, 2};
    AI_OBJSetPos(m_Camera, &at);
    Cam<MATH_tdst_Vector>("mv_OrbitPos") = at;
    struct Case
    {
        float y;
        float moved; // per second
        int32_t orbiting;
    };
    for (const Case& c : {Case{1.0f, 5.0f, 1}, Case{0.65f, 2.5f, 1}, Case{0.3f, 0.0f, 1}, Case{0.2f, 0.0f, 0}})
    {
        SCOPED_TRACE(c.y);
        Cam<int32_t>("mb_StickOrbiting") = 0;
        Cam<float>("mf_StickUsedAt") = 0.0f;
        Cam<float>("mf_TrajPos") = 0.0f;
        CameraStick() = {0.0f, c.y, 0.0f};
        g_PCClock.m_f_TotalSeconds += Frame;
        EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Combat), 1000);
        EXPECT_NEAR(Cam<float>("mf_TrajPos"), c.moved * Frame, 1e-4f);
        EXPECT_EQ(Cam<int32_t>("mb_StickOrbiting"), c.orbiting);
    }
    // The usable top is the maximum less 0.2.
    Cam<float>("mf_TrajPos") = 3.79f;
    CameraStick() = {0.0f, 1.0f, 0.0f};
    Run(m_Camera, Camera_C_Key_Camera_Combat);
    EXPECT_FLOAT_EQ(Cam<float>("mf_TrajPos"), 3.8f);
    EXPECT_FLOAT_EQ(Cam<float>("mf_OrbitDistance"), 11.8f);

    // Released: still orbiting until seven seconds after the last input.
    CameraStick() = {};
    const float used = Cam<float>("mf_StickUsedAt");
    g_PCClock.m_f_TotalSeconds = used + 6.9f;
    Run(m_Camera, Camera_C_Key_Camera_Combat);
    EXPECT_EQ(Cam<int32_t>("mb_StickOrbiting"), 1);
    g_PCClock.m_f_TotalSeconds = used + 7.01f;
    Run(m_Camera, Camera_C_Key_Camera_Combat);
    EXPECT_EQ(Cam<int32_t>("mb_StickOrbiting"), 0);
}

// The side axis turns the orbit about the hero; the game state's inverted
// navigation axis turns it the other way by the same angle.
TEST_F(CameraFight, TheInvertedSideAxisTurnsTheOrbitTheOtherWay)
{
    OneTargetOnATrajectory();
    const MATH_tdst_Vector at{0, -8, 2};
    float turnedX[2] = {};
    for (int32_t inverted : {0, 1})
    {
        SCOPED_TRACE(inverted);
        State("mi_InvertNavigationAxis") = inverted;
        AI_OBJSetPos(m_Camera, &at);
        Cam<MATH_tdst_Vector>("mv_OrbitPos") = at;
        Cam<float>("mf_TrajPos") = 0.0f;
        CameraStick() = {1.0f, 0.0f, 0.0f};
        g_PCClock.m_f_TotalSeconds += Frame;
        EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Combat), 1000);
        const MATH_tdst_Vector orbit = Cam<MATH_tdst_Vector>("mv_OrbitPos");
        turnedX[inverted] = orbit.x;
        // A turn about the hero keeps the orbit's reach.
        EXPECT_NEAR(std::hypot(orbit.x, orbit.y), 8.0f, 1e-3f);
    }
    EXPECT_GT(std::fabs(turnedX[0]), 0.01f) << "the side axis did not turn the orbit";
    EXPECT_NEAR(turnedX[1], -turnedX[0], 1e-4f);
}

// A wall across the line from him to the camera: the fight camera cuts
// away once it has stood there 0.75 s, and not while the stick is held.
TEST_F(CameraFight, ABlockedViewCutsAfterThreeQuartersOfASecondButNotWhileTheStickIsHeld)
{
    HeroFights(1);
    Cam<int32_t>("mi_TargetCount") = 1;
    Cam<float>("mf_CurrentTrajMax") = 4.0f;
    Cam<float>("mf_CurrentTrajMin") = -4.0f;
    const MATH_tdst_Vector hero{0, 0, 0}, at{0, -10, 1.5f};
    AI_OBJSetPos(m_Hero, &hero);
    Collision::Walls.push_back({1, -5.0f, m_Bench->Plain(0x71000032)});
    struct Case
    {
        float stickX;
        bool cuts;
    };
    for (const Case& c : {Case{0.0f, true}, Case{1.0f, false}})
    {
        SCOPED_TRACE(c.stickX);
        m_Bench->SetTrack(m_Camera, 2, 0);
        AI_OBJSetPos(m_Camera, &at);
        Cam<MATH_tdst_Vector>("mv_OrbitPos") = at;
        Cam<float>("mf_BlockedSince") = 0.0f;
        Cam<int32_t>("mb_ShotRequest") = 0;
        CameraStick() = {c.stickX, 0.0f, 0.0f};
        const float start = g_PCClock.m_f_TotalSeconds;
        bool cut = false;
        float cutAt = 0.0f;
        for (int i = 0; i < 50 && !cut; i++)
        {
            g_PCClock.m_f_TotalSeconds = start + float(i) * Frame;
            AI_OBJSetPos(m_Camera, &at);
            Run(m_Camera, Camera_C_Key_Camera_Combat);
            cut = Track(m_Camera, 2) == AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut);
            cutAt = float(i) * Frame;
        }
        EXPECT_EQ(cut, c.cuts);
        if (c.cuts)
        {
            EXPECT_NEAR(cutAt, 0.75f, Frame + 1e-4f);
            EXPECT_EQ(Cam<int32_t>("mb_ShotRequest"), 1);
        }
    }
}

TEST_F(CameraFight, TheFightEndsWhenTheHeroStopsFightingOrLeavesTheClass)
{
    Cam<int32_t>("mi_TargetCount") = 1;
    for (int32_t fighting : {0, 1})
    {
        SCOPED_TRACE(fighting);
        m_Bench->Calls.clear();
        HeroFights(fighting);
        HeroI("mi_BehaviourClass") = fighting ? 21 : 3;
        Cam<int32_t>("mi_Behaviour") = 5;
        Run(m_Camera, Camera_C_Key_Camera_Combat);
        EXPECT_EQ(Cam<int32_t>("mi_Behaviour"), 0);
        ASSERT_EQ(Calls("fn_ApplyBehaviourRequest").size(), 1u);
    }
    // A running insert (kind 1 while his move goes on) keeps it, the camera
    // held at the insert's place.
    m_Bench->Calls.clear();
    HeroI("mi_BehaviourClass") = 3;
    HeroI("mi_State") = 1143;
    Cam<int32_t>("mi_InsertKind") = 1;
    Cam<MATH_tdst_Vector>("mv_FramingHoldPos") = {3, 4, 5};
    Cam<MATH_tdst_Vector>("mv_HoldSight") = {0, 1, 0};
    Run(m_Camera, Camera_C_Key_Camera_Combat);
    EXPECT_TRUE(Calls("fn_ApplyBehaviourRequest").empty());
    MATH_tdst_Vector p{};
    AI_OBJGetPos(m_Camera, &p);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(p.z, 5.0f);
}

TEST_F(CameraFight, ARefusedOrbitStepLeavesBothPositionsAsTheyWere)
{
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = nullptr;
    Cam<MATH_tdst_Vector>("mv_WantedPos") = {0, -8, 0};
    Cam<MATH_tdst_Vector>("mv_GoalPos") = {0, -8, 1};
    Cam<float>("mf_Distance") = 0.0f;
    Cam<float>("mf_YawStep") = 0.5f;
    // Walls on both sides stand between the hero's head and the turned goal.
    Collision::Walls.push_back({0, 1.0f, m_Bench->Plain(0x71000032)});
    Collision::Walls.push_back({0, -1.0f, m_Bench->Plain(0x71000033)});
    fn_ApplyOrbitStep(m_Camera, 1);
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_WantedPos").x, 0.0f);
    EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_GoalPos").z, 1.0f);
    // Without it the step is taken: turned by -0.5 rad about the target.
    Collision::Walls.clear();
    fn_ResetCameraRayCache(m_Camera);
    fn_ApplyOrbitStep(m_Camera, 0);
    EXPECT_NEAR(std::fabs(Cam<MATH_tdst_Vector>("mv_WantedPos").x), 8.0f * std::sin(0.5f), 1e-4f);
    EXPECT_NEAR(Cam<MATH_tdst_Vector>("mv_WantedPos").y, -8.0f * std::cos(0.5f), 1e-4f);
}

// One orbit frame with view 0 looking through the camera: a wall turn of
// 0.05 wins while nothing touches the camera; at the largest distance each
// target off screen to the left turns the orbit back by 0.1 and each one to
// the right on by 0.1, below it the orbit pulls out instead; the distance
// stays within [min, max - 0.2].
TEST_F(CameraFight, TheOrbitTurnsOffWallsAndTowardsTargetsOffScreenWithinItsDistances)
{
    // View 0 with a 640 x 480 display sees through the camera, which stands
    // at (10, 1, 2) looking at the hero at the origin.
    struct Display
    {
        WOR_tdst_View* view;
        DISP_tdst_DisplayData* data = DISP_CreateDisplay();
        explicit Display(WOR_tdst_View* v) : view(v) { view->pst_DisplayData = data; }
        ~Display()
        {
            view->pst_DisplayData = nullptr;
            DISP_DestroyDisplay(data);
        }
    } display(m_Bench->World()->pst_View);
    DISP_SetupDriverTable(display.data);
    display.data->st_Driver.pfnv_SetCamera = [](VIEW_tdst_Camera*) {};
    display.data->l_Width = 640;
    display.data->l_Height = 480;
    const MATH_tdst_Vector eye{10, 1, 2}, sight{-10, -1, -2}, up{0, 0, 1};
    AI_OBJSetPos(m_Camera, &eye);
    AI_OBJSetSightAndUp(m_Camera, &sight, &up);
    WOR_tdst_View* view = display.view;
    view->f_Focal = 1.2f;
    view->f_ViewportW = view->f_ViewportH = 1.0f;
    view->st_CameraMatrix = *OBJ_pst_GetGlobalMatrix(m_Camera);
    WOR_SetupViewCamera(view);

    // Where the targets stand as the camera sees them: in the middle of the
    // picture, out to the left, to the right and above.
    enum Spot
    {
        Centre,
        Left,
        Right,
        Above
    };
    const float flat = std::sqrt(101.0f);
    const MATH_tdst_Vector ahead{eye.x - 50.0f / flat, eye.y - 5.0f / flat, eye.z};
    const MATH_tdst_Vector right{-1.0f / flat, 10.0f / flat, 0.0f};
    const MATH_tdst_Vector spots[] = {{0, 0, 0},
                                      {ahead.x - 30 * right.x, ahead.y - 30 * right.y, ahead.z},
                                      {ahead.x + 30 * right.x, ahead.y + 30 * right.y, ahead.z},
                                      {ahead.x, ahead.y, ahead.z + 8}};
    std::vector<OBJ_tdst_GameObject*> enemies;
    for (uint32_t i = 0; i < 4; i++)
    {
        enemies.push_back(m_Bench->Plain(0x73000101 + i));
        AI_OBJSetPos(enemies.back(), &spots[i]);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Targets", i) = enemies.back();
    }
    // The screen test sees each on the side its name says.
    EXPECT_EQ(Ask(fn_bFlagOffscreenTargets), 0);
    for (uint32_t i = 0; i < 4; i++)
        ASSERT_EQ(Cam<int32_t>("mi_TargetOffscreen", i), int32_t(i)) << i;

    constexpr float Min = 2.0f, Max = 6.0f, Top = Max - 0.2f;
    struct Case
    {
        const char* name;
        const char* wallFlag; // none for no wall
        int32_t report;       // a collision report of the camera, 0 for none
        std::vector<Spot> targets;
        float distance, turn, distanceAfter;
        int32_t wallTurnDone;
    };
    // With -X blocked the camera's place gives a turn of -1, with -Y one of +1.
    for (const Case& c :
         {Case{"a wall turns on before the targets", "mb_BlockNegY", 0, {Left}, Top, 0.05f, Top, 0},
          Case{"a wall turns back, the distance kept", "mb_BlockNegX", 0, {Right}, 3.0f, -0.05f, 3.0f, 0},
          Case{"a touched camera does not turn", "mb_BlockNegX", 0x40, {Right}, 3.0f, 0.0f, 3.0f, 1},
          Case{"left at the top turns back", nullptr, 0, {Left}, Top, -0.1f, Top, 0},
          Case{"right at the top turns on", nullptr, 0, {Right}, Top, 0.1f, Top, 0},
          Case{"0.1 per target", nullptr, 0, {Right, Centre, Right, Right}, Top, 0.3f, Top, 0},
          Case{"left and right add up", nullptr, 0, {Left, Left, Right}, Top, -0.1f, Top, 0},
          Case{"pulled out to the top, then turned", nullptr, 0, {Right, Right}, 5.75f, 0.1f, Top, 0},
          Case{"below the minimum raised to it", nullptr, 0, {Left}, 1.0f, 0.0f, Min, 0},
          Case{"above pulls out no further than the top", nullptr, 0, {Above, Above}, 5.7f, 0.0f, Top, 0},
          Case{"centred targets zoom in no nearer than the minimum", nullptr, 0, {Centre}, 2.1f, 0.0f, Min, 0}})
    {
        SCOPED_TRACE(c.name);
        for (const char* f : {"mb_BlockNegX", "mb_BlockPosY", "mb_BlockPosX", "mb_BlockNegY"})
            Cam<int32_t>(f) = 0;
        if (c.wallFlag)
            Cam<int32_t>(c.wallFlag) = 1;
        Collision::Reports.clear();
        if (c.report)
            Collision::Reports.push_back(c.report);
        for (uint32_t i = 0; i < 8; i++)
        {
            Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Targets", i) = nullptr;
            Cam<int32_t>("mi_TargetOffscreen", i) = 0;
        }
        for (size_t i = 0; i < c.targets.size(); i++)
            Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Targets", uint32_t(i)) = enemies[size_t(c.targets[i])];
        Cam<int32_t>("mi_FramingMode") = 0;
        Cam<int32_t>("mb_Blending") = 0;
        Cam<int32_t>("mb_WallTurnDone") = 0;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = nullptr;
        Cam<MATH_tdst_Vector>("mv_TargetOffset") = {0, 0, 0};
        Cam<MATH_tdst_Vector>("mv_HeroPos") = {0, 0, 0};
        Cam<MATH_tdst_Vector>("mv_WantedPos") = eye;
        Cam<float>("mf_MinDistance") = Min;
        Cam<float>("mf_MaxDistance") = Max;
        Cam<float>("mf_Distance") = c.distance;
        Cam<float>("mf_HorizontalDistance") = 10.0f;
        fn_ResetCameraRayCache(m_Camera);

        fn_AdjustOrbit(m_Camera);

        const MATH_tdst_Vector w = Cam<MATH_tdst_Vector>("mv_WantedPos");
        // The step turns the wanted place by minus the yaw about the hero.
        EXPECT_NEAR(std::atan2(eye.y, eye.x) - std::atan2(w.y, w.x), c.turn, 1e-4f);
        EXPECT_NEAR(Cam<float>("mf_Distance"), c.distanceAfter, 1e-5f);
        EXPECT_NEAR(Cam<float>("mf_HorizontalDistance"), 10.0f + c.distanceAfter - c.distance, 1e-5f);
        EXPECT_EQ(Cam<float>("mf_YawStep"), 0.0f);
        EXPECT_EQ(Cam<int32_t>("mb_WallTurnDone"), c.wallTurnDone);
    }
}

// The hero lets the camera into its look mode only with pad control, out of
// the actions, classes and states that forbid it.
TEST_F(CameraFight, TheHeroAllowsTheLookOnlyWhenNothingForbidsIt)
{
    struct Case
    {
        const char* name;
        int32_t control, cls, state, drinkStart;
        int32_t want;
    };
    for (const Case& c : {Case{"free", 1, 3, 1000, 0, 1}, Case{"no pad control", 0, 3, 1000, 0, 0},
                          Case{"class 18", 1, 18, 1000, 0, 0}, Case{"state 1074", 1, 3, 1074, 0, 0},
                          Case{"his action is the drink's", 1, 3, 1000, 0xFFFF, 0}})
    {
        SCOPED_TRACE(c.name);
        HeroI("mi_PlayerControl") = c.control;
        HeroI("mi_BehaviourClass") = c.cls;
        HeroI("mi_State") = c.state;
        // No action kit: the current action reads "no action", 0xFFFF.
        HeroI("mi_DrinkStartAction") = c.drinkStart;
        int32_t allowed = -7;
        fn_bHeroAllowsLook(m_Hero, &allowed);
        EXPECT_EQ(allowed, c.want);
    }
}

namespace
{
class CameraInsert : public CameraFight
{
protected:
    void SetUp() override
    {
        CameraFight::SetUp();
        m_Enemy = Enemy({0.0f, 4.0f, 0.0f});
        const MATH_tdst_Vector north{0, 1, 0};
        AI_OBJSetSightAndUp(m_Hero, &north, &Up);
        *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(m_Hero) + 860) = m_Enemy;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        Cam<MATH_tdst_Vector>("mv_HeroPos") = {0, 0, 0};
        const MATH_tdst_Vector behind{0, -8, 2};
        AI_OBJSetPos(m_Camera, &behind);
    }
    int32_t& GameState(uint32_t offset) { return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(m_State) + offset); }
    int32_t Find(int32_t kind)
    {
        int32_t found = -1;
        fn_bFindInsertView(m_Camera, &found, kind);
        return found;
    }
    int32_t Update()
    {
        g_PCClock.m_f_TotalSeconds += Frame;
        int32_t ended = -1;
        fn_bUpdateCameraInsert(m_Camera, &ended);
        return ended;
    }
    uint32_t Candidates()
    {
        uint32_t n = 0;
        for (uint32_t i = 0; i < 4; i++)
        {
            const MATH_tdst_Vector p = Cam<MATH_tdst_Vector>("mv_InsertPositions", i);
            n += p.x != 0.0f || p.y != 0.0f || p.z != 0.0f ? 1 : 0;
        }
        return n;
    }
    static constexpr MATH_tdst_Vector Up{0, 0, 1};
    OBJ_tdst_GameObject* m_Enemy = nullptr;
};
} // namespace

TEST_F(CameraInsert, TheSolverBuildsTheKindsCandidatesAndKeepsTheNearestFreeOne)
{
    EXPECT_EQ(Find(2), 1);
    EXPECT_EQ(Candidates(), 3u);
    // Kind 2's first shot stands 2.25 m in front of him at 1.25 m, looking
    // back at him; the camera behind him is nearer the side shots.
    const MATH_tdst_Vector chosen = Cam<MATH_tdst_Vector>("mv_InsertPos");
    EXPECT_NEAR(std::fabs(chosen.x), 2.0f * std::sin(1.30897f), 1e-3f);

    GameState(20) = 1;
    EXPECT_EQ(Find(3), 1);
    EXPECT_EQ(Candidates(), 2u);
    GameState(20) = 0;
    EXPECT_EQ(Find(3), 1);
    EXPECT_EQ(Candidates(), 3u);

    // A wall across the side shots' views leaves the front one.
    Collision::Walls.push_back({0, 0.5f, m_Bench->Plain(0x71000041)});
    Collision::Walls.push_back({0, -0.5f, m_Bench->Plain(0x71000042)});
    EXPECT_EQ(Find(2), 1);
    EXPECT_EQ(Candidates(), 1u);
    const MATH_tdst_Vector front = Cam<MATH_tdst_Vector>("mv_InsertPos");
    EXPECT_NEAR(front.y, 2.25f, 1e-4f);
    EXPECT_NEAR(front.z, 1.25f, 1e-4f);
    const MATH_tdst_Vector sight = Cam<MATH_tdst_Vector>("mv_InsertSight");
    EXPECT_NEAR(sight.y, -1.0f, 1e-4f);

    // No combat target or an unknown kind: no shot, the last one kept.
    EXPECT_EQ(Find(5), 0);
    *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(m_Hero) + 860) = nullptr;
    EXPECT_EQ(Find(2), 0);
    EXPECT_NEAR(Cam<MATH_tdst_Vector>("mv_InsertPos").y, 2.25f, 1e-4f);
}

TEST_F(CameraInsert, AnInsertIsTriedAfterTwoSecondsTakenByChanceAndCutBackWhenTheMoveEnds)
{
    HeroI("mi_State") = 1601;
    Cam<float>("mf_InsertChance") = 1.0f;
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 0); // not before 2 s
    Cam<float>("mf_InsertTimer") = 2.0f;
    const float focal = AI_VIEWGetFocal(0);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 3);
    EXPECT_EQ(Cam<int32_t>("mb_InsertRefused"), 0);
    // The insert is a cut: the camera stands at the shot now.
    MATH_tdst_Vector at{};
    AI_OBJGetPos(m_Camera, &at);
    const MATH_tdst_Vector shot = Cam<MATH_tdst_Vector>("mv_InsertPos");
    EXPECT_EQ(at.x, shot.x);
    EXPECT_EQ(at.y, shot.y);
    EXPECT_NEAR(AI_VIEWGetFocal(0), focal + 0.4f, 1e-5f);
    EXPECT_EQ(Update(), 0); // the move goes on

    HeroI("mi_State") = 1000;
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 0);
    EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 6);
    EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 1);
    EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
    EXPECT_LT(Cam<float>("mf_InsertTimer"), 2.0f);
}

// The cut back from the shot starts in every hero class: in classes 20
// and 21 too, or the camera would stay on the insert with the cut asked.
TEST_F(CameraInsert, TheCutBackStartsWhateverTheHerosClass)
{
    for (int32_t cls : {3, 20, 21})
    {
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Combat);
        HeroI("mi_BehaviourClass") = cls;
        HeroI("mi_State") = 1000;
        Cam<int32_t>("mi_InsertKind") = 3;
        Cam<int32_t>("mb_InsertRefused") = 0;
        EXPECT_EQ(Update(), 1) << "class " << cls;
        EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 6) << "class " << cls;
        EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut)) << "class " << cls;
    }
}

TEST_F(CameraInsert, ARefusedInsertWaitsForTheMoveToEndAndAForcedOneSlowsTheGame)
{
    HeroI("mi_State") = 1601;
    Cam<float>("mf_InsertChance") = 0.0f;
    Cam<float>("mf_InsertTimer") = 2.0f;
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 3);
    EXPECT_EQ(Cam<int32_t>("mb_InsertRefused"), 1);
    const MATH_tdst_Vector behind{0, -8, 2};
    MATH_tdst_Vector at{};
    EXPECT_EQ(AI_OBJGetPos(m_Camera, &at)->y, behind.y);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Cam<int32_t>("mb_InsertRefused"), 1);
    HeroI("mi_State") = 1000;
    EXPECT_EQ(Update(), 0); // a refused insert ends without the cut back
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 0);
    EXPECT_EQ(Cam<int32_t>("mb_InsertRefused"), 0);

    // Forced by the game state's request: taken at chance 0, in slow motion.
    HeroI("mi_State") = 1601;
    GameState(20) = 1;
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Cam<int32_t>("mi_InsertKind"), 3);
    EXPECT_EQ(Cam<int32_t>("mb_InsertRefused"), 0);
    EXPECT_EQ(GameState(20), 0);
    EXPECT_FLOAT_EQ(AI_TIMEGetGlobalFactor(), 0.25f);
    AI_TIMESetGlobalFactor(1.0f);
}

// The camera's place read in place answers what AI_OBJGetPos answers: for a
// plain object, and for a child whose father moved since its global matrix
// was last worked out.
TEST_F(CameraFight, ThePlaceReadInPlaceMatchesTheBuiltInForPlainAndChildObjects)
{
    OBJ_tdst_GameObject* father = m_Bench->Plain(0x72000f01);
    OBJ_tdst_GameObject* child = m_Bench->Plain(0x72000f02);
    const MATH_tdst_Vector at{3.0f, -2.0f, 1.5f}, childAt{7.0f, -1.0f, 2.0f};
    AI_OBJSetPos(father, &at);
    AI_OBJSetPos(child, &childAt);
    AI_OBJSetFather(child, father);
    // The father's matrix changed behind the child's back: only a look-up
    // that works the hierarchy out sees the child moved with it.
    OBJ_pst_GetGlobalMatrix(father)->st_T = {13.0f, 3.0f, 0.5f};
    const MATH_tdst_Vector read[] = {Cam_Position(father), Cam_Position(child)};
    const MATH_tdst_Vector expected[] = {{13.0f, 3.0f, 0.5f}, {17.0f, 4.0f, 1.0f}};
    OBJ_tdst_GameObject* objects[] = {father, child};
    for (size_t i = 0; i < std::size(objects); i++)
    {
        MATH_tdst_Vector built{};
        AI_OBJGetPos(objects[i], &built);
        EXPECT_TRUE(read[i].x == built.x && read[i].y == built.y && read[i].z == built.z) << i;
        EXPECT_NEAR(read[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(read[i].y, expected[i].y, 1e-5f) << i;
        EXPECT_NEAR(read[i].z, expected[i].z, 1e-5f) << i;
    }
}

// The orbit's turn about the vertical gives the general axis turn's result
// exactly (a zero's sign aside): the orbit places a test or a run expects
// stay where they were.
TEST(CameraTurn, TheTurnAboutTheVerticalMatchesTheAxisTurnExactly)
{
    const MATH_tdst_Vector arms[] = {
        {8.0f, 0.0f, 2.0f}, {-3.25f, 7.5f, -1.5f}, {0.001f, -9.75f, 0.0f}, {-6.1f, -2.2f, 12.3f}, {0.0f, 0.0f, 1.0f}};
    const float angles[] = {0.1f, -0.1f, 0.05f, -0.05f, 0.0173f, 3.0f, -2.5f};
    for (const MATH_tdst_Vector& arm : arms)
        for (float angle : angles)
        {
            MATH_tdst_Vector axis{0.0f, 0.0f, 1.0f}, general{};
            AI_MATHVecRotateAxis(&arm, &axis, angle, &general);
            const MATH_tdst_Vector turned = Cam_TurnedAboutUp(arm, angle);
            EXPECT_TRUE(turned.x == general.x && turned.y == general.y && turned.z == general.z)
                << arm.x << ", " << arm.y << ", " << arm.z << " by " << angle << ": " << turned.x << ", " << turned.y
                << ", " << turned.z << " against " << general.x << ", " << general.y << ", " << general.z;
        }
}
