// Snap vertices, vertex wave and mirror on the display's work buffer.
#include <cmath>

#include "DISdata.h"
#include "DISwork.h"
#include "DeformerClothWriter.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "MDFdeform.h"
#include "Math/MATHfloat.h"
#include "Math/MATHmatrix.h"
#include "MdfDisplaySupport.h"
#include "MdfVecExpect.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"

namespace
{
// Checks three deformers against a display whose work buffer holds the moved points. A test binds
// a mesh to an object and calls BeginDraw before a fresh run, so that the deformer starts from the
// mesh's own points. Wave and mirror then write the work copy and make it current, while a snap
// writes whichever points are current. Meshes and drawn objects are listed so that teardown can
// unbind and release them.
class DeformTest : public WorkBufferTest
{
protected:
    void TearDown() override
    {
        // Unbinding comes first, so that no drawn object's visual still points at a mesh when the
        // meshes are released.
        for (OBJ_tdst_GameObject* o : m_drawn)
            OBJ_pst_GetVisual(o)->pst_Object = nullptr;
        for (GEO_tdst_Object* g : m_geometries)
            GOBJ_Release(&g->st_Header);
        g_PCClock.m_f_FrameSeconds = 0.0f;
        WorkBufferTest::TearDown();
    }

    GEO_tdst_Object* Geometry(std::vector<MATH_tdst_Vector> points, int32_t colours = 0)
    {
        GEO_tdst_Object* g = GEO_Create(static_cast<int32_t>(points.size()), 0, 0, colours);
        for (size_t i = 0; i < points.size(); i++)
        {
            g->dst_Point[i] = points[i];
            g->dst_PointNormal[i] = {0.6f, 0.0f, 0.8f};
        }
        m_geometries.push_back(g);
        return g;
    }
    // An object drawing the geometry, made the display's current object.
    OBJ_tdst_GameObject* Drawn(GEO_tdst_Object* g)
    {
        OBJ_tdst_GameObject* o = MakeHost(OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject);
        OBJ_pst_GetVisual(o)->pst_Object = &g->st_Header;
        m_drawn.push_back(o);
        return o;
    }
    // A new draw: the current points are the geometry's own.
    void BeginDraw(OBJ_tdst_GameObject* o, GEO_tdst_Object* g)
    {
        // Clearing the flag tells the deformers that no work copy is current. Left set, the next
        // one would go on from the points the last one moved.
        m_display->ul_PassFlags &= ~DISP_C_Pass_Skinned;
        m_display->pst_CurrentPoints = g->dst_Point;
        m_display->pst_CurrentGameObject = o;
    }
    MDF_tdst_Modifier* LoadOne(OBJ_tdst_GameObject* o, uint32_t type, std::vector<uint8_t> block)
    {
        Load(o, fix::ModifierList({{type, 0, std::move(block)}}));
        // Callers pass a host without modifiers, so the head is the record just loaded, or null if
        // it was refused.
        return o->pst_Extended->pst_Modifiers;
    }
    std::vector<GEO_tdst_Object*> m_geometries;
    std::vector<OBJ_tdst_GameObject*> m_drawn;
};
} // namespace

