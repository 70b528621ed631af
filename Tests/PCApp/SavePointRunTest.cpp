// The hint yard's save point in the running program: the hero walks into
// it; its first use plays the vision movie, then asks to save; the save is
// written into the run's profile. A second run loads that save, and the
// hero using the point again sees no movie.
#include "ChildRun.h"
#include "SaveBox.h"
#include "SteppedRun.h"
#include "SampleTraining.h"
#include "HintYardWalk.h"
#include "TrainingCamera.h"
#include "TrainingHintYard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr char kSaveProfile[] = "Player";
constexpr char kVisionPlayed[] = "Movie 'Vis_011.int' played";

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

class SaveWalk
{
public:
    SaveWalk(const apptest::GameFolder& folder, const std::string& input,
             std::vector<std::pair<std::string, std::string>> settings)
        : Run(folder, input, WithCamera(std::move(settings))), Walk(Run)
    {
    }
    // From the start south into the rewind yard, west along it into the
    // hint yard and onto a save point (the yard's first unless told).
    void WalkToThePoint(const std::array<float, 3>& c = fix::kTrainingHintSaveCentre,
                        const std::array<float, 3>& half = fix::kTrainingHintSaveHalf)
    {
        // A second on before looking for him: the world fades in over it.
        Run.Shoot(1.0);
        ASSERT_TRUE(Run.WorldShown().Valid()) << "the world did not show the hero";
        ASSERT_TRUE(Walk.Look(0.5));
        ASSERT_TRUE(Walk.StrideTo(-3.0f, 2.5f, [](const apptest::MainActorPlace& p) { return p.At[1] > 1.5f; }))
            << "he never got into the rewind yard:" << Walk.Seen;
        ASSERT_TRUE(Walk.StrideTo(-12.0f, 5.0f, [](const apptest::MainActorPlace& p) { return p.At[0] < -11.0f; }))
            << "he never got into the hint yard:" << Walk.SeenLast();
        // Into the point's volume: there it takes him over.
        const float reach = half[0] - 0.05f;
        ASSERT_TRUE(Walk.StrideTo(c[0], c[1],
                                  [&](const apptest::MainActorPlace& p) { return Walk.Near(p, c[0], c[1], reach); }))
            << "he never got onto the save point:" << Walk.SeenLast();
    }
    void PressReturn() { Run.Keys("0 key down Return\n+0.1 key up Return\n"); }

    apptest::SteppedRun Run;
    apptest::YardWalk Walk;

private:
    static std::vector<std::pair<std::string, std::string>>
    WithCamera(std::vector<std::pair<std::string, std::string>> settings)
    {
        settings.push_back(apptest::YardCameraTrace(fix::kTrainingCamera));
        return settings;
    }
};
} // namespace

