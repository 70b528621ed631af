// Scalar math, bit and random built-ins.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_math.h"

#include "Win32.h"

#include <cmath>
#include <cstdint>

// The bound is shared state: AI_MATHIsZero and AI_MATHVecIsZero in the header read it at each
// call, so a value stored by AI_MATHSetEpsilon changes the outcome of their later tests. The tests
// that take their own tolerance do not look at it.
float AI_gf_MathEpsilon = 0.0001f;

namespace
{
uint32_t BitOf(int32_t bit)
{
    // The mask keeps the shift count in 0 to 31, because shifting a 32-bit value by 32 or more is
    // undefined. Bit numbers therefore wrap: 33 acts on bit 1 and -1 on bit 31.
    return 1u << (static_cast<uint32_t>(bit) & 31u);
}

int32_t AI_MATHSetBit(int32_t value, int32_t bit)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) | BitOf(bit));
}
int32_t AI_MATHClearBit(int32_t value, int32_t bit)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) & ~BitOf(bit));
}
int32_t AI_MATHTestBit(int32_t value, int32_t bit)
{
    return (static_cast<uint32_t>(value) & BitOf(bit)) ? 1 : 0;
}
int32_t AI_MATHToggleBit(int32_t value, int32_t bit)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) ^ BitOf(bit));
}

// Draws of one binomial value; a step of 0 or a range of millions of steps
// would otherwise stall the frame.
constexpr float MaxBinomialDraws = 65536.0f;

float AI_MATHRandomBinomial(float mean, float step, float max, float min)
{
    const float steps = (max - min) / step;
    // Written as a negated test so that a NaN, such as 0 / 0 when max equals min and step is 0,
    // also returns min.
    if (!(steps >= 1.0f))
        return min;
    // The cap comes before the cast, since converting an infinite or too large float to int32_t is
    // undefined. Fractions are dropped: 2.5 steps give 2 draws.
    const int32_t n = static_cast<int32_t>(steps < MaxBinomialDraws ? steps : MaxBinomialDraws);
    const float p = (mean - min) / step;
    float sum = 0.0f;
    for (int32_t i = 0; i < n; i++)
    {
        const float r = static_cast<float>(host::Rand()) / 32767.0f;
        // The test is r < p / n without the division, so about p of the n draws succeed. With min
        // 0, max 10, step 1 and mean 3, n is 10 and p is 3: each draw has about a 0.3 chance of
        // adding 1, which averages 3.
        if (static_cast<float>(n) * r < p)
            sum += step;
    }
    return min + sum;
}

float AI_MATHAbs(float v)
{
    return std::fabs(v);
}
int32_t AI_MATHAbsInt(int32_t v)
{
    // Negating as unsigned avoids signed overflow; the lowest int32_t value comes back unchanged,
    // still negative.
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}
float AI_MATHSqrt(float v)
{
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}
float AI_MATHLog(float v)
{
    return static_cast<float>(std::log(static_cast<double>(v)));
}
float AI_MATHMin(float a, float b)
{
    // A comparison with NaN is false, so b is returned: (NaN, 2) gives 2, but (2, NaN) gives NaN.
    return a <= b ? a : b;
}
float AI_MATHMax(float a, float b)
{
    return a >= b ? a : b;
}
int32_t AI_MATHIsZeroTol(float a, float tolerance)
{
    // The comparison is strict, so a tolerance of 0 fails even for a = 0.
    return std::fabs(a) < tolerance ? 1 : 0;
}
void AI_MATHSetEpsilon(float epsilon)
{
    AI_gf_MathEpsilon = epsilon;
}
float AI_MATHGetEpsilon()
{
    return AI_gf_MathEpsilon;
}
} // namespace

float AI_MATHSin(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float AI_MATHCos(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float AI_MATHAcos(float c)
{
    return static_cast<float>(std::acos(static_cast<double>(c)));
}

float AI_MATHRandomFloat(float a, float b)
{
    if (a == b)
        return a;
    const float r = static_cast<float>(host::Rand()) / 32767.0f;
    return a + (b - a) * r;
}

int32_t AI_MATHRandomInt(int32_t a, int32_t b)
{
    if (a == b)
        return a;
    // 32-bit arithmetic as the scripts had it: products wrap.
    const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
    // The product is made signed again before the division, so that a range running downward
    // works: a = 10, b = 0 and a draw of 16384 give -163840 / 32767 = -5, hence 5.
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(host::Rand()) * range);
    const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(product / 32767));
    // A draw of 32767 lands exactly on b, which is then stepped back by one: from 0 to 10, 327670
    // / 32767 = 10 becomes 9.
    return v == b ? static_cast<int32_t>(static_cast<uint32_t>(v) - 1u) : v;
}

float AI_MATHLog10(float v)
{
    return static_cast<float>(std::log10(static_cast<double>(v)));
}

float AI_MATHPow(float a, float b)
{
    return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

AI_FUNCTIONS_MATH(AI_DEFINE_EVALUATOR, AI_NO_ROW)
