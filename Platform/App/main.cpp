// The Linux entry: the program runs as its Windows entry point would.
#include "PCAppMain.h"

namespace
{
// Runs before every other static constructor of the program.
struct StaticObjects
{
    StaticObjects() { PCApp_MakeStaticObjects(); }
};
__attribute__((init_priority(101))) StaticObjects g_StaticObjects;
} // namespace

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
