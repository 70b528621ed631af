// Sources of coded bytes: memory, streams with their parallel limit, and the
// silence that only counts time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "ErrorLog.h"
#include "PackFileWriter.h"
#include "SoundDataWriter.h"
#include "Sources.h"
#include "Voices.h"
#include "TempFolder.h"
#include "snddir.h"
#include "sndopt.h"

namespace
{
SndSourceDesc MemoryDesc(const std::vector<uint8_t>& data, int32_t streamBuffer)
{
    SndSourceDesc d{};
    d.SetData(data.data());
    d.ulDataSize = uint32_t(data.size());
    d.lStreamBuffer = streamBuffer;
    return d;
}

// The block's size counts bytes here, where the silence and voice tests count frames. Only the
// first *got bytes of out are data, since out is resized to the full request.
int32_t Take(ToolNode& node, std::vector<uint8_t>& out, uint32_t n, uint32_t* got)
{
    out.resize(n);
    MixBlock block{n, out.data()};
    return node.GetData(&block, got, nullptr);
}
} // namespace

TEST(MemorySource, NearEndOnceThenEnd)
{
    std::vector<uint8_t> data(10000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13);
    // The near-end mark is half the stream buffer: 8192 / 2 = 4096.
    const SndSourceDesc desc = MemoryDesc(data, 8192);
    SndToolResource resource;
    SMemory source(&desc, &resource);
    EXPECT_EQ(source.GetNearEndMark(), 4096u);
    std::vector<uint8_t> out;
    uint32_t got = 0;
    std::vector<int32_t> answers;
    std::vector<uint8_t> all;
    int32_t r;
    do
    {
        r = Take(source, out, 1000, &got);
        // 0 stands for data, 5 for the near end, told once, and 4 for the end reached.
        answers.push_back(r);
        all.insert(all.end(), out.begin(), out.begin() + got);
    } while (r == SND_C_NodeData || r == SND_C_NodeNearEnd);
    // 6000 bytes read leave 4000: the sixth call is the near end.
    EXPECT_EQ(answers, (std::vector<int32_t>{0, 0, 0, 0, 0, 5, 0, 0, 0, 4}));
    EXPECT_EQ(all, data);
    EXPECT_EQ(source.GetBytePosition(), SND_C_EndedTime);
    // The call that reaches the end still brings its last 1000 bytes. A read after it answers
    // ended, with none.
    EXPECT_EQ(Take(source, out, 10, &got), SND_C_NodeEnded);
    EXPECT_EQ(got, 0u);
}

TEST(MemorySource, SeekByteClampsNearTheEndAndRefusesBeyond)
{
    std::vector<uint8_t> data(1000, 7);
    const SndSourceDesc desc = MemoryDesc(data, -2);
    SMemory source(&desc, nullptr);
    EXPECT_EQ(source.GetNearEndMark(), 51200u); // half the stream layer's default
    std::vector<uint8_t> out;
    uint32_t got = 0;
    // One read that takes everything answers with the end at once, without a near end first.
    EXPECT_EQ(Take(source, out, 2000, &got), SND_C_NodeEndReached);
    EXPECT_EQ(got, 1000u);

    source.SeekByte(900); // an ended source plays again
    EXPECT_EQ(source.GetBytePosition(), 900);
    // The default buffer size sets the mark at 51200 bytes: the end is near.
    EXPECT_EQ(Take(source, out, 50, &got), SND_C_NodeNearEnd);
    // Up to 500 bytes past the size are brought back to the end. One byte more is refused with a
    // report, and the position stays.
    source.SeekByte(1500);
    EXPECT_EQ(source.GetBytePosition(), 1000);
    {
        ErrorLog log;
        source.SeekByte(1501);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0],
                  std::make_pair(0, std::string("SMemory::SetPosByte() -> A position is requested that is out of "
                                                "memory resource range.")));
    }
    EXPECT_EQ(source.GetBytePosition(), 1000);
    // At the end but not yet ended: this read reaches the end with no bytes.
    EXPECT_EQ(Take(source, out, 50, &got), SND_C_NodeEndReached);
    EXPECT_EQ(got, 0u);
}

TEST(SilenceSource, CountsTimeInBlocks)
{
    SSilence silence;
    const SndFormat format{SND_C_FormatPCM, 16, 2, 44100};
    EXPECT_FALSE(silence.Init(&format, 0));
    // The length is in frames: 44100 make one second, or 65536 in 16.16.
    ASSERT_TRUE(silence.Init(&format, 44100));
    std::vector<int16_t> buffer(4410 * 2, 99);
    std::vector<int32_t> answers;
    std::vector<uint32_t> counts;
    for (int i = 0; i < 12; ++i)
    {
        // 4410 frames are 6553 in 16.16, cut down from 6553.6. After five blocks 32771 remain,
        // just over half a second; after six, 26218, so the sixth answer is the near end.
        MixBlock block{4410, buffer.data()};
        uint32_t got = 0;
        answers.push_back(silence.Render(&block, &got, nullptr));
        counts.push_back(got);
    }
    // Less than 0.5 s remains after the sixth block; the eleventh crosses the
    // end with the few frames the truncated block times leave.
    EXPECT_EQ(answers, (std::vector<int32_t>{3, 3, 3, 3, 3, 8, 3, 3, 3, 3, 7, 2}));
    EXPECT_EQ(counts[0], 4410u);
    // Ten blocks leave 65536 - 65530 = 6, and 6 * 44100 >> 16 gives 4 frames.
    EXPECT_EQ(counts[10], uint32_t(((65536 - 10 * 6553) * 44100) >> 16));
    EXPECT_EQ(buffer[0], 99); // nothing written
    EXPECT_EQ(silence.GetTime(), SND_C_EndedTime);
}

