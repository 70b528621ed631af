// The DirectSound stand-in heard through SDL's disk driver: the mix lands in a
// file of 16-bit stereo frames at 44100 Hz, measured here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "DSound.h"

namespace
{
constexpr double kRate = 44100.0;

// Points SDL's disk driver at a file of its own for one DirectSound object.
class DiskCapture
{
public:
    DiskCapture()
    {
        char name[] = "/tmp/varek-dsound-XXXXXX";
        const int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        close(fd);
        m_Path = name;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_Path.c_str(), 1);
    }
    ~DiskCapture() { std::remove(m_Path.c_str()); }

    // Frames as (left, right) sample pairs, silence at both ends cut off.
    std::vector<int16_t> Heard() const
    {
        std::vector<int16_t> all;
        if (FILE* f = std::fopen(m_Path.c_str(), "rb"))
        {
            int16_t pair[2];
            while (std::fread(pair, sizeof(pair), 1, f) == 1)
                all.insert(all.end(), pair, pair + 2);
            std::fclose(f);
        }
        size_t first = 0, last = all.size();
        while (first < last && all[first] == 0 && all[first + 1] == 0)
            first += 2;
        while (last > first && all[last - 1] == 0 && all[last - 2] == 0)
            last -= 2;
        return std::vector<int16_t>(all.begin() + long(first), all.begin() + long(last));
    }

private:
    std::string m_Path;
};

struct Measure
{
    double Rms[2];
    double Frequency; // of the left channel, from its upward zero crossings
    size_t Frames;
};

Measure MeasureOf(const std::vector<int16_t>& frames, size_t skip = 0)
{
    Measure m{{0, 0}, 0, 0};
    const size_t n = frames.size() / 2;
    if (n <= 2 * skip)
        return m;
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    double sum[2] = {0, 0};
    for (size_t i = skip; i < n - skip; ++i)
    {
        for (int c = 0; c < 2; ++c)
            sum[c] += double(frames[i * 2 + c]) * frames[i * 2 + c];
        if (i > skip && frames[(i - 1) * 2] < 0 && frames[i * 2] >= 0)
        {
            if (!crossings)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    m.Frames = n - 2 * skip;
    for (int c = 0; c < 2; ++c)
        m.Rms[c] = std::sqrt(sum[c] / double(m.Frames));
    if (crossings > 1)
        m.Frequency = double(crossings - 1) * kRate / double(lastCrossing - firstCrossing);
    return m;
}

// Amplitude of one frequency in the left channel (Goertzel).
double AmplitudeAt(const std::vector<int16_t>& frames, double frequency, size_t skip)
{
    const size_t n = frames.size() / 2 - 2 * skip;
    const double w = 2.0 * M_PI * frequency / kRate;
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double s = frames[(i + skip) * 2] + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(n);
}

WAVEFORMATEX Mono16(DWORD rate = 44100)
{
    return {WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0};
}

LPDIRECTSOUND8 Create()
{
    LPDIRECTSOUND8 ds = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    if (ds)
    {
        EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    }
    return ds;
}

// A one-second looping buffer of a sine with whole cycles.
LPDIRECTSOUNDBUFFER SineBuffer(LPDIRECTSOUND8 ds, double frequency, double amplitude,
                               DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY)
{
    WAVEFORMATEX format = Mono16();
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), flags | DSBCAPS_GLOBALFOCUS, 88200, 0, &format, GUID_NULL};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (!buffer)
        return nullptr;
    // Written in two parts across the end, as a streaming writer does.
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    EXPECT_EQ(buffer->Lock(60000, 88200, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 28200u);
    EXPECT_EQ(n2, 60000u);
    const auto fill = [&](void* part, DWORD bytes, DWORD firstFrame) {
        int16_t* s = static_cast<int16_t*>(part);
        for (DWORD i = 0; i < bytes / 2; ++i)
            s[i] = int16_t(std::lrint(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * (firstFrame + i) / kRate)));
    };
    fill(p1, n1, 30000);
    fill(p2, n2, 0);
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    return buffer;
}

