// Object hierarchy and world-membership built-ins: fathers set and left, the
// late hierarchy table below bones, children, world moves and the growth of
// the object lists.
#include "AIfunctions_objhier.h"
#include "BuiltinObjectSupport.h"
#include "OBJtables.h"

namespace
{
using namespace bt;

using BuiltinHierarchy = ObjectTest;

// Counts matching entries by walking the whole table from first to end, so a double entry shows up
// as 2 where a plain lookup would still succeed. Entries hold 32-bit addresses, hence the
// conversion of the object pointer before comparing.
uint32_t LateCount(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    uint32_t n = 0;
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&w->st_LateHierarchyTable);
         p < TAB_PairTable_End(&w->st_LateHierarchyTable); ++p)
        n += p->ul_Ptr == host::Addr32(o);
    return n;
}

// Father and child get placements that make the frames differ: the father stands at (10, 0, 0)
// with a quarter turn, the child at (10, 2, 0). The world offset (0, 2, 0), turned back by that
// quarter, becomes the local translation (2, 0, 0). A local matrix that merely subtracted
// positions would hold (0, 2, 0) and fail.
TEST_F(BuiltinHierarchy, SetFatherKeepsTheWorldPlacementAndAnswersThePreviousFather)
{
    OBJ_tdst_GameObject* f = MakeInWorld();
    Place(f, {10, 0, 0}, 1.5707964f);
    OBJ_tdst_GameObject* o = MakeInWorld();
    Place(o, {10, 2, 0});
    // The answer is the father before the call, so a first attachment gives 0 and not the new
    // father.
    EXPECT_EQ(Get(o, 8156, Obj(f)).Int(), 0);
    EXPECT_EQ(AI_OBJGetFatherIfChild(o), f);
    EXPECT_VEC_NEAR(OBJ_pst_GetHierarchy(o)->st_LocalMatrix.st_T, 2, 0, 0, 1e-5);
    // The same father again: that father comes back, the placement is kept.
    EXPECT_EQ(AI_OBJSetFather(o, f), f);
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T, 10, 2, 0, 1e-5);
    EXPECT_EQ(static_cast<uint32_t>(Get(o, 8150).Int()), host::Addr32(f));
    // Detached: no record, the father is gone; a second detach does nothing.
    Call(o, 8157, {});
    // Detaching must clear the hierarchy flag as well as the father, yet leave the object at (10,
    // 2, 0) in the world, also after the repeated detach below.
    EXPECT_FALSE(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    EXPECT_EQ(AI_OBJGetFather(o), nullptr);
    AI_OBJDetachFromFather(o);
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T, 10, 2, 0, 1e-5);
}

