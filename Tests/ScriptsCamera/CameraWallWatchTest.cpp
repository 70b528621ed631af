// The camera's upkeep on the script bench: in free-camera zones a camera
// that crossed a wall goes back to where it was last placed; while the
// rewind plays backwards it stays at its placement; the focal target
// follows the field of view; a running shake plays on; the debug key steps
// the manager's camera mode.
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CVCRManager.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"
#include "INOjoy.h"
#include "OBJgameobject.h"
#include "PCClock.h"

namespace
{
class CameraWallWatch : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
        Mgr<int32_t>("mi_RequestedMode") = 1;
        Cam<Ptr32<OBJ_tdst_GameObject>>("mo_CameraActor") = m_Hero;
    }
    void TearDown() override
    {
        Collision::Clear();
        CameraBench::TearDown();
    }
    // The camera placed at x = 1 and pushed to x = 9 since.
    void Push()
    {
        Cam<MATH_tdst_Vector>("mv_PlacedPos") = {1.0f, 2.0f, 3.0f};
        const MATH_tdst_Vector through{9.0f, 2.0f, 3.0f};
        AI_OBJSetPos(m_Camera, &through);
    }
    float CameraX()
    {
        MATH_tdst_Vector at{};
        AI_OBJGetPos(m_Camera, &at);
        return at.x;
    }
};
} // namespace

TEST_F(CameraWallWatch, ACameraThatCrossedAWallInAFreeZoneGoesBackToItsPlacement)
{
    struct Case
    {
        const char* name;
        int32_t type, insert;
        bool wall;
        int32_t cob, material;
        bool asked, back;
    };
    for (const Case& c : {Case{"crossed in a free zone", CameraZone_C_TypeFree, 0, true, 0, 0, true, true},
                          Case{"no wall between", CameraZone_C_TypeFree, 0, false, 0, 0, true, false},
                          Case{"a wall the camera may pass", CameraZone_C_TypeFree, 0, true, 0x10, 0, true, false},
                          Case{"a material it may pass", CameraZone_C_TypeFree, 0, true, 0, 0x04, true, false},
                          Case{"an insert runs", CameraZone_C_TypeFree, 1, true, 0, 0, false, false},
                          Case{"a fixed zone", 2, 0, true, 0, 0, false, false}})
    {
        SCOPED_TRACE(c.name);
        Collision::Clear();
        OBJ_tdst_GameObject* zone = Zone(c.type);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
        Cam<int32_t>("mi_InsertKind") = c.insert;
        Cam<int32_t>("mb_WallTurnDone") = 0;
        if (c.wall)
        {
            OBJ_tdst_GameObject* wall = m_Bench->Plain(m_NextZoneKey++);
            Collision::Walls.push_back({0, 5.0f, wall, c.material});
            Collision::CobFlags[wall] = c.cob;
        }
        Push();
        Run(m_Camera, Camera_C_Key_Camera_WallWatch);
        EXPECT_EQ(!Collision::Casts.empty(), c.asked);
        EXPECT_EQ(CameraX(), c.back ? 1.0f : 9.0f);
        // The crossing is left for the blocked-camera test to consume.
        EXPECT_EQ(Cam<int32_t>("mb_WallTurnDone"), c.back ? 1 : 0);
    }
}

// A crossing already noticed is answered before anything is cast; a camera
// that has not moved never crossed.
TEST_F(CameraWallWatch, ANoticedCrossingAnswersAtOnceAndAStillCameraNeverCrosses)
{
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = Zone(CameraZone_C_TypeFree);
    Cam<int32_t>("mb_WallTurnDone") = 1;
    Push();
    Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    EXPECT_TRUE(Collision::Casts.empty());
    EXPECT_EQ(CameraX(), 1.0f);

    Cam<int32_t>("mb_WallTurnDone") = 0;
    Collision::Walls.push_back({0, 5.0f, m_Bench->Plain(m_NextZoneKey++)});
    Cam<MATH_tdst_Vector>("mv_PlacedPos") = {1.0f, 2.0f, 3.0f};
    int32_t crossed = -1;
    fn_bHasCameraCrossedWall(m_Camera, &crossed);
    EXPECT_EQ(crossed, 0);
    EXPECT_TRUE(Collision::Casts.empty());
}

// Without a zone the watch asks nothing.
TEST_F(CameraWallWatch, WithoutAZoneNothingIsAsked)
{
    Collision::Walls.push_back({0, 5.0f, m_Bench->Plain(m_NextZoneKey++)});
    Push();
    Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    EXPECT_TRUE(Collision::Casts.empty());
    EXPECT_EQ(CameraX(), 9.0f);
}

// The manager in another mode than the zones', or the look mode: no check.
TEST_F(CameraWallWatch, OutsideTheZoneModeTheFreeCameraIsNotChecked)
{
    Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = Zone(CameraZone_C_TypeFree);
    Collision::Walls.push_back({0, 5.0f, m_Bench->Plain(m_NextZoneKey++)});
    for (int32_t look : {0, 1})
    {
        SCOPED_TRACE(look);
        Mgr<int32_t>("mi_RequestedMode") = look ? 1 : 2;
        Cam<int32_t>("mi_LookMode") = look;
        Push();
        Run(m_Camera, Camera_C_Key_Camera_WallWatch);
        EXPECT_TRUE(Collision::Casts.empty());
        EXPECT_EQ(CameraX(), 9.0f);
    }
}

