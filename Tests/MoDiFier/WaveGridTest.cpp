// Wave grids and wave sources: blocks and load defaults, cells from the
// mesh, the step, drops and disturbances.
#include <cmath>

#include "EffectTestSupport.h"
#include "GEOstruct.h"
#include "MDFwavegrid.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

namespace
{
// The fixture sets the frame time for each test and holds the meshes it hands out in m_meshes. A
// grid is made in two stages, a modifier load and then MDF_WaveGrid_Apply with a mesh, so a test
// can look at it before or after the build.
class WaveGridTest : public DisplayModifierTest
{
protected:
    void SetUp() override
    {
        DisplayModifierTest::SetUp();
        SetFrame(1.0f / 60.0f);
    }
    void TearDown() override
    {
        for (GEO_tdst_Object* g : m_meshes)
        {
            // A mesh is released in two steps: its data first, then the struct itself. The other
            // order would read the struct after it was freed.
            GEO_FreeData(g);
            nok::Free(g);
        }
        DisplayModifierTest::TearDown();
        SetFrame(0.0f);
    }
    static void SetFrame(float seconds)
    {
        // Both forms of the frame time are set together so that they can't disagree. The
        // microseconds are truncated: 1/60 s gives 16666.
        g_PCClock.m_f_FrameSeconds = seconds;
        g_PCClock.m_ll_FrameMicroseconds = int64_t(double(seconds) * 1e6);
    }
    // A grid of n x n points `spacing` apart, its lower corner at `at`.
    GEO_tdst_Object* Mesh(int32_t n, float spacing, MATH_tdst_Vector at = {0, 0, 0})
    {
        GEO_tdst_Object* g = GEO_Create(n * n, 0, 0, 0);
        // Points run row by row with x moving fastest: i % n is the column and i / n the row. With
        // n = 5, point 7 is column 2, row 1. Cell() uses the same order.
        for (int32_t i = 0; i < n * n; i++)
            g->dst_Point[i] = {at.x + float(i % n) * spacing, at.y + float(i / n) * spacing, at.z};
        m_meshes.push_back(g);
        return g;
    }
    // A loaded grid on a shown object, built from the mesh.
    MDF_tdst_WaveGrid* MakeGrid(GEO_tdst_Object* mesh, fix::WaveGridBlock block = {})
    {
        OBJ_tdst_GameObject* o = MakeHost();
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Visible;
        // 21 is the modifier type of a wave grid, and 24, used further down, that of a wave
        // source.
        MDF_tdst_Modifier* m = LoadOne(o, 21, fix::WaveGridBlockBytes(block));
        MDF_WaveGrid_Apply(m, mesh);
        return static_cast<MDF_tdst_WaveGrid*>(m->p_Data);
    }
    static MDF_tdst_WaveCell* Cell(MDF_tdst_WaveGrid* g, int32_t row, int32_t col)
    {
        // Cells are stored row by row, so the row is multiplied by the number across. No bounds
        // check is made here: the caller must keep to a built grid and its ranges.
        return g->dpst_Cells[row * g->l_CellsAcross + col];
    }
    std::vector<GEO_tdst_Object*> m_meshes;
};
} // namespace

TEST_F(WaveGridTest, LoadForcesItsDefaultsAndVersionTwoTakesItsDamping)
{
    // Each row gives a block version and drop count, then the block size and the values expected
    // after the load. Version 4 is four bytes longer than the other two. Version 2 keeps a far
    // damping of 0.5, where the later ones end at 0.9. A drop count of 5 becomes 8, while 0 stays
    // 0.
    struct Case
    {
        uint32_t version;
        int32_t drops;
        size_t size;
        float near, farDamping, scale;
        int32_t dropsAfter;
    } cases[] = {
        {4, 0, 120, 10.0f, 0.9f, 1.0f, 0}, {3, 5, 116, 10.0f, 0.9f, 1.5f, 8}, {2, 0, 116, 0.0f, 0.5f, 1.0f, 0}};
    for (const Case& c : cases)
    {
        fix::WaveGridBlock b;
        b.Version = c.version;
        b.RandomDrops = c.drops;
        const auto bytes = fix::WaveGridBlockBytes(b);
        EXPECT_EQ(bytes.size(), c.size);
        MDF_tdst_Modifier* m = LoadOne(MakeHost(), 21, bytes);
        ASSERT_NE(m, nullptr);
        const auto* g = static_cast<const MDF_tdst_WaveGrid*>(m->p_Data);
        // These four are the same for all three versions, so they sit outside the table.
        EXPECT_EQ(g->l_Density, 300);
        EXPECT_FLOAT_EQ(g->f_Damping, 0.97f);
        EXPECT_FLOAT_EQ(g->f_Stiffness, 3.5f);
        EXPECT_FLOAT_EQ(g->f_RandomAmplitude, -0.2f);
        EXPECT_FLOAT_EQ(g->f_NearDistance, c.near) << c.version;
        EXPECT_FLOAT_EQ(g->f_FarDamping, c.farDamping) << c.version;
        EXPECT_FLOAT_EQ(g->f_SourceValueScale, c.scale);
        EXPECT_EQ(g->l_RandomDrops, c.dropsAfter);
    }
    EXPECT_EQ(fix::WaveSourceBlock(1).size(), 8u);
    EXPECT_EQ(fix::WaveSourceBlock(2).size(), 60u);
    // The arguments after the version come back as random mode 1 and interval 0.25. The strength
    // of 1.8 is not among them.
    MDF_tdst_Modifier* s = LoadOne(MakeHost(), 24, fix::WaveSourceBlock(2, 1, 0.5f, 0.25f));
    ASSERT_NE(s, nullptr);
    const auto* src = static_cast<const MDF_tdst_WaveSource*>(s->p_Data);
    EXPECT_FLOAT_EQ(src->f_Strength, 1.8f);
    EXPECT_EQ(src->ul_RandomMode, 1u);
    EXPECT_FLOAT_EQ(src->f_RandomInterval, 0.25f);
    EXPECT_EQ(s->ul_Flags, MDF_C_Flag_DisplayPass);
}

