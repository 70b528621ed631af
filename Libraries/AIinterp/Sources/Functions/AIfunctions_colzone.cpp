// Collision detection-zone built-ins: zones switched on and off, moved,
// resized and read by id, a value kept per zone, and the settings of the
// zone set (flag word, rank, previous-frame placement).
#include "AIfunctions.h"
#include "AIfunctions_col.h"
#include "AIfunctions_list.h"
#include "COLcontext.h"
#include "COLstruct.h"
#include "COLzonequery.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"

namespace
{
// Lets scripts read and change an object's detection zones and the settings shared by the whole
// set. A zone is named by an id from 0 to 15, which SlotOfId turns into a slot through the
// descriptor's table and ZoneOfId turns into the zone itself. Set-wide built-ins start from Set or
// from the stricter ZoneOwnerSet, while placing and sizing go to the COL_ functions. Where the set
// is looked up here, a missing one makes reads answer 0 and writes do nothing.
constexpr MATH_tdst_Vector c_st_Zero = {0.0f, 0.0f, 0.0f};
constexpr uint32_t c_ul_NbZoneIds = 16;
constexpr uint8_t c_uc_ZoneFlaggedMaterials = 0x10;

// The zone set, for the built-ins that only ask for its presence.
COL_tdst_DetectionZoneSet* Set(const OBJ_tdst_GameObject* o)
{
    return COL_pst_GetZoneSet(o);
}

// The zone set, for those that ask for a zone identity.
COL_tdst_DetectionZoneSet* ZoneOwnerSet(const OBJ_tdst_GameObject* o)
{
    // Either identity bit is enough. Without both, an existing set is answered as null, so a
    // built-in that starts here can refuse an object that Set accepts.
    return o && (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE)) ? Set(o) : nullptr;
}

// The zone index of the id, or -1 (an id above 15 or the table's 255).
int32_t SlotOfId(const COL_tdst_DetectionZoneSet* set, int32_t id)
{
    // The sign is tested before the cast and the range before the table is read, so an id from a
    // script never indexes outside the 16 entries.
    if (!set || id < 0 || static_cast<uint32_t>(id) >= c_ul_NbZoneIds || !set->pst_Descriptor ||
        !set->pst_Descriptor->puc_IdTable)
        return -1;
    const uint8_t slot = set->pst_Descriptor->puc_IdTable.Get()[id];
    // With 3 zones, a table entry of 2 gives slot 2, while 3 or 255 gives -1.
    return slot < set->uc_NbZones ? slot : -1;
}

COL_tdst_DetectionZone* ZoneOfId(const OBJ_tdst_GameObject* o, int32_t id)
{
    const COL_tdst_DetectionZoneSet* set = ZoneOwnerSet(o);
    const int32_t slot = SlotOfId(set, id);
    // A valid slot may still hold an empty pointer, so callers must test the result even for an id
    // that the table knows.
    return slot >= 0 && set->ppst_Slots ? set->ppst_Slots.Get()[slot].Get() : nullptr;
}

const COL_tdst_Box* BoxOfId(const OBJ_tdst_GameObject* o, int32_t id)
{
    const COL_tdst_DetectionZone* zone = ZoneOfId(o, id);
    // The kind is tested before the cast because p_Shape is read as a box only when uc_Kind says
    // so.
    return zone && zone->uc_Kind == COL_C_Box && zone->p_Shape
               ? reinterpret_cast<const COL_tdst_Box*>(zone->p_Shape.Get())
               : nullptr;
}

int32_t AI_COLGetZoneRank(OBJ_tdst_GameObject* o)
{
    const COL_tdst_DetectionZoneSet* set = Set(o);
    return set ? set->uc_Priority : 0;
}

void AI_COLSetZoneRank(OBJ_tdst_GameObject* o, int32_t rank)
{
    // The rank is kept in 8 bits: 256 is stored as 0 and -1 as 255.
    if (COL_tdst_DetectionZoneSet* set = Set(o))
        set->uc_Priority = static_cast<uint8_t>(rank);
}

// Nothing reads the pass phase.
void AI_COLResetPassPhase() {}

int32_t AI_COLGetZoneKind(OBJ_tdst_GameObject* o, int32_t zone)
{
    const COL_tdst_DetectionZone* z = ZoneOfId(o, zone);
    return z ? z->uc_Kind : 0;
}

void ChangeZoneFlags(OBJ_tdst_GameObject* o, int32_t zone, uint8_t set, uint8_t clear)
{
    // Bits are cleared first and set afterwards, so a bit in both arguments ends up set. Flags
    // 0x11 with clear 0x10 become 0x01.
    if (COL_tdst_DetectionZone* z = ZoneOfId(o, zone))
        z->uc_Flags = static_cast<uint8_t>(set | (z->uc_Flags & ~clear));
}

void AI_COLZoneIncludeFlaggedMaterials(OBJ_tdst_GameObject* o, int32_t zone)
{
    ChangeZoneFlags(o, zone, c_uc_ZoneFlaggedMaterials, 0);
}

void AI_COLZoneExcludeFlaggedMaterials(OBJ_tdst_GameObject* o, int32_t zone)
{
    ChangeZoneFlags(o, zone, 0, c_uc_ZoneFlaggedMaterials);
}

