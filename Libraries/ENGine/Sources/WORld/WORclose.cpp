// Closing and freeing a world.
#include "WORfile.h"

#include "COLstruct.h"
#include "GOBJtypes.h"
#include "GRIDgroup.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "OBJgameobject.h"
#include "OBJtables.h"
#include "WORloading.h"
#include "WORstruct.h"
#include "cLoader.h"

#include "base/memory/Allocator.h"

// Tears a world down in two stages: WOR_World_Close empties it and leaves the structure in place,
// and WOR_FreeWorld closes it and then frees the structure too. Objects go first, while the
// world's networks, grids and tables still exist, and those follow. The globals that point at the
// world are cleared along the way, so the loop and the loader do not keep a freed address.
int32_t WOR_gi_WorldClosing = 0;
WOR_tdst_World* WOR_gpst_DisplayedWorld = nullptr;

namespace
{
// Each object takes its loader addresses along: one compaction for all.
struct HeldRemovals
{
    HeldRemovals() { LOA_HoldRemovals(); }
    ~HeldRemovals() { LOA_ReleaseRemovals(); }
    // A copy would release the same hold twice.
    HeldRemovals(const HeldRemovals&) = delete;
    HeldRemovals& operator=(const HeldRemovals&) = delete;
};

void RemoveObjects(WOR_tdst_World* w)
{
    TAB_tdst_Table* t = &w->st_AllWorldObjects;
    if (!t->p_Table)
        return;
    // Held until the function returns, so the whole walk is covered.
    const HeldRemovals held;
    // A removal may call out to scripts: the walk keeps its index and reads
    // the table again after each object.
    for (uint32_t i = 0; i < TAB_EndIndex(t); ++i)
    {
        TAB_tdst_PairElem* e = TAB_PairTable_First(t) + i;
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        auto* o = host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr);
        // With a count of 2 the object drops to 1 and survives; with 1 this world is the last
        // holder and the object is removed. A bone is not removed here, only its table entry.
        if (o->l_WorldRefCount > 1)
        {
            // Another world still holds it: it only leaves this one.
            o->l_WorldRefCount--;
            OBJ_DetachFromWorld(w, o);
            if (o->pst_World.Get() == w)
                o->pst_World = nullptr;
        }
        else if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
        {
            const cLoader* loader = cLoader::GetCurrent();
            OBJ_GameObject_Remove(o, loader && loader->RemovalMayYield() ? 1 : 0);
        }
        // The removal may already have emptied the slot, so it is read again and dropped only if
        // still filled.
        if (!TAB_IsFreeOrEmpty(TAB_PairTable_First(t)[i].ul_Ptr))
            TAB_PairTable_RemoveAt(t, TAB_PairTable_First(t) + i);
        cLoader::CheckTimeSlice("WOR_World_Close", i);
    }
}
} // namespace

int32_t WOR_World_Close(WOR_tdst_World* w)
{
    if (!w)
        return 0;
    // Raised for the whole teardown, so code called from the removals can tell that a world is
    // closing.
    WOR_gi_WorldClosing = 1;
    GFX_ClearList(&w->pst_GfxDynamicList, 0);
    GFX_ClearList(&w->pst_GfxFixedList, 0);
    GFX_ClearList(&w->pst_GfxHighList, 0);
    // Must come before WOR_DestroyTables, because the walk reads the world's object table.
    RemoveObjects(w);
    NET_FreeWorldNetworks(w);
    w->pst_Networks = nullptr;
    GRID_FreeGroupGrid(w->pst_Grids);
    w->pst_Grids = nullptr;
    COL_BroadPhase_Free(w);
    w->pst_BroadPhase = nullptr;
    WOR_DestroyTables(w);
    if (WOR_gpst_DisplayedWorld == w)
        WOR_gpst_DisplayedWorld = nullptr;
    WOR_gi_WorldClosing = 0;
    return 0;
}

int32_t WOR_FreeWorld(WOR_tdst_World* w)
{
    if (!w)
        return 0;
    WOR_World_Close(w);
    // The address is taken out of the loader while the memory is still the world's own.
    LOA_DeleteAddress(host::Addr32(w));
    if (WOR_gpst_DisplayedWorld == w)
        WOR_gpst_DisplayedWorld = nullptr;
    if (WOR_gpst_WorldBeingRead == w)
        WOR_gpst_WorldBeingRead = nullptr;
    // The portals go before the array that holds their pointers, and the world itself goes last.
    for (uint32_t i = 0; i < w->ul_NbPortals; ++i)
        WOR_FreePortal(w->ppst_Portals.Get()[i]);
    nok::Free(w->ppst_Portals.Get());
    w->ppst_Portals = nullptr;
    w->ul_NbPortals = 0;
    WOR_FreeKeyList(w->pul_SilenceList);
    nok::Free(w);
    return 0;
}

void WOR_InvalidateEffectPalettes(WOR_tdst_World* w)
{
    // Covers the same three effect lists that closing a world clears.
    GFX_ResetPaletteIndexes(w->pst_GfxDynamicList);
    GFX_ResetPaletteIndexes(w->pst_GfxFixedList);
    GFX_ResetPaletteIndexes(w->pst_GfxHighList);
}
