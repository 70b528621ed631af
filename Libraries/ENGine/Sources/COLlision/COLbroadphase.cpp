// Sweep and prune over the three world axes. Lists are kept nearly sorted
// from frame to frame, so the insertion sort is close to linear; pair state
// lives in fixed bit matrices addressed by slot.
#include "COLbroadphase.h"

#include <algorithm>
#include <cstring>

#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

namespace
{
// Ends closer than this are never exchanged: touching intervals keep their state.
constexpr float kSortMargin = 0.001f;

// Finds which objects' bounding intervals overlap on all three world axes. Adding an object gives
// it a slot and appends a Min and a Max entry to each axis list; nothing is compared until
// COL_BroadPhase_SortAxes rereads the coordinates and sorts. During the sort, each exchange of one
// object's Min with another's Max updates that pair's bit on the axis, and the third bit to be set
// enters the pair in the objects' overlap lists. Removal must undo the pairs while the slot is
// still known, then close the gaps in the lists and free the slot.
void* AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

COL_tdst_BroadPhaseAxis* COL_BroadPhase_CreateAxis()
{
    auto* axis = static_cast<COL_tdst_BroadPhaseAxis*>(AllocZero(sizeof(COL_tdst_BroadPhaseAxis)));
    axis->pst_Entries =
        static_cast<COL_tdst_BroadPhaseEntry*>(AllocZero(COL_C_BroadPhaseEntryRoom * sizeof(COL_tdst_BroadPhaseEntry)));
    return axis;
}

float Component(const MATH_tdst_Vector& v, int32_t k)
{
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

// A box entry adds its corner to the object's translation without applying rotation. A round
// volume keeps its centre in st_Min, which goes through the full transform before the radius is
// taken off or added. An object without volume or matrix sits at 0 on every axis.
float EntryCoordinate(const COL_tdst_BroadPhaseEntry* e, int32_t k)
{
    const OBJ_tdst_GameObject* o = e->pst_Object;
    const OBJ_tdst_BV* bv = o->pst_BV;
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(o);
    if (!bv || !m)
        return 0.0f;
    if (e->uc_Flags & COL_C_BPEntry_Box)
        return Component(m->st_T, k) + Component((e->uc_Flags & COL_C_BPEntry_Min) ? bv->st_Min : bv->st_Max, k);
    MATH_tdst_Vector c;
    MATH_TransformPointNoScale(&c, m, &bv->st_Min);
    const float r = OBJ_BV_Radius(bv);
    return (e->uc_Flags & COL_C_BPEntry_Min) ? Component(c, k) - r : Component(c, k) + r;
}

// The end's world coordinate on axis k is read again from the object's
// volume as it is now (the volume may have been reallocated since the
// insertion).
void COL_BroadPhase_RefreshEntry(COL_tdst_BroadPhaseEntry* e, int32_t k)
{
    e->f_Coord = EntryCoordinate(e, k);
}

// Numbers the pairs with i < j row by row, so each pair has one bit. With 4 slots, (0,1), (0,2),
// (0,3), (1,2), (1,3), (2,3) give 0 to 5; 1024 slots need 523776 bits, the 16368 words of an axis.
// Equal slots have no bit of their own: (1,1) would land on 2, the bit of (0,3).
uint32_t PairIndex(int32_t i, int32_t j, int32_t slots)
{
    if (i > j)
    {
        const int32_t t = i;
        i = j;
        j = t;
    }
    return static_cast<uint32_t>(i * slots - i * (i + 1) / 2 + (j - i - 1));
}

void ClearPairOnAllAxes(COL_tdst_BroadPhase* bp, int32_t i, int32_t j)
{
    uint32_t bit, word;
    for (int32_t k = 0; k < 3; k++)
        COL_PairBits_Change(bp->apst_Axes[k]->aul_PairBits, i, j, COL_C_BroadPhaseSlots, &bit, &word, 0);
}

// A reused slot starts with no pair state.
void COL_BroadPhase_ClearSlotPairs(COL_tdst_BroadPhase* bp, int32_t slot)
{
    for (int32_t other = 0; other < static_cast<int32_t>(COL_C_BroadPhaseSlots); other++)
        if (other != slot)
            ClearPairOnAllAxes(bp, slot, other);
}

// Keeps the rule that a pair's bit is set while each object's Min stands before the other's Max.
// With A = 0..2 in the list and B = 1..3 appended, B's Min passes A's Max and sets the bit. Had B
// been -3..-1, its Max would then also pass A's Min and clear it again.
void COL_BroadPhase_OnSwap(COL_tdst_BroadPhase* bp, int32_t k, const COL_tdst_BroadPhaseEntry& passed,
                           const COL_tdst_BroadPhaseEntry& moving)
{
    // An object's own two ends form no pair, and entries without a slot have no bits to change.
    if (passed.w_Slot < 0 || moving.w_Slot < 0 || passed.w_Slot == moving.w_Slot)
        return;
    uint32_t* bits = bp->apst_Axes[k]->aul_PairBits;
    uint32_t bit, word;
    if ((moving.uc_Flags & COL_C_BPEntry_Min) && (passed.uc_Flags & COL_C_BPEntry_Max))
    {
        if (COL_PairBits_Change(bits, passed.w_Slot, moving.w_Slot, COL_C_BroadPhaseSlots, &bit, &word, 1))
            return;
        // The three matrices share one layout, so the bit and word found on axis k serve the other
        // two. Only the last axis to be set finds both others set and adds the pair.
        if (COL_PairBits_Test(bp->apst_Axes[(k + 1) % 3]->aul_PairBits, bit, word) &&
            COL_PairBits_Test(bp->apst_Axes[(k + 2) % 3]->aul_PairBits, bit, word))
            COL_AddOverlap(passed.pst_Object, moving.pst_Object);
    }
    else if ((moving.uc_Flags & COL_C_BPEntry_Max) && (passed.uc_Flags & COL_C_BPEntry_Min))
    {
        // Losing one axis ends the overlap, whatever the other two say. If the pair was not
        // complete, the removal finds nothing in the lists and does no harm.
        if (COL_PairBits_Change(bits, passed.w_Slot, moving.w_Slot, COL_C_BroadPhaseSlots, &bit, &word, 0))
            COL_RemoveOverlap(passed.pst_Object, moving.pst_Object);
    }
}

// Insertion sort in which each entry is refreshed just before it is placed, so everything to its
// left already has this pass's coordinates. Reads list[0] without a check, so the list must not be
// empty.
void SortAxis(COL_tdst_BroadPhase* bp, int32_t k)
{
    COL_tdst_BroadPhaseEntry* list = bp->apst_Axes[k]->pst_Entries;
    const int32_t n = bp->uw_NbEntries;
    COL_BroadPhase_RefreshEntry(&list[0], k);
    for (int32_t i = 1; i < n; i++)
    {
        COL_tdst_BroadPhaseEntry e = list[i];
        COL_BroadPhase_RefreshEntry(&e, k);
        int32_t at = i;
        while (at > 0 && e.f_Coord + kSortMargin < list[at - 1].f_Coord)
        {
            COL_BroadPhase_OnSwap(bp, k, list[at - 1], e);
            list[at] = list[at - 1];
            at--;
        }
        list[at] = e;
    }
}

void COL_BroadPhase_InsertEntry(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o, uint8_t flags)
{
    const uint32_t at = bp->uw_NbEntries;
    for (int32_t k = 0; k < 3; k++)
    {
        // The slot is chosen once, on the first axis of the Min entry; the other axes and the
        // later Max entry copy it from the object. Min must therefore be inserted before Max.
        if (k == 0 && (flags & COL_C_BPEntry_Min))
        {
            int16_t slot = -1;
            for (uint32_t s = 0; s < COL_C_BroadPhaseSlots; s++)
                if (!bp->apst_Slots[s])
                {
                    slot = static_cast<int16_t>(s);
                    break;
                }
            o->w_BroadPhaseSlot = slot;
            if (slot >= 0)
            {
                // Both ends of the new object go behind all others, which is the order for no
                // overlap, so its bits must start at 0. Removal can leave bits of the slot's
                // former owner set, and they are wiped here.
                COL_BroadPhase_ClearSlotPairs(bp, slot);
                bp->apst_Slots[slot] = o;
            }
        }
        COL_tdst_BroadPhaseEntry& e = bp->apst_Axes[k]->pst_Entries.Get()[at];
        e.pst_Object = o;
        e.w_Slot = o->w_BroadPhaseSlot;
        e.uc_Flags = flags;
        e.uc_Spare = 0;
        COL_BroadPhase_RefreshEntry(&e, k);
    }
    // Raised only after all three axes have the entry, since the lists share this one count.
    bp->uw_NbEntries = static_cast<uint16_t>(at + 1);
}

// Takes o out of its partners' overlap lists and clears the pair bits. An object with an overlap
// list of its own needs only the partners named there; any other object is checked against every
// slot.
void COL_BroadPhase_DropPairs(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o)
{
    const int32_t slot = o->w_BroadPhaseSlot;
    COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    COL_tdst_OverlapList* list = col ? col->pst_Overlap.Get() : nullptr;
    if ((o->ul_StatusFlags & OBJ_C_StatusFlag_AI) && list)
    {
        while (list->ul_Count)
        {
            OBJ_tdst_GameObject* other = list->ppst_Objects.Get()[0];
            if (other && other->w_BroadPhaseSlot >= 0 && other->w_BroadPhaseSlot != slot)
                ClearPairOnAllAxes(bp, slot, other->w_BroadPhaseSlot);
            const uint32_t before = list->ul_Count;
            COL_RemoveOverlap(o, other);
            if (list->ul_Count == before) // never loop on an entry that does not go
                break;
        }
        // Bits of pairs that overlapped on only one or two axes stay set on this path;
        // COL_BroadPhase_ClearSlotPairs clears them when the slot is given out again.
        return;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(COL_C_BroadPhaseSlots); i++)
    {
        if (i == slot)
            continue;
        uint32_t bit, word;
        // Clears the X bit while reading its old value and yields the position for Y and Z. Those
        // two must be tested before they are cleared below, or a complete overlap would go
        // unnoticed.
        const int32_t wasX =
            COL_PairBits_Change(bp->apst_Axes[0]->aul_PairBits, slot, i, COL_C_BroadPhaseSlots, &bit, &word, 0);
        if (wasX && COL_PairBits_Test(bp->apst_Axes[1]->aul_PairBits, bit, word) &&
            COL_PairBits_Test(bp->apst_Axes[2]->aul_PairBits, bit, word) && bp->apst_Slots[i])
            COL_RemoveOverlap(o, bp->apst_Slots[i]);
        COL_PairBits_Set(bp->apst_Axes[1]->aul_PairBits, bit, word, 0);
        COL_PairBits_Set(bp->apst_Axes[2]->aul_PairBits, bit, word, 0);
    }
}

// Closes the gaps in place and keeps the order of the rest, so a sorted list stays sorted.
// uw_NbEntries must still be the old count here; COL_BroadPhase_Remove lowers it after the third
// axis.
void COL_BroadPhase_CompactAxis(COL_tdst_BroadPhase* bp, int32_t k, const OBJ_tdst_GameObject* o)
{
    COL_tdst_BroadPhaseEntry* list = bp->apst_Axes[k]->pst_Entries;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < bp->uw_NbEntries; i++)
        if (list[i].pst_Object.Get() != o)
            list[kept++] = list[i];
}

// Only objects with the AI status flag and a collision part have a list, so a pair may be recorded
// on one side only, or on neither.
COL_tdst_OverlapList* OverlapListOf(OBJ_tdst_GameObject* o)
{
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_AI) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    return o->pst_Extended->pst_Col->pst_Overlap;
}