// Lets a buffer play for about `seconds` of what the device consumed.
void PlayFor(LPDIRECTSOUNDBUFFER buffer, double seconds)
{
    DWORD last = 0, write = 0;
    buffer->GetCurrentPosition(&last, &write);
    double played = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (played < seconds && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        DWORD now = 0;
        buffer->GetCurrentPosition(&now, &write);
        played += double((now + 88200 - last) % 88200) / 88200.0;
        last = now;
    }
    EXPECT_GE(played, seconds);
}

TEST(DirectSound, LoopingSineIsHeardAtItsPitchAndLevel)
{
    DiskCapture capture;
    {
        LPDIRECTSOUND8 ds = Create();
        ASSERT_TRUE(ds);
        LPDIRECTSOUNDBUFFER buffer = SineBuffer(ds, 440.0, 0.5);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        // Longer than the buffer: the loop must join without a seam.
        PlayFor(buffer, 1.3);
        EXPECT_EQ(buffer->Stop(), DS_OK);
        buffer->Release();
        ds->Release();
    }
    const std::vector<int16_t> heard = capture.Heard();
    const Measure m = MeasureOf(heard);
    ASSERT_GT(m.Frames, size_t(kRate * 1.2));
    EXPECT_NEAR(m.Frequency, 440.0, 0.5);
    const double expected = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_NEAR(m.Rms[0], expected, expected * 0.01);
    EXPECT_NEAR(m.Rms[1], expected, expected * 0.01);
    EXPECT_NEAR(AmplitudeAt(heard, 440.0, 0), 0.5 * 32767.0, 0.5 * 32767.0 * 0.02);
}

// The movie player keeps a DirectSound object of its own beside the game's:
// both play through the one device, so the idle one takes nothing away from
// what the other plays (and writes no file of its own under the disk driver).
TEST(DirectSound, AnIdleSecondObjectLeavesTheFirstOneHeard)
{
    DiskCapture capture;
    {
        LPDIRECTSOUND8 idle = Create();
        ASSERT_TRUE(idle);
        LPDIRECTSOUND8 ds = Create();
        ASSERT_TRUE(ds);
        LPDIRECTSOUNDBUFFER buffer = SineBuffer(ds, 440.0, 0.5);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        PlayFor(buffer, 1.0);
        idle->Release(); // the device stays while an object holds it
        PlayFor(buffer, 0.5);
        EXPECT_EQ(buffer->Stop(), DS_OK);
        buffer->Release();
        ds->Release();
    }
    const std::vector<int16_t> heard = capture.Heard();
    const Measure m = MeasureOf(heard);
    ASSERT_GT(m.Frames, size_t(kRate * 1.4));
    const double expected = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_NEAR(m.Rms[0], expected, expected * 0.01);
    EXPECT_NEAR(AmplitudeAt(heard, 440.0, 0), 0.5 * 32767.0, 0.5 * 32767.0 * 0.02);
}

struct LevelCase
{
    const char* Name;
    LONG Volume;
    LONG Pan;
    DWORD Frequency; // 0: the buffer's own
    double Left, Right, Pitch;
};

class DirectSoundLevels : public ::testing::TestWithParam<LevelCase>
{
};

