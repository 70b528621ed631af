// Waiting for a request on another thread than the one that ends it.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Win32.h"
#include "base/file/FileDevice.h"

namespace
{
// A request that the test ends by hand, as a device's worker would.
class HandRequest : public FileRequest
{
public:
    HandRequest() : FileRequest(nullptr, 0) {}
    ~HandRequest() override { WaitUntilFinished(); }
    void Execute() override { Finish(); }
};

enum class End
{
    Finish,
    Cancel,
    Fail,
};

void EndRequest(HandRequest* request, End end)
{
    if (end == End::Finish)
        request->Execute();
    else
        request->SetState(end == End::Cancel ? FileRequest::State_Cancelled : FileRequest::State_Failed);
}

struct Waiter
{
    std::atomic<int> Returned{0};
    std::atomic<int> Result{0};
    std::thread Thread;
};

void StartWaiter(Waiter* waiter, FileRequest* request, uint32_t milliseconds)
{
    waiter->Thread = std::thread(
        [=]
        {
            waiter->Result = request->Wait(milliseconds) ? 1 : 0;
            waiter->Returned = 1;
        });
}

TEST(FileRequest, WaitersSleepUntilTheRequestEndsAndAreWokenByIt)
{
    const End ends[] = {End::Finish, End::Cancel, End::Fail};
    const uint32_t expected[] = {FileRequest::State_Done, FileRequest::State_Cancelled, FileRequest::State_Failed};
    for (int e = 0; e < 3; ++e)
    {
        SCOPED_TRACE("end " + std::to_string(e));
        HandRequest request;
        // One without a limit, one with a limit far beyond the test.
        Waiter waiters[2];
        StartWaiter(&waiters[0], &request, 0);
        StartWaiter(&waiters[1], &request, 600000);
        Sleep(20);
        request.SetState(FileRequest::State_Running); // not an end
        Sleep(10);
        for (const Waiter& w : waiters)
            EXPECT_EQ(w.Returned, 0) << "still running";
        EndRequest(&request, ends[e]);
        for (Waiter& w : waiters)
        {
            w.Thread.join();
            EXPECT_EQ(w.Result, 1);
        }
        EXPECT_EQ(request.GetState(), expected[e]);
    }
}

TEST(FileRequest, AWaitWithALimitGivesUpWhenNothingEnds)
{
    HandRequest request;
    EXPECT_FALSE(request.Wait(15));
    EXPECT_EQ(request.GetState(), uint32_t(FileRequest::State_Queued));
    request.Execute();
    // Ended already: no wait at all, with or without a limit.
    EXPECT_TRUE(request.Wait(1));
    EXPECT_TRUE(request.Wait(0));
}

uint32_t SlowCallback(uintptr_t argument)
{
    Sleep(30);
    *reinterpret_cast<std::atomic<int>*>(argument) = 1;
    return 1;
}

// A finished read is marked done before it calls back: its waiter returns
// once the callback has run.
TEST(FileRequest, AWaitEndsAfterTheCallback)
{
    HandRequest request;
    std::atomic<int> called{0};
    request.SetCallback(&SlowCallback, reinterpret_cast<uintptr_t>(&called));
    std::thread worker([&] { request.Execute(); });
    while (request.GetState() != FileRequest::State_Done)
        Sleep(1);
    EXPECT_TRUE(request.Wait(0));
    EXPECT_EQ(called, 1);
    worker.join();
}

// A request's owner deletes it as soon as its wait returns, while the thread
// that ended it may still be on its way out.
TEST(FileRequest, TheOwnerMayDeleteTheRequestRightAfterTheWait)
{
    for (int i = 0; i < 200; ++i)
    {
        auto* request = new HandRequest;
        std::thread ender([=] { request->SetState(i % 2 ? FileRequest::State_Cancelled : FileRequest::State_Failed); });
        request->Wait(0);
        delete request;
        ender.join();
    }
}
} // namespace
