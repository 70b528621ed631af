// The Linux entry: the program runs as its Windows entry point would.
#include "PCAppMain.h"

int main()
{
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
