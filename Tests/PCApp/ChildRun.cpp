/*
 * Starts programs as child processes, gives each a prepared environment and files for its output,
 * and turns the way it ended into a Result. Start spawns the child and hands back its pid and
 * output paths; Ended polls it, and Wait polls until the time limit and then kills it. Run joins
 * Start and Wait, and serves here to make the shared sample data that GameFolder copies into each
 * test's own folder. The environment builders stack on one another and return name and value
 * pairs, which Start lays over the inherited variables.
 */
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest
{
namespace
{
// Named objects of this test process and its children stay apart from every
// other program's: a folder of their own, set before any object is made.
struct ObjectFolder
{
    ObjectFolder()
    {
        // A death test's child runs in its parent's folder.
        const char* inherited = std::getenv("VAREK_WIN32_OBJECTS");
        // The prefix test tells a folder set by a parent test process from an unrelated setting.
        // On this return Path stays empty, which keeps the destructor from removing the parent's
        // folder.
        if (inherited && std::string(inherited).rfind(VAREK_RUNS_FOLDER, 0) == 0)
            return;
        Path = std::filesystem::path(VAREK_RUNS_FOLDER) / ("objects-" + std::to_string(getpid()));
        std::filesystem::create_directories(Path);
        setenv("VAREK_WIN32_OBJECTS", Path.c_str(), 1);
    }
    ~ObjectFolder()
    {
        std::error_code ignored;
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    std::filesystem::path Path;
};
// Built during static initialisation, so the variable is in the environment before a test calls
// Start, which copies the environment to the child.
const ObjectFolder s_objects;

std::string TestName()
{
    // Null while no test is running, hence the fallback name. Parameterised tests have slashes in
    // their names, which would split the result into subfolders when it becomes part of a path.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "run";
    for (char& c : name)
        if (c == '/')
            c = '_';
    return name;
}

// The sample data, made once for every run of this build of its maker: each
// run copies it, and the test programs running side by side share it through
// a lock file.
std::filesystem::path SharedSampleData()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The maker's modification time names the folder, so a rebuilt maker gets fresh data instead
    // of the old folder.
    const auto stamp = fs::last_write_time(VAREK_SAMPLE_PROGRAM, ec).time_since_epoch().count();
    const fs::path shared = fs::path(VAREK_RUNS_FOLDER) / ("sample-" + std::to_string(stamp));
    if (fs::exists(shared))
        return shared;
    fs::create_directories(VAREK_RUNS_FOLDER);
    const std::string lockPath = shared.string() + ".lock";
    // A flock belongs to the open file description, which a child would share through an inherited
    // descriptor; close-on-exec keeps the maker from holding the lock.
    const int lock = open(lockPath.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    // Looked up again under the lock: another process may have finished the data while this one
    // waited in flock.
    if (!fs::exists(shared))
    {
        // Made aside and renamed whole: a run never sees half of it.
        const fs::path making = shared.string() + ".making-" + std::to_string(getpid());
        fs::remove_all(making, ec);
        const Result made = Run({VAREK_SAMPLE_PROGRAM, making.string()}, {});
        EXPECT_EQ(made.ExitCode, 0) << made.Err;
        if (made.ExitCode == 0)
            fs::rename(making, shared, ec);
        EXPECT_FALSE(ec) << ec.message();
    }
    if (lock >= 0)
        close(lock);
    return shared;
}
} // namespace

std::string ReadWhole(const std::filesystem::path& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

GameFolder::GameFolder(bool sampleData)
{
    // The pid keeps test programs running side by side apart; the removal below clears what an
    // earlier process with the same pid left.
    m_Path = std::filesystem::path(VAREK_RUNS_FOLDER) / (TestName() + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
    if (sampleData)
    {
        std::error_code copied;
        std::filesystem::copy(
            SharedSampleData(), m_Path,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, copied);
        EXPECT_FALSE(copied) << "sample data not copied: " << copied.message();
    }
    // The game's folder is the working folder: it runs beside its data.
    std::error_code linked;
    // A hard link spares copying the program but cannot cross file systems, so a failed link falls
    // back to a copy.
    std::filesystem::create_hard_link(VAREK_GAME_PROGRAM, Game(), linked);
    if (linked)
        std::filesystem::copy_file(VAREK_GAME_PROGRAM, Game());
}

GameFolder::~GameFolder()
{
    if (!::testing::Test::HasFailure())
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
}

std::vector<std::pair<std::string, std::string>> HeadlessEnvironment(bool drawing)
{
    std::vector<std::pair<std::string, std::string>> env = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"VAREK_MSGBOX_ANSWER", ""}};
    if (drawing)
    {
        env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
        // Nobody watches: only the frames a screenshot shows are drawn.
        env.push_back({"VAREK_DRAW_FRAMES", "shots"});
    }
    return env;
}

std::vector<std::pair<std::string, std::string>> SteppedSettings(const char* list, const char* seconds)
{
    auto env = HeadlessEnvironment(true);
    env.push_back({"VAREK_START_LIST", list});
    env.push_back({"VAREK_RUN_SECONDS", seconds});
    env.push_back({"VAREK_SCRIPT_CLOCK", "frames"});
    env.push_back({"VAREK_FRAME_STEP", "0.0166667"});
    return env;
}

std::vector<std::pair<std::string, std::string>> ScriptedSettings(const GameFolder& folder, const char* list,
                                                                  const char* seconds, const std::string& lines,
                                                                  const std::string& shots)
{
    const std::filesystem::path input = folder / "input.txt";
    // The temporary stream closes at the end of this statement, so the script is written out
    // before a child can read it.
    std::ofstream(input) << lines;
    auto env = SteppedSettings(list, seconds);
    env.push_back({"VAREK_INPUT_SCRIPT", input.string()});
    env.push_back({"VAREK_SCREENSHOTS", shots});
    env.push_back({"VAREK_TRACE_MAIN_ACTOR", "1"});
    return env;
}

Child Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env)
{
    // Numbers the children of this process, so two started by one test write to different files.
    static int s_i_Runs = 0;
    Child child;
    const std::filesystem::path base =
        std::filesystem::path(VAREK_RUNS_FOLDER) /
        ("output-" + std::to_string(getpid()) + "-" + std::to_string(++s_i_Runs) + "-" + TestName());
    std::filesystem::create_directories(base.parent_path());
    child.OutPath = base.string() + ".out";
    child.ErrPath = base.string() + ".err";

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" makes the whole name match: a setting A_B replaces "A_B=1" but leaves "A_BC=1"
        // alone.
        for (const auto& [name, value] : env)
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced)
            envText.push_back(entry);
    }
    // An empty value removes the setting.
    for (const auto& [name, value] : env)
        if (!value.empty())
            envText.push_back(name + "=" + value);
    // Pointers are taken only once envText is complete, since its growth could move the strings.
    // Both must outlive the posix_spawn call.
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (std::string& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, child.OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, child.ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Takes argp[0] as a path, without searching PATH. On failure Pid stays -1, which Ended reads
    // as already over, so Wait returns a default Result at once.
    const int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        ADD_FAILURE() << "cannot start " << argv[0];
    else
        child.Pid = pid;
    return child;
}

