// Load portals: records built when a script adds the gate, the crossing test
// and the main actor's per-frame check.
#include "WORportal.h"

#include <new>

#include "AImsg.h"
#include "COLinter.h"
#include "COLstruct.h"
#include "Math/MATHmatrix.h"
#include "Math/MATHvector.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "WORstruct.h"
#include "WORwolprivate.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"
#include "cLoader.h"
#include "WORdynload.h"

// Keeps each world's array of gates and finds, once per check, the gate the actor is at.
// WOR_AddPortal turns the object's matrix and bounding volume into a record, and the tests then
// read that record instead of the object. WOR_CheckLoadZones takes the nearest gate whose sphere
// holds the actor, asks the loader for its list and, on a crossing, notifies the targets, switches
// the list and moves the actor to the destination world. The approached pointer carries a gate
// over to the next check, so that an actor who has left the sphere in between can still cross it.
WOR_tdst_Portal* WOR_gpst_ApproachedPortal = nullptr;

namespace
{
void* AllocOrThrow(uint32_t size)
{
    return Allocator::MallocOrThrow(nok::GetMainAllocator(), size);
}

// The index holds only until the next removal, since WOR_RemovePortal moves the last portal into
// the freed slot.
int32_t FindPortal(const WOR_tdst_World* w, const OBJ_tdst_GameObject* object)
{
    for (uint32_t i = 0; i < w->ul_NbPortals; ++i)
        if (w->ppst_Portals.Get()[i]->pst_Object.Get() == object)
            return static_cast<int32_t>(i);
    return -1;
}

// Compares addresses and never reads the portal, so it may be asked about a pointer whose record
// is already freed. A null world holds none.
bool HoldsPortal(const WOR_tdst_World* w, const WOR_tdst_Portal* portal)
{
    for (uint32_t i = 0; w && i < w->ul_NbPortals; ++i)
        if (w->ppst_Portals.Get()[i].Get() == portal)
            return true;
    return false;
}

// A snapshot of the object's matrix and volume at this moment: a gate object that moves later
// keeps the plane, sphere and box built here. The object must have a bounding volume.
void BuildPortal(WOR_tdst_Portal* p, OBJ_tdst_GameObject* object)
{
    const MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(object);
    const OBJ_tdst_BV* bv = object->pst_BV;
    const float radius = OBJ_BV_Radius(bv);
    p->st_Origin = m->st_T;
    OBJ_BV_GetGlobalCenter(object, &p->st_Centre);
    // The object's Y axis is the direction of passage: WOR_PortalCrossed accepts only positions on
    // the side it points to.
    p->st_Normal = m->st_Y;
    p->f_RadiusSqr = radius * radius;
    p->pst_Object = object;
    MATH_InvertMatrix(&p->st_InvMatrix, m);
    // The gate's box is the sphere's box in the object's frame; it always
    // reaches a little behind the plane and two units up so that a walking
    // actor's position falls inside.
    p->st_BoxMin = {bv->st_Min.x - radius, bv->st_Min.y - radius, bv->st_Min.z - radius};
    p->st_BoxMax = {bv->st_Min.x + radius, bv->st_Min.y + radius, bv->st_Min.z + radius};
    // With a volume centre at y 2 and radius 1.5, the box runs from 0.5 to 3.5 and its floor drops
    // to -0.1. With centre 0 and radius 0.5, it runs from -0.5 to 0.5 and its top rises to 2.
    if (p->st_BoxMin.y > -0.1f)
        p->st_BoxMin.y = -0.1f;
    if (p->st_BoxMax.y < 2.0f)
        p->st_BoxMax.y = 2.0f;
}

cLoader* Loader()
{
    return WOR_b_HasLoader() ? cLoader::GetCurrent() : nullptr;
}

void GiveSlice()
{
    if (cLoader* loader = Loader())
        loader->GiveSlice();
}
} // namespace

