// Start-up as the player meets it: the game runs as a child process in a
// folder of sample data, with this test holding the launcher's objects.
#include "ChildRun.h"
#include "DataArchiveWriter.h"
#include "PCWatchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace
{
using ::testing::HasSubstr;
using ::testing::Not;

// What a launcher holds while the game runs.
class LauncherObjects
{
public:
    // Without the mutex the two events still exist, so the game meets a missing launcher and
    // nothing else out of place; the "no launcher" case expects code 101 for it.
    explicit LauncherObjects(bool mutex = true)
    {
        if (mutex)
            m_h_Mutex = CreateMutexA(nullptr, TRUE, PCApp_LauncherMutexName);
        m_h_Heartbeat = CreateEventA(nullptr, TRUE, FALSE, PCWatchdog_Name);
        m_h_Pause = CreateEventA(nullptr, TRUE, FALSE, (std::string(PCWatchdog_Name) + PCWatchdog_PauseSuffix).c_str());
        // CreateEventA opens an event that already has this name and ignores the initial state
        // asked for. The resets make sure that a beat or a pause seen later was set after this
        // point.
        ResetEvent(m_h_Heartbeat);
        ResetEvent(m_h_Pause);
    }
    // The mutex handle is null when the constructor was told to leave it out, so null handles are
    // passed over.
    ~LauncherObjects()
    {
        for (HANDLE h : {m_h_Mutex, m_h_Heartbeat, m_h_Pause})
            if (h)
                CloseHandle(h);
    }
    // A wait of zero only looks. The event is of the manual reset kind, so looking does not clear
    // it: it stays set until TakeBeat, which has to be called before a further beat can be told
    // from this one.
    bool Beat() const { return WaitForSingleObject(m_h_Heartbeat, 0) == WAIT_OBJECT_0; }
    void TakeBeat() const { ResetEvent(m_h_Heartbeat); }
    bool Paused() const { return WaitForSingleObject(m_h_Pause, 0) == WAIT_OBJECT_0; }

private:
    HANDLE m_h_Mutex = nullptr;
    HANDLE m_h_Heartbeat = nullptr;
    HANDLE m_h_Pause = nullptr;
};

// The code as the error file holds it, low byte first: 300 is 0x12C and gives the bytes 2C 01 00
// 00.
std::string CodeBytes(uint32_t code)
{
    const char bytes[4] = {static_cast<char>(code), static_cast<char>(code >> 8), static_cast<char>(code >> 16),
                           static_cast<char>(code >> 24)};
    // The length is given because the bytes may hold zeros, at which a plain C string would end.
    return std::string(bytes, 4);
}

void Remove(const apptest::GameFolder& f, const char* name)
{
    std::filesystem::remove(f / name);
}
void FolderInstead(const apptest::GameFolder& f, const char* name)
{
    // The file has to go first: create_directory does not replace a file of the same name.
    std::filesystem::remove(f / name);
    std::filesystem::create_directory(f / name);
}

// One failing start: Prepare damages the fresh folder (null leaves it whole), the two Hold flags
// say which mutexes this test owns while the game starts, and the rest is what the game must leave
// behind.
struct FailureCase
{
    const char* Name;
    std::function<void(const apptest::GameFolder&)> Prepare;
    bool HoldLauncher;
    bool HoldGame;
    // The full code, as the error file holds it. The exit code keeps its low 8 bits, so 300 comes
    // back as 44, 400 as 144 and 401 as 145, while 200 and below stay as they are.
    uint32_t Code;
    const char* Said; // on standard error
};

// Every start that fails: the code in the error file (exactly 4 bytes), its
// low 8 bits as the exit code, a line saying why, the pause event left set.
TEST(Startup, FailuresSetTheirCodeTheErrorFileAndLeaveTheWatchdogPaused)
{
    const FailureCase cases[] = {
        {"no launcher", nullptr, false, false, 101, "[Quillmoor] You must start the game with Quillmoor.EXE"},
        {"game running", nullptr, true, true, 100, "[Quillmoor] The game is already running"},
        {"no archive", [](auto& f) { Remove(f, "KVTData.BF"); }, true, false, 300, "KVTData.BF is missing"},
        {"no Sound.BIG", [](auto& f) { Remove(f, "Sound/Sound.BIG"); }, true, false, 400, "Sound.BIG is missing"},
        {"no SoundLocal.FAT", [](auto& f) { Remove(f, "Sound/SoundLocal.FAT"); }, true, false, 401,
         "SoundLocal.FAT is missing"},
        {"no data folder for sound", [](auto& f) { std::filesystem::remove_all(f / "Sound"); }, true, false, 400,
         "Sound.BIG is missing"},
        {"no bigfile", [](auto& f) { Remove(f, "Varek.BF"); }, true, false, 200, "Varek.BF is missing"},
        {"folder for bigfile", [](auto& f) { FolderInstead(f, "Varek.BF"); }, true, false, 200,
         "Varek.BF is a folder, not a file"},
        {"folder for archive", [](auto& f) { FolderInstead(f, "KVTData.BF"); }, true, false, 300,
         "KVTData.BF is a folder, not a file"},
        {"FIFO for bigfile",
         [](auto& f)
         {
             // mkfifo fails on a name that is taken, so the real file goes first. Opening a FIFO
             // to read blocks until a writer comes, and none does here: a start that opened it
             // without looking at its kind would hang instead of ending with 200.
             Remove(f, "Varek.BF");
             mkfifo((f / "Varek.BF").c_str(), 0644);
         },
         true, false, 200, "Varek.BF is not a regular file"},
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A new folder for each case, so that neither the damage nor the error file and log of one
        // case reach the next.
        apptest::GameFolder folder;
        if (c.Prepare)
            c.Prepare(folder);
        // Made before the game starts: its constructor clears the pause event, so finding it set
        // after the run shows that this run set it.
        const LauncherObjects launcher(c.HoldLauncher);
        HANDLE game = c.HoldGame ? CreateMutexA(nullptr, TRUE, PCApp_GameMutexName) : nullptr;

        const apptest::Result r = apptest::Run({folder.Game().string()}, apptest::HeadlessEnvironment(false));
        EXPECT_EQ(r.ExitCode, static_cast<int>(c.Code & 0xFF)) << r.Err;
        EXPECT_EQ(apptest::ReadWhole(folder / "KVTError.DAT"), CodeBytes(c.Code));
        EXPECT_THAT(r.Err, HasSubstr(c.Said));
        EXPECT_TRUE(launcher.Paused());
        // Even the starts refused over a mutex have opened the log and written its first line by
        // then.
        EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr("- Quillmoor : Velmorrow started on "));
        // Left open, this handle would keep the game's mutex alive in the test process, and the
        // cases after "game running" would find it taken too.
        if (game)
            CloseHandle(game);
    }
}

