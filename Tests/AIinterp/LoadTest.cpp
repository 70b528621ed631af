// Script files loaded by key through the resource loader.
#include "AiTestSupport.h"

#include "AIcompiled.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "AIobject.h"
#include "BIGfat.h"
#include "BIGopen.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "PCLog.h"
#include "SOUNDbinding.h"
#include "ScriptWriter.h"
#include "WORworldlist.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
// Keys under which the tests store their files in a freshly written bigfile. No test loads
// FuncUnloaded from a file: it is either stored but requested by nobody, or left out of the
// bigfile so that a compiled routine has to stand in for it.
constexpr uint32_t ModelA = 0x0A000001;
constexpr uint32_t ModelB = 0x0A000002;
constexpr uint32_t VarsA = 0x0A000010;
constexpr uint32_t VarsOwn = 0x0A000011;
constexpr uint32_t FuncShared = 0x0A000020;
constexpr uint32_t FuncOther = 0x0A000021;
constexpr uint32_t FuncTrack = 0x0A000022;
constexpr uint32_t FuncUnloaded = 0x0A000023;
constexpr uint32_t Instance = 0x0A000030;
constexpr uint32_t InstanceOwn = 0x0A000031;

// The shortest useful node list in its untranslated form: an integer constant 5 (type id 33), then
// the closing node of category 31. Tests that only need a function to exist use it through
// AddFunction's default argument.
fix::FunctionFile SimpleFunction()
{
    fix::FunctionFile f;
    f.Nodes = {{5, 33, 0, 1}, {0, 0, 0, 31}};
    return f;
}

void AddFunction(fix::BigFileWriter& big, uint32_t key, const fix::FunctionFile& f = SimpleFunction())
{
    big.AddFile(key, fix::WriteFunction(f));
}

// What the game's log got while `run` ran.
template <class F> std::string LogOf(F run)
{
    // The process id in the name keeps test processes running side by side from sharing a
    // directory. The log is opened by a relative name, so the current directory must change before
    // PCLog_Open.
    const auto dir = std::filesystem::temp_directory_path() / ("varek-aiload-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    PCLog_Open();
    run();
    // The log is closed before it is read, so that everything written during the run is in the
    // file.
    PCLog_Close();
    std::ifstream in("KVT.LOG");
    std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text is already in memory here. The process steps back out of the directory before
    // removing it, since later tests need a current directory that exists.
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    return told;
}

// Looks up the loader's table, which goes by bigfile position and not by key, and requests nothing
// itself. Null therefore tells a test that the function was not loaded or that its record has been
// freed.
AI_tdst_Function* FunctionAt(uint32_t key)
{
    const uint32_t a = LOA_GetLoadedAddress(BIG_KeyToPos(key));
    return a == LOA_C_NotLoaded ? nullptr : host::FromAddr32<AI_tdst_Function>(a);
}
} // namespace

using ScriptModels = ScriptLoadTest;

TEST_F(ScriptModels, RecordsWithKeyZeroLeaveTheirFunctionSlotsEmpty)
{
    fix::BigFileWriter big;
    // The three .ofc records make three function slots, the zero keys included; the .xyz record
    // makes none.
    big.AddFile(ModelA, fix::WriteModel({{0, ".ofc"}, {0, ".ofc"}, {FuncShared, ".ofc"}, {FuncOther, ".xyz"}}));
    AddFunction(big, FuncShared);
    AddFunction(big, FuncOther);
    Open(big);
    auto* m = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->ul_NbFunctions, 3u);
    // Slots fill from the front with the functions that have a key: FuncShared is the third record
    // but lands in slot 0, and the places of the two zero keys are left empty at the end. A
    // record's position in the file is thus not its slot index.
    EXPECT_EQ(m->ppst_Functions.Get()[0].Get(), FunctionAt(FuncShared));
    EXPECT_EQ(m->ppst_Functions.Get()[1].Get(), nullptr);
    EXPECT_EQ(m->ppst_Functions.Get()[2].Get(), nullptr);
    EXPECT_EQ(m->pst_Vars.Get(), nullptr);
    // Another extension is ignored.
    EXPECT_EQ(FunctionAt(FuncOther), nullptr);
    AI_FreeModel(m);
}

