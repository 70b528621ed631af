// Save game built-ins: the level table, the status slots, a save written
// through the built-ins and loaded back in a fresh process, and untrusted
// factory counts of a loaded buffer.
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_sav.h"
#include "AIload.h"
#include "AiTestSupport.h"
#include "BuiltinTestSupport.h"
#include "PCClock.h"
#include "PCHD.h"
#include "PCMenuGlue.h"
#include "ScriptWriter.h"
#include "WORworldlist.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::vector<int32_t> g_SaveResults; // what the front end was told, 1 for success
int32_t g_LoadResults = 0;
} // namespace

// Keeps each outcome in call order and returns it as 1 or 0, so a test can check both what was
// reported and what came back through the built-in.
int32_t PCMenuGlue_OnSaveGameResult(bool success)
{
    g_SaveResults.push_back(success ? 1 : 0);
    return success ? 1 : 0;
}

int32_t PCMenuGlue_OnLoadGameResult()
{
    g_LoadResults++;
    // A value unlike the usual 0 or 1, so that finding it in a script result shows the hook's own
    // return was passed on.
    return 7;
}

namespace
{
namespace fs = std::filesystem;
using namespace bt;

// Where the child process finds the save of its parent.
constexpr const char* FolderVariable = "VAREK_SAVE_TEST_FOLDER";

// Clears the global save, factory and profile state around each test. Universe supplies the
// variables to save, MakeProfile a place on disk to save them, and Run calls a built-in by number.
class BuiltinSave : public ScriptLoadTest
{
protected:
    void SetUp() override
    {
        ScriptLoadTest::SetUp();
        AI_ResetContext();
        AI_FactoryClearAll();
        PCHD_ClearResults();
        m_SavedClock = g_PCClock;
        // Kept because the save tests change the working folder of the whole process.
        m_Old = fs::current_path();
        g_SaveResults.clear();
        g_LoadResults = 0;
    }
    void TearDown() override
    {
        // The global would otherwise keep pointing at an instance of the finished test.
        AI_gpst_UniverseInstance = nullptr;
        AI_FactoryClearAll();
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        // The process leaves the folder before it is removed, so it never stands in a deleted one.
        // Only the process that made the folder removes it: the child merely enters it, so its
        // m_Owned stays false.
        fs::current_path(m_Old);
        if (m_Owned)
            fs::remove_all(m_Folder);
        g_PCClock = m_SavedClock;
        AI_ResetContext();
        ScriptLoadTest::TearDown();
    }

    // A universe whose saved variables are Score (int), Where (vector) and
    // Path (int[2]); Skip is not saved.
    AI_tdst_Instance* Universe()
    {
        constexpr uint32_t Model = 0x0A000001, Vars = 0x0A000010, Inst = 0x0A000030;
        fix::VarsFile v;
        // The second value is the byte offset, and 0x10 marks a variable as saved. Path starts at
        // 20 with its element count, followed by two ints at 24 and 28, which makes the buffer 32
        // bytes long.
        v.Vars = {
            {"Score", 0, 33, 0x10, {}, 1, {42}, ""},
            {"Skip", 4, 33, 0, {}, 1, {1}, ""},
            {"Where", 8, 37, 0x10, {}, 1, {0, 0, 0}, ""},
            {"Path", 20, 33, 0x10, {2}, 2, {7, 8}, ""},
        };
        fix::BigFileWriter big;
        big.AddFile(Model, fix::WriteModel({{Vars, ".ova"}}));
        big.AddFile(Vars, fix::WriteVars(v));
        big.AddFile(Inst, fix::WriteInstance(Model, 0));
        Open(big);
        AI_tdst_Instance* universe = AI_LoadInstanceByKey(Inst);
        // EXPECT is used because ASSERT cannot return from a function that has a result; callers
        // check for null themselves.
        EXPECT_NE(universe, nullptr);
        if (universe)
            std::memcpy(universe->pc_VarsBuffer, universe->pc_VarsBufferInit, 32);
        AI_gpst_UniverseInstance = universe;
        return universe;
    }
    // The word index is the byte offset divided by 4: Score 0, Skip 1, Where 2 to 4, Path's count
    // 5 and its elements 6 and 7.
    static uint32_t* Words(AI_tdst_Instance* universe)
    {
        return reinterpret_cast<uint32_t*>(universe->pc_VarsBuffer.Get());
    }
    // A profile in a folder of this process's own, the working folder.
    void MakeProfile()
    {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_Folder = fs::temp_directory_path() / ("varek-aisave-" + std::to_string(::getpid()));
        m_Owned = true;
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::current_path(m_Folder);
        PCHD_FreeSaveList();
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
    }
    // Runs a built-in without target; its value, if it leaves one.
    static int32_t Run(uint32_t id, const Nodes& args = {})
    {
        // Arguments come first and the built-in last, so their values are on the stack when it
        // runs.
        Nodes all = args;
        all.push_back(Builtin(id));
        RunNodes({all});
        // -99 stands for a built-in that left nothing, which a plain 0 would hide. At most one
        // value is popped, so the check below catches any surplus.
        const int32_t v = AI_ul_ValueStackDepth() ? Pop().Int() : -99;
        EXPECT_EQ(AI_ul_ValueStackDepth(), 0u) << id;
        return v;
    }

