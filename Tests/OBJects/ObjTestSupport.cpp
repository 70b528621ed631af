/*
 * Gives each test its own world and keeps track of the objects made in it, so that teardown can
 * remove them before the tables they are listed in. Fatal errors of the engine are turned into
 * exceptions, and small helpers look into the tables and the display list.
 */
#include "ObjTestSupport.h"

#include <algorithm>

#include "OBJgameobject.h"
#include "OBJtables.h"
#include "PCApp.h"
#include "WORobjects.h"
#include "base/memory/Allocator.h"

// Replaces the PC layer's handler in this program only.
void PCApp_Assert(int32_t, const char*, int32_t, const char*, const char* message, const char* detail, int32_t)
{
    throw FatalError{message ? message : "", detail ? detail : ""};
}

void WorldTest::SetUp()
{
    TAB_Registry_Init();
    m_world = WOR_AllocWorld();
    WOR_InitWorld(m_world, 100, 1);
    WOR_gpst_CurrentWorld = m_world;
    WOR_gpst_SuperWorld = m_world;
}

// Objects go first, while the tables still exist, then the tables and the world; the registry set
// up first is freed last.
void WorldTest::TearDown()
{
    for (OBJ_tdst_GameObject* o : m_objects)
        OBJ_GameObject_Remove(o, 0);
    m_objects.clear();
    WOR_DestroyTables(m_world);
    nok::Free(m_world);
    WOR_gpst_CurrentWorld = nullptr;
    WOR_gpst_SuperWorld = nullptr;
    TAB_Registry_Free();
}

OBJ_tdst_GameObject* WorldTest::Make(uint32_t identity)
{
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(identity);
    m_objects.push_back(o);
    return o;
}

OBJ_tdst_GameObject* WorldTest::MakeInWorld(uint32_t identity)
{
    OBJ_tdst_GameObject* o = Make(identity);
    o->pst_World = m_world;
    WOR_AddObjectToTables(m_world, o, o->ul_IdentityFlags);
    return o;
}

// For objects a test removes itself; left in the list, they would be removed again by TearDown.
void WorldTest::Forget(OBJ_tdst_GameObject* o)
{
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), o), m_objects.end());
}

bool InTable(const TAB_tdst_Table& t, const OBJ_tdst_GameObject* o)
{
    // A table without storage counts as not containing the object.
    return t.p_Table && TAB_PairTable_Find(&t, host::Addr32(o)) != nullptr;
}

bool InDisplayList(const WOR_tdst_World* w, const OBJ_tdst_GameObject* o)
{
    for (const LST_tdst_Node* n = w->st_DisplayList.pst_First; n; n = n->pst_Next)
        if (n->ul_Value == host::Addr32(o))
            return true;
    return false;
}

std::vector<OBJ_tdst_GameObject*> TableObjects(const TAB_tdst_Table& t)
{
    std::vector<OBJ_tdst_GameObject*> r;
    // Free and empty slots are skipped, so the result holds live entries in table order.
    for (TAB_tdst_PairElem* p = TAB_PairTable_First(&t); p < TAB_PairTable_End(&t); p++)
        if (!TAB_IsFreeOrEmpty(p->ul_Ptr))
            r.push_back(host::FromAddr32<OBJ_tdst_GameObject>(p->ul_Ptr));
    return r;
}
