// The collision built-ins that compiled scripts call directly, and the
// argument word of an int variable passed by reference. Each takes the
// object first; the world is the one whose update runs. A missing world,
// collision part, zone set or volume gives the default answer and changes
// nothing.
#pragma once

#include "AIfunctions_arr.h"
#include "AIfunctions_eval.h"
#include "Math/MATHstruct.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct DYN_tdst_Dyna;

using AI_IntVar = AI_VarOf<int32_t>;

// Ray casts. Filters are mask, exclusion, kind; types 0 (visuals) and 1-5
// (collision maps, told apart by the materials they pass through).
OBJ_tdst_GameObject* AI_COLRayCast(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* direction,
                                   float length, int32_t mask, int32_t exclusion, int32_t kind, int32_t type);
OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin, MATH_tdst_Vector* ray,
                                         int32_t mask, int32_t exclusion, int32_t kind, int32_t type);
OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject* caster, MATH_tdst_Vector* origin,
                                           MATH_tdst_Vector* ray, int32_t mask, int32_t exclusion, int32_t kind,
                                           int32_t type, int32_t passThrough, OBJ_tdst_GameObject* skip);
// The object argument is not used: the last hit belongs to the world.
MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);

// Contact reports, read by selector (flag filter, or a report index with
// bit 31 set; 0xFFFF names the material of the last ray hit).
int32_t AI_COLHasReport(OBJ_tdst_GameObject* object, int32_t selector);
// Bit i set when AI_COLHasReport would answer 1 for the flag filter
// selectors[i] (at most 32; not the zone contact bit 0x10000 nor an index),
// in one pass over the reports.
uint32_t AI_COLMatchedSelectors(OBJ_tdst_GameObject* object, const int32_t* selectors, int32_t count);
void AI_COLGetReportNormal(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out);
OBJ_tdst_GameObject* AI_COLGetReportObject(OBJ_tdst_GameObject* object, int32_t selector);
int32_t AI_COLGetReportMaterialFlags(OBJ_tdst_GameObject* object, int32_t selector);
void AI_COLGetReportPoint(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out);
int32_t AI_COLGetReportMaterialId(OBJ_tdst_GameObject* object, int32_t selector);
int32_t AI_COLGetReportNormalAlong(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* direction,
                                   float threshold, MATH_tdst_Vector* normal);
int32_t AI_COLFindReportByMaterial(OBJ_tdst_GameObject* object, int32_t selector, int32_t mask);
int32_t AI_COLGetReportMaterialByte(OBJ_tdst_GameObject* object, int32_t selector);
int32_t AI_COLGetReportObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t count, int32_t selector);
int32_t AI_COLGetReportPoints(OBJ_tdst_GameObject* object, uint32_t* points, int32_t count, int32_t selector);
OBJ_tdst_GameObject* AI_COLFindWallAgainstDirectionEx(OBJ_tdst_GameObject* object, MATH_tdst_Vector* direction,
                                                      float threshold, int32_t* index);
// 1 when a report matched; the mean normal goes to out.
int32_t AI_COLGetReportMeanNormal(OBJ_tdst_GameObject* object, int32_t selector, MATH_tdst_Vector* out);

// The collision code's global value (0.5 at start-up): kept, read by no
// collision test.
extern float AI_gf_COLGlobalValue;
void AI_COLSetGlobalFloat(OBJ_tdst_GameObject* object, float value);

