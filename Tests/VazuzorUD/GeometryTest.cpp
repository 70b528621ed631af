// Geometry records and the reader of every version: flags, colours, normals,
// clamped indices, strips, sprite elements and cut or lying files.
#include <gtest/gtest.h>

#include "GobjTestSupport.h"

#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "GeometryWriter.h"
#include "LOAcursor.h"
#include "MATstruct.h"
#include "TEXlist.h"
#include "TEXprivate.h"
#include "TextureWriter.h"
#include "VISstruct.h"

namespace
{
// Writes small meshes to memory in the file layout of a chosen version, loads them through the
// type table and compares the resulting object with what was written. Sample supplies a mesh that
// is valid apart from one triangle with indices out of range, and the tests change its strips,
// sprites or counts before GeometryData turns it into bytes. Load passes those bytes to the
// fixture's LoadGob, which needs the types registered in SetUp. A loaded object belongs to the
// test, which gives it up with GOBJ_Release.
class GeometryTest : public GobjFixture
{
protected:
    static GEO_tdst_Object* Load(const fix::Bytes& data, uint32_t version)
    {
        // A refused file comes back as null through the cast, so callers can compare the result
        // with nullptr.
        return reinterpret_cast<GEO_tdst_Object*>(LoadGob(GOBJ_C_Type_Geometry, version, data));
    }

