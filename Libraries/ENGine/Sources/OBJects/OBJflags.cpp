// Adding and removing the components of a live object.
#include "OBJgameobject.h"

#include "AIobject.h"
#include "ANImain.h"
#include "COLstruct.h"
#include "Events/EVEtracks.h"
#include "GOBJtypes.h"
#include "MDFmodifier.h"
#include "Math/MATHmatrix.h"
#include "OBJBoundingvolume.h"
#include "OBJhierarchy.h"
#include "OBJprivate.h"
#include "OBJtables.h"
#include "SOUNDbinding.h"
#include "VISstruct.h"
#include "WORstruct.h"

namespace
{
// Just below the largest float, so that both limits of a new dynamics record are practically out
// of reach.
constexpr float DynaLimit = 3.4028220e38f;

// Here a holds the wanted flags and f the flags held so far. With a = 6, f = 2 and bit = 4 the bit
// is new, while bit = 2 is in both and counts as neither added nor removed.
bool Added(uint32_t a, uint32_t f, uint32_t bit)
{
    return (a & bit) && !(f & bit);
}
bool Removed(uint32_t a, uint32_t f, uint32_t bit)
{
    return !(a & bit) && (f & bit);
}

// Rebuilds the matrix block for new layout flags, moving the kept matrices.
void Relayout(OBJ_tdst_GameObject* o, uint32_t newLayout)
{
    // These three pointers lead into the old block, so it can be freed only after the copies
    // below.
    const MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(o);
    const MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    const MATH_tdst_Matrix* third = OBJ_pst_GetThirdMatrix(o);
    const uint32_t n = OBJ_ul_MatrixCount(newLayout);
    auto* m = static_cast<MATH_tdst_Matrix*>(OBJ_p_AllocZero(n * sizeof(MATH_tdst_Matrix)));
    for (uint32_t i = 0; i < n; i++)
        MTX_SetIdentity(m + i);
    MTX_Copy(m, global);
    // Matrix 0 is the global one. The initial matrix takes index 1 when the layout has it, and the
    // third follows at 2, or at 1 when there is no initial matrix.
    uint32_t next = 1;
    if (newLayout & OBJ_C_IdentityFlag_HasInitialPos)
    {
        if (initial)
            MTX_Copy(m + next, initial);
        // The index moves on even when there was nothing to copy: the slot belongs to the new
        // layout and keeps its identity matrix until the caller fills it.
        next++;
    }
    if ((newLayout & OBJ_C_IdentityFlag_FlashMatrix) && third)
        MTX_Copy(m + next, third);
    // A block marked as shared is not this object's to free; it simply stops pointing there.
    if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_SharedMatrix))
        nok::Free(o->pst_Matrices.Get());
    o->pst_Matrices = m;
    // The dynamics record moves the object through the global translation's
    // address: it follows the block, or its steps would go to the freed one.
    if (o->pst_Base && o->pst_Base->pst_Dyna)
        o->pst_Base->pst_Dyna->pst_Position = &m->st_T;
    // Only the two layout bits change here, so that the flags describe the new block at once. The
    // other bits wait for the end of OBJ_ChangeIdentityFlags.
    const uint32_t layoutBits = OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_FlashMatrix;
    o->ul_IdentityFlags = (o->ul_IdentityFlags & ~layoutBits) | (newLayout & layoutBits);
}

// The object leaves a component table of the world: the active table's cached
// identities are refreshed and stale entries of the component table dropped.
void LeaveComponentTable(OBJ_tdst_GameObject* o, WOR_tdst_World* w, TAB_tdst_Table* table, uint32_t bit)
{
    // Callers pass a null table when there is no world, so the world has to be tested before the
    // table is read.
    if (!w || !table->p_Table)
        return;
    // The bit is hidden while the tables are brought up to date, because the object still carries
    // its old flags at this point. They are restored afterwards, since later steps and the final
    // store still follow.
    const uint32_t keep = o->ul_IdentityFlags;
    o->ul_IdentityFlags &= ~bit;
    if (w->st_ActivObjects.p_Table)
        OBJ_RefreshTableFlags(&w->st_ActivObjects);
    OBJ_PruneTableByFlag(table, bit);
    o->ul_IdentityFlags = keep;
}

