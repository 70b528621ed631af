// The Linux entry: the program runs as its Windows entry point would.
#include "PCAppMain.h"
#include "PCCrashReporter.h"

// Made before every other static object, so faults while they are made are
// reported too.
__attribute__((init_priority(101))) PCCrashReporter g_PCCrashReporter("Quillmoor", "Crash.log");

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
