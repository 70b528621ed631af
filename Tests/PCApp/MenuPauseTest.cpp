// The in-game menu in the running program: on the Training world, Escape
// dims the game over six frames and the front end's in-game menu shows over
// it (the menu object's pause page is named by its text), the game is held
// (the hero does not walk while it is paused), Escape again brings the game
// back and he walks on.
#include "ChildRun.h"
#include "MenuTitle.h"
#include "SampleTraining.h"
#include "Screenshot.h"
#include "SteppedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

bool MenuNear(const std::array<uint8_t, 3>& bgr, const fix::TrainingColour& colour)
{
    return std::abs(bgr[2] - colour[0]) <= 24 && std::abs(bgr[1] - colour[1]) <= 24 &&
           std::abs(bgr[0] - colour[2]) <= 24;
}

// A colour's box on the screen (800x600 units, on a grid of 2); Bottom -1
// when it does not show.
struct MenuBox
{
    int Left = 800, Right = -1, Bottom = -1;
    int Width() const { return Right - Left + 1; }
};

MenuBox MenuColourBox(const apptest::Screenshot& shot, const fix::TrainingColour& colour)
{
    MenuBox b;
    for (int y = 0; y < 600; y += 2)
        for (int x = 0; x < 800; x += 2)
            if (MenuNear(shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600), colour))
            {
                b.Left = std::min(b.Left, x);
                b.Right = std::max(b.Right, x);
                b.Bottom = std::max(b.Bottom, y);
            }
    return b;
}

MenuBox MenuHeroBox(const apptest::Screenshot& shot)
{
    return MenuColourBox(shot, fix::kTrainingHeroColour);
}

// The share of pixels brighter than the dimmed game could show.
double MenuBrightShare(const apptest::Screenshot& shot)
{
    int bright = 0, all = 0;
    for (int y = 0; y < shot.Height(); y += 4)
        for (int x = 0; x < shot.Width(); x += 4)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            bright += std::max({b, g, r}) > 40 ? 1 : 0;
            all++;
        }
    return static_cast<double>(bright) / all;
}

// The running game driven through its input script: each line added is
// played at its next frame, and a shot (the Print Screen key) shows what a
// frame after it drew. The waits do not depend on the machine's speed.
class MenuGame
{
public:
    using Clock = std::chrono::steady_clock;

