// The run trace of a traced key that is no object of the world: the world's
// own file is loaded under its key, and told as an object it would be read
// as one.
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(TraceRun, AKeyThatIsNoObjectOfTheWorldIsNotTold)
{
    apptest::GameFolder folder;
    char world[16];
    std::snprintf(world, sizeof world, "%08x", fix::kTrainingWorld);
    apptest::SteppedRun run(folder, "TraceInput.txt", {{"VAREK_TRACE_OBJECT", world}});
    ASSERT_TRUE(run.WorldShown().Valid()) << run.Err();
    ASSERT_TRUE(run.Shoot(0.5).Valid()) << run.Err();
    const std::string out = run.Out();
    EXPECT_NE(out.find("Varek: main actor at"), std::string::npos) << out;
    EXPECT_EQ(out.find("Varek: object"), std::string::npos) << out;
}
