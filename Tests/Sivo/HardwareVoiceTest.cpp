// Hardware voices on our DirectSound, heard through SDL's disk driver, and
// the cache of released buffer sets.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "ErrorLog.h"
#include "RDSound3D.h"
#include "DiskSound.h"

namespace
{
class HardwareVoices : public DiskSound
{
protected:
    void SetUp() override
    {
        // The base goes first: it selects the disk driver and makes the locks, which must be there
        // before the device opens. TearDown runs the other way round, closing the device before
        // the locks and the disk file go.
        DiskSound::SetUp();
        const SndFormat format{SND_C_FormatPCM, 16, 2, 44100};
        ASSERT_EQ(CreateRDSound3D(&m_R, &format, nullptr), 0);
    }
    void TearDown() override
    {
        // OneShotIsHeardAtItsPitchAndLevel has already shut the device down when it gets here, so
        // this call must accept that.
        ShutdownRDSound3D(&m_R);
        DiskSound::TearDown();
    }
    // A mono 16-bit sine of whole cycles at 22050 Hz.
    void MakeSine(double frequency, double amplitude, uint32_t frames)
    {
        // At 441 Hz a cycle is 50 samples, so 22050 frames hold 441 whole cycles and a loop joins
        // without a step. m_Res points into m_Samples, so do not resize it while a voice plays.
        m_Samples.resize(frames);
        for (uint32_t i = 0; i < frames; ++i)
            m_Samples[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / 22050.0)));
        m_Res.m_ulType = 1;
        m_Res.m_uwBits = 16;
        m_Res.m_uwChannels = 1;
        m_Res.m_ulFrameRate = 22050;
        m_Res.m_ulBytesPerSecond = 44100;
        m_Res.m_ulTotalBytes = frames * 2;
        m_Res.m_pData = reinterpret_cast<const uint8_t*>(m_Samples.data());
    }
    RDSound3D* m_R = nullptr;
    std::vector<int16_t> m_Samples;
    DS3DResource m_Res;
};

TEST_F(HardwareVoices, OneShotIsHeardAtItsPitchAndLevel)
{
    MakeSine(441.0, 16000.0, 22050); // 1 s
    SndPar par{};
    par.ulFlags = SND_C_ParFlag2D;
    par.rPitch = 0x10000 * 3 / 2;   // 661.5 Hz, 0.67 s
    par.rVolume = -6 * 0x10000;     // the resource lowers by 0 dB more
    par.ucPan = 64;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    const int32_t voice = PlayDS3DVoice(&m_Res, &par, 5);
    ASSERT_NE(voice, -1);
    EXPECT_EQ(IsDS3DVoiceAlive(voice), 1); // waiting for the update
    m_R->Update();
    QuitCriticalSectionTool();

    int alive = 1;
    // The deadline keeps a voice that never ends from hanging the run. The lock is taken for each
    // poll and not held over the sleep, so other threads can have it in between.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alive && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(EnterCriticalSectionTool_());
        alive = IsDS3DVoiceAlive(voice);
        QuitCriticalSectionTool();
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(DS3D_GetVoiceCount(), 0u);
    EXPECT_EQ(m_R->GetCache().m_Sets.size(), 1u); // 44100 bytes fit the cache
    // Closes the device before the file is read back.
    ShutdownRDSound3D(&m_R);

    const std::vector<int16_t> left = HeardLeft();
    // 22050 frames at 1.5 times the speed last 0.67 s, about 29400 samples at 44100 Hz.
    ASSERT_GT(left.size(), 20000u);
    // Takes the middle half, away from the start and the end of the sound.
    const Tone t = Measure(left, left.size() / 4, left.size() / 2);
    // -6 dB of 16000 on both channels of the centre.
    const double expected = 16000.0 * std::pow(10.0, -6.0 / 20.0) / std::sqrt(2.0);
    // 16000 lowered by 6 dB is a peak of about 8019, and a sine's RMS is its peak over the root of
    // 2, about 5670. The centre pan therefore takes nothing off the left channel.
    EXPECT_NEAR(t.Rms / expected, 1.0, 0.05);
    EXPECT_NEAR(t.Frequency, 661.5, 2.0);
    // About 2/3 s of sound.
    EXPECT_NEAR(double(left.size()) / 44100.0, 2.0 / 3.0, 0.05);
}

