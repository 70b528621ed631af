// Queries over the actor registry's active lists: the nearest actor, the
// best one in a cone, in range or for a multiple attack, and the push of
// the enemies around a point. Each asks the combat manager for the
// candidates' state flags and tests the line of sight where it matters.
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "ActorManager.h"
#include "ActorManagerVars.h"
#include "ActorPrivate.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>

namespace
{
constexpr float TwoPi = 6.2831853f;
constexpr float EyeHeight = 1.2f;
constexpr float BusyBonus = 0.523599f;
constexpr int32_t FlagBusy = 0x02;
constexpr int32_t FlagsOut = 0x44;
constexpr int32_t FlagsOutOrBusy = 0x46;
constexpr int32_t FlagsOutCounter = 0x1c6;
// Sides that the counter context leaves alone.
constexpr int32_t ReactionHeld = 2;
constexpr int32_t ReactionHeld2 = 3;

MATH_tdst_Vector PosOf(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

float Dist2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The angle between the direction and the horizontal unit vector from a to b.
float AngleTo(const MATH_tdst_Vector& dir, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    float hx = b.x - a.x, hy = b.y - a.y;
    const float h = std::sqrt(hx * hx + hy * hy);
    const float d = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (h <= 0.0f || d <= 0.0f)
        return 0.0f;
    float c = (dir.x * hx + dir.y * hy) / (h * d);
    c = c > 1.0f ? 1.0f : c < -1.0f ? -1.0f : c;
    return std::acos(c);
}

// Looked up on each call: the queries run under their callers' routines,
// whose key caches may already have taken this world's refresh.
OBJ_tdst_GameObject* CombatManager()
{
    return SCR_pst_ObjectOfKey(Combat_C_ManagerKey);
}

// The line of sight at eye height from self at its position to the
// candidate at its own, both already known to the caller.
bool VisibleAt(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& at, OBJ_tdst_GameObject* candidate,
               const MATH_tdst_Vector& p)
{
    if (!self)
        return false;
    MATH_tdst_Vector origin = at;
    origin.z += EyeHeight;
    MATH_tdst_Vector ray{p.x - at.x, p.y - at.y, p.z - at.z};
    return AI_ActorCodeToObject(AI_COLRayCastVector(self, &origin, &ray, -1, 0, 0, 1)) == candidate;
}

// Calls f(self, its position, candidate) for each listed actor of the type
// other than the asking actor; nothing for a bad type or an empty list.
template <class F> void EachCandidate(OBJ_tdst_GameObject* registry, int32_t type, OBJ_tdst_GameObject* actor, F f)
{
    if (!actor || type < 0 || type >= Actor_C_Types)
        EmptyRoutine("Cannot check for a NULL actor");
    SCR_tdst_ProcGuard g(registry);
    char* v = g.Vars();
    if (!v || type < 0 || type >= Actor_C_Types)
        return;
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(actor);
    const MATH_tdst_Vector at = self ? PosOf(self) : MATH_tdst_Vector{};
    // The queries only read the actors: the list stays as it is meanwhile.
    const int32_t n = Actor_i_Listed(v, type);
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* c = AI_ActorCodeToObject(Actor_pst_Active(v, type, i));
        if (c && c != self)
            f(self, at, c);
    }
}
} // namespace

bool Actor_b_Visible(OBJ_tdst_GameObject* from, OBJ_tdst_GameObject* candidate)
{
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(from);
    OBJ_tdst_GameObject* b = AI_ActorCodeToObject(candidate);
    if (!a || !b)
        return false;
    return VisibleAt(a, PosOf(a), b, PosOf(b));
}

OBJ_tdst_GameObject* fn_GetNearestActor(OBJ_tdst_GameObject* registry, int32_t type, OBJ_tdst_GameObject* actor)
{
    return fno_GetNearestActor(registry, type, actor, std::sqrt(9999999.0f));
}

OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject* registry, int32_t type, OBJ_tdst_GameObject* actor,
                                         float radius)
{
    OBJ_tdst_GameObject* best = nullptr;
    float bestDist = radius;
    OBJ_tdst_GameObject* combat = CombatManager();
    EachCandidate(registry, type, actor, [&](OBJ_tdst_GameObject*, const MATH_tdst_Vector& at, OBJ_tdst_GameObject* c) {
        if (type == 1 && (fn_iGetActorStateFlags(combat, c) & FlagsOut))
            return;
        const float d = std::sqrt(Dist2(at, PosOf(c)));
        if (d < bestDist)
        {
            best = c;
            bestDist = d;
        }
    });
    return best;
}

OBJ_tdst_GameObject* fn_GetBestActorInCone(OBJ_tdst_GameObject* registry, int32_t type, OBJ_tdst_GameObject* actor,
                                           const MATH_tdst_Vector* dir, float angle, float dist)
{
    OBJ_tdst_GameObject* best = nullptr;
    float bestDist = 10000.0f;
    OBJ_tdst_GameObject* combat = CombatManager();
    EachCandidate(registry, type, actor, [&](OBJ_tdst_GameObject* self, const MATH_tdst_Vector& at, OBJ_tdst_GameObject* c) {
        const MATH_tdst_Vector p = PosOf(c);
        const float d = std::sqrt(Dist2(at, p));
        if (d < dist && d < bestDist && !(fn_iGetActorStateFlags(combat, c) & FlagsOut) && AngleTo(*dir, at, p) < angle &&
            VisibleAt(self, at, c, p))
        {
            best = c;
            bestDist = d;
        }
    });
    return best;
}

