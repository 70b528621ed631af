/*
 * Computes two-dimensional gradient noise: each of the four lattice corners around the point gives
 * the dot product of a table gradient with the offset to that corner, and smoothstep weights blend
 * the four, in a pattern that repeats every 256 units.
 */
#include "MDFcloth.h"

#include "Math/MATHvars.h"

float MDF_Noise2D(const MATH_tdst_NoiseTables* tables, const float point[2])
{
    // The offset keeps inputs above -4096 positive, where the cast rounds down: -0.25 becomes
    // 4095.75, cell 4095, fraction 0.75.
    const float tx = point[0] + 4096.0f;
    const float ty = point[1] + 4096.0f;
    // Inputs come from data times the clock: one past the integers is noise 0.
    if (!(tx > -2147483648.0f && tx < 2147483520.0f && ty > -2147483648.0f && ty < 2147483520.0f))
        return 0.0f;
    const int32_t ix = static_cast<int32_t>(tx), iy = static_cast<int32_t>(ty);
    const int32_t bx0 = ix & 255, bx1 = (bx0 + 1) & 255;
    const int32_t by0 = iy & 255, by1 = (by0 + 1) & 255;
    const float rx0 = tx - static_cast<float>(ix), rx1 = rx0 - 1.0f;
    const float ry0 = ty - static_cast<float>(iy), ry1 = ry0 - 1.0f;
    const int32_t* p = tables->ai_P;
    const int32_t i = p[bx0], j = p[bx1];
    auto at = [tables](int32_t b, float rx, float ry) { return rx * tables->aaf_G2[b][0] + ry * tables->aaf_G2[b][1]; };
    const float sx = rx0 * rx0 * (3.0f - 2.0f * rx0);
    const float sy = ry0 * ry0 * (3.0f - 2.0f * ry0);
    float u = at(p[i + by0], rx0, ry0), v = at(p[j + by0], rx1, ry0);
    const float a = u + sx * (v - u);
    u = at(p[i + by1], rx0, ry1);
    v = at(p[j + by1], rx1, ry1);
    const float b = u + sx * (v - u);
    return a + sy * (b - a);
}