TEST_F(WaveGridTest, CellsFromTheMeshWithTheirFineSizeCapped)
{
    MDF_tdst_WaveGrid* g = MakeGrid(Mesh(5, 2.0f));
    ASSERT_EQ(g->ul_Built, 1u);
    EXPECT_EQ(g->l_CellsAcross, 4);
    EXPECT_EQ(g->l_CellsDown, 4);
    EXPECT_EQ(Cell(g, 0, 0)->uc_NX, 8); // trunc(3 x 2 + 2)
    EXPECT_EQ(Cell(g, 3, 3)->uc_NY, 8);
    // The 8 x 8 fine grid less a border of one on each side leaves 6 x 6 = 36 points, and six rows
    // of points need five strips between them.
    EXPECT_EQ(Cell(g, 1, 2)->st_Mesh.l_NbPoints, 36);
    EXPECT_EQ(Cell(g, 1, 2)->st_Strips.l_NbStrips, 5);
    // Column 2 at a spacing of 2 starts at x = 4.
    EXPECT_FLOAT_EQ(Cell(g, 1, 2)->f_WorldX0, 4.0f);

    // 26 units at 300 a hundred would be 80 x 80.
    MDF_tdst_WaveGrid* big = MakeGrid(Mesh(3, 26.0f));
    for (int32_t r = 0; r < 2; r++)
        for (int32_t c = 0; c < 2; c++)
        {
            const MDF_tdst_WaveCell* cell = Cell(big, r, c);
            // 80 x 80 would be 6400, over the limit of 4096, which is 64 x 64. The lower bound of
            // 60 on each side checks that the size is cut no further than it has to be.
            EXPECT_LE(cell->uc_NX * cell->uc_NY, 4096);
            EXPECT_GE(cell->uc_NX, 60);
            EXPECT_GE(cell->uc_NY, 60);
        }
    EXPECT_EQ(Cell(big, 1, 1)->uc_NX, Cell(big, 0, 1)->uc_NX); // a column keeps its width

    // A second point at the first one's x: no cells, never built.
    GEO_tdst_Object* flat = Mesh(3, 1.0f);
    flat->dst_Point[1].x = flat->dst_Point[0].x;
    EXPECT_EQ(MakeGrid(flat)->ul_Built, 0u);
}

TEST_F(WaveGridTest, StepIsCappedAndDropsFallPerTick)
{
    fix::WaveGridBlock b;
    b.RandomDrops = 1; // forced to 8 drops a tick
    MDF_tdst_WaveGrid* g = MakeGrid(Mesh(2, 2.0f), b);
    MDF_tdst_WaveCell* c = Cell(g, 0, 0);
    // A frame of 0.05 s is longer than the largest step, so the step must come out as 0.033334.
    SetFrame(0.05f);
    MDF_WaveGrid_Step(g);
    EXPECT_FLOAT_EQ(MDF_WaveGrid_f_Step(), 0.033334f);
    MDF_WaveGrid_Step(g); // once a frame
    // A second step in the same frame would have brought the timer to 0.066668.
    EXPECT_FLOAT_EQ(c->f_DropTimer, 0.033334f);

    // Without a new frame the next step would be skipped like the second one above.
    MDF_WaveGrid_BeginFrame();
    SetFrame(0.03f);
    // The timer reaches 0.15 + 0.03 = 0.18 and passes the tick. What is left, 0.01334, shows that
    // about 0.16666 is taken off and the rest carried over, not reset to zero.
    c->f_DropTimer = 0.15f;
    const int8_t sign = c->c_DropSign;
    MDF_WaveGrid_Step(g);
    EXPECT_NEAR(c->f_DropTimer, 0.01334f, 1e-5f);
    EXPECT_EQ(c->c_DropSign, sign); // 8 drops: the sign flipped back
    EXPECT_GE(c->f_Activity, 0.2f);
}

