// The program's global objects: made before its entry in the fixed order,
// the marked ones destroyed after it returns, in the reverse order.
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Row
{
    int Step;
    bool DestroyedAtExit;
};

// step, destroyed at exit
constexpr Row kTable[] = {
    {1, false}, {2, true},   {3, true},   {4, true},   {5, false},  {6, true},  {7, false}, {8, true},
    {9, true},  {10, false}, {11, true},  {12, false}, {13, true},  {14, true}, {15, true}, {16, true},
    {17, true}, {18, false}, {19, true},  {20, true},  {21, false}, {22, true}, {23, true}, {24, true},
    {25, true}, {26, true},  {27, false}, {28, true},  {29, true},
};

struct Trace
{
    std::vector<int> Made;
    std::vector<int> Destroyed;
    size_t FirstDestroyedLine = 0;
    size_t LastOtherLine = 0;
};

Trace Parse(const std::string& err)
{
    Trace t;
    std::istringstream in(err);
    std::string line;
    for (size_t n = 1; std::getline(in, line); n++)
    {
        int step = 0;
        if (std::sscanf(line.c_str(), "static: made %d", &step) == 1)
            t.Made.push_back(step);
        else if (std::sscanf(line.c_str(), "static: destroyed %d", &step) == 1)
        {
            t.Destroyed.push_back(step);
            if (!t.FirstDestroyedLine)
                t.FirstDestroyedLine = n;
        }
        else
            t.LastOtherLine = n;
    }
    return t;
}
} // namespace

TEST(StaticInit, TheProgramMakesItsObjectsInTableOrderAndDestroysTheMarkedOnesInReverse)
{
    // Without data the game gives its error and returns from its entry point
    // as a normal run does.
    const apptest::GameFolder folder(false);
    auto env = apptest::HeadlessEnvironment(false);
    env.emplace_back("VAREK_STATIC_TRACE", "1");
    const apptest::Result r = apptest::Run({folder.Game().string()}, env);
    ASSERT_NE(r.ExitCode, -1) << r.Err;

    std::vector<int> made;
    std::vector<int> destroyed;
    for (const Row& row : kTable)
    {
        made.push_back(row.Step);
        if (row.DestroyedAtExit)
            destroyed.insert(destroyed.begin(), row.Step);
    }
    const Trace t = Parse(r.Err);
    EXPECT_EQ(t.Made, made) << r.Err;
    EXPECT_EQ(t.Destroyed, destroyed) << r.Err;
    // Nothing is destroyed before the program's own last word.
    EXPECT_GT(t.FirstDestroyedLine, t.LastOtherLine) << r.Err;
}