TEST(SavePointRun, TheFirstUsePlaysTheVisionOnceAndSavesAndAfterALoadNoVisionPlays)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / kSaveProfile / "Save0.SAV";
    {
        SaveWalk walk(folder, "SavePointInput.txt", {{"VAREK_PROFILE", kSaveProfile}});
        ASSERT_NO_FATAL_FAILURE(walk.WalkToThePoint());
        bool asked = false;
        for (int i = 0; i < 200 && !asked; i++)
            asked = apptest::SaveQuestionShows(walk.Run.Shoot(0.1));
        ASSERT_TRUE(asked) << "the save point asked nothing\n" << walk.Run.Out();
        EXPECT_EQ(Count(apptest::ReadWhole(folder / "KVT.LOG"), kVisionPlayed), 1u);
        // One plain Return, pressed as the question shows, takes its first
        // answer, Yes, and the slot page comes up at once; Return there
        // saves into its new slot.
        walk.PressReturn();
        bool page = false;
        std::string widths;
        for (int i = 0; i < 8 && !page; i++)
        {
            const apptest::Screenshot shot = walk.Run.Shoot(0.1);
            widths += " " + std::to_string(apptest::TitleWidth(shot));
            page = apptest::SaveSlotPageShows(shot);
        }
        ASSERT_TRUE(page) << "the first Return on the question did not bring up the slot page; titles" << widths;
        ASSERT_TRUE(apptest::SaveAtTheBox(walk.Run, save)) << "no save written, or the game did not go on";
        // He stands where the point left him, on the yard's floor.
        ASSERT_TRUE(walk.Walk.Look(1.0));
        EXPECT_NEAR(walk.Walk.Place.At[2], fix::kTrainingFloorZ, 0.1f) << "he fell:" << walk.Walk.SeenLast(300);
        EXPECT_EQ(Count(apptest::ReadWhole(folder / "KVT.LOG"), kVisionPlayed), 1u) << "the vision played again";
    }
    // The save holds the point's state word: started, complete and the
    // vision seen.
    const std::string bytes = apptest::ReadWhole(save);
    const char state[4] = {0, 0, 0, char(0xE0)};
    EXPECT_NE(bytes.find(std::string(state, 4)), std::string::npos) << "the save lacks the save point's state";
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    SaveWalk again(folder, "SavePointAgain.txt", {{"VAREK_PROFILE", kSaveProfile}, {"VAREK_LOAD_SAVE", "0"}});
    ASSERT_NO_FATAL_FAILURE(again.WalkToThePoint());
    bool asked = false;
    for (int i = 0; i < 40 && !asked; i++)
        asked = apptest::SaveBoxShows(again.Run.Shoot(0.5));
    EXPECT_NE(again.Run.Out().find("Varek: loaded save 0"), std::string::npos) << again.Run.Out();
    const std::string log = apptest::ReadWhole(folder / "KVT.LOG");
    EXPECT_TRUE(asked) << "after the load the save point asked nothing";
    EXPECT_EQ(Count(log, kVisionPlayed), 0u) << "the vision played again after the load";
}

// The yard's second save point takes the yard's own checkpoint, not the
// world's start: a load of its save starts him on that checkpoint.
TEST(SavePointRun, ALoadStartsTheHeroAtTheCheckpointTheSavePointTook)
{
    apptest::GameFolder folder;
    const std::filesystem::path save = folder / "Profiles" / kSaveProfile / "Save0.SAV";
    {
        SaveWalk walk(folder, "SavePointSecondInput.txt", {{"VAREK_PROFILE", kSaveProfile}});
        ASSERT_NO_FATAL_FAILURE(walk.WalkToThePoint(fix::kTrainingHintSecondSaveCentre, fix::kTrainingHintSecondSaveHalf));
        bool asked = false;
        for (int i = 0; i < 40 && !asked; i++)
            asked = apptest::SaveBoxShows(walk.Run.Shoot(0.5));
        ASSERT_TRUE(asked) << "the second save point asked nothing\n" << walk.Run.Out();
        walk.Run.Shoot(0.3);
        walk.PressReturn();
        ASSERT_TRUE(apptest::SaveAtTheBox(walk.Run, save)) << "no save written, or the game did not go on";
    }
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        if (e.path().extension() == ".BMP")
            std::filesystem::remove(e.path());

    SaveWalk again(folder, "SavePointSecondAgain.txt", {{"VAREK_PROFILE", kSaveProfile}, {"VAREK_LOAD_SAVE", "0"}});
    again.Run.Shoot(1.5);
    ASSERT_TRUE(again.Walk.Look(0.5));
    EXPECT_NE(again.Run.Out().find("Varek: loaded save 0"), std::string::npos) << again.Run.Out();
    const auto& cp = fix::kTrainingHintCheckpointCentre;
    EXPECT_TRUE(apptest::YardWalk::Near(again.Walk.Place, cp[0], cp[1], 0.5f))
        << "after the load he is not at the yard's checkpoint:" << again.Walk.SeenLast();
    EXPECT_NEAR(again.Walk.Place.At[2], fix::kTrainingFloorZ, 0.3f) << again.Walk.SeenLast();
}
