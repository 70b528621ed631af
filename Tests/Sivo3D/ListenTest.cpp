/*
 * Checks what a voice is told when it starts: position, velocity, pan, pitch, roll-off,
 * microphones, instance number and parameter words. A test prepares event words, callbacks or the
 * shared s_State, plays an event and reads the result through Started(). State must be set before
 * the play that should see it, because the callbacks are asked during the start. Distances, speeds
 * and pitch are 16.16 fixed point, so kOne is 1.0, and a roll-off distance of -1 is switched off.
 * The last test covers queries about events and the engine, which need no play.
 */
#include "Sound3DFixture.h"

#include <string>

namespace
{
using Listening = Sound3DTest;

constexpr SndReal kOne = 0x10000;

// Refers to the newest voice's parameters, not to a copy. After another play it must be called
// again, since Last() then names a different voice.
const SndPar& Started()
{
    return double_res::Last().stLastPar;
}

TEST_F(Listening, NoObjectNoExtraIsA2DSoundWithoutDopplerOrRollOff)
{
    const SndEvent* e = LeafEvent(0x200);
    SND_fn_lPlaySoundEventEx(-1, SND_C_NoObject, m_lType, H(e), 0);
    EXPECT_EQ(Started().ulFlags, uint32_t(SND_C_ParFlag2D | SND_C_ParFlagNoDoppler));
    // 64 is the middle: the extra pan test below shows 128 as the upper limit.
    EXPECT_EQ(Started().ucPan, 64);
    // Both distances are off, so a sound without an object does not fade with distance, whatever
    // the defaults say.
    EXPECT_EQ(Started().stRollOff.rSatDist, -1);
    EXPECT_EQ(Started().stRollOff.rFadeEnd, -1);
    EXPECT_EQ(Started().rPitch, kOne);

    // With an object: its position, the default distances, doppler on.
    s_State.afPosition[0] = 2.5f;
    s_State.afPosition[2] = -1.0f;
    Play(e);
    EXPECT_EQ(Started().ulFlags, 0u);
    // 2.5 times 0x10000 is 0x28000.
    EXPECT_EQ(Started().stPosition.x, 0x28000);
    EXPECT_EQ(Started().stPosition.z, -kOne);
    SndRollOff defaults;
    SND_fn_vGetDefaultRollOff(&defaults);
    EXPECT_EQ(Started().stRollOff.rSatDist, defaults.rSatDist);
    SND_fn_vSetDopplerParameter(0.0f);
    Play(e);
    EXPECT_EQ(Started().ulFlags, uint32_t(SND_C_ParFlagNoDoppler));
    // The Doppler factor is set for the whole engine, not for one play, so it is put back to 1.
    SND_fn_vSetDopplerParameter(1.0f);
}

TEST_F(Listening, SourcesInObjectOrWorldCoordinates)
{
    // Static because the callbacks are plain functions and cannot reach the test's automatic
    // variables.
    static int s_iSpeedCalls = 0;
    struct Local
    {
        static void Vec(float* out, float x, float y, float z)
        {
            out[0] = x;
            out[1] = y;
            out[2] = z;
        }
        // The object is turned a quarter round its z axis, at x = 10.
        static void Position(SndObject, float* out) { Vec(out, 10, 0, 0); }
        static void Speed(SndObject, float* out) { Vec(out, 1, 0, 0); }
        static void AxisX(SndObject, float* out) { Vec(out, 0, 1, 0); }
        static void AxisY(SndObject, float* out) { Vec(out, -1, 0, 0); }
        static void AxisZ(SndObject, float* out) { Vec(out, 0, 0, 1); }
        static void SourcePosition(SndObject, int32_t, float* out) { Vec(out, 2, 0, 0); }
        static void SourceSpeed(SndObject, int32_t, float* out)
        {
            ++s_iSpeedCalls;
            Vec(out, 0, 3, 0);
        }
    };
    SND_tdstObjectTypeCallbacks callbacks = {};
    callbacks.pfnPosition = Local::Position;
    callbacks.pfnSpeed = Local::Speed;
    callbacks.pfnAxisX = Local::AxisX;
    callbacks.pfnAxisY = Local::AxisY;
    callbacks.pfnAxisZ = Local::AxisZ;
    const int32_t type = SND_fn_lRegisterObjectType(&callbacks, nullptr);
    SND_tdstSourceCallbacks source = {Local::SourcePosition, Local::SourceSpeed, nullptr, 0};
    SND_fn_vSetObjectTypeSourceCallbacks(type, &source);
    const SndEvent* e = LeafEvent(0x205);
    SND_fn_lPlaySoundEventEx(4, kObject, type, H(e), 0);
    EXPECT_EQ(s_iSpeedCalls, 1);
    // The source lies at (2, 0, 0) in the object's own axes. Two times the X axis (0, 1, 0) is (0,
    // 2, 0), and adding the object's (10, 0, 0) gives (10, 2, 0).
    EXPECT_EQ(Started().stPosition.x, 10 * kOne);
    EXPECT_EQ(Started().stPosition.y, 2 * kOne);
    // The source's speed (0, 3, 0) is three times the Y axis (-1, 0, 0), so (-3, 0, 0). The
    // object's own (1, 0, 0) makes it (-2, 0, 0).
    EXPECT_EQ(Started().stVelocity.x, -2 * kOne); // turned source speed plus the object's own
    EXPECT_EQ(Started().stVelocity.y, 0);

    // Now the source's values are taken as world coordinates: neither turned by the axes nor moved
    // by the object's position and speed.
    source.ulAbsolute = 1;
    SND_fn_vSetObjectTypeSourceCallbacks(type, &source);
    SND_fn_lPlaySoundEventEx(4, kObject, type, H(e), 0);
    EXPECT_EQ(Started().stPosition.x, 2 * kOne);
    EXPECT_EQ(Started().stVelocity.y, 3 * kOne);
}

TEST_F(Listening, RollOffFromTheObjectIsCheckedAndRepaired)
{
    // One row gives the object's saturation, clamp, fade start and fade end distances, what the
    // voice should get, and the expected report, or null for none.
    struct Case
    {
        float afIn[4];
        SndRollOff stOut;
        const char* szMessage;
    };
    // Only the saturation distance is required: -1 there becomes 0, while -1 switches off any of
    // the others. Fade start and fade end need each other, so if one is missing, or the end comes
    // before the start as in 50 and 10, both are switched off and the first two distances are
    // kept.
    const Case cases[] = {
        {{1, 2, 10, 50}, {kOne, 2 * kOne, 10 * kOne, 50 * kOne}, nullptr},
        {{1, -1, -1, -1}, {kOne, -1, -1, -1}, nullptr},
        {{-1, 2, 10, 50},
         {0, 2 * kOne, 10 * kOne, 50 * kOne},
         "Invalid RollOff parameter received: fDistSatur cannot be disabled."},
        {{1, 2, -1, 50},
         {kOne, 2 * kOne, -1, -1},
         "Invalid RollOff parameter received: Transition and inaudible distances are not in phase."},
        {{1, 2, 50, 10},
         {kOne, 2 * kOne, -1, -1},
         "Invalid RollOff parameter received: Inaudible distance must be greater than transition distance."},
    };
    const SndEvent* e = LeafEvent(0x210);
    s_State.bOwnRollOff = true;
    for (const Case& c : cases)
    {
        std::memcpy(s_State.afRollOff, c.afIn, sizeof(c.afIn));
        // Counting the reports first lets a good row prove that it adds none and a bad row that it
        // adds exactly one.
        const size_t before = m_Log.Reports().size();
        Play(e);
        const SndRollOff& r = Started().stRollOff;
        EXPECT_EQ(r.rSatDist, c.stOut.rSatDist) << c.afIn[2];
        EXPECT_EQ(r.rClampDist, c.stOut.rClampDist) << c.afIn[2];
        EXPECT_EQ(r.rFadeStart, c.stOut.rFadeStart) << c.afIn[2];
        EXPECT_EQ(r.rFadeEnd, c.stOut.rFadeEnd) << c.afIn[2];
        // The flag marks that the object gave the values, so it is set for repaired rows too.
        EXPECT_TRUE(Started().ulFlags & SND_C_ParFlagOwnRollOff);
        if (c.szMessage)
        {
            ASSERT_EQ(m_Log.Reports().size(), before + 1);
            EXPECT_EQ(m_Log.Reports().back().second, c.szMessage);
        }
        else
            EXPECT_EQ(m_Log.Reports().size(), before);
    }
}

TEST_F(Listening, EventRollOffAndStaticQuery)
{
    SND_fn_vSetDefaultRollOffParameters(3.0f, -1.0f, 10.0f, 40.0f);
    SndEvent* e = LeafEvent(0x220);
    float d[4] = {};
    EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(H(e), &d[0], &d[1], &d[2], &d[3]), 0); // all from the defaults
    // Word 7 sets a saturation of 2.0. Word 8 is left alone, so the clamp comes from the defaults.
    // 0xFFFFFFFF is -1, which switches the fade off instead of taking the default 10 and 40.
    e->aulWord[7] = 0x20000;
    e->aulWord[9] = 0xFFFFFFFFu;
    e->aulWord[10] = 0xFFFFFFFFu;
    ASSERT_EQ(SND_fn_bGetRollOffStaticParameter(H(e), &d[0], &d[1], &d[2], &d[3]), 1);
    EXPECT_EQ(d[0], 2.0f);
    EXPECT_EQ(d[1], -1.0f); // the default's clamp is off
    EXPECT_EQ(d[2], -1.0f);
    EXPECT_EQ(d[3], -1.0f);
    // One null output is enough for the query to fail, even though this event has its own values.
    EXPECT_EQ(SND_fn_bGetRollOffStaticParameter(H(e), nullptr, &d[1], &d[2], &d[3]), 0);
    Play(e);
    EXPECT_EQ(Started().stRollOff.rSatDist, 2 * kOne);
    EXPECT_EQ(Started().stRollOff.rFadeStart, -1);
    EXPECT_TRUE(Started().ulFlags & SND_C_ParFlagOwnRollOff);