// Detection zones by id (0-15).
void AI_COLChangeZoneFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_COLGetZoneFlags(OBJ_tdst_GameObject* object);
void AI_COLSetZoneFlags(OBJ_tdst_GameObject* object, int32_t value);
void AI_COLSetZonePrevPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position);
void AI_COLSetZoneCenter(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* centre);
void AI_COLSetZoneSize(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* size);
int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject* object, int32_t zone);
float AI_COLGetZoneSize(OBJ_tdst_GameObject* object, int32_t zone);
MATH_tdst_Vector* AI_COLGetZoneBoxMax(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_COLGetZoneBoxMin(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_COLGetZoneWorldCenter(OBJ_tdst_GameObject* object, int32_t zone, MATH_tdst_Vector* out);
int32_t AI_COLHasZone(OBJ_tdst_GameObject* object, int32_t zone);
void AI_COLSetZoneValue(OBJ_tdst_GameObject* object, int32_t zone, int32_t value);
void AI_COLActivateZones(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_COLGetActiveZones(OBJ_tdst_GameObject* object);

// Bounding volumes, zone tests and object sets. Arrays receive objects as
// script object words.
int32_t AI_COLObjectsIntersect(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
int32_t AI_COLCollectObjectsNearColMaps(OBJ_tdst_GameObject* object, uint32_t* objects, MATH_tdst_Vector* centre,
                                        float radius, int32_t mask, int32_t exclusion, int32_t kind, int32_t options,
                                        int32_t count);
int32_t AI_COLCollectZonesOnSegment(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t count, MATH_tdst_Vector* a,
                                    MATH_tdst_Vector* b, int32_t zone, int32_t mask, int32_t exclusion, int32_t kind);
int32_t AI_COLCollectObjects(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t test, int32_t mask,
                             int32_t exclusion, int32_t kind);
int32_t AI_COLZonesIntersect(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other, int32_t zoneA, int32_t zoneB);
int32_t AI_COLCollectObjectsInZone(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t zone, int32_t mask,
                                   int32_t exclusion, int32_t kind);
int32_t AI_COLBVContainsObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
int32_t AI_COLObjectInBV(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
int32_t AI_COLBVContainsPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* point);
float AI_COLGetBVRadius(OBJ_tdst_GameObject* object);
MATH_tdst_Vector* AI_COLGetBVMin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
MATH_tdst_Vector* AI_COLGetBVMax(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);

// Line events; the slot is 0 or 1 (another slot finds nothing and answers
// the default). The vector getters return 1 when they wrote the vector.
int32_t AI_COLLineEvtFindInSphere(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre, float radius);
int32_t AI_COLLineEvtGetCount(OBJ_tdst_GameObject* object, int32_t slot);
int32_t AI_COLLineEvtGetKind(OBJ_tdst_GameObject* object, int32_t slot, int32_t i);
int32_t AI_COLLineEvtGetNearestPoint(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, MATH_tdst_Vector* out);
int32_t AI_COLLineEvtGetEnd(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, int32_t end, MATH_tdst_Vector* out);
// Both ends at once, oriented: (end 0, end 1), or the other way round when reversed.
int32_t AI_COLLineEvtGetEnds(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, MATH_tdst_Vector* start,
                             MATH_tdst_Vector* tail);
int32_t AI_COLLineEvtGetDirection(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, MATH_tdst_Vector* out);
float AI_COLLineEvtGetLength(OBJ_tdst_GameObject* object, int32_t slot, int32_t i);
OBJ_tdst_GameObject* AI_COLLineEvtGetObject(OBJ_tdst_GameObject* object, int32_t slot, int32_t i);
int32_t AI_COLLineEvtFindInSphereWorld(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre,
                                       float radius);
int32_t AI_COLLineEvtGetFlags(OBJ_tdst_GameObject* object, int32_t slot, int32_t i);
int32_t AI_COLLineEvtFindNearest(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* point, int32_t kind,
                                 int32_t mask);
int32_t AI_COLLineEvtFindConnected(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, int32_t kind, int32_t mask,
                                   int32_t mode);
void AI_COLLineEvtOrientLike(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, int32_t j);
void AI_COLLineEvtOrient(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, MATH_tdst_Vector* direction);
int32_t AI_COLLineEvtGetNearestPointTo(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, MATH_tdst_Vector* point,
                                       MATH_tdst_Vector* out);
int32_t AI_COLLineEvtFindInBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* a, MATH_tdst_Vector* b);
int32_t AI_COLLineEvtFindInFrontBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* point, float depth,
                                    float height);
int32_t AI_COLLineEvtFindInOrientedBox(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* corner,
                                       MATH_tdst_Vector* edgeA, MATH_tdst_Vector* edgeB);
int32_t AI_COLLineEvtIntersectSphere(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre, float radius,
                                     int32_t kind, int32_t mask, uint32_t* indices, uint32_t* points, int32_t max);
int32_t AI_COLLineEvtIntersectLocalSphere(OBJ_tdst_GameObject* object, int32_t slot, MATH_tdst_Vector* centre,
                                          float radius, int32_t kind, int32_t mask, uint32_t* indices,
                                          uint32_t* points, int32_t max);
int32_t AI_COLLineEvtFindConnectedAlong(OBJ_tdst_GameObject* object, int32_t slot, int32_t i, int32_t kind,
                                        int32_t mask, MATH_tdst_Vector* direction, int32_t mode);
int32_t AI_COLLineEvtGetData(OBJ_tdst_GameObject* object, int32_t slot, int32_t i);

// Cobs of the collision map and pushable boxes.
int32_t AI_COLObjectIsStill(OBJ_tdst_GameObject* object);
int32_t AI_COLBoxStep(OBJ_tdst_GameObject* object, float push, float turn);
int32_t AI_COLBoxAlign(OBJ_tdst_GameObject* object);
void AI_COLBoxReseatEdges(OBJ_tdst_GameObject* object);
MATH_tdst_Vector* AI_COLBoxGetReseatOrigin(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// Turns a tipped box so that it rests upright on the same face; nothing
// without a rotation sub-record.
void AI_COLBoxRealign(OBJ_tdst_GameObject* object);
int32_t AI_COLGetFirstCobFlags(OBJ_tdst_GameObject* object);
void AI_COLChangeActiveCobs(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_COLGetActiveCobs(OBJ_tdst_GameObject* object);
// The object's dynamics record; none without base record.
DYN_tdst_Dyna* AI_COLGetDynamics(const OBJ_tdst_GameObject* object);