// The stream is a temporary, so the file is flushed and closed when the statement ends, before a
// game is started on it.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The size must lie below the file's own: resize_file lengthens a shorter file with zeros instead
// of cutting it.
void Cut(const apptest::GameFolder& f, const char* name, std::uintmax_t size)
{
    std::filesystem::resize_file(f / name, size);
}

// Damaged data ends the start with a code and a line in the log that names
// what is wrong.
TEST(Startup, DamagedDataEndsWithALineThatNamesIt)
{
    const struct
    {
        const char* Name;
        std::function<void(const apptest::GameFolder&)> Prepare;
        int ExitCode;
        const char* Logged;
    } cases[] = {
        {"archive index cut", [](auto& f) { Cut(f, "KVTData.BF", 30); }, 301 & 0xFF,
         "[Error] PCDataArchive - The index of 'KVTData.BF' is damaged at entry byte 0\n"},
        {"local settings past the archive's end",
         [](auto& f)
         {
             // With the local settings at the end, dropping the archive's last byte shortens their
             // data and leaves the index whole. The start so gets past the index and fails on
             // reading that one file, unlike the case above.
             std::vector<fix::ArchiveEntry> entries = fix::SampleArchiveEntries();
             std::rotate(entries.begin(), entries.begin() + 1, entries.end()); // the local settings last
             std::vector<uint8_t> archive = fix::PackedDataArchive(entries);
             archive.pop_back();
             WriteBytes(f / "KVTData.BF", archive);
         },
         301 & 0xFF, "[Error] PCDataArchive::OpenFile() - Unable to read 'kvt4pclocal.dat' from 'KVTData'\n"},
        {"a file where the Sound folder is",
         [](auto& f)
         {
             // The folder must be gone before a file can take its name. Looking up Sound/Sound.BIG
             // through a plain file then gives the system's "Not a directory", which the log line
             // repeats.
             std::filesystem::remove_all(f / "Sound");
             WriteBytes(f / "Sound", {1});
         },
         400 & 0xFF, "[Error] Data file \"Sound/Sound.BIG\" cannot be read: Not a directory\n"},
        {"data bigfile cut", [](auto& f) { Cut(f, "Varek.BF", 20); }, 255,
         "[Fatal] Error while reading file (Varek.BF)\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Name);
        apptest::GameFolder folder;
        c.Prepare(folder);
        const LauncherObjects launcher;
        const apptest::Result r = apptest::Run({folder.Game().string()}, apptest::HeadlessEnvironment(false));
        EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
        EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr(c.Logged));
    }
}

