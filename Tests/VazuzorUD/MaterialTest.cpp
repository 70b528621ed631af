// Materials and multi-materials: loading every version, summary flags,
// packed UV words, UV animation and sub-material choice.
#include <gtest/gtest.h>

#include "GobjTestSupport.h"

#include <cmath>

#include "DISdata.h"
#include "GEOstruct.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "MATstruct.h"
#include "MaterialWriter.h"
#include "PCClock.h"
#include "TEXlist.h"
#include "TextureWriter.h"
#include "base/memory/Allocator.h"

namespace
{
class MaterialTest : public GobjFixture
{
protected:
    // Writes the material in the given version and loads it with the same number, as the layout
    // depends on it. The cast works because the object header comes first in a material. The
    // caller must release the result.
    static MTL_tdst_Material* LoadMaterial(const fix::Material& m, uint32_t version)
    {
        GOBJ_tdst_Object* o = LoadGob(GOBJ_C_Type_Material, version, fix::MaterialData(m, version));
        EXPECT_EQ(GOBJ_ul_GetType(o), GOBJ_C_Type_Material);
        return reinterpret_cast<MTL_tdst_Material*>(o);
    }
};

TEST_F(MaterialTest, WriterLaysOutTheRecord)
{
    fix::Material m;
    m.colour = 0x11223344;
    m.layers.push_back({0x0102, 0xA0B0C0D0, 1, 2, 3, 0x55});
    const fix::Bytes b = fix::MaterialData(m, 3);
    // 36 bytes of fixed part and 24 for one layer. The offsets checked below are what the loading
    // tests rely on when they cut or extend the data.
    ASSERT_EQ(b.size(), 36u + 24u);
    EXPECT_EQ(b[8], 0x44);
    EXPECT_EQ(b[24], 1) << "layers follow";
    EXPECT_EQ(b[36], 0) << "no more layer after this one";
    EXPECT_EQ(b[38], 0x02);
    // The flags start at offset 40, low byte first: D0, C0, B0, A0. Offset 42 is therefore 0xB0,
    // and the texture key closes the layer at 56.
    EXPECT_EQ(b[42], 0xB0);
    EXPECT_EQ(b[56], 0x55);
    EXPECT_EQ(fix::MaterialData(m, 2).size(), 36u + 20u) << "no animation word before version 3";
    fix::Material empty;
    // With no layers the last four bytes of the fixed part are left out, so 32 remain.
    EXPECT_EQ(fix::MaterialData(empty, 1).size(), 32u);
}

TEST_F(MaterialTest, VersionOneHasTheExtraWordOnlyAtSixtyFourBytes)
{
    // One layer of 20 bytes: 32 + 20 + 8 = 60 bytes without the word, 64 with it.
    fix::Material m;
    m.layers.push_back({0, 0x00010000, 0x40000000, 0x40000000, 0, 0x1234});
    MTL_tdst_Material* without = LoadMaterial(m, 1);
    ASSERT_NE(without->pst_FirstLayer.Get(), nullptr);
    // The U word serves as a probe for the offset: a reader four bytes off would pick up a
    // neighbouring field.
    EXPECT_EQ(without->pst_FirstLayer->ul_UWord, 0x40000000u);
    EXPECT_EQ(without->ul_Flags, 26u) << "versions 0 and 1 get flags 26";
    m.extraWord = true;
    MTL_tdst_Material* with = LoadMaterial(m, 1);
    ASSERT_NE(with->pst_FirstLayer.Get(), nullptr);
    EXPECT_EQ(with->pst_FirstLayer->ul_UWord, 0x40000000u) << "the word before the layers skipped";
    // Both materials name key 0x1234, so equal indexes show that the key too was read from the
    // right place.
    EXPECT_EQ(with->pst_FirstLayer->w_Texture, without->pst_FirstLayer->w_Texture);
    GOBJ_Release(&without->st_Header);
    GOBJ_Release(&with->st_Header);
}

TEST_F(MaterialTest, OldVersionsAreConverted)
{
    fix::Material m;
    m.colour = 0xFF804020;
    m.flags = MTL_C_Decal;
    // Blending mode 3, colour source 9 in bits 12-15, alpha bits 24-29 = 0x3F.
    m.layers.push_back({0, 0x3F039000u, 0x40000000, 0x40000000, 0x00050000 | MTL_C_Anim_Rotating | 100, 7});
    // Same key as the first layer, so that sharing one texture record can be checked by its count.
    m.layers.push_back({0, 0x00010000, 0, 0, 0, 7});
    MTL_tdst_Material* v3 = LoadMaterial(m, 3);
    // 0xFF, 0x80, 0x40 and 0x20 become 0x7F, 0x40, 0x20 and 0x10. The halving is done per byte, so
    // no bit slips into the next channel.
    EXPECT_EQ(v3->ul_Color, 0x7F402010u) << "halved per channel";
    MTL_tdst_Layer* l = v3->pst_FirstLayer;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(MTL_ul_BlendMode(l->ul_Flags), 2u);
    // The old field is four bits wide from bit 12, the new one three bits from bit 13. Value 9 is
    // turned into source 7, and bit 12 has to be cleared because it no longer belongs to the
    // source.
    EXPECT_EQ(MTL_ul_ColorSource(l->ul_Flags), 7u);
    EXPECT_EQ(l->ul_Flags & 0x1000u, 0u);
    EXPECT_TRUE(l->ul_Flags & MTL_C_Layer_Decal);
    EXPECT_EQ(l->ul_Anim & MTL_C_Anim_Stamp, 0u) << "the frame stamp is cleared";
    // 0x3F from the flags shifted up by two is 0xFC, or 252, and the factor brings it close to
    // 255. The expectation uses the same float product, so the truncation to an integer agrees.
    EXPECT_EQ(l->ul_Anim >> 24, static_cast<uint32_t>(0xFC * 1.0119047f));
    EXPECT_EQ(l->ul_Anim & 0xFFFFu, MTL_C_Anim_Rotating | 100u);
    ASSERT_NE(l->pst_Next.Get(), nullptr);
    EXPECT_EQ(l->w_Texture, l->pst_Next->w_Texture) << "one texture for one key";
    // One reference for each of the two layers, though they share the record.
    EXPECT_EQ(TEX_GetTexture(l->w_Texture)->ul_State & TEX_C_CountMask, 2u);

    MTL_tdst_Material* v6 = LoadMaterial(m, 6);
    EXPECT_EQ(v6->ul_Color, 0xFF804020u);
    EXPECT_EQ(MTL_ul_BlendMode(v6->pst_FirstLayer->ul_Flags), 3u) << "kept from version 5 on";
    // The old alpha bits are still set in the flags written here, but version 6 takes the
    // reference from the animation word, where the top byte is 0.
    EXPECT_EQ(v6->pst_FirstLayer->ul_Anim >> 24, 0u) << "alpha reference as stored";
    GOBJ_Release(&v3->st_Header);
    GOBJ_Release(&v6->st_Header);
    EXPECT_EQ(TEX_GetTexture(0), nullptr) << "the last release frees the texture";
}

TEST_F(MaterialTest, CutResourceKeepsTheWholeLayersOnly)
{
    fix::Material m;
    m.layers.push_back({0, 0, 0, 0, 0, 7});
    m.layers.push_back({0, 0, 0, 0, 0, 8});
    fix::Bytes data = fix::MaterialData(m, 6);
    // The whole resource is 36 + 2 x 24 = 84 bytes. The cuts leave 83, one byte short of the
    // second layer; 60, exactly one layer; 30, inside the fixed part; and nothing.
    for (size_t cut : {data.size() - 1, data.size() - 24, size_t{30}, size_t{0}})
    {
        SCOPED_TRACE(cut);
        fix::Bytes part(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut));
        auto* mat = reinterpret_cast<MTL_tdst_Material*>(LoadGob(GOBJ_C_Type_Material, 6, part));
        int n = 0;
        for (MTL_tdst_Layer* l = mat->pst_FirstLayer; l; l = l->pst_Next)
            n++;
        // 83 and 60 keep one layer, 30 and 0 keep none. The load still returns a material in all
        // four cases, so callers get an object with a short or empty chain.
        EXPECT_EQ(n, cut >= data.size() - 24 && cut > 36 ? 1 : 0);
        GOBJ_Release(&mat->st_Header);
    }
}