    // Four points, three UVs, two elements; one triangle points past both arrays.
    static fix::Geometry Sample()
    {
        fix::Geometry g;
        g.flags = 0x3000;
        g.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
        // One colour fewer than there are points, so the fourth point shows what the reader puts
        // where the file has nothing.
        g.colours = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
        g.uvs = {{0, 0}, {1, 0}, {0, 1}};
        g.elements.resize(2);
        g.elements[0].subMaterial = 1;
        // The second triangle names point 500 of 4 and UV 7 of 3, to be clamped to 3 and 2.
        g.elements[0].triangles = {{{0, 1, 2}, {0, 1, 2}, 5}, {{500, 3, 1}, {7, 0, 1}, 6}};
        g.elements[1].triangles = {{{3, 2, 1}, {2, 1, 0}, 0}};
        return g;
    }
};

TEST_F(GeometryTest, FlagsNormalisation)
{
    // Pairs of input and result. Some bits bring another with them: 0x2000 adds 0x1000, 0x10000
    // adds 0x8000, 0x40 adds 0x10 and 0x20 adds 0x4. A higher bit can also push a lower one out:
    // 0x7000 loses 0x1000, and 0x64 becomes 0x70, with 0x4 dropped for 0x10. The bits 0x80 and
    // 0x100 stay together as 0x180 but give way to 0x200 and 0x400 respectively.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x3000, 0x3000}, {0x2000, 0x3000}, {0x7000, 0x6000},      {0x10000, 0x18000},     {0x40, 0x50},   {0x20, 0x24},
        {0x24, 0x24},     {0x64, 0x70},     {0x80 | 0x200, 0x200}, {0x100 | 0x400, 0x400}, {0x180, 0x180}, {0x4, 0x4},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(GEO_NormaliseFlags(in), out) << std::hex << in;
}

TEST_F(GeometryTest, EveryVersionLoads)
{
    const fix::Geometry s = Sample();
    for (uint32_t v = 0; v <= 7; v++)
    {
        SCOPED_TRACE(v);
        GEO_tdst_Object* g = Load(fix::GeometryData(s, v), v);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(GOBJ_ul_GetType(&g->st_Header), GOBJ_C_Type_Geometry);
        ASSERT_EQ(g->l_NbPoints, 4);
        EXPECT_EQ(g->dst_Point[3].z, 1.0f);
        EXPECT_EQ(g->l_NbUVs, 3);
        EXPECT_EQ(g->dst_UV[2].fV, 1.0f);
        // Flags survive from version 4 on; an older file loads with 0, even though the same mesh
        // was written.
        EXPECT_EQ(g->ul_Flags, v >= 4 ? 0x3000u : 0u);
        EXPECT_EQ(g->ul_ColorMode, 1u);
        if (v >= 3)
        {
            ASSERT_NE(g->dul_Colors.Get(), nullptr);
            // Slot 0 of the colour array is the count, so the colour of point i is at i + 1: slot
            // 3 has the third stored colour and slot 4 belongs to the point without one.
            EXPECT_EQ(g->dul_Colors[0], 4u) << "as many colours as points";
            EXPECT_EQ(g->dul_Colors[3], 0xFFFF0000u);
            EXPECT_EQ(g->dul_Colors[4], 0u) << "past the stored colours";
            ASSERT_NE(g->dst_PointNormal.Get(), nullptr);
            EXPECT_EQ(g->dst_PointNormal[3].x, 1.0f);
        }
        else
        {
            EXPECT_EQ(g->dul_Colors.Get(), nullptr) << "no colours before version 3";
            EXPECT_EQ(g->dst_PointNormal.Get(), nullptr);
        }
        ASSERT_EQ(g->l_NbElements, 2);
        const GEO_tdst_Element& e = g->dst_Element[0];
        EXPECT_EQ(e.l_SubMaterial, 1);
        ASSERT_EQ(e.l_NbTriangles, 2);
        EXPECT_EQ(e.dst_Triangles[1].auw_Index[0], 3) << "500 clamped to the last point";
        EXPECT_EQ(e.dst_Triangles[1].auw_UV[0], 2) << "7 clamped to the last UV";
        EXPECT_EQ(e.dst_Triangles[1].ul_Flags, 6u);
        // The array has one record more than l_NbTriangles; here index 2 follows two real
        // triangles.
        EXPECT_EQ(e.dst_Triangles[2].ul_Flags, 0xFFFFFFFFu) << "end mark";
        EXPECT_EQ(g->dst_Element[1].dst_Triangles[0].auw_Index[0], 3);
        EXPECT_EQ(g->l_NbSpritesElements, 0);
        uint32_t n = 0;
        // The object's own array is returned, not a copy, so the pointer ends with the object.
        EXPECT_EQ(GEO_GetPoints(&g->st_Header, &n), g->dst_Point.Get());
        EXPECT_EQ(n, 4u);
        GOBJ_Release(&g->st_Header);
    }
}

TEST_F(GeometryTest, StripsAndSprites)
{
    fix::Geometry s = Sample();
    s.strips = true;
    s.elements[0].stripValue = 9;
    s.elements[0].strips = {{{0, 0}, {1, 1}, {2, 2}}, {{3, 0}, {1, 2}}};
    // The sprites hold 1, 2 and 3 points, so a wrong length for one of them would shift the values
    // read for the next.
    s.sprites = {{1, 0, 0, {{0, 0}}}, {2, 0, 0, {{1, 1}, {2, 2}}}, {3, 0, 0, {{3, 3}, {2, 2}, {1, 1}}}};
    for (uint32_t v : {2u, 7u})
    {
        SCOPED_TRACE(v);
        GEO_tdst_Object* g = Load(fix::GeometryData(s, v), v);
        ASSERT_NE(g, nullptr);
        const GEO_tdst_Element& e = g->dst_Element[0];
        EXPECT_EQ(e.dst_Triangles.Get(), nullptr) << "strips replace the triangles";
        ASSERT_NE(e.pst_Strips.Get(), nullptr);
        EXPECT_EQ(e.pst_Strips->ul_Value, 9u);
        ASSERT_EQ(e.pst_Strips->l_NbStrips, 2);
        const GEO_tdst_Strip* st = e.pst_Strips->dst_Strips;
        EXPECT_EQ(st[0].l_NbPoints, 3);
        EXPECT_EQ(st[1].dst_Points.Get(), st[0].dst_Points.Get() + 3) << "one buffer, in file order";
        EXPECT_EQ(st[1].dst_Points[0].uw_Index, 3);
        EXPECT_EQ(st[1].dst_Points[1].uw_UV, 2);
        // An element written without strips still gets a strip record, with count 0, so pst_Strips
        // can be followed here.
        EXPECT_EQ(g->dst_Element[1].pst_Strips->l_NbStrips, 0);

        ASSERT_EQ(g->l_NbSpritesElements, 3);
        for (int i = 0; i < 3; i++)
        {
            EXPECT_EQ(g->dst_SpritesElements[i].ul_Value1, static_cast<uint32_t>(i + 1));
            EXPECT_EQ(g->dst_SpritesElements[i].l_NbPoints, i + 1);
        }
        EXPECT_EQ(g->dst_SpritesElements[2].dst_Points[0].uw_Index, 3);
        GOBJ_Release(&g->st_Header);
    }
    // Strip and sprite indices past the points and UVs are clamped to the last
    // entry; a sprite's second half-word is not an index and stays.
    s.elements[0].strips = {{{500, 600}, {2, 2}}};
    s.sprites = {{1, 0, 0, {{900, 7}}}};
    GEO_tdst_Object* clamped = Load(fix::GeometryData(s, 7), 7);
    ASSERT_NE(clamped, nullptr);
    const GEO_tdst_StripPoint* p = clamped->dst_Element[0].pst_Strips->dst_AllPoints;
    EXPECT_EQ(p[0].uw_Index, 3);
    EXPECT_EQ(p[0].uw_UV, 2);
    EXPECT_EQ(p[1].uw_Index, 2);
    EXPECT_EQ(clamped->dst_SpritesElements[0].dst_Points[0].uw_Index, 3);
    EXPECT_EQ(clamped->dst_SpritesElements[0].dst_Points[0].uw_UV, 7);
    GOBJ_Release(&clamped->st_Header);

    // The count says 256 while no sprite record follows; the object still has to load.
    s.spriteCount = 256;
    s.sprites.clear();
    GEO_tdst_Object* g = Load(fix::GeometryData(s, 7), 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->l_NbSpritesElements, 0) << "256 sprite elements read as none";
    GOBJ_Release(&g->st_Header);
}

TEST_F(GeometryTest, EmptyMeshAndBadCounts)
{
    fix::Geometry empty;
    GEO_tdst_Object* g = Load(fix::GeometryData(empty, 7), 7);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->l_NbPoints, 0);
    EXPECT_EQ(g->dst_Point.Get(), nullptr);
    GOBJ_Release(&g->st_Header);

