// Private to the collision module: the object of a table entry.
#pragma once

#include <cstdint>

#include "Math/TABles.h"
#include "OBJstruct.h"

// Null for an empty or free entry; the table may hold pairs or plain words.
inline OBJ_tdst_GameObject* COL_TableObject(const TAB_tdst_Table* table, uint32_t i)
{
    const uint32_t value =
        table->uc_Kind == TAB_Cuc_PairTable ? TAB_PairTable_First(table)[i].ul_Ptr : TAB_PtrTable_First(table)[i];
    return TAB_IsFreeOrEmpty(value) ? nullptr : Ptr32<OBJ_tdst_GameObject>::FromRaw(value).Get();
}
