// The other process of the cross-process tests. One command per input line,
// one answer line each:
//   mutex NAME OWN | openmutex NAME | event NAME MANUAL INITIAL | openevent NAME
//       -> "<handle index> <last error>" or "fail <last error>"
//   set I | reset I | release I | close I -> "1" or "0 <last error>"
//   wait I MS -> the wait's result
//   die CODE -> ends at once, closing nothing
#include "Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<HANDLE> handles;
    char line[512];
    while (std::fgets(line, sizeof line, stdin) != nullptr)
    {
        char cmd[32] = {}, name[256] = {};
        int a = 0, b = 0;
        const int n = std::sscanf(line, "%31s %255s %d %d", cmd, name, &a, &b);
        if (n < 1)
            continue;
        const std::string c = cmd;
        HANDLE created = nullptr;
        bool creates = true;
        if (c == "mutex")
            created = CreateMutexA(nullptr, a != 0, name);
        else if (c == "openmutex")
            created = OpenMutexA(SYNCHRONIZE, FALSE, name);
        else if (c == "event")
            created = CreateEventA(nullptr, a != 0, b != 0, name);
        else if (c == "openevent")
            created = OpenEventA(EVENT_ALL_ACCESS, FALSE, name);
        else
            creates = false;
        if (creates)
        {
            const DWORD error = GetLastError();
            if (created == nullptr)
                std::printf("fail %u\n", error);
            else
            {
                handles.push_back(created);
                std::printf("%zu %u\n", handles.size() - 1, error);
            }
            continue;
        }
        const size_t i = static_cast<size_t>(std::atoi(name));
        HANDLE h = i < handles.size() ? handles[i] : nullptr;
        BOOL ok = FALSE;
        if (c == "set")
            ok = SetEvent(h);
        else if (c == "reset")
            ok = ResetEvent(h);
        else if (c == "release")
            ok = ReleaseMutex(h);
        else if (c == "close")
            ok = CloseHandle(h);
        else if (c == "wait")
        {
            std::printf("%u\n", WaitForSingleObject(h, static_cast<DWORD>(a)));
            continue;
        }
        else if (c == "die")
            _exit(std::atoi(name));
        else
        {
            std::printf("unknown\n");
            continue;
        }
        if (ok)
            std::printf("1\n");
        else
            std::printf("0 %u\n", GetLastError());
    }
    return 0;
}
