// Morphing: the block, the key blend, the fade cycle, re-triggering and
// copies.
#include <cmath>

#include "DISdata.h"
#include "DISwork.h"
#include "DeformerClothWriter.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MDFmorph.h"
#include "MdfDisplaySupport.h"
#include "PCClock.h"

namespace
{
// Loads a type 4 modifier from bytes, applies it to a four-point mesh whose points all sit at the
// origin, and reads the moved points from the display's work copy. Since the mesh starts at zero,
// an x read back is directly the weighted sum of the target deltas. ThreeTargets builds the block,
// LoadOne puts it on a new host and Draw applies it once. Cycle and re-trigger time come from the
// global frame clock, which is zeroed around each test, so a draw advances time just when a test
// sets a frame length.
class MorphTest : public WorkBufferTest
{
protected:
    void SetUp() override
    {
        WorkBufferTest::SetUp();
        m_geometry = GEO_Create(4, 0, 0, 0);
        for (int i = 0; i < 4; i++)
            m_geometry->dst_Point[i] = {0, 0, 0};
        g_PCClock.m_ll_FrameMicroseconds = 0;
    }
    void TearDown() override
    {
        GOBJ_Release(&m_geometry->st_Header);
        g_PCClock.m_ll_FrameMicroseconds = 0;
        WorkBufferTest::TearDown();
    }
    // Targets 0, 1 and 2 move point t + 1 along x by 1, 10 and 100.
    static fix::MorphingBlock ThreeTargets(std::vector<uint32_t> keys, float position)
    {
        fix::MorphingBlock b;
        b.NbPoints = 4;
        // Each target moves a different point by a different power of ten, so a wrong target, a
        // wrong point or a wrong weight each shows up as a distinct number.
        b.Targets = {{{1}, {{1, 0, 0}}}, {{2}, {{10, 0, 0}}}, {{3}, {{100, 0, 0}}}};
        b.Channels = {{std::move(keys), 1.0f, position}};
        return b;
    }
    MDF_tdst_Modifier* LoadOne(const fix::MorphingBlock& b)
    {
        OBJ_tdst_GameObject* o = MakeHost();
        Load(o, fix::ModifierList({{4, 0, fix::MorphingBlockBytes(b)}}));
        // The head of the host's list, which is null when the block was refused; the refusal
        // checks rely on that.
        return o->pst_Extended->pst_Modifiers;
    }
    // The work copy's x of points 1-3 after one draw.
    std::vector<float> Draw(MDF_tdst_Modifier* m)
    {
        // Clearing the skinned bit and pointing back at the geometry's points makes each draw
        // start from the unmorphed mesh, so results of successive draws do not add up.
        m_display->ul_PassFlags &= ~DISP_C_Pass_Skinned;
        m_display->pst_CurrentPoints = m_geometry->dst_Point;
        MDF_Morphing_Apply(m, m_geometry);
        const MATH_tdst_Vector* p = Work();
        return {p[1].x, p[2].x, p[3].x};
    }

    GEO_tdst_Object* m_geometry = nullptr;
};

void ExpectX(const std::vector<float>& got, float a, float b, float c, const char* what)
{
    EXPECT_NEAR(got[0], a, 1e-5f) << what;
    EXPECT_NEAR(got[1], b, 1e-5f) << what;
    EXPECT_NEAR(got[2], c, 1e-5f) << what;
}
} // namespace

