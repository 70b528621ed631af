// The sound manager over the real renderer: output modes, software voices
// beyond the DirectSound voice limit, transition voices and their deferred
// callbacks, and a tone heard through the disk driver.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "sndthrd.h"

namespace
{
// A mono 16-bit PCM sample mixed in software, its data in memory.
struct Sample
{
    explicit Sample(std::vector<int16_t> pcm, uint32_t attackFrames = 0, bool loop = false,
                    uint32_t streamBuffer = 0)
        : aPcm(std::move(pcm))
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
        put(32, streamBuffer); // 0: the default; 1: a near-end mark of 0, never near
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
HRESULT WriteAhead(void*, DWORD* play, DWORD* write)
{
    *play = 0;
    *write = 1764;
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

// A transition voice's player as the Theme players are: it hears "near its
// end" and "played out" from the deferred queue and answers the first with
// the next element of its list, then with nothing.
struct Player
{
    SndManager* pManager;
    int32_t lVoice;
    std::vector<SndSampleResource*> aNext;
    int iAsked = 0, iPlayedOut = 0;
};

void AnswerNext(void* argument)
{
    Player* p = static_cast<Player*>(argument);
    SndSampleResource* next = size_t(p->iAsked) < p->aNext.size() ? p->aNext[size_t(p->iAsked)] : nullptr;
    ++p->iAsked;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    p->pManager->SetNextTransition(p->lVoice, next);
    QuitCriticalSectionTool();
}

void CountPlayedOut(void* argument)
{
    ++static_cast<Player*>(argument)->iPlayedOut;
}

class ThemeVoices : public Manager
{
protected:
    void SetUp() override
    {
        Manager::SetUp();
        m_aOld[0] = SND_fn_pfnGetThemeCallback(0);
        m_aOld[1] = SND_fn_pfnGetThemeCallback(1);
        SND_fn_vSetThemeCallback(0, &AnswerNext);
        SND_fn_vSetThemeCallback(1, &CountPlayedOut);
        Freeze();
    }
    void TearDown() override
    {
        SND_fn_vSetThemeCallback(0, m_aOld[0]);
        SND_fn_vSetThemeCallback(1, m_aOld[1]);
        Manager::TearDown();
    }
    int32_t Alive(int32_t voice)
    {
        const SndPar par = Centre();
        EXPECT_TRUE(EnterCriticalSectionTool_());
        const int32_t alive = m_pManager->UpdateTransition(voice, &par);
        QuitCriticalSectionTool();
        return alive;
    }
    // Pulls block by block, the deferred callbacks run after each, as the
    // mixing timer does; true once the voice has ended (its handle is gone).
    bool PlayOut(Player& p, std::vector<int16_t>& heard)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (!Alive(p.lVoice))
                return true;
            const std::vector<int16_t> block = Pull(441);
            heard.insert(heard.end(), block.begin(), block.end());
            RunDeferredCallbacks();
        }
        return false;
    }
    SND_tdfnThemeCallback m_aOld[2] = {};
};

// A mix round that comes late renders many blocks at once: the element's near
// end, its end of data and its tail can all pass before the player's answer
// runs. Elements that never say their end is near ask at their end of data.
TEST_F(ThemeVoices, TheElementThePlayerNamesIsHeardHoweverLateItsAnswer)
{
    struct Case
    {
        uint32_t StreamBuffer;
        bool Late;
    } const cases[] = {{0, false}, {0, true}, {1, false}, {1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stream buffer " << c.StreamBuffer << (c.Late ? ", late" : ", in time"));
        Sample first(std::vector<int16_t>(2205, 3000), 0, false, c.StreamBuffer);
        Sample second(std::vector<int16_t>(2205, -3000), 0, false, c.StreamBuffer);
        Player p{m_pManager, -1, {&second.s}};
        const SndPar par = Centre();
        p.lVoice = m_pManager->PlayTransition(&first.s, nullptr, &par, 0, &p);
        ASSERT_NE(p.lVoice, -1);
        std::vector<int16_t> heard;
        if (c.Late)
        {
            // The engine lock keeps the timer from answering in between.
            ASSERT_TRUE(SND_fn_vEnterCriticalSectionThreadSnd_());
            heard = Pull(44100);
            EXPECT_EQ(Alive(p.lVoice), 1) << "the voice waits for its player's answer";
            EXPECT_EQ(p.iAsked, 0);
            SND_fn_vQuitCriticalSectionThreadSnd();
        }
        EXPECT_TRUE(PlayOut(p, heard)) << "nothing followed the second element";

        size_t positive = 0, negative = 0, firstNegative = heard.size(), lastPositive = 0;
        for (size_t i = 0; i < heard.size(); ++i)
        {
            if (heard[i] > 0)
                ++positive, lastPositive = i;
            if (heard[i] < 0)
                ++negative, firstNegative = std::min(firstNegative, i);
        }
        EXPECT_NEAR(double(positive), 2205, 2);
        EXPECT_NEAR(double(negative), 2205, 2);
        EXPECT_LT(lastPositive, firstNegative);
        if (!c.Late && c.StreamBuffer == 0)
        {
            EXPECT_LE(firstNegative - lastPositive, 2u) << "an answer in time joins the two without a gap";
        }
        EXPECT_EQ(p.iAsked, 2); // once an element
        EXPECT_EQ(p.iPlayedOut, 2);
    }
}

// Elements shorter than a block end inside the tail of the one before: each
// still reports its near end before its end, and is played out once.
TEST_F(ThemeVoices, ElementsShorterThanABlockAreEachPlayedOutOnce)
{
    Sample first(std::vector<int16_t>(100, 3000)), second(std::vector<int16_t>(100, -3000));
    Player p{m_pManager, -1, {}};
    const SndPar par = Centre();
    p.lVoice = m_pManager->PlayTransition(&first.s, &second.s, &par, 0, &p);
    ASSERT_NE(p.lVoice, -1);
    std::vector<int16_t> heard;
    EXPECT_TRUE(PlayOut(p, heard));
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](int16_t v) { return v > 0; }), 100);
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](int16_t v) { return v < 0; }), 100);
    EXPECT_EQ(p.iAsked, 2);
    EXPECT_EQ(p.iPlayedOut, 2);
}

