// Creating, duplicating and removing game objects.
#include <algorithm>
#include <cstring>
#include <vector>

#include "AIobject.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "ObjTestSupport.h"
#include "GOBJtypes.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

namespace
{
// Compares byte for byte with a fresh identity that borrows the matrix's own type word without its
// rotation and scale bits. Other type bits, such as translation, may therefore differ, but a
// rotation or scale bit fails the test even when the values are those of an identity.
bool IsIdentity(const MATH_tdst_Matrix& m)
{
    MATH_tdst_Matrix id{};
    MTX_SetIdentity(&id);
    id.ul_Type = m.ul_Type & ~MATH_Cul_RotScaleMask;
    return std::memcmp(&m, &id, sizeof(m)) == 0 && !(m.ul_Type & MATH_Cul_RotScaleMask);
}

// Records refer to one another through 32-bit pointers, so a block above this limit could not be
// stored in them.
bool BelowFourGB(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) <= 0xFFFFFFFFu;
}

using GameObjectTest = WorldTest;

TEST_F(GameObjectTest, MatrixBlockFollowsInitialAndThirdMatrixFlags)
{
    struct Case
    {
        uint32_t identity;
        bool initial, third;
    };
    // The two flags are independent. The last row asks for both, to check that the matrices share
    // the block without overwriting each other.
    const Case cases[] = {
        {0, false, false},
        {0x10000, true, false},
        {0x4000000, false, true},
        {0x10000 | 0x4000000, true, true},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* o = Make(c.identity);
        // The trace adds the identity flags to a failure message, which would otherwise not tell
        // which row failed.
        SCOPED_TRACE(c.identity);
        EXPECT_TRUE(IsIdentity(*OBJ_pst_GetGlobalMatrix(o)));
        EXPECT_EQ(OBJ_pst_GetInitialMatrix(o) != nullptr, c.initial);
        EXPECT_EQ(OBJ_pst_GetThirdMatrix(o) != nullptr, c.third);
        if (c.initial)
        {
            EXPECT_TRUE(IsIdentity(*OBJ_pst_GetInitialMatrix(o)));
        }
        if (c.third)
        {
            EXPECT_TRUE(IsIdentity(*OBJ_pst_GetThirdMatrix(o)));
        }
        EXPECT_EQ(o->w_BroadPhaseSlot, -1);
        EXPECT_EQ(o->uc_SecondByte, 16);
        EXPECT_EQ(o->ul_StatusFlags, 0u);
    }
}

TEST_F(GameObjectTest, CreateFillsComponentRecordsWithTheirDefaults)
{
    OBJ_tdst_GameObject* o = Make(0x1000 | 0x4000 | 0x4 | 0x400000 | 0x1000000 | 0x2000 | 0x20 | 0x8000 | 0x100);
    // 0x200000 is not among the flags asked for, so it must have been added during creation.
    EXPECT_TRUE(o->ul_IdentityFlags & 0x200000) << "positions imply additional matrices";
    const VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->ul_DrawMask, 0x0D2255FFu);
    const DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ul_Flags, 0x80000041u);
    EXPECT_EQ(d->f_InvMass, 1.0f);
    EXPECT_EQ(d->f_MaxSpeed, 3.4028220e38f);
    // The dynamics record points into the object's own matrix instead of holding a position.
    // Whoever replaces the matrix block must redirect this pointer too.
    EXPECT_EQ(d->pst_Position.Get(), &OBJ_pst_GetGlobalMatrix(o)->st_T);
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    ASSERT_NE(h, nullptr);
    // Without a father the hierarchy record still exists, with an identity local matrix ready for
    // an attachment.
    EXPECT_TRUE(!h->pst_Father && !h->pst_FatherInit && IsIdentity(h->st_LocalMatrix));
    EXPECT_EQ(OBJ_HasFather(o), 0);
    ASSERT_NE(o->pst_Base->pst_AddMatrices.Get(), nullptr);
    EXPECT_EQ(o->pst_Base->pst_AddMatrices->ul_Count, 0u);
    const OBJ_tdst_Extended* e = o->pst_Extended;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->uc_AiPrio, 127);
    EXPECT_EQ(e->f_TimeFactor, 1.0f);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_AI);
    ASSERT_NE(e->pst_Col.Get(), nullptr);
    EXPECT_NE(e->pst_Col->pst_Overlap.Get(), nullptr);
    EXPECT_NE(e->pst_Msg.Get(), nullptr);
    // The object and its records are each checked, since each is reached through a 32-bit pointer.
    for (const void* p : {(const void*)o, (const void*)o->pst_Matrices.Get(), (const void*)o->pst_BV.Get(),
                          (const void*)v, (const void*)d, (const void*)e})
        EXPECT_TRUE(BelowFourGB(p));
}