void AppendOverlap(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    COL_tdst_OverlapList* list = OverlapListOf(a);
    if (!list)
        return;
    Ptr32<OBJ_tdst_GameObject>* objects = list->ppst_Objects;
    for (uint32_t i = 0; i < list->ul_Count; i++)
        if (objects[i].Get() == b)
            return;
    // Up to COL_C_OverlapCapacity the existing block is used; from there on each append resizes it
    // to exactly one more entry. The block may move, so the new address is stored back in the
    // list.
    if (list->ul_Count >= COL_C_OverlapCapacity)
    {
        objects = static_cast<Ptr32<OBJ_tdst_GameObject>*>(
            Allocator::ReallocOrThrow(nok::GetMainAllocator(), objects, (list->ul_Count + 1) * sizeof(uint32_t)));
        list->ppst_Objects = objects;
    }
    objects[list->ul_Count++] = b;
}

void DropOverlap(OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b)
{
    COL_tdst_OverlapList* list = OverlapListOf(a);
    if (!list)
        return;
    Ptr32<OBJ_tdst_GameObject>* objects = list->ppst_Objects;
    for (uint32_t i = 0; i < list->ul_Count; i++)
        if (objects[i].Get() == b)
        {
            std::copy(objects + i + 1, objects + list->ul_Count, objects + i);
            list->ul_Count--;
            return;
        }
}
} // namespace

