// The camera's wall watch on the script bench: in free-camera zones a
// camera that crossed a wall goes back to where it was last placed.
#include "AIfunctions_obj.h"
#include "CameraBench.h"
#include "CameraProcs.h"
#include "CameraZoneVars.h"

extern int32_t g_i_CameraCrossedWall;

namespace
{
class CameraWallWatch : public CameraBench
{
protected:
    void TearDown() override
    {
        g_i_CameraCrossedWall = 0;
        CameraBench::TearDown();
    }
};
} // namespace

TEST_F(CameraWallWatch, ACameraThatCrossedAWallInAFreeZoneGoesBackToItsPlacement)
{
    struct Case
    {
        const char* name;
        int32_t type, insert, crossed;
        bool asked, back;
    };
    for (const Case& c : {Case{"crossed in a free zone", CameraZone_C_TypeFree, 0, 1, true, true},
                          Case{"not crossed", CameraZone_C_TypeFree, 0, 0, true, false},
                          Case{"an insert runs", CameraZone_C_TypeFree, 1, 1, false, false},
                          Case{"a fixed zone", 2, 0, 1, false, false}})
    {
        SCOPED_TRACE(c.name);
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* zone = Zone(c.type);
        Cam<Ptr32<OBJ_tdst_GameObject>>("mg_Zone") = zone;
        Cam<int32_t>("mb_FramingHold") = c.insert;
        Cam<MATH_tdst_Vector>("mv_PlacedPos") = {1.0f, 2.0f, 3.0f};
        const MATH_tdst_Vector through{9.0f, 2.0f, 3.0f};
        AI_OBJSetPos(m_Camera, &through);
        g_i_CameraCrossedWall = c.crossed;
        Run(m_Camera, Camera_C_Key_Camera_WallWatch);
        EXPECT_EQ(Calls("fn_bHasCameraCrossedWall").size(), c.asked ? 1u : 0u);
        MATH_tdst_Vector at{};
        AI_OBJGetPos(m_Camera, &at);
        EXPECT_EQ(at.x, c.back ? 1.0f : 9.0f);
    }
}

// Without a zone the watch asks nothing.
TEST_F(CameraWallWatch, WithoutAZoneNothingIsAsked)
{
    g_i_CameraCrossedWall = 1;
    Run(m_Camera, Camera_C_Key_Camera_WallWatch);
    EXPECT_TRUE(Calls("fn_bHasCameraCrossedWall").empty());
}
