// The camera's supervisor on the script bench: the restart, leaving the
// free look on input, the look keys in one frame and the event view.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "INOjoy.h"

#include <cmath>

namespace
{
// The shift is the action's number in the joypad mask, so BitToggle is 1 << 10 = 1024 and several
// keys can be held in one frame by OR-ing them.
enum : uint32_t
{
    BitReference = 1u << 6,
    BitLook = 1u << 7,
    BitToggle = 1u << 10,
};

// Each test writes the camera's variables, the stick or the key masks, runs one pass of the watch
// and reads the outcome back from the variables, the hidden flag and track 2. The key masks and
// the collision double are global state, so the fixture has to clean up both.
class CameraWatch : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        m_SavedMasks[0] = JoyActionMask;
        m_SavedMasks[1] = JoyLastActionMask;
        // Both masks start empty, so keys left down by an earlier test cannot count as input here.
        JoyActionMask = JoyLastActionMask = 0;
        m_Zone = m_Bench->Object(0x72000011, CameraZone_Vars);
        m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = m_Zone;
        const MATH_tdst_Vector origin{};
        // With the hero at the origin, the x a test gives him later is also his distance from a
        // stored position of zero.
        AI_OBJSetPos(m_Hero, &origin);
    }
    void TearDown() override
    {
        JoyActionMask = m_SavedMasks[0];
        JoyLastActionMask = m_SavedMasks[1];
        Collision::Clear();
        CameraBench::TearDown();
    }
    void Watch() { EXPECT_EQ(Run(m_Camera, Camera_C_Key_Camera_Watch), 1000); }
    // The reference points into the Global's own variable buffer, so an assignment is what the
    // next pass reads.
    MATH_tdst_Vector& MoveStick(uint32_t pad)
    {
        return *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mv_MoveSticks"),
                                           pad);
    }
    // Track 2 holds the camera's current state; a started shot shows there as the Camera_Cut
    // function.
    bool OnShotState() const { return Track(m_Camera, 2) == AI_pst_FunctionOfKey(Camera_C_Key_Camera_Cut); }
    OBJ_tdst_GameObject* m_Zone = nullptr;
    OBJ_tdst_GameObject* m_Global = nullptr;
    uint32_t m_SavedMasks[2] = {};
};
} // namespace

// The pass also gets a pressed toggle key and a hero far from his stored position, so anything
// done beyond the restart would show.
TEST_F(CameraWatch, ARestartDoesNothingElse)
{
    for (int32_t look : {1, 2})
    {
        SCOPED_TRACE(look);
        Cam<int32_t>("mb_Started") = 1;
        Cam<int32_t>("mi_LookMode") = look;
        Cam<int32_t>("mb_HeroShownByCamera") = 0;
        // A late slot of the array shows that the clearing goes past the first candidate.
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CandidateZones", 5) = m_Zone;
        // The first restart has cleared SetUp's zone, so the second look mode needs it set again.
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone") = m_Zone;
        Cam<MATH_tdst_Vector>("mv_HeroPosStored") = {7, 7, 7};
        m_Hero->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden;
        // Outside a restart this key starts a shot from look mode 1; here mb_ShotRequest must stay
        // 0.
        JoyActionMask = BitToggle;
        Watch();
        EXPECT_EQ(Cam<int32_t>("mi_LookMode"), 0);
        EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CandidateZones", 5).Get(), nullptr);
        EXPECT_EQ(Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CurrentZone").Get(), nullptr);
        EXPECT_EQ(Track(m_Camera, 2), AI_pst_FunctionOfKey(Camera_C_Key_SelectZone));
        // The free look shows the hero later, once the camera left his head.
        EXPECT_EQ(Cam<int32_t>("mb_HeroShownByCamera"), look == 1 ? 1 : 0);
        EXPECT_EQ((m_Hero->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0, look == 1);
        // The hero stands at the origin, so a 7 still stored means that the pass did not refresh
        // his position.
        EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_HeroPosStored").x, 7.0f);
        EXPECT_EQ(Cam<int32_t>("mb_ShotRequest"), 0);
    }
}

// The cases sit on both sides of each limit: a stick of 0.3 leaves while 0.29 stays, and a hero
// carried 0.2 leaves while 0.05 stays. A zone that holds the camera ignores the carrying.
TEST_F(CameraWatch, TheFreeLookEndsOnStickOrCarriedHero)
{
    struct Case
    {
        const char* name;
        MATH_tdst_Vector stick;
        float heroX;
        int32_t cameraAtZone;
        bool leaves;
    };
    for (const Case& c :
         {Case{"stick at 0.3", {0.3f, 0, 0}, 0, 0, true}, Case{"stick at 0.29", {0, -0.29f, 0}, 0, 0, false},
          Case{"carried 0.2", {}, 0.2f, 0, true}, Case{"carried 0.05", {}, 0.05f, 0, false},
          Case{"carried in a zone holding the camera", {}, 0.2f, 1, false}})
    {
        SCOPED_TRACE(c.name);
        // A case that leaves puts the shot state on track 2; without this reset the next case
        // would seem to have left too.
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_ZoneFollow);
        Cam<int32_t>("mi_LookMode") = 1;
        Cam<int32_t>("mb_ShotRequest") = 0;
        Cam<MATH_tdst_Vector>("mv_HeroPosStored") = {0, 0, 0};
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Zone), CameraZone_Var("mb_CameraAtZone")) = c.cameraAtZone;
        MoveStick(0) = c.stick;
        const MATH_tdst_Vector hero{c.heroX, 0, 0};
        AI_OBJSetPos(m_Hero, &hero);
        Watch();
        EXPECT_EQ(Cam<int32_t>("mi_LookMode"), c.leaves ? 0 : 1);
        EXPECT_EQ(OnShotState(), c.leaves);
        if (c.leaves)
        {
            // Checked only on leaving, because mi_ShotMode is not reset between cases and may
            // still hold the 3 of an earlier one.
            EXPECT_EQ(Cam<int32_t>("mi_ShotMode"), 3);
        }
    }
}

