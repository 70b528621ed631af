// World loading, merging and removal.
#include "WORmerge.h"

#include <algorithm>

#include "ANImain.h"
#include "BIGfat.h"
#include "COLbroadphase.h"
#include "COLstruct.h"
#include "GFX.h"
#include "GOBJtypes.h"
#include "GRIDgroup.h"
#include "LOAdefs.h"
#include "LOAhandle.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJtables.h"
#include "PCLog.h"
#include "VISstruct.h"
#include "WORfile.h"
#include "WORloading.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "cLoader.h"

#include "base/Exception.h"
#include "base/memory/Allocator.h"

namespace
{
// A free or empty slot comes back as null, which lets the walks pass over holes in the table.
OBJ_tdst_GameObject* ObjectAt(const TAB_tdst_Table* t, uint32_t i)
{
    const uint32_t word = TAB_PairTable_First(t)[i].ul_Ptr;
    return TAB_IsFreeOrEmpty(word) ? nullptr : host::FromAddr32<OBJ_tdst_GameObject>(word);
}

// Walks the objects of the world's all-objects table; the callback may grow
// the table, so the walk keeps the index and reads the table again.
template <class F> void ForEachWorldObject(WOR_tdst_World* w, F&& f)
{
    const TAB_tdst_Table* t = &w->st_AllWorldObjects;
    if (!t->p_Table)
        return;
    // The end is asked for on each turn, so objects that the callback appends are visited in the
    // same walk.
    for (uint32_t i = 0; i < TAB_EndIndex(t); ++i)
        if (OBJ_tdst_GameObject* o = ObjectAt(t, i))
            f(o, i);
}

bool IsMerged(const OBJ_tdst_GameObject* o)
{
    return o->uc_Marks & OBJ_C_Mark_Merged;
}

// The reference writes into a local variable, so LOA_Resolve has to run before this function
// returns. A rejected world leaves the address 0 and gives null.
WOR_tdst_World* ResolveWorld(uint32_t key)
{
    uint32_t address = 0;
    LOA_MakeFileRef(key, &address, WOR_ReadWow, LOA_C_MustExist);
    LOA_Resolve();
    return host::FromAddr32<WOR_tdst_World>(address);
}

// A world of its own runs in the world table and so needs the tables that a
// world read from its file for a merge goes without.
void CompleteTables(WOR_tdst_World* w)
{
    // The active-object table stands for the whole set: once it is allocated the others were made
    // too, and making them again would lose them.
    if (w->st_ActivObjects.p_Table)
        return;
    TAB_PairTable_Init(&w->st_ActivObjects, 1000, 0.1f);
    LST_Init(&w->st_DisplayList, WOR_CompareDisplayOrder);
    TAB_PairTable_Init(&w->st_LightDisplay, 100, 0.1f);
    TAB_PairTable_Init(&w->st_SecondDisplay, 100, 0.1f);
    w->st_Collision.pst_Reports =
        static_cast<COL_tdst_Report*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), WOR_C_ReportBufferSize));
    WOR_InitComponentTables(w);
    w->pst_BroadPhase = COL_BroadPhase_Create(w);
}

// A father chain that comes back to where it started would be followed for
// ever by every walk up the hierarchy: the object is cut loose from it.
void BreakFatherLoop(OBJ_tdst_GameObject* o)
{
    OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    if (!h)
        return;
    uint32_t steps = 0;
    // Two conditions end a bad chain. Meeting the object again finds a loop through it; the step
    // limit finds a loop higher up, such as o -> A -> B -> A, which never returns to o. The limit
    // also cuts loose an object whose chain runs on past 65536 steps without any loop.
    for (const OBJ_tdst_GameObject* f = h->pst_Father; f; steps++)
    {
        const OBJ_tdst_Hierarchy* fh = OBJ_pst_GetHierarchy(f);
        if (f == o || steps > 0x10000)
        {
            PCLog_Printf("[Error] WOR_AttachObject() - Object 0x%08X is its own ancestor\n",
                         LOA_GetPositionOfAddress(host::Addr32(o)));
            // The initial copy goes as well, so that the broken link is not kept there.
            h->pst_Father = nullptr;
            h->pst_FatherInit = nullptr;
            return;
        }
        f = fh ? fh->pst_Father.Get() : nullptr;
    }
}

