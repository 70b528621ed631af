// The doubles of EdgeDoubles.h. This program links with multiple
// definitions allowed and its own objects first, so these win.
#include "EdgeDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "GameFlowManagers.h"
#include "AIfunctions_vecops.h"
#include "AIhook.h"
#include "AIfunctions_obj.h"
#include "HeroProcs.h"

#include <algorithm>
#include <cmath>

namespace jumpTest
{
// The one record shared by the doubles and the tests: a test sets the answers in it and reads back
// what the hero's code did.
Doubles g_Edges;
} // namespace jumpTest

using jumpTest::g_Edges;
using namespace AI_VecOps;

namespace
{
// A slot keeps at most this many lines; further ones are dropped without notice.
constexpr size_t MostPerSlot = 10;
// The results of the last search in each of the two slots. They are copies, so turning a line
// round here leaves the test's own segments as they were, and they stay until the next search of
// that slot.
std::vector<jumpTest::Segment> g_Slots[2];

// The slot is tested before it is used as an index. Loops over a slot also use this as their end
// condition.
bool Valid(int32_t slot, int32_t i)
{
    return slot >= 0 && slot < 2 && i >= 0 && i < static_cast<int32_t>(g_Slots[slot].size());
}

// As the engine's searches: whether any line was found, not how many (the
// count is asked for apart).
int32_t Found(int32_t slot)
{
    return g_Slots[slot].empty() ? 0 : 1;
}

// Answers the searches whose shape is ignored: the slot gets the first ten segments wherever they
// lie. With twelve segments ten are kept and the answer is 1. A slot out of range changes nothing
// and isn't counted as a query.
int32_t Fill(int32_t slot)
{
    if (slot < 0 || slot >= 2)
        return 0;
    g_Edges.Queries++;
    g_Slots[slot].assign(g_Edges.Segments.begin(),
                         g_Edges.Segments.begin() + std::min(g_Edges.Segments.size(), MostPerSlot));
    return Found(slot);
}

// Projects p on the line and clamps to the segment. For A (0, 0, 0), B (4, 0, 0) and p (5, 1, 0),
// t is 20 / 16 = 1.25, clamped to 1, which gives B. A segment without length gives A and avoids a
// division by zero.
MATH_tdst_Vector Nearest(const jumpTest::Segment& s, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector ab = Sub(s.B, s.A);
    const float l = Dot(ab, ab);
    const float t = l > 0.0f ? std::clamp(Dot(Sub(p, s.A), ab) / l, 0.0f, 1.0f) : 0.0f;
    return Add(s.A, Scaled(ab, t));
}
} // namespace