// A shake started on the camera plays and ends on time through the upkeep.
TEST_F(CameraWallWatch, ARunningShakePlaysAndEndsOnTime)
{
    Cam<int32_t>("mb_ShakeActive") = 1;
    Cam<float>("mf_ShakeDuration") = 0.05f;
    Cam<float>("mf_ShakeTime") = 0.0f;
    Cam<MATH_tdst_Vector>("mv_Sight") = {0, 1, 0};
    const float saved = g_PCClock.m_f_FrameSeconds;
    g_PCClock.m_f_FrameSeconds = 0.02f;
    for (int i = 0; i < 10 && Cam<int32_t>("mb_ShakeActive"); i++)
        Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    g_PCClock.m_f_FrameSeconds = saved;
    EXPECT_EQ(Cam<int32_t>("mb_ShakeActive"), 0);
    EXPECT_GE(Cam<float>("mf_ShakeTime"), 0.05f);
}

// The debug key (action 12, with the game state's debug switch on) steps the
// manager's mode 1 -> 2 -> 3 -> 1 and tells the hero whether he keeps his
// controls (not in mode 3); mode 4, a held action 7 or the switch off leave
// everything as it was.
TEST_F(CameraWallWatch, TheDebugKeyStepsTheManagersModeAndTellsTheHero)
{
    constexpr uint32_t DebugKey = 1u << 12, Blocker = 1u << 7;
    AI_MSGAddMessageBox(m_Manager);
    AI_MSGAddMessageBox(m_Hero);
    const uint32_t savedMasks[2] = {JoyActionMask, JoyLastActionMask};
    struct Case
    {
        int32_t mode, debugSwitch;
        uint32_t keys;
        int32_t next;      // the mode asked of the manager, 0 for no message
        int32_t heroParam; // what the hero hears with message (2, 234)
    };
    for (const Case& c : {Case{1, 1, DebugKey, 2, 1}, Case{2, 1, DebugKey, 3, 0}, Case{3, 1, DebugKey, 1, 1},
                          Case{4, 1, DebugKey, 0, 0}, Case{3, 1, DebugKey | Blocker, 0, 0}, Case{3, 0, DebugKey, 0, 0},
                          Case{3, 1, 0, 0, 0}})
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " switch " << c.debugSwitch << " keys " << c.keys);
        AI_MSGClearBox(m_Manager);
        AI_MSGClearBox(m_Hero);
        State("mi_DebugAllowed") = c.debugSwitch;
        Mgr<int32_t>("mi_RequestedMode") = c.mode;
        JoyLastActionMask = 0;
        JoyActionMask = c.keys;
        Run(m_Camera, Camera_C_Key_Camera_WallWatch);
        const std::vector<AI_tdst_Message> toManager = fix::ScriptBench::Messages(m_Manager);
        const std::vector<AI_tdst_Message> toHero = fix::ScriptBench::Messages(m_Hero);
        if (c.next == 0)
        {
            EXPECT_TRUE(toManager.empty());
            EXPECT_TRUE(toHero.empty());
            continue;
        }
        ASSERT_EQ(toManager.size(), 1u);
        EXPECT_EQ(toManager[0].i_Type, 114);
        EXPECT_EQ(toManager[0].i_Id, c.next);
        ASSERT_EQ(toHero.size(), 1u);
        EXPECT_EQ(toHero[0].i_Type, 2);
        EXPECT_EQ(toHero[0].i_Id, 234);
        EXPECT_EQ(toHero[0].i_Param, c.heroParam);
    }
    JoyActionMask = savedMasks[0];
    JoyLastActionMask = savedMasks[1];
}

// While the recorder plays the rewind back the camera stays where it was
// last placed, with no zone to ask; recording, it is left where it is.
TEST_F(CameraWallWatch, WhileTheRewindPlaysTheCameraStaysAtItsPlacement)
{
    const PCClock savedClock = g_PCClock;
    g_PCClock.m_ll_TotalMicroseconds = 1000000;
    g_PCClock.m_ll_FrameMicroseconds = 17000;
    CVCRManager::Create();
    OBJ_tdst_GameObject* recorded =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_BaseObject);
    recorded->ul_StatusFlags |= OBJ_C_StatusFlag_Present;
    recorded->pst_Extended->uw_FlagsB = 0x0100;
    CVCRManager::AddObjectTrack(recorded);
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 60; frame++)
    {
        g_PCClock.m_ll_TotalMicroseconds += 17000;
        CVCRManager::RecordFrame();
    }
    Push();
    Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    EXPECT_EQ(CameraX(), 9.0f) << "moved while recording";

    CVCRManager::StartRewind();
    ASSERT_TRUE(CVCRManager::IsRewinding());
    Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    EXPECT_EQ(CameraX(), 1.0f);

    CVCRManager::Destroy();
    OBJ_GameObject_Remove(recorded, 0);
    g_PCClock = savedClock;
}
