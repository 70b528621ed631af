// Pointer and pair tables with free slots, and the compaction registry.
#include "Math/TABles.h"

#include <cassert>
#include <cstring>

#include "Math/LSTlist.h"
#include "base/memory/Allocator.h"

// Keeps growable arrays of 32-bit values or of key and value pairs, in which a removed entry
// leaves a hole marked 1 so that the others keep their positions. Appending writes at the end and
// grows the block when it is full; it does not fill holes, which is why compaction exists. Tables
// whose ratio is not 1.0 are also linked into this global list, which TAB_CompactAll walks to
// squeeze those with too many holes. Pointers to slots go stale when a table is resized, and
// entries change place when it is compacted.
TAB_tdst_Registry TAB_gst_Registry;

namespace
{
void* MainAlloc(uint32_t size)
{
    return Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
}

uint32_t ElemSize(const TAB_tdst_Table* t)
{
    return t->uc_Kind == TAB_Cuc_PairTable ? 8u : 4u;
}

// The node stores the address of the table, so a registered table must stay where it is until
// TAB_Destroy.
void Register(TAB_tdst_Table* table)
{
    auto* node = static_cast<TAB_tdst_RegistryNode*>(MainAlloc(sizeof(TAB_tdst_RegistryNode)));
    node->pst_Next = nullptr;
    node->pst_Prev = TAB_gst_Registry.pst_Last;
    node->pst_Table = table;
    if (TAB_gst_Registry.pst_Last)
        TAB_gst_Registry.pst_Last->pst_Next = node;
    else
        TAB_gst_Registry.pst_First = node;
    TAB_gst_Registry.pst_Last = node;
    TAB_gst_Registry.ul_Count++;
}

// A table that was never registered is simply not found, and nothing changes.
void Unregister(TAB_tdst_Table* table)
{
    for (TAB_tdst_RegistryNode* node = TAB_gst_Registry.pst_First; node; node = node->pst_Next)
    {
        if (node->pst_Table.Get() != table)
            continue;
        if (node->pst_Prev)
            node->pst_Prev->pst_Next = node->pst_Next;
        else
            TAB_gst_Registry.pst_First = node->pst_Next;
        if (node->pst_Next)
            node->pst_Next->pst_Prev = node->pst_Prev;
        else
            TAB_gst_Registry.pst_Last = node->pst_Prev;
        TAB_gst_Registry.ul_Count--;
        nok::Free(node);
        return;
    }
}

void Init(TAB_tdst_Table* table, uint32_t capacity, float ratio, uint8_t kind)
{
    if (capacity < 2)
        capacity = 2;
    // The kind must be set before ElemSize reads it.
    table->uc_Kind = kind;
    const uint32_t size = ElemSize(table);
    auto* base = static_cast<uint8_t*>(MainAlloc(capacity * size));
    std::memset(base, 0, capacity * size);
    table->p_Table = reinterpret_cast<uint32_t*>(base);
    table->p_NextElem = reinterpret_cast<uint32_t*>(base);
    // Points at the last slot, not past it, so the table is full once p_NextElem is above it.
    table->p_LastPointer = reinterpret_cast<uint32_t*>(base + (capacity - 1) * size);
    table->ul_NbFree = 0;
    table->ul_NbElems = 0;
    table->f_CompactRatio = ratio;
    // A ratio of 1.0 opts out: TAB_CompactAll does not see the table, and its owner has to compact
    // it.
    if (ratio != 1.0f)
        Register(table);
}

void Resize(TAB_tdst_Table* table, uint32_t capacity)
{
    const uint32_t size = ElemSize(table);
    const uint32_t old = TAB_Capacity(table);
    // Taken as an index because the end pointer refers to the old block, which is freed below.
    const uint32_t endIndex = TAB_EndIndex(table);

    // A request from the current capacity to 49 above it grows by a whole step of 50, so that
    // growth stays rare; a smaller request takes the size asked for.
    if (capacity >= old && capacity - old < 50)
        capacity = old + 50;
    if (capacity < 2)
        capacity = 2;
    // Never shrink below the entries in use: they would be lost with the counts still holding them.
    if (capacity < endIndex)
        capacity = endIndex;

    auto* base = static_cast<uint8_t*>(MainAlloc(capacity * size));
    // Covers both directions: growing copies the whole old block, shrinking only what fits, which
    // still includes each slot up to the end index.
    const uint32_t keep = capacity < old ? capacity : old;
    uint8_t* oldBase = reinterpret_cast<uint8_t*>(table->p_Table.Get());
    // Only the slots past the copy are cleared: a large table grows often.
    std::memcpy(base, oldBase, keep * size);
    std::memset(base + keep * size, 0, (capacity - keep) * size);
    table->p_Table = reinterpret_cast<uint32_t*>(base);
    table->p_LastPointer = reinterpret_cast<uint32_t*>(base + (capacity - 1) * size);
    table->p_NextElem = reinterpret_cast<uint32_t*>(base + endIndex * size);
    nok::Free(oldBase);
}

// Stable compaction: used entries slide down over the free ones.
template <class E> void Compact(TAB_tdst_Table* table, E* base, E* end)
{
    // Only the first word is tested, which for a pair is its key.
    auto isFree = [](const E* e) { return TAB_IsFreeOrEmpty(*reinterpret_cast<const uint32_t*>(e)) != 0; };
    E* q = base;
    E* p = base;
    for (; q < end; ++q)
    {
        if (!isFree(q))
            continue;
        // The source p never falls behind the hole q, so an entry can only move down and the order
        // is kept. For A, 1, B, 1, C the holes at 1 and 2 take B and C, then p reaches the end and
        // p_NextElem becomes slot 3.
        if (p < q)
            p = q;
        while (p < end && isFree(p))
            ++p;
        if (p == end)
            break;
        *q = *p;
        *reinterpret_cast<uint32_t*>(p) = 1;
    }
    // Everything from the first hole left unfilled is free.
    table->p_NextElem = reinterpret_cast<uint32_t*>(q);
    // ul_NbElems stays, as entries have only moved; the capacity stays too.
    table->ul_NbFree = 0;
}

bool NeedsCompaction(const TAB_tdst_Table* t)
{
    // Avoids a division by zero: with no entries left, a single hole is reason enough.
    if (t->ul_NbElems == 0)
        return t->ul_NbFree > 0;
    // The ratio must be exceeded, not just met: with 0.25, one hole to four entries is left alone
    // and two are squeezed out.
    return static_cast<float>(t->ul_NbFree) / static_cast<float>(t->ul_NbElems) > t->f_CompactRatio;
}
} // namespace

