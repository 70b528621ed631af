// The script log prints nothing; a hook sees each report as one line.
#include "AIlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Lines;

void Keep(const char* line)
{
    g_Lines.emplace_back(line);
}
} // namespace

TEST(ScriptLog, TheHookReceivesEachReportFormattedAndNothingWithoutIt)
{
    g_Lines.clear();
    EmptyRoutine("unheard %d", 1);
    AI_gpfv_ScriptLogHook = Keep;
    EmptyRoutine("Varek->SetupZde : invalid mode index. %d", 7);
    EmptyRoutine("%s %.2f", "ratio", 0.5);
    // A report longer than a line is cut, never written past it.
    EmptyRoutine("%s", std::string(2000, 'x').c_str());
    AI_gpfv_ScriptLogHook = nullptr;
    EmptyRoutine("unheard again");
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_EQ(g_Lines[0], "Varek->SetupZde : invalid mode index. 7");
    EXPECT_EQ(g_Lines[1], "ratio 0.50");
    EXPECT_EQ(g_Lines[2], std::string(511, 'x'));
}
