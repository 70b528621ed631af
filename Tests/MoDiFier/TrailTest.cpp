// Trails: the block, the frame list, sampling into the ring, restarts and
// the ribbons drawn through the shared geometry.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "BIGio.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "EffectTestSupport.h"
#include "MDFtrail.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"
#include "PCClock.h"

namespace
{
class TrailTest : public DisplayModifierTest
{
protected:
    void SetUp() override
    {
        DisplayModifierTest::SetUp();
        g_PCClock.m_f_FrameSeconds = 1.0f / 60.0f;
        MDF_gst_TrailFrameList.ul_Count = 0;
        MDF_gst_TrailFrameList.ul_Counter = 0;
    }
    void TearDown() override
    {
        DisplayModifierTest::TearDown();
        g_PCClock.m_f_FrameSeconds = 0.0f;
    }
    // A trail of one segment of width 1 along the owner's Z axis.
    MDF_tdst_Trail* MakeTrail(OBJ_tdst_GameObject* o, uint32_t flags = 0, float interval = 0.0f, int segments = 1)
    {
        fix::TrailBlock b;
        b.Flags = flags;
        b.Interval = interval;
        for (int i = 0; i < segments; i++)
            b.Segments.push_back({0, 1.0f});
        MDF_tdst_Modifier* m = LoadOne(o, 9, fix::TrailBlockBytes(b));
        return m ? static_cast<MDF_tdst_Trail*>(m->p_Data) : nullptr;
    }
    // One frame: the owner at x, its display pass, then the display hook.
    static void Frame(OBJ_tdst_GameObject* o, float x)
    {
        OBJ_pst_GetGlobalMatrix(o)->st_T = {x, 0.0f, 0.0f};
        MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
        MDF_Trail_DrawAll();
    }
    static float NewestX(const MDF_tdst_Trail* t, uint32_t segment = 0)
    {
        return t->dst_Ring[segment * 8 + (t->ul_Head + 7) % 8].st_A.x;
    }
};
} // namespace

TEST_F(TrailTest, BlockFieldsByVersionAndStreamedForm)
{
    fix::TrailBlock b;
    b.Flags = 0x29;
    b.Segments = {{2, 0.5f}, {7, 1.5f}};
    b.PointMode = 4;
    b.Interval = 0.25f;
    b.Offset[1] = 3.0f;
    for (uint32_t version : {0u, 4u})
    {
        b.Version = version;
        MDF_tdst_Modifier* m = LoadOne(MakeHost(), 9, fix::TrailBlockBytes(b));
        ASSERT_NE(m, nullptr);
        const auto* t = static_cast<const MDF_tdst_Trail*>(m->p_Data);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);
        EXPECT_EQ(t->ul_Flags, 0x29u); // 0x8 cleared, set again for the key -1
        ASSERT_EQ(t->ul_NumSegments, 2u);
        EXPECT_EQ(t->dst_Segments[1].ul_Matrix, 7u);
        EXPECT_EQ(t->dst_Segments[1].f_Width, 1.5f);
        EXPECT_EQ(t->ul_PointMode, version ? 4u : 0u);
        EXPECT_EQ(t->f_SampleInterval, version ? 0.25f : 0.0f);
        EXPECT_EQ(t->st_PointOffset.y, version ? 3.0f : 0.0f);
        EXPECT_EQ(t->pst_Owner, m->pst_Owner);
    }
    BIG_gb_SpeedModeAllowed = 1;
    BIG_gi_SpeedMode = BIG_SpeedMode_Streaming;
    const auto streamed = fix::TrailBlockBytes(b, true);
    EXPECT_NE(LoadOne(MakeHost(), 9, streamed), nullptr);
    BIG_gi_SpeedMode = BIG_SpeedMode_Idle;
    BIG_gb_SpeedModeAllowed = 0;

    // A segment count the block cannot hold is refused before anything is made.
    auto bytes = fix::TrailBlockBytes(b);
    const uint32_t huge = 0x20000000;
    std::memcpy(&bytes[12], &huge, 4);
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{9, 0, bytes}})), 0u);
}

TEST_F(TrailTest, FrameListDrawsATrailOnceAndKeepsTheLastOfMoreThan32InSlotZero)
{
    std::vector<MDF_tdst_Trail*> trails;
    std::vector<OBJ_tdst_GameObject*> owners;
    for (int i = 0; i < 34; i++)
    {
        owners.push_back(MakeHost());
        trails.push_back(MakeTrail(owners.back()));
    }
    MDF_ApplyPass(owners[0], MDF_C_Flag_DisplayPass);
    MDF_ApplyPass(owners[0], MDF_C_Flag_DisplayPass);
    MDF_Trail_DrawAll();
    EXPECT_EQ(trails[0]->ul_Head, 1u); // one sample: drawn once

    for (OBJ_tdst_GameObject* o : owners)
        MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    const MDF_tdst_TrailFrameList& list = MDF_gst_TrailFrameList;
    EXPECT_EQ(list.ul_Count, 32u);
    EXPECT_EQ(list.apst_Trails[0], trails[33]);
    for (int i = 1; i < 32; i++)
        EXPECT_EQ(list.apst_Trails[i], trails[size_t(i)]) << i;
    MDF_Trail_DrawAll();
    EXPECT_EQ(list.ul_Count, 0u);
    EXPECT_EQ(trails[0]->ul_FrameStamp, 1u); // not drawn in the second frame
    EXPECT_EQ(trails[32]->ul_FrameStamp, 0u);
    EXPECT_EQ(trails[33]->ul_FrameStamp, 2u);

    // A destroyed trail leaves the list.
    MDF_ApplyPass(owners[5], MDF_C_Flag_DisplayPass);
    MDF_DestroyModifierList(owners[5]);
    EXPECT_EQ(list.apst_Trails[0], nullptr);
    MDF_Trail_DrawAll();
}