TEST_F(ScriptModels, AFunctionListedByTwoModelsSurvivesFreeingOne)
{
    fix::BigFileWriter big;
    fix::VarsFile vars;
    // FuncShared is reached twice from ModelA, by its function list and by track 0, while
    // FuncTrack is reached through the variables file alone.
    vars.TrackKeys[0] = FuncShared;
    vars.TrackKeys[3] = FuncTrack;
    // The upper-case .OVA must work like the .ova of the other tests: pst_Vars is expected to be
    // set below.
    big.AddFile(ModelA, fix::WriteModel({{VarsA, ".OVA"}, {FuncShared, ".ofc"}, {FuncOther, ".ofc"}}));
    big.AddFile(ModelB, fix::WriteModel({{FuncShared, ".ofc"}}));
    big.AddFile(VarsA, fix::WriteVars(vars));
    AddFunction(big, FuncShared);
    AddFunction(big, FuncOther);
    AddFunction(big, FuncTrack);
    Open(big);

    auto* a = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));
    AI_tdst_Function* shared = FunctionAt(FuncShared);
    ASSERT_NE(shared, nullptr);
    // The model's slot and its first track: two requests.
    EXPECT_EQ(shared->w_RefCount, 2);
    ASSERT_NE(a->pst_Vars.Get(), nullptr);
    EXPECT_EQ(a->pst_Vars->apst_Tracks[0].Get(), shared);
    EXPECT_EQ(a->pst_Vars->apst_Tracks[3].Get(), FunctionAt(FuncTrack));

    // ModelB finds the function already loaded, so it shares the record and adds one reference: 2
    // + 1 = 3.
    auto* b = host::FromAddr32<AI_tdst_Model>(Load(ModelB, AI_ul_CallbackLoadModel));
    EXPECT_EQ(b->ppst_Functions.Get()[0].Get(), shared);
    EXPECT_EQ(shared->w_RefCount, 3);

    // Freeing ModelA gives back both of its references, the slot's and the track's: 3 - 2 = 1,
    // which is ModelB's. FuncOther and FuncTrack had no other holder, so their records go and
    // their keys count as not loaded again.
    AI_FreeModel(a);
    EXPECT_EQ(FunctionAt(FuncShared), shared);
    EXPECT_EQ(shared->w_RefCount, 1);
    EXPECT_EQ(FunctionAt(FuncOther), nullptr);
    EXPECT_EQ(FunctionAt(FuncTrack), nullptr);
    AI_FreeModel(b);
    EXPECT_EQ(FunctionAt(FuncShared), nullptr);
}

TEST_F(ScriptModels, ReferencesResolveToLoadedFilesOnly)
{
    fix::BigFileWriter big;
    big.AddFile(ModelA, fix::WriteModel({{FuncShared, ".ofc"}}));
    AddFunction(big, FuncShared);
    // Stored in the bigfile but listed by no model, so the cases below can tell a file that is
    // present but not loaded from a key the bigfile lacks.
    AddFunction(big, FuncUnloaded);
    Open(big);
    auto* m = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));
    const uint32_t shared = host::Addr32(FunctionAt(FuncShared));
    // Types 39 and 43 accept a loaded function, while 40 and 42 refuse the same key because the
    // file is of another kind. For type 40 the small values 1 and 2 are not treated as keys and
    // come back unchanged. A key missing from the bigfile gives 0 for types 40 and 42 but stays
    // itself for type 39.
    const struct
    {
        uint32_t type, value, expected;
    } cases[] = {
        {39, 0, 0},
        {40, 1, 1},
        {40, 2, 2},
        {39, FuncShared, shared},
        {43, FuncShared, shared},
        // Not loaded, not in the bigfile or of another kind: none.
        {39, FuncUnloaded, 0},
        {40, FuncUnloaded, 0},
        {40, 0x0F000000, 0},
        {42, 0x0F000000, 0},
        {40, FuncShared, 0},
        {42, FuncShared, 0},
        {39, 0x0F000000, 0x0F000000}, // a compiled routine's key stands for itself
        {47, 0xF0000005, 0xF0000005}, // sound is off
        {47, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AI_ResolveReference(c.type, c.value), c.expected) << c.type << " " << c.value;
    // The type decides, not the value: under type 33, an integer, a number that happens to equal a
    // loaded key stays a number. Under type 43 the same number becomes the function's address.
    EXPECT_EQ(AI_ResolveIfReference(33, FuncShared), FuncShared);
    EXPECT_EQ(AI_ResolveIfReference(43, FuncShared), shared);
    AI_FreeModel(m);
    // Freed: the same key no longer gives the old address.
    EXPECT_EQ(AI_ResolveReference(39, FuncShared), 0u);
}

