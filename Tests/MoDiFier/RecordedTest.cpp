// The modifier states the rewind recorder keeps: a rope's state and points
// written back, spring nodes and instancer placements met between samples.
#include <vector>

#include "DeformerClothWriter.h"
#include "MDFinstancer.h"
#include "MDFrope.h"
#include "MDFvsprings.h"
#include "MdfTestSupport.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"

namespace
{
// The values of each kind's block after its 4-byte header, before extras.
constexpr uint32_t RopeValues = 112;
constexpr uint32_t SpringsValues = 4;
constexpr uint32_t InstancerValues = 768;

class RecordedTest : public ModifierTest
{
protected:
    // Reads the object's list from the records, as a loaded object is set up.
    void Add(OBJ_tdst_GameObject* o, const std::vector<fix::ModifierRecord>& records)
    {
        Load(o, fix::ModifierList(records));
        MDF_ReinitAll(o);
    }
    template <class T> static T* Data(OBJ_tdst_GameObject* o, uint32_t type)
    {
        MDF_tdst_Modifier* m = MDF_FindModifier(o, type, MDF_C_Find_ByOrdinal, 0);
        return m ? static_cast<T*>(m->p_Data) : nullptr;
    }
    // A block's values as the recorder sizes and fills them.
    static std::vector<uint8_t> Sample(OBJ_tdst_GameObject* o, uint16_t kind, uint32_t fixed)
    {
        std::vector<uint8_t> values(fixed + MDF_ul_RecordedExtraBytes(o, kind), 0xCD);
        MDF_CaptureRecorded(o, kind, values.data(), static_cast<uint32_t>(values.size()));
        return values;
    }
};
} // namespace

TEST_F(RecordedTest, ARopeGetsItsStateAndEveryPointBackEvenPastTheSixthPoint)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::RopeBlock block;
    for (uint32_t i = 0; i < 8; i++)
        block.Points.push_back({MDF_C_RopePoint_Bare, 0});
    Add(o, {{20, 0, fix::RopeBlockBytes(block)}});
    auto* rope = Data<MDF_tdst_Rope>(o, 20);
    ASSERT_NE(rope, nullptr);
    ASSERT_EQ(rope->ul_NumPoints, 8u);
    EXPECT_EQ(MDF_ul_RecordedExtraBytes(o, 5), 2 * 12u);

    auto set = [&](float at)
    {
        for (uint32_t i = 0; i < 8; i++)
            *MDF_Rope_PointPos(&rope->dst_Points[i]) = {at, 0, -float(i)};
        rope->ul_Flags = at > 0 ? MDF_C_Rope_Released : MDF_C_Rope_PlaneX | MDF_C_Rope_Turning;
        rope->f_TurnAngle = at;
        rope->o_Swing.m_fPosition = at / 2;
        rope->o_Swing.m_fPhase = at / 3;
    };
    set(0.0f);
    const std::vector<uint8_t> sample = Sample(o, 5, RopeValues);
    set(5.0f);
    MDF_RestoreRecorded(o, 5, sample.data(), sample.data(), 0.0f, 1.0f);
    EXPECT_EQ(rope->ul_Flags, MDF_C_Rope_PlaneX | MDF_C_Rope_Turning);
    EXPECT_EQ(rope->f_TurnAngle, 0.0f);
    EXPECT_EQ(rope->o_Swing.m_fPosition, 0.0f);
    EXPECT_EQ(rope->o_Swing.m_fPhase, 0.0f);
    for (uint32_t i = 0; i < 8; i++)
    {
        EXPECT_EQ(MDF_Rope_PointPos(&rope->dst_Points[i])->x, 0.0f) << i;
        EXPECT_EQ(MDF_Rope_PointPos(&rope->dst_Points[i])->z, -float(i)) << i;
    }

    // An object without the modifier needs nothing and is left alone.
    OBJ_tdst_GameObject* plain = MakeHost();
    for (const uint16_t kind : {5, 6, 16})
    {
        EXPECT_EQ(MDF_ul_RecordedExtraBytes(plain, kind), 0u);
        std::vector<uint8_t> values(InstancerValues, 0);
        MDF_RestoreRecorded(plain, kind, values.data(), values.data(), 0.5f, 1.0f);
    }
}

