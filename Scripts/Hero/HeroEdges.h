// Private to the hero routines: edges (line events of the collision data)
// the hero hangs from, grabs, climbs and drops from, and the procedures that
// find them. Points found nowhere are the far point.
#pragma once

#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;

// Line-event flag masks.
inline constexpr int32_t Edge_C_Grabbable = 0x4ff40f;
inline constexpr int32_t Edge_C_Reversible = 0x4c1400;
inline constexpr int32_t Edge_C_Beam = 0x80400;
inline constexpr int32_t Edge_C_WallBacked = 0x1000a;
inline constexpr int32_t Edge_C_SwingPole = 0x1000;
inline constexpr int32_t Edge_C_Segment = 1;

// Level keys of the markers the searches move.
enum : uint32_t
{
    Edge_C_GrabMarker = 0xbb0000dd,
    Edge_C_CornerMarker0 = 0xbb0000d9,
    Edge_C_CornerMarker1 = 0xbb0000da,
    Edge_C_CornerMarker2 = 0xbb0000db,
    Edge_C_CornerMarker3 = 0xbb0000dc,
    Edge_C_PulseObject = 0x320031fa,
};

// The object's position and sight; a marker moved to a point (none ignored).
MATH_tdst_Vector Edge_st_Position(OBJ_tdst_GameObject* object);
MATH_tdst_Vector Edge_st_Sight(OBJ_tdst_GameObject* object);
void Edge_PlaceMarker(OBJ_tdst_GameObject* marker, const MATH_tdst_Vector& at);
// An end (0 or 1) and the stored direction of result i of the query slot.
MATH_tdst_Vector Edge_st_End(OBJ_tdst_GameObject* hero, int32_t slot, int32_t i, int32_t end);
MATH_tdst_Vector Edge_st_Direction(OBJ_tdst_GameObject* hero, int32_t slot, int32_t i);

// Hang points, hang types, joints and letting go.
MATH_tdst_Vector* fn_FindHangPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* position,
                                   const MATH_tdst_Vector* direction, float f_Height);
int32_t fn_iClassifyEdgeJoint(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t b, int32_t c);
void fn_LetGoOfLedge(OBJ_tdst_GameObject* hero, int32_t action);
void fn_FallFromLedgeHit(OBJ_tdst_GameObject* hero, float damage);
int32_t fn_iGetLedgeFallAction(OBJ_tdst_GameObject* hero, int32_t* out);
MATH_tdst_Vector* fn_GetSegmentPlanePoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* p,
                                          const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                                          const MATH_tdst_Vector* b);
MATH_tdst_Vector* fn_GetLinePlanePoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* p,
                                       const MATH_tdst_Vector* n, const MATH_tdst_Vector* a,
                                       const MATH_tdst_Vector* b);
MATH_tdst_Vector* fn_ProjectAlongOntoPlane(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                           const MATH_tdst_Vector* p, const MATH_tdst_Vector* d,
                                           const MATH_tdst_Vector* n);
int32_t fn_bVectorsNear(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                        float f_Tolerance);

// Edge searches around the hero. The ledge below answers the edge's flags
// (0 none) and leaves its point in the hang point.
int32_t fn_iFindLedgeBelow(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_iGetConnectedEdge(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t current);
MATH_tdst_Vector* fn_GetCornerPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* a,
                                    const MATH_tdst_Vector* b, const MATH_tdst_Vector* c, const MATH_tdst_Vector* d,
                                    const MATH_tdst_Vector* from, const MATH_tdst_Vector* side, float f_Offset);
OBJ_tdst_GameObject* fn_oGetJumpTargetEdgeObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out);
// The same searches by their other names.
int32_t fn_iFindEdgeBelow(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_iFindNextEdgeAtCorner(OBJ_tdst_GameObject* hero, int32_t* out, int32_t slot, int32_t current);
MATH_tdst_Vector* fn_vGetEdgeTransferPoint(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, const MATH_tdst_Vector* a,
                                           const MATH_tdst_Vector* b, const MATH_tdst_Vector* c,
                                           const MATH_tdst_Vector* d, const MATH_tdst_Vector* from,
                                           const MATH_tdst_Vector* side, float f_Offset);
OBJ_tdst_GameObject* fn_iGetGrabLineObject(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject** out);
MATH_tdst_Vector* fn_GetLinePlaneIntersection(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out,
                                              const MATH_tdst_Vector* p, const MATH_tdst_Vector* n,
                                              const MATH_tdst_Vector* a, const MATH_tdst_Vector* b);
int32_t fn_bClimbUpLedgeAhead(OBJ_tdst_GameObject* hero, int32_t* out, int32_t i_EdgeMask);
MATH_tdst_Vector* fn_vGetHangPointBelowEdge(OBJ_tdst_GameObject* hero, MATH_tdst_Vector* out, float f_Distance);
// 1 when the hanging body fits below the grab point, hanging toward out.
int32_t fn_bHasRoomToHang(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* grab,
                          const MATH_tdst_Vector* side, float f_HangLength);
int32_t fn_bIsCornerFree(OBJ_tdst_GameObject* hero, int32_t* out, const MATH_tdst_Vector* grab,
                         const MATH_tdst_Vector* side, float f_HangLength);

// Bumps and falls at edges; each answers 1 when it acted.
int32_t fn_bBumpIntoEdgeWall(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bBumpAndFall(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bSkidOnMaterial(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bSlideOnSlipperyGround(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bFallWhenUnsupported(OBJ_tdst_GameObject* hero, int32_t* out, int32_t b_NoLanding);
int32_t fn_bPushAwayFromEdge(OBJ_tdst_GameObject* hero, int32_t* out);
// The landing's slide off an edge under the feet: the push away from it.
int32_t fn_bSlideOffEdge(OBJ_tdst_GameObject* hero);

// Edge moves from the ground and the ledge grab from the air.
int32_t fn_bTryEdgeFromGround(OBJ_tdst_GameObject* hero, int32_t* out, int32_t b_Force);
int32_t fn_bStartDrinking(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bStepOntoNarrowLedge(OBJ_tdst_GameObject* hero, int32_t* out);
int32_t fn_bGrabEdgeInAir(OBJ_tdst_GameObject* hero, int32_t* out);
// Free space ahead of and above a low edge for climbing onto it.
int32_t fn_bIsSpaceFreeAhead(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point,
                             const MATH_tdst_Vector* direction);
int32_t fn_bIsSpaceFreeAbove(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point,
                             const MATH_tdst_Vector* direction);

// What the hang asks of behaviours built elsewhere: room to climb onto the
// edge (behind a walled edge, or to stand on it), a column reached while
// shimmying, and the held swing pole swayed toward the body.
int32_t fn_bIsSpaceBehind(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point, const MATH_tdst_Vector* edge);
int32_t fn_bIsRoomToStand(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector* point);
int32_t fn_bTryGrabColumnFromHang(OBJ_tdst_GameObject* hero);
void fn_SwayHangObjectToward(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* toward);