TEST(SoundEventReferences, ResolveOnlyWhileSoundIsOnAndNotDisabled)
{
    // With sound on and not disabled, 0xF0000005 loses its leading F and gives 5, 0xFFFFFFFF means
    // no event and gives 0, and a plain 7 stays 7. In the other states listed the value comes back
    // untouched, so it can still be resolved later.
    const struct
    {
        int32_t on, disabled;
        uint32_t value, expected;
    } cases[] = {
        {1, 0, 0xF0000005, 5}, {1, 0, 0xFFFFFFFF, 0}, {1, 0, 0x00000007, 7},
        {1, 1, 0xF0000005, 0xF0000005}, {1, 1, 0xFFFFFFFF, 0xFFFFFFFF},
        {0, 0, 0xF0000005, 0xF0000005}, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    SOUND_gb_EditorIdMode = 1;
    for (const auto& c : cases)
    {
        SOUND_gb_SoundOn = c.on;
        SOUND_gb_SoundDisabled = c.disabled;
        EXPECT_EQ(AI_ResolveReference(47, c.value), c.expected) << c.on << c.disabled << " " << c.value;
    }
    // These are globals shared by the whole test program. ReferencesResolveToLoadedFilesOnly
    // expects sound to be off, so they must be put back.
    SOUND_gb_EditorIdMode = 0;
    SOUND_gb_SoundOn = 0;
    SOUND_gb_SoundDisabled = 0;
}

TEST_F(ScriptModels, TranslationRewritesIdsAndKeysOnceAndOnlyOnce)
{
    fix::FunctionFile f;
    // Nodes as a file holds them: parameter, id, flags, category. Translation turns the id into a
    // link-table position and may renumber the category and replace the parameter, depending on
    // the kind of node.
    f.Nodes = {
        {FuncOther, 39, 0, 1}, // function reference
        {2, 38, 0, 1},         // string at offset 2 of the local data
        {7, 33, 0, 1},         // integer constant
        {0, 2600, 0, 2},       // keyword
        {3, 564, 0, 4},        // field
        {0, 5, 0, 27},         // cross-model call keeps its parameter
        {0, 0, 0, 16},         // argument end
        {0, 0, 0, 31},
    };
    f.LocalData = {'a', 'b', 'c', 0};
    fix::BigFileWriter big;
    big.AddFile(ModelA, fix::WriteModel({{FuncShared, ".ofc"}, {FuncOther, ".ofc"}}));
    AddFunction(big, FuncShared, f);
    AddFunction(big, FuncOther);
    Open(big);
    auto* m = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));
    // Translation works in place, so this pointer, taken before it, still leads to the nodes
    // checked afterwards.
    AI_tdst_Function* fn = FunctionAt(FuncShared);

    AI_TranslateModelNodes(m);
    const AI_tdst_Node* n = fn->pst_Nodes;
    EXPECT_EQ(n[0].c_Flags & AI_C_NodeFlag_Translated, AI_C_NodeFlag_Translated);
    EXPECT_EQ(static_cast<uint32_t>(n[0].l_Param), host::Addr32(FunctionAt(FuncOther)));
    EXPECT_EQ(n[0].w_Param, 5); // type 39 at position 5
    EXPECT_EQ(n[0].c_Category, 0);
    // The parameter was an offset into the function's local data and is now an address. With the
    // data "abc", offset 2 points at "c".
    EXPECT_EQ(static_cast<uint32_t>(n[1].l_Param), host::Addr32(fn->pc_LocalData.Get()) + 2);
    EXPECT_STREQ(host::FromAddr32<char>(static_cast<uint32_t>(n[1].l_Param)), "c");
    // A constant keeps its parameter; only its type changes, from id 33 to position 1.
    EXPECT_EQ(n[2].l_Param, 7);
    EXPECT_EQ(n[2].w_Param, 1);
    // Keyword id 2600 becomes position 74 and the file category 2 becomes 1. The field below goes
    // from id 564 to position 26 and from category 4 to 3.
    EXPECT_EQ(n[3].w_Param, 74);
    EXPECT_EQ(n[3].c_Category, 1);
    EXPECT_EQ(n[4].w_Param, 26);
    EXPECT_EQ(n[4].c_Category, 3);
    // Category 27 becomes 15, but the 5 is no link-table id here and must survive as it is.
    EXPECT_EQ(n[5].w_Param, 5);
    EXPECT_EQ(n[5].c_Category, 15);
    EXPECT_EQ(n[6].c_Category, 16);
    EXPECT_EQ(n[7].c_Category, 31);

    // A second pass over translated nodes would take position 5 for an id and an address for a
    // key. Comparing all eight nodes byte for byte shows that it leaves them alone.
    std::vector<AI_tdst_Node> once(n, n + 8);
    AI_TranslateModelNodes(m);
    EXPECT_EQ(std::memcmp(once.data(), n, 8 * sizeof(AI_tdst_Node)), 0);
    AI_FreeModel(m);
}

using ScriptInstances = ScriptLoadTest;