// A loaded visual takes its reference on its graphic object and material the
// first time its object is attached: objects that name one key share one
// graphic object, which the last of them frees. Objects made at run time got
// theirs when they were made.
void AttachVisual(OBJ_tdst_GameObject* o, bool loaded)
{
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    if (!v)
        return;
    // AttachObject sets the Attached flag only at its end, so at this point the flag still tells a
    // first attach from a later one.
    if (loaded && !(o->uc_ControlFlags & OBJ_C_ControlFlag_Attached))
    {
        GOBJ_AddRef(v->pst_Object);
        GOBJ_AddRef(v->pst_Material);
    }
    if (v->pst_Object)
        VIS_FinishAfterLoad(o, v);
    else
    {
        // Without a graphic object the instance colours have nothing to apply to. Clearing the
        // pointer keeps a later attach from freeing them twice.
        nok::Free(v->pul_InstanceColours.Get());
        v->pul_InstanceColours = nullptr;
    }
    if (v->pst_Material)
        GOBJ_AfterLoad(v->pst_Material);
}

// Appends the records of w to the super world's list. Only pointers are copied: w stays the owner,
// and RemoveNetworks has to take them out before w frees its networks.
void AddNetworks(WOR_tdst_World* superWorld, const WOR_tdst_World* w)
{
    WOR_tdst_Networks* mine = superWorld->pst_Networks;
    const WOR_tdst_Networks* theirs = w->pst_Networks;
    const auto markOld = [](WOR_tdst_Networks* list)
    {
        // Word 1 of a record is its ul_Flags, and 4 is WOR_C_Network_Old.
        for (uint32_t i = 0; i < list->ul_Count; ++i)
            if (uint8_t* network = list->ppst_Networks.Get()[i])
                reinterpret_cast<uint32_t*>(network)[1] |= 4;
    };
    // A world without networks still counts as a merge, so what the super world already holds
    // becomes old here too.
    if (!theirs || !theirs->ul_Count)
    {
        if (mine)
            markOld(mine);
        return;
    }
    Allocator* heap = nok::GetMainAllocator();
    if (!mine)
    {
        mine = static_cast<WOR_tdst_Networks*>(Allocator::MallocOrThrow(heap, sizeof(WOR_tdst_Networks)));
        mine->ppst_Networks = nullptr;
        mine->ul_Count = 0;
        superWorld->pst_Networks = mine;
    }
    else
        markOld(mine);
    // With 3 networks held and 2 arriving, the array grows to 5 pointers and the new ones take
    // indices 3 and 4. They are not marked old until the next merge.
    const uint32_t count = mine->ul_Count + theirs->ul_Count;
    const uint32_t size = count * sizeof(Ptr32<uint8_t>);
    void* array = mine->ppst_Networks ? Allocator::ReallocOrThrow(heap, mine->ppst_Networks.Get(), size)
                                      : Allocator::MallocOrThrow(heap, size);
    mine->ppst_Networks = static_cast<Ptr32<uint8_t>*>(array);
    for (uint32_t i = 0; i < theirs->ul_Count; ++i)
        mine->ppst_Networks.Get()[mine->ul_Count + i] = theirs->ppst_Networks.Get()[i];
    mine->ul_Count = count;
}

void RemoveNetworks(WOR_tdst_World* superWorld, const WOR_tdst_World* w)
{
    WOR_tdst_Networks* mine = superWorld->pst_Networks;
    const WOR_tdst_Networks* theirs = w->pst_Networks;
    if (!mine || !theirs)
        return;
    Ptr32<uint8_t>* array = mine->ppst_Networks.Get();
    for (uint32_t j = 0; j < theirs->ul_Count; ++j)
        for (uint32_t i = 0; i < mine->ul_Count; ++i)
            if (array[i] == theirs->ppst_Networks.Get()[j])
            {
                // The last pointer fills the hole, so the order is not kept: taking B out of {A,
                // B, C, D} leaves {A, D, C}. The break follows because the array has changed under
                // the index.
                array[i] = array[--mine->ul_Count];
                break;
            }
    // The list record itself stays, with a null array. AddNetworks tests for that and allocates
    // anew instead of growing.
    if (mine->ul_Count == 0)
    {
        nok::Free(array);
        mine->ppst_Networks = nullptr;
    }
    else
        mine->ppst_Networks = static_cast<Ptr32<uint8_t>*>(
            Allocator::ReallocOrThrow(nok::GetMainAllocator(), array, mine->ul_Count * sizeof(Ptr32<uint8_t>)));
}
} // namespace

