// The probe pass after the collision world pass: objects that ask for it
// sweep their sphere zones along their dynamics probe vector against the
// triangle meshes around them, and are put at the first contact of the
// expected kind (ground, wall or ceiling) with a single report.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct COL_tdst_Context;
struct COL_tdst_MeshElement;
struct COL_tdst_MeshTriangle;
struct OBJ_tdst_GameObject;

// COL_ColMapVsColMapPass (COLpass.h) runs the pass over a world.

// Copies of m moved 0.075 x the probe vector back (start) and the probe
// length x the probe vector ahead (end), with their inverses.
void COL_ProbeMatrices(const MATH_tdst_Vector* probeVector, float probeLength, const MATH_tdst_Matrix* m,
                       MATH_tdst_Matrix* startM, MATH_tdst_Matrix* endM, MATH_tdst_Matrix* startInv,
                       MATH_tdst_Matrix* endInv);
// The probing object's sphere zones against the triangle-mesh cobs of the
// context's other object.
void COL_ProbeColMap(COL_tdst_Context* context, const MATH_tdst_Matrix* startM, const MATH_tdst_Matrix* endM);
// The zone's centres at the probe's start and end, in the other object's axes.
void COL_PrepareProbeZone(COL_tdst_Context* context, const MATH_tdst_Matrix* startM, const MATH_tdst_Matrix* endM);
void COL_ProbeMesh(COL_tdst_Context* context);
// Culls the triangle by its facing and its box, then sweeps the zone at it.
void COL_ProbeTriangleCull(COL_tdst_Context* context, const COL_tdst_MeshTriangle* triangle,
                           const MATH_tdst_Vector* faceNormal, int32_t element, int32_t triangleIndex,
                           const MATH_tdst_Vector* sweptMin, const MATH_tdst_Vector* sweptMax);
// The sweep of the zone's sphere against one kept triangle (points t), and
// its report when the hit is kept.
void COL_ProbeTriangle(COL_tdst_Context* context, const MATH_tdst_Vector* const t[3],
                       const MATH_tdst_Vector* faceNormal, int32_t element, int32_t triangleIndex);
// The sphere swept from start to end against the triangle: its face, then
// its edges, then (with no edge hit) its corners. 1 on a hit, with the
// fraction of the sweep, the point, the normal and the code (1 face, 0xE
// edge or corner).
int32_t COL_SweepSphereTriangle(const MATH_tdst_Vector* start, const MATH_tdst_Vector* end, float radius,
                                const MATH_tdst_Vector* t1, const MATH_tdst_Vector* t2, const MATH_tdst_Vector* t3,
                                const MATH_tdst_Vector* faceNormal, float* fraction, MATH_tdst_Vector* point,
                                MATH_tdst_Vector* normal, int32_t* code);
// A point moving by motion against the triangle's face; 1 on a hit within
// the motion, with its fraction.
int32_t COL_SweepPointTriangle(const MATH_tdst_Vector* point, const MATH_tdst_Vector* motion,
                               const MATH_tdst_Vector* t1, const MATH_tdst_Vector* t2, const MATH_tdst_Vector* t3,
                               const MATH_tdst_Vector* normal, float* fraction);
// Keeps a hit (1) unless its material id is 11 or 12 or the sweep leaves
// the surface; carries point and normal to world axes and adds the kind.
int32_t COL_ClassifyProbeHit(const COL_tdst_Context* context, const COL_tdst_MeshElement* element,
                             const MATH_tdst_Vector* point, const MATH_tdst_Vector* normal,
                             MATH_tdst_Vector* worldPoint, MATH_tdst_Vector* worldNormal, uint32_t* flags);
// Of the reports from first on, keeps the nearest one of the expected kind
// and moves the object there.
void COL_KeepNearestProbeHit(OBJ_tdst_GameObject* object, int32_t first, const MATH_tdst_Matrix* startM,
                             const MATH_tdst_Matrix* endM, COL_tdst_Context* context);
