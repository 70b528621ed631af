// The camera's wall watch on the script bench: in free-camera zones a
// camera that crossed a wall goes back to where it was last placed.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"
#include "CollisionDouble.h"

namespace
{
class CameraWallWatch : public CameraBench
{
protected:
    void SetUp() override
    {
        CameraBench::SetUp();
        Collision::Clear();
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
