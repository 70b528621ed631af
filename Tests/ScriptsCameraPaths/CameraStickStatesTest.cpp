// The stick-driven camera states on the script bench: the orbit where no
// zone governs the camera, the look-around from the hero's eyes, the
// reference look's field of view, and the debug hook's one-time check.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_view.h"
#include "CameraBench.h"
#include "CameraZoneVars.h"
#include "LOAdefs.h"
#include "PCClock.h"

#include <cmath>

namespace
{
constexpr float Frame = 0.02f;

class CameraSticks : public CameraBench
{
protected:
    void SetUp() override
    {
        m_HeroVars = true;
        CameraBench::SetUp();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        g_PCClock.m_f_FrameSeconds = Frame;
        m_Global = m_Bench->Object(Camera_C_GlobalObject, Global_Vars);
        LOA_AddAddress(Camera_C_HeroModel, host::Addr32(fix::ScriptBench::Instance(m_Hero)->pst_Model.Get()));
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = m_Hero;
        Cam<float>("mf_TurnSpeed") = 1.5f;
        Put(m_Hero, {0, 0, 0});
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        CameraBench::TearDown();
    }
    MATH_tdst_Vector& CameraStick()
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mv_CameraSticks"), 0);
    }
    int32_t& HeroInt(std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), Hero_Var(name));
    }
    template <class T> static T& ZoneOf(OBJ_tdst_GameObject* zone, std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(zone), CameraZone_Var(name));
    }
    OBJ_tdst_GameObject* MakeZone() { return m_Bench->Object(m_NextZoneKey++, CameraZone_Vars); }
    static void Put(OBJ_tdst_GameObject* o, MATH_tdst_Vector p) { AI_OBJSetPos(o, &p); }
    static void Face(OBJ_tdst_GameObject* o, MATH_tdst_Vector sight)
    {
        const MATH_tdst_Vector up{0, 0, 1};
        AI_OBJSetSightAndUp(o, &sight, &up);
    }
    static MATH_tdst_Vector SightOf(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector s{};
        return *AI_OBJGetSight(o, &s);
    }
    OBJ_tdst_GameObject* m_Global = nullptr;
    float m_SavedFrame = 0.0f;
};

void ExpectNear(const MATH_tdst_Vector& got, const MATH_tdst_Vector& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}
} // namespace

// Without a zone the orbit starts at distance -5.0: 3 units out on the
// camera's bearing, at half the target height plus that distance.
TEST_F(CameraSticks, TheOrbitWithoutAZoneStartsThreeUnitsOutAtHalfHeight)
{
    Cam<MATH_tdst_Vector>("mv_HeroPos") = {1, 2, 1};
    Put(m_Camera, {1, 12, 6});
    Cam<int32_t>("mi_OrbitFirstFrame") = 1;
    Cam<float>("mf_Distance") = 1.0f;
    CameraStick() = {0, 1, 0};
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_Orbit), 1000);
    EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), -5.0f) << "the first frame ignores the stick";
    EXPECT_EQ(Cam<int32_t>("mi_OrbitFirstFrame"), 0);
    EXPECT_FLOAT_EQ(Cam<float>("mf_HorizontalDistance"), 3.0f);
    ExpectNear(Cam<MATH_tdst_Vector>("mv_WantedPos"), {1, 5, 2}, "wanted position");
    ExpectNear(Cam<MATH_tdst_Vector>("mv_GoalPos"), {1, 5, 2}, "goal");
}

// In a zone the first frame keeps the distance and the target's height.
TEST_F(CameraSticks, TheOrbitInAZoneKeepsItsDistanceAndTheTargetHeight)
{
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = MakeZone();
    Cam<MATH_tdst_Vector>("mv_HeroPos") = {0, 0, 1};
    Put(m_Camera, {10, 0, 6});
    Cam<int32_t>("mi_OrbitFirstFrame") = 1;
    Cam<float>("mf_Distance") = -2.0f;
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_Orbit), 1000);
    EXPECT_FLOAT_EQ(Cam<float>("mf_Distance"), -2.0f);
    ExpectNear(Cam<MATH_tdst_Vector>("mv_WantedPos"), {6, 0, 1}, "wanted position");
}

