// The zone-follow state on the script bench: a snapped entry, the follow
// blend, the camera held at the zone, the tracking turn, the camera stick
// and the path mode that freezes it.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "PCClock.h"

#include <cmath>

namespace
{
// The follow state runs against one zone with a fixed frame time. The goal is the hero's position
// plus the default offset (0, -6, 3), so each expected place can be worked out by hand from where
// a test puts him.
class CameraZoneFollow : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        m_SavedFrame = g_PCClock.m_f_FrameSeconds;
        // A fixed step makes the blend independent of real time; the clock is global, so TearDown
        // puts the old value back.
        g_PCClock.m_f_FrameSeconds = 0.02f;
        m_Zone = m_Bench->Object(0x72000001, CameraZone_Vars);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = m_Zone;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CameraActor") = m_Hero;
        Cam<MATH_tdst_Vector>("mv_DefaultZoneOffset") = {0, -6, 3};
        // Byte 8 is the vector's third float, its z: the look point lies 1 above the hero.
        ZoneF(m_Zone, "mv_LookOffsetFar", 8) = 1.0f;
        Put(m_Hero, {0, 0, 0});
        // Far from every goal used here, so both a placement and the lack of one are plain to see.
        Put(m_Camera, {50, 50, 50});
    }
    void TearDown() override
    {
        g_PCClock.m_f_FrameSeconds = m_SavedFrame;
        CameraBench::TearDown();
    }
    // The last argument counts bytes, not elements: 0, 4 and 8 reach x, y and z of a vector
    // variable.
    static float& ZoneF(OBJ_tdst_GameObject* zone, std::string_view name, uint32_t byte = 0)
    {
        return *reinterpret_cast<float*>(fix::ScriptBench::Vars(zone) + CameraZone_Var(name).ul_Offset + byte);
    }
    static int32_t& ZoneI(OBJ_tdst_GameObject* zone, std::string_view name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(zone), CameraZone_Var(name));
    }
    static void Put(OBJ_tdst_GameObject* o, MATH_tdst_Vector p) { AI_OBJSetPos(o, &p); }
    // The result is copied out before the local it may point to goes away.
    static MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
    {
        MATH_tdst_Vector p{};
        return *AI_OBJGetPos(o, &p);
    }
    // This is the sight of the camera object itself; the variable mv_Sight is read separately
    // where a test needs it.
    MATH_tdst_Vector Sight()
    {
        MATH_tdst_Vector s{};
        return *AI_OBJGetSight(m_Camera, &s);
    }
    void Follow() { EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_ZoneFollow), 1000); }
    static void ExpectNear(const MATH_tdst_Vector& v, MATH_tdst_Vector want, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(v.x, want.x, tolerance);
        EXPECT_NEAR(v.y, want.y, tolerance);
        EXPECT_NEAR(v.z, want.z, tolerance);
    }
    OBJ_tdst_GameObject* m_Zone = nullptr;
    float m_SavedFrame = 0.0f;
};
} // namespace

TEST_F(CameraZoneFollow, AnEntrySnapsOnceThenTheFollowBlendCatchesUp)
{
    // One pass must cover the whole way from (50, 50, 50), and it clears the flag so that later
    // passes blend.
    Cam<int32_t>("mb_SnapPlacement") = 1;
    Follow();
    ExpectNear(PosOf(m_Camera), {0, -6, 3});
    EXPECT_EQ(Cam<int32_t>("mb_SnapPlacement"), 0);
    ExpectNear(Cam<MATH_tdst_Vector>("mv_FollowPos"), {0, -6, 3});
    // Looking at the zone's look point (the origin here) plus its far offset.
    const float n = std::sqrt(36.0f + 4.0f);
    ExpectNear(Sight(), {0, 6 / n, -2 / n});
    EXPECT_EQ(Calls("fn_ApplyBehaviourRequest").back().Args, (std::vector<double>{2}));

    // A zone change asks for a smooth start: the camera eases towards the
    // moved goal rather than jumping.
    ZoneF(m_Zone, "mf_FollowAccel") = 5.0f;
    Cam<int32_t>("mb_RestartBlend") = 1;
    Put(m_Hero, {4, 0, 0});
    Follow();
    // The goal's x is now 4; a value strictly between 0 and 4 shows that the camera has set off
    // without jumping.
    const float x = PosOf(m_Camera).x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 4.0f);
    EXPECT_EQ(Cam<int32_t>("mb_RestartBlend"), 0);
    // Another 40 frames of 0.02 s, 0.8 s in all, are enough to settle within the tolerance.
    for (int i = 0; i < 40; i++)
        Follow();
    ExpectNear(PosOf(m_Camera), {4, -6, 3});
}

