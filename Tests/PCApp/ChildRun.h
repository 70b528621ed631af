// Runs the game and the launcher as child processes in a folder of sample
// data of their own, as the launcher or a second player would.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace apptest
{
struct Result
{
    int ExitCode = -1; // -1: did not end by itself (killed after the time limit)
    std::string Out;
    std::string Err;
};

// A fresh folder under the build tree with the sample data and the game
// beside it, removed when the test passed.
class GameFolder
{
public:
    explicit GameFolder(bool sampleData = true);
    ~GameFolder();
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path Game() const { return m_Path / "Varek"; }
    std::filesystem::path operator/(const char* name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

// Environment settings of a child beside the inherited ones: headless, no
// sound device, and for runs that draw no leak check (Mesa keeps its
// allocations to the process end) and only the frames shot drawn.
std::vector<std::pair<std::string, std::string>> HeadlessEnvironment(bool drawing);
// Those of a drawing run started in the list for `seconds` of the game's
// frame clock, on steady frames of a sixtieth: the same game on any machine.
std::vector<std::pair<std::string, std::string>> SteppedSettings(const char* list, const char* seconds);
// And played by an input script of `lines` (written into the folder), with
// screenshots at the times `shots` and the hero's place told with each.
std::vector<std::pair<std::string, std::string>> ScriptedSettings(const GameFolder& folder, const char* list,
                                                                  const char* seconds, const std::string& lines,
                                                                  const std::string& shots);

// The sample's courtyard list (its universe's own list) as VAREK_START_LIST
// takes it: the program itself starts the boot list.
inline constexpr const char* kCourtyardList = "0x0E000001";

struct Child
{
    int Pid = -1;
    std::string OutPath;
    std::string ErrPath;
};

// Starts the program with standard output and error going to files.
Child Start(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env);
// Whether it has ended (the result is then filled in).
bool Ended(Child& child, Result* result);
// Waits; a child still running after `limitSeconds` is killed (the result
// then has exit code -1).
Result Wait(Child& child, double limitSeconds = 240.0);
Result Run(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
           double limitSeconds = 240.0);

std::string ReadWhole(const std::filesystem::path& path);
} // namespace apptest
