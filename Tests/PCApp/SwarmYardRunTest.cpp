// The bat swarm in the running program: the hero starts on the walkway
// east of the rewind yard (its world list) and steps into the sector ahead
// of him; the swarm makes its fifteen bats and sends them at him. The bats
// are placements of the swarm's instancer: drawn, they show as many small
// patches of their colour apart in the view, and they hurt him; his sword
// kills them until the last few fly off. A second test saves after a few
// kills and loads the save: the swarm comes back without the bats killed.
#include "HintYardWalk.h"
#include "SampleTraining.h"
#include "SaveBox.h"
#include "Screenshot.h"
#include "SteppedRun.h"
#include "TrainingCamera.h"
#include "TrainingSwarmYard.h"
#include "YardStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The separate patches of the bats' colour in the shot, on a grid of 2
// pixels (cells that touch, diagonals too, are one patch).
int BatPatches(const apptest::Screenshot& shot)
{
    const int w = (shot.Width() + 1) / 2, h = (shot.Height() + 1) / 2;
    std::vector<char> on(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            on[size_t(y) * size_t(w) + size_t(x)] =
                apptest::NearColour(shot.Pixel(2 * x, 2 * y), fix::kTrainingSwarmBatColour) ? 1 : 0;
    int patches = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; start++)
    {
        if (!on[size_t(start)])
            continue;
        patches++;
        on[size_t(start)] = 0;
        stack.push_back(start);
        while (!stack.empty())
        {
            const int c = stack.back();
            stack.pop_back();
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    const int x = c % w + dx, y = c / w + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * size_t(w) + size_t(x)])
                    {
                        on[size_t(y) * size_t(w) + size_t(x)] = 0;
                        stack.push_back(y * w + x);
                    }
                }
        }
    }
    return patches;
}

// The walk with the swarm traced in place of the camera object: the camera
// is read from its own trace line, the bats the swarm draws from the
// swarm's.
class SwarmWalk : public apptest::YardWalk
{
public:
    using YardWalk::YardWalk;

    static std::vector<std::pair<std::string, std::string>> Settings(std::vector<std::pair<std::string, std::string>> s)
    {
        char key[16];
        std::snprintf(key, sizeof key, "%08x", fix::kTrainingSwarm);
        s.push_back({"VAREK_TRACE_OBJECT", key});
        s.push_back({"VAREK_TRACE_CAMERA", "1"});
        return s;
    }

    bool Look(double after) override
    {
        for (int i = 0; i < 100; i++)
        {
            Shot = m_Run.Shoot(after);
            if (!Shot.Valid())
                return false;
            if (!m_Run.MainActor(&Place) || !apptest::CameraFromTrace(m_Run, &Camera))
                continue;
            const std::string out = m_Run.Out();
            const size_t swarm = out.rfind("Varek: object ");
            Bats = -1;
            if (swarm != std::string::npos)
                std::sscanf(out.c_str() + swarm, "Varek: object %*x at %*f %*f %*f action %*d placements %d", &Bats);
            char text[64];
            std::snprintf(text, sizeof text, " (%.2f %.2f) life %d bats %d", Place.At[0], Place.At[1], Place.Life,
                          Bats);
            Seen += text;
            return true;
        }
        return false;
    }
    // Looks until the swarm draws bats and their number stays a look
    // (it makes three a frame); false when it never did.
    bool BatsOut()
    {
        int last = -1;
        for (int i = 0; i < 24; i++)
        {
            if (!Look(0.25))
                return false;
            if (Bats > 0 && Bats == last)
                return true;
            last = Bats;
        }
        return false;
    }
    // Steps into the sector ahead of the start, which wakes the swarm.
    bool StepAhead()
    {
        const auto& sector = fix::kTrainingSwarmSectorCentre;
        return StrideTo(sector[0] + 1.0f, sector[1],
                        [&](const apptest::MainActorPlace& p) { return p.At[0] > sector[0]; });
    }

    // The bats the swarm draws at the last look; -1 when not told.
    int Bats = -1;
};
} // namespace

// No bat before he reaches the sector (the swarm is off and draws nothing);
// then at least six bats apart at once, his life goes down, and his blows
// leave at most two patches of their colour.
TEST(SwarmYardRun, SteppingAheadStartsTheSwarmWhoseBatsHurtHimTillHisBlowsKillThem)
{
    apptest::GameFolder folder;
    // The swarm traced too: its bats left go into what a failure shows.
    apptest::SteppedRun run(folder, "SwarmYardInput.txt",
                            SwarmWalk::Settings({{"VAREK_START_LIST", fix::kSwarmYardStart.Name}}));
    SwarmWalk walk(run);
    run.Shoot(1.0);
    ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
    ASSERT_TRUE(walk.Look(0.5));
    ASSERT_LT(std::hypot(walk.Place.At[0] - fix::kSwarmYardStart.HeroAt[0],
                         walk.Place.At[1] - fix::kSwarmYardStart.HeroAt[1]),
              0.5f)
        << "he did not start on the walkway:" << walk.SeenLast();
    EXPECT_EQ(BatPatches(walk.Shot), 0) << "bats out before he stepped ahead";
    const int lifeBefore = walk.Place.Life;

    const auto& sector = fix::kTrainingSwarmSectorCentre;
    ASSERT_TRUE(walk.StrideTo(sector[0] + 1.0f, sector[1],
                              [&](const apptest::MainActorPlace& p) { return p.At[0] > sector[0]; }))
        << "he never reached the sector:" << walk.SeenLast();
    int most = 0;
    for (int i = 0; i < 24 && (most < 6 || walk.Place.Life >= lifeBefore); i++)
    {
        ASSERT_TRUE(walk.Look(0.25));
        const int n = BatPatches(walk.Shot);
        walk.Seen += " in view " + std::to_string(n);
        most = std::max(most, n);
    }
    ASSERT_GE(most, 6) << "fewer than six bats apart in the view:" << walk.SeenLast();
    EXPECT_LT(walk.Place.Life, lifeBefore) << "the bats never hurt him:" << walk.SeenLast();

    // Left clicks: the sword drawn, then blows among them. Each kills the
    // bats it meets, one a twentieth of a second; down to three, the rest
    // fly off past the camera. Only the swarm's own object (drawn as one
    // more bat) may stay in view. How many a blow meets depends on where
    // the swarm wheels: the blows go on for up to 24 s.
    std::string clicks;
    char line[64];
    for (int i = 0; i < 60; i++)
    {
        std::snprintf(line, sizeof line, "+%.1f button down 0\n+%.1f button up 0\n", 0.4 * i + 0.1, 0.4 * i + 0.2);
        clicks += line;
    }
    run.Keys(clicks);
    int fewest = most;
    for (int i = 0; i < 100 && fewest > 2; i++)
    {
        ASSERT_TRUE(walk.Look(0.25));
        const int n = BatPatches(walk.Shot);
        walk.Seen += " in view " + std::to_string(n);
        fewest = std::min(fewest, n);
    }
    EXPECT_LE(fewest, 2) << "his blows never thinned the swarm:" << walk.SeenLast();
}

