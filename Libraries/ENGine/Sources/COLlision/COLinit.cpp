// Preparation of an object's loaded collision map and detection zones.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "BIGio.h"
#include "COLinit.h"
#include "COLload.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "Math/MATHmatrix.h"
#include "OBJgameobject.h"
#include "base/memory/Allocator.h"

namespace
{
// Maps that a prepared object holds, with the collision part holding each.
// Objects that name one map key are given the same loaded map; the first one
// to be prepared holds it and later ones take a copy, so every map has one
// holder, which frees it. A loaded map dropped at preparation while other
// objects are still given it is retired (holder 0): emptied and kept, and
// they see none. One whose holder let go of it while others are still given
// it is kept (holder 1) with its cobs counted; they take copies of it.
constexpr uint32_t Retired = 0;
constexpr uint32_t Kept = 1;
std::unordered_map<uint32_t, uint32_t>& HeldMaps()
{
    static std::unordered_map<uint32_t, uint32_t> held;
    return held;
}

// The loaded map each collision part was given by key, and for each loaded
// map the number of parts given it that have not let go of it: the map goes
// with the last of them, whether it held the map, copied it or was never
// prepared. A part waits until the loader has filled its map field.
std::unordered_map<uint32_t, uint32_t>& GivenMaps()
{
    static std::unordered_map<uint32_t, uint32_t> given;
    return given;
}
std::unordered_map<uint32_t, uint32_t>& MapUsers()
{
    static std::unordered_map<uint32_t, uint32_t> users;
    return users;
}
std::vector<uint32_t>& WaitingParts()
{
    static std::vector<uint32_t> waiting;
    return waiting;
}

// Counts the waiting parts whose map field the loader has filled since.
void CountGivenMaps()
{
    std::vector<uint32_t>& waiting = WaitingParts();
    for (size_t i = 0; i < waiting.size();)
    {
        const uint32_t map = host::FromAddr32<COL_tdst_ObjectCollision>(waiting[i])->pst_ColMap.Raw();
        if (map == 0)
        {
            i++;
            continue;
        }
        // A map of the part's own made meanwhile is no loaded one.
        if (MapUsers().count(map) || LOA_GetPositionOfAddress(map) != LOA_C_NotLoaded)
        {
            GivenMaps()[waiting[i]] = map;
            MapUsers()[map]++;
        }
        waiting[i] = waiting.back();
        waiting.pop_back();
    }
}

COL_tdst_ColMap* TakeOwnMap(OBJ_tdst_GameObject* o, COL_tdst_ColMap* loaded)
{
    const uint32_t holder = host::Addr32(o->pst_Extended->pst_Col.Get());
    if (HeldMaps().emplace(host::Addr32(loaded), holder).second)
        return loaded;
    const COL_tdst_ColMap shared = *loaded;
    COL_tdst_ColMap* own = COL_AllocColMap(o);
    *own = shared;
    own->ppst_Cobs = nullptr;
    if (const uint32_t size = shared.uc_NbCobs * sizeof(uint32_t))
    {
        auto* slots = static_cast<Ptr32<COL_tdst_Cob>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), size));
        std::memcpy(slots, shared.ppst_Cobs.Get(), size);
        own->ppst_Cobs = slots;
    }
    HeldMaps()[host::Addr32(own)] = holder;
    return own;
}

COL_tdst_ObjectCollision* CollisionOf(const OBJ_tdst_GameObject* o)
{
    return o->pst_Extended ? o->pst_Extended->pst_Col.Get() : nullptr;
}

bool IsRetired(const COL_tdst_ColMap* map)
{
    const auto found = HeldMaps().find(host::Addr32(map));
    return found != HeldMaps().end() && found->second == Retired;
}

// Empties a loaded map that objects not prepared yet may still point at: they
// see none, and a later load of the key makes a new map. Its cobs were
// counted for no one.
void Retire(COL_tdst_ColMap* map)
{
    LOA_DeleteAddress(host::Addr32(map));
    nok::Free(map->ppst_Cobs.Get());
    map->ppst_Cobs = nullptr;
    map->uc_NbCobs = 0;
    HeldMaps().emplace(host::Addr32(map), Retired);
}

