// The program started through the launcher on the sample data, offscreen,
// driven by keys added to its input script while it runs: it starts into the
// front end, a profile is created, "New game" starts the sample world list,
// the game is paused, saved, left for the main menu, the save is loaded, and
// the program is quit from the main menu.
#include "ChildRun.h"
#include "Screenshot.h"
#include "PCHD.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ::testing::HasSubstr;

// The front end's pages and the courtyard on a screenshot.
class Shot : public apptest::Screenshot
{
public:
    Shot() = default;
    explicit Shot(const std::string& bytes) : apptest::Screenshot(bytes) {}
    // A grey picture (PGM) for OCR: the menus' white texts as dark ink on a
    // light ground, the darkest channel of each pixel deciding.
    std::string InkPicture() const
    {
        std::string out = "P5\n" + std::to_string(Width()) + " " + std::to_string(Height()) + "\n255\n";
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
            {
                const auto [b, g, r] = Pixel(x, y);
                out.push_back(static_cast<char>(255 - std::min({b, g, r})));
            }
        return out;
    }
    // Pixels as bright as the glyphs of the menu texts, in a band of rows
    // across the middle of the screen (rows in 800x600 units).
    int TextPixels(int top, int bottom) const
    {
        int n = 0;
        for (int y = top * Height() / 600; y < bottom * Height() / 600; ++y)
            for (int x = 280 * Width() / 800; x < 520 * Width() / 800; ++x)
            {
                const auto [b, g, r] = Pixel(x, y);
                n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
            }
        return n;
    }
    // Pixels of the courtyard's checkered cube (orange or sky blue), at full
    // brightness: a menu over the game dims it.
    int CubePixels() const
    {
        int n = 0;
        for (int y = 300 * Height() / 600; y < 400 * Height() / 600; ++y)
            for (int x = 245 * Width() / 800; x < 345 * Width() / 800; ++x)
            {
                const auto [b, g, r] = Pixel(x, y);
                n += (r > 180 && g > 100 && b < 100) || (b > 180 && g > 100 && r < 100) ? 1 : 0;
            }
        return n;
    }
};

// The rows of the menus' buttons: the main menu fills all six bands, the
// in-game menu the first three; the profile creation page only the second
// and third ("Create", "Back").
constexpr std::array<std::array<int, 2>, 6> kButtonRows = {
    {{150, 185}, {210, 245}, {270, 305}, {330, 365}, {450, 485}, {510, 545}}};
// The pages' titles, the save page's row of buttons and the load page's
// first button.
constexpr std::array<int, 2> kTitleRow = {55, 95};
constexpr std::array<int, 2> kSaveButtonRow = {425, 450};
constexpr std::array<int, 2> kLoadButtonRow = {390, 420};

int Band(const Shot& shot, const std::array<int, 2>& rows)
{
    return shot.TextPixels(rows[0], rows[1]);
}

bool IsMainMenu(const Shot& shot)
{
    for (const auto& rows : kButtonRows)
        if (Band(shot, rows) < 200)
            return false;
    return true;
}

bool IsProfileCreation(const Shot& shot)
{
    return Band(shot, kButtonRows[1]) >= 200 && Band(shot, kButtonRows[2]) >= 200 && Band(shot, kButtonRows[0]) == 0 &&
           Band(shot, kButtonRows[4]) == 0 && Band(shot, kButtonRows[5]) == 0;
}

// "Paused" over "Continue", "Options" and "Main menu".
bool IsInGameMenu(const Shot& shot)
{
    return Band(shot, kTitleRow) >= 200 && Band(shot, kButtonRows[0]) >= 200 && Band(shot, kButtonRows[1]) >= 200 &&
           Band(shot, kButtonRows[2]) >= 200 && Band(shot, kButtonRows[3]) == 0 && Band(shot, kButtonRows[5]) == 0;
}

// "Save game" over the list and the row of "Save", "Delete" and "Back".
bool IsSavePage(const Shot& shot)
{
    return Band(shot, kTitleRow) >= 200 && Band(shot, kSaveButtonRow) >= 200 && Band(shot, kButtonRows[2]) == 0;
}

// "Load game" over the list and the column of "Load", "Delete" and "Back".
bool IsLoadPage(const Shot& shot)
{
    return Band(shot, kTitleRow) >= 200 && Band(shot, kLoadButtonRow) >= 200 && Band(shot, kButtonRows[2]) == 0;
}