TEST_F(GameObjectTest, DuplicateTakesTheStatusRuleAndOwnsItsRecords)
{
    OBJ_tdst_GameObject* src = Make(0x1000 | 0x4000 | 0x2000 | 0x200000 | 0x10000);
    // Parameter record and link table come from data or from an identity change.
    OBJ_ChangeIdentityFlags(src, src->ul_IdentityFlags | 0x40 | 0x40000, 0xFFFFFFFFu);
    // Nearly all bits are set so that a bit the copy drops, or takes from elsewhere, shows up in
    // the expected value.
    src->ul_StatusFlags = 0x7FFFFFFF;
    src->uc_Marks = 0xFF;
    src->uc_Category = 9;
    src->pst_Extended->uw_FlagsB = 0x14;
    src->pst_Extended->uw_ObjectList = 3;
    // Three words: the count of colours first, then the two colours. The copy has to read the
    // count to know how much to duplicate.
    auto* colours = static_cast<uint32_t*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 12));
    colours[0] = 2;
    colours[1] = 0xAA;
    colours[2] = 0xBB;
    VIS_tdst_Visual* sv = OBJ_pst_GetVisual(src);
    sv->pul_InstanceColours = colours;
    auto* shared = static_cast<VIS_tdst_SharedRecord*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 4));
    // The count starts at 1 for the source's own use, which the copy then raises.
    shared->l_UseCount = 1;
    sv->pst_Shared = shared;
    auto* group = reinterpret_cast<GRP_tdst_Group*>(shared); // any address: groups are shared, not touched
    src->pst_Extended->pst_Group = group;
    src->pst_Extended->pst_Design->ul_MaskA = 0x55;
    // Two matrices give the copy an array to duplicate, so that its address can be compared with
    // the source's below.
    OBJ_SetAdditionalMatrices(src, 2, 0);
    const MATH_tdst_Vector pos = {1, 2, 3};

    OBJ_tdst_GameObject* c = OBJ_GameObject_Duplicate(m_world, src, 0, 0, &pos);
    // The copy goes on the fixture's list at once, so that it is accounted for even if an
    // assertion ends the test early.
    m_objects.push_back(c);

    // Identity flags are not carried over as they stand: 0x20000 is set on the copy, and the link
    // table bit 0x40000 given to the source above is gone.
    EXPECT_TRUE(c->ul_IdentityFlags & 0x20000);
    EXPECT_FALSE(c->ul_IdentityFlags & 0x40000);
    const uint32_t own = 0; // a fresh object's status without scripts
    // The status is built from three parts: bits kept from the new object, bits taken from the
    // source, and 0x40000, which is set regardless. With these inputs it comes to 0x0384FF80.
    const uint32_t expected = (own & 0xFF7F00FFu) | (0x7FFFFFFFu & 0x0080FF00u) | 0x40000u |
                              (0x7FFFFFFFu & (0x1000000u | 0x2000000u | 0x80u));
    EXPECT_EQ(c->ul_StatusFlags, expected);
    // One mark, 0x10, is cleared on the copy; the others pass through.
    EXPECT_EQ(c->uc_Marks, 0xEF);
    EXPECT_EQ(c->uc_Category, 9);
    EXPECT_EQ(c->pst_Extended->uw_FlagsB, 0x14);
    // The source's list number 3 is not inherited. 0xFFFF in both fields stands for no list, so
    // the copy can't be taken for a member of the source's.
    EXPECT_EQ(c->pst_Extended->uw_ObjectList, 0xFFFF);
    EXPECT_EQ(c->pst_Extended->uw_ObjectListSlot, 0xFFFF);
    EXPECT_EQ(OBJ_pst_GetGlobalMatrix(c)->st_T.z, 3.0f);
    // The position given replaces the one in the initial matrix as well as in the global one, so a
    // reset to the initial matrix does not send the copy back to the source's place.
    EXPECT_EQ(OBJ_pst_GetInitialMatrix(c)->st_T.y, 2.0f);

    VIS_tdst_Visual* cv = OBJ_pst_GetVisual(c);
    ASSERT_NE(cv, sv);
    // The colours are duplicated, because each object frees its own. The shared record below is
    // kept as one and counted instead.
    ASSERT_NE(cv->pul_InstanceColours.Get(), colours);
    EXPECT_EQ(cv->pul_InstanceColours.Get()[2], 0xBBu);
    EXPECT_EQ(cv->pst_Shared.Get(), shared);
    EXPECT_EQ(shared->l_UseCount, 2);
    EXPECT_EQ(c->pst_Extended->pst_Group.Get(), group);
    ASSERT_NE(c->pst_Extended->pst_Design.Get(), src->pst_Extended->pst_Design.Get());
    EXPECT_EQ(c->pst_Extended->pst_Design->ul_MaskA, 0x55u);
    // The matrix array is the copy's own too. A common array would be released twice.
    ASSERT_NE(c->pst_Base->pst_AddMatrices->p_Array.Get(), src->pst_Base->pst_AddMatrices->p_Array.Get());
    EXPECT_EQ(c->pst_Base->pst_AddMatrices->ul_Count, 2u);
    EXPECT_EQ(c->pst_Matrices.Get() == src->pst_Matrices.Get(), false);

    // The group pointer is really the shared record under another type, so it is taken out of both
    // objects before either is removed and its group handled.
    src->pst_Extended->pst_Group = nullptr;
    c->pst_Extended->pst_Group = nullptr;
    OBJ_GameObject_Remove(c, 0);
    // The object no longer exists, so the fixture must not remove it a second time.
    Forget(c);
    // Removing the copy gives back its use without freeing the record, as the source still has
    // one.
    EXPECT_EQ(shared->l_UseCount, 1);
    nok::Free(shared);
    // The record has just been freed by hand; the source must not reach it when the fixture
    // removes it.
    sv->pst_Shared = nullptr;
}

