// Loop voices and theme voices rendered block by block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PlayControl.h"
#include "ToolSample.h"

namespace
{
// At 44100 Hz the 441-frame blocks used below last 10 ms each.
const SndFormat kOut{SND_C_FormatPCM, 16, 2, 44100};

// A looped mono PCM sample: `intro` frames of +v then `loop` frames of -v.
struct LoopedSample
{
    // The source points into aPcm, so do not grow aPcm or copy this object while a voice uses it.
    // Mono 16-bit means 2 bytes a frame, so an intro of 1000 frames is 2000 bytes. The opposite
    // sign of the loop lets a test tell the two parts apart.
    LoopedSample(uint32_t intro, uint32_t loop, int16_t v)
    {
        aPcm.assign(intro, v);
        aPcm.insert(aPcm.end(), loop, int16_t(-v));
        t.m_ulId = 0x20001;
        t.m_ulType = TYPE_SAMPLE;
        t.m_uwChannels = 1;
        t.m_ulRate = 44100;
        t.m_ulCodec = 1;
        t.m_bLoop = 1;
        t.m_ulAttackFrames = intro;
        t.m_ulAttackBytes = intro * 2;
        t.m_stSource.SetData(reinterpret_cast<const uint8_t*>(aPcm.data()));
        t.m_stSource.ulDataSize = uint32_t(aPcm.size() * 2);
        t.m_stSource.ulFrames = uint32_t(aPcm.size());
        t.m_stSource.lStreamBuffer = 4096;
    }
    std::vector<int16_t> aPcm;
    SndToolResource t;
};

SndPar Centre()
{
    SndPar par{};
    par.rPitch = SND_C_RealOne;
    par.ucPan = 64;
    par.ulFlags = SND_C_ParFlag2D;
    return par;
}

// Renders whole blocks, so the result is rounded up: asking for 1000 frames gives 1323. Frames the
// voice did not deliver count as 0, which makes gaps visible. Only the left channel is kept.
std::vector<int16_t> Render(Voice* voice, uint32_t frames)
{
    std::vector<int16_t> left, block(441 * 2);
    while (left.size() < frames)
    {
        MixBlock b{441, block.data()};
        uint32_t got = 0;
        voice->GetOutputNode()->Render(&b, &got, nullptr);
        for (uint32_t i = 0; i < 441; ++i)
            left.push_back(i < got ? block[2 * i] : 0);
    }
    return left;
}

TEST(LoopVoice, TheLoopJoinsTheIntroWithoutAGapAndRepeats)
{
    LoopedSample sample(1000, 300, 6000);
    const SndPar par = Centre();
    LoopVoice* v = nullptr;
    ASSERT_EQ(CreateLoopVoice(&v, &sample.t.m_stSource, &kOut, &sample.t, &par), 0);
    EXPECT_EQ(v->IsOnLoop(), 0u);
    // These 4410 frames hold the intro of 1000, then 3410 of loop: eleven passes of 300 and part
    // of a twelfth.
    const std::vector<int16_t> left = Render(v, 441 * 10);
    EXPECT_EQ(v->IsOnLoop(), 1u);
    EXPECT_EQ(v->IsFinished(), 0);
    int zeros = 0, positive = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        zeros += left[i] == 0;
        positive += left[i] > 0;
    }
    EXPECT_LE(zeros, 2); // no gap at the joins
    EXPECT_NEAR(positive, 1000, 2); // the intro once, then only the loop
    EXPECT_LT(left.back(), 0);
    // Positions count from the sample's start: the intro's time is added back.
    EXPECT_GT(v->GetTime(), SndReal((1000ull << 16) / 44100));
    ReleaseLoopVoice(&v);
}

TEST(LoopVoice, AnEmptyIntroStartsOnTheLoop)
{
    LoopedSample sample(0, 500, 6000);
    const SndPar par = Centre();
    LoopVoice* v = nullptr;
    ASSERT_EQ(CreateLoopVoice(&v, &sample.t.m_stSource, &kOut, &sample.t, &par), 0);
    const std::vector<int16_t> left = Render(v, 441 * 4);
    EXPECT_LT(left[0], 0);
    // Frame 1500 opens the fourth pass of the 500-frame loop.
    EXPECT_LT(left[1500], 0);
    // With no intro, no time may be added: four blocks are 1764 frames, or 2621 in 16.16 seconds.
    EXPECT_LE(v->GetTime(), SndReal((1764ull << 16) / 44100));
    ReleaseLoopVoice(&v);
}

// A silence of the given length as a theme element.
SndToolResource Silence(SndReal duration)
{
    SndToolResource t;
    t.m_ulType = TYPE_SILENCE;
    t.m_rDuration = duration;
    return t;
}

void Stopped(void* argument)
{
    ++*static_cast<int*>(argument);
}

TEST(ThemeVoice, AFadeWithAStopCallbackStopsTheVoiceWhenPlayed)
{
    SndToolResource first = Silence(0x10000);
    const SndPar par = Centre();
    ThemeVoice* v = nullptr;
    ASSERT_EQ(CreateThemeVoice(&v, &kOut, &first, nullptr, &par), 0);
    int stops = 0;
    v->FadeTo(0x1999, 0, SND_C_VolumeFloor, &Stopped, &stops); // 0.1 s
    // The fade lasts about 4410 frames, or ten blocks. Nine blocks must not reach the callback;
    // two more must, and exactly once.
    Render(v, 441 * 9);
    EXPECT_EQ(stops, 0);
    Render(v, 441 * 2);
    EXPECT_EQ(stops, 1);
    Render(v, 441);
    EXPECT_EQ(v->IsFinished(), 1);
    EXPECT_EQ(v->GetCurrent(), nullptr);
    ReleaseThemeVoice(&v);
}

TEST(ThemeVoice, ANextElementOfAnotherTypeGetsAVoiceOfItsOwn)
{
    SndToolResource first = Silence(0x2000); // 1/8 s
    LoopedSample sample(2000, 0, 5000);
    // With no loop frames and the loop flag off, the sample plays its 2000 frames once.
    sample.t.m_bLoop = 0;
    const SndPar par = Centre();
    ThemeVoice* v = nullptr;
    ASSERT_EQ(CreateThemeVoice(&v, &kOut, &first, &sample.t, &par), 0);
    v->SetCarryFade(1);
    // The queued element is a sample, not a silence like the first, and nothing is expected to be
    // prepared for it ahead of time.
    EXPECT_EQ(v->GetPrepared(), nullptr);
    // Thirteen blocks are 5733 frames, 221 past the silence, so the sample is already current. The
    // six blocks after that reach 8379, beyond its end near 7512.
    std::vector<int16_t> left = Render(v, 441 * 13); // the silence (5512 frames) and the sample's start
    EXPECT_EQ(v->GetCurrent(), &sample.t);
    const std::vector<int16_t> more = Render(v, 441 * 6);
    left.insert(left.end(), more.begin(), more.end());
    EXPECT_EQ(v->GetCurrent(), nullptr); // played out, nothing queued
    int heard = 0;
    for (int16_t s : left)
        heard += s > 0;
    EXPECT_NEAR(heard, 2000, 2); // the sample followed the silence
    Render(v, 44100);
    EXPECT_EQ(v->IsFinished(), 1); // nothing queued after it
    ReleaseThemeVoice(&v);
}
} // namespace