    // Bad defaults are refused and change nothing.
    SND_fn_vSetDefaultRollOffParameters(0.0f, -1.0f, -1.0f, -1.0f);
    EXPECT_EQ(m_Log.Reports().back().second, "DistSatur must be greater than 0.");
    SND_fn_vSetDefaultRollOffParameters(1.0f, -1.0f, 50.0f, 10.0f);
    EXPECT_EQ(m_Log.Reports().back().second, "DistInaudible must be greater than TransitLinear.");
    SndRollOff now;
    SND_fn_vGetDefaultRollOff(&now);
    EXPECT_EQ(now.rSatDist, 3 * kOne);
    EXPECT_EQ(now.rFadeEnd, 40 * kOne);
}

TEST_F(Listening, ExtraValuesFromTheObject)
{
    // Extra Pan: the callback's 1.0 counts for nothing with A = 0.
    SndEvent* pan = NewEvent(7, 0x230);
    // The result is A times the callback's value plus B, with A in word 3 and B in word 4. Here 0
    // times 1.0 plus 0x500000 is 80.0.
    pan->aulWord[3] = 0;
    pan->aulWord[4] = 0x500000;
    Play(pan);
    EXPECT_EQ(Started().ucPan, 80);
    EXPECT_TRUE(Started().ulFlags & SND_C_ParFlag2D);
    // The object is asked even though A is 0 and its answer has no weight.
    EXPECT_EQ(s_State.iExtraCalls, 1);
    // 0x900000 is 144, which is held at 128.
    pan->aulWord[4] = 0x900000;
    Play(pan);
    EXPECT_EQ(Started().ucPan, 128);

    // Extra Volume: a positive result means full volume, whatever the line.
    SND_tdhVolumeLine line = SND_fn_pCreateVolumeLine();
    SND_fn_vSetVolumeLine(line, -10.0f);
    SND_tdstObjectTypeCallbacks callbacks = {};
    callbacks.pfnExtraParams = Extra;
    const int32_t lined = SND_fn_lRegisterObjectType(&callbacks, line);
    SndEvent* volume = NewEvent(6, 0x231);
    volume->aulWord[3] = kOne; // v = p + B
    struct VolumeCase
    {
        float fP;
        int32_t lB;
        SndReal rExpected;
    };
    // With the line at -10, the callback's -2 gives -12 and 0 gives -10. The 1 would give -9 by
    // plain addition but yields 0, and -200 ends at the floor.
    for (const VolumeCase& c : {VolumeCase{1.0f, 0, 0}, VolumeCase{-2.0f, 0, -12 * kOne},
                                VolumeCase{-200.0f, 0, SND_C_VolumeFloor}, VolumeCase{0.0f, 0, -10 * kOne}})
    {
        s_State.fExtraVolume = c.fP;
        volume->aulWord[4] = uint32_t(c.lB);
        SND_fn_lPlaySoundEvent(kObject, lined, H(volume), 0);
        EXPECT_EQ(Started().rVolume, c.rExpected) << c.fP;
    }

    // Extra Pitch: a result not above 0 falls back to 1.0.
    SndEvent* pitch = NewEvent(5, 0x232);
    pitch->aulWord[3] = 2 * kOne;
    pitch->aulWord[4] = 0;
    s_State.fExtraPitch = 0.75f;
    Play(pitch);
    // 2.0 times 0.75 plus 0 is 1.5, or 0x18000.
    EXPECT_EQ(Started().rPitch, 0x18000);
    // 2.0 times -1.0 is -2.0, which cannot be a pitch: the voice gets 1.0 and the case is
    // reported.
    s_State.fExtraPitch = -1.0f;
    Play(pitch);
    EXPECT_EQ(Started().rPitch, kOne);
    EXPECT_NE(m_Log.Reports().back().second.find("The resulting pitch of the Extra_Pitch"), std::string::npos);

    // Extra All: only the packed pairs present are asked for.
    SndEvent* all = NewEvent(9, 0x233);
    // One word holds both A and B for the pan: 0 and 32.0. The pairs left empty cost no callback
    // and keep their normal value, as the pitch shows.
    all->aulWord[5] = SND_fn_rtSndRealToSndRealTwin(0, 0x200000); // pan 32
    s_State.iExtraCalls = 0;
    Play(all);
    EXPECT_EQ(s_State.iExtraCalls, 1);
    EXPECT_EQ(Started().ucPan, 32);
    EXPECT_EQ(Started().rPitch, kOne);
}

