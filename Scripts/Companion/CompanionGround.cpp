// Her moves over uneven ground: the start of a jump or fall, the test for
// ground under her, the step or climb onto an edge in front, riding a
// platform, the edge searches around and in front of her, and the push off
// an edge she is stuck on.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vecops.h"
#include "CompanionKeys.h"
#include "CompanionPrivate.h"
#include "CompanionProcs.h"
#include "SCRguard.h"

#include <cmath>

using namespace AI_VecOps;

namespace
{
constexpr int32_t StepLowAction = 84;
constexpr int32_t StepMiddleAction = 85;
constexpr int32_t StepHighAction = 86;
constexpr int32_t HeldByDynamics = 0x40000000;
constexpr int32_t WallReport = 128;
constexpr int32_t GroundReport = 64;
constexpr uint32_t ReversedEdgeFlags = 0x4c1400;
constexpr uint32_t TallEdgeFlags = 0x3d00c;
constexpr float TwoPi = 6.283185f;

// Shared by the low and the high step, which blend on channel 1. The weight goes in after the
// channels are reset and before the pose is updated, so the first pose already uses it.
void StartStepAction(OBJ_tdst_GameObject* self, int32_t action, float blend)
{
    AI_ACTSetAction(self, action);
    AI_ACTResetChannels(self);
    AI_ACTSetChannelWeight(self, 1, blend);
    AI_ACTUpdatePoseNow(self);
    AI_DYNChangeFlags(self, 0, HeldByDynamics);
    AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_ClimbStepEnd));
}

// Answers radians from 0 to pi, whatever the lengths: (1,0,0) and (0,2,0) give a cosine of 0 and
// so 1.5708. A zero vector gives 0. The cosine is clamped because rounding can carry it just past
// 1, where acos has no result.
float AngleBetween(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float la = Length(a), lb = Length(b);
    if (la == 0.0f || lb == 0.0f)
        return 0.0f;
    const float c = Dot(a, b) / (la * lb);
    return c >= 1.0f ? 0.0f : (c <= -1.0f ? 3.14159265f : std::acos(c));
}
} // namespace

// With takeOff set, the take-off function gets track 2 and she is not detached here; without it
// she is detached at once and the airborne function takes over. Item -1 selects the plain action
// call, and byte1 and byte2 are then ignored.
void fn_StartAirborne(OBJ_tdst_GameObject* companion, int32_t action, int32_t takeOff, int32_t jump, int32_t item,
                      int32_t byte1, int32_t byte2)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    AI_COLActivateZones(self, 1, 0);
    if (jump)
        TW_INT(v, "mi_Flags") |= Companion_C_FlagJumpToTarget;
    Tw_ClearFlags(v, Companion_C_FlagFalling);
    TW_VEC(v, "mv_TakeOffPos") = Tw_st_Pos(self);
    TW_FLOAT(v, "mf_FallStartZ") = 0.0f;
    TW_FLOAT(v, "mt_FallStart") = Tw_f_Now();
    TW_INT(v, "mi_BehaviourClass") = Companion_C_ClassAirborne;
    if (takeOff)
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_TakeOff));
    else
    {
        Tw_Detach(Tw_pst_Father(self) ? self : nullptr);
        AI_DYNChangeFlags(self, 0, HeldByDynamics);
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_Airborne));
    }
    if (item == -1)
        AI_ACTSetAction(self, action);
    else
        AI_ACTSetActionEx(self, action, static_cast<uint16_t>(item), static_cast<uint8_t>(byte1),
                          static_cast<uint8_t>(byte2));
    if (AI_ACTHasPendingAction(self))
        TW_FLOAT(v, "mf_TransitionTime", 0) = 0.1f;
}

