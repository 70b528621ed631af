#include "SteppedRun.h"

#include "SampleTraining.h"
#include "TrainingCompanion.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace apptest
{
namespace
{
using SteppedClock = std::chrono::steady_clock;
// The run's sound file: 16-bit stereo at 44100 Hz.
constexpr double kSteppedSoundBytesPerSecond = 4.0 * 44100.0;
// A frame of the run's steady step, rounded up to the script's milliseconds.
constexpr double kSteppedKeyFrame = 0.017;
} // namespace

SteppedRun::SteppedRun(const GameFolder& folder, const std::string& inputName,
                       const std::vector<std::pair<std::string, std::string>>& settings)
    : m_Folder(folder.Path()), m_Input(folder.Path() / inputName), m_Sound(folder.Path() / "SoundOutput.raw")
{
    std::ofstream(m_Input) << "# keys added while the game runs\n";
    auto env = HeadlessEnvironment(true);
    // The sound is mixed by the game's frame clock into the run's file, so
    // what the game hears (a voice ending, a queue emptying) comes at the
    // same frame however long the wall clock takes between shots.
    for (auto& [name, value] : env)
        if (name == "SDL_AUDIODRIVER")
            value = "dummy";
    env.push_back({"SDL_DISKAUDIOFILE", m_Sound.string()});
    env.push_back({"VAREK_SOUND_FILE", m_Sound.filename().string()});
    // An upper bound: the test ends the game once it has seen enough.
    env.push_back({"VAREK_RUN_SECONDS", "300"});
    env.push_back({"VAREK_START_LIST", fix::kTrainingName});
    env.push_back({"VAREK_INPUT_SCRIPT", m_Input.string()});
    env.push_back({"VAREK_TRACE_MAIN_ACTOR", "1"});
    char companion[16];
    std::snprintf(companion, sizeof companion, "%08x", fix::kTrainingCompanion);
    env.push_back({"VAREK_TRACE_OBJECT", companion});
    env.push_back({"VAREK_SCRIPT_CLOCK", "frames"});
    // Steady frames of a sixtieth: the same game on a busy machine as on an idle one.
    env.push_back({"VAREK_FRAME_STEP", "0.0166667"});
    // A setting given replaces the run's own of that name.
    for (const auto& setting : settings)
        std::erase_if(env, [&](const auto& own) { return own.first == setting.first; });
    env.insert(env.end(), settings.begin(), settings.end());
    // The sound mixed by the frame clock goes into the run's folder.
    for (auto& [name, value] : env)
        if (name == "VAREK_SOUND_FILE" && !value.empty())
        {
            m_Sound = m_Folder / value;
            value = m_Sound.string();
        }
    m_Child = Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
}

void SteppedRun::Keys(const std::string& lines)
{
    std::ofstream(m_Input, std::ios::app) << lines;
}

double SteppedRun::Tap(const std::vector<std::string>& keys)
{
    std::string lines;
    char line[64];
    double at = 0.1;
    for (const std::string& key : keys)
    {
        std::snprintf(line, sizeof line, "+%.1f key down %s\n+%.1f key up %s\n", at, key.c_str(), at + 0.1,
                      key.c_str());
        lines += line;
        at += 0.2;
    }
    Keys(lines);
    return at;
}

Screenshot SteppedRun::Shoot(double afterSeconds)
{
    // The game saves a shot each frame the key is down, and names it by the
    // first free number: a slow step may have left extra shots, so this
    // request's shot is the first new one.
    char name[32];
    std::snprintf(name, sizeof name, "Screenshot%04u.BMP", m_Shots);
    while (std::filesystem::exists(m_Folder / name))
        std::snprintf(name, sizeof name, "Screenshot%04u.BMP", ++m_Shots);
    const std::filesystem::path path = m_Folder / name;
    // The key goes up again a frame's worth of the game's clock after it
    // went down, in the same lines: the game then takes one shot (two when
    // its millisecond clock lands just so), however late this process sees
    // the file. A key let go only once the file showed stayed down on a
    // loaded machine for more frames, and their extra shots could be taken
    // for the answer to the next request, a request behind.
    // Held, the key goes down and up in one frame, which takes one shot, and
    // the game stands at the start of the next until the next request.
    char lines[160];
    if (m_Hold)
        std::snprintf(lines, sizeof lines, "+%.3f key down 183\n+%.3f key up 183\n+%.3f wait\n", afterSeconds,
                      afterSeconds, afterSeconds);
    else
        std::snprintf(lines, sizeof lines, "+%.3f key down 183\n+%.3f key up 183\n", afterSeconds,
                      afterSeconds + kSteppedKeyFrame);
    std::string request = lines;
    if (m_Standing)
        request += "go\n";
    m_Standing = false;
    Keys(request);
    // A game second may take some wall seconds on a loaded machine; the
    // first shot also waits for the game to start and load its world, which
    // may take minutes there.
    const int startUp = m_Shots == 0 ? 180 : 0;
    const auto deadline =
        SteppedClock::now() + std::chrono::seconds(startUp + 60 + 10 * static_cast<int>(afterSeconds));
    // Looked for often: a held game stands until the next request, and some
    // runs ask for a shot every frame.
    while (!std::filesystem::exists(path) && SteppedClock::now() < deadline && !Ended(m_Child, &m_Result))
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    Keys("0 key up 183\n");
    // The file is whole once it holds a full picture.
    Screenshot shot;
    while (std::filesystem::exists(path) && !(shot = Screenshot(ReadWhole(path))).Valid() &&
           SteppedClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    m_Shots++;
    m_Standing = m_Hold && shot.Valid();
    return shot;
}

void SteppedRun::RunFreely()
{
    m_Hold = false;
    if (m_Standing)
        Keys("go\n");
    m_Standing = false;
}

bool SteppedRun::MainActor(MainActorPlace* place) const
{
    const std::string out = ReadWhole(m_Child.OutPath);
    const std::string tag = "Varek: main actor at ";
    const size_t at = out.rfind(tag);
    if (at == std::string::npos)
        return false;
    place->Action = -1;
    place->Life = -1;
    return std::sscanf(out.c_str() + at + tag.size(), "%f %f %f facing %f %f %f action %d life %d", &place->At[0],
                       &place->At[1], &place->At[2], &place->Facing[0], &place->Facing[1], &place->Facing[2],
                       &place->Action, &place->Life) >= 6;
}

bool SteppedRun::TracedObject(std::array<float, 3>* at, int* action) const
{
    const std::string out = ReadWhole(m_Child.OutPath);
    const size_t line = out.rfind("Varek: object ");
    int played = -1;
    const bool told =
        line != std::string::npos && std::sscanf(out.c_str() + line, "Varek: object %*x at %f %f %f action %d",
                                                 &(*at)[0], &(*at)[1], &(*at)[2], &played) >= 3;
    if (action)
        *action = played;
    return told;
}

bool NearColour(const std::array<uint8_t, 3>& bgr, const std::array<uint8_t, 3>& rgb)
{
    return std::abs(bgr[2] - rgb[0]) <= 24 && std::abs(bgr[1] - rgb[1]) <= 24 && std::abs(bgr[0] - rgb[2]) <= 24;
}

bool Shows(const Screenshot& shot, const std::array<uint8_t, 3>& rgb)
{
    for (int y = 0; y < shot.Height(); y += 2)
        for (int x = 0; x < shot.Width(); x += 2)
            if (NearColour(shot.Pixel(x, y), rgb))
                return true;
    return false;
}

Screenshot SteppedRun::WorldShown()
{
    Screenshot shot;
    if (!ShootUntil([](const Screenshot& s) { return Shows(s, fix::kTrainingHeroColour); }, &shot))
        return {};
    return shot;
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

void HeldKeys::Hold(const std::string& keys)
{
    std::istringstream words(keys);
    std::set<std::string> wanted{std::istream_iterator<std::string>(words), {}};
    std::string lines;
    for (const std::string& k : m_Held)
        if (!wanted.count(k))
            lines += "0 key up " + k + "\n";
    for (const std::string& k : wanted)
        if (!m_Held.count(k))
            lines += "0 key down " + k + "\n";
    if (!lines.empty())
        m_Run.Keys(lines);
    m_Held = wanted;
}

std::string SteerKeys(const MainActorPlace& place, float x, float y)
{
    const float dx = x - place.At[0], dy = y - place.At[1], d = std::hypot(dx, dy) + 1e-6f;
    const float side = (place.Facing[0] * dy - place.Facing[1] * dx) / d;
    const float ahead = (place.Facing[0] * dx + place.Facing[1] * dy) / d;
    return ahead > 0.97f ? "W" : side > 0.0f ? "W A" : "W D";
}

std::string MovieTrouble(const std::string& log)
{
    std::string lines;
    std::istringstream text(log);
    for (std::string line; std::getline(text, line);)
    {
        const bool aboutMovies = line.find("ovie") != std::string::npos || line.find("VIDEO") != std::string::npos;
        const bool wrong = line.find("[Error]") != std::string::npos || line.find("[Warning]") != std::string::npos;
        if (aboutMovies && wrong)
            lines += line + "\n";
    }
    return lines;
}
} // namespace apptest