// A path that holds "-safe" is no "-safe" argument: the crash question is
// asked as for any other path.
TEST(Startup, SafeInTheProgramsPathIsNoSafeMode)
{
    apptest::GameFolder folder;
    Remove(folder, "Varek.BF");
    // The folder has to exist, as the system walks through it before ".." leads back out to the
    // same program.
    std::filesystem::create_directory(folder / "my-safe-copy");
    // The marker of an unclean end, without which the crash question would not come up at all.
    apptest::Run({"/bin/sh", "-c", "touch '" + (folder / "VarekSM").string() + "'"}, {});
    const LauncherObjects launcher;
    const apptest::Result r =
        apptest::Run({(folder / "my-safe-copy" / ".." / "Varek").string()}, apptest::HeadlessEnvironment(false));
    EXPECT_EQ(r.ExitCode, 200) << r.Err;
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    EXPECT_THAT(log, HasSubstr("Last execution crashed: User choosed not to load the safe mode profile\n"));
    EXPECT_THAT(log, Not(HasSubstr("Running with the -safe command line")));
}

// SIGTERM (and Ctrl-C's SIGINT) close the window: the game ends as a
// player's quit does, exit 0 with the default profile written. With no
// sound device the log says why in the driver's own words.
TEST(Startup, TermSignalQuitsAsThePlayerWould)
{
    apptest::GameFolder folder;
    const LauncherObjects launcher;
    auto env = apptest::HeadlessEnvironment(true);
    // Far longer than the test needs: the signal should end the run first, and the check for "Run
    // time over" below proves that it did.
    env.push_back({"VAREK_RUN_SECONDS", "120"});
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = "no-such-driver";
    apptest::Child game = apptest::Start({folder.Game().string()}, env);
    apptest::Result r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    // A beat while not paused shows that start-up is over and the game is running, so the signal
    // meets the running game. A child that ends early stops the wait as well.
    while (!apptest::Ended(game, &r) && !(launcher.Beat() && !launcher.Paused()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // This has to stop the test before kill below: a negative number there means a group of
    // processes, or with -1 every process the user may signal.
    ASSERT_GE(game.Pid, 0) << "ended before it ran: " << r.Err;
    // Taken away while the game runs, so that finding it afterwards proves the quit wrote it.
    std::filesystem::remove(folder / "Profiles" / "DefaultProfile.DAT");
    kill(game.Pid, SIGTERM);
    r = apptest::Wait(game, 60.0);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "DefaultProfile.DAT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "VarekSM"));
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    EXPECT_THAT(log, Not(HasSubstr("Run time over")));
    EXPECT_THAT(log, HasSubstr("[Error] Sound engine (46): Cannot initialize Sound Driver: "));
    EXPECT_THAT(log, HasSubstr("no-such-driver"));
}

// The game's own mutex is held only while start-up runs.
TEST(Startup, TheGameMutexIsFreeAgainAfterAFailedStart)
{
    apptest::GameFolder folder;
    Remove(folder, "Varek.BF");
    const LauncherObjects launcher;
    EXPECT_EQ(apptest::Run({folder.Game().string()}, apptest::HeadlessEnvironment(false)).ExitCode, 200);
    HANDLE game = CreateMutexA(nullptr, TRUE, PCApp_GameMutexName);
    // CreateMutexA gives a valid handle for a mutex that exists already, so the last error alone
    // tells the two apart. It must be read before another call can change it.
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(game);
}

// The crash marker left by an unclean end makes the next start ask about
// safe mode, unless "-safe" is given; a shutdown removes it. These starts end
// at the missing bigfile, after the question.
TEST(Startup, CrashMarkerAsksForSafeModeUnlessItIsGiven)
{
    // The last case sets an answer too, though no question should come: with "-safe" neither the
    // log nor standard error may speak of a crash.
    const struct
    {
        const char* Argument;
        const char* Answer;
        const char* Logged;
        bool Asked;
    } cases[] = {
        {nullptr, "", "Last execution crashed: User choosed not to load the safe mode profile\n", true},
        {nullptr, "yes", "Last execution crashed: User choosed to load the safe mode profile\n", true},
        {"-safe", "yes", "Running with the -safe command line\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.Logged);
        apptest::GameFolder folder;
        Remove(folder, "Varek.BF");
        apptest::Run({"/bin/sh", "-c", "touch '" + (folder / "VarekSM").string() + "'"}, {});
        const LauncherObjects launcher;
        auto env = apptest::HeadlessEnvironment(false);
        env.push_back({"VAREK_MSGBOX_ANSWER", c.Answer});
        std::vector<std::string> argv = {folder.Game().string()};
        if (c.Argument)
            argv.push_back(c.Argument);
        const apptest::Result r = apptest::Run(argv, env);
        EXPECT_EQ(r.ExitCode, 200) << r.Err;
        const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
        EXPECT_THAT(log, HasSubstr(c.Logged));
        if (c.Asked)
            EXPECT_THAT(r.Err, HasSubstr("[Quillmoor] answered"));
        else
            EXPECT_THAT(log + r.Err, Not(HasSubstr("crashed")));
        // The marker goes even though this start failed at the bigfile, so the following start
        // would not ask again.
        EXPECT_FALSE(std::filesystem::exists(folder / "VarekSM"));
    }
}

// A whole run headless: start-up succeeds, the heartbeat comes while the game
// is not paused, the run time ends it as a closed window would, and the
// shutdown leaves no error file, no crash marker and the watchdog paused.
TEST(Startup, HeadlessRunBeatsWhileRunningAndQuitsCleanly)
{
    apptest::GameFolder folder;
    const LauncherObjects launcher;
    auto env = apptest::HeadlessEnvironment(true);
    env.push_back({"VAREK_RUN_SECONDS", "4"});
    apptest::Child game = apptest::Start({folder.Game().string()}, env);
    int beats = 0;
    apptest::Result r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (!apptest::Ended(game, &r) && std::chrono::steady_clock::now() < deadline)
    {
        // A beat that comes during a pause is neither counted nor taken. Beats closer together
        // than the 20 ms between looks fall into one, so the count is a lower bound, and one is
        // enough below.
        if (launcher.Beat() && !launcher.Paused())
        {
            ++beats;
            launcher.TakeBeat();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached with a live child only when the deadline has passed; otherwise Ended has already
    // filled in the result.
    if (game.Pid >= 0)
        r = apptest::Wait(game, 1.0);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_GE(beats, 1);
    EXPECT_TRUE(launcher.Paused());
    EXPECT_FALSE(std::filesystem::exists(folder / "KVTError.DAT"));
    EXPECT_FALSE(std::filesystem::exists(folder / "VarekSM"));
    // The "4" of VAREK_RUN_SECONDS as the game read it, printed to the millisecond.
    EXPECT_THAT(r.Out, HasSubstr("Varek: running for 4.000 s"));
    EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr("Run time over: closing the window\n"));
}
} // namespace
