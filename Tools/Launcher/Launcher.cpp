// Starts the game as its users do: holds the launcher's mutex for the whole
// run, starts the game with the given arguments, watches its heartbeat and
// reports how it ended in one line, with the code of its error file.
//
//   Launcher [--stall SECONDS] GAME [ARGUMENTS...]
//
// Exit codes: the game's own exit code; 128 + the signal for a game ended by
// a signal; 1 when the game could not be started or another launcher runs;
// 2 a wrong command line.

#include "PCApp.h"
#include "PCWatchdog.h"
#include "Win32.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
const char kUsage[] = "usage: Launcher [--stall SECONDS] GAME [ARGUMENTS...]\n"
                      "Starts GAME with ARGUMENTS while holding the launcher's mutex, watches its heartbeat and\n"
                      "reports how it ended with the code of its error file (KVTError.DAT beside GAME).\n"
                      "--stall: seconds without a heartbeat, while the game is not paused, before the launcher\n"
                      "reports that the game stopped beating (default 5).\n";

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(100);

struct Watch
{
    HANDLE Heartbeat = nullptr;
    HANDLE Pause = nullptr;
    Clock::time_point LastSign;
    int Beats = 0;
    int Stalls = 0;
    bool Stalled = false;
};

bool IsSet(HANDLE event)
{
    return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// A beat is taken and reset; a paused game is not expected to beat.
void Observe(Watch& w, double stallSeconds)
{
    const Clock::time_point now = Clock::now();
    if (IsSet(w.Heartbeat))
    {
        ResetEvent(w.Heartbeat);
        ++w.Beats;
        if (w.Stalled)
            std::fprintf(stderr, "Launcher: the game beats again\n");
        w.Stalled = false;
        w.LastSign = now;
        return;
    }
    if (IsSet(w.Pause))
    {
        w.LastSign = now;
        return;
    }
    const double silent = std::chrono::duration<double>(now - w.LastSign).count();
    if (!w.Stalled && silent > stallSeconds)
    {
        w.Stalled = true;
        ++w.Stalls;
        std::fprintf(stderr, "Launcher: the game has not beaten for %.1f s while not paused\n", silent);
    }
}

// The game's folder, where it keeps its error file.
std::string FolderOf(const std::string& game)
{
    const size_t cut = game.find_last_of('/');
    return cut == std::string::npos ? "." : cut == 0 ? "/" : game.substr(0, cut);
}

// The code of the error file: its four bytes, little-endian. Empty when the
// file is missing; a note when it does not hold exactly four bytes. A file
// older than the run (one the launcher could not remove, as in a read-only
// folder) is not this run's.
std::string ErrorFileCode(const std::string& path, const timespec& runStart)
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) == 0 &&
        (info.st_mtim.tv_sec < runStart.tv_sec ||
         (info.st_mtim.tv_sec == runStart.tv_sec && info.st_mtim.tv_nsec < runStart.tv_nsec)))
        return "no error file (an older one is left from an earlier run)";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return errno == ENOENT ? "no error file" : "error file unreadable: " + std::string(std::strerror(errno));
    unsigned char bytes[5];
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (n != 4)
        return "error file of " + std::to_string(n) + (n == 5 ? " or more" : "") + " bytes, not 4";
    const int32_t code =
        static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return "error file code " + std::to_string(code);
}

int Launch(double stallSeconds, char** gameArgs)
{
    HANDLE launcher = CreateMutexA(nullptr, TRUE, PCApp_LauncherMutexName);
    if (!launcher)
    {
        std::fprintf(stderr, "Launcher: cannot create the launcher's mutex (error %u)\n", GetLastError());
        return 1;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS)
    {
        CloseHandle(launcher);
        std::fprintf(stderr, "Launcher: another launcher is running: the game is started from that one\n");
        return 1;
    }

    // The game is paused until its start-up ends: it beats only from then on,
    // and its process may take a while to reach its first instruction.
    Watch w;
    // Events left by an earlier run are put back in their starting state;
    // fresh ones already are, and setting them again could undo what the
    // game (or a watcher) did the moment they appeared.
    w.Heartbeat = CreateEventA(nullptr, TRUE, FALSE, PCWatchdog_Name);
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        ResetEvent(w.Heartbeat);
    w.Pause = CreateEventA(nullptr, TRUE, TRUE, (std::string(PCWatchdog_Name) + PCWatchdog_PauseSuffix).c_str());
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        SetEvent(w.Pause);
    // What the game left last time is not this run's.
    const std::string game = gameArgs[0];
    const std::string errorFile = FolderOf(game) + "/" + PCApp_ErrorFileName;
    std::remove(errorFile.c_str());
    // The clock the file system stamps files with.
    timespec runStart{};
    clock_gettime(CLOCK_REALTIME_COARSE, &runStart);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, game.c_str(), nullptr, nullptr, gameArgs, environ);
    if (spawned != 0)
    {
        std::fprintf(stderr, "Launcher: cannot start %s: %s\n", game.c_str(), std::strerror(spawned));
        CloseHandle(w.Heartbeat);
        CloseHandle(w.Pause);
        CloseHandle(launcher);
        return 1;
    }
    std::printf("Launcher: started %s (process %d)\n", game.c_str(), static_cast<int>(child));
    std::fflush(stdout);

    w.LastSign = Clock::now();
    int status = 0;
    for (;;)
    {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR))
            break;
        Observe(w, stallSeconds);
        std::this_thread::sleep_for(kPoll);
    }
    Observe(w, stallSeconds);

    const std::string error = ErrorFileCode(errorFile, runStart);
    int code = 1;
    if (WIFEXITED(status))
    {
        code = WEXITSTATUS(status);
        std::printf("Launcher: the game ended with exit code %d, %s; %d heartbeats, %d stalls\n", code, error.c_str(),
                    w.Beats, w.Stalls);
    }
    else if (WIFSIGNALED(status))
    {
        code = 128 + WTERMSIG(status);
        std::printf("Launcher: the game was ended by signal %d (%s), %s; %d heartbeats, %d stalls\n", WTERMSIG(status),
                    strsignal(WTERMSIG(status)), error.c_str(), w.Beats, w.Stalls);
    }
    std::fflush(stdout);
    CloseHandle(w.Heartbeat);
    CloseHandle(w.Pause);
    CloseHandle(launcher);
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    double stall = 5.0;
    int first = 1;
    if (first < argc && (std::strcmp(argv[first], "-h") == 0 || std::strcmp(argv[first], "--help") == 0))
    {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (first < argc && std::strcmp(argv[first], "--stall") == 0)
    {
        char* end = nullptr;
        stall = first + 1 < argc ? std::strtod(argv[first + 1], &end) : -1.0;
        if (!end || *end != '\0' || !(stall > 0.0 && stall < 1e6))
        {
            std::fputs(kUsage, stderr);
            return 2;
        }
        first += 2;
    }
    if (first >= argc || argv[first][0] == '-')
    {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return Launch(stall, argv + first);
}