TEST_F(MorphTest, KeysBlendAroundThePosition)
{
    struct Case
    {
        std::vector<uint32_t> keys;
        float position;
        float x1, x2, x3;
    };
    // Position p blends key p - 1 into key p, counted from 1, with 0 meaning no key. At 1.5 half
    // of key 0 gives 0.5 and half of key 1 gives 5. Positions past the last key hold it, negative
    // ones give nothing. At 2.0 on the empty middle key, its neighbours share the weight: 0.5 and
    // 50.
    const Case cases[] = {
        {{0, 1}, 0.0f, 0, 0, 0},
        {{0, 1}, 0.5f, 0.5f, 0, 0},
        {{0, 1}, 1.0f, 1, 0, 0},
        {{0, 1}, 1.5f, 0.5f, 5, 0},
        {{0, 1}, 2.0f, 0, 10, 0},
        {{0, 1}, 7.0f, 0, 10, 0},
        {{0, 0xFFFFFFFFu, 2}, 2.0f, 0.5f, 0, 50},
        {{0xFFFFFFFFu, 0xFFFFFFFFu}, 1.5f, 0, 0, 0},
        {{0, 9}, 2.0f, 1, 0, 0}, // the last valid key below an empty one, at full weight
        {{0, 1}, -3.0f, 0, 0, 0},
    };
    for (const Case& k : cases)
    {
        MDF_tdst_Modifier* m = LoadOne(ThreeTargets(k.keys, k.position));
        ASSERT_NE(m, nullptr);
        ExpectX(Draw(m), k.x1, k.x2, k.x3, "position");
    }
    // The geometry's own points never change; weight 0 adds nothing.
    EXPECT_EQ(m_geometry->dst_Point[1].x, 0.0f);
    fix::MorphingBlock b = ThreeTargets({0, 1}, 1.0f);
    b.Channels[0].Weight = 0.0f;
    ExpectX(Draw(LoadOne(b)), 0, 0, 0, "weight 0");
    // The weight is a plain factor and is not limited to 1: target 0 at full key strength moves
    // its point by 2.
    b.Channels[0].Weight = 2.0f;
    ExpectX(Draw(LoadOne(b)), 2, 0, 0, "weight 2");
}

