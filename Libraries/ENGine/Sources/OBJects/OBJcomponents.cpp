// The collision part, the dynamics record and the link table of an object.
#include "OBJgameobject.h"

#include "COLlineevt.h"
#include "COLstruct.h"
#include "DYNmain.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "OBJprivate.h"
#include "OBJstruct.h"
#include "WORstruct.h"

#include <cstring>

namespace
{
// Returns the collision part, building whatever is missing on the way, so callers can store into
// the result without a null test. A second call finds the first call's record and hands back the
// same pointer.
COL_tdst_ObjectCollision* EnsureCollision(OBJ_tdst_GameObject* o)
{
    OBJ_EnsureExtended(o);
    if (!o->pst_Extended->pst_Col)
        o->pst_Extended->pst_Col = OBJ_New<COL_tdst_ObjectCollision>();
    return o->pst_Extended->pst_Col;
}

// Where a source zone pointer points: into the array, at which index; -1 when outside.
int32_t IndexIn(const COL_tdst_DetectionZone* array, uint32_t count, const COL_tdst_DetectionZone* zone)
{
    // The range is half open: with 4 zones, array + 3 is inside and array + 4 is already outside.
    // A null zone lies below the array and also gives -1.
    if (!array || zone < array || zone >= array + count)
        return -1;
    return static_cast<int32_t>(zone - array);
}
} // namespace

// Repeatable: a list that already exists comes back with its count and entries untouched. Both
// OBJ_GameObject_Create and OBJ_ChangeIdentityFlags rely on it to build the collision part as
// well.
COL_tdst_OverlapList* COL_AllocOverlapList(OBJ_tdst_GameObject* o)
{
    COL_tdst_ObjectCollision* col = EnsureCollision(o);
    if (!col->pst_Overlap)
    {
        auto* list = OBJ_New<COL_tdst_OverlapList>();
        // The array has a fixed capacity and is never grown here; entries are 32-bit pointers,
        // hence the size of a uint32_t for each.
        list->ppst_Objects =
            static_cast<Ptr32<OBJ_tdst_GameObject>*>(OBJ_p_AllocZero(COL_C_OverlapCapacity * sizeof(uint32_t)));
        col->pst_Overlap = list;
    }
    return col->pst_Overlap;
}

// Makes a new set on every call and overwrites the pointer in the collision part, so an earlier
// set has to go through COL_FreeZoneSet first.
COL_tdst_DetectionZoneSet* COL_AllocZoneSet(OBJ_tdst_GameObject* o)
{
    COL_tdst_ObjectCollision* col = EnsureCollision(o);
    auto* set = OBJ_New<COL_tdst_DetectionZoneSet>();
    // The matrix is a separate allocation owned by this set, which is why COL_CopyZoneSet has to
    // rescue its pointer.
    set->pst_PreviousMatrix = OBJ_New<MATH_tdst_Matrix>();
    MTX_SetIdentity(set->pst_PreviousMatrix);
    col->pst_Zones = set;
    return set;
}

COL_tdst_ZoneSet* COL_AllocZoneDescriptor()
{
    auto* d = OBJ_New<COL_tdst_ZoneSet>();
    d->puc_IdTable = static_cast<uint8_t*>(OBJ_p_AllocZero(16));
    // The allocation comes zeroed, but an entry of this table has to start at 255, not at 0.
    std::memset(d->puc_IdTable.Get(), 0xFF, 16);
    return d;
}

// Like COL_AllocZoneSet, this replaces the pointer without freeing what was there. All eight bits
// of the active mask start set, the same state COL_ResetObjectCollision brings back.
COL_tdst_ColMap* COL_AllocColMap(OBJ_tdst_GameObject* o)
{
    COL_tdst_ObjectCollision* col = EnsureCollision(o);
    auto* map = OBJ_New<COL_tdst_ColMap>();
    map->uc_ActiveMask = 255;
    col->pst_ColMap = map;
    return map;
}