TEST_F(TrailTest, SamplesFollowThePointAndARestartCollapsesTheRing)
{
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Trail* t = MakeTrail(o);
    for (int f = 1; f <= 10; f++)
        Frame(o, float(f));
    // The ring holds the last 8 positions, oldest at the head; each edge
    // runs one width along Z.
    for (uint32_t k = 0; k < 8; k++)
    {
        const MDF_tdst_TrailSample& s = t->dst_Ring[(t->ul_Head + k) % 8];
        EXPECT_FLOAT_EQ(s.st_A.x, float(3 + k));
        EXPECT_FLOAT_EQ(s.st_B.z - s.st_A.z, 1.0f);
    }
    MDF_Trail_DrawAll(); // a frame without the trail
    Frame(o, 20.0f);
    EXPECT_EQ(t->ul_Head, 0u);
    for (uint32_t k = 0; k < 8; k++)
        EXPECT_FLOAT_EQ(t->dst_Ring[k].st_A.x, 20.0f) << k;
    Frame(o, 21.0f);
    EXPECT_FLOAT_EQ(NewestX(t), 21.0f);
    EXPECT_FLOAT_EQ(t->dst_Ring[7].st_A.x, 20.0f);
}

TEST_F(TrailTest, ALongIntervalMovesTheNewestSampleUntilItElapses)
{
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Trail* t = MakeTrail(o, 0, 0.06f); // 3.6 frames of 1/60 s
    MDF_Trail_DrawAll();                        // not drawn: the next frame restarts
    Frame(o, 1.0f);                             // a restart takes a sample now and next frame
    Frame(o, 2.0f);
    const uint32_t head = t->ul_Head;
    for (float x : {3.0f, 4.0f, 5.0f})
    {
        Frame(o, x);
        EXPECT_EQ(t->ul_Head, head);
        EXPECT_FLOAT_EQ(NewestX(t), x);
        EXPECT_FLOAT_EQ(t->dst_Ring[(t->ul_Head + 6) % 8].st_A.x, 1.0f);
    }
    Frame(o, 6.0f); // 4/60 s elapsed: a new sample
    EXPECT_EQ(t->ul_Head, (head + 1) % 8);
    EXPECT_FLOAT_EQ(NewestX(t), 6.0f);
    EXPECT_FLOAT_EQ(t->dst_Ring[(t->ul_Head + 6) % 8].st_A.x, 5.0f);
}

TEST_F(TrailTest, RibbonsLeaveTheSeamOpenWithAndWithoutSmoothing)
{
    struct Case
    {
        uint32_t flags;
        int32_t triangles, vertices;
    } cases[] = {{0, 14, 16}, {MDF_C_Trail_Smooth, 56, 64}};
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        MDF_tdst_Trail* t = MakeTrail(o, c.flags, 0.0f, 2);
        for (int f = 1; f <= 11; f++)
            Frame(o, float(f));
        const GEO_tdst_Object* g = MDF_gst_TrailFrameList.pst_Geometry;
        const GEO_tdst_Element& e = g->dst_Element[0];
        EXPECT_EQ(e.l_NbTriangles, c.triangles);
        EXPECT_EQ(g->l_NbPoints, c.vertices);
        // No triangle joins the newest sample to the oldest: x never spans
        // more than one frame's move.
        const MATH_tdst_Vector* v = c.flags ? MDF_gst_TrailFrameList.ast_Vertices : &t->dst_Ring[0].st_A;
        for (int32_t i = 0; i < e.l_NbTriangles; i++)
        {
            float lo = 1e9f, hi = -1e9f;
            for (uint16_t k : e.dst_Triangles[i].auw_Index)
            {
                ASSERT_LT(k, c.vertices);
                lo = std::min(lo, v[k].x);
                hi = std::max(hi, v[k].x);
            }
            EXPECT_LE(hi - lo, 1.001f) << i;
        }
        // The shared record points at its own table again.
        EXPECT_EQ(g->dst_Point.Get(), MDF_gst_TrailFrameList.ast_Vertices);
        EXPECT_EQ(d->st_MatrixStack.uw_Depth, 0u);
        EXPECT_GT(fix::RecordingDriver::Get().Count(10), 0u);
        MDF_DestroyModifierList(o);
    }
}

TEST_F(TrailTest, SegmentPointFromAnAdditionalMatrixOrTheOrigin)
{
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    OBJ_SetAdditionalMatrices(o, 1, 0);
    auto* am = reinterpret_cast<MATH_tdst_Matrix*>(o->pst_Base->pst_AddMatrices->p_Array.Get());
    MTX_SetIdentity(&am[0]);
    am[0].st_T = {0.0f, 2.0f, 0.0f};
    OBJ_pst_GetGlobalMatrix(o)->st_T = {10.0f, 0.0f, 0.0f};
    const MATH_tdst_Vector offset{0.0f, 0.0f, 1.0f}, ref{10.0f, 2.0f, 0.0f};
    MATH_tdst_Vector p, u;
    MDF_Trail_SegmentPoint(o, 0, &ref, &offset, 0, &p, &u);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    EXPECT_FLOAT_EQ(u.z, 1.0f);                             // mode 0: the Z axis
    MDF_Trail_SegmentPoint(o, 1, &ref, &offset, 4, &p, &u); // past the matrices: the origin
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    // Mode 4: X across the motion from the reference point.
    EXPECT_FLOAT_EQ(std::abs(u.x * (p.x - ref.x) + u.y * (p.y - ref.y) + u.z * (p.z - ref.z)), 0.0f);
    EXPECT_NEAR(std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z), 1.0f, 1e-6f);
}
