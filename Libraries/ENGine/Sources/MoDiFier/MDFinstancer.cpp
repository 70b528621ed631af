// Instancer: placements of animated sub-objects drawn in the display pass.
#include "MDFinstancer.h"

#include "AIobject.h"
#include "ANIskeleton.h"
#include "ANIstruct.h"
#include "base/Exception.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "LOAcursor.h"
#include "MDFprivate.h"
#include "Math/MATHmatrix.h"
#include "OBJhierarchy.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "WORskeleton.h"

#include <algorithm>

namespace
{
// Bones carried to each placement (the skeletons' most).
constexpr uint32_t kCarriedBones = 64;

// A null modifier gives null data, which lets the calls below be made on the unchecked result of
// MDF_FindInstancer.
MDF_tdst_Instancer* Data(const MDF_tdst_Modifier* modifier)
{
    return modifier ? static_cast<MDF_tdst_Instancer*>(modifier->p_Data) : nullptr;
}

// The one range check behind the per-placement calls: a bad index gives null, which the setters
// ignore and the getters answer with 0.
MDF_tdst_Placement* Placement(const MDF_tdst_Modifier* modifier, int32_t index)
{
    MDF_tdst_Instancer* d = Data(modifier);
    if (!d || index < 0 || index >= d->l_NumPlacements || !d->dst_Placements)
        return nullptr;
    return &d->dst_Placements[index];
}

// Zeroed placements of the count; null for none.
MDF_tdst_Placement* NewPlacements(int32_t n)
{
    if (n < 1)
        return nullptr;
    return static_cast<MDF_tdst_Placement*>(MDF_p_AllocZero(uint32_t(n) * uint32_t(sizeof(MDF_tdst_Placement))));
}

// A single sub-object serves all its placements: it is moved to each enabled one in turn, drawn
// there and finally put back. An empty slot or an object without animation data draws nothing.
void DrawSlot(MDF_tdst_Instancer* d, uint32_t slot)
{
    OBJ_tdst_GameObject* o = d->apst_SubObjects[slot].Get();
    if (!o || !OBJ_pst_GetAnim(o))
        return;
    if (DISP_gpst_Current)
        DISP_gpst_Current->ul_DisplayWord = o->pst_Base->ul_DisplayWord;
    const bool rewinding = CVCRManager::IsRewinding();
    // The answer is kept so that both callbacks of one draw run or neither does.
    if (!rewinding)
        AI_RunCallback(o, 0);
    const MATH_tdst_Matrix saved = *OBJ_pst_GetGlobalMatrix(o);
    // The bones are drawn where their global matrices put them: at each
    // placement they are carried along with the sub-object, keeping their
    // places relative to it, and put back afterwards.
    const ANI_tdst_Anim* a = OBJ_pst_GetAnim(o);
    // The cap also bounds the two arrays on the stack; members past the 64th aren't carried along.
    const uint32_t bones = a->pst_Skeleton ? std::min(GRP_MemberCount(a->pst_Skeleton), kCarriedBones) : 0u;
    MATH_tdst_Matrix inverse, relative[kCarriedBones], kept[kCarriedBones];
    // Multiplying by the inverse leaves each bone's place relative to the sub-object. Without
    // rotation, a bone at x = 12 on an object at x = 10 is 2 away, so a placement at x = 50 puts
    // it at 52.
    MATH_InvertMatrix(&inverse, &saved);
    // The three bone loops skip the same null members, so an array entry that was never filled is
    // not read either.
    for (uint32_t b = 0; b < bones; b++)
        if (OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, b))
        {
            kept[b] = *OBJ_pst_GetGlobalMatrix(bone);
            MATH_MulMatrix(&relative[b], &kept[b], &inverse);
        }
    for (int32_t i = 0; i < d->l_NumPlacements; i++)
    {
        const MDF_tdst_Placement& p = d->dst_Placements[i];
        // A placement whose sub-object number matches no slot is never drawn.
        if (!p.ul_Enabled || p.ul_SubObject != slot)
            continue;
        OBJ_SetGlobalMatrix(o, &p.st_Matrix);
        for (uint32_t b = 0; b < bones; b++)
            if (OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, b))
                MATH_MulMatrix(OBJ_pst_GetGlobalMatrix(bone), &relative[b], &p.st_Matrix);
        OBJ_UpdateSkeletonDisplay(o);
    }
    for (uint32_t b = 0; b < bones; b++)
        if (OBJ_tdst_GameObject* bone = GRP_GetMember(a->pst_Skeleton, b))
            *OBJ_pst_GetGlobalMatrix(bone) = kept[b];
    OBJ_SetGlobalMatrix(o, &saved);
    // Runs after the matrices are back, so the callback finds the object at its own place and not
    // at the last placement.
    if (!rewinding)
        AI_RunCallback(o, 1);
}
} // namespace