TEST_F(Listening, PitchSpreadAndFactor)
{
    SndEvent* e = LeafEvent(0x240);
    e->aulWord[4] = 0x20000; // twice as high
    Play(e);
    EXPECT_EQ(Started().rPitch, 0x20000);
    e->aulWord[4] = 0x10000;
    e->aulWord[3] = 0x4000; // +-0.25
    // Each start draws its own pitch within 0.75 to 1.25, so one play would prove little. The 2
    // added at both ends allows for rounding.
    for (int i = 0; i < 20; ++i)
    {
        Play(e);
        EXPECT_GE(Started().rPitch, 0xC000 - 2);
        EXPECT_LE(Started().rPitch, 0x14000 + 2);
        SND_fn_vStopAllPlaysAtOnce();
    }
}

TEST_F(Listening, TwoMicrophonesAtMost)
{
    const SndMicroHandle a = SND_fn_hCreateMicro();
    const SndMicroHandle b = SND_fn_hCreateMicro();
    ASSERT_NE(a, SND_C_NoMicro);
    ASSERT_NE(b, SND_C_NoMicro);
    EXPECT_NE(a, b);
    EXPECT_EQ(SND_fn_hCreateMicro(), SND_C_NoMicro);
    EXPECT_EQ(m_Log.Reports().back().second, "Too many microphone");

    // The object is not heard by the second microphone. That microphone keeps its place, so the
    // count stays 2 and only its enabled mark is cleared.
    s_State.mHeard[b] = 0;
    const SndEvent* e = LeafEvent(0x250);
    Play(e);
    EXPECT_EQ(Started().ulMicrophoneCount, 2u);
    EXPECT_EQ(Started().astMicrophones[0].ulEnabled, 1u);
    EXPECT_EQ(Started().astMicrophones[1].ulEnabled, 0u);
    // Without an object every microphone hears it.
    SND_fn_lPlaySoundEvent(SND_C_NoObject, m_lType, H(e), 0);
    EXPECT_EQ(Started().astMicrophones[1].ulEnabled, 1u);

    // Destroying the microphones frees their places, so one can be created again after the refusal
    // above.
    SND_fn_vDestroyAllMicros();
    EXPECT_NE(SND_fn_hCreateMicro(), SND_C_NoMicro);
}

