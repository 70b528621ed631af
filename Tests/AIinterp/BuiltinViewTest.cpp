// View and camera built-ins on the current world's views and a 640 x 480
// display, through the interpreter and directly.
#include "AIfunctions_view.h"
#include "BuiltinObjectSupport.h"
#include "DISdata.h"
#include "OBJBoundingvolume.h"
#include "WORdisplay.h"
#include "WORfile.h"

namespace
{
using namespace bt;

int g_ProjectionUpdates = 0;
void CountingSetCamera(VIEW_tdst_Camera*)
{
    g_ProjectionUpdates++;
}

class BuiltinView : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        m_Display = DISP_CreateDisplay();
        DISP_SetupDriverTable(m_Display);
        m_Display->l_Width = 640;
        m_Display->l_Height = 480;
        m_Display->st_Driver.pfnv_SetCamera = CountingSetCamera;
        WOR_tdst_View* v = m_World->pst_View;
        v->pst_DisplayData = m_Display;
        v->f_Focal = 1.5707964f;
        g_ProjectionUpdates = 0;
    }
    void TearDown() override
    {
        DISP_DestroyDisplay(m_Display);
        ObjectTest::TearDown();
    }
    static Value Eval(uint32_t id, const Nodes& args)
    {
        Value v = {};
        EXPECT_TRUE(Call(AI_gpst_CurrentGameObject, id, args, &v)) << id;
        return v;
    }
    DISP_tdst_DisplayData* m_Display = nullptr;
};

TEST_F(BuiltinView, SetCameraAnswersThePreviousOne)
{
    OBJ_tdst_GameObject* a = MakeInWorld();
    OBJ_tdst_GameObject* b = MakeInWorld();
    AI_gpst_CurrentGameObject = b;
    Value v;
    ASSERT_TRUE(Call(a, 12500, {Int(0)}, &v));
    EXPECT_EQ(v.Int(), 0);
    EXPECT_EQ(AI_gpst_TargetGameObject, b); // the target is reset
    EXPECT_EQ(AI_VIEWSetCamera(b, 0), a);
    EXPECT_EQ(AI_VIEWSetCamera(b, 0), b);
    EXPECT_EQ(static_cast<uint32_t>(Eval(12504, {Int(0)}).Int()), host::Addr32(b));
    AI_gpst_CurrentGameObject = nullptr;
    // Without a world: none, and nothing changes.
    WOR_gpst_CurrentWorld = nullptr;
    EXPECT_EQ(AI_VIEWSetCamera(a, 0), nullptr);
    EXPECT_EQ(AI_VIEWGetFocal(0), 0.0f);
    WOR_gpst_CurrentWorld = m_World;
    EXPECT_EQ(AI_VIEWGetCamera(0), b);
}

TEST_F(BuiltinView, ACameraWhoseWorldUnloadsLeavesTheView)
{
    // The camera object belongs to another world, which goes.
    WOR_tdst_World* other = WOR_AllocWorld();
    WOR_InitWorld(other, 16, 1);
    OBJ_tdst_GameObject* camera =
        OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    camera->pst_World = other;
    WOR_AddObjectToTables(other, camera, camera->ul_IdentityFlags);
    Place(camera, {1, 2, 3});
    AI_VIEWSetCamera(camera, 0);
    WOR_tdst_View* v = m_World->pst_View;
    v->pfn_Refresh(v);
    EXPECT_EQ(v->st_CameraMatrix.st_T.z, 3.0f);
    WOR_FreeWorld(other);
    EXPECT_EQ(AI_VIEWGetCamera(0), nullptr);
    // The next frame's refresh reads nothing freed and keeps the last matrix.
    v->pfn_Refresh(v);
    EXPECT_EQ(v->st_CameraMatrix.st_T.z, 3.0f);
}

TEST_F(BuiltinView, FocalUpdatesTheProjectionOnlyWhenItChanges)
{
    Eval(12506, {Int(0)});
    AI_VIEWSetFocal(0, 1.5707964f);
    EXPECT_EQ(g_ProjectionUpdates, 0);
    Call(nullptr, 12505, {Int(0), Float(1.0f)});
    EXPECT_EQ(g_ProjectionUpdates, 1);
    EXPECT_EQ(Eval(12506, {Int(0)}).Float(), 1.0f);
    EXPECT_EQ(m_Display->st_Camera.f_FieldOfView, 1.0f);
    EXPECT_EQ(DISP_gpst_Current, m_Display);
    // Outside an animation the blend gives its end value.
    Call(nullptr, 12518, {Int(0), Float(0.5f), Float(0.8f)});
    EXPECT_EQ(AI_VIEWGetFocal(0), 0.8f);
    EXPECT_EQ(g_ProjectionUpdates, 2);
}

