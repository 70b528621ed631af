// Doubles of what the in-game interface calls, and the shared fixture.
#include "GUITestSupport.h"

#include "AIfunctions_msg.h"
#include "GUIprivate.h"
#include "INOjoy.h"
#include "Math/MATHstruct.h"
#include "PCLog.h"
#include "SOUNDbinding.h"
#include "base/Clock.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace guitest
{
Recorded g_Recorded;
}

using guitest::g_Recorded;

// Memory comes from malloc, so it must go back through GUI_Release and its free. The flag is read
// on each call, which lets a test switch failure on and off midway.
void* GUI_Allocate(size_t size)
{
    return g_Recorded.failAllocations ? nullptr : std::malloc(size);
}

void GUI_Release(void* p)
{
    std::free(p);
}

void PCMenuGlue_OnGameMessageBox(int32_t box, const char* text, int32_t choices)
{
    // A std::string must not be built from a null pointer, so null text is recorded as an empty
    // string.
    g_Recorded.boxes.push_back({box, text ? text : "", choices});
}

void PCLog_Printf(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    // At most 511 characters and the terminator fit; the rest of a longer line is cut, and Logged
    // cannot find it.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_Recorded.log.emplace_back(line);
}

int32_t INO_JoyJustPressed(int32_t, int32_t)
{
    ++g_Recorded.justPressedCalls;
    return 1;
}

int32_t INO_JoyJustReleased(int32_t, int32_t)
{
    return 1;
}

void INO_JoyGetStick(int32_t, int32_t, MATH_tdst_Vector* out)
{
    *out = {g_Recorded.stickX, g_Recorded.stickY, 0.0f};
}

int32_t AI_MSGGetCount(OBJ_tdst_GameObject*)
{
    return g_Recorded.messageCount;
}

void AI_MSGSend(OBJ_tdst_GameObject*, AI_tdst_Message*)
{
    // The total sent and the box's content are kept apart: AI_MSGGetCount answers with
    // messageCount, which a test may set beforehand.
    ++g_Recorded.messagesSent;
    ++g_Recorded.messageCount;
}

int32_t SOUND_PlayEvent(OBJ_tdst_GameObject*, SoundGroup, uint32_t, int32_t)
{
    ++g_Recorded.soundsPlayed;
    return 1;
}

namespace guitest
{
void GUITest::SetUp()
{
    // The reset comes before Create, so no failure flag, count or log line of an earlier test
    // reaches the new manager.
    g_Recorded = Recorded();
    ASSERT_NE(CGUIManager::Create(), nullptr);
}

void GUITest::TearDown()
{
    CGUIManager::Destroy();
    EXPECT_EQ(ENG_gpo_GUIManager, nullptr);
}

int32_t GUITest::PageWithItems(int32_t page, int32_t n, std::vector<int32_t>* items)
{
    CGUIPage* p = M().GetPage(page);
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t i = M().CreateItem(m_p_OwnerA);
        const int32_t s = M().CreateVisualSet(m_p_OwnerA);
        M().GetVisualSet(s)->AddElementAndRefresh(nullptr, "", 0, -1, 0, 0, 0, &zero, &zero);
        M().GetItem(i)->SetFocusVisualSet(M().GetVisualSet(s));
        p->AddItem(M().GetItem(i), 0, false);
        // Indices are appended; the caller's vector is not cleared first.
        if (items)
            items->push_back(i);
    }
    return page;
}

void GUITest::Frames(int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        M().Update();
}

void GUITest::Advance(double seconds)
{
    // Seconds become clock ticks with the fraction cut off: at 1000 ticks per second, 0.5 adds
    // 500. The value must not be negative, because the sum is unsigned.
    M().m_o_TransitionClock.m_ull_AccumulatedTicks +=
        static_cast<uint64_t>(seconds * static_cast<double>(nok::Clock::GetInstance()->m_ull_TicksPerSecond));
}

bool GUITest::Logged(const std::string& part) const
{
    for (const std::string& line : g_Recorded.log)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}
} // namespace guitest