TEST_F(GameObjectTest, DuplicateKeepsInitialStateOnlyWhenAsked)
{
    OBJ_tdst_GameObject* src = Make(0);
    // These are the two status bits that a plain copy loses.
    src->ul_StatusFlags = 0x60000000;
    OBJ_tdst_GameObject* a = OBJ_GameObject_Duplicate(m_world, src, 0, 0, nullptr);
    // Both arguments are 1 here and 0 above: this copy keeps the two bits and is listed in the
    // world, while the other does neither.
    OBJ_tdst_GameObject* b = OBJ_GameObject_Duplicate(m_world, src, 1, 1, nullptr);
    m_objects.push_back(a);
    m_objects.push_back(b);
    EXPECT_EQ(a->ul_StatusFlags & 0x60000000u, 0u);
    EXPECT_EQ(b->ul_StatusFlags & 0x60000000u, 0x60000000u);
    EXPECT_TRUE(InTable(m_world->st_AllWorldObjects, b));
    EXPECT_FALSE(InTable(m_world->st_AllWorldObjects, a));
}

// Copies made at run time go into the world's tables without a search of
// them: each must still be listed once, and a full table must grow by a tenth
// (not by a fixed step), so that attaching thousands stays linear.
TEST_F(GameObjectTest, CopiesAttachedAtRunTimeAreListedOnceInTablesThatGrowByATenth)
{
    // The dynamics flag makes the copies enter the dynamics table as well, so all three tables
    // checked at the end are filled.
    OBJ_tdst_GameObject* src = MakeInWorld(OBJ_C_IdentityFlag_Dyna);
    constexpr int Copies = 1500;
    std::vector<uint32_t> growths;
    uint32_t capacity = TAB_Capacity(&m_world->st_AllWorldObjects);
    for (int i = 0; i < Copies; ++i)
    {
        m_objects.push_back(OBJ_GameObject_Duplicate(m_world, src, 1, 0, nullptr));
        const uint32_t now = TAB_Capacity(&m_world->st_AllWorldObjects);
        if (now != capacity)
        {
            // A table grows by at least 50 entries. From a capacity of 500 a tenth is no less than
            // that and takes over: 1000 must grow to 1100 or more.
            ASSERT_GE(now, capacity + 50) << "from " << capacity;
            if (capacity >= 500)
            {
                ASSERT_GE(now, capacity + capacity / 10) << "from " << capacity;
            }
            capacity = now;
        }
    }
    for (const TAB_tdst_Table* t : {&m_world->st_AllWorldObjects, &m_world->st_ActivObjects, &m_world->st_DynaTable})
    {
        // Sorting brings equal pointers together, so a single pass over neighbours finds an object
        // listed twice.
        std::vector<OBJ_tdst_GameObject*> listed = TableObjects(*t);
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "an object is listed twice";
        // The extra one is the source, which is in the world too: 1501 in all.
        EXPECT_EQ(listed.size(), size_t{Copies} + 1);
    }
}