TEST_P(DirectSoundLevels, VolumePanAndFrequency)
{
    const LevelCase& c = GetParam();
    DiskCapture capture;
    {
        LPDIRECTSOUND8 ds = Create();
        ASSERT_TRUE(ds);
        LPDIRECTSOUNDBUFFER buffer = SineBuffer(ds, 440.0, 0.5);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->SetVolume(c.Volume), DS_OK);
        EXPECT_EQ(buffer->SetPan(c.Pan), DS_OK);
        if (c.Frequency)
        {
            EXPECT_EQ(buffer->SetFrequency(c.Frequency), DS_OK);
        }
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        PlayFor(buffer, 0.4);
        buffer->Release();
        ds->Release();
    }
    const Measure m = MeasureOf(capture.Heard());
    ASSERT_GT(m.Frames, size_t(kRate * 0.3));
    const double full = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_NEAR(m.Rms[0], full * c.Left, full * 0.01 + 1);
    EXPECT_NEAR(m.Rms[1], full * c.Right, full * 0.01 + 1);
    if (c.Left > 0)
    {
        EXPECT_NEAR(m.Frequency, 440.0 * c.Pitch, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectSoundLevels,
    ::testing::Values(LevelCase{"minus6dB", -600, 0, 0, 0.501, 0.501, 1.0},
                      LevelCase{"panRight6dB", 0, 600, 0, 0.501, 1.0, 1.0},
                      LevelCase{"fullLeft", 0, -10000, 0, 1.0, 0.0, 1.0},
                      LevelCase{"halfRate", 0, 0, 22050, 1.0, 1.0, 0.5}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.Name); });

TEST(DirectSound, TwoBuffersMix)
{
    DiskCapture capture;
    {
        LPDIRECTSOUND8 ds = Create();
        ASSERT_TRUE(ds);
        LPDIRECTSOUNDBUFFER a = SineBuffer(ds, 440.0, 0.25);
        LPDIRECTSOUNDBUFFER b = SineBuffer(ds, 1000.0, 0.25);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        PlayFor(a, 0.5);
        a->Release();
        b->Release();
        ds->Release();
    }
    const std::vector<int16_t> heard = capture.Heard();
    // Away from the ends, where only one of them may have played.
    const size_t skip = 4096;
    const Measure m = MeasureOf(heard, skip);
    ASSERT_GT(m.Frames, size_t(kRate * 0.3));
    const double each = 0.25 * 32767.0;
    EXPECT_NEAR(m.Rms[0], each, each * 0.02); // sqrt(2 x each^2 / 2)
    EXPECT_NEAR(AmplitudeAt(heard, 440.0, skip), each, each * 0.03);
    EXPECT_NEAR(AmplitudeAt(heard, 1000.0, skip), each, each * 0.03);
    EXPECT_LT(AmplitudeAt(heard, 700.0, skip), each * 0.03);
}

TEST(DirectSound, ThreeDSourceIsPlacedAroundTheListener)
{
    DiskCapture capture;
    {
        LPDIRECTSOUND8 ds = Create();
        ASSERT_TRUE(ds);
        DSBUFFERDESC primaryDesc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, GUID_NULL};
        LPDIRECTSOUNDBUFFER primary = nullptr;
        ASSERT_EQ(ds->CreateSoundBuffer(&primaryDesc, &primary, nullptr), DS_OK);
        LPDIRECTSOUND3DLISTENER listener = nullptr;
        ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener8, reinterpret_cast<void**>(&listener)), DS_OK);
        LPDIRECTSOUNDBUFFER buffer = SineBuffer(ds, 440.0, 0.5, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME);
        ASSERT_TRUE(buffer);
        LPDIRECTSOUND3DBUFFER source = nullptr;
        ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer8, reinterpret_cast<void**>(&source)), DS_OK);
        void* none = nullptr;
        EXPECT_EQ(buffer->QueryInterface(IID_IKsPropertySet, &none), E_NOINTERFACE);
        // Listener at 5 looking down +z: the source 2 units to its right.
        // Deferred changes count only once committed.
        EXPECT_EQ(listener->SetPosition(5, 0, 0, DS3D_DEFERRED), DS_OK);
        EXPECT_EQ(source->SetPosition(7, 0, 0, DS3D_DEFERRED), DS_OK);
        D3DVECTOR at{};
        EXPECT_EQ(source->GetPosition(&at), DS_OK);
        EXPECT_EQ(at.x, 7.0f);
        EXPECT_EQ(listener->CommitDeferredSettings(), DS_OK);
        EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        PlayFor(buffer, 0.4);
        source->Release();
        buffer->Release();
        listener->Release();
        primary->Release();
        ds->Release();
    }
    const Measure m = MeasureOf(capture.Heard());
    ASSERT_GT(m.Frames, size_t(kRate * 0.3));
    const double full = 0.5 * 32767.0 / std::sqrt(2.0);
    EXPECT_LT(m.Rms[0], full * 0.01);
    EXPECT_NEAR(m.Rms[1], full * 0.5, full * 0.01); // minimum distance 1 at distance 2
}

