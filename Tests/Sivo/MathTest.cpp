/*
 * Checks the 16.16 fixed-point arithmetic and what is built on it: roll-off by distance, Doppler,
 * panning, fade curves and the conversion of a sound's parameters into the values a voice plays
 * with. Expected values are written as doubles and pass through R, while results come back through
 * D where a tolerance is needed. The default roll-off, the Doppler factor and the microphone list
 * are module-wide state, so the tests that change them put them back or empty them for the next
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ErrorLog.h"
#include "sndmath.h"

namespace
{
// Rounds to the nearest step of 1/65536, so R(0.25) is 16384 and R(-6.0206) is -394566.
SndReal R(double v)
{
    return SndReal(std::lrint(v * 65536.0));
}
double D(SndReal r)
{
    return double(r) / 65536.0;
}

TEST(SoundMath, FixedPoint)
{
    EXPECT_EQ(SND_fn_rMulRealRealSnd(R(-1.5), R(2.0)), R(-3.0));
    EXPECT_EQ(SND_fn_rMulRealRealSnd(R(0.5), R(-0.5)), R(-0.25));
    // The product before the shift down by 16 does not fit in 32 bits, so this fails if the
    // intermediate is not wider.
    EXPECT_EQ(SND_fn_rMulRealRealSnd(0x7FFF0000, R(1.0)), 0x7FFF0000);
    // The quick form drops the low 8 bits of each operand.
    EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(0x100FF, 0x100FF), 0x10000);
    EXPECT_EQ(SND_fn_rDivRealRealSnd(R(3.0), R(-2.0)), R(-1.5));
    // Division by zero yields the largest value instead of trapping.
    EXPECT_EQ(SND_fn_rDivRealRealSnd(R(1.0), 0), INT32_MAX);
    EXPECT_EQ(SND_fn_rAbsRealSnd(R(-2.5)), R(2.5));
}

TEST(SoundMath, QuickDivisionForms)
{
    // The order of shifting and dividing depends on the size of the operands, to keep
    // intermediates within 32 bits. For 100 / 4, 0x640000 << 8 is 1677721600, and divided by
    // 0x40000 >> 8 = 1024 it gives 1638400, which is 25.0. A divisor of 128 would become 0 after
    // >> 8, so it needs a path of its own.
    struct Case
    {
        SndReal a, b, expected;
    } cases[] = {
        {R(0.25), R(2.0), R(0.125)},        // small a: (a << 16) / b
        {R(100.0), R(4.0), R(25.0)},        // (a << 8) / (b >> 8)
        {R(1000.0), R(0.25), R(4000.0)},    // (a / b) << 16
        {R(1000.0), R(8.0), R(125.0)},      // (a / (b >> 8)) << 8
        {R(1.0), 128, R(512.0)},            // b below 256: exact, no division by 0
        {R(1000.0), -1, INT32_MIN},         // saturates
        {R(100.0), 0, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(c.a, c.b), c.expected) << D(c.a) << " / " << c.b;
}

TEST(SoundMath, VectorsAndTwins)
{
    const SndVector a = {R(3), R(-4), R(12)};
    const SndVector b = {R(1), R(2), R(3)};
    // The result is the squared length, 9 + 16 + 144 = 169, not the root 13.
    EXPECT_EQ(SND_fn_rNormeVectorSnd(&a), R(169));
    // max(4,3) + 3/2 = 5.5, then max(5.5,12) + 5.5/2 = 14.75
    EXPECT_EQ(SND_fn_rPseudoNormeVectorSnd(&a), R(14.75));
    // 3 * 1 - 4 * 2 + 12 * 3 = 31; for these inputs the pseudo form gives the same.
    EXPECT_EQ(SND_fn_rScalaireVectorSnd(&a, &b), R(31));
    EXPECT_EQ(SND_fn_rPseudoScalaireNormeVectorSnd(&a, &b), R(31));
    SndVector c;
    // Right-handed cross product: x = -4 * 3 - 12 * 2 = -36, y = 12 * 1 - 3 * 3 = 3, z = 3 * 2 + 4
    // * 1 = 10.
    SND_fn_vProduitVectorSnd(&a, &b, &c);
    EXPECT_EQ(c.x, R(-36));
    EXPECT_EQ(c.y, R(3));
    EXPECT_EQ(c.z, R(10));
    SndReal x, y;
    SND_fn_vSndRealTwinToSndReal(SND_fn_rtSndRealToSndRealTwin(R(-1.5), R(2.25)), &x, &y);
    EXPECT_EQ(x, R(-1.5));
    EXPECT_EQ(y, R(2.25));
    // A null output pointer is accepted and that half is skipped.
    SND_fn_vSndRealTwinToSndReal(SND_fn_rtSndRealToSndRealTwin(R(1), R(1)), nullptr, &y);
}

TEST(SoundMath, DistanceToVolume)
{
    // -0x20000 is -2.0, the mark for a field left to the default. Set as the default itself, it
    // resolves to built-in values, here 0.5 for the saturation distance and -1 for the clamp.
    const SndRollOff defaults = {-0x20000, -0x20000, -0x20000, -0x20000};
    SND_fn_vSetDefaultRollOff(&defaults);
    SndRollOff got;
    SND_fn_vGetDefaultRollOff(&got);
    EXPECT_EQ(got.rSatDist, R(0.5));
    EXPECT_EQ(got.rClampDist, R(-1));

    // Full level up to a distance of 2; the fields at -1 switch off the clamp and the fade zone.
    const SndRollOff r = {R(2.0), R(-1), R(-1), R(-1)};
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(1.0), &r), 0);
    // Past the saturation distance the level is -20 log10(distance / saturation): 4 / 2 gives
    // -6.02 dB and 20 / 2 gives -20 dB.
    EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(4.0), &r)), -6.0206, 0.01);
    EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(20.0), &r)), -20.0, 0.01);
    // Beyond a ratio of 251.3 the curve is a line; it goes on falling.
    EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(1000.0), &r)), -0.0347595 * 500 - 39.26689, 0.01);
    // The clamp distance holds the level; the fade zone ends in silence.
    const SndRollOff clamped = {R(2.0), R(8.0), R(-1), R(-1)};
    // Held at distance 8, the ratio stays 8 / 2 = 4, so the level stays at about -12.04 dB however
    // far the source goes.
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(100.0), &clamped), SND_fn_rDistanceToVolumeEx(R(8.0), &r));
    // Inside the fade zone the level is the linear fade curve's table entry
    // at (1 - g) x a: a = 0.5 (the -6.02 dB of the fade start), g the part of
    // the zone covered; entry i is 20 log10((i + 1) / 128).
    const SndRollOff faded = {R(2.0), R(-1), R(4.0), R(8.0)};
    // For 5.2 in the zone from 4 to 8, g = 1.2 / 4 = 0.3 and (1 - 0.3) * 0.5 = 0.35; times 128
    // entries that is 44.8, cut to entry 44, or about -9.08 dB.
    const struct
    {
        double distance;
        int entry;
    } zone[] = {{5.2, 44}, {7.92, 1}, {7.99, 0}};
    for (const auto& z : zone)
    {
        EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(z.distance), &faded)), 20 * std::log10((z.entry + 1) / 128.0),
                    0.01)
            << z.distance;
    }
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(8.0), &faded), SND_C_VolumeFloor);
    // -2 takes the default's field.
    const SndRollOff partly = {-0x20000, R(-1), R(-1), R(-1)};
    // The saturation distance comes from the default set above, so the ratio is 1.0 / 0.5 = 2.
    EXPECT_NEAR(D(SND_fn_rDistanceToVolumeEx(R(1.0), &partly)), -6.0206, 0.01);
    // A clamp below the saturation is dropped from the default.
    const SndRollOff bad = {R(4.0), R(1.0), R(-1), R(-1)};
    SND_fn_vSetDefaultRollOff(&bad);
    SND_fn_vGetDefaultRollOff(&got);
    EXPECT_EQ(got.rClampDist, R(-1));
    ErrorLog log;
    // A saturation distance of 0 would be the divisor of the ratio; it is reported and answered
    // with silence.
    const SndRollOff zero = {0, R(-1), R(-1), R(-1)};
    EXPECT_EQ(SND_fn_rDistanceToVolumeEx(R(1.0), &zero), SND_C_VolumeFloor);
    EXPECT_TRUE(log.Has(30));
    // The default outlives the test, so the bad one must not stay behind.
    SND_fn_vSetDefaultRollOff(&defaults);
}

TEST(SoundMath, Doppler)
{
    // A factor of 0 turns the effect off, so even a moving source keeps pitch 1.0.
    SND_fn_vSetDopplerFactor(0);
    const SndVector source = {R(10), 0, 0}, mic = {0, 0, 0}, still = {0, 0, 0}, coming = {R(-30), 0, 0};
    EXPECT_EQ(SND_fn_rDopplerPitch(&source, &coming, &mic, &still), R(1.0));
    SND_fn_vSetDopplerFactor(R(1.0));
    EXPECT_EQ(SND_fn_rGetDopplerFactor(), R(1.0));
    // A source coming closer sounds higher, going away lower.
    EXPECT_GT(SND_fn_rDopplerPitch(&source, &coming, &mic, &still), R(1.0));
    const SndVector going = {R(30), 0, 0};
    EXPECT_LT(SND_fn_rDopplerPitch(&source, &going, &mic, &still), R(1.0));
    // Source and microphone in the same place have no direction between them, hence no shift.
    EXPECT_EQ(SND_fn_rDopplerPitch(&mic, &coming, &mic, &still), R(1.0));
    SND_fn_vSetDopplerFactor(0);
}

TEST(SoundMath, PanDolbyAndAngles)
{
    const SndVector mic = {R(1), R(1), R(1)}, right = {R(1), 0, 0}, front = {0, 0, R(1)};
    // Pan runs from 0 at the left over 64 in the centre to 128 at the right; a source on the
    // microphone itself is centred.
    EXPECT_EQ(SND_fn_ucPositionToPan(&mic, &mic, nullptr, &right), 64);
    // What counts is the offset from the microphone: 5 - 1 = 4 along the right axis, and -3 - 1 =
    // -4 against it.
    const SndVector atRight = {R(5), R(1), R(1)}, atLeft = {R(-3), R(1), R(1)};
    EXPECT_EQ(SND_fn_ucPositionToPan(&atRight, &mic, nullptr, &right), 128);
    EXPECT_EQ(SND_fn_ucPositionToPan(&atLeft, &mic, nullptr, &right), 0);
    const SndVector ahead = {R(1), R(1), R(9)}, behind = {R(1), R(1), R(-9)};
    EXPECT_EQ(SND_fn_ucPositionToDolby(&ahead, &mic, &front), 0);
    EXPECT_EQ(SND_fn_ucPositionToDolby(&behind, &mic, &front), 128);
    EXPECT_EQ(SND_fn_ucPositionToPan(&ahead, &mic, nullptr, &right), 64);

    // Dolby angles run over 720 degrees, so a sound angle has two candidates 360 apart, and the
    // one nearer to the first argument is returned. From 10, the candidates for 350 are 350 and
    // 710; 710 is just 20 away across the wrap.
    EXPECT_EQ(SND_fn_lSoundAngleToDolbyAngle(710, 10), 10);
    EXPECT_EQ(SND_fn_lSoundAngleToDolbyAngle(10, 350), 710);
    EXPECT_EQ(SND_fn_lSoundAngleToDolbyAngle(400, 90), 450);
    EXPECT_NEAR(SND_fn_fGetDolbyLtCoef(0), std::cos(45.0 * M_PI / 180.0), 1e-6);
    EXPECT_NEAR(SND_fn_fGetDolbyRtCoef(90), 1.0, 1e-6);

    // DirectSound pans are in hundredths of a decibel. Below the centre the value is 2000
    // log10(pan / 64), so pan 1 gives -3612, and the right side mirrors it. Pan 0 has no logarithm
    // and takes the end of the range.
    const int32_t pans[][2] = {{0, -10000}, {1, -3612}, {2, -3010}, {3, -2658}, {63, -14},
                               {64, 0},     {65, 14},   {127, 3612}, {128, 10000}};
    for (const auto& p : pans)
        EXPECT_EQ(SND_fn_lPanToDirectSoundPan(uint8_t(p[0])), p[1]) << p[0];

    SndReal left, right2;
    SND_fn_vVolPanToVolLR(R(-3), 64, 0, &left, &right2);
    EXPECT_EQ(left, R(-3));
    EXPECT_EQ(right2, R(-3));
    // Pan 32 is half of 64, so the right side loses 6.02 dB while the left keeps the full volume.
    SND_fn_vVolPanToVolLR(R(-90), 32, 0, &left, &right2);
    EXPECT_EQ(left, R(-90));
    EXPECT_EQ(right2, SND_C_VolumeFloor); // -90 - 6.02 floored
    SND_fn_vVolPanToVolLR(0, 0, 0, &left, &right2);
    EXPECT_EQ(right2, SND_C_VolumeFloor);
}

TEST(SoundMath, FadeCurvesAndLevels)
{
    // Each row pins one table entry of a curve in decibels; index 0 is the quiet end and 127 the
    // loud end.
    struct Row
    {
        uint32_t shape;
        int index;
        double db;
    } rows[] = {
        {0, 0, -42.14}, {0, 63, -6.02}, {0, 127, 0},     {1, 0, -95.25},  {1, 63, -48},   {1, 127, 0},
        {4, 63, -18.06}, {2, 0, -96},   {2, 63, -9.24},  {2, 127, -0.10}, {3, 63, -12.31}, {3, 127, -0.14},
        {5, 63, -3.08}, {5, 127, -0.03}, {6, 63, -4.09}, {6, 127, -0.05}, {7, 63, -5.12}, {7, 127, -0.06},
        {8, 0, -96},    {8, 63, -6.16}, {8, 127, -0.01}, {9, 63, -6.17},  {9, 127, 0},    {10, 63, -6.02},
        {10, 127, -0.20}, {11, 0, -96}, {11, 63, -6.02}, {11, 127, -0.34},
    };
    // A table has 128 entries over 0 to 1.0, so entry i starts at i * 65536 / 128 = i * 512.
    for (const Row& r : rows)
        EXPECT_NEAR(D(GetFadeCurveValue(SndReal(r.index * 512), r.shape)), r.db, 0.006)
            << "shape " << r.shape << " index " << r.index;
    // Position 1.0 would be entry 128, one past the table, and yields full level; an unknown shape
    // yields silence.
    EXPECT_EQ(GetFadeCurveValue(R(1.0), 0), 0);
    EXPECT_EQ(GetFadeCurveValue(R(0.5), 12), SND_C_VolumeFloor);
    // Every shape rises.
    for (uint32_t s = 0; s < 12; ++s)
        for (int i = 1; i < 128; ++i)
            ASSERT_LE(GetFadeCurveValue(SndReal((i - 1) * 512), s), GetFadeCurveValue(SndReal(i * 512), s))
                << s << " " << i;

    EXPECT_EQ(DbToLinear(0), R(1.0));
    EXPECT_NEAR(D(DbToLinear(R(-6.0206))), 0.5, 0.001);
    // The floor maps to exactly 0 and back, since zero amplitude has no finite decibel value.
    EXPECT_EQ(DbToLinear(SND_C_VolumeFloor), 0);
    EXPECT_NEAR(D(LinearToDb(R(0.25))), -12.04, 0.01);
    EXPECT_EQ(LinearToDb(0), SND_C_VolumeFloor);

    EXPECT_EQ(FadeLevel(R(0.3), 0, R(-10), R(-10)), R(-10));
    // Linear shape from silence: the curve's own level (index 64: 65/128).
    EXPECT_NEAR(D(FadeLevel(R(0.5), 0, SND_C_VolumeFloor, 0)), 20.0 * std::log10(65.0 / 128.0), 0.01);
    EXPECT_NEAR(D(FadeLevel(R(1.0), 0, SND_C_VolumeFloor, 0)), 0.0, 0.01);
    EXPECT_NEAR(D(FadeLevel(0, 0, 0, SND_C_VolumeFloor)), 0.0, 0.01);
    // A fade to silence reads the curve backwards, at 1 - position, so halfway down meets the same
    // entry 64 as halfway up.
    EXPECT_NEAR(D(FadeLevel(R(0.5), 0, 0, SND_C_VolumeFloor)), 20.0 * std::log10(65.0 / 128.0), 0.01);
    // Between two levels the amplitude moves from one to the other.
    EXPECT_NEAR(D(FadeLevel(R(0.5), 0, R(-6.0206), 0)), 20.0 * std::log10(0.5 + 0.5 * 65.0 / 128.0), 0.01);
}

// Starts each test with an empty microphone list and one sound at the origin, -3 dB and pan 20. It
// carries its own roll-off, so the module's default does not matter. Tests then add microphones
// and convert the parameters.
class SoundParameters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMicrophones();
        std::memset(&m_Par, 0, sizeof(m_Par));
        m_Par.rPitch = R(1.0);
        m_Par.rVolume = R(-3.0);
        m_Par.ucPan = 20;
        m_Par.stRollOff = {R(1.0), R(-1), R(-1), R(-1)};
        m_Par.ulFlags = SND_C_ParFlagOwnRollOff | SND_C_ParFlagNoDoppler;
    }
    void TearDown() override
    {
        // Deletes from the last to the first; the count falls with each deletion, which ends the
        // loop and keeps it in step with the slots.
        while (GetMicrophoneCount())
            DeleteMicrophone(m_Microphones[GetMicrophoneCount() - 1]);
    }
    // The slot index is the new count minus one, so this holds for at most four microphones. The
    // microphone faces +z with +x to its right.
    SndMicrophone* Add(SndVector at)
    {
        const SndMicrophoneParams p = {at, {0, 0, 0}, {0, 0, R(1)}, {R(1), 0, 0}};
        SndMicrophone* m = AddMicrophone(&p);
        m_Microphones[GetMicrophoneCount() - 1] = m;
        return m;
    }
    SndPar m_Par;
    SndMicrophone* m_Microphones[4] = {};
};

TEST_F(SoundParameters, TwoDKeepsItsOwnValues)
{
    m_Par.ulFlags |= SND_C_ParFlag2D;
    PrivSndPar priv{};
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePanDolby);
    EXPECT_EQ(priv.ulMode, SND_C_PrivModePanDolby);
    EXPECT_EQ(priv.rVolume, R(-3.0));
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 20);
    EXPECT_EQ(priv.uPlace.stPan.ucDolby, 0);
    EXPECT_EQ(SND_fn_rGetNormeSxd(&m_Par), 0);
}

TEST_F(SoundParameters, ThreeDWithoutMicrophoneWarnsOnce)
{
    ErrorLog log;
    PrivSndPar priv{};
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePan);
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePan);
    // At most one, not exactly one: the warning may already have been given before this log
    // existed.
    EXPECT_LE(log.Reports().size(), 1u);
    EXPECT_EQ(priv.rVolume, 0);
    EXPECT_EQ(priv.rPitch, R(1.0));
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 64);
    EXPECT_EQ(SND_fn_rGetNormeSxd(&m_Par), SND_C_VolumeFloor);
}

TEST_F(SoundParameters, ThreeDThroughTheFirstMicrophone)
{
    SndMicrophone* mic = Add({0, 0, 0});
    m_Par.stPosition = {R(4.0), 0, 0};
    m_Par.ulMicrophoneCount = 1;
    m_Par.astMicrophones[0] = {mic, 1};
    PrivSndPar priv{};
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePan);
    // The distance of 4 at a saturation of 1 costs 12.04 dB, added to the sound's own -3 dB.
    EXPECT_NEAR(D(priv.rVolume), -3.0 - 12.04, 0.02);
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 128);
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModeAngle);
    EXPECT_EQ(priv.uPlace.lAngle, 90);
    EXPECT_NEAR(D(SND_fn_rGetNormeSxd(&m_Par)), -12.04, 0.02);

    // Disabled: no attenuation, centred, no doppler.
    m_Par.astMicrophones[0].ulEnabled = 0;
    m_Par.ulFlags &= ~uint32_t(SND_C_ParFlagNoDoppler);
    SND_fn_vSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePanDolby);
    EXPECT_EQ(priv.rVolume, R(-3.0));
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 64);
    EXPECT_EQ(priv.uPlace.stPan.ucDolby, 0);
    EXPECT_EQ(priv.rPitch, R(1.0));
}

TEST_F(SoundParameters, MultichannelResourcesArePannedOnlyWhenFolded)
{
    SndMicrophone* mic = Add({0, 0, 0});
    m_Par.stPosition = {R(-4.0), 0, 0};
    m_Par.ulMicrophoneCount = 1;
    m_Par.astMicrophones[0] = {mic, 1};
    PrivSndPar priv{};
    // The third field marks a resource folded down. Without it a stereo sound stays centred and a
    // request for an angle falls back to pan; with it the source at the left gives pan 0.
    const SndResourceShape stereo = {1, 2, 0}, folded = {1, 2, 1};
    SND_fn_vBestConvertionForSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModeAngle, &stereo);
    EXPECT_EQ(priv.ulMode, SND_C_PrivModePan);
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 64);
    SND_fn_vBestConvertionForSndParToPrivSndPar(&m_Par, &priv, SND_C_PrivModePan, &folded);
    EXPECT_EQ(priv.uPlace.stPan.ucPan, 0);
}

TEST_F(SoundParameters, MicrophoneList)
{
    SndMicrophone* a = AddMicrophone(nullptr);
    // Added without the Add helper, so it is stored by hand for TearDown to delete.
    m_Microphones[0] = a;
    EXPECT_EQ(a->ulInactive, 1u);
    // An inactive first microphone is not a defined one.
    m_Par.ulMicrophoneCount = 1;
    m_Par.astMicrophones[0] = {a, 1};
    EXPECT_EQ(SND_fn_rGetNormeSxd(&m_Par), SND_C_VolumeFloor);
    // Distance 1 from the sound equals its saturation distance, so the active microphone hears it
    // without attenuation.
    const SndMicrophoneParams p = {{R(1), 0, 0}, {0, 0, 0}, {0, 0, R(1)}, {R(1), 0, 0}};
    ModifyMicrophone(a, &p);
    EXPECT_EQ(a->ulInactive, 0u);
    EXPECT_EQ(SND_fn_rGetNormeSxd(&m_Par), 0);
    SndMicrophone stranger = {};
    ModifyMicrophone(&stranger, &p); // not in the list: ignored
    EXPECT_EQ(stranger.ulInactive, 0u);
    EXPECT_EQ(GetMicrophoneCount(), 1u);
}
} // namespace
