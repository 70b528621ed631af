// The registry of global objects: each made once on first use, its step
// recorded, and the marked ones destroyed at exit newest first.
#include "PCStaticInit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
std::string g_Log;

template <int Id> struct Logged
{
    Logged() { g_Log += "made" + std::to_string(Id) + " "; }
    ~Logged() { g_Log += "gone" + std::to_string(Id) + " "; }
};

std::string Tail(int32_t (*read)(int32_t*, int32_t), int32_t n)
{
    int32_t steps[64];
    const int32_t count = read(steps, 64);
    std::string s;
    for (int32_t i = count > n ? count - n : 0; i < count && i < 64; i++)
        s += std::to_string(steps[i]) + " ";
    return s;
}

// Runs last at exit (registered before the objects are made): what the
// objects' destruction left behind decides the exit code.
void CheckAtExit()
{
    const bool logged = g_Log == "made51 made52 made53 gone53 gone51 ";
    const bool recorded = Tail(&PCStaticInit_DestroyedSteps, 2) == "53 51 ";
    _exit(logged && recorded ? 0 : 3);
}

// The child's whole run: make three rows, use one again, then exit.
[[noreturn]] void MakeRowsAndExit()
{
    std::atexit(&CheckAtExit);
    Logged<51>& first = PCStaticObject<Logged<51>, 51, true>::Get();
    PCStaticObject<Logged<52>, 52, false>::Get();
    PCStaticObject<Logged<53>, 53, true>::Get();
    // Later uses reach the same object and make nothing.
    if (&PCStaticObject<Logged<51>, 51, true>::Get() != &first || g_Log != "made51 made52 made53 " ||
        Tail(&PCStaticInit_MadeSteps, 3) != "51 52 53 ")
        _exit(2);
    std::exit(0);
}
} // namespace

TEST(PCStaticInit, FirstUseMakesOnceAndExitDestroysMarkedRowsNewestFirst)
{
    EXPECT_EXIT(MakeRowsAndExit(), ::testing::ExitedWithCode(0), "");
}