// The object must already have its world. When it has a portal there, the keys and targets of the
// new call are ignored. The target pointers are copied, so the caller keeps its own array.
uint32_t WOR_AddPortal(OBJ_tdst_GameObject* object, uint32_t worldKey, uint32_t wolKey,
                       OBJ_tdst_GameObject* const* targets, uint32_t nbTargets, uint32_t removalMayYield)
{
    WOR_tdst_World* w = object->pst_World;
    const int32_t existing = FindPortal(w, object);
    if (existing >= 0)
        return static_cast<uint32_t>(existing);

    auto* p = new (AllocOrThrow(sizeof(WOR_tdst_Portal))) WOR_tdst_Portal{};
    // The world's count is raised only at the very end, so a throw in here leaves no half-built
    // portal within the counted part of the array.
    try
    {
        if (nbTargets)
        {
            auto* t = static_cast<Ptr32<OBJ_tdst_GameObject>*>(
                AllocOrThrow(nbTargets * static_cast<uint32_t>(sizeof(Ptr32<OBJ_tdst_GameObject>))));
            for (uint32_t i = 0; i < nbTargets; ++i)
                t[i] = targets[i];
            // Given to the record before the array grows, so that WOR_FreePortal in the catch
            // frees it too.
            p->ppst_Targets = t;
        }
        auto* grown = static_cast<Ptr32<WOR_tdst_Portal>*>(
            Allocator::ReallocOrThrow(nok::GetMainAllocator(), w->ppst_Portals.Get(),
                                      (w->ul_NbPortals + 1) * static_cast<uint32_t>(sizeof(Ptr32<WOR_tdst_Portal>))));
        w->ppst_Portals = grown;
    }
    catch (...)
    {
        WOR_FreePortal(p);
        throw;
    }
    p->ul_NbTargets = nbTargets;
    p->ul_WolKey = wolKey;
    p->ul_WorldKey = worldKey;
    p->ul_RemovalMayYield = removalMayYield;
    BuildPortal(p, object);
    w->ppst_Portals.Get()[w->ul_NbPortals] = p;
    // With 2 portals the new one goes into slot 2, 2 is returned and the count becomes 3.
    return w->ul_NbPortals++;
}

// Leaves the world's array alone: a caller whose world still lists the portal has to drop that
// entry itself.
void WOR_FreePortal(WOR_tdst_Portal* portal)
{
    if (!portal)
        return;
    if (WOR_gpst_ApproachedPortal == portal)
        WOR_gpst_ApproachedPortal = nullptr;
    nok::Free(portal->ppst_Targets.Get());
    nok::Free(portal);
}

void WOR_RemovePortal(OBJ_tdst_GameObject* object)
{
    WOR_tdst_World* w = object->pst_World;
    const int32_t i = w ? FindPortal(w, object) : -1;
    if (i < 0)
        return;
    Ptr32<WOR_tdst_Portal>* portals = w->ppst_Portals.Get();
    // The approached pointer stays: the next check no longer finds it in the
    // array and forgets it.
    WOR_tdst_Portal* p = portals[i];
    nok::Free(p->ppst_Targets.Get());
    nok::Free(p);
    // The last portal fills the hole, so the order is not kept: removing index 1 of 4 moves portal
    // 3 into slot 1 and leaves 3.
    portals[i] = portals[--w->ul_NbPortals];
    if (!w->ul_NbPortals)
    {
        nok::Free(portals);
        w->ppst_Portals = nullptr;
    }
}

// The squared distance is written even when the answer is false. An actor exactly on the sphere is
// out of range.
bool WOR_PortalInRange(const WOR_tdst_Portal* portal, const OBJ_tdst_GameObject* actor, float* distSqr)
{
    MATH_tdst_Vector v;
    VEC_Sub(&v, &OBJ_pst_GetGlobalMatrix(actor)->st_T, &portal->st_Centre);
    *distSqr = VEC_SqrLength(&v);
    return *distSqr < portal->f_RadiusSqr;
}

