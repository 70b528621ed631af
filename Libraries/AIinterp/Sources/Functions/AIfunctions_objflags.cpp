// Object flag built-ins: identity, status, user, type, mark and extended
// flag words, the draw mask, the time factor and a few bytes of the object.
// Flags that change what the engine does with the object go through the
// engine's setters, which move it in and out of the world's tables.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_obj.h"
#include "AIobject.h"

#include "ANImain.h"
#include "COLstruct.h"
#include "Math/TABles.h"
#include "OBJBoundingvolume.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJtables.h"
#include "VISstruct.h"
#include "WORstruct.h"
#include "base/memory/Allocator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Reads and changes the flag words and a few small values of an object for scripts. Plain words
// are written in place, while identity flags and the upper half of the status word go through
// OBJ_ChangeIdentityFlags and OBJ_SetStatusFlags. Setters built on SetClear let a bit that is both
// set and cleared end up set; the draw mask and the visual flags work the other way round. The
// extended record is optional, so its accessors go through ExtendedOf and ignore the write or
// answer a default when it is absent.
constexpr uint32_t UpperHalf = 0xFFFF0000u;
// Bits 8 to 15 of the status word. They lie in the lower half, so user flag calls cannot disturb
// the bits that OBJ_SetStatusFlags handles.
constexpr uint32_t UserBits = 0xFF00u;

// set OR (old AND NOT clear)
uint32_t SetClear(uint32_t old, int32_t set, int32_t clear)
{
    // With old 0x0C, set 0x01 and clear 0x05 the result is 0x09: bit 2 is cleared, bit 3 is kept,
    // and bit 0 stays set although clear names it too.
    return static_cast<uint32_t>(set) | (old & ~static_cast<uint32_t>(clear));
}

OBJ_tdst_Extended* ExtendedOf(const OBJ_tdst_GameObject* o)
{
    return o ? o->pst_Extended.Get() : nullptr;
}

// A child given its father at run time leaves it for good: it keeps its
// world placement and loses the hierarchy record.
void LeaveRunTimeFather(OBJ_tdst_GameObject* o)
{
    // An object that has an initial father keeps its hierarchy record, whatever its present father
    // is.
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h || h->pst_FatherInit)
        return;
    // The world placement has to be worked out while the father is still linked; the record that
    // links it is freed below.
    OBJ_ComputeGlobalMatrix(o);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
        ANI_ReferencesToWorld(o);
    // The flag is cleared directly, not through OBJ_ChangeIdentityFlags, so the steps below take
    // the late table entry and the record away by hand. Flag, table and record must go together,
    // or a later walk would find a child without its record.
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
    if (WOR_tdst_World* w = WOR_gpst_CurrentWorld; w && w->st_LateHierarchyTable.p_Table)
        TAB_PairTable_RemoveKey(&w->st_LateHierarchyTable, host::Addr32(o));
    nok::Free(h);
    o->pst_Base->pst_Hierarchy = nullptr;
}

int32_t AI_OBJGetIdentityFlags(OBJ_tdst_GameObject* o)
{
    return static_cast<int32_t>(o->ul_IdentityFlags);
}

int32_t AI_OBJGetStatusFlagsLow(OBJ_tdst_GameObject* o)
{
    return o ? static_cast<int32_t>(o->ul_StatusFlags & 0xFFFFu) : 0;
}

void AI_OBJSetUserFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    // Both masks are cut to the user bits, so a script passing 0x10100 changes 0x0100 alone.
    const uint32_t s = static_cast<uint32_t>(set) & UserBits;
    const uint32_t c = static_cast<uint32_t>(clear) & UserBits;
    o->ul_StatusFlags = s | (o->ul_StatusFlags & ~c);
}

int32_t AI_OBJGetUserFlags(OBJ_tdst_GameObject* o)
{
    return static_cast<int32_t>(o->ul_StatusFlags & UserBits);
}

