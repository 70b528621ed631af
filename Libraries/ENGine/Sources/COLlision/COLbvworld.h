// Private to the collision module: an object's bounding volume in world axes.
#pragma once

#include <cstdint>

#include "COLvec.h"
#include "OBJBoundingvolume.h"
#include "OBJstruct.h"

// Box corners, or centre, radius and half height: the volume's words moved
// by the translation of the object's matrix, neither turned nor scaled.
struct COL_tdst_WorldBV
{
    uint32_t kind;
    MATH_tdst_Vector min, max, centre;
    float radius, halfHeight;
};

inline COL_tdst_WorldBV COL_GetWorldBV(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_BV* bv = o->pst_BV.Get();
    const MATH_tdst_Vector& t = OBJ_pst_GetGlobalMatrix(o)->st_T;
    COL_tdst_WorldBV w{};
    w.kind = OBJ_BV_GetType(bv);
    w.min = colv::Add(t, bv->st_Min);
    w.max = colv::Add(t, bv->st_Max);
    w.centre = w.min;
    w.radius = OBJ_BV_Radius(bv);
    w.halfHeight = bv->st_Max.y;
    return w;
}
