// The companion's countdown mark and voice list as level scripts set them.
#include "CompanionSettings.h"
#include "PCClock.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr SCR_tdst_Var CompanionVars[] = {
    {"mk_VoiceList", 40, SCR_C_Int},
    {"mf_CountdownMark", 308, SCR_C_Float, 1, 0, 0xbf800000},
};

class CompanionSettings : public LoaderTest
{
protected:
    void TearDown() override
    {
        g_PCClock = PCClock();
        LoaderTest::TearDown();
    }
};
} // namespace

TEST_F(CompanionSettings, CountdownStartsOnceAndStopsOnZero)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* companion = bench.Object(0x0d000700, CompanionVars);
    float& mark = *reinterpret_cast<float*>(fix::ScriptBench::Vars(companion) + 308);
    g_PCClock.m_f_TotalSeconds = 12.0f;
    struct Step
    {
        int32_t Status;
        float Clock, Expected;
    } steps[] = {
        {0, 12.0f, -1.0f},                    // stopping a stopped countdown keeps it stopped
        {1, 12.0f, 12.0f},                    // started at once
        {1, 15.0f, 12.0f},                    // a running countdown keeps its time
        {0, 16.0f, -1.0f}, {2, 20.0f, 20.0f}, // any status but 0 starts it
    };
    for (const Step& s : steps)
    {
        g_PCClock.m_f_TotalSeconds = s.Clock;
        fn_SetCompanionCountdown(companion, s.Status);
        EXPECT_EQ(mark, s.Expected) << s.Status << " at " << s.Clock;
    }
    fn_SetCompanionVoiceList(companion, 417);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(companion) + 40), 417);
}