    explicit MenuGame(const apptest::GameFolder& folder) : m_Folder(folder.Path()), m_Input(folder / "input.txt")
    {
        std::ofstream(m_Input) << "# keys added while the game runs\n";
        auto env = apptest::HeadlessEnvironment(true);
        env.push_back({"VAREK_RUN_SECONDS", "300"});
        env.push_back({"VAREK_START_LIST", fix::kTrainingName});
        env.push_back({"VAREK_INPUT_SCRIPT", m_Input.string()});
        m_Child = apptest::Start({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env);
    }
    ~MenuGame()
    {
        if (const int pid = GamePid(); pid > 0)
            kill(pid, SIGKILL);
        apptest::Wait(m_Child, 60.0);
    }

    void Down(const char* key) { Add(std::string("0 key down ") + key + "\n"); }
    void Up(const char* key) { Add(std::string("0 key up ") + key + "\n"); }

    // A new shot; false when none came in time.
    bool Shoot(apptest::Screenshot* shot)
    {
        const unsigned first = ShotCount();
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        Add("0 key down 183\n");
        while (Clock::now() < deadline && ShotCount() == first)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Add("0 key up 183\n");
        if (ShotCount() == first)
            return false;
        // The file may still be being written: read it until it is whole.
        for (int tries = 0; tries < 100; tries++)
        {
            *shot = apptest::Screenshot(apptest::ReadWhole(ShotPath(first)));
            if (shot->Valid())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Shots until one passes the test (at most n).
    bool WaitFor(const std::function<bool(const apptest::Screenshot&)>& test, apptest::Screenshot* shot, int n = 60)
    {
        for (int i = 0; i < n; i++)
            if (Shoot(shot) && test(*shot))
                return true;
        return false;
    }

private:
    void Add(const std::string& lines) { std::ofstream(m_Input, std::ios::app) << lines; }
    std::filesystem::path ShotPath(unsigned n) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04u.BMP", n);
        return m_Folder / name;
    }
    unsigned ShotCount() const
    {
        unsigned n = 0;
        while (std::filesystem::exists(ShotPath(n)))
            ++n;
        return n;
    }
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
    apptest::Child m_Child;
};

// The in-game menu over the game: its title shows, the hero does not.
bool Paused(const apptest::Screenshot& shot)
{
    return apptest::MenuTitlePixels(shot) >= 200 && MenuHeroBox(shot).Bottom < 0;
}

bool Bright(const apptest::Screenshot& shot)
{
    return MenuBrightShare(shot) > 0.5 && MenuHeroBox(shot).Bottom >= 0;
}

// The mean brightness of the picture below the display's gauges, and how far
// apart its darkest and brightest blocks of 40x40 units are (800x600 units):
// the game has its floor, walls and figures, a plain page has none of them.
struct MenuLight
{
    double Mean = 0.0;
    double Spread = 0.0;
};

MenuLight MenuLightOf(const apptest::Screenshot& shot)
{
    MenuLight light;
    double lowest = 255.0, highest = 0.0, sum = 0.0;
    int blocks = 0;
    for (int by = 80; by + 40 <= 600; by += 40)
        for (int bx = 0; bx + 40 <= 800; bx += 40)
        {
            double block = 0.0;
            for (int y = by; y < by + 40; y += 4)
                for (int x = bx; x < bx + 40; x += 4)
                {
                    const auto [b, g, r] = shot.Pixel(x * shot.Width() / 800, y * shot.Height() / 600);
                    block += std::max({b, g, r});
                }
            block /= 100.0;
            lowest = std::min(lowest, block);
            highest = std::max(highest, block);
            sum += block;
            blocks++;
        }
    light.Mean = sum / blocks;
    light.Spread = highest - lowest;
    return light;
}
} // namespace

// Escape dims the game, the in-game menu shows and the game is held: W held
// under the menu does not move the hero (seen through the camera that
// follows him). Escape again (the front end's back key, which sends the game
// its pause press) brings the game back with him where he stood, and he
// walks on.
TEST(MenuPause, EscapeShowsTheMenuAndHoldsTheGameAndEscapeAgainResumesIt)
{
    apptest::GameFolder folder;
    MenuGame game(folder);
    apptest::Screenshot shot;
    ASSERT_TRUE(game.WaitFor(Bright, &shot)) << "the Training world did not show";
    // A few frames more: the menu's per-frame state starts half a second of
    // script time after the world.
    for (int i = 0; i < 10; i++)
        ASSERT_TRUE(game.Shoot(&shot));
    const MenuBox before = MenuHeroBox(shot), wallBefore = MenuColourBox(shot, fix::kTrainingWallColour);
    ASSERT_GE(before.Bottom, 0);
    ASSERT_GE(wallBefore.Bottom, 0);

    // Escape is held until the game has seen it (it dims), and let go before
    // the menu comes: the menu's back key acts when it is let go.
    game.Down("Escape");
    const bool dimmed = game.WaitFor([](const apptest::Screenshot& s) { return !Bright(s); }, &shot);
    game.Up("Escape");
    ASSERT_TRUE(dimmed) << "Escape did not dim the game";
    ASSERT_TRUE(game.WaitFor(Paused, &shot)) << "the in-game menu did not show over the game";

    // W held while paused: the menu stays and the game stays hidden.
    game.Down("W");
    for (int i = 0; i < 20; i++)
    {
        ASSERT_TRUE(game.Shoot(&shot));
        EXPECT_TRUE(Paused(shot)) << "the game showed under the menu at shot " << i;
    }
    game.Up("W");

    // The front end takes its back key when it is let go, a frame after the
    // press (a shot shows that frame).
    game.Down("Escape");
    ASSERT_TRUE(game.Shoot(&shot));
    game.Up("Escape");
    const bool resumed = game.WaitFor(Bright, &shot);
    ASSERT_TRUE(resumed) << "Escape did not bring the game back";
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(game.Shoot(&shot));
    // The camera follows him, so where he stood shows in the plain wall
    // ahead: the same size and place as before the pause.
    const MenuBox after = MenuHeroBox(shot), wallAfter = MenuColourBox(shot, fix::kTrainingWallColour);
    EXPECT_NEAR(after.Bottom, before.Bottom, 6);
    EXPECT_NEAR(after.Left + after.Right, before.Left + before.Right, 12);
    EXPECT_NEAR(wallAfter.Width(), wallBefore.Width(), 4);
    EXPECT_NEAR(wallAfter.Left + wallAfter.Right, wallBefore.Left + wallBefore.Right, 8);

    // And he walks again: away from the camera, toward the plain wall, which
    // grows as the two near it.
    game.Down("W");
    const bool walked =
        game.WaitFor([&](const apptest::Screenshot& s)
                     { return MenuColourBox(s, fix::kTrainingWallColour).Width() > wallAfter.Width() + 6; },
                     &shot);
    game.Up("W");
    EXPECT_TRUE(walked) << "he did not walk after the menu closed";
}

// Escape a frame at a time: the dimmer comes over the game in six steps, the
// game in sight under it all the way (no black frame), and the pause's first
// second shows the dimmed game, not a page over it; then the menu comes.
TEST(MenuPause, EscapeDimsTheGameOverSixFramesAndTheDimmedGameStaysInSight)
{
    apptest::GameFolder folder;
    // A shot before Escape, one each frame of its first seven, one in the
    // pause's first second and one once the menu has come.
    std::string shots = "5.95";
    constexpr int kFrames = 7;
    for (int i = 0; i < kFrames; i++)
    {
        char at[16];
        std::snprintf(at, sizeof at, ",%.4f", 6.005 + i / 60.0);
        shots += at;
    }
    shots += ",6.6,8.0";
    const auto env =
        apptest::ScriptedSettings(folder, fix::kTrainingName, "8.5", "6.0 key down Escape\n6.1 key up Escape\n", shots);
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env, 600.0);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<MenuLight> light;
    for (int n = 0; n < kFrames + 3; n++)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04d.BMP", n);
        const apptest::Screenshot shot(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shot.Valid()) << name;
        light.push_back(MenuLightOf(shot));
    }
    const MenuLight before = light[0];
    ASSERT_GT(before.Spread, 60.0) << "the game did not show before Escape";
    std::string seen;
    for (const MenuLight& l : light)
        seen += " " + std::to_string(static_cast<int>(l.Mean)) + "/" + std::to_string(static_cast<int>(l.Spread));
    // Each frame a step darker, the first only a little, the game in sight.
    EXPECT_GT(light[1].Mean, before.Mean * 0.7) << "the first frame is not a first step of the dimming:" << seen;
    for (int i = 2; i <= 5; i++)
    {
        EXPECT_LT(light[i].Mean, light[i - 1].Mean - 1.0) << "frame " << i << " did not dim further:" << seen;
    }
    for (int i = 1; i <= kFrames; i++)
    {
        EXPECT_GT(light[i].Spread, before.Spread * 0.25) << "the game went out of sight at frame " << i << ":" << seen;
    }
    // Dimmed after six frames, and no darker later.
    EXPECT_LT(light[6].Mean, before.Mean * 0.6) << seen;
    EXPECT_NEAR(light[7].Mean, light[6].Mean, 1.0) << seen;
    // The pause's first second: the dimmed game itself, no page over it.
    const MenuLight entry = light[kFrames + 1];
    EXPECT_NEAR(entry.Mean, light[6].Mean, 3.0) << seen;
    EXPECT_GT(entry.Spread, before.Spread * 0.25) << "a page hid the dimmed game:" << seen;
    // Then the menu over it.
    const apptest::Screenshot menu(apptest::ReadWhole(folder / "Screenshot0009.BMP"));
    EXPECT_TRUE(Paused(menu)) << "the in-game menu did not come";
}

