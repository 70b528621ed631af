// The doubles of WallDoubles.h. This program links with multiple
// definitions allowed and its own objects first, so these win.
#include "WallDoubles.h"

#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_ino.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_vecops.h"
#include "AIhook.h"
#include "AIfunctions_obj.h"
#include "CameraBlend.h"
#include "HeroEdges.h"
#include "HeroVars.h"
#include "HeroProcs.h"
#include "PulseRequests.h"

#include <algorithm>
#include <cmath>

namespace wallTest
{
// Tests fill this record and the built-ins below answer from it. Some built-ins also write to it:
// rays use up the queue and set LastHit, actions go to Started and CurrentAction, and speed,
// frequency and channel weights are kept for later reads. Assigning {} resets all of that, but not
// g_Slots, which change only when a line query runs.
Doubles g_World;
} // namespace wallTest

using wallTest::g_World;
using namespace AI_VecOps;

namespace
{
constexpr int32_t MostPerSlot = 10;
// A slot holds indices into g_World.Segments, not copies, so turning a segment round through one
// slot shows in the other as well. Segments must keep its length between a query and the reads
// that follow it.
std::vector<int32_t> g_Slots[2];

// Besides guarding single reads, this ends the loops over a slot: they count i up until it is no
// longer valid.
bool Valid(int32_t slot, int32_t i)
{
    return slot >= 0 && slot < 2 && i >= 0 && i < static_cast<int32_t>(g_Slots[slot].size());
}

wallTest::Segment& At(int32_t slot, int32_t i)
{
    // There is no range check here; callers test Valid first.
    return g_World.Segments[static_cast<size_t>(g_Slots[slot][static_cast<size_t>(i)])];
}

int32_t Fill(int32_t slot)
{
    // A slot other than 0 or 1 reports no lines and leaves both lists alone.
    if (slot < 0 || slot >= 2)
        return 0;
    g_Slots[slot].clear();
    // The slot takes the segments in the test's order, up to ten: with 12 segments the last two
    // are left out.
    for (size_t i = 0; i < g_World.Segments.size() && i < MostPerSlot; i++)
        g_Slots[slot].push_back(static_cast<int32_t>(i));
    return static_cast<int32_t>(g_Slots[slot].size());
}

MATH_tdst_Vector Nearest(const wallTest::Segment& s, const MATH_tdst_Vector& p)
{
    const MATH_tdst_Vector ab = Sub(s.B, s.A);
    const float l = Dot(ab, ab);
    // t is the place along A to B, held to 0..1 so the point stays on the segment. With A (0,0,0),
    // B (4,0,0) and p (5,3,0), 20 / 16 = 1.25 becomes 1 and the answer is B. A segment of no
    // length would divide by zero, so it answers A.
    const float t = l > 0.0f ? std::clamp(Dot(Sub(p, s.A), ab) / l, 0.0f, 1.0f) : 0.0f;
    return Add(s.A, Scaled(ab, t));
}

OBJ_tdst_GameObject* Cast(OBJ_tdst_GameObject* caster)
{
    // Misses count as well, so this is the number of rays asked for, not of hits.
    g_World.RaysCast++;
    wallTest::Ray r = g_World.Standing;
    if (!g_World.Rays.empty())
    {
        r = g_World.Rays.front();
        g_World.Rays.pop_front();
    }
    // A miss leaves LastHit as it was; the hit point and normal read afterwards are still those of
    // the ray that last hit.
    if (!r.Hits)
        return nullptr;
    g_World.LastHit = r;
    // The caller takes null for a miss, so a hit with no object named has to return something
    // else: the caster stands in.
    return r.Object ? r.Object : caster;
}

// The slot's index of the segment joined to result i at the end (mode 0:
// end B, 1: end A), when it is in the slot.
int32_t Joined(int32_t slot, int32_t i, int32_t mode, int32_t mask)
{
    if (!Valid(slot, i))
        return -1;
    // The join fields index g_World.Segments while callers want an index in the slot, hence the
    // search below. A join of -1 matches nothing, as the slots hold no negative index, and a
    // neighbour sharing no flag with the mask is passed over.
    const int32_t j = mode == 0 ? At(slot, i).JoinedAtB : At(slot, i).JoinedAtA;
    for (int32_t k = 0; Valid(slot, k); k++)
        if (g_Slots[slot][static_cast<size_t>(k)] == j && (At(slot, k).Flags & mask))
            return k;
    return -1;
}
} // namespace