namespace
{
// Expects a child already reaped. Death by a signal gives 128 plus its number, as shells do:
// signal 11 becomes 139. The pid is reset last, so later calls of Ended return true and leave
// their result untouched.
void Collect(Child& child, int status, bool killed, Result* result)
{
    result->Out = ReadWhole(child.OutPath);
    result->Err = ReadWhole(child.ErrPath);
    std::remove(child.OutPath.c_str());
    std::remove(child.ErrPath.c_str());
    if (killed)
        result->ExitCode = -1;
    else if (WIFEXITED(status))
        result->ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result->ExitCode = 128 + WTERMSIG(status);
    child.Pid = -1;
}
} // namespace

bool Ended(Child& child, Result* result)
{
    if (child.Pid < 0)
        return true;
    int status = 0;
    // WNOHANG returns 0 while the child runs. Success also reaps it, so the status can be had only
    // this once and is collected right away.
    if (waitpid(child.Pid, &status, WNOHANG) != child.Pid)
        return false;
    Collect(child, status, false, result);
    return true;
}

Result Wait(Child& child, double limitSeconds)
{
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (!Ended(child, &result))
    {
        // Checked only after Ended said no, so a child that finished in time is not killed even if
        // the poll comes late.
        if (std::chrono::steady_clock::now() > deadline)
        {
            int status = 0;
            kill(child.Pid, SIGKILL);
            // Blocks until the killed child is reaped, so its output files are final before
            // Collect reads them. The killed flag then gives -1 instead of 128 + 9 = 137.
            waitpid(child.Pid, &status, 0);
            ADD_FAILURE() << "a child did not end within " << limitSeconds << " s";
            Collect(child, status, true, &result);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return result;
}

Result Run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
           double limitSeconds)
{
    Child child = Start(argv, env);
    return Wait(child, limitSeconds);
}
} // namespace apptest