// Gives the copy its own set, own zones and own shapes, while the descriptor stays shared and
// counted. A source without a set leaves the copy untouched.
void COL_CopyZoneSet(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source)
{
    const COL_tdst_ObjectCollision* scol = source->pst_Extended ? source->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_DetectionZoneSet* s = scol ? scol->pst_Zones.Get() : nullptr;
    if (!s)
        return;
    COL_tdst_DetectionZoneSet* c = COL_AllocZoneSet(copy);
    // The structure assignment below overwrites this pointer with the source's. It is put back
    // afterwards, otherwise both sets would free one matrix and the new one would be lost.
    const Ptr32<MATH_tdst_Matrix> previous = c->pst_PreviousMatrix;
    *c = *s;
    c->pst_PreviousMatrix = previous;
    MTX_Copy(previous, s->pst_PreviousMatrix);
    COL_tdst_ZoneSet* d = s->pst_Descriptor;
    // Cleared before the test, so that a source with a zero count does not leave its array pointer
    // in the copy, where COL_FreeZoneSet would free it a second time.
    c->pst_OwnZones = nullptr;
    if (s->pst_OwnZones && s->uc_NbOwn)
    {
        c->pst_OwnZones = OBJ_Clone(s->pst_OwnZones.Get(), s->uc_NbOwn * sizeof(COL_tdst_DetectionZone));
        for (uint32_t i = 0; i < s->uc_NbOwn; i++)
        {
            COL_tdst_DetectionZone& z = c->pst_OwnZones.Get()[i];
            // The array was cloned byte by byte, so at this point the shape still belongs to the
            // source zone. The kind decides how many bytes a shape has.
            if (z.p_Shape)
                z.p_Shape = OBJ_Clone(static_cast<uint8_t*>(z.p_Shape.Get()), COL_ShapeSize(z.uc_Kind));
        }
    }
    c->ppst_Slots = nullptr;
    if (s->ppst_Slots && s->uc_NbZones)
    {
        auto* zones = static_cast<Ptr32<COL_tdst_DetectionZone>*>(OBJ_p_AllocZero(s->uc_NbZones * sizeof(uint32_t)));
        for (uint32_t i = 0; i < s->uc_NbZones; i++)
        {
            const COL_tdst_DetectionZone* sz = s->ppst_Slots.Get()[i];
            // Bit i of the mask tells which array slot i points into: with a mask of 5, slots 0
            // and 2 refer to own zones and the others to the descriptor's.
            const bool owned = (s->uw_OwnMask >> i) & 1u;
            const COL_tdst_DetectionZone* sourceArray =
                owned ? s->pst_OwnZones.Get() : (d ? d->pst_Zones.Get() : nullptr);
            COL_tdst_DetectionZone* copyArray = owned ? c->pst_OwnZones.Get() : (d ? d->pst_Zones.Get() : nullptr);
            const uint32_t count = owned ? s->uc_NbOwn : (d ? d->uc_NbZones : 0u);
            // Slots are carried over by index, not by address. A source slot at own zone 2 gives
            // index 2 and becomes the copy's own zone 2; a descriptor slot ends at the same
            // address, since that array is shared.
            const int32_t index = IndexIn(sourceArray, count, sz);
            // A pointer into neither array is kept as it is.
            zones[i] = index >= 0 ? copyArray + index : const_cast<COL_tdst_DetectionZone*>(sz);
        }
        c->ppst_Slots = zones;
    }
    // The copy is one more holder of the descriptor; COL_FreeZoneSet takes this use away again.
    if (d)
        d->uw_UseCount++;
}

