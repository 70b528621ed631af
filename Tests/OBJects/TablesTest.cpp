// Object tables: activation, display, detach, pass marks, script order and status flags.
#include <algorithm>

#include "AIfactory.h"
#include "AIobject.h"
#include "AIstruct.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "ObjTestSupport.h"
#include "WORobjects.h"
#include "WORportal.h"
#include "base/memory/Allocator.h"

namespace
{
using TablesTest = WorldTest;

// Follows one object into the tables its identity bits ask for and out of them again through
// OBJ_Deactivate.
TEST_F(TablesTest, ActivationJoinsTheComponentTables)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4 | 0x4000 | 0x400000);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_TRUE(InTable(m_world->st_ActivObjects, o));
    EXPECT_TRUE(InTable(m_world->st_DynaTable, o));
    EXPECT_TRUE(InTable(m_world->st_HierarchyTable, o));
    // Bit 0x2, the one that goes with this table, is not in the object's identity.
    EXPECT_FALSE(InTable(m_world->st_AnimTable, o));
    EXPECT_TRUE(InDisplayList(m_world, o));
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible);

    OBJ_Deactivate(o, m_world);
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Active);
    EXPECT_FALSE(InTable(m_world->st_ActivObjects, o));
    EXPECT_FALSE(InTable(m_world->st_DynaTable, o));
    EXPECT_FALSE(InTable(m_world->st_HierarchyTable, o));
    OBJ_Deactivate(o, m_world); // nothing to leave
}

TEST_F(TablesTest, WhatStaysOutOfTheTables)
{
    // Bit 0x1 keeps the object out of the active table and the display, even when both are asked
    // for directly below; the table of all objects still lists it.
    OBJ_tdst_GameObject* bone = MakeInWorld(0x1 | 0x1000 | 0x4000);
    EXPECT_TRUE(InTable(m_world->st_AllWorldObjects, bone));
    OBJ_Activate(bone, m_world);
    OBJ_AddToDisplay(bone, m_world);
    EXPECT_EQ(bone->ul_StatusFlags & 3u, 0u);
    EXPECT_FALSE(InTable(m_world->st_ActivObjects, bone));

    // Either status bit alone must be enough to refuse activation.
    for (uint32_t status : {OBJ_C_StatusFlag_Deactivated, OBJ_C_StatusFlag_ExcludedUntilReset})
    {
        // Made outside the world, so that the status is in place before the first activation.
        OBJ_tdst_GameObject* o = Make(0x1000 | 0x4);
        o->ul_StatusFlags = status;
        OBJ_Activate(o, m_world);
        EXPECT_FALSE(InTable(m_world->st_DynaTable, o));
    }

    OBJ_tdst_GameObject* hidden = Make(0x1000 | 0x4000);
    hidden->ul_StatusFlags = OBJ_C_StatusFlag_Hidden;
    // A value other than 0, to show that OBJ_AddToDisplay resets the level even when it refuses
    // the object.
    hidden->uc_DisplayLevel = 9;
    OBJ_AddToDisplay(hidden, m_world);
    EXPECT_FALSE(InDisplayList(m_world, hidden));
    EXPECT_EQ(hidden->uc_DisplayLevel, 0);
}

TEST_F(TablesTest, LightOnlyObjectJoinsTheLightTableNotTheDisplayList)
{
    // Without 0x4000 there is nothing for the display list, yet 0x10 alone makes the object count
    // as visible.
    OBJ_tdst_GameObject* o = MakeInWorld(0x2000 | 0x10);
    EXPECT_TRUE(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible);
    EXPECT_TRUE(InTable(m_world->st_LightDisplay, o));
    EXPECT_FALSE(InDisplayList(m_world, o));
    OBJ_RemoveFromDisplay(o, m_world);
    EXPECT_FALSE(InTable(m_world->st_LightDisplay, o));
    EXPECT_FALSE(o->ul_StatusFlags & OBJ_C_StatusFlag_Visible);
}

