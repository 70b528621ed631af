// A SornMan's sword in the running program: the hero walks into the
// spawner's sector and stands while the SornMen strike him; after a blow
// (his traced life drops) and its flash, the heads-up display's life bar is
// shorter by that blow: its fill ends where his new life puts it, short of
// where it ended before.
#include "LifeBar.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingSpawner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// His life points at full life.
constexpr float kSornManBlowFullLife = 100.0f;
} // namespace

TEST(SornManBlowRun, ASornMansBlowShortensTheLifeBar)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "SornManBlowInput.txt");
    apptest::Screenshot shot = run.WorldShown();
    ASSERT_TRUE(shot.Valid()) << "the hero never showed";

    // Forward until a SornMan shows, then he stands.
    run.Keys("0 key down W\n");
    bool came = false;
    for (int i = 0; i < 400 && !came; i++)
    {
        shot = run.Shoot(0.1);
        ASSERT_TRUE(shot.Valid()) << "the game ended on the walk";
        came = apptest::Shows(shot, fix::kTrainingSpawnSornManColour);
    }
    run.Keys("0 key up W\n");
    ASSERT_TRUE(came) << "no SornMan came";

    // The bar's fill reaches its right end down to 43 of his 100 points: it
    // shortens only below that. A blow's worth at a time his life goes down
    // while he stands; once it is under 40, the bar is read, then again
    // after the next blow.
    apptest::MainActorPlace him;
    std::string lives;
    const auto nextBlow = [&](int from)
    {
        for (int i = 0; i < 240; i++)
        {
            if (!run.Shoot(0.25).Valid() || !run.MainActor(&him))
                return false;
            lives += " " + std::to_string(him.Life);
            if (him.Life >= 0 && him.Life < from)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(run.MainActor(&him));
    ASSERT_GT(him.Life, 40) << "his life was not traced";
    while (him.Life > 40)
        ASSERT_TRUE(nextBlow(him.Life)) << "the blows stopped; lives:" << lives;
    ASSERT_GT(him.Life, 0) << lives;
    // A blow restarts the bar's glow, which pales it for about a second, and
    // its glide: the bar is read once his life has stood still for 1.5 s
    // (the other SornMan may strike meanwhile).
    const auto settled = [&](float* fill)
    {
        apptest::Screenshot at;
        int life = him.Life, still = 0;
        for (int i = 0; i < 120 && still < 6; i++)
        {
            at = run.Shoot(0.25);
            ASSERT_TRUE(at.Valid() && run.MainActor(&him));
            if (him.Life == life)
                still++;
            else
            {
                lives += " " + std::to_string(him.Life);
                life = him.Life;
                still = 0;
            }
        }
        ASSERT_EQ(still, 6) << "his life never stood still for 1.5 s; lives:" << lives;
        *fill = apptest::LifeBarFillSeen(at);
        EXPECT_NEAR(*fill, apptest::LifeBarFillEnd(static_cast<float>(him.Life) / kSornManBlowFullLife), 0.04f)
            << "at life " << him.Life << "; lives:" << lives;
    };
    float before = 0.0f, after = 0.0f;
    settled(&before);
    const int lifeBefore = him.Life;
    ASSERT_TRUE(nextBlow(lifeBefore)) << "no further blow; lives:" << lives;
    settled(&after);
    run.Stop();
    EXPECT_LT(after, before - 0.05f) << "life " << lifeBefore << " -> " << him.Life << ", the bar " << before
                                     << " -> " << after;
}
