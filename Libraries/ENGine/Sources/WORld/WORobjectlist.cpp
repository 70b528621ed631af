// The object list of a world file: one key list entry per object file, read
// into the all-objects table of the world being read, in file order.
#include "BIGio.h"
#include "BIGread.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJload.h"
#include "WORloading.h"
#include "WORprivate.h"
#include "WORstruct.h"

WOR_tdst_World* WOR_gpst_WorldBeingRead = nullptr;

uint32_t OBJ_ReadObjectList(uint32_t position)
{
    WOR_tdst_World* w = WOR_gpst_WorldBeingRead;
    const WOR_tdst_KeyEntries entries = WOR_ReadKeyEntries(position);
    if (!w || !entries.pc_Data)
        return 0;
    TAB_tdst_Table* t = &w->st_AllWorldObjects;
    // The table is grown once: the resolve pass fills the entries later, so
    // they must not move.
    const uint32_t needed = TAB_EndIndex(t) + entries.ul_Count;
    if (needed > TAB_Capacity(t))
        TAB_PairTable_Resize(t, needed);
    for (uint32_t i = 0; i < entries.ul_Count; ++i)
    {
        const uint32_t key = WOR_KeyEntry(entries, i);
        if (key == 0)
            continue;
        TAB_PairTable_Append(t, 0, 0);
        uint32_t* slot = &(TAB_PairTable_End(t) - 1)->ul_Ptr;
        LOA_MakeFileRef(key, slot, OBJ_ReadGao, LOA_C_MustExist);
    }
    return 0;
}