int32_t AI_OBJTestUserFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    return (o->ul_StatusFlags & static_cast<uint32_t>(mask) & UserBits) ? 1 : 0;
}

int32_t AI_OBJToggleUserFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    o->ul_StatusFlags ^= static_cast<uint32_t>(mask) & UserBits;
    // The whole status word is returned, not just the user bits that were toggled.
    return static_cast<int32_t>(o->ul_StatusFlags);
}

void AI_OBJSetMarkFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    o->uc_Marks = static_cast<uint8_t>(SetClear(o->uc_Marks, set, clear));
}

int32_t AI_OBJGetMarkFlags(OBJ_tdst_GameObject* o)
{
    // The byte is read as signed: marks 0xFF give -1 and 0x80 gives -128.
    return static_cast<int8_t>(o->uc_Marks);
}

void AI_OBJSetInitialMarkFlags(OBJ_tdst_GameObject* o, int32_t bits)
{
    // Bits 2 and 3 can be raised here and nothing is cleared: bits 0xF adds 0xC.
    o->uc_Marks = static_cast<uint8_t>(o->uc_Marks | (bits & 0xC));
}

int32_t AI_OBJGetExtFlagsA(OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Extended* e = ExtendedOf(o);
    return e ? e->uw_FlagsA : 0;
}

int32_t AI_OBJToggleExtFlagsA(OBJ_tdst_GameObject* o, int32_t mask)
{
    OBJ_tdst_Extended* e = ExtendedOf(o);
    if (!e)
        return 0;
    e->uw_FlagsA = static_cast<uint16_t>(e->uw_FlagsA ^ mask);
    return e->uw_FlagsA;
}

void AI_OBJSetSizeValue(OBJ_tdst_GameObject* o, float value)
{
    // Stores the value as given, without the 0x8 bit in flag word B that AI_OBJComputeSizeValue
    // raises.
    if (OBJ_tdst_Extended* e = ExtendedOf(o))
        e->f_DisplayDistance2 = value;
}

// The square of the box's farthest corner from the origin, plus 8.
void AI_OBJComputeSizeValue(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Extended* e = ExtendedOf(o);
    if (!e)
        return;
    // Without a bounding volume, or with one that is not a box, both corners stay at the origin
    // and the result is 8.
    MATH_tdst_Vector min = {0.0f, 0.0f, 0.0f}, max = min;
    if (o->pst_BV && OBJ_BV_GetType(o->pst_BV) == OBJ_C_BV_Box)
    {
        min = o->pst_BV->st_RefMin;
        max = o->pst_BV->st_RefMax;
    }
    // The larger absolute value is taken on each axis, so the corner found may mix min and max.
    // For min (-3, 0, 0) and max (1, 4, 0) this gives (3, 4, 0), a length of 5 and a stored value
    // of 33.
    const float x = std::max(std::fabs(min.x), std::fabs(max.x));
    const float y = std::max(std::fabs(min.y), std::fabs(max.y));
    const float z = std::max(std::fabs(min.z), std::fabs(max.z));
    const float l = std::sqrt(x * x + y * y + z * z);
    e->f_DisplayDistance2 = l * l + 8.0f;
    e->uw_FlagsB |= 0x8;
}

float AI_OBJGetDisplayLevel(OBJ_tdst_GameObject* o)
{
    // Maps the byte range 0 to 255 onto 0 to 1.
    return o->uc_DisplayLevel / 255.0f;
}

// 8 v below 128, 64 (v - 112) from there.
float AI_OBJGetDistanceByte(OBJ_tdst_GameObject* o)
{
    // The two ranges meet without a jump: 127 gives 1016, 128 gives 1024, and 255 gives 9152.
    // Steps are 8 units in the lower range and 64 in the upper.
    const uint32_t v = o->uc_SecondByte;
    return static_cast<float>(v < 128 ? 8 * v : 64 * (v - 112));
}
} // namespace

