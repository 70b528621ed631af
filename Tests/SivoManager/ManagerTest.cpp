// The sound manager over the real renderer: output modes, software voices
// beyond the DirectSound voice limit, transition voices and their deferred
// callbacks, and a tone heard through the disk driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "DiskSound.h"
#include "ErrorLog.h"
#include "Managers/VoicePriorityList.h"
#include "Managers/sndmanager.h"
#include "PlayControl.h"
#include "RDSound3D.h"
#include "ToolSample.h"

namespace
{
// A mono 16-bit PCM sample mixed in software, its data in memory.
struct Sample
{
    explicit Sample(std::vector<int16_t> pcm, uint32_t attackFrames = 0, bool loop = false) : aPcm(std::move(pcm))
    {
        uint8_t d[128] = {};
        auto put = [&](uint32_t at, uint32_t v) { std::memcpy(d + at, &v, 4); };
        const uint32_t frames = uint32_t(aPcm.size());
        put(0, 0x10007);
        put(4, TYPE_SAMPLE);
        put(40, loop ? 1 : 0);
        put(44, 1);
        put(48, loop ? attackFrames : frames);
        put(52, (loop ? attackFrames : frames) * 2);
        put(56, frames - attackFrames);
        put(60, (frames - attackFrames) * 2);
        put(64, 88200);
        put(68, 44100);
        const uint16_t bits = 16, channels = 1;
        std::memcpy(d + 72, &bits, 2);
        std::memcpy(d + 74, &channels, 2);
        put(76, 2); // kept as the codec word; PCM below
        SND_fn_vDescribeToolSample(&s, d, aPcm.data());
        s.stTool.m_ulCodec = 1;
        s.stRenderer.m_ulId = 0x10007;
        s.stRenderer.m_ulType = TYPE_SAMPLE;
        s.stRenderer.m_bSoftware = 1;
        s.stRenderer.m_bLoop = loop ? 1 : 0;
    }
    std::vector<int16_t> aPcm;
    SndSampleResource s{};
};

std::vector<int16_t> Sine(double frequency, size_t frames, double amplitude)
{
    std::vector<int16_t> v(frames);
    for (size_t i = 0; i < frames; ++i)
        v[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * frequency * double(i) / 44100)));
    return v;
}

SndPar Centre()
{
    SndPar par{};
    par.rPitch = SND_C_RealOne;
    par.ucPan = 64;
    par.ulFlags = SND_C_ParFlag2D;
    return par;
}

HRESULT Frozen(void*, DWORD* play, DWORD* write)
{
    *play = *write = 0;
    return DS_OK;
}

class Manager : public DiskSound
{
protected:
    void SetUp() override
    {
        DiskSound::SetUp();
        const SndFormat format{SND_C_FormatPCM, 16, 2, 44100};
        ASSERT_EQ(CreateSndManager(&m_pManager, &format, m_aInit), 0);
    }
    void TearDown() override
    {
        delete m_pManager;
        DiskSound::TearDown();
    }
    // Keeps the timer from mixing, so that the test pulls the mix itself.
    void Freeze()
    {
        ASSERT_TRUE(EnterCriticalSectionTool_());
        GetCurrentRDSound3D()->SetCursorSource(&Frozen, nullptr);
        QuitCriticalSectionTool();
    }
    // Frames of the manager's stereo mix, left channel.
    std::vector<int16_t> Pull(uint32_t frames)
    {
        std::vector<int16_t> left, block(441 * 2);
        EXPECT_TRUE(EnterCriticalSectionTool_());
        while (left.size() < frames)
        {
            MixBlock b{441, block.data()};
            uint32_t got = 0;
            GetManagerOutputNode()->Render(&b, &got, GetCurrentRDSound3D());
            for (uint32_t i = 0; i < 441; ++i)
                left.push_back(i < got ? block[2 * i] : 0);
        }
        QuitCriticalSectionTool();
        return left;
    }
    void* m_aInit[4] = {};
    SndManager* m_pManager = nullptr;
};