    // An element whose triangles index a mesh without points.
    fix::Geometry noPoints;
    noPoints.elements.resize(1);
    noPoints.elements[0].triangles = {{{5, 6, 7}, {1, 2, 3}, 0}};
    g = Load(fix::GeometryData(noPoints, 5), 5);
    ASSERT_NE(g, nullptr);
    // With no last point to clamp to, point indices become 0: the 7 is lost, while UV index 3 is
    // left alone.
    EXPECT_EQ(g->dst_Element[0].dst_Triangles[0].auw_Index[2], 0);
    EXPECT_EQ(g->dst_Element[0].dst_Triangles[0].auw_UV[2], 3) << "no UVs: UV indexes kept";
    GOBJ_Release(&g->st_Header);

    // Every cut of a full file is refused or loads whole; none reads past the end.
    fix::Geometry s = Sample();
    s.strips = true;
    s.elements[0].strips = {{{0, 0}, {1, 1}, {2, 2}}};
    s.sprites = {{1, 0, 0, {{0, 0}}}, {2, 0, 0, {{1, 1}}}};
    const fix::Bytes full = fix::GeometryData(s, 7);
    // Starts at an empty payload and stops one byte short of the full one. The result is not
    // compared, since a cut may be refused or load; what counts is that the reader gets through
    // and that a loaded object can be released.
    for (size_t cut = 0; cut < full.size(); cut++)
    {
        fix::Bytes part(full.begin(), full.begin() + static_cast<ptrdiff_t>(cut));
        if (GEO_tdst_Object* p = Load(part, 7))
            GOBJ_Release(&p->st_Header);
    }
    // Counts far past the data are refused before anything is allocated.
    for (size_t at : {size_t{8}, size_t{24}, size_t{20}})
    {
        SCOPED_TRACE(at);
        fix::Bytes lying = full;
        // The counts are little-endian, so this is their top byte: the value becomes at least
        // 0x7F000000, about 2.1 billion, and stays positive as a signed number. A test for
        // negative counts alone would let it through.
        lying[at + 3] = 0x7F;
        EXPECT_EQ(Load(lying, 7), nullptr);
    }
}