// The camera stick's forward axis changes the distance by 5 a second within
// [-7.5, 2.0]; a hero of behaviour class 1 holds it; the side axis turns.
TEST_F(CameraSticks, TheOrbitStickSetsTheDistanceWithinItsLimits)
{
    struct Case
    {
        float distance, stick;
        int32_t heroClass;
        float want;
    } cases[] = {
        {-3.0f, 1.0f, 0, -2.9f},   {-3.0f, -1.0f, 0, -3.1f}, {-7.45f, -1.0f, 0, -7.5f},
        {1.95f, 1.0f, 0, 2.0f},    {-3.0f, 1.0f, 1, -3.0f},  {-3.0f, 0.2f, 0, -3.0f},
    };
    Cam<MATH_tdst_Vector>("mv_HeroPos") = {0, 0, 0};
    Put(m_Camera, {5, 0, 2});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " stick " << c.stick << " class " << c.heroClass);
        HeroInt("mi_BehaviourClass") = c.heroClass;
        Cam<float>("mf_Distance") = c.distance;
        CameraStick() = {0, c.stick, 0};
        ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_Orbit), 1000);
        EXPECT_NEAR(Cam<float>("mf_Distance"), c.want, 1e-4f);
        EXPECT_FLOAT_EQ(Cam<float>("mf_YawStep"), 0.0f);
    }
    // A full side push turns by 2 x dt x turn speed, the wanted position with it.
    Cam<float>("mf_Distance") = -3.0f;
    CameraStick() = {1, 0, 0};
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_Orbit), 1000);
    const float yaw = -2.0f * Frame * 1.5f;
    EXPECT_NEAR(Cam<float>("mf_YawStep"), yaw, 1e-5f);
    const MATH_tdst_Vector w = Cam<MATH_tdst_Vector>("mv_WantedPos");
    EXPECT_NEAR(std::hypot(w.x, w.y), 5.0f, 1e-3f);
    EXPECT_NEAR(std::atan2(w.y, w.x), yaw, 1e-3f);
}

// A class-1 hero locks only his own distance: another target always may.
TEST_F(CameraSticks, AClassOneHeroLocksOnlyHisOwnDistance)
{
    HeroInt("mi_BehaviourClass") = 1;
    OBJ_tdst_GameObject* crate = m_Bench->Plain(0x70000050);
    Put(crate, {0, 0, 0});
    Put(m_Camera, {5, 0, 2});
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Target") = crate;
    Cam<float>("mf_Distance") = -3.0f;
    CameraStick() = {0, 1, 0};
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_Orbit), 1000);
    EXPECT_NEAR(Cam<float>("mf_Distance"), -2.9f, 1e-4f);
}

// The look-around ends when the hero moves: in state 1092 by 0.25 on x or
// y, else by 0.1; a holding zone keeps it until his life points change.
TEST_F(CameraSticks, TheHeroMovingEndsTheLookAround)
{
    struct Case
    {
        int32_t state;
        MATH_tdst_Vector at;
        bool hold;
        int32_t life;
        bool ends;
    } cases[] = {
        {0, {0.2f, 0, 0}, false, 10, true},   {0, {0.05f, 0, 0}, false, 10, false},
        {0, {0, 0, 0.2f}, false, 10, true},   {1092, {0.2f, 0, 0}, false, 10, false},
        {1092, {0, 0.3f, 0}, false, 10, true}, {1092, {0, 0, 3.0f}, false, 10, false},
        {0, {1, 0, 0}, true, 10, false},      {0, {1, 0, 0}, true, 7, true},
    };
    OBJ_tdst_GameObject* zone = MakeZone();
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " hold " << c.hold << " life " << c.life);
        AI_MSGClearBox(m_Hero);
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_LookAround);
        HeroInt("mi_State") = c.state;
        HeroInt("mi_LifePoints") = c.life;
        ZoneOf<int32_t>(zone, "mb_ZoneHold") = c.hold;
        Cam<int32_t>("mi_LookLifePoints") = 10;
        Cam<MATH_tdst_Vector>("mv_HeroAnchor") = {0, 0, 0};
        Cam<int32_t>("mi_ZoneSwitchKind") = 1;
        Cam<int32_t>("mi_CutReason") = -1;
        Cam<int32_t>("mb_CutStart") = 0;
        Put(m_Hero, c.at);
        Face(m_Camera, {1, 0, 0});
        ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_LookAround), 1000);
        const std::vector<AI_tdst_Message> sent = fix::ScriptBench::Messages(m_Hero);
        if (c.ends)
        {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].i_Type, 2);
            EXPECT_EQ(sent[0].i_Id, 234);
            EXPECT_EQ(sent[0].i_Param, 1);
            EXPECT_EQ(Cam<int32_t>("mi_CutReason"), 3);
            EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 1);
            EXPECT_EQ(Cam<int32_t>("mi_ZoneSwitchKind"), 0);
            EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut));
        }
        else
        {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(Cam<int32_t>("mi_CutReason"), -1);
            EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_Camera_LookAround));
        }
    }
}