namespace
{
fix::VarsFile ModelVars()
{
    fix::VarsFile v;
    // Each entry gives a name, a byte offset and a type id, followed by dimensions, word count and
    // values. An array starts with a dimension word: List at offset 8 takes 4 bytes for it and 3 *
    // 4 for its elements, so the buffer ends at 8 + 4 + 12 = 24.
    v.Vars = {
        {"Life", 0, 33, 0, {}, 1, {100}, ""},
        {"Friend", 4, 39, 0, {}, 1, {FuncShared}, ""},
        {"List", 8, 33, 0, {3}, 3, {1, 2, 3}, ""},
    };
    return v;
}

// Adds what an instance of ModelA depends on. The instance file itself is left to each test, since
// its variables key is what the tests vary.
void AddInstanceFiles(fix::BigFileWriter& big)
{
    big.AddFile(ModelA, fix::WriteModel({{VarsA, ".ova"}, {FuncShared, ".ofc"}}));
    big.AddFile(VarsA, fix::WriteVars(ModelVars()));
    AddFunction(big, FuncShared);
}
} // namespace

TEST_F(ScriptInstances, AnInstanceWithoutVariablesGetsTheModelsValues)
{
    fix::BigFileWriter big;
    AddInstanceFiles(big);
    // 0xFFFFFFFF as the variables key means the instance has no variables file of its own; other
    // tests give 0 for the same purpose.
    big.AddFile(Instance, fix::WriteInstance(ModelA, 0xFFFFFFFF));
    Open(big);
    // Loading by key also prepares the instance: the model's nodes are translated and the initial
    // buffer is filled before the call returns.
    AI_tdst_Instance* i = AI_LoadInstanceByKey(Instance);
    ASSERT_NE(i, nullptr);
    AI_tdst_Model* m = i->pst_Model;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->c_Translated, 1);
    EXPECT_EQ(m->uw_RefCount, 1);
    const uint32_t size = m->pst_Vars->ul_BufferSize;
    ASSERT_EQ(size, 24u);
    EXPECT_EQ(std::memcmp(i->pc_VarsBufferInit, m->pst_Vars->pc_BufferInit, size), 0);
    // The 24 bytes as words: Life, Friend, List's dimension, then its three elements.
    uint32_t words[6];
    std::memcpy(words, i->pc_VarsBufferInit, sizeof words);
    EXPECT_EQ(words[0], 100u);
    EXPECT_EQ(words[1], host::Addr32(FunctionAt(FuncShared))); // resolved at preparation
    EXPECT_EQ(words[2], 3u);
    // Descriptor types are type positions once translated.
    EXPECT_EQ(m->pst_Vars->pst_Desc.Get()[1].uw_Type, 5);
    ASSERT_NE(i->pc_VarsBuffer.Get(), nullptr);

    // A second preparation changes nothing.
    AI_PrepareInstance(i);
    EXPECT_EQ(m->uw_RefCount, 1);
    EXPECT_EQ(std::memcmp(i->pc_VarsBufferInit, words, sizeof words), 0);
}

TEST_F(ScriptInstances, OwnVariablesOverrideTheModelsByName)
{
    fix::VarsFile own;
    // The order and offsets differ from the model's on purpose: Life is at 12 here and at 0 in the
    // model. Values are matched by name and written at the model's offset, and Unknown, which the
    // model lacks, is dropped.
    own.Vars = {
        {"List", 0, 33, 0, {2}, 2, {8, 9}, ""}, // fewer elements: those alone
        {"Life", 12, 33, 0, {}, 1, {55}, ""},
        {"Unknown", 16, 33, 0, {}, 1, {77}, ""},
    };
    fix::BigFileWriter big;
    AddInstanceFiles(big);
    big.AddFile(InstanceOwn, fix::WriteInstance(ModelA, VarsOwn));
    big.AddFile(VarsOwn, fix::WriteVars(own));
    Open(big);
    AI_tdst_Instance* i = AI_LoadInstanceByKey(InstanceOwn);
    ASSERT_NE(i, nullptr);
    uint32_t words[6];
    std::memcpy(words, i->pc_VarsBufferInit, sizeof words);
    EXPECT_EQ(words[0], 55u);
    EXPECT_EQ(words[2], 3u); // the model's dimension word stays
    // List brings two values, 8 and 9, which replace the first two elements in words 3 and 4. Word
    // 5 keeps the model's 3.
    EXPECT_EQ(words[3], 8u);
    EXPECT_EQ(words[4], 9u);
    EXPECT_EQ(words[5], 3u);
    // Applied and freed.
    EXPECT_EQ(i->pst_Vars.Get(), nullptr);
}

