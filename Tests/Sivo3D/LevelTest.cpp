/*
 * Exercises the volumes that add up to what a voice hears: the level of a play's group, its volume
 * line and the override of one object. Values are set directly, by a timed fade or by a volume
 * event, and time is moved by ageing the fade's timer. The tests then read the engine's records or
 * the parameters last given to the voice. The float calls take decibels, while the engine's values
 * are fixed point, with kDb for 1 dB.
 */
#include "Sound3DFixture.h"

namespace
{
using Levels = Sound3DTest;

constexpr SndReal kDb = 0x10000;

TEST_F(Levels, FirstHostTypeIsOneAndTypeZeroKeepsItsDefaults)
{
    EXPECT_EQ(m_lType, 1);
    // Type 0 refuses the host's callback, so its pointer stays null, while type 1 holds the
    // function it was given.
    SND_fn_vSetObjectTypeRollOffCallback(0, RollOff);
    EXPECT_EQ(GetObjectType(0)->pfnRollOff, nullptr);
    EXPECT_EQ(GetObjectType(m_lType)->pfnRollOff, &RollOff);
    EXPECT_EQ(SND_fn_hGetObjectTypeLastEvent(99), 0u);
    // Numbers are handed out in order, so 2 follows 1, and a type may have neither callbacks nor a
    // volume line.
    EXPECT_EQ(SND_fn_lRegisterObjectType(nullptr, nullptr), 2);
}

TEST_F(Levels, LevelFadeReadsTheCurveThenEndsAtItsTarget)
{
    SND_fn_vSetObjectTypeLevel(m_lType, -6.0f);
    EXPECT_EQ(SND_fn_fGetObjectTypeLevel(m_lType), -6.0f);
    // The arguments are target, duration and curve shape: from the current -6 dB to -30 dB in 2 s.
    SND_fn_vFadeObjectTypeLevel(m_lType, -30 * kDb, 2 * kDb, 0);
    SndObjectType* type = GetObjectType(m_lType);
    EXPECT_EQ(type->stLevel.ulState, 2u);
    EXPECT_EQ(SND_fn_fGetObjectTypeLevel(m_lType), -30.0f); // the stored target
    Age(type->stLevel.stFade.hTimer, 1.0);
    SND_fn_vPauseTimer(type->stLevel.stFade.hTimer); // hold the time still to read it
    // x is the share of the fade already gone, about 1 s of 2 s or 0x8000. The margin of 0x100 is
    // 1/256 of the fade, some 8 ms for the time spent between the calls.
    const SndReal x = SND_fn_rDivRealRealSnd(TimedFadeElapsed(&type->stLevel.stFade), 2 * kDb);
    EXPECT_NEAR(x, 0x8000, 0x100);
    const SndReal half = CurrentObjectTypeLevel(m_lType);
    // Exact equality is possible only because the timer is paused: both sides use the same elapsed
    // time.
    EXPECT_EQ(half, FadeLevel(x, 0, -6 * kDb, -30 * kDb));
    EXPECT_LT(half, -6 * kDb);
    EXPECT_GT(half, -30 * kDb);
    // 1 s and 1.5 s exceed the 2 s, so the level must be exactly the target.
    Age(type->stLevel.stFade.hTimer, 1.5);
    EXPECT_EQ(CurrentObjectTypeLevel(m_lType), -30 * kDb);
    EXPECT_EQ(type->stLevel.ulState, 0u);
    EXPECT_FALSE(TimedFadeRuns(&type->stLevel.stFade));

    // A set cancels a running fade; a fade of 0 s sets at once.
    SND_fn_vFadeObjectTypeLevel(m_lType, 0, 5 * kDb, 0);
    SND_fn_vSetObjectTypeLevel(m_lType, -3.0f);
    EXPECT_FALSE(TimedFadeRuns(&type->stLevel.stFade));
    EXPECT_EQ(CurrentObjectTypeLevel(m_lType), -3 * kDb);
    SND_fn_vFadeObjectTypeLevel(m_lType, -9 * kDb, 0, 0);
    EXPECT_EQ(CurrentObjectTypeLevel(m_lType), -9 * kDb);
}

TEST_F(Levels, ObjectVolumeZeroRemovesTheOverride)
{
    SndObjectType* type = GetObjectType(m_lType);
    SND_fn_vSetObjectVolume(kObject, m_lType, -10.0f);
    EXPECT_EQ(SND_fn_fGetObjectVolume(kObject, m_lType), -10.0f);
    EXPECT_EQ(SND_fn_fGetObjectVolume(kOther, m_lType), 0.0f);
    EXPECT_EQ(type->ulOverrideCount, 1u);
    // 0 dB changes nothing in the sum, so no record is kept for it.
    SND_fn_vSetObjectVolume(kObject, m_lType, 0.0f);
    EXPECT_EQ(type->ulOverrideCount, 0u);

    // Fading to 0 removes it when the fade ends.
    SND_fn_vSetObjectVolume(kObject, m_lType, -12.0f);
    // The type comes before the object here, the reverse of the set call.
    SND_fn_vFadeObjectVolume(m_lType, kObject, 0, kDb, 0);
    ASSERT_EQ(type->ulOverrideCount, 1u);
    Age(type->pOverrideHead->stVolume.stFade.hTimer, 0.5);
    EXPECT_LT(CurrentObjectVolume(m_lType, kObject), 0);
    EXPECT_EQ(type->ulOverrideCount, 1u);
    // 0.5 s and 0.6 s pass the 1 s duration. The list head must be used before the fade ends, as
    // its record is then removed.
    Age(type->pOverrideHead->stVolume.stFade.hTimer, 0.6);
    EXPECT_EQ(CurrentObjectVolume(m_lType, kObject), 0);
    EXPECT_EQ(type->ulOverrideCount, 0u);

    // Stopping the object's plays removes its volume too.
    SND_fn_vSetObjectVolume(kObject, m_lType, -4.0f);
    SND_fn_vStopObjectPlays(kObject, m_lType);
    EXPECT_EQ(type->ulOverrideCount, 0u);
}

TEST_F(Levels, PlayVolumeAddsLineLevelAndObjectVolume)
{
    SND_tdhVolumeLine line = SND_fn_pCreateVolumeLine();
    SND_tdstObjectTypeCallbacks none = {};
    const int32_t lined = SND_fn_lRegisterObjectType(&none, line);
    const SndEvent* e = LeafEvent(0x100);
    SND_fn_lPlaySoundEvent(kObject, lined, H(e), 0);
    SND_fn_vSetVolumeLine(line, -5.0f);
    EXPECT_EQ(SND_fn_fGetVolumeLine(line), -5.0f);
    EXPECT_EQ(SND_fn_fGetVolumeLine(nullptr), 0.0f);
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, -5 * kDb);
    SND_fn_vSetObjectTypeLevel(lined, -7.0f);
    SND_fn_vSetObjectVolume(kObject, lined, -11.0f);
    // -5, -7 and -11 add up to -23, and the playing voice has it without an update call.
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, -23 * kDb);
    // -5, -7 and -90 would give -102, so the voice gets the floor instead.
    SND_fn_vSetObjectVolume(kObject, lined, -90.0f);
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, SND_C_VolumeFloor);

    // A group stop resets the group's level.
    SND_fn_vStopGroupPlays(lined, 0.0f, 0);
    EXPECT_EQ(SND_fn_fGetObjectTypeLevel(lined), 0.0f);
    EXPECT_EQ(GetPlayCount(), 0u);
}

