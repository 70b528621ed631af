// The companion in a spawner's fight (the world list "CompanionFight"): the
// hero walks into its sector, two SornMen come at him, and she, a few
// metres behind him, takes one of them for her target and raises her weapon
// at it (her aim actions) while she stays in the picture.
#include "CompanionFight.h"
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

// Her line of sight meets collision maps only: the fight's SornMen carry a
// body box (the Training spawner's do not, so that she keeps to where she is
// sent in the runs that cross its sector).
TEST(CompanionFightRun, WithTheSornMenAwakeSheAims)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "CompanionFightInput.txt", {{"VAREK_START_LIST", fix::kCompanionFightName}});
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
