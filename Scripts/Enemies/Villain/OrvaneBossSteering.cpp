// How the copy moves: it turns toward points, blends its walk animations
// toward its destination, walks a path point by point, and casts the rays
// that tell it whether its way is clear.
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "VillainPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
// Used as a share of the remaining turn per second, not as a fixed angular speed: at 60 frames a
// second and rate 1 one frame covers about 0.039 of it.
constexpr float TurnSpeed = 2.356194f;
constexpr float HalfPi = 1.5707963f;
// Rays start this far above the given points, so that they do not run along the ground.
constexpr float RayHeight = 0.25f;
// A body without blend channels (a stand-in of one bone) has no walk to
// carry it: it is moved along the blended direction at this speed.
constexpr float PlainWalkSpeed = 2.5f;
const MATH_tdst_Vector Up{0, 0, 1};

// Two points that differ only in height give no direction; fnv_Face_Now tests for that.
MATH_tdst_Vector FlatDirection(const MATH_tdst_Vector& from, const MATH_tdst_Vector& to)
{
    MATH_tdst_Vector d{to.x - from.x, to.y - from.y, 0.0f};
    return VL_st_Rescaled(d, 1.0f);
}

float Angle(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const float la = VL_f_Length(a), lb = VL_f_Length(b);
    if (la == 0.0f || lb == 0.0f)
        return 0.0f;
    const float c = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    // Rounding can push the cosine just past 1, where acos would return no number; the clamp
    // prevents it. Vectors of zero length have already returned 0.
    return std::acos(std::clamp(c, -1.0f, 1.0f));
}

// An index the lookup does not accept gives the zero vector rather than a crash.
MATH_tdst_Vector PathPoint(char* v, int32_t i)
{
    const MATH_tdst_Vector* p = SCR_pVarAt<MATH_tdst_Vector>(v, OrvaneBoss_Var("mv_Path"), i);
    return p ? *p : MATH_tdst_Vector{};
}

// True when the ray hits nothing, or only the object named.
bool RayClear(OBJ_tdst_GameObject* self, const MATH_tdst_Vector& from, const MATH_tdst_Vector& to,
              OBJ_tdst_GameObject* allowed)
{
    OBJ_tdst_GameObject* hit = nullptr;
    fni_Ray_Between(self, &hit, &from, &to, RayHeight);
    // The allowed object is converted first, because the ray reports an object and the caller may
    // hold an actor.
    return !hit || (allowed && hit == AI_ActorCodeToObject(allowed));
}
} // namespace

// Turns by a share of the remaining angle and snaps to the point once within about one degree,
// since such a turn would otherwise come ever closer without ending. It starts from mv_Sight, so
// calls between two refreshes of that variable do not add up. A point straight above or below
// counts as faced at once.
void fni_Turn_To_Point(OBJ_tdst_GameObject* copy, int32_t* done, const MATH_tdst_Vector* point, float rate)
{
    *done = 0;
    VL_ENTER(copy, v, );
    const MATH_tdst_Vector s = FlatDirection(OB_VEC("mv_Pos"), *point);
    const MATH_tdst_Vector sight = VL_st_Rescaled(OB_VEC("mv_Sight"), 1.0f);
    const float t = std::clamp(VL_f_FrameTime() * TurnSpeed * rate, 0.0f, 1.0f);
    MATH_tdst_Vector w{};
    AI_MATHVecSlerp(&sight, &s, t, &w);
    if (Angle(w, s) < 0.017453f)
    {
        const MATH_tdst_Vector from = OB_VEC("mv_Pos");
        fnv_Face_Now(self, self, point, &from);
        *done = 1;
        return;
    }
    AI_OBJSetSightAndUp(self, &w, &Up);
}

void fni_Face_Point(OBJ_tdst_GameObject* copy, int32_t* done, const MATH_tdst_Vector* point)
{
    *done = 0;
    VL_ENTER(copy, v, );
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos");
    float length = 0.0f;
    fnf_Horizontal_Distance(self, &length, &pos, point);
    // The floor of 2 keeps the sight vector below at length 1 or more: 10 m gives 5, 1 m gives 1.
    length = std::max(length, 2.0f);
    const MATH_tdst_Vector sight = VL_st_Rescaled(OB_VEC("mv_Sight"), length / 2.0f);
    const MATH_tdst_Vector to{point->x - pos.x, point->y - pos.y, 0.0f};
    MATH_tdst_Vector w{};
    AI_MATHVecSlerp(&sight, &to, VL_f_FrameTime() * TurnSpeed, &w);
    if (Angle(w, to) < 3.141593f)
    {
        fnv_Face_Now(self, self, point, &pos);
        *done = 1;
        return;
    }
    AI_OBJSetSightAndUp(self, &w, &Up);
}