void AI_OBJSetIdentityFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    const uint32_t old = o->ul_IdentityFlags;
    // The setter is handed the old word next to the new one, so old must be read before anything
    // changes it.
    OBJ_ChangeIdentityFlags(o, SetClear(old, set, clear), old);
}

int32_t AI_OBJTestIdentityFlags(OBJ_tdst_GameObject* o, int32_t mask)
{
    return (o->ul_IdentityFlags & static_cast<uint32_t>(mask)) ? 1 : 0;
}

int32_t AI_OBJSetStatusFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (!o)
        return 0;
    // The lower half of the old word is masked out of the value passed on. With status 0x00050300,
    // set 0x00100000 and clear 0x00010000, the setter receives 0x00140000.
    const uint32_t flags = static_cast<uint32_t>(set) | (o->ul_StatusFlags & ~static_cast<uint32_t>(clear) & UpperHalf);
    OBJ_SetStatusFlags(o, flags);
    return static_cast<int32_t>(flags & UpperHalf);
}

int32_t AI_OBJGetStatusFlags(OBJ_tdst_GameObject* o)
{
    return o ? static_cast<int32_t>(o->ul_StatusFlags & UpperHalf) : 0;
}

void AI_OBJSetHidden(OBJ_tdst_GameObject* o, int32_t hidden)
{
    const uint32_t upper = o->ul_StatusFlags & UpperHalf;
    const bool is = upper & OBJ_C_StatusFlag_Hidden;
    // The setter is called only when the hidden state really changes; repeating the same request
    // costs nothing.
    if (hidden && !is)
        OBJ_SetStatusFlags(o, upper | OBJ_C_StatusFlag_Hidden);
    else if (!hidden && is)
        OBJ_SetStatusFlags(o, upper & ~OBJ_C_StatusFlag_Hidden);
}

void AI_OBJSetInactive(OBJ_tdst_GameObject* o, int32_t inactive)
{
    const uint32_t upper = o->ul_StatusFlags & UpperHalf;
    const bool is = upper & OBJ_C_StatusFlag_Deactivated;
    // Asking for the present state ends here, so leaving the father and running the start
    // callbacks happen on a real change only.
    if ((inactive != 0) == is)
        return;
    if (inactive)
    {
        OBJ_SetStatusFlags(o, upper | OBJ_C_StatusFlag_Deactivated);
        // Waking the object later does not bring this father back, as the hierarchy record is gone
        // by then.
        LeaveRunTimeFather(o);
        return;
    }
    OBJ_SetStatusFlags(o, upper & ~OBJ_C_StatusFlag_Deactivated);
    // An object that was inactive from the start gets its start callbacks at its first awakening.
    // The control flag keeps one that has already had them from running them again.
    if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_AI) && !(o->uc_ControlFlags & OBJ_C_ControlFlag_StartCallbacksDone))
    {
        AI_RunCallback(o, 5);
        AI_RunCallback(o, 4);
    }
}

void AI_OBJSuspend(OBJ_tdst_GameObject* o)
{
    // An object that is not active, or that is marked as never excluded, is left alone.
    if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Active) || (o->ul_StatusFlags & OBJ_C_StatusFlag_NeverExcluded))
        return;
    // The bit is written straight into the word and is set even when there is no current world to
    // deactivate the object in.
    o->ul_StatusFlags |= OBJ_C_StatusFlag_ExcludedUntilReset;
    if (WOR_gpst_CurrentWorld)
        OBJ_Deactivate(o, WOR_gpst_CurrentWorld);
}

void AI_OBJResume(OBJ_tdst_GameObject* o)
{
    // The exclusion bit is dropped before OBJ_Activate is called, and without checking that
    // AI_OBJSuspend had set it.
    o->ul_StatusFlags &= ~OBJ_C_StatusFlag_ExcludedUntilReset;
    if (WOR_tdst_World* w = WOR_gpst_CurrentWorld)
    {
        OBJ_Activate(o, w);
        w->b_TablesChanged = 1;
    }
}