// The hero and the default offset play no part here: the camera takes the zone's own position. It
// is also stored in mv_PlacedPos, the place the wall watch returns the camera to.
TEST_F(CameraZoneFollow, AZoneHoldingTheCameraPutsItAtTheZone)
{
    ZoneI(m_Zone, "mb_CameraAtZone") = 1;
    Put(m_Zone, {9, 8, 7});
    Follow();
    ExpectNear(PosOf(m_Camera), {9, 8, 7});
    ExpectNear(Cam<MATH_tdst_Vector>("mv_PlacedPos"), {9, 8, 7});
}

TEST_F(CameraZoneFollow, ATrackingZoneTurnsAtMostThreeQuartersOfTheWay)
{
    ZoneI(m_Zone, "mb_TrackTarget") = 1;
    // Over a 0.02 s frame this gives 2000, far beyond a full turn of the sight, so only the cap
    // decides the result.
    ZoneF(m_Zone, "mf_TurnSpeed") = 100000.0f;
    Cam<int32_t>("mb_SnapPlacement") = 1;
    Follow();
    // The first pass has fixed the camera's place. The sight is now set at a right angle to the
    // wanted direction, so the share of each can be read off separately.
    Cam<MATH_tdst_Vector>("mv_Sight") = {1, 0, 0};
    Follow();
    // From the camera at (0, -6, 3) to the hero's point raised by the look offset.
    const float n = std::sqrt(36.0f + 4.0f);
    const MATH_tdst_Vector dir{0, 6 / n, -2 / n};
    // A quarter of the old sight and three quarters of the new: about (0.25, 0.712, -0.237). The
    // stored vector is the plain mix, not scaled back to length 1.
    ExpectNear(Cam<MATH_tdst_Vector>("mv_Sight"), {0.25f, 0.75f * dir.y, 0.75f * dir.z});
}

TEST_F(CameraZoneFollow, TheCameraStickHoldsTheTurnButNotThePlacement)
{
    OBJ_tdst_GameObject* global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    Cam<int32_t>("mb_SnapPlacement") = 1;
    Follow();
    const MATH_tdst_Vector before = Sight();
    *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(global), SCR_Var(Global_Vars, "mv_CameraSticks"), 0) = {0.3f, 0,
                                                                                                               0};
    Put(m_Hero, {0, 0, 4});
    Follow();
    // The hero's rise of 4 is added to the offset's 3, and the height of 7 is reached in a single
    // pass while the stick is held.
    ExpectNear(PosOf(m_Camera), {0, -6, 7});
    ExpectNear(Sight(), before);
}

TEST_F(CameraZoneFollow, NothingMovesWhileAPathOwnsTheCameraOrWithoutAZone)
{
    Mgr<int32_t>("mi_RequestedMode") = 4;
    Follow();
    ExpectNear(PosOf(m_Camera), {50, 50, 50});
    // Back to the mode in which the follow works, so the missing zone is the only reason left for
    // the camera to stay.
    Mgr<int32_t>("mi_RequestedMode") = 1;
    Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = nullptr;
    Follow();
    ExpectNear(PosOf(m_Camera), {50, 50, 50});
}