TEST_F(MaterialTest, SummaryFlags)
{
    struct Case
    {
        uint32_t materialFlags;
        std::vector<uint32_t> layerFlags;
        uint32_t summary;
    };
    // Colour source starts at bit 13 and blending mode at bit 16 of the layer flags: 0x2000 |
    // 0x20000 is source 1 with mode 2. Without layers a material counts as opaque, 0x10. Mode 3
    // loses that bit in the fourth row but keeps it in the fifth, whose layer has flag 0x10 in
    // place of 0x400.
    const Case cases[] = {
        {0, {}, 0x10},
        {0, {0x0000}, 0x11},                          // colour source 0, opaque
        {0, {0x2000 | 0x20000}, 0xC0 | 0x22},         // source 1, blend 2 on the first layer
        {0, {0x4000 | 0x30000 | 0x400}, 0xC0 | 0x04}, // transparent: no 0x10
        {0, {0x6000 | 0x30000 | 0x10}, 0xC0 | 0x10},
        {0, {0x8000 | 0x300000}, 0x08 | 0x10 | 0x20}, // UV source 3
        {0, {0xE000 | 0x08}, 0x100 | 0x10},           // source 7
        {MTL_C_Decal, {0xA000 | 0x40}, 0x600 | 0xC0 | 0x01 | 0x10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.summary);
        fix::Material m;
        m.flags = c.materialFlags;
        for (uint32_t f : c.layerFlags)
            m.layers.push_back({0, f, 0x3F800000, 0x3F800000, 0, 1});
        MTL_tdst_Material* mat = LoadMaterial(m, 6);
        EXPECT_EQ(mat->ul_Summary, c.summary);
        // The query in the type table has to agree with the stored word, as generic object code
        // reaches the summary through it.
        EXPECT_EQ(GOBJ_TypeTable[GOBJ_C_Type_Material].pfn_MaterialQuery(&mat->st_Header, 0), c.summary);
        if (mat->pst_FirstLayer)
        {
            // Two words of 0x3F800000 are turned into 0 on load. Code that reads a layer has to
            // treat 0 as scale 1, not as scale 0.
            EXPECT_EQ(mat->pst_FirstLayer->ul_UWord, 0u) << "1.0 and 1.0: no UV transform";
        }
        GOBJ_Release(&mat->st_Header);
    }
    EXPECT_EQ(MTL_gst_DefaultMaterial.ul_Summary, 0x10u);
    MTL_tdst_Material* created = MTL_Create();
    EXPECT_EQ(created->ul_Summary, 0x10u);
    GOBJ_Release(&created->st_Header);
}