// What decides is the father: the hand hangs on an object with bit 0x1 and goes into the late
// table, while the bone hangs on an ordinary owner and does not.
TEST_F(TablesTest, ChildOfABoneJoinsTheLateHierarchyTable)
{
    OBJ_tdst_GameObject* owner = MakeInWorld(0x1000 | 0x400000);
    OBJ_tdst_GameObject* bone = MakeInWorld(0x1 | 0x1000 | 0x400000);
    // Not yet in the world, because its father has to be set before WOR_AddObjectToTables looks at
    // it.
    OBJ_tdst_GameObject* hand = Make(0x1000 | 0x400000);
    OBJ_pst_GetHierarchy(bone)->pst_Father = owner;
    OBJ_pst_GetHierarchy(hand)->pst_Father = bone;
    WOR_AddObjectToTables(m_world, hand, 0);
    EXPECT_TRUE(InTable(m_world->st_LateHierarchyTable, hand));
    EXPECT_FALSE(InTable(m_world->st_LateHierarchyTable, owner));
    TAB_Clear(&m_world->st_LateHierarchyTable);
    WOR_RebuildLateHierarchy(&m_world->st_AllWorldObjects);
    // Exact equality: the rebuild goes through all the world's objects, and neither the owner nor
    // the bone may come back with the hand.
    EXPECT_EQ(TableObjects(m_world->st_LateHierarchyTable), std::vector<OBJ_tdst_GameObject*>{hand});
}

TEST_F(TablesTest, DetachingAFatherFromTheSuperWorldFreesItsChildrensHierarchy)
{
    OBJ_tdst_GameObject* father = MakeInWorld(0x1000 | 0x4000);
    // Set by hand, as the child below is linked by writing its father pointers directly.
    father->ul_StatusFlags |= OBJ_C_StatusFlag_HasChild;
    OBJ_tdst_GameObject* child = MakeInWorld(0x1000 | 0x400000);
    OBJ_tdst_GameObject* other = MakeInWorld(0x1000 | 0x400000);
    OBJ_pst_GetHierarchy(child)->pst_Father = father;
    OBJ_pst_GetHierarchy(child)->pst_FatherInit = father;
    ASSERT_TRUE(InTable(m_world->st_HierarchyTable, child));

    OBJ_DetachFromWorld(m_world, father);
    // The child loses the bit, the record and the table entry together; any one left behind would
    // disagree with the others.
    EXPECT_FALSE(child->ul_IdentityFlags & 0x400000);
    EXPECT_EQ(child->pst_Base->pst_Hierarchy.Get(), nullptr);
    EXPECT_FALSE(InTable(m_world->st_HierarchyTable, child));
    // This one has a hierarchy record but no link to the detached father, so it must come through
    // untouched.
    EXPECT_NE(OBJ_pst_GetHierarchy(other), nullptr);
    EXPECT_TRUE(InTable(m_world->st_HierarchyTable, other));
    EXPECT_FALSE(InTable(m_world->st_AllWorldObjects, father));
    EXPECT_FALSE(InDisplayList(m_world, father));
    // Bits 0 and 1 (active and visible) are cleared, and bits 21 and 22 are set.
    EXPECT_EQ(father->ul_StatusFlags & 0x600003u, 0x600000u);
}

TEST_F(TablesTest, DetachKeepsActiveAndDisplayedBitsWhileAnotherWorldHoldsTheObject)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4000);
    // Stands for a second world holding the object, so one holder is left after the detach.
    o->l_WorldRefCount = 2;
    OBJ_DetachFromWorld(m_world, o);
    // The flags belong to the object, not to a world: they stay set although this world's tables
    // have let it go.
    EXPECT_EQ(o->ul_StatusFlags & 3u, 3u);
    EXPECT_FALSE(InTable(m_world->st_ActivObjects, o));
    EXPECT_FALSE(InDisplayList(m_world, o));
}

TEST_F(TablesTest, DetachFromAnotherWorldOnlyLeavesItsAllObjectsTable)
{
    WOR_tdst_World* list = WOR_AllocWorld();
    WOR_InitWorld(list, 10, 0);
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4000);
    // The object's address is the key. It is entered in this one table only; its own world remains
    // m_world.
    TAB_PairTable_Append(&list->st_AllWorldObjects, host::Addr32(o), 0);
    OBJ_DetachFromWorld(list, o);
    EXPECT_FALSE(InTable(list->st_AllWorldObjects, o));
    EXPECT_TRUE(InTable(m_world->st_ActivObjects, o));
    // Detaching from its own world would have set these two bits, as the father's test above
    // shows.
    EXPECT_EQ(o->ul_StatusFlags & 0x600000u, 0u);
    // The tables go before the record that points to them.
    WOR_DestroyTables(list);
    nok::Free(list);
}