// Also hands back the position, so that callers can go straight to the same pair on another axis.
// Pair number 70 gives word 2, bit 6.
int32_t COL_PairBits_Get(const uint32_t* words, int32_t i, int32_t j, int32_t slots, uint32_t* bit, uint32_t* word)
{
    const uint32_t n = PairIndex(i, j, slots);
    *word = n / 32;
    *bit = n % 32;
    return COL_PairBits_Test(words, *bit, *word);
}

int32_t COL_PairBits_Change(uint32_t* words, int32_t i, int32_t j, int32_t slots, uint32_t* bit, uint32_t* word,
                            int32_t set)
{
    const int32_t old = COL_PairBits_Get(words, i, j, slots, bit, word);
    COL_PairBits_Set(words, *bit, *word, set);
    return old;
}

int32_t COL_PairBits_Test(const uint32_t* words, uint32_t bit, uint32_t word)
{
    return (words[word] >> bit) & 1u;
}

void COL_PairBits_Set(uint32_t* words, uint32_t bit, uint32_t word, int32_t set)
{
    if (set)
        words[word] |= 1u << bit;
    else
        words[word] &= ~(1u << bit);
}

// The zero fill is the valid empty state: no entries, no slot taken, no bit set. The world
// argument is not used, so storing the result in the world is left to the caller.
COL_tdst_BroadPhase* COL_BroadPhase_Create(WOR_tdst_World*)
{
    auto* bp = static_cast<COL_tdst_BroadPhase*>(AllocZero(sizeof(COL_tdst_BroadPhase)));
    bp->pst_Removal = static_cast<COL_tdst_BroadPhaseRemoval*>(AllocZero(sizeof(COL_tdst_BroadPhaseRemoval)));
    for (int32_t k = 0; k < 3; k++)
        bp->apst_Axes[k] = COL_BroadPhase_CreateAxis();
    return bp;
}