TEST_F(HardwareVoices, LoopedSampleSwitchesToItsLoopAndPauses)
{
    MakeSine(441.0, 8000.0, 22050);
    m_Res.m_bLoop = 1;
    // 4410 bytes are 2205 mono 16-bit frames; the rest of the sample is the loop.
    m_Res.m_ulAttackBytes = 4410; // 0.1 s attack
    SndPar par{};
    par.ulFlags = SND_C_ParFlag2D;
    par.rPitch = 0x10000;
    par.ucPan = 64;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    const int32_t voice = PlayDS3DVoice(&m_Res, &par, 5);
    ASSERT_NE(voice, -1);
    m_R->Update();
    QuitCriticalSectionTool();
    // Past the attack, on the loop buffer, counted from the sample's start.
    SndReal at = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for 0.2 s, twice the attack, so the voice must have gone on to the loop. A position
    // that started again from 0 at the switch would show up here only later.
    while (at <= 0x10000 / 5 && std::chrono::steady_clock::now() < until)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(EnterCriticalSectionTool_());
        at = GetDS3DVoicePosition(voice);
        QuitCriticalSectionTool();
    }
    EXPECT_GT(at, 0x10000 / 5);

    ASSERT_TRUE(EnterCriticalSectionTool_());
    EXPECT_EQ(IsDS3DVoiceAlive(voice), 1);
    PauseDS3DVoice(voice);
    // Read under the same lock as the pause, so it can be compared exactly after the wait.
    const SndReal paused = GetDS3DVoicePosition(voice);
    QuitCriticalSectionTool();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(EnterCriticalSectionTool_());
    EXPECT_EQ(GetDS3DVoicePosition(voice), paused);
    EXPECT_EQ(IsDS3DVoiceAlive(voice), 1);
    EXPECT_EQ(ResumeDS3DVoice(voice), 1);
    // Not an equality: the voice may already have moved on since the resume.
    EXPECT_GE(GetDS3DVoicePosition(voice), paused);
    // A looped voice does not end by itself.
    StopDS3DVoice(voice);
    EXPECT_EQ(DS3D_GetVoiceCount(), 0u);
    QuitCriticalSectionTool();
}

TEST_F(HardwareVoices, StereoIsNotPositionedAndFrequencyIsChecked)
{
    MakeSine(441.0, 8000.0, 2205);
    m_Res.m_uwChannels = 2;
    // A stereo frame is 4 bytes. The 2205 samples would make 4410 bytes, not a whole number of
    // frames; 4408 make 1102.
    m_Res.m_ulTotalBytes = 2204 * 2;
    SndPar par{};
    par.ulFlags = 0; // 3D
    par.rPitch = 0x10000;
    ErrorLog log;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    const int32_t voice = PlayDS3DVoice(&m_Res, &par, 5);
    ASSERT_NE(voice, -1);
    EXPECT_EQ(UpdateDS3DVoice(voice, &par), 1);
    par.ulFlags = SND_C_ParFlag2D;
    par.rPitch = 0x10000 * 10; // 220500 Hz
    // The update still returns 1; the frequency out of range, 22050 times 10, shows only in the
    // error log.
    EXPECT_EQ(UpdateDS3DVoice(voice, &par), 1);
    StopDS3DVoice(voice);
    QuitCriticalSectionTool();
    bool reported = false;
    for (const auto& r : log.Reports())
    {
        reported |= r.first == 29 && r.second == "frequency: 220500 out of range for Direct Sound";
        EXPECT_EQ(r.second.find("No position"), std::string::npos); // never positioned
    }
    EXPECT_TRUE(reported);
    // Stopping the voice moved its buffer set to the cache, where the test can see that it was
    // made without 3D although the first play asked for it.
    ASSERT_EQ(m_R->GetCache().m_Sets.size(), 1u);
    EXPECT_EQ(m_R->GetCache().m_Sets.front()->m_pAttack->m_b3DCapable, 0u);
}

TEST_F(HardwareVoices, CacheKeepsSmallSetsAndEvictsTheOldest)
{
    DS3DBufferCache& cache = m_R->GetCache();
    cache.m_ulCapacity = 1000;
    DS3DResource a, b;
    auto set = [](DS3DResource* r, uint32_t size) {
        // Taken from the engine's allocator because the cache and DS3D_FreeBufferSet free it, then
        // given its default values, since the memory comes without them.
        DS3DBufferSet* s = static_cast<DS3DBufferSet*>(SND_fn_pvMallocSnd_Real(sizeof(DS3DBufferSet), 0));
        *s = DS3DBufferSet();
        s->m_pResource = r;
        s->m_ulSize = size;
        return s;
    };
    // The limit for one set is half the capacity, 500 here, so 501 is just too big.
    cache.Keep(set(&a, 501), 1); // more than half: freed, not kept
    EXPECT_TRUE(cache.m_Sets.empty());
    cache.Keep(set(&a, 400), 2);
    cache.Keep(set(&b, 400), 3);
    // 400 + 400 + 300 would be 1100, over the 1000. Dropping a's set, the one with the lowest use
    // stamp, leaves 700.
    cache.Keep(set(&b, 300), 4); // evicts the oldest (a's)
    EXPECT_EQ(cache.m_ulUsed, 700u);
    EXPECT_EQ(cache.Take(&a), nullptr);
    DS3DBufferSet* taken = cache.Take(&b);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->m_ulLastUse, 4u); // the newest first
    EXPECT_EQ(cache.m_ulUsed, 400u);
    // A set that was taken no longer belongs to the cache, so the caller frees it.
    DS3D_FreeBufferSet(taken);
    // Removes b's other set, the 400 still counted.
    cache.RemoveResource(&b);
    EXPECT_EQ(cache.m_ulUsed, 0u);
}
} // namespace