int32_t AI_COLLineEvtFindInSphere(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float)
{
    // Centre and radius play no part, nor do the corners in the box query: a test decides what is
    // found by what it puts in Segments.
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, float)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtFindInBox(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector*, MATH_tdst_Vector*)
{
    return Fill(slot);
}
int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject*, int32_t slot)
{
    return slot >= 0 && slot < 2 ? static_cast<int32_t>(g_Slots[slot].size()) : 0;
}
int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? 1 : 0;
}
int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? At(slot, i).Flags : 0;
}
int32_t AI_COLLineEvtGetData(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return 0;
}
float AI_COLLineEvtGetLength(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    // The answer is the segment's Thickness, not the distance from A to B; a test has to set it by
    // itself.
    return Valid(slot, i) ? At(slot, i).Thickness : 0.0f;
}
int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out)
{
    // On a bad index the result is 0 and out is not written, so the caller keeps whatever it held.
    // The other line getters with an out vector do the same.
    if (!Valid(slot, i))
        return 0;
    *out = end ? At(slot, i).B : At(slot, i).A;
    return 1;
}
int32_t AI_COLLineEvtGetEnds(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* start,
                             MATH_tdst_Vector* tail)
{
    if (!Valid(slot, i))
        return 0;
    *start = At(slot, i).A;
    *tail = At(slot, i).B;
    return 1;
}
int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = At(slot, i).Direction;
    return 1;
}
OBJ_tdst_GameObject* AI_COLLineEvtGetObject(OBJ_tdst_GameObject*, int32_t slot, int32_t i)
{
    return Valid(slot, i) ? At(slot, i).Owner : nullptr;
}
int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out)
{
    if (!Valid(slot, i))
        return 0;
    *out = Nearest(At(slot, i), *point);
    return 1;
}
int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject*, int32_t slot, MATH_tdst_Vector* point, int32_t, int32_t mask)
{
    // Distance is measured to the nearest point on the segment, not to its ends. A segment with
    // Flags 0 can match no mask and is never chosen.
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; Valid(slot, i); i++)
    {
        if (!(At(slot, i).Flags & mask))
            continue;
        const float d = Length(Sub(Nearest(At(slot, i), *point), *point));
        // The test on best lets the first match in whatever its distance; after that only a
        // strictly shorter one wins, so on a tie the earlier segment stays.
        if (best < 0 || d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}
void AI_COLLineEvtOrient(OBJ_tdst_GameObject*, int32_t slot, int32_t i, MATH_tdst_Vector* direction)
{
    if (!Valid(slot, i))
        return;
    wallTest::Segment& s = At(slot, i);
    // The ends swap only when the segment runs against the direction: A (0,0,0) to B (0,2,0) with
    // (0,-1,0) gives -2 and swaps. At a right angle the product is 0 and nothing changes.
    if (Dot(Sub(s.B, s.A), *direction) < 0.0f)
    {
        std::swap(s.A, s.B);
        // The joins must move with their ends, or a later search for a connected line would leave
        // by the wrong end.
        std::swap(s.JoinedAtA, s.JoinedAtB);
    }
}
int32_t AI_COLLineEvtFindConnected(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t, int32_t mask, int32_t mode)
{
    return Joined(slot, i, mode, mask);
}
int32_t AI_COLLineEvtFindConnectedAlong(OBJ_tdst_GameObject*, int32_t slot, int32_t i, int32_t, int32_t mask,
                                        MATH_tdst_Vector*, int32_t mode)
{
    // The direction is not looked at, so both connected searches give the same answer for the same
    // mode and mask.
    return Joined(slot, i, mode, mask);
}

OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t,
                                         int32_t, int32_t, int32_t)
{
    // Start, vector and masks are ignored. Both ray built-ins draw on one queue, so a test must
    // queue its answers in the order in which the script casts, whichever form it uses.
    return Cast(caster);
}
OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t,
                                           int32_t, int32_t, int32_t, int32_t, OBJ_tdst_GameObject*)
{
    return Cast(caster);
}
MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_World.LastHit.Point;
    return out;
}
MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_World.LastHit.Normal;
    return out;
}