TEST_F(DeformTest, WaveBlockAndPhaseWrap)
{
    OBJ_tdst_GameObject* o = MakeHost();
    fix::VertexWaveBlock b;
    b.Size = 24;
    b.ElementMaterial = 5;
    b.Phase = 6.0f;
    std::vector<uint8_t> list =
        fix::ModifierList({{1, 0, fix::VertexWaveBlockBytes(b)}, {12, 0, fix::MirrorBlock(2, 1.5f)}});
    Load(o, list);
    const auto mods = List(o);
    // Finding the mirror intact behind the wave shows that the loader stepped over the whole wave
    // block and met the next type word in the right place.
    ASSERT_EQ(mods.size(), 2u);
    auto* w = static_cast<MDF_tdst_VertexWave*>(mods[0]->p_Data);
    // An old block: element -1 whatever its word, and still 28 bytes.
    EXPECT_EQ(w->l_ElementMaterial, -1);
    auto* m = static_cast<MDF_tdst_Mirror*>(mods[1]->p_Data);
    EXPECT_EQ(m->ul_Axis, 2u);
    EXPECT_EQ(m->f_Offset, 1.5f);
    EXPECT_EQ(mods[0]->ul_Flags, 0u);

    GEO_tdst_Object* g = Geometry({{0, 0, 0}});
    BeginDraw(o, g);
    g_PCClock.m_f_FrameSeconds = 0.1f;
    w->ul_Flags = 0;
    MDF_VertexWave_Apply(mods[0], g);
    // The step is 0.3: 6.0 + 0.3 = 6.3 passes a full turn, so one turn is taken off and about
    // 0.0168 is left.
    EXPECT_NEAR(w->f_Phase, 6.3f - 6.2831855f, 1e-5f);
    // Flags 0 move nothing but the points are copied and made current.
    EXPECT_EQ(m_display->ul_PassFlags & DISP_C_Pass_Skinned, DISP_C_Pass_Skinned);
    EXPECT_EQ(m_display->pst_CurrentPoints.Get(), Work());
    w->f_Speed = -1.0f;
    MDF_VertexWave_Apply(mods[0], g);
    // At speed -1 the 0.1 s frame steps the phase by -3.0, thirty times speed times seconds.
    // 0.0168 - 3.0 falls below zero, so a turn is added and the phase ends near 3.3.
    EXPECT_NEAR(w->f_Phase, 6.3f - 6.2831855f - 3.0f + 6.2831855f, 1e-4f);
}

TEST_F(DeformTest, WaveRowsMoveTheCopyOnly)
{
    GEO_tdst_Object* g = Geometry({{0.5f, 1.0f, 2.0f}, {-1.0f, 0.25f, 0.5f}});
    OBJ_tdst_GameObject* o = Drawn(g);
    struct Case
    {
        uint32_t flags;
        int axisChanged; // coordinates that move: bit 0 x, 1 y, 2 z
    };
    // Bits 0x1, 0x2 and 0x4 choose the x, y or z row, which moves the two other axes; adding 0x8
    // moves the row's own axis instead. With 0x3 the x row wins: y and z move, x stays.
    const Case cases[] = {{0x1, 6}, {0x2, 5}, {0x4, 3}, {0x1 | 0x8, 1}, {0x2 | 0x8, 2}, {0x4 | 0x8, 4}, {0x3, 6}};
    for (const Case& k : cases)
    {
        MDF_tdst_Modifier* m = MDF_CreateModifier(o, 1, nullptr);
        auto* w = static_cast<MDF_tdst_VertexWave*>(m->p_Data);
        w->ul_Flags = k.flags;
        w->f_Speed = 0.0f;
        // The cross rows scale by sin(phase), so phase 0 would leave the points still and fail
        // those cases; speed 0 holds the phase at 0.7.
        w->f_Phase = 0.7f;
        w->f_Amplitude = 0.5f;
        BeginDraw(o, g);
        MDF_VertexWave_Apply(m, g);
        for (int i = 0; i < 2; i++)
        {
            const MATH_tdst_Vector& before = g->dst_Point[i];
            const MATH_tdst_Vector& after = Work()[i];
            EXPECT_EQ(before.x != after.x, (k.axisChanged & 1) != 0) << k.flags << " " << i;
            EXPECT_EQ(before.y != after.y, (k.axisChanged & 2) != 0) << k.flags << " " << i;
            EXPECT_EQ(before.z != after.z, (k.axisChanged & 4) != 0) << k.flags << " " << i;
        }
        MDF_DestroyModifier(m);
    }
    // The plain x row: y by sin, z by cos of k x + phase.
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, 1, nullptr);
    auto* w = static_cast<MDF_tdst_VertexWave*>(m->p_Data);
    *w = {0x1, 0.7f, 0.5f, 2.0f, 0.0f, -1};
    BeginDraw(o, g);
    MDF_VertexWave_Apply(m, g);
    // With k = 2 and x = 0.5 the angle is 1.0 + 0.7 = 1.7, which puts y at about 1.496 and z at
    // about 1.936.
    ExpectVecNear(Work()[0], 0.5f, 1.0f + 0.5f * MTH_FastSin(1.0f + 0.7f), 2.0f + 0.5f * MTH_FastCos(1.0f + 0.7f));
    // The standing wave of the z cross row without colours.
    w->ul_Flags = 0x4 | 0x8;
    BeginDraw(o, g);
    MDF_VertexWave_Apply(m, g);
    // The other two axes each give a sine, of k x = 1 and k y = 2: about 0.841 + 0.909. Times 1.0
    // and sin 0.7 this lifts z from 2 to about 3.128.
    const float z = 2.0f + (MTH_FastSin(2.0f * 0.5f) + MTH_FastSin(2.0f * 1.0f)) * 2.0f * 0.5f * MTH_FastSin(0.7f);
    EXPECT_NEAR(Work()[0].z, z, 1e-5f);
    MDF_DestroyModifier(m);
}

