// Instancer placements, stored parameters and sector portals: their blocks,
// sizing, copies, script access and registration.
#include <cstring>

#include "DISdata.h"
#include "base/Exception.h"
#include "LOAcursor.h"
#include "MDFinstancer.h"
#include "MDFsectorportal.h"
#include "OBJBoundingvolume.h"
#include "WORsectors.h"
#include "base/memory/Allocator.h"
#include "MdfTestSupport.h"
#include "ModifierEffectsWriter.h"
#include "OBJstruct.h"

namespace
{
class InstancerTest : public ModifierTest
{
protected:
    MDF_tdst_Modifier* LoadOne(OBJ_tdst_GameObject* o, uint32_t type, std::vector<uint8_t> block)
    {
        // The size is taken before the block is moved into the list, since a moved-from vector no
        // longer has it.
        const size_t size = block.size();
        EXPECT_EQ(Load(o, fix::ModifierList({{type, 0, std::move(block)}})), size + 8);
        return o->pst_Extended->pst_Modifiers.Get();
    }
    static MDF_tdst_Instancer* Inst(MDF_tdst_Modifier* m) { return static_cast<MDF_tdst_Instancer*>(m->p_Data); }
};

// The matrix is the identity with x in element 12, the translation. A different x for each
// placement lets a test tell them apart after loading.
fix::InstancerPlacement At(float x, uint32_t sub, uint32_t enabled)
{
    fix::InstancerPlacement p;
    p.Matrix[0] = p.Matrix[5] = p.Matrix[10] = p.Matrix[15] = 1.0f;
    p.Matrix[12] = x;
    p.MatrixType = 2;
    p.SubObject = sub;
    p.Enabled = enabled;
    return p;
}
} // namespace

TEST_F(InstancerTest, BlockReadsPlacementsInEitherByteOrder)
{
    // The block, the list around it and the loader's flag must all use the same byte order.
    for (bool swap : {false, true})
    {
        OBJ_tdst_GameObject* o = MakeHost();
        const uint32_t keys[5] = {};
        const auto block = fix::InstancerBlock(keys, {At(1.0f, 0, 1), At(2.0f, 4, 0), At(3.0f, 0, 7)}, swap);
        // The head takes 28 bytes. Each placement takes 76: sixteen floats for the matrix and
        // three words for its type, sub-object and enabled value.
        ASSERT_EQ(block.size(), 28u + 3 * 76u);
        // The list is loaded by hand here so that the global byte-order flag is on only around the
        // load itself.
        m_bytes = fix::ModifierList({{31, 0, block}}, swap);
        LOA_gb_BigEndian = swap;
        char* cursor = reinterpret_cast<char*>(m_bytes.data());
        EXPECT_EQ(MDF_LoadModifierList(&o->pst_Extended->pst_Modifiers, &cursor, cursor + m_bytes.size(), 1, o),
                  block.size() + 8);
        LOA_gb_BigEndian = false;
        MDF_tdst_Modifier* m = o->pst_Extended->pst_Modifiers.Get();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ul_Flags, MDF_C_Flag_DisplayPass);
        MDF_tdst_Instancer* d = Inst(m);
        ASSERT_EQ(d->l_NumPlacements, 3);
        EXPECT_EQ(d->l_Capacity, 3);
        EXPECT_EQ(d->dst_Placements[1].st_Matrix.st_T.x, 2.0f);
        EXPECT_EQ(d->dst_Placements[1].st_Matrix.ul_Type, 2u);
        EXPECT_EQ(MDF_Instancer_GetPlacementObject(m, 1), 4u);
        // Any enabled value other than 0 counts, so 1, 0 and 7 give two. The percentage is cut,
        // not rounded: 200 / 3 gives 66.
        EXPECT_EQ(MDF_Instancer_CountEnabled(m), 2);
        EXPECT_EQ(MDF_Instancer_EnabledPercent(m), 66);
        for (int32_t slot : {0, 4})
            EXPECT_EQ(MDF_Instancer_GetSubObject(m, slot), nullptr); // key 0: empty slot
    }
}