// Reports by selector; selector 0xffff reads the last ray hit's material.
int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    // Setting an entry in Reports is all it takes to be in contact, even with every field at its
    // default.
    return g_World.Reports.count(selector) ? 1 : 0;
}
// Without a report the normal points straight up. The count comes first because indexing the map
// would add the missing entry, and AI_COLHasReport would then answer 1.
void AI_COLGetReportNormal(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* out)
{
    *out = g_World.Reports.count(selector) ? g_World.Reports[selector].Normal : MATH_tdst_Vector{0, 0, 1};
}
int32_t AI_COLGetReportMeanNormal(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* out)
{
    if (!g_World.Reports.count(selector))
        return 0;
    *out = g_World.Reports[selector].Normal;
    return 1;
}
int32_t AI_COLGetReportNormalAlong(OBJ_tdst_GameObject*, int32_t selector, MATH_tdst_Vector* direction,
                                   float threshold, MATH_tdst_Vector* normal)
{
    // The absolute value lets the normal point with or against the direction: (0,1,0) against
    // (0,-1,0) gives 1, while (1,0,0) gives 0 and fails any threshold above 0. On failure normal
    // is not written.
    if (!g_World.Reports.count(selector) || std::fabs(Dot(g_World.Reports[selector].Normal, *direction)) < threshold)
        return 0;
    *normal = g_World.Reports[selector].Normal;
    return 1;
}
int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject*, int32_t selector)
{
    // This selector passes by the Reports map, so a ray's material needs no report set up for it.
    if (selector == 0xffff)
        return g_World.LastHit.MaterialFlags;
    return g_World.Reports.count(selector) ? g_World.Reports[selector].MaterialFlags : 0;
}
int32_t AI_COLGetReportMaterialByte(OBJ_tdst_GameObject*, int32_t selector)
{
    // No report gives -1, which keeps it apart from a report whose byte is 0.
    return g_World.Reports.count(selector) ? g_World.Reports[selector].MaterialByte : -1;
}
int32_t AI_COLGetReportMaterialId(OBJ_tdst_GameObject*, int32_t selector)
{
    return selector == 0xffff ? g_World.LastHit.MaterialFlags : 0;
}
OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject*, int32_t selector)
{
    return g_World.Reports.count(selector) ? g_World.Reports[selector].Object : nullptr;
}
// As the engine answers: the report's selector with bit 31 set, -1 for none.
int32_t AI_COLFindReportByMaterial(OBJ_tdst_GameObject*, int32_t selector, int32_t mask)
{
    // Both answers are negative, so a caller has to compare with -1 and cannot go by the sign.
    return g_World.Reports.count(selector) && (g_World.Reports[selector].MaterialFlags & mask)
               ? static_cast<int32_t>(0x80000000u)
               : -1;
}
int32_t AI_COLCollectObjectsNearColMaps(OBJ_tdst_GameObject*, uint32_t*, MATH_tdst_Vector*, float, int32_t, int32_t,
                                        int32_t, int32_t, int32_t)
{
    return g_World.SphereTouches ? 1 : 0;
}

