// Fade curves and the dB/linear conversions behind fades and roll-off.
#include <cmath>

#include "sndmath.h"

namespace
{
constexpr int kShapes = 12;
constexpr int kEntries = 128;

SndReal FromDouble(double v)
{
    return SndReal(std::lrint(v * 65536.0));
}

// The exponential shapes' level at index 63 (dB); the curve through it is
// c log10(i / 128), with c fixed by that row.
double ExpCurve(int i, double at63)
{
    if (i == 0)
        return -96.0;
    return std::max(-96.0, at63 / std::log10(63.0 / 128.0) * std::log10(double(i) / 128.0));
}

// S curves in amplitude: a raised cosine, and its inverse; the power shapes
// them, and a level that grows to `last` at the end is where the tool data
// ends them.
double SCurve(int i, double power, double last, bool inverse)
{
    if (i == 0)
        return -96.0;
    const double x = double(i) / double(kEntries - 1);
    const double s = inverse ? std::acos(1.0 - 2.0 * x) / M_PI : (1.0 - std::cos(M_PI * x)) / 2.0;
    return std::max(-96.0, 20.0 * power * std::log10(s) + last * x);
}

struct FadeTables
{
    SndReal aRows[kShapes][kEntries];

    FadeTables()
    {
        for (int i = 0; i < kEntries; ++i)
        {
            const double x = double(i + 1) / kEntries;
            double v[kShapes];
            v[0] = 20.0 * std::log10(x);                        // Linear
            v[1] = -96.0 + 0.75 * (i + 1);                      // Log
            v[2] = ExpCurve(i, -9.24);                          // Exp-9
            v[3] = ExpCurve(i, -12.31);                         // Exp-12
            v[4] = std::max(-96.0, 60.0 * std::log10(x));       // Exp-18
            v[5] = ExpCurve(i, -3.08);                          // Exp-3
            v[6] = ExpCurve(i, -4.09);                          // Exp-4
            v[7] = ExpCurve(i, -5.12);                          // Exp-5
            v[8] = SCurve(i, 1.00414, -0.01, false);                 // S-Curve1
            v[9] = SCurve(i, 1.00659, 0.0, false);                 // S-Curve2
            v[10] = SCurve(i, 0.97634, -0.20, true);            // Inv-S-Curve1
            v[11] = SCurve(i, 0.96488, -0.34, true);            // Inv-S-Curve2
            for (int s = 0; s < kShapes; ++s)
                aRows[s][i] = FromDouble(v[s]);
        }
    }
};

const FadeTables& Tables()
{
    static const FadeTables tables;
    return tables;
}

SndReal Clamp01(int64_t v)
{
    return SndReal(v < 0 ? 0 : v > SND_C_RealOne ? SND_C_RealOne : v);
}
} // namespace

SndReal GetFadeCurveValue(SndReal x, uint32_t shape)
{
    if (shape >= uint32_t(kShapes))
        return SND_C_VolumeFloor;
    int32_t index = x >= SND_C_RealOne ? kEntries - 1 : int32_t((int64_t(x) * kEntries) >> 16);
    if (index < 0)
        index = 0;
    return Tables().aRows[shape][index];
}

SndReal DbToLinear(SndReal db)
{
    if (db <= SND_C_VolumeFloor)
        return 0;
    if (db >= 0)
        return SND_C_RealOne;
    return Clamp01(std::lrint(std::pow(10.0, double(db) / 65536.0 / 20.0) * 65536.0));
}

SndReal LinearToDb(SndReal linear)
{
    if (linear <= 0)
        return SND_C_VolumeFloor;
    const SndReal db = FromDouble(20.0 * std::log10(double(linear) / 65536.0));
    return db < SND_C_VolumeFloor ? SND_C_VolumeFloor : db;
}

SndReal FadeLevel(SndReal x, uint32_t shape, SndReal from, SndReal to)
{
    if (from == to)
        return to;
    const int64_t af = DbToLinear(from), at = DbToLinear(to);
    int64_t value;
    if (from < to)
    {
        const int64_t g = DbToLinear(GetFadeCurveValue(x, shape));
        value = af + ((g * (at - af)) >> 16);
    }
    else
    {
        const int64_t g = DbToLinear(GetFadeCurveValue(SND_C_RealOne - x, shape));
        value = at + ((g * (af - at)) >> 16);
    }
    return LinearToDb(Clamp01(value));
}