TEST_F(InstancerTest, CountThatTheBlockCannotHoldIsRefused)
{
    OBJ_tdst_GameObject* o = MakeHost();
    const uint32_t keys[5] = {};
    auto block = fix::InstancerBlock(keys, {At(1.0f, 0, 1)});
    // The block holds one placement. The counts tried are one too many, one that is negative as a
    // signed number, and one whose size in bytes overflows 32 bits. Each must be refused before
    // anything is attached to the object.
    for (uint32_t count : {2u, 0x80000000u, 0x7FFFFFFFu})
    {
        // The count is the last word of the head, at offset 24.
        std::memcpy(&block[24], &count, 4);
        EXPECT_EQ(Load(o, fix::ModifierList({{31, 0, block}})), 0u) << count;
        EXPECT_EQ(o->pst_Extended->pst_Modifiers.Get(), nullptr);
    }
}

TEST_F(InstancerTest, SetCountGrowsZeroFilledKeepsOldAndZeroFrees)
{
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Modifier* m = MDF_CreateModifier(o, 31, nullptr);
    MDF_AppendModifier(o, m);
    EXPECT_EQ(MDF_FindInstancer(o), m);
    // With no placements the percentage is 0, not a division by zero.
    EXPECT_EQ(MDF_Instancer_EnabledPercent(m), 0);

    MDF_Instancer_SetCount(m, 2);
    const MATH_tdst_Vector t{5, 6, 7}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    MDF_Instancer_SetPlacement(m, 1, &t, &x, &y, &z);
    // The value is stored as given, so 9 is read back as 9 and not as 1.
    MDF_Instancer_SetPlacementEnabled(m, 1, 9);
    MDF_Instancer_SetPlacementObject(m, 1, 3);
    MDF_Instancer_SetPlacementObject(m, 1, -1); // negative: unchanged
    MDF_Instancer_SetPlacementEnabled(m, 2, 1); // past the count: nothing
    // Setting a placement also sets the matrix type, which was 0 after the zero fill.
    EXPECT_EQ(Inst(m)->dst_Placements[1].st_Matrix.ul_Type, 6u);
    EXPECT_EQ(Inst(m)->dst_Placements[1].st_Matrix.st_T.z, 7.0f);

    // Growing from 2 to 40 moves to a larger array: the old placements must come along, and the 38
    // new ones must be zero so that none counts as enabled.
    MDF_Instancer_SetCount(m, 40);
    EXPECT_EQ(Inst(m)->l_Capacity, 40);
    EXPECT_EQ(MDF_Instancer_GetPlacementEnabled(m, 1), 9u);
    EXPECT_EQ(MDF_Instancer_GetPlacementObject(m, 1), 3u);
    EXPECT_EQ(Inst(m)->dst_Placements[1].st_Matrix.st_T.y, 6.0f);
    for (int32_t i = 2; i < 40; i++)
    {
        EXPECT_EQ(MDF_Instancer_GetPlacementEnabled(m, i), 0u);
        EXPECT_EQ(Inst(m)->dst_Placements[i].st_Matrix.st_T.x, 0.0f);
    }
    EXPECT_EQ(MDF_Instancer_GetPlacementEnabled(m, 40), 0u);
    // One of 40 is 2.5 percent, cut to 2.
    EXPECT_EQ(MDF_Instancer_EnabledPercent(m), 2);

    // A count of 0 frees the array, and the getters must then answer 0 without touching it.
    MDF_Instancer_SetCount(m, 0);
    EXPECT_EQ(Inst(m)->dst_Placements, nullptr);
    EXPECT_EQ(MDF_Instancer_CountEnabled(m), 0);
    EXPECT_EQ(MDF_Instancer_GetPlacementEnabled(m, 0), 0u);
    // Such a count must end in the allocator's exception and not wrap round to a small allocation.
    EXPECT_THROW(MDF_Instancer_SetCount(m, 0x7FFFFFFF), nok::MemoryException);
    // The slots run from 0 to 4; these two lie just outside.
    for (int32_t slot : {5, -1})
        EXPECT_EQ(MDF_Instancer_GetSubObject(m, slot), nullptr);
}

