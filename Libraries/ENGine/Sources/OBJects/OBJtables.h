// Object tables: activation, display list, world membership and pass marks.
#pragma once

#include <cstdint>

#include "Math/TABles.h"
#include "OBJstruct.h"

void OBJ_Activate(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
// The same for an object being attached: one never attached before joins the
// world's component tables without a search of them.
void OBJ_ActivateNew(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void OBJ_Deactivate(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void OBJ_AddToDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
void OBJ_RemoveFromDisplay(OBJ_tdst_GameObject* object, WOR_tdst_World* world);
bool OBJ_IsDisplayable(const OBJ_tdst_GameObject* object);
void OBJ_DetachFromWorld(WOR_tdst_World* world, OBJ_tdst_GameObject* object);
uint32_t OBJ_GetChildren(WOR_tdst_World* world, const OBJ_tdst_GameObject* father, OBJ_tdst_GameObject** array,
                         uint32_t capacity);
void OBJ_SetWorldFromObject(OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* other);

// A pass is done this frame when its mark is set on an even parity, clear on an odd one.
inline bool OBJ_IsPassDone(const OBJ_tdst_GameObject* o, int32_t parity, uint8_t bit)
{
    return ((o->uc_Marks & bit) != 0) == ((parity & 1) == 0);
}
inline void OBJ_MarkPassDone(OBJ_tdst_GameObject* o, int32_t parity, uint8_t bit)
{
    if (parity & 1)
        o->uc_Marks &= static_cast<uint8_t>(~bit);
    else
        o->uc_Marks |= bit;
}
inline void OBJ_ClearPassDone(OBJ_tdst_GameObject* o, int32_t parity, uint8_t bit)
{
    OBJ_MarkPassDone(o, parity + 1, bit);
}

void OBJ_RebuildTableByFlags(TAB_tdst_Table* target, uint32_t mask, const TAB_tdst_Table* source);
void OBJ_RefreshTableFlags(TAB_tdst_Table* table);
void OBJ_PruneTableByFlag(TAB_tdst_Table* table, uint32_t mask);

// Joins a pair table with the object's identity as value when absent; leaves it when present.
void OBJ_TableJoin(TAB_tdst_Table* table, OBJ_tdst_GameObject* object);
void OBJ_TableLeave(TAB_tdst_Table* table, OBJ_tdst_GameObject* object);
