// 16.16 arithmetic and vectors.
#include <cmath>
#include <cstdlib>

#include "sndmath.h"

namespace
{
// The negation is done in unsigned arithmetic, so INT32_MIN gives 0x80000000 instead of
// overflowing a signed negation.
uint32_t Magnitude(SndReal a)
{
    return a < 0 ? 0u - uint32_t(a) : uint32_t(a);
}

// A double to 16.16, saturated instead of overflowing.
SndReal Saturate(double v)
{
    // Both bounds are tested before the cast, because converting a double outside the int32 range
    // is undefined.
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return SndReal(v);
}

// Shifts through uint32_t: bits pushed out of the top are dropped and negative values keep their
// two's complement pattern.
SndReal Shl(SndReal a, int n)
{
    return SndReal(uint32_t(a) << n);
}
} // namespace

SndReal SND_fn_rMulRealRealSnd(SndReal a, SndReal b)
{
    const uint32_t ma = Magnitude(a), mb = Magnitude(b);
    const uint64_t al = ma & 0xFFFFu, ah = ma >> 16, bl = mb & 0xFFFFu, bh = mb >> 16;
    // Sums the partial products of the 16-bit halves, wrapping modulo 2^32. For 1.5 x 2.0 the
    // halves are ah=1, al=0x8000, bh=2, bl=0, which gives 0x20000 + 0x10000 = 0x30000, or 3.0.
    const uint32_t m = uint32_t(((al * bl) >> 16) + ((ah * bh) << 16) + al * bh + ah * bl);
    return (a < 0) != (b < 0) ? SndReal(0u - m) : SndReal(m);
}

SndReal SND_fn_rMulRealRealQuickSnd(SndReal a, SndReal b)
{
    // Each operand loses its low 8 bits first, so the product is already 16.16, but steps finer
    // than 1/256 are lost.
    return SndReal(uint32_t(int64_t(a >> 8) * int64_t(b >> 8)));
}

SndReal SND_fn_rDivRealRealSnd(SndReal a, SndReal b)
{
    // A zero divisor saturates by the sign of a, and 0/0 gives 0.
    if (b == 0)
        return a == 0 ? 0 : (a > 0 ? INT32_MAX : INT32_MIN);
    return Saturate(double(a) / double(b) * 65536.0);
}

SndReal SND_fn_rDivRealRealQuickSnd(SndReal a, SndReal b)
{
    const uint32_t ma = Magnitude(a);
    if (b == 0)
        return SND_fn_rDivRealRealSnd(a, b);
    // Below 0.5 in magnitude, a still fits in 32 bits after the full 16-bit shift, so no precision
    // is given up.
    if (ma < 0x8000u)
        return Shl(a, 16) / b;
    // The last three forms divide by b >> 8 (or by b, scaled by 65536):
    // a small b would divide by 0 or lose everything.
    if (Magnitude(b) < 256u)
        return SND_fn_rDivRealRealSnd(a, b);
    // Below 128.0 there is room for only 8 bits of shift, so b gives up its low 8 bits to match.
    if (ma < 0x800000u)
        return Shl(a, 8) / (b >> 8);
    // Only the whole part of the quotient survives here: 200.0 / 0.5 is 0xC80000 / 0x8000 = 400,
    // shifted back to 400.0.
    if (Magnitude(b) < 32769u)
        return Shl(a / b, 16);
    return Shl(a / (b >> 8), 8);
}

SndReal SND_fn_rAbsRealSnd(SndReal a)
{
    return SndReal(Magnitude(a));
}

// Estimates the length without a square root: the larger value plus half the smaller, first for x
// and y, then for that result and z. For (3, 4, 0) it gives 4 + 1.5 = 5.5, where the true length
// is 5.
SndReal SND_fn_rPseudoNormeRealSnd(SndReal x, SndReal y, SndReal z)
{
    const SndReal ax = SND_fn_rAbsRealSnd(x), ay = SND_fn_rAbsRealSnd(y), az = SND_fn_rAbsRealSnd(z);
    const SndReal m = (ax > ay ? ax : ay) + ((ax > ay ? ay : ax) >> 1);
    return (m > az ? m : az) + ((m > az ? az : m) >> 1);
}

SndRealTwin SND_fn_rtSndRealToSndRealTwin(SndReal a, SndReal b)
{
    return (uint32_t(a >> 8) << 16) | (uint32_t(b >> 8) & 0xFFFFu);
}

void SND_fn_vSndRealTwinToSndReal(SndRealTwin twin, SndReal* a, SndReal* b)
{
    // The int16_t cast brings back the sign of each 8.8 half before it is widened.
    if (a)
        *a = Shl(SndReal(int16_t(twin >> 16)), 8);
    if (b)
        *b = Shl(SndReal(int16_t(twin & 0xFFFFu)), 8);
}

// The result is the squared length, not the length; dropping 8 bits per component makes each
// square 16.16.
SndReal SND_fn_rNormeVectorSnd(const SndVector* v)
{
    const int64_t x = v->x >> 8, y = v->y >> 8, z = v->z >> 8;
    return SndReal(uint32_t(x * x + y * y + z * z));
}

SndReal SND_fn_rPseudoNormeVectorSnd(const SndVector* v)
{
    return SND_fn_rPseudoNormeRealSnd(v->x, v->y, v->z);
}

SndReal SND_fn_rScalaireVectorSnd(const SndVector* a, const SndVector* b)
{
    return SndReal(uint32_t(SND_fn_rMulRealRealSnd(a->x, b->x)) + uint32_t(SND_fn_rMulRealRealSnd(a->y, b->y)) +
                   uint32_t(SND_fn_rMulRealRealSnd(a->z, b->z)));
}

SndReal SND_fn_rPseudoScalaireNormeVectorSnd(const SndVector* a, const SndVector* b)
{
    return SndReal(uint32_t(SND_fn_rMulRealRealQuickSnd(a->x, b->x)) +
                   uint32_t(SND_fn_rMulRealRealQuickSnd(a->y, b->y)) +
                   uint32_t(SND_fn_rMulRealRealQuickSnd(a->z, b->z)));
}

void SND_fn_vProduitVectorSnd(const SndVector* a, const SndVector* b, SndVector* out)
{
    const auto sub = [](SndReal p, SndReal q) { return SndReal(uint32_t(p) - uint32_t(q)); };
    // The result is built in a local first, so out may be the same vector as a or b.
    const SndVector r = {sub(SND_fn_rMulRealRealSnd(a->y, b->z), SND_fn_rMulRealRealSnd(a->z, b->y)),
                         sub(SND_fn_rMulRealRealSnd(a->z, b->x), SND_fn_rMulRealRealSnd(a->x, b->z)),
                         sub(SND_fn_rMulRealRealSnd(a->x, b->y), SND_fn_rMulRealRealSnd(a->y, b->x))};
    *out = r;
}
