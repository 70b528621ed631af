// Modifiers and groups as far as the object code uses them.
#pragma once

#include <cstdint>

struct MDF_tdst_Modifier;
struct GRP_tdst_Group;
struct OBJ_tdst_GameObject;

// Modifier flags that put an object in a world table.
enum : uint32_t
{
    MDF_C_Flag_DisplayPass = 0x1000000,
    MDF_C_Flag_WorldBracket = 0x4000000,
    MDF_C_Flag_WorldFrame = 0x8000000,
};

// The flags of every modifier of the list, or-ed.
uint32_t MDF_ul_ListFlags(const MDF_tdst_Modifier* list);
void MDF_CopyModifierList(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Destroys every modifier of the object's list and clears the list.
void MDF_DestroyModifierList(OBJ_tdst_GameObject* object);

void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object);

// The wind slot object owned by an extended record.
class MDF_WindSlot
{
public:
    virtual ~MDF_WindSlot() = default;
};
