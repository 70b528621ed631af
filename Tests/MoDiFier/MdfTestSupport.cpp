/*
 * Sets up the modifier tests' world and type tables, and builds the objects, groups and loaded
 * lists they use. SetUp must come first, as loading relies on the registered types. Groups made
 * here are remembered in m_groups and freed in TearDown.
 */
#include "MdfTestSupport.h"

#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "OBJstruct.h"
#include "WORlists.h"
#include "base/memory/Allocator.h"

void ModifierTest::SetUp()
{
    WorldTest::SetUp();
    MATH_Init();
    GOBJ_InitTypeTable();
    MDF_InitModifierTypes();
}

void ModifierTest::TearDown()
{
    // The world goes first, because its objects may still point to the groups freed below.
    WorldTest::TearDown();
    for (GRP_tdst_Group* g : m_groups)
    {
        TAB_Destroy(g->pst_AllObjects);
        nok::Free(g->pst_AllObjects.Get());
        nok::Free(g);
    }
    m_groups.clear();
    MDF_InitModifierTypes();
}

GRP_tdst_Group* ModifierTest::MakeGroup(const std::vector<OBJ_tdst_GameObject*>& members)
{
    auto* g = static_cast<GRP_tdst_Group*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(GRP_tdst_Group)));
    *g = {};
    auto* t = static_cast<TAB_tdst_Table*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(TAB_tdst_Table)));
    *t = {};
    TAB_PairTable_Init(t, 4, 1.0f);
    for (OBJ_tdst_GameObject* o : members)
        TAB_PairTable_Append(t, host::Addr32(o), 0);
    g->pst_AllObjects = t;
    m_groups.push_back(g);
    return g;
}

OBJ_tdst_GameObject* ModifierTest::MakeHost(uint32_t identity)
{
    return Make(identity | OBJ_C_IdentityFlag_ExtendedObject);
}

uint32_t ModifierTest::Load(OBJ_tdst_GameObject* object, std::vector<uint8_t> bytes, int32_t listMode)
{
    // The bytes move into a member so that they outlive the call.
    m_bytes = std::move(bytes);
    char* cursor = reinterpret_cast<char*>(m_bytes.data());
    const uint32_t n =
        MDF_LoadModifierList(&object->pst_Extended->pst_Modifiers, &cursor, cursor + m_bytes.size(), listMode, object);
    // This is how far the cursor moved, recorded apart from the returned size, which is 0 for a
    // refused list.
    m_consumed = static_cast<uint32_t>(cursor - reinterpret_cast<char*>(m_bytes.data()));
    return n;
}

std::vector<MDF_tdst_Modifier*> ModifierTest::List(const OBJ_tdst_GameObject* object)
{
    std::vector<MDF_tdst_Modifier*> r;
    for (MDF_tdst_Modifier* m = object->pst_Extended->pst_Modifiers; m; m = m->pst_Next)
        r.push_back(m);
    return r;
}