// Turns any object at once, the copy or another, from one position toward a second. Without an
// object or a flat direction it leaves the orientation alone.
void fnv_Face_Now(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point,
                  const MATH_tdst_Vector* from)
{
    OBJ_tdst_GameObject* o = AI_ActorCodeToObject(object);
    const MATH_tdst_Vector d = FlatDirection(*from, *point);
    if (o && !VL_b_IsZero(d))
        AI_OBJSetSightAndUp(o, &d, &Up);
}

// Eases mv_MoveDir toward the destination, then splits the walk between two neighbouring channels
// by the angle from the sight. Channel 1 is forward, 2 backward, 3 and 4 the sides.
void fnv_Blend_Move(OBJ_tdst_GameObject* copy, float factor)
{
    VL_ENTER(copy, v, );
    const MATH_tdst_Vector d = VL_st_Rescaled(VL_st_Sub(OB_VEC("mv_Destination"), OB_VEC("mv_Pos")), 1.0f);
    MATH_tdst_Vector& dir = OB_VEC("mv_MoveDir");
    // About a sixth of the gap closes per frame at 60 frames a second; the clamp keeps a long
    // frame from overshooting.
    const float t = std::clamp(VL_f_FrameTime() * 10.0f, 0.0f, 1.0f);
    dir = VL_st_Add(dir, VL_st_Scale(VL_st_Sub(d, dir), t));
    const MATH_tdst_Vector sight = VL_st_Sight(self);
    MATH_tdst_Vector axis = Up;
    const float a = AI_MATHVecAngleSigned(&dir, &sight, &axis);
    // While the direction swings round, the blended vector gets shorter than 1, so the walk
    // weakens during a reversal.
    const float w = factor * std::min(VL_f_Length(dir), 1.0f);
    const float abs = std::fabs(a);
    // Here the position is moved directly: with factor 1 and a full direction, 2.5 m each second.
    if (!AI_ACTIsMultiChannel(self))
    {
        const MATH_tdst_Vector flat = VL_st_Rescaled({dir.x, dir.y, 0.0f}, 1.0f);
        MATH_tdst_Vector at = VL_st_Add(VL_st_Pos(self), VL_st_Scale(flat, PlainWalkSpeed * w * VL_f_FrameTime()));
        AI_OBJSetPos(self, &at);
        return;
    }
    // Just two of the four channels get a weight below, so the others must not carry over last
    // frame's.
    AI_ACTResetChannels(self);
    if (abs <= HalfPi)
    {
        // At 45 degrees the forward and side channels each get half of w; at 90 the side gets all
        // of it.
        AI_ACTSetChannelWeight(self, 1, (1.0f - abs / HalfPi) * w);
        AI_ACTSetChannelWeight(self, a < 0.0f ? 3 : 4, abs / HalfPi * w);
    }
    else
    {
        // The share of the rear half: at 135 degrees it is 0.5, so side and backward channels get
        // half of w each. The two weights add up to w in both branches.
        const float back = (abs - HalfPi) / HalfPi;
        AI_ACTSetChannelWeight(self, a < 0.0f ? 3 : 4, (1.0f - back) * w);
        AI_ACTSetChannelWeight(self, 2, back * w);
    }
    AI_ACTSetBlendMode(self, 1);
}

// mi_PathIndex must be set before this call, as Navigate does, because the copy faces that point.
void fnv_Start_Path_Walk(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    AI_ACTSetAction(self, 6);
    const MATH_tdst_Vector p = PathPoint(v, OB_INT("mi_PathIndex"));
    int32_t done = 0;
    fni_Face_Point(self, &done, &p);
}

