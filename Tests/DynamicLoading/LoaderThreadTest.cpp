// The two threads hand control to each other and never run at once.
#include "cLoaderThread.h"
#include <atomic>
#include <gtest/gtest.h>

namespace
{
struct Shared
{
    cLoaderThread Thread;
    std::atomic<int32_t> Running{0}; // threads inside their work at this moment
    std::atomic<int32_t> Overlaps{0};
    std::atomic<int32_t> Spin{0};
    int32_t Steps = 0; // touched only by whichever thread holds control
    bool SawLoaderThread = false;
    bool Quit = false;

    void Work()
    {
        if (Running.fetch_add(1) != 0)
            Overlaps.fetch_add(1);
        // Long enough for a second thread to show up if the hand-over leaked.
        for (int32_t i = 0; i < 20000; ++i)
            Spin.fetch_add(1, std::memory_order_relaxed);
        Running.fetch_sub(1);
    }
};

DWORD WINAPI Body(LPVOID argument)
{
    auto* s = static_cast<Shared*>(argument);
    s->Thread.WaitFirstSlice();
    s->Thread.YieldToMain(); // the first slice only hands control back
    for (;;)
    {
        if (s->Quit)
        {
            s->Thread.Exit();
            return 0;
        }
        s->SawLoaderThread = s->Thread.IsLoaderThread();
        s->Work();
        ++s->Steps;
        s->Thread.YieldToMain();
    }
}
} // namespace

TEST(LoaderThread, EachSliceRunsOneStepWhileTheMainThreadWaits)
{
    Shared s;
    ASSERT_TRUE(s.Thread.Create(Body, &s));
    EXPECT_FALSE(s.Thread.IsLoaderThread());
    EXPECT_EQ(s.Thread.Exit(), 0); // not the loader thread: nothing happens

    s.Thread.RunLoader(); // first slice
    EXPECT_EQ(s.Steps, 0);
    for (int32_t frame = 1; frame <= 200; ++frame)
    {
        s.Work();
        s.Thread.RunLoader();
        ASSERT_EQ(s.Steps, frame);
    }
    EXPECT_TRUE(s.SawLoaderThread);
    EXPECT_EQ(s.Overlaps.load(), 0);

    s.Quit = true;
    s.Thread.RunLoader(); // the thread exits and hands control back
    EXPECT_TRUE(s.Thread.Join());
    EXPECT_EQ(s.Steps, 200);
}