// Centre and radius are not looked at here, unlike in the world search below.
int32_t AI_COLLineEvtFindInSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float)
{
    return Fill(slot);
}
// The world sphere keeps the first segments, in their order, that pass
// within its radius, as many as a slot holds.
int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* centre, float radius)
{
    if (slot < 0 || slot >= 2)
        return 0;
    g_Edges.Queries++;
    // Emptied first, so that a search that finds nothing doesn't leave the previous lines behind.
    g_Slots[slot].clear();
    // The distance is taken to the nearest point of the segment, not to its ends, so a long edge
    // passing through the sphere counts even with both ends outside. A distance equal to the
    // radius still counts.
    for (const jumpTest::Segment& s : g_Edges.Segments)
        if (g_Slots[slot].size() < MostPerSlot && Length(Sub(Nearest(s, *centre), *centre)) <= radius)
            g_Slots[slot].push_back(s);
    return Found(slot);
}
int32_t AI_COLLineEvtFindInBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, MATH_tdst_Vector*)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float, float)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInOrientedBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, MATH_tdst_Vector*,
                                       MATH_tdst_Vector*)
{
    return Fill(slot);
}
// The real number of lines, from 0 to 10, where the searches only say 0 or 1.
int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject*, int32_t slot)
{
    return slot >= 0 && slot < 2 ? static_cast<int32_t>(g_Slots[slot].size()) : 0;
}
int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Kind : 0;
}
int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Flags : 0;
}
// Any end other than 0 means B. For a line that doesn't exist the answer is 0 and out is left as
// it was.
int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = end ? g_Slots[slot][i].B : g_Slots[slot][i].A;
    return 1;
}
int32_t AI_COLLineEvtGetEnds(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* start,
                             MATH_tdst_Vector* tail)
{
    // As the engine: only a segment has ends.
    if (!Valid(slot, i) || g_Slots[slot][i].Kind != 1)
        return 0;
    *start = g_Slots[slot][i].A;
    *tail = g_Slots[slot][i].B;
    return 1;
}
// This is the direction the test gave, not one worked out from the ends, so it stays the same when
// a line is turned round.
int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = g_Slots[slot][i].Direction;
    return 1;
}
OBJ_tdst_GameObject* AI_COLLineEvtGetObject(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? g_Slots[slot][i].Owner : nullptr;
}
int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = Nearest(g_Slots[slot][i], *point);
    return 1;
}
// A kind or mask of 0 lets every line through; otherwise one common flag bit is enough. The answer
// is an index into the slot, or -1 when nothing fits.
int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* point, int32_t kind,
                                 int32_t mask)
{
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; Valid(slot, i); i++)
    {
        const jumpTest::Segment& s = g_Slots[slot][i];
        if ((kind && s.Kind != kind) || (mask && !(s.Flags & mask)))
            continue;
        const float d = Length(Sub(Nearest(s, *point), *point));
        // The strict comparison keeps the first of two lines at the same distance.
        if (best < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}
// Swaps the ends when the line runs against the direction: from (0, 0, 0) to (2, 0, 0) against
// (-1, 0, 0) the product is -2, so they swap. A line at right angles gives 0 and is kept.
void AI_COLLineEvtOrient(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* direction)
{
    if (Valid(slot, i) && Dot(Sub(g_Slots[slot][i].B, g_Slots[slot][i].A), *direction) < 0.0f)
        std::swap(g_Slots[slot][i].A, g_Slots[slot][i].B);
}
// The second runs on from the first: its end 0 is the end nearer the first's end 1.
void AI_COLLineEvtOrientLike(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t j)
{
    if (!Valid(slot, i) || !Valid(slot, j))
        return;
    jumpTest::Segment& s = g_Slots[slot][i];
    // Line j is taken as it now stands, so it must be oriented before the line that follows it. On
    // equal distances line i is kept.
    const MATH_tdst_Vector end = g_Slots[slot][j].B;
    if (Length(Sub(s.B, end)) < Length(Sub(s.A, end)))
        std::swap(s.A, s.B);
}
int32_t AI_COLLineEvtIntersectSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* centre, float radius,
                                     int32_t kind, int32_t mask, uint32_t* indices, uint32_t* points, int32_t max)
{
    int32_t n = 0;
    // The caller's word array is filled with whole vectors, one after another, so it needs room
    // for max vectors, not max words.
    auto* at = reinterpret_cast<MATH_tdst_Vector*>(points);
    for (int32_t i = 0; Valid(slot, i) && n < max; i++)
    {
        const jumpTest::Segment& s = g_Slots[slot][i];
        // A mask of 0 matches nothing here, while in AI_COLLineEvtFindNearest it matches
        // everything.
        if ((kind && s.Kind != kind) || !(s.Flags & mask))
            continue;
        const MATH_tdst_Vector p = Nearest(s, *centre);
        if (Length(Sub(p, *centre)) > radius)
            continue;
        // Hit n gets the line's index in the slot and, at the same place in the other array, its
        // nearest point to the centre. Hits come in slot order, not by distance, and stop at max.
        indices[n] = static_cast<uint32_t>(i);
        at[n++] = p;
    }
    return n;
}

