// The program started through the launcher on the sample data, offscreen,
// driven by keys added to its input script while it runs: it boots into the
// title menu built by script, a profile is created, "New game" starts the
// Training level, the in-game menu of the level's menu object pauses it and
// "Continue" resumes it, "Main menu" leaves for the title, and the program
// is quit from the title's main page. A save point's box saves into the
// chosen slot, and the save reads back whole.
#include "ChildRun.h"
#include "HintYardWalk.h"
#include "PCHD.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingHintYard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using ::testing::HasSubstr;

// A grey picture (PGM) for OCR: the menus' white texts as dark ink on a
// light ground, the darkest channel of each pixel deciding.
std::string InkPicture(const apptest::Screenshot& shot)
{
    std::string out = "P5\n" + std::to_string(shot.Width()) + " " + std::to_string(shot.Height()) + "\n255\n";
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            out.push_back(static_cast<char>(255 - std::min({b, g, r})));
        }
    return out;
}

// Pixels as bright as the glyphs of the menu texts, in a band of rows
// across the middle of the screen (rows in 800x600 units).
int FlowTextPixels(const apptest::Screenshot& shot, const std::array<int, 2>& rows)
{
    int n = 0;
    for (int y = rows[0] * shot.Height() / 600; y < rows[1] * shot.Height() / 600; ++y)
        for (int x = 280 * shot.Width() / 800; x < 520 * shot.Width() / 800; ++x)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}

// The rows of the menus' buttons: the main page fills all six bands, the
// in-game menu the first three; the profile creation page only the second
// and third ("Create", "Quit").
constexpr std::array<std::array<int, 2>, 6> kFlowButtonRows = {
    {{150, 185}, {210, 245}, {270, 305}, {330, 365}, {450, 485}, {510, 545}}};
// The pages' titles.
constexpr std::array<int, 2> kFlowTitleRow = {55, 95};

bool Lit(const apptest::Screenshot& shot, const std::array<int, 2>& rows)
{
    return FlowTextPixels(shot, rows) >= 200;
}

bool Dark(const apptest::Screenshot& shot, const std::array<int, 2>& rows)
{
    return FlowTextPixels(shot, rows) == 0;
}

bool IsMainMenu(const apptest::Screenshot& shot)
{
    return std::all_of(kFlowButtonRows.begin(), kFlowButtonRows.end(),
                       [&](const std::array<int, 2>& rows) { return Lit(shot, rows); });
}

// Its title, "New profile", is wider than the in-game menu's "Paused"; the
// pointer stands on its name field, which has the focus.
bool IsProfileCreation(const apptest::Screenshot& shot)
{
    return apptest::TitleWidth(shot) > 200 && Lit(shot, kFlowButtonRows[1]) && Lit(shot, kFlowButtonRows[2]) &&
           Dark(shot, kFlowButtonRows[4]) && Dark(shot, kFlowButtonRows[5]);
}

// "Paused" over "Continue", "Options" and "Main menu".
bool IsInGameMenu(const apptest::Screenshot& shot)
{
    return Lit(shot, kFlowTitleRow) && Lit(shot, kFlowButtonRows[0]) && Lit(shot, kFlowButtonRows[1]) &&
           Lit(shot, kFlowButtonRows[2]) && Dark(shot, kFlowButtonRows[3]) && Dark(shot, kFlowButtonRows[5]);
}

// The hero at full brightness (a menu over the game dims him out of his
// colour), no page over the level.
bool IsPlaying(const apptest::Screenshot& shot)
{
    return apptest::Shows(shot, fix::kTrainingHeroColour) && Dark(shot, kFlowTitleRow) &&
           Dark(shot, kFlowButtonRows[0]);
}

// The program's own start, the boot, up to the title's main page: no profile
// yet, so profile creation shows first, its name field focused; "ada" is
// typed and Enter makes the profile.
void StartToMainMenu(apptest::SteppedRun& run, const apptest::GameFolder& folder, apptest::Screenshot* shot)
{
    ASSERT_TRUE(run.ShootUntil(IsProfileCreation, shot)) << "no profile creation page after the boot\n" << run.Err();
    EXPECT_FALSE(IsMainMenu(*shot));
    run.Tap({"A", "D", "A", "Return"});
    *shot = run.Shoot(2.0);
    ASSERT_TRUE(IsMainMenu(*shot) || run.ShootUntil(IsMainMenu, shot)) << "no main menu after the profile";
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "ada" / "Profile.DAT"));
}