// Four rays, 0.2 ahead, to each side and behind, start 0.5 above her and reach 1.5 below. One hit
// less than 0.75 below her proves ground: a floor 0.6 down counts, one 0.9 down does not. Missing
// is answered only after all four fail.
void fn_bIsGroundMissing(OBJ_tdst_GameObject* companion, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const MATH_tdst_Vector here = Tw_st_Pos(self);
    const MATH_tdst_Vector sight = Tw_st_Sight(self);
    const MATH_tdst_Vector side = Unit(Cross({0, 0, 1}, sight));
    const MATH_tdst_Vector offsets[4] = {Scaled(sight, 0.2f), Scaled(side, 0.2f), Scaled(side, -0.2f),
                                         Scaled(sight, -0.2f)};
    for (const MATH_tdst_Vector& o : offsets)
    {
        MATH_tdst_Vector from = Add(here, Add(o, {0, 0, 0.5f}));
        MATH_tdst_Vector ray = {0, 0, -2.0f};
        if (!AI_COLRayCastVector(self, &from, &ray, -1, 0, 0, 1))
            continue;
        MATH_tdst_Vector hit;
        AI_COLGetRayHitPoint(self, &hit);
        if (here.z - hit.z < 0.75f)
            return;
    }
    *out = 1;
}

// Answers 1 only when a step action has been started. She needs a wall report and a path, and the
// nearest edge that passes flagMask must not belong to an obstacle and must lie 0.1 to 3.1 above
// her.
void fn_bClimbStepAhead(OBJ_tdst_GameObject* companion, int32_t* out, int32_t flagMask)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (!AI_COLHasReport(self, WallReport) || TW_INT(v, "mi_PathIndex") == -1)
        return;
    MATH_tdst_Vector centre = {0, 0, 0};
    AI_COLLineEvtFindInFrontBox(self, 0, &centre, 1.5f, 3.1f);
    MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &here, 1, flagMask);
    if (i < 0)
        return;
    if (Tw_b_HasModel(AI_COLLineEvtGetObject(self, 0, i), Companion_C_ObstacleModel))
        return;
    MATH_tdst_Vector dir = {0, 0, 0};
    AI_COLLineEvtGetDirection(self, 0, i, &dir);
    // With unit vectors this lets through an edge whose direction is within 45 degrees of her
    // sight or of its opposite, as the sign is dropped.
    if (std::fabs(Dot(dir, TW_VEC(v, "mv_Sight"))) < 0.707107f)
        return;
    // Written before the height is known, so an edge then refused for its height still leaves
    // blend 0, kind 1 and its direction behind.
    TW_FLOAT(v, "mf_ClimbBlend") = 0.0f;
    TW_INT(v, "mi_EdgeKind") = 1;
    TW_VEC(v, "mv_ClimbDirection") = dir;
    MATH_tdst_Vector point = here;
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &here, &point);
    const float h = point.z - here.z;
    if (h < 0.1f || h > 3.1f)
        return;
    float& blend = TW_FLOAT(v, "mf_ClimbBlend");
    if (h < 1.0f)
    {
        blend = h;
        StartStepAction(self, StepLowAction, blend);
    }
    else if (h < 1.8f)
    {
        // The band from 1.0 to 1.8 is mapped onto 0 to 1: height 1.4 gives 0.4 / 0.8 = 0.5. Here
        // the blend is only stored; no channel weight is set.
        blend = (h - 1.0f) / 0.8f;
        AI_ACTSetAction(self, StepMiddleAction);
        AI_DYNChangeFlags(self, 0, HeldByDynamics);
        AI_AITrackSet(2, Tw_pst_Function(Companion_C_Key_Taweli_ClimbStepEnd));
    }
    else
    {
        // Height 2.4 gives 0.6 / 1.2 = 0.5. The band runs on to 3.1, so from 3.0 up the blend is
        // held at 1.
        blend = std::fmin(1.0f, (h - 1.8f) / 1.2f);
        StartStepAction(self, StepHighAction, blend);
    }
    *out = 1;
}

void fn_bClimbStepAhead(OBJ_tdst_GameObject* companion, int32_t* out)
{
    fn_bClimbStepAhead(companion, out, 0x101);
}

