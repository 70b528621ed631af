// Collision reports: appending, the selector rules, wall duplicates,
// mirrored reports, removal and the queries' "none" answers.
#include <cmath>

#include <gtest/gtest.h>

#include "COLcontext.h"
#include "COLreport.h"
#include "DYNmain.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"

namespace
{
// Checks how collision reports are added, marked redundant, mirrored, removed and queried. The
// tests choose a pair in the global collision context, append reports for it, and read them back
// by index from the world's array or through the queries. The number of reports is held both in
// the context and in the world, and the two have to stay equal. A pair must be chosen before
// anything is added, because adding takes its two objects from the context.
class ReportTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        k = &COL_gst_Context;
        k->pst_World = m_world;
        // The context is global and keeps its values between tests, so both counts start again
        // from zero here.
        k->l_NbReports = 0;
        k->l_FirstReport = 0;
        k->l_IterationRange = 0;
        k->pst_Cob = nullptr;
        m_world->st_Collision.ul_NbReports = 0;
        a = Make(0x1000 | 0x2000 | 0x200);
        b = Make(0x1000 | 0x2000 | 0x100);
        c = Make(0x1000 | 0x2000 | 0x100);
    }
    void Pair(OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second)
    {
        // The choice holds for later reports until the next call, or until mirroring changes the
        // pair in the context.
        k->pst_A = first;
        k->pst_B = second;
    }
    void Add(uint32_t flags, MATH_tdst_Vector normal = {0, 0, 1}, MATH_tdst_Vector correction = {0, 0, 0.1f},
             MATH_tdst_Vector point = {1, 2, 3})
    {
        COL_AddReport(&point, &normal, &correction, 0, flags, -1, -1, k);
    }
    // The index is not checked; reports 0 to Count() - 1 are the filled ones.
    COL_tdst_Report& R(int i) { return COL_pst_Reports(m_world)[i]; }
    int32_t Count() const { return static_cast<int32_t>(m_world->st_Collision.ul_NbReports); }

    COL_tdst_Context* k = nullptr;
    OBJ_tdst_GameObject *a = nullptr, *b = nullptr, *c = nullptr;
};
} // namespace

TEST_F(ReportTest, TheArrayHoldsAThousandAndDropsTheRest)
{
    Pair(a, b);
    for (int i = 0; i < 1001; i++)
        Add(0x40 | 0x20);
    // The 1001st report is dropped without touching the last one, and both counts stop at 1000.
    EXPECT_EQ(Count(), 1000);
    EXPECT_EQ(k->l_NbReports, 1000);
    EXPECT_EQ(R(999).pst_A.Get(), a);
    EXPECT_EQ(R(999).pst_B.Get(), b);
}

TEST_F(ReportTest, SelectorsHideRedundantReportsUnlessAskedAndNegativeOnesAreIndices)
{
    Pair(a, b);
    Add(0x40 | 0x20 | 0x1000); // redundant ground contact
    Add(0x80 | 0x20, {1, 0, 0});
    struct Case
    {
        int32_t selector;
        // 0x40 finds nothing because the only ground report carries 0x1000; adding that bit to the
        // selector lets it through. 0xC0 asks for both kinds in a single report, which none has,
        // and 0 accepts a report of whatever kind.
        int32_t has;
    } cases[] = {{0x40, 0}, {0x1040, 1}, {0x80, 1}, {0xC0, 0}, {0, 1}, {0x100000, 0}};
    for (const Case& t : cases)
        EXPECT_EQ(COL_HasReport(a, m_world, t.selector), t.has) << std::hex << t.selector;
    EXPECT_EQ(COL_HasReport(c, m_world, 0), 0) << "names neither object";

    for (int i = 2; i < 6; i++)
    {
        Pair(c, a);
        // The point's x equals the report's index, so the lookup by index below can be recognised
        // by its 5.
        Add(0x80 | 0x20, {0, 1, 0}, {0, 0.1f, 0}, {float(i), 0, 0});
    }
    // 0x80000005 reads report 5 whatever it names.
    const MATH_tdst_Vector* p = COL_GetReportPoint(b, m_world, static_cast<int32_t>(0x80000005));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, 5.0f);
    // Report 5 holds c and a and does not name b; the answer is then its second object.
    EXPECT_EQ(COL_GetReportObject(b, m_world, static_cast<int32_t>(0x80000005)), a);
    EXPECT_EQ(COL_GetReportPoint(b, m_world, static_cast<int32_t>(0x80000040)), nullptr) << "past the count";
    // The object as second object gets the first object back.
    EXPECT_EQ(COL_GetReportObject(a, m_world, 0x80 | 0x20), b);
    EXPECT_EQ(COL_GetReportObject(c, m_world, 0x80), a);
}

