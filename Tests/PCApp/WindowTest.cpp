// The window procedure: closing only while the loop runs, activation, the
// smallest size.
#include "ENGloop.h"
#include "MNUmenus.h"
#include "PCAppMain.h"
#include "WORreset.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a real popup window whose messages go to PCApp_WndProc, so its creation and
// destruction run through the procedure too. The tests then mostly call the procedure directly and
// read its effect from the ENG_ and PCApp_ globals. Those outlive a test, which is why TearDown
// clears the loop flags.
class WindowProcTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PCApp_WndProc;
        wc.lpszClassName = "KvtVelmTest";
        RegisterClassA(&wc);
        // CreateWindowA sends the creation messages before it returns, so the procedure has
        // already run by the time m_Window is assigned.
        m_Window =
            CreateWindowA("KvtVelmTest", "Quillmoor", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_Window, nullptr);
    }
    void TearDown() override
    {
        ENG_gi_LoopRunning = ENG_gi_QuitRequest = ENG_gi_AppInactive = 0;
        DestroyWindow(m_Window);
        // A window class cannot be unregistered while a window of it exists, so this must follow
        // DestroyWindow.
        UnregisterClassA("KvtVelmTest", nullptr);
    }
    HWND m_Window = nullptr;
};

TEST_F(WindowProcTest, CreationRecordsTheWindowAndDestructionForgetsIt)
{
    EXPECT_EQ(PCApp_gh_MainWindow, m_Window);
    DestroyWindow(m_Window);
    EXPECT_EQ(PCApp_gh_MainWindow, nullptr);
}

// Closing asks the loop to quit; the window stays until shutdown destroys it.
TEST_F(WindowProcTest, CloseRequestsTheQuitOnlyWhileTheLoopRuns)
{
    // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so SC_CLOSE | 3 (0xF063)
    // must still count as SC_CLOSE (0xF060).
    const struct
    {
        UINT Message;
        WPARAM W;
    } closes[] = {{WM_CLOSE, 0}, {WM_QUIT, 0}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_SYSCOMMAND, SC_CLOSE | 3}};
    for (const auto& c : closes)
        for (int running : {0, 1})
        {
            ENG_gi_LoopRunning = running;
            ENG_gi_QuitRequest = 0;
            // The result doubles as the answer: 1 when the request was taken, 0 when no loop is
            // there to act on it.
            EXPECT_EQ(PCApp_WndProc(m_Window, c.Message, c.W, 0), running) << c.Message;
            EXPECT_EQ(ENG_gi_QuitRequest, running) << c.Message;
            EXPECT_TRUE(IsWindow(m_Window));
        }

    // The loop runs here, so a quit request that stays 0 is due to the command and not to a
    // stopped loop.
    ENG_gi_LoopRunning = 1;
    ENG_gi_QuitRequest = 0;
    const WPARAM minimise = 0xF020;
    PCApp_WndProc(m_Window, WM_SYSCOMMAND, minimise, 0);
    EXPECT_EQ(ENG_gi_QuitRequest, 0);
}

TEST_F(WindowProcTest, DeactivationPausesAndActivationResumesWithoutAFrontEndHoldingTheGame)
{
    for (bool withMenus : {false, true})
    {
        PCMenuManager menus;
        ENG_gpo_MenuManager = withMenus ? &menus : nullptr;
        PCApp_WndProc(m_Window, WM_ACTIVATEAPP, 0, 0);
        EXPECT_EQ(ENG_gi_AppInactive, 1);
        PCApp_WndProc(m_Window, WM_ACTIVATEAPP, 1, 0);
        EXPECT_EQ(ENG_gi_AppInactive, 0);
        // menus dies at the end of each pass, so the global must let go of it first.
        ENG_gpo_MenuManager = nullptr;
    }
}

TEST_F(WindowProcTest, SmallestTrackingSizeIs100)
{
    // Windows passes this structure by pointer for the procedure to fill in; it starts zeroed, so
    // the 100s can come only from the procedure.
    MINMAXINFO info{};
    EXPECT_EQ(PCApp_WndProc(m_Window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_EQ(info.ptMinTrackSize.x, 100);
    EXPECT_EQ(info.ptMinTrackSize.y, 100);
}
} // namespace