// Both ends of the object's box on the three axes.
int32_t COL_BroadPhase_InsertBox(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o)
{
    COL_BroadPhase_InsertEntry(bp, o, COL_C_BPEntry_Box | COL_C_BPEntry_Min);
    COL_BroadPhase_InsertEntry(bp, o, COL_C_BPEntry_Box | COL_C_BPEntry_Max);
    return 1;
}

// Both ends of the sphere (or cylinder) around the volume's centre.
int32_t COL_BroadPhase_InsertSphere(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o)
{
    COL_BroadPhase_InsertEntry(bp, o, COL_C_BPEntry_Round | COL_C_BPEntry_Min);
    COL_BroadPhase_InsertEntry(bp, o, COL_C_BPEntry_Round | COL_C_BPEntry_Max);
    return 1;
}

int32_t COL_BroadPhase_Add(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o)
{
    // A slot of -1 marks an object as not inserted; any other value is refused, so an object
    // cannot be entered twice.
    if (!bp || !o || o->w_BroadPhaseSlot != -1)
        return 0;
    if (bp->uw_NbEntries >= COL_C_BroadPhaseMaxEntries)
    {
        PCLog_Printf("[Warning] COL_BroadPhase_Add() - The broad phase holds %u objects: object refused\n",
                     COL_C_BroadPhaseMaxEntries / 2);
        return 0;
    }
    // The kind is stored in the entry flags at this point, so a volume that later changes between
    // box and round is still read by its old kind until the object is added again. An object
    // without a volume counts as a box.
    const bool round = o->pst_BV && OBJ_BV_GetType(o->pst_BV) != OBJ_C_BV_Box;
    return round ? COL_BroadPhase_InsertSphere(bp, o) : COL_BroadPhase_InsertBox(bp, o);
}

void COL_BroadPhase_AddToWorld(OBJ_tdst_GameObject* o, WOR_tdst_World* w)
{
    if (w)
        COL_BroadPhase_Add(w->pst_BroadPhase, o);
}

void COL_BroadPhase_AddTable(COL_tdst_BroadPhase* bp, const TAB_tdst_Table* table)
{
    if (!bp || !table || !table->p_Table)
        return;
    bp->pst_Removal->uw_NbObjects = 0;
    const bool pairs = table->uc_Kind == TAB_Cuc_PairTable;
    const uint32_t end = TAB_EndIndex(table);
    // Stops at the entry limit itself, so a full broad phase ends the loop without a refusal
    // logged for each remaining object.
    for (uint32_t i = 0; i < end && bp->uw_NbEntries < COL_C_BroadPhaseMaxEntries; i++)
    {
        const uint32_t value = pairs ? TAB_PairTable_First(table)[i].ul_Ptr : TAB_PtrTable_First(table)[i];
        if (TAB_IsFreeOrEmpty(value))
            continue;
        auto* o = Ptr32<OBJ_tdst_GameObject>::FromRaw(value).Get();
        if ((o->ul_StatusFlags & OBJ_C_StatusFlag_Detection) && o->w_BroadPhaseSlot == -1)
            COL_BroadPhase_Add(bp, o);
    }
}