// The map and its pointer array are copied, the Cobs behind the pointers are shared and counted.
void COL_CopyColMap(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source)
{
    const COL_tdst_ObjectCollision* scol = source->pst_Extended ? source->pst_Extended->pst_Col.Get() : nullptr;
    const COL_tdst_ColMap* s = scol ? scol->pst_ColMap.Get() : nullptr;
    if (!s)
        return;
    COL_KeepSharedMap(s);
    COL_tdst_ColMap* c = COL_AllocColMap(copy);
    *c = *s;
    c->ppst_Cobs = nullptr;
    if (s->ppst_Cobs && s->uc_NbCobs)
    {
        c->ppst_Cobs = OBJ_Clone(s->ppst_Cobs.Get(), s->uc_NbCobs * sizeof(uint32_t));
        // One use is added per entry, so a Cob listed twice gains two. COL_FreeHeldMap also drops
        // one per entry, which keeps the two in balance.
        for (uint32_t i = 0; i < s->uc_NbCobs; i++)
            if (COL_tdst_Cob* cob = c->ppst_Cobs.Get()[i])
                cob->uw_UseCount++;
    }
}

// Frees the list and its pointer array, not the objects the entries point to. The cleared pointer
// lets COL_AllocOverlapList build a new list later.
void COL_FreeOverlapList(COL_tdst_ObjectCollision* col)
{
    if (!col || !col->pst_Overlap)
        return;
    nok::Free(col->pst_Overlap->ppst_Objects.Get());
    nok::Free(col->pst_Overlap.Get());
    col->pst_Overlap = nullptr;
}

void COL_FreeZoneDescriptor(COL_tdst_ZoneSet* d)
{
    if (!d)
        return;
    LOA_DeleteAddress(host::Addr32(d));
    // The shapes hang from the zones, so they go before the array that leads to them.
    for (uint32_t i = 0; d->pst_Zones && i < d->uc_NbZones; i++)
        nok::Free(d->pst_Zones.Get()[i].p_Shape.Get());
    nok::Free(d->pst_Zones.Get());
    nok::Free(d->puc_IdTable.Get());
    nok::Free(d);
}

// Drops one use of a shared collision record; true when the last one went.
// Only prepared holders are counted: one that was never prepared finds the
// count at 0 and leaves it there, as the record still belongs to the loader.
static bool COL_DropUse(uint16_t* count)
{
    // The count is an unsigned 16-bit word: 2 becomes 1 and gives false, 1 becomes 0 and gives
    // true, while taking one from 0 would wrap to 65535 and keep the record forever.
    if (*count == 0)
        return false;
    return --*count == 0;
}

// Frees what the set owns and gives up one use of the descriptor, which goes with its last use.
// The own zones' shapes are freed here because COL_CopyZoneSet clones them for each set.
void COL_FreeZoneSet(COL_tdst_ObjectCollision* col)
{
    COL_tdst_DetectionZoneSet* set = col ? col->pst_Zones.Get() : nullptr;
    if (!set)
        return;
    if (COL_tdst_ZoneSet* d = set->pst_Descriptor)
        if (COL_DropUse(&d->uw_UseCount))
            COL_FreeZoneDescriptor(d);
    LOA_DeleteAddress(host::Addr32(set));
    for (uint32_t i = 0; set->pst_OwnZones && i < set->uc_NbOwn; i++)
        nok::Free(set->pst_OwnZones.Get()[i].p_Shape.Get());
    nok::Free(set->pst_OwnZones.Get());
    // Slots point into the own zones or the descriptor's, so only the pointer array is freed.
    nok::Free(set->ppst_Slots.Get());
    nok::Free(set->pst_PreviousMatrix.Get());
    nok::Free(set);
    col->pst_Zones = nullptr;
}

// The map must not be null. COL_FreeColMap calls this once COL_LetGoOfMap has reported that the
// map is to be freed.
void COL_FreeHeldMap(COL_tdst_ColMap* map)
{
    LOA_DeleteAddress(host::Addr32(map));
    for (uint32_t i = 0; map->ppst_Cobs && i < map->uc_NbCobs; i++)
    {
        COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i];
        if (cob && COL_DropUse(&cob->uw_UseCount))
        {
            LOA_DeleteAddress(host::Addr32(cob));
            COL_FreeCob(cob);
        }
    }
    nok::Free(map->ppst_Cobs.Get());
    nok::Free(map);
}