// A variable naming an object that is not loaded, one the bigfile lacks and a
// file of another kind holds none, and the log names each key.
TEST_F(ScriptInstances, AVariableNamingNoLoadedObjectHoldsNone)
{
    fix::VarsFile vars;
    vars.Vars = {
        {"Unloaded", 0, 40, 0, {}, 1, {FuncUnloaded}, ""},
        {"Missing", 4, 40, 0, {}, 1, {0x0F000123}, ""},
        {"Function", 8, 40, 0, {}, 1, {FuncShared}, ""},
        {"Special", 12, 40, 0, {}, 1, {1}, ""},
    };
    fix::BigFileWriter big;
    big.AddFile(ModelA, fix::WriteModel({{VarsA, ".ova"}, {FuncShared, ".ofc"}}));
    big.AddFile(VarsA, fix::WriteVars(vars));
    AddFunction(big, FuncShared);
    AddFunction(big, FuncUnloaded);
    big.AddFile(Instance, fix::WriteInstance(ModelA, 0));
    Open(big);
    // The messages are written while the instance loads, so the load has to run inside LogOf. A
    // failed ASSERT in the lambda returns from the lambda alone, and LogOf still closes the log
    // and restores the directory.
    const std::string told = LogOf([] { ASSERT_NE(AI_LoadInstanceByKey(Instance), nullptr); });
    // The lambda returns nothing, so the instance is fetched again through the loader's table.
    AI_tdst_Instance* i = host::FromAddr32<AI_tdst_Instance>(LOA_GetLoadedAddress(BIG_KeyToPos(Instance)));
    uint32_t words[4];
    std::memcpy(words, i->pc_VarsBufferInit, sizeof words);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0u);
    // The value 1 is not a key for type 40, so it stays in the buffer and is not among the logged
    // keys.
    EXPECT_EQ(words[3], 1u);
    // The log prints keys in hexadecimal without leading zeros: 0x0A000023 appears as a000023.
    for (const char* key : {"a000023", "f000123", "a000020"})
        EXPECT_NE(told.find(std::string("Key ") + key + " of a script variable"), std::string::npos) << told;
    AI_FreeInstance(i);
}

// Instances naming their model's variables file, or one file between them:
// each holder keeps the record until it lets go, and it is read (its keys
// resolved, its types translated) once.
TEST_F(ScriptInstances, AVariablesFileNamedByManyIsFreedByTheLastOfThem)
{
    constexpr uint32_t OwnTwin = InstanceOwn + 0x100;
    constexpr uint32_t OnModelVars = Instance + 0x100;
    fix::VarsFile own;
    own.Vars = {{"Life", 0, 33, 0, {}, 1, {55}, ""}, {"Friend", 4, 39, 0, {}, 1, {FuncShared}, ""}};
    fix::BigFileWriter big;
    AddInstanceFiles(big);
    big.AddFile(InstanceOwn, fix::WriteInstance(ModelA, VarsOwn));
    big.AddFile(OwnTwin, fix::WriteInstance(ModelA, VarsOwn));
    big.AddFile(OnModelVars, fix::WriteInstance(ModelA, VarsA));
    big.AddFile(VarsOwn, fix::WriteVars(own));
    Open(big);

    // Two requests of the same pass, then one of a file already loaded.
    Ptr32<AI_tdst_Instance> first, twin;
    // Both requests are queued before the single LOA_Resolve, which fills the slots. Loading this
    // way does not prepare the instances, so both still hold their variables record when the
    // holders are counted.
    LOA_MakeFileRef(InstanceOwn, LOA_SlotOf(&first), AI_ul_CallbackLoadInstance, LOA_C_MustExist);
    LOA_MakeFileRef(OwnTwin, LOA_SlotOf(&twin), AI_ul_CallbackLoadInstance, LOA_C_MustExist);
    LOA_Resolve();
    ASSERT_TRUE(first && twin);
    ASSERT_EQ(first->pst_Vars.Get(), twin->pst_Vars.Get());
    EXPECT_EQ(first->pst_Vars->uw_Holders, 2);
    // This instance names the variables file its model already holds. The holder count returns to
    // 1 once loading by key has applied the values and let go of the record.
    AI_tdst_Instance* third = AI_LoadInstanceByKey(OnModelVars);
    ASSERT_NE(third, nullptr);
    AI_tdst_Model* m = third->pst_Model;
    ASSERT_EQ(first->pst_Model.Get(), m);
    AI_tdst_Vars* modelVars = m->pst_Vars;
    // The model's slot and the third instance's: freed by the instance once applied.
    EXPECT_EQ(modelVars->uw_Holders, 1);
    EXPECT_EQ(third->pst_Vars.Get(), nullptr);

    const uint32_t shared = host::Addr32(FunctionAt(FuncShared));
    // The first preparation resolves the shared record's keys and gives up one holder; the second
    // finds them resolved, must not resolve them again, and frees the record. Both buffers
    // therefore end up with the same function address.
    for (AI_tdst_Instance* i : {first.Get(), twin.Get()})
    {
        AI_PrepareInstance(i);
        const auto* words = reinterpret_cast<const uint32_t*>(i->pc_VarsBufferInit.Get());
        EXPECT_EQ(words[0], 55u);
        EXPECT_EQ(words[1], shared);
    }
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(third->pc_VarsBufferInit.Get())[1], shared);
    // Translated once: a second translation would turn the index into another.
    EXPECT_EQ(modelVars->pst_Desc.Get()[1].uw_Type, 5);
    EXPECT_EQ(LOA_GetLoadedAddress(BIG_KeyToPos(VarsOwn)), LOA_C_NotLoaded);

    // The three instances share one model. With the first and third gone, the twin still holds it,
    // so the model's variables stay loaded at the same address; freeing the twin releases the
    // model and its variables with it.
    AI_FreeInstance(first);
    AI_FreeInstance(third);
    EXPECT_EQ(LOA_GetLoadedAddress(BIG_KeyToPos(VarsA)), host::Addr32(modelVars));
    AI_FreeInstance(twin);
    EXPECT_EQ(LOA_GetLoadedAddress(BIG_KeyToPos(VarsA)), LOA_C_NotLoaded);
}

