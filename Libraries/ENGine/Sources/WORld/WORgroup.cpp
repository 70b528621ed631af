// Groups: the loader callbacks of a group and its object table, and the
// references that objects and skeletons hold on a shared group.
#include "WORlists.h"

#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJtables.h"
#include "WORloading.h"
#include "WORprivate.h"
#include "WORstruct.h"
#include "cLoader.h"

#include "base/memory/Allocator.h"

// Loads shared groups of game objects and frees them when their last reference goes. Loading is
// staged: the group queues a reference to its object table, the table queues one for each object,
// and the loader fills the slots. GRP_AddRef and GRP_Release have to be paired, as reaching zero
// removes the bone members and then frees table and group. Unreadable words give 0 before anything
// is allocated.
uint32_t GRP_ul_CallbackLoadGroup(uint32_t position)
{
    uint32_t table = 0;
    uint32_t value = 0;
    if (!WOR_ReadTwoWords(position, &table, &value))
        return 0;
    auto* group = OBJ_New<GRP_tdst_Group>();
    LOA_MakeFileRef(table, LOA_SlotOf(&group->pst_AllObjects), GRP_ul_CallbackLoadObjectTable, LOA_C_MustExist);
    group->ul_Value = value;
    return host::Addr32(group);
}

uint32_t GRP_ul_CallbackLoadObjectTable(uint32_t position)
{
    const WOR_tdst_KeyEntries entries = WOR_ReadKeyEntries(position);
    auto* table = OBJ_New<TAB_tdst_Table>();
    // Room for every entry up front: the resolve pass fills them later, so
    // they must not move.
    TAB_PairTable_Init(table, entries.ul_Length > entries.ul_Count ? entries.ul_Length : 1, 0.1f);
    for (uint32_t i = 0; i < entries.ul_Count; ++i)
    {
        const uint32_t key = WOR_KeyEntry(entries, i);
        // The entry is appended empty so that its slot exists before its address goes to the
        // loader.
        TAB_PairTable_Append(table, 0, 0);
        uint32_t* slot = &(TAB_PairTable_End(table) - 1)->ul_Ptr;
        LOA_MakeFileRef(key, slot, OBJ_ReadGao, LOA_C_MustExist);
    }
    return host::Addr32(table);
}

void GRP_AddRef(GRP_tdst_Group* group)
{
    group->l_NbRefs++;
}

// Ignores the reference count and leaves the members alone; GRP_Release is the counted way.
void GRP_Free(GRP_tdst_Group* group)
{
    if (!group)
        return;
    if (TAB_tdst_Table* table = group->pst_AllObjects)
    {
        // The loader must forget the address before the memory is freed, or the key would still
        // lead there.
        LOA_DeleteAddress(host::Addr32(table));
        TAB_Destroy(table);
        nok::Free(table);
    }
    LOA_DeleteAddress(host::Addr32(group));
    nok::Free(group);
}

void GRP_Release(GRP_tdst_Group* group, int32_t mayYield)
{
    if (!group || --group->l_NbRefs > 0)
        return;
    if (TAB_tdst_Table* table = group->pst_AllObjects)
        for (uint32_t i = 0; i < TAB_EndIndex(table); ++i)
        {
            const uint32_t word = TAB_PairTable_First(table)[i].ul_Ptr;
            if (TAB_IsFreeOrEmpty(word))
                continue;
            auto* member = host::FromAddr32<OBJ_tdst_GameObject>(word);
            // The first member that is not a bone ends the walk; it and those after it are not
            // removed.
            if (!(member->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
                break;
            if (WOR_gpst_CurrentWorld)
                OBJ_DetachFromWorld(WOR_gpst_CurrentWorld, member);
            OBJ_GameObject_Remove(member, mayYield);
            TAB_PairTable_First(table)[i].ul_Ptr = 0;
        }
    GRP_Free(group);
}
