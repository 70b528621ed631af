#include "SampleFlow.h"

#include "ScriptWriter.h"
#include "TextWriter.h"

#include <cstring>
#include <tuple>

namespace fix
{
namespace
{
constexpr uint32_t kUniverseModel = 0x0E000C00;
constexpr uint32_t kUniverseVars = 0x0E000C01;
constexpr uint32_t kUniverseTrack = 0x0E000C02;
constexpr uint32_t kUniverseInstance = 0x0E000C03;
constexpr uint32_t kFlowModel = 0x0E000C10;
constexpr uint32_t kFlowVars = 0x0E000C11;
constexpr uint32_t kFlowTrack = 0x0E000C12;
constexpr uint32_t kFlowInstance = 0x0E000C13;
constexpr uint32_t kFlowObject = 0x0E000C20;

// File categories of nodes, before the loader turns them into positions.
constexpr uint8_t kConstant = 1;
constexpr uint8_t kKeyword = 2;
constexpr uint8_t kBuiltin = 3;
constexpr uint8_t kField = 4;
constexpr uint8_t kInstanceVar = 20;
constexpr uint8_t kEnd = 31;

// Object status "never excluded": the pause that holds the game while the
// front end's pages are over it leaves the object active.
constexpr uint32_t kNeverExcluded = 0x08000000;

constexpr int16_t kIntType = 33;
constexpr int16_t kFloatType = 34;

constexpr int16_t kAssign = 2200;
constexpr int16_t kEqual = 2209;
constexpr int16_t kGreaterOrEqual = 2210;
constexpr int16_t kJumpAlways = 2300;
constexpr int16_t kJumpIfZero = 2304;
constexpr int16_t kJumpIfNonZero = 2305;
constexpr int16_t kMessageParam = 523;

constexpr int16_t kSetDisplayedWorld = 8001;
constexpr int16_t kLoadWorldList = 8006;
constexpr int16_t kCurrentWorldIndex = 8012;
constexpr int16_t kViewSetCamera = 12500;
constexpr int16_t kViewSetFocal = 12505;
constexpr int16_t kPadJustPressed = 7006;
constexpr int16_t kMsgAddBox = 8053;
constexpr int16_t kMsgFind = 8068;
constexpr int16_t kMsgTake = 8069;
constexpr int16_t kSaveStoreVars = 6500;
constexpr int16_t kSaveSaveGame = 6501;
constexpr int16_t kSaveLoadGame = 6502;
constexpr int16_t kSaveRestoreVars = 6503;
constexpr int16_t kSaveGetStatus = 6509;
constexpr int16_t kSaveNotifySave = 16503;
constexpr int16_t kSaveNotifyLoad = 16504;
constexpr int16_t kTextGetString = 13501;
constexpr int16_t kTextMake = 13505;
constexpr int16_t kGuiHasActivePage = 16101;
constexpr int16_t kGuiCreatePage = 16102;
constexpr int16_t kGuiCreateItem = 16103;
constexpr int16_t kGuiOpenPage = 16130;
constexpr int16_t kGuiClosePage = 16131;
constexpr int16_t kGuiPageAddItem = 16132;

// The front end's messages to the owner of the game's pages.
constexpr int32_t kMenuMessageType = 50;
constexpr int32_t kQuitToMenuMessage = 0;
constexpr int32_t kSaveCancelledMessage = 7;
constexpr int32_t kSaveMessage = 20;
constexpr int32_t kLoadMessage = 21;
constexpr int32_t kNewGameMessage = 999;

// Game actions of pad 0: Escape and X by default.
constexpr int32_t kPauseAction = 9;
constexpr int32_t kSaveAction = 10;
// The save point the sample saves at (the first level's).
constexpr int32_t kSampleLevelCode = 11;

// A function's nodes written in the order the interpreter runs them:
// arguments first, then the keyword or built-in that takes them.
class NodeList
{
public:
    void Int(int32_t value) { m_Nodes.push_back({value, kIntType, 0, kConstant}); }
    void Float(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, 4);
        m_Nodes.push_back({bits, kFloatType, 0, kConstant});
    }
    void Var(int32_t offset) { m_Nodes.push_back({offset, kIntType, 0, kInstanceVar}); }
    void Field(int16_t id) { m_Nodes.push_back({0, id, 0, kField}); }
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

// The flow object: the camera of the first view (it stands in front of the
// courtyard's objects) and the owner of the game's interface pages. It lives
// in the main world, which every list of the sample keeps loaded: a view
// keeps its camera object's address.
//
// Its states: 0 first run, 1 in the main menu, 2 playing, 3 saving (the save
// result is polled until its box has gone), 4 a load that failed (polled
// likewise). The front end's answers come as messages of type 50.
struct FlowVars
{
    static constexpr int32_t State = 0;
    static constexpr int32_t MainPage = 4;
    static constexpr int32_t PausePage = 8;
    static constexpr int32_t SavePage = 12;
    static constexpr int32_t Found = 16; // index of the message being handled
    static constexpr int32_t Param = 20; // its parameter
};

// The index of the first message of type 50 with that id into Found, and
// when there is one, its parameter into Param (the message is taken out).
// Returns the jump to land past the handling.
size_t TakeMessage(NodeList& t, int32_t id)
{
    t.Var(FlowVars::Found);
    t.Int(kMenuMessageType);
    t.Int(id);
    t.Call(kMsgFind);
    t.Keyword(kAssign);
    t.Var(FlowVars::Found);
    t.Int(0);
    t.Keyword(kGreaterOrEqual);
    const size_t skip = t.Jump(kJumpIfZero);
    t.Var(FlowVars::Param);
    t.Var(FlowVars::Found);
    t.Call(kMsgTake);
    t.Field(kMessageParam);
    t.Keyword(kAssign);
    return skip;
}

// Jumps past what follows unless the state is `state`.
size_t WhenState(NodeList& t, int32_t state)
{
    t.Var(FlowVars::State);
    t.Int(state);
    t.Keyword(kEqual);
    return t.Jump(kJumpIfZero);
}

void SetState(NodeList& t, int32_t state)
{
    t.Var(FlowVars::State);
    t.Int(state);
    t.Keyword(kAssign);
}

void PushText(NodeList& t, uint32_t bank, int32_t entry)
{
    t.Int(static_cast<int32_t>(bank));
    t.Int(entry);
    t.Call(kTextMake);
    t.Call(kTextGetString);
}

// Creates an interface page named by a text of a bank into the variable,
// with one item as its default: an open page without an enabled item closes
// itself, and the front end's messages go to the owner of the open page.
void CreatePage(NodeList& t, int32_t var, uint32_t bank, int32_t entry)
{
    t.Var(var);
    PushText(t, bank, entry);
    t.Call(kGuiCreatePage);
    t.Keyword(kAssign);
    t.Var(var);
    PushText(t, bank, entry);
    t.Call(kGuiCreateItem);
    t.Int(0);
    t.Int(1);
    t.Call(kGuiPageAddItem);
}

void OpenPage(NodeList& t, int32_t var)
{
    t.Var(var);
    t.Int(0);
    t.Int(0);
    t.Call(kGuiOpenPage);
}

void ClosePage(NodeList& t, int32_t var)
{
    t.Var(var);
    t.Int(0);
    t.Call(kGuiClosePage);
}

// The game starts (or goes on from a loaded save) in the sample world list.
void StartGame(NodeList& t, uint32_t worldList)
{
    ClosePage(t, FlowVars::MainPage);
    t.Int(static_cast<int32_t>(worldList));
    t.Call(kLoadWorldList);
    SetState(t, 2);
}

FunctionFile FlowTrack(uint32_t worldList)
{
    NodeList t;
    // The camera, every frame.
    t.Int(0);
    t.Call(kViewSetCamera);
    t.Int(0);
    t.Float(1.2f);
    t.Call(kViewSetFocal);

    // First run: the pages, and the main menu asked for. The main menu is
    // opened before the other pages are named.
    size_t skip = WhenState(t, 0);
    t.Call(kMsgAddBox);
    CreatePage(t, FlowVars::MainPage, kMainMenuTextBank, 0);
    OpenPage(t, FlowVars::MainPage);
    CreatePage(t, FlowVars::PausePage, kGameMenuTextBank, 0);
    CreatePage(t, FlowVars::SavePage, kGameMenuTextBank, 10);
    SetState(t, 1);
    t.Land(skip);

    // "New game" from the main menu.
    skip = TakeMessage(t, kNewGameMessage);
    StartGame(t, worldList);
    t.Land(skip);

    // A saved game chosen: loaded, then played; a failed load is told.
    skip = TakeMessage(t, kLoadMessage);
    t.Var(FlowVars::Param);
    t.Call(kSaveLoadGame);
    t.Int(3);
    t.Call(kSaveGetStatus);
    t.Int(1);
    t.Keyword(kEqual);
    size_t failed = t.Jump(kJumpIfZero);
    t.Call(kSaveRestoreVars);
    StartGame(t, worldList);
    size_t done = t.Jump(kJumpAlways);
    t.Land(failed);
    SetState(t, 4);
    t.Land(done);
    t.Land(skip);

    // Back to the main menu from the game.
    skip = TakeMessage(t, kQuitToMenuMessage);
    t.Int(-1);
    t.Int(0);
    t.Call(kGuiClosePage);
    OpenPage(t, FlowVars::MainPage);
    SetState(t, 1);
    t.Land(skip);

    // A save slot chosen on the save page: the game is saved at once.
    skip = TakeMessage(t, kSaveMessage);
    t.Call(kSaveStoreVars);
    t.Var(FlowVars::Param);
    t.Int(kSampleLevelCode);
    t.Int(0);
    t.Call(kSaveSaveGame);
    SetState(t, 3);
    t.Land(skip);

    // The save page left without saving.
    skip = TakeMessage(t, kSaveCancelledMessage);
    ClosePage(t, FlowVars::SavePage);
    t.Land(skip);

    // Playing: the pad's pause opens the pause page, or closes it (the front
    // end sends a pause press when the player goes back to the game); action
    // 10 opens the save page (the sample's save point) while no page is open.
    skip = WhenState(t, 2);
    t.Int(0);
    t.Int(kPauseAction);
    t.Call(kPadJustPressed);
    size_t noPause = t.Jump(kJumpIfZero);
    t.Call(kGuiHasActivePage);
    size_t open = t.Jump(kJumpIfZero);
    t.Int(-1);
    t.Int(0);
    t.Call(kGuiClosePage);
    size_t paused = t.Jump(kJumpAlways);
    t.Land(open);
    OpenPage(t, FlowVars::PausePage);
    t.Land(paused);
    t.Land(noPause);
    t.Int(0);
    t.Int(kSaveAction);
    t.Call(kPadJustPressed);
    size_t noSave = t.Jump(kJumpIfZero);
    t.Call(kGuiHasActivePage);
    size_t busy = t.Jump(kJumpIfNonZero);
    OpenPage(t, FlowVars::SavePage);
    t.Land(busy);
    t.Land(noSave);
    t.Land(skip);

    // Saving: the result is handed to the front end until its box is gone.
    skip = WhenState(t, 3);
    t.Int(0);
    t.Call(kSaveGetStatus);
    t.Int(1);
    t.Keyword(kEqual);
    t.Call(kSaveNotifySave);
    size_t waiting = t.Jump(kJumpIfZero);
    ClosePage(t, FlowVars::SavePage);
    SetState(t, 2);
    t.Land(waiting);
    t.Land(skip);

    // A failed load: told until its box is answered, then the menu again.
    skip = WhenState(t, 4);
    t.Call(kSaveNotifyLoad);
    waiting = t.Jump(kJumpIfZero);
    SetState(t, 1);
    t.Land(waiting);
    t.Land(skip);
    return t.Finish();
}

void AddFlowObject(BigFileWriter& writer, UniverseWorld& world, uint32_t worldList)
{
    VarsFile vars;
    for (const auto& [name, offset, initial] : {std::tuple{"State", FlowVars::State, 0},
                                                {"MainPage", FlowVars::MainPage, -1},
                                                {"PausePage", FlowVars::PausePage, -1},
                                                {"SavePage", FlowVars::SavePage, -1},
                                                {"Found", FlowVars::Found, -1},
                                                {"Param", FlowVars::Param, 0}})
        vars.Vars.push_back({name, offset, kIntType, 0, {}, 1, {static_cast<uint32_t>(initial)}, ""});
    vars.TrackKeys[0] = kFlowTrack;
    writer.AddFile(kFlowModel, WriteModel({{kFlowVars, ".ova"}, {kFlowTrack, ".ofc"}}));
    writer.AddFile(kFlowVars, WriteVars(vars));
    writer.AddFile(kFlowTrack, WriteFunction(FlowTrack(worldList)));
    writer.AddFile(kFlowInstance, WriteInstance(kFlowModel, kNoKey));

    UniverseObject flow{kFlowObject, {}};
    flow.Object.IdentityFlags = kGaoIdExtended | kGaoIdScript;
    // The front end's pause press to go back to the game comes in the frame
    // the game resumes, before the other objects are active again.
    flow.Object.StatusFlags = kNeverExcluded;
    flow.Object.ObjectMatrix = Matrix::Translated(7.0f, 6.0f, 1.0f);
    flow.Object.Extended.ScriptInstanceKey = kFlowInstance;
    world.Objects.push_back(flow);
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
    AddFlowObject(writer, universe.Worlds.back(), universe.WorldListKey);
    AddUniverseScript(writer, firstList ? firstList : universe.WorldListKey);
    AddGlobalTexts(writer);
    return kUniverseInstance;
}
} // namespace fix
