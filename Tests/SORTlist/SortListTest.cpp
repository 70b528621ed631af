// The depth-sorted list: far before near, latest first within a bucket, the
// pool and record limits, removed objects, and batches of triangles.
#include <gtest/gtest.h>

#include <vector>

#include "DISdata.h"
#include "DISpending.h"
#include "DisplayTestSupport.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "RecordingDriver.h"
#include "SORTlist.h"
#include "MATstruct.h"
#include "VISstruct.h"

namespace
{
// Queues objects and triangles into the depth-sorted list, then checks the order, the batches and
// the limits of what is drawn. The fixture replaces the geometry and element draw functions with
// hooks that write to these vectors, which are at file scope because the hooks capture nothing.
// Object hooks record the object and its depth, element hooks the triangle count and the current
// material. SetUp empties the vectors, and a test that draws twice clears what it compares again.
std::vector<OBJ_tdst_GameObject*> g_Drawn;
std::vector<float> g_DrawnZ;
std::vector<int32_t> g_BatchTriangles;
std::vector<uint32_t> g_BatchKeys;

// Shares one empty geometry between the objects of a test and offers two materials as batch keys,
// so a test chooses depth and key and nothing else about the shape.
class SortListTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        d->st_Driver.pfnl_DrawElement = [](void* e, const MATH_tdst_Vector*, const void*, int32_t)
        {
            g_BatchTriangles.push_back(static_cast<GEO_tdst_Element*>(e)->l_NbTriangles);
            g_BatchKeys.push_back(host::Addr32(DISP_gpst_Current->pst_CurrentMaterial.Get()));
            // The material is recorded as its 32-bit address, the same form Key gives, so keys and
            // drawn materials can be compared directly.
            return 0;
        };
        GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw = [](OBJ_tdst_GameObject* o)
        {
            g_Drawn.push_back(o);
            g_DrawnZ.push_back(DISP_gpst_Current->pst_CurrentMatrix->st_T.z);
        };
        g_Drawn.clear();
        g_DrawnZ.clear();
        g_BatchTriangles.clear();
        g_BatchKeys.clear();
        m_Geometry = GEO_Create(0, 0, 0, 0);
        for (MTL_tdst_Material*& m : m_Materials)
            m = MTL_Create();
        // The objects point at this geometry without adding to its count, so a high count keeps it
        // alive while they are removed.
        m_Geometry->st_Header.l_RefCount = 1000;
    }
    void TearDown() override
    {
        // The objects go first, while the geometry and materials they were drawn with still exist.
        DisplayTest::TearDown();
        for (MTL_tdst_Material* m : m_Materials)
            GOBJ_Release(&m->st_Header);
        // Back to one, so that the release below is the last and frees the geometry.
        m_Geometry->st_Header.l_RefCount = 1;
        GOBJ_Release(&m_Geometry->st_Header);
    }

    OBJ_tdst_GameObject* Shown()
    {
        OBJ_tdst_GameObject* o = NewShown();
        OBJ_pst_GetVisual(o)->pst_Object = &m_Geometry->st_Header;
        return o;
    }
    // Queues at the depth given, as a new pass.
    SORT_tdst_Node* QueueAt(OBJ_tdst_GameObject* o, float depth)
    {
        // Flag 0x1000 makes SORT_QueueObject refuse, so it is cleared to let a test queue many
        // times, even with one object.
        d->ul_PassFlags &= ~0x1000u;
        // The same matrix is rewritten for every call, so an entry must keep the depth it was
        // queued with.
        m_Matrix.st_T.z = depth;
        d->pst_CurrentMatrix = &m_Matrix;
        return SORT_QueueObject(d, o);
    }
    static SORT_tdst_Node* Triangle(float depth, uint32_t key, uint32_t mask = 0)
    {
        // The key is the inverse of the depth: depth 100 gives 0.01 and depth 40 gives 0.025, so a
        // nearer triangle has the larger key. The depth must not be zero.
        SORT_tdst_Node* n = SORT_Insert(1.0f / depth, SORT_C_TriangleVertices, SORT_C_Kind_Triangles);
        // The insert gives null when the nodes or triangle records run out, and the limit tests
        // rely on getting that null back.
        if (n)
        {
            n->ul_BatchKey = key;
            n->ul_DrawMask = mask;
        }
        return n;
    }

    GEO_tdst_Object* m_Geometry = nullptr;
    MTL_tdst_Material* m_Materials[2] = {};
    uint32_t Key(int i) const { return host::Addr32(m_Materials[i]); }
    MATH_tdst_Matrix m_Matrix = []
    {
        MATH_tdst_Matrix m = {};
        MTX_SetIdentity(&m);
        m.ul_Type = MATH_Cul_Translation;
        return m;
    }();
};

