/*
 * Checks that a measured tick span becomes rounded clock rates, and that the shared clock is
 * created once with rates that obey the same rounding.
 */
#include <gtest/gtest.h>

#include "base/Clock.h"

TEST(Clock, RatesRoundToWholeHundredThousands)
{
    struct Case
    {
        uint64_t span;
        uint64_t perSecond, perMillisecond, perMicrosecond;
    };
    // Ten times the span is rounded to the nearest 100000: 73334999 gives 733349990, which goes
    // down to 733300000, while one tick more gives 733350000 and goes up. The smaller rates are
    // whole divisions, so 733.4 becomes 733.
    const Case cases[] = {
        {299998765, 3000000000ull, 3000000, 3000},
        {73334999, 733300000ull, 733300, 733},
        {73335000, 733400000ull, 733400, 733},
        {0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const nok::Clock clock = nok::Clock::FromSpan(c.span);
        EXPECT_EQ(clock.m_ull_TicksPerSecond, c.perSecond) << c.span;
        EXPECT_EQ(clock.m_ull_TicksPerMillisecond, c.perMillisecond) << c.span;
        EXPECT_EQ(clock.m_ull_TicksPerMicrosecond, c.perMicrosecond) << c.span;
    }
}

TEST(Clock, CalibratesOnceOnFirstUse)
{
    nok::Clock* clock = nok::Clock::GetInstance();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(nok::Clock::GetInstance(), clock);
    EXPECT_EQ(nok::Clock::ms_pInstance, clock);
    EXPECT_GT(clock->m_ull_TicksPerSecond, 0u);
    EXPECT_EQ(clock->m_ull_TicksPerSecond % 100000, 0u);
    EXPECT_EQ(clock->m_ull_TicksPerMicrosecond, clock->m_ull_TicksPerSecond / 1000000);
}
