// Tests of objects against detection zones, and the collection of every
// object of a world that passes one of them.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_DetectionZone;

// The active detection zone of the id (0-15) of the object; null otherwise.
const COL_tdst_DetectionZone* COL_GetDetectionZone(const OBJ_tdst_GameObject* object, uint32_t id);
// Zone operations by id (the object needs identity 0x200 or 0x400). The
// setters change only the set's own zones: a box is resized around its
// centre (extents = the vector) or moved (size kept); a sphere takes the
// vector's x as radius, or the point as centre. The size is a box's largest
// extent or a sphere's radius (0 otherwise); the world centre is the zone's
// centre carried by the object's matrix (nothing written otherwise).
void COL_SetZoneSize(OBJ_tdst_GameObject* object, uint32_t id, const MATH_tdst_Vector* size);
float COL_GetZoneSize(const OBJ_tdst_GameObject* object, uint32_t id);
void COL_GetZoneWorldCenter(const OBJ_tdst_GameObject* object, uint32_t id, MATH_tdst_Vector* out);
void COL_SetZoneCenter(OBJ_tdst_GameObject* object, uint32_t id, const MATH_tdst_Vector* centre);
// A box zone's world box (minimum, maximum) or a sphere zone's world centre
// and radius (in out2->x); other kinds write nothing.
void COL_GetZoneWorldBounds(const COL_tdst_DetectionZone* zone, const OBJ_tdst_GameObject* owner,
                            MATH_tdst_Vector* out1, MATH_tdst_Vector* out2);
// Swap 0: the point of other in zone id of object; swap 1: the reverse.
int32_t COL_IsBVCenterInZone(const OBJ_tdst_GameObject* object, uint32_t id, const OBJ_tdst_GameObject* other,
                             int32_t swap);
int32_t COL_IsPositionInZone(const OBJ_tdst_GameObject* object, uint32_t id, const OBJ_tdst_GameObject* other,
                             int32_t swap);
// Swap 0: zone id of owner against the volume of object; swap 1: zone id of
// object against the volume of owner.
int32_t COL_ZoneIntersectsBV(const OBJ_tdst_GameObject* owner, uint32_t id, const OBJ_tdst_GameObject* object,
                             int32_t swap);
// Zone a of object against zone b of other.
int32_t COL_ZonesIntersect(const OBJ_tdst_GameObject* object, uint32_t a, uint32_t b, const OBJ_tdst_GameObject* other);
// Writes into out, in table order, the objects that pass the test of the
// code (its low byte) and the filter; at most 255, and at most capacity.
// *more is set to 1 when a match was left out for want of room.
uint32_t COL_CollectObjectsByTest(const OBJ_tdst_GameObject* reference, uint32_t kind, uint32_t mask, uint32_t value,
                                  uint32_t zoneId, const WOR_tdst_World* world, OBJ_tdst_GameObject** out,
                                  uint32_t code, uint32_t capacity = 255, int32_t* more = nullptr);
// 1 when the surface the segment (in the moving object's axes) swept since
// the previous frame meets zone id of the owner.
int32_t COL_ZoneMeetsSweptSegment(const OBJ_tdst_GameObject* moving, const MATH_tdst_Vector* start,
                                  const MATH_tdst_Vector* end, const OBJ_tdst_GameObject* owner, uint32_t id);
// Writes into out, in table order and up to capacity, the zone owners of
// the world that pass the filter and whose zone id the segment's sweep meets.
uint32_t COL_CollectZonesOnSweptSegment(const WOR_tdst_World* world, const OBJ_tdst_GameObject* moving,
                                        const MATH_tdst_Vector* start, const MATH_tdst_Vector* end, uint32_t zoneId,
                                        uint32_t kind, uint32_t mask, uint32_t value, OBJ_tdst_GameObject** out,
                                        uint32_t capacity);
