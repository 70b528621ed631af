// Particle generators: the block, strand placement by mode, the mesh and
// its ground quads, the frame draw list and its clock.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "CLRops.h"
#include "DISwork.h"
#include "DisplayWorld.h"
#include "EffectTestSupport.h"
#include "GEOskin.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "MDFparticles.h"
#include "ModifierEffectsWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "ParticleObjects.h"
#include "ENGloop.h"
#include "TEXture/TEXprivate.h"
#include "base/memory/Allocator.h"
#include "PCClock.h"

namespace
{
// Follows a type 23 modifier from its block to the driver. Generate places strands on a geometry,
// AllocBuffers sizes the mesh for that number of strands, BuildMesh fills vertices, triangles and
// colours, Register queues the modifier and DrawAll draws the queue and empties it; the tests call
// them in this order because each step uses what the one before left. The draw list and the frame
// clock are global, so the fixture resets them. Type 30 modifiers, which step another object's
// particle generator, are covered as well.
class ParticleGeneratorTest : public DisplayModifierTest
{
protected:
    void SetUp() override
    {
        DisplayModifierTest::SetUp();
        MDF_gst_ParticleDrawList.ul_Count = 0;
        MDF_gst_ParticleDrawList.f_Clock = 0.0f;
        // Base face (0,0,0) (1,0,0) (0,1,0); tip face the same one unit up.
        m_faces = GEO_Create(7, 0, 0, 0);
        const MATH_tdst_Vector v[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
        std::memcpy(m_faces->dst_Point.Get(), v, sizeof v);
    }
    void TearDown() override
    {
        // The list outlives the test, so an entry left in it would name a modifier of a test that
        // is over.
        MDF_gst_ParticleDrawList.ul_Count = 0;
        GOBJ_Release(&m_faces->st_Header);
        DisplayModifierTest::TearDown();
        g_PCClock.m_f_FrameSeconds = 0.0f;
    }
    MDF_tdst_ParticleGenerator* Make(const fix::ParticleGeneratorBlock& b)
    {
        // Each call uses a new host, so generators made in one test do not share a list. The
        // modifier itself stays in m_last for the calls that need it instead of its data; after a
        // refused block both are null.
        MDF_tdst_Modifier* m = LoadOne(MakeHost(), 23, fix::ParticleGeneratorBlockBytes(b));
        m_last = m;
        return m ? static_cast<MDF_tdst_ParticleGenerator*>(m->p_Data) : nullptr;
    }
    GEO_tdst_Object* m_faces = nullptr;
    MDF_tdst_Modifier* m_last = nullptr;
};
} // namespace

TEST_F(ParticleGeneratorTest, StrandCountsByMode)
{
    struct Case
    {
        uint32_t mode;
        int32_t u, v;
        // Mode 0 multiplies the counts, 3 by 2 giving 6, and a negative count gives no strands. In
        // mode 1, 7 and 4 give 4. Modes 2 and 5 both fill 5 of the 9 places of a 3 by 3 grid but
        // differ at the small end: for 1 by 1 mode 2 places nothing and mode 5 places one.
        uint32_t strands;
    } cases[] = {
        {0, 1, 1, 1}, {0, 3, 2, 6}, {0, -2, 3, 0}, {1, 7, 4, 4}, {2, 3, 3, 5},
        {2, 1, 1, 0}, {2, 1, 5, 0}, {5, 3, 3, 5},  {5, 2, 2, 2}, {5, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " u " << c.u << " v " << c.v);
        fix::ParticleGeneratorBlock b;
        b.Mode = c.mode;
        // The block stores unsigned words, so -2 travels as 0xFFFFFFFE. The generator has to read
        // it as signed, or the product with 3 would be an enormous strand count.
        b.CountU = uint32_t(c.u);
        b.CountV = uint32_t(c.v);
        MDF_tdst_ParticleGenerator* p = Make(b);
        ASSERT_NE(p, nullptr);
        MDF_ParticleGenerator_Generate(p, m_faces, 0.0f);
        EXPECT_EQ(p->ul_NumStrands, c.strands);
        for (uint32_t i = 0; i < p->ul_NumStrands; i++)
        {
            const MDF_tdst_ParticleStrand& s = p->dst_Strands[i];
            EXPECT_GE(s.st_Base.x + s.st_Base.y, 0.0f);
            EXPECT_NEAR(s.st_Dir.z, 1.0f, 1e-5f); // tip face one unit above, same coordinates
            // Base and tip faces are one unit apart at equal coordinates, yet the direction is
            // kept normalised and the length separately.
            EXPECT_EQ(s.f_Length, 1.0f);
        }
    }
}

TEST_F(ParticleGeneratorTest, SingleGridStrandSitsAtTheFaceCentre)
{
    MDF_tdst_ParticleGenerator* p = Make({});
    MDF_ParticleGenerator_Generate(p, m_faces, 0.0f);
    ASSERT_EQ(p->ul_NumStrands, 1u);
    // The middle of the grid is halfway along both edges from the face's first point: (0,0,0) +
    // 0.5 * (1,0,0) + 0.5 * (0,1,0). That is the centre of the square the edges span and lies on
    // the triangle's long side.
    EXPECT_FLOAT_EQ(p->dst_Strands[0].st_Base.x, 0.5f);
    EXPECT_FLOAT_EQ(p->dst_Strands[0].st_Base.y, 0.5f);
    // Too few face vertices: nothing placed, no read past the points.
    GEO_tdst_Object* small = GEO_Create(3, 0, 0, 0);
    MDF_tdst_ParticleGenerator* q = Make({});
    MDF_ParticleGenerator_Generate(q, small, 0.0f);
    EXPECT_EQ(q->ul_NumStrands, 0u);
    GOBJ_Release(&small->st_Header);
}

TEST_F(ParticleGeneratorTest, BuffersAndTriangleIndicesWithGroundQuads)
{
    // No ground, one ground quad per strand, and a single ground quad shared by the whole
    // generator.
    for (uint32_t flags : {0u, 0x1u, 0x9u})
    {
        SCOPED_TRACE(flags);
        fix::ParticleGeneratorBlock b;
        b.Flags = flags;
        b.CountU = 2;
        b.CountV = 2;
        MDF_tdst_ParticleGenerator* p = Make(b);
        MDF_ParticleGenerator_Generate(p, m_faces, 0.0f);
        ASSERT_EQ(p->ul_NumStrands, 4u);
        MDF_ParticleGenerator_AllocBuffers(p);
        // Four strands take 4 vertices each, 16 in total. Ground quads for each strand double that
        // to 32, while the shared quad adds just 4 and gives 20. Triangles follow at two a quad: 8
        // for the strands, then 8 or 2 for the ground.
        const uint32_t vertices = flags == 0 ? 16 : flags == 1 ? 32 : 20;
        EXPECT_EQ(p->st_Geometry.l_NbPoints, int32_t(vertices));
        EXPECT_EQ(p->st_Geometry.l_NbElements, flags ? 2 : 1);
        EXPECT_EQ(p->st_Strands.l_NbTriangles, 8);
        EXPECT_EQ(p->st_Ground.l_NbTriangles, flags == 0 ? 0 : flags == 1 ? 8 : 2);
        MDF_ParticleGenerator_BuildMesh(p, {0.0f, -10.0f, 0.5f}, nullptr, 0.0f);
        // Strand and ground triangles lie one after the other in the same array and index the same
        // vertices, so one bound covers both ranges.
        const uint32_t triangles = uint32_t(p->st_Strands.l_NbTriangles + p->st_Ground.l_NbTriangles);
        for (uint32_t t = 0; t < triangles; t++)
            for (uint16_t i : p->dst_Triangles[t].auw_Index)
            {
                EXPECT_LT(i, vertices) << "triangle " << t;
            }
        // A strand's quad spans twice the half width across its base.
        EXPECT_NEAR(mdfv::Distance(p->dst_Vertices[0], p->dst_Vertices[1]), 0.2f, 1e-5f);
        if (flags == 1) // the ground quad of the first strand lies around its base
        {
            // Ground vertices start after the 16 strand vertices. Corners 16 and 19 are opposite
            // each other, so their distance is the diagonal of a square with side 0.2, about
            // 0.283, and their midpoint is the strand's base.
            EXPECT_NEAR(mdfv::Distance(p->dst_Vertices[16], p->dst_Vertices[19]), 2.0f * std::sqrt(2.0f) * 0.1f, 1e-5f);
            EXPECT_NEAR(mdfv::Distance(mdfv::Mul(mdfv::Add(p->dst_Vertices[16], p->dst_Vertices[19]), 0.5f),
                                       p->dst_Strands[0].st_Base),
                        0.0f, 1e-5f);
        }
    }
}

TEST_F(ParticleGeneratorTest, DrawListHolds128AndTheClockWraps)
{
    MDF_tdst_ParticleGenerator* p = Make({});
    // Two registrations more than the list holds: the surplus is dropped without growing the count
    // or writing past the entries.
    for (int i = 0; i < 130; i++)
        MDF_ParticleGenerator_Register(m_last, nullptr);
    EXPECT_EQ(MDF_gst_ParticleDrawList.ul_Count, 128u);
    EXPECT_EQ(p->uc_Rebuild, 0u);
    g_PCClock.m_f_FrameSeconds = 0.02f;
    // 3599.99 + 0.02 passes 3600 by 0.01, and that remainder is kept instead of restarting at
    // zero. Near 3600 a float moves in steps of about 0.00024, hence the wide tolerance.
    MDF_gst_ParticleDrawList.f_Clock = 3599.99f;
    MDF_ParticleGenerator_DrawAll();
    EXPECT_EQ(MDF_gst_ParticleDrawList.ul_Count, 0u);
    EXPECT_NEAR(MDF_gst_ParticleDrawList.f_Clock, 0.01f, 1e-3f);
    // A frame without any generator restarts the clock.
    MDF_ParticleGenerator_DrawAll();
    EXPECT_EQ(MDF_gst_ParticleDrawList.f_Clock, 0.0f);
    // A destroyed generator's entry is not drawn.
    MDF_ParticleGenerator_Register(m_last, nullptr);
    // The load linked the modifier into its owner's list, so it is taken out before it is
    // destroyed.
    MDF_UnlinkModifier(m_last->pst_Owner, m_last);
    MDF_DestroyModifier(m_last);
    // The destroy blanks the pointer in the queued entry, and the draw has to step over that null
    // entry.
    EXPECT_EQ(MDF_gst_ParticleDrawList.ast_Entries[0].pst_Modifier, nullptr);
    MDF_ParticleGenerator_DrawAll();
}

TEST_F(ParticleGeneratorTest, BlockFieldsColoursHalvedUpToVersion3AndCountsChecked)
{
    // The two versions on either side of the change: 3 still blends both colours halfway to 0, 4
    // takes them as stored.
    for (uint32_t version : {3u, 4u})
    {
        fix::ParticleGeneratorBlock b;
        b.Version = version;
        b.BaseColour = 0xFF80FF40u;
        b.GroundColour = 0x80FFFFFFu;
        b.Id = 9;
        b.Mode = 3;
        // In mode 3 the strands come from the block itself, each as a base followed by a
        // direction. They are present right after loading, without a call to Generate.
        b.Strands = {{1, 2, 3, 0, 0, 1}, {4, 5, 6, 0, 1, 0}};
        MDF_tdst_ParticleGenerator* p = Make(b);
        ASSERT_NE(p, nullptr);
        const bool halve = version <= 3;
        EXPECT_EQ(p->ul_BaseColour, halve ? CLR_Blend(0, 0xFF80FF40u, 0.5f) : 0xFF80FF40u);
        EXPECT_EQ(p->ul_GroundColour, halve ? CLR_Blend(0, 0x80FFFFFFu, 0.5f) : 0x80FFFFFFu);
        EXPECT_EQ(p->ul_Id, 9u);
        ASSERT_EQ(p->ul_NumStrands, 2u);
        EXPECT_EQ(p->dst_Strands[1].st_Base.y, 5.0f);
        EXPECT_EQ(p->dst_Strands[1].st_Dir.y, 1.0f);
        // The id stored in the block is what the lookup matches, so the modifier can be found by 9
        // without knowing its place in the list.
        EXPECT_EQ(MDF_FindModifier(m_last->pst_Owner, 23, MDF_C_Find_ById, 9), m_last);
    }
    // Mode 4 weight records before version 7 are stepped over: no strands.
    fix::ParticleGeneratorBlock w;
    w.Mode = 4;
    // Bones and weights are packed four to a word with the first influence in the low byte: bone 1
    // with weight 0xFF, the other three unused.
    w.Weights = {{{1, 2, 3}, 0x00000001u, 0x000000FFu}};
    MDF_tdst_ParticleGenerator* skinned = Make(w);
    ASSERT_EQ(skinned->ul_NumStrands, 1u);
    EXPECT_EQ(skinned->dst_Weights[0].auc_Weight[0], 0xFF);
    w.Version = 6;
    // The older block is still accepted and yields a generator, only one without strands.
    EXPECT_EQ(Make(w)->ul_NumStrands, 0u);

    // Counts larger than the block are refused before anything is made.
    fix::ParticleGeneratorBlock big;
    big.Mode = 3;
    big.Strands = {{0, 0, 0, 0, 0, 1}};
    auto bytes = fix::ParticleGeneratorBlockBytes(big);
    const uint32_t huge = 0x10000000;
    // Offset 16 holds the strand count. The block still carries a single strand, so more than 268
    // million are claimed for 24 bytes of data, and the load reports 0 bytes read.
    std::memcpy(&bytes[16], &huge, 4);
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{23, 0, bytes}})), 0u);
    w.Version = 7;
    bytes = fix::ParticleGeneratorBlockBytes(w);
    bytes.resize(bytes.size() - 60); // cut inside the weight record
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{23, 0, bytes}})), 0u);
}

