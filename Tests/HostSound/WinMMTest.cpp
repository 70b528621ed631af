/*
 * Checks one-shot and periodic timers and the wave-out capability query. Each timer test that
 * expects a callback hands the address of its own Fired to the timer as the user value; Count
 * fills it in from the timer's thread while the test thread polls through WaitFor. The callback
 * writes through that address, so a timer has to be spent or killed before its Fired goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "WinMM.h"

namespace
{
struct Fired
{
    std::atomic<int> Count{0};
    std::atomic<UINT> Id{0};
    std::atomic<DWORD> Thread{0};
};

void CALLBACK Count(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    Fired* f = reinterpret_cast<Fired*>(user);
    f->Id = id;
    f->Thread = GetCurrentThreadId();
    // Raised last: a test that sees the new count also sees the Id and Thread stored before it.
    f->Count.fetch_add(1);
}

// Gives up after 5000 sleeps of at least 1 ms, about five seconds or more. The condition is
// evaluated once more for the result, so it should stay true once met.
template <class F> bool WaitFor(F done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(WinMM, OneShotTimerFiresOnceOnTheTimerThread)
{
    Fired fired;
    const DWORD before = timeGetTime();
    const UINT id = timeSetEvent(20, 0, Count, reinterpret_cast<DWORD_PTR>(&fired), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return fired.Count == 1; }));
    // Unsigned subtraction holds across a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32.
    EXPECT_GE(timeGetTime() - before, 20u);
    EXPECT_EQ(fired.Id, id);
    EXPECT_NE(fired.Thread, GetCurrentThreadId());
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(fired.Count, 1);
    // A fired one-shot is gone.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(WinMM, PeriodicTimerRunsUntilKilled)
{
    Fired fired;
    const UINT id = timeSetEvent(5, 0, Count, reinterpret_cast<DWORD_PTR>(&fired), TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return fired.Count >= 3; }));
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    // Once the kill returns no call is under way or to come.
    const int count = fired.Count;
    // Eight periods of 5 ms, enough for a surviving timer to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(fired.Count, count);
}

TEST(WinMM, KilledOneShotNeverFires)
{
    Fired fired;
    const UINT id = timeSetEvent(200, 0, Count, reinterpret_cast<DWORD_PTR>(&fired), TIME_ONESHOT);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fired.Count, 0);
    // A zero delay or a null callback yields id 0, the value the tests take as failure.
    EXPECT_EQ(timeSetEvent(0, 0, Count, 0, TIME_ONESHOT), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_ONESHOT), 0u);
}

TEST(WinMM, WaveOutCapsFollowTheAudioDriver)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WAVEOUTCAPSA caps{};
    ASSERT_EQ(waveOutGetDevCapsA(UINT_PTR(-1), &caps, sizeof(caps)), MMSYSERR_NOERROR);
    EXPECT_TRUE(caps.dwFormats & WAVE_FORMAT_4S16);
    EXPECT_EQ(caps.wChannels, 2);
    EXPECT_EQ(waveOutGetDevCapsA(7, &caps, sizeof(caps)), MMSYSERR_BADDEVICEID);
    // Changed within the same process, so the next query must follow the new driver, not the
    // earlier answer.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(waveOutGetDevCapsA(WAVE_MAPPER, &caps, sizeof(caps)), MMSYSERR_NODRIVER);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
}
} // namespace
