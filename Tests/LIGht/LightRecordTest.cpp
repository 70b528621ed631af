// Light records of every version, kind-3 lists, bad lists and the display's light list.
#include <gtest/gtest.h>

#include "DISdata.h"
#include "GOBJtypes.h"
#include "LGTstruct.h"
#include "LOAcursor.h"
#include "LOAhandle.h"
#include "LightTestSupport.h"
#include "LightWriter.h"
#include "Math/MATHvars.h"
#include "TEXlist.h"

namespace
{
class LightRecordTest : public LightTypesTest
{
protected:
    // Runs a light through the same steps as a real load: a whole graphic object is built in
    // memory, its header is read to find the type, and that type's loader gets a cursor over the
    // rest. The cut bytes are taken off the end, so a test can make the data stop early. The
    // result is null when the loader refuses the data; otherwise the caller owns the light and
    // must pass it to LGT_Release.
    static LGT_tdst_Light* Load(const fix::Light& l, uint32_t version, size_t cut = 0)
    {
        fix::Bytes file = fix::GraphicObject(GOBJ_C_Type_Light, version, fix::LightData(l, version));
        file.resize(file.size() - cut);
        GOBJ_tdst_Object header;
        uint32_t v = 0;
        GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()), &v);
        // The cursor starts after the 8 header bytes and its length is reduced by the same 8, so
        // it ends exactly where the cut data ends.
        LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, static_cast<uint32_t>(file.size() - 8));
        GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, v);
        if (o)
        {
            EXPECT_EQ(GOBJ_ul_GetType(o), GOBJ_C_Type_Light);
        }
        return reinterpret_cast<LGT_tdst_Light*>(o);
    }
};

TEST_F(LightRecordTest, CreateGivesTheDefaults)
{
    LGT_tdst_Light* l = LGT_Create();
    EXPECT_EQ(l->ul_Flags, 0x200100u);
    EXPECT_EQ(l->ul_Color, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(l->f_Near, 2.0f);
    EXPECT_FLOAT_EQ(l->f_Far, 5.0f);
    EXPECT_FLOAT_EQ(l->f_Factor3, 1.0f);
    float far = 0;
    // The kind is returned and the far distance comes back through the pointer.
    EXPECT_EQ(LGT_GetKind(&l->st_Header, &far), 0);
    EXPECT_FLOAT_EQ(far, 5.0f);
    LGT_Release(&l->st_Header);
}

TEST_F(LightRecordTest, EveryVersionConvertsAsItLoads)
{
    struct Case
    {
        uint32_t version, flags, colour, wantFlags, wantColour;
        float wantFactor3;
    };
    // Worked example for version 0: of flags 0x68, bit 0x8 moves to 0x200000, 0x60 is dropped and
    // 0x100 is added, giving 0x200100. Halving goes byte by byte, so FF, 80, 40 become 7F, 40, 20.
    // Factor 3 is written as 0.5 in each case, but version 0 yields 1.
    const Case cases[] = {
        // Before 2 bit 0x8 becomes 0x200000; before 3 some bits go and 0x100 is set.
        {0, 0x0008u | 0x0060u, 0x00FF8040u, 0x200100u, 0x007F4020u, 1.0f},
        {1, 0x0008u | 0x80000u, 0x00FF8040u, 0x200100u, 0x007F4020u, 0.5f},
        {2, 0x0008u | 0xFE00u, 0x00FF8040u, 0x0108u, 0x007F4020u, 0.5f},
        // Version 3 still halves the colour, 4 on does not.
        {3, 0x0008u | 0xFE00u, 0x00FF8040u, 0xFE08u, 0x007F4020u, 0.5f},
        {4, 0x0001u, 0x00FF8040u, 0x0001u, 0x00FF8040u, 0.5f},
        {5, 0x0001u, 0x00FF8040u, 0x0001u, 0x00FF8040u, 0.5f},
        {6, 0x0001u, 0x00FF8040u, 0x0001u, 0x00FF8040u, 0.5f},
        {9, 0x0002u, 0x11223344u, 0x0002u, 0x11223344u, 0.5f},
    };
    for (const Case& k : cases)
    {
        fix::Light in;
        in.flags = k.flags;
        in.colour = k.colour;
        // Near and far lie well apart here, which keeps the near distance correction for narrow
        // omnis out of these cases.
        in.nearDistance = 1.0f;
        in.farDistance = 8.0f;
        in.factors[2] = 0.5f;
        LGT_tdst_Light* l = Load(in, k.version);
        ASSERT_NE(l, nullptr) << "version " << k.version;
        EXPECT_EQ(l->ul_Flags, k.wantFlags) << "version " << k.version;
        EXPECT_EQ(l->ul_Color, k.wantColour) << "version " << k.version;
        EXPECT_FLOAT_EQ(l->f_Far, 8.0f) << "version " << k.version;
        EXPECT_FLOAT_EQ(l->f_Factor3, k.wantFactor3) << "version " << k.version;
        LGT_Release(&l->st_Header);
    }
}

TEST_F(LightRecordTest, ANarrowOmniGetsANearerNearDistance)
{
    fix::Light in;
    in.flags = 0;
    in.nearDistance = 4.5f;
    in.farDistance = 5.0f;
    LGT_tdst_Light* l = Load(in, 9);
    ASSERT_NE(l, nullptr);
    // The stored 4.5 is too close to the far distance of 5, and the light comes out with 3.75,
    // three quarters of far.
    EXPECT_FLOAT_EQ(l->f_Near, 3.75f);
    LGT_Release(&l->st_Header);
    // A spot keeps its radii.
    in.flags = 2;
    l = Load(in, 9);
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->f_Near, 4.5f);
    LGT_Release(&l->st_Header);
}