// A mark counts only for the parity it was made with. Marking at 0 must not read as done at 1, and
// by 2 the mark from 0 must no longer count either, all without a clearing call between passes.
TEST_F(TablesTest, PassMarksFollowTheParityAndAreNeverCleared)
{
    OBJ_tdst_GameObject* o = Make(0);
    for (int32_t parity = 0; parity < 4; parity++)
    {
        EXPECT_FALSE(OBJ_IsPassDone(o, parity, OBJ_C_Mark_ScriptPass)) << parity;
        OBJ_MarkPassDone(o, parity, OBJ_C_Mark_ScriptPass);
        EXPECT_TRUE(OBJ_IsPassDone(o, parity, OBJ_C_Mark_ScriptPass));
        // The two passes are marked separately: the script mark just made, or a Dyna mark from the
        // parity before, must not show here.
        EXPECT_FALSE(OBJ_IsPassDone(o, parity, OBJ_C_Mark_DynaPass));
        OBJ_MarkPassDone(o, parity, OBJ_C_Mark_DynaPass);
    }
    OBJ_ClearPassDone(o, 4, OBJ_C_Mark_ScriptPass);
    EXPECT_FALSE(OBJ_IsPassDone(o, 4, OBJ_C_Mark_ScriptPass));
}

TEST_F(TablesTest, ScriptTableSortsByExecutionOrder)
{
    // Holds repeats and values above 127: 200 and 255 must sort after 127, so the order is
    // compared as unsigned.
    const uint8_t orders[] = {127, 255, 0, 127, 3, 255, 0, 200, 127, 1};
    std::vector<OBJ_tdst_GameObject*> objects;
    for (uint8_t order : orders)
    {
        OBJ_tdst_GameObject* o = Make(0x2000);
        o->pst_Extended->uc_AiPrio = order;
        objects.push_back(o);
        TAB_PairTable_Append(&m_world->st_AITable, host::Addr32(o), o->ul_IdentityFlags);
    }
    // A free slot in the middle: the sort compacts first.
    TAB_PairTable_RemoveKey(&m_world->st_AITable, host::Addr32(objects[4]));
    WOR_SortScriptTable(&m_world->st_AITable);
    std::vector<int> sorted;
    for (OBJ_tdst_GameObject* o : TableObjects(m_world->st_AITable))
        sorted.push_back(o->pst_Extended->uc_AiPrio);
    // Nine entries from ten: objects[4], the only one of order 3, was removed.
    EXPECT_EQ(sorted, (std::vector<int>{0, 0, 1, 127, 127, 127, 200, 255, 255}));
    // Each value must still be the identity flags it was appended with.
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&m_world->st_AITable); p < TAB_PairTable_End(&m_world->st_AITable);
         p++)
        EXPECT_EQ(p->ul_Value, 0x2000u) << "the working mark is gone";
}

TEST_F(TablesTest, ChildrenAndWorldMoves)
{
    OBJ_tdst_GameObject* father = MakeInWorld(0x1000);
    OBJ_tdst_GameObject* kids[3];
    for (OBJ_tdst_GameObject*& k : kids)
    {
        k = MakeInWorld(0x1000 | 0x400000);
        OBJ_pst_GetHierarchy(k)->pst_Father = father;
    }
    // An inactive child is passed over, so two of the three are found, in the order they were
    // added.
    OBJ_Deactivate(kids[1], m_world);
    OBJ_tdst_GameObject* found[4] = {};
    EXPECT_EQ(OBJ_GetChildren(m_world, father, found, 4), 2u);
    EXPECT_EQ(found[0], kids[0]);
    EXPECT_EQ(found[1], kids[2]);
    // The result is capped by the room given: 1, though two children qualify.
    EXPECT_EQ(OBJ_GetChildren(m_world, father, found, 1), 1u);
    // A null father matches nothing, not even objects that have no father themselves.
    EXPECT_EQ(OBJ_GetChildren(m_world, nullptr, found, 4), 0u);

    WOR_tdst_World* other = WOR_AllocWorld();
    WOR_InitWorld(other, 10, 0);
    // Only lends its world pointer as the destination.
    OBJ_tdst_GameObject* anchor = Make(0);
    anchor->pst_World = other;
    // Bit 0x20000 makes the difference: this object changes tables along with its world pointer,
    // whereas the father below changes the pointer alone.
    OBJ_tdst_GameObject* copy = MakeInWorld(0x20000);
    OBJ_SetWorldFromObject(copy, anchor);
    EXPECT_EQ(copy->pst_World.Get(), other);
    EXPECT_TRUE(InTable(other->st_AllWorldObjects, copy));
    EXPECT_FALSE(InTable(m_world->st_AllWorldObjects, copy));
    OBJ_SetWorldFromObject(father, anchor);
    EXPECT_EQ(father->pst_World.Get(), other);
    EXPECT_TRUE(InTable(m_world->st_AllWorldObjects, father)) << "only run-time copies move tables";
    WOR_DestroyTables(other);
    nok::Free(other);
}