TEST(ScriptReload, CompiledRoutinesResolveAgainOnceAfterEachWorldLoad)
{
    AI_tdst_Function f{};
    // The stamp starts equal to the world counter, so nothing is due. After the counter moves, the
    // first call answers true and stores the new value, which makes the next call answer false
    // until another world load.
    f.ul_LoadStamp = AI_gul_WorldLoadCounter;
    EXPECT_FALSE(AI_b_ResolveAgain(&f));
    AI_gul_WorldLoadCounter++;
    EXPECT_TRUE(AI_b_ResolveAgain(&f));
    EXPECT_FALSE(AI_b_ResolveAgain(&f));
    EXPECT_EQ(f.ul_LoadStamp, AI_gul_WorldLoadCounter);
}

TEST_F(ScriptModels, AFunctionFileMissingFromTheBigfileGetsItsCompiledRoutineOnly)
{
    static const AI_tdst_CompiledScript table[] = {{FuncUnloaded, [] { return 1000; }}};
    ASSERT_TRUE(AI_b_InstallCompiledScripts(table, 1));
    AI_gul_CompiledScriptsEnable = 1;
    fix::BigFileWriter big;
    // FuncUnloaded is listed by the model but not written to the bigfile, so the table is the one
    // source for it. FuncShared is the reverse: a file without a table entry.
    big.AddFile(ModelA, fix::WriteModel({{FuncUnloaded, ".ofc"}, {FuncShared, ".ofc"}}));
    AddFunction(big, FuncShared);
    Open(big);
    auto* m = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));
    // The table is taken out right after loading. The record keeps its routine pointer all the
    // same, and later tests do not inherit the table.
    AI_b_InstallCompiledScripts(nullptr, 0);
    const AI_tdst_Function* compiled = m->ppst_Functions.Get()[0];
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled->pfni_Compiled, table[0].pfni_Routine);
    EXPECT_EQ(compiled->pst_Nodes.Get(), nullptr);
    EXPECT_EQ(compiled->w_RefCount, 1);
    const AI_tdst_Function* interpreted = m->ppst_Functions.Get()[1];
    ASSERT_NE(interpreted, nullptr);
    EXPECT_EQ(interpreted->pfni_Compiled, nullptr);
    EXPECT_NE(interpreted->pst_Nodes.Get(), nullptr);
    AI_FreeModel(m);
}

TEST_F(ScriptModels, AFunctionByKeyIsTheLoadedOneElseOneMadeForACompiledKeyElseNone)
{
    // Two entries, because FuncUnloaded gets a record during the test while FuncOther must still
    // have none when compiled routines are switched off.
    static const AI_tdst_CompiledScript table[] = {{FuncUnloaded, [] { return 5; }}, {FuncOther, [] { return 2; }}};
    ASSERT_TRUE(AI_b_InstallCompiledScripts(table, 2));
    AI_gul_CompiledScriptsEnable = 1;
    fix::BigFileWriter big;
    big.AddFile(ModelA, fix::WriteModel({{FuncShared, ".ofc"}}));
    AddFunction(big, FuncShared);
    Open(big);
    auto* m = host::FromAddr32<AI_tdst_Model>(Load(ModelA, AI_ul_CallbackLoadModel));

    EXPECT_EQ(AI_pst_FunctionOfKey(FuncShared), m->ppst_Functions.Get()[0].Get());
    // No model listed this key and no file holds it: its routine alone,
    // the same record on every request.
    AI_tdst_Function* made = AI_pst_FunctionOfKey(FuncUnloaded);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->pst_Nodes.Get(), nullptr);
    EXPECT_EQ(made->pfni_Compiled(), 5);
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), made);
    // Once the record exists, a reference to the key resolves to its address instead of leaving
    // the key as it is.
    EXPECT_EQ(AI_ResolveReference(AI_C_Type_Function, FuncUnloaded), host::Addr32(made));
    // Neither loaded nor compiled; no key at all.
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncTrack), nullptr);
    EXPECT_EQ(AI_pst_FunctionOfKey(0), nullptr);
    EXPECT_EQ(AI_pst_FunctionOfKey(0xFFFFFFFF), nullptr);
    // With compiled routines off, a key missing from the bigfile is nothing.
    AI_gul_CompiledScriptsEnable = 0;
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncOther), nullptr);
    AI_gul_CompiledScriptsEnable = 1;

    AI_b_InstallCompiledScripts(nullptr, 0);
    // No model holds the made record, so the test must release it itself; freeing the model would
    // not reach it.
    AI_ReleaseFunction(made);
    AI_FreeModel(m);
}

