// The game's flow outside play in the running program. The boot world
// plays the start-up movies in turn and asks for the title map; the title
// menu's page request shows the front end's pages over the Training level,
// the player's profile is chosen, the main page shows and "New game" starts
// play there. The credits world rolls
// its texts with the level frozen and hidden, then goes back to the title;
// the pause action ends it early.
#include "ChildRun.h"
#include "SampleTraining.h"
#include "SteppedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Glyph-white pixels of the menus' texts in a band of rows across the middle
// of the screen (rows in 800x600 units).
int TextPixels(const apptest::Screenshot& shot, int top, int bottom)
{
    int n = 0;
    for (int y = top * shot.Height() / 600; y < bottom * shot.Height() / 600; ++y)
        for (int x = 280 * shot.Width() / 800; x < 520 * shot.Width() / 800; ++x)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            n += b >= 240 && g >= 240 && r >= 240 ? 1 : 0;
        }
    return n;
}

constexpr std::array<int, 2> kTitleRow = {55, 95};
// The title "New profile" is wider than "Paused".
constexpr int kWideTitle = 200;
// The main page's six buttons; profile creation fills only the second and
// third ("Create", "Quit").
constexpr std::array<std::array<int, 2>, 6> kButtonRows = {
    {{150, 185}, {210, 245}, {270, 305}, {330, 365}, {450, 485}, {510, 545}}};

bool Band(const apptest::Screenshot& shot, const std::array<int, 2>& rows)
{
    return TextPixels(shot, rows[0], rows[1]) >= 200;
}

bool IsMainPage(const apptest::Screenshot& shot)
{
    if (!Band(shot, kTitleRow))
        return false;
    for (const auto& rows : kButtonRows)
        if (!Band(shot, rows))
            return false;
    return true;
}

// The in-game menu: "Paused" over "Continue", "Options" and "Main menu".
bool IsPausePage(const apptest::Screenshot& shot)
{
    return Band(shot, kTitleRow) && apptest::TitleWidth(shot) <= kWideTitle && Band(shot, kButtonRows[0]) &&
           Band(shot, kButtonRows[1]) &&
           Band(shot, kButtonRows[2]) && !Band(shot, kButtonRows[4]);
}

// Profile creation: its wide title over the name field (the pointer on it),
// "Create" and "Quit".
bool IsProfileCreation(const apptest::Screenshot& shot)
{
    return Band(shot, kTitleRow) && apptest::TitleWidth(shot) > kWideTitle && Band(shot, kButtonRows[1]) &&
           Band(shot, kButtonRows[2]) && !Band(shot, kButtonRows[4]);
}

bool NoPage(const apptest::Screenshot& shot)
{
    return !Band(shot, kTitleRow) && !Band(shot, kButtonRows[0]) && !Band(shot, kButtonRows[1]);
}

// The credits' lit rows: the first row from the top with a lit pixel in the
// middle of the screen, and how many lit pixels there are; -1 when none.
struct LitRows
{
    int Top = -1;
    int Count = 0;
};

LitRows CreditLines(const apptest::Screenshot& shot)
{
    LitRows lit;
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = shot.Width() / 4; x < 3 * shot.Width() / 4; ++x)
        {
            const auto [b, g, r] = shot.Pixel(x, y);
            if (std::max({b, g, r}) < 60)
                continue;
            lit.Count++;
            if (lit.Top < 0)
                lit.Top = y;
        }
    return lit;
}

// How far the lines moved up from one shot to the other: the shift that
// lays most of the first's lit rows over the second's. The top lit row
// alone jumps as the top line fades out.
int RolledUp(const apptest::Screenshot& from, const apptest::Screenshot& to)
{
    const auto rows = [](const apptest::Screenshot& shot)
    {
        std::vector<int> lit(static_cast<size_t>(shot.Height()), 0);
        for (int y = 0; y < shot.Height(); ++y)
            for (int x = shot.Width() / 4; x < 3 * shot.Width() / 4; ++x)
            {
                const auto [b, g, r] = shot.Pixel(x, y);
                lit[static_cast<size_t>(y)] += std::max({b, g, r}) >= 60 ? 1 : 0;
            }
        return lit;
    };
    const std::vector<int> a = rows(from), b = rows(to);
    int best = 0, bestOverlap = -1;
    for (int shift = 0; shift < static_cast<int>(a.size()) / 2; ++shift)
    {
        int overlap = 0;
        for (size_t y = 0; y + static_cast<size_t>(shift) < a.size() && y < b.size(); ++y)
            overlap += std::min(a[y + static_cast<size_t>(shift)], b[y]);
        if (overlap > bestOverlap)
        {
            bestOverlap = overlap;
            best = shift;
        }
    }
    return best;
}

// Where each name first shows in the text; npos when it does not.
std::vector<size_t> Places(const std::string& text, const std::vector<std::string>& names)
{
    std::vector<size_t> at;
    for (const std::string& name : names)
        at.push_back(text.find(name));
    return at;
}

