#include "ScriptSeeds.h"

#include "BigFileWriter.h"
#include "DataForm.h"
#include "SampleTraining.h"
#include "ScriptWriter.h"
#include "UniverseWriter.h"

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
    static const fix::BigFileImage image = []
    {
        fix::BigFileWriter writer;
        fix::UniverseFiles universe = fix::SampleUniverse();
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
        const size_t i = n * entries / count;
        const fix::BigFileImage::Entry& e = image.Entries[i];
        if (e.Position == 0xFFFFFFFFu || e.Size < 4)
            continue;
        std::vector<uint8_t> seed{uint8_t(i), uint8_t(i >> 8)};
        seed.insert(seed.end(), image.Bytes.begin() + e.Position + 4, image.Bytes.begin() + e.Position + e.Size);
        seeds.push_back(std::move(seed));
    }
    return seeds;
}