TEST_F(ScriptModels, AFunctionByKeyAnswersAfreshOnceItsRecordGoesOrCompiledRoutinesGoOff)
{
    static const AI_tdst_CompiledScript table[] = {{FuncUnloaded, [] { return 5; }}};
    ASSERT_TRUE(AI_b_InstallCompiledScripts(table, 1));
    AI_gul_CompiledScriptsEnable = 1;
    fix::BigFileWriter big;
    AddFunction(big, FuncShared);
    Open(big);
    // Asked again and again, as a frame asks it.
    AI_tdst_Function* made = AI_pst_FunctionOfKey(FuncUnloaded);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), made);
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), made);
    // Off, a key missing from the bigfile is nothing, even one asked before.
    AI_gul_CompiledScriptsEnable = 0;
    // The switch is checked on each request, ahead of any record made earlier. Turning it back on
    // gives the same record, so switching off hides the record without freeing it.
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), nullptr);
    AI_gul_CompiledScriptsEnable = 1;
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), made);
    // Its record freed, the next request makes and registers another.
    AI_ReleaseFunction(made);
    // The new record may lie at the address of the freed one, so comparing the two pointers would
    // prove nothing. What counts is that the key resolves to the record returned now.
    AI_tdst_Function* again = AI_pst_FunctionOfKey(FuncUnloaded);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(AI_ResolveReference(AI_C_Type_Function, FuncUnloaded), host::Addr32(again));
    EXPECT_EQ(AI_pst_FunctionOfKey(FuncUnloaded), again);

    AI_b_InstallCompiledScripts(nullptr, 0);
    AI_ReleaseFunction(again);
}

TEST_F(ScriptInstances, TheUniverseLoadsItsScriptInstance)
{
    fix::BigFileWriter big;
    AddInstanceFiles(big);
    big.AddFile(Instance, fix::WriteInstance(ModelA, 0));
    Open(big);
    WOR_InitWorldTable();
    WOR_LoadUniverse(Instance);
    AI_tdst_Instance* universe = AI_gpst_UniverseInstance;
    ASSERT_NE(universe, nullptr);
    ASSERT_NE(universe->pc_VarsBufferInit.Get(), nullptr);
    // The instance has no variables of its own, so the first word is the model's Life, 100.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(universe->pc_VarsBufferInit.Get())[0], 100u);
    EXPECT_EQ(universe->pst_Model->c_Translated, 1);
    WOR_CloseSuperWorld();
    WOR_CloseWorldTable();
    // Clears the global so that later tests do not see an instance from a universe that has been
    // closed.
    AI_gpst_UniverseInstance = nullptr;
}