TEST_F(Manager, OutputModes)
{
    EXPECT_EQ(GetParameterMode(), 0u);
    EXPECT_EQ(m_pManager->SetOutputMode(2), 0);
    EXPECT_EQ(GetParameterMode(), 0u);
    EXPECT_EQ(m_pManager->SetOutputMode(3), 1);
    EXPECT_EQ(GetParameterMode(), 2u);
    EXPECT_EQ(SND_fn_ulGetToolVoiceSpeakerMode(), 2u);
    EXPECT_EQ(m_pManager->SetOutputMode(1), 1);
    EXPECT_EQ(GetParameterMode(), 0u);
}

TEST_F(Manager, SoftwareVoicesAreNotLimitedByTheVoiceCount)
{
    ASSERT_EQ(GetCurrentRDSound3D()->GetVoiceCount(), 20);
    Freeze();
    Sample tone(Sine(441, 4410, 300));
    const SndPar par = Centre();
    std::vector<int32_t> voices;
    for (int i = 0; i < 21; ++i)
        voices.push_back(m_pManager->PlayVoice(&tone.s, &par, 1));
    for (int32_t v : voices)
        ASSERT_NE(v, -1);
    EXPECT_EQ(GetManagerVoiceCount(), 21u);
    const std::vector<int16_t> mix = Pull(2205);
    int16_t peak = 0;
    for (int16_t s : mix)
        peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
    EXPECT_GT(peak, 20 * 300 * 6 / 10); // all 21 are heard
    for (int32_t v : voices)
        EXPECT_EQ(m_pManager->IsAlive(v), 1);
    Pull(4410); // past the end
    for (int32_t v : voices)
        EXPECT_EQ(m_pManager->IsAlive(v), 0);
    EXPECT_EQ(GetManagerVoiceCount(), 0u);
}

int g_iCalls[2];
void Count(void* argument)
{
    ++g_iCalls[*static_cast<int*>(argument)];
}

TEST_F(Manager, AStoppedTransitionVoiceRunsNoneOfItsQueuedCallbacks)
{
    Freeze();
    Sample tone(Sine(441, 4410, 300));
    int mine = 0, other = 1;
    const SndPar par = Centre();
    const int32_t voice = m_pManager->PlayTransition(&tone.s, nullptr, &par, 0, &mine);
    ASSERT_NE(voice, -1);
    g_iCalls[0] = g_iCalls[1] = 0;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    QueueDeferredCallback(&Count, &mine);
    QueueDeferredCallback(&Count, &other);
    QueueDeferredCallback(&Count, &mine);
    m_pManager->StopTransition(voice);
    QuitCriticalSectionTool();
    RunDeferredCallbacks();
    EXPECT_EQ(g_iCalls[0], 0);
    EXPECT_EQ(g_iCalls[1], 1);
    EXPECT_EQ(GetManagerVoiceCount(), 0u);
}

TEST_F(Manager, HardwareResourcesCannotPlayInThemes)
{
    Sample tone(Sine(441, 441, 300));
    tone.s.stRenderer.m_bSoftware = 0;
    ErrorLog log;
    const SndPar par = Centre();
    EXPECT_EQ(m_pManager->PlayTransition(&tone.s, nullptr, &par, 0, nullptr), -1);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0].first, 32);
    EXPECT_EQ(log.Reports()[0].second, "Theme only support resource part using tool software mixing, hardware resources "
                                       "are not supported.(resource 7 from the group 1)");
}

TEST_F(Manager, AToneIsHeardThroughTheRenderer)
{
    Sample tone(Sine(441, 44100, 8000));
    const SndPar par = Centre();
    const int32_t voice = m_pManager->PlayVoice(&tone.s, &par, 1);
    ASSERT_NE(voice, -1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        ASSERT_TRUE(EnterCriticalSectionTool_());
        const int32_t alive = m_pManager->IsAlive(voice);
        QuitCriticalSectionTool();
        if (!alive || std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // what was mixed ahead is played out
    delete m_pManager;
    m_pManager = nullptr;
    const std::vector<int16_t> left = HeardLeft();
    ASSERT_GT(left.size(), 22050u);
    const Tone t = Measure(left, 4410, 11025);
    EXPECT_NEAR(t.Frequency, 441.0, 1.0);
    EXPECT_GT(t.Rms, 2000);
}
} // namespace
