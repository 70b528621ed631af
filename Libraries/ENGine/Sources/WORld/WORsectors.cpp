/*
 * Keeps a registry of sectors and portals, and on each view hides or shows the objects of the
 * worlds around the camera. Marker objects supply the boxes and loader handles name the worlds;
 * the sectors refer to their portals by index in the portal table. The display pass finds the one
 * sector that holds the eye, builds object lists in the worlds when first needed, hides the
 * neighbours, then reveals what a frustum narrowed to a visible portal still sees. It works on the
 * global frustum, which must already be set from the same camera and is set back after each
 * narrowing.
 */
#include "WORsectors.h"

#include "LOAhandle.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "WORdisplay.h"
#include "WORfrustum.h"
#include "WORloading.h"
#include "WORstruct.h"

#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "base/memory/Allocator.h"

#include <cmath>
#include <algorithm>
#include <cstring>

SECT_tdst_Sectors SECT_gst_Sectors;

namespace
{
void* AllocZero(uint32_t size)
{
    void* p = Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
    std::memset(p, 0, size);
    return p;
}

WOR_tdst_World* WorldOf(const LOA_tdst_Handle* handle)
{
    // The address stays 0 for a null handle, so callers must test the result before using it as a
    // world.
    uint32_t address = 0;
    if (handle)
        LOA_Handle_GetAddress(handle, &address);
    return host::FromAddr32<WOR_tdst_World>(address);
}

// A marker's box placed at its translation.
void BoxOf(const OBJ_tdst_BV* bv, const MATH_tdst_Vector* at, MATH_tdst_Vector* min, MATH_tdst_Vector* max)
{
    // Only the translation is applied: a rotation or scale of the marker does not change its box,
    // which stays aligned to the world axes.
    VEC_Add(min, &bv->st_Min, at);
    VEC_Add(max, &bv->st_Max, at);
}

bool Holds(const SECT_tdst_Sector& s, const MATH_tdst_Vector& p)
{
    if (!s.pst_BV || !s.pst_Position)
        return false;
    MATH_tdst_Vector min, max;
    BoxOf(s.pst_BV, s.pst_Position, &min, &max);
    // Both bounds are inclusive, so a point on a face shared by two boxes is in both. With boxes
    // from x 0 to 10 and 10 to 20, an eye at x 10 counts twice and the display pass then takes no
    // sector as current.
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

int32_t SectorOfHandle(const LOA_tdst_Handle* handle)
{
    // Handles are compared by pointer, not by key. The result is -1 for a world that a portal
    // names but that is not registered as a sector.
    for (uint32_t i = 0; i < SECT_gst_Sectors.ul_NbSectors; ++i)
        if (SECT_gst_Sectors.ast_Sectors[i].pst_World.Get() == handle)
            return static_cast<int32_t>(i);
    return -1;
}

SECT_tdst_ObjectList* ListOf(const WOR_tdst_World* w)
{
    // The world stores its list as a plain byte pointer. This only reads it, so null means either
    // no world or a list not built yet.
    return w ? reinterpret_cast<SECT_tdst_ObjectList*>(w->p_Sectors.Get()) : nullptr;
}

void SetHidden(const SECT_tdst_ObjectList* list, bool hidden)
{
    // A null list and null slots are passed over, so a neighbour whose world is not loaded needs
    // no special case in the caller.
    for (uint32_t i = 0; list && i < list->ul_Count; ++i)
        if (OBJ_tdst_GameObject* o = list->ppst_Objects.Get()[i])
        {
            if (hidden)
                o->ul_StatusFlags |= OBJ_C_StatusFlag_SectoHide;
            else
                o->ul_StatusFlags &= ~OBJ_C_StatusFlag_SectoHide;
        }
}

// Unit vector of v; false for a null one.
bool Normalised(MATH_tdst_Vector* v)
{
    const float l = VEC_Length(v);
    // Written as a negated test so that a NaN length fails too. On failure the vector is left as
    // it was.
    if (!(l > 0.0f) || !std::isfinite(l))
        return false;
    VEC_MulInPlace(v, 1.0f / l);
    return true;
}

// The display pass keeps 8 neighbours and 8 portals to each: what lies
// beyond is told once, when the lists are made.
void WarnPastPassTables(const SECT_tdst_Sector& s)
{
    const SECT_tdst_Sectors& g = SECT_gst_Sectors;
    // One slot per portal is enough: even when each portal leads to a different world, there are
    // no more neighbours than portals in the sector's list.
    const LOA_tdst_Handle* others[SECT_C_MaxPortalsPerSector];
    uint32_t counts[SECT_C_MaxPortalsPerSector] = {};
    uint32_t n = 0;
    for (uint32_t k = 0; k < s.uc_NbPortals; ++k)
    {
        const SECT_tdst_Portal& p = g.ast_Portals[s.auc_Portals[k]];
        const LOA_tdst_Handle* other =
            p.pst_WorldA.Get() == s.pst_World.Get() ? p.pst_WorldB.Get() : p.pst_WorldA.Get();
        uint32_t i = 0;
        while (i < n && others[i] != other)
            ++i;
        if (i == n)
            others[n++] = other;
        // Equality, not a greater-than test, gives one line per neighbour however many portals
        // follow: with a limit of 8, the ninth portal logs and the tenth and eleventh do not.
        if (++counts[i] == SECT_C_MaxPortalsPerNeighbour + 1)
            PCLog_Printf("[Error] SECT_RebuildPortalLists() - Sector 0x%08X has more than %u portals to 0x%08X\n",
                         LOA_Handle_GetKey(s.pst_World), SECT_C_MaxPortalsPerNeighbour, LOA_Handle_GetKey(other));
    }
    if (n > SECT_C_MaxNeighbours)
        PCLog_Printf("[Error] SECT_RebuildPortalLists() - Sector 0x%08X has more than %u neighbours\n",
                     LOA_Handle_GetKey(s.pst_World), SECT_C_MaxNeighbours);
}

// One adjoining sector during a display pass, with the portals that lead to it and the cull result
// of each. The two arrays run in parallel up to ul_NbPortals; b_Seen is true once a stored portal
// is not culled.
struct Neighbour
{
    int32_t i_Sector;
    bool b_Seen;
    uint32_t ul_NbPortals;
    int32_t ai_Portals[SECT_C_MaxPortalsPerNeighbour];
    bool ab_Culled[SECT_C_MaxPortalsPerNeighbour];
};
} // namespace

void SECT_AddSector(uint32_t worldKey, OBJ_tdst_GameObject* marker)
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    // The box is what places the sector, so a marker without one is ignored without a log line.
    if (!marker || !marker->pst_BV)
        return;
    if (g.ul_NbSectors >= SECT_C_MaxSectors)
    {
        PCLog_Printf("[Error] SECT_AddSector() - Too many sectors, world 0x%08X is not a sector\n", worldKey);
        return;
    }
    // The handle got here stays with the entry until SECT_RemoveSector or SECT_Reset releases it.
    LOA_tdst_Handle* h = LOA_Handle_GetByKey(worldKey);
    if (!h)
        return;
    SECT_tdst_Sector& s = g.ast_Sectors[g.ul_NbSectors++];
    // A slot can hold data of a sector removed earlier, so it is cleared before it is filled.
    s = SECT_tdst_Sector{};
    s.pst_World = h;
    s.pst_BV = marker->pst_BV;
    // The entry keeps a pointer into the marker's matrix, not a copy. The box therefore follows
    // the marker, and the marker's matrix and box must stay in place as long as the entry is
    // registered.
    s.pst_Position = &OBJ_pst_GetGlobalMatrix(marker)->st_T;
    // Portals may have been added before this sector; the rebuild lets it pick up those that
    // already name its world.
    SECT_RebuildPortalLists();
}

