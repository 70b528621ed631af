/*
 * Holds the one shared collision record and the helpers that fill it. Setting a pair resolves both
 * objects' collision parts through the null-tolerant getters, so later steps can read them from
 * the record. Touched objects gather in a list without duplicates, while the reasons are marked on
 * each object's own zone set.
 */
#include "COLcontext.h"

#include "OBJstruct.h"

namespace
{
COL_tdst_Context StartContext()
{
    COL_tdst_Context k{};
    // A cosine of 0.5 puts the limit at 60 degrees from up.
    k.f_GroundSlope = 0.5f;
    k.pst_Up = &COL_gst_WorldUp;
    return k;
}
} // namespace

const MATH_tdst_Vector COL_gst_WorldUp = {0.0f, 0.0f, 1.0f};
COL_tdst_Context COL_gst_Context = StartContext();
int32_t COL_gi_LastIteration = 0;

// Unlike the two getters below, this asks for no identity flag: a set is returned even when the
// object's zone flags are off.
COL_tdst_DetectionZoneSet* COL_pst_GetZoneSet(const OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    return o->pst_Extended->pst_Col->pst_Zones;
}

COL_tdst_ColMap* COL_pst_GetColMap(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !o->pst_Extended || !o->pst_Extended->pst_Col)
        return nullptr;
    return o->pst_Extended->pst_Col->pst_ColMap;
}

DYN_tdst_Dyna* COL_pst_GetDyna(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) || !o->pst_Base)
        return nullptr;
    return o->pst_Base->pst_Dyna;
}

// The first object must exist, while the second may be null. Zone, cob, local geometry and B's
// inverse matrix keep their values from the previous pair until the caller sets them.
void COL_Context_SetPair(COL_tdst_Context* k, OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b)
{
    k->pst_A = a;
    COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(a);
    k->pst_ZoneSet = set;
    k->ppst_Slots = set ? set->ppst_Slots.Get() : nullptr;
    k->pst_PrevMatrix = set ? set->pst_PreviousMatrix.Get() : nullptr;
    k->pst_CurMatrix = OBJ_pst_GetGlobalMatrix(a);
    k->pst_B = b;
    k->pst_ColMap = COL_pst_GetColMap(b);
    k->pst_BMatrix = b ? OBJ_pst_GetGlobalMatrix(b) : nullptr;
    k->pst_Up = &COL_gst_WorldUp;
}

int32_t COL_ZoneSet_IsZoneActive(const COL_tdst_DetectionZoneSet* set, uint32_t slot)
{
    const COL_tdst_ZoneSet* d = set ? set->pst_Descriptor.Get() : nullptr;
    if (!d || !d->puc_IdTable)
        return 0;
    for (uint32_t id = 0; id < 16; id++)
        if (d->puc_IdTable.Get()[id] == slot)
            return (set->uw_ActiveMask >> id) & 1u;
    return 0;
}

int32_t COL_Context_AddTouchedObject(COL_tdst_Context* k, OBJ_tdst_GameObject* o, uint16_t reasons)
{
    COL_tdst_DetectionZoneSet* set = COL_pst_GetZoneSet(o);
    for (uint32_t i = 0; i < k->uw_NbTouched; i++)
        if (k->apst_Touched[i] == o)
        {
            if (set)
                set->uw_ContactWord |= reasons;
            return 0;
        }
    // A new object that finds the list full gets no reason bits either.
    if (k->uw_NbTouched >= COL_C_TouchedCapacity)
        return 0;
    k->apst_Touched[k->uw_NbTouched++] = o;
    if (set)
        set->uw_ContactWord |= reasons;
    return 1;
}
