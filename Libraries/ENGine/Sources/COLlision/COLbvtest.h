// Yes-or-no tests between objects' bounding volumes and points, and the
// search of a world for an object near a point.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// 1 when the two volumes meet (touching faces count); a volume of an unknown
// kind is fatal.
int32_t COL_IntersectBVs(const OBJ_tdst_GameObject* a, const OBJ_tdst_GameObject* b);
// 1 when the two objects intersect: coarsely by the broad phase's pair bits
// (when asked and both are in it) or the volumes, then by the oriented boxes
// asked for.
int32_t COL_ObjectsIntersect(const OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* other, int32_t useObjectOBB,
                             int32_t useOtherOBB, int32_t useBroadPhase);
// 1 when the position of other (swap 0) lies in the volume of object, or the
// position of object in the volume of other (swap 1). Both must be active.
int32_t COL_IsObjectCenterInBV(const OBJ_tdst_GameObject* object, const OBJ_tdst_GameObject* other, int32_t swap);
// 1 when the world point lies inside the object's volume (the oriented box
// when the object has one).
int32_t COL_IsPointInBV(const OBJ_tdst_GameObject* object, const MATH_tdst_Vector* point);
// The first active object of the world that passes the script filter and
// lies closer than the distance to the point; null otherwise.
OBJ_tdst_GameObject* COL_FindObjectNearPoint(const WOR_tdst_World* world, const MATH_tdst_Vector* point, float distance,
                                             uint32_t kind, uint32_t mask, uint32_t value);
// Writes into out, in display order and up to capacity, the objects of the
// world's display list with a display level that pass the filter.
uint32_t COL_CollectDisplayedObjects(const WOR_tdst_World* world, uint32_t kind, uint32_t mask, uint32_t value,
                                     OBJ_tdst_GameObject** out, uint32_t capacity);
