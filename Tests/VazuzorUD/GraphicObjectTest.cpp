// The type table, the common header, references and the types kept here.
#include <gtest/gtest.h>

#include "DISdata.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "TEXlist.h"
#include "ByteWriter.h"
#include "TextureWriter.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

#include <cstring>

namespace
{
// Checks the table of graphic-object types and the life of the objects made through it: loading,
// reference counts, level choice, pre-draw tests and copying a visual. Load follows the path of a
// file: GOBJ_ReadHeader finds the type and version, then that type's pfn_Load reads the payload
// through a cursor. Objects start with a count of 0, and composite types pass references on to
// what they hold, so the tests attach children before taking a reference. SetUp must fill the type
// table before it registers the types and opens the texture list.
class GraphicObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        TEX_InitGlobalList();
    }
    void TearDown() override { TEX_CloseGlobalList(); }

    // Reads a graphic-object file as the loader callback does, from memory.
    static GOBJ_tdst_Object* Load(fix::Bytes file)
    {
        GOBJ_tdst_Object header;
        uint32_t version = 0;
        // A refused file returns before the cursor is made; with 3 bytes, the unsigned size - 8
        // below would wrap to a huge length.
        if (!GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()),
                             &version))
            return nullptr;
        LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
        // The file is a by-value parameter and is destroyed on return, so a loaded object must not
        // keep pointers into it.
        GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
        // Payload bytes read: the cursor's distance from the file start, less the 8-byte header.
        consumed = static_cast<uint32_t>(c.pc_Cur - reinterpret_cast<char*>(file.data()) - 8);
        return o;
    }
    // Shared by the tests of this class and written only by a load that got past the header.
    static inline uint32_t consumed = 0;
};

TEST_F(GraphicObjectTest, TableRowsHoldTheirIdAndDefaults)
{
    // A row's index equals its id, which is what lets a type id index the table directly.
    for (uint32_t i = 0; i < GOBJ_C_NbTypes; i++)
        EXPECT_EQ(GOBJ_TypeTable[i].ul_Type, i);
    // A row may have no draw function, so pfn_Draw can be null.
    EXPECT_EQ(GOBJ_TypeTable[3].pfn_Draw, nullptr);
    EXPECT_EQ(GOBJ_TypeTable[0].pfn_Duplicate(nullptr), nullptr);
    EXPECT_NE(GOBJ_TypeTable[GOBJ_C_Type_Lod].pfn_Draw, nullptr);
    EXPECT_NE(GOBJ_TypeTable[GOBJ_C_Type_TwoTexture].pfn_MarkTextures, nullptr);
}

TEST_F(GraphicObjectTest, UnknownTypeIdGivesAHeaderOnlyObjectReadingNothing)
{
    // Id 20 falls back to type 0. The four payload bytes stay unread, hence consumed is 0.
    GOBJ_tdst_Object* o = Load(fix::GraphicObject(20, 3, {1, 2, 3, 4}));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(GOBJ_ul_GetType(o), 0u);
    EXPECT_EQ(o->l_RefCount, 0);
    EXPECT_EQ(consumed, 0u);
    GOBJ_Release(o);
    EXPECT_EQ(Load({1, 2, 3}), nullptr) << "a file shorter than its header";
}

TEST_F(GraphicObjectTest, ReleaseFreesAtTheLastReference)
{
    GOBJ_tdst_Object* o = GOBJ_CreateOfType(0);
    EXPECT_EQ(GOBJ_AddRef(GOBJ_AddRef(o)), o);
    EXPECT_EQ(o->l_RefCount, 2);
    GOBJ_Release(o);
    EXPECT_EQ(o->l_RefCount, 1);
    GOBJ_Release(o); // freed here; the sanitizer reports a later use
    GOBJ_tdst_Object* zero = GOBJ_CreateOfType(0);
    GOBJ_Release(zero); // count 0: freed as well
    // The empty object of type 7 is never freed.
    GOBJ_Release(&GOBJ_gst_EmptyObject);
    GOBJ_Release(&GOBJ_gst_EmptyObject);
    EXPECT_EQ(GOBJ_ul_GetType(&GOBJ_gst_EmptyObject), GOBJ_C_Type_Empty);
}

TEST_F(GraphicObjectTest, LevelOfDetailChoosesTheFirstThresholdBelowTheDistance)
{
    // Thresholds fall from level 0 to level 2. For 120, 200 is not below it but 100 is, so level 1
    // is taken; for 30 no threshold is below, and the last level serves.
    GOBJ_tdst_Object* o = Load(fix::GraphicObject(GOBJ_C_Type_Lod, 0, fix::LodSetData({200, 100, 50}, {0, 0, 0})));
    ASSERT_EQ(GOBJ_ul_GetType(o), GOBJ_C_Type_Lod);
    auto* s = reinterpret_cast<GOBJ_tdst_LodSet*>(o);
    EXPECT_EQ(s->uc_NbLevels, 3);
    GOBJ_tdst_Object* levels[3];
    // The levels start at count 0 and are attached before GOBJ_AddRef, so that one call brings
    // each of them to 1.
    for (int i = 0; i < 3; i++)
        s->apst_Level[i] = levels[i] = GOBJ_CreateOfType(0);
    EXPECT_EQ(GOBJ_LodChoose(s, 120), levels[1]);
    EXPECT_EQ(GOBJ_LodChoose(s, 30), levels[2]);
    EXPECT_EQ(GOBJ_LodChoose(s, 255), levels[0]);
    // A reference to the set is one to every level; releasing the set releases them.
    GOBJ_AddRef(o);
    EXPECT_EQ(levels[2]->l_RefCount, 1);
    GOBJ_Release(o);
}