void SECT_AddPortal(uint32_t worldKeyA, uint32_t worldKeyB, OBJ_tdst_GameObject* marker)
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    if (!marker || !marker->pst_BV)
        return;
    if (g.ul_NbPortals >= SECT_C_MaxPortals)
    {
        PCLog_Printf("[Error] SECT_AddPortal() - Too many portals, 0x%08X to 0x%08X is not a portal\n", worldKeyA,
                     worldKeyB);
        return;
    }
    LOA_tdst_Handle* a = LOA_Handle_GetByKey(worldKeyA);
    LOA_tdst_Handle* b = a ? LOA_Handle_GetByKey(worldKeyB) : nullptr;
    if (!b)
    {
        // A portal needs both ends. When the second handle cannot be had, the first is given back,
        // since no entry will own it.
        LOA_Handle_Release(a);
        return;
    }
    g.ast_Portals[g.ul_NbPortals++] = {a, b, marker->pst_BV.Get(), &OBJ_pst_GetGlobalMatrix(marker)->st_T};
    SECT_RebuildPortalLists();
}

void SECT_RemoveSector(uint32_t worldKey)
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    for (uint32_t i = 0; i < g.ul_NbSectors; ++i)
    {
        LOA_tdst_Handle* h = g.ast_Sectors[i].pst_World;
        if (LOA_Handle_GetKey(h) != worldKey)
            continue;
        // pst_Current borrows the sector's handle without a reference of its own, so it must be
        // dropped before that handle is released.
        if (g.pst_Current.Get() == h)
            g.pst_Current = nullptr;
        LOA_Handle_Release(h);
        // The last sector fills the hole, so order is not kept. No rebuild is needed: the portal
        // lists hold portal indices, which do not change here, and the moved sector takes its own
        // list along.
        g.ast_Sectors[i] = g.ast_Sectors[--g.ul_NbSectors];
        return;
    }
}