// The courtyard at full brightness, no page over it.
bool IsPlaying(const Shot& shot)
{
    return shot.CubePixels() > 1000 && Band(shot, kTitleRow) == 0 && Band(shot, kButtonRows[0]) == 0;
}

using Clock = std::chrono::steady_clock;
// Bounds of the waits: generous, since the run shares a loaded machine.
constexpr auto kStepLimit = std::chrono::seconds(90);

// The running program, driven through its input script: each line added is
// played at its next frame.
class RunningGame
{
public:
    explicit RunningGame(const apptest::GameFolder& folder) : m_Folder(folder.Path()), m_Input(folder / "input.txt")
    {
        std::ofstream(m_Input) << "# keys added while the game runs\n";
        auto env = apptest::HeadlessEnvironment(true);
        // An upper bound: the test quits the game itself.
        env.push_back({"VAREK_RUN_SECONDS", "400"});
        // While the profile name is typed the keyboard is in text entry and
        // takes no screenshot key: shots come from the program's timer.
        std::string times;
        for (int second = 2; second < 34; ++second)
            times.append(times.empty() ? "" : ",").append(std::to_string(second));
        env.push_back({"VAREK_SCREENSHOTS", times});
        env.push_back({"VAREK_INPUT_SCRIPT", m_Input.string()});
        // The courtyard's own front end (the program itself starts the boot).
        env.push_back({"VAREK_START_LIST", apptest::kCourtyardList});
        m_Child = apptest::Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    }

    // Keys typed into a text field, pressed and released at once: the field
    // takes each event in turn (and no screenshot key while it has them).
    void Type(std::initializer_list<const char*> keys)
    {
        std::string lines;
        for (const char* key : keys)
            lines += std::string("0 key down ") + key + "\n0 key up " + key + "\n";
        Add(lines);
    }
    // Keys pressed and released one a frame, as a player would: a screenshot
    // taken with each shows that a frame has read it.
    bool Press(std::initializer_list<const char*> keys)
    {
        for (const char* key : keys)
            if (!NewShot(std::string("0 key down ") + key + "\n0 key up " + key + "\n"))
                return false;
        return true;
    }
    // A game action is read once a frame: its key is held until the game
    // shows that it has seen it.
    bool Hold(const char* key, const std::function<bool(const Shot&)>& seen, Shot* shot)
    {
        Add(std::string("0 key down ") + key + "\n");
        const bool ok = WaitFor(seen, shot);
        Add(std::string("0 key up ") + key + "\n");
        return ok;
    }

    // Screenshots are taken (the Print Screen key) until one passes the
    // test; a shot may show a frame from before the last keys took effect.
    bool WaitFor(const std::function<bool(const Shot&)>& test, Shot* shot)
    {
        const auto deadline = Clock::now() + kStepLimit;
        while (Clock::now() < deadline && !Ended())
        {
            const unsigned first = ShotCount();
            NewShot("", deadline);
            // The newest whole file: the last may still be being written.
            for (unsigned n = ShotCount(); n-- > first;)
            {
                *shot = Shot(apptest::ReadWhole(ShotPath(n)));
                if (!shot->Valid())
                    continue;
                if (test(*shot))
                    return true;
                break;
            }
        }
        return false;
    }

    // A test that stops half-way ends the game (the launcher's child) too.
    // The launcher ends only after the game has.
    ~RunningGame()
    {
        if (Ended())
            return;
        if (m_GamePid > 0)
            kill(m_GamePid, SIGKILL);
        apptest::Wait(m_Child, 60.0);
    }

    apptest::Result Finish()
    {
        m_Result = apptest::Wait(m_Child, 300.0);
        return m_Result;
    }
    bool Ended()
    {
        if (m_GamePid == 0)
            m_GamePid = GamePid();
        return m_Child.Pid < 0 || apptest::Ended(m_Child, &m_Result);
    }
    std::filesystem::path ShotPath(unsigned n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04u.BMP", n);
        return m_Folder / name;
    }

private:
    // The lines, then the screenshot key held until a new file appears.
    bool NewShot(const std::string& lines, Clock::time_point deadline = Clock::now() + kStepLimit)
    {
        const unsigned first = ShotCount();
        Add(lines + "0 key down 183\n");
        while (Clock::now() < deadline && !Ended() && ShotCount() == first)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Add("0 key up 183\n");
        return ShotCount() > first;
    }
    void Add(const std::string& lines)
    {
        std::ofstream(m_Input, std::ios::app) << lines;
    }
    // Files are numbered from 0 without gaps.
    unsigned ShotCount() const
    {
        unsigned n = 0;
        while (std::filesystem::exists(ShotPath(n)))
            ++n;
        return n;
    }

