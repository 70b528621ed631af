// The world record: its tables and its views.
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "base/memory/Allocator.h"

namespace
{
using WorldRecordTest = WorldTest;

// Compares a world set up in full, as the fixture makes it, with one initialised with 0 as its
// last argument.
TEST_F(WorldRecordTest, FullInitialisationMakesEveryTable)
{
    EXPECT_EQ(m_world->ul_NbTotalGameObjects, 100u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_AllWorldObjects), 100u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_ActivObjects), 1000u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_LightDisplay), 100u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_DynaTable), 500u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_LateHierarchyTable), 32u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_ModifierTableA), 150u);
    EXPECT_EQ(TAB_Capacity(&m_world->st_ModifierTableB), 32u);
    EXPECT_NE(m_world->st_Collision.pst_Reports.Get(), nullptr);
    EXPECT_EQ(m_world->b_TablesChanged, 1u);
    EXPECT_EQ(m_world->ul_NbViews, 1u);

    WOR_tdst_World* partial = WOR_AllocWorld();
    WOR_InitWorld(partial, 10, 0);
    // These tables stay unallocated, yet the world still gets its first view. WOR_DestroyTables
    // below therefore has to cope with null tables.
    EXPECT_EQ(partial->st_ActivObjects.p_Table.Get(), nullptr);
    EXPECT_EQ(partial->st_DynaTable.p_Table.Get(), nullptr);
    EXPECT_EQ(partial->st_Collision.pst_Reports.Get(), nullptr);
    EXPECT_EQ(partial->ul_NbViews, 1u);
    WOR_DestroyTables(partial);
    nok::Free(partial);
}

TEST_F(WorldRecordTest, ViewsAreMadeReusedAndRefreshed)
{
    WOR_tdst_View* first = m_world->pst_View;
    EXPECT_EQ(first->ul_Flags, WOR_C_View_Enabled);
    EXPECT_EQ(first->f_ViewportW, 1.0f);
    EXPECT_EQ(first->f_ViewportH, 1.0f);
    // Changed so that the next view can be seen to take its focal length from the first.
    first->f_Focal = 1.5f;

    EXPECT_EQ(WOR_AddView(m_world), 1u);
    EXPECT_EQ(m_world->pst_View.Get()[1].f_Focal, 1.5f);
    // A null refresh function marks the slot as free.
    m_world->pst_View.Get()[1].pfn_Refresh = nullptr; // disabled by a reset
    m_world->pst_View.Get()[1].f_ViewportX = 0.5f;
    // Slot 1 is handed out again, so the count stays at 2, and the 0.5 written above must be back
    // to 0.
    EXPECT_EQ(WOR_AddView(m_world), 1u);
    EXPECT_EQ(m_world->ul_NbViews, 2u);
    EXPECT_EQ(m_world->pst_View.Get()[1].f_ViewportX, 0.0f);

    OBJ_tdst_GameObject* camera = Make(0);
    OBJ_pst_GetGlobalMatrix(camera)->st_T = {1, 2, 3};
    // Taken after the last WOR_AddView, so it does not rely on the views staying in place.
    WOR_tdst_View* v = m_world->pst_View.Get() + 1;
    v->pfn_Refresh(v);
    // A copy from the camera would have given 1 here.
    EXPECT_EQ(v->st_CameraMatrix.st_T.x, 0.0f) << "no camera object: nothing to copy";
    v->pst_Father = camera;
    v->pfn_Refresh(v);
    EXPECT_EQ(v->st_CameraMatrix.st_T.z, 3.0f);
}
} // namespace