TEST(FrontWorldsRun, TheProgramBootsPlaysTheStartUpMoviesInTurnThenAProfileAndNewGameFromTheTitleStartPlay)
{
    apptest::GameFolder folder;
    // The boot by its name, as the program's command starts it, and no
    // profile (FlowTest plays the program's own start, the setting empty).
    apptest::SteppedRun run(folder, "input.txt", apptest::EveryFrameDrawn({{"VAREK_START_LIST", "Boot"}}));
    // The boot's movies are read and shown on the wall clock, between shots too.
    run.RunFreely();

    // The boot's movies, then the title's page request shows profile
    // creation over the level (no profile yet).
    apptest::Screenshot shot;
    ASSERT_TRUE(run.ShootUntil(IsProfileCreation, &shot)) << "no title page after the boot\n" << run.Err();
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    EXPECT_NE(log.find("Loading WOL: 0XB015CEA"), std::string::npos) << "the program did not start the boot's list";
    EXPECT_NE(run.Out().find("Varek: starting in world list 0x0B015CEA"), std::string::npos) << run.Out();
    const std::vector<size_t> movies =
        Places(log, {"Movie 'StartUp_029.int' played", "Movie 'StartUp_104.int' played",
                     "Movie 'StartUp_141.int' played", "Movie 'StartUp_179.int' played"});
    for (size_t i = 0; i < movies.size(); i++)
    {
        ASSERT_NE(movies[i], std::string::npos) << "movie " << i << " not played\n" << log;
        if (i > 0)
        {
            EXPECT_LT(movies[i - 1], movies[i]) << "movie " << i << " before the one ahead of it";
        }
    }
    EXPECT_EQ(apptest::MovieTrouble(log), "");

    // The name field has the focus as the page shows: "ada" typed at once
    // is the name, and Enter makes the profile; the main page replaces the
    // page (the keyboard takes text while the name is typed: no screenshot
    // key then).
    run.Tap({"A", "D", "A", "Return"});
    shot = run.Shoot(2.0);
    ASSERT_TRUE(IsMainPage(shot) || run.ShootUntil(IsMainPage, &shot)) << "no main page after the profile";
    EXPECT_TRUE(std::filesystem::exists(folder / "Profiles" / "ada" / "Profile.DAT"));

    // "New game" has the focus: the page goes, the level plays and the hero
    // walks where W sends him.
    run.Tap({"Return"});
    ASSERT_TRUE(run.ShootUntil(
        [](const apptest::Screenshot& s) { return NoPage(s) && apptest::Shows(s, fix::kTrainingHeroColour); },
        &shot))
        << "New game did not start play";
    apptest::MainActorPlace before, after;
    ASSERT_TRUE(run.MainActor(&before));
    run.Keys("0 key down W\n+1.5 key up W\n");
    run.Shoot(2.0);
    ASSERT_TRUE(run.MainActor(&after));
    EXPECT_LT(after.At[1], before.At[1] - 1.0f) << "the hero did not walk after New game";
    run.Stop();
}

// "Credits" chosen on the title's main page asks for the credits' map: the
// roll hides the level, its lines move up, and at its end the title comes
// back.
TEST(FrontWorldsRun, CreditsChosenOnTheTitleRollHidingTheLevelThenGoBackToTheTitle)
{
    apptest::GameFolder folder;
    // The title is reached as the credits' end reaches it: a run started in
    // the credits, whose short roll ends in eight seconds. Escape (the pause
    // action) a second in ends it at its next line step, and no in-game menu
    // comes over it. No profile yet: one is made on the title's page.
    apptest::SteppedRun run(folder, "input.txt", apptest::EveryFrameDrawn({{"VAREK_START_LIST", "Credits"}}));
    // The boot's movies are read and shown on the wall clock, between shots too.
    run.RunFreely();
    apptest::Screenshot shot = run.Shoot(1.0);
    ASSERT_TRUE(shot.Valid()) << run.Err();
    // Escape ends the roll and the title comes; an in-game menu would come
    // instead and hold the roll (the game paused under its page).
    run.Tap({"Escape"});
    ASSERT_TRUE(run.ShootUntil([](const apptest::Screenshot& s) { return IsProfileCreation(s) || IsPausePage(s); },
                               &shot))
        << "no title page after the first roll\n"
        << run.Err();
    ASSERT_FALSE(IsPausePage(shot)) << "Escape during the roll opened the in-game menu";
    run.Tap({"A", "D", "A", "Return"});
    shot = run.Shoot(2.0);
    ASSERT_TRUE(IsMainPage(shot) || run.ShootUntil(IsMainPage, &shot)) << "no main page after the profile";

    // "New game" has the focus; "Load game" is passed over (no save yet), so
    // "Credits" is two rows down.
    run.Tap({"Down", "Down", "Return"});
    // The level fades to black and the loading screen shows while the
    // credits' list loads; then the roll: two shots half a second apart
    // show its lines, the second's higher up.
    apptest::Screenshot rolling, previous;
    bool rolled = false;
    for (int i = 0; i < 120 && !rolled; i++)
    {
        previous = rolling;
        rolling = run.Shoot(0.5);
        ASSERT_TRUE(rolling.Valid()) << "the game ended";
        const LitRows was = previous.Valid() ? CreditLines(previous) : LitRows{};
        const LitRows is = CreditLines(rolling);
        rolled = NoPage(rolling) && was.Count >= 300 && is.Count >= 300 && is.Top < was.Top - 10;
    }
    ASSERT_TRUE(rolled) << "the credits did not roll after Credits was chosen";
    EXPECT_FALSE(apptest::Shows(rolling, fix::kTrainingHeroColour)) << "the level shows during the roll";

    // A second later (two line steps) the lines have moved up again.
    const LitRows before = CreditLines(rolling);
    const apptest::Screenshot later = run.Shoot(1.0);
    ASSERT_TRUE(later.Valid());
    const LitRows after = CreditLines(later);
    EXPECT_GE(after.Count, 300) << "the credits' lines do not show a second later";
    EXPECT_GT(RolledUp(rolling, later), 30) << "the lines did not move up: top row " << before.Top << " then "
                                            << after.Top;

    // Twelve line steps (two a second) past the last of its four texts the
    // roll ends and the title map's main page comes (the profile is chosen).
    shot = run.Shoot(4.0);
    ASSERT_TRUE(run.ShootUntil(IsMainPage, &shot)) << "the roll did not go back to the title";
    run.Stop();
}
} // namespace