namespace
{
// The "Paused" title is about 155 units wide, the death menu's "Game over"
// 238: the width tells the pause page from the others.
bool MenuPausedPage(const apptest::Screenshot& shot)
{
    const int width = apptest::TitleWidth(shot);
    return width > 120 && width < 200;
}

// Every place the game told with its screenshots, in order.
std::vector<apptest::MainActorPlace> MenuPlacesOf(const std::string& out)
{
    std::vector<apptest::MainActorPlace> places;
    const std::string tag = "Varek: main actor at ";
    for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1))
    {
        apptest::MainActorPlace p;
        if (std::sscanf(out.c_str() + at + tag.size(), "%f %f %f", &p.At[0], &p.At[1], &p.At[2]) == 3)
            places.push_back(p);
    }
    return places;
}

float MenuApart(const apptest::MainActorPlace& a, const apptest::MainActorPlace& b)
{
    return std::hypot(a.At[0] - b.At[0], a.At[1] - b.At[1], a.At[2] - b.At[2]);
}

class MenuPauseInAList : public ::testing::TestWithParam<const char*>
{
};
} // namespace

// In every world list a player starts in play, Escape shows the "Paused"
// page over the dimmed game (the page is named by the game's texts, which
// the list's own world must bring), W held under it does not move him, and
// Escape again gives the game back: W runs him. Steady frames play the
// same game on any machine.
TEST_P(MenuPauseInAList, EscapeShowsThePausedPageAndEscapeAgainGivesTheGameBack)
{
    apptest::GameFolder folder;
    const auto env = apptest::ScriptedSettings(folder, GetParam(), "7.1",
                                               "2.0 key down Escape\n2.1 key up Escape\n3.6 key down W\n4.4 key up W\n"
                                               "4.6 key down Escape\n4.7 key up Escape\n5.6 key down W\n",
                                               "1.9,4.3,5.6,7.0");
    const apptest::Result r = apptest::Run({VAREK_LAUNCHER_PROGRAM, folder.Game().string()}, env, 600.0);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    std::vector<apptest::Screenshot> shots;
    for (int n = 0; n < 4; n++)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04d.BMP", n);
        shots.emplace_back(apptest::ReadWhole(folder / name));
        ASSERT_TRUE(shots.back().Valid()) << name;
    }
    const std::vector<apptest::MainActorPlace> places = MenuPlacesOf(r.Out);
    ASSERT_EQ(places.size(), 4u) << r.Out;

    EXPECT_FALSE(MenuPausedPage(shots[0])) << "a page showed before Escape";
    EXPECT_TRUE(MenuPausedPage(shots[1])) << "Escape did not show the Paused page (title "
                                      << apptest::TitleWidth(shots[1]) << " wide)";
    EXPECT_LT(MenuApart(places[1], places[0]), 0.05f) << "W moved him under the page:" << r.Out;
    EXPECT_FALSE(MenuPausedPage(shots[2])) << "Escape again did not close the page";
    EXPECT_GT(MenuApart(places[3], places[2]), 0.5f) << "he did not run after the page closed:" << r.Out;
}

// The Training world's pause is played above; these are the other lists of
// play, in two suites that run side by side.
INSTANTIATE_TEST_SUITE_P(Yards, MenuPauseInAList,
                         ::testing::Values("BossRoom", "Arena", "BeamYard", "PoleYard", "FlyerYard", "FlockYard",
                                           "LiftYard", "TrapYard"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Courses, MenuPauseInAList,
                         ::testing::Values("SwarmYard", "CutYard", "CompanionCourse", "CompanionLadder",
                                           "CompanionLadderDown", "CompanionFight"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
