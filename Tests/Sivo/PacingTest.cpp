// The tool buffer's lead and lag on scripted cursors: 44100 Hz 16-bit stereo,
// a 69632-byte buffer, a 75 ms floor of 13230 bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RDPacing.h"
#include "Win32.h"

namespace
{
std::vector<std::string> g_Lines;
void Hear(const char* text)
{
    g_Lines.emplace_back(text);
}

class Pacing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Lines.clear();
        host::SetDebugOutputHook(&Hear);
        m_P.Reset(69632, 176400.0f);
    }
    void TearDown() override { host::SetDebugOutputHook(nullptr); }
    RDToolPacing m_P;
};

TEST_F(Pacing, StartLagsThenKeepsTheLead)
{
    // Nothing written yet: the cursor's first step passed the empty start.
    RDRoundPlan plan = m_P.Plan(0, 1764);
    EXPECT_TRUE(plan.bLag);
    EXPECT_EQ(plan.ulWriteOffset, 1024u);
    EXPECT_EQ(m_P.m_ulLead, 13230u); // 3 x 1764 lies below the floor
    EXPECT_EQ(plan.ulBlocks, 12u);
    ASSERT_EQ(g_Lines.size(), 1u);
    EXPECT_EQ(g_Lines[0], "Lag in RDSound3D tool buffer Driver:1764, Renderer:13230\n");
    m_P.Commit(plan.ulBlocks);
    EXPECT_EQ(m_P.m_ulNextWrite, 13312u);

    plan = m_P.Plan(1764, 3528);
    EXPECT_FALSE(plan.bLag);
    EXPECT_EQ(plan.ulWriteOffset, 13312u);
    EXPECT_EQ(plan.ulBlocks, 3u); // (13230 - (13312 - 3528)) / 1024
    m_P.Commit(plan.ulBlocks);

    const RDToolPacing before = m_P;
    plan = m_P.Plan(2000, 3528); // the write cursor has not moved: no work
    EXPECT_EQ(plan.ulBlocks, 0u);
    EXPECT_EQ(m_P.m_ulRoundsSinceGrowth, before.m_ulRoundsSinceGrowth);
    EXPECT_EQ(m_P.m_fAverageStep, before.m_fAverageStep);
    EXPECT_EQ(g_Lines.size(), 1u);
}

TEST_F(Pacing, LeadIsCutToTheFreePart)
{
    struct Case
    {
        uint32_t play, write, lead, blocks;
    };
    const Case cases[] = {
        {0, 60000, 9632, 9}, // 3 x 60000 cut to size - gap
        {0, 69000, 632, 0},  // less than one block fits: nothing written
    };
    for (const Case& c : cases)
    {
        m_P.Reset(69632, 176400.0f);
        const RDRoundPlan plan = m_P.Plan(c.play, c.write);
        EXPECT_EQ(m_P.m_ulLead, c.lead) << c.write;
        EXPECT_EQ(plan.ulBlocks, c.blocks) << c.write;
    }
}

TEST_F(Pacing, LagAcrossTheBufferEnd)
{
    struct Case
    {
        uint32_t next, write;
        bool lag;
        uint32_t offset;
    };
    // The last cursor sat near the end (68608); the new one wrapped to 2048.
    const Case cases[] = {
        {1024, 2048, true, 2048},  // passed the next write offset after the wrap
        {2048, 2048, true, 2048},  // stands on it
        {68608, 2048, true, 2048}, // the data ended at the last cursor
        {4096, 2048, false, 4096}, // still ahead
    };
    for (const Case& c : cases)
    {
        m_P.Reset(69632, 176400.0f);
        m_P.m_ulNextWrite = m_P.m_ulCopiedOffset = m_P.m_ulMixOffset = c.next;
        m_P.m_ulLastWriteCursor = 68608;
        const RDRoundPlan plan = m_P.Plan(1000, c.write);
        EXPECT_EQ(plan.bLag, c.lag) << c.next;
        EXPECT_EQ(plan.ulWriteOffset, c.offset) << c.next;
        EXPECT_EQ(plan.ulWriteOffset % 1024, 0u);
    }
}

TEST_F(Pacing, LeadFallsBackAfterAThousandRounds)
{
    uint32_t write = 0;
    auto round = [&](uint32_t step) {
        write = (write + step) % 69632;
        const RDRoundPlan plan = m_P.Plan((write + 69632 - 1764) % 69632, write);
        m_P.Commit(plan.ulBlocks);
        return plan;
    };
    // A driver stepping 1700 and 1828 bytes in turn, then one long step that
    // raises the lead and restarts the count.
    for (int i = 0; i < 50; ++i)
        round(i % 2 ? 1828 : 1700);
    EXPECT_EQ(m_P.m_ulLead, 13230u);
    round(20000);
    EXPECT_EQ(m_P.m_ulLead, 20000u);
    EXPECT_EQ(m_P.m_ulRoundsSinceGrowth, 0u);
    for (int i = 0; i < 1000; ++i)
    {
        const RDRoundPlan plan = round(i % 2 ? 1828 : 1700);
        EXPECT_FALSE(plan.bLag) << i;
    }
    EXPECT_EQ(m_P.m_ulLead, 20000u);
    round(1700); // the 1001st round without growth
    const float target = 3 * m_P.m_fAverageStep + 5 * m_P.m_fAverageJitter;
    EXPECT_LT(m_P.m_ulLead, 13230u);
    EXPECT_EQ(m_P.m_ulLead, static_cast<uint32_t>(target));
    EXPECT_EQ(m_P.m_ulRoundsSinceGrowth, 0u);
    round(1764);
    EXPECT_EQ(m_P.m_ulLead, 13230u); // the floor again
}
} // namespace