// Switches the entries between positions and matrices. The count stays, the contents do not:
// positions restart at zero and matrices at identity. With a count of 0 nothing is touched.
void ReplaceAddArray(OBJ_tdst_AddMatrices* am, bool positions)
{
    if (!am || !am->ul_Count)
        return;
    nok::Free(am->p_Array.Get());
    if (positions)
    {
        am->p_Array = static_cast<uint8_t*>(OBJ_p_AllocZero(am->ul_Count * sizeof(OBJ_tdst_AddPosition)));
        return;
    }
    auto* m = static_cast<MATH_tdst_Matrix*>(OBJ_p_AllocZero(am->ul_Count * sizeof(MATH_tdst_Matrix)));
    for (uint32_t i = 0; i < am->ul_Count; i++)
        MTX_SetIdentity(m + i);
    am->p_Array = reinterpret_cast<uint8_t*>(m);
}

// The initial matrix, kept in the initial father's frame, back into world space.
void InitialToWorld(OBJ_tdst_GameObject* o, const OBJ_tdst_Hierarchy* h)
{
    // Climbs the chain of initial fathers, multiplying by one initial matrix per level: with
    // father F and grandfather G the result is initial * F * G. It stops at the first father
    // without an initial matrix or without a hierarchy record.
    MATH_tdst_Matrix* initial = OBJ_pst_GetInitialMatrix(o);
    const OBJ_tdst_GameObject* father = h->pst_FatherInit;
    while (initial && father && OBJ_pst_GetInitialMatrix(father))
    {
        // The product goes through a local because the initial matrix is also one of the factors.
        MATH_tdst_Matrix result;
        MATH_MulMatrix(&result, initial, OBJ_pst_GetInitialMatrix(father));
        MTX_Copy(initial, &result);
        const OBJ_tdst_Hierarchy* fh = OBJ_pst_GetHierarchy(father);
        if (!fh)
            break;
        father = fh->pst_FatherInit;
    }
}
} // namespace

