// Start-up tables, the table-driven fast functions and the small vector/scalar helpers.
#include <bit>
#include <cmath>
#include <cstring>

#include "MathTestUtil.h"
#include "Math/MATHfloat.h"
#include "Math/MATHvector.h"
#include "Math/TABles.h"
#include "Win32.h"

namespace
{
using FastMathTest = MathTest;

// Gives the raw IEEE-754 pattern, so a check can demand one exact float; 1.0f gives 0x3F800000.
uint32_t Bits(float f)
{
    return std::bit_cast<uint32_t>(f);
}

// Floats spread over many binades, with every mantissa pattern of the table index.
template <class F> void Sweep(F f)
{
    // 61 exponents times 4096 steps times two samples makes 499,712 calls, with positive arguments
    // throughout.
    for (int e = -30; e <= 30; e++)
        for (uint32_t i = 0; i < 4096; i++)
        {
            const float base = std::ldexp(1.0f, e);
            // With 1024 table cells per binade, 4096 steps put four samples in each cell. The 0.37
            // keeps this sample off the cell borders, and the next line hits the borders
            // themselves.
            f(base * (1.0f + (i + 0.37f) / 4096.0f));
            f(base * (1.0f + i / 4096.0f));
        }
}
} // namespace

TEST_F(FastMathTest, ConstantsAndTableEntries)
{
    // The pattern reads as about 162.97, which is 1024 / (2 * pi): table steps per radian.
    EXPECT_EQ(Bits(MATH_gf_SinFactor), 0x4322F983u);
    // This is 1.5 * 2^52. Near that size a double has a spacing of 1, so adding a small number to
    // it rounds that number to an integer, halves to even.
    EXPECT_EQ(MATH_gd_RoundConstant, 6755399441055744.0);

    EXPECT_EQ(MATH_gaf_SinTable[0], 0.0f);
    EXPECT_FLOAT_EQ(MATH_gaf_SinTable[256], 1.0f);
    EXPECT_NEAR(MATH_gaf_SinTable[512], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(MATH_gaf_SinTable[768], -1.0f);
    EXPECT_EQ(MATH_gaul_InvSqrtTable[1024], 0x800000u);
    EXPECT_EQ(MATH_gaul_InvTable[0], 0x800000u);
    EXPECT_EQ(MATH_gaul_SqrtTable[1024], 0u);

    const MATH_tdst_Matrix& id = MATH_gst_IdentityMatrix;
    EXPECT_EQ(id.st_X.x, 1.0f);
    EXPECT_EQ(id.st_Y.y, 1.0f);
    EXPECT_EQ(id.st_Z.z, 1.0f);
    EXPECT_EQ(id.st_X.y, 0.0f);
    // The identity keeps 0 in its scale slots, not 1. Without the scale flag the slots mean "no
    // scale" and must not be used as factors.
    EXPECT_EQ(id.f_ScaleX, 0.0f);
    EXPECT_EQ(id.f_W, 1.0f);
    EXPECT_EQ(id.ul_Type & MATH_Cul_RotScaleMask, 0u);
    EXPECT_EQ(std::memcmp(&id, &MATH_gst_IdentityMatrixCopy, sizeof id), 0);
    ExpectVecNear(MATH_gst_BaseVectorJ, 0, 1, 0, 0);
    ExpectVecNear(MATH_gst_UnitScaleVector, 1, 1, 1, 0);
    ExpectVecNear(MATH_gst_NullVector, 0, 0, 0, 0);
}

TEST_F(FastMathTest, ExactValuesByTable)
{
    EXPECT_EQ(MTH_FastSqrt(4.0f), 2.0f);
    EXPECT_EQ(MTH_FastSqrt(2.0f), 1.4142135f);
    EXPECT_EQ(MTH_FastSqrt(-4.0f), 2.0f) << "the sign bit is ignored";
    EXPECT_EQ(MTH_FastSqrt(0.25f), 0.5f);
    EXPECT_EQ(MTH_FastInv(2.0f), 0.5f);
    // 1/3 rounded to the nearest float. Unlike the roots, the reciprocal keeps the sign, as the
    // next line shows.
    EXPECT_EQ(Bits(MTH_FastInv(3.0f)), 0x3EAAAAABu);
    EXPECT_EQ(MTH_FastInv(-4.0f), -0.25f);
    EXPECT_EQ(MTH_FastInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(MTH_FastInvSqrt(1.0f), 1.0f);
    EXPECT_EQ(MTH_FastInvSqrt(2.0f), 0.70710677f);

    EXPECT_EQ(MTH_FastCos(0.0f), 1.0f);
    EXPECT_EQ(MTH_FastSin(1.5707964f), MATH_gaf_SinTable[256]);
    // A negative angle wraps round the table: -pi/2 is step -256, and -256 + 1024 = 768.
    EXPECT_EQ(MTH_FastSin(-1.5707964f), MATH_gaf_SinTable[768]);
    EXPECT_EQ(MTH_FastCos(3.1415927f), -1.0f);

    EXPECT_EQ(MATH_i_Round(2.4f), 2);
    EXPECT_EQ(MATH_i_Round(-1.6f), -2);
    EXPECT_EQ(MATH_i_Round(2.5f), 2) << "halves go to even";
    // Floats near 100000 are 1/128 apart, so the half is exact and goes to the even neighbour.
    EXPECT_EQ(MATH_i_Round(-100000.5f), -100000);
}

TEST_F(FastMathTest, WorstErrorStaysWithinTheTableResolution)
{
    // Ten mantissa bits index the tables: the relative error of a root is at most 2^-11, of
    // a reciprocal 2^-10 (plus the rounding of the entry).
    double sqrtErr = 0, invSqrtErr = 0, invErr = 0;
    Sweep(
        [&](float x)
        {
            const double exact = std::sqrt(double(x));
            sqrtErr = std::fmax(sqrtErr, std::fabs(MTH_FastSqrt(x) - exact) / exact);
            // Multiplying by the exact root divides by the exact result 1 / root, which makes the
            // error relative.
            invSqrtErr = std::fmax(invSqrtErr, std::fabs(MTH_FastInvSqrt(x) - 1.0 / exact) * exact);
            invErr = std::fmax(invErr, std::fabs(MTH_FastInv(x) - 1.0 / double(x)) * double(x));
        });
    const double ulp = std::ldexp(1.0, -23);
    EXPECT_LE(sqrtErr, std::ldexp(1.0, -11) + ulp);
    EXPECT_LE(invSqrtErr, std::ldexp(1.0, -11) + ulp);
    EXPECT_LE(invErr, std::ldexp(1.0, -10) + ulp);
    RecordProperty("sqrt_rel_err", std::to_string(sqrtErr));
    RecordProperty("inv_sqrt_rel_err", std::to_string(invSqrtErr));
    RecordProperty("inv_rel_err", std::to_string(invErr));

    // Sine: the angle is rounded to the nearest of 1024 steps, half a step of error at most.
    double sinErr = 0, cosErr = 0;
    // Covers -100 to 100 radians, nearly 16 turns each way. A table step is about 0.0061 radians,
    // so each gets about twelve samples.
    for (int i = -200000; i <= 200000; i++)
    {
        const float x = i * 0.0005f;
        sinErr = std::fmax(sinErr, std::fabs(MTH_FastSin(x) - std::sin(double(x))));
        cosErr = std::fmax(cosErr, std::fabs(MTH_FastCos(x) - std::cos(double(x))));
    }
    // A full step is 2 * pi / 1024, so half is about 0.00307. Sine and cosine have a slope of at
    // most 1, so the error in the value cannot exceed the error in the angle; 1e-4 is left for
    // float rounding.
    const double halfStep = 3.14159265358979 / 1024;
    EXPECT_LE(sinErr, halfStep + 1e-4);
    EXPECT_LE(cosErr, halfStep + 1e-4);
    RecordProperty("sin_abs_err", std::to_string(sinErr));
}

TEST_F(FastMathTest, NoiseTablesFollowTheSeededGenerator)
{
    // The runtime generator seeded with 1, independently of the host's.
    uint32_t state = 1;
    auto rnd = [&]
    {
        // From state 1: 214013 + 2531011 = 2745024, and shifted right by 16 that is 41, the first
        // draw. The unsigned state wraps modulo 2^32.
        state = state * 214013u + 2531011u;
        return int32_t((state >> 16) & 0x7FFF);
    };
    // Gives -1 to 255/256. The first draw yields (41 - 256) / 256 = -0.83984375; the signed return
    // type of rnd lets the subtraction go below zero.
    auto r = [&] { return float(rnd() % 512 - 256) / 256.0f; };

    const MATH_tdst_NoiseTables& t = MATH_gst_NoiseTables;
    // The initialisers run from left to right, so the draws are taken in table order: one for G1,
    // then two for G2.
    const float g1 = r(), g2x = r(), g2y = r();
    EXPECT_EQ(t.af_G1[0], g1);
    const float l2 = std::sqrt(g2x * g2x + g2y * g2y);
    EXPECT_FLOAT_EQ(t.aaf_G2[0][0], g2x / l2);
    EXPECT_FLOAT_EQ(t.aaf_G2[0][1], g2y / l2);

    // p is a permutation, repeated in its second half; gradients are unit length.
    bool seen[256] = {};
    for (int i = 0; i < 256; i++)
    {
        // These two stop the test on failure because the value indexes seen just below.
        ASSERT_GE(t.ai_P[i], 0);
        ASSERT_LT(t.ai_P[i], 256);
        seen[t.ai_P[i]] = true;
        EXPECT_NEAR(std::hypot(t.aaf_G2[i][0], t.aaf_G2[i][1]), 1.0, 1e-5);
        EXPECT_NEAR(std::sqrt(t.aaf_G3[i][0] * t.aaf_G3[i][0] + t.aaf_G3[i][1] * t.aaf_G3[i][1] +
                              t.aaf_G3[i][2] * t.aaf_G3[i][2]),
                    1.0, 1e-5);
    }
    // 256 entries that cover all 256 values can hold no duplicate, which proves the permutation.
    for (bool s : seen)
        EXPECT_TRUE(s);
    // Runs two past the period, so indices up to 513 must exist and repeat too.
    for (int i = 0; i < 258; i++)
    {
        EXPECT_EQ(t.ai_P[256 + i], t.ai_P[i]);
        EXPECT_EQ(t.af_G1[256 + i], t.af_G1[i]);
        EXPECT_EQ(t.aaf_G3[256 + i][2], t.aaf_G3[i][2]);
    }

    // The same tables on every start.
    const MATH_tdst_NoiseTables before = t;
    // Moves the shared generator to another state first, so MATH_Init passes only if its tables do
    // not depend on earlier draws. t is a reference and sees the rebuilt tables.
    host::SRand(12345);
    host::Rand();
    MATH_Init();
    EXPECT_EQ(std::memcmp(&before, &t, sizeof before), 0);
}

TEST_F(FastMathTest, VectorOperations)
{
    MATH_tdst_Vector a = {3, 4, 0}, b = {1, -2, 0.5f}, out;
    EXPECT_EQ(VEC_Length(&a), 5.0f);
    const MATH_tdst_Vector zero = {0, 0, -0.0f};
    EXPECT_EQ(VEC_Length(&zero), 0.0f);
    // A NaN component gives length 0 instead of spreading through the caller's arithmetic.
    const MATH_tdst_Vector nan = {NAN, 0, 0};
    EXPECT_EQ(VEC_Length(&nan), 0.0f);
    EXPECT_EQ(VEC_SqrLength(&a), 25.0f);
    EXPECT_EQ(VEC_Dot(&a, &b), -5.0f);
    EXPECT_FLOAT_EQ(VEC_Distance(&a, &b), std::sqrt(4.0f + 36.0f + 0.25f));

    VEC_Add(&out, &a, &b);
    ExpectVecNear(out, 4, 2, 0.5, 0);
    VEC_Sub(&out, &a, &b);
    ExpectVecNear(out, 2, 6, -0.5, 0);
    VEC_Scale(&out, &a, 0.5f);
    ExpectVecNear(out, 1.5, 2, 0, 0);

    // Destinations may be sources.
    MATH_tdst_Vector c = a;
    VEC_Add(&c, &c, &c);
    ExpectVecNear(c, 6, 8, 0, 0);
    EXPECT_EQ(VEC_AddTo(&c, &b), &c);
    ExpectVecNear(c, 7, 6, 0.5, 0);
    EXPECT_EQ(VEC_SubFrom(&c, &b), &c);
    // (7, 6, 0.5) minus b is (6, 8, 0), doubled to (12, 16, 0). The in-place forms return their
    // destination, so calls can be chained.
    EXPECT_EQ(VEC_MulInPlace(&c, 2.0f), &c);
    ExpectVecNear(c, 12, 16, 0, 0);

    // Each product rounded to float before the sum.
    const MATH_tdst_Vector src = {1.0f, 0, 0}, v = {1.0f + 0x1p-12f, 0, 0};
    const float f = 1.0f + 0x1p-12f;
    VEC_AddScaled(&out, &src, &v, f);
    const float product = v.x * f;
    EXPECT_EQ(out.x, src.x + product);
    VEC_AddScaled(&c, &c, &c, 1.0f);
    ExpectVecNear(c, 24, 32, 0, 0);
}

TEST_F(FastMathTest, ScalarHelpers)
{
    EXPECT_EQ(MTH_Sqrt(2.0f), 1.4142135f);
    EXPECT_EQ(MTH_Tan(0.5f), static_cast<float>(std::tan(0.5)));
    EXPECT_EQ(MATH_Min3(3, -1, 2), -1.0f);
    EXPECT_EQ(MATH_Max3(3, -1, 5), 5.0f);

    host::SRand(99);
    // Both start outside the range on the wrong side, so the first draw replaces them.
    float lo = 10, hi = -10;
    for (int i = 0; i < 20000; i++)
    {
        const float r = MTH_RandRange(2.0f, 4.0f);
        ASSERT_GE(r, 2.0f);
        ASSERT_LE(r, 4.0f);
        lo = std::fmin(lo, r);
        hi = std::fmax(hi, r);
    }
    // Each end zone is 0.01 of a width of 2, so about 100 of the 20000 draws should land there.
    EXPECT_LT(lo, 2.01f);
    EXPECT_GT(hi, 3.99f);
    // r / 32767 of the runtime's generator.
    host::SRand(1);
    // The first draw after seed 1 is 41, and 41 / 32767 * 32767 gives it back.
    EXPECT_FLOAT_EQ(MTH_RandRange(0.0f, 32767.0f), 41.0f);

    struct Case
    {
        uint32_t value;
        int32_t freeSlot;
    };
    // The cases fit one rule: a value is free when it is 0 or its low two bits are 01. So 5 and
    // 0xFFFFFFFD count as free, while 4 and 0x1000 do not.
    const Case cases[] = {{0, 1}, {1, 1}, {5, 1}, {0xFFFFFFFD, 1}, {4, 0}, {2, 0}, {3, 0}, {0x1000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TAB_IsFreeOrEmpty(c.value), c.freeSlot) << c.value;
}
