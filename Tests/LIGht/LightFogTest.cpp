// Fog-volume distances against an object's box, and lights of a kind on objects.
#include <gtest/gtest.h>

#include <cstring>

#include "GOBJtypes.h"
#include "LGTstruct.h"
#include "LightTestSupport.h"
#include "Math/MATHvars.h"
#include "OBJstruct.h"
#include "TEXlist.h"
#include "VIEWcamera.h"
#include "base/memory/Allocator.h"

namespace
{
// The object and what it points to live on the main heap: 4-byte addresses.
struct Scene
{
    MATH_tdst_Matrix st_Matrix;
    OBJ_tdst_BV st_BV;
    OBJ_tdst_GameObject st_Object;
    OBJ_tdst_Extended st_Ext;
};

class LightFogTest : public LightTypesTest
{
protected:
    void SetUp() override
    {
        LightTypesTest::SetUp();
        // A box of +-2 around (0, 0, 10); the camera at the origin looking down +Z.
        m_Scene = static_cast<Scene*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(Scene)));
        std::memset(static_cast<void*>(m_Scene), 0, sizeof(Scene));
        m_Scene->st_Matrix.st_T = {0, 0, 10};
        m_Scene->st_BV.st_Min = {-2, -2, -2};
        m_Scene->st_BV.st_Max = {2, 2, 2};
        m_Scene->st_Object.pst_Matrices = &m_Scene->st_Matrix;
        m_Scene->st_Object.pst_BV = &m_Scene->st_BV;
        m_Camera = {};
        m_Camera.st_Matrix.st_X = {1, 0, 0};
        m_Camera.st_Matrix.st_Y = {0, 1, 0};
        m_Camera.st_Matrix.st_Z = {0, 0, 1};
    }
    void TearDown() override
    {
        nok::Free(m_Scene);
        LightTypesTest::TearDown();
    }

    Scene* m_Scene = nullptr;
    VIEW_tdst_Camera m_Camera;
};

TEST_F(LightFogTest, EntryDepthAndExitDistance)
{
    EXPECT_NEAR(LGT_FogEntryDepth(&m_Camera, &m_Scene->st_Object), 8.0f, 1e-4f);
    // From 1000 ahead back to the camera, the ray meets the far face.
    EXPECT_NEAR(LGT_FogExitDistance(&m_Camera, &m_Scene->st_Object), 12.0f, 1e-3f);
    // Off to the side at (6, 0, 8): the ray from the camera enters through the near face, z = 6.
    m_Scene->st_Matrix.st_T = {6, 0, 8};
    EXPECT_NEAR(LGT_FogEntryDepth(&m_Camera, &m_Scene->st_Object), 6.0f, 1e-3f);
    // The sight ray misses the box: no distance.
    EXPECT_EQ(LGT_FogExitDistance(&m_Camera, &m_Scene->st_Object), 0.0f);
    // No box at all.
    m_Scene->st_Object.pst_BV = nullptr;
    EXPECT_EQ(LGT_FogEntryDepth(&m_Camera, &m_Scene->st_Object), 0.0f);
}

TEST_F(LightFogTest, LightOfKind)
{
    LGT_tdst_Light* spot = LGT_Create();
    spot->ul_Flags = 0x200102u;
    m_Scene->st_Ext.pst_Light = &spot->st_Header;
    m_Scene->st_Object.pst_Extended = &m_Scene->st_Ext;
    EXPECT_EQ(LGT_GetObjectLightOfKind(nullptr, &m_Scene->st_Object, 2), nullptr); // identity flag missing
    m_Scene->st_Object.ul_IdentityFlags = OBJ_C_IdentityFlag_Lights;
    EXPECT_EQ(LGT_GetObjectLightOfKind(nullptr, &m_Scene->st_Object, 2), &m_Scene->st_Object);
    EXPECT_EQ(LGT_GetObjectLightOfKind(nullptr, &m_Scene->st_Object, 0), nullptr);
    LGT_Release(&spot->st_Header);
}
} // namespace
