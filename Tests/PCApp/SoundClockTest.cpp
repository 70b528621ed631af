// The sound mixed by the game's frame clock into a file: the file holds
// exactly the frame clock's seconds, however long the wall clock took, and
// stands while the clock stands.
#include "PCAppMain.h"

#include "DSound.h"
#include "PCClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
std::vector<int16_t> ReadFrames(const std::string& path)
{
    std::vector<int16_t> all;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        int16_t pair[2];
        while (std::fread(pair, sizeof pair, 1, f) == 1)
            all.insert(all.end(), pair, pair + 2);
        std::fclose(f);
    }
    return all;
}
} // namespace

TEST(SoundClock, TheFileHoldsTheFrameClocksSecondsOfTheMixAndStandsWhileItStands)
{
    char name[] = "/tmp/varek-soundclock-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string path = name;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VAREK_SOUND_FILE", path.c_str(), 1);

    LPDIRECTSOUND8 ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // A looping buffer of one steady value, mono at the device's rate.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_GLOBALFOCUS, 8820, 0, &format, GUID_NULL};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(buffer->Lock(0, 8820, &p1, &n1, &p2, &n2, 0), DS_OK);
    for (DWORD i = 0; i < n1 / 2; ++i)
        static_cast<int16_t*>(p1)[i] = 8000;
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    PCApp_StartSoundByFrames();
    // The first call finds the device and counts from there.
    g_PCClock.m_ll_FrameClockMicroseconds = 7000000;
    PCApp_MixSoundToFrameClock();
    EXPECT_TRUE(ReadFrames(path).empty());

    g_PCClock.m_ll_FrameClockMicroseconds += 500000;
    PCApp_MixSoundToFrameClock();
    std::vector<int16_t> heard = ReadFrames(path);
    ASSERT_EQ(heard.size(), 2u * 22050u) << "half a second of the frame clock is 22050 frames";
    EXPECT_GT(heard[2000], 1000) << "the buffer plays into the file";
    EXPECT_GT(heard[heard.size() - 1], 1000);

    // The wall clock goes on, the frame clock stands: nothing more, and the
    // device's own pulls are held meanwhile.
    DWORD before = 0, write = 0;
    buffer->GetCurrentPosition(&before, &write);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PCApp_MixSoundToFrameClock();
    EXPECT_EQ(ReadFrames(path).size(), heard.size());
    DWORD after = 0;
    buffer->GetCurrentPosition(&after, &write);
    EXPECT_EQ(after, before) << "the device played on by the wall clock";

    // A quarter of a second more, a frame of the game at a time.
    for (int i = 0; i < 25; i++)
    {
        g_PCClock.m_ll_FrameClockMicroseconds += 10000;
        PCApp_MixSoundToFrameClock();
    }
    EXPECT_EQ(ReadFrames(path).size(), 2u * (22050u + 11025u));

    buffer->Release();
    ds->Release();
    unsetenv("VAREK_SOUND_FILE");
    std::filesystem::remove(path);
}
