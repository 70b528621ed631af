// Navigation-grid built-ins over a registered grid: cost edits under
// footprints, snapping and stepping, and the fatal error without a grid.
#include "AIfunctions_grid.h"
#include "AIinterp.h"
#include "AIlinktable.h"
#include "BuiltinTestSupport.h"
#include "GridTestSupport.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"

namespace
{
using namespace bt;

// A grid of 32 x 32 cells at the origin, whose window holds all of it.
class BuiltinGrid : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        AI_InitLinkTable();
        AI_ResetContext();
        GridShape shape;
        shape.Edge = 8;
        shape.BlocksX = shape.BlocksY = 4;
        shape.WindowWidth = shape.WindowHeight = 4;
        m_Grid = Make(GridCells(shape));
        ASSERT_NE(m_Grid, nullptr);
    }
    void TearDown() override
    {
        GRID_gul_CostFlags = 0;
        AI_ResetContext();
        GridTest::TearDown();
    }
    uint8_t& Cell(int x, int y) { return m_Grid->puc_Window.Get()[y * GRID_WindowCellsX(m_Grid) + x]; }
    int Changed(uint8_t from)
    {
        int n = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                n += Cell(x, y) != from;
        return n;
    }
    static uint32_t Run(std::initializer_list<Nodes> pieces)
    {
        RunNodes(pieces);
        EXPECT_EQ(AI_ul_ValueStackDepth(), 1u);
        return static_cast<uint32_t>(Pop().Int());
    }

    GRID_tdst_Grid* m_Grid = nullptr;
};

TEST_F(BuiltinGrid, ShapeOfNineSkipsALockedCellAndStopsAt63)
{
    Cell(4, 4) = 60;
    Cell(5, 5) = 0x80 | 3; // locked
    EXPECT_EQ(Run({Vec(4.5f, 4.5f, 0), {Int(2), Int(10), Builtin(12657)}}), 1u);
    EXPECT_EQ(Cell(4, 4), 63);
    EXPECT_EQ(Cell(5, 5), 0x80 | 3);
    EXPECT_EQ(Cell(3, 3), 10);
    EXPECT_EQ(Changed(0), 9); // eight raised, the locked one as it was
}

TEST_F(BuiltinGrid, RectanglesOf200CellsOrMoreChangeNothing)
{
    const MATH_tdst_Vector a = {0.5f, 0.5f, 0}, tooFar = {19.5f, 9.5f, 0}, fits = {18.5f, 9.5f, 0};
    EXPECT_EQ(AI_GRIDAddCostInRect(nullptr, &a, &tooFar, 5), 0);
    EXPECT_EQ(Changed(0), 0);
    EXPECT_EQ(Run({Vec(a), Vec(fits), {Int(5), Builtin(12666)}}), 1u);
    EXPECT_EQ(Changed(0), 190);
}

TEST_F(BuiltinGrid, CellCostReadsDeltaAsASignedByte)
{
    Cell(2, 2) = 60;
    const MATH_tdst_Vector p = {2.5f, 2.5f, 0};
    EXPECT_EQ(AI_GRIDAddCellCost(nullptr, &p, 200), 1); // -56
    EXPECT_EQ(Cell(2, 2), 4);
    RunNodes({Vec(p), {Int(3), Builtin(12656)}});
    EXPECT_EQ(AI_ul_ValueStackDepth(), 0u);
    EXPECT_EQ(Run({Vec(p), {Builtin(12652)}}), 7u);
    EXPECT_EQ(Run({{Builtin(12667)}}), 1u);
}

TEST_F(BuiltinGrid, SnappingAndSteppingFindCellCentres)
{
    MATH_tdst_Vector out;
    const MATH_tdst_Vector inside = {3.2f, 7.9f, 0}, outside = {-5, 7.9f, 0};
    EXPECT_EQ(AI_GRIDSnapToCellCenter(nullptr, &inside, &out), 1);
    EXPECT_VEC_NEAR(out, 3.5f, 7.5f, 0.0f, 1e-6f);
    EXPECT_EQ(AI_GRIDSnapToCellCenter(nullptr, &outside, &out), 0);
    EXPECT_VEC_NEAR(out, 0.5f, 7.5f, 0.0f, 1e-6f);
    RunNodes({Vec(inside), {Builtin(12655)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 3.5f, 7.5f, 0.0f, 1e-6f);
    EXPECT_EQ(Run({Vec(outside), {Builtin(12653)}}), 0u);

    static OBJ_tdst_GameObject* walker;
    walker = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject);
    const MATH_tdst_Vector at = {1.5f, 1.5f, 0}, far = {11.5f, 1.5f, 0};
    OBJ_SetPosition(walker, &at);
    Cell(4, 1) = 0x20; // not free: the first free neighbour is to its left
    AI_gpst_TargetGameObject = walker;
    RunNodes({Vec(far), {Float(3.0f), Builtin(12663)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 3.5f, 1.5f, 0.0f, 1e-5f);
    AI_gpst_TargetGameObject = walker;
    RunNodes({Vec(at), {Float(3.0f), Builtin(12663)}});
    EXPECT_VEC_NEAR(Pop().Vector(), 0.0f, 0.0f, 0.0f, 0.0f);
    OBJ_GameObject_Remove(walker, 0);
}

// The way's first point is its destination, on a grid above that is wall
// all round; its last points, its start, lie on the grid at the origin,
// where a wall stands beside the second point from the end.
TEST_F(BuiltinGrid, TrimmingReadsTheGridOfTheWaysStart)
{
    GridShape shape;
    shape.Edge = 8;
    shape.BlocksX = shape.BlocksY = shape.WindowWidth = shape.WindowHeight = 4;
    shape.Height = 5.0f;
    GridCells walls(shape);
    for (uint8_t& c : walls.Cells)
        c = 0x20;
    ASSERT_NE(Make(walls), nullptr);
    Cell(5, 3) = 0x20;
    const MATH_tdst_Vector way[] = {{10.5f, 10.5f, 5.0f}, {5.5f, 5.5f, 0.0f}, {4.5f, 4.5f, 0.0f}, {3.5f, 3.5f, 0.0f}};
    std::memcpy(AI_pc_LocalStack(), way, sizeof way);
    EXPECT_EQ(Run({{LocalRef(0, AI_C_TypeIdx_Vector), Int(4), Builtin(12658)}}), 3u);
}

TEST_F(BuiltinGrid, NoGridIsFatal)
{
    GRID_RemoveGrid(m_Grid, 0);
    const MATH_tdst_Vector p = {1, 1, 0};
    try
    {
        AI_GRIDGetCellCost(nullptr, &p);
        FAIL() << "no fatal error";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Expression, "GRID_guc_AllGrids_Count > 0");
        EXPECT_EQ(e.Message, "No Grid Available. Check that the current world has a grid");
    }
}
} // namespace
