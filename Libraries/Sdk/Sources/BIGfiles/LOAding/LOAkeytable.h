// Sorted tables of 32-bit key/value pairs with binary search. They hold the
// bigfile's FAT, the loader's address tables, the stream table and other
// engine lookups.
#pragma once

#include "Ptr32.h"

#include <cstdint>

struct LOA_tdst_KeyPair
{
    uint32_t ul_Key;
    uint32_t ul_Value;
};
static_assert(sizeof(LOA_tdst_KeyPair) == 8);

struct LOA_tdst_KeyTable
{
    Ptr32<LOA_tdst_KeyPair> p_Pairs; // main heap; null when empty
    uint32_t ul_Count;
    uint32_t ul_Capacity;
    uint32_t ul_Step; // pairs added when a full table grows
};
static_assert(sizeof(LOA_tdst_KeyTable) == 16);

// Value of a key that is not in the table.
constexpr uint32_t LOA_KeyTable_NotFound = 0xFFFFFFFFu;

// While on, pairs are kept in ascending key order. Bulk loaders turn it off,
// append everything, turn it back on and sort once.
extern bool LOA_gb_SortKeyTables;

void LOA_KeyTable_Init(LOA_tdst_KeyTable* table, uint32_t capacity);
void LOA_KeyTable_Free(LOA_tdst_KeyTable* table);
// The value of the key, LOA_KeyTable_NotFound when absent. Also remembers
// where the key belongs, for the insert or remove that follows.
uint32_t LOA_KeyTable_Find(uint32_t key, LOA_tdst_KeyTable* table);
// The first pair with the key (sorted tables), or null.
LOA_tdst_KeyPair* LOA_KeyTable_FindPair(uint32_t key, LOA_tdst_KeyTable* table);
// Removes in one pass every pair whose value is LOA_KeyTable_NotFound.
void LOA_KeyTable_RemoveDead(LOA_tdst_KeyTable* table);
// Inserts the pair, or replaces the value of an existing key (sorted tables).
void LOA_KeyTable_Insert(uint32_t key, uint32_t value, LOA_tdst_KeyTable* table);
// Removes the key; *value gets its value, or 0 when it was not there.
void LOA_KeyTable_Remove(uint32_t key, LOA_tdst_KeyTable* table, uint32_t* value);
void LOA_KeyTable_Sort(LOA_tdst_KeyTable* table);
