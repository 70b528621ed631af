// A hurt hero beside water edges (line events of exactly 0x200000): which
// edge he drinks at, and the water source that has nothing to give. The
// hero stands at the origin looking along -Y.
#include "HeroJumpFixture.h"
#include "HeroProcs.h"

namespace
{
using namespace jumpTest;
using HeroWaterEdges = HeroJumpTest;

constexpr int32_t WaterEdge = 0x200000;
// A water source's variables as the hero reads them: its use type (the
// source's index) and its reserve, in a buffer of the source's size.
constexpr SCR_tdst_Var Source_Vars[] = {
    {"mi_UseType", 48, SCR_C_Int}, {"mf_Reserve", 84, SCR_C_Float}, {"mi_Last", 356, SCR_C_Int}};

TEST_F(HeroWaterEdges, OfTwoEdgesEquallyNearHeDrinksAtTheOneHeFaces)
{
    OBJ_tdst_GameObject* facing = m_Bench->Object(0x0E038100, Source_Vars);
    OBJ_tdst_GameObject* aslant = m_Bench->Object(0x0E038101, Source_Vars);
    for (OBJ_tdst_GameObject* source : {facing, aslant})
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(source), Source_Vars[0]) = 2;
    // Both 0.5 m ahead; one points straight back at him, the other 40
    // degrees off. In either order the one he faces wins the tie.
    const Segment straight = {{-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}, {0, 1, 0}, WaterEdge, facing};
    const Segment turned = {{-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}, {0.642788f, 0.766044f, 0}, WaterEdge, aslant};
    for (const auto& edges : {std::vector<Segment>{turned, straight}, std::vector<Segment>{straight, turned}})
    {
        g_Edges.Segments = edges;
        At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject") = nullptr;
        int32_t started = 0;
        fn_bStartDrinking(m_Hero, &started);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject").Get(), facing);
        EXPECT_EQ(At<int32_t>(m_Hero, "mi_InteractionKind"), 2);
        EXPECT_EQ(At<int32_t>(m_Hero, "mi_DrinkStartAction"), 375);
    }
    // A nearer edge wins whatever its direction; an edge of other flags
    // counts for nothing.
    Segment nearer = turned;
    nearer.A.y = nearer.B.y = -0.3f;
    Segment other = straight;
    other.A.y = other.B.y = -0.1f;
    other.Flags = WaterEdge | 0x1;
    g_Edges.Segments = {straight, nearer, other};
    int32_t started = 0;
    fn_bStartDrinking(m_Hero, &started);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject").Get(), aslant);
}

TEST_F(HeroWaterEdges, ASourceOfIndexNoughtWithAnEmptyReserveIsRefused)
{
    OBJ_tdst_GameObject* source = m_Bench->Object(0x0E038102, Source_Vars);
    char* v = fix::ScriptBench::Vars(source);
    g_Edges.Segments = {{{-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}, {0, 1, 0}, WaterEdge, source}};
    int32_t started = 1;
    fn_bStartDrinking(m_Hero, &started);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject").Get(), nullptr);
    // With something left in it, the same source is drunk from.
    *SCR_pVar<float>(v, Source_Vars[1]) = 30.0f;
    fn_bStartDrinking(m_Hero, &started);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>(m_Hero, "mo_HangObject").Get(), source);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_InteractionKind"), 0);
    // No water edge at all: nothing starts.
    g_Edges.Segments = {};
    fn_bStartDrinking(m_Hero, &started);
    EXPECT_EQ(started, 0);
}
// The grab on the ground starts a drink only where he stands in water
// (ground of material 53): the standing drink of 378-380, whatever edges
// lie near.
TEST_F(HeroWaterEdges, HeDrinksWhereHeStandsOnlyInWater)
{
    OBJ_tdst_GameObject* source = m_Bench->Object(0x0E038103, Source_Vars);
    *SCR_pVar<float>(fix::ScriptBench::Vars(source), Source_Vars[1]) = 30.0f;
    g_Edges.Segments = {{{-1, -0.5f, 0.5f}, {1, -0.5f, 0.5f}, {0, 1, 0}, WaterEdge, source}};
    struct Case
    {
        bool Ground;
        int32_t Material;
        int32_t Started;
    };
    for (const Case c : {Case{false, 53, 0}, Case{true, 1, 0}, Case{true, 53, 1}})
    {
        g_Edges.Ground = c.Ground;
        g_Edges.GroundMaterialId = c.Material;
        At<int32_t>(m_Hero, "mi_DrinkStartAction") = 0;
        EXPECT_EQ(fn_bStartGroundRefill(m_Hero), c.Started) << c.Ground << " " << c.Material;
        EXPECT_EQ(At<int32_t>(m_Hero, "mi_DrinkStartAction"), c.Started ? 378 : 0);
    }
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_DrinkLoopAction"), 379);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_DrinkEndAction"), 380);
    EXPECT_EQ(At<int32_t>(m_Hero, "mi_InteractionKind"), 1);
}
} // namespace