// Letting go of a map that no count covers (made here, or shared by hand).
bool LetGoUncounted(const COL_tdst_ObjectCollision* col, COL_tdst_ColMap* map)
{
    if (!map)
        return false;
    const auto found = HeldMaps().find(host::Addr32(map));
    if (found == HeldMaps().end())
    {
        if (LOA_GetPositionOfAddress(host::Addr32(map)) == LOA_C_NotLoaded)
            return true;
        // Loaded by key and held by no one yet: objects not prepared may
        // share it.
        Retire(map);
        return false;
    }
    if (found->second != host::Addr32(col))
        return false;
    HeldMaps().erase(found);
    return true;
}

// Frees a loaded map that the last part given it no longer points at.
void FreeGivenMap(COL_tdst_ColMap* map)
{
    const auto found = HeldMaps().find(host::Addr32(map));
    if (found == HeldMaps().end())
    {
        LOA_DeleteAddress(host::Addr32(map));
        COL_FreeLoadedColMap(map);
        return;
    }
    const uint32_t holder = found->second;
    if (holder != Retired && holder != Kept)
        return; // held by a part no count covers
    HeldMaps().erase(found);
    if (holder == Kept)
        COL_FreeHeldMap(map);
    else
        COL_FreeLoadedColMap(map);
}

bool IsKept(const COL_tdst_ColMap* map)
{
    const auto found = HeldMaps().find(host::Addr32(map));
    return found != HeldMaps().end() && found->second == Kept;
}

// One more map names the cob.
void CountCob(COL_tdst_Cob* cob)
{
    if (cob->pst_MaterialTable && cob->uw_UseCount == 0)
        cob->pst_MaterialTable->ul_UserCount++;
    cob->uw_UseCount++;
}

void DropMap(OBJ_tdst_GameObject* o, COL_tdst_ObjectCollision* col)
{
    COL_tdst_ColMap* map = col->pst_ColMap;
    const bool counted = IsKept(map);
    o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
    col->pst_ColMap = nullptr;
    if (COL_LetGoOfMap(col, map))
    {
        if (counted)
        {
            COL_FreeHeldMap(map);
            return;
        }
        LOA_DeleteAddress(host::Addr32(map));
        COL_FreeLoadedColMap(map);
        return;
    }
    // Objects still given it would drop it too.
    if (!HeldMaps().count(host::Addr32(map)))
        Retire(map);
}

void PrepareMap(OBJ_tdst_GameObject* o)
{
    CountGivenMaps();
    COL_tdst_ObjectCollision* col = CollisionOf(o);
    COL_tdst_ColMap* map = col ? col->pst_ColMap.Get() : nullptr;
    if (map && IsRetired(map))
    {
        // Another object sharing it dropped or freed it before it was held.
        o->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_ColMap;
        col->pst_ColMap = nullptr;
        if (COL_LetGoOfMap(col, map))
            COL_FreeLoadedColMap(map);
        return;
    }
    if (!map || map->uc_NbCobs == 0)
    {
        // The cob made from the geometry goes to this object's map alone.
        if (map)
            TakeOwnMap(o, map);
        else
            COL_AllocColMap(o);
        COL_AddCob(o, COL_C_TriangleMesh, nullptr, nullptr);
        return;
    }
    // A map with an empty slot is dropped before any of its cobs is counted:
    // the dropped map holds none of them.
    for (uint32_t i = 0; i < map->uc_NbCobs; i++)
        if (!map->ppst_Cobs.Get()[i])
        {
            DropMap(o, col);
            return;
        }
    map = TakeOwnMap(o, map);
    for (uint32_t i = 0; i < map->uc_NbCobs; i++)
    {
        COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i];
        CountCob(cob);
        if (cob->uc_Kind == COL_C_TriangleMesh)
        {
            // Streamed data carries the neighbours.
            if (!LOA_IsStreamedRead())
                COL_Mesh_ComputeNeighbours(cob);
            COL_MeshPartition_Build(o, 1, 0);
        }
    }
}

void DropZones(OBJ_tdst_GameObject* o)
{
    o->ul_IdentityFlags &= ~(OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE);
}