// Brings the object's records from flags f to flags a, one component at a time. A step that cannot
// grant its bit takes it out of a, so the flags stored at the end match what exists. The result is
// 1 only when the volume changed its form and was computed again, otherwise 0.
int32_t OBJ_ChangeIdentityFlags(OBJ_tdst_GameObject* o, uint32_t a, uint32_t f)
{
    if (!o)
        return 0;
    // All bits set stands for the flags the object has now. Any other f is taken at its word: a
    // record whose bit is missing from f is allocated anew.
    if (f == 0xFFFFFFFFu)
        f = o->ul_IdentityFlags;
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    const bool active = (o->ul_StatusFlags & OBJ_C_StatusFlag_Active) != 0;

    // 1. Records the new bits need.
    if (a & OBJ_C_IdentityFlag_AddMatArePointer)
        a |= OBJ_C_IdentityFlag_AdditionalMatrix;
    // Components kept in the base record pull the base bit in with them, so the later steps can
    // store through the base without a test when they add something.
    if (a & OBJ_C_IdentityFlags_NeedBase)
    {
        a |= OBJ_C_IdentityFlag_BaseObject;
        if (!(f & OBJ_C_IdentityFlag_BaseObject))
            o->pst_Base = OBJ_New<OBJ_tdst_Base>();
    }
    if (a & OBJ_C_IdentityFlags_NeedExtended)
    {
        a |= OBJ_C_IdentityFlag_ExtendedObject;
        if (!(f & OBJ_C_IdentityFlag_ExtendedObject))
            OBJ_AllocExtended(o);
    }
    // Bits 12 and 13 are set during the steps if either the old or the new flags have them. The
    // final store then leaves a's value alone.
    o->ul_IdentityFlags = (o->ul_IdentityFlags & ~0x3000u) | (f & 0x3000u) | (a & 0x3000u);

    // 2. A matrix block for the old flags.
    if (!o->pst_Matrices)
    {
        const uint32_t n = OBJ_ul_MatrixCount(f);
        auto* m = static_cast<MATH_tdst_Matrix*>(OBJ_p_AllocZero(n * sizeof(MATH_tdst_Matrix)));
        for (uint32_t i = 0; i < n; i++)
            MTX_SetIdentity(m + i);
        o->pst_Matrices = m;
    }
    const uint32_t layoutBits = OBJ_C_IdentityFlag_HasInitialPos | OBJ_C_IdentityFlag_FlashMatrix;
    // The block still has the old layout, so the layout bits must say so before Relayout looks up
    // the matrices to keep.
    o->ul_IdentityFlags = (o->ul_IdentityFlags & ~layoutBits) | (f & layoutBits);

    // 3. Initial matrix.
    if (Removed(a, f, OBJ_C_IdentityFlag_HasInitialPos))
        Relayout(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_HasInitialPos);
    else if (Added(a, f, OBJ_C_IdentityFlag_HasInitialPos))
    {
        Relayout(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_HasInitialPos);
        // Taken after Relayout, which freed the block an earlier pointer would lead into. The new
        // initial matrix thus starts as the object's current global one.
        const MATH_tdst_Matrix global = *OBJ_pst_GetGlobalMatrix(o);
        OBJ_SetInitialMatrix(o, &global);
    }
    // 4. Third matrix.
    if (Removed(a, f, OBJ_C_IdentityFlag_FlashMatrix))
        Relayout(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_FlashMatrix);
    else if (Added(a, f, OBJ_C_IdentityFlag_FlashMatrix))
        Relayout(o, o->ul_IdentityFlags | OBJ_C_IdentityFlag_FlashMatrix);

    // Read after step 1, which may just have created the record. The removal branches test it
    // because an object may have none.
    OBJ_tdst_Base* b = o->pst_Base;
    // 5. Visual.
    if (Added(a, f, OBJ_C_IdentityFlag_Visu))
    {
        auto* v = OBJ_New<VIS_tdst_Visual>();
        v->ul_DrawMask = VIS_C_DefaultDrawMask;
        // Visual and animation share this one pointer; the identity bits tell which of them it
        // holds.
        b->p_VisuOrAnim = reinterpret_cast<uint8_t*>(v);
    }
    else if (Removed(a, f, OBJ_C_IdentityFlag_Visu) && b)
    {
        OBJ_FreeVisual(reinterpret_cast<VIS_tdst_Visual*>(b->p_VisuOrAnim.Get()));
        b->p_VisuOrAnim = nullptr;
    }
    // 6. Animation.
    if ((a & f & OBJ_C_IdentityFlag_Anims) && b)
    {
        auto* anim = reinterpret_cast<ANI_tdst_Anim*>(b->p_VisuOrAnim.Get());
        // Differs only when the channel bit itself was switched, so an unchanged animation keeps
        // its channel blocks.
        if (anim && ((a ^ f) & OBJ_C_IdentityFlag_Anims8Channels))
            ANI_SetChannelBlocks(anim, (a & OBJ_C_IdentityFlag_Anims8Channels) != 0);
        if (anim && Added(a, f, OBJ_C_IdentityFlag_SecondAnim))
            ANI_InitSecondaryPlayer(anim);
        else if (anim && Removed(a, f, OBJ_C_IdentityFlag_SecondAnim))
            ANI_ClearSecondaryPlayer(anim);
    }
    else if (Added(a, f, OBJ_C_IdentityFlag_Anims))
        b->p_VisuOrAnim = reinterpret_cast<uint8_t*>(ANI_Create());
    else if (Removed(a, f, OBJ_C_IdentityFlag_Anims) && b)
    {
        ANI_Free(reinterpret_cast<ANI_tdst_Anim*>(b->p_VisuOrAnim.Get()));
        b->p_VisuOrAnim = nullptr;
        // The animation pass must not meet the freed record.
        LeaveComponentTable(o, w, w ? &w->st_AnimTable : nullptr, OBJ_C_IdentityFlag_Anims);
    }
    // 7. Dynamics. The pass mark follows the world's parity bit.
    if (Added(a, f, OBJ_C_IdentityFlag_Dyna))
    {
        DYN_tdst_Dyna* d = DYN_AllocDyna();
        const MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        // Steps 3 and 4 are done with moving the matrix block, so this translation address is the
        // lasting one.
        DYN_InitDyna(d, 0x80000041u, 1.0f, DynaLimit, DynaLimit, &zero, &OBJ_pst_GetGlobalMatrix(o)->st_T);
        b->pst_Dyna = d;
        if (w)
        {
            // The mark is cleared first and set again for an odd counter: a parity of 3 sets it, 4
            // leaves it clear.
            o->uc_Marks &= static_cast<uint8_t>(~OBJ_C_Mark_DynaPass);
            if (w->l_DynaParity & 1)
                o->uc_Marks |= OBJ_C_Mark_DynaPass;
        }
    }
    else if (Removed(a, f, OBJ_C_IdentityFlag_Dyna) && b)
    {
        // The record goes first and the field is cleared, then the object leaves the dynamics
        // table.
        DYN_FreeDyna(b->pst_Dyna);
        b->pst_Dyna = nullptr;
        LeaveComponentTable(o, w, w ? &w->st_DynaTable : nullptr, OBJ_C_IdentityFlag_Dyna);
    }
    // 8. Kept out of the world lists.
    if (w && Added(a, f, OBJ_C_IdentityFlag_Bone))
        OBJ_RemoveFromDisplay(o, w);
    else if (w && Removed(a, f, OBJ_C_IdentityFlag_Bone))
    {
        // The flags in the object are still the old ones, so the bit is taken out early for
        // OBJ_AddToDisplay to meet the object without it.
        o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Bone;
        OBJ_AddToDisplay(o, w);
    }
    // 9. Hierarchy.
    if (Added(a, f, OBJ_C_IdentityFlag_Hierarchy))
    {
        auto* h = OBJ_New<OBJ_tdst_Hierarchy>();
        MTX_SetIdentity(&h->st_LocalMatrix);
        b->pst_Hierarchy = h;
        // An object that is not active gets its record but no place in the hierarchy table. For an
        // active one the bit is set ahead of the final store, so the table entry is made with it.
        if (active && w)
        {
            o->ul_IdentityFlags |= OBJ_C_IdentityFlag_Hierarchy;
            OBJ_TableJoin(&w->st_HierarchyTable, o);
        }
    }
    else if (Removed(a, f, OBJ_C_IdentityFlag_Hierarchy) && b)
    {
        if (active && w)
        {
            // The object may stand in the ordinary or the late table, so it is taken out of both.
            OBJ_TableLeave(&w->st_HierarchyTable, o);
            OBJ_TableLeave(&w->st_LateHierarchyTable, o);
        }
        OBJ_tdst_Hierarchy* h = b->pst_Hierarchy;
        // Has to come before the record is freed, as the link to the initial father lives in it.
        // Without this the kept initial matrix would still be relative to a father the object no
        // longer knows.
        if (h && (a & OBJ_C_IdentityFlag_HasInitialPos) && h->pst_FatherInit)
            InitialToWorld(o, h);
        nok::Free(h);
        b->pst_Hierarchy = nullptr;
    }
    // 10. Additional matrices, 11. as positions.
    if (Added(a, f, OBJ_C_IdentityFlag_AdditionalMatrix))
        b->pst_AddMatrices = OBJ_New<OBJ_tdst_AddMatrices>();
    else if (Removed(a, f, OBJ_C_IdentityFlag_AdditionalMatrix) && b && b->pst_AddMatrices)
    {
        // The array is reached through the record, so it is freed first.
        nok::Free(b->pst_AddMatrices->p_Array.Get());
        nok::Free(b->pst_AddMatrices.Get());
        b->pst_AddMatrices = nullptr;
    }
    // Runs when the entry form was switched while the component stays wanted; the old entries have
    // the wrong size for the new form.
    if ((a & OBJ_C_IdentityFlag_AdditionalMatrix) && b && ((a ^ f) & OBJ_C_IdentityFlag_AddMatArePointer))
        ReplaceAddArray(b->pst_AddMatrices, (a & OBJ_C_IdentityFlag_AddMatArePointer) != 0);

    // Like the base, read only now because step 1 may have allocated it.
    OBJ_tdst_Extended* e = o->pst_Extended;
    // 12. Parameter record.
    if (Added(a, f, OBJ_C_IdentityFlag_DesignStruct))
        e->pst_Design = OBJ_New<OBJ_tdst_ParamRecord>();
    else if (Removed(a, f, OBJ_C_IdentityFlag_DesignStruct) && e)
    {
        nok::Free(e->pst_Design.Get());
        e->pst_Design = nullptr;
    }
    // 13. Message box.
    if (Added(a, f, OBJ_C_IdentityFlag_Msg))
        e->pst_Msg = OBJ_New<OBJ_tdst_MessageBox>();
    else if (Removed(a, f, OBJ_C_IdentityFlag_Msg) && e)
    {
        // Pending messages to this object are dropped before its box disappears.
        AI_RemoveDelayedMessages(o);
        nok::Free(e->pst_Msg.Get());
        e->pst_Msg = nullptr;
    }
    // 14. Collision map: only over a visual.
    if (Added(a, f, OBJ_C_IdentityFlag_ColMap))
    {
        // Tests the wanted flags, so a visual added in this same call is enough, and one removed
        // in it is not.
        if (a & OBJ_C_IdentityFlag_Visu)
        {
            COL_AllocColMap(o);
            o->ul_StatusFlags |= OBJ_C_StatusFlag_Detection;
            if (w)
            {
                // The object enters the broad phase with its map already in place, and the axes
                // are sorted again for the new entry.
                COL_BroadPhase_Add(w->pst_BroadPhase, o);
                COL_BroadPhase_SortAxes(w->pst_BroadPhase);
            }
        }
        else
        {
            o->ul_StatusFlags &= ~OBJ_C_StatusFlag_Detection;
            // The request is refused: without this the final store would announce a map that was
            // never made.
            a &= ~OBJ_C_IdentityFlag_ColMap;
        }
    }
    else if (Removed(a, f, OBJ_C_IdentityFlag_ColMap) && e)
    {
        COL_FreeColMap(e->pst_Col);
        // The collision pass must not meet the freed map.
        LeaveComponentTable(o, w, w ? &w->st_ColMapTable : nullptr, OBJ_C_IdentityFlag_ColMap);
    }
    // 15. Detection zones: never added here; removing one removes both.
    const uint32_t zones = OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE;
    // Clears the zone bits the object did not have. Holding ZDM and asking for ZDM and ZDE leaves
    // ZDM alone in a.
    a &= ~(zones & ~f);
    // After the line above a can only hold zone bits that f holds too, so a difference means a
    // removal. Both kinds live in one set: going from both to ZDM alone frees the set and clears
    // both bits.
    if ((f & zones) && (a & zones) != (f & zones))
    {
        if (e)
            COL_FreeZoneSet(e->pst_Col);
        a &= ~zones;
        // Neither zone pass may meet the freed set.
        LeaveComponentTable(o, w, w ? &w->st_ZDMTable : nullptr, OBJ_C_IdentityFlag_ZDM);
        LeaveComponentTable(o, w, w ? &w->st_ZDETable : nullptr, OBJ_C_IdentityFlag_ZDE);
    }
    // 16. Script: asking gives the overlap list only.
    if (Added(a, f, OBJ_C_IdentityFlag_AI))
    {
        COL_AllocOverlapList(o);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_AI;
        // The script instance itself is not made here, so the identity bit is not granted; the
        // status flag records that the overlap list is there.
        a &= ~OBJ_C_IdentityFlag_AI;
    }
    else if (Removed(a, f, OBJ_C_IdentityFlag_AI) && e)
    {
        // With the forcing flag the overlap list and the AI status outlive the script; the
        // instance is freed either way.
        if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_ForceAI))
        {
            COL_FreeOverlapList(e->pst_Col);
            o->ul_StatusFlags &= ~OBJ_C_StatusFlag_AI;
        }
        AI_FreeInstance(e->pst_Ai);
        e->pst_Ai = nullptr;
        LeaveComponentTable(o, w, w ? &w->st_AITable : nullptr, OBJ_C_IdentityFlag_AI);
    }
    // 17. Group: removed only.
    if (Added(a, f, OBJ_C_IdentityFlag_Group))
        a &= ~OBJ_C_IdentityFlag_Group;
    else if (Removed(a, f, OBJ_C_IdentityFlag_Group) && e)
    {
        // Detaching comes before the pointer is cleared, while the object still shows which group
        // it is in.
        GRP_ObjDetachGroup(o);
        e->pst_Group = nullptr;
    }
    // 18. Event tracks.
    if (Added(a, f, OBJ_C_IdentityFlag_Events))
        EVE_CreateObjectListTracks(o);
    else if (Removed(a, f, OBJ_C_IdentityFlag_Events))
    {
        EVE_FreeObjectListTracks(o);
        LeaveComponentTable(o, w, w ? &w->st_EventsTable : nullptr, OBJ_C_IdentityFlag_Events);
    }
    // 19. A word of the file only.
    if (Added(a, f, OBJ_C_IdentityFlag_DroppedWord))
        a &= ~OBJ_C_IdentityFlag_DroppedWord;
    // 20. SoundParam.
    if (Added(a, f, OBJ_C_IdentityFlag_SoundParam))
        OBJ_AllocSoundParam(&e->pst_SoundParam);
    else if (Removed(a, f, OBJ_C_IdentityFlag_SoundParam) && e && e->pst_SoundParam)
    {
        SOUND_FreeSoundParam(e->pst_SoundParam);
        e->pst_SoundParam = nullptr;
    }
    // 21. Link table.
    if (Added(a, f, OBJ_C_IdentityFlag_Links))
        e->pst_Links = OBJ_New<OBJ_tdst_LinkTable>();
    else if (Removed(a, f, OBJ_C_IdentityFlag_Links) && e)
    {
        OBJ_FreeLinkTable(e->pst_Links);
        e->pst_Links = nullptr;
    }
    // 22. Light.
    if (Added(a, f, OBJ_C_IdentityFlag_Lights))
        e->pst_Light = GOBJ_AddRef(GOBJ_CreateOfType(GOBJ_C_Type_Light));
    else if (Removed(a, f, OBJ_C_IdentityFlag_Lights) && e)
    {
        // Gives back the reference that GOBJ_AddRef took when the light was set.
        GOBJ_Release(e->pst_Light);
        e->pst_Light = nullptr;
        // The display table exists only once it has been allocated, so it is tested before leaving
        // it.
        if (w && w->st_LightDisplay.p_Table)
            OBJ_TableLeave(&w->st_LightDisplay, o);
    }
    // 23. Long or short volume.
    const bool formChanged = ((a ^ f) & OBJ_C_IdentityFlag_OBBox) != 0;
    // Switches the allocation between long and short before the new flag is stored, so the flag
    // does not announce the long form ahead of its memory.
    if (formChanged)
        OBJ_BV_Resize(o, (a & OBJ_C_IdentityFlag_OBBox) != 0);
    // 24. The new flags.
    o->ul_IdentityFlags = a;
    // Computed after the store, with the new flags in force. The arguments ask for a fresh volume
    // even if one is present, in the type it has now.
    if (formChanged)
        return OBJ_ComputeBV(o, 0, 3) ? 1 : 0;
    return 0;
}

