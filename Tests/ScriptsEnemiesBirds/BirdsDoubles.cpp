// The stand-ins of the bird tests: vertical rays meet a floor or a
// ceiling, sideways rays the object asked for; zones, contacts, actions,
// dynamics and the instancer answer from and record into BirdsDoubles; a
// copy of the flock template is a fresh bat on the bench.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_objcreate.h"
#include "BirdsBench.h"
#include "GameFlowManagers.h"

namespace
{
// The meeting point of the last ray, shared by the cast and AI_COLGetRayHitPoint for whatever
// object asks. A vertical ray that meets nothing leaves the former point here, and
// BirdsDoubles::Reset does not clear it, so it is meaningful only right after a cast that returned
// an object.
MATH_tdst_Vector g_Hit{};

template <class T> T Find(const std::map<OBJ_tdst_GameObject*, T>& m, OBJ_tdst_GameObject* o, T none)
{
    auto it = m.find(o);
    return it == m.end() ? none : it->second;
}
} // namespace

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t,
                                         int32_t, int32_t, int32_t)
{
    // Only a ray with x and y exactly zero counts as vertical; the slightest slant is answered by
    // SideHit. The hit point is then the ray's full end, and it is written even when SideHit is
    // null.
    if (ray->x != 0.0f || ray->y != 0.0f)
    {
        BirdsDoubles::LastSideRay = *ray;
        g_Hit = {origin->x + ray->x, origin->y + ray->y, origin->z + ray->z};
        return BirdsDoubles::SideHit;
    }
    const float end = origin->z + ray->z;
    // The ray has to span the level, ends included. From z 3 a ray of -5 ends at -2 and meets a
    // floor at 0, while a ray of -2 ends at 1 and falls through to nullptr.
    if (ray->z < 0.0f && BirdsDoubles::Floor && end <= BirdsDoubles::FloorZ && origin->z >= BirdsDoubles::FloorZ)
        g_Hit = {origin->x, origin->y, BirdsDoubles::FloorZ};
    else if (ray->z > 0.0f && BirdsDoubles::Ceiling && end >= BirdsDoubles::CeilingZ &&
             origin->z <= BirdsDoubles::CeilingZ)
        g_Hit = {origin->x, origin->y, BirdsDoubles::CeilingZ};
    else
        return nullptr;
    return BirdsDoubles::Geometry;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Hit;
    return out;
}

// Hands out the whole list in the order the test filled it, whatever the other arguments are, so
// the caller's array must have room for all of Collected.
int32_t AI_COLCollectObjects(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : BirdsDoubles::Collected)
        objects[n++] = host::Addr32(o);
    return n;
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t)
{
    return Find(BirdsDoubles::ZoneValue, object, 0);
}

int32_t AI_COLGetActiveZones(OBJ_tdst_GameObject* object)
{
    return Find(BirdsDoubles::ActiveZones, object, 0);
}

void AI_COLActivateZones(OBJ_tdst_GameObject* object, int32_t set, int32_t clear)
{
    int32_t& z = BirdsDoubles::ActiveZones[object];
    // Clearing comes after setting, so a bit given in both masks ends up off. With 8 active, set
    // 0x10 and clear 8 leave 0x10.
    z = (z | set) & ~clear;
}

int32_t AI_COLHasReport(OBJ_tdst_GameObject* object, int32_t selector)
{
    auto it = BirdsDoubles::Reports.find(object);
    // The selector is looked up as an exact key, not as a mask, and a key mapped to a null object
    // still counts as a report.
    return it != BirdsDoubles::Reports.end() && it->second.count(selector) ? 1 : 0;
}

OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* object, int32_t selector)
{
    auto it = BirdsDoubles::Reports.find(object);
    if (it == BirdsDoubles::Reports.end() || !it->second.count(selector))
        return nullptr;
    return it->second.at(selector);
}

float AI_COLGetBVRadius(OBJ_tdst_GameObject*)
{
    return BirdsDoubles::BVRadius;
}

void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    BirdsDoubles::Action[object] = action;
    // A new action is never done at once. A test that wants it finished must set ActionDone after
    // the routine has started the action.
    BirdsDoubles::ActionDone[object] = false;
}

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* object)
{
    // -1 tells an object that was never given an action from one playing action 0.
    return Find(BirdsDoubles::Action, object, -1);
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* object)
{
    return Find(BirdsDoubles::ActionDone, object, false) ? 1 : 0;
}

void AI_DYNSetForce(OBJ_tdst_GameObject* object, MATH_tdst_Vector* force)
{
    BirdsDoubles::Force[object] = *force;
}

int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* speed)
{
    BirdsDoubles::Speed[object] = *speed;
    return 1;
}

// Reads through Find rather than operator[], so asking for a speed adds no entry and a test can
// still use Speed.count to see whether one was ever set.
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = Find(BirdsDoubles::Speed, object, MATH_tdst_Vector{0, 0, 0});
    return out;
}

void fn_CutRewindHistory(OBJ_tdst_GameObject*, float seconds)
{
    BirdsDoubles::RewindCuts.push_back(seconds);
}

OBJ_tdst_GameObject* AI_OBJCreateCopy(OBJ_tdst_GameObject*, MATH_tdst_Vector* position, OBJ_tdst_GameObject*)
{
    // Needs Bench, which the fixture's SetUp fills in. Copies draw their keys from their own
    // counter, starting 0x800 above the one for the bench's scripted objects, to keep the two
    // ranges apart.
    OBJ_tdst_GameObject* o = BirdsDoubles::Bench->Object(BirdsDoubles::NextCopyKey++, FlockBat_Vars);
    BirdsDoubles::Bench->World()->b_AIListChanged = 1;
    AI_OBJSetPos(o, position);
    BirdsDoubles::Copies.push_back(o);
    return o;
}

void AI_MDFInstancerSetCount(OBJ_tdst_GameObject*, int32_t count)
{
    BirdsDoubles::InstancerCount = count;
}

void AI_MDFInstancerSetPlacement(OBJ_tdst_GameObject*, int32_t placement, MATH_tdst_Vector* position, MATH_tdst_Vector*,
                                 MATH_tdst_Vector*, MATH_tdst_Vector*)
{
    BirdsDoubles::Placed[placement] = *position;
}

void AI_MDFInstancerSetSubObject(OBJ_tdst_GameObject*, int32_t placement, int32_t subObject)
{
    BirdsDoubles::SubObject[placement] = subObject;
}

void AI_MDFInstancerSetEnabled(OBJ_tdst_GameObject*, int32_t placement, int32_t enabled)
{
    BirdsDoubles::Enabled[placement] = enabled != 0;
}

// A placement that was never given a sub-object reads as 0, the same as one set to 0.
int32_t AI_MDFInstancerGetSubObject(OBJ_tdst_GameObject*, int32_t placement)
{
    auto it = BirdsDoubles::SubObject.find(placement);
    return it == BirdsDoubles::SubObject.end() ? 0 : it->second;
}