void TAB_PtrTable_Init(TAB_tdst_Table* table, uint32_t capacity, float ratio)
{
    Init(table, capacity, ratio, TAB_Cuc_PtrTable);
}

void TAB_PairTable_Init(TAB_tdst_Table* table, uint32_t capacity, float ratio)
{
    Init(table, capacity, ratio, TAB_Cuc_PairTable);
}

void TAB_PtrTable_Resize(TAB_tdst_Table* table, uint32_t capacity)
{
    Resize(table, capacity);
}

void TAB_PairTable_Resize(TAB_tdst_Table* table, uint32_t capacity)
{
    Resize(table, capacity);
}

// Keeps the block and its capacity; the old values stay in memory past the new end.
void TAB_Clear(TAB_tdst_Table* table)
{
    table->p_NextElem = table->p_Table;
    table->ul_NbFree = 0;
    table->ul_NbElems = 0;
}

// Holes are compared like any other slot, so a search for 1 can return a freed one.
uint32_t* TAB_PtrTable_Find(const TAB_tdst_Table* table, uint32_t value)
{
    for (uint32_t *e = TAB_PtrTable_First(table), *end = TAB_PtrTable_End(table); e < end; ++e)
        if (*e == value)
            return e;
    return nullptr;
}

TAB_tdst_PairElem* TAB_PairTable_Find(const TAB_tdst_Table* table, uint32_t key)
{
    for (TAB_tdst_PairElem *e = TAB_PairTable_First(table), *end = TAB_PairTable_End(table); e < end; ++e)
        if (e->ul_Ptr == key)
            return e;
    return nullptr;
}

int32_t TAB_PairTable_IndexOf(const TAB_tdst_Table* table, uint32_t key)
{
    const TAB_tdst_PairElem* e = TAB_PairTable_Find(table, key);
    return e ? static_cast<int32_t>(e - TAB_PairTable_First(table)) : -1;
}

void TAB_PtrTable_RemoveAt(TAB_tdst_Table* table, uint32_t* slot)
{
    assert(slot >= TAB_PtrTable_First(table) && slot < TAB_PtrTable_End(table));
    const bool wasFree = TAB_IsFreeOrEmpty(*slot) != 0;
    // The last slot needs no hole, since the end just moves down over it. Holes directly before it
    // remain and stay counted.
    if (slot + 1 == TAB_PtrTable_End(table))
    {
        table->p_NextElem = slot;
        // A last slot that was already a hole comes off the free count, not the entry count.
        uint32_t& count = wasFree ? table->ul_NbFree : table->ul_NbElems;
        if (count)
            count--;
        return;
    }
    // Removing the same slot twice must not count it twice.
    if (!wasFree)
    {
        *slot = 1;
        table->ul_NbFree++;
        table->ul_NbElems--;
    }
}

void TAB_PairTable_RemoveAt(TAB_tdst_Table* table, TAB_tdst_PairElem* pair)
{
    assert(pair >= TAB_PairTable_First(table) && pair < TAB_PairTable_End(table));
    const bool wasFree = TAB_IsFreeOrEmpty(pair->ul_Ptr) != 0;
    // Done in each case, so a freed pair does not keep its old value.
    pair->ul_Value = 0;
    if (pair + 1 == TAB_PairTable_End(table))
    {
        table->p_NextElem = reinterpret_cast<uint32_t*>(pair);
        pair->ul_Ptr = 1;
        uint32_t& count = wasFree ? table->ul_NbFree : table->ul_NbElems;
        if (count)
            count--;
        return;
    }
    if (!wasFree)
    {
        pair->ul_Ptr = 1;
        table->ul_NbFree++;
        table->ul_NbElems--;
    }
}

