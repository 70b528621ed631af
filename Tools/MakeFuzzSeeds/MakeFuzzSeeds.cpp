// Writes a seed corpus for every libFuzzer target of Tests/Fuzz: the sample
// data's files, built by the writers of the test fixtures, each behind the
// leading bytes that its target reads as its mode (stream form, byte order,
// which reader), one folder a target.
//
//   MakeFuzzSeeds <output folder>
//
// Exit codes: 0 written; 1 a failure, told on standard error; 2 a wrong
// command line.

#include "ActionWriter.h"
#include "BigCompressWriter.h"
#include "BigFileWriter.h"
#include "DataArchiveWriter.h"
#include "DeformerClothWriter.h"
#include "EventTrackWriter.h"
#include "GridWriter.h"
#include "ModifierWriter.h"
#include "Movie.h"
#include "MpegWriter.h"
#include "ProfileWriter.h"
#include "SampleEffects.h"
#include "SampleGraphics.h"
#include "SampleMenus.h"
#include "SampleSound.h"
#include "ScriptSeeds.h"
#include "SoundCodecWriter.h"
#include "ToolOutput.h"
#include "UniverseWriter.h"
#include "snddir.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
using Bytes = std::vector<uint8_t>;

// The seeds of each target, by the target's program name.
class Seeds
{
public:
    // The mode bytes come first because the target reads them before the file. Seeds keep the
    // order in which they are added, and that order gives each its file number; equal seeds are
    // all kept.
    void Add(const std::string& target, const Bytes& prefix, const Bytes& body)
    {
        Bytes seed = prefix;
        seed.insert(seed.end(), body.begin(), body.end());
        m_Seeds[target].push_back(std::move(seed));
    }
    // Takes the string's whole length, so zeros inside it survive, and adds no terminating 0.
    void Add(const std::string& target, const Bytes& prefix, const std::string& body)
    {
        Add(target, prefix, Bytes(body.begin(), body.end()));
    }
    // Stops at the first file that cannot be written and leaves those already written in place.
    // Files of an earlier run are overwritten by number but not removed. A folder that cannot be
    // created throws, which main reports.
    bool Write(const std::filesystem::path& folder) const
    {
        std::string why;
        for (const auto& [target, seeds] : m_Seeds)
            for (size_t i = 0; i < seeds.size(); ++i)
            {
                char name[32];
                // Three digits at least, so names sort in order up to seed-999; the buffer holds
                // the longest number a size_t can give.
                std::snprintf(name, sizeof name, "seed-%03zu", i);
                const std::filesystem::path path = folder / target / name;
                std::filesystem::create_directories(path.parent_path());
                if (!tools::WriteWhole(path, seeds[i].data(), seeds[i].size(), &why))
                {
                    std::fprintf(stderr, "MakeFuzzSeeds: %s: %s\n", path.string().c_str(), why.c_str());
                    return false;
                }
            }
        return true;
    }
    void Report() const
    {
        for (const auto& [target, seeds] : m_Seeds)
            std::printf("%-20s %zu seeds\n", target.c_str(), seeds.size());
    }

private:
    // Sorted by target name, which makes the order of writing and of the report the same on each
    // run.
    std::map<std::string, std::vector<Bytes>> m_Seeds;
};

// Samples are interleaved and i / channels is the frame, so all channels of a frame carry the same
// value: with two channels, samples 4 and 5 both belong to frame 2. The peak of 8000 stays well
// inside 16 bits.
std::vector<int16_t> Tone(size_t frames, uint32_t channels)
{
    std::vector<int16_t> pcm(frames * channels);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i / channels)));
    return pcm;
}

// The sample universe with its graphics and effect objects, and the file
// blocks of a bigfile that holds them.
struct SampleBig
{
    fix::UniverseFiles Universe;
    fix::BigFileImage Image;
    // The entries' contents without the four bytes that lead each one in the image.
    std::vector<Bytes> Blocks;
};