// Only measures progress; it neither turns nor moves the copy. A point counts as passed when the
// squared distance grows: with 4.0, 1.0, 0.2, 0.5 the last value moves the index on. There is no
// radius to enter, so a copy that passes wide of a point still goes on.
void fni_Follow_Path(OBJ_tdst_GameObject* copy, int32_t* arrived)
{
    *arrived = 0;
    VL_ENTER(copy, v, );
    OB_INT("mi_PathFlags") = 0;
    if (OB_INT("mb_FirstWaypoint") && AI_AIEvery11Frames(self))
        fnv_Check_Target_Near_Path_End(self);
    int32_t& index = OB_INT("mi_PathIndex");
    if (index < 0 || index >= static_cast<int32_t>(OrvaneBoss_C_PathPoints))
    {
        // No path left to walk: the walk is over.
        *arrived = 1;
        return;
    }
    const float d = VL_f_Flat2(self, OB_VEC("mv_Pos"), PathPoint(v, index));
    float& last = OB_FLOAT("mf_WaypointDist");
    if (d > last)
    {
        // The copy has passed the point: the next one, or the end.
        if (index > 0)
        {
            // Bit 4 makes Navigate turn to the new point before it follows the path again.
            index--;
            OB_INT("mi_PathFlags") |= 4;
        }
        else
            *arrived = 1;
        // The next point may be farther away than the last one was, so the memory starts over.
        last = 1000000000.0f;
        return;
    }
    last = d;
}

// Heads for the target's current position instead of a stored point. stopDistance is squared:
// Navigate's 16 means 4 m. A blocked corridor sends a report but does not end the walk here.
void fni_Walk_To_Target(OBJ_tdst_GameObject* copy, int32_t* arrived, float stopDistance)
{
    *arrived = 0;
    VL_ENTER(copy, v, );
    if (AI_AIEvery11Frames(self))
        fnv_Check_Corridor_To_Target(self);
    const MATH_tdst_Vector target = OB_VEC("mv_TargetPos");
    if (VL_f_Flat2(self, OB_VEC("mv_Pos"), target) < stopDistance)
    {
        *arrived = 1;
        return;
    }
    int32_t faced = 0;
    fni_Face_Point(self, &faced, &target);
}

void fnv_Check_Target_Near_Path_End(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    // The limit is squared: the report goes out once the target is more than 2 m from the path's
    // end.
    if (VL_f_Flat2(self, OB_VEC("mv_TargetPos"), PathPoint(v, 0)) > 4.0f)
        OB_Report(self, v, 10001, 100001);
}

void fnv_Check_Corridor_To_Target(OBJ_tdst_GameObject* copy)
{
    VL_ENTER(copy, v, );
    int32_t clear = 0;
    const MATH_tdst_Vector from = OB_VEC("mv_Pos"), to = OB_VEC("mv_TargetPos");
    fni_Corridor_Clear(self, &clear, &from, &to, OB_OBJ("mo_Target"));
    // Same type as the report on a moved target, with another id to tell the two causes apart.
    if (!clear)
        OB_Report(self, v, 10001, 100002);
}

// Casts two rays half a metre to either side of the line, the second from the far end back. For a
// way of (4, 0, 0) they run at y -0.5 and +0.5, so the corridor is 1 m wide. Both must be clear.
void fni_Corridor_Clear(OBJ_tdst_GameObject* copy, int32_t* clear, const MATH_tdst_Vector* from,
                        const MATH_tdst_Vector* to, OBJ_tdst_GameObject* ignored)
{
    *clear = 0;
    VL_ENTER(copy, v, );
    const MATH_tdst_Vector d = VL_st_Sub(*to, *from);
    const MATH_tdst_Vector side = VL_st_Rescaled({d.y, -d.x, 0.0f}, 0.5f); // d x (0, 0, 1)
    *clear = RayClear(self, VL_st_Add(*from, side), VL_st_Add(*to, side), ignored) &&
             RayClear(self, VL_st_Sub(*to, side), VL_st_Sub(*from, side), ignored);
}

void fni_Ray_Between(OBJ_tdst_GameObject* copy, OBJ_tdst_GameObject** hit, const MATH_tdst_Vector* from,
                     const MATH_tdst_Vector* to, float height)
{
    *hit = nullptr;
    MATH_tdst_Vector start{from->x, from->y, from->z + height};
    // The vector comes from the unraised points, so the whole ray runs parallel to the line at the
    // given height.
    MATH_tdst_Vector ray = VL_st_Sub(*to, *from);
    *hit = AI_COLRayCastVector(copy, &start, &ray, -1, 0, 0, 1);
}