namespace
{
// A 128-byte descriptor of a mono 16-bit hardware sample.
std::vector<uint8_t> Descriptor(uint32_t dataSize, uint32_t attackBytes, uint32_t sets, int32_t limit)
{
    std::vector<uint8_t> d(128, 0);
    auto put = [&](uint32_t offset, uint32_t v) { std::memcpy(d.data() + offset, &v, 4); };
    put(0, 77);
    put(4, 1);
    put(8, dataSize);
    // The attack is given twice, here in frames and next in bytes, at 2 bytes a frame. Fields not
    // put stay zero, the file name at offset 80 among them.
    put(48, attackBytes / 2);
    put(52, attackBytes);
    put(64, 44100);
    put(68, 22050);
    const uint16_t bits = 16, channels = 1;
    std::memcpy(d.data() + 72, &bits, 2);
    std::memcpy(d.data() + 74, &channels, 2);
    put(120, sets);
    put(124, static_cast<uint32_t>(limit));
    return d;
}

TEST_F(HardwareVoices, LoaderMakesPreallocatedSetsAndUnloadFreesThem)
{
    std::vector<uint8_t> d = Descriptor(8820, 8820, 2, 1);
    // Comes from the engine's allocator and is handed to the loader; the test does not free it
    // itself.
    uint8_t* data = static_cast<uint8_t*>(SND_fn_pvMallocSnd_Real(8820, 0));
    std::memset(data, 0, 8820);
    DS3DResource record;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    const int32_t loader = m_R->CreateResourceLoader(d.data(), &record, data);
    ASSERT_NE(loader, -1);
    int32_t status = 2;
    // 2 means still loading, 3 done and 1 failed. The 50 polls keep a loader that never finishes
    // from hanging the test.
    for (int i = 0; i < 50 && status == 2; ++i)
        status = m_R->PollResourceLoader(loader);
    EXPECT_EQ(status, 3);
    ASSERT_EQ(record.m_ulPreallocatedCount, 2u);
    ASSERT_NE(record.m_ppPreallocated[1], nullptr);
    EXPECT_EQ(record.m_ppPreallocated[1]->m_bPreallocated, 1u);
    ASSERT_NE(record.m_pInstances, nullptr);
    // The last descriptor field, 1 here, arrives as the instance total.
    EXPECT_EQ(record.m_pInstances->m_ulTotal, 1u);

    SndPar par{};
    par.ulFlags = SND_C_ParFlag2D;
    par.rPitch = 0x10000;
    const int32_t voice = PlayDS3DVoice(&record, &par, 1);
    ASSERT_NE(voice, -1);
    // The voice borrows the first pre-allocated set and only marks it. Stopping clears the mark
    // and leaves the set with its resource.
    EXPECT_EQ(record.m_ppPreallocated[0]->m_bInUse, 1u);
    StopDS3DVoice(voice);
    EXPECT_EQ(record.m_ppPreallocated[0]->m_bInUse, 0u);
    EXPECT_TRUE(m_R->GetCache().m_Sets.empty()); // pre-allocated sets are not cached

    // Needs the voice stopped first, as it frees the sets a voice would be playing from. The
    // record is left empty.
    m_R->UnloadDS3DResource(&record, nullptr);
    EXPECT_EQ(record.m_ulType, 0u);
    EXPECT_EQ(record.m_ppPreallocated, nullptr);
    QuitCriticalSectionTool();
}

TEST_F(HardwareVoices, DescriptorsThatDoNotHoldTogetherAreRefused)
{
    ErrorLog log;
    // An attack of 8820 bytes in only 100 bytes of data.
    std::vector<uint8_t> claims = Descriptor(100, 8820, 0, -1); // parts beyond the data
    DS3DResource record;
    EXPECT_EQ(m_R->DescribeDS3DResource(claims.data(), &record, nullptr), 0);
    std::vector<uint8_t> unreadable = Descriptor(100, 100, 0, -1);
    // 12 bytes, so that the terminating zero goes along with the 11 characters.
    std::memcpy(unreadable.data() + 80, "missing.wav", 12);
    EXPECT_EQ(m_R->LoadDS3DResource(unreadable.data(), &record), 0);
    ASSERT_TRUE(log.Has(13));
    EXPECT_EQ(log.Reports().back().second, "missing.wav");
    int32_t loader = m_R->CreateResourceLoader(claims.data(), &record, nullptr);
    // The loader reports the bad descriptor as a failed load, status 1, on its first poll.
    EXPECT_EQ(m_R->PollResourceLoader(loader), 1);
}
} // namespace