namespace
{
// The next ray's answer: a queued one, else the standing one.
OBJ_tdst_GameObject* CastRay(OBJ_tdst_GameObject* caster)
{
    // Queued rays are used up one per cast, in order. Each overwrites the point and normal even if
    // it misses, and those values stay when the queue runs out.
    if (!g_Edges.Rays.empty())
    {
        const jumpTest::Ray r = g_Edges.Rays.front();
        g_Edges.Rays.erase(g_Edges.Rays.begin());
        g_Edges.RayPoint = r.Point;
        g_Edges.RayNormal = r.Normal;
        // The caster stands for whatever was hit: callers get a non-null object, but not a
        // separate one.
        return r.Hits ? caster : nullptr;
    }
    return g_Edges.RayHits ? caster : nullptr;
}
} // namespace

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t,
                                         int32_t, int32_t, int32_t)
{
    return CastRay(caster);
}
OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t,
                                           int32_t, int32_t, int32_t, int32_t, OBJ_tdst_GameObject*)
{
    return CastRay(caster);
}
// Gives the point of the latest queued ray, or what the test set itself, whether or not that ray
// hit.
MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Edges.RayPoint;
    return out;
}
MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Edges.RayNormal;
    return out;
}

// The hand-overs the tests read.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transitionAction, int32_t transitionFlags, int32_t blend, int32_t flags)
{
    // Only the call is recorded, with its arguments in parameter order, and the hero's state isn't
    // changed. The same holds for the hand-overs below, so reordering a list changes what the
    // tests read by position.
    AI_ReportBuiltin("fn_TransitionToFall", hero,
                     {double(action), double(jump), double(jumpToHang), double(transitionAction),
                      double(transitionFlags), double(blend), double(flags)});
}
void fn_TransitionToDeath(OBJ_tdst_GameObject* hero, int32_t action, int32_t transition, int32_t flags, int32_t blend,
                          float delay, int32_t forced)
{
    // The whole numbers are cast because int32_t to double is a narrowing conversion inside
    // braces; the float delay widens without a cast.
    AI_ReportBuiltin("fn_TransitionToDeath", hero,
                     {double(action), double(transition), double(flags), double(blend), delay, double(forced)});
}
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags, int32_t blend)
{
    AI_ReportBuiltin("fn_TransitionToMovement", hero, {double(move), double(transition), double(flags), double(blend)});
}
void fn_TransitionToAttack(OBJ_tdst_GameObject* hero, int32_t action)
{
    AI_ReportBuiltin("fn_TransitionToAttack", hero, {double(action)});
}
void fn_OpenDeathMenu(OBJ_tdst_GameObject* global)
{
    AI_ReportBuiltin("fn_OpenDeathMenu", global, {});
}
void fn_SendCompanionMessage(OBJ_tdst_GameObject* hero, int32_t id, OBJ_tdst_GameObject*)
{
    // Only the id is reported; the object passed along with it is dropped.
    AI_ReportBuiltin("fn_SendCompanionMessage", hero, {double(id)});
}
void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t step, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector*, const MATH_tdst_Vector*, float time, int32_t action,
                                       int32_t, AI_tdst_Function* next, int32_t endAction)
{
    // The next state is a pointer and doesn't fit the list of numbers, so it is kept apart, the
    // latest call replacing the one before. The position is read here and mustn't be null.
    g_Edges.NextState = next;
    AI_ReportBuiltin("fn_TransitionToBhv_OrientToObject", hero,
                     {double(step), position->x, position->y, position->z, time, double(action), double(endAction)});
}