TEST_F(SortListTest, FarBeforeNearAndLatestFirstInABucket)
{
    OBJ_tdst_GameObject *a = Shown(), *b = Shown(), *c = Shown(), *e = Shown();
    SORT_SetCurrentTable(4);
    ASSERT_NE(QueueAt(a, 10.0f), nullptr);
    ASSERT_NE(QueueAt(b, 20.0f), nullptr);
    // Keys 0.1 and about 0.09999 must fall into one bucket, so that a and c test the order within
    // it.
    ASSERT_EQ(SORT_l_Bucket(1.0f / 10.0f), SORT_l_Bucket(1.0f / 10.001f));
    ASSERT_NE(QueueAt(c, 10.001f), nullptr);
    // A higher table is drawn before a lower one, whatever the depth.
    SORT_SetCurrentTable(6);
    ASSERT_NE(QueueAt(e, 1.0f), nullptr);
    SORT_DrawAll();
    // Table 6 puts e first although it is nearest; in table 4, b at 20 precedes the shared bucket,
    // where c was queued after a.
    ASSERT_EQ(g_Drawn, (std::vector<OBJ_tdst_GameObject*>{e, b, c, a}));
    EXPECT_FLOAT_EQ(g_DrawnZ[1], 20.0f) << "each object is drawn with the matrix it was queued with";
    EXPECT_EQ(fix::RecordingDriver::Get().Count(8), 4u);
    EXPECT_EQ(SORT_l_CurrentTable(), 0);

    // The list is empty afterwards.
    g_Drawn.clear();
    SORT_DrawAll();
    EXPECT_TRUE(g_Drawn.empty());
}

TEST_F(SortListTest, QueuedOnceAPassAndRemovedObjectsDrawNothing)
{
    OBJ_tdst_GameObject *a = Shown(), *b = Shown();
    ASSERT_NE(QueueAt(a, 5.0f), nullptr);
    // Called directly, because QueueAt would clear the flag that the first call set.
    EXPECT_EQ(SORT_QueueObject(d, a), nullptr) << "pass flag 0x1000 is set";
    ASSERT_NE(QueueAt(b, 6.0f), nullptr);
    // The object is removed after it was queued, so its entry must not reach the draw hook, while
    // b still does.
    SORT_RemoveObject(nullptr, a);
    SORT_DrawAll();
    EXPECT_EQ(g_Drawn, (std::vector<OBJ_tdst_GameObject*>{b}));
}

TEST_F(SortListTest, PoolAndRecordLimits)
{
    OBJ_tdst_GameObject* a = Shown();
    int32_t queued = 0;
    for (int i = 0; i < 513; i++)
        queued += QueueAt(a, 2.0f + static_cast<float>(i)) != nullptr;
    EXPECT_EQ(queued, 512) << "the 513th object is not queued";
    SORT_DrawAll();
    EXPECT_EQ(g_Drawn.size(), 512u);

    // 2047 nodes at most, whatever their kind.
    int32_t nodes = 0;
    // The bound of 5000 ends the loop should the pool not refuse.
    while (Triangle(3.0f, Key(0)) && nodes < 5000)
        nodes++;
    EXPECT_EQ(nodes, 2047);
    SORT_Reset();
    // The triangle records run out first when nodes take many.
    EXPECT_NE(SORT_Insert(0.5f, 8190, SORT_C_Kind_Triangles), nullptr);
    // The first node took 8190 records, and three more do not fit although many nodes are left.
    EXPECT_EQ(SORT_Insert(0.5f, 3, SORT_C_Kind_Triangles), nullptr);
    SORT_Reset();

    // Negative keys: no triangle; an object at key 0. Disabled: nothing.
    EXPECT_EQ(SORT_Insert(-1.0f, 3, SORT_C_Kind_Triangles), nullptr);
    EXPECT_NE(SORT_Insert(-1.0f, 1, SORT_C_Kind_Object), nullptr);
    SORT_Disable();
    EXPECT_EQ(QueueAt(a, 4.0f), nullptr);
    SORT_Enable();
    EXPECT_NE(QueueAt(a, 4.0f), nullptr);
    SORT_Reset();
}