TEST_F(ParticleGeneratorTest, SkinnedStrandsFollowTheirBone)
{
    // A one-point skin whose only entry is bone 1, posed by the owner's
    // second additional matrix; slot 0 stays the identity.
    GEO_tdst_Object* g = GEO_Create(1, 0, 0, 0);
    auto* skin = static_cast<GEO_tdst_Skin*>(TEX_p_AllocZero(sizeof(GEO_tdst_Skin)));
    skin->uw_NbBones = 1;
    skin->dpst_Bones = static_cast<Ptr32<GEO_tdst_SkinBone>*>(TEX_p_AllocZero(sizeof(Ptr32<GEO_tdst_SkinBone>)));
    auto* bone = static_cast<GEO_tdst_SkinBone*>(TEX_p_AllocZero(sizeof(GEO_tdst_SkinBone)));
    // The skin entry names its bone by number, and the weight records use the same numbers. Entry
    // 0 of the skin is therefore bone 1, and bone 0 has no entry at all.
    bone->uw_Bone = 1;
    bone->uw_NbWeights = 1;
    MTX_SetIdentity(&bone->st_Offset);
    bone->dul_Weights = static_cast<uint32_t*>(TEX_p_AllocZero(4u + 16u));
    bone->dul_Weights[0] = 0x3F800000u; // weight 1 on point 0
    skin->dpst_Bones[0] = bone;
    g->p_Skin = skin;

    fix::ParticleGeneratorBlock b;
    b.Mode = 4;
    b.Options = 2; // reference point: the source object, here none, so the origin
    // Ground quads are asked for on purpose: a skinned generator clears the flag, as checked after
    // Generate.
    b.Flags = MDF_C_PGen_Ground;
    // Four records, each a rest position, packed bone numbers and packed weights. In the second,
    // the full weight on bone 200 is ignored and does not dilute bone 1. In the last, 0x7F + 0x80
    // = 127 + 128 = 255, so the two halves add up to one full weight.
    b.Weights = {{{1, 0, 0}, 0x01u, 0xFFu},        // bone 1 in full
                 {{0, 2, 0}, 0xC8'01u, 0xFF'FFu},  // bone 200 is past the skin: only bone 1 counts
                 {{0, 0, 3}, 0x00u, 0xFFu},        // bone 0: a slot without entry, stays put
                 {{2, 0, 0}, 0x01'01u, 0x80'7Fu}}; // two halves of bone 1
    OBJ_tdst_GameObject* owner = MakeHost(OBJ_C_IdentityFlag_BaseObject);
    MDF_tdst_Modifier* m = LoadOne(owner, 23, fix::ParticleGeneratorBlockBytes(b));
    ASSERT_NE(m, nullptr);
    auto* p = static_cast<MDF_tdst_ParticleGenerator*>(m->p_Data);
    // Two matrices, so that index 1 exists for bone 1.
    OBJ_SetAdditionalMatrices(owner, 2, 0);
    auto* matrices = reinterpret_cast<MATH_tdst_Matrix*>(owner->pst_Base->pst_AddMatrices->p_Array.Get());
    d->pst_CurrentGameObject = nullptr;

    const MATH_tdst_Vector moves[] = {{0, 0, 0}, {0, 0, 2}, {3, -1, 0.5f}};
    for (const MATH_tdst_Vector& t : moves)
    {
        SCOPED_TRACE(testing::Message() << "bone at " << t.x << " " << t.y << " " << t.z);
        MTX_SetIdentity(&matrices[1]);
        matrices[1].st_T = t;
        // The translation bit goes together with st_T: it marks the matrix as more than an
        // identity, so that the offset counts.
        matrices[1].ul_Type |= MATH_Cul_Translation;
        MDF_ParticleGenerator_Generate(p, g, 0.0f, owner);
        // No buffers are built here, so the rebuild mark is cleared by hand before the next
        // position is tried.
        p->uc_Rebuild = 0;
        ASSERT_EQ(p->ul_NumStrands, 4u);
        ASSERT_NE(p->dst_Strands, nullptr);
        EXPECT_FALSE(p->ul_Flags & MDF_C_PGen_Ground);
        // For the move (3, -1, 0.5) the first strand goes from (1, 0, 0) to (4, -1, 0.5). The
        // third keeps its rest position in every round.
        const MATH_tdst_Vector expected[] = {{1 + t.x, t.y, t.z}, {t.x, 2 + t.y, t.z}, {0, 0, 3}, {2 + t.x, t.y, t.z}};
        for (uint32_t k = 0; k < 4; k++)
        {
            const MDF_tdst_ParticleStrand& s = p->dst_Strands[k];
            EXPECT_NEAR(s.st_Base.x, expected[k].x, 1e-4f) << k;
            EXPECT_NEAR(s.st_Base.y, expected[k].y, 1e-4f) << k;
            EXPECT_NEAR(s.st_Base.z, expected[k].z, 1e-4f) << k;
            // Directions point from the reference point, here the origin, to the moved base. For
            // the base (4, -1, 0.5) the distance is about 4.153, giving a direction x of 0.963 and
            // z of 0.120. The strand's own length stays 1 whatever this distance is.
            const float len = mdfv::Length(expected[k]);
            EXPECT_NEAR(s.st_Dir.x, expected[k].x / len, 1e-4f) << k;
            EXPECT_NEAR(s.st_Dir.z, expected[k].z / len, 1e-4f) << k;
            EXPECT_EQ(s.f_Length, 1.0f);
        }
    }

    // Without option bits and without normals, or without a skin: no strands.
    fix::ParticleGeneratorBlock plain = b;
    plain.Options = 0;
    MDF_tdst_ParticleGenerator* q = Make(plain);
    // The normals are put back straight after the call, since the geometry is used again below and
    // then released.
    const Ptr32<MATH_tdst_Vector> normals = g->dst_PointNormal;
    g->dst_PointNormal = nullptr;
    MDF_ParticleGenerator_Generate(q, g, 0.0f, owner);
    g->dst_PointNormal = normals;
    EXPECT_EQ(q->dst_Strands, nullptr);
    q = Make(b);
    // The generator that gets nothing from the unskinned mesh is used again with the skinned one
    // and then has strands: a failed attempt does not stick.
    MDF_ParticleGenerator_Generate(q, m_faces, 0.0f, owner);
    EXPECT_EQ(q->dst_Strands, nullptr);
    MDF_ParticleGenerator_Generate(q, g, 0.0f, owner);
    EXPECT_NE(q->dst_Strands, nullptr);
    GOBJ_Release(&g->st_Header);
}