TEST_F(GameObjectTest, DuplicateCollisionMapSharesCobs)
{
    OBJ_tdst_GameObject* src = Make(0x1000 | 0x4000 | 0x2000 | 0x100);
    COL_tdst_ColMap* map = COL_AllocColMap(src);
    auto* cob = static_cast<COL_tdst_Cob*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(COL_tdst_Cob)));
    *cob = {5, 0, 1, nullptr, nullptr, nullptr};
    // Four bytes are room for one 32-bit pointer, which matches the count of 1 set below.
    auto* cobs = static_cast<Ptr32<COL_tdst_Cob>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 4));
    cobs[0] = cob;
    map->ppst_Cobs = cobs;
    map->uc_NbCobs = 1;
    OBJ_tdst_GameObject* c = OBJ_GameObject_Duplicate(m_world, src, 0, 0, nullptr);
    m_objects.push_back(c);
    const COL_tdst_ColMap* cmap = c->pst_Extended->pst_Col->pst_ColMap;
    // The map and its array of pointers are duplicated, while the cob they lead to is shared and
    // its use count goes from 1 to 2.
    ASSERT_NE(cmap, map);
    EXPECT_NE(cmap->ppst_Cobs.Get(), cobs);
    EXPECT_EQ(cmap->ppst_Cobs.Get()[0].Get(), cob);
    EXPECT_EQ(cob->uw_UseCount, 2);
    OBJ_GameObject_Remove(c, 0);
    Forget(c);
    // Removing the copy releases one use only, so the source's map can still rely on the cob.
    EXPECT_EQ(cob->uw_UseCount, 1);
}

TEST_F(GameObjectTest, RemoveClearsMainActorAndLeavesBorrowedMatrices)
{
    // Created without Make, because the test removes it itself.
    OBJ_tdst_GameObject* hero = OBJ_GameObject_Create(0);
    AI_gapst_MainActors[1] = hero;
    OBJ_GameObject_Remove(hero, 0);
    // Removal has to clear the slot, or the table of main actors would go on pointing at freed
    // memory.
    EXPECT_EQ(AI_gapst_MainActors[1], nullptr);

    OBJ_tdst_GameObject* owner = Make(0x1000 | 0x400000);
    // Bit 0x8 is the one difference from the owner's flags, and the one that keeps removal from
    // freeing the matrices and the hierarchy.
    OBJ_tdst_GameObject* borrower = OBJ_GameObject_Create(0x8 | 0x1000 | 0x400000);
    // The blocks made at creation are freed first: the next lines overwrite the pointers to them,
    // and removal will not free them for this object.
    nok::Free(borrower->pst_Matrices.Get());
    nok::Free(borrower->pst_Base->pst_Hierarchy.Get());
    borrower->pst_Matrices = owner->pst_Matrices;
    borrower->pst_Base->pst_Hierarchy = owner->pst_Base->pst_Hierarchy;
    OBJ_GameObject_Remove(borrower, 0);
    // The owner's blocks are still whole: writing them is fine under the address sanitizer.
    OBJ_pst_GetGlobalMatrix(owner)->st_T.x = 4.0f;
    owner->pst_Base->pst_Hierarchy->st_LocalMatrix.st_T.x = 4.0f;
}

TEST_F(GameObjectTest, GraphicObjectNeedsTheWholeVisualChain)
{
    EXPECT_EQ(OBJ_GetGraphicObject(nullptr), nullptr);
    // An object with a base but no visual gives null, the same answer as a null object.
    OBJ_tdst_GameObject* bare = Make(0x1000);
    EXPECT_EQ(OBJ_GetGraphicObject(bare), nullptr);
    OBJ_tdst_GameObject* o = Make(0x1000 | 0x4000);
    auto* g =
        static_cast<GOBJ_tdst_Object*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(GOBJ_tdst_Object)));
    // The type is null as well: the lookup returns the object from the visual without needing it.
    g->pst_Type = nullptr;
    g->l_RefCount = 1;
    OBJ_pst_GetVisual(o)->pst_Object = g;
    EXPECT_EQ(OBJ_GetGraphicObject(o), g);
}

TEST_F(GameObjectTest, SoundParamDefaultsAndCopy)
{
    OBJ_tdst_GameObject* o = Make(0x2000);
    // The record is created by the identity change, not at creation, and starts with -1 in its
    // three values.
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | 0x20000000, 0xFFFFFFFFu);
    OBJ_tdst_SoundParam* s = o->pst_Extended->pst_SoundParam;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->l_Value, -1);
    EXPECT_EQ(s->f_Float1, -1.0f);
    EXPECT_EQ(s->f_Float2, -1.0f);
    // The two values are set apart to tell which one the copy takes: ul_Word1 arrives as 8, while
    // ul_Last starts again at 0.
    s->ul_Last = 7;
    s->ul_Word1 = 8;
    Ptr32<OBJ_tdst_SoundParam> copy;
    OBJ_CopySoundParam(s, &copy);
    EXPECT_EQ(copy->ul_Word1, 8u);
    EXPECT_EQ(copy->ul_Last, 0u);
    // The copy is a block of its own and belongs to the caller, who has to free it.
    nok::Free(copy.Get());
}
} // namespace
