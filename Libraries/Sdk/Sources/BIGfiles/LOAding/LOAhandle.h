// Counted references to resources by key or by address, kept across world
// loads. A handle made from a key that is not loaded yet gets its address at
// the end of the next resolve pass.
#pragma once

#include <cstdint>

struct LOA_tdst_Handle
{
    uint32_t ul_RefCount; // 0: free
    uint32_t ul_Address;  // 0 while not loaded
    uint32_t ul_Key;      // 0xFFFFFFFF for a handle made from an address
};
static_assert(sizeof(LOA_tdst_Handle) == 12);

constexpr int32_t LOA_C_MaxHandles = 128;

struct LOA_tdst_HandleTable
{
    uint32_t ul_NumUsed;
    int32_t i_MaxIndex; // highest index in use, -1 when none
    LOA_tdst_Handle ast_Handles[LOA_C_MaxHandles];
};

extern LOA_tdst_HandleTable LOA_gst_Handles;
// Clears the table once, at its place in the program's start.
void LOA_Handle_MakeTable();

// Null (after a debugger line) when all 128 handles are taken.
LOA_tdst_Handle* LOA_Handle_GetByKey(uint32_t key);
LOA_tdst_Handle* LOA_Handle_GetByAddress(uint32_t address);
// Drops one reference; returns the handle's index (-1 for null).
int32_t LOA_Handle_Release(LOA_tdst_Handle* handle);
// Every handle holding this address forgets it (its key stays).
void LOA_Handle_ClearAddress(uint32_t address);
void LOA_Handle_GetAddress(const LOA_tdst_Handle* handle, uint32_t* address);
uint32_t LOA_Handle_GetKey(const LOA_tdst_Handle* handle);
// Fills the address of every handle whose key has been loaded meanwhile.
void LOA_Handle_ResolveAll();
