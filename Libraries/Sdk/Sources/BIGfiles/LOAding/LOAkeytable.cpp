#include "LOAkeytable.h"

#include "base/Exception.h"
#include "base/memory/Allocator.h"

#include <cstdlib>
#include <cstring>

bool LOA_gb_SortKeyTables = true;

namespace
{
// The pair after which the last searched key belongs; null: before the first.
// Shared by every table, so a search and the insert that follows must not be
// interleaved with another thread's use.
LOA_tdst_KeyPair* s_pst_InsertPoint = nullptr;

// A table made with capacity 0 has no growth step of its own.
constexpr uint32_t DefaultStep = 16;
constexpr uint32_t MaxPairs = 0xFFFFFFFFu / sizeof(LOA_tdst_KeyPair);

int ComparePairs(const void* a, const void* b)
{
    const uint32_t ka = static_cast<const LOA_tdst_KeyPair*>(a)->ul_Key;
    const uint32_t kb = static_cast<const LOA_tdst_KeyPair*>(b)->ul_Key;
    return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

void Grow(LOA_tdst_KeyTable* table)
{
    const uint32_t step = table->ul_Step ? table->ul_Step : DefaultStep;
    if (table->ul_Capacity > MaxPairs - step)
        throw nok::MemoryException();
    const uint32_t capacity = table->ul_Capacity + step;
    const uint32_t bytes = capacity * static_cast<uint32_t>(sizeof(LOA_tdst_KeyPair));
    void* block = table->p_Pairs.IsNull()
                      ? Allocator::MallocOrThrow(nok::GetMainAllocator(), bytes)
                      : Allocator::ReallocOrThrow(nok::GetMainAllocator(), table->p_Pairs.Get(), bytes);
    table->p_Pairs = static_cast<LOA_tdst_KeyPair*>(block);
    table->ul_Capacity = capacity;
}
} // namespace

void LOA_KeyTable_Init(LOA_tdst_KeyTable* table, uint32_t capacity)
{
    table->p_Pairs = nullptr;
    table->ul_Count = 0;
    table->ul_Capacity = capacity;
    table->ul_Step = capacity;
    if (capacity > 0)
    {
        if (capacity > MaxPairs)
            throw nok::MemoryException();
        table->p_Pairs = static_cast<LOA_tdst_KeyPair*>(Allocator::MallocOrThrow(
            nok::GetMainAllocator(), capacity * static_cast<uint32_t>(sizeof(LOA_tdst_KeyPair))));
    }
}

void LOA_KeyTable_Free(LOA_tdst_KeyTable* table)
{
    if (!table->p_Pairs.IsNull())
        nok::Free(table->p_Pairs.Get());
    table->p_Pairs = nullptr;
    table->ul_Count = 0;
    table->ul_Capacity = 0;
}

uint32_t LOA_KeyTable_Find(uint32_t key, LOA_tdst_KeyTable* table)
{
    s_pst_InsertPoint = nullptr;
    if (table->ul_Count == 0)
        return LOA_KeyTable_NotFound;

    LOA_tdst_KeyPair* pairs = table->p_Pairs.Get();
    // [first, last) halves until it is empty; first ends on the first pair
    // whose key is not below the searched one.
    uint32_t first = 0;
    uint32_t last = table->ul_Count;
    while (first < last)
    {
        const uint32_t middle = first + (last - first) / 2;
        if (pairs[middle].ul_Key < key)
            first = middle + 1;
        else
            last = middle;
    }
    s_pst_InsertPoint = first > 0 ? &pairs[first - 1] : nullptr;
    if (first < table->ul_Count && pairs[first].ul_Key == key)
        return pairs[first].ul_Value;
    return LOA_KeyTable_NotFound;
}

LOA_tdst_KeyPair* LOA_KeyTable_FindPair(uint32_t key, LOA_tdst_KeyTable* table)
{
    if (table->ul_Count == 0)
        return nullptr;
    LOA_KeyTable_Find(key, table);
    // Find left the point before the first pair not below the key.
    LOA_tdst_KeyPair* pairs = table->p_Pairs.Get();
    LOA_tdst_KeyPair* hit = s_pst_InsertPoint ? s_pst_InsertPoint + 1 : pairs;
    return hit < pairs + table->ul_Count && hit->ul_Key == key ? hit : nullptr;
}

void LOA_KeyTable_RemoveDead(LOA_tdst_KeyTable* table)
{
    LOA_tdst_KeyPair* pairs = table->p_Pairs.Get();
    uint32_t kept = 0;
    for (uint32_t i = 0; i < table->ul_Count; ++i)
        if (pairs[i].ul_Value != LOA_KeyTable_NotFound)
            pairs[kept++] = pairs[i];
    table->ul_Count = kept;
}

void LOA_KeyTable_Insert(uint32_t key, uint32_t value, LOA_tdst_KeyTable* table)
{
    // Grows before the key is looked for: a replacing insert into a full
    // table grows it too.
    if (table->ul_Count >= table->ul_Capacity || table->p_Pairs.IsNull())
        Grow(table);

    LOA_tdst_KeyPair* pairs = table->p_Pairs.Get();
    LOA_tdst_KeyPair* slot;
    if (LOA_gb_SortKeyTables)
    {
        if (LOA_KeyTable_Find(key, table) != LOA_KeyTable_NotFound)
        {
            // Find left the point before the pair with the key.
            LOA_tdst_KeyPair* hit = s_pst_InsertPoint ? s_pst_InsertPoint + 1 : pairs;
            hit->ul_Value = value;
            return;
        }
        slot = s_pst_InsertPoint ? s_pst_InsertPoint + 1 : pairs;
        const size_t after = static_cast<size_t>(pairs + table->ul_Count - slot);
        std::memmove(slot + 1, slot, after * sizeof(LOA_tdst_KeyPair));
    }
    else
    {
        slot = pairs + table->ul_Count;
    }
    slot->ul_Key = key;
    slot->ul_Value = value;
    s_pst_InsertPoint = slot;
    ++table->ul_Count;
}

void LOA_KeyTable_Remove(uint32_t key, LOA_tdst_KeyTable* table, uint32_t* value)
{
    *value = 0;
    if (table->ul_Count == 0)
        return;
    const uint32_t found = LOA_KeyTable_Find(key, table);
    LOA_tdst_KeyPair* pairs = table->p_Pairs.Get();
    LOA_tdst_KeyPair* hit = s_pst_InsertPoint ? s_pst_InsertPoint + 1 : pairs;
    if (found == LOA_KeyTable_NotFound && (hit >= pairs + table->ul_Count || hit->ul_Key != key))
        return;
    const size_t after = static_cast<size_t>(pairs + table->ul_Count - hit - 1);
    std::memmove(hit, hit + 1, after * sizeof(LOA_tdst_KeyPair));
    --table->ul_Count;
    *value = found;
}

void LOA_KeyTable_Sort(LOA_tdst_KeyTable* table)
{
    if (table->ul_Count > 1)
        std::qsort(table->p_Pairs.Get(), table->ul_Count, sizeof(LOA_tdst_KeyPair), ComparePairs);
}