// The action player and the contact reports as the record says.
int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return g_Edges.CurrentAction;
}
void AI_ACTSetAction(OBJ_tdst_GameObject*, int32_t action)
{
    // The list keeps the full value, the current action only its low 16 bits: 0x1000A is listed as
    // such, but 0xA becomes current.
    g_Edges.Started.push_back(action);
    g_Edges.CurrentAction = action & 0xFFFF;
}
void AI_ACTSetActionEx(OBJ_tdst_GameObject* object, int32_t action, uint16_t, uint8_t, uint8_t)
{
    // Forwards to the plain call, so both kinds of start land in one list and the transition,
    // flags and blend are lost.
    AI_ACTSetAction(object, action);
}
int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject*)
{
    return g_Edges.Item;
}
int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    // The answer is the common bits themselves, not 0 or 1, as for the next item below.
    return g_Edges.ItemFlags & mask;
}
int32_t AI_ACTTestNextItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    return g_Edges.NextItemFlags & mask;
}
int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g_Edges.MainDone ? 1 : 0;
}
int32_t AI_ACTHasPendingAction(OBJ_tdst_GameObject*)
{
    return 0;
}
void AI_ACTSetChannelWeight(OBJ_tdst_GameObject*, int32_t, float weight)
{
    // The channel isn't kept, so a weight set on one channel replaces that of another.
    g_Edges.ChannelWeight = weight;
}
int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // Selector 0x40 asks for the ground and 0x80 for the wall; others find no contact. The
    // conditional applies to the whole expression, since it binds more loosely than the or.
    return (selector == 0x40 && g_Edges.Ground) || (selector == 0x80 && g_Edges.Wall) ? 1 : 0;
}
// A normal is written even without a contact, straight up for any selector but the wall's, so
// AI_COLHasReport must tell whether there is one.
void AI_COLGetReportNormal(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* out)
{
    *out = selector == 0x80 ? g_Edges.WallNormal : MATH_tdst_Vector{0, 0, 1};
}
int32_t AI_COLGetReportNormalAlong(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* direction,
                                   float threshold, MATH_tdst_Vector* normal)
{
    // The sign doesn't matter: a wall normal (0, -1, 0) along (0, 1, 0) gives -1, whose size 1
    // passes a threshold of 0.5. A size equal to the threshold fails, and the caller's normal is
    // then left untouched.
    if (selector != 0x80 || !g_Edges.Wall || std::fabs(Dot(g_Edges.WallNormal, *direction)) <= threshold)
        return 0;
    *normal = g_Edges.WallNormal;
    return 1;
}
OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject*, int32_t selector)
{
    return selector == 0x40 && g_Edges.Ground ? g_Edges.GroundObject : nullptr;
}
// As the engine answers: the report's selector with bit 31 set, -1 for none.
int32_t AI_COLFindReportByMaterial(OBJ_tdst_GameObject*, int32_t selector, int32_t mask)
{
    // Both answers are negative as int32_t, so a caller has to compare with -1 and not test the
    // sign.
    return selector == 0x40 && g_Edges.Ground && (g_Edges.GroundFlags & mask) ? static_cast<int32_t>(0x80000000u) : -1;
}
int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject*, int32_t)
{
    return 0;
}
int32_t AI_COLGetReportMaterialId(OBJ_tdst_GameObject*, int32_t selector)
{
    return selector == 0x40 && g_Edges.Ground ? g_Edges.GroundMaterialId : 0;
}
void AI_COLGetReportPoint(OBJ_tdst_GameObject* object, int32_t, MATH_tdst_Vector* out)
{
    // The contact point is the object's own position, whatever the selector.
    AI_OBJGetPos(object, out);
}
int32_t AI_COLCollectObjectsNearColMaps(OBJ_tdst_GameObject*, uint32_t*, MATH_tdst_Vector* centre, float radius,
                                        int32_t, int32_t, int32_t, int32_t, int32_t)
{
    // Each sphere asked about is kept in order, and one setting answers for them all. The caller's
    // array of objects isn't filled, even when the answer is 1.
    g_Edges.Spheres.push_back({*centre, radius});
    return g_Edges.SphereTouches ? 1 : 0;
}
int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* speed)
{
    // Nothing moves the object or slows it down: AI_DYNGetSpeed gives back the last speed set here
    // or by the test.
    g_Edges.Speed = *speed;
    return 1;
}
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_Edges.Speed;
    return out;
}
