// The companion in the spawner's fight: the hero walks into its sector, the
// two SornMen come at him, and she, a few metres behind him, takes one of
// them for her target and raises her weapon at it (her aim actions) while
// she stays in the picture.
#include "SteppedRun.h"
#include "TrainingCompanion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
// Her aim actions: up, down, to her left and to her right.
constexpr int kCompanionAimFirst = 110;
constexpr int kCompanionAimLast = 113;
} // namespace

// Off: her sight ray meets collision maps only, and the sample's SornMen have
// none. A body box of a material whose flag the hero's zone flags carry
// (0x2000, set by his setup) lets him pass them while her ray meets them, and
// this run then passes (47 s); but the spawner's sector lies across the way
// south from the start, so in every Training run that walks through it she
// fights its SornMen instead of going where she is sent (the gate yard's
// second run, area 2500's keyed spot). Those runs must keep out of the sector
// first.
TEST(CompanionFightRun, DISABLED_WithTheSornMenAwakeSheAims)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionFightInput.txt");
    ASSERT_TRUE(run.WorldShown().Valid()) << "the hero never showed";

    // Five game seconds forward take him into the sector; then he stands.
    run.Keys("0 key down W\n+5 key up W\n");
    std::string actions;
    bool aimed = false, shown = false;
    // Bounded by the game's clock: a quarter second a shot, 25 s in all.
    for (int i = 0; i < 100 && !(aimed && shown); i++)
    {
        const apptest::Screenshot shot = run.Shoot(0.25);
        ASSERT_TRUE(shot.Valid()) << "the game ended; her actions:" << actions;
        std::array<float, 3> at{};
        int action = -1;
        if (!run.TracedObject(&at, &action))
            continue;
        actions += " " + std::to_string(action);
        if (action < kCompanionAimFirst || action > kCompanionAimLast)
            continue;
        aimed = true;
        shown = shown || apptest::Shows(shot, fix::kTrainingCompanionColour);
    }
    EXPECT_TRUE(aimed) << "she never aimed; her actions:" << actions;
    EXPECT_TRUE(shown) << "no shot showed her while she aimed; her actions:" << actions;
}