    PCClock m_SavedClock;
    fs::path m_Old;
    fs::path m_Folder;
    bool m_Owned = false;
};

TEST_F(BuiltinSave, LevelCodesGiveTheirSavePoints)
{
    const struct
    {
        uint32_t Code;
        // The value is not a fixed step from the index: 4208 gives 3 and 4, but 11 gives 1 and 1.
        // A code outside the table, such as 999, gives index -1 and value 0.
        int32_t Index, Value;
    } cases[] = {{4208, 3, 4}, {11, 1, 1}, {111, 2, 3}, {0, 0, 0}, {821, 41, 42}, {999, -1, 0}, {0x1000, 0, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(AI_SAVLevelIndex(c.Code), c.Index) << c.Code;
        EXPECT_EQ(AI_SAVSavePointValue(c.Code), c.Value) << c.Code;
        Run(16500, {Int(static_cast<int32_t>(c.Code))});
        EXPECT_EQ(PCHD_GetSavePointIndex(), c.Value) << c.Code;
    }
}

TEST_F(BuiltinSave, QueriesAndOutcomes)
{
    EXPECT_EQ(Run(6509, {Int(1)}), 1);
    EXPECT_EQ(Run(6509, {Int(0)}), 0);
    EXPECT_EQ(AI_SAVGetStatus(3), 0);
    EXPECT_EQ(Run(6508), 1);
    for (int32_t field : {1, 6, 7, 8})
    {
        const int32_t expected = field == 6 || field == 8;
        EXPECT_EQ(Run(6504, {Int(field)}), expected) << field;
        EXPECT_EQ(AI_SAVIsCode6Or8(5, field), expected) << field;
    }
    const int32_t name = Run(6505, {Int(1), Int(2)});
    // The name reaches the script as a 32-bit address and must be turned back into a pointer to be
    // read.
    EXPECT_STREQ(host::FromAddr32<const char>(static_cast<uint32_t>(name)), "");
    EXPECT_STREQ(AI_SAVGetSaveName(), "");

    EXPECT_EQ(Run(16503, {Int(1)}), 1);
    EXPECT_EQ(AI_SAVNotifySaveResult(0), 0);
    EXPECT_EQ(g_SaveResults, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Run(16504), 7);
    EXPECT_EQ(g_LoadResults, 1);

    // No profile: the save and the load fail and say so.
    PCHD_SetCurrentProfile(nullptr);
    AI_SAVSaveGame(-1, 11, 0);
    // Slot 0 holds the outcome of a save and slot 3 that of a load; 2 is failure, and 1 is the
    // success the tests below expect.
    EXPECT_EQ(AI_SAVGetStatus(0), 2);
    // A marker set before the load: finding it afterwards shows that a failed load leaves the
    // buffer alone.
    AI_SaveBuffer.ul_Value = 0x1234;
    Run(6502, {Int(0)});
    EXPECT_EQ(AI_SAVGetStatus(3), 2);
    EXPECT_EQ(AI_SaveBuffer.ul_Value, 0x1234u);
}

TEST_F(BuiltinSave, OnlyAValidFactoryCountRestoresSlots)
{
    AI_tdst_Instance* universe = Universe();
    ASSERT_NE(universe, nullptr);
    const struct
    {
        // A record takes 36 bytes and at most 1000 are accepted. 37 is no multiple of 36, and
        // 36036 would be 1001 records. That last case follows one that left 2, so its 0 shows a
        // refused count also clears the old one.
        uint32_t Bytes, Slots;
    } cases[] = {{37, 0}, {36000, 1000}, {72, 2}, {36036, 0}};
    for (const auto& c : cases)
    {
        AI_SaveBuffer.ul_FactoryBytes = c.Bytes;
        AI_SAVRestoreUniverseVars();
        EXPECT_EQ(AI_gul_FactorySavedCount, c.Slots) << c.Bytes;
    }
    // Game seconds from the file stay positive.
    AI_SaveBuffer.ul_Time = 0xFFFFFFF0u;
    AI_SAVRestoreUniverseVars();
    // Read as a signed number, 0xFFFFFFF0 would be -16 seconds.
    EXPECT_GE(PCClock_GetGameSeconds(), 0);
}

// Writes a save through the built-ins and has a fresh process load it.
TEST_F(BuiltinSave, ASaveLoadsBackInAFreshProcess)
{
    AI_tdst_Instance* universe = Universe();
    ASSERT_NE(universe, nullptr);
    MakeProfile();
    uint32_t* w = Words(universe);
    // These differ from the initial values, so the child cannot pass on variables that were never
    // restored.
    w[0] = 1234; // Score
    w[1] = 99;   // Skip, not saved
    float where[3] = {1.5f, -2.0f, 8.25f};
    std::memcpy(&w[2], where, 12);
    w[6] = 5; // Path
    w[7] = 6;
    AI_tdst_FactoryData* r = nullptr;
    AI_FactoryCreate(0x77, &r);
    AI_FactorySetInteger(r, 55);
    AI_FactoryCommitRecord(r);
    PCClock_SetGameSeconds(4321);

    Run(6500);
    // One committed record of 36 bytes. Run(6500) has to come before the save so that the buffer
    // already holds the variables and the record.
    EXPECT_EQ(AI_SaveBuffer.ul_FactoryBytes, 36u);
    Run(6501, {Int(-1), Int(4208), Int(9)});
    ASSERT_EQ(Run(6509, {Int(0)}), 1);
    EXPECT_EQ(AI_SaveBuffer.ul_Magic, 327880u);

    // The link is read before the fork, so the child only has to set the variable and exec. The
    // same binary runs again with a filter that names LoadGivenSave as text, so renaming that test
    // means changing the string too.
    const std::string self = fs::read_symlink("/proc/self/exe");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If exec fails, _exit ends the child without running this test's TearDown, which would delete
    // the parent's folder; 127 then fails the exit check below.
    if (child == 0)
    {
        ::setenv(FolderVariable, m_Folder.c_str(), 1);
        ::execl(self.c_str(), self.c_str(), "--gtest_filter=BuiltinSave.LoadGivenSave", nullptr);
        ::_exit(127);
    }
    int status = 0;
    // Waiting here also keeps the folder in place until the child has read it.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The fresh process of the test above; without its folder there is nothing to load.
TEST_F(BuiltinSave, LoadGivenSave)
{
    // Only the parent test sets the variable, so an ordinary run of the suite skips this test.
    const char* folder = std::getenv(FolderVariable);
    if (!folder)
        GTEST_SKIP() << "run by ASaveLoadsBackInAFreshProcess";
    AI_tdst_Instance* universe = Universe();
    ASSERT_NE(universe, nullptr);
    fs::current_path(folder);
    PCHD_FreeSaveList();
    PCHD_EnumProfiles();
    ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
    PCHD_EnumSaves();
    ASSERT_EQ(PCHD_GetSaveCount(), 1);
    uint32_t savePoint = 0, seconds = 0;
    SYSTEMTIME time{};
    ASSERT_TRUE(PCHD_GetSaveInfo(0, &savePoint, &seconds, &time));
    // The save point value of level code 4208, not its index 3.
    EXPECT_EQ(savePoint, 4u);
    EXPECT_EQ(seconds, 4321u);

    EXPECT_EQ(Run(6509, {Int(3)}), 0);
    Run(6502, {Int(0)});
    ASSERT_EQ(Run(6509, {Int(3)}), 1);
    // Run(6502) loads the save and reports in slot 3; the universe's variables are checked only
    // after this second step.
    Run(6503);
    const uint32_t* w = Words(universe);
    EXPECT_EQ(w[0], 1234u);
    // Skip was 99 when the save was written but is not a saved variable, so it keeps its initial
    // 1.
    EXPECT_EQ(w[1], 1u);
    float where[3];
    std::memcpy(where, &w[2], 12);
    // Exact comparison is right here because the floats are stored and copied, not recomputed.
    EXPECT_EQ(where[0], 1.5f);
    EXPECT_EQ(where[1], -2.0f);
    EXPECT_EQ(where[2], 8.25f);
    EXPECT_EQ(w[5], 2u);
    EXPECT_EQ(w[6], 5u);
    EXPECT_EQ(w[7], 6u);
    EXPECT_EQ(PCClock_GetGameSeconds(), 4321);
    EXPECT_EQ(AI_SaveBuffer.ul_LevelCode, 4208u);
    EXPECT_EQ(AI_SaveBuffer.ul_Value, 9u);
    // The committed record comes back at its key's next attach.
    AI_tdst_FactoryData* r = nullptr;
    ASSERT_EQ(AI_FactoryFind(0x77, &r), 1);
    EXPECT_EQ(AI_FactoryGetInteger(r), 55);
}
} // namespace
