// Scalar helpers: rounding and the table-driven fast functions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "Math/MATHvars.h"

// Nearest integer (halves to even) through the rounding constant.
inline int32_t MATH_i_Round(float f)
{
    const double d = static_cast<double>(f) + MATH_Cd_RoundConstant;
    return static_cast<int32_t>(static_cast<uint32_t>(std::bit_cast<uint64_t>(d)));
}

inline float MTH_Sqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

inline float MTH_Tan(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(x)));
}

// Square root by table; the sign bit is ignored.
inline float MTH_FastSqrt(float x)
{
    const uint32_t b = std::bit_cast<uint32_t>(x);
    const uint32_t e = ((((b & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u);
    return std::bit_cast<float>(e + MATH_gaul_SqrtTable[(b >> 13) & 0x7FFu]);
}

// Reciprocal square root by table, for positive x.
inline float MTH_FastInvSqrt(float x)
{
    const uint32_t b = std::bit_cast<uint32_t>(x);
    const uint32_t e = (((0u - (b & 0x7F800000u) - 0x42800000u) >> 1) & 0x7F800000u);
    return std::bit_cast<float>(e + MATH_gaul_InvSqrtTable[(b >> 13) & 0x7FFu]);
}

// Reciprocal by table; keeps the sign.
inline float MTH_FastInv(float x)
{
    const uint32_t b = std::bit_cast<uint32_t>(x);
    return std::bit_cast<float>(MATH_gaul_InvTable[(b >> 13) & 0x3FFu] - (b & 0xFF800000u) + 0x7E800000u);
}

inline float MTH_FastSin(float x)
{
    const int32_t i = MATH_i_Round(x * MATH_gf_SinFactor);
    return MATH_gaf_SinTable[static_cast<uint32_t>(i) & 1023u];
}

inline float MTH_FastCos(float x)
{
    const int32_t i = MATH_i_Round(x * MATH_gf_SinFactor);
    return MATH_gaf_SinTable[(static_cast<uint32_t>(i) + 256u) & 1023u];
}

// a + (b - a) * r / 32767 with r the runtime's 15-bit random value.
float MTH_RandRange(float a, float b);

inline float MATH_Min3(float a, float b, float c)
{
    const float m = a < b ? a : b;
    return m < c ? m : c;
}

inline float MATH_Max3(float a, float b, float c)
{
    const float m = a > b ? a : b;
    return m > c ? m : c;
}
