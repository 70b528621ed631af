// The MultiTrack chunk stream: header checks, chunks shared by the tracks,
// starved reads and the end of the stream.
#include <gtest/gtest.h>

#include <cstring>

#include "ErrorLog.h"
#include "NodeDoubles.h"
#include "SChunkStream.h"
#include "SoundCodecWriter.h"

namespace
{
// The values step by 7 and wrap at 256. With the seeds 1 and 50 the two tracks differ at every
// index, so bytes handed to the wrong track show up.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

// Connects a chunk stream to scripted bytes and registers one consumer per track. It owns all of
// them.
struct Stream
{
    explicit Stream(std::vector<uint8_t> data, uint32_t tracks = 2) : source(std::move(data))
    {
        EXPECT_EQ(CreateChunkStream(&chunks, tracks), 0);
        EXPECT_EQ(chunks->Connect(&source), 0);
        consumers.resize(tracks, nullptr);
        for (uint32_t t = 0; t < tracks; ++t)
        {
            // The node only serves as the track's identity: GetData finds the track by the
            // consumer's pointer.
            consumers[t] = new PcmNode({}, 1, 22050);
            EXPECT_EQ(chunks->RegisterTrack(consumers[t], t), 0);
        }
        chunks->SetReadAhead(300);
    }
    ~Stream()
    {
        // The stream goes first, as it was given pointers to the consumers and to the source,
        // which both outlive it this way.
        delete chunks;
        for (ToolNode* c : consumers)
            delete c;
    }
    int32_t Get(uint32_t track, uint32_t n, std::vector<uint8_t>* out)
    {
        std::vector<uint8_t> buffer(n);
        MixBlock block{n, buffer.data()};
        uint32_t got = 0;
        const int32_t r = chunks->GetData(&block, &got, consumers[track]);
        // Only the bytes reported as delivered are appended, so a starved or failed read that
        // reports 0 leaves the collected data as it was.
        if (out)
            out->insert(out->end(), buffer.begin(), buffer.begin() + got);
        return r;
    }
    ScriptedBytes source;
    SChunkStream* chunks = nullptr;
    std::vector<ToolNode*> consumers;
};

fix::MultiTrackLayout TwoTracks()
{
    fix::MultiTrackLayout layout;
    // Track 0 has 1000 - 28 = 972 bytes in chunks and needs four of 256; track 1 has 700 and needs
    // three. The longer one sets the number of chunks.
    layout.aTracks = {Bytes(1000, 1), Bytes(700, 50)};
    layout.aInitialBytes = {28, 0};
    layout.ulTrackBytesPerChunk = 256;
    return layout;
}
} // namespace

TEST(ChunkStream, TracksShareTheChunksTheyLoad)
{
    const fix::MultiTrackLayout layout = TwoTracks();
    const std::vector<uint8_t> data = fix::WriteMultiTrack(layout);
    Stream s(data);
    std::vector<uint8_t> got[2];
    int32_t last[2] = {0, 0};
    // A track drops out once it answers 4. Track 0 needs 10 reads of 100 and track 1 needs 8 of
    // 90, so the limit of 40 rounds only stops a stream that hangs.
    for (int round = 0; round < 40 && (last[0] != 4 || last[1] != 4); ++round)
        for (uint32_t t = 0; t < 2; ++t)
            if (last[t] != 4)
                last[t] = s.Get(t, t ? 90 : 100, &got[t]);
    EXPECT_EQ(got[0], layout.aTracks[0]);
    EXPECT_EQ(got[1], layout.aTracks[1]);
    EXPECT_EQ(s.chunks->GetChunksRead(), 4u); // ceil(972 / 256): each chunk read once for both tracks
    EXPECT_EQ(s.chunks->GetRingSize(), 4u);   // twice ceil(300 / 256)
    EXPECT_EQ(s.chunks->GetState(), uint32_t(SND_C_NodeFinished));
    EXPECT_EQ(s.Get(0, 10, nullptr), SND_C_NodeEnded);
}

TEST(ChunkStream, HeaderMismatchFailsForGood)
{
    struct Case
    {
        uint32_t word, value;
    };
    // Version 3, a track count other than the voice's, a chunk header size
    // that does not fit the track count, a third word not above 32.
    for (const Case& c : {Case{0, 3}, Case{1, 3}, Case{4, 16}, Case{2, 32}})
    {
        std::vector<uint8_t> data = fix::WriteMultiTrack(TwoTracks());
        // Words are 32 bits wide, so word 4 is at byte 16. One word of a valid file is spoiled at
        // a time.
        std::memcpy(data.data() + 4 * c.word, &c.value, 4);
        Stream s(data);
        ErrorLog log;
        // Connecting succeeded in the constructor: the header is checked only when the first data
        // is asked for.
        EXPECT_EQ(s.Get(0, 100, nullptr), SND_C_NodeError);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0],
                  std::make_pair(13, std::string("You have an old MultiTrack version. Rebuild your MultiTrack files!")));
        // The error holds for both tracks, and it is not reported a second time.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s.Get(i % 2, 100, nullptr), SND_C_NodeError);
        EXPECT_EQ(log.Reports().size(), 1u);
    }
}

