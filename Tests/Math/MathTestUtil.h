// Shared helpers of the math tests: random matrices that agree with their flags, and a
// plain double-precision reference that never looks at the flags.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "Math/MATHstruct.h"
#include "Math/MATHvars.h"

// Fills the math tables once for the whole test program.
class MathTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MATH_Init(); }
};

struct RefMat
{
    double L[3][3]; // linear part: rows are the scaled axes
    double T[3];
};

// The plain reading of a matrix: no flag decides what is read, except that without flag 8
// the scale slots mean 1.
inline RefMat ToRef(const MATH_tdst_Matrix& m)
{
    const MATH_tdst_Vector ax[3] = {m.st_X, m.st_Y, m.st_Z};
    const float s[3] = {m.f_ScaleX, m.f_ScaleY, m.f_ScaleZ};
    RefMat r;
    for (int i = 0; i < 3; i++)
    {
        const double k = (m.ul_Type & MATH_Cul_Scale) ? s[i] : 1.0;
        r.L[i][0] = ax[i].x * k;
        r.L[i][1] = ax[i].y * k;
        r.L[i][2] = ax[i].z * k;
    }
    r.T[0] = m.st_T.x;
    r.T[1] = m.st_T.y;
    r.T[2] = m.st_T.z;
    return r;
}

inline RefMat RefMul(const RefMat& a, const RefMat& b)
{
    RefMat r{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            for (int k = 0; k < 3; k++)
                r.L[i][j] += a.L[i][k] * b.L[k][j];
    for (int j = 0; j < 3; j++)
    {
        r.T[j] = b.T[j];
        for (int k = 0; k < 3; k++)
            r.T[j] += a.T[k] * b.L[k][j];
    }
    return r;
}

inline void ExpectRefNear(const RefMat& a, const RefMat& b, double tol, const char* what)
{
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_NEAR(a.L[i][j], b.L[i][j], tol) << what << " L[" << i << "][" << j << "]";
    for (int j = 0; j < 3; j++)
        EXPECT_NEAR(a.T[j], b.T[j], tol) << what << " T[" << j << "]";
}

inline void ExpectVecNear(const MATH_tdst_Vector& a, double x, double y, double z, double tol, const char* what = "")
{
    EXPECT_NEAR(a.x, x, tol) << what;
    EXPECT_NEAR(a.y, y, tol) << what;
    EXPECT_NEAR(a.z, z, tol) << what;
}

// A matrix whose contents agree with the flags asked for (subset of 2, 4, 8).
inline MATH_tdst_Matrix RandomMatrix(std::mt19937& rng, uint32_t flags, bool uniformScale = false)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::uniform_real_distribution<float> sc(0.5f, 2.0f);
    MATH_tdst_Matrix m{};
    m.st_X = {1, 0, 0};
    m.st_Y = {0, 1, 0};
    m.st_Z = {0, 0, 1};
    m.f_W = 1.0f;
    m.ul_Type = flags;
    if (flags & MATH_Cul_Rotation)
    {
        double q[4], n = 0;
        do
        {
            n = 0;
            for (double& c : q)
            {
                c = u(rng);
                n += c * c;
            }
        } while (n < 0.01 || n > 1.0);
        n = std::sqrt(n);
        const double x = q[0] / n, y = q[1] / n, z = q[2] / n, w = q[3] / n;
        m.st_X = {float(1 - 2 * (y * y + z * z)), float(2 * (x * y + w * z)), float(2 * (x * z - w * y))};
        m.st_Y = {float(2 * (x * y - w * z)), float(1 - 2 * (x * x + z * z)), float(2 * (y * z + w * x))};
        m.st_Z = {float(2 * (x * z + w * y)), float(2 * (y * z - w * x)), float(1 - 2 * (x * x + y * y))};
    }
    if (flags & MATH_Cul_Scale)
    {
        m.f_ScaleX = sc(rng);
        m.f_ScaleY = uniformScale ? m.f_ScaleX : sc(rng);
        m.f_ScaleZ = uniformScale ? m.f_ScaleX : sc(rng);
    }
    if (flags & MATH_Cul_Translation)
        m.st_T = {10 * u(rng), 10 * u(rng), 10 * u(rng)};
    return m;
}

inline MATH_tdst_Vector RandomVector(std::mt19937& rng)
{
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    return {u(rng), u(rng), u(rng)};
}

// The eight combinations of flags 2, 4 and 8.
inline uint32_t FlagCombo(int i)
{
    return (i & 1 ? MATH_Cul_Translation : 0) | (i & 2 ? MATH_Cul_Rotation : 0) | (i & 4 ? MATH_Cul_Scale : 0);
}