TEST_F(LightRecordTest, KindThreeListsLoadAndRelease)
{
    fix::Light in;
    in.flags = 3;
    in.objects = {{0x12000001u, {1, 2, 3}}, {0x12000002u, {4, 5, 6}}};
    fix::LightListMatrix m;
    m.a[0] = 7.0f;
    // Element 12 opens the fourth row of four, which loads as st_T.
    m.m[12] = 9.0f; // translation x
    in.matrices = {m};
    const uint32_t usedBefore = LOA_gst_Handles.ul_NumUsed;
    LGT_tdst_Light* l = Load(in, 9);
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->f_Factor1, 0.1f);
    ASSERT_NE(l->pst_Objects.Get(), nullptr);
    EXPECT_EQ(l->pst_Objects->ul_Count, 2u);
    EXPECT_EQ(LOA_Handle_GetKey(l->pst_Objects->apst_Handle[1]), 0x12000002u);
    EXPECT_FLOAT_EQ(l->pst_Objects->ast_Vector[1].z, 6.0f);
    ASSERT_NE(l->pst_Matrices.Get(), nullptr);
    EXPECT_EQ(l->pst_Matrices->ul_Count, 1u);
    EXPECT_FLOAT_EQ(l->pst_Matrices->ast_Entry[0].st_A.x, 7.0f);
    EXPECT_FLOAT_EQ(l->pst_Matrices->ast_Matrix[0].st_T.x, 9.0f);
    // Each of the two object keys takes a handle, while the matrix list takes none. Releasing the
    // light must give both back.
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, usedBefore + 2);
    LGT_Release(&l->st_Header);
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, usedBefore);

    // Before version 7 factor 1 becomes 1; before 8 there are no lists.
    l = Load(in, 6);
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->f_Factor1, 1.0f);
    EXPECT_EQ(l->pst_Objects.Get(), nullptr);
    EXPECT_EQ(l->pst_Matrices.Get(), nullptr);
    LGT_Release(&l->st_Header);
}

TEST_F(LightRecordTest, ListsPastTheResourceAreRejected)
{
    fix::Light in;
    in.flags = 3;
    in.objects = {{0x12000001u, {1, 2, 3}}};
    in.matrices = {fix::LightListMatrix{}};
    const uint32_t usedBefore = LOA_gst_Handles.ul_NumUsed;
    // Cut into the last matrix, into the object list, and counts past 8 or past the data.
    EXPECT_EQ(Load(in, 9, 4), nullptr);
    // The cut counts back from the end, so these 104 bytes remove the matrix and reach into the
    // object list before it.
    EXPECT_EQ(Load(in, 9, 92 + 4 + 8), nullptr);
    fix::Light many = in;
    many.objectCount = 9;
    EXPECT_EQ(Load(many, 9), nullptr);
    many = in;
    // Two is an acceptable count, but the data holds one matrix, so the check against the
    // remaining bytes has to catch it.
    many.matrixCount = 2;
    EXPECT_EQ(Load(many, 9), nullptr);
    many = in;
    // Multiplied by a 4-byte key this count is 2^32, which wraps to 0 in 32 bits, so a size check
    // done by plain multiplication would let it pass.
    many.objectCount = 0x40000000;
    EXPECT_EQ(Load(many, 8), nullptr);
    // A load that fails must hand back whatever handles it took on the way.
    EXPECT_EQ(LOA_gst_Handles.ul_NumUsed, usedBefore);
    // A plain light cut short.
    EXPECT_EQ(Load(fix::Light{}, 9, 2), nullptr);
}

TEST_F(LightRecordTest, DisplayListHoldsAHundred)
{
    DISP_tdst_LightList list = {};
    DISP_LightListInit(&list, DISP_C_MaxLights);
    // One more than the list can hold. The list keeps 4-byte addresses, so the entries are static
    // and not on the stack.
    static int32_t lights[101];
    for (int32_t& l : lights)
        DISP_LightListAdd(&list, &l);
    EXPECT_EQ(list.ul_Count, 100u);
    EXPECT_EQ(list.dpst_Lights[99].Get(), &lights[99]);
    DISP_LightListClear(&list);
    EXPECT_EQ(list.ul_Count, 0u);
    // Clearing resets the count but keeps the capacity, so the next light lands in slot 0.
    DISP_LightListAdd(&list, &lights[100]);
    EXPECT_EQ(list.dpst_Lights[0].Get(), &lights[100]);
    DISP_LightListFree(&list);
    EXPECT_EQ(list.l_Capacity, 0);
    // After the free the capacity is 0, and an add is dropped like one to a full list.
    DISP_LightListAdd(&list, &lights[0]);
    EXPECT_EQ(list.ul_Count, 0u);
}
} // namespace