// The graphics and effect objects must join the universe before AddUniverse hands it to the
// writer; their files go to the same writer before Build lays out the image.
SampleBig MakeSampleBig()
{
    SampleBig big;
    big.Universe = fix::StreamingUniverse();
    fix::AddSampleGraphicsObjects(big.Universe);
    fix::AddSampleEffectObjects(big.Universe);
    fix::BigFileWriter writer;
    fix::AddUniverse(writer, big.Universe);
    fix::AddSampleGraphicsFiles(writer);
    fix::AddSampleEffectFiles(writer);
    big.Image = writer.Build();
    // Skips entries without a position, entries with nothing behind their four leading bytes, and
    // entries that run past the image. The sum is taken in 64 bits so that it cannot wrap. Size
    // counts the leading bytes: an entry of size 20 at 100 gives the 16 bytes from 104 to 119.
    for (const auto& e : big.Image.Entries)
        if (e.Position != 0xFFFFFFFFu && e.Size > 4 && e.Position + uint64_t(e.Size) <= big.Image.Bytes.size())
            big.Blocks.emplace_back(big.Image.Bytes.begin() + e.Position + 4,
                                    big.Image.Bytes.begin() + e.Position + e.Size);
    return big;
}

// Targets of the engine's resources: the universe's own files, and every
// block of the bigfile for the readers of graphics data.
void AddResourceSeeds(Seeds& s, const SampleBig& big)
{
    s.Add("fuzz_BIGopen", {}, big.Image.Bytes);
    fix::BigCompressWriter compressed;
    compressed.Data(big.Image.Bytes, fix::BigBlockKind::Auto, 4096);
    s.Add("fuzz_BIGcomp", {16}, compressed.Bytes());

    for (const bool swap : {false, true})
        for (const fix::DataForm form : {fix::DataForm::Direct, fix::DataForm::Stream})
        {
            // Bit 1 is the stream form and bit 2 the swapped byte order; bit 0 stays free for the
            // kind of file. Stream form with swapped order gives 6, and a world file in that form
            // gets 7.
            const uint8_t bits = uint8_t((form == fix::DataForm::Stream ? 2 : 0) | (swap ? 4 : 0));
            for (const fix::UniverseWorld& world : big.Universe.Worlds)
            {
                s.Add("fuzz_OBJfiles", {uint8_t(bits | 1)}, fix::WriteWow(world.World, form, swap));
                for (const fix::UniverseObject& object : world.Objects)
                    s.Add("fuzz_OBJfiles", {bits}, fix::WriteGao(object.Object, form, swap));
            }
            // Stream form is bit 0 and the byte order bit 1 for these.
            const uint8_t low = uint8_t(bits >> 1);
            fix::EventListFile events;
            events.Tracks.resize(2);
            s.Add("fuzz_EVEtracks", {low}, fix::WriteEventList(events, form, swap));
            s.Add("fuzz_ACTfiles", {low}, fix::WriteAction(fix::ActionFile{}, form, swap));
            // low is at most 3, so bit 2 is free to tell an action kit from a single action.
            s.Add("fuzz_ACTfiles", {uint8_t(low | 4)}, fix::WriteActionKit({0x0E000A01, 0x0E000A02}, form, swap));
            s.Add("fuzz_MDFlist", {low},
                  fix::ModifierList({{15, 0, fix::SoundZoneBlockBytes(fix::SoundZoneBlock{}, swap)},
                                     {0, 0, fix::MirrorBlock(1, 0.5f, form == fix::DataForm::Stream, swap)}},
                                    swap));
            fix::GridFile grid;
            grid.BlockTable = {0};
            const Bytes gridFile = fix::WriteGrid(grid, form, swap);
            // This target's mode is followed by the grid file's length, low byte first, so 300
            // bytes are written as 44, 1. Two bytes can count no more than 65535, which the sample
            // grid has to stay under. The mode is bits itself, not the shifted form used just
            // above.
            Bytes gridSeed = {uint8_t(bits), uint8_t(gridFile.size()), uint8_t(gridFile.size() >> 8), 1, 1, 6, 6, 2, 2};
            gridSeed.insert(gridSeed.end(), gridFile.begin(), gridFile.end());
            // These zeros follow the file and are not counted in its length bytes.
            gridSeed.insert(gridSeed.end(), 64, 0);
            s.Add("fuzz_GRIDfiles", {}, gridSeed);
        }
    for (const auto& [mode, file] : ScriptFileSeeds())
        s.Add("fuzz_AIfiles", {mode}, file);
    // One seed for each type from 0 to 15, all with the same 64 zero bytes as their data.
    for (uint8_t type = 0; type < 16; ++type)
        s.Add("fuzz_MDFeffects", {type, 0}, Bytes(64, 0));

    // Every block goes to every one of these readers, whatever it holds, so a reader also starts
    // from data of the wrong kind. Each block adds ten seeds, five of them for the collision
    // target's selectors.
    for (const Bytes& block : big.Blocks)
    {
        s.Add("fuzz_TEXimage", {0, 5, 5}, block);
        s.Add("fuzz_GEOmaterial", {0x1C}, block);
        s.Add("fuzz_GEOmaterial", {0x1E}, block);
        s.Add("fuzz_GEOskin", {4}, block);
        for (uint8_t selector = 0; selector < 5; ++selector)
            s.Add("fuzz_COLmap", {selector}, block);
        s.Add("fuzz_PRTgenerator", {7}, block);
    }
    // The 0 is appended as a char: written inside the literal, it would end the string there and
    // lose the second text.
    s.Add("fuzz_TXOtext", {0, 2, 3}, std::string("Hello {A} and \\1 world") + '\0' + "second");
    s.Add("fuzz_PROCvideo", {15, 15}, fix::Mpeg1Stream(32, 32, {{60, 100, 200}, {160, 128, 128}}));
}