TEST_F(TablesTest, DetachFromTheSuperWorldLetsGoOfTheFactoryRecord)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
    auto* instance = new AI_tdst_Instance{};
    auto* record = new AI_tdst_FactoryData{};
    instance->pst_FactoryData = record;
    o->pst_Extended->pst_Ai = instance;
    OBJ_DetachFromWorld(m_world, o);
    // Only the link is cut. The record itself must survive the detach, since the test deletes it
    // below.
    EXPECT_EQ(instance->pst_FactoryData.Get(), nullptr);
    // Unhooked before the delete, so that removing the object at the end of the test finds no
    // dangling pointer.
    o->pst_Extended->pst_Ai = nullptr;
    delete record;
    delete instance;
}

TEST_F(TablesTest, TheMainActorForgetsItsLoadZoneWhenItChangesWorld)
{
    WOR_tdst_World* other = WOR_AllocWorld();
    WOR_InitWorld(other, 10, 0);
    OBJ_tdst_GameObject* anchor = Make(0);
    anchor->pst_World = other;
    OBJ_tdst_GameObject* hero = MakeInWorld(0x1000);
    OBJ_tdst_GameObject* bystander = MakeInWorld(0x1000);
    WOR_tdst_Portal zone{};
    AI_gapst_MainActors[0] = hero;

    WOR_gpst_ApproachedPortal = &zone;
    // The bystander moves first, while the zone is still set; after the hero's move there would be
    // nothing left to compare.
    OBJ_SetWorldFromObject(bystander, anchor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, &zone) << "only the main actor's zone is forgotten";
    OBJ_SetWorldFromObject(hero, anchor);
    EXPECT_EQ(WOR_gpst_ApproachedPortal, nullptr);
    EXPECT_EQ(hero->pst_World.Get(), other);

    // Both globals outlive the test, and the zone is a local: they are reset here even if an
    // expectation above failed.
    AI_gapst_MainActors[0] = nullptr;
    WOR_gpst_ApproachedPortal = nullptr;
    WOR_DestroyTables(other);
    nok::Free(other);
}

TEST_F(TablesTest, PresenceFollowsTheWorldRefCount)
{
    OBJ_tdst_GameObject* single = MakeInWorld(0);
    OBJ_tdst_GameObject* shared = MakeInWorld(0);
    // With a count of 2 the object is still held elsewhere, so releasing this world's presence
    // must leave its flag set.
    shared->l_WorldRefCount = 2;
    WOR_MarkObjectsPresent(m_world);
    EXPECT_TRUE(single->ul_StatusFlags & OBJ_C_StatusFlag_Present);
    WOR_ReleaseObjectsPresence(m_world);
    EXPECT_FALSE(single->ul_StatusFlags & OBJ_C_StatusFlag_Present);
    EXPECT_TRUE(shared->ul_StatusFlags & OBJ_C_StatusFlag_Present);
}

TEST_F(TablesTest, StatusFlagsHideAndDeactivate)
{
    OBJ_tdst_GameObject* o = MakeInWorld(0x1000 | 0x4000 | 0x4);
    const uint32_t low = o->ul_StatusFlags & 0xFFFF;
    // The high half asks to hide and deactivate; 0xABCD in the low half must be ignored.
    OBJ_SetStatusFlags(o, 0x600000 | 0xABCD);
    EXPECT_FALSE(InTable(m_world->st_ActivObjects, o));
    EXPECT_FALSE(InTable(m_world->st_DynaTable, o));
    EXPECT_FALSE(InDisplayList(m_world, o));
    EXPECT_EQ(o->ul_StatusFlags & 0xFFFF0000u, 0x600000u);
    // Bits 0 and 1 are left out of the comparison, because leaving the tables rightly clears them.
    EXPECT_EQ(o->ul_StatusFlags & 0xFFFCu, low & 0xFFFCu) << "bits 0-15 are not written";

    // Clearing the two bits is enough to bring the object back into all three; no activation call
    // is made.
    OBJ_SetStatusFlags(o, 0);
    EXPECT_TRUE(InTable(m_world->st_ActivObjects, o));
    EXPECT_TRUE(InTable(m_world->st_DynaTable, o));
    EXPECT_TRUE(InDisplayList(m_world, o));
    EXPECT_EQ(o->ul_StatusFlags & 0xFFFF0000u, 0u);
}
} // namespace
