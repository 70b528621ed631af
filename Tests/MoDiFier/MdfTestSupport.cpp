#include "MdfTestSupport.h"

#include "GOBJtypes.h"
#include "Math/MATHvars.h"
#include "OBJstruct.h"

void ModifierTest::SetUp()
{
    WorldTest::SetUp();
    MATH_Init();
    GOBJ_InitTypeTable();
    MDF_InitModifierTypes();
}

void ModifierTest::TearDown()
{
    WorldTest::TearDown();
    MDF_InitModifierTypes();
}

OBJ_tdst_GameObject* ModifierTest::MakeHost(uint32_t identity)
{
    return Make(identity | OBJ_C_IdentityFlag_ExtendedObject);
}

uint32_t ModifierTest::Load(OBJ_tdst_GameObject* object, std::vector<uint8_t> bytes, int32_t listMode)
{
    m_bytes = std::move(bytes);
    char* cursor = reinterpret_cast<char*>(m_bytes.data());
    const uint32_t n =
        MDF_LoadModifierList(&object->pst_Extended->pst_Modifiers, &cursor, cursor + m_bytes.size(), listMode, object);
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