TEST(DirectSound, CursorsMoveWithTheDevice)
{
    DiskCapture capture;
    LPDIRECTSOUND8 ds = Create();
    ASSERT_TRUE(ds);
    LPDIRECTSOUNDBUFFER buffer = SineBuffer(ds, 440.0, 0.1);
    ASSERT_TRUE(buffer);
    DWORD play = 1, write = 1;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);

    // Stopped, nothing moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // It moves, never faster than real time (plus the device's one period
    // mixed ahead), and the write cursor leads by less than 50 ms.
    DWORD moved = 0;
    for (int i = 0; i < 2000 && moved < 8820; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        moved = play;
        EXPECT_LE(double(moved), (elapsed * kRate + 4 * 512) * 2);
        const DWORD lead = (write + 88200 - play) % 88200;
        EXPECT_GT(lead, 0u);
        EXPECT_LT(lead, 4410u);
    }
    EXPECT_GE(moved, 8820u);
    // A buffer played once stops at its end and goes back to 0.
    DWORD status = DSBSTATUS_PLAYING;
    for (int i = 0; i < 4000 && (status & DSBSTATUS_PLAYING); ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        buffer->GetStatus(&status);
    }
    EXPECT_FALSE(status & DSBSTATUS_PLAYING);
    EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 0u);
    buffer->Release();
    ds->Release();
}

// SDL's dummy driver opens one device at a time; the movie player and the
// sound engine each hold a DirectSound object, so both get a silent device
// whose cursors keep real time.
TEST(DirectSound, DummyDriverGivesEachObjectASilentDeviceThatKeepsTime)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LPDIRECTSOUND8 first = Create();
    LPDIRECTSOUND8 second = Create();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(host::DirectSoundDeviceRate(), 44100u);
    LPDIRECTSOUNDBUFFER buffer = SineBuffer(second, 440.0, 0.1);
    ASSERT_TRUE(buffer);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    PlayFor(buffer, 0.3);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Never faster than real time, give or take the period mixed ahead.
    EXPECT_GE(elapsed, 0.3 - 2 * 512 / kRate);
    buffer->Release();
    second->Release();
    first->Release();
}

TEST(DirectSound, RefusesWhatTheCallerGetsWrong)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LPDIRECTSOUND8 ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    WAVEFORMATEX stereo = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLVOLUME, 4096, 0, &stereo, GUID_NULL};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    // No cooperative level yet.
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_UNINITIALIZED);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // 3D needs mono; sizes are whole frames.
    desc.dwFlags = DSBCAPS_CTRL3D;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.dwFlags = DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = 4098;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.dwBufferBytes = 4096;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    // Controls not asked for, values out of range, locks outside the buffer.
    EXPECT_EQ(buffer->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(buffer->Lock(4096, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 4100, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // Without room for a second part only the first is given.
    EXPECT_EQ(buffer->Lock(4000, 200, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(n1, 96u);
    EXPECT_EQ(buffer->Unlock(p1, n1 + 1, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
    buffer->Release();
    ds->Release();
}

TEST(DirectSound, NoDeviceFailsAtOnce)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LPDIRECTSOUND8 ds = reinterpret_cast<LPDIRECTSOUND8>(1);
    EXPECT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds, nullptr);
}
} // namespace
