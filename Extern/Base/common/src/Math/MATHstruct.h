// Vector, matrix and quaternion records of the math library.
#pragma once

#include <cstdint>

struct MATH_tdst_Vector
{
    float x, y, z;
};
static_assert(sizeof(MATH_tdst_Vector) == 12);

struct MATH_tdst_Quaternion
{
    float x, y, z, w;
};
static_assert(sizeof(MATH_tdst_Quaternion) == 16);

// Row-vector convention: a point p maps to p.x*sx*X + p.y*sy*Y + p.z*sz*Z + T.
// The layout is also stored raw in data files.
struct MATH_tdst_Matrix
{
    MATH_tdst_Vector st_X;
    float f_ScaleX;
    MATH_tdst_Vector st_Y;
    float f_ScaleY;
    MATH_tdst_Vector st_Z;
    float f_ScaleZ;
    MATH_tdst_Vector st_T;
    float f_W;
    uint32_t ul_Type;
};
static_assert(sizeof(MATH_tdst_Matrix) == 68);
static_assert(__builtin_offsetof(MATH_tdst_Matrix, st_Y) == 16);
static_assert(__builtin_offsetof(MATH_tdst_Matrix, st_T) == 48);
static_assert(__builtin_offsetof(MATH_tdst_Matrix, ul_Type) == 64);

// Type flags of a matrix.
inline constexpr uint32_t MATH_Cul_Translation = 0x02;
inline constexpr uint32_t MATH_Cul_Rotation = 0x04;
inline constexpr uint32_t MATH_Cul_Scale = 0x08;
// With none of these bits the 3x3 part counts as the identity.
inline constexpr uint32_t MATH_Cul_RotScaleMask = 0x3C;

inline bool MATH_b_HasRotScale(const MATH_tdst_Matrix* m)
{
    return (m->ul_Type & MATH_Cul_RotScaleMask) != 0;
}
inline bool MATH_b_HasScale(const MATH_tdst_Matrix* m)
{
    return (m->ul_Type & MATH_Cul_Scale) != 0;
}
