// Singly linked list of 32-bit values, in append order or kept sorted by a compare callback.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct LST_tdst_Node
{
    Ptr32<LST_tdst_Node> pst_Next;
    uint32_t ul_Value;
};
static_assert(sizeof(LST_tdst_Node) == 8);

// <= 0: the new node goes before the node of the list.
typedef int32_t (*LST_tdst_Compare)(const LST_tdst_Node* newNode, const LST_tdst_Node* node);

struct LST_tdst_List
{
    Ptr32<LST_tdst_Node> pst_First;
    Ptr32<LST_tdst_Node> pst_Last;
    uint32_t ul_Count;
    LST_tdst_Compare pfn_Compare; // null: append order
};

void LST_Init(LST_tdst_List* list, LST_tdst_Compare compare);
// Returns the new count.
uint32_t LST_Insert(LST_tdst_List* list, uint32_t value);
void LST_RemoveValue(LST_tdst_List* list, uint32_t value);
void LST_Free(LST_tdst_List* list);
// Frees a chain of main-heap nodes linked by their first word (a 32-bit address).
void LST_FreeChain(void* first);