namespace
{
// The reference look over a current zone linked to a second zone whose
// focal is 1.2; the frame takes half a second.
class ReferenceLook : public CameraSticks
{
protected:
    void SetUp() override
    {
        CameraSticks::SetUp();
        g_PCClock.m_f_FrameSeconds = 0.5f;
        m_Zone = MakeZone();
        m_Linked = MakeZone();
        ZoneOf<Ptr32<OBJ_tdst_GameObject>>(m_Zone, "mo_LinkedZone") = m_Linked;
        ZoneOf<float>(m_Linked, "mf_ZoneFocal") = 1.2f;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = m_Zone;
    }
    OBJ_tdst_GameObject* m_Zone = nullptr;
    OBJ_tdst_GameObject* m_Linked = nullptr;
};
} // namespace

// Forward widens by (c.y - 0.3) a second up to the linked zone's focal and
// no further; back narrows by (c.y + 0.3) a second down to 0.1; a centred
// stick leaves the view and counts idle time.
TEST_F(ReferenceLook, TheStickWidensToTheLinkedFocalAndNarrowsToATenth)
{
    struct Case
    {
        float focal, stick, want;
    } cases[] = {
        {1.0f, 1.0f, 1.2f}, {1.0f, 0.5f, 1.1f}, {0.2f, -1.0f, 0.1f},
        {0.5f, -0.5f, 0.4f}, {1.0f, 0.2f, 1.0f}, {1.5f, -0.2f, 1.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.focal << " stick " << c.stick);
        AI_VIEWSetFocal(0, c.focal);
        Cam<float>("mf_IdleTime") = 3.0f;
        CameraStick() = {0, c.stick, 0};
        ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_ZoneBlend), 1000);
        EXPECT_NEAR(AI_VIEWGetFocal(0), c.want, 1e-5f);
        EXPECT_FLOAT_EQ(Cam<float>("mf_IdleTime"), std::fabs(c.stick) < 0.3f ? 3.5f : 0.0f);
    }
    // Without a linked zone the view stays; the idle time still counts.
    ZoneOf<Ptr32<OBJ_tdst_GameObject>>(m_Zone, "mo_LinkedZone") = nullptr;
    AI_VIEWSetFocal(0, 1.0f);
    CameraStick() = {0, 1, 0};
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_ZoneBlend), 1000);
    EXPECT_FLOAT_EQ(AI_VIEWGetFocal(0), 1.0f);
}

