// Variables of the scripted movers: the follower set (IO_FollowerSet), the
// shaft lift (IO_ShaftLift) and the path rider (IO_PathRider).
#pragma once

#include "Math/MATHstruct.h"
#include "SCRvars.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

inline constexpr uint32_t Follow_C_FirstPairs = 10, Follow_C_SecondPairs = 24;

inline constexpr SCR_tdst_Var Follow_Vars[] = {
    {"mo_Sources1", 4, SCR_C_Object, Follow_C_FirstPairs},
    {"mo_Sources2", 48, SCR_C_Object, Follow_C_SecondPairs},
    {"mo_Followers1", 148, SCR_C_Object, Follow_C_FirstPairs},
    {"mo_Followers2", 192, SCR_C_Object, Follow_C_SecondPairs},
};
static_assert(!SCR_b_VarsOverlap(Follow_Vars), "two variables of the follower set share bytes");

inline constexpr uint32_t Lift_C_Segments = 3;

inline constexpr SCR_tdst_Var Lift_Vars[] = {
    {"mf_LiftAngle", 0, SCR_C_Float},
    {"mi_LiftState", 4, SCR_C_Int},
    {"mi_SegmentIndex", 8, SCR_C_Int},
    {"mf_HalfTurnTime", 12, SCR_C_Float},
    {"mi_StopCount", 16, SCR_C_Int},
    {"mo_Lift", 20, SCR_C_Object},
    {"mf_FirstTop", 24, SCR_C_Float},
    {"mf_FinalTop", 28, SCR_C_Float},
    {"mv_LiftSight", 32, SCR_C_Vector},
    {"mo_Replacement", 44, SCR_C_Object},
    {"mf_WrapHeight", 48, SCR_C_Float},
    {"mf_SegmentAngles", 52, SCR_C_Float, 4, 1},
    {"mk_SoundStart2", 72, SCR_C_Int},
    {"mk_SoundEnd", 76, SCR_C_Int},
    {"mo_ShaftSet", 80, SCR_C_Object},
    {"mf_LiftX", 84, SCR_C_Float},
    {"mf_StepTime", 88, SCR_C_Float},
    {"mf_LiftY", 92, SCR_C_Float},
    {"mi_StopRequested", 96, SCR_C_Int},
    {"mk_SoundStart1", 100, SCR_C_Int},
    // A level may give its lift its own speed in units a second at the
    // first frame's rate (none or not above 0: 4).
    {"mf_RiseSpeed", 104, SCR_C_Float},
    {"mo_Segments", 108, SCR_C_Object, Lift_C_Segments},
};
static_assert(!SCR_b_VarsOverlap(Lift_Vars), "two variables of the shaft lift share bytes");

// Read when the level's buffer goes on past the lift's own: its rises and
// the segments' gap (none or not above 0: 70, 154 and 30).
inline constexpr SCR_tdst_Var Lift_RiseVars[] = {
    {"mf_FirstRise", 120, SCR_C_Float},
    {"mf_FinalRise", 124, SCR_C_Float},
    {"mf_StackGap", 128, SCR_C_Float},
};

// States of the lift's sequence.
enum : int32_t
{
    Lift_C_Start = 0,
    Lift_C_FirstAscent = 1,
    Lift_C_Shaft = 2,
    Lift_C_FinalAscent = 3,
};

inline constexpr SCR_tdst_Var Rider_Vars[] = {
    {"mo_NodeStart", 0, SCR_C_Object},
    {"mo_NodeMid", 16, SCR_C_Object},
    {"mv_PointEnd", 24, SCR_C_Vector},
    {"mo_NodeEnd", 36, SCR_C_Object},
    {"mv_PointStart", 40, SCR_C_Vector},
    {"mi_PathEnded", 52, SCR_C_Int},
    {"mv_PointMid", 84, SCR_C_Vector},
    {"mo_Bone2", 96, SCR_C_Object},
    {"mo_EndNotify1", 104, SCR_C_Object},
    {"mo_EndNotify2", 108, SCR_C_Object},
    {"mi_EndAsSender", 112, SCR_C_Int},
    {"mi_SelfPropelled", 116, SCR_C_Int},
    {"mi_PathStart", 132, SCR_C_Int},
    {"mf_CurveT", 136, SCR_C_Float},
    {"mk_owner", 140, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
    // The network's address word.
    {"mo_Network", 148, SCR_C_Int},
    {"mo_Bone1", 152, SCR_C_Object},
};
static_assert(!SCR_b_VarsOverlap(Rider_Vars), "two variables of the path rider share bytes");

// The rider's steps, in the rider's own script context. The move answers
// in moved whether the rider went on (1) or not (0).
void fn_MoveAlongPath(OBJ_tdst_GameObject* rider, int32_t* moved, const MATH_tdst_Vector* move);
void fn_NotifyPathEnd(OBJ_tdst_GameObject* rider);
void fn_StoreRiderBones(OBJ_tdst_GameObject* rider);
