// Distance to volume, doppler, stereo pan and surround.
#include <cmath>

#include "sndmath.h"
#include "sndwin.h"

namespace
{
constexpr SndReal kHalf = 0x8000;
constexpr SndReal kNone = -0x10000;    // -1.0: field switched off
constexpr SndReal kDefault = -0x20000; // -2.0: take the default's field

// The play side and the project pass the markers as the words -1 and -2,
// these routines as -1.0 and -2.0: both forms mean the same.
bool IsNone(SndReal v)
{
    return v == kNone || v == -1;
}
bool IsDefault(SndReal v)
{
    return v == kDefault || v == -2;
}
// Beyond this ratio the curve goes on as a line.
constexpr double kCurveEnd = 251.2974;

// The starting roll-off: full volume up to 0.5, then the plain curve, with neither clamp nor fade.
SndRollOff g_stDefaultRollOff = {kHalf, kNone, kNone, kNone};
// 300 divided by the doppler factor, as a whole number; 0 switches doppler off.
int32_t g_lDopplerConstant = 0;

SndReal FromDouble(double v)
{
    return SndReal(std::lrint(v * 65536.0));
}

// -20 log10(d / saturation) dB for d >= saturation.
SndReal DistanceCurve(SndReal d, SndReal saturation)
{
    // A saturation of 0 or less gives no ratio to take a logarithm of, so it is reported and the
    // result is silence.
    if (saturation < 1)
    {
        SND_fn_vDisplayError(30, "\nDistSatur must be greater than 0.\n)");
        return SND_C_VolumeFloor;
    }
    // The ratio decides the level: distance 2.0 with saturation 0.5 gives 4.0, so about -12.04 dB.
    const SndReal r = SND_fn_rDivRealRealSnd(d, saturation);
    if (double(r) / 65536.0 <= kCurveEnd)
        return FromDouble(-20.0 * std::log10(double(r) / 65536.0));
    // The line drops about 0.035 dB per unit of ratio from -39.27 dB. At ratio 251.2974 it gives
    // -48.00 dB, where the logarithm ends, so the two parts join without an audible step. The
    // product needs 64 bits: the ratio is already above 16 million here.
    const SndReal v = SndReal((int64_t(-2278) * r) >> 16) - 2573395;
    return v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v;
}

SndReal Pick(SndReal field, SndReal fallback)
{
    // Only the default marker is replaced. A field that is switched off stays off, even when the
    // default has a value for it.
    return IsDefault(field) ? fallback : field;
}
} // namespace

void SND_fn_vSetDefaultRollOff(const SndRollOff* rollOff)
{
    // The work is done on a copy, so the caller's structure is unchanged. The stored defaults must
    // not hold the default marker themselves, since they are where Pick ends its search.
    SndRollOff r = *rollOff;
    if (IsDefault(r.rSatDist))
        r.rSatDist = kHalf;
    // A clamp below the saturation distance would hold the source at full volume at every
    // distance, so it is dropped.
    if (IsDefault(r.rClampDist) || IsNone(r.rClampDist) || r.rClampDist < r.rSatDist)
        r.rClampDist = kNone;
    if (IsDefault(r.rFadeStart) || IsNone(r.rFadeStart))
        r.rFadeStart = kNone;
    if (IsDefault(r.rFadeEnd) || IsNone(r.rFadeEnd))
        r.rFadeEnd = kNone;
    g_stDefaultRollOff = r;
}

void SND_fn_vGetDefaultRollOff(SndRollOff* out)
{
    *out = g_stDefaultRollOff;
}

SndReal SND_fn_rDistanceToVolume(SndReal distance)
{
    return SND_fn_rDistanceToVolumeEx(distance, &g_stDefaultRollOff);
}

