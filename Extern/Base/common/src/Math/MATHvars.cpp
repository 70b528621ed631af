// Start-up of the math library: constants, fast-function tables and noise.
#include "Math/MATHvars.h"

#include <bit>
#include <cmath>

#include "Win32.h"

// Owns the shared constants and lookup tables of the math library and fills them in one start-up
// call. The square root and inverse tables hold mantissa bits only, sampled at 1024 even steps
// over 1 to 2, and the sine table covers one full turn. The noise tables are drawn from the random
// generator, which is seeded first, so the number and order of draws decide their content. Until
// MATH_Init has run, everything here is zero.
float MATH_gf_SinFactor;
double MATH_gd_RoundConstant;

float MATH_gaf_SinTable[1024];
uint32_t MATH_gaul_SqrtTable[2048];
uint32_t MATH_gaul_InvSqrtTable[2048];
uint32_t MATH_gaul_InvTable[1024];

MATH_tdst_Matrix MATH_gst_IdentityMatrix;
MATH_tdst_Matrix MATH_gst_IdentityMatrixCopy;
MATH_tdst_Vector MATH_gst_BaseVectorI;
MATH_tdst_Vector MATH_gst_BaseVectorJ;
MATH_tdst_Vector MATH_gst_BaseVectorK;
MATH_tdst_Vector MATH_gst_NullVector;
MATH_tdst_Vector MATH_gst_UnitScaleVector;

MATH_tdst_NoiseTables MATH_gst_NoiseTables;

namespace
{
// The 23 mantissa bits of v rounded to a float.
uint32_t Mantissa(double v)
{
    // Sign and exponent are dropped, so 1.5 and 3.0 both give 0x400000.
    return std::bit_cast<uint32_t>(static_cast<float>(v)) & 0x7FFFFFu;
}

void SetIdentity(MATH_tdst_Matrix* m)
{
    *m = MATH_tdst_Matrix{};
    m->st_X.x = 1.0f;
    m->st_Y.y = 1.0f;
    m->st_Z.z = 1.0f;
    m->f_W = 1.0f;
    m->ul_Type &= ~MATH_Cul_RotScaleMask;
}

// (value mod 512 - 256) / 256
float NoiseRandom()
{
    return static_cast<float>(host::Rand() % 512 - 256) / 256.0f;
}
} // namespace

void MATH_Init()
{
    host::SRand(1);

    MATH_gf_SinFactor = std::bit_cast<float>(0x4322F983u);
    MATH_gd_RoundConstant = MATH_Cd_RoundConstant;

    const double sqrt2 = std::sqrt(2.0);
    for (int32_t i = 0; i < 1024; i++)
    {
        const double f = 1.0 + i / 1024.0;
        // The lower half of both root tables is for 2f and the upper half for f, since halving an
        // exponent leaves a factor of root 2 when it is odd.
        MATH_gaul_InvSqrtTable[i] = 0x800000u + Mantissa(sqrt2 / std::sqrt(f));
        MATH_gaul_InvSqrtTable[1024 + i] = Mantissa(2.0 / std::sqrt(f));
        MATH_gaul_InvTable[i] = Mantissa(1.0 / f);
        MATH_gaul_SqrtTable[i] = Mantissa(sqrt2 * std::sqrt(f));
        MATH_gaul_SqrtTable[1024 + i] = Mantissa(std::sqrt(f));
    }
    // Exact powers of two need the exponent step.
    MATH_gaul_InvSqrtTable[1024] = 0x800000u;
    // 1 / 1.0 has mantissa 0, while the next entries lie just below 0x800000; this value keeps the
    // table falling smoothly from its start.
    MATH_gaul_InvTable[0] = 0x800000u;

    const double step = static_cast<double>(0.0061359233f);
    for (int32_t i = 0; i < 1024; i++)
        MATH_gaf_SinTable[i] = static_cast<float>(std::sin(i * step));

    SetIdentity(&MATH_gst_IdentityMatrix);
    SetIdentity(&MATH_gst_IdentityMatrixCopy);
    MATH_gst_BaseVectorI = {1.0f, 0.0f, 0.0f};
    MATH_gst_BaseVectorJ = {0.0f, 1.0f, 0.0f};
    MATH_gst_BaseVectorK = {0.0f, 0.0f, 1.0f};
    MATH_gst_NullVector = {0.0f, 0.0f, 0.0f};
    MATH_gst_UnitScaleVector = {1.0f, 1.0f, 1.0f};

    MATH_InitNoise(&MATH_gst_NoiseTables);
}

void MATH_InitNoise(MATH_tdst_NoiseTables* t)
{
    const int32_t B = MATH_Cul_NoiseB;
    for (int32_t i = 0; i < B; i++)
    {
        t->ai_P[i] = i;
        t->af_G1[i] = NoiseRandom();

        float* g2 = t->aaf_G2[i];
        g2[0] = NoiseRandom();
        g2[1] = NoiseRandom();
        const float s2 = std::sqrt(g2[0] * g2[0] + g2[1] * g2[1]);
        // All draws may be 0; such a gradient stays zero instead of being divided by zero.
        if (s2 > 0.0f)
        {
            g2[0] /= s2;
            g2[1] /= s2;
        }

        float* g3 = t->aaf_G3[i];
        g3[0] = NoiseRandom();
        g3[1] = NoiseRandom();
        g3[2] = NoiseRandom();
        const float s3 = std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]);
        if (s3 > 0.0f)
        {
            g3[0] /= s3;
            g3[1] /= s3;
            g3[2] /= s3;
        }
    }

    // Swapping entries keeps ai_P a permutation of 0..255, whatever j is drawn.
    for (int32_t i = B - 1; i > 0; i--)
    {
        const int32_t j = host::Rand() % B;
        const int32_t k = t->ai_P[i];
        t->ai_P[i] = t->ai_P[j];
        t->ai_P[j] = k;
    }

    // Must run upwards and after the shuffle: the last two steps read entries 256 and 257, which
    // the first two have just written, so 512 and 513 repeat 0 and 1.
    for (int32_t i = 0; i < B + 2; i++)
    {
        t->ai_P[B + i] = t->ai_P[i];
        t->af_G1[B + i] = t->af_G1[i];
        t->aaf_G2[B + i][0] = t->aaf_G2[i][0];
        t->aaf_G2[B + i][1] = t->aaf_G2[i][1];
        t->aaf_G3[B + i][0] = t->aaf_G3[i][0];
        t->aaf_G3[B + i][1] = t->aaf_G3[i][1];
        t->aaf_G3[B + i][2] = t->aaf_G3[i][2];
    }
}