namespace
{
// Stream files in the sound bigfile of a scratch folder.
class StreamSources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
        m_OldDirectory = cwd;
        fix::PackFileWriter main;
        for (int i = 0; i < 3; ++i)
        {
            std::string name("s");
            name.append(std::to_string(i)).append(".str");
            // Each file is filled with its own value, 1 to 3, so a byte read tells which file it
            // came from.
            main.Add(name, std::vector<uint8_t>(3000, uint8_t(i + 1)));
        }
        std::filesystem::create_directories(m_Folder.Linux("sound"));
        fix::PackFileWriter::Save(main.Build(), m_Folder.Linux("sound/sound"));
        ASSERT_EQ(chdir(m_Folder.Linux("").c_str()), 0);
        SND_fn_vCloseBigFilesSnd();
        InitSettings();
        // The limit must follow InitSettings, since a setting made before it is ignored.
        SetSetting(SND_C_SettingParallelStreams, 2);
        // The streamed files are listed in the SndToc, so their names resolve.
        SND_fn_vInitSndToc();
        // The table is built with the engine's own key function, so that its keys match those used
        // to look the names up.
        const std::vector<uint8_t> toc =
            fix::BuildSndToc({{"s0.str"}, {"s1.str"}, {"s2.str"}}, SND_fn_lGenerateSndTocKey);
        ASSERT_EQ(SND_fn_bFillSndToc(toc.data(), uint32_t(toc.size())), 1);
    }
    // The sound table and settings go first, then the files are closed, and only then is the
    // folder left.
    void TearDown() override
    {
        SND_fn_vDesInitSndToc();
        FreeSettings();
        SND_fn_vCloseBigFilesSnd();
        ASSERT_EQ(chdir(m_OldDirectory.c_str()), 0);
    }
    // The size is what the description claims, not what the file holds, so a test can promise too
    // much. Desc(9) names a file that does not exist.
    static SndSourceDesc Desc(int i, uint32_t size = 3000)
    {
        SndSourceDesc d{};
        d.ulStreamed = 1;
        std::snprintf(d.szFileName, sizeof(d.szFileName), "s%d.str", i);
        d.lStreamBuffer = -2;
        d.ulDataSize = size;
        return d;
    }

    TempFolder m_Folder;
    std::string m_OldDirectory;
};
} // namespace

TEST_F(StreamSources, ParallelLimitRefusesAThirdUntilOneHasRead)
{
    SndToolResource resources[3];
    SndSourceDesc descs[3];
    for (int i = 0; i < 3; ++i)
    {
        // The refusal below names the streams by these ids.
        resources[i].m_ulId = 0x100 + i;
        descs[i] = Desc(i);
        resources[i].m_stSource = descs[i];
    }
    // Declared after the resources they point to, so they are destroyed before them.
    SStream first(&resources[0]), second(&resources[1]), third(&resources[2]);
    ASSERT_EQ(first.Open(&descs[0]), 1);
    ASSERT_EQ(second.Open(&descs[1]), 1);
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 2u);
    {
        ErrorLog log;
        // A refused Open returns 0 and does not raise the count, so the same object can try again
        // later.
        EXPECT_EQ(third.Open(&descs[2]), 0);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0].first, 8);
        EXPECT_EQ(log.Reports()[0].second, "There are currently more than 2 Streaming Source playing at the same time "
                                           "!\n->Res 0x102 cannot be started because 0x100 and 0x101 are already "
                                           "being streamed.\n");
    }
    // The first stream's reading completes: it no longer counts.
    std::vector<uint8_t> out(4000);
    uint32_t got = 0, total = 0;
    int32_t r = SND_C_NodeData;
    // Three reads of 1000 bytes cover the file, and the buffer has room for one more request. The
    // bound stops the loop if no end comes.
    for (int i = 0; i < 10 && r != SND_C_NodeEndReached; ++i)
    {
        MixBlock block{1000, out.data() + total};
        r = first.GetData(&block, &got, nullptr);
        total += got;
    }
    EXPECT_EQ(total, 3000u);
    EXPECT_EQ(out[2999], 1);
    // The count drops when the reading is complete, although the stream object still exists.
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 1u);
    EXPECT_EQ(third.Open(&descs[2]), 1);
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 2u);
}