// Only an object with flag 1 in its A flags becomes her carrier. Any other ground, or none,
// detaches her from what carried her before.
void fn_AttachToGround(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject* ground)
{
    SCR_tdst_ProcGuard guard(companion);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (!self)
        return;
    ground = AI_ActorCodeToObject(ground);
    if (ground && AI_OBJTestExtFlagsA(ground, 1))
        Tw_AttachTo(self, ground);
    else if (Tw_pst_Father(self))
        Tw_Detach(self);
}

void fn_AttachToGround(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    if (guard.pst_Object)
        fn_AttachToGround(guard.pst_Object, AI_COLGetReportObject(guard.pst_Object, GroundReport));
}

// Searches 0.2 around the hang point but accepts an edge only within 0.1. Just the nearest edge is
// tested, and a farther one gives null.
void fn_oGetEdgeObjectAt(OBJ_tdst_GameObject* companion, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    MATH_tdst_Vector at = TW_VEC(v, "mv_HangPoint");
    AI_COLLineEvtFindInSphereWorld(self, 0, &at, 0.2f);
    const int32_t i = AI_COLLineEvtFindNearest(self, 0, &at, 1, Companion_C_EdgeMask);
    if (i < 0)
        return;
    MATH_tdst_Vector p = {0, 0, 0};
    AI_COLLineEvtGetNearestPointTo(self, 0, i, &at, &p);
    if (Length(Sub(p, at)) <= 0.1f)
        *out = AI_COLLineEvtGetObject(self, 0, i);
}

// Picks the edge point most nearly in the direction she faces, within the distance and height
// limits. With none, each coordinate of the answer is Companion_C_NoPoint. An accepted point also
// sets mv_WantedSight and mi_EdgeKind.
void fn_FindEdgeApproach(OBJ_tdst_GameObject* companion, MATH_tdst_Vector* out, float minDist, float maxDist,
                         float minHeight, float maxHeight, int32_t interactionOnly)
{
    const MATH_tdst_Vector none = {Companion_C_NoPoint, Companion_C_NoPoint, Companion_C_NoPoint};
    *out = none;
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    TW_VEC(v, "mv_EdgeDirection") = none;
    float best = TwoPi;
    MATH_tdst_Vector result = none;
    // In this box, ahead is negative y, so the distances go in negated and swapped: 0.5 to 2
    // becomes -2 to -0.5.
    MATH_tdst_Vector a = {-0.3f, -maxDist, minHeight}, b = {0.3f, -minDist, maxHeight};
    // The search answers whether it found any; the slot holds how many.
    AI_COLLineEvtFindInBox(self, 0, &a, &b);
    const int32_t n = AI_COLLineEvtGetCount(self, 0);
    const MATH_tdst_Vector here = TW_VEC(v, "mv_Position");
    const MATH_tdst_Vector sight = TW_VEC(v, "mv_Sight");
    OBJ_tdst_GameObject* own = TW_OBJ(v, "mo_InteractionObject");
    for (int32_t i = 0; i < n; i++)
    {
        OBJ_tdst_GameObject* owner = AI_COLLineEvtGetObject(self, 0, i);
        const bool edgeObject =
            Tw_b_HasModel(owner, Companion_C_EdgeModelA) || Tw_b_HasModel(owner, Companion_C_EdgeModelB);
        // One such owner ends the whole search with no point, even when an earlier edge already
        // fitted.
        if ((!interactionOnly && edgeObject) || (interactionOnly && owner != own))
        {
            *out = none;
            return;
        }
        const uint32_t flags = static_cast<uint32_t>(AI_COLLineEvtGetFlags(self, 0, i));
        if (AI_COLLineEvtGetKind(self, 0, i) != 1 || !(flags & Companion_C_EdgeMask))
            continue;
        MATH_tdst_Vector dir = {0, 0, 0};
        AI_COLLineEvtGetDirection(self, 0, i, &dir);
        if ((flags & ReversedEdgeFlags) && Dot(dir, sight) > 0.0f)
            dir = Scaled(dir, -1.0f);
        const MATH_tdst_Vector back = Scaled(dir, -1.0f);
        TW_VEC(v, "mv_EdgeDirection") = back;
        MATH_tdst_Vector candidate = none;
        if (AngleBetween(sight, back) < 1.047198f)
        {
            MATH_tdst_Vector e0, e1;
            AI_COLLineEvtGetEnd(self, 0, i, 0, &e0);
            AI_COLLineEvtGetEnd(self, 0, i, 1, &e1);
            MATH_tdst_Vector onWall, onLine;
            // Her position is first moved along dir into the plane of the edge, then straight up
            // or down to its height. From (0,0,0), an edge along y at x 2 and z 1.5, with dir
            // along x, gives (2,0,0) and then (2,0,1.5).
            fn_ProjectPointOnPlane(self, &onWall, &here, &e0, &dir, &dir);
            const MATH_tdst_Vector normal = Cross(Sub(e1, e0), dir);
            const MATH_tdst_Vector down = {0, 0, 1};
            fn_ProjectPointOnPlane(self, &onLine, &onWall, &e0, &normal, &down);
            AI_MATHClosestPointOnSegmentMargin(&onLine, &e0, &e1, 0.35f, &candidate);
        }
        if (candidate.x == Companion_C_NoPoint || candidate.z < here.z + minHeight || candidate.z > here.z + maxHeight)
            continue;
        const MATH_tdst_Vector J = {candidate.x - here.x, candidate.y - here.y, 0.0f};
        float d = Length(J);
        // Directly below or above the point there is no direction to measure, so 1 radian stands
        // in, which a better aligned edge beats. A point behind her gets a negative distance,
        // which only a minDist below zero lets through.
        const float angle = d == 0.0f ? 1.0f : AngleBetween(sight, J);
        if (angle > 1.570796f)
            d = -d;
        if (d >= minDist && d <= maxDist && angle < best)
        {
            best = angle;
            TW_VEC(v, "mv_WantedSight") = back;
            result = candidate;
            TW_INT(v, "mi_EdgeKind") = (flags & TallEdgeFlags) ? 2 : 1;
        }
    }
    *out = result;
}