bool WOR_PortalCrossed(const WOR_tdst_Portal* portal, const OBJ_tdst_GameObject* actor)
{
    const MATH_tdst_Vector* pos = &OBJ_pst_GetGlobalMatrix(actor)->st_T;
    MATH_tdst_Vector v;
    VEC_Sub(&v, pos, &portal->st_Origin);
    // A position on the plane itself has not crossed yet.
    if (VEC_Dot(&v, &portal->st_Normal) <= 0.0f)
        return false;
    if (COL_IsPointInTransformedBox(&portal->st_BoxMin, &portal->st_BoxMax, pos, &portal->st_InvMatrix))
        return true;
    MATH_tdst_Vector previous, move, hit;
    // A fast actor may already be beyond the box. Going from 3 units behind the plane to 5 in
    // front, it is outside a box that reaches 2, but the point where its move cut the plane can
    // still lie inside.
    COL_GetPreviousPosition(actor, &previous);
    VEC_Sub(&move, pos, &previous);
    if (!COL_SegmentIntersectPlane(&previous, &move, &portal->st_Origin, &portal->st_Normal, &hit))
        return false;
    return COL_IsPointInTransformedBox(&portal->st_BoxMin, &portal->st_BoxMax, &hit, &portal->st_InvMatrix) != 0;
}

void WOR_PortalNotify(const WOR_tdst_Portal* portal)
{
    for (uint32_t i = 0; i < portal->ul_NbTargets; ++i)
        if (OBJ_tdst_GameObject* t = portal->ppst_Targets.Get()[i])
            AI_MSGSendTypeIdParam(t, WOR_C_PortalMsgType, WOR_C_PortalMsgId, static_cast<int32_t>(portal->ul_WolKey));
}

void WOR_CheckLoadZones(OBJ_tdst_GameObject* actor)
{
    WOR_tdst_World* w = actor->pst_World;
    WOR_tdst_Portal* chosen = nullptr;
    float best = 0.0f;
    for (uint32_t i = 0; w && i < w->ul_NbPortals; ++i)
    {
        WOR_tdst_Portal* p = w->ppst_Portals.Get()[i];
        float d;
        // At equal distances the portal that comes first in the array stays chosen.
        if (WOR_PortalInRange(p, actor, &d) && (!chosen || d < best))
        {
            chosen = p;
            best = d;
        }
    }
    if (!chosen)
    {
        WOR_tdst_Portal* approached = WOR_gpst_ApproachedPortal;
        // Cleared before the tests, so that a failed one forgets the gate; only the branch for a
        // gate not yet crossed sets it again.
        WOR_gpst_ApproachedPortal = nullptr;
        // Still in the array is checked first: a removed portal is freed.
        if (!approached || !HoldsPortal(w, approached) || !WOR_PortalCrossed(approached, actor))
        {
            GiveSlice();
            return;
        }
        chosen = approached;
    }
    cLoader* loader = Loader();
    if (loader)
    {
        // Streams the gate's list in while the actor comes nearer.
        loader->SetRequest(chosen->ul_WolKey, chosen->ul_RemovalMayYield);
        loader->GiveSlice();
    }
    if (!WOR_PortalCrossed(chosen, actor))
    {
        WOR_gpst_ApproachedPortal = chosen;
        return;
    }
    // Both keys are copied first, so that nothing reads the record once the messages are sent and
    // the list is switched.
    const uint32_t wolKey = chosen->ul_WolKey;
    const uint32_t worldKey = chosen->ul_WorldKey;
    WOR_PortalNotify(chosen);
    WOR_gpst_ApproachedPortal = nullptr;
    if (loader)
        loader->SwitchToWOL(wolKey, true);
    else
        WOR_LoadWOL(wolKey, 0);
    g_PCClock.m_i_RepeatFrame = 1;
    // The actor keeps its present world when no loaded world has the destination key.
    if (WOR_tdst_World* target = WOR_pst_LoadedWorldOfKey(worldKey))
        actor->pst_World = target;
}