void AddSoundSeeds(Seeds& s)
{
    // The leading byte is the channel count less one: 0 for mono, 1 for stereo. The ADPCM seeds
    // below add bit 3 to it, giving 8 and 9.
    for (const uint32_t channels : {1u, 2u})
        s.Add("fuzz_SNDima", {uint8_t(channels - 1)}, fix::EncodeIma(Tone(400, channels), channels));
    for (const uint32_t channels : {1u, 2u})
        s.Add("fuzz_SNDadpcm", {uint8_t((channels - 1) | 8), 16},
              fix::EncodeAdpcm(Tone(2048, channels), channels, fix::AdpcmOptions{}));
    fix::MultiTrackLayout layout;
    layout.aTracks = {fix::EncodeIma(Tone(2048, 1), 1), fix::EncodeIma(Tone(2048, 1), 1)};
    layout.aInitialBytes = {0, 0};
    s.Add("fuzz_SNDmultitrack", {0, 4, 3}, fix::WriteMultiTrack(layout));

    // The sample project, banks and maps: byte 0 names the reader.
    const fix::SampleSoundFiles files = fix::SampleSoundData({0x0E000001}, SND_fn_lGenerateSndTocKey);
    for (const auto& [name, bytes] : files.Main)
    {
        // The text after the last dot; a name without a dot is taken whole, since npos + 1 is 0.
        const std::string ext = name.substr(name.find_last_of('.') + 1);
        // Exactly "sp0" picks reader 0, any extension that begins with "sb" picks 1, and all
        // others pick 2.
        const uint8_t which = ext == "sp0" ? 0 : ext.rfind("sb", 0) == 0 ? 1 : 2;
        s.Add("fuzz_SNDdata", {which}, bytes);
    }

    // Composites: descriptors of 128 bytes (references 3 to 5 are loaded
    // silences), 132 bytes of play parameters, then the bank's data block of
    // element tables.
    auto word = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    Bytes sequence(128, 0), random(128, 0), sw(128, 0);
    word(sequence, 4, 0), word(sequence, 12, 0), word(sequence, 40, 3);
    word(random, 4, 2), word(random, 12, 12), word(random, 24, 2);
    word(sw, 4, 1), word(sw, 12, 36), word(sw, 24, 2), word(sw, 32, 0xFFFFFFFF), word(sw, 36, 1);
    // The word at 12 of each descriptor is the byte offset of its table in this block. The
    // sequence's three words start at 0, the random's two elements of three words at 12, and the
    // switch's four words at 36, ending at 52. A changed table moves those behind it, and their
    // offsets must follow.
    const uint32_t data[] = {3, 4, 5, 3, 0x8000, 0, 4, 0x8000, 0, 4, 3, 5, 7};
    Bytes params(132, 0);
    word(params, 4, 3);
    Bytes body;
    // The order fixes the layout: three descriptors take 384 bytes and the parameters 132, so the
    // data block starts at byte 516.
    for (const Bytes* part : {&sequence, &random, &sw, &params})
        body.insert(body.end(), part->begin(), part->end());
    const auto* raw = reinterpret_cast<const uint8_t*>(data);
    body.insert(body.end(), raw, raw + sizeof data);
    s.Add("fuzz_SNDcomposites", {2}, body);
}

