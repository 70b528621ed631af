// Writes the sample data folder: "Varek.BF" with a few small files and a
// small universe (three world lists sharing a world, with their objects, a
// hierarchy, a group, two gate objects and geometry objects with their
// materials and textures), built by the writers of the test fixtures, and
// the other files the program starts with: "Hardware.INI", the data archive
// "KVTData.BF", the sound bigfiles and the movies. The output is the same on
// every run.
//
//   MakeSampleData [output folder]      (default "SampleData")
//
// Exit codes: 0 written; 1 a failure, told on standard error; 2 a wrong
// command line.

#include "ActionWriter.h"
#include "BeamYardScripts.h"
#include "PoleYardScripts.h"
#include "YardStartScripts.h"
#include "BossRoomScripts.h"
#include "ArenaScripts.h"
#include "CompanionCourseScripts.h"
#include "BigFileWriter.h"
#include "ByteWriter.h"
#include "DataArchiveWriter.h"
#include "FrontWorlds.h"
#include "GameFlowManagers.h"
#include "GaoWriter.h"
#include "SamplePath.h"
#include "ToolOutput.h"
#include "HardwareIniWriter.h"
#include "Movie.h"
#include "TrainingMovie.h"
#include "PackFileWriter.h"
#include "SampleEffects.h"
#include "SampleFlow.h"
#include "SampleGraphics.h"
#include "SampleSound.h"
#include "SampleTraining.h"
#include "TrainingScripts.h"
#include "TextWriter.h"
#include "TrainingTexts.h"
#include "UniverseWriter.h"
#include "snddir.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace
{
struct SampleFile
{
    uint32_t Key;
    const char* What;
};

// A small binary record: version, a position, a scale and a fixed name.
std::vector<uint8_t> BinaryRecord()
{
    fix::ByteWriter out;
    out.U32(1);
    out.F32(1.5f);
    out.F32(-2.0f);
    out.F32(0.25f);
    out.F32(1.0f);
    out.FixedString("SampleRecord", 16);
    return out.TakeBuffer();
}

// The PC layer's archive "KVTData.BF" (the local text settings and the
// gamepad descriptions) and the settings beside it.
bool WriteDataArchive(const std::filesystem::path& folder)
{
    const std::vector<fix::ArchiveEntry> entries = fix::SampleArchiveEntries();
    const std::vector<uint8_t> archive = fix::PackedDataArchive(entries);
    const std::string settings = fix::SampleLocalSettingsText();
    std::string why;
    for (const auto& [name, data, size] :
         {std::tuple{"KVTData.BF", archive.data(), archive.size()},
          std::tuple{"kvt4pclocal.dat", reinterpret_cast<const uint8_t*>(settings.data()), settings.size()}})
    {
        if (!tools::WriteWhole(folder / name, data, size, &why))
        {
            std::fprintf(stderr, "MakeSampleData: %s: %s\n", (folder / name).string().c_str(), why.c_str());
            return false;
        }
    }
    std::printf("Wrote %s: %zu files, %zu bytes:", (folder / "KVTData.BF").string().c_str(), entries.size(),
                archive.size());
    for (const fix::ArchiveEntry& entry : entries)
        std::printf(" \"%s\" (%zu bytes)", entry.Name.c_str(), entry.Data.size());
    std::printf("\nWrote %s: the local text settings, also in the archive\n",
                (folder / "kvt4pclocal.dat").string().c_str());
    return true;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::string why;
    if (tools::WriteWhole(path, bytes.data(), bytes.size(), &why))
        return true;
    std::fprintf(stderr, "MakeSampleData: %s: %s\n", path.string().c_str(), why.c_str());
    return false;
}

// The other files the program checks for at start-up: the data archive with
// the local text settings, and the two sound bigfiles (the sample sounds,
// with a bank set for each world list, and an empty localised one).
bool WriteStartFiles(const std::filesystem::path& folder, const std::vector<uint32_t>& worldLists)
{
    if (!WriteDataArchive(folder))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder / "Sound", error);
    if (error)
    {
        std::fprintf(stderr, "MakeSampleData: %s: cannot create the folder: %s\n", (folder / "Sound").string().c_str(),
                     error.message().c_str());
        return false;
    }
    const fix::PackImage empty = fix::PackFileWriter().Build();
    const fix::SampleSoundFiles sounds = fix::SampleSoundData(worldLists, SND_fn_lGenerateSndTocKey);
    const fix::PackImage main = fix::SampleSoundBigfile(sounds);
    for (const char* name : {"Sound", "SoundLocal"})
    {
        const std::filesystem::path stem = folder / "Sound" / name;
        const fix::PackImage& image = name == std::string("Sound") ? main : empty;
        if (!Write(stem.string() + ".BIG", image.Big) || !Write(stem.string() + ".FAT", image.Fat))
            return false;
        std::printf("Wrote %s.BIG and %s.FAT: %s\n", stem.string().c_str(), stem.string().c_str(),
                    &image == &empty ? "an empty sound bigfile" : "the sample sounds:");
    }
    for (const auto& [name, bytes] : sounds.Main)
        std::printf("  \"%s\" (%zu bytes)\n", name.c_str(), bytes.size());
    return true;
}