void AI_COLSetZoneSetBytes(OBJ_tdst_GameObject* o, int32_t first, int32_t second)
{
    if (COL_tdst_DetectionZoneSet* set = ZoneOwnerSet(o))
    {
        // The arguments are stored crosswise: a call with (1, 2) leaves uc_Byte1 at 2 and uc_Byte2
        // at 1.
        set->uc_Byte1 = static_cast<uint8_t>(second);
        set->uc_Byte2 = static_cast<uint8_t>(first);
    }
}

void AI_COLSetZoneSetSwitch(OBJ_tdst_GameObject* o, int32_t on)
{
    if (COL_tdst_DetectionZoneSet* set = ZoneOwnerSet(o))
        set->uc_Switch = on ? 1 : 0;
}
} // namespace

// One value serves all objects; AI_COLSetGlobalFloat ignores the object it is given.
float AI_gf_COLGlobalValue = 0.5f;

void AI_COLSetGlobalFloat(OBJ_tdst_GameObject*, float value)
{
    AI_gf_COLGlobalValue = value;
}

void AI_COLChangeZoneFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // This edits the mask of the whole set, not the uc_Flags of one zone that ChangeZoneFlags
    // edits. Mask 0x0007 with set 0x0008 and clear 0x0003 becomes 0x000C; bits above the 16th are
    // lost.
    if (COL_tdst_DetectionZoneSet* s = Set(object))
        s->uw_MaterialMask =
            static_cast<uint16_t>(static_cast<uint32_t>(set) | (s->uw_MaterialMask & ~static_cast<uint32_t>(clear)));
}

int32_t AI_COLGetZoneFlags(OBJ_tdst_GameObject* object)
{
    const COL_tdst_DetectionZoneSet* s = Set(object);
    return s ? s->uw_MaterialMask : 0;
}

void AI_COLSetZoneFlags(OBJ_tdst_GameObject* object, int32_t value)
{
    if (COL_tdst_DetectionZoneSet* s = Set(object))
        s->uw_MaterialMask = static_cast<uint16_t>(value);
}

void AI_COLSetZonePrevPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position)
{
    // Only the translation of the previous matrix changes; its other parts stay as they were.
    const COL_tdst_DetectionZoneSet* s = Set(object);
    if (s && s->pst_PreviousMatrix)
        s->pst_PreviousMatrix->st_T = *position;
}

void AI_COLSetZoneCenter(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* centre)
{
    // Negative ids stop here because the cast would turn -1 into 4294967295.
    if (zone >= 0)
        COL_SetZoneCenter(object, static_cast<uint32_t>(zone), centre);
}

void AI_COLSetZoneSize(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* size)
{
    if (zone >= 0)
        COL_SetZoneSize(object, static_cast<uint32_t>(zone), size);
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t zone)
{
    const COL_tdst_DetectionZoneSet* set = ZoneOwnerSet(object);
    // Two failures are kept apart: 0 for no set or an id outside 0 to 15, and -1 for an id in
    // range that has no zone. A stored value of 0 also reads as 0.
    if (!set || zone < 0 || static_cast<uint32_t>(zone) >= c_ul_NbZoneIds)
        return 0;
    const COL_tdst_DetectionZone* z = ZoneOfId(object, zone);
    return z ? z->uc_Value : -1;
}

float AI_COLGetZoneSize(OBJ_tdst_GameObject* object, int32_t zone)
{
    return zone >= 0 ? COL_GetZoneSize(object, static_cast<uint32_t>(zone)) : 0.0f;
}

MATH_tdst_Vector* AI_COLGetZoneBoxMax(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out)
{
    // A zone that is missing or is not a box gives a zero vector, the same as a corner at the
    // origin.
    const COL_tdst_Box* box = BoxOfId(object, zone);
    *out = box ? box->st_Max : c_st_Zero;
    return out;
}

MATH_tdst_Vector* AI_COLGetZoneBoxMin(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out)
{
    const COL_tdst_Box* box = BoxOfId(object, zone);
    *out = box ? box->st_Min : c_st_Zero;
    return out;
}

MATH_tdst_Vector* AI_COLGetZoneWorldCenter(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out)
{
    *out = c_st_Zero;
    if (zone >= 0)
        COL_GetZoneWorldCenter(object, static_cast<uint32_t>(zone), out);
    return out;
}

int32_t AI_COLHasZone(OBJ_tdst_GameObject* object, int32_t zone)
{
    // Only the table and the zone count are asked, through Set, so this can answer 1 where
    // ZoneOfId finds null: for an empty slot pointer or an object without the identity bits.
    return SlotOfId(Set(object), zone) >= 0 ? 1 : 0;
}

void AI_COLSetZoneValue(OBJ_tdst_GameObject* object, int32_t zone, int32_t value)
{
    if (COL_tdst_DetectionZone* z = ZoneOfId(object, zone))
        z->uc_Value = static_cast<uint8_t>(value);
}

void AI_COLActivateZones(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    // Set wins over clear here as well: mask 0x5 with set 0x2 and clear 0x1 becomes 0x6.
    if (COL_tdst_DetectionZoneSet* s = Set(object))
        s->uw_ActiveMask =
            static_cast<uint16_t>(static_cast<uint32_t>(set) | (s->uw_ActiveMask & ~static_cast<uint32_t>(clear)));
}

int32_t AI_COLGetActiveZones(OBJ_tdst_GameObject* object)
{
    // Reading needs an identity bit but AI_COLActivateZones does not, so a mask that was just
    // written can still read as 0.
    const COL_tdst_DetectionZoneSet* s = ZoneOwnerSet(object);
    return s ? s->uw_ActiveMask : 0;
}

AI_FUNCTIONS_COLZONE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
