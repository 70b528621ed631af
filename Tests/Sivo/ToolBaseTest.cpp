// The tool architecture's bases, the DirectSound result texts and the buffer
// wrapper over our DirectSound.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DSBufferEx.h"
#include "ErrorLog.h"
#include "sndtool.h"

namespace
{
// Stubs out the linking and format calls with constant zeros so that a ToolNode can be created at
// all. Everything checked through this class is therefore the behaviour of the base, including
// Render's -1, since Render is not overridden here.
class PlainNode : public ToolNode
{
public:
    int32_t Connect(ToolNode*) override { return 0; }
    int32_t Reconnect(ToolNode*, int32_t) override { return 0; }
    int32_t Disconnect(int32_t) override { return 0; }
    int32_t AcceptsFormat(const SndFormat*) override { return 0; }
    // Writes the state field directly, so a test can reach the finished state without rendering
    // anything to its end.
    void Finish() { m_ulState = SND_C_NodeFinished; }
};

TEST(ToolNodeBase, FormatsAndStates)
{
    struct Case
    {
        SndFormat format;
        int32_t supported;
    };
    const Case cases[] = {
        {{1, 16, 1, 22050}, 1}, {{1, 16, 2, 44100}, 1}, {{1, 8, 2, 44100}, 0},
        {{1, 16, 3, 44100}, 0}, {{1, 16, 0, 44100}, 0},
    };
    PlainNode node;
    // One node serves all the cases, and the two supported formats come before the three refused
    // ones. The GetFormat check after the loop thus also shows that a refused SetFormat leaves the
    // stored format alone: 2 channels remain, not the 3 or 0 of the last two cases.
    for (const Case& c : cases)
    {
        EXPECT_EQ(node.IsFormatSupported(&c.format), c.supported) << c.format.uwBits << "/" << c.format.uwChannels;
        EXPECT_EQ(node.SetFormat(&c.format), c.supported);
    }
    EXPECT_EQ(node.IsFormatSupported(nullptr), 0);
    SndFormat kept;
    node.GetFormat(&kept);
    EXPECT_EQ(kept.uwChannels, 2); // the last accepted one
    EXPECT_EQ(kept.ulRate, 44100u);

    EXPECT_EQ(node.GetTime(), SND_C_UnknownTime);
    EXPECT_EQ(node.GetBytePosition(), static_cast<SndReal>(0xFFFF0000u));
    EXPECT_EQ(node.Render(nullptr, nullptr, nullptr), -1);
    // TryPause answers with the state from before the call: the first call pauses the node but
    // still returns playing, and the second one returns paused.
    EXPECT_EQ(node.TryPause(), SND_C_NodePlaying);
    EXPECT_EQ(node.TryPause(), SND_C_NodePaused); // already paused: stays
    node.Unpause();
    EXPECT_EQ(node.GetState(), SND_C_NodePlaying);
    node.Finish();
    EXPECT_EQ(node.TryPause(), SND_C_NodeFinished);
    node.Unpause(); // an ended node is not revived
    EXPECT_EQ(node.IsFinished(), 1);
    node.Reset();
    EXPECT_EQ(node.IsFinished(), 0);
}

TEST(DirectSoundResults, SuccessCodesAndTexts)
{
    ErrorLog log;
    EXPECT_EQ(ReportDSResult(DS_OK, "a"), 1);
    EXPECT_EQ(ReportDSResult(DS_NO_VIRTUALIZATION, "b"), 1);
    EXPECT_TRUE(log.Reports().empty());

    EXPECT_EQ(ReportDSResult(DSERR_INVALIDCALL, "m_lpDSSecondBuff8->Stop()"), 0);
    // The unknown code is printed as a signed decimal: 0x80001234 is -2147483648 + 4660 =
    // -2147478988, the number in the expected text.
    EXPECT_EQ(ReportDSResult(static_cast<HRESULT>(0x80001234u), "x()"), 0);
    EXPECT_EQ(ReportDSResult(static_cast<HRESULT>(0x00000001), "y()"), 0); // S_FALSE is no success here
    ASSERT_EQ(log.Reports().size(), 3u);
    EXPECT_EQ(log.Reports()[0].first, 8);
    EXPECT_EQ(log.Reports()[0].second,
              "Direct Sound : Invalid call for object's current state\non calling\nm_lpDSSecondBuff8->Stop()");
    EXPECT_EQ(log.Reports()[1].second, "Direct Sound : Undetermined error (-2147478988)\non calling\nx()");
    EXPECT_EQ(log.Reports()[2].second, "Direct Sound : Undetermined error (1)\non calling\ny()");

    char text[256];
    SND_fn_vDSResultText(static_cast<HRESULT>(0x887800AAu), text, sizeof(text));
    EXPECT_EQ(std::string(text), "Direct Sound : The IDirectSound::Initialize method has not been called or has not "
                                 "been called successfully before other methods were called.");
}

// Our DirectSound has no property sets: a 3D buffer wrapped with EAX fails
// as a whole and keeps nothing; without EAX it is 3D-active.
TEST(DSBufferWrapper, ThreeDBuffersWithAndWithoutEAX)
{
    // SDL reads this variable when it opens audio, so it must be set before the device is created.
    // The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LPDIRECTSOUND8 ds = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    // 16-bit mono at 22050 Hz gives 2 bytes a frame and 44100 bytes a second, so the buffer of
    // 4410 bytes below holds a tenth of a second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, 4410, 0,
                      &format, GUID_NULL};
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);

    ErrorLog log;
    DSBufferEx withEAX{};
    EXPECT_EQ(withEAX.InitDSBufferEx(buffer, 1, 1), 0);
    EXPECT_EQ(withEAX.m_lpDSBuffer8, nullptr);
    EXPECT_EQ(withEAX.m_lpDSBuffer3D8, nullptr);
    EXPECT_EQ(withEAX.Play(0, 0, 0), DSERR_INVALIDCALL);
    EXPECT_TRUE(log.Has(8));

    // The same buffer is wrapped again after the failed attempt, which works because the test
    // still holds its own reference until the end.
    DSBufferEx plain{};
    ASSERT_EQ(plain.InitDSBufferEx(buffer, 1, 0), 1);
    EXPECT_EQ(plain.m_b3DCapable, 1u);
    EXPECT_EQ(plain.m_b3DActive, 1u);
    EXPECT_EQ(plain.ApplyEAXRoom(), 1); // no property set: nothing to do
    plain.Set3DActive(0);
    // Preset to a value that is not the expected mode, so the check cannot pass if GetMode writes
    // nothing.
    DWORD mode = 99;
    ASSERT_EQ(plain.m_lpDSBuffer3D8->GetMode(&mode), DS_OK);
    EXPECT_EQ(mode, DS3DMODE_DISABLE);
    EXPECT_EQ(plain.SetFrequency(11025), DS_OK);
    plain.ReleaseDSBufferEx();
    EXPECT_EQ(plain.m_lpDSBuffer8, nullptr);
    buffer->Release();
    ds->Release();
}
} // namespace