    // From the launcher's first line: "Launcher: started ... (process N)".
    int GamePid() const
    {
        std::ifstream out(m_Child.OutPath);
        std::string word;
        int pid = 0;
        while (out >> word)
            if (word == "(process")
                return out >> pid ? pid : 0;
        return 0;
    }

    std::filesystem::path m_Folder;
    std::filesystem::path m_Input;
    int m_GamePid = 0;
    apptest::Child m_Child;
    apptest::Result m_Result;
};

// The saves of profile "ada" read with the save module's reader, in a child
// process working in the game's folder (the profiles are found from the
// working folder, which the PC layer reads once). Exit code 0: one save,
// whole and checked; else the step that failed.
int CheckSaves(const std::filesystem::path& folder, uint32_t* savePoint)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeEnds[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(2);
        PCHD_EnumProfiles();
        if (!PCHD_SetCurrentProfile(u"ada"))
            _exit(3);
        PCHD_EnumSaves();
        if (PCHD_GetSaveCount() != 1)
            _exit(4);
        uint32_t point = 0, seconds = 0;
        SYSTEMTIME time{};
        if (!PCHD_GetSaveInfo(0, &point, &seconds, &time))
            _exit(5);
        std::vector<uint8_t> data(PCHD_C_SaveDataSize);
        if (!PCHD_LoadGame(0, data.data(), PCHD_C_SaveDataSize))
            _exit(6);
        const bool written = write(pipeEnds[1], &point, sizeof point) == sizeof point;
        _exit(written ? 0 : 7);
    }
    close(pipeEnds[1]);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || read(pipeEnds[0], savePoint, sizeof *savePoint) < 0)
        status = -1;
    close(pipeEnds[0]);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Escape pauses: the pause page dims the game, then the in-game menu shows
// its texts, and the game stays paused under it (however late the held
// Escape is let go).
void Pause(RunningGame& game, Shot* shot)
{
    ASSERT_TRUE(game.Hold("Escape", [](const Shot& s) { return !IsPlaying(s); }, shot)) << "no pause";
    ASSERT_TRUE(game.WaitFor([](const Shot& s) { return IsInGameMenu(s) || IsPlaying(s); }, shot));
    ASSERT_TRUE(IsInGameMenu(*shot)) << "the pause page went back to the game before the in-game menu";
}

// Left from the main menu after a game: the box asking to leave is answered
// Yes (the focus starts on No), and the in-game menu's fade brings the game's
// main menu.
void QuitToMainMenu(RunningGame& game)
{
    Shot shot;
    ASSERT_NO_FATAL_FAILURE(Pause(game, &shot));
    // "Continue" has the focus: "Main menu" is the last row, and Yes left of
    // No. A key past the end of a row leaves the focus where it is.
    ASSERT_TRUE(game.Press({"Down", "Down", "Down", "Return", "Left", "Left", "Return"}));
    ASSERT_TRUE(game.WaitFor(IsMainMenu, &shot)) << "no main menu after leaving the game";
}