void fn_SlideOffEdge(OBJ_tdst_GameObject* companion)
{
    SCR_tdst_ProcGuard guard(companion);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    Tw_Detach(Tw_pst_Father(self) ? self : nullptr);
    MATH_tdst_Vector contact = Tw_st_Pos(self);
    AI_COLGetReportPoint(self, GroundReport, &contact);
    MATH_tdst_Vector D = Sub(TW_VEC(v, "mv_Position"), contact);
    // Right above the contact there is no sideways direction to push in, so her sight is used
    // instead.
    if (std::fabs(D.x) <= 0.01f && std::fabs(D.y) <= 0.01f)
        D = Tw_st_Sight(self);
    AI_MATHVecNormalizeXY(&D);
    MATH_tdst_Vector speed = {0, 0, 0};
    AI_DYNGetSpeed(self, &speed);
    speed = Add(speed, Scaled(D, 0.2f));
    AI_DYNSetSpeed(self, &speed);
    // Unless action 3 runs, her speed is then cut: from rest, the push of 0.2 becomes 0.14. The
    // friction has no z part, so it is not meant for her fall.
    if (AI_ACTGetCurrentAction(self) != 3)
    {
        speed = Scaled(speed, 0.7f);
        AI_DYNSetSpeed(self, &speed);
        AI_DYNChangeFlags(self, 0, HeldByDynamics);
        MATH_tdst_Vector friction = {3, 3, 0};
        AI_DYNSetFrictionVector(self, &friction);
    }
}

void fn_StartLanding(OBJ_tdst_GameObject* actor, int32_t action)
{
    // A cinematic put her down: she lands into her behaviour with the action.
    fn_ReturnToBehaviour(actor, action);
}