TEST_F(SortListTest, TrianglesAreBatchedWhileKeyAndMaskStay)
{
    OBJ_tdst_GameObject* a = Shown();
    // Far to near: two of one material, one of another, the object, 300 of the first.
    for (int i = 0; i < 2; i++)
        Triangle(100.0f - static_cast<float>(i), Key(0));
    Triangle(90.0f, Key(1));
    ASSERT_NE(QueueAt(a, 50.0f), nullptr);
    // Depths run from 40 down to 10.1, so these triangles stay positive and nearer than the object
    // at 50.
    for (int i = 0; i < 300; i++)
        ASSERT_NE(Triangle(40.0f - static_cast<float>(i) * 0.1f, Key(0)), nullptr);
    fix::RecordingDriver::Get().Clear();
    SORT_DrawAll();
    // The first two share a key, the third has its own, and the 300 after the object split at 256,
    // leaving 300 - 256 = 44.
    EXPECT_EQ(g_BatchTriangles, (std::vector<int32_t>{2, 1, 256, 44}));
    EXPECT_EQ(g_BatchKeys, (std::vector<uint32_t>{Key(0), Key(1), Key(0), Key(0)}));
    EXPECT_EQ(g_Drawn.size(), 1u);
    // World matrix: identity for the first triangles, the object's, identity again.
    const auto matrices = fix::RecordingDriver::Get().Of(8);
    ASSERT_EQ(matrices.size(), 3u);

    // A change of draw mask splits a batch too.
    g_BatchTriangles.clear();
    // Same material with masks 1 and 2, so the mask alone must separate them.
    Triangle(10.0f, Key(0), 1);
    Triangle(9.0f, Key(0), 2);
    SORT_DrawAll();
    EXPECT_EQ(g_BatchTriangles, (std::vector<int32_t>{1, 1}));
}
} // namespace

namespace
{
// Runs on the plain display fixture, without the recording hooks, so geometry takes its own path
// from the type table to the queue and then to the driver.
TEST_F(DisplayTest, TransparentGeometryWaitsForTheEndOfTheView)
{
    GEO_tdst_Object* g = GEO_Create(3, 3, 1, 0);
    g->dst_Element[0].l_NbTriangles = 1;
    GEO_AllocTriangles(&g->dst_Element[0]);
    MTL_tdst_Material* m = MTL_Create();
    m->ul_Summary = 0x80 | 0x40; // transparent, sorted
    OBJ_tdst_GameObject* o = NewShown();
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    v->pst_Object = &g->st_Header;
    v->pst_Material = &m->st_Header;
    v->ul_DrawMask = VIS_C_DefaultDrawMask;
    g->st_Header.l_RefCount = m->st_Header.l_RefCount = 1;
    // Static, so the address stays valid for as long as the display may point at it.
    static MATH_tdst_Matrix at = {};
    MTX_SetIdentity(&at);
    at.st_T.z = 12.0f;
    d->pst_CurrentMatrix = &at;
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_Draw(o);
    EXPECT_EQ(fix::RecordingDriver::Get().Count(10), 0u) << "queued, not drawn";
    // Draws what the call above put off, so the element reaches the driver here and the count goes
    // from 0 to 1.
    SOFT_DrawQueued();
    EXPECT_EQ(fix::RecordingDriver::Get().Count(10), 1u);
    EXPECT_EQ(d->pst_CurrentMatrix.Get(), &d->st_MatrixStack.ast_Stack[0]) << "the stack's base is current again";
}
} // namespace
