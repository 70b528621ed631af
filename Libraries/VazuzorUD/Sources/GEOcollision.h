// What a geometry gives the collision code to build a triangle-mesh cob.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct GOBJ_tdst_Object;

struct GEO_tdst_CollisionElement
{
    uint32_t ul_NbTriangles;
    uint32_t ul_MaterialIndex;
    const uint16_t* puw_Triangles; // each triangle's record starts with its three point indices
    uint32_t ul_TriangleStride;    // 16-bit words from one triangle record to the next
};

struct GEO_tdst_CollisionSource
{
    uint32_t ul_NbPoints;
    const MATH_tdst_Vector* pst_Points;
    uint32_t ul_NbElements;
    const GEO_tdst_CollisionElement* pst_Elements;
};

// Fills the source from a geometry graphic object; 0 when it is none.
int32_t GEO_GetCollisionSource(const GOBJ_tdst_Object* geometry, GEO_tdst_CollisionSource* out);