TEST_F(ParticleGeneratorTest, CopyOwnsItsArrays)
{
    fix::ParticleGeneratorBlock b;
    b.Mode = 3;
    b.Strands = {{1, 2, 3, 0, 0, 1}};
    MDF_tdst_ParticleGenerator* p = Make(b);
    MDF_tdst_Modifier* source = m_last;
    // Passing a generator's data as the third argument makes the new modifier a copy of it.
    MDF_tdst_Modifier* copy = MDF_CreateModifier(MakeHost(), 23, p);
    ASSERT_NE(copy, nullptr);
    auto* c = static_cast<MDF_tdst_ParticleGenerator*>(copy->p_Data);
    EXPECT_NE(c->dst_Strands, p->dst_Strands);
    // The copy starts with a rebuild pending, since it has to get mesh buffers of its own.
    EXPECT_EQ(c->uc_Rebuild, 1u);
    EXPECT_TRUE(c->ul_Flags & MDF_C_PGen_Copy);
    // Destroying the source before reading the copy shows that the strands do not live in shared
    // memory.
    MDF_UnlinkModifier(source->pst_Owner, source);
    MDF_DestroyModifier(source);
    EXPECT_EQ(c->ul_NumStrands, 1u);
    if (c->dst_Strands)
    {
        EXPECT_EQ(c->dst_Strands[0].st_Base.z, 3.0f);
    }
    MDF_DestroyModifier(copy);

    // A skinned copy keeps its weight records after the source is gone.
    fix::ParticleGeneratorBlock w;
    w.Mode = 4;
    w.Weights = {{{1, 2, 3}, 0x01u, 0xFFu}};
    p = Make(w);
    source = m_last;
    copy = MDF_CreateModifier(MakeHost(), 23, p);
    ASSERT_NE(copy, nullptr);
    c = static_cast<MDF_tdst_ParticleGenerator*>(copy->p_Data);
    MDF_UnlinkModifier(source->pst_Owner, source);
    MDF_DestroyModifier(source);
    ASSERT_EQ(c->ul_NumStrands, 1u);
    ASSERT_NE(c->dst_Weights, nullptr);
    // Rest position and bone number are read after the source's destruction, which covers the
    // weight array as the strand array was covered above.
    EXPECT_EQ(c->dst_Weights[0].st_Rest.z, 3.0f);
    EXPECT_EQ(c->dst_Weights[0].auc_Bone[0], 1u);
    MDF_DestroyModifier(copy);
}