TEST_F(MaterialTest, PackedUVWords)
{
    EXPECT_EQ(MTL_GetLayerUVScale(0), 1.0f);
    EXPECT_EQ(MTL_GetLayerUVScale(MTL_C_UVWord_Neutral), 1.0f);
    EXPECT_EQ(MTL_GetLayerUVOffset(MTL_C_UVWord_Neutral), 0.0f);
    uint32_t w = 0x3F800000;
    MTL_SetLayerUVScale(&w, 2.5f);
    MTL_SetLayerUVOffset(&w, 0.5f);
    EXPECT_EQ(MTL_GetLayerUVScale(w), 2.5f);
    EXPECT_EQ(MTL_GetLayerUVOffset(w), 0.5f);
    uint32_t u = w, v = 0x40000000;
    MTL_SetLayerUVRotation(&u, &v, 0.25f);
    // Rotation is kept in sixteenths of a turn, 0.25 x 16 = 4. The four bits of that index are
    // spread over bits 0 and 16 of the U and V words, and for 4 just one of them is set.
    EXPECT_EQ(u & 0x10001u, 1u) << "index 4: U bit 0 only";
    EXPECT_EQ(v & 0x10001u, 0u);
    EXPECT_EQ(MTL_GetLayerUVRotation(u, v), 0.25f);
    MTL_SetLayerUVRotation(&u, &v, 0.9375f);
    // 0.9375 x 16 = 15 sets all four bits, so this covers the largest index.
    EXPECT_EQ(MTL_GetLayerUVRotation(u, v), 0.9375f);
    EXPECT_EQ(MTL_GetLayerUVScale(u), 2.5f) << "rotation bits leave the scale";

    MTL_tdst_Layer l{};
    l.ul_UWord = 0x3F800000, l.ul_VWord = 0x3F800000;
    EXPECT_EQ(MTL_IsLayerUVIdentity(&l), 1u);
    l.ul_VWord = 0x40000000;
    EXPECT_EQ(MTL_IsLayerUVIdentity(&l), 0u);
    // A V word of 0 beside a U word of 1.0 still counts as identity, since 0 also means neutral.
    l.ul_VWord = 0;
    EXPECT_EQ(MTL_IsLayerUVIdentity(&l), 1u);
}