// A few bats killed, the game saved at the walkway's save trigger ahead
// of him, the save loaded: the swarm he wakes again makes only the bats left,
// not all fifteen.
TEST(SwarmYardRun, TheBatsHisBlowsKilledStayDeadAfterASaveAndALoad)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / "Player" / "Save0.SAV";
    const std::pair<std::string, std::string> start{"VAREK_START_LIST", fix::kSwarmYardStart.Name};
    const std::pair<std::string, std::string> profile{"VAREK_PROFILE", "Player"};
    // Five minutes of the wall clock do not always hold a game on a busy
    // machine; the test ends each game itself.
    const std::pair<std::string, std::string> longRun{"VAREK_RUN_SECONDS", "1200"};
    int left = 0;
    {
        apptest::SteppedRun run(folder, "SwarmSaveInput.txt", SwarmWalk::Settings({start, profile, longRun}));
        SwarmWalk walk(run);
        run.Shoot(1.0);
        ASSERT_TRUE(run.WorldShown().Valid()) << "the world did not show the hero";
        ASSERT_TRUE(walk.Look(0.5));
        ASSERT_TRUE(walk.StepAhead()) << "he never reached the sector:" << walk.SeenLast();
        ASSERT_TRUE(walk.BatsOut()) << "the swarm made no bats:" << walk.SeenLast();
        ASSERT_EQ(walk.Bats, fix::kTrainingSwarmBats) << walk.SeenLast();

        // A blow at a time until three or more are dead, or for eight
        // seconds at most (some swings meet none: they hurt him meanwhile);
        // not so many that the swarm would not come back (it starts with
        // more than three left only).
        for (int i = 0; i < 20 && walk.Bats > fix::kTrainingSwarmBats - 3; i++)
        {
            run.Keys("0 button down 0\n+0.1 button up 0\n");
            ASSERT_TRUE(walk.Look(0.4));
        }
        ASSERT_LT(walk.Bats, fix::kTrainingSwarmBats) << "his blows killed none:" << walk.SeenLast();
        ASSERT_GT(walk.Bats, 3) << "his blows killed too many for the swarm to come back:" << walk.SeenLast();

        // On into the save sector; the bats follow him, none dies. Its
        // question stops him as soon as he is in, which may be just past its
        // edge: anywhere inside counts.
        const auto& point = fix::kTrainingSwarmSaveSectorCentre;
        const auto& half = fix::kTrainingSwarmSaveSectorHalf;
        ASSERT_TRUE(walk.StrideTo(point[0], point[1],
                                  [&](const apptest::MainActorPlace& p) {
                                      return std::abs(p.At[0] - point[0]) < half[0] - 0.05f &&
                                             std::abs(p.At[1] - point[1]) < half[1] - 0.05f;
                                  }))
            << "he never reached the save sector:" << walk.SeenLast();
        left = walk.Bats;
        bool asked = false;
        for (int k = 0; k < 20 && !asked; k++)
            asked = apptest::SaveBoxShows(run.Shoot(0.3));
        ASSERT_TRUE(asked) << "the save trigger asked nothing:" << walk.SeenLast();
        ASSERT_TRUE(apptest::SaveAtTheBox(run, save)) << "no save written, or the game did not go on";
        ASSERT_TRUE(walk.Look(0.0));
        ASSERT_EQ(walk.Bats, left) << "a bat died on the way:" << walk.SeenLast();
        run.Stop();
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    apptest::SteppedRun again(folder, "SwarmLoadInput.txt",
                              SwarmWalk::Settings({start, profile, longRun, {"VAREK_LOAD_SAVE", "0"}}));
    SwarmWalk walk(again);
    again.Shoot(1.0);
    ASSERT_TRUE(again.WorldShown().Valid()) << "the world never showed after the load";
    ASSERT_NE(again.Out().find("Varek: loaded save 0"), std::string::npos) << again.Out();
    ASSERT_TRUE(walk.Look(0.5));
    EXPECT_LE(walk.Bats, 0) << "bats out before he stepped ahead:" << walk.SeenLast();
    ASSERT_TRUE(walk.StepAhead()) << "he never reached the sector after the load:" << walk.SeenLast();
    ASSERT_TRUE(walk.BatsOut()) << "the swarm did not come back:" << walk.SeenLast();
    EXPECT_EQ(walk.Bats, left) << "the killed bats came back:" << walk.SeenLast();
}
