#include "SteppedRun.h"

#include "SampleTraining.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

namespace apptest
{
namespace
{
using SteppedClock = std::chrono::steady_clock;
// The run's sound file: 16-bit stereo at 44100 Hz.
constexpr double kSteppedSoundBytesPerSecond = 4.0 * 44100.0;
} // namespace

SteppedRun::SteppedRun(const GameFolder& folder, const std::string& inputName)
    : m_Folder(folder.Path()), m_Input(folder.Path() / inputName), m_Sound(folder.Path() / "SoundOutput.raw")
{
    std::ofstream(m_Input) << "# keys added while the game runs\n";
    auto env = HeadlessEnvironment(true);
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = "disk";
    env.push_back({"SDL_DISKAUDIOFILE", m_Sound.string()});
    // An upper bound: the test ends the game once it has seen enough.
    env.push_back({"VAREK_RUN_SECONDS", "300"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    env.push_back({"VAREK_INPUT_SCRIPT", m_Input.string()});
    env.push_back({"VAREK_TRACE_MAIN_ACTOR", "1"});
    m_Child = Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
}

void SteppedRun::Keys(const std::string& lines)
{
    std::ofstream(m_Input, std::ios::app) << lines;
}

Screenshot SteppedRun::Shoot()
{
    char name[32];
    std::snprintf(name, sizeof name, "Screenshot%04u.BMP", m_Shots);
    const std::filesystem::path path = m_Folder / name;
    Keys("0 key down 183\n");
    const auto deadline = SteppedClock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(path) && SteppedClock::now() < deadline && !Ended(m_Child, &m_Result))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Keys("0 key up 183\n");
    // The file is whole once it holds a full picture.
    Screenshot shot;
    while (std::filesystem::exists(path) && !(shot = Screenshot(ReadWhole(path))).Valid() &&
           SteppedClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_Shots++;
    return shot;
}

bool SteppedRun::MainActor(MainActorPlace* place) const
{
    const std::string out = ReadWhole(m_Child.OutPath);
    const std::string tag = "Varek: main actor at ";
    const size_t at = out.rfind(tag);
    if (at == std::string::npos)
        return false;
    return std::sscanf(out.c_str() + at + tag.size(), "%f %f %f facing %f %f %f", &place->At[0], &place->At[1],
                       &place->At[2], &place->Facing[0], &place->Facing[1], &place->Facing[2]) == 6;
}

double SteppedRun::SoundSeconds() const
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(m_Sound, ec);
    return ec ? 0.0 : double(bytes) / kSteppedSoundBytesPerSecond;
}

void SteppedRun::Stop()
{
    if (m_Child.Pid < 0 || Ended(m_Child, &m_Result))
        return;
    std::ifstream out(m_Child.OutPath);
    std::string word;
    int pid = 0;
    while (out >> word && !(word == "(process" && out >> pid))
    {
    }
    if (pid > 0)
        kill(pid, SIGKILL);
    m_Result = Wait(m_Child, 60.0);
}
} // namespace apptest