TEST_F(RecordedTest, SpringNodesAndPlacementsMeetBetweenTwoSamples)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::VertexSpringsBlock springsBlock;
    springsBlock.RestPos = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    fix::InstancerPlacement p;
    p.Matrix[0] = p.Matrix[5] = p.Matrix[10] = p.Matrix[15] = 1.0f;
    p.MatrixType = 2;
    p.Enabled = 1;
    const uint32_t keys[5] = {};
    Add(o, {{29, 0, fix::VertexSpringsBlockBytes(springsBlock)},
            {31, 0, fix::InstancerBlock(keys, std::vector<fix::InstancerPlacement>(12, p))}});
    auto* springs = Data<MDF_tdst_VertexSprings>(o, 29);
    ASSERT_NE(springs, nullptr);
    ASSERT_EQ(springs->ul_NumNodes, 3u);
    EXPECT_EQ(MDF_ul_RecordedExtraBytes(o, 6), 3 * 12u);
    MDF_tdst_Modifier* instancer = MDF_FindInstancer(o);
    ASSERT_NE(instancer, nullptr);
    auto* inst = static_cast<MDF_tdst_Instancer*>(instancer->p_Data);
    ASSERT_EQ(inst->l_NumPlacements, 12);

    const std::vector<uint8_t> springsA = Sample(o, 6, SpringsValues);
    const std::vector<uint8_t> placementsA = Sample(o, 16, InstancerValues);
    springs->dst_Pos[1] = {0, 1, -4};
    inst->dst_Placements[2].st_Matrix.st_T = {6, 0, 0};
    // A quarter turn about Z.
    inst->dst_Placements[2].st_Matrix.st_X = {0, 1, 0};
    inst->dst_Placements[2].st_Matrix.st_Y = {-1, 0, 0};
    inst->dst_Placements[2].ul_SubObject = 3;
    const std::vector<uint8_t> springsB = Sample(o, 6, SpringsValues);
    const std::vector<uint8_t> placementsB = Sample(o, 16, InstancerValues);

    MDF_Instancer_SetCount(instancer, 2);
    MDF_RestoreRecorded(o, 6, springsA.data(), springsB.data(), 0.25f, 1.0f);
    MDF_RestoreRecorded(o, 16, placementsA.data(), placementsB.data(), 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(springs->dst_Pos[1].z, -1.0f);
    EXPECT_FLOAT_EQ(springs->dst_Pos[1].y, 1.0f);
    EXPECT_FLOAT_EQ(springs->dst_Pos[2].y, 2.0f);

    ASSERT_EQ(inst->l_NumPlacements, 12) << "the recorded count comes back";
    const MDF_tdst_Placement& q = inst->dst_Placements[2];
    EXPECT_FLOAT_EQ(q.st_Matrix.st_T.x, 3.0f);
    // Half of the quarter turn: the X axis at 45 degrees.
    EXPECT_NEAR(q.st_Matrix.st_X.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(q.st_Matrix.st_X.y, 0.70710678f, 1e-5f);
    EXPECT_EQ(q.ul_SubObject, 0u) << "taken from the sample played";
    EXPECT_EQ(q.ul_Enabled, 1u);
    // Only ten placements are kept: the ones past them come back disabled.
    EXPECT_EQ(inst->dst_Placements[11].ul_Enabled, 0u);

    // At a sample's end with no next one, the sample itself stands.
    MDF_RestoreRecorded(o, 16, placementsB.data(), placementsB.data(), 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(inst->dst_Placements[2].st_Matrix.st_T.x, 6.0f);
}