TEST_F(DeformTest, WaveElementRangeAndColourWeights)
{
    GEO_tdst_Object* g = GEO_Create(4, 0, 2, 4);
    m_geometries.push_back(g);
    for (int i = 0; i < 4; i++)
        g->dst_Point[i] = {0, 0, 0};
    const int32_t materials[2] = {3, 8};
    const uint16_t firsts[2] = {0, 2};
    for (int e = 0; e < 2; e++)
    {
        g->dst_Element[e].l_SubMaterial = materials[e];
        g->dst_Element[e].l_NbTriangles = 1;
        GEO_AllocTriangles(&g->dst_Element[e]);
        // The first index of an element's first triangle marks where its points start; the range
        // runs up to the next element's start, or to the last point for the last element.
        g->dst_Element[e].dst_Triangles[0].auw_Index[0] = firsts[e];
    }
    for (uint32_t i = 0; i < 4; i++)
        g->dul_Colors[1 + i] = 0x80000000u;
    OBJ_tdst_GameObject* o = Drawn(g);
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, 1, nullptr);
    auto* w = static_cast<MDF_tdst_VertexWave*>(m->p_Data);
    // Points 0-1 belong to the first element, 2-3 to the last.
    struct Case
    {
        int32_t material;
        bool moved[4];
    };
    // Material 5 belongs to no element, and then the whole mesh moves.
    const Case cases[] = {
        {3, {true, true, false, false}}, {8, {false, false, true, true}}, {5, {true, true, true, true}}};
    for (const Case& k : cases)
    {
        *w = {0x1, 0.0f, 1.0f, 1.0f, 0.0f, k.material};
        BeginDraw(o, g);
        MDF_VertexWave_Apply(m, g);
        // At the origin with phase 0 the sine leaves y alone and the cosine adds the full
        // amplitude to z, so z tells which points moved.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(Work()[i].z != 0.0f, k.moved[i]) << k.material << " " << i;
    }
    // Colour top byte 0x80: half the amplitude, or half with the inverted weight.
    for (uint32_t flags : {0x11u, 0x31u})
    {
        *w = {flags, 0.0f, 1.0f, 1.0f, 0.0f, -1};
        BeginDraw(o, g);
        MDF_VertexWave_Apply(m, g);
        // The weight is 0x80 / 256 = 0.5 and its inverse 1 - 0.5 is the same; dividing by 255
        // would give 0.502 and miss the tolerance.
        EXPECT_NEAR(Work()[0].z, 0.5f * MTH_FastCos(0.0f), 1e-6f) << flags;
    }
    MDF_DestroyModifier(m);
}

TEST_F(DeformTest, MirrorMapsTheCopyAndRestoresNormals)
{
    GEO_tdst_Object* g = Geometry({{0.5f, 1.0f, 2.0f}});
    OBJ_tdst_GameObject* o = Drawn(g);
    MDF_tdst_Modifier* m = LoadOne(o, 12, fix::MirrorBlock(1, 2.0f));
    ASSERT_NE(m, nullptr);
    BeginDraw(o, g);
    MDF_Mirror_Apply(m, g);
    // Axis 1 maps x to 2 * offset - x: 4 - 0.5 = 3.5.
    ExpectVecNear(Work()[0], 3.5f, 1.0f, 2.0f);
    ExpectVecNear(g->dst_Point[0], 0.5f, 1.0f, 2.0f);
    // Apply flips the normals in the mesh itself, which is why it needs its Unapply. The points
    // need no undoing, since only the copy was moved.
    EXPECT_EQ(g->dst_PointNormal[0].x, -0.6f);
    EXPECT_EQ(m_display->pst_CurrentPoints.Get(), Work());
    MDF_Mirror_Unapply(m, g);
    EXPECT_EQ(g->dst_PointNormal[0].x, 0.6f);
    EXPECT_EQ(g->dst_PointNormal[0].z, 0.8f);

    // After a wave the mirror works on the waved copy.
    MDF_tdst_Modifier* wave = MDF_CreateModifier(o, 1, nullptr);
    *static_cast<MDF_tdst_VertexWave*>(wave->p_Data) = {0x2, 0.0f, 1.0f, 1.0f, 0.0f, -1};
    BeginDraw(o, g);
    MDF_VertexWave_Apply(wave, g);
    const float waved = Work()[0].x;
    MDF_Mirror_Apply(m, g);
    EXPECT_FLOAT_EQ(Work()[0].x, 4.0f - waved);
    MDF_Mirror_Unapply(m, g);
    MDF_DestroyModifier(wave);

    // The record: type and flags words, then 12 bytes.
    OBJ_tdst_GameObject* other = MakeHost();
    MDF_tdst_Modifier* y = LoadOne(other, 12, fix::MirrorBlock(4, -1.0f));
    EXPECT_EQ(m_consumed, 8u + 12u);
    EXPECT_EQ(static_cast<MDF_tdst_Mirror*>(y->p_Data)->ul_Axis, 4u);
}