void SECT_RemovePortal(uint32_t worldKeyA, uint32_t worldKeyB)
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    for (uint32_t i = 0; i < g.ul_NbPortals; ++i)
    {
        SECT_tdst_Portal& p = g.ast_Portals[i];
        // The keys must come in the order given to SECT_AddPortal: a portal added as A, B is not
        // found as B, A. Of several equal portals only the first is removed.
        if (LOA_Handle_GetKey(p.pst_WorldA) != worldKeyA || LOA_Handle_GetKey(p.pst_WorldB) != worldKeyB)
            continue;
        LOA_Handle_Release(p.pst_WorldA);
        LOA_Handle_Release(p.pst_WorldB);
        // The last portal changes index when it fills the hole, so the lists must be rebuilt. With
        // 5 portals and number 1 removed, number 4 becomes 1, and a list still holding 4 would
        // point past the end.
        p = g.ast_Portals[--g.ul_NbPortals];
        SECT_RebuildPortalLists();
        return;
    }
}

void SECT_RebuildPortalLists()
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    for (uint32_t i = 0; i < g.ul_NbSectors; ++i)
    {
        SECT_tdst_Sector& s = g.ast_Sectors[i];
        // Resetting the count is enough to empty the list; index bytes beyond it are not read.
        s.uc_NbPortals = 0;
        for (uint32_t p = 0; p < g.ul_NbPortals; ++p)
        {
            const SECT_tdst_Portal& portal = g.ast_Portals[p];
            if (portal.pst_WorldA.Get() != s.pst_World.Get() && portal.pst_WorldB.Get() != s.pst_World.Get())
                continue;
            if (s.uc_NbPortals == SECT_C_MaxPortalsPerSector)
            {
                PCLog_Printf("[Error] SECT_RebuildPortalLists() - Sector 0x%08X touches more than %u portals\n",
                             LOA_Handle_GetKey(s.pst_World), SECT_C_MaxPortalsPerSector);
                break;
            }
            // The index fits a byte because the portal table holds at most 64 entries.
            s.auc_Portals[s.uc_NbPortals++] = static_cast<uint8_t>(p);
        }
        WarnPastPassTables(s);
    }
}

void SECT_Reset()
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    // Only the handles are released here. Object lists belong to their worlds and are freed by
    // SECT_FreeObjectList.
    for (uint32_t i = 0; i < g.ul_NbSectors; ++i)
        LOA_Handle_Release(g.ast_Sectors[i].pst_World);
    for (uint32_t i = 0; i < g.ul_NbPortals; ++i)
    {
        LOA_Handle_Release(g.ast_Portals[i].pst_WorldA);
        LOA_Handle_Release(g.ast_Portals[i].pst_WorldB);
    }
    g.ul_NbSectors = g.ul_NbPortals = 0;
    g.pst_Current = nullptr;
}