TEST(ChunkStream, ChunksAreChecked)
{
    const fix::MultiTrackLayout layout = TwoTracks();
    // The header takes 32 bytes, the table 8 and track 0's initial data 28, so the first chunk
    // starts at byte 68.
    const size_t chunkStart = 32 + 8 + 28;
    {
        // A track byte count that runs past the chunk.
        std::vector<uint8_t> data = fix::WriteMultiTrack(layout);
        // 600 is more than the 2 * 256 = 512 track bytes a chunk can hold.
        const uint32_t big = 600;
        std::memcpy(data.data() + chunkStart + 12 + 4, &big, 4);
        Stream s(data);
        ErrorLog log;
        EXPECT_EQ(s.Get(0, 100, nullptr), SND_C_NodeError);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0].second, "Current chunk (ID = 1) is not valid, invalid data taken from source");
        EXPECT_EQ(s.Get(1, 100, nullptr), SND_C_NodeError);
    }
    {
        // The source never says it ended.
        Stream s(fix::WriteMultiTrack(layout));
        s.source.m_EndsWith = SND_C_NodeData;
        ErrorLog log;
        std::vector<uint8_t> got;
        int32_t r = 0;
        // Ten reads deliver the track; the limit of 30 keeps a missing end from looping forever.
        for (int i = 0; i < 30 && r != SND_C_NodeEndReached; ++i)
            r = s.Get(0, 100, &got);
        EXPECT_EQ(got, layout.aTracks[0]);
        ASSERT_EQ(log.Reports().size(), 1u);
        EXPECT_EQ(log.Reports()[0],
                  std::make_pair(8, std::string("Problem found with stream source, C_END_OF_STREAM never returned!!")));
    }
}

TEST(ChunkStream, StarvedReadsGiveBackAndResume)
{
    const fix::MultiTrackLayout layout = TwoTracks();
    Stream s(fix::WriteMultiTrack(layout));
    std::vector<uint8_t> got[2];
    ASSERT_EQ(s.Get(0, 100, &got[0]), SND_C_NodeData); // header, table, first chunk
    ASSERT_EQ(got[0].size(), 100u);
    // Track 0 needs the second chunk: the source is not ready.
    s.source.m_Script = {SND_C_NodeStarved};
    // The track has 28 + 256 = 284 bytes at hand and 100 are used, so 300 more need the second
    // chunk. The source starves once, and the read gives nothing rather than the 184 bytes it has.
    EXPECT_EQ(s.Get(0, 300, &got[0]), SND_C_NodeStarved);
    EXPECT_EQ(got[0].size(), 100u); // nothing taken
    EXPECT_EQ(s.Get(1, 50, &got[1]), SND_C_NodeStarved); // waits for track 0
    EXPECT_TRUE(got[1].empty());
    EXPECT_EQ(s.Get(0, 300, &got[0]), SND_C_NodeData);
    EXPECT_EQ(s.Get(1, 50, &got[1]), SND_C_NodeData);
    EXPECT_TRUE(std::equal(got[0].begin(), got[0].end(), layout.aTracks[0].begin()));
    EXPECT_TRUE(std::equal(got[1].begin(), got[1].end(), layout.aTracks[1].begin()));
    EXPECT_EQ(s.chunks->GetBytePosition(), 400 - 28); // chunk bytes of track 0, not its initial data
}

TEST(ChunkStream, TrackRegistration)
{
    SChunkStream* chunks = nullptr;
    EXPECT_EQ(CreateChunkStream(&chunks, 0), -1);
    ASSERT_EQ(CreateChunkStream(&chunks, 2), 0);
    PcmNode a({}, 1, 1), b({}, 1, 1);
    EXPECT_EQ(chunks->RegisterTrack(nullptr, 0), -1);
    EXPECT_EQ(chunks->RegisterTrack(&a, 2), -1);
    EXPECT_EQ(chunks->RegisterTrack(&a, 0), 0);
    EXPECT_EQ(chunks->RegisterTrack(&b, 0), -1);
    // The count can grow but not shrink.
    EXPECT_EQ(chunks->SetTrackCount(1), -1);
    EXPECT_EQ(chunks->SetTrackCount(3), 0);
    EXPECT_EQ(chunks->RegisterTrack(&b, 2), 0);
    ErrorLog log;
    ScriptedBytes source(fix::WriteMultiTrack(TwoTracks()));
    chunks->Connect(&source);
    std::vector<uint8_t> buffer(8);
    MixBlock block{8, buffer.data()};
    uint32_t got = 0;
    // Growing the count dropped the registration of a, so its read fails even though b was
    // registered afterwards.
    EXPECT_EQ(chunks->GetData(&block, &got, &a), SND_C_NodeError); // cleared by the new count
    EXPECT_EQ(log.Reports()[0], std::make_pair(8, std::string("Problem associating tracks!")));
    delete chunks;
}
