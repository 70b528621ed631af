/*
 * Makes the seeds of the script and level-data targets, along with the bigfiles those seeds belong
 * to. The single script files are written in each data form and byte order. Level seeds are cut
 * from one shared training image and name their entry by index, so they fit only an image with the
 * same entry order. The script-level seeds carry a replacement for one file of a small bigfile,
 * whose files refer to each other by fixed keys; the builder of that bigfile and the maker of its
 * seeds must keep the same contents.
 */
#include "ScriptSeeds.h"

#include "BigFileWriter.h"
#include "DataForm.h"
#include "SampleTraining.h"
#include "ScriptWriter.h"
#include "UniverseWriter.h"

#include <cstring>
#include <string>

// Gives eight seeds, one for each mode byte from 0 to 7: variables files get the even values and
// function files the odd ones.
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> ScriptFileSeeds()
{
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> seeds;
    for (const bool swap : {false, true})
        for (const fix::DataForm form : {fix::DataForm::Direct, fix::DataForm::Stream})
        {
            const uint8_t bits = uint8_t((form == fix::DataForm::Stream ? 2 : 0) | (swap ? 4 : 0));
            seeds.emplace_back(bits, fix::WriteVars(fix::VarsFile{}, form, swap));
            seeds.emplace_back(uint8_t(bits | 1), fix::WriteFunction(fix::FunctionFile{}, form, swap));
        }
    return seeds;
}

const fix::BigFileImage& TrainingImage()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const fix::BigFileImage image = []
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe = fix::SampleUniverse();
        // Comes before AddUniverse, so that whatever it changes in the universe is still written.
        fix::AddTraining(writer, universe);
        fix::AddUniverse(writer, universe);
        return writer.Build();
    }();
    return image;
}

std::vector<std::vector<uint8_t>> LevelFileSeeds(size_t count)
{
    const fix::BigFileImage& image = TrainingImage();
    std::vector<std::vector<uint8_t>> seeds;
    const size_t entries = image.Entries.size();
    for (size_t n = 0; n < count && n < entries; ++n)
    {
        // Spreads the picks evenly: with 100 entries and a count of 24, n = 1 takes entry 4 and n
        // = 23 entry 95. A count of 0 never reaches the division.
        const size_t i = n * entries / count;
        const fix::BigFileImage::Entry& e = image.Entries[i];
        // Such entries are skipped without a substitute, so fewer than count seeds may come back.
        if (e.Position == 0xFFFFFFFFu || e.Size < 4)
            continue;
        // Two bytes can name entries up to 65535.
        std::vector<uint8_t> seed{uint8_t(i), uint8_t(i >> 8)};
        seed.insert(seed.end(), image.Bytes.begin() + e.Position + 4, image.Bytes.begin() + e.Position + e.Size);
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

namespace
{
constexpr uint32_t kLevelModel = 0x0A000001, kLevelVars = 0x0A000010, kLevelFunction = 0x0A000020,
                   kLevelTable = 0x0A000040, kLevelOwnVars = 0x0A000050;

// Saved variables of every kind the save buffer converts: a value, a
// function, an array with its dimension word, an object, a model and a
// message.
fix::VarsFile LevelVars(bool own)
{
    fix::VarsFile v;
    const uint32_t score = own ? 7 : 42;
    // The second field is each variable's byte offset. Path takes three words from 12, its
    // dimension and two values, so Hero follows at 24.
    v.Vars = {
        {"Score", 0, 33, 0x10, {}, 1, {score}, ""},
        {"Skip", 4, 33, 0, {}, 1, {1}, ""},
        {"Handler", 8, 39, 0x10, {}, 1, {kLevelFunction}, ""},
        {"Path", 12, 33, 0x10, {2}, 2, {7, 8}, ""},
        {"Hero", 24, 40, 0x10, {}, 1, {2}, ""},
        {"Kind", 28, 42, 0x10, {}, 1, {kLevelModel}, ""},
        {"Note", 32, 41, 0x10, {}, 1, std::vector<uint32_t>(13, 0), ""},
    };
    // The instance's own file keeps only Score to Path, with Score 7 in place of 42 to tell the
    // two files apart.
    if (own)
        v.Vars.resize(4);
    return v;
}
} // namespace

fix::BigFileWriter ScriptLevelFiles(ScriptLevelKind kind, const std::vector<uint8_t>* file)
{
    // Puts the given file in place of the chosen kind's only; with a null file all are the built
    // ones. The function file does not pass through here and is never replaced.
    auto pick = [&](ScriptLevelKind k, std::vector<uint8_t> made) { return file && k == kind ? *file : made; };
    const std::string table = fix::WriteTranslationTable({{300, kLevelModel, kLevelFunction, 0, {33}}});
    fix::BigFileWriter big;
    big.AddFile(kLevelModel, pick(ScriptLevelKind::Model, fix::WriteModel({{kLevelVars, ".ova"},
                                                                           {kLevelFunction, ".ofc"},
                                                                           {kLevelTable, ".ttt"}})));
    big.AddFile(kLevelVars, pick(ScriptLevelKind::ModelVars, fix::WriteVars(LevelVars(false))));
    big.AddFile(kLevelFunction, fix::WriteFunction({}));
    big.AddFile(kLevelTable, pick(ScriptLevelKind::TranslationTable, std::vector<uint8_t>(table.begin(), table.end())));
    big.AddFile(kLevelOwnVars, pick(ScriptLevelKind::InstanceVars, fix::WriteVars(LevelVars(true))));
    big.AddFile(kScriptLevelInstance,
                pick(ScriptLevelKind::Instance, fix::WriteInstance(kLevelModel, kLevelOwnVars)));
    return big;
}

std::vector<std::vector<uint8_t>> ScriptLevelSeeds()
{
    // What the universe's variables above store: the score, the function's
    // key, the array and the hero.
    std::vector<uint8_t> saved(200, 0);
    // In the order of LevelVars: Score, Handler, Path with its dimension 2 before 7 and 8, Hero,
    // Kind. Skip, whose flags are 0, is left out, and Note is covered by the zeros behind these 28
    // bytes.
    const uint32_t words[] = {42, kLevelFunction, 2, 7, 8, 2, kLevelModel};
    std::memcpy(saved.data(), words, sizeof words);
    const std::string table = fix::WriteTranslationTable({{300, kLevelModel, kLevelFunction, 0, {33}}});
    // Matches what ScriptLevelFiles builds, plus a second instance that has no variables of its
    // own.
    const std::pair<ScriptLevelKind, std::vector<uint8_t>> files[] = {
        {ScriptLevelKind::Instance, fix::WriteInstance(kLevelModel, kLevelOwnVars)},
        {ScriptLevelKind::Instance, fix::WriteInstance(kLevelModel, fix::kNoKey)},
        {ScriptLevelKind::Model, fix::WriteModel({{kLevelVars, ".ova"}, {kLevelFunction, ".ofc"}, {kLevelTable, ".ttt"}})},
        {ScriptLevelKind::TranslationTable, std::vector<uint8_t>(table.begin(), table.end())},
        {ScriptLevelKind::ModelVars, fix::WriteVars(LevelVars(false))},
        {ScriptLevelKind::InstanceVars, fix::WriteVars(LevelVars(true))},
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const auto& [kind, file] : files)
    {
        // The kind takes byte 0 and the saved variables bytes 1 to 200, so the file starts at 201.
        std::vector<uint8_t> seed{uint8_t(kind)};
        seed.insert(seed.end(), saved.begin(), saved.end());
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(std::move(seed));
    }
    return seeds;
}