TEST_F(GraphicObjectTest, TwoTextureRecordByVersion)
{
    // The words must be written in the order the version 1 reader takes them, which is not the
    // order of their numbers.
    fix::ByteWriter w;
    w.U32(7);                        // W1
    // W4 gets 100 to 103 and W5 gets 104 to 107, so aul_W5[3] is 107.
    for (uint32_t i = 0; i < 8; i++) // W4, W5
        w.U32(100 + i);
    w.F32(2.0f), w.F32(3.0f);        // F2, F3
    for (uint32_t i = 0; i < 6; i++) // W2
        w.U32(20 + i);
    w.F32(1.5f), w.F32(4.5f);         // F1, F4
    w.U32(66);                        // W6
    // The first key ends up as an entry in the texture list; 0xFFFFFFFF stands for no texture and
    // gives index 0xFFFF.
    w.U32(0xABC), w.U32(0xFFFFFFFFu); // texture keys
    w.U32(9);                         // W3
    auto* o = reinterpret_cast<GOBJ_tdst_TwoTexture*>(Load(fix::GraphicObject(13, 1, w.Buffer())));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ul_W1, 7u);
    EXPECT_EQ(o->aul_W5[3], 107u);
    EXPECT_EQ(o->aul_W2[5], 25u);
    EXPECT_EQ(o->f_F4, 4.5f);
    EXPECT_EQ(o->ul_W3, 9u);
    EXPECT_EQ(o->uw_Texture2, 0xFFFF);
    ASSERT_NE(TEX_GetTexture(o->uw_Texture1), nullptr);
    EXPECT_EQ(TEX_GetTexture(o->uw_Texture1)->ul_Key, 0xABCu);
    uint8_t marks[TEX_C_MaxTextures] = {};
    o->st_Header.pst_Type->pfn_MarkTextures(&o->st_Header, marks, nullptr);
    EXPECT_EQ(marks[o->uw_Texture1], 1);
    GOBJ_Release(&o->st_Header);

    // Version 0 has only five words, here 0 to 4. The floats 0.5 and 1.0 and the absent textures
    // are therefore defaults, not data.
    fix::ByteWriter v0;
    for (uint32_t i = 0; i < 5; i++)
        v0.U32(i);
    auto* z = reinterpret_cast<GOBJ_tdst_TwoTexture*>(Load(fix::GraphicObject(13, 0, v0.Buffer())));
    EXPECT_EQ(z->ul_W6, 4u);
    EXPECT_EQ(z->aul_W2[0], 1u);
    EXPECT_EQ(z->f_F1, 0.5f);
    EXPECT_EQ(z->f_F2, 1.0f);
    EXPECT_EQ(z->uw_Texture1, 0xFFFF);
    GOBJ_Release(&z->st_Header);
}

TEST_F(GraphicObjectTest, PreDrawTestsFollowTheDisplayFlags)
{
    DISP_tdst_DisplayData d{};
    // The pre-draw functions read the display flags through this global. It points at a local, so
    // it must be cleared before the test returns.
    DISP_gpst_Current = &d;
    GOBJ_tdst_Object* standIn = &GOBJ_gst_EmptyObject;
    // Each row is type, display flags and expected answer: types 0 and FourValue pass only with
    // their own flag set, TwoTexture passes with none.
    const std::tuple<uint32_t, uint32_t, uint32_t> cases[] = {{0, 0, 0},
                                                              {0, DISP_C_DefaultPass, 1},
                                                              {GOBJ_C_Type_FourValue, 0, 0},
                                                              {GOBJ_C_Type_FourValue, DISP_C_Type6Pass, 1},
                                                              {GOBJ_C_Type_TwoTexture, 0, 1}};
    for (auto [type, flags, pass] : cases)
    {
        d.ul_DisplayFlags = flags;
        // The visual is null, so these types must decide from the flags alone.
        EXPECT_EQ(GOBJ_TypeTable[type].pfn_PreDraw(nullptr, &standIn), pass) << type << " " << flags;
    }
    DISP_gpst_Current = nullptr;
}

