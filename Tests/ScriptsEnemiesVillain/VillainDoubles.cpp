// Doubles of the built-ins and neighbours the villain's routines call: the
// animation's end, actions and trails recorded, rays against the bench's
// walls, a grid that answers what the test gives it, rolls from a queue,
// the voice queue's state, and the neighbours' calls recorded.
#include "ActorManager.h"
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "CombatManager.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "VillainBench.h"

#include <algorithm>
#include <cmath>

// Replaces engine built-ins and neighbouring scripts for the villain's tests, with g_Villain as
// the one state shared between them and the test. Some doubles answer from fields the test has
// set, such as Done, Walls, Way or Rolls; others append what they were given to lists the test
// reads afterwards. Most ignore which object asks, so one setting holds for the villain, the
// copies and the hero alike. VillainBench::SetUp resets the whole struct, so nothing carries over
// between its tests.
VillainWorld g_Villain;

namespace
{
// Whether the segment from a to b (in x and y) meets the box; the fraction
// along the segment where it enters.
bool Meets(const VillainWall& w, const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float& enter)
{
    // Starts with the whole segment and lets each axis cut it down to the part between the box's
    // two sides. From (0,0) to (10,0) against a box with x 4 to 5 and y -1 to 1, x leaves 0.4 to
    // 0.5, y cuts nothing, and enter is 0.4.
    float t0 = 0.0f, t1 = 1.0f;
    const float from[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
    // The corners may be given in any order, so they are sorted per axis first.
    const float lo[2] = {std::min(w.x0, w.x1), std::min(w.y0, w.y1)};
    const float hi[2] = {std::max(w.x0, w.x1), std::max(w.y0, w.y1)};
    for (int i = 0; i < 2; i++)
    {
        // No movement along this axis: dividing would fail, so the start alone decides. A point
        // exactly on the edge counts as inside.
        if (d[i] == 0.0f)
        {
            if (from[i] < lo[i] || from[i] > hi[i])
                return false;
            continue;
        }
        float ta = (lo[i] - from[i]) / d[i], tb = (hi[i] - from[i]) / d[i];
        // A segment running in the negative direction meets the high side first.
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        // The comparison is strict, so a segment that only touches a corner still meets the box.
        if (t0 > t1)
            return false;
    }
    // Stays 0 when the segment starts inside the box.
    enter = t0;
    return true;
}
} // namespace

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g_Villain.Done ? 1 : 0;
}

void AI_ACTSetAction(OBJ_tdst_GameObject* object, int32_t action)
{
    g_Villain.Actions.push_back({object, action});
}

int32_t AI_ACTGetNextItemFlags(OBJ_tdst_GameObject*)
{
    return g_Villain.NextFlags;
}

int32_t AI_ACTGetCurrentItemFlags(OBJ_tdst_GameObject*)
{
    return g_Villain.CurrentFlags;
}

void AI_MDFEnableTrails(OBJ_tdst_GameObject* object, int32_t id, int32_t on)
{
    // Only trail 0 is kept; calls for other trails leave no trace.
    if (id == 0)
        g_Villain.Trails[object] = on;
}

void AI_OBJSetHidden(OBJ_tdst_GameObject* object, int32_t hidden)
{
    g_Villain.Hidden[object] = hidden;
}

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject*, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray, int32_t,
                                         int32_t, int32_t, int32_t)
{
    const MATH_tdst_Vector end{origin->x + ray->x, origin->y + ray->y, origin->z + ray->z};
    OBJ_tdst_GameObject* hit = nullptr;
    // Larger than the highest possible fraction, 1, so the first wall met is always taken. At
    // equal distance the wall added earlier stays.
    float nearest = 2.0f;
    for (const VillainWall& w : g_Villain.Walls)
    {
        float t = 0.0f;
        if (Meets(w, *origin, end, t) && t < nearest)
        {
            nearest = t;
            hit = w.Object;
        }
    }
    return hit;
}

int32_t AI_GRIDGetGridCount(OBJ_tdst_GameObject*)
{
    return g_Villain.Grid ? 1 : 0;
}

int32_t AI_GRIDGetCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector*)
{
    return g_Villain.CellCost;
}

// A six-bit cost that saturates, as the grid keeps it.
int32_t AI_GRIDAddCellCost(OBJ_tdst_GameObject*, const MATH_tdst_Vector*, int32_t delta)
{
    // Only the low byte of delta counts, read as signed: 255 and -1 both lower the cost by one.
    // The sum is held to 0..63, so 60 plus 10 gives 63.
    g_Villain.CellCost = std::clamp(g_Villain.CellCost + static_cast<int8_t>(static_cast<uint8_t>(delta)), 0, 63);
    return 1;
}