// An input that answers from a script: {frames of `value`, answer} a call,
// then full blocks of data.
class ScriptedInput : public ToolNode
{
public:
    ScriptedInput(int16_t value, std::vector<std::pair<uint32_t, int32_t>> script)
        : m_Value(value), m_Script(std::move(script))
    {
        m_stFormat = {SND_C_FormatPCM, 16, 2, 44100};
    }
    int32_t Connect(ToolNode*) override { return -1; }
    int32_t Reconnect(ToolNode*, int32_t) override { return -1; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    int32_t Render(MixBlock* block, uint32_t* delivered, SndRenderer*) override
    {
        std::pair<uint32_t, int32_t> step{block->ulFrames, SND_C_NodeData};
        if (m_Next < m_Script.size())
            step = m_Script[m_Next++];
        *delivered = std::min(step.first, block->ulFrames);
        std::fill_n(static_cast<int16_t*>(block->pvData), size_t(*delivered) * 2, m_Value);
        return step.second;
    }

private:
    int16_t m_Value;
    std::vector<std::pair<uint32_t, int32_t>> m_Script;
    size_t m_Next = 0;
};

// An input that ended during the tail of its data is replaced: the new one
// has not ended, and the node plays it on once the tail is over.
TEST_F(Manager, ANewInputOfTheControlNodeHasNotEnded)
{
    // One mixing round after the device's write cursor moved (and never
    // again) gives the renderer a latency, which the node's tail lasts.
    const SndFormat format{SND_C_FormatPCM, 16, 2, 44100};
    PlayControlNode* node = nullptr;
    ASSERT_TRUE(EnterCriticalSectionTool_());
    GetCurrentRDSound3D()->SetCursorSource(&WriteAhead, nullptr);
    GetCurrentRDSound3D()->MixRound();
    const int64_t latencyFrames = (int64_t(GetCurrentRDSound3D()->GetLatency()) * 44100) >> 16;
    const int32_t created = CreatePlayControl(&node, &format);
    QuitCriticalSectionTool();
    ASSERT_EQ(created, 0);
    ASSERT_GT(latencyFrames, 64) << "the tail must outlast the first block";

    ScriptedInput first(1000, {{50, SND_C_NodeEndReached}, {0, SND_C_NodeEnded}});
    ScriptedInput second(-1000, {});
    ASSERT_EQ(node->Connect(&first), 0);
    std::vector<int16_t> block(64 * 2);
    MixBlock b{64, block.data()};
    uint32_t got = 0;
    node->Render(&b, &got, nullptr);
    EXPECT_EQ(got, 50u);
    ASSERT_EQ(node->IsFinished(), 0) << "the tail is still playing";

    node->Disconnect(0);
    ASSERT_EQ(node->Connect(&second), 0);
    for (int64_t played = 0; played < latencyFrames + 4 * 64; played += 64)
    {
        b = {64, block.data()};
        node->Render(&b, &got, nullptr);
    }
    EXPECT_EQ(node->IsFinished(), 0);
    b = {64, block.data()};
    node->Render(&b, &got, nullptr);
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(block[0], -1000);
    delete node;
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