// Damage a reader can see: a record whose extension is not a file type, and
// a key naming a file that another reader built (loaded first here). Each
// is refused with the reader's message; before, the first was skipped and
// the others left a slot empty, a function request even counting a
// reference in a record of another type.
TEST_F(ScriptModels, DamagedScriptFilesAreRefused)
{
    // Builds a valid one-record model, then overwrites the four bytes after the record's 4-byte
    // key, which hold the extension. Exactly four bytes are copied, without a terminator.
    auto model = [](uint32_t key, const char* ext)
    {
        std::vector<uint8_t> bytes = fix::WriteModel({{key, ".ofc"}});
        std::memcpy(bytes.data() + 4, ext, 4);
        return bytes;
    };
    fix::VarsFile trackOnModel;
    trackOnModel.TrackKeys[2] = ModelB;
    // Each case names the file to refuse, its reader, and optionally a file to load first with a
    // reader of its own. In the first case the literal is split because a hex escape would
    // otherwise take the following c as another digit.
    const struct
    {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t (*reader)(uint32_t);
        uint32_t loadedFirst;
        uint32_t (*firstReader)(uint32_t);
        std::string message;
    } cases[] = {
        {"a damaged extension", model(FuncShared, ".o\x93" "c"), AI_ul_CallbackLoadModel, 0, nullptr,
         "AI_ul_CallbackLoadModel: A record's extension is not a file type"},
        {"an extension of bytes", model(FuncShared, "\x01\x02\x03\x04"), AI_ul_CallbackLoadModel, 0, nullptr,
         "AI_ul_CallbackLoadModel: A record's extension is not a file type"},
        {"a function record on variables", model(VarsA, ".ofc"), AI_ul_CallbackLoadModel, VarsA,
         AI_ul_CallbackLoadVars, "AI_ul_CallbackLoadModel: A record names a file of another type"},
        {"a variables record on a function", model(FuncShared, ".ova"), AI_ul_CallbackLoadModel, FuncShared,
         AI_ul_CallbackLoadFunction, "AI_ul_CallbackLoadModel: A record names a file of another type"},
        {"an instance's model on variables", fix::WriteInstance(VarsA, 0), AI_ul_CallbackLoadInstance, VarsA,
         AI_ul_CallbackLoadVars, "AI_ul_CallbackLoadInstance: A key names a file of another type"},
        {"an instance's variables on a model", fix::WriteInstance(ModelB, ModelB), AI_ul_CallbackLoadInstance,
         ModelB, AI_ul_CallbackLoadModel, "AI_ul_CallbackLoadInstance: A key names a file of another type"},
        {"a track on a model", fix::WriteVars(trackOnModel), AI_ul_CallbackLoadVars, ModelB,
         AI_ul_CallbackLoadModel, "AI_ul_CallbackLoadVars: A function key names a file of another type"},
    };
    constexpr uint32_t Damaged = 0x0A000099;
    for (const auto& c : cases)
    {
        fix::BigFileWriter big;
        big.AddFile(Damaged, c.file);
        big.AddFile(VarsA, fix::WriteVars(fix::VarsFile{}));
        big.AddFile(ModelB, fix::WriteModel({}));
        AddFunction(big, FuncShared);
        // Each case starts with an empty loader and its own bigfile. Records are registered by
        // bigfile position, so entries left from the previous case could stand for the wrong
        // files.
        BIG_Close();
        LOA_Close();
        LOA_Init();
        Open(big);
        uint32_t first = 0;
        if (c.loadedFirst)
        {
            first = Load(c.loadedFirst, c.firstReader);
            ASSERT_NE(first, 0u) << c.what;
        }
        try
        {
            Load(Damaged, c.reader);
            // ADD_FAILURE records the failure without leaving the test, so the cleanup below and
            // the remaining cases still run.
            ADD_FAILURE() << c.what << ": no fatal error";
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, c.message) << c.what;
        }
        // The exception cuts the load short, so function requests made on the way may still be
        // waiting for slots in a record that was never finished. They are dropped before the next
        // case resolves anything.
        AI_ForgetFunctionRequests();
        // The record loaded first is released by the function for its own type. Without such a
        // record firstReader is null and no branch is taken.
        if (c.firstReader == AI_ul_CallbackLoadVars)
            AI_FreeVars(host::FromAddr32<AI_tdst_Vars>(first));
        else if (c.firstReader == AI_ul_CallbackLoadModel)
            AI_FreeModel(host::FromAddr32<AI_tdst_Model>(first));
        else if (c.firstReader == AI_ul_CallbackLoadFunction)
            AI_ReleaseFunction(host::FromAddr32<AI_tdst_Function>(first));
    }
}

// A function request of a key that another reader's file took counts no
// reference in that file: its bytes stay as they were, and the slot stays
// empty.
TEST_F(ScriptModels, AFunctionRequestOnAFileOfAnotherTypeLeavesItAlone)
{
    fix::BigFileWriter big;
    big.AddFile(VarsA, fix::WriteVars(fix::VarsFile{}));
    Open(big);
    auto* v = host::FromAddr32<AI_tdst_Vars>(Load(VarsA, AI_ul_CallbackLoadVars));
    ASSERT_NE(v, nullptr);
    // A snapshot of the whole record. A reference counted as if this were a function would change
    // a byte somewhere inside it, whichever field it fell on.
    std::vector<uint8_t> before(sizeof *v);
    std::memcpy(before.data(), v, sizeof *v);
    Ptr32<AI_tdst_Function> slot;
    // The request is only queued here; LOA_Resolve settles it. Unlike the readers in the test
    // above, a bare request raises no fatal error over the wrong type.
    AI_RequestFunction(VarsA, &slot);
    LOA_Resolve();
    EXPECT_EQ(slot.Get(), nullptr);
    EXPECT_EQ(std::memcmp(before.data(), v, sizeof *v), 0);
    AI_FreeVars(v);
}