OBJ_tdst_GameObject* fn_GetBestActorInRange(OBJ_tdst_GameObject* registry, int32_t type, OBJ_tdst_GameObject* actor,
                                            float dist)
{
    OBJ_tdst_GameObject* best = nullptr;
    // The range given bounds the search: a fixed start would keep every
    // candidate beyond it out whatever the caller asked.
    float bestDist = dist * dist;
    int32_t bestFlags = FlagsOut;
    OBJ_tdst_GameObject* combat = CombatManager();
    EachCandidate(registry, type, actor, [&](OBJ_tdst_GameObject* self, const MATH_tdst_Vector& at, OBJ_tdst_GameObject* c) {
        // The distance first: asking an actor's model for its flags costs more.
        const MATH_tdst_Vector p = PosOf(c);
        const float s = Dist2(at, p);
        if (!(s < bestDist))
            return;
        const int32_t flags = fn_iGetActorStateFlags(combat, c);
        if (!(flags & FlagsOut) && ((bestFlags & FlagsOutOrBusy) || !(flags & FlagBusy)) &&
            VisibleAt(self, at, c, p))
        {
            best = c;
            bestDist = s;
            bestFlags = flags;
        }
    });
    return best;
}

void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject** out, int32_t type,
                                    OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* excluded,
                                    const MATH_tdst_Vector* dir, float angle, float dist, int32_t context)
{
    *out = nullptr;
    if (context == 0)
        return;
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(excluded);
    const float dist2 = dist * dist;
    float bestAngle = TwoPi;
    int32_t bestFlags = 0;
    OBJ_tdst_GameObject* combat = CombatManager();
    EachCandidate(registry, type, actor, [&](OBJ_tdst_GameObject* self, const MATH_tdst_Vector& at, OBJ_tdst_GameObject* c) {
        if (skip && c == skip)
            return;
        const int32_t flags = fn_iGetActorStateFlags(combat, c);
        bool eligible = false;
        switch (context)
        {
        case 1:
        case 2:
        case 5:
            eligible = !(flags & FlagsOutOrBusy);
            break;
        case 3:
        case 6:
            eligible = !(flags & FlagsOut);
            break;
        case 4: {
            const int32_t side = fn_iGetActorHitCategory(combat, c);
            eligible = !(flags & FlagsOutCounter) && side != ReactionHeld && side != ReactionHeld2;
            break;
        }
        default:
            EmptyRoutine("Actor Manager->fno_GetBestActorForMultiTarget() : Unknown MultiAttack Context");
            break;
        }
        const MATH_tdst_Vector p = PosOf(c);
        const float s = Dist2(at, p);
        if (!eligible || s >= dist2)
            return;
        float a = AngleTo(*dir, at, p);
        if (context == 3 || context == 6)
        {
            const float u = s / dist2 * BusyBonus;
            if (flags & FlagBusy)
                a = a - u < 0.0f ? 0.0f : a - u;
            else if (bestFlags & FlagBusy)
                a = a + u > TwoPi ? TwoPi : a + u;
        }
        if (a < angle && a < bestAngle && VisibleAt(self, at, c, p))
        {
            *out = c;
            bestAngle = a;
            bestFlags = flags;
        }
    });
}

void fn_Repulse_At(OBJ_tdst_GameObject* registry, OBJ_tdst_GameObject* excluded, const MATH_tdst_Vector* point,
                   float radius, float c, float d, float low, float high)
{
    SCR_tdst_ProcGuard g(registry);
    char* v = g.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(excluded);
    AI_tdst_Model* sornMan = Combat_pst_Model(Enemy_C_ModelSornMan);
    for (int32_t i = 0; i < Actor_i_Listed(v, 1); i++)
    {
        OBJ_tdst_GameObject* e = AI_ActorCodeToObject(Actor_pst_Active(v, 1, i));
        if (!e || e == skip)
            continue;
        const MATH_tdst_Vector p = PosOf(e);
        const MATH_tdst_Vector D{p.x - point->x, p.y - point->y, p.z - point->z};
        const float h2 = D.x * D.x + D.y * D.y;
        if (!(low < D.z && D.z < high) || h2 >= radius * radius)
            continue;
        if (!sornMan || !AI_AIHasModel(e, sornMan))
        {
            EmptyRoutine("AI Error: {fn_Repulse_At} Unsupported Actor. ");
            continue;
        }
        const float h = std::sqrt(h2);
        const MATH_tdst_Vector away = h > 0.0f ? MATH_tdst_Vector{D.x / h, D.y / h, 0.0f} : MATH_tdst_Vector{};
        fn_SornManRepulse(e, &away, c, d);
    }
}