void COL_FreeColMap(COL_tdst_ObjectCollision* col)
{
    if (!col)
        return;
    COL_tdst_ColMap* map = col->pst_ColMap;
    // Also without a map: the part stops counting for the map it was given.
    const bool freed = COL_LetGoOfMap(col, map);
    // The part forgets the map whether or not it is freed, so a later call finds nothing to free
    // through it.
    col->pst_ColMap = nullptr;
    if (freed)
        COL_FreeHeldMap(map);
}

// The three helpers read and clear fields of the collision part, so the part itself goes last.
void COL_FreeObjectCollision(OBJ_tdst_Extended* e)
{
    if (!e || !e->pst_Col)
        return;
    COL_tdst_ObjectCollision* col = e->pst_Col;
    COL_FreeZoneSet(col);
    COL_FreeOverlapList(col);
    COL_FreeColMap(col);
    nok::Free(col);
    e->pst_Col = nullptr;
}

// Puts the collision state back to its starting values without freeing any record, and clears
// identity bits whose record is absent.
void COL_ResetObjectCollision(OBJ_tdst_GameObject* o)
{
    // Without a world there is no broad phase to leave, so the slot is just marked as -1, the
    // value OBJ_GameObject_Remove takes as not entered.
    if (WOR_gpst_CurrentWorld)
        COL_BroadPhase_Remove(WOR_gpst_CurrentWorld->pst_BroadPhase, o);
    else
        o->w_BroadPhaseSlot = -1;
    COL_tdst_ObjectCollision* col = o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
    if ((o->ul_StatusFlags & OBJ_C_StatusFlag_AI) && col && col->pst_Overlap)
        col->pst_Overlap->ul_Count = 0;

    constexpr uint32_t zones = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
    if (o->ul_IdentityFlags & zones)
    {
        COL_tdst_DetectionZoneSet* set = col ? col->pst_Zones.Get() : nullptr;
        // The bits promise a set to whoever reads them; without one they are withdrawn.
        if (!set)
            o->ul_IdentityFlags &= ~zones;
        else
        {
            set->uw_ActiveMask = 0xFFFF;
            set->uw_MaterialMask = 0;
            set->uw_ContactWord = 0;
            // The previous matrix starts equal to the current global one, so no movement from the
            // old place remains between them.
            if (set->pst_PreviousMatrix)
                MTX_Copy(set->pst_PreviousMatrix, OBJ_pst_GetGlobalMatrix(o));
        }
    }

    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)
    {
        COL_tdst_ColMap* map = col ? col->pst_ColMap.Get() : nullptr;
        if (!map)
        {
            o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
            return;
        }
        map->uc_ActiveMask = 255;
        for (uint32_t i = 0; map->ppst_Cobs && i < map->uc_NbCobs; i++)
        {
            COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i];
            if (!cob)
                continue;
            // A modifier deformed the mesh: its points as loaded come back.
            const COL_tdst_TriangleMesh* mesh = COL_pst_GetMesh(cob);
            // Both arrays must exist, and ul_NbPoints has to fit both, as it sets the copied
            // length.
            if (mesh && mesh->pst_SavedPoints && mesh->pst_Points)
                std::memcpy(mesh->pst_Points.Get(), mesh->pst_SavedPoints.Get(),
                            mesh->ul_NbPoints * sizeof(MATH_tdst_Vector));
            COL_RestoreLineEvts(cob->pst_LineEvts);
        }
    }
}

DYN_tdst_Dyna* DYN_AllocDyna()
{
    return DYN_Alloc();
}

// The position is not a start value but the address of the object's live translation. It has to
// stay valid as long as the record does, which is why Relayout points it at the new block.
void DYN_InitDyna(DYN_tdst_Dyna* d, uint32_t flags, float mass, float maxSpeed, float secondLimit,
                  const MATH_tdst_Vector* speed, MATH_tdst_Vector* position)
{
    DYN_Init(d, flags, mass, maxSpeed, secondLimit, speed, position);
}

void DYN_FreeDyna(DYN_tdst_Dyna* d)
{
    DYN_Free(d);
}
