/*
 * Computes smooth noise from shared tables and normalizes vectors without dividing by zero;
 * neither function keeps any state.
 */
#include "MDFnoise.h"

#include <cmath>

#include "Math/MATHvars.h"

float MDF_Noise1D(const MATH_tdst_NoiseTables* tables, float x)
{
    // The offset keeps t at or above 0 down to x = -4096, where the cast rounds down and f stays
    // in [0, 1).
    const float t = x + 4096.0f;
    // Inputs come from data times the clock: one past the integers is noise 0.
    if (!(t > -2147483648.0f && t < 2147483520.0f))
        return 0.0f;
    const int32_t i = static_cast<int32_t>(t);
    const float f = t - static_cast<float>(i);
    const float u = f * tables->af_G1[tables->ai_P[i & 255]];
    const float v = (f - 1.0f) * tables->af_G1[tables->ai_P[(i + 1) & 255]];
    // The smoothstep weight is 0 at f = 0 and 1 at f = 1, where u and v are 0 in turn.
    return u + (v - u) * f * f * (3.0f - 2.0f * f);
}

MATH_tdst_Vector* MDF_NormalizeOrZero(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src)
{
    if (src->x == 0.0f && src->y == 0.0f && src->z == 0.0f)
    {
        *dst = {0.0f, 0.0f, 0.0f};
        return dst;
    }
    const float inv = 1.0f / std::sqrt(src->x * src->x + src->y * src->y + src->z * src->z);
    *dst = {src->x * inv, src->y * inv, src->z * inv};
    return dst;
}
