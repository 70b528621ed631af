// The generator record of every stored layout, and resources cut short.
#include "PrtTestSupport.h"

namespace
{
using LoadTest = PrtTest;

// The same settings are written in five layouts. A field that a layout does not store must come
// out at its default, even though the settings give it another value.
TEST_F(LoadTest, EveryLayoutLoadsItsFields)
{
    fix::ParticleGenerator s;
    s.flags = 0x40 | 0x1000;
    s.shape = 4;
    s.velocityMode = 2;
    s.offset = 0.5f;
    s.rate = 25.0f;
    s.atlas[0] = 4;
    s.atlas[1] = 2;
    s.atlas[2] = 10;
    s.impactEvent = 77;
    s.motionMode = 3;
    s.motion[4] = 0.25f;
    s.motionFactor = 2.0f;
    s.motionVector[2] = 5.0f;
    s.axisChoice[0] = 1;
    s.axisChoice[1] = 3;
    struct Case
    {
        uint32_t version;
        uint32_t wantFlags;
        // Each byte is halved by itself, so 0xFF0000FF becomes 0x7F00007F.
        uint32_t wantBirth; // halved up to version 12
        // The stored 10 becomes 40 for versions 12 and 18 and stays 10 for 23. Layouts without the
        // field give 0.
        uint8_t wantDuration;
        int32_t wantImpact;
        uint8_t wantMotion;
        float wantFactor;
        uint8_t wantAxis;
    };
    const Case cases[] = {
        // Version 9 keeps 16 flag bits and one colour for all four.
        {9, 0x1040u, 0x7F007F00u, 0, -1, 0, 0.0f, 0},
        {11, 0x1040u, 0x7F00007Fu, 0, -1, 0, 0.0f, 0},
        // 12 to 15 rest on floor and ceiling with their second size; durations below 64 are x4.
        {12, 0x80001040u, 0x7F00007Fu, 40, -1, 0, 0.0f, 0},
        {18, 0x1040u, 0xFF0000FFu, 40, 77, 0, 0.0f, 1},
        {23, 0x1040u, 0xFF0000FFu, 10, 77, 3, 2.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        PRT_tdst_Generator* g = Load(s, c.version);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(GOBJ_ul_GetType(&g->st_Header), GOBJ_C_Type_ParticleGenerator);
        // Values not set above, such as this count, come from the settings record's own defaults.
        EXPECT_EQ(g->ul_NbPerSet, 32u);
        EXPECT_EQ(g->ul_SetCapacity, 1u);
        EXPECT_EQ(g->ul_Flags, c.wantFlags);
        EXPECT_EQ(g->uc_Shape, 4);
        EXPECT_EQ(g->uc_VelocityMode, 2);
        EXPECT_FLOAT_EQ(g->f_Offset, 0.5f);
        EXPECT_FLOAT_EQ(g->af_ShapeSize[2], 3.0f);
        EXPECT_FLOAT_EQ(g->f_Rate, 25.0f);
        EXPECT_FLOAT_EQ(g->af_Speed[1], 2.0f);
        EXPECT_FLOAT_EQ(g->af_FadeLife[0], 0.5f);
        EXPECT_FLOAT_EQ(g->st_Gravity.z, -9.8f);
        EXPECT_FLOAT_EQ(g->f_Damping, 0.9f);
        EXPECT_FLOAT_EQ(g->f_CeilingHeight, 10.0f);
        EXPECT_EQ(g->ul_BirthColour, c.wantBirth);
        EXPECT_EQ(g->uc_FrameDuration, c.wantDuration);
        EXPECT_EQ(g->l_ImpactEvent, c.wantImpact);
        EXPECT_EQ(g->uc_MotionMode, c.wantMotion);
        EXPECT_FLOAT_EQ(g->f_MotionFactor, c.wantFactor);
        // Of these cases only version 23 has a motion mode, so wantMotion also tells whether the
        // other motion fields were stored.
        EXPECT_FLOAT_EQ(g->af_Motion[4], c.wantMotion ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(g->st_MotionVector.z, c.wantMotion ? 5.0f : 0.0f);
        EXPECT_EQ(g->auc_AxisChoice[0], c.wantAxis);
        // Without a stored atlas the texture is one frame, so the default is 1 column and not 0.
        EXPECT_EQ(g->uc_AtlasColumns, c.version >= 12 ? 4 : 1);
    }
}

TEST_F(LoadTest, LargeSetsSecondFlagsAndOldVersions)
{
    fix::ParticleGenerator s;
    s.perSet = 600;
    s.flags = 0x40;
    s.flags2 = 0x10 | 0x20 | 0x5;
    PRT_tdst_Generator* g = Load(s, 23);
    // A count that is too large is replaced by 32 rather than cut to the limit: 600 gives 32,
    // while 500 below is kept.
    EXPECT_EQ(g->ul_NbPerSet, 32u);
    // Starts off, and the special motion bit.
    EXPECT_EQ(g->ul_Flags, 0x2000000u);
    // The second flags are kept whole (0x10 + 0x20 + 0x5 = 0x35), besides changing the first word,
    // where 0x40 was cleared and 0x2000000 added.
    EXPECT_EQ(g->ul_Flags2, 0x35u);
    s.perSet = 500;
    EXPECT_EQ(Load(s, 23)->ul_NbPerSet, 500u);
    // Durations of 64 and above become 255 up to version 20.
    s.atlas[2] = 64;
    // The duration is one byte: 63 x 4 = 252 still fits, but 64 x 4 = 256 does not, hence the
    // fixed 255.
    EXPECT_EQ(Load(s, 20)->uc_FrameDuration, 255);
    EXPECT_EQ(Load(s, 21)->uc_FrameDuration, 64);
    // Before version 9 only the particle count is read.
    PRT_tdst_Generator* old = Load(s, 8);
    // The settings still hold flags and a rate, so the zeros show that these were not read. The
    // impact event's default is -1, since 0 would be a value like any other.
    EXPECT_EQ(old->ul_Flags, 0u);
    EXPECT_FLOAT_EQ(old->f_Rate, 0.0f);
    EXPECT_EQ(old->l_ImpactEvent, -1);
}

TEST_F(LoadTest, ResourcesShorterThanTheirVersionNeedsAreRejected)
{
    fix::ParticleGenerator s;
    s.emitterKey = 0x0E000400;
    s.particleObjectKey = 0x0E000401;
    for (uint32_t version : {8u, 9u, 10u, 11u, 12u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u})
    {
        SCOPED_TRACE(version);
        const size_t size = fix::ParticleGeneratorData(s, version).size();
        // cut is the number of bytes missing, from a single one up to the whole resource, so every
        // possible shorter length is tried. ASSERT stops at the first one that loads.
        for (size_t cut = 1; cut <= size; cut++)
            ASSERT_EQ(Load(s, version, cut), nullptr) << cut;
        // Whole, it loads; its keys go to the loader only then.
        EXPECT_NE(Load(s, version), nullptr);
    }
}

TEST_F(LoadTest, DuplicateCopiesTheRecordWithCountZeroAndReinitChangesTheStamp)
{
    fix::ParticleGenerator s;
    PRT_tdst_Generator* g = Load(s, 23);
    // Changed after loading, so the copy must come from the live record and not from the stored
    // data.
    g->ul_Flags |= 0x80;
    GOBJ_tdst_Object* c = PRT_Duplicate(&g->st_Header);
    ASSERT_NE(c, nullptr);
    // The copy arrives with a count of zero, so the caller must take the first reference; the
    // count of 1 checked below is this one.
    m_generators.push_back(GOBJ_AddRef(c));
    auto* copy = reinterpret_cast<PRT_tdst_Generator*>(c);
    EXPECT_EQ(c->l_RefCount, 1);
    EXPECT_EQ(copy->ul_Flags, g->ul_Flags);
    EXPECT_FLOAT_EQ(copy->f_Rate, g->f_Rate);
    const uint32_t stamp = g->ul_Stamp;
    // Called through the type table to check that the entry is filled in. Reinit and PRT_Touch
    // each raise the stamp by exactly one.
    GOBJ_TypeTable[GOBJ_C_Type_ParticleGenerator].pfn_Reinit(&g->st_Header);
    EXPECT_EQ(g->ul_Stamp, stamp + 1);
    PRT_Touch(g, -1);
    EXPECT_EQ(g->ul_Stamp, stamp + 2);
    EXPECT_EQ(PRT_Duplicate(nullptr), nullptr);
}
} // namespace
