/*
 * Checks the sound engine's small services: the SIVO.INI options, the settings and fades, the
 * random numbers, the timers and the tests of the machine. The option tests go through a fixture
 * that points the sound directory at a scratch folder; each writes the file first and then calls
 * StartOptions, which reads it. The other tests call the engine directly, and the timer test
 * shifts stored counter values instead of waiting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include "ErrorLog.h"
#include "TempFolder.h"
#include "snddir.h"
#include "sndopt.h"
#include "sndtimer_p.h"

namespace
{
// StartOptions is left to each test, as it has to come after Write and DebugModuleSwitch runs it
// twice on different texts.
class SoundOptions : public ::testing::Test
{
protected:
    void SetUp() override { SND_fn_vSetSoftDirectory(m_Folder.Linux("").c_str()); }
    void TearDown() override { ShutdownOptions(); }
    // Replaces the whole file. The unnamed stream closes at the end of the statement, so the text
    // is on disk before StartOptions looks for it.
    void Write(const std::string& text) { std::ofstream(m_Folder.Linux("SIVO.INI")) << text; }
    std::string Read() const
    {
        std::ifstream in(m_Folder.Linux("SIVO.INI"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempFolder m_Folder;
};

TEST_F(SoundOptions, ReadWriteAndDefaults)
{
    Write("[Renderer options]\nOutput frequency=22050\n[Options]\nNAME=None\n");
    StartOptions();
    char text[32];
    EXPECT_EQ(SND_fn_bGetOptions("Renderer options", "Output frequency", text, sizeof(text)), 1);
    EXPECT_STREQ(text, "22050");
    EXPECT_EQ(SND_fn_bGetOptions("Options", "NAME", text, sizeof(text)), 0); // "None" like missing
    EXPECT_EQ(SND_fn_bGetOptions("Options", "MISSING", text, sizeof(text)), 0);
    // The buffer reads "None" after a failed lookup too, so a caller has to go by the result 0.
    EXPECT_STREQ(text, "None");
    // The key is absent from the file, so the default 20 comes back and is also written to the
    // file, as the next check shows.
    EXPECT_EQ(SND_fn_lGetOptionWithDefault(SND_C_ManagerSection, SND_C_VoiceCountKey, SND_C_VoiceCountDefault), 20);
    EXPECT_NE(Read().find("NB_AUDIBLE_VOICES=20"), std::string::npos);
    EXPECT_EQ(SND_fn_lGetOptionWithDefault("Renderer options", "Output frequency", 44100), 22050);
}

TEST_F(SoundOptions, DebugModuleSwitch)
{
    ErrorLog log;
    Write("[Options]\nSUPERVISATER_ON_OFF=on\n");
    StartOptions();
    EXPECT_FALSE(log.Has(17)); // lower case: no attempt to load
    EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
    Write("[Options]\nSUPERVISATER_ON_OFF=ON\n");
    StartOptions();
    // Tried and missing: nothing loads, the engine goes on.
    ASSERT_TRUE(log.Has(17));
    EXPECT_NE(log.Reports().back().second.find("SNDdbgV.DLL"), std::string::npos);
    EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
    EXPECT_FALSE(log.Has(4)); // this machine passes the Windows test
}

TEST(SoundSettings, FlagsAndFades)
{
    // The check below needs settings that are not initialised, whatever ran before in this
    // process.
    FreeSettings();
    SetSetting(SND_C_SettingParallelStreams, 3); // before InitSettings: ignored
    InitSettings();
    EXPECT_EQ(GetSetting(SND_C_SettingParallelStreams), 0u);
    SetSetting(SND_C_SettingStreamBuffer, 4096);
    EXPECT_EQ(GetSetting(SND_C_SettingStreamBuffer), 0u); // told once the streams are set
    SetSetting(SND_C_SettingParallelStreams, 2);
    EXPECT_EQ(GetSetting(SND_C_SettingStreamBuffer), 4096u);
    EXPECT_EQ(GetSetting(SND_C_SettingParallelStreams), 2u);
    SetFadeSetting(SND_C_FadeDefaultStop, 0x8000, 3);
    SndReal time;
    uint32_t shape;
    GetFadeSetting(SND_C_FadeDefaultStop, &time, &shape);
    EXPECT_EQ(time, 0x8000);
    EXPECT_EQ(shape, 3u);
    FreeSettings();
    EXPECT_EQ(GetSetting(SND_C_SettingParallelStreams), 0u);
}

TEST(SoundRandom, StaysWithinItsRange)
{
    SeedRandom();
    SndReal lowest = INT32_MAX, highest = 0;
    for (int i = 0; i < 2000; ++i)
    {
        const SndReal r = RandomUpTo(0x30000);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 0x30000);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // In 16.16 the range is 0 to 3.0. Of 2000 draws some must fall below 0.5 and some above 2.5,
    // so a generator stuck in one part of the range fails.
    EXPECT_LT(lowest, 0x8000);
    EXPECT_GT(highest, 0x28000);
}

TEST(SoundTimers, PauseResumeAndLongRuns)
{
    EXPECT_EQ(SND_fn_rGetCurrentTime(SND_C_NoTimer), 0);
    EXPECT_EQ(SND_fn_rGetCurrentTime(0), 0);
    SND_fn_vPauseTimer(SND_C_NoTimer);
    SND_fn_vDestroyTimer(SND_C_NoTimer);

    SND_tdhTimer t = SND_fn_lCreateTimer();
    ASSERT_NE(t, SND_C_NoTimer);
    // The handle is the address of the timer's record, which lets the test move its times.
    SndTimer* record = reinterpret_cast<SndTimer*>(t);
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // Two seconds paused: moved back in the counter instead of waited for.
    SND_fn_vPauseTimer(t);
    const SndReal atPause = SND_fn_rGetCurrentTime(t);
    // Both times move by the same two seconds, so their distance, the time shown while paused,
    // stays as it was.
    record->ullPausedAt -= uint64_t(frequency.QuadPart) * 2;
    record->ullStart -= uint64_t(frequency.QuadPart) * 2;
    EXPECT_EQ(SND_fn_rGetCurrentTime(t), atPause); // still paused
    record->ullStart -= uint64_t(frequency.QuadPart) * 3; // created 5 s ago, 2 of them paused
    SND_fn_vResumeTimer(t);
    EXPECT_NEAR(double(SND_fn_rGetCurrentTime(t)) / 65536.0, 3.0, 0.1);

    // Past 32768 s the time stays at its largest value instead of going back.
    *record = {1, 0, uint64_t(frequency.QuadPart) * 32769};
    // 32769 s in 16.16 is 2147549184, more than the 2147483647 a signed 32-bit value holds.
    EXPECT_EQ(SND_fn_rGetCurrentTime(t), 0x7FFFFFFF);
    SND_fn_vResetTimer(t);
    EXPECT_LT(SND_fn_rGetCurrentTime(t), 0x10000);
    SND_fn_vDestroyTimer(t);
}

TEST(SoundSystemTests, AnsweredFromThisMachine)
{
    EXPECT_EQ(SND_fn_bTestSnd_Win32(), 1);
    EXPECT_EQ(SND_fn_bTestSnd_WinNT4(), 0);
    // The bit follows the Win32 WAVE_FORMAT flags, four per rate: 44100 Hz starts at 8, 16 bits
    // add 2 and stereo adds 1, giving 11.
    const SND_tdstWaveFormat cd = {1, 2, 44100, 176400, 4, 16};
    EXPECT_EQ(SND_fn_ulWaveFormatBit(&cd), 1u << 11);
    // 8000 Hz falls in the lowest rate group, and 8-bit mono adds nothing.
    const SND_tdstWaveFormat phone = {1, 1, 8000, 8000, 1, 8};
    EXPECT_EQ(SND_fn_ulWaveFormatBit(&phone), 1u << 0);
    const SND_tdstWaveFormat mid = {1, 2, 22050, 44100, 2, 8};
    EXPECT_EQ(SND_fn_ulWaveFormatBit(&mid), 1u << 5);
    // SDL's dummy driver opens without sound hardware, so the answer does not depend on the
    // machine. An unknown driver name makes the opening fail.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(SND_fn_bTestSnd_WinMM(&cd), 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(SND_fn_bTestSnd_WinMM(&cd), 0);
#if defined(__x86_64__)
    // MMX and SSE belong to the x86-64 baseline, so these answers are certain there.
    EXPECT_EQ(SND_fn_bTestSnd_Pentium(), 1);
    EXPECT_EQ(SND_fn_bTestSnd_MMX(), 1);
    EXPECT_EQ(SND_Is_SSE_Supported(), 1);
#endif
}
} // namespace