int32_t AI_GRIDShortWay(OBJ_tdst_GameObject*, MATH_tdst_Vector* path, const MATH_tdst_Vector*, const MATH_tdst_Vector*,
                        int32_t, int32_t, float, int32_t, int32_t maxPoints)
{
    // Never writes more than the caller's array holds: five points with maxPoints 3 copy three and
    // return 3. A nonzero WayResult replaces the returned count, but the points are copied all the
    // same.
    const int32_t n = std::min(static_cast<int32_t>(g_Villain.Way.size()), maxPoints);
    std::copy(g_Villain.Way.begin(), g_Villain.Way.begin() + n, path);
    return g_Villain.WayResult ? g_Villain.WayResult : n;
}

int32_t AI_MATHRandomInt(int32_t a, int32_t)
{
    // With no roll queued the lower bound is returned, so results stay fixed. Queued rolls are
    // returned as they are, without a check against the bounds.
    if (g_Villain.Rolls.empty())
        return a;
    const int32_t r = g_Villain.Rolls.front();
    g_Villain.Rolls.pop_front();
    return r;
}

float AI_MATHRandomFloat(float a, float)
{
    return a;
}

int32_t AI_SNDIsVoiceQueueEmpty()
{
    return g_Villain.Quiet ? 1 : 0;
}

int32_t AI_AIEvery5Frames(OBJ_tdst_GameObject*)
{
    // Every call counts as the due frame, so a test needs no extra runs to reach periodic work.
    return 1;
}

int32_t AI_AIEvery11Frames(OBJ_tdst_GameObject*)
{
    return 1;
}

OBJ_tdst_GameObject* AI_ACTGetBone(OBJ_tdst_GameObject*, int32_t)
{
    return nullptr;
}

int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* object, MATH_tdst_Vector*, MATH_tdst_Vector*, MATH_tdst_Vector*,
                                  MATH_tdst_Vector*, OBJ_tdst_GameObject*)
{
    g_Villain.Bursts.push_back(object);
    return 1;
}

WOR_tdst_Network* AI_NETGetObjectNetwork(OBJ_tdst_GameObject* object)
{
    // Only the address has meaning: the result is the object itself under another type and must
    // never be read as a network.
    return reinterpret_cast<WOR_tdst_Network*>(object);
}

OBJ_tdst_GameObject* AI_NETChooseNextNode(OBJ_tdst_GameObject*, WOR_tdst_Network* network, OBJ_tdst_GameObject*,
                                          int32_t, int32_t)
{
    g_Villain.NetworksAsked.push_back(network);
    return g_Villain.NextNode;
}

int32_t fn_iGetHeroActionCategory(OBJ_tdst_GameObject*)
{
    return g_Villain.HeroAction;
}

void fnb_Check_Weapon_Hit(OBJ_tdst_GameObject* copy, int32_t* out)
{
    g_Villain.WeaponChecks.push_back(copy);
    *out = g_Villain.WeaponHit;
}

void fn_SetPlayerControl(OBJ_tdst_GameObject*, int32_t control)
{
    g_Villain.PadControl.push_back(control);
}

int32_t fn_bIsHeroPowerActive(OBJ_tdst_GameObject*)
{
    return g_Villain.Power ? 1 : 0;
}

void fn_CutRewindHistory(OBJ_tdst_GameObject*, float seconds)
{
    g_Villain.RewindCuts.push_back(seconds);
}

void fn_SetMainActorFlag(OBJ_tdst_GameObject*, int32_t* out, OBJ_tdst_GameObject*, int32_t value)
{
    g_Villain.HeroFlags.push_back(value);
    *out = 1;
}

void fn_SetWatchedObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* value)
{
    g_Villain.Watched.push_back({object, value});
}

// The object is not turned and the turn is never reported as done.
void fn_TurnTowardPoint(OBJ_tdst_GameObject*, int32_t* done, const MATH_tdst_Vector*, float)
{
    *done = 0;
}

void fn_ForgetTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fn_CountAttackOnMainActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*) {}
void fn_AddActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}
void fn_RemoveActor(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, int32_t) {}

void fn_IncreaseEngagedCount(OBJ_tdst_GameObject*, int32_t count)
{
    // A running sum, lowered by the matching decrease and read back through fn_iGetEngagedCount.
    g_Villain.Engaged += count;
}

void fn_DecreaseEngagedCount(OBJ_tdst_GameObject*, int32_t count)
{
    g_Villain.Engaged -= count;
}

int32_t fn_iGetEngagedCount(OBJ_tdst_GameObject*)
{
    return g_Villain.Engaged;
}