SndReal SND_fn_rDistanceToVolumeEx(SndReal d, const SndRollOff* rollOff)
{
    // A null roll-off means the project's default; otherwise each field is resolved on its own, so
    // a sound can override just one.
    const SndRollOff& def = g_stDefaultRollOff;
    const SndRollOff& r = rollOff ? *rollOff : def;
    const SndReal saturation = Pick(r.rSatDist, def.rSatDist);
    const SndReal clamp = Pick(r.rClampDist, def.rClampDist);
    const SndReal start = Pick(r.rFadeStart, def.rFadeStart);
    const SndReal end = Pick(r.rFadeEnd, def.rFadeEnd);
    // The clamp comes before the zones are tested: with clamp 10 and fade start 20, a source at 50
    // sounds as at 10 and does not fade.
    if (!IsNone(clamp) && d > clamp)
        d = clamp;
    if (d < saturation)
        return 0;
    // The fade needs both its ends; with one switched off the curve runs on alone.
    if (IsNone(start) || IsNone(end) || d < start)
        return DistanceCurve(d, saturation);
    // Past this test the distance lies between start and end, so the divisor below is above zero.
    if (d >= end)
        return SND_C_VolumeFloor;
    // The amplitude falls from the fade start's level towards 0, read from
    // the linear fade curve's table: it holds the table's lowest entry at the
    // end of the zone, and silence starts at the fade end.
    const SndReal a = DbToLinear(DistanceCurve(start, saturation));
    // The share of the fade zone already crossed: start 10, end 20 and distance 15 give 0.5, so
    // half the fade start's amplitude is looked up.
    const SndReal g = SND_fn_rDivRealRealSnd(d - start, end - start);
    return GetFadeCurveValue(SND_fn_rMulRealRealSnd(SND_C_RealOne - g, a), 0);
}

void SND_fn_vSetDopplerFactor(SndReal factor)
{
    // The quotient is cut to a whole number: factor 1.0 gives 300 and 2.0 gives 150. A factor
    // above 300.0 gives 0, the same as off.
    g_lDopplerConstant = factor == 0 ? 0 : int32_t(300.0 / (double(factor) / 65536.0));
}

SndReal SND_fn_rGetDopplerFactor()
{
    // Worked back from the whole number, so the result can differ a little from what was set: 0.7
    // is kept as 428 and comes back as about 0.7009.
    return g_lDopplerConstant == 0 ? 0 : FromDouble(300.0 / double(g_lDopplerConstant));
}

SndReal SND_fn_rDopplerPitch(const SndVector* sourcePosition, const SndVector* sourceVelocity,
                             const SndVector* microphonePosition, const SndVector* microphoneVelocity)
{
    if (g_lDopplerConstant == 0)
        return SND_C_RealOne;
    // The offset from microphone to source, divided by 256 to keep the products small. The same
    // vector goes into k, b and c, so the scale cancels in the final ratio.
    const SndVector v = {(sourcePosition->x - microphonePosition->x) >> 8,
                         (sourcePosition->y - microphonePosition->y) >> 8,
                         (sourcePosition->z - microphonePosition->z) >> 8};
    const SndReal a = SND_fn_rPseudoNormeVectorSnd(&v);
    // At zero distance there is no direction to project on. The upper limit is 64.0 after scaling,
    // or 16384 units; with the constant at 300 it keeps k within 32 bits.
    if (a == 0 || a > 0x400000)
        return SND_C_RealOne;
    const SndReal k = g_lDopplerConstant * a;
    const SndReal b = SND_fn_rScalaireVectorSnd(sourceVelocity, &v);
    const SndReal c = SND_fn_rScalaireVectorSnd(microphoneVelocity, &v);
    // Both differences must be positive for a usable ratio. With constant 300 and a still
    // microphone, a source receding at 30 gives 270 / 300, a pitch of about 0.9.
    if (b < k && c < k)
        return SND_fn_rDivRealRealSnd(k - b, k - c);
    return SND_C_RealOne;
}

namespace
{
// The signed place of the source along an axis, in 0..128 around 64; the
// flag tells when the source is on the listener.
int32_t PlaceAlong(const SndVector* source, const SndVector* microphone, const SndVector* axis, bool* onTop)
{
    // The value returned runs from -64 to 64; the two callers shift it into 0..128.
    const SndVector v = {source->x - microphone->x, source->y - microphone->y, source->z - microphone->z};
    const SndReal a = SND_fn_rPseudoNormeVectorSnd(&v);
    const SndReal b = SND_fn_rPseudoScalaireNormeVectorSnd(&v, axis);
    // Twice the distance, brought down by 256 like b below. It reaches 0 for distances under 128 /
    // 65536, and the test on it also guards the division at the end.
    const int32_t scale = int32_t((int64_t(a) * 2) / 256);
    *onTop = scale == 0;
    if (*onTop)
        return 0;
    if (b <= -a)
        return -64;
    if (b >= a)
        return 64;
    // This is 64 * b / a: distance 10.0 with projection 5.0 gives 1280 * 128 / 5120 = 32.
    return (b / 256) * 128 / scale;
}
} // namespace