TEST_F(GeometryTest, MarksTheTexturesOfItsSubMaterials)
{
    GEO_tdst_Object* g = Load(fix::GeometryData(Sample(), 7), 7);
    ASSERT_NE(g, nullptr);
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    MTL_MultiSetCount(mm, 2);
    for (int i = 0; i < 2; i++)
    {
        MTL_tdst_Material* m = MTL_Create();
        auto* l = static_cast<MTL_tdst_Layer*>(TEX_p_AllocZero(sizeof(MTL_tdst_Layer)));
        // Sub-material i gets texture 10 + i, so each mark tells which sub-material was visited.
        // Sample uses sub-material 1 in its first element and 0 in its second.
        l->w_Texture = static_cast<int16_t>(10 + i);
        m->pst_FirstLayer = l;
        mm->dpst_Material[i] = m;
    }
    uint8_t marks[TEX_C_MaxTextures] = {};
    GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_MarkTextures(&g->st_Header, marks, &mm->st_Header);
    EXPECT_EQ(marks[10], 1) << "element 1 uses sub-material 0";
    EXPECT_EQ(marks[11], 1);
    // Textures 10 and 11 were never added to the list. Setting -1 first keeps the release of the
    // materials from touching references that nobody took.
    for (int i = 0; i < 2; i++)
        mm->dpst_Material[i]->pst_FirstLayer->w_Texture = -1;
    GOBJ_Release(&mm->st_Header);
    GOBJ_Release(&g->st_Header);

    VIS_tdst_Visual visual{};
    GOBJ_tdst_Object* standIn = nullptr;
    GEO_tdst_Object* made = GEO_Create(3, 2, 1, 3);
    visual.pst_Object = &made->st_Header;
    EXPECT_EQ(GOBJ_TypeTable[GOBJ_C_Type_Geometry].pfn_PreDraw(&visual, &standIn), 1u);
    EXPECT_EQ(standIn, &made->st_Header);
    EXPECT_EQ(made->dul_Colors[0], 3u);
    EXPECT_NE(made->dst_PointNormal.Get(), nullptr);
    GOBJ_Release(&made->st_Header);
}
TEST_F(GeometryTest, TriangleCountSumsTheElementsThatHoldTriangles)
{
    EXPECT_EQ(GEO_GetTriangleCount(nullptr), 0u);
    GEO_tdst_Object* g = GEO_Create(3, 0, 3, 0);
    const int32_t counts[3] = {4, 7, -2};
    // The counts must be in place before GEO_AllocTriangles, which is given only the element.
    for (int i = 0; i < 3; i++)
        g->dst_Element[i].l_NbTriangles = counts[i];
    GEO_AllocTriangles(&g->dst_Element[0]);
    EXPECT_EQ(GEO_GetTriangleCount(g), 4u) << "element 1 has no array, element 2 a bad count";
    GEO_AllocTriangles(&g->dst_Element[1]);
    // 4 + 7 = 11; the element with count -2 adds nothing.
    EXPECT_EQ(GEO_GetTriangleCount(g), 11u);
    // The bad count is cleared before the release, so the object is torn down with no negative
    // count in it.
    g->dst_Element[2].l_NbTriangles = 0;
    GOBJ_Release(&g->st_Header);
}
} // namespace