// With the camera at the linked zone, the sight goes from the zone's aim
// at the widest view to the hero's head (1.45 up) at the narrowest.
TEST_F(ReferenceLook, NarrowingTurnsTheSightFromTheLinkedAimToTheHeroHead)
{
    ZoneOf<int32_t>(m_Linked, "mb_CameraAtZone") = 1;
    Put(m_Linked, {0, -10, 5});
    Put(m_Camera, {0, -10, 5});
    Cam<MATH_tdst_Vector>("mv_TargetPoint") = {4, 0, 0};
    Cam<float>("mf_ViewFocal") = 1.0f;
    Cam<float>("mf_FocalLimit") = 0.5f;
    Cam<float>("mf_ShotBlendProgress") = 1.0f;
    const MATH_tdst_Vector linked{4.0f / std::sqrt(141.0f), 10.0f / std::sqrt(141.0f), -5.0f / std::sqrt(141.0f)};
    const float headLength = std::sqrt(16.0f + 100.0f + 3.55f * 3.55f);
    const MATH_tdst_Vector head{4.0f / headLength, 10.0f / headLength, -3.55f / headLength};
    struct Case
    {
        float focal, k;
    } cases[] = {{1.0f, 0.0f}, {0.75f, 0.5f}, {0.5f, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.focal);
        AI_VIEWSetFocal(0, c.focal);
        ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_ZoneBlend), 1000);
        ExpectNear(Cam<MATH_tdst_Vector>("mv_ShotPos"), {0, -10, 5}, "shot position");
        ExpectNear(Cam<MATH_tdst_Vector>("mv_LinkedSight"), linked, "linked sight");
        const MATH_tdst_Vector mix{linked.x + (head.x - linked.x) * c.k, linked.y + (head.y - linked.y) * c.k,
                                   linked.z + (head.z - linked.z) * c.k};
        const float n = std::sqrt(mix.x * mix.x + mix.y * mix.y + mix.z * mix.z);
        const MATH_tdst_Vector s = SightOf(m_Camera);
        const float m = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        ExpectNear({s.x / m, s.y / m, s.z / m}, {mix.x / n, mix.y / n, mix.z / n}, "camera sight");
    }
    // A view wider than the one before the narrowing keeps the linked sight.
    AI_VIEWSetFocal(0, 1.1f);
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_ZoneBlend), 1000);
    const MATH_tdst_Vector s = SightOf(m_Camera);
    const float m = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    ExpectNear({s.x / m, s.y / m, s.z / m}, linked, "camera sight");
}

// The debug hook makes its check once.
TEST_F(CameraSticks, TheDebugCheckIsMadeOnce)
{
    int32_t done = -1;
    fn_bDebugCheckDone(m_Camera, &done);
    EXPECT_EQ(done, 0);
    Cam<int32_t>("mi_DebugCheck") = 1;
    ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_DebugChecks), 1000);
    EXPECT_EQ(Cam<int32_t>("mi_DebugChecked"), 1);
    fn_bDebugCheckDone(m_Camera, &done);
    EXPECT_EQ(done, 1);
}

// While the hero stands, the camera stick turns the look by 1.25 a second
// and tilts it within the zone's pitch limits (30 degrees either way); the
// vertical axis is inverted unless the game state says normal.
TEST_F(CameraSticks, TheLookAroundTurnsAndTiltsWithinTheZoneLimits)
{
    OBJ_tdst_GameObject* zone = MakeZone();
    ZoneOf<float>(zone, "mf_ZonePitchMin") = -30.0f;
    ZoneOf<float>(zone, "mf_ZonePitchMax") = 30.0f;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
    const float step = Frame * 1.25f;
    const float a40 = 40.0f * 3.14159265f / 180.0f;
    const float up40 = std::tan(a40);
    // The tilt adds to the height of the unit sight.
    const float up40Lowered = (std::sin(a40) - step) / std::cos(a40);
    struct Case
    {
        MATH_tdst_Vector stick;
        int32_t normal;
        float pitch; // sight height over a unit horizontal length
        float wantYaw, wantPitch;
    } cases[] = {
        {{1, 0, 0}, 1, 0.0f, -step, 0.0f},        {{-1, 0, 0}, 1, 0.0f, step, 0.0f},
        {{0, 1, 0}, 1, 0.0f, 0.0f, step},         {{0, 1, 0}, 0, 0.0f, 0.0f, -step},
        {{0, 1, 0}, 1, up40, 0.0f, up40},         {{0, -1, 0}, 1, up40, 0.0f, up40Lowered},
        {{0, -1, 0}, 1, -up40, 0.0f, -up40},      {{0, 0.2f, 0}, 1, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stick.x << ", " << c.stick.y << " normal " << c.normal << " pitch "
                                        << c.pitch);
        State("mi_VerticalNormal") = c.normal;
        CameraStick() = c.stick;
        Face(m_Camera, {1, 0, c.pitch});
        ASSERT_EQ(Run(m_Camera, Camera_C_Key_Camera_LookAround), 1000);
        const MATH_tdst_Vector s = Cam<MATH_tdst_Vector>("mv_Sight");
        const float flat = std::hypot(s.x, s.y);
        EXPECT_NEAR(std::atan2(s.y, s.x), c.wantYaw, 1e-4f);
        EXPECT_NEAR(s.z / flat, c.wantPitch, 1e-3f);
        EXPECT_EQ(Cam<int32_t>("mb_CutStart"), 0);
    }
}