// Replaces the upper 16 bits and keeps the lower 16: old 0x00031234 with flags 0x0005FFFF gives
// 0x00051234. The tables are then brought in step by comparing with the old value.
int32_t OBJ_SetStatusFlags(OBJ_tdst_GameObject* o, uint32_t flags)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    const uint32_t old = o->ul_StatusFlags;
    o->ul_StatusFlags = (old & 0xFFFFu) | (flags & 0xFFFF0000u);
    // Without a current world there are no tables to bring in step.
    if (!w)
        return 0;
    // Switching off runs whenever the flag is given, even if it was set already. Switching on,
    // further down, needs a real change from set to clear.
    if (flags & OBJ_C_StatusFlag_Deactivated)
        OBJ_Deactivate(o, w);
    if (flags & OBJ_C_StatusFlag_Hidden)
        OBJ_RemoveFromDisplay(o, w);
    // Uses the saved old flags, since the object's own word was already overwritten above.
    if ((old & OBJ_C_StatusFlag_Deactivated) && !(flags & OBJ_C_StatusFlag_Deactivated))
        OBJ_Activate(o, w);
    if ((old & OBJ_C_StatusFlag_Hidden) && !(flags & OBJ_C_StatusFlag_Hidden))
        OBJ_AddToDisplay(o, w);
    return 0;
}