namespace
{
// Common path of both WOR_AttachObject forms. The value of add picks how the object enters the
// tables of w, and 0 enters none. With loaded set, a first attach also takes the references on
// light, visual and animation that a run-time object already has.
void AttachObject(WOR_tdst_World* w, OBJ_tdst_GameObject* o, int32_t add, bool loaded)
{
    // Before any table walks up its fathers.
    BreakFatherLoop(o);
    if (add == WOR_C_AddListed)
        WOR_AddListedObjectToTables(w, o);
    else if (add == WOR_C_AddNew)
        WOR_AddNewObjectToTables(w, o, 0);
    else if (add)
        WOR_AddObjectToTables(w, o, 0);
    OBJ_tdst_Extended* e = o->pst_Extended;
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Group)
    {
        // The flag promises a group record. Where none exists the flag is taken off, so that later
        // code does not look for one.
        if (e && e->pst_Group)
            GRP_AddRef(e->pst_Group);
        else
            OBJ_ChangeIdentityFlags(o, o->ul_IdentityFlags & ~OBJ_C_IdentityFlag_Group, 0xFFFFFFFFu);
    }
    if (e && e->pst_Light && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Lights))
    {
        // A loaded light is held like a visual's graphic object.
        if (loaded && !(o->uc_ControlFlags & OBJ_C_ControlFlag_Attached))
            GOBJ_AddRef(e->pst_Light);
        GOBJ_AfterLoad(e->pst_Light);
    }
    // The father learns here that it has a child. A loop was cut before this point, so the father
    // is never the object itself.
    if (const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o))
        if (h->pst_Father)
            h->pst_Father->ul_StatusFlags |= OBJ_C_StatusFlag_HasChild;
    AttachVisual(o, loaded);
    MDF_AfterLoadAttachedObjects(o);
    if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o))
    {
        // Same rule as for the light and the visual: the references are taken once, however often
        // the object is attached.
        if (loaded && !(o->uc_ControlFlags & OBJ_C_ControlFlag_Attached))
            ANI_HoldVisuals(anim);
        ANI_StartAtAttach(o, anim);
        OBJ_UpdateBoneVisuals(o);
    }
    w->b_TablesChanged = 1;
    // This has to stay behind the light, visual and animation steps. Set earlier, it would make a
    // loaded object look attached already, and its references would never be taken.
    o->uc_ControlFlags |= OBJ_C_ControlFlag_Attached;
}
} // namespace

void WOR_AttachObject(WOR_tdst_World* w, OBJ_tdst_GameObject* o, int32_t add)
{
    AttachObject(w, o, add, true);
}

// Duplicates and objects made at run time join their world as loaded ones do.
// Such an object was made just now and no table lists it yet: it goes to the
// end of the all-objects table without a search, so that attaching many stays
// linear.
void WOR_AttachObject(WOR_tdst_World* w, OBJ_tdst_GameObject* o)
{
    // The common path does not set the object's world, so it is set before the object enters the
    // tables.
    o->pst_World = w;
    AttachObject(w, o, WOR_C_AddNew, false);
}

// The order matters: the object is brought to its initial state and given its bones, collision map
// and skeleton before it is attached, and it is started last. With init set but attach 0, it is
// started without having been attached here.
void WOR_PrepareLoadedObject(WOR_tdst_World* w, OBJ_tdst_GameObject* o, int32_t init, int32_t attach)
{
    OBJ_RestoreInitialState(o);
    OBJ_SetupBoneLinks(o);
    if (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ColMap | OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
        COL_ColMap_Init(o);
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Anims)
        OBJ_LoadSkeletonGroup(o);
    // Only WOR_C_AddListed passes through. Any other nonzero value becomes 1, the general way into
    // the tables, so WOR_C_AddNew has no special effect here.
    if (attach)
        WOR_AttachObject(w, o, attach == WOR_C_AddListed ? WOR_C_AddListed : 1);
    if (init)
        OBJ_InitAfterLoad(o);
}

