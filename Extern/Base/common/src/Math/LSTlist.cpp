// Linked lists on the main heap.
#include "Math/LSTlist.h"

#include <cstring>

#include "base/memory/Allocator.h"

// Maintains a singly linked list in main-allocator nodes, with both ends and the count held in the
// list struct. LST_Init has to run first, because insertion reads the end pointers and the compare
// callback it sets. Insertion and removal then keep first, last and count in step.
void LST_Init(LST_tdst_List* list, LST_tdst_Compare compare)
{
    list->pst_First = nullptr;
    list->pst_Last = nullptr;
    list->ul_Count = 0;
    list->pfn_Compare = compare;
}

uint32_t LST_Insert(LST_tdst_List* list, uint32_t value)
{
    auto* node = static_cast<LST_tdst_Node*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), sizeof(LST_tdst_Node)));
    node->pst_Next = nullptr;
    node->ul_Value = value;

    LST_tdst_Node* prev = nullptr;
    LST_tdst_Node* n = list->pst_First;
    // A sorted list whose last node sorts before the new one takes it at the
    // end without a walk: loading appends many nodes that sort last.
    if (list->pfn_Compare && n && list->pfn_Compare(node, list->pst_Last) > 0)
    {
        prev = list->pst_Last;
        n = nullptr;
    }
    else if (list->pfn_Compare)
    {
        // Stops at the first node the new one does not sort after, so a new equal value lands in
        // front of the old one: 5 into 3, 5, 8 goes right after 3.
        while (n && list->pfn_Compare(node, n) > 0)
        {
            prev = n;
            n = n->pst_Next;
        }
    }
    else
    {
        prev = list->pst_Last;
        n = nullptr;
    }

    node->pst_Next = n;
    if (prev)
        prev->pst_Next = node;
    else
        list->pst_First = node;
    if (!n)
        list->pst_Last = node;
    return ++list->ul_Count;
}

void LST_RemoveValue(LST_tdst_List* list, uint32_t value)
{
    LST_tdst_Node* prev = nullptr;
    for (LST_tdst_Node* n = list->pst_First; n; prev = n, n = n->pst_Next)
    {
        if (n->ul_Value != value)
            continue;
        if (prev)
            prev->pst_Next = n->pst_Next;
        else
            list->pst_First = n->pst_Next;
        // Removing the tail makes its predecessor the tail, or null once the list is empty.
        if (list->pst_Last.Get() == n)
            list->pst_Last = prev;
        list->ul_Count--;
        nok::Free(n);
        return;
    }
}

void LST_Free(LST_tdst_List* list)
{
    LST_FreeChain(list->pst_First.Get());
    list->pst_First = nullptr;
    list->pst_Last = nullptr;
    list->ul_Count = 0;
}

void LST_FreeChain(void* first)
{
    while (first)
    {
        uint32_t next;
        // The link has to be copied out before its node is freed; it is the node's first field.
        std::memcpy(&next, first, sizeof(next));
        nok::Free(first);
        first = reinterpret_cast<void*>(static_cast<uintptr_t>(next));
    }
}