// A play that does not follow its object keeps its start's 3D parameters,
// yet hears every change of its group's volume.
TEST_F(Levels, StillPlayHearsGroupVolumeChanges)
{
    SND_tdhVolumeLine line = SND_fn_pCreateVolumeLine();
    SND_tdstObjectTypeCallbacks none = {};
    const int32_t lined = SND_fn_lRegisterObjectType(&none, line);
    SndEvent* e = LeafEvent(0x101);
    e->aulWord[14] = 0;
    SND_fn_lPlaySoundEvent(kObject, lined, H(e), 0);
    double_res::Voice& voice = double_res::Last();
    EXPECT_EQ(voice.stLastPar.rVolume, 0);

    // Nothing changed: the voice is left alone.
    SND_fn_vSynchroSound();
    EXPECT_EQ(voice.iUpdates, 0);

    // -7.04 has no exact fixed-point form, so the expected value goes through the engine's own
    // conversion.
    SND_fn_vSetVolumeLine(line, -7.04f);
    EXPECT_EQ(voice.stLastPar.rVolume, SND_fn_rFloatToReal(-7.04f));
    EXPECT_EQ(voice.iUpdates, 1);
    SND_fn_vSetObjectTypeLevel(lined, -3.0f);
    SND_fn_vSetObjectVolume(kObject, lined, -2.0f);
    EXPECT_EQ(voice.stLastPar.rVolume, SND_fn_rFloatToReal(-7.04f) - 5 * kDb);
    SND_fn_vSynchroSound();
    // Line, level and object volume made one voice update each; the synchro adds none.
    EXPECT_EQ(voice.iUpdates, 3);

    // A level fade moves it frame by frame.
    SND_fn_vFadeObjectTypeLevel(lined, -23 * kDb, 2 * kDb, 0);
    Age(GetObjectType(lined)->stLevel.stFade.hTimer, 1.0);
    SND_fn_vSynchroSound();
    EXPECT_LT(voice.stLastPar.rVolume, SND_fn_rFloatToReal(-7.04f) - 5 * kDb);
    EXPECT_GT(voice.stLastPar.rVolume, SND_fn_rFloatToReal(-7.04f) - 25 * kDb);
    Age(GetObjectType(lined)->stLevel.stFade.hTimer, 1.5);
    SND_fn_vSynchroSound();
    // The line's -7.04, the level's -23 and the object's -2 remain.
    EXPECT_EQ(voice.stLastPar.rVolume, SND_fn_rFloatToReal(-7.04f) - 25 * kDb);

    // Paused, it takes the change when it plays again.
    SND_fn_vPauseAllPlays();
    const int updates = voice.iUpdates;
    SND_fn_vSetVolumeLine(line, 0.0f);
    EXPECT_EQ(voice.iUpdates, updates);
    SND_fn_vResumeAllPlays();
    SND_fn_vSynchroSound();
    // With the line at 0, only -23 and -2 are left.
    EXPECT_EQ(voice.stLastPar.rVolume, -25 * kDb);
    EXPECT_FALSE(voice.bPaused);
}