WOR_tdst_World* WOR_LoadWorld(uint32_t key, int32_t initObjects)
{
    PCLog_DebugPrintf("\nLoading world: 0x%08X", key);
    if (key == LOA_C_NoKey)
        return nullptr;
    const uint32_t position = BIG_KeyToPos(key);
    if (position != BIG_NoPosition)
    {
        // A world that is already loaded is returned as it is. Its objects are not prepared again,
        // and initObjects is ignored.
        const uint32_t loaded = LOA_GetLoadedAddress(position);
        if (loaded != LOA_C_NotLoaded)
            return host::FromAddr32<WOR_tdst_World>(loaded);
    }
    WOR_tdst_World* w = ResolveWorld(key);
    if (!w)
        return nullptr;
    // The tables must exist before the walk below, which puts each object into them.
    CompleteTables(w);
    WOR_MarkObjectsPresent(w);
    // Skeletons load into the current world, so w takes that place while its objects are prepared.
    // The previous world is put back after the walk.
    WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
    WOR_gpst_CurrentWorld = w;
    ForEachWorldObject(w,
                       [&](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           // Merged objects belong to the super world and were prepared for it, so
                           // they are neither attached nor counted here.
                           if (IsMerged(o))
                               return;
                           if (!(o->uc_ControlFlags & OBJ_C_ControlFlag_Attached))
                           {
                               WOR_PrepareLoadedObject(w, o, initObjects, WOR_C_AddListed);
                               return;
                           }
                           // Another world of its own holds the object: it was
                           // prepared then. The first holder did not count itself.
                           o->l_WorldRefCount = std::max(o->l_WorldRefCount, int32_t{1}) + 1;
                           WOR_AddListedObjectToTables(w, o);
                       });
    WOR_gpst_CurrentWorld = previous;
    // A world of its own registers no grids and keeps none: they go now,
    // unless a merged world holds them too.
    GRID_HoldGroupGrid(w->pst_Grids);
    GRID_FreeGroupGrid(w->pst_Grids);
    w->pst_Grids = nullptr;
    TEX_LoadDisplayTextures(w);
    return w;
}

WOR_tdst_World* WOR_LoadWorldForMerge(uint32_t key)
{
    const uint32_t position = BIG_KeyToPos(key);
    // This has to be asked before ResolveWorld, which loads the world and would make the answer
    // true every time. It limits the hold on the grids to one per load.
    const bool loadedBefore = position != BIG_NoPosition && LOA_GetLoadedAddress(position) != LOA_C_NotLoaded;
    WOR_tdst_World* w = ResolveWorld(key);
    if (!w)
        return nullptr;
    if (!loadedBefore)
        GRID_HoldGroupGrid(w->pst_Grids);
    WOR_tdst_World* previous = WOR_gpst_CurrentWorld;
    // Skeletons loaded during the walk go into the super world, since that is where the objects
    // will run.
    WOR_gpst_CurrentWorld = WOR_gpst_SuperWorld;
    ForEachWorldObject(w,
                       [&](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           if (IsMerged(o) || (o->uc_ControlFlags & OBJ_C_ControlFlag_Attached))
                               return;
                           // Preparation neither attaches nor starts. The attach that follows uses
                           // add 0, so the object enters no table yet: MergeWorld puts it into the
                           // super world's tables, and WOR_InitLoadedObjects can start it later.
                           WOR_PrepareLoadedObject(w, o, 0, 0);
                           WOR_AttachObject(w, o, 0);
                       });
    WOR_gpst_CurrentWorld = previous;
    WOR_PrepareAfterLoad(w);
    return w;
}

// Expects a w that came from WOR_LoadWorldForMerge, with its objects prepared and attached.
// Objects that both worlds list are told apart by their mark, which saves a table search for each
// one.
void MergeWorld(WOR_tdst_World* superWorld, WOR_tdst_World* w)
{
    // Marking everything the super world holds comes first, because the walk over w takes a
    // missing mark as proof that the object is new.
    ForEachWorldObject(superWorld, [](OBJ_tdst_GameObject* o, uint32_t) { o->uc_Marks |= OBJ_C_Mark_Merged; });
    cLoader::CheckTimeSlice("MergeWorld", 1);
    ForEachWorldObject(w,
                       [&](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           // The count rises for each merged world that lists the object, also
                           // when the super world has it already. An object in two merged worlds
                           // stands at 2, so removing one world leaves 1 and the object stays.
                           o->l_WorldRefCount++;
                           // A shared object may have lost its world when that one was removed; w
                           // then takes it over. Otherwise it keeps the world it has.
                           if (!o->pst_World)
                               o->pst_World = w;
                           if (IsMerged(o))
                               return;
                           o->pst_World = w;
                           // Every object of the super world carries the mark: this one is not in it.
                           WOR_AddNewObjectToTables(superWorld, o, 0);
                           cLoader::CheckTimeSlice("MergeWorld", 2);
                           // Set as soon as the object is in, so that a second entry for it in w
                           // does not add it twice.
                           o->uc_Marks |= OBJ_C_Mark_Merged;
                       });
    // These values are overwritten, not combined: the world merged last decides the matrix,
    // background colour and display threshold.
    superWorld->st_WorldMatrix = w->st_WorldMatrix;
    superWorld->ul_BackgroundColor = w->ul_BackgroundColor;
    superWorld->ul_DisplayThreshold = w->ul_DisplayThreshold;
    superWorld->ul_UserValue = w->ul_UserValue;
    AddNetworks(superWorld, w);
    if (w->pst_Grids)
        GRID_AddGroupGrid(w->pst_Grids);
}