// Escape pauses: the game dims, then the in-game menu shows its texts, and
// the game stays paused under it. Escape is tapped until a shot a third of a
// second later shows the game dimmed (a press in the frames the menu
// ignores presses, just after a page closed, is lost).
void Pause(apptest::SteppedRun& run, apptest::Screenshot* shot)
{
    bool dimmed = false;
    for (int i = 0; i < 20 && !dimmed; i++)
    {
        run.Keys("+0.05 key down Escape\n+0.15 key up Escape\n");
        *shot = run.Shoot(0.35);
        ASSERT_TRUE(shot->Valid()) << "the game ended";
        dimmed = !IsPlaying(*shot);
    }
    ASSERT_TRUE(dimmed) << "no pause";
    ASSERT_TRUE(run.ShootUntil([](const apptest::Screenshot& s) { return IsInGameMenu(s) || IsPlaying(s); }, shot));
    ASSERT_TRUE(IsInGameMenu(*shot)) << "the game came back before the in-game menu";
}

// A box's answer, once the keys that ask it (`asked` game seconds of them)
// have been played: the box comes a moment after, with the focus on No; Yes
// is left of it.
void AnswerYes(apptest::SteppedRun& run, double asked)
{
    ASSERT_TRUE(run.Shoot(asked + 1.0).Valid()) << "the game ended";
    run.Tap({"Left", "Left", "Return"});
}

// Quit from the main page's last row, and Yes: the program ends by itself
// with exit code 0.
void QuitFromMainMenu(apptest::SteppedRun& run)
{
    const double asked = run.Tap({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_NO_FATAL_FAILURE(AnswerYes(run, asked));
    bool ended = false;
    for (int i = 0; i < 100 && !ended; i++)
        ended = !run.Shoot(0.2).Valid();
    ASSERT_TRUE(ended) << "the program did not end after Quit";
    EXPECT_EQ(run.Ending().ExitCode, 0) << run.Ending().Err;
    EXPECT_THAT(run.Ending().Out, HasSubstr("Launcher: the game ended with exit code 0"));
}

TEST(GameFlow, ProfileNewGamePauseContinueMainMenuAndQuit)
{
    apptest::GameFolder folder;
    apptest::SteppedRun run(folder, "input.txt", apptest::EveryFrameDrawn({{"VAREK_START_LIST", ""}}));
    // The boot's movies are read and shown on the wall clock, between shots too.
    run.RunFreely();
    apptest::Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(StartToMainMenu(run, folder, &shot));

    // "New game" has the focus (no save yet): the page goes and the level
    // is played.
    run.Tap({"Return"});
    ASSERT_TRUE(run.ShootUntil(IsPlaying, &shot)) << "the game did not start";

    // Paused, the level's in-game menu over the dimmed game; "Continue" goes
    // back.
    ASSERT_NO_FATAL_FAILURE(Pause(run, &shot));
    run.Tap({"Return"});
    ASSERT_TRUE(run.ShootUntil(IsPlaying, &shot)) << "Continue did not go back to the game";

    // "Main menu" is the last row, and Yes left of No: after the fade the
    // title map comes back, straight to its main page.
    ASSERT_NO_FATAL_FAILURE(Pause(run, &shot));
    ASSERT_NO_FATAL_FAILURE(AnswerYes(run, run.Tap({"Down", "Down", "Down", "Return"})));
    ASSERT_TRUE(run.ShootUntil(IsMainMenu, &shot)) << "no main menu after leaving the game";

    ASSERT_NO_FATAL_FAILURE(QuitFromMainMenu(run));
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
    apptest::SteppedRun run(folder, "input.txt", apptest::EveryFrameDrawn({{"VAREK_START_LIST", ""}}));
    // The boot's movies are read and shown on the wall clock, between shots too.
    run.RunFreely();
    apptest::Screenshot shot;
    ASSERT_NO_FATAL_FAILURE(StartToMainMenu(run, folder, &shot));
    const std::filesystem::path picture = folder / "MainMenu.pgm";
    std::ofstream(picture, std::ios::binary) << InkPicture(shot);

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

    ASSERT_NO_FATAL_FAILURE(QuitFromMainMenu(run));
}

// The profile's saves as the PC layer reads them, in a child process (the
// layer keeps its profile and save lists in globals, relative to the working
// folder): 0 when there is one save, its record is read and its data loads
// whole (header, size and checksum); else the step that failed.
int FlowReadBackSave(const std::filesystem::path& folder, const char16_t* profile, uint32_t* savePoint)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(ends[0]);
        if (chdir(folder.c_str()) != 0)
            _exit(2);
        PCHD_EnumProfiles();
        if (!PCHD_SetCurrentProfile(profile))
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
        _exit(write(ends[1], &point, sizeof point) == sizeof point ? 0 : 7);
    }
    close(ends[1]);
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || read(ends[0], savePoint, sizeof *savePoint) != sizeof *savePoint)
        status = -1;
    close(ends[0]);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The hint yard's save point asks to save (its box over the white screen);