// A movie of flat colours: a bar sweeping across a dark ground, its colour
// turning with the frames, over a soft tone.
bool WriteMovie(const std::filesystem::path& path, int frames, uint8_t hue, const char* what)
{
    constexpr int kWidth = 320;
    constexpr int kHeight = 240;
    std::vector<std::vector<uint8_t>> pixels;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<uint8_t> frame(kWidth * kHeight * 4);
        const int barLeft = f * (kWidth - 40) / (frames > 1 ? frames - 1 : 1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                uint8_t* p = &frame[(y * kWidth + x) * 4];
                const bool bar = x >= barLeft && x < barLeft + 40 && y >= 80 && y < 160;
                p[0] = bar ? static_cast<uint8_t>(hue + 4 * f) : 24;
                p[1] = bar ? static_cast<uint8_t>(200 - 3 * f) : 16;
                p[2] = bar ? static_cast<uint8_t>(255 - hue) : 40;
                p[3] = 255;
            }
        pixels.push_back(std::move(frame));
    }
    host::movie::SoundTrack tone;
    tone.rate = 22050;
    for (int i = 0; i < tone.rate * frames / 15; ++i)
        tone.samples.push_back(static_cast<int16_t>(3000 * std::sin(2 * M_PI * 330.0 * i / tone.rate)));
    std::string error;
    if (!host::movie::WriteMovie(path.string(), kWidth, kHeight, 15, pixels, {tone}, &error))
    {
        std::fprintf(stderr, "MakeSampleData: %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    std::printf("Wrote %s: %s, %d frames of 320x240 at 15 per second with a tone\n", path.string().c_str(), what,
                frames);
    return true;
}

// The boot sequence's start-up movies, short and each in its own colour.
bool WriteStartUpMovies(const std::filesystem::path& folder)
{
    for (const int number : kStartUpMovies)
    {
        char name[32];
        std::snprintf(name, sizeof name, "StartUp_%03d.int", number);
        if (!WriteMovie(folder / name, 6, static_cast<uint8_t>(number), "a start-up movie"))
            return false;
    }
    return true;
}

// The start-up movies, the loading screen and the Training world's movie
// (the loading screen again under the number its trigger plays), in "Video".
bool WriteMovies(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder / "Video", error);
    if (error)
    {
        std::fprintf(stderr, "MakeSampleData: %s: cannot create the folder: %s\n", (folder / "Video").string().c_str(),
                     error.message().c_str());
        return false;
    }
    return WriteMovie(folder / "Video" / "kvtlogo.int", 30, 40, "the logo movie") &&
           WriteMovie(folder / "Video" / "kvt_out.int", 15, 140, "the movie after the logo") &&
           WriteMovie(folder / "Video" / "loading.int", 8, 220, "the loading screen") &&
           WriteMovie(folder / "Video" / fix::kTrainingMovieFile, 8, 220, "the loading screen, as the Training movie") &&
           WriteStartUpMovies(folder / "Video");
}

// A world list loads the texts of its last world, and the global texts with
// the first that has some: those name the in-game menu's pages (the pause,
// the death menu, the save page), which the front end shows only when it
// knows them. A list of play over the Training world whose own world brings
// no texts takes the Training world's.
void GiveTrainingTexts(fix::UniverseFiles& universe)
{
    for (const auto& [list, entries] : universe.LaterLists)
    {
        const bool front = list == kBootList || list == GameFlow_C_TitleMap || list == kCreditsList;
        if (front || entries.size() < 2 || entries.front().Key != fix::kTrainingWorld)
            continue;
        for (fix::UniverseWorld& world : universe.LaterWorlds)
            if (world.Key == entries.back().Key && world.World.TextKey == fix::kNoKey)
                world.World.TextKey = fix::kTrainingTexts;
    }
}