TEST_F(MaterialTest, UVMatrixScrollsAndRotatesOncePerFrame)
{
    DISP_InitModule();
    DISP_tdst_DisplayData* d = DISP_CreateDisplay();
    DISP_gpst_Current = d;
    // The frame time is global. It is saved here and put back at the end so that later tests see
    // their own clock.
    const float dt = g_PCClock.m_f_FrameSeconds;
    g_PCClock.m_f_FrameSeconds = 0.5f;

    MTL_tdst_Layer l{};
    l.ul_UWord = 0x40000000; // scale 2, offset 0
    l.ul_VWord = 0x3F800000;
    MTL_SetLayerUVOffset(&l.ul_VWord, 0.75f); // offset 0.75 (bit 0 kept)
    float m[6];
    MTL_ComputeLayerUVMatrix(&l, m);
    // m[0] and m[3] carry the U and V scales, m[5] the V offset.
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[3], 1.0f);
    EXPECT_FLOAT_EQ(m[5], 0.75f);
    EXPECT_NEAR(m[1], 0.0f, 1e-6f);

    // V scrolls by 0.75 x 0.5 each frame, fraction kept.
    l.ul_Flags = MTL_C_Layer_ScrollV;
    d->ul_FrameCounter = 1;
    MTL_ComputeLayerUVMatrix(&l, m);
    // With scrolling on, the offset 0.75 is read as a speed: 0.75 a second x 0.5 seconds = 0.375.
    EXPECT_FLOAT_EQ(m[5], 0.375f);
    // The counter hasn't moved, so the second call must not scroll again. A layer drawn several
    // times in a frame would otherwise run too fast.
    MTL_ComputeLayerUVMatrix(&l, m);
    EXPECT_FLOAT_EQ(m[5], 0.375f) << "once per frame";
    d->ul_FrameCounter = 2;
    MTL_ComputeLayerUVMatrix(&l, m);
    EXPECT_FLOAT_EQ(m[5], 0.75f);
    d->ul_FrameCounter = 3;
    MTL_ComputeLayerUVMatrix(&l, m);
    // 0.75 + 0.375 = 1.125, and the whole turn is dropped.
    EXPECT_FLOAT_EQ(m[5], 0.125f);
    // Bits 16-19 hold the low four bits of the frame counter at the last advance. This stamp is
    // what stops a second advance in one frame.
    EXPECT_EQ((l.ul_Anim >> 16) & 15, 3u);

    // Step rotation of a quarter turn: u' = -v x sv... m = (0, -2, 1, 0).
    MTL_tdst_Layer r{};
    r.ul_UWord = 0x40000000;
    r.ul_VWord = 0x3F800000;
    MTL_SetLayerUVRotation(&r.ul_UWord, &r.ul_VWord, 0.25f);
    MTL_ComputeLayerUVMatrix(&r, m);
    EXPECT_NEAR(m[0], 0.0f, 1e-5f);
    EXPECT_NEAR(m[1], -1.0f, 1e-5f);
    EXPECT_NEAR(m[2], 2.0f, 1e-5f);
    EXPECT_NEAR(m[3], 0.0f, 1e-5f);

    // Animated rotation: 900 tenths of a degree a second, half a second.
    r.ul_Anim = MTL_C_Anim_Rotating | 900;
    d->ul_FrameCounter = 4;
    MTL_ComputeLayerUVMatrix(&r, m);
    // 900 x 0.5 = 450 tenths of a degree, or 45 degrees, about 0.785 radians.
    EXPECT_NEAR(r.f_Angle, 900 * 0.5f * 0.0017453333f, 1e-5f);
    // The cosine is of the animated angle alone, so the quarter turn still stored in the U and V
    // words is not added to it.
    EXPECT_NEAR(m[0], 2.0f * std::cos(r.f_Angle), 1e-5f);

    g_PCClock.m_f_FrameSeconds = dt;
    // Cleared before the display is destroyed, so the global doesn't point at freed memory.
    DISP_gpst_Current = nullptr;
    DISP_DestroyDisplay(d);
    DISP_CloseModule();
}

