// Doubles of the animation, collision, screen and manager answers the
// SornMan procedures read, set by the tests; and recorders of what the
// SornMan asks of its behaviours, the rewind and the screen.
#include "SornManIIIBench.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_obj.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "SornManNeighbours.h"

namespace
{
SornManWorld& W()
{
    return SornManWorld::Get();
}

// Looks up without inserting, so asking about an object the test never set leaves the map as it
// was and gives the fallback.
template <class T> T Find(const std::map<OBJ_tdst_GameObject*, T>& m, OBJ_tdst_GameObject* o, T fallback)
{
    const auto it = m.find(o);
    return it == m.end() ? fallback : it->second;
}

// Writes addresses as 32-bit values, the form the scripts keep objects in, so the objects must lie
// in the low 4 GB to be found again. Objects past count are dropped, and the number written is
// returned.
int32_t Collect(const std::vector<OBJ_tdst_GameObject*>& from, uint32_t* objects, int32_t count)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : from)
        if (n < count)
            objects[n++] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o));
    return n;
}
} // namespace

int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject* object)
{
    return Find(W().Action, object, 0);
}

// The whole word is recorded, but only its low 16 bits become the current action: 0x20010 is
// logged as given and read back as 0x10.
void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    W().SetActions.push_back({object, action});
    W().Action[object] = action & 0xffff;
}

int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject* object)
{
    return Find(W().Item, object, 0);
}

int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject* object)
{
    return Find(W().CurrentFlags, object, 0);
}

int32_t AI_ACTGetNextItemFlags(OBJ_tdst_GameObject* object)
{
    return Find(W().NextFlags, object, 0);
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject* object)
{
    return Find(W().Done, object, false) ? 1 : 0;
}

// Bones are keyed by object and number together; a pair the test did not set gives null.
OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject* object, int32_t bone)
{
    const auto it = W().Bones.find({object, bone});
    return it == W().Bones.end() ? nullptr : it->second;
}

int32_t AI_COLCollectZonesOnSegment(OBJ_tdst_GameObject*, uint32_t* objects, int32_t count, MATH_tdst_Vector*,
                                    MATH_tdst_Vector*, int32_t, int32_t, int32_t, int32_t)
{
    return Collect(W().Segment, objects, count);
}

// The caller's count is ignored here, so its buffer must have room for SornMan_C_CollectCapacity
// entries whatever it asks for.
int32_t AI_COLCollectObjects(OBJ_tdst_GameObject*, uint32_t* objects, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    // As the collector does: it writes all it found, up to its own capacity.
    return Collect(W().Touching, objects, SornMan_C_CollectCapacity);
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t)
{
    return Find(W().ZoneValue, object, 0);
}

// Counts the ray before answering, so a cast that hits nothing is counted too. The end points play
// no part in the answer.
OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t, int32_t,
                                         int32_t, int32_t)
{
    W().Rays++;
    return W().RayHit;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = W().RayPoint;
    return out;
}

// Only effect 17 is recorded. Switching it off is stored as {-1, 0}, which keeps the order of on
// and off visible in one list.
void AI_GFXSetScreenEffect(OBJ_tdst_GameObject*, int32_t effect, int32_t on, int32_t parameter, float value)
{
    if (effect == 17 && on)
        W().Flash.push_back({parameter, value});
    else if (effect == 17)
        W().Flash.push_back({-1, 0.0f});
}

// Keeps just the last state for each object and material, while AI_GROSetLayerValue below keeps
// every call in order.
void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t, int32_t on)
{
    W().Layers[{object, material}] = on;
}

void AI_GROSetLayerValue(OBJ_tdst_GameObject* object, int32_t, int32_t, int32_t value)
{
    W().LayerValues.push_back({object, value});
}

void AI_OBJRotateLocal(OBJ_tdst_GameObject* object, const MATH_tdst_Vector*)
{
    W().Rotated.push_back(object);
}

// Shares the Action map with AI_ACTSetAction, so AI_ACTGetCurrentAction reports the latest order
// whichever of the two gave it.
void fn_SetCombatAction(OBJ_tdst_GameObject* sornMan, int32_t word)
{
    W().CombatActions.push_back({sornMan, word});
    W().Action[sornMan] = word & 0xffff;
}

// The three numbers are stored in the order code, restart, isId, and tests compare them as one
// row.
void fn_RequestBehavior(OBJ_tdst_GameObject*, int32_t code, int32_t restart, int32_t isId)
{
    W().Requests.push_back({code, restart, isId});
}

void fn_StartBehaviorById(OBJ_tdst_GameObject*, int32_t id)
{
    W().ById.push_back(id);
}

void fn_CutRewindHistory(OBJ_tdst_GameObject*, float seconds)
{
    W().RewindCuts.push_back(seconds);
}

int32_t fn_bIsScriptedPathActive(OBJ_tdst_GameObject*)
{
    return W().ScriptedPath ? 1 : 0;
}

// An actor without a set side counts as side 0: asked with side 0 the answer is 0, with side 1 it
// is 1.
int32_t fn_bIsOtherSide(OBJ_tdst_GameObject*, int32_t i_Side, OBJ_tdst_GameObject* actor)
{
    return Find(W().Side, actor, 0) != i_Side ? 1 : 0;
}

// An actor the test says nothing about has 100 life points, so it counts as alive by default.
int32_t fn_iGetActorLifePoints(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    return Find(W().Life, actor, 100);
}

int32_t fn_iGetActorCombatCategory(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    return Find(W().Category, actor, 0);
}

void fn_SetHeroAttackTime(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}

// Gives the same actor whatever object is passed, so leaving one out is up to the calling code.
OBJ_tdst_GameObject* fn_GetNearestActor(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*)
{
    return W().Nearest;
}

int32_t fn_RegisterCombatActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t)
{
    // The answer is 1 after a reset; a test sets 0 to play a full attacker list.
    return W().Registers;
}

int32_t fn_bCanEngage(OBJ_tdst_GameObject*, int32_t)
{
    return W().CanEngage ? 1 : 0;
}