TEST_F(DeformTest, SnapPutsPointsOnTheSourceAndUnapplyRestores)
{
    GEO_tdst_Object* own = Geometry({{0, 0, 0}, {1, 1, 1}});
    GEO_tdst_Object* src = Geometry({{5, 0, 0}, {0, 7, 0}});
    OBJ_tdst_GameObject* o = Drawn(own);
    OBJ_tdst_GameObject* s = Drawn(src);
    OBJ_pst_GetGlobalMatrix(o)->st_T = {1, 0, 0};
    OBJ_pst_GetGlobalMatrix(s)->st_T = {0, 0, 3};
    // Pairs are own index, then source index. Source 9 and own 7 are out of range, yet all three
    // pairs are kept, since the range is tested on apply and not on load.
    MDF_tdst_Modifier* m = LoadOne(o, 0, fix::SnapVerticesBlock(0xFFFFFFFFu, {{1, 0}, {0, 9}, {7, 1}}));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m_consumed, 8u + 12u + 24u);
    auto* d = static_cast<MDF_tdst_SnapVertices*>(m->p_Data);
    ASSERT_EQ(d->ul_NbPairs, 3u);
    d->pst_Source = s;
    BeginDraw(o, own);
    // No work copy is current, so the snap writes the mesh's own points and Unapply must put them
    // back. Source point (5,0,0) lies at (5,0,3) in the world; less the drawn object's (1,0,0) it
    // lands at (4,0,3).
    MDF_SnapVertices_Apply(m, own);
    // Source point (5,0,0)+(0,0,3) into the drawn object's space; pairs with
    // an index past either mesh are skipped.
    ExpectVecNear(own->dst_Point[1], 4, 0, 3);
    ExpectVecNear(own->dst_Point[0], 0, 0, 0);
    MDF_SnapVertices_Unapply(m, own);
    ExpectVecNear(own->dst_Point[1], 1, 1, 1);

    // With the work copy current the snap writes the copy.
    BeginDraw(o, own);
    MDF_WorkPoints(own);
    MDF_SnapVertices_Apply(m, own);
    ExpectVecNear(Work()[1], 4, 0, 3);
    ExpectVecNear(own->dst_Point[1], 1, 1, 1);

    // A copy holds the same pairs in its own array.
    OBJ_tdst_GameObject* copy = MakeHost();
    MDF_CopyModifierList(copy, o);
    auto* c = static_cast<MDF_tdst_SnapVertices*>(copy->pst_Extended->pst_Modifiers->p_Data);
    ASSERT_EQ(c->ul_NbPairs, 3u);
    EXPECT_NE(c->dst_Pairs, d->dst_Pairs);
    EXPECT_EQ(c->dst_Pairs[2].ul_Own, 7u);
    EXPECT_EQ(c->pst_Source.Get(), s);

    // A count past the block refuses it.
    OBJ_tdst_GameObject* bad = MakeHost();
    std::vector<uint8_t> block = fix::SnapVerticesBlock(0xFFFFFFFFu, {{1, 0}});
    // Byte 8 is the low byte of the pair count. 200 pairs would take 1600 bytes where the block
    // holds 8.
    block[8] = 200;
    Load(bad, fix::ModifierList({{0, 0, block}}));
    EXPECT_EQ(bad->pst_Extended->pst_Modifiers.Get(), nullptr);
}