TEST_F(InstancerTest, CopyHasItsOwnPlacementsNoneEnabled)
{
    OBJ_tdst_GameObject* o = MakeHost();
    OBJ_tdst_GameObject* sub = MakeHost();
    const uint32_t keys[5] = {};
    MDF_tdst_Modifier* m = LoadOne(o, 31, fix::InstancerBlock(keys, {At(1.0f, 0, 1), At(2.0f, 0, 1)}));
    // The keys in the block are 0, so the sub-object is put into its slot by hand.
    Inst(m)->apst_SubObjects[2] = sub;

    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, o);
    MDF_tdst_Modifier* cm = MDF_FindInstancer(c);
    ASSERT_NE(cm, nullptr);
    // Each instancer needs its own array, as each frees what it holds. The sub-objects are only
    // pointed to, so the copy shares them.
    EXPECT_NE(Inst(cm)->dst_Placements, Inst(m)->dst_Placements);
    EXPECT_EQ(Inst(cm)->l_NumPlacements, 2);
    EXPECT_EQ(MDF_Instancer_CountEnabled(cm), 0);
    EXPECT_EQ(MDF_Instancer_GetSubObject(cm, 2), sub);
    EXPECT_EQ(MDF_FindInstancer(Make(0)), nullptr); // no extended record
}

TEST_F(InstancerTest, SubObjectWithoutAnimationIsNeverDrawn)
{
    OBJ_tdst_GameObject* o = MakeHost();
    OBJ_tdst_GameObject* sub = Make(OBJ_C_IdentityFlag_BaseObject);
    // A value other than 0 would show up in the display's word if the sub-object were drawn. It
    // has no animation, so the word stays 0.
    sub->pst_Base->ul_DisplayWord = 0x1234;
    const MATH_tdst_Matrix before = *OBJ_pst_GetGlobalMatrix(sub);
    const uint32_t keys[5] = {};
    MDF_tdst_Modifier* m = LoadOne(o, 31, fix::InstancerBlock(keys, {At(9.0f, 0, 1)}));
    Inst(m)->apst_SubObjects[0] = sub;
    DISP_tdst_DisplayData display{};
    DISP_tdst_DisplayData* saved = DISP_gpst_Current;
    // The current display is a global that now points to a local variable, so it must be put back
    // before the test ends.
    DISP_gpst_Current = &display;
    MDF_ApplyPass(o, MDF_C_Flag_DisplayPass);
    DISP_gpst_Current = saved;
    EXPECT_EQ(display.ul_DisplayWord, 0u);
    // The placement asks for x = 9, but a skipped sub-object must not be moved either.
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(sub)->st_T.x, before.st_T.x);
}