// Builds the chain root, o, child, grandchild and tries to hang o below itself, its child and its
// grandchild, so the loop check has to look further up than one level. The lone object covers
// being its own father with no chain at all.
TEST_F(BuiltinHierarchy, AFatherThatWouldCloseALoopIsRefused)
{
    OBJ_tdst_GameObject* root = MakeInWorld();
    OBJ_tdst_GameObject* o = MakeInWorld();
    Place(o, {3, 0, 0});
    OBJ_tdst_GameObject* child = MakeInWorld();
    OBJ_tdst_GameObject* grandchild = MakeInWorld();
    AI_OBJSetFather(o, root);
    AI_OBJSetFather(child, o);
    AI_OBJSetFather(grandchild, child);
    OBJ_tdst_GameObject* lone = MakeInWorld();
    struct
    {
        OBJ_tdst_GameObject *Object, *Father, *Kept;
    } cases[] = {{o, o, root}, {o, child, root}, {o, grandchild, root}, {lone, lone, nullptr}};
    for (const auto& c : cases)
    {
        // A refused call answers the father that stays in place, which is also what a repeated
        // father gives. The return value alone therefore does not tell a refusal from success, and
        // the father is read back separately.
        EXPECT_EQ(AI_OBJSetFather(c.Object, c.Father), c.Kept);
        EXPECT_EQ(AI_OBJGetFatherIfChild(c.Object), c.Kept);
    }
    // The refused calls must leave no trace: o keeps its world position, and the lone object does
    // not gain the hierarchy flag.
    EXPECT_VEC_NEAR(OBJ_pst_GetGlobalMatrix(o)->st_T, 3, 0, 0, 1e-5);
    EXPECT_FALSE(lone->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
    // A sibling's branch is no loop.
    EXPECT_EQ(AI_OBJSetFather(grandchild, root), child);
}

// The late table takes objects whose chain of fathers meets a bone. The test follows one object
// directly below a bone and one that gets there through another object, and checks that detaching
// takes the entry out again.
TEST_F(BuiltinHierarchy, ChildBelowABoneEntersTheLateTableOnce)
{
    OBJ_tdst_GameObject* body = MakeInWorld();
    OBJ_tdst_GameObject* bone = MakeChild(body, {0, 0, 1}, 0.0f, OBJ_C_IdentityFlag_Bone);
    OBJ_tdst_GameObject* sword = MakeInWorld();
    OBJ_tdst_GameObject* hat = MakeInWorld();
    // The same father is set twice on purpose: the second call must not append a second entry,
    // which the count of 1 below would reveal.
    AI_OBJSetFather(sword, bone);
    AI_OBJSetFather(sword, bone);
    EXPECT_EQ(LateCount(m_World, sword), 1u);
    // Below a plain father (a chain that ends at a listed object): no entry.
    AI_OBJSetFather(hat, body);
    EXPECT_EQ(LateCount(m_World, hat), 0u);
    // Below the sword, itself below the bone: the walk reaches the bone.
    AI_OBJSetFather(hat, sword);
    EXPECT_EQ(LateCount(m_World, hat), 1u);
    AI_OBJDetachFromFather(sword);
    EXPECT_EQ(LateCount(m_World, sword), 0u);
}

// Three children are active, but the middle one also carries the deactivated flag and has to be
// passed over. With room for four the answer is therefore 2, holding the first and third child;
// with room for one it is 1, holding the first.
TEST_F(BuiltinHierarchy, ChildrenAreActiveOnesUpToTheCapacity)
{
    OBJ_tdst_GameObject* f = MakeInWorld();
    OBJ_tdst_GameObject* kids[3];
    for (OBJ_tdst_GameObject*& k : kids)
    {
        k = MakeInWorld();
        k->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
        AI_OBJSetFather(k, f);
    }
    kids[1]->ul_StatusFlags |= OBJ_C_StatusFlag_Deactivated;
    // The children are written from the second word on, so four slots need five words.
    static uint32_t array[1 + 4];
    struct
    {
        int32_t Capacity, Count;
    } cases[] = {{0, 0}, {-3, 0}, {1, 1}, {4, 2}};
    for (const auto& c : cases)
    {
        // Cleared before each case so that a slot past the answered count must still read 0;
        // leftovers of an earlier case would otherwise hide or fake a write.
        std::memset(array, 0, sizeof array);
        // The array reference goes on the stack before the capacity, which Get pushes as the
        // call's argument.
        AI_PushTypedRef({AI_C_TypeIdx_Object, reinterpret_cast<char*>(array)});
        EXPECT_EQ(Get(f, 8159, {Int(c.Capacity)}).Int(), c.Count) << c.Capacity;
        for (int32_t i = 0; i < 4; ++i)
        {
            const uint32_t expected = i < c.Count ? host::Addr32(kids[i == 0 ? 0 : 2]) : 0;
            EXPECT_EQ(array[1 + i], expected) << c.Capacity << " " << i;
        }
    }
    EXPECT_EQ(AI_OBJGetChildren(nullptr, reinterpret_cast<char*>(array), 4), 0);
}

// Two facts are kept apart here: the world an object points to and the table that lists it. A
// generated object changes both when it is moved, while a loaded one changes its world pointer and
// stays in its old table.
TEST_F(BuiltinHierarchy, WorldMembershipMovesCopiesBetweenTables)
{
    OBJ_tdst_GameObject* copy = MakeInWorld(OBJ_C_IdentityFlag_Generated);
    OBJ_tdst_GameObject* loaded = MakeInWorld();
    EXPECT_EQ(Get(copy, 8160).Int(), 1);
    WOR_tdst_World* super = WOR_AllocWorld();
    WOR_InitWorld(super, 16, 1);
    WOR_gpst_SuperWorld = super;
    for (OBJ_tdst_GameObject* o : {copy, loaded})
        Call(o, 8481, {});
    // Only the copy changes tables; both now belong to the super world.
    EXPECT_EQ(AI_OBJIsInCurrentWorld(copy), 0);
    EXPECT_NE(TAB_PairTable_Find(&super->st_AllWorldObjects, host::Addr32(copy)), nullptr);
    // Still 1 although the object now points to the super world, so this answer cannot come from
    // the world pointer.
    EXPECT_EQ(AI_OBJIsInCurrentWorld(loaded), 1);
    // The two objects sit in different tables but point to the same world, and that is enough for
    // the same-world answer.
    EXPECT_EQ(Get(copy, 8476, Obj(loaded)).Int(), 1);
    EXPECT_EQ(loaded->pst_World.Get(), super);
    // Back through another object of the first world.
    OBJ_tdst_GameObject* here = MakeInWorld();
    Call(copy, 8475, Obj(here));
    EXPECT_EQ(copy->pst_World.Get(), m_World);
    EXPECT_EQ(AI_OBJIsInCurrentWorld(copy), 1);
    EXPECT_EQ(AI_OBJIsSameWorld(copy, nullptr), 0);
    // Keys of its own world or of no loaded world change nothing.
    m_World->ul_Key = 0x1234;
    Call(copy, 8483, {Int(0x1234)});
    Call(copy, 8483, {Int(0x4321)});
    EXPECT_EQ(copy->pst_World.Get(), m_World);
    EXPECT_EQ(AI_OBJIsInCurrentWorld(copy), 1);
    // The loaded object still points to the super world at this stage. Both objects are put back
    // on the first world before the super world is freed, so that later removal does not follow a
    // dead pointer.
    for (OBJ_tdst_GameObject* o : {copy, loaded})
    {
        OBJ_TableLeave(&super->st_AllWorldObjects, o);
        o->pst_World = m_World;
    }
    WOR_gpst_SuperWorld = nullptr;
    WOR_DestroyTables(super);
    nok::Free(super);
}

// The table starts full with 10 entries whose pointers are 16, 32 up to 160. The eleventh push has
// to enlarge it to at least 10 + 50 = 60 places, answer the new count 11 and carry the old entries
// over, which the last old one, 160, confirms.
TEST_F(BuiltinHierarchy, PushObjectListGrowsAFullTableByAtLeastFifty)
{
    TAB_tdst_Table t = {};
    TAB_PairTable_Init(&t, 10, 1.0f);
    for (uint32_t i = 1; i <= 10; ++i)
        TAB_PairTable_Append(&t, i * 16, i);
    ASSERT_EQ(TAB_Capacity(&t), 10u);
    EXPECT_EQ(AI_PushObjectList(&t, host::FromAddr32<char>(0x800), 7), 11u);
    EXPECT_GE(TAB_Capacity(&t), 60u);
    EXPECT_EQ(TAB_PairTable_First(&t)[10].ul_Value, 7u);
    EXPECT_EQ(TAB_PairTable_First(&t)[9].ul_Ptr, 160u);
    TAB_Destroy(&t);
}

// The comparisons are between addresses, not values: without the initial-position flag the answer
// is the global matrix itself, and with the flag it points into the object's own initial matrix.
// The extra matrix has no such fallback and answers null.
TEST_F(BuiltinHierarchy, SharedMatrixAnswersFallBackToTheGlobalMatrix)
{
    OBJ_tdst_GameObject* o = Make();
    EXPECT_EQ(AI_OBJGetInitialMatrix(o), OBJ_pst_GetGlobalMatrix(o));
    EXPECT_EQ(AI_OBJGetExtraMatrix(o), nullptr);
    OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos, o->ul_IdentityFlags);
    EXPECT_EQ(AI_OBJGetInitialTranslation(o), &OBJ_pst_GetInitialMatrix(o)->st_T);
    EXPECT_EQ(AI_OBJGetFather(nullptr), nullptr);
}
} // namespace