TEST_F(Listening, InstanceNumbersAreSharedPerObject)
{
    SndEvent* shared = LeafEvent(0x260);
    // Word 16 asks for an instance number; an event without it starts with the key -1.
    shared->aulWord[16] = 1;
    const SndEvent* alone = LeafEvent(0x261);
    Play(alone);
    EXPECT_EQ(double_res::Last().lKey, -1);
    Play(shared, kObject);
    EXPECT_EQ(double_res::Last().lKey, 1);
    Play(shared, kOther);
    EXPECT_EQ(double_res::Last().lKey, 2);
    // The first object already has number 1 and gets it again, instead of a new 3.
    Play(shared, kObject);
    EXPECT_EQ(double_res::Last().lKey, 1);
}

TEST_F(Listening, StartParametersAndMultiLayerValues)
{
    static int32_t s_aiAsked[2] = {};
    struct Local
    {
        // The answer encodes the number of requests and the parameter: the first request for
        // parameter 0 gives 10, the first for parameter 1 gives 11. The mask with 1 keeps the
        // index inside the array of two.
        static int32_t Param(SndObject, int32_t i) { return ++s_aiAsked[i & 1] * 10 + i; }
        // Kind 0 asks for a layer's value, here 100 plus its index, with -1 for layer 3. The other
        // kind asks whether a layer is on, which is true only for layer 1.
        static int32_t Layer(SndObject, int32_t index, int32_t kind)
        {
            if (kind == 0)
                return index == 3 ? -1 : 100 + index;
            return index == 1 ? 1 : 0;
        }
    };
    SND_tdstObjectTypeCallbacks callbacks = {};
    callbacks.pfnParameter = Local::Param;
    callbacks.pfnMultiLayer = Local::Layer;
    const int32_t type = SND_fn_lRegisterObjectType(&callbacks, nullptr);
    SndEvent* e = LeafEvent(0x270);
    e->aulWord[15] = 1;
    // Both words hold the parameter's number plus one.
    e->aulWord[23] = 1; // first fetch: parameter 0
    e->aulWord[24] = 2; // later: parameter 1
    // Words 21 and 22 are bit masks of the layers to ask about: values for 2 and 3, on or off for
    // 1 and 4.
    e->aulWord[21] = (1u << 2) | (1u << 3);
    e->aulWord[22] = (1u << 1) | (1u << 4);
    SND_fn_lPlaySoundEvent(kObject, type, H(e), 0);
    EXPECT_EQ(Started().aulVoiceWords[0], 1u);
    EXPECT_EQ(Started().aulVoiceWords[1], 10u);
    // Only the first fetch belongs to the start; parameter 1 has to wait for an update.
    EXPECT_EQ(s_aiAsked[1], 0);
    const SndMultiLayerTable* table = SND_fn_pGetMultiLayerTable();
    EXPECT_EQ(table->alValues[2], 102);
    EXPECT_EQ(table->alValues[3], 0); // -1 is invalid
    EXPECT_EQ(table->alValues[0], 0);
    // Layer 4 was asked too but answered 0, so only bit 1 is set.
    EXPECT_EQ(table->ulOnOff, 1u << 1);
    EXPECT_TRUE(m_Log.Has(29));
    SND_fn_vSynchroSound();
    EXPECT_EQ(Started().aulVoiceWords[2], 11u);
}