TEST_F(MaterialTest, MultiMaterialPicksTheLastEntryPastTheEnd)
{
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    MTL_MultiSetCount(mm, 3);
    ASSERT_EQ(mm->l_NbMaterials, 3);
    const uint32_t summaries[3] = {0x11, 0x23, 0x104};
    for (int i = 0; i < 3; i++)
    {
        MTL_tdst_Material* s = MTL_Create();
        s->ul_Summary = summaries[i];
        mm->dpst_Material[i] = s;
    }
    GOBJ_tdst_Object* o = &mm->st_Header;
    EXPECT_EQ(MTL_GetSummaryFlags(o, 7), 0x104u) << "7 with 3 entries uses entry 2";
    EXPECT_EQ(MTL_GetSummaryFlags(o, 1), 0x23u);
    // A negative index reads the multi-material's own summary, which nobody has set here. The
    // sub-materials are not consulted.
    EXPECT_EQ(MTL_GetSummaryFlags(o, -1), 0u) << "the own value";
    // Created objects start at count 0, so two references are added to have one left after the
    // first release.
    GOBJ_AddRef(o);
    GOBJ_AddRef(o);
    EXPECT_EQ(mm->dpst_Material[0]->st_Header.l_RefCount, 2) << "add-reference passes through";
    GOBJ_Release(o);
    EXPECT_EQ(mm->dpst_Material[2]->st_Header.l_RefCount, 1);
    EXPECT_EQ(o->l_RefCount, 1);
    GOBJ_Release(o); // frees the sub-materials and itself; the sanitizer sees a leak otherwise

    MTL_tdst_MultiMaterial* big = MTL_MultiCreate();
    MTL_MultiSetCount(big, 256);
    EXPECT_EQ(big->l_NbMaterials, 0) << "above 255: none";
    GOBJ_Release(&big->st_Header);

    auto* loaded = reinterpret_cast<MTL_tdst_MultiMaterial*>(
        LoadGob(GOBJ_C_Type_MultiMaterial, 0, fix::MultiMaterialData({0xFFFFFFFFu, 0xFFFFFFFFu})));
    // Keys of 0xFFFFFFFF mean no material. The entries still count, so readers must expect null
    // among them.
    EXPECT_EQ(loaded->l_NbMaterials, 2);
    EXPECT_EQ(loaded->dpst_Material[1].Get(), nullptr);
    EXPECT_EQ(MTL_GetSummaryFlags(&loaded->st_Header, 1), 0u) << "a null entry";
    GOBJ_Release(&loaded->st_Header);
    fix::Bytes huge = fix::MultiMaterialData({});
    // The count is stored low byte first: 0, 1 reads as 256. The result must be an empty list and
    // not one sized from the claim.
    huge[0] = 0, huge[1] = 1; // 256 keys claimed, none present
    auto* none = reinterpret_cast<MTL_tdst_MultiMaterial*>(LoadGob(GOBJ_C_Type_MultiMaterial, 0, huge));
    EXPECT_EQ(none->l_NbMaterials, 0);
    GOBJ_Release(&none->st_Header);
}