// Removes the first match only; duplicates further on stay.
void TAB_PtrTable_RemoveValue(TAB_tdst_Table* table, uint32_t value)
{
    if (uint32_t* e = TAB_PtrTable_Find(table, value))
        TAB_PtrTable_RemoveAt(table, e);
}

void TAB_PairTable_RemoveKey(TAB_tdst_Table* table, uint32_t key)
{
    if (TAB_tdst_PairElem* e = TAB_PairTable_Find(table, key))
        TAB_PairTable_RemoveAt(table, e);
}

void TAB_PtrTable_Compact(TAB_tdst_Table* table)
{
    Compact(table, TAB_PtrTable_First(table), TAB_PtrTable_End(table));
}

void TAB_PairTable_Compact(TAB_tdst_Table* table)
{
    Compact(table, TAB_PairTable_First(table), TAB_PairTable_End(table));
}

void TAB_Destroy(TAB_tdst_Table* table)
{
    nok::Free(table->p_Table.Get());
    table->p_LastPointer = nullptr;
    table->p_NextElem = nullptr;
    table->ul_NbFree = 0;
    table->ul_NbElems = 0;
    table->p_Table = nullptr;
    // The search compares addresses only, so it works on the emptied table. Skipping it would
    // leave the registry pointing at a destroyed table.
    Unregister(table);
}

void TAB_PtrTable_Append(TAB_tdst_Table* table, uint32_t value)
{
    if (table->p_NextElem.Raw() > table->p_LastPointer.Raw())
        Resize(table, TAB_Capacity(table) + 1);
    // Read after the resize, which may have moved the block. A full table of 100 asks for 101 and
    // gets 150.
    uint32_t* end = TAB_PtrTable_End(table);
    *end = value;
    table->p_NextElem = end + 1;
    table->ul_NbElems++;
}

void TAB_PairTable_Append(TAB_tdst_Table* table, uint32_t ptr, uint32_t value)
{
    if (table->p_NextElem.Raw() > table->p_LastPointer.Raw())
        Resize(table, TAB_Capacity(table) + 1);
    TAB_tdst_PairElem* end = TAB_PairTable_End(table);
    end->ul_Ptr = ptr;
    end->ul_Value = value;
    table->p_NextElem = reinterpret_cast<uint32_t*>(end + 1);
    table->ul_NbElems++;
}

void TAB_PtrTable_Walk(const TAB_tdst_Table* table, TAB_tdst_PtrWalker walker, void* context)
{
    // The end and the base are read again on each step, so the walker may append, even if the
    // block moves; what it adds is visited too. Compacting inside the walker could slide entries
    // below i and skip them.
    for (uint32_t i = 0; i < TAB_EndIndex(table); i++)
    {
        const uint32_t value = TAB_PtrTable_First(table)[i];
        if (!TAB_IsFreeOrEmpty(value))
            walker(value, context);
    }
}

void TAB_PairTable_Walk(const TAB_tdst_Table* table, TAB_tdst_PairWalker walker, void* context)
{
    for (uint32_t i = 0; i < TAB_EndIndex(table); i++)
    {
        // Copied before the call, so the key and value passed on do not depend on the block
        // staying in place.
        const TAB_tdst_PairElem pair = TAB_PairTable_First(table)[i];
        if (!TAB_IsFreeOrEmpty(pair.ul_Ptr))
            walker(pair.ul_Ptr, pair.ul_Value, context);
    }
}

void TAB_Registry_Init()
{
    // Frees the nodes, not the tables. Tables registered earlier keep working but drop out of
    // TAB_CompactAll.
    if (TAB_gst_Registry.pst_First)
        LST_FreeChain(TAB_gst_Registry.pst_First.Get());
    TAB_gst_Registry.pst_First = nullptr;
    TAB_gst_Registry.pst_Last = nullptr;
    TAB_gst_Registry.ul_Count = 0;
    TAB_gst_Registry.ul_Initialised = 1;
}

void TAB_Registry_Free()
{
    if (TAB_gst_Registry.pst_First)
        LST_FreeChain(TAB_gst_Registry.pst_First.Get());
    TAB_gst_Registry.pst_First = nullptr;
    TAB_gst_Registry.pst_Last = nullptr;
    TAB_gst_Registry.ul_Count = 0;
    TAB_gst_Registry.ul_Initialised = 0;
}

// Entries move here, so no slot pointer or index into a registered table should be held across
// this call.
void TAB_CompactAll()
{
    for (TAB_tdst_RegistryNode* node = TAB_gst_Registry.pst_First; node; node = node->pst_Next)
    {
        TAB_tdst_Table* t = node->pst_Table.Get();
        if (t->uc_Kind == TAB_Cuc_PtrTable && NeedsCompaction(t))
            TAB_PtrTable_Compact(t);
        else if (t->uc_Kind == TAB_Cuc_PairTable && NeedsCompaction(t))
            TAB_PairTable_Compact(t);
    }
}
