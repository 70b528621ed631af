// The renderer over our DirectSound: the mix of its input heard through SDL's
// disk driver, a scripted device clock for single rounds, and the accessors.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
// A sine of whole frames, the same on both channels.
class SineNode : public ToolNode
{
public:
    // The step is the phase per frame: 441 Hz at 44100 gives 2 * pi / 100, a period of 100 frames.
    // The phase carries on from one Render to the next, so that blocks join without a jump.
    SineNode(double frequency, double amplitude, uint32_t rate) : m_dStep(2 * M_PI * frequency / rate), m_dAmp(amplitude)
    {
        m_stFormat = {SND_C_FormatPCM, 16, 2, rate};
    }
    int32_t Connect(ToolNode*) override { return 0; }
    int32_t Reconnect(ToolNode*, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 1; }
    // With m_ulShort set it delivers half of the block and says so in both the count and the
    // answer. The renderer has to clear the other half.
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer*) override
    {
        int16_t* out = static_cast<int16_t*>(block->pvData);
        const uint32_t frames = m_ulShort ? block->ulFrames / 2 : block->ulFrames;
        for (uint32_t i = 0; i < frames; ++i)
        {
            const int16_t v = static_cast<int16_t>(std::lround(m_dAmp * std::sin(m_dPhase)));
            m_dPhase += m_dStep;
            out[2 * i] = out[2 * i + 1] = v;
        }
        for (uint32_t i = frames; i < block->ulFrames; ++i) // garbage the renderer must clear
            out[2 * i] = out[2 * i + 1] = 1234;
        *delivered = frames;
        ++m_ulCalls;
        return m_ulShort ? SND_C_NodeShort : SND_C_NodeFull;
    }
    uint32_t m_ulShort = 0;
    // One call fills one block of 1024 bytes, so this also counts the blocks mixed.
    uint32_t m_ulCalls = 0;

private:
    double m_dStep, m_dAmp, m_dPhase = 0;
};

class Renderer : public DiskSound
{
protected:
    const SndFormat m_Format{SND_C_FormatPCM, 16, 2, 44100};
};

TEST_F(Renderer, MixOfItsInputIsHeardAtPitchAndLevel)
{
    EXPECT_EQ(SND_fn_pGetDirectSoundObject(), nullptr);
    RDSound3D* r = nullptr;
    ASSERT_EQ(CreateRDSound3D(&r, &m_Format, nullptr), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SND_fn_pGetDirectSoundObject(), r->GetDirectSound());
    // 68 blocks of 1024 bytes.
    EXPECT_EQ(r->GetToolBufferSize(), 69632u);
    EXPECT_EQ(r->GetCache().m_ulCapacity, 0x200000u);
    EXPECT_EQ(r->GetVoiceCount(), 20);
    EXPECT_EQ(SND_fn_bIsEAXSupported(), 0); // no EAX runtime here

    SineNode sine(441.0, 8000.0, 44100);
    SineNode other(441.0, 8000.0, 22050);
    EXPECT_EQ(r->AttachInput(&other), -1); // another rate
    ASSERT_EQ(r->AttachInput(&sine), 0);
    EXPECT_EQ(r->AttachInput(&sine), -1); // one input only
    // 300 blocks of 256 frames at 44100 Hz last about 1.74 s. The deadline ends the wait if the
    // renderer never calls the node.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sine.m_ulCalls < 300 && std::chrono::steady_clock::now() < until) // about 1.7 s
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(RDSound3D_IsRunning(), 1u);
    // The rounds call into the sine, a local of this test, so the renderer has to go before the
    // test returns.
    ShutdownRDSound3D(&r);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(RDSound3D_IsRunning(), 0u);
    EXPECT_EQ(SND_fn_pGetDirectSoundObject(), nullptr);

    const std::vector<int16_t> left = HeardLeft();
    // The window measured below is 44100 frames long and centred, so there must be more than that.
    ASSERT_GT(left.size(), 44100u);
    // The middle second: 441 Hz at amplitude 8000 (RMS 5657).
    const Tone t = Measure(left, (left.size() - 44100) / 2, 44100);
    EXPECT_NEAR(t.Rms, 8000 / std::sqrt(2.0), 60);
    EXPECT_NEAR(t.Frequency, 441.0, 1.0);
}

struct Script
{
    DWORD play, write;
};
// The user pointer is the test's Script, read anew at each call, so a round sees whatever cursors
// the test has just set.
HRESULT Scripted(void* user, DWORD* play, DWORD* write)
{
    const Script* s = static_cast<const Script*>(user);
    *play = s->play;
    *write = s->write;
    return DS_OK;
}

