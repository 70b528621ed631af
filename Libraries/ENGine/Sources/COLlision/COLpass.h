// The collision world pass: sphere zones of moving objects against the
// collision maps of the objects around them, contact reports, corrections
// and the re-solve iterations.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct COL_tdst_Context;
struct COL_tdst_DetectionZone;
struct COL_tdst_DetectionZoneSet;
struct COL_tdst_GameMaterial;
struct COL_tdst_MeshTriangle;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

void COL_WorldPass(WOR_tdst_World* world);
void COL_ObjectPass(OBJ_tdst_GameObject* object);
void COL_SweepZoneBoxes(WOR_tdst_World* world);
void COL_TestMovingObjects(WOR_tdst_World* world);
void COL_TestZonesAgainstColMap(COL_tdst_Context* context);
// The next zone from *slot on that collides with maps and whose id is
// active; *slot goes past it. Null when none is left.
COL_tdst_DetectionZone* COL_NextMapZone(const COL_tdst_DetectionZoneSet* set, uint32_t* slot);
void COL_PrepareZone(COL_tdst_Context* context);
void COL_StorePreviousMatrices(WOR_tdst_World* world);
// Moves an object by v: its translation, and an animated object's extra matrix.
void COL_ShiftObject(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* v);

// Narrow tests of the context's zone against the context's cob.
int32_t COL_TestZoneAgainstCob(COL_tdst_Context* context);
// The context's zone against a primitive cob of that kind: 1 when a contact
// was found and reported.
int32_t COL_TestZoneAgainstSphereCob(COL_tdst_Context* context);
int32_t COL_TestZoneAgainstBoxCob(COL_tdst_Context* context);
int32_t COL_TestZoneAgainstCylinderCob(COL_tdst_Context* context);
// The flat-edge filter: 0 for a contact on a wall edge (flags 0xE) whose
// neighbour face is nearly the same plane; 1 otherwise.
int32_t COL_IsEdgeContactKept(const COL_tdst_Context* context, const MATH_tdst_Vector* faceNormal, uint32_t flags);
int32_t COL_ComputeContactResponse(const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                                   MATH_tdst_Vector* outPoint, MATH_tdst_Vector* outNormal,
                                   MATH_tdst_Vector* outCorrection, uint32_t* flags, int32_t triangle,
                                   COL_tdst_Context* context, const MATH_tdst_Vector* faceNormal);
int32_t COL_IsElementExcluded(const COL_tdst_GameMaterial* material, const COL_tdst_Context* context);

// Contact resolution after each run of tests.
void COL_ResolveReports(COL_tdst_Context* context);
void COL_ApplyCorrections(COL_tdst_Context* context);

// Collision maps against collision maps, after the world pass.
void COL_ColMapVsColMapPass(WOR_tdst_World* world);