TEST(GameFlow, ProfileNewGamePauseSaveQuitLoadAndQuit)
{
    apptest::GameFolder folder;
    RunningGame game(folder);
    Shot shot;

    // No profile yet: the game's main menu request shows profile creation,
    // over the courtyard. Up goes to the name field, "ada" is typed, Enter
    // creates the profile and the main menu replaces the page.
    ASSERT_TRUE(game.WaitFor(IsProfileCreation, &shot)) << "no profile creation page";
    EXPECT_FALSE(IsMainMenu(shot));
    game.Type({"Up", "A", "D", "A", "Return"});
    ASSERT_TRUE(game.WaitFor(IsMainMenu, &shot)) << "no main menu after the profile";
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "ada" / "Profile.DAT"));

    // "New game" has the focus (no save yet): the menu goes and the
    // courtyard is played.
    ASSERT_TRUE(game.Press({"Return"}));
    ASSERT_TRUE(game.WaitFor(IsPlaying, &shot)) << "the game did not start";

    // Paused, the in-game menu over the dimmed game; "Continue" goes back.
    ASSERT_NO_FATAL_FAILURE(Pause(game, &shot));
    EXPECT_LT(shot.CubePixels(), 100);
    ASSERT_TRUE(game.Press({"Return"}));
    ASSERT_TRUE(game.WaitFor(IsPlaying, &shot)) << "Continue did not go back to the game";

    // X opens the save page; "Save" has the focus, on the new-save row. The
    // game saves, the front end tells it, and the game goes on.
    ASSERT_TRUE(game.Hold("X", IsSavePage, &shot)) << "no save page";
    ASSERT_TRUE(game.Press({"Return"}));
    ASSERT_TRUE(game.WaitFor(IsPlaying, &shot)) << "the game did not go on after saving";
    uint32_t savePoint = 0;
    EXPECT_EQ(CheckSaves(folder.Path(), &savePoint), 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "ada" / "Save0.SAV"));

    // The game's main menu again, now with "Load game" focused: the save is
    // loaded and played.
    ASSERT_NO_FATAL_FAILURE(QuitToMainMenu(game));
    ASSERT_TRUE(game.Press({"Return"}));
    ASSERT_TRUE(game.WaitFor(IsLoadPage, &shot)) << "no load page";
    ASSERT_TRUE(game.Press({"Return"}));
    ASSERT_TRUE(game.WaitFor(IsPlaying, &shot)) << "the save did not load";

    // Quit: down to the last row, "Quit", and Yes to the question.
    ASSERT_NO_FATAL_FAILURE(QuitToMainMenu(game));
    ASSERT_TRUE(game.Press({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "Left", "Left",
                            "Return"}));
    const apptest::Result r = game.Finish();
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("Launcher: the game ended with exit code 0"));
    EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), HasSubstr("Loading WOL: 0XE000001"));
}

// The words the OCR program reads in a picture, in lower case; empty with a
// failure when it cannot run (Tools/setup.sh installs it).
std::set<std::string> ReadWords(const std::filesystem::path& picture)
{
    // Sparse text: a page's texts stand apart from each other. One thread:
    // its worker threads spin for minutes on a loaded machine.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + picture.string() + "' stdout --psm 11 2>/dev/null";
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        ADD_FAILURE() << "cannot run: " << command;
        return {};
    }
    char chunk[4096];
    while (const size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
        text.append(chunk, n);
    const int status = pclose(pipe);
    if (status != 0)
    {
        ADD_FAILURE() << "tesseract failed (status " << status << "): is tesseract-ocr installed? " << command;
        return {};
    }
    for (char& c : text)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                                        : ' ';
    std::istringstream words(text);
    std::set<std::string> out;
    for (std::string word; words >> word;)
        out.insert(word);
    return out;
}

// The main menu's buttons can be read: an OCR program finds their texts as
// words in a screenshot.
TEST(GameFlow, MainMenuButtonsCanBeRead)
{
    apptest::GameFolder folder;
    RunningGame game(folder);
    Shot shot;
    ASSERT_TRUE(game.WaitFor(IsProfileCreation, &shot)) << "no profile creation page";
    game.Type({"Up", "A", "D", "A", "Return"});
    ASSERT_TRUE(game.WaitFor(IsMainMenu, &shot)) << "no main menu after the profile";
    const std::filesystem::path picture = folder / "MainMenu.pgm";
    std::ofstream(picture, std::ios::binary) << shot.InkPicture();

    const std::set<std::string> words = ReadWords(picture);
    std::string missing;
    int found = 0;
    for (const char* button : {"New game", "Load game", "Options", "Credits", "Profiles", "Quit"})
    {
        std::istringstream parts(button);
        bool all = true;
        for (std::string part; parts >> part;)
        {
            std::transform(part.begin(), part.end(), part.begin(), [](unsigned char c) { return std::tolower(c); });
            all = all && words.count(part) > 0;
        }
        found += all ? 1 : 0;
        if (!all)
            missing += std::string(" \"") + button + "\"";
    }
    std::string read;
    for (const std::string& w : words)
        read += " " + w;
    EXPECT_GE(found, 5) << "not read:" << missing << "; read:" << read;

    // Quit from the last row, and Yes.
    ASSERT_TRUE(game.Press({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "Left", "Left",
                            "Return"}));
    const apptest::Result r = game.Finish();
    EXPECT_EQ(r.ExitCode, 0) << r.Out << r.Err;
}
} // namespace
