/*
 * Keeps a fixed table of counted handles, each standing for a resource by its key or by its loaded
 * address. Asking again for the same key or address shares the existing handle and raises its
 * count; the last release frees the slot for reuse. A handle made from a key starts with address
 * 0, and LOA_Resolve has the open ones filled once its queue is empty.
 */
#include "LOAhandle.h"

#include "BIGfiles.h"
#include "LOAdefs.h"
#include "PCLog.h"
#include "PCStaticInit.h"

// A highest index of -1 means empty: the loops run up to and including it, so they do nothing.
LOA_tdst_HandleTable LOA_gst_Handles = {0, -1, {}};

namespace
{
constexpr uint32_t NoKey = 0xFFFFFFFFu;

// A counted reference to the handle matching `same`, or a new one made by `fill`.
template <class Same, class Fill> LOA_tdst_Handle* GetHandle(Same same, Fill fill)
{
    LOA_tdst_HandleTable& table = LOA_gst_Handles;
    LOA_tdst_Handle* free = nullptr;
    for (int32_t i = 0; i <= table.i_MaxIndex; ++i)
    {
        LOA_tdst_Handle& handle = table.ast_Handles[i];
        // The scan goes on past a free slot, since a match may lie further up. With slots 0 and 2
        // free and no match, the new handle takes 2, the last one seen.
        if (handle.ul_RefCount == 0)
            free = &handle;
        else if (same(handle))
        {
            ++handle.ul_RefCount;
            return &handle;
        }
    }
    if (!free)
    {
        // The table grows only when no slot in range is free; the highest index allowed is
        // LOA_C_MaxHandles - 1.
        if (table.i_MaxIndex >= LOA_C_MaxHandles - 1)
        {
            PCLog_DebugPrintf("Too Many Handles, Cannot Allocate");
            return nullptr;
        }
        free = &table.ast_Handles[++table.i_MaxIndex];
    }
    free->ul_RefCount = 1;
    fill(*free);
    ++table.ul_NumUsed;
    return free;
}
// The table starts cleared at its place in the program's start; being
// constant-initialised, it is usable before that as well.
struct ClearedTable
{
    ClearedTable() { LOA_gst_Handles = LOA_tdst_HandleTable{0, -1, {}}; }
};
} // namespace

void LOA_Handle_MakeTable()
{
    PCStaticObject<ClearedTable, PCStatic_LoaderHandles, false>::Get();
}

LOA_tdst_Handle* LOA_Handle_GetByKey(uint32_t key)
{
    // That key marks handles made from an address.
    if (key == NoKey)
        return nullptr;
    return GetHandle([key](const LOA_tdst_Handle& h) { return h.ul_Key == key; },
                     [key](LOA_tdst_Handle& h)
                     {
                         h.ul_Key = key;
                         h.ul_Address = 0;
                     });
}

LOA_tdst_Handle* LOA_Handle_GetByAddress(uint32_t address)
{
    // Address 0 would match every handle whose key is not loaded yet.
    if (address == 0)
        return nullptr;
    // This can also return a handle made from a key, once its address has been filled in.
    return GetHandle([address](const LOA_tdst_Handle& h) { return h.ul_Address == address; },
                     [address](LOA_tdst_Handle& h)
                     {
                         h.ul_Key = NoKey;
                         h.ul_Address = address;
                     });
}

int32_t LOA_Handle_Release(LOA_tdst_Handle* handle)
{
    if (!handle)
        return -1;
    LOA_tdst_HandleTable& table = LOA_gst_Handles;
    // Pointer subtraction gives the index, so the handle must be an element of this table.
    const int32_t index = static_cast<int32_t>(handle - table.ast_Handles);
    // A free handle has no reference left to drop.
    if (handle->ul_RefCount == 0)
        return index;
    if (--handle->ul_RefCount == 0)
    {
        --table.ul_NumUsed;
        // Drops by one slot at most. Releasing 2 and then 3 of slots 0 to 3 leaves the highest
        // index at 2, and free slot 2 stays in range for reuse.
        if (table.i_MaxIndex == index)
            --table.i_MaxIndex;
        // LOA_Handle_ResolveAll does not look at the count; the cleared key is what makes it pass
        // over free slots.
        handle->ul_Address = 0;
        handle->ul_Key = NoKey;
    }
    return index;
}

void LOA_Handle_ClearAddress(uint32_t address)
{
    // The key stays, so a keyed handle is filled again if its file is loaded later; one made from
    // an address stays at 0.
    LOA_tdst_HandleTable& table = LOA_gst_Handles;
    for (int32_t i = 0; i <= table.i_MaxIndex; ++i)
        if (table.ast_Handles[i].ul_Address == address)
            table.ast_Handles[i].ul_Address = 0;
}

void LOA_Handle_GetAddress(const LOA_tdst_Handle* handle, uint32_t* address)
{
    *address = handle ? handle->ul_Address : 0;
}

uint32_t LOA_Handle_GetKey(const LOA_tdst_Handle* handle)
{
    return handle ? handle->ul_Key : NoKey;
}

void LOA_Handle_ResolveAll()
{
    LOA_tdst_HandleTable& table = LOA_gst_Handles;
    for (int32_t i = 0; i <= table.i_MaxIndex; ++i)
    {
        LOA_tdst_Handle& handle = table.ast_Handles[i];
        if (handle.ul_Key == NoKey || handle.ul_Address != 0)
            continue;
        const uint32_t address = LOA_GetLoadedAddress(BIG_KeyToPos(handle.ul_Key));
        // A file not loaded yet leaves the address at 0, so the next pass tries again.
        if (address != LOA_C_NotLoaded && address != 0)
            handle.ul_Address = address;
    }
}