// A copy takes over the source's sub-object references and the number of its placements, but not
// their contents. Without a source the instancer starts empty.
void MDF_Instancer_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* d = static_cast<MDF_tdst_Instancer*>(MDF_p_AllocZero(sizeof(MDF_tdst_Instancer)));
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    modifier->p_Data = d;
    if (!source)
        return;
    const auto* s = static_cast<const MDF_tdst_Instancer*>(source);
    for (int32_t i = 0; i < MDF_C_InstancerSlots; i++)
        d->apst_SubObjects[i] = s->apst_SubObjects[i];
    // The copy's placements are its own, none enabled yet.
    d->l_NumPlacements = s->l_NumPlacements > 0 ? s->l_NumPlacements : 0;
    d->dst_Placements = NewPlacements(d->l_NumPlacements);
    d->l_Capacity = d->l_NumPlacements;
}

// The placements belong to the instancer and are freed with it; the sub-objects are only referred
// to and stay.
void MDF_Instancer_Destroy(MDF_tdst_Modifier* modifier)
{
    if (MDF_tdst_Instancer* d = Data(modifier))
    {
        if (d->dst_Placements)
            nok::Free(d->dst_Placements);
        nok::Free(d);
    }
    modifier->p_Data = nullptr;
}

// Keys and count are read into locals first, so a refused block leaves the earlier placements and
// sub-objects untouched. Otherwise the result is the number of bytes consumed.
uint32_t MDF_Instancer_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_Instancer* d = Data(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    LOA_Cursor_Long(cursor);
    uint32_t keys[MDF_C_InstancerSlots];
    for (uint32_t& k : keys)
        k = LOA_Cursor_Long(cursor);
    const int32_t n = static_cast<int32_t>(LOA_Cursor_Long(cursor));
    // The count is checked against the bytes that are left before anything
    // is allocated for it.
    if (cursor->b_Short || n < 0 || !LOA_Cursor_Has(cursor, uint64_t(n) * (sizeof(MATH_tdst_Matrix) + 8)))
        return MDF_RefuseBlock(cursor);
    modifier->ul_Flags = MDF_C_Flag_DisplayPass;
    // Loading into an instancer that already has placements replaces them.
    if (d->dst_Placements)
        nok::Free(d->dst_Placements);
    d->dst_Placements = NewPlacements(n);
    d->l_NumPlacements = d->l_Capacity = n;
    for (int32_t i = 0; i < n; i++)
    {
        MDF_tdst_Placement& p = d->dst_Placements[i];
        LOA_Cursor_Matrix(cursor, &p.st_Matrix);
        p.ul_SubObject = LOA_Cursor_Long(cursor);
        p.ul_Enabled = LOA_Cursor_Long(cursor);
    }
    for (int32_t i = 0; i < MDF_C_InstancerSlots; i++)
    {
        d->apst_SubObjects[i] = nullptr;
        // A key of 0 leaves the slot empty.
        if (keys[i])
            OBJ_ReferObjectKey(keys[i], LOA_SlotOf(&d->apst_SubObjects[i]));
    }
    return before - LOA_Cursor_Left(cursor);
}

// Goes slot by slot rather than placement by placement, so each sub-object has its callbacks run
// and its bones saved once per pass, however often it is placed.
void MDF_Instancer_Apply(MDF_tdst_Modifier* modifier, void*)
{
    MDF_tdst_Instancer* d = Data(modifier);
    if (!d || MDF_b_Paused(modifier) || d->l_NumPlacements < 1 || !d->dst_Placements)
        return;
    for (uint32_t slot = 0; slot < uint32_t(MDF_C_InstancerSlots); slot++)
        DrawSlot(d, slot);
}

MDF_tdst_Modifier* MDF_FindInstancer(OBJ_tdst_GameObject* object)
{
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject))
        return nullptr;
    return MDF_FindModifier(object, MDF_Instancer, MDF_C_Find_ByOrdinal, 0);
}