// Selector 1 sorts X and Y, 2 sorts Z alone, and any other value sorts all three, so a full pass
// can be split over two calls. Returns the last axis sorted, or 0 when there was nothing to sort.
int32_t COL_BroadPhase_SortAxes(COL_tdst_BroadPhase* bp, int32_t selector)
{
    if (!bp || !bp->uw_NbEntries)
        return 0;
    const int32_t first = selector == 2 ? 2 : 0;
    const int32_t last = selector == 1 ? 1 : 2;
    for (int32_t k = first; k <= last; k++)
        SortAxis(bp, k);
    return last;
}

void COL_BroadPhase_Remove(COL_tdst_BroadPhase* bp, OBJ_tdst_GameObject* o)
{
    // The slot must also point back to o. After COL_BroadPhase_Clear an object can still carry its
    // old slot number, and using it could drop another object's pairs.
    if (!bp || !bp->uw_NbEntries || !o || o->w_BroadPhaseSlot < 0 || bp->apst_Slots[o->w_BroadPhaseSlot].Get() != o)
        return;
    COL_tdst_BroadPhaseRemoval* removal = bp->pst_Removal;
    removal->uw_NbObjects = 1;
    removal->apst_Objects[0] = o;
    // Needs o's slot number, so it runs before the slot is released below.
    COL_BroadPhase_DropPairs(bp, o);
    for (int32_t k = 0; k < 3; k++)
        COL_BroadPhase_CompactAxis(bp, k, o);
    bp->apst_Slots[o->w_BroadPhaseSlot] = nullptr;
    o->w_BroadPhaseSlot = -1;
    bp->uw_NbEntries = static_cast<uint16_t>(bp->uw_NbEntries - 2 * removal->uw_NbObjects);
}

void COL_BroadPhase_Clear(WOR_tdst_World* w)
{
    COL_tdst_BroadPhase* bp = w ? w->pst_BroadPhase.Get() : nullptr;
    if (!bp)
        return;
    bp->uw_NbEntries = 0;
    for (Ptr32<OBJ_tdst_GameObject>& slot : bp->apst_Slots)
        slot = nullptr;
    for (int32_t k = 0; k < 3; k++)
        std::memset(bp->apst_Axes[k]->aul_PairBits, 0, sizeof(bp->apst_Axes[k]->aul_PairBits));
    w->b_TablesChanged = 1;
}

void COL_BroadPhase_Free(WOR_tdst_World* w)
{
    COL_tdst_BroadPhase* bp = w ? w->pst_BroadPhase.Get() : nullptr;
    if (!bp)
        return;
    for (int32_t k = 0; k < 3; k++)
    {
        // The entries are a block of their own, reachable only through the axis, so they go first.
        nok::Free(bp->apst_Axes[k]->pst_Entries.Get());
        nok::Free(bp->apst_Axes[k].Get());
    }
    nok::Free(bp->pst_Removal.Get());
    nok::Free(bp);
    w->pst_BroadPhase = nullptr;
}

void COL_AddOverlap(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    AppendOverlap(a, b);
    AppendOverlap(b, a);
}

void COL_RemoveOverlap(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    DropOverlap(a, b);
    DropOverlap(b, a);
}

// Reads the bits left by the last sort and no current positions, so movement since then does not
// show. The bit position is worked out once, on X, and reused for Y and Z.
int32_t COL_BroadPhase_PairOverlaps(const COL_tdst_BroadPhase* bp, const OBJ_tdst_GameObject* a,
                                    const OBJ_tdst_GameObject* b)
{
    if (!bp || a->w_BroadPhaseSlot < 0 || b->w_BroadPhaseSlot < 0 || a->w_BroadPhaseSlot == b->w_BroadPhaseSlot)
        return 0;
    uint32_t bit, word;
    if (!COL_PairBits_Get(bp->apst_Axes[0]->aul_PairBits, a->w_BroadPhaseSlot, b->w_BroadPhaseSlot,
                          COL_C_BroadPhaseSlots, &bit, &word))
        return 0;
    return COL_PairBits_Test(bp->apst_Axes[1]->aul_PairBits, bit, word) &&
           COL_PairBits_Test(bp->apst_Axes[2]->aul_PairBits, bit, word);
}