// The pad on every row.
int32_t AI_INOIsPressed(int32_t, int32_t action)
{
    // A press this frame also counts as held, so a test need not put the action in both sets.
    return g_World.Held.count(action) || g_World.JustPressed.count(action) ? 1 : 0;
}
int32_t AI_INOIsJustPressed(int32_t, int32_t action)
{
    return g_World.JustPressed.count(action) ? 1 : 0;
}

// The action player as the record says; every action started is kept.
int32_t AI_ACTGetCurrentAction(OBJ_tdst_GameObject*)
{
    return g_World.CurrentAction;
}
void AI_ACTSetAction(OBJ_tdst_GameObject*, int32_t action)
{
    // Started keeps the whole number and CurrentAction only the low 16 bits: 0x1004D is kept as
    // 65613 but plays as 77.
    g_World.Started.push_back(action);
    g_World.CurrentAction = action & 0xFFFF;
}
void AI_ACTSetActionEx(OBJ_tdst_GameObject* object, int32_t action, uint16_t, uint8_t, uint8_t)
{
    // Going through AI_ACTSetAction puts both ways of starting an action in the one Started list,
    // in order.
    AI_ACTSetAction(object, action);
}
int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject*)
{
    return g_World.Item;
}
int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    // The result is the masked bits themselves, not 0 or 1.
    return g_World.ItemFlags & mask;
}
int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g_World.MainDone ? 1 : 0;
}
float AI_ACTGetItemDuration(OBJ_tdst_GameObject*, int32_t, int32_t)
{
    return g_World.ItemDuration;
}
float AI_ACTGetActionDuration(OBJ_tdst_GameObject*, int32_t)
{
    // Item and action share one duration, so a test cannot tell by length which of the two a
    // script asked for.
    return g_World.ItemDuration;
}
void AI_ACTSetPlayerFrequency(OBJ_tdst_GameObject*, int32_t, float frequency)
{
    g_World.Frequency = frequency;
}
float AI_ACTGetPlayerFrequency(OBJ_tdst_GameObject*, int32_t)
{
    return g_World.Frequency;
}
float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject*, int32_t)
{
    // The player stands at frame 0 for good; tests move an action on with MainDone instead.
    return 0.0f;
}
void AI_ACTResetChannels(OBJ_tdst_GameObject*)
{
    g_World.ChannelWeights.clear();
}
void AI_ACTSetChannelWeight(OBJ_tdst_GameObject*, int32_t channel, float weight)
{
    g_World.ChannelWeights[channel] = weight;
}
// These calls leave no trace in g_World, so tests cannot check that a script made them.
void AI_ACTSetBlendMode(OBJ_tdst_GameObject*, int32_t) {}
void AI_ACTSetChannelFlags(OBJ_tdst_GameObject*, int32_t, int32_t, int32_t) {}
void AI_ACTUpdatePoseNow(OBJ_tdst_GameObject*) {}
void AI_ACTSetSecondaryAction(OBJ_tdst_GameObject*, int32_t) {}
void AI_ACTStopSecondaryAction(OBJ_tdst_GameObject*, int32_t) {}
int32_t AI_ACTIsSecondaryStopped(OBJ_tdst_GameObject*)
{
    return 0;
}
int32_t AI_DYNSetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* speed)
{
    // Nothing moves the hero by this speed here; it is kept so that a script reading it back gets
    // what it set.
    g_World.Speed = *speed;
    return 1;
}
MATH_tdst_Vector* AI_DYNGetSpeed(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g_World.Speed;
    return out;
}

// A rope: the line's owner hangs on it when a rope point is set.
OBJ_tdst_GameObject* AI_MDFRopeFindObjectPoint(OBJ_tdst_GameObject*)
{
    return g_World.RopePoint;
}
int32_t AI_MDFRopeGetObjectState(OBJ_tdst_GameObject*)
{
    // State and point come from the same field, so the two rope answers cannot disagree.
    return g_World.RopePoint ? 1 : 0;
}

