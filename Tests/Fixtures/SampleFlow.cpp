#include "SampleFlow.h"

#include "ScriptWriter.h"
#include "TextWriter.h"


namespace fix
{
namespace
{
constexpr uint32_t kUniverseModel = 0x0E000C00;
constexpr uint32_t kUniverseVars = 0x0E000C01;
constexpr uint32_t kUniverseTrack = 0x0E000C02;
constexpr uint32_t kUniverseInstance = 0x0E000C03;

// File categories of nodes, before the loader turns them into positions.
constexpr uint8_t kConstant = 1;
constexpr uint8_t kKeyword = 2;
constexpr uint8_t kBuiltin = 3;
constexpr uint8_t kInstanceVar = 20;
constexpr uint8_t kEnd = 31;

constexpr int16_t kIntType = 33;

constexpr int16_t kAssign = 2200;
constexpr int16_t kJumpIfNonZero = 2305;

constexpr int16_t kSetDisplayedWorld = 8001;
constexpr int16_t kLoadWorldList = 8006;
constexpr int16_t kCurrentWorldIndex = 8012;

// A function's nodes written in the order the interpreter runs them:
// arguments first, then the keyword or built-in that takes them.
class NodeList
{
public:
    void Int(int32_t value) { m_Nodes.push_back({value, kIntType, 0, kConstant}); }
    void Var(int32_t offset) { m_Nodes.push_back({offset, kIntType, 0, kInstanceVar}); }
    void Keyword(int16_t id) { m_Nodes.push_back({0, id, 0, kKeyword}); }
    void Call(int16_t id) { m_Nodes.push_back({0, id, 0, kBuiltin}); }
    // A jump whose distance is set once its destination is known.
    size_t Jump(int16_t id)
    {
        m_Nodes.push_back({0, id, 0, kKeyword});
        return m_Nodes.size() - 1;
    }
    void Land(size_t jump) { m_Nodes[jump].Value = static_cast<int32_t>(m_Nodes.size() - jump); }
    FunctionFile Finish()
    {
        m_Nodes.push_back({0, 0, 0, kEnd});
        FunctionFile f;
        f.Nodes = m_Nodes;
        return f;
    }

private:
    std::vector<NodeFile> m_Nodes;
};

// The universe: a boot flag, and the list loaded and shown the first time
// it runs.
void AddUniverseScript(BigFileWriter& writer, uint32_t worldList)
{
    constexpr int32_t kBooted = 0;
    VarsFile vars;
    vars.Vars = {{"Booted", kBooted, kIntType, 0, {}, 1, {0}, "set once the world list is asked for"}};
    vars.TrackKeys[0] = kUniverseTrack;

    NodeList track;
    track.Var(kBooted);
    const size_t done = track.Jump(kJumpIfNonZero);
    track.Var(kBooted);
    track.Int(1);
    track.Keyword(kAssign);
    track.Int(static_cast<int32_t>(worldList));
    track.Call(kLoadWorldList);
    // The list's world is displayed and its objects' scripts run.
    track.Call(kCurrentWorldIndex);
    track.Call(kSetDisplayedWorld);
    track.Land(done);

    writer.AddFile(kUniverseModel, WriteModel({{kUniverseVars, ".ova"}, {kUniverseTrack, ".ofc"}}));
    writer.AddFile(kUniverseVars, WriteVars(vars));
    writer.AddFile(kUniverseTrack, WriteFunction(track.Finish()));
    writer.AddFile(kUniverseInstance, WriteInstance(kUniverseModel, kNoKey));
}

// The global text list (loaded with the first world) with the two banks.
void AddGlobalTexts(BigFileWriter& writer)
{
    const struct
    {
        uint32_t Bank;
        std::vector<std::string> Texts;
    } banks[] = {{kMainMenuTextBank, SampleTitleTexts()}, {kGameMenuTextBank, SampleGameMenuTexts()}};
    std::vector<TextListRecord> list;
    for (const auto& [bank, texts] : banks)
    {
        // Entries and data follow the bank's key.
        list.push_back({bank, ".txg"});
        writer.AddFile(bank, WriteTextGroup({{bank + 1, bank + 2}}));
        std::vector<uint32_t> offsets;
        const std::vector<uint8_t> data = WriteTextData(texts, &offsets);
        writer.AddFile(bank + 1, WriteTextEntries(offsets));
        writer.AddFile(bank + 2, data);
    }
    writer.AddFile(kGlobalTextKey, WriteTextList(list));
}
} // namespace

std::vector<std::string> SampleTitleTexts()
{
    std::vector<std::string> texts(24);
    texts[0] = "Main menu";
    texts[1] = "Press start";
    texts[3] = "New game";
    texts[4] = "Load game";
    texts[6] = "Options";
    texts[7] = "Display";
    texts[8] = "Load map";
    texts[10] = "Bonus";
    texts[11] = "Extras";
    texts[12] = "Making of";
    texts[13] = "Unlocked";
    texts[14] = "Movies";
    texts[17] = "Back to the title";
    for (int i = 18; i < 24; i++)
        texts[static_cast<size_t>(i)] = "Movie " + std::to_string(i - 17);
    return texts;
}

std::vector<std::string> SampleGameMenuTexts()
{
    std::vector<std::string> texts(20);
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = "Game menu text " + std::to_string(i);
    texts[0] = "Pause";
    texts[4] = "Game over";
    texts[8] = "Save here?";
    texts[10] = "Save game";
    return texts;
}

uint32_t AddSampleFlow(BigFileWriter& writer, UniverseFiles& universe, uint32_t firstList)
{
    AddUniverseScript(writer, firstList ? firstList : universe.WorldListKey);
    AddGlobalTexts(writer);
    return kUniverseInstance;
}
} // namespace fix
