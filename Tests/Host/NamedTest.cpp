// Named mutexes and events between this process and a second one.
#include "Win32.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
// The peer program, driven line by line through pipes.
class Peer
{
public:
    Peer()
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(VAREK_HOST_PEER, VAREK_HOST_PEER, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_to = fdopen(in[1], "w");
        m_from = fdopen(out[0], "r");
    }
    ~Peer()
    {
        if (m_to != nullptr)
            std::fclose(m_to);
        if (m_from != nullptr)
            std::fclose(m_from);
        if (m_pid > 0)
        {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    std::string Ask(const std::string& command)
    {
        std::fprintf(m_to, "%s\n", command.c_str());
        std::fflush(m_to);
        char line[256] = {};
        if (std::fgets(line, sizeof line, m_from) == nullptr)
            return "<gone>";
        line[std::strcspn(line, "\n")] = '\0';
        return line;
    }
    // Ends the peer at once, as a crash would, and waits for it.
    void Die()
    {
        std::fprintf(m_to, "die 3\n");
        std::fflush(m_to);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    FILE* m_to = nullptr;
    FILE* m_from = nullptr;
};

// Names of our own, so that runs side by side never meet.
std::string Name(const char* base)
{
    return std::string("VarekTest_") + base + "_" + std::to_string(getpid());
}

TEST(NamedObjects, LauncherMutexSeenFromTheOtherProcess)
{
    const std::string launcher = Name("Launcher");
    // Nobody holds it: opening fails, and creating makes a new one.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, launcher.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    Peer peer;
    EXPECT_EQ(peer.Ask("mutex " + launcher + " 0"), "0 0");

    // The game's start-up: create and close at once, and look at the error.
    HANDLE h = CreateMutexA(nullptr, FALSE, launcher.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(h));
    HANDLE opened = OpenMutexA(SYNCHRONIZE, FALSE, launcher.c_str());
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);

    // Once the launcher lets go, the object is gone.
    EXPECT_EQ(peer.Ask("close 0"), "1");
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, launcher.c_str()), nullptr);
    h = CreateMutexA(nullptr, FALSE, launcher.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(h);
}

TEST(NamedObjects, SingleInstanceMutexAndAnOwnerThatDies)
{
    const std::string game = Name("Game");
    HANDLE mine = CreateMutexA(nullptr, TRUE, game.c_str());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    {
        // A second instance: the handle comes, with "already exists".
        Peer second;
        EXPECT_EQ(second.Ask("mutex " + game + " 1"), "0 183");
        // It is ours, not theirs.
        EXPECT_EQ(second.Ask("wait 0 0"), "258");
        EXPECT_EQ(second.Ask("release 0"), "0 288");
        EXPECT_TRUE(ReleaseMutex(mine));
        EXPECT_EQ(second.Ask("wait 0 10000"), "0");
        // The peer ends holding it: the next owner hears it was abandoned.
        second.Die();
    }
    EXPECT_EQ(WaitForSingleObject(mine, 10000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(mine));
    CloseHandle(mine);

    // A crashed holder leaves nothing behind.
    {
        Peer crashing;
        EXPECT_EQ(crashing.Ask("mutex " + game + " 1"), "0 0");
        crashing.Die();
    }
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, game.c_str()), nullptr);
}

TEST(NamedObjects, WatchdogEventsBetweenProcesses)
{
    const std::string heartbeat = Name("Watchdog");
    const std::string pause = heartbeat + "_PAUSE";
    // The game's two events: heartbeat set, pause clear, both manual.
    HANDLE beat = CreateEventA(nullptr, TRUE, TRUE, heartbeat.c_str());
    HANDLE paused = CreateEventA(nullptr, TRUE, FALSE, pause.c_str());
    ASSERT_NE(beat, nullptr);
    ASSERT_NE(paused, nullptr);

    Peer launcher;
    EXPECT_EQ(launcher.Ask("openevent " + heartbeat), "0 0");
    EXPECT_EQ(launcher.Ask("event " + pause + " 1 0"), "1 183");
    // The launcher sees the heartbeat, resets it and waits for the next one.
    EXPECT_EQ(launcher.Ask("wait 0 0"), "0");
    EXPECT_EQ(launcher.Ask("wait 0 0"), "0"); // manual: stays set
    EXPECT_EQ(launcher.Ask("reset 0"), "1");
    EXPECT_EQ(WaitForSingleObject(beat, 0), WAIT_TIMEOUT);
    EXPECT_EQ(launcher.Ask("wait 0 20"), "258");
    EXPECT_TRUE(SetEvent(beat));
    EXPECT_EQ(launcher.Ask("wait 0 10000"), "0");

    // The pause event, set by the game, seen by the launcher with a short wait.
    EXPECT_EQ(launcher.Ask("wait 1 5"), "258");
    EXPECT_TRUE(SetEvent(paused));
    EXPECT_EQ(launcher.Ask("wait 1 5"), "0");
    // And the other way: the launcher sets, the game's wait ends.
    EXPECT_TRUE(ResetEvent(paused));
    EXPECT_EQ(launcher.Ask("set 1"), "1");
    EXPECT_EQ(WaitForSingleObject(paused, 10000), WAIT_OBJECT_0);

    // A name already used by another kind is refused.
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, pause.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(beat);
    CloseHandle(paused);
}

TEST(NamedObjects, AutoResetNamedEventInAMixedWait)
{
    const std::string name = Name("Auto");
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, name.c_str());
    HANDLE local = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Peer peer;
    EXPECT_EQ(peer.Ask("openevent " + name), "0 0");
    HANDLE both[] = {local, ev};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(peer.Ask("set 0"), "1");
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10000), WAIT_OBJECT_0 + 1);
    // Taken: auto-reset, for both processes.
    EXPECT_EQ(peer.Ask("wait 0 0"), "258");
    SetEvent(local);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), WAIT_TIMEOUT);
    EXPECT_EQ(peer.Ask("set 0"), "1");
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    CloseHandle(ev);
    CloseHandle(local);
}
} // namespace

namespace
{
TEST(NamedObjects, LongAndOddNamesStayDistinct)
{
    const std::string base = Name("Long") + std::string(200, 'x') + "\\/:*";
    HANDLE a = CreateEventA(nullptr, TRUE, FALSE, (base + "1").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE same = OpenEventA(EVENT_ALL_ACCESS, FALSE, (base + "1").c_str());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, (base + "2").c_str()), nullptr);
    SetEvent(same);
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    // Names are case-sensitive.
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, Name("long").c_str()), nullptr);
    CloseHandle(same);
    CloseHandle(a);
    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, (base + "1").c_str()), nullptr);
}
} // namespace