TEST_F(InstancerTest, StoredParamsSkipTheTrailingBytesAndKeepDefaultsForOtherVersions)
{
    const uint32_t values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    OBJ_tdst_GameObject* o = MakeHost();
    MDF_tdst_Modifier* m = LoadOne(o, 16, fix::StoredParamsBlock(256, values));
    // 40 bytes are the version and nine values. The cursor must also pass the 256 trailing bytes,
    // though nothing in them is kept, or a following modifier would be read from the wrong place.
    EXPECT_EQ(m_consumed, 8u + 40u + 256u);
    auto* d = static_cast<MDF_tdst_StoredParams*>(m->p_Data);
    EXPECT_EQ(d->aul_Values[8], 9u);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_WorldBracket);
    MDF_WorldBracketApply(o); // no Apply of its own: nothing happens

    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, o);
    auto* cd = static_cast<MDF_tdst_StoredParams*>(c->pst_Extended->pst_Modifiers->p_Data);
    EXPECT_EQ(cd->aul_Values[0], 1u);
    EXPECT_EQ(cd->aul_Values[1], 0u); // a copy clears the second value
    EXPECT_EQ(cd->aul_Values[8], 9u);

    // The reinit must clear both of these flags, leave the world bracket flag alone and zero the
    // second value.
    m->ul_Flags |= MDF_C_Flag_Paused | MDF_C_Flag_Disabled;
    MDF_ReinitAll(o);
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_WorldBracket);
    EXPECT_EQ(d->aul_Values[1], 0u);

    OBJ_tdst_GameObject* v = MakeHost();
    MDF_tdst_Modifier* other = LoadOne(v, 16, fix::StoredParamsBlock(7, values));
    auto* od = static_cast<MDF_tdst_StoredParams*>(other->p_Data);
    EXPECT_EQ(od->ul_Version, 7u);
    // The block carries 6 and 7 in these two places. Reading 300 and 50 shows that for version 7
    // the values are ignored and the defaults stay.
    EXPECT_EQ(od->aul_Values[5], 300u);
    EXPECT_EQ(od->aul_Values[6], 50u);

    // Cut inside the trailing bytes: refused.
    auto cut = fix::StoredParamsBlock(256, values);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Load(MakeHost(), fix::ModifierList({{16, 0, cut}})), 0u);
}

TEST_F(InstancerTest, SectorPortalRegistersOnceAndOnlyItsOwnRegistrationIsRemoved)
{
    constexpr uint32_t key = 0x3D000000;
    OBJ_tdst_GameObject* o = MakeHost();
    o->pst_BV = static_cast<OBJ_tdst_BV*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(OBJ_tdst_BV)));
    *o->pst_BV = OBJ_tdst_BV{};
    MDF_tdst_Modifier* m = LoadOne(o, 36, fix::SectorPortalBlock(true, 0, key));
    EXPECT_EQ(m->ul_Flags, MDF_C_Flag_WorldBracket);
    // The bracket runs each frame, but the registered flag lets only the first run add a sector.
    for (int frame = 0; frame < 3; frame++)
        MDF_WorldBracketApply(o);
    EXPECT_EQ(SECT_gst_Sectors.ul_NbSectors, 1u);

    // A copy keeps the registered flag: it neither registers nor removes.
    OBJ_tdst_GameObject* c = MakeHost();
    MDF_CopyModifierList(c, o);
    MDF_WorldBracketApply(c);
    MDF_DestroyModifierList(c);
    EXPECT_EQ(SECT_gst_Sectors.ul_NbSectors, 1u);
    MDF_DestroyModifierList(o);
    EXPECT_EQ(SECT_gst_Sectors.ul_NbSectors, 0u);

    // The present word 0 alone: mode 0 and key 0 as made.
    OBJ_tdst_GameObject* z = MakeHost();
    MDF_tdst_Modifier* zm = LoadOne(z, 36, fix::SectorPortalBlock(false));
    ASSERT_NE(zm, nullptr);
    // 8 bytes of the list and the 4-byte present word are all that is read.
    EXPECT_EQ(m_consumed, 12u);
    const auto* zs = static_cast<const MDF_tdst_SectorPortal*>(zm->p_Data);
    EXPECT_EQ(zs->ul_Mode, 0u);
    EXPECT_EQ(zs->ul_SectorA, 0u);
    MDF_WorldBracketApply(z);
    EXPECT_EQ(zs->ul_Flags & MDF_C_SectorPortal_Registered, MDF_C_SectorPortal_Registered);
    // The portal on z is still registered, and the sector table is global, so it is emptied for
    // the next test.
    SECT_Reset();
}