TEST_F(Listening, EventInfoDurationAndVersion)
{
    SndEvent* e = LeafEvent(0x280);
    e->aulWord[20] = 1;
    // Slot 0 is the request, a mask whose four low bits ask for all four answers; slots 1 to 4
    // receive them.
    uint32_t info[5] = {15, 0, 0, 0, 0};
    SND_fn_vGetEventInfo(H(e), info);
    EXPECT_EQ(info[1], 2u);
    EXPECT_EQ(info[2], 1u);
    EXPECT_EQ(info[3], 2u);
    EXPECT_EQ(info[4], 1u); // the resource's type bit from the stand-in
    EXPECT_EQ(SND_fn_fGetEventDuration(H(e)), 2.0f);

    // A switch with an entry that names no loaded event: loop state unknown.
    static uint32_t table[2] = {0xDEAD, 1};
    SndEvent* sw = NewEvent(11, 0x281);
    // The loaded leaf is the default, and the table's single pair names an id that no event has.
    sw->aulWord[4] = H(e);
    sw->aulWord[5] = host::Addr32(table);
    sw->aulWord[6] = 1;
    uint32_t swInfo[5] = {15, 0, 0, 0, 0};
    SND_fn_vGetEventInfo(H(sw), swInfo);
    // The answer is the event's type plus one: 11 gives 12.
    EXPECT_EQ(swInfo[1], 12u);
    EXPECT_EQ(swInfo[2], 0u);
    EXPECT_EQ(swInfo[3], 0u);
    EXPECT_EQ(swInfo[4], 0x4C4B400u | 1u);
    double_res::Get().lLoopState = 2;
    SND_fn_vGetEventInfo(H(sw), swInfo);
    EXPECT_EQ(swInfo[2], 2u);
    // A switch has no duration of its own, so it answers -1. The invalid type below gives the same
    // -1 but also files a report, which tells the two apart.
    EXPECT_EQ(SND_fn_fGetEventDuration(H(sw)), -1.0f);
    SndEvent* bad = NewEvent(12, 0x282);
    EXPECT_EQ(SND_fn_fGetEventDuration(H(bad)), -1.0f);
    EXPECT_EQ(m_Log.Reports().back().second, "Invalid sound event type.");

    int32_t major = 0, minor = 0, build = 0;
    SND_fn_vGetEngineVersion(&major, &minor, &build);
    EXPECT_EQ(major, 10);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(build, 2);
    EXPECT_EQ(SND_fn_lGetOutputMode(), 1);
    EXPECT_EQ(SND_fn_bSetOutputMode(2), 0); // no sound manager here
}
} // namespace