SECT_tdst_ObjectList* SECT_BuildSectorObjects(LOA_tdst_Handle* handle)
{
    WOR_tdst_World* w = WorldOf(handle);
    if (!w)
        return nullptr;
    // An existing list is returned as it is, without another scan of the world's table. A world
    // with no suitable object also keeps a list, of count 0, so it is not scanned on every pass.
    if (SECT_tdst_ObjectList* list = ListOf(w))
        return list;
    OBJ_tdst_GameObject* objects[SECT_C_MaxObjects];
    uint32_t count = 0;
    const TAB_tdst_Table* t = &w->st_AllWorldObjects;
    for (TAB_tdst_PairElem* e = TAB_PairTable_First(t); t->p_Table && e < TAB_PairTable_End(t); ++e)
    {
        if (TAB_IsFreeOrEmpty(e->ul_Ptr))
            continue;
        auto* o = host::FromAddr32<OBJ_tdst_GameObject>(e->ul_Ptr);
        const uint32_t id = o->ul_IdentityFlags;
        // Takes objects that have a visual or an animation, and leaves out generated ones even
        // when they have either.
        if (!(id & (OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Anims)) || (id & OBJ_C_IdentityFlag_Generated))
            continue;
        if (count == SECT_C_MaxObjects)
        {
            PCLog_Printf("[Error] SECT_BuildSectorObjects() - World 0x%08X has more than %u sector objects\n",
                         w->ul_Key, SECT_C_MaxObjects);
            break;
        }
        objects[count++] = o;
    }
    auto* list = static_cast<SECT_tdst_ObjectList*>(AllocZero(sizeof(SECT_tdst_ObjectList)));
    SECT_NewObjectList(list, objects, count);
    w->p_Sectors = reinterpret_cast<uint8_t*>(list);
    return list;
}

// Overwrites the array pointer without freeing it, so the list passed in must not own an array. An
// empty source leaves the pointer null and allocates nothing.
void SECT_NewObjectList(SECT_tdst_ObjectList* list, OBJ_tdst_GameObject* const* source, uint32_t count)
{
    list->ul_Count = count;
    list->ppst_Objects = nullptr;
    if (count == 0)
        return;
    // 4 is the size of a Ptr32 slot, not of a native pointer.
    auto* a = static_cast<Ptr32<OBJ_tdst_GameObject>*>(AllocZero(count * 4));
    for (uint32_t i = 0; i < count; ++i)
        a[i] = source[i];
    list->ppst_Objects = a;
}

void SECT_FreeObjectList(WOR_tdst_World* w)
{
    SECT_tdst_ObjectList* list = ListOf(w);
    if (!list)
        return;
    nok::Free(list->ppst_Objects.Get());
    nok::Free(list);
    // Clearing the pointer keeps later passes off the freed memory and makes the next
    // SECT_BuildSectorObjects scan the world again.
    w->p_Sectors = nullptr;
}

void SECT_ForgetObject(OBJ_tdst_GameObject* o)
{
    // The list is found through the object's world, so this must run while that pointer is still
    // set.
    SECT_tdst_ObjectList* list = o ? ListOf(o->pst_World) : nullptr;
    if (!list || !list->ppst_Objects)
        return;
    Ptr32<OBJ_tdst_GameObject>* a = list->ppst_Objects.Get();
    // Closes the gaps in place and keeps the order: forgetting a in a, b, a, c leaves b, c and a
    // count of 2. The array is not reallocated.
    Ptr32<OBJ_tdst_GameObject>* end = std::remove(a, a + list->ul_Count, Ptr32<OBJ_tdst_GameObject>(o));
    list->ul_Count = static_cast<uint32_t>(end - a);
}

void SECT_ShowVisibleObjects(const SECT_tdst_ObjectList* list)
{
    for (uint32_t i = 0; list && i < list->ul_Count; ++i)
    {
        OBJ_tdst_GameObject* o = list->ppst_Objects.Get()[i];
        // Flags are only cleared here, never set, so calls for several portals add up: an object
        // seen through one stays shown when the next does not reach it. Testing the flag first
        // saves the cull test for objects already shown.
        if (o && (o->ul_StatusFlags & OBJ_C_StatusFlag_SectoHide) && !OBJ_IsCulled(o))
            o->ul_StatusFlags &= ~OBJ_C_StatusFlag_SectoHide;
    }
}