// Existing placements survive up to the smaller of the old capacity and the new count. Growing
// from 3 to 5 keeps three and clears two; shrinking from 5 to 3 drops the last two. A count below
// 1 frees the array.
void MDF_Instancer_SetCount(MDF_tdst_Modifier* modifier, int32_t n)
{
    MDF_tdst_Instancer* d = Data(modifier);
    if (!d)
        return;
    d->l_NumPlacements = n;
    if (n < 1)
    {
        if (d->dst_Placements)
            nok::Free(d->dst_Placements);
        d->dst_Placements = nullptr;
        d->l_Capacity = 0;
        return;
    }
    // A count whose placements could never fit the heap fails like any
    // allocation that finds no room.
    const uint64_t wide = uint64_t(n) * sizeof(MDF_tdst_Placement);
    // The product is formed in 64 bits because the allocator's size is 32 bits wide; a wrapped
    // size would give an array smaller than its count.
    if (wide > 0xFFFFFFFFu)
        throw nok::MemoryException();
    const uint32_t size = static_cast<uint32_t>(wide);
    const int32_t kept = d->dst_Placements ? (d->l_Capacity < n ? d->l_Capacity : n) : 0;
    if (d->dst_Placements)
        d->dst_Placements = static_cast<MDF_tdst_Placement*>(
            Allocator::ReallocOrThrow(nok::GetMainAllocator(), d->dst_Placements, size));
    else
        d->dst_Placements = static_cast<MDF_tdst_Placement*>(MDF_p_AllocZero(size));
    // Reallocation doesn't clear the added tail. Zeroing it makes the new placements disabled
    // until they are set up.
    std::memset(d->dst_Placements + kept, 0, uint32_t(n - kept) * sizeof(MDF_tdst_Placement));
    d->l_Capacity = n;
}

// The comparison adds 0 or 1, so any non-zero flag counts as one placement.
int32_t MDF_Instancer_CountEnabled(const MDF_tdst_Modifier* modifier)
{
    const MDF_tdst_Instancer* d = Data(modifier);
    int32_t count = 0;
    for (int32_t i = 0; d && d->dst_Placements && i < d->l_NumPlacements; i++)
        count += d->dst_Placements[i].ul_Enabled != 0;
    return count;
}

// The early return avoids a division by zero. The division drops the fraction: 2 enabled out of 3
// give 66.
int32_t MDF_Instancer_EnabledPercent(const MDF_tdst_Modifier* modifier)
{
    const MDF_tdst_Instancer* d = Data(modifier);
    if (!d || d->l_NumPlacements < 1)
        return 0;
    const int32_t percent = MDF_Instancer_CountEnabled(modifier) * 100 / d->l_NumPlacements;
    return percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

// Changes the matrix alone; the placement must still be enabled and given a sub-object through the
// calls below.
void MDF_Instancer_SetPlacement(MDF_tdst_Modifier* modifier, int32_t index, const MATH_tdst_Vector* position,
                                const MATH_tdst_Vector* x, const MATH_tdst_Vector* y, const MATH_tdst_Vector* z)
{
    if (MDF_tdst_Placement* p = Placement(modifier, index))
    {
        const MATH_tdst_Vector unit{1.0f, 1.0f, 1.0f};
        MATH_MakeMatrix(&p->st_Matrix, x, y, z, position, &unit, 6);
    }
}

// Negative numbers are ignored.
void MDF_Instancer_SetPlacementObject(MDF_tdst_Modifier* modifier, int32_t index, int32_t subObject)
{
    MDF_tdst_Placement* p = Placement(modifier, index);
    if (p && subObject >= 0)
        p->ul_SubObject = uint32_t(subObject);
}

// A bad index also gives 0, which is a valid slot, so the result can't tell the two apart.
uint32_t MDF_Instancer_GetPlacementObject(const MDF_tdst_Modifier* modifier, int32_t index)
{
    const MDF_tdst_Placement* p = Placement(modifier, index);
    return p ? p->ul_SubObject : 0;
}

// The value is stored as given, and the draw treats anything but 0 as enabled.
void MDF_Instancer_SetPlacementEnabled(MDF_tdst_Modifier* modifier, int32_t index, uint32_t enabled)
{
    if (MDF_tdst_Placement* p = Placement(modifier, index))
        p->ul_Enabled = enabled;
}

uint32_t MDF_Instancer_GetPlacementEnabled(const MDF_tdst_Modifier* modifier, int32_t index)
{
    const MDF_tdst_Placement* p = Placement(modifier, index);
    return p ? p->ul_Enabled : 0;
}

// Null means either a slot out of range or one that is empty.
OBJ_tdst_GameObject* MDF_Instancer_GetSubObject(const MDF_tdst_Modifier* modifier, int32_t slot)
{
    const MDF_tdst_Instancer* d = Data(modifier);
    return d && slot >= 0 && slot < MDF_C_InstancerSlots ? d->apst_SubObjects[slot].Get() : nullptr;
}