TEST_F(ParticleGeneratorTest, ParticleLinkBlockIsSixteenBytes)
{
    // Four words make the sixteen bytes. The third is the flags; the last, all ones, names no
    // object, so the particle pointer stays null.
    MDF_tdst_Modifier* m = LoadOne(MakeHost(), 30, Words({7, 8, 1, 0xFFFFFFFFu}));
    ASSERT_NE(m, nullptr);
    const auto* l = static_cast<const MDF_tdst_ParticleLink*>(m->p_Data);
    EXPECT_EQ(l->ul_Flags, 1u);
    EXPECT_EQ(l->pst_Particle.Get(), nullptr);
    // Three words are four bytes short, and the load reports nothing read.
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{30, 0, Words({7, 8, 1})}})), 0u);
}

TEST_F(ParticleGeneratorTest, ALinkStepsTheParticleObjectsGeneratorWithTheOwnerAsEmitter)
{
    fix::ParticleGenerator desc;
    desc.rate = 10.0f;
    PRT_tdst_Generator* g = LoadParticleGenerator(desc);
    ASSERT_NE(g, nullptr);
    OBJ_tdst_GameObject* particles = WorldTest::Make(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    // The visual takes its own reference to the generator; the one from loading stays with the
    // test and is released at the end.
    ShowParticles(particles, g);
    OBJ_tdst_GameObject* owner = MakeHost();
    MDF_tdst_Modifier* m = LoadOne(owner, 30, Words({7, 8, 1, 0xFFFFFFFFu}));
    auto* l = static_cast<MDF_tdst_ParticleLink*>(m->p_Data);
    // The block was loaded without a particle object, so the link is made by hand.
    l->pst_Particle = particles;

    // Half a second at 10 a second: five particles, from the link alone.
    ENG_gi_LoopRunning = 1;
    g_PCClock.m_f_FrameSeconds = 0.5f;
    // The stepping happens in Unapply, which also makes the link's owner the generator's emitter.
    MDF_ParticleLink_Unapply(m, nullptr);
    EXPECT_EQ(g->pst_Emitter.Get(), owner);
    EXPECT_EQ(g->ul_Flags & 0xC40000u, 0xC40000u);
    PRT_tdst_Instance* in = PRT_GetInstance(OBJ_pst_GetVisual(particles));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(PRT_CountLive(in), 5u);

    // Flag bit 0 clear drops the triangle emission; with the loop stopped
    // nothing is stepped.
    l->ul_Flags = 0;
    ENG_gi_LoopRunning = 0;
    MDF_ParticleLink_Unapply(m, nullptr);
    // 0xC40000 without 0x800000 is 0x440000: clearing the link's flag takes away that one bit and
    // leaves the other two set.
    EXPECT_EQ(g->ul_Flags & 0xC40000u, 0x440000u);
    // The instance is kept and its particles are unchanged, although the frame time is still half
    // a second.
    EXPECT_EQ(PRT_GetInstance(OBJ_pst_GetVisual(particles)), in);
    EXPECT_EQ(PRT_CountLive(in), 5u);
    GOBJ_Release(&g->st_Header);
}

TEST_F(ParticleGeneratorTest, TheDrawHandsTheStrandColoursToTheDriver)
{
    fix::ParticleGeneratorBlock b;
    b.CountU = 2;
    b.CountV = 1;
    b.BaseColour = 0xFF102030u;
    b.TipColour = 0x80405060u;
    MDF_tdst_ParticleGenerator* p = Make(b);
    MDF_ParticleGenerator_Generate(p, m_faces, 0.0f);
    MDF_ParticleGenerator_AllocBuffers(p);
    MDF_ParticleGenerator_BuildMesh(p, {0.0f, -10.0f, 0.5f}, nullptr, 0.0f);
    MDF_ParticleGenerator_Register(m_last, nullptr);
    // The generator gets a plain pointer to the material, without a reference. That is why it is
    // cleared again before the material is released, so teardown does not meet a dead pointer.
    MTL_tdst_Material* material = fix::DisplayWorld::Textured(-1);
    p->pst_Material = &material->st_Header;
    // Whatever the buffer held before, the driver sees the strands' colours.
    std::memset(DISP_pst_Work(d)->aul_Colors, 0xAB, 64);

    std::vector<uint32_t> seen;
    // The colours are copied inside the driver call, since the display's colour pointers are set
    // back once the draw is over. The assertion in here leaves just the callback; the size check
    // after the draw catches the case where nothing was copied.
    fix::RecordingDriver::Get().onCall = [&](const fix::DriverCall& c)
    {
        if (c.slot != 10)
            return;
        const uint32_t* colours = DISP_pst_Work(d)->pul_DriverColors.Get();
        ASSERT_NE(colours, nullptr);
        seen.assign(colours, colours + p->st_Geometry.l_NbPoints);
    };
    MDF_ParticleGenerator_DrawAll();
    // The callback refers to locals of this test and must be gone before they are.
    fix::RecordingDriver::Get().onCall = nullptr;
    ASSERT_EQ(seen.size(), 8u);
    for (uint32_t i = 0; i < 8; i++)
        EXPECT_EQ(seen[i], p->dul_Colours[i]) << i;
    // Within a strand's four vertices the first two carry the base colour and the last two the tip
    // colour.
    EXPECT_EQ(seen[0], 0xFF102030u);
    EXPECT_EQ(seen[2], 0x80405060u);
    EXPECT_EQ(DISP_pst_Work(d)->pul_SourceColors.Get(), DISP_pst_Work(d)->aul_Colors);
    p->pst_Material = nullptr;
    GOBJ_Release(&material->st_Header);
}

TEST_F(ParticleGeneratorTest, TheDrawLightsTheStrandsWithTheDefaultLightSet)
{
    fix::ParticleGeneratorBlock b;
    MDF_tdst_ParticleGenerator* p = Make(b);
    MTL_tdst_Material* material = fix::DisplayWorld::Textured(-1);
    p->pst_Material = &material->st_Header;
    auto* sets = static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2 * sizeof(uint32_t)));
    auto* table = static_cast<Ptr32<void>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2 * sizeof(Ptr32<void>)));
    table[0] = &sets[0];
    table[1] = &sets[1];
    d->st_LightSets = {2, table};
    // Visuals name no set of their own, so only the display's default counts.
    struct Case
    {
        int32_t defaultSet;
        const void* selected; // null: nothing selected
    };
    // With two sets in the table 0 and 1 are valid; -1 stands below the range and 2 is the first
    // index past it. Both select nothing.
    const Case cases[] = {{1, &sets[1]}, {0, &sets[0]}, {-1, nullptr}, {2, nullptr}};
    for (const Case& c : cases)
    {
        d->l_DefaultLightSet = c.defaultSet;
        MDF_ParticleGenerator_Generate(p, m_faces, 0.0f);
        // Buffers are allocated when Generate asks for it, so later rounds can use the ones they
        // have.
        if (p->uc_Rebuild)
            MDF_ParticleGenerator_AllocBuffers(p);
        MDF_ParticleGenerator_BuildMesh(p, {0.0f, -10.0f, 0.5f}, nullptr, 0.0f);
        MDF_ParticleGenerator_Register(m_last, nullptr);
        // Calls recorded in earlier rounds would otherwise be found by the searches below and add
        // to the count.
        fix::RecordingDriver::Get().Clear();
        MDF_ParticleGenerator_DrawAll();
        const std::vector<fix::DriverCall> calls = fix::RecordingDriver::Get().calls;
        const auto light =
            std::find_if(calls.begin(), calls.end(), [](const fix::DriverCall& k) { return k.slot == 19; });
        const auto draw =
            std::find_if(calls.begin(), calls.end(), [](const fix::DriverCall& k) { return k.slot == 10; });
        // The strands are drawn in every case: a missing light set leaves out the selection, not
        // the draw.
        ASSERT_NE(draw, calls.end()) << c.defaultSet;
        if (!c.selected)
        {
            EXPECT_EQ(light, calls.end()) << c.defaultSet;
            continue;
        }
        ASSERT_NE(light, calls.end()) << c.defaultSet;
        EXPECT_LT(light - calls.begin(), draw - calls.begin()) << "the set is chosen before the strands are drawn";
        EXPECT_EQ(fix::RecordingDriver::Get().Count(19), 1u);
        EXPECT_EQ(light->args, std::vector<uint64_t>{reinterpret_cast<uintptr_t>(c.selected)});
    }
    // The display lets go of the table before its memory is freed.
    d->st_LightSets = {};
    nok::Free(table);
    nok::Free(sets);
    p->pst_Material = nullptr;
    GOBJ_Release(&material->st_Header);
}
