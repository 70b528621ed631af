// Intersection primitives: stateless single-precision tests of points,
// segments and rays against boxes, spheres, cylinders, cones, planes,
// rectangles, triangles and oriented boxes. Results are 1 or 0 unless said
// otherwise; optional out-pointers may be null. Axis-aligned boxes are passed
// minimum corner first unless said otherwise.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Math/MATHstruct.h"

// An oriented box: centre, three unit axes and the half extents along them.
struct COL_tdst_OBB
{
    MATH_tdst_Vector st_Center;
    MATH_tdst_Vector ast_Axis[3];
    float af_Extent[3];
};
static_assert(sizeof(COL_tdst_OBB) == 60);

// The points origin + a edge1 + b edge2 with 0 <= a, b < 1.
struct COL_tdst_Rectangle
{
    MATH_tdst_Vector st_Origin;
    MATH_tdst_Vector st_Normal;
    MATH_tdst_Vector st_Edge1;
    MATH_tdst_Vector st_Edge2;
};

// A box handed to the ray test, minimum first.
struct COL_tdst_MinMax
{
    MATH_tdst_Vector st_Min;
    MATH_tdst_Vector st_Max;
};

// Triangle contact codes (the feature bits of the report flags).
enum : int32_t
{
    COL_C_Tri_Face = 1,
    COL_C_Tri_Edge01 = 2,
    COL_C_Tri_Edge20 = 4,
    COL_C_Tri_Edge12 = 8,
};
// Contact codes of the moving-sphere tests.
enum : uint32_t
{
    COL_C_Contact_BoxSwept = 0x210,
    COL_C_Contact_BoxStatic = 0x220,
    COL_C_Contact_Cylinder = 0x420,
};

typedef MATH_tdst_Vector COL_Vec;

// Point tests.
int32_t COL_IsPointInBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* point);
int32_t COL_IsPointInTransformedBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* point,
                                    const MATH_tdst_Matrix* matrix);
int32_t COL_IsPointInInverseTransformedBox(const COL_Vec* min, const COL_Vec* max, const MATH_tdst_Matrix* matrix,
                                           const COL_Vec* point);
int32_t COL_IsPointInBoxWithMargin(const COL_Vec* point, float margin, const COL_Vec* min, const COL_Vec* max);
int32_t COL_IsPointInSphere(const COL_Vec* point, float radius, const COL_Vec* centre);
// On 0 the first rejecting edge (0 t0-t1, 1 t1-t2, 2 t2-t0) goes to failingEdge.
int32_t COL_IsPointInTriangle(const COL_Vec* point, const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2,
                              const COL_Vec* normal, uint8_t* failingEdge);

// Overlap tests.
// Inline: objects' volumes are tested against each other every frame.
inline int32_t COL_BoxesOverlap(const COL_Vec* min1, const COL_Vec* max1, const COL_Vec* min2, const COL_Vec* max2)
{
    const float lo1[3] = {min1->x, min1->y, min1->z}, lo2[3] = {min2->x, min2->y, min2->z};
    const float hi1[3] = {max1->x, max1->y, max1->z}, hi2[3] = {max2->x, max2->y, max2->z};
    for (int k = 0; k < 3; k++)
        if (std::max(lo1[k], lo2[k]) > std::min(hi1[k], hi2[k]))
            return 0;
    return 1;
}
int32_t COL_SpheresOverlap(const COL_Vec* c1, float r1, const COL_Vec* c2, float r2);
int32_t COL_SphereSphereContact(const COL_Vec* c1, float r1, const COL_Vec* c2, float r2, COL_Vec* normal,
                                COL_Vec* point);
int32_t COL_SphereOverlapsBox(const COL_Vec* centre, float radius, const COL_Vec* min, const COL_Vec* max);
int32_t COL_SphereBoxClosestPoint(const COL_Vec* centre, float radius, const COL_Vec* min, const COL_Vec* max,
                                  COL_Vec* closest);
int32_t COL_SphereOverlapsTriangle(const COL_Vec* centre, float radius, const COL_Vec* t0, const COL_Vec* t1,
                                   const COL_Vec* t2);
int32_t COL_SphereOverlapsCone(const COL_Vec* centre, float radius, const COL_Vec* apex, const COL_Vec* axis,
                               float unused, float halfAngle);
int32_t COL_CylindersOverlap(const COL_Vec* c1, float r1, float h1, const COL_Vec* c2, float r2, float h2);
int32_t COL_CylinderOverlapsSphere(const COL_Vec* cylinder, float radius, float halfHeight, const COL_Vec* sphere,
                                   float sphereRadius);
int32_t COL_CylinderOverlapsBox(const COL_Vec* centre, float radius, float verticalAllowance, const COL_Vec* min,
                                const COL_Vec* max);
int32_t COL_BoxOverlapsOBB(const COL_Vec* min, const COL_Vec* max, const COL_Vec* centre, const COL_Vec* axis0,
                           const COL_Vec* axis1, const COL_Vec* axis2, const COL_Vec* halfExtents);
int32_t COL_BoxOverlapsTransformedBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* boxMin,
                                      const COL_Vec* boxMax, const MATH_tdst_Matrix* matrix);
int32_t COL_TriangleOverlapsBox(const COL_Vec* min, const COL_Vec* max, const COL_Vec* t0, const COL_Vec* t1,
                                const COL_Vec* t2);
// Bits of the box faces a point lies beyond: 0x01 x above, 0x02 x below, then y and z likewise.
uint32_t COL_TriBox_FaceOutcode(const COL_Vec* point, const COL_Vec* min, const COL_Vec* max);
int32_t COL_TriangleTouchesBox(const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2, const COL_Vec* min,
                               const COL_Vec* max);

// Rays and segments.
// 0, or the axis of the face hit (1 x, 2 y, 3 z); from inside: 1, distance -1.
int32_t COL_RayIntersectBox(const COL_Vec* origin, const COL_Vec* direction, const COL_tdst_MinMax* box, COL_Vec* hit,
                            float maxDistance, float* distance);
int32_t COL_RayIntersectSphere(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* centre, float radius,
                               COL_Vec* hit, float maxDistance, float* distance);
int32_t COL_RayIntersectTriangle(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* t0, const COL_Vec* t1,
                                 const COL_Vec* t2, float* distance, COL_Vec* hit, int32_t noDistance);
int32_t COL_RayIntersectCylinder(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* centre,
                                 const COL_Vec* axis, float radius, float halfLength, float maxDistance,
                                 float* distance, COL_Vec* hit, float* axial);
int32_t COL_RayIntersectCylinderFromBase(const COL_Vec* origin, const COL_Vec* direction, const COL_Vec* base,
                                         const COL_Vec* axis, float radius, float length, float maxDistance,
                                         float* distance, COL_Vec* hit, float* axial);
int32_t COL_SegmentIntersectPlane(const COL_Vec* start, const COL_Vec* vector, const COL_Vec* planePoint,
                                  const COL_Vec* planeNormal, COL_Vec* point);
int32_t COL_SegmentIntersectRectangle(const COL_Vec* start, const COL_Vec* vector, const COL_tdst_Rectangle* rect);
int32_t COL_SegmentIntersectTriangle(const COL_Vec* start, const COL_Vec* end, const COL_Vec* t0, const COL_Vec* t1,
                                     const COL_Vec* t2, const COL_Vec* normal, COL_Vec* point, uint8_t* failingEdge);
// 0, 1 or 2 crossings; with 2 the far one is parameter 1.
int32_t COL_SegmentIntersectSphere(const COL_Vec* a, const COL_Vec* b, const COL_Vec* centre, float radius, float* t1,
                                   float* t2, COL_Vec* p1, COL_Vec* p2);
int32_t COL_SegmentIntersectOBB(const COL_Vec* start, const COL_Vec* vector, const COL_tdst_OBB* obb);
// 0 none; 1 closest approach inside the segment, 2 a inside the sphere, 3 past b.
int32_t COL_SegmentSphereContact(const COL_Vec* a, const COL_Vec* b, const COL_Vec* centre, float radius,
                                 COL_Vec* point);
void COL_ClosestPointOnSegment(const COL_Vec* point, const COL_Vec* a, const COL_Vec* b, const COL_Vec* aMinusPoint,
                               COL_Vec* out);
void COL_ClosestPointOnTriangle(const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2, const COL_Vec* normal,
                                const COL_Vec* point, COL_Vec* out, int32_t* code);

// Contacts of moving spheres.
int32_t COL_SphereTriangleContact(const COL_Vec* centre, float radius, const COL_Vec* t0, const COL_Vec* t1,
                                  const COL_Vec* t2, const COL_Vec* normal, COL_Vec* point, int32_t* code);
int32_t COL_SphereTriangleSweep(const COL_Vec* a, float radiusA, const COL_Vec* b, float radiusB,
                                const COL_Vec* direction, const COL_Vec* t0, const COL_Vec* t1, const COL_Vec* t2,
                                const COL_Vec* normal, COL_Vec* point, int32_t* code);
int32_t COL_MovingSphereBoxContact(const COL_Vec* end, float radius, const COL_Vec* min, const COL_Vec* max,
                                   const COL_Vec* start, const COL_Vec* direction, COL_Vec* normal, COL_Vec* point,
                                   uint32_t* code);
int32_t COL_MovingSphereCylinderContact(const COL_Vec* end, float radius, const COL_Vec* centre, float cylRadius,
                                        float halfHeight, const COL_Vec* start, const COL_Vec* direction,
                                        COL_Vec* normal, COL_Vec* point, uint32_t* code);

// Bounds of oriented shapes; the bounds come maximum corner first.
void COL_OBB_GetCorners(COL_Vec corners[8], const COL_tdst_OBB* obb);
void COL_OBB_GetBounds(COL_Vec bounds[2], const COL_tdst_OBB* obb);
void COL_Parallelogram_GetBounds(COL_Vec bounds[2], const COL_tdst_Rectangle* rect);
