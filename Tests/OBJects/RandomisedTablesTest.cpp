// Random component changes on many live objects, checked against a recount of
// the world's tables after every step.
#include <algorithm>
#include <random>
#include <set>

#include "COLstruct.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "ObjTestSupport.h"
#include "WORobjects.h"

namespace
{
using RandomisedTablesTest = WorldTest;

// A set hides repeats, so the listing's length is compared with the set's before the set is handed
// back: an object listed twice gives 1 against 2 and fails here, not in the caller's comparison.
std::set<OBJ_tdst_GameObject*> AsSet(const TAB_tdst_Table& t)
{
    const std::vector<OBJ_tdst_GameObject*> v = TableObjects(t);
    EXPECT_EQ(std::set<OBJ_tdst_GameObject*>(v.begin(), v.end()).size(), v.size()) << "an object listed twice";
    return {v.begin(), v.end()};
}

// Holds each optional record against its identity bit in both directions: a bit without its record
// fails, and so does a record left behind after its bit was cleared. A missing base or extended
// part counts as having none of its records.
void CheckRecords(const OBJ_tdst_GameObject* o)
{
    const uint32_t id = o->ul_IdentityFlags;
    const OBJ_tdst_Base* b = o->pst_Base;
    const OBJ_tdst_Extended* e = o->pst_Extended;
    EXPECT_EQ(b && b->pst_Dyna, (id & 0x4) != 0);
    EXPECT_EQ(b && b->pst_Hierarchy, (id & 0x400000) != 0);
    EXPECT_EQ(b && b->pst_AddMatrices, (id & 0x200000) != 0);
    EXPECT_EQ(OBJ_pst_GetVisual(o) != nullptr, (id & 0x4000) != 0);
    EXPECT_EQ(e && e->pst_Design, (id & 0x40) != 0);
    EXPECT_EQ(e && e->pst_Msg, (id & 0x8000) != 0);
    EXPECT_EQ(e && e->pst_Links, (id & 0x40000) != 0);
    EXPECT_EQ(e && e->pst_SoundParam, (id & 0x20000000) != 0);
    EXPECT_EQ(e && e->pst_Col && e->pst_Col->pst_ColMap, (id & 0x100) != 0);
    // Bits 0x200 and 0x400 share one zone set: it must exist while either is set and be gone once
    // both are clear.
    EXPECT_EQ(e && e->pst_Col && e->pst_Col->pst_Zones, (id & 0x600) != 0);
    // An implication, not an equality: 0x1000000 may stand only together with 0x200000, while
    // 0x200000 may stand alone.
    EXPECT_TRUE(!(id & 0x1000000) || (id & 0x200000));
}

// Recounts membership from the objects' own flags, then compares it with the world's tables. It
// also rebuilds the Dyna table in place, so the next step starts from the rebuilt contents.
void CheckTables(WOR_tdst_World* w, const std::vector<OBJ_tdst_GameObject*>& objects)
{
    std::set<OBJ_tdst_GameObject*> active, hierarchy;
    for (OBJ_tdst_GameObject* o : objects)
    {
        if (o->ul_StatusFlags & OBJ_C_StatusFlag_Active)
        {
            active.insert(o);
            if (o->ul_IdentityFlags & 0x400000)
                hierarchy.insert(o);
        }
        CheckRecords(o);
    }
    // These two tables must equal the recount exactly at every step.
    EXPECT_EQ(AsSet(w->st_ActivObjects), active);
    EXPECT_EQ(AsSet(w->st_HierarchyTable), hierarchy);
    const std::pair<const TAB_tdst_Table*, uint32_t> components[] = {
        {&w->st_DynaTable, 0x4},  {&w->st_AITable, 0x20},   {&w->st_ColMapTable, 0x100},
        {&w->st_ZDMTable, 0x200}, {&w->st_ZDETable, 0x400}, {&w->st_EventsTable, 0x2000000},
        {&w->st_AnimTable, 0x2},
    };
    // One direction only: whatever a component table lists must be active and carry the table's
    // bit. An active object with the bit that is not listed goes unreported here.
    for (const auto& [table, bit] : components)
        for (OBJ_tdst_GameObject* o : AsSet(*table))
        {
            EXPECT_TRUE(active.count(o)) << std::hex << bit;
            EXPECT_TRUE(o->ul_IdentityFlags & bit) << std::hex << bit;
        }
    for (OBJ_tdst_GameObject* o : AsSet(w->st_LightDisplay))
        EXPECT_TRUE((o->ul_IdentityFlags & 0x10) && (o->ul_StatusFlags & OBJ_C_StatusFlag_Visible));
    std::set<uint32_t> listed;
    for (const LST_tdst_Node* n = w->st_DisplayList.pst_First; n; n = n->pst_Next)
    {
        // A node holds its object's 32-bit address; insert() returns false in `second` when that
        // address was already met.
        EXPECT_TRUE(listed.insert(n->ul_Value).second);
        EXPECT_TRUE(host::FromAddr32<OBJ_tdst_GameObject>(n->ul_Value)->ul_StatusFlags & OBJ_C_StatusFlag_Visible);
    }
    // The list keeps its own count, which must agree with the nodes reached by walking it.
    EXPECT_EQ(listed.size(), w->st_DisplayList.ul_Count);

    // The world update rebuilds a component table from the active one: it then matches the recount.
    OBJ_RebuildTableByFlags(&w->st_DynaTable, 0x4, &w->st_ActivObjects);
    std::set<OBJ_tdst_GameObject*> dyna;
    for (OBJ_tdst_GameObject* o : active)
        if (o->ul_IdentityFlags & 0x4)
            dyna.insert(o);
    EXPECT_EQ(AsSet(w->st_DynaTable), dyna);
}

TEST_F(RandomisedTablesTest, TablesMatchARecountAfterEveryChange)
{
    // The bits a step may flip. 0x1000 and 0x2000 are not among them, so they are asked for at
    // creation only.
    const uint32_t bits[] = {0x4,       0x10,      0x20,      0x40,       0x100,    0x200,    0x400,
                             0x4000,    0x8000,    0x10000,   0x40000,    0x80000,  0x200000, 0x400000,
                             0x1000000, 0x2000000, 0x4000000, 0x20000000, 0x800000, 0x1};
    // The fixed seed and plain remainders give the same sequence in every run, so a failing step
    // can be reached again.
    std::mt19937 rng(1234);
    std::vector<OBJ_tdst_GameObject*> objects;
    for (int i = 0; i < 150; i++)
    {
        // Three kinds in turn, 50 of each: 0x2600 (i = 0, 3, ...), 0x5004 (i = 1, 4, ...) and 0.
        const uint32_t start = (i % 3 == 0) ? (0x2000 | 0x200 | 0x400) : (i % 3 == 1) ? (0x1000 | 0x4 | 0x4000) : 0;
        OBJ_tdst_GameObject* o = Make(start);
        if (start & 0x600)
            COL_AllocZoneSet(o)->pst_Descriptor = COL_AllocZoneDescriptor();
        // Each descriptor is hung on one zone set here, hence a count of one.
        if (start & 0x600)
            o->pst_Extended->pst_Col->pst_Zones->pst_Descriptor->uw_UseCount = 1;
        o->pst_World = m_world;
        WOR_AddObjectToTables(m_world, o, o->ul_IdentityFlags);
        objects.push_back(o);
    }
    CheckTables(m_world, objects);
    // Stops at the first failing step, since later ones would start from tables already wrong.
    for (int step = 0; step < 3000 && !HasFailure(); step++)
    {
        OBJ_tdst_GameObject* o = objects[rng() % objects.size()];
        // 0 to 6 flips an identity bit, 7 and 8 rewrite status bits 21 and 22 with one of their
        // four combinations, and 9 leaves the tables and rejoins them.
        const uint32_t r = rng() % 10;
        if (r < 7)
        {
            const uint32_t bit = bits[rng() % (sizeof(bits) / sizeof(bits[0]))];
            // The exclusive or adds the bit when absent and removes it when present: 0x5004 with
            // 0x4 becomes 0x5000, and a second draw of 0x4 restores it.
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags ^ bit, 0xFFFFFFFFu);
        }
        else if (r < 9)
            OBJ_SetStatusFlags(o, (o->ul_StatusFlags & 0xFF9F0000u) | ((rng() % 4) << 21));
        else
        {
            // Leave the tables and come back, as a reset would.
            OBJ_Deactivate(o, m_world);
            OBJ_RemoveFromDisplay(o, m_world);
            WOR_AddObjectToTables(m_world, o, o->ul_IdentityFlags);
        }
        SCOPED_TRACE(step);
        CheckTables(m_world, objects);
    }
}
} // namespace