int32_t AI_OBJSetTypeBits(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (!o)
        return -1;
    o->uc_Category = static_cast<uint8_t>(SetClear(o->uc_Category, set, clear));
    return o->uc_Category;
}

int32_t AI_OBJGetTypeBits(OBJ_tdst_GameObject* o)
{
    // No object answers 0 here, whereas AI_OBJSetTypeBits answers -1.
    return o ? o->uc_Category : 0;
}

void AI_OBJSetExtFlagsA(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (OBJ_tdst_Extended* e = ExtendedOf(o))
        e->uw_FlagsA = static_cast<uint16_t>(SetClear(e->uw_FlagsA, set, clear));
}

int32_t AI_OBJTestExtFlagsA(OBJ_tdst_GameObject* o, int32_t mask)
{
    const OBJ_tdst_Extended* e = ExtendedOf(o);
    return e ? (e->uw_FlagsA & mask) : 0;
}

AI_tdst_Node* AI_EvalFunc_OBJTestExtFlagsA(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    const int32_t mask = AI_PopInt();
    // The direct form returns the masked bits, so they are reduced to a truth value for scripts:
    // flags 0x20 with mask 0x30 give 0x20 there and 1 here.
    AI_PushInt(AI_OBJTestExtFlagsA(o, mask) ? 1 : 0);
    return node + 1;
}

void AI_OBJSetExtFlagsB(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (OBJ_tdst_Extended* e = ExtendedOf(o))
        e->uw_FlagsB = static_cast<uint16_t>(SetClear(e->uw_FlagsB, set, clear));
}

void AI_OBJSetTimeFactor(OBJ_tdst_GameObject* o, float factor)
{
    if (OBJ_tdst_Extended* e = ExtendedOf(o))
        e->f_TimeFactor = factor;
}

int32_t AI_OBJGetTimeFactor(OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Extended* e = ExtendedOf(o);
    // The fraction is dropped: 1.9 gives 1 and 0.5 gives 0.
    return e ? static_cast<int32_t>(e->f_TimeFactor) : 1;
}

AI_tdst_Node* AI_EvalFunc_OBJGetTimeFactor(AI_tdst_Node* node)
{
    OBJ_tdst_GameObject* o = AI_gpst_TargetGameObject;
    AI_ResetTarget();
    const OBJ_tdst_Extended* e = ExtendedOf(o);
    // The same truncated value as the direct form, but pushed as a float, so the type on the stack
    // differs from that form's integer result.
    AI_PushFloat(e ? std::trunc(e->f_TimeFactor) : 1.0f);
    return node + 1;
}

void AI_OBJSetDrawMask(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    // Clear is applied last, the reverse of SetClear: a bit in both masks ends up off. An object
    // without a visual is left unchanged.
    if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
        v->ul_DrawMask = (v->ul_DrawMask | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear);
}

// The visual record's flag byte: the bits set, then those cleared.
void AI_OBJSetVisualFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr)
        v->uc_Flags = static_cast<uint8_t>((v->uc_Flags | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear));
}

int32_t AI_OBJTestFirstCobFlag(OBJ_tdst_GameObject* o)
{
    // Each link from the object to its first collision object can be absent, and any gap answers
    // 0. The identity flag is tested first, so the extended record is looked at only for objects
    // with a collision map.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap))
        return 0;
    const OBJ_tdst_Extended* e = ExtendedOf(o);
    const COL_tdst_ObjectCollision* col = e ? e->pst_Col.Get() : nullptr;
    const COL_tdst_ColMap* map = col ? col->pst_ColMap.Get() : nullptr;
    if (!map || map->uc_NbCobs == 0 || !map->ppst_Cobs)
        return 0;
    const COL_tdst_Cob* cob = map->ppst_Cobs.Get()[0].Get();
    return cob && (cob->uc_Flags & 0x2) ? 2 : 0;
}

AI_FUNCTIONS_OBJFLAGS(AI_DEFINE_EVALUATOR, AI_NO_ROW)