// Yes brings the slot page, and Return there saves into its new slot. The
// save file then reads back whole through the PC layer, with the point's
// code, and the game goes on.
TEST(GameFlow, TheSavePointsBoxSavesIntoTheChosenSlotAndTheSaveReadsBackWhole)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / "ada" / "Save0.SAV";
    apptest::SteppedRun run(folder, "input.txt",
                            {{"VAREK_PROFILE", "ada"}, apptest::YardCameraTrace(fix::kTrainingCamera)});
    apptest::YardWalk walk(run);
    // From the start south into the rewind yard, west along it into the
    // hint yard and onto the point.
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));
    ASSERT_TRUE(walk.StrideTo(-3.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.5f; }))
        << "he never got into the rewind yard:" << walk.Seen;
    ASSERT_TRUE(walk.StrideTo(-12.0f, 5.0f, [](const apptest::MainActorPlace& p) { return p.At[0] < -11.0f; }))
        << "he never got into the hint yard:" << walk.SeenLast();
    const auto& c = fix::kTrainingHintSaveCentre;
    const float reach = fix::kTrainingHintSaveHalf[0] - 0.05f;
    ASSERT_TRUE(walk.StrideTo(c[0], c[1], [&](const apptest::MainActorPlace& p) { return walk.Near(p, c[0], c[1], reach); }))
        << "he never got onto the save point:" << walk.SeenLast();

    // The box's title over the white screen.
    bool asked = false;
    for (int i = 0; i < 40 && !asked; i++)
        asked = Lit(run.Shoot(0.5), kFlowTitleRow);
    ASSERT_TRUE(asked) << "the save point asked nothing";
    EXPECT_FALSE(std::filesystem::exists(save));
    // Yes has the focus; the slot page comes and takes Return once its
    // opening is over (a Return while it opens is not taken: again, a second
    // apart, until the save is there).
    run.Shoot(0.3);
    run.Tap({"Return"});
    bool page = false;
    for (int i = 0; i < 10 && !page; i++)
        page = Lit(run.Shoot(0.5), kFlowTitleRow) && !std::filesystem::exists(save);
    ASSERT_TRUE(page) << "Yes on the box did not bring up the slot page";
    for (int i = 0; i < 8 && !std::filesystem::exists(save); i++)
    {
        run.Tap({"Return"});
        run.Shoot(1.0);
    }
    apptest::Screenshot shot;
    ASSERT_TRUE(run.ShootUntil(
        [&](const apptest::Screenshot& s) { return std::filesystem::exists(save) && IsPlaying(s); }, &shot))
        << "no save written, or the game did not go on";

    uint32_t point = 0;
    EXPECT_EQ(FlowReadBackSave(folder.Path(), u"ada", &point), 0) << "the save does not read back whole";
    EXPECT_NE(point, 0u) << "the save has no save point's code";
    run.Stop();
    // Every file the slot page names (its save point's picture among them)
    // is in the sample.
    EXPECT_THAT(apptest::ReadWhole(folder / "KVT.LOG"), ::testing::Not(HasSubstr("was not found")));
}
} // namespace