TEST_F(Levels, VolumeChangeEventFadesLevelOrObjectVolume)
{
    SndEvent* level = NewEvent(10, 0x110);
    // Word 2 chooses the target: 1 is the group's level, 0 the volume of the playing object. Word
    // 3 is the value to reach and word 4 the duration.
    level->aulWord[2] = 1;
    level->aulWord[3] = uint32_t(-8 * kDb);
    level->aulWord[4] = 0; // at once
    level->aulWord[6] = 0xFFFFFFFFu;
    EXPECT_GT(Play(level), 0);
    EXPECT_EQ(SND_fn_fGetObjectTypeLevel(m_lType), -8.0f);

    SndEvent* volume = NewEvent(10, 0x111);
    volume->aulWord[2] = 0;
    volume->aulWord[3] = uint32_t(-20 * kDb);
    volume->aulWord[4] = uint32_t(SND_C_DefaultTime); // the project's default: 3 s, shape 1
    volume->aulWord[6] = 0xFFFFFFFFu;
    SetFadeSetting(SND_C_FadeDefaultVolume, 3 * kDb, 1);
    Play(volume);
    SndObjectType* type = GetObjectType(m_lType);
    ASSERT_EQ(type->ulOverrideCount, 1u);
    EXPECT_EQ(type->pOverrideHead->stVolume.stFade.rDuration, 3 * kDb);
    EXPECT_EQ(type->pOverrideHead->stVolume.stFade.ulShape, 1u);
    // The getter answers with the stored target, though the 3 s fade has only begun.
    EXPECT_EQ(SND_fn_fGetObjectVolume(kObject, m_lType), -20.0f);
}
} // namespace