void SECT_NarrowFrustumToPortal(const SECT_tdst_Portal* portal, const VIEW_tdst_Camera* camera)
{
    // The planes are changed in this registry copy, so the caller's camera stays intact and can
    // restore the full frustum afterwards.
    VIEW_tdst_Camera& c = SECT_gst_Sectors.st_CameraBackup;
    c = *camera;
    MATH_tdst_Vector min, max;
    BoxOf(portal->pst_BV, portal->pst_Position, &min, &max);
    MATH_tdst_Vector corners[8];
    // The three low bits of i pick max or min for x, y and z: corner 5, binary 101, is max x, min
    // y, max z.
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};

    // A portal too far to the side or behind narrows nothing.
    for (const MATH_tdst_Vector& p : corners)
    {
        MATH_tdst_Vector d;
        VEC_Sub(&d, &p, &c.st_Matrix.st_T);
        // One such corner is enough to give up. OBJ_SetupFrustum has not run yet, so the global
        // frustum stays as the caller left it. An eye exactly on a corner has no direction and
        // ends here too.
        if (!Normalised(&d) || VEC_Dot(&d, &c.st_Matrix.st_Z) < SECT_C_PortalMinDot)
            return;
    }
    // The frustum planes are compared and rebuilt in view space, with the eye at the origin, so a
    // plane through the eye needs only a normal.
    for (MATH_tdst_Vector& p : corners)
        MATH_TransformPoint(&p, &c.st_ViewMatrix, &p);

    // Sides in the order fourth, first, third, second, each with the
    // component that its corners drop, the one it picks and which extreme.
    struct Side
    {
        MATH_tdst_Vector* normal;
        int dropped; // 0 x, 1 y
        bool smallest;
    };
    const Side sides[4] = {
        {&c.st_PlaneRight, 1, true},
        {&c.st_PlaneTop, 0, true},
        {&c.st_PlaneLeft, 1, false},
        {&c.st_PlaneBottom, 0, false},
    };
    for (const Side& side : sides)
    {
        bool keep = false;
        int chosen = -1;
        // Unit vector components lie between -1 and 1, so the first usable corner always replaces
        // 10 or -10.
        float best = side.smallest ? 10.0f : -10.0f;
        for (int i = 0; i < 8 && !keep; ++i)
        {
            MATH_tdst_Vector q = corners[i];
            (side.dropped == 0 ? q.x : q.y) = 0.0f;
            if (!Normalised(&q))
                continue;
            // A corner on the negative side of the camera's own plane means the portal reaches
            // past that side. Moving the plane to the portal would then widen the view, so the
            // plane is kept.
            if (VEC_Dot(&q, side.normal) < 0.0f)
            {
                keep = true;
                break;
            }
            const float v = side.dropped == 1 ? q.x : q.y;
            if (side.smallest ? v < best : v > best)
            {
                best = v;
                chosen = i;
            }
        }
        if (keep || chosen < 0)
            continue;
        MATH_tdst_Vector k = corners[chosen];
        if (!Normalised(&k))
            continue;
        // Each normal is perpendicular to the chosen corner's direction, which puts the plane
        // through the eye and that corner. For k = (0.6, 0, 0.8) the right normal is (0.8, 0,
        // -0.6), and their dot product is 0.48 - 0.48 = 0.
        if (side.normal == &c.st_PlaneRight)
            *side.normal = {k.z, 0.0f, -k.x};
        else if (side.normal == &c.st_PlaneTop)
            *side.normal = {0.0f, k.z, -k.y};
        else if (side.normal == &c.st_PlaneLeft)
            *side.normal = {-k.z, 0.0f, k.x};
        else
            *side.normal = {0.0f, -k.z, k.y};
    }
    OBJ_SetupFrustum(&c);
}