TEST_F(CameraWatch, TheToggleWinsOverTheLookKeyInTheSameFrame)
{
    fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Follow);
    Cam<int32_t>("mi_LookMode") = 1;
    JoyActionMask = BitToggle | BitLook;
    Watch();
    EXPECT_EQ(Cam<int32_t>("mi_ShotMode"), 3);
    EXPECT_EQ(Cam<int32_t>("mb_ShotInstant"), 1);
    EXPECT_EQ(Cam<int32_t>("mi_LookMode"), 0);
    EXPECT_TRUE(OnShotState());

    // From the normal look, the reference key without a linked zone does
    // nothing; with the shot state on track 2 nothing starts either.
    Cam<int32_t>("mb_ShotRequest") = 0;
    // Assigned rather than OR-ed in, so the toggle and look keys are up for this pass.
    JoyActionMask = BitReference;
    Watch();
    EXPECT_EQ(Cam<int32_t>("mi_LookMode"), 0);
    EXPECT_EQ(Cam<int32_t>("mb_ShotRequest"), 0);
}

TEST_F(CameraWatch, AnEventViewStartsOnlyWhenBothRaysAreFree)
{
    const MATH_tdst_Vector sight{0, 1, 0}, up{0, 0, 1};
    // Sight along +y with up along +z puts +x on the camera's right, which decides the sign of the
    // turn checked below.
    AI_OBJSetSightAndUp(m_Camera, &sight, &up);
    for (bool blocked : {true, false})
    {
        SCOPED_TRACE(blocked);
        Collision::Clear();
        if (blocked)
            Collision::Walls.push_back({0, 0.3f, m_Zone});
        // The free pass must begin outside the shot state, since no new shot starts from there.
        fix::ScriptBench::SetTrack(m_Camera, 2, Camera_C_Key_Camera_Follow);
        // The value -1 is a marker: if it is still there after the pass, no shot mode was chosen.
        Cam<int32_t>("mi_ShotMode") = -1;
        Cam<int32_t>("mb_EventViewRequest") = 1;
        Cam<MATH_tdst_Vector>("mv_EventViewDir") = {1, 0, 0};
        Cam<MATH_tdst_Vector>("mv_EventViewPoint") = {0, 5, 0};
        Watch();
        // The request is used up even when a wall refuses the view, so it does not wait for a
        // later pass.
        EXPECT_EQ(Cam<int32_t>("mb_EventViewRequest"), 0);
        EXPECT_EQ(Cam<int32_t>("mi_ShotMode"), blocked ? -1 : 9);
        EXPECT_EQ(OnShotState(), !blocked);
        // The direction lies to the right of the sight: turned by -0.8 rad.
        EXPECT_EQ(Cam<MATH_tdst_Vector>("mv_EventViewSide").z, -30.0f);
        if (!blocked)
        {
            // The direction (1, 0) turned by -0.8 rad is about (0.697, -0.717). Taken 0.8 long
            // from the point (0, 5), it gives (0.557, 4.426), raised to 0.75. The blocked pass's
            // wall at x = 0.3 lies between the point and this place.
            const MATH_tdst_Vector shot = Cam<MATH_tdst_Vector>("mv_ShotPos");
            EXPECT_NEAR(shot.x, 0.8f * std::cos(-0.8f), 1e-5f);
            EXPECT_NEAR(shot.y, 5.0f + 0.8f * std::sin(-0.8f), 1e-5f);
            EXPECT_NEAR(shot.z, 0.75f, 1e-6f);
        }
    }
}