TEST_F(MorphTest, BlockVersionsAndCheckedIndices)
{
    struct Case
    {
        uint32_t version;
        uint32_t header;
    };
    // Versions 2 and 3 lengthen the header; the unknown version 7 is read with the short 20-byte
    // one.
    for (const Case& k : {Case{1, 20}, Case{2, 28}, Case{3, 44}, Case{7, 20}})
    {
        fix::MorphingBlock b = ThreeTargets({0}, 1.0f);
        b.Version = k.version;
        b.CycleDuration = 4.0f;
        b.IntervalMin = 1.0f;
        MDF_tdst_Modifier* m = LoadOne(b);
        ASSERT_NE(m, nullptr) << k.version;
        // For version 1 this is 8 + 20 + 3 * 84 + 80 = 360 bytes. The sum holds for one point per
        // target and one key in the channel.
        EXPECT_EQ(m_consumed, 8u + k.header + 3 * (4 + 64 + 16) + (12 + 64 + 4)) << k.version;
        const auto* d = static_cast<MDF_tdst_Morphing*>(m->p_Data);
        // The block sets both times for every version, so a zero here means that the version does
        // not carry the field.
        EXPECT_EQ(d->f_CycleDuration, k.version == 2 || k.version == 3 ? 4.0f : 0.0f);
        EXPECT_EQ(d->f_IntervalMin, k.version == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(m->ul_Flags, 0u);
    }
    // A vertex the mesh lacks, or counts past the block, refuse it.
    fix::MorphingBlock bad = ThreeTargets({0}, 1.0f);
    // The block declares four points, so 3 is the last valid index and 4 is the first one refused.
    bad.Targets[2].Index = {4};
    EXPECT_EQ(LoadOne(bad), nullptr);
    std::vector<uint8_t> cut = fix::MorphingBlockBytes(ThreeTargets({0, 1}, 1.0f));
    cut[12] = 0xFF;
    OBJ_tdst_GameObject* o = MakeHost();
    Load(o, fix::ModifierList({{4, 0, cut}}));
    EXPECT_EQ(o->pst_Extended->pst_Modifiers.Get(), nullptr);
    cut = fix::MorphingBlockBytes(ThreeTargets({0, 1}, 1.0f));
    cut.resize(cut.size() - 4);
    // The same host is used again: its list is still empty after the first refusal, so null
    // afterwards shows that this load made nothing either.
    Load(o, fix::ModifierRecords({{4, 0, cut}}), 0);
    EXPECT_EQ(o->pst_Extended->pst_Modifiers.Get(), nullptr);
}

TEST_F(MorphTest, CycleFadesChannelsInAndOut)
{
    fix::MorphingBlock b = ThreeTargets({0}, 0.0f);
    b.Version = 2;
    b.CycleDuration = 4.0f;
    b.CycleOverlap = 0.5f;
    b.Channels.push_back({{1}, 1.0f, 0.0f});
    MDF_tdst_Modifier* m = LoadOne(b);
    ASSERT_NE(m, nullptr);
    auto* d = static_cast<MDF_tdst_Morphing*>(m->p_Data);
    struct Step
    {
        float p0, p1;
    };
    // One row per second of a four-second cycle. Channel 1 runs through the same values as channel
    // 0 one row later: 1, 0.75, 0, 0.25 against 0.25, 1, 0.75, 0.
    const Step steps[] = {{1.0f, 0.25f}, {0.75f, 1.0f}, {0.0f, 0.75f}, {0.25f, 0.0f}};
    for (const Step& s : steps)
    {
        MDF_Morphing_StepCycle(d, 1.0f);
        EXPECT_NEAR(d->dst_Channels[0].f_Position, s.p0, 1e-5f) << d->f_Time;
        EXPECT_NEAR(d->dst_Channels[1].f_Position, s.p1, 1e-5f) << d->f_Time;
    }
    // A long frame advances the cycle by 0.033 s only.
    d->f_Time = 0.0f;
    g_PCClock.m_ll_FrameMicroseconds = 100000;
    Draw(m);
    EXPECT_NEAR(d->f_Time, 0.033f, 1e-6f);
    // 20 ms is under the cap and counts in full: 0.033 + 0.02 = 0.053.
    g_PCClock.m_ll_FrameMicroseconds = 20000;
    Draw(m);
    EXPECT_NEAR(d->f_Time, 0.053f, 1e-6f);
}

TEST_F(MorphTest, RetriggerSweepsChannelZeroOncePerInterval)
{
    fix::MorphingBlock b = ThreeTargets({0, 1}, 0.0f);
    b.Version = 3;
    // With both ends equal the interval can only come out as 0.1 s, which makes the sweep
    // predictable.
    b.IntervalMin = 0.1f;
    b.IntervalMax = 0.1f;
    MDF_tdst_Modifier* m = LoadOne(b);
    ASSERT_NE(m, nullptr);
    auto* d = static_cast<MDF_tdst_Morphing*>(m->p_Data);
    // A sweep covers both keys, positions 0 to 2, in 0.1 s. Each 25 ms draw therefore adds 0.5,
    // and the third one stands at 1.5.
    g_PCClock.m_ll_FrameMicroseconds = 25000;
    ExpectX(Draw(m), 0.5f, 0, 0, "a quarter through: half of key 0");
    EXPECT_FLOAT_EQ(d->f_CurrentInterval, 0.1f);
    Draw(m);
    Draw(m);
    EXPECT_NEAR(d->dst_Channels[0].f_Position, 1.5f, 1e-5f);
    Draw(m);
    Draw(m);
    // Past the interval it starts again, the interval kept in its range.
    EXPECT_NEAR(d->dst_Channels[0].f_Position, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(d->f_CurrentInterval, 0.1f);
}

TEST_F(MorphTest, CopyOwnsItsArrays)
{
    fix::MorphingBlock b = ThreeTargets({0, 1}, 1.0f);
    MDF_tdst_Modifier* m = LoadOne(b);
    ASSERT_NE(m, nullptr);
    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, m->pst_Owner);
    const auto* s = static_cast<MDF_tdst_Morphing*>(m->p_Data);
    MDF_tdst_Morphing* c = MDF_GetMorphingData(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->dst_Targets, s->dst_Targets);
    EXPECT_NE(c->dst_Targets[2].dst_Delta, s->dst_Targets[2].dst_Delta);
    EXPECT_NE(c->dst_Channels[0].dul_Keys, s->dst_Channels[0].dul_Keys);
    // The source goes first, so the reads below would hit freed arrays if the copy shared any of
    // them.
    MDF_DestroyModifierList(m->pst_Owner);
    EXPECT_EQ(c->dst_Targets[2].dst_Delta[0].x, 100.0f);
    EXPECT_EQ(c->dst_Channels[0].dul_Keys[1], 1u);
    EXPECT_EQ(MDF_GetMorphingData(MakeHost()), nullptr);
}