void SECT_DisplayPass(const VIEW_tdst_Camera* camera, WOR_tdst_World* world)
{
    SECT_tdst_Sectors& g = SECT_gst_Sectors;
    const MATH_tdst_Vector& eye = camera->st_Matrix.st_T;
    int32_t inside = -1;
    uint32_t holding = 0;
    for (uint32_t i = 0; i < g.ul_NbSectors; ++i)
        if (Holds(g.ast_Sectors[i], eye))
        {
            inside = static_cast<int32_t>(i);
            ++holding;
        }
    // With overlapping sectors the index is only that of the last holder, so it is used only when
    // a single sector holds the eye.
    const SECT_tdst_Sector* current = holding == 1 ? &g.ast_Sectors[inside] : nullptr;
    if (!current || !WorldOf(current->pst_World))
    {
        // On leaving the sectors, the hidden flag is cleared once over the world's display list;
        // with pst_Current then null, later passes outside skip the walk.
        if (g.pst_Current && world)
            for (LST_tdst_Node* n = world->st_DisplayList.pst_First; n; n = n->pst_Next)
                host::FromAddr32<OBJ_tdst_GameObject>(n->ul_Value)->ul_StatusFlags &= ~OBJ_C_StatusFlag_SectoHide;
        g.pst_Current = nullptr;
        return;
    }
    g.pst_Current = current->pst_World;
    const SECT_tdst_ObjectList* own = SECT_BuildSectorObjects(current->pst_World);

    // Neighbours beyond the table, and portals beyond a neighbour's, are
    // left out: they stay as earlier passes left them.
    Neighbour neighbours[SECT_C_MaxNeighbours];
    uint32_t nbNeighbours = 0;
    for (uint32_t k = 0; k < current->uc_NbPortals; ++k)
    {
        const int32_t p = current->auc_Portals[k];
        const SECT_tdst_Portal& portal = g.ast_Portals[p];
        const LOA_tdst_Handle* other =
            portal.pst_WorldA.Get() == current->pst_World.Get() ? portal.pst_WorldB.Get() : portal.pst_WorldA.Get();
        const int32_t sector = SectorOfHandle(other);
        if (sector < 0)
            continue;
        // Built here so that ListOf finds the list in the second loop.
        SECT_BuildSectorObjects(g.ast_Sectors[sector].pst_World);
        Neighbour* n = nullptr;
        for (uint32_t i = 0; i < nbNeighbours && !n; ++i)
            if (neighbours[i].i_Sector == sector)
                n = &neighbours[i];
        if (!n)
        {
            // Goes on instead of stopping, because a later portal may lead to a neighbour already
            // in the table.
            if (nbNeighbours == SECT_C_MaxNeighbours)
                continue;
            n = &neighbours[nbNeighbours++];
            *n = Neighbour{sector, false, 0, {}, {}};
        }
        if (n->ul_NbPortals == SECT_C_MaxPortalsPerNeighbour)
            continue;
        MATH_tdst_Vector min, max;
        BoxOf(portal.pst_BV, portal.pst_Position, &min, &max);
        // All portals are tested in this first loop, against the full camera frustum, before the
        // second loop starts to narrow it.
        const bool culled = OBJ_FrustumTestBox(&min, &max, nullptr) != 0;
        n->ai_Portals[n->ul_NbPortals] = p;
        n->ab_Culled[n->ul_NbPortals++] = culled;
        n->b_Seen = n->b_Seen || !culled;
    }

    for (uint32_t i = 0; i < nbNeighbours; ++i)
    {
        const Neighbour& n = neighbours[i];
        const SECT_tdst_ObjectList* list = ListOf(WorldOf(g.ast_Sectors[n.i_Sector].pst_World));
        // Everything is hidden first, even for an unseen neighbour; the visible portals then
        // uncover their share.
        SetHidden(list, true);
        if (!n.b_Seen)
            continue;
        for (uint32_t k = 0; k < n.ul_NbPortals; ++k)
        {
            if (n.ab_Culled[k])
                continue;
            SECT_NarrowFrustumToPortal(&g.ast_Portals[n.ai_Portals[k]], camera);
            SECT_ShowVisibleObjects(list);
            // The next portal must start from the full view, not from the narrowed one.
            OBJ_SetupFrustum(camera);
        }
    }
    // Done last, so an object that is also in a neighbour's list ends up shown.
    SetHidden(own, false);
}