int Run(const std::filesystem::path& folder)
{
    constexpr uint32_t kReadme = 0x00000101;
    constexpr uint32_t kCredits = 0x00000102;
    constexpr uint32_t kRecord = 0x00000201;
    constexpr uint32_t kGreeting = 0x00000300;
    constexpr uint32_t kGreetingDefault = 0x00000310;
    constexpr uint32_t kGreetingVariant4 = 0x00000314;
    constexpr uint32_t kTowerTexts = 0x0E000900;
    constexpr uint32_t kSign = 0x0E000203;
    constexpr uint32_t kSignText = 0x0E000910;

    fix::BigFileWriter writer;
    writer.AddText(kReadme, "Varek sample data: a bigfile written by MakeSampleData.\n");
    writer.AddText(kCredits, "Written for the tests of the data readers.\n");
    writer.AddFile(kRecord, BinaryRecord());
    // Variants 1 to 3 are empty and fall back to variant 0; start-up picks 4.
    const uint32_t variants[] = {kGreetingDefault, 0, 0, 0, kGreetingVariant4};
    writer.AddLink(kGreeting, variants);
    writer.AddText(kGreetingDefault, "Hello (variant 0).\n");
    writer.AddText(kGreetingVariant4, "Hello (variant 4).\n");
    fix::UniverseFiles universe = fix::StreamingUniverse();
    // The main actor, the first object of the first world, plays a kit of
    // an idle and a walk action.
    constexpr uint32_t kActorKit = 0x0E000A00;
    fix::GaoFile& actor = universe.Worlds[0].Objects[0].Object;
    actor.IdentityFlags |= fix::kGaoIdBaseBlocks | fix::kGaoIdAnimation;
    actor.Animation.ActionKitKey = kActorKit;
    for (const fix::KeyedFile& file : fix::SampleActorKit(kActorKit))
        writer.AddFile(file.Key, file.Bytes);
    fix::AddSampleGraphicsObjects(universe);
    fix::AddSampleEffectObjects(universe);
    fix::AddSampleSoundObject(universe);
    // The main world's text, shown by a text object on a sign.
    fix::UniverseWorld& tower = universe.Worlds.back();
    tower.World.TextKey = kTowerTexts;
    fix::UniverseObject sign{kSign, {}};
    sign.Object.IdentityFlags = fix::kGaoIdBaseBlocks | fix::kGaoIdVisual;
    sign.Object.ObjectMatrix = fix::Matrix::Translated(-6.0f, 0.0f, 0.0f);
    sign.Object.Visual.GraphicObjectKey = kSignText;
    tower.Objects.push_back(sign);
    // The world list where the running program shows the behaviour models.
    fix::AddTraining(writer, universe, TrainingScripts());
    // The boot and credits worlds.
    AddFrontWorlds(writer, universe);
    // The boss room, a world list of its own over the Training world.
    AddSampleBossRoom(writer, universe);
    // The beam yard, another world list over the Training world.
    AddSampleBeamYard(writer, universe);
    // Starts at the flyer and flock yards' ways in, world lists over the Training world.
    AddSampleYardStarts(writer, universe);
    // The companion's course, another world list over the Training world.
    AddSampleCompanionCourse(writer, universe);
    // The pole yard, another world list over the Training world.
    AddSamplePoleYard(writer, universe);
    // The arena, a world list over the Training world and the boss room.
    AddSampleArena(writer, universe);
    GiveTrainingTexts(universe);
    // The universe's script loads the boot's world list, as the game starts;
    // the courtyard stays the start of VAREK_START_LIST=0x0E000001.
    writer.SetUniverseKey(fix::AddSampleFlow(writer, universe, kBootList));
    fix::AddUniverse(writer, universe);
    fix::AddSampleGraphicsFiles(writer);
    fix::AddSampleEffectFiles(writer);
    fix::AddLocalisedTexts(writer, {kTowerTexts, {"Welcome to the tower."}});
    writer.AddFile(kSignText, fix::WriteTextObject(32));


    const SampleFile described[] = {
        {kReadme, "text"},          {kCredits, "text"},          {kRecord, "binary record"}, {kGreeting, "link file"},
        {kGreetingDefault, "text"}, {kGreetingVariant4, "text"}, {kTowerTexts, "text list"}, {kSignText, "text object"},
    };

    // Each part of the sample picks its own keys; a clash would silently lose a file.
    if (const std::vector<uint32_t> twice = writer.DuplicateKeys(); !twice.empty())
    {
        for (const uint32_t key : twice)
            std::fprintf(stderr, "MakeSampleData: key 0x%08X is given to two files\n", key);
        return 1;
    }
    const std::filesystem::path path = folder / "Varek.BF";
    if (const std::string problem = tools::PathProblem(path); !problem.empty())
    {
        std::fprintf(stderr, "MakeSampleData: %s: %s\n", path.string().c_str(), problem.c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "MakeSampleData: %s: cannot create the folder: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }
    const fix::BigFileImage image = writer.Build();
    std::string why;
    if (!tools::WriteWhole(path, image.Bytes.data(), image.Bytes.size(), &why))
    {
        std::fprintf(stderr, "MakeSampleData: %s: %s\n", path.string().c_str(), why.c_str());
        return 1;
    }

    std::printf("Wrote %s: %zu files in %zu FAT, %zu bytes\n", path.string().c_str(), image.Entries.size(),
                image.FatPositions.size(), image.Bytes.size());
    for (const SampleFile& file : described)
    {
        for (const fix::BigFileImage::Entry& entry : image.Entries)
        {
            if (entry.Key != file.Key)
                continue;
            std::printf("  key 0x%08X  at 0x%08X  %4u bytes  %s\n", entry.Key, entry.Position, entry.Size - 4,
                        file.What);
        }
    }
    std::printf("  world list 0x%08X with the world-list index 0x%08X:\n", universe.WorldListKey,
                fix::kWorldListIndexKey);
    for (const fix::UniverseWorld& world : universe.Worlds)
        std::printf("    world 0x%08X \"%s\": %zu objects\n", world.Key, world.World.Name.c_str(),
                    world.Objects.size());
    for (const auto& [list, entries] : universe.LaterLists)
    {
        std::printf("  world list 0x%08X:", list);
        for (const fix::WolEntry& entry : entries)
            std::printf(" 0x%08X", entry.Key);
        std::printf("\n");
    }
    for (const fix::UniverseWorld& world : universe.LaterWorlds)
        std::printf("    world 0x%08X \"%s\": %zu objects\n", world.Key, world.World.Name.c_str(),
                    world.Objects.size());
    for (const fix::UniverseGroup& group : universe.Groups)
        std::printf("    group 0x%08X: %zu members\n", group.Key, group.Members.size());
    std::printf("    action kit 0x%08X of object 0x%08X: idle and walk\n", kActorKit,
                universe.Worlds[0].Objects[0].Key);
    std::printf("  and %zu geometry, material and texture files for the geometry objects of the first world\n",
                fix::SampleGraphicsFileCount());
    std::printf("  and %zu files for its shadow, glow, water and halo objects\n", fix::SampleEffectFileCount());
    std::printf("  and %zu files for the \"%s\" world list 0x%08X (floor, walls, the hero with his skeleton and kit, "
                "placeholders)\n",
                fix::TrainingFileCount(TrainingScripts()), fix::kTrainingName, fix::kTrainingList);
    fix::WriteHardwareIni(folder);
    std::printf("Wrote %s: the display modes, formats and capabilities of the display stand-in\n",
                (folder / "Hardware.INI").string().c_str());
    std::vector<uint32_t> lists{universe.WorldListKey};
    for (const auto& later : universe.LaterLists)
        lists.push_back(later.first);
    return WriteStartFiles(folder, lists) && WriteMovies(folder) && tools::FinishOutput("MakeSampleData") ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    static const char usage[] = "usage: MakeSampleData [output folder]\n"
                                "Writes <output folder>/Varek.BF (default folder \"SampleData\"), the sample data\n"
                                "bigfile that LoadSampleData reads, <output folder>/Hardware.INI, the PC layer's\n"
                                "archive <output folder>/KVTData.BF, <output folder>/kvt4pclocal.dat, the sound\n"
                                "bigfiles in Sound and the movies in Video.\n";
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "-h" || argument == "--help")
    {
        std::fputs(usage, stdout);
        return tools::FinishOutput("MakeSampleData") ? 0 : 1;
    }
    // A folder whose name starts with '-' is given as ./-name.
    if (argc > 2 || (!argument.empty() && argument[0] == '-'))
    {
        std::fputs(usage, stderr);
        return 2;
    }
    try
    {
        return Run(argc == 2 ? argv[1] : "SampleData");
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "MakeSampleData: %s\n", error.what());
        return 1;
    }
}