TEST_F(GraphicObjectTest, OverrideElementsAreReadWithinTheData)
{
    fix::ByteWriter w;
    w.U32(5); // value
    w.U32(0); // no geometry
    w.U32(1); // one element
    w.U32(2); // sub-material
    w.U32(1); // one triangle
    // Six half-words, 12 bytes, for the one triangle, followed by a 32-bit word.
    for (uint16_t i = 0; i < 6; i++)
        w.U16(i);
    w.U32(77);
    w.U32(0); // the word streams leave out
    auto* o = reinterpret_cast<GOBJ_tdst_Override*>(Load(fix::GraphicObject(12, 1, w.Buffer())));
    ASSERT_EQ(o->l_NbElements, 1);
    EXPECT_EQ(o->dst_Element.Get()[0].l_SubMaterial, 2);
    EXPECT_EQ(o->dst_Element.Get()[0].l_NbTriangles, 1);
    GOBJ_Release(&o->st_Header);
    // An element count the data cannot hold reads no element.
    fix::ByteWriter bad;
    // 0x40000000 times 4 is 2^32, which wraps to 0 in 32 bits, so a size check by 32-bit
    // multiplication could miss it. Unlike a geometry with a false count, the override still
    // loads, only without elements.
    bad.U32(5), bad.U32(0), bad.U32(0x40000000u);
    auto* b = reinterpret_cast<GOBJ_tdst_Override*>(Load(fix::GraphicObject(12, 1, bad.Buffer())));
    EXPECT_EQ(b->l_NbElements, 0);
    GOBJ_Release(&b->st_Header);
}

// An override holds its geometry as the levels of a set do: shared with a
// visual, the geometry outlives whichever of the two lets it go first.
TEST_F(GraphicObjectTest, AnOverrideHoldsItsGeometry)
{
    // Both orders of release are run, because the geometry must survive the first and go with the
    // second.
    for (bool overrideFirst : {true, false})
    {
        fix::ByteWriter w;
        w.U32(5), w.U32(0), w.U32(0);
        auto* o = reinterpret_cast<GOBJ_tdst_Override*>(Load(fix::GraphicObject(12, 1, w.Buffer())));
        GOBJ_tdst_Object* geometry = GOBJ_DefaultCreate(0);
        o->pst_Geometry = geometry;
        // The reference on the override passes to its geometry, taking it to 1; the direct one
        // below makes 2. The geometry has to be attached before this call to be counted.
        GOBJ_AddRef(&o->st_Header); // a visual shows the override
        GOBJ_AddRef(geometry);      // another shows the geometry
        EXPECT_EQ(geometry->l_RefCount, 2);
        if (overrideFirst)
        {
            // The override's last reference goes, and with it its hold on the geometry: 2 falls to
            // 1.
            GOBJ_Release(&o->st_Header);
            EXPECT_EQ(geometry->l_RefCount, 1);
            GOBJ_Release(geometry);
        }
        else
        {
            GOBJ_Release(geometry);
            EXPECT_EQ(o->pst_Geometry->l_RefCount, 1);
            GOBJ_Release(&o->st_Header);
        }
    }
}
} // namespace

namespace
{
TEST_F(GraphicObjectTest, VisualCopyHoldsItsOwnReferencesAndColours)
{
    // Both visuals share one block, which is zeroed because no constructor runs on it; the single
    // Free at the end covers both.
    VIS_tdst_Visual* src =
        static_cast<VIS_tdst_Visual*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 2 * sizeof(VIS_tdst_Visual)));
    std::memset(static_cast<void*>(src), 0, 2 * sizeof(VIS_tdst_Visual));
    VIS_tdst_Visual* dst = src + 1;
    GOBJ_tdst_Object* g = GOBJ_AddRef(GOBJ_CreateOfType(0));
    src->pst_Object = g;
    auto* colours = static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 12));
    // Word 0 is the number of colours and the colours follow, so 2 colours take 3 words, or 12
    // bytes.
    colours[0] = 2, colours[1] = 0x11, colours[2] = 0x22;
    src->pul_InstanceColours = colours;
    src->ul_RunTime1 = 5, src->ul_Word = 6, src->c_SortLayer = -3;
    // The copy takes its own reference, raising the object from 1 to 2, and its own colour block.
    // ul_RunTime1 starts again at 0, while ul_Word and the sort layer carry over.
    VIS_Copy(src, dst);
    EXPECT_EQ(g->l_RefCount, 2);
    ASSERT_NE(dst->pul_InstanceColours.Get(), colours);
    EXPECT_EQ(dst->pul_InstanceColours.Get()[2], 0x22u);
    EXPECT_EQ(dst->ul_RunTime1, 0u);
    EXPECT_EQ(dst->ul_Word, 6u);
    EXPECT_EQ(dst->c_SortLayer, -3);
    // Frees the copy's colours and clears the pointer but leaves the object reference, which is
    // released separately. Were the colour block shared, the same call on src would free it twice.
    VIS_FreeInstanceData(dst);
    EXPECT_EQ(dst->pul_InstanceColours.Raw(), 0u);
    GOBJ_Release(dst->pst_Object);
    VIS_FreeInstanceData(src);
    GOBJ_Release(src->pst_Object);
    nok::Free(src);
}
} // namespace