// A set bit means that the way is clear: 0x100 to the target, 0x200 3 m away from it. The other
// two rays go 3 m along and against the target's motion (0x1000, 0x4000) or, while it stands
// still, the copy's local x axis (0x400, 0x800).
void fni_Obstacle_Mask(OBJ_tdst_GameObject* copy, int32_t* out)
{
    *out = 0;
    VL_ENTER(copy, v, );
    int32_t& mask = OB_INT("mi_ObstacleMask");
    mask = 0;
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos"), target = OB_VEC("mv_TargetPos");
    if (RayClear(self, pos, target, OB_OBJ("mo_Target")))
        mask |= 0x100;
    if (RayClear(self, pos, VL_st_Add(pos, VL_st_Rescaled(VL_st_Sub(pos, target), 3.0f)), nullptr))
        mask |= 0x200;
    const MATH_tdst_Vector motion = OB_VEC("mv_TargetMotion");
    MATH_tdst_Vector along{};
    int32_t alongBit = 0x400, againstBit = 0x800;
    if (VL_b_IsZero(motion))
    {
        const MATH_tdst_Vector local{3.0f, 0.0f, 0.0f};
        AI_MATHVecLocalToWorld(self, &local, &along);
    }
    else
    {
        along = VL_st_Rescaled(motion, 3.0f);
        alongBit = 0x1000;
        againstBit = 0x4000;
    }
    if (RayClear(self, pos, VL_st_Add(pos, along), nullptr))
        mask |= alongBit;
    if (RayClear(self, pos, VL_st_Sub(pos, along), nullptr))
        mask |= againstBit;
    *out = mask;
}

void fnf_Horizontal_Distance(OBJ_tdst_GameObject* copy, float* out, const MATH_tdst_Vector* a,
                             const MATH_tdst_Vector* b)
{
    *out = std::sqrt(VL_f_Flat2(copy, *a, *b));
}

void fn_fDistanceBetween(OBJ_tdst_GameObject*, float* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b)
{
    *out = VL_f_Length(VL_st_Sub(*a, *b));
}

// A zero result means no destination. Distances are compared squared, so 9 and 16 stand for 3 m
// and 4 m.
void fnv_Get_Fallback_Destination(OBJ_tdst_GameObject* copy, MATH_tdst_Vector* out, int32_t mode)
{
    *out = {};
    VL_ENTER(copy, v, );
    const float now = VL_f_Now();
    // The rays are cast at most about once a second; between refreshes the stored mi_ObstacleMask
    // is used.
    if (now - OB_FLOAT("mf_MaskTime") > 1.0f)
    {
        int32_t mask = 0;
        fni_Obstacle_Mask(self, &mask);
        OB_FLOAT("mf_MaskTime") = now;
    }
    const MATH_tdst_Vector pos = OB_VEC("mv_Pos"), target = OB_VEC("mv_TargetPos");
    const MATH_tdst_Vector motion = OB_VEC("mv_TargetMotion");
    const MATH_tdst_Vector toCopy = VL_st_Sub(pos, target);
    const int32_t mask = OB_INT("mi_ObstacleMask");
    const float d = VL_f_Flat2(self, pos, target);
    // A point on the line from the target through the copy, so the copy moves straight in or out.
    auto fromTarget = [&](float length) { return VL_st_Add(target, VL_st_Rescaled(toCopy, length)); };
    switch (mode)
    {
    case 1:
        *out = VL_b_IsZero(motion) ? target : VL_st_Add(target, VL_st_Rescaled(motion, 9.0f));
        break;
    case 2:
        // Nearer than 3 m the copy backs off to 3.5 m if the way behind it is clear; beyond 4 m it
        // closes in to 3.5 m. In between it moves 3 m along the target's motion. The motion is
        // tested again because the mask may be older than it.
        if (d < 9.0f)
            *out = (mask & 0x200) ? fromTarget(3.5f) : MATH_tdst_Vector{};
        else if (d > 16.0f)
            *out = fromTarget(3.5f);
        else if ((mask & 0x1000) && !VL_b_IsZero(motion))
            *out = VL_st_Add(pos, VL_st_Rescaled(motion, 3.0f));
        break;
    case 4:
        // At 2 m the result lies 4 m from the target, at 5 m it lies 3 m away; between 3 m and 4 m
        // it stays zero.
        if (d < 9.0f)
            *out = (mask & 0x200) ? fromTarget(4.0f) : MATH_tdst_Vector{};
        else if (d > 16.0f)
            *out = fromTarget(3.0f);
        break;
    default:
        break;
    }
}
