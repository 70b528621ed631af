// The play list, the loading of records and the questions by type, over the
// recording manager.
#include <gtest/gtest.h>

#include "ErrorLog.h"
#include "LayerTest.h"
#include "sndcomposite.h"
#include "sndopt.h"
#include "sndthrd.h"
#include "ToolSample.h"
#include "sndxdtool.h"

namespace
{
// The fixture adds nothing of its own; the project, the recording manager and the play parameters
// come from LayerTest.
class ResourceLayer : public LayerTest
{
};

TEST_F(ResourceLayer, PlayListHolds256PlaysAndReusesTheLowestFreeEntry)
{
    const uint32_t leaf = m_Project.AddLeaf();
    std::vector<ResourcePlayHandle> plays;
    // Each play takes one entry of the list, so this loop fills all 256.
    for (int i = 0; i < 256; ++i)
        plays.push_back(PlayResource(m_Project[leaf], 0, &m_Par, 0, nullptr));
    for (ResourcePlayHandle h : plays)
        ASSERT_NE(h, SND_C_NoResourcePlay);
    EXPECT_EQ(plays[0], reinterpret_cast<ResourcePlayHandle>(GetPlayEntry(0)));
    ErrorLog log;
    EXPECT_EQ(PlayResource(m_Project[leaf], 0, &m_Par, 0, nullptr), SND_C_NoResourcePlay);
    EXPECT_TRUE(log.Has(23));
    // Entry 200 is freed before entry 7, yet the next play gets 7 and the one after it 200: the
    // search goes by position in the list, not by the order of freeing.
    EXPECT_EQ(StopPlay(plays[200]), 1);
    EXPECT_EQ(StopPlay(plays[7]), 1);
    EXPECT_EQ(StopPlay(plays[7]), 0); // already freed
    EXPECT_EQ(PlayResource(m_Project[leaf], 0, &m_Par, 0, nullptr), plays[7]);
    EXPECT_EQ(PlayResource(m_Project[leaf], 0, &m_Par, 0, nullptr), plays[200]);
    // The two refilled entries gave back the same handle values, so this loop ends all 256 plays.
    for (ResourcePlayHandle h : plays)
        StopPlay(h);
}

TEST_F(ResourceLayer, AnEndedPlayIsFreedByItsNextUpdate)
{
    const uint32_t leaf = m_Project.AddLeaf();
    const ResourcePlayHandle h = PlayResource(m_Project[leaf], 0, &m_Par, 0, nullptr);
    ASSERT_NE(h, SND_C_NoResourcePlay);
    EXPECT_EQ(UpdatePlay(h, &m_Par, nullptr), 1);
    EXPECT_EQ(IsPlayAlive(h), 1);
    EXPECT_EQ(GetPlayPosition(h), 0x8000);
    // Only the manager's voices end here; the play entry stays taken until a call on the handle
    // notices it.
    m_pManager->EndAll();
    EXPECT_EQ(UpdatePlay(h, &m_Par, nullptr), 0);
    EXPECT_EQ(GetPlayEntry(0)->ulFree, 1u);
    EXPECT_EQ(UpdatePlay(h, &m_Par, nullptr), 0);
    EXPECT_EQ(IsPlayAlive(h), 0);
    // The recording manager would answer 0x8000 even for a dead voice, so the unknown time shows
    // that the stale handle is refused before the manager is asked.
    EXPECT_EQ(GetPlayPosition(h), SND_C_UnknownTime);
    PausePlay(h); // stale: nothing happens
    EXPECT_EQ(IsPlayAlive(SND_C_NoResourcePlay), 0);
    EXPECT_EQ(IsPlayAlive(h + 3), 0); // not an entry's address
}

TEST_F(ResourceLayer, RefusesUnloadedResourcesAndUnknownTypes)
{
    ErrorLog log;
    // The type is a known one and only pLoaded is null, so the refusal comes from the loaded
    // check.
    SndResRecord unloaded{0x20005, TYPE_SILENCE, nullptr};
    EXPECT_EQ(PlayResource(&unloaded, 0, &m_Par, 0, nullptr), SND_C_NoResourcePlay);
    ASSERT_FALSE(log.Reports().empty());
    EXPECT_EQ(log.Reports().back().second, "The sound resource 0x20005 is not loaded.");
    SndToolResource any;
    // Here pLoaded is set, so the play gets as far as the choice by type, where 7 has no case.
    SndResRecord strange{1, 7, &any};
    EXPECT_EQ(PlayResource(&strange, 0, &m_Par, 0, nullptr), SND_C_NoResourcePlay);
    EXPECT_TRUE(log.Has(24));
    EXPECT_EQ(GetPlayEntry(0)->ulFree, 1u); // the failed plays used no entry
    EXPECT_EQ(GetResourceDurationByType(&strange), SND_C_UnknownTime);
    uint32_t flags = 0;
    GetResourceFlags(&unloaded, &flags);
    EXPECT_EQ(flags, 0x4C4B400u);
    EXPECT_TRUE(log.Has(20));
}

TEST_F(ResourceLayer, StopBeforeUnloadStopsThePlaysOfThatResource)
{
    // Two resources play at once, to show that the stop picks its plays by resource and leaves the
    // other voice alive.
    const uint32_t a = m_Project.AddLeaf(), b = m_Project.AddLeaf();
    const ResourcePlayHandle pa = PlayResource(m_Project[a], 0, &m_Par, 0, nullptr);
    const ResourcePlayHandle pb = PlayResource(m_Project[b], 0, &m_Par, 0, nullptr);
    ErrorLog log;
    EXPECT_EQ(SND_fn_vStopBeforeUnLoadResSnd(m_Project[a]), 1);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(m_pManager->AliveCount(), 1u);
    EXPECT_EQ(GetPlayEntry(0)->ulFree, 0u); // kept until the front end asks
    // This question is what releases the entry: the voice is already dead, but ulFree turns from 0
    // to 1 only across this call.
    EXPECT_EQ(IsPlayAlive(pa), 0);
    EXPECT_EQ(GetPlayEntry(0)->ulFree, 1u);
    EXPECT_EQ(IsPlayAlive(pb), 1);
    StopPlay(pb);
}

TEST_F(ResourceLayer, ChannelListFromTheProjectTable)
{
    EXPECT_EQ(BuildChannelIdList(nullptr, 0), nullptr);
    // A table entry is 260 bytes, a name from byte 0 and the channel id at byte 256, so the second
    // entry starts at 260 and its id lies at 260 + 256 = 516.
    std::vector<uint8_t> table(2 * 260);
    std::memcpy(table.data(), "drums", 6);
    const uint32_t ids[2] = {5, 9};
    std::memcpy(table.data() + 256, &ids[0], 4);
    std::memcpy(table.data() + 260, "strings", 8);
    std::memcpy(table.data() + 516, &ids[1], 4);
    InitSettings();
    ASSERT_NE(BuildChannelIdList(table.data(), 2), nullptr);
    ASSERT_NE(FindChannelValues(9), nullptr);
    // A listed id has a values entry that starts with a count of 0, while an id missing from the
    // table gives null.
    EXPECT_EQ(FindChannelValues(9)->ulCount, 0u);
    EXPECT_EQ(FindChannelValues(7), nullptr);
    EXPECT_EQ(BuildChannelIdList(table.data(), 0), nullptr);
    EXPECT_EQ(FindChannelValues(9), nullptr); // a count of 0 leaves no list
    FreeSettings();
}

TEST_F(ResourceLayer, SilenceAndMultiTrackRecordsFromTheirDescriptors)
{
    DataBlock block;
    // Two tracks of five words each, with the frame rate first. The block was empty, so the offset
    // returned is 0.
    const uint32_t tracks = block.Add({22050, 0x00010010, 1, 0, 0, 44100, 0x00020010, 3, 0, 0});
    Descriptor mt(0x30001, 13);
    mt.Put(12, tracks).Put(24, 4).Put(28, 0xFFFFFFFE).Put(32, 2).Put(36, 1).Put(96, 400).Put(100, 44100);
    SndResRecord r{};
    const uint8_t coded[4] = {};
    // The block has to be set before the descriptor is read, because the descriptor names its
    // track table only by an offset into it.
    SND_fn_vSetResourceDataBlock(block.aBytes.data(), uint32_t(block.aBytes.size()));
    ASSERT_NE(DescribeResource(mt.Data(), &r, const_cast<uint8_t*>(coded)), nullptr);
    // The tracks differ in rate so that the source of the duration shows: 44100 / 22050 gives 2
    // seconds, while the second track's 44100 Hz would give 1.
    EXPECT_EQ(GetResourceDurationByType(&r), 2 << 16); // 44100 frames at the first track's 22050 Hz
    EXPECT_EQ(GetResourceChannelCount(&r), 2u);
    EXPECT_EQ(GetResourceLoopState(&r), 2);
    EXPECT_EQ(IsResourceStreamed(&r), 1);
    uint32_t flags = 0;
    GetResourceFlags(&r, &flags);
    EXPECT_EQ(flags, 4u);
    // Unloading clears both the pointer and the type, which lets the same record be described
    // again below.
    SND_fn_vUnLoadResBinarySnd(&r);
    EXPECT_EQ(r.pLoaded, nullptr);
    EXPECT_EQ(r.ulType, 0u);

    // The block holds ten words, 40 bytes. From offset 16 only 24 are left, and two tracks of 20
    // bytes need 40.
    mt.Put(12, 16); // the table runs past the data
    EXPECT_EQ(DescribeResource(mt.Data(), &r, const_cast<uint8_t*>(coded)), nullptr);

    Descriptor silence(0x30002, 15);
    // A silence carries its duration directly in 16.16 seconds: 0x18000 is 1.5.
    silence.Put(24, 0x18000);
    EXPECT_EQ(LoadResourceNow(silence.Data(), &r, nullptr, nullptr), 1);
    EXPECT_EQ(GetResourceDurationByType(&r), 0x18000);
    EXPECT_EQ(GetResourceLoopState(&r), 1);
    SND_fn_vUnLoadResBinarySnd(&r);
    EXPECT_EQ(PollResourceLoad(0), 0);
}

TEST_F(ResourceLayer, SampleQuestionsOfTheToolFacade)
{
    SndSampleResource sample{};
    DS3DResource& r = sample.stRenderer;
    r.m_ulType = TYPE_SAMPLE;
    // 44100 frames at 22050 Hz last 2 seconds, and 176400 bytes make 4 bytes a frame for the two
    // channels.
    r.m_ulTotalFrames = 44100;
    r.m_ulFrameRate = 22050;
    r.m_uwChannels = 2;
    r.m_ulTotalBytes = 176400;
    r.m_bLoop = 1;
    r.m_pLoaded = &r;
    SndResRecord record{0x70001, TYPE_SAMPLE, &sample};
    EXPECT_EQ(GetResourceDuration(&sample), 2 << 16);
    EXPECT_EQ(GetResourceDurationByType(&record), 2 << 16);
    EXPECT_EQ(GetResourceChannelCount(&record), 2u);
    EXPECT_EQ(IsResourceLooped(&sample), 1);
    EXPECT_EQ(GetResourceSize(&sample), 176400u);
    // The loop state is not a yes or no: it is 2 for this looping sample and 1 for the silence in
    // the test above.
    EXPECT_EQ(GetResourceLoopState(&record), 2);
    uint32_t flags = 0;
    GetResourceFlags(&record, &flags);
    EXPECT_EQ(flags, 4u); // held in memory
    r.m_bStreamed = r.m_bSoftware = 1;
    // Cleared first, so that the bit from the previous question cannot show up in this answer.
    flags = 0;
    GetResourceFlags(&record, &flags);
    EXPECT_EQ(flags, 1u);
    EXPECT_EQ(IsResourceStreamed(&record), 1);
    SndToolResource silence;
    silence.m_ulType = TYPE_SILENCE;
    EXPECT_EQ(GetResourceDuration(&silence), SND_C_UnknownTime); // samples only
    EXPECT_EQ(GetMaxMultiTrackChannel(&silence), 0);
    UnloadSampleTool(&sample); // no renderer here: the record forgets it was loaded
    EXPECT_EQ(r.m_ulType, 0u);
    EXPECT_EQ(r.m_pLoaded, nullptr);
}
} // namespace