TEST_F(ReportTest, StaticWallDuplicatesKeepOnlyTheDeeperWithinTheirAngle)
{
    const float pi = 3.14159265f;
    for (float degrees : {10.0f, 15.0f})
    {
        // Each angle needs an empty report array, so the world is rebuilt for every round.
        SetUp();
        Pair(a, b);
        const float t = degrees * pi / 180.0f;
        Add(0xA0, {1, 0, 0}, {0.2f, 0, 0});
        // This normal is turned from the first by the given angle and its correction is shallower,
        // 0.1 against 0.2, so it is the one to be marked. 10 degrees counts as a duplicate and 15
        // does not.
        Add(0xA0, {std::cos(t), std::sin(t), 0}, {0.1f, 0, 0});
        const bool duplicate = degrees < 12.0f;
        EXPECT_EQ((R(0).ul_Flags & 0x1000) != 0, false) << degrees;
        EXPECT_EQ((R(1).ul_Flags & 0x1000) != 0, duplicate) << degrees;
        WorldTest::TearDown();
    }
    // The loop ended by tearing the world down, so one is made again for the fixture's own
    // TearDown.
    WorldTest::SetUp();
}

TEST_F(ReportTest, MirroredReportsPushTheOtherObjectAndAFullArrayRefusesThem)
{
    OBJ_tdst_GameObject* d1 = Make(0x1000 | 0x2000 | 0x200 | 0x4);
    OBJ_tdst_GameObject* d2 = Make(0x1000 | 0x2000 | 0x100 | 0x4);
    for (OBJ_tdst_GameObject* o : {d1, d2})
        DYN_SetFlags(o->pst_Base->pst_Dyna, o->pst_Base->pst_Dyna->ul_Flags | DYN_C_RigidContacts,
                     o->pst_Base->pst_Dyna->ul_Flags);
    Pair(d1, d2);
    Add(0x40 | 0x20, {0, 0, 1});
    EXPECT_EQ(COL_AddMirroredReport(&R(0), k), 0) << "rigid pairs mirror walls only";
    Add(0x80 | 0x20, {1, 0, 0}, {0.3f, 0, 0});
    ASSERT_EQ(COL_AddMirroredReport(&R(1), k), 1);
    ASSERT_EQ(Count(), 3);
    EXPECT_EQ(R(2).pst_A.Get(), d2);
    EXPECT_EQ(R(2).pst_B.Get(), d1);
    EXPECT_EQ(R(2).st_Correction.x, -0.3f);
    EXPECT_EQ(R(2).st_Normal.x, -1.0f);
    EXPECT_TRUE(R(1).ul_Flags & 0x1000);
    // Mirroring leaves the context's pair swapped, so whoever adds reports afterwards must choose
    // the pair again.
    EXPECT_EQ(k->pst_A, d2);

    // Both seen from d2, the wall's normal and its mirror point the same way.
    MATH_tdst_Vector mean;
    // The original wall report is redundant by now, so 0x1000 is needed to include it. Its normal
    // is turned round for d2, its second object; unturned, 1 and -1 would cancel out.
    EXPECT_EQ(COL_GetReportMeanNormal(d2, m_world, 0x80 | 0x1000, &mean), 1);
    EXPECT_NEAR(mean.x, -1.0f, 1e-6f);

    while (Count() < 1000)
        Add(0x80 | 0x20, {1, 0, 0});
    // Clearing the redundant mark leaves the full array as the reason for the refusal, and gives
    // the check after it a clean start.
    R(3).ul_Flags = 0x80 | 0x20;
    EXPECT_EQ(COL_AddMirroredReport(&R(3), k), 0);
    EXPECT_FALSE(R(3).ul_Flags & 0x1000) << "the contact stays with its object";
}