// Undoes MergeWorld for w but does not free w or its objects. Objects that another merged world
// still counts remain in the super world; the rest leave its tables, broad phase and display
// lists.
void WOR_RemoveWorld(WOR_tdst_World* superWorld, WOR_tdst_World* w)
{
    if (w->p_Sectors)
        SECT_FreeObjectList(w);
    LOA_Handle_ClearAddress(host::Addr32(w));
    w->st_AllWorldObjects.f_CompactRatio = 1.0f;
    ForEachWorldObject(w,
                       [&](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           o->l_WorldRefCount--;
                           cLoader::CheckTimeSlice("WOR_RemoveWorld", 1);
                           if (o->l_WorldRefCount > 0)
                           {
                               // Still held elsewhere: the object leaves only the tables of w. Its
                               // world pointer is cleared when it names w, so that it does not
                               // outlast that world, and a later MergeWorld can fill it again.
                               OBJ_DetachFromWorld(w, o);
                               if (o->pst_World.Get() == w)
                                   o->pst_World = nullptr;
                           }
                           else
                           {
                               OBJ_DetachFromWorld(superWorld, o);
                               COL_BroadPhase_Remove(superWorld->pst_BroadPhase, o);
                               // What the object put into the three display lists would otherwise
                               // still be there after it has left the super world.
                               for (GFX_tdst_List* list : {&superWorld->pst_GfxDynamicList,
                                                           &superWorld->pst_GfxFixedList,
                                                           &superWorld->pst_GfxHighList})
                                   GFX_RemoveOwned(list, o);
                               // Without the mark a later merge sees the object as new and adds it
                               // to the tables again.
                               o->uc_Marks &= static_cast<uint8_t>(~OBJ_C_Mark_Merged);
                           }
                           cLoader::CheckTimeSlice("WOR_RemoveWorld", 2);
                       });
    // Takes out only the super world's borrowed pointers. The records stay with w until
    // NET_FreeWorldNetworks frees them.
    RemoveNetworks(superWorld, w);
    if (w->pst_Grids)
    {
        // Gives back the hold taken when the world was loaded for the merge.
        GRID_FreeGroupGrid(w->pst_Grids);
        w->pst_Grids = nullptr;
    }
}

void WOR_InitLoadedObjects(WOR_tdst_World* w)
{
    ForEachWorldObject(w,
                       [](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           if ((o->uc_ControlFlags & OBJ_C_ControlFlag_Started) ||
                               (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))
                               return;
                           // Set before the start call, so a walk begun from within it passes this
                           // object over. The flag also guards the key translation below: after
                           // one run the slots hold addresses, and a second run would read those
                           // as keys.
                           o->uc_ControlFlags |= OBJ_C_ControlFlag_Started;
                           OBJ_InitAfterLoad(o);
                           OBJ_tdst_ParamRecord* p = o->pst_Extended ? o->pst_Extended->pst_Design.Get() : nullptr;
                           if (!p)
                               return;
                           // Still keys from the file; a key with no file names no object.
                           for (Ptr32<OBJ_tdst_GameObject>& object : p->apst_Objects)
                           {
                               const uint32_t key = object.Raw();
                               if (key == 0)
                                   continue;
                               const uint32_t position = BIG_KeyToPos(key);
                               const uint32_t loaded =
                                   position == BIG_NoPosition ? LOA_C_NotLoaded : LOA_GetLoadedAddress(position);
                               // The slot changes from key to address in place. A key whose file
                               // is not loaded becomes 0, so no raw key is left to be followed as
                               // a pointer.
                               object = Ptr32<OBJ_tdst_GameObject>::FromRaw(loaded == LOA_C_NotLoaded ? 0 : loaded);
                           }
                       });
}

// Drops the pointers that visuals and animations keep to other objects for display. Nothing is
// freed, and the flag bits that say which pointers are in use stay set.
void WOR_ReleaseDisplayRefs(WOR_tdst_World* w)
{
    ForEachWorldObject(w,
                       [](OBJ_tdst_GameObject* o, uint32_t)
                       {
                           if (VIS_tdst_Visual* v = OBJ_pst_GetVisual(o))
                           {
                               if (v->uc_Flags & 0x10)
                                   v->pst_AmbientSource = nullptr;
                               if (v->uc_Flags & 0x20)
                                   v->pst_FogZone = nullptr;
                           }
                           if (ANI_tdst_Anim* anim = OBJ_pst_GetAnim(o))
                               ANI_ReleaseDisplayRefs(anim);
                       });
}