// The ledge searches answer from the queue.
MATH_tdst_Vector* fn_FindHangPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out, const MATH_tdst_Vector*,
                                   const MATH_tdst_Vector*, float)
{
    *out = {Hero_f_FarPoint, Hero_f_FarPoint, Hero_f_FarPoint};
    // The far point written above stands when the queue is empty, which is how a search finds no
    // ledge. Each search uses up one queued point.
    if (!g_World.HangPoints.empty())
    {
        *out = g_World.HangPoints.front();
        g_World.HangPoints.pop_front();
    }
    return out;
}
MATH_tdst_Vector* fn_vFindHangPointAhead(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float, float, float, float)
{
    // Both searches share the queue, so the points have to be queued in the order the script looks
    // for them. The double above never reads its vectors, so null will do.
    return fn_FindHangPoint(hero, out, nullptr, nullptr, 0.0f);
}
int32_t fn_bTryCatchLedge(OBJ_tdst_GameObject*, int32_t* out)
{
    // One assignment both clears the caller's result and returns 0: no ledge is ever caught this
    // way.
    return *out = 0;
}
int32_t fn_bStepOntoNarrowLedge(OBJ_tdst_GameObject*, int32_t* out)
{
    return *out = 0;
}

// The hand-overs the tests read.
void fn_TransitionToFall(OBJ_tdst_GameObject* hero, int32_t action, int32_t jump, int32_t jumpToHang,
                         int32_t transitionAction, int32_t transitionFlags, int32_t blend, int32_t flags)
{
    // A report holds six values: the fall's flags go in one of their own.
    AI_ReportBuiltin("fn_TransitionToFall", hero,
                     {double(action), double(jump), double(jumpToHang), double(transitionAction),
                      double(transitionFlags), double(blend)});
    // HeroWallTest::Fall appends this value to the six above, so the name has to match there.
    AI_ReportBuiltin("FallFlags", hero, {double(flags)});
}
void fn_TransitionToMovement(OBJ_tdst_GameObject* hero, int32_t move, int32_t transition, int32_t flags, int32_t blend)
{
    AI_ReportBuiltin("fn_TransitionToMovement", hero, {double(move), double(transition), double(flags), double(blend)});
}
void fn_TransitionToBhv_OrientToObject(OBJ_tdst_GameObject* hero, int32_t step, const MATH_tdst_Vector* position,
                                       const MATH_tdst_Vector* sight, const MATH_tdst_Vector*, float time,
                                       int32_t action, int32_t, AI_tdst_Function*, int32_t endAction)
{
    // Tests read these by place: Args[0] is the step, Args[4] the time and Args[5] the action.
    AI_ReportBuiltin("fn_TransitionToBhv_OrientToObject", hero,
                     {double(step), position->x, position->y, position->z, time, double(action)});
    // The sight and the end action would overrun the six values of one report, so they go under a
    // second name.
    AI_ReportBuiltin("StepSight", hero, {sight->x, sight->y, sight->z, double(endAction)});
}
void fn_StartActionWithState(OBJ_tdst_GameObject* hero, AI_tdst_Function*, int32_t action, int32_t behaviourClass,
                             int32_t stateNumber)
{
    AI_ReportBuiltin("fn_StartActionWithState", hero, {double(action), double(behaviourClass), double(stateNumber)});
}
void fn_AddVibrationRequest(OBJ_tdst_GameObject* manager, int32_t type, float duration, float a, float b)
{
    AI_ReportBuiltin("fn_AddVibrationRequest", manager, {double(type), duration, a, b});
}
void fn_StartCameraBlend(OBJ_tdst_GameObject* camera, float time)
{
    AI_ReportBuiltin("fn_StartCameraBlend", camera, {time});
}
void fn_SnapSword(OBJ_tdst_GameObject* hero, int32_t position, int32_t weapons)
{
    AI_ReportBuiltin("fn_SnapSword", hero, {double(position), double(weapons)});
}
