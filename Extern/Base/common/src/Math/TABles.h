// Growable tables of pointers or {pointer, value} pairs. Removal leaves a free slot (first
// word 1, or 0); a periodic compaction squeezes the free slots out. Users walk from the base
// to the end pointer and skip free slots.
#pragma once

#include <cstdint>

#include "Ptr32.h"

inline constexpr uint8_t TAB_Cuc_PtrTable = 20;
inline constexpr uint8_t TAB_Cuc_PairTable = 30;

// A pair of a pair table: a pointer (or a key) and a value.
struct TAB_tdst_PairElem
{
    uint32_t ul_Ptr;
    uint32_t ul_Value;
};
static_assert(sizeof(TAB_tdst_PairElem) == 8);

// Entry addresses are kept as words: a pointer table holds 4-byte entries, a pair table 8-byte pairs.
struct TAB_tdst_Table
{
    Ptr32<uint32_t> p_LastPointer; // last slot of the array
    Ptr32<uint32_t> p_NextElem;    // one past the last entry in use
    uint32_t ul_NbFree;            // free slots below the end
    uint32_t ul_NbElems;           // used entries below the end
    Ptr32<uint32_t> p_Table;       // base of the array (main heap)
    uint8_t uc_Kind;               // TAB_Cuc_PtrTable or TAB_Cuc_PairTable
    float f_CompactRatio;
};

// 1 when the word marks a free slot: 0, or its two low bits 01.
inline int32_t TAB_IsFreeOrEmpty(uint32_t value)
{
    return value == 0 || (value & 3u) == 1u;
}

void TAB_PtrTable_Init(TAB_tdst_Table* table, uint32_t capacity, float ratio);
void TAB_PairTable_Init(TAB_tdst_Table* table, uint32_t capacity, float ratio);
// A request from the capacity to 49 above it grows the table by 50; a smaller request shrinks it
// (never below 2 entries nor below the entries in use).
void TAB_PtrTable_Resize(TAB_tdst_Table* table, uint32_t capacity);
void TAB_PairTable_Resize(TAB_tdst_Table* table, uint32_t capacity);
void TAB_Clear(TAB_tdst_Table* table);
uint32_t* TAB_PtrTable_Find(const TAB_tdst_Table* table, uint32_t value);
TAB_tdst_PairElem* TAB_PairTable_Find(const TAB_tdst_Table* table, uint32_t key);
int32_t TAB_PairTable_IndexOf(const TAB_tdst_Table* table, uint32_t key);
void TAB_PtrTable_RemoveAt(TAB_tdst_Table* table, uint32_t* slot);
void TAB_PairTable_RemoveAt(TAB_tdst_Table* table, TAB_tdst_PairElem* pair);
void TAB_PtrTable_RemoveValue(TAB_tdst_Table* table, uint32_t value);
void TAB_PairTable_RemoveKey(TAB_tdst_Table* table, uint32_t key);
void TAB_PtrTable_Compact(TAB_tdst_Table* table);
void TAB_PairTable_Compact(TAB_tdst_Table* table);
void TAB_Destroy(TAB_tdst_Table* table);

// The compaction registry: every table whose ratio is not 1.0.
void TAB_Registry_Init();
void TAB_Registry_Free();
void TAB_CompactAll();

// Accessors over the word fields.
inline uint32_t* TAB_PtrTable_First(const TAB_tdst_Table* t)
{
    return t->p_Table.Get();
}
inline uint32_t* TAB_PtrTable_End(const TAB_tdst_Table* t)
{
    return t->p_NextElem.Get();
}
inline TAB_tdst_PairElem* TAB_PairTable_First(const TAB_tdst_Table* t)
{
    return reinterpret_cast<TAB_tdst_PairElem*>(t->p_Table.Get());
}
inline TAB_tdst_PairElem* TAB_PairTable_End(const TAB_tdst_Table* t)
{
    return reinterpret_cast<TAB_tdst_PairElem*>(t->p_NextElem.Get());
}
inline uint32_t TAB_Capacity(const TAB_tdst_Table* t)
{
    const uint32_t span = t->p_LastPointer.Raw() - t->p_Table.Raw();
    return span / (t->uc_Kind == TAB_Cuc_PairTable ? 8u : 4u) + 1u;
}
// Entries below the end, used or free.
inline uint32_t TAB_EndIndex(const TAB_tdst_Table* t)
{
    return (t->p_NextElem.Raw() - t->p_Table.Raw()) / (t->uc_Kind == TAB_Cuc_PairTable ? 8u : 4u);
}

// Appends at the end, growing the table first when it is full.
void TAB_PtrTable_Append(TAB_tdst_Table* table, uint32_t value);
void TAB_PairTable_Append(TAB_tdst_Table* table, uint32_t ptr, uint32_t value);

// Walks the used entries in order. The callback may grow the table or append to it: the walk
// keeps the entry index and re-reads the table's base and end after each call.
typedef void (*TAB_tdst_PtrWalker)(uint32_t value, void* context);
typedef void (*TAB_tdst_PairWalker)(uint32_t ptr, uint32_t value, void* context);
void TAB_PtrTable_Walk(const TAB_tdst_Table* table, TAB_tdst_PtrWalker walker, void* context);
void TAB_PairTable_Walk(const TAB_tdst_Table* table, TAB_tdst_PairWalker walker, void* context);

// Registry of the tables that ask for compaction: a doubly linked list on the main heap.
struct TAB_tdst_RegistryNode
{
    Ptr32<TAB_tdst_RegistryNode> pst_Next;
    Ptr32<TAB_tdst_RegistryNode> pst_Prev;
    Ptr32<TAB_tdst_Table> pst_Table;
};
static_assert(sizeof(TAB_tdst_RegistryNode) == 12);

struct TAB_tdst_Registry
{
    uint32_t ul_Initialised;
    Ptr32<TAB_tdst_RegistryNode> pst_First;
    Ptr32<TAB_tdst_RegistryNode> pst_Last;
    uint32_t ul_Count;
};

extern TAB_tdst_Registry TAB_gst_Registry;