// One round at a time on a scripted clock, the tool lock held so that the
// timer's rounds see the same cursors and do nothing in between.
TEST_F(Renderer, ScriptedRoundsWriteTheRing)
{
    RDSound3D* r = nullptr;
    ASSERT_EQ(CreateRDSound3D(&r, &m_Format, nullptr), 0);
    SineNode sine(441.0, 8000.0, 44100);
    sine.m_ulShort = 1;
    ASSERT_EQ(r->AttachInput(&sine), 0);
    ASSERT_TRUE(EnterCriticalSectionTool_());
    Script script{0, 0};
    r->SetCursorSource(&Scripted, &script);
    // The timer may have run rounds between AttachInput and the lock, so the calls are counted
    // from here.
    const uint32_t callsBefore = sine.m_ulCalls;
    r->MixRound(); // unmoved cursor: no work
    EXPECT_EQ(sine.m_ulCalls, callsBefore);

    // 1764 bytes are 10 ms. The lead is the floor of 13230 bytes, which holds 12 whole blocks, so
    // writing ends at 1024 + 12 * 1024 = 13312.
    script = {0, 1764};
    r->MixRound(); // lags at the start: 12 blocks from 1024
    EXPECT_EQ(sine.m_ulCalls, callsBefore + 12);
    EXPECT_EQ(r->GetPacing().m_ulNextWrite, 13312u);
    // Each block: the delivered half of the sine, the rest cleared (the node
    // left garbage there).
    const int16_t* ring = reinterpret_cast<const int16_t*>(r->GetRing() + 1024);
    // 1024 bytes are 512 samples, or 256 stereo frames: the first 128 come from the sine and the
    // rest must be zero.
    for (int block = 0; block < 12; ++block, ring += 512)
    {
        int heard = 0, cleared = 0;
        for (int i = 0; i < 128; ++i)
            heard += ring[2 * i] != 0 && ring[2 * i] == ring[2 * i + 1];
        for (int i = 256; i < 512; ++i)
            cleared += ring[i] == 0;
        // Not 128, since the sine passes through zero every 50 frames and those frames do not
        // count as heard.
        EXPECT_GT(heard, 120) << block;
        EXPECT_EQ(cleared, 256) << block;
    }
    EXPECT_GT(r->GetLatency(), 0);
    EXPECT_EQ(r->GetMaxLatency(), 0x6666);
    // The device's own cursors return while the lock is still held, so that no later round reads
    // the script, a local of this test.
    r->SetCursorSource(nullptr, nullptr);
    QuitCriticalSectionTool();
    ShutdownRDSound3D(&r);
}

TEST_F(Renderer, ListenerAndDistances)
{
    RDSound3D* r = nullptr;
    ASSERT_EQ(CreateRDSound3D(&r, &m_Format, nullptr), 0);
    SndMicrophoneParams p{};
    p.stPosition = {0x10000, 0x20000, 0x30000};
    p.stFront = {0, 0, 0x10000};
    p.stRight = {0x10000, 0, 0};
    r->SetListener(&p); // inactive: nothing
    // A size of 0 shows that nothing was filled in: SetListener has no effect until
    // ActivateListener has run.
    EXPECT_EQ(r->GetLastListener().dwSize, 0u);
    r->ActivateListener(&p);
    const DS3DLISTENER& l = r->GetLastListener();
    EXPECT_EQ(l.dwSize, 64u);
    // The z axis is turned round for DirectSound: 3.0 becomes -3.0, and the front (0, 0, 1)
    // becomes (0, 0, -1).
    EXPECT_FLOAT_EQ(l.vPosition.z, -3.0f);
    EXPECT_FLOAT_EQ(l.vOrientFront.z, -1.0f);
    // right x front = (1,0,0) x (0,0,1) = (0,-1,0)
    EXPECT_FLOAT_EQ(l.vOrientTop.y, -1.0f);
    // A null listener gives the default orientation: front along x, top along z.
    r->SetListener(nullptr);
    EXPECT_FLOAT_EQ(r->GetLastListener().vOrientFront.x, 1.0f);
    EXPECT_FLOAT_EQ(r->GetLastListener().vOrientTop.z, 1.0f);

    SndRollOff roll{2 << 16, 0, -0x10000, 50 << 16};
    r->SetDefaultDistances(&roll);
    EXPECT_FLOAT_EQ(r->GetMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(r->GetMaxDistance(), 1e9f);
    // With a fade start of 10 the last field comes into play, and the maximum drops from 1e9 to
    // its 50.
    roll.rFadeStart = 10 << 16;
    r->SetDefaultDistances(&roll);
    EXPECT_FLOAT_EQ(r->GetMaxDistance(), 50.0f);

    EXPECT_EQ(r->SetOutputType(3), 1);
    // The refused type leaves the accepted one in place.
    EXPECT_EQ(r->SetOutputType(2), 0);
    EXPECT_EQ(r->GetOutputType(), 3u);
    r->SetVoiceCount(32);
    int32_t limits[1] = {0}, count = 0;
    r->GetVoiceLimits(limits, &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(limits[0], 32);
    ShutdownRDSound3D(&r);
}

TEST(RendererModule, AlgorithmFormatsAndDigit)
{
    GUID g;
    // The choice belongs to the module and can be made before a renderer exists.
    SND_fn_vSet3DAlgorithm(1);
    SND_fn_vSet3DAlgorithm(5); // unknown: kept
    GetCurrent3DAlgorithm(&g);
    EXPECT_EQ(g, DS3DALG_HRTF_LIGHT);
    SND_fn_vSet3DAlgorithm(2);
    GetCurrent3DAlgorithm(&g);
    EXPECT_EQ(g, DS3DALG_NO_VIRTUALIZATION);

    RDSound3D* r = nullptr;
    const SndFormat eightBit{SND_C_FormatPCM, 8, 2, 44100};
    EXPECT_EQ(CreateRDSound3D(&r, &eightBit, nullptr), -1);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(SND_fn_bIsEAXSupported(), 0);
    EXPECT_EQ(SND_fn_bEnableEAX(1), 0);
    // Starts at 0, which is not the character '0', so the check below proves that the call wrote
    // it.
    char digit = 0;
    EXPECT_EQ(SND_fn_bGetPlatformDigit(&digit), 1);
    EXPECT_EQ(digit, '0');
}
} // namespace
