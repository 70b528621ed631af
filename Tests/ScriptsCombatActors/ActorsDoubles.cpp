// The doubles of the actor tests: rays that meet a wall or the object at
// their end, the SornMan's answers by object, delayed messages and relayed
// events recorded.
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIhook.h"
#include "ActorsBench.h"
#include "HurtZone.h"
#include "IOManager.h"

#include <algorithm>
#include <cmath>

namespace
{
MATH_tdst_Vector g_Hit{};
} // namespace

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray,
                                         int32_t, int32_t, int32_t, int32_t)
{
    const MATH_tdst_Vector end{origin->x + ray->x, origin->y + ray->y, origin->z + ray->z};
    if (ray->x == 0.0f && ray->y == 0.0f)
    {
        if (!ActorsDoubles::Floor || end.z > ActorsDoubles::FloorZ || origin->z < ActorsDoubles::FloorZ)
            return nullptr;
        g_Hit = {origin->x, origin->y, ActorsDoubles::FloorZ};
        return ActorsDoubles::WallObject;
    }
    if (ActorsDoubles::Wall && ray->x != 0.0f)
    {
        const float t = (ActorsDoubles::WallX - origin->x) / ray->x;
        const float y = origin->y + t * ray->y;
        if (t > 0.0f && t < 1.0f && y >= ActorsDoubles::WallY0 && y <= ActorsDoubles::WallY1)
            return ActorsDoubles::WallObject;
    }
    for (OBJ_tdst_GameObject* o : ActorsDoubles::Targets)
    {
        MATH_tdst_Vector p{};
        AI_OBJGetPos(o, &p);
        if (std::fabs(p.x - end.x) < 0.01f && std::fabs(p.y - end.y) < 0.01f && std::fabs(p.z + 1.2f - end.z) < 0.01f)
            return o;
    }
    return nullptr;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Hit;
    return out;
}

int32_t fn_SornManGetStateFlags(OBJ_tdst_GameObject* sornMan)
{
    return ActorsDoubles::StateFlags[sornMan];
}

int32_t fn_SornManGetLifePoints(OBJ_tdst_GameObject* sornMan)
{
    return ActorsDoubles::Life[sornMan];
}

void fn_SornManRepulse(OBJ_tdst_GameObject* sornMan, const MATH_tdst_Vector*, float, float)
{
    ActorsDoubles::Repulsed.push_back({sornMan, 1});
}

void AI_MSGSendDelayed(OBJ_tdst_GameObject* target, AI_tdst_Message* message, float delay)
{
    ActorsDoubles::DelayedSent.push_back({target, *message, delay});
}

void fn_RelayMessage(OBJ_tdst_GameObject*, const AI_tdst_Message* message)
{
    ActorsDoubles::Relayed.push_back(*message);
}

int32_t AI_COLBVContainsPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* point)
{
    const auto& in = ActorsDoubles::Containing;
    return std::find(in.begin(), in.end(), object) != in.end() && point->x < ActorsDoubles::ContainX ? 1 : 0;
}

// The volume's hurt message names the actor in its parameter slot.
void fn_BuildHurtMessage(OBJ_tdst_GameObject* zone, AI_tdst_Message* out, OBJ_tdst_GameObject* actor)
{
    *out = AI_tdst_Message{};
    out->pst_Sender = zone;
    out->i_Type = 1;
    out->i_Id = 77;
    out->pst_Object = actor;
}

// The rules a SornMan is given, reported: the bench's actors carry no
// SornMan variables to write them into.
void fn_SornManSetRules(OBJ_tdst_GameObject* sornMan, int32_t flags)
{
    AI_ReportBuiltin("fn_SornManSetRules", sornMan, {double(flags)});
}

// The flyer's knock-down, reported so the spawn group's tests see it.
void fn_SornFlyerKnockDown(OBJ_tdst_GameObject* flyer, int32_t flag)
{
    AI_ReportBuiltin("fn_SornFlyerKnockDown", flyer, {double(flag)});
}
