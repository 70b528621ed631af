#include "ScriptSeeds.h"

#include "DataForm.h"
#include "ScriptWriter.h"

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