// Bits 0x240 of a multi-material's combined flags are those every element
// has; other bits come from any element.
TEST_F(MaterialTest, CombinedElementFlags)
{
    MTL_tdst_MultiMaterial* mm = MTL_MultiCreate();
    MTL_MultiSetCount(mm, 2);
    // 0x251 and 0x63. Of bits 0x240 both have only 0x40; the rest is joined, 0x11 | 0x23 = 0x33,
    // which gives 0x73 for the two together.
    const uint32_t summaries[2] = {0x240 | 0x11, 0x040 | 0x23};
    for (int i = 0; i < 2; i++)
    {
        mm->dpst_Material[i] = MTL_Create();
        mm->dpst_Material[i]->ul_Summary = summaries[i];
    }
    // A value neither element could yield, so the case without geometry shows that the own summary
    // is returned.
    mm->ul_Summary = 0x5;
    MTL_tdst_Material* single = MTL_Create();
    single->ul_Summary = 0x33;
    GEO_tdst_Object* two = GEO_Create(0, 0, 2, 0);
    two->dst_Element[1].l_SubMaterial = 1;
    GEO_tdst_Object* none = GEO_Create(0, 0, 0, 0);
    // Index -1 combines the elements of the geometry, while 1 picks that sub-material alone, 0x63.
    // Geometry with no elements leaves 0x240: the shared bits start set and nothing clears them. A
    // null material gives 17, which is 0x11.
    const struct
    {
        GOBJ_tdst_Object* material;
        int32_t index;
        const GEO_tdst_Object* geometry;
        uint32_t expected;
    } cases[] = {
        {&mm->st_Header, -1, two, 0x33 | 0x40},
        {&mm->st_Header, -1, none, 0x240},
        {&mm->st_Header, -1, nullptr, 0x5},
        {&mm->st_Header, 1, two, 0x63},
        {&single->st_Header, -1, two, 0x33},
        {nullptr, -1, two, 17},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MTL_CombineElementFlags(c.material, c.index, c.geometry), c.expected)
            << c.index << " " << (c.geometry == none);
    for (GEO_tdst_Object* g : {two, none})
    {
        // The geometry is freed directly, its data first and then the object, because the pointers
        // to the data are inside it.
        GEO_FreeData(g);
        nok::Free(g);
    }
    GOBJ_Release(&single->st_Header);
    GOBJ_Release(&mm->st_Header);
}

TEST_F(MaterialTest, DuplicateCopiesLayersAndReferencesTheirTextures)
{
    fix::Material m;
    m.colour = 0x01020304;
    m.layers.push_back({1, 0, 0, 0, 0, 9});
    m.layers.push_back({2, 0, 0, 0, 0, 10});
    MTL_tdst_Material* a = LoadMaterial(m, 6);
    // Gives the original one reference, so the copy's count of 0 below shows that counts are not
    // copied.
    GOBJ_AddRef(&a->st_Header);
    MTL_tdst_Material* b = MTL_Duplicate(a);
    EXPECT_EQ(b->st_Header.l_RefCount, 0);
    EXPECT_EQ(b->ul_Color, 0x01020304u);
    ASSERT_NE(b->pst_FirstLayer.Get(), nullptr);
    // The copy must have layers of its own. With a shared chain, releasing the original would
    // leave the copy pointing at freed layers.
    EXPECT_NE(b->pst_FirstLayer.Get(), a->pst_FirstLayer.Get());
    EXPECT_EQ(b->pst_FirstLayer->uw_GenParams, 1);
    EXPECT_EQ(b->pst_FirstLayer->pst_Next->uw_GenParams, 2);
    const int16_t t = a->pst_FirstLayer->w_Texture;
    // One reference from the original's layer and one from the copy's. Without the second, the
    // release of the original would free a texture the copy still uses.
    EXPECT_EQ(TEX_GetTexture(t)->ul_State & TEX_C_CountMask, 2u);
    GOBJ_Release(&a->st_Header);
    EXPECT_EQ(TEX_GetTexture(t)->ul_State & TEX_C_CountMask, 1u);
    // The copy has count 0 and is still freed by a single release, and its texture reference goes
    // with it.
    GOBJ_Release(&b->st_Header);
    EXPECT_EQ(TEX_GetTexture(t), nullptr);
}
} // namespace