TEST_F(WaveGridTest, SourceMovementReachesEveryBuiltGrid)
{
    // An unbuilt grid first in the list does not hide the others.
    MDF_tdst_WaveGrid* a = MakeGrid(Mesh(3, 2.0f));
    GEO_tdst_Object* flat = Mesh(3, 1.0f);
    flat->dst_Point[1].x = flat->dst_Point[0].x;
    MakeGrid(flat);
    MDF_tdst_WaveGrid* b = MakeGrid(Mesh(3, 2.0f, {0.0f, 0.0f, -1.0f}));

    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Modifier* m = LoadOne(o, 24, fix::WaveSourceBlock(1));
    auto* s = static_cast<MDF_tdst_WaveSource*>(m->p_Data);
    // This brings the source to a known single point before the test gives it three.
    MDF_WaveSource_Unapply(m, nullptr);
    ASSERT_EQ(s->l_NumPoints, 1);
    // Three-point mode: one unit straight down at strength 1.8.
    s->l_NumPoints = 3;
    // The old arrays go before their pointers are overwritten. Both new ones need l_NumPoints
    // entries, and come from the main allocator like other blocks that nok::Free takes.
    nok::Free(s->dst_Points);
    nok::Free(s->pf_Values);
    s->dst_Points = static_cast<MATH_tdst_Vector*>(nok::GetMainAllocator()->Malloc(3 * sizeof(MATH_tdst_Vector)));
    s->pf_Values = static_cast<float*>(nok::GetMainAllocator()->Malloc(3 * sizeof(float)));
    s->dst_Points[0] = {1.0f, 1.0f, -1.0f};
    // The object's z of -2 against the stored point's -1 is the unit of movement.
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1.0f, 1.0f, -2.0f};
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    // 1.8 + (1.8 + 1) x 50 for each point, and 1000 more for each grid it reached.
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(s->pf_Values[i], 141.8f + 1000.0f * 2, 1e-2f) << i;
    for (MDF_tdst_WaveGrid* g : {a, b})
    {
        const MDF_tdst_WaveCell* c = Cell(g, 0, 0);
        // This is fatal on failure because the next check reads slot 0 of the drops.
        ASSERT_GE(c->uc_NumDrops, 1u);
        EXPECT_FLOAT_EQ(c->ast_Drops[0].f_Value, 1.0f); // clamped to 1, times a scale of 1
        // No flag is left, so the resting bit is clear and the cell is awake after the drop.
        EXPECT_EQ(c->ul_Flags, 0u);
    }
}

TEST_F(WaveGridTest, ACellBeyondTheFarDistanceRestsWithZeroHeights)
{
    fix::WaveGridBlock b;
    b.Version = 3;
    b.NearDistance = 1.0f;
    b.FarDistance = 2.0f;
    MDF_tdst_WaveGrid* g = MakeGrid(Mesh(2, 2.0f, {10.0f, 0.0f, 0.0f}), b);
    MDF_tdst_WaveCell* c = Cell(g, 0, 0);
    // The flags are cleared so that a resting bit seen afterwards must come from the step.
    c->ul_Flags = 0;
    // Row 2, column 2 of the fine grid: with 8 across that is index 18, inside the border.
    c->pf_Height[2 * c->uc_NX + 2] = 0.5f;
    c->pf_Velocity[2 * c->uc_NX + 2] = 0.25f;
    MDF_WaveGrid_StepCell(g, c);
    EXPECT_TRUE(c->ul_Flags & MDF_C_WaveCell_Resting);
    EXPECT_EQ(c->pf_Height[2 * c->uc_NX + 2], 0.0f);
    EXPECT_EQ(c->pf_Velocity[2 * c->uc_NX + 2], 0.0f);
}

// Once built, the grid's object goes to the driver's water pass instead of
// being drawn with the world.
TEST_F(WaveGridTest, BuildMarksTheOwnerForTheWaterPass)
{
    OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject);
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    MDF_tdst_Modifier* m = LoadOne(o, 21, fix::WaveGridBlockBytes({}));
    // Loading alone leaves the visual unmarked, so the flag checked at the end comes from the
    // build.
    EXPECT_EQ(v->uc_Flags, 0);
    MDF_WaveGrid_Apply(m, Mesh(3, 1.0f));
    ASSERT_EQ(static_cast<MDF_tdst_WaveGrid*>(m->p_Data)->ul_Built, 1u);
    EXPECT_EQ(v->uc_Flags, VIS_C_Flags_Water);
}