TEST_F(BuiltinView, WorldToScreenAndBack)
{
    WOR_tdst_View* v = m_World->pst_View;
    WOR_SetupViewCamera(v); // the camera at the origin, looking down -y
    MATH_tdst_Vector out;
    const MATH_tdst_Vector ahead = {0, -10, 0}, behind = {0, 10, 0};
    AI_VIEWWorldToScreen(0, &ahead, &out);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 0.5f);
    EXPECT_GT(out.z, 0.0f); // as the projection gives it (about 1 / depth)
    const Value screen = Eval(12511, Join({{Int(0)}, Vec(behind)}));
    EXPECT_VEC_NEAR(screen.Vector(), 2147483648.0f, 2147483648.0f, 2147483648.0f, 0);
    // Off the axis sideways: only x leaves the centre; upwards: only y.
    const MATH_tdst_Vector side = {2, -10, 0}, up = {0, -10, 2};
    AI_VIEWWorldToScreen(0, &side, &out);
    EXPECT_NE(out.x, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 0.5f);
    AI_VIEWWorldToScreen(0, &up, &out);
    EXPECT_FLOAT_EQ(out.x, 0.5f);
    EXPECT_LT(out.y, 0.5f); // camera y runs down the screen
    const float upY = out.y;
    // Back from the screen at a depth: the centre lies on the line of sight.
    EXPECT_VEC_NEAR(Eval(12517, Join({{Int(0)}, Vec(0.5f, 0.5f, 10)})).Vector(), 0, -10, 0, 1e-4);
    const MATH_tdst_Vector high = Eval(12517, Join({{Int(0)}, Vec(0.5f, upY, 10)})).Vector();
    EXPECT_NEAR(high.x, 0.0f, 1e-4);
    EXPECT_NEAR(high.y, -10.0f, 1e-4);
    EXPECT_GT(high.z, 0.0f);
    // In view or not: the target's bounding volume against the view volume.
    OBJ_tdst_GameObject* seen = MakeInWorld();
    OBJ_tdst_GameObject* hidden = MakeInWorld();
    for (OBJ_tdst_GameObject* o : {seen, hidden})
    {
        o->pst_BV->st_Min = {-1, -1, -1};
        o->pst_BV->st_Max = {1, 1, 1};
    }
    Place(seen, ahead);
    Place(hidden, behind);
    EXPECT_EQ(Get(seen, 12516, {Int(0)}).Int(), 1);
    EXPECT_EQ(AI_VIEWIsObjectVisible(hidden, 0), 0);
}

TEST_F(BuiltinView, AClosedViewsSlotIsReusedByCreate)
{
    const int32_t first = Eval(12501, {Int(0), Int(0), Int(0), Int(0), Int(0)}).Int();
    const int32_t second = Eval(12501, {Int(0), Int(0), Int(0), Int(0), Int(0)}).Int();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(m_World->pst_View.Get()[2].pst_DisplayData.Get(), m_Display);
    Call(nullptr, 12509, Join({{Int(first)}, Vec(0.5f, 0.25f, 9)}));
    Call(nullptr, 12507, Join({{Int(first)}, Vec(0.1f, 0.2f, 9)}));
    EXPECT_VEC_NEAR(Eval(12510, {Int(first)}).Vector(), 0.5f, 0.25f, 0, 0);
    EXPECT_VEC_NEAR(Eval(12508, {Int(first)}).Vector(), 0.1f, 0.2f, 0, 0);
    Call(nullptr, 12502, {Int(first)});
    EXPECT_FALSE(m_World->pst_View.Get()[first].ul_Flags & 1);
    EXPECT_EQ(Eval(12501, {Int(0), Int(0), Int(0), Int(0), Int(0)}).Int(), first);
    EXPECT_VEC_NEAR(Eval(12508, {Int(first)}).Vector(), 0, 0, 0, 0);
    EXPECT_VEC_NEAR(Eval(12510, {Int(first)}).Vector(), 1, 1, 0, 0);
    EXPECT_EQ(Eval(12512, {Int(first)}).Int(), 640);
    EXPECT_EQ(Eval(12513, {Int(first)}).Int(), 640);
}
} // namespace
