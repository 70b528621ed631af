/*
 * Checks how the error manager routes reports to category outputs, shows message boxes and turns
 * their answers into results, and how box styles translate to Win32 flags. The fixture swaps
 * capturing outputs into the process-wide manager and installs a hook that records each box and
 * answers from a script. A report passes through the output first and then, unless silenced,
 * through the hook. Since manager, hook and scripted lists are shared by the tests, SetUp resets
 * them and TearDown puts the former outputs back.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Win32.h"
#include "base/ErrorManager.h"
#include "base/MessageBox.h"

namespace
{
struct Box
{
    std::string caption, text;
    UINT type;
};
std::vector<Box> g_boxes;
std::deque<int> g_answers; // Win32 answers, in order

// Takes the scripted answers from the front, one per box, and falls back to IDOK when the script
// has run out.
int ScriptedBox(const char* caption, const char* text, UINT type)
{
    g_boxes.push_back({caption, text, type});
    int answer = IDOK;
    if (!g_answers.empty())
    {
        answer = g_answers.front();
        g_answers.pop_front();
    }
    return answer;
}

struct CaptureOutput : ErrorOutput
{
    CaptureOutput() : ErrorOutput(false) {}
    // Stores a copy of the text, so later reports cannot change what was captured.
    void Output(const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Routes a fresh category to a captured output and scripts the boxes.
class ErrorManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_em = ErrorManager::GetInstance();
        ASSERT_NE(m_em, nullptr);
        // The manager outlives the single test, so a category added by an earlier one is found
        // again here; a negative index means the name is unknown.
        m_category = m_em->FindCategory("Test");
        if (m_category < 0)
            m_category = m_em->AddCategory(ErrorManager::Category_Base, "Test");
        // Both outputs are read before they are replaced, because TearDown needs them to undo the
        // change.
        m_savedOutput = m_em->GetOutput(m_category);
        m_savedDefault = m_em->GetOutput(ErrorManager::Category_Default);
        m_em->SetOutput(m_category, &m_output);
        m_em->SetOutput(ErrorManager::Category_Default, &m_defaultOutput);
        g_boxes.clear();
        g_answers.clear();
        host::SetMessageBoxHook(ScriptedBox);
    }
    // Runs before the fixture's members are destroyed, so the manager lets go of the two captured
    // outputs while they still exist.
    void TearDown() override
    {
        host::SetMessageBoxHook(nullptr);
        m_em->SetOutput(m_category, m_savedOutput);
        m_em->SetOutput(ErrorManager::Category_Default, m_savedDefault);
    }

    ErrorManager* m_em = nullptr;
    int32_t m_category = -1;
    CaptureOutput m_output, m_defaultOutput;
    ErrorOutput* m_savedOutput = nullptr;
    ErrorOutput* m_savedDefault = nullptr;
};
} // namespace

TEST_F(ErrorManagerTest, StartsWithRootDefaultAndBase)
{
    EXPECT_STREQ(m_em->GetCategoryName(0), "Root");
    EXPECT_EQ(m_em->GetCategoryParent(0), -1);
    EXPECT_STREQ(m_em->GetCategoryName(1), "Default");
    EXPECT_EQ(m_em->GetCategoryParent(1), 0);
    EXPECT_STREQ(m_em->GetCategoryName(2), "Base");
    EXPECT_EQ(m_em->GetCategoryParent(2), 0);
    EXPECT_EQ(m_em->GetCategoryParent(m_category), ErrorManager::Category_Base);
}

// Replacing an output drops one reference and takes another. The counts fall to 0 here on a
// fixture member and a stack object, so reaching zero must not delete such an output.
TEST_F(ErrorManagerTest, OutputsAreCountedReferences)
{
    CaptureOutput other;
    m_em->SetOutput(m_category, &other);
    EXPECT_EQ(m_output.GetRefCount(), 0);
    EXPECT_EQ(other.GetRefCount(), 1);
    m_em->SetOutput(m_category, &m_output);
    EXPECT_EQ(other.GetRefCount(), 0);
}

TEST_F(ErrorManagerTest, FormatMessageIsBoundedAndTakesNull)
{
    EXPECT_STREQ(m_em->FormatMessage(nullptr), "");
    EXPECT_STREQ(m_em->FormatMessage("at 0x%08X", 0xABCu), "at 0x00000ABC");
    const std::string longText(3000, 'x');
    // The limit is 2047 characters; the rest of the 3000 is dropped.
    EXPECT_EQ(std::string(m_em->FormatMessage("%s", longText.c_str())), longText.substr(0, 2047));
}

// The same text reaches the output and the box. The second button, No, is preselected, and only a
// Yes lets the call return.
TEST_F(ErrorManagerTest, FatalAnsweredYesReturns32)
{
    g_answers = {IDYES};
    EXPECT_EQ(m_em->Fatal(m_category, "Broken", "base/x", 179), nok::Answer_Yes);
    const std::string text =
        "\nFatal Error\n\nMessage: Broken\n\nFilename: base/x\nLineNo: 179\n\nDo you want to debug ?\n";
    ASSERT_EQ(m_output.texts.size(), 1u);
    EXPECT_EQ(m_output.texts[0], text);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Error");
    EXPECT_EQ(g_boxes[0].text, text);
    EXPECT_EQ(g_boxes[0].type, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2 | MB_TOPMOST);
    EXPECT_FALSE(m_em->IsDialogOpen());
}

// Index 1000 belongs to no category, so the report lands in the output of Default, and the null
// message is printed as "None".
TEST_F(ErrorManagerTest, ReportsOutOfRangeCategoriesInDefault)
{
    g_answers = {IDYES};
    m_em->Fatal(1000, nullptr, "f", 1);
    ASSERT_EQ(m_defaultOutput.texts.size(), 1u);
    EXPECT_NE(m_defaultOutput.texts[0].find("Message: None\n"), std::string::npos);
    EXPECT_TRUE(m_output.texts.empty());
}

TEST_F(ErrorManagerTest, WarningAnswers)
{
    const std::string text = "Low\n\nFilename: f.cpp\nLineNo: 12\n\nPress 'Retry' to debug\n";
    struct Case
    {
        std::vector<int> answers;
        uint32_t expected;
        bool stopsAfter;
        size_t boxes;
    };
    // Retry returns after one box. Ignore brings up a second question: Yes keeps the warning
    // alive, while No sets the caller's flag so that later calls stay quiet. The result is then
    // the answer to the second box, not Ignore.
    const Case cases[] = {
        {{IDRETRY}, nok::Answer_Retry, false, 1},
        {{IDIGNORE, IDYES}, nok::Answer_Yes, false, 2},
        {{IDIGNORE, IDNO}, nok::Answer_No, true, 2},
    };
    for (const Case& c : cases)
    {
        g_boxes.clear();
        m_output.texts.clear();
        g_answers.assign(c.answers.begin(), c.answers.end());
        // Reset for each case, because the flag is read as well as written: a true left by one
        // case would suppress the boxes of the next.
        bool stop = false;
        EXPECT_EQ(m_em->Warning(m_category, &stop, "Low", "f.cpp", 12), c.expected);
        EXPECT_EQ(stop, c.stopsAfter);
        ASSERT_EQ(g_boxes.size(), c.boxes);
        EXPECT_EQ(g_boxes[0].caption, "Warning");
        EXPECT_EQ(g_boxes[0].text, text);
        EXPECT_EQ(g_boxes[0].type, MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON3 | MB_TOPMOST);
        if (c.boxes == 2)
        {
            EXPECT_EQ(g_boxes[1].text, "Do you want to see again any new occurence of this warning ?");
            EXPECT_EQ(g_boxes[1].type, MB_YESNO | MB_DEFBUTTON1 | MB_TOPMOST);
        }
        EXPECT_EQ(m_output.texts, std::vector<std::string>{text});
    }
}

// With the flag already set on entry, the text is still written, but the box is skipped and the
// result is Ignore.
TEST_F(ErrorManagerTest, SilencedWarningStillWritesButShowsNoBox)
{
    bool stop = true;
    EXPECT_EQ(m_em->Warning(m_category, &stop, "Low", "f.cpp", 12), nok::Answer_Ignore);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(m_output.texts.size(), 1u);
}

TEST_F(ErrorManagerTest, WarningTextIsBounded)
{
    bool stop = true;
    const std::string longText(5000, 'w');
    m_em->Warning(m_category, &stop, longText.c_str(), "f.cpp", 1);
    ASSERT_EQ(m_output.texts.size(), 1u);
    // The limit covers the composed text, not just the message: 5000 letters use up all 2047
    // characters, and the file name and line number no longer fit.
    EXPECT_EQ(m_output.texts[0], longText.substr(0, 2047));
}

namespace
{
// While the box is up: is the dialog marked open, and does it stay so after a
// report made from inside it (a window message handled by the modal loop)?
struct NestedProbe
{
    ErrorManager* em;
    int32_t category;
    bool openDuringBox, openAfterNested;
};
// Global because the hook receives nothing but the box's own arguments.
NestedProbe g_probe;

int NestedReportBox(const char*, const char*, UINT)
{
    g_probe.openDuringBox = g_probe.em->IsDialogOpen();
    // Silences the inner warning. Without it the warning would open a box, call this hook again
    // and recurse without end.
    bool stop = true;
    g_probe.em->Warning(g_probe.category, &stop, "inner", "f.cpp", 2);
    g_probe.openAfterNested = g_probe.em->IsDialogOpen();
    return IDYES;
}
} // namespace

TEST_F(ErrorManagerTest, DialogStaysOpenThroughANestedReport)
{
    // Filled before the hook is installed, since the hook uses the manager pointer and category
    // from here.
    g_probe = {m_em, m_category, false, false};
    host::SetMessageBoxHook(NestedReportBox);
    EXPECT_EQ(m_em->Fatal(m_category, "outer", "f.cpp", 1), nok::Answer_Yes);
    EXPECT_TRUE(g_probe.openDuringBox);
    EXPECT_TRUE(g_probe.openAfterNested);
    EXPECT_FALSE(m_em->IsDialogOpen());
    ASSERT_EQ(m_output.texts.size(), 2u);
    // The outer report is written before its box opens, so the inner one comes second. The search
    // is anchored at position 0 and therefore tests for a prefix.
    EXPECT_EQ(m_output.texts[1].rfind("inner", 0), 0u);
}

using ErrorManagerDeathTest = ErrorManagerTest;

TEST_F(ErrorManagerDeathTest, FatalAnsweredNoAndWarningAbortEndTheProcess)
{
    // In this style the child is forked and goes straight on into the statement, so it keeps the
    // outputs and the hook that SetUp installed.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The answers are scripted inside the statement, so they change only the child's copy of the
    // list. Answering No to a fatal error, or Abort to a warning, ends the process with code 255.
    EXPECT_EXIT(
        {
            g_answers = {IDNO};
            m_em->Fatal(m_category, "m", "f", 1);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EXIT(
        {
            g_answers = {IDABORT};
            m_em->Warning(m_category, nullptr, "m", "f", 1);
        },
        testing::ExitedWithCode(255), "");
}

// ---------------------------------------------------------------------------

TEST(MessageBox, StylesMapToBoxesAndAnswers)
{
    struct Case
    {
        uint32_t style;
        UINT type;
        uint32_t defaultAnswer;
    };
    // The low bits of a style are the sum of the answers its buttons can give, the middle bits
    // pick the icon and the top bits the default button. 0x4000010D holds 1 + 4 + 8, which is
    // Abort, Ignore and Retry, then 0x100 for the warning icon and 0x40000000 for the third
    // button. That button is Ignore, so Ignore is the default answer.
    const Case cases[] = {
        {16, MB_OK | MB_TOPMOST, nok::Answer_Ok},
        {0x20000860, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2 | MB_TOPMOST, nok::Answer_No},
        {0x4000010D, MB_ABORTRETRYIGNORE | MB_ICONWARNING | MB_DEFBUTTON3 | MB_TOPMOST, nok::Answer_Ignore},
        {0x10000060, MB_YESNO | MB_TOPMOST, nok::Answer_Yes},
        {10 | 512, MB_RETRYCANCEL | MB_ICONINFORMATION | MB_TOPMOST, nok::Answer_Retry},
        {0x20000000 | 18 | 1024, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST, nok::Answer_Cancel},
        {0x40000062, MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_TOPMOST, nok::Answer_Cancel},
    };
    host::SetMessageBoxHook(ScriptedBox);
    for (const Case& c : cases)
    {
        g_boxes.clear();
        nok::MessageBox(c.style, "c", "t");
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0].type, c.type) << std::hex << c.style;
        EXPECT_EQ(nok::DefaultAnswer(c.style), c.defaultAnswer) << std::hex << c.style;
    }

    const std::pair<int, uint32_t> answers[] = {{IDOK, 16},    {IDCANCEL, 2}, {IDABORT, 1}, {IDRETRY, 8},
                                                {IDIGNORE, 4}, {IDYES, 32},   {IDNO, 64}};
    // Style 98 is 64 + 32 + 2, a Yes, No and Cancel box, yet all seven Win32 answers are fed
    // through it: the translation depends on the returned code alone, not on the buttons shown.
    for (const auto& [system, ours] : answers)
    {
        g_answers = {system};
        EXPECT_EQ(nok::MessageBox(98, "c", "t"), ours);
    }
    host::SetMessageBoxHook(nullptr);
}

TEST(MessageBoxDeathTest, UnknownButtonsOrDefaultAreProgrammingErrors)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // 17 is 16 + 1, OK with Abort, a combination no box offers. The next style asks for a third
    // default button on a box with only Yes and No.
    EXPECT_DEATH(nok::DefaultAnswer(17), "unknown buttons");
    EXPECT_DEATH(nok::DefaultAnswer(0x40000060), "default button beyond");
}