uint8_t SND_fn_ucPositionToPan(const SndVector* source, const SndVector* microphone, const SndVector*,
                               const SndVector* rightAxis)
{
    bool onTop;
    const int32_t p = PlaceAlong(source, microphone, rightAxis, &onTop);
    if (onTop)
        return 64;
    // 0 is fully against the right axis and 128 fully along it; a place of 32 becomes pan 96.
    const int32_t pan = p + 64;
    return uint8_t(pan < 0 ? 0 : pan > 128 ? 128 : pan);
}

uint8_t SND_fn_ucPositionToDolby(const SndVector* source, const SndVector* microphone, const SndVector* frontAxis)
{
    bool onTop;
    const int32_t p = PlaceAlong(source, microphone, frontAxis, &onTop);
    if (onTop)
        return 64;
    // The sign is turned here: straight ahead is 0 and straight behind is 128.
    const int32_t dolby = 64 - p;
    return uint8_t(dolby < 0 ? 0 : dolby > 128 ? 128 : dolby);
}

namespace
{
// 20 log10(i / 64) for 1..64, 0 above, -100 dB at 0.
SndReal PanGain(int32_t i)
{
    // The logarithm has no value at 0, so the silent side gets a fixed attenuation.
    if (i <= 0)
        return -100 * 0x10000;
    if (i >= 64)
        return 0;
    return FromDouble(20.0 * std::log10(double(i) / 64.0));
}
} // namespace

void SND_fn_vVolPanToVolLR(SndReal volume, uint8_t pan, uint32_t, SndReal* left, SndReal* right)
{
    // Each side is cut only when the source is past the centre on the other side: pan 64 leaves
    // both at full volume, while pan 96 keeps the right and lowers the left by 6.02 dB.
    const int32_t p = pan > 128 ? 128 : pan;
    // The sum is taken in 64 bits, so a very low volume plus the pan attenuation cannot wrap
    // before it is floored.
    const auto floor = [](int64_t v) { return SndReal(v < SND_C_VolumeFloor ? SND_C_VolumeFloor : v); };
    *right = floor(int64_t(volume) + PanGain(p));
    *left = floor(int64_t(volume) + PanGain(128 - p));
}

int32_t SND_fn_lPanToDirectSoundPan(uint8_t pan)
{
    if (pan == 0)
        return -10000;
    if (pan >= 128)
        return 10000;
    if (pan == 64)
        return 0;
    // DirectSound counts pan in hundredths of a decibel: pan 32 gives -602.
    if (pan < 64)
        return int32_t(std::lrint(2000.0 * std::log10(double(pan) / 64.0)));
    // The right half mirrors the left: pan 96 calls this once more with 32 and returns 602.
    return -SND_fn_lPanToDirectSoundPan(uint8_t(128 - pan));
}

float SND_fn_fGetDolbyLtCoef(int32_t angle)
{
    // The second modulo brings negative angles into 0..719. The range is 720 because the angle is
    // halved below: at 0 both channels get 0.707, at 90 only the right sounds, at 180 they have
    // opposite signs, and at 360 both are negated.
    const int32_t a = ((angle % 720) + 720) % 720;
    return float(std::cos((a + 90) / 2.0 * M_PI / 180.0));
}

float SND_fn_fGetDolbyRtCoef(int32_t angle)
{
    const int32_t a = ((angle % 720) + 720) % 720;
    return float(std::sin((a + 90) / 2.0 * M_PI / 180.0));
}

int32_t SND_fn_lSoundAngleToDolbyAngle(int32_t dolbyAngle, int32_t soundAngle)
{
    // Takes the shortest turn from the present angle and keeps counting on the 720 circle: from
    // 350 to sound angle 10 the difference of -340 becomes 20, giving 370. Going to 10 instead
    // would flip the sign of both coefficients at once.
    int32_t d = soundAngle - ((dolbyAngle % 360) + 360) % 360;
    while (d > 180)
        d -= 360;
    while (d < -180)
        d += 360;
    return (((dolbyAngle + d) % 720) + 720) % 720;
}