TEST_F(ReportTest, RemovalSwapsInTheLastReport)
{
    Pair(a, b);
    Add(0x40, {0, 0, 1}, {0, 0, 0}, {0, 0, 0});
    Pair(c, b);
    Add(0x40, {0, 0, 1}, {0, 0, 0}, {1, 0, 0});
    Pair(a, c);
    Add(0x40, {0, 0, 1}, {0, 0, 0}, {2, 0, 0});
    Pair(c, b);
    Add(0x40, {0, 0, 1}, {0, 0, 0}, {3, 0, 0});
    // The x values 0 to 3 name the reports. Report 0 goes and 3 takes its place, giving 3, 1, 2;
    // then 2, now the last, goes too. Order is not kept, so an index held across a removal may
    // point at another report.
    COL_RemoveObjectReports(m_world, a);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(k->l_NbReports, 2);
    EXPECT_EQ(R(0).st_Point.x, 3.0f);
    EXPECT_EQ(R(1).st_Point.x, 1.0f);
    OBJ_tdst_GameObject* plain = Make(0x1000);
    COL_RemoveObjectReports(m_world, plain);
    EXPECT_EQ(Count(), 2);
}

TEST_F(ReportTest, ListQueriesKeepToTheirCapacityAndNoneIsDistinct)
{
    Pair(a, b);
    Add(0x80 | 0x20, {1, 0, 0});
    Add(0x80 | 0x20, {1, 0.0005f, 0}, {0, 0, 0.05f}); // a shallower duplicate
    Add(0x40 | 0x20, {0, 0, 1});
    Pair(a, c);
    Add(0x80 | 0x20, {0, 1, 0});

    MATH_tdst_Vector normals[2];
    EXPECT_EQ(COL_CountReportNormals(a, m_world, 0x1000), 3) << "the near-equal normal counts once";
    // Three normals would match, but the array has room for two.
    EXPECT_EQ(COL_GetReportNormals(a, m_world, 0x1000, normals, 2), 2);
    OBJ_tdst_GameObject* objects[4];
    // Here 0x80 | 0x40 accepts either kind, unlike in COL_HasReport. Each object is listed once,
    // in report order, though b has several reports.
    EXPECT_EQ(COL_GetReportObjects(a, m_world, 0x80 | 0x40, objects, 4), 2);
    EXPECT_EQ(objects[0], b);
    EXPECT_EQ(objects[1], c);
    EXPECT_EQ(COL_GetTouchingObjects(b, m_world, 0x80, nullptr, objects, 1), 1);

    // Starting at 7 proves that a failed search writes -1 itself.
    int32_t index = 7;
    const MATH_tdst_Vector away = {1, 0, 0};
    EXPECT_EQ(COL_FindReportAgainstDirection(a, m_world, &away, 0.0f, &index), nullptr);
    EXPECT_EQ(index, -1);
    const MATH_tdst_Vector towards = {-1, 0, 0};
    EXPECT_EQ(COL_FindReportAgainstDirection(a, m_world, &towards, 0.0f, &index), b);
    EXPECT_EQ(index, 0) << "report 0 is a real answer, told apart from none";
    EXPECT_EQ(COL_GetReportMaterialId(a, m_world, 0), -1);
    EXPECT_EQ(COL_GetReportMaterialFlags(a, nullptr, 0xFFFF), 0u);
}