void PrepareZones(OBJ_tdst_GameObject* o)
{
    COL_tdst_ObjectCollision* col = CollisionOf(o);
    COL_tdst_DetectionZoneSet* set = col ? col->pst_Zones.Get() : nullptr;
    COL_tdst_ZoneSet* descriptor = set ? set->pst_Descriptor.Get() : nullptr;
    if (!descriptor)
    {
        DropZones(o);
        return;
    }
    if (set->pst_PreviousMatrix)
        MTX_Copy(set->pst_PreviousMatrix, OBJ_pst_GetGlobalMatrix(o));

    if (descriptor->uc_NbZones != set->uc_NbZones)
    {
        // The descriptor's zones, in order.
        for (uint32_t i = 0; set->pst_OwnZones && i < set->uc_NbOwn; i++)
            nok::Free(set->pst_OwnZones.Get()[i].p_Shape.Get());
        nok::Free(set->pst_OwnZones.Get());
        set->pst_OwnZones = nullptr;
        set->uc_NbOwn = 0;
        set->uc_NbZones = set->uc_NbShared = descriptor->uc_NbZones;
        nok::Free(set->ppst_Slots.Get());
        set->ppst_Slots = nullptr;
        if (set->uc_NbZones)
        {
            const uint32_t size = set->uc_NbZones * sizeof(uint32_t);
            auto* slots =
                static_cast<Ptr32<COL_tdst_DetectionZone>*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), size));
            for (uint32_t i = 0; i < set->uc_NbZones; i++)
                slots[i] = host::FromAddr32<COL_tdst_DetectionZone>(i);
            set->ppst_Slots = slots;
        }
        set->uw_OwnMask = 0;
    }

    for (uint32_t i = 0; i < set->uc_NbZones; i++)
    {
        const uint32_t index = set->ppst_Slots.Get()[i].Raw() & 0xFF;
        const bool own = i < 16 && ((set->uw_OwnMask >> i) & 1);
        COL_tdst_DetectionZone* zones = own ? set->pst_OwnZones.Get() : descriptor->pst_Zones.Get();
        const uint32_t count = own ? set->uc_NbOwn : descriptor->uc_NbZones;
        if (index > 16 || index >= count)
        {
            DropZones(o);
            return;
        }
        set->ppst_Slots.Get()[i] = zones + index;
    }
    descriptor->uw_UseCount++;
}
} // namespace

void COL_CountGivenMap(const COL_tdst_ObjectCollision* col)
{
    const uint32_t part = host::Addr32(col);
    std::vector<uint32_t>& waiting = WaitingParts();
    if (!GivenMaps().count(part) && std::find(waiting.begin(), waiting.end(), part) == waiting.end())
        waiting.push_back(part);
}

bool COL_LetGoOfMap(const COL_tdst_ObjectCollision* col, COL_tdst_ColMap* map)
{
    CountGivenMaps();
    const uint32_t part = host::Addr32(col);
    std::vector<uint32_t>& waiting = WaitingParts();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), part), waiting.end());
    const auto given = GivenMaps().find(part);
    if (given == GivenMaps().end())
        return LetGoUncounted(col, map);
    const uint32_t loaded = given->second;
    GivenMaps().erase(given);
    const bool last = --MapUsers()[loaded] == 0;
    if (last)
        MapUsers().erase(loaded);
    if (host::Addr32(map) != loaded)
    {
        // It holds a copy, or nothing any more.
        if (last)
            FreeGivenMap(host::FromAddr32<COL_tdst_ColMap>(loaded));
        return LetGoUncounted(col, map);
    }
    const auto held = HeldMaps().find(loaded);
    const uint32_t holder = held != HeldMaps().end() ? held->second : part;
    if (!last)
    {
        // The others given it take copies of it, its cobs counted meanwhile.
        if (holder == part && held != HeldMaps().end())
            held->second = Kept;
        return false;
    }
    if (holder != part && holder != Kept && holder != Retired)
        return false; // held by a part no count covers
    if (held != HeldMaps().end())
        HeldMaps().erase(held);
    return true;
}

void COL_KeepSharedMap(const COL_tdst_ColMap* map)
{
    CountGivenMaps();
    const uint32_t address = host::Addr32(map);
    if (!map || !MapUsers().count(address) || HeldMaps().count(address))
        return;
    for (uint32_t i = 0; map->ppst_Cobs && i < map->uc_NbCobs; i++)
        if (COL_tdst_Cob* cob = map->ppst_Cobs.Get()[i])
            CountCob(cob);
    HeldMaps()[address] = Kept;
}

void COL_ColMap_Init(OBJ_tdst_GameObject* o)
{
    if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap)
        PrepareMap(o);
    if (o->ul_IdentityFlags & (OBJ_C_IdentityFlag_ZDM | OBJ_C_IdentityFlag_ZDE))
        PrepareZones(o);
}