// Returns false only when the movie seed cannot be made, after printing the reason; the caller
// need not print it again.
bool AddPlatformSeeds(Seeds& s)
{
    s.Add("fuzz_PCarchive", {}, fix::PackedDataArchive(fix::SampleArchiveEntries()));
    s.Add("fuzz_PClocal", {}, fix::SampleLocalSettingsText());
    const uint32_t video[20] = {1, 800, 600, 32, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    const float volumes[3] = {0.9f, 0.8f, 0.7f};
    const uint32_t audio[3] = {1, 0, 1};
    const uint32_t game[4] = {0, 1, 2, 1};
    s.Add("fuzz_PCprofile", {},
          fix::ProfileFile(u"Player", {{1, {1, 0, 2, 0}},
                                       {2, fix::VideoChunkData(video)},
                                       {4, fix::AudioChunkData(volumes, audio)},
                                       {8, fix::GameChunkData(game)}}));
    Bytes saveData(36220);
    // The product is cut to a byte, so index 37 gives 259 - 256 = 3. As 7 is odd, each run of 256
    // bytes holds every value once.
    for (size_t i = 0; i < saveData.size(); ++i)
        saveData[i] = uint8_t(i * 7);
    s.Add("fuzz_PCsave", {}, fix::SaveGameFile(fix::SaveGameHeader{}, saveData));

    for (const fix::ArchiveEntry& entry : fix::SampleMenuEntries())
    {
        // Lower-cased on a copy, so that the extension matches in any case.
        const std::string lower = [&]
        {
            std::string n = entry.Name;
            for (char& c : n)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            return n;
        }();
        // Asking for more than four characters keeps size() - 4 from wrapping and refuses a name
        // that is only an extension. Entries with neither extension give no seed.
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mgm") == 0)
        {
            s.Add("fuzz_MNUpackage", {}, entry.Data);
            s.Add("fuzz_MNUxml", {}, entry.Data);
        }
        else if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".mft") == 0)
            s.Add("fuzz_FNTpixmap", {}, entry.Data);
    }

    // A movie of two flat frames with a short tone.
    const std::filesystem::path movie =
        std::filesystem::temp_directory_path() / ("varek-seed-" + std::to_string(getpid()) + ".int");
    // Four bytes a pixel, all of the same value, which makes both frames flat.
    std::vector<std::vector<uint8_t>> frames(2, std::vector<uint8_t>(32 * 32 * 4, 0x80));
    host::movie::SoundTrack tone;
    tone.samples = Tone(2205, 1);
    std::string why;
    // The movie writer works on a path, so the seed goes through a temporary file; the process id
    // in its name keeps runs at the same time apart.
    if (!host::movie::WriteMovie(movie.string(), 32, 32, 10, frames, {tone}, &why))
    {
        std::fprintf(stderr, "MakeFuzzSeeds: cannot make the movie seed: %s\n", why.c_str());
        return false;
    }
    std::ifstream in(movie, std::ios::binary);
    s.Add("fuzz_Movie", {}, Bytes(std::istreambuf_iterator<char>(in), {}));
    // Removed once its bytes are in the seed list, as nothing reads it again.
    std::filesystem::remove(movie);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // The count is tested first, so argv[1] is read only when it exists. A leading dash is taken
    // as an option, and none is known.
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: MakeFuzzSeeds <output folder>\n");
        return 2;
    }
    try
    {
        Seeds seeds;
        AddResourceSeeds(seeds, MakeSampleBig());
        for (const Bytes& seed : LevelFileSeeds(24))
            seeds.Add("fuzz_LEVELfiles", {}, seed);
        for (const Bytes& seed : ScriptLevelSeeds())
            seeds.Add("fuzz_AIlevel", {}, seed);
        AddSoundSeeds(seeds);
        // Writing starts only when all seeds were made, so a failed movie leaves the output folder
        // untouched. Both calls print their own failure.
        if (!AddPlatformSeeds(seeds) || !seeds.Write(argv[1]))
            return 1;
        seeds.Report();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "MakeFuzzSeeds: %s\n", e.what());
        return 1;
    }
    // Output that could not be finished turns a successful run into exit code 1.
    return tools::FinishOutput("MakeFuzzSeeds") ? 0 : 1;
}