TEST_F(StreamSources, ShortFileAndMissingFile)
{
    SndToolResource resource;
    resource.m_ulId = 7;
    SndSourceDesc desc = Desc(0, 5000); // the file has 3000 bytes
    resource.m_stSource = desc;
    {
        SStream stream(&resource);
        ASSERT_EQ(stream.Open(&desc), 1);
        // Created after Open, so it holds just what the reading reports.
        ErrorLog log;
        std::vector<uint8_t> out(6000);
        uint32_t got = 0, total = 0;
        int32_t r = SND_C_NodeData;
        // Four reads of 700 bytes and one of 200 use up the file. Running out before the promised
        // 5000 gives a normal end and one report, not a node error.
        for (int i = 0; i < 20 && r != SND_C_NodeEndReached && r != SND_C_NodeError; ++i)
        {
            MixBlock block{700, out.data() + total};
            r = stream.GetData(&block, &got, nullptr);
            total += got;
        }
        EXPECT_EQ(r, SND_C_NodeEndReached);
        EXPECT_EQ(total, 3000u);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0].first, 13);
        EXPECT_NE(log.Reports()[0].second.find("s0.str"), std::string::npos);
    }
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 0u); // destroyed: no longer counted
    SndSourceDesc missing = Desc(9);
    SStream none(&resource);
    EXPECT_EQ(none.Open(&missing), 0);
    // An Open that fails takes no place in the count.
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 0u);
}

TEST_F(StreamSources, StreamedSamplePitchIsClampedAtEachSetParams)
{
    SndToolResource resource;
    resource.m_ulId = 0x77;
    resource.m_ulType = TYPE_SAMPLE;
    resource.m_ulCodec = 1;
    resource.m_uwChannels = 1;
    resource.m_ulRate = 22050;
    resource.m_stSource = Desc(1);
    SndPar par{};
    // A pitch of 1.5, above the 1.0 a streamed resource may have.
    par.rPitch = 3 * SND_C_RealOne / 2;
    par.ucPan = 64;
    par.ulFlags = SND_C_ParFlag2D;
    const SndFormat mix{SND_C_FormatPCM, 16, 2, 44100};
    const std::string text =
        "Pitch factor cannot be greater than 1.0 for streamed resource 0x77.\nPitch ratio will be clamp to 1.0)";
    // In place before the voice is made, because creation applies the parameters and sends the
    // first report.
    ErrorLog log;
    ToolVoice* voice = nullptr;
    ASSERT_EQ(CreateToolVoice(&voice, &resource.m_stSource, &mix, &resource, &par), 0);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0], std::make_pair(29, text));
    EXPECT_EQ(voice->SetParams(&par), 0);
    ASSERT_EQ(log.Reports().size(), 2u);
    EXPECT_EQ(log.Reports()[1].second, text);
    // 22050 Hz into 44100 Hz at pitch 1.0 is half a source frame per output frame: 2048 with 4096
    // as one. A pitch of 1.5 would give 3072.
    EXPECT_EQ(static_cast<SampleVoice*>(voice)->GetChain()->GetResampler()->GetStep(), 2048u); // pitch 1.0
    // The stream plays: 1500 frames of the file's bytes, widened.
    std::vector<int16_t> buffer(2 * 4000);
    uint32_t got = 0, total = 0;
    int32_t r = SND_C_NodeData;
    // Starved means that no data was ready, not that the stream ended, so the loop asks again. The
    // sound needs about 30 of the 50 calls.
    for (int i = 0; i < 50 && (r == SND_C_NodeData || r == SND_C_NodeNearEnd || r == SND_C_NodeStarved); ++i)
    {
        MixBlock block{100, buffer.data() + 2 * total};
        r = voice->GetOutputNode()->Render(&block, &got, nullptr);
        total += got;
    }
    EXPECT_EQ(r, SND_C_NodeEndReached);
    // 3000 bytes hold 1500 16-bit mono frames, and doubling the rate makes about 3000 of them.
    EXPECT_NEAR(total, 3000, 8);
    // Two file bytes of value 2 form one sample.
    EXPECT_EQ(buffer[100], 0x0202);
    ReleaseToolVoice(&voice);
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 0u);
}

TEST_F(StreamSources, OpenedAgainCountsOnce)
{
    SndToolResource resource;
    resource.m_ulId = 0x31;
    const SndSourceDesc first = Desc(0), second = Desc(2);
    SStream stream(&resource);
    ASSERT_EQ(stream.Open(&first), 1);
    // The second Open on the same object replaces the first file, so the stream keeps a single
    // place in the count.
    ASSERT_EQ(stream.Open(&second), 1);
    EXPECT_EQ(SND_fn_ulGetParallelStreamCount(), 1u);
    std::vector<uint8_t> out(3000);
    MixBlock block{3000, out.data()};
    uint32_t got = 0;
    stream.GetData(&block, &got, nullptr);
    EXPECT_EQ(out[0], 3); // the second file's bytes
}
