// Factory records, commit and restore, and the save buffer.
#include "AiTestSupport.h"

#include "AIcontext.h"
#include "AIfactory.h"
#include "AIlinktable.h"
#include "AIload.h"
#include "AIstruct.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCLog.h"
#include "WORobjects.h"
#include "WORstruct.h"
#include "WORworldlist.h"
#include "base/memory/Allocator.h"
#include "ScriptWriter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <functional>

namespace
{
// Records, saved slots and the instance pointers are global, so each test starts and ends with
// them cleared. The pointers are reset because a test may aim them at an instance on its own
// stack, which is gone once the test returns.
class Factory : public ::testing::Test
{
protected:
    void SetUp() override { AI_FactoryClearAll(); }
    void TearDown() override
    {
        AI_FactoryClearAll();
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = nullptr;
    }
};

const MATH_tdst_Vector Here{1.0f, 2.0f, 3.0f};
const MATH_tdst_Vector There{4.0f, 5.0f, 6.0f};

// Compares exactly, without a tolerance, because the factory has to hand back the stored values
// unchanged.
bool Same(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

TEST_F(Factory, ARecordKeepsItsValuesAndTellsWhatIsMissing)
{
    AI_tdst_FactoryData* r = nullptr;
    EXPECT_EQ(AI_FactoryCreate(0x11, &r), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_THROW(AI_FactoryGetPosition(r, nullptr), FatalError);
    MATH_tdst_Vector v{};
    // Caught by hand because the message matters: reading a value that was not set is fatal and
    // must say which one is missing, instead of returning zeros.
    try
    {
        AI_FactoryGetPosition(r, &v);
        ADD_FAILURE();
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "No position available in the factory");
    }
    AI_FactorySetPosition(r, &Here);
    AI_FactorySetSight(r, &There);
    AI_FactorySetInteger(r, -7);
    AI_FactoryGetPosition(r, &v);
    EXPECT_TRUE(Same(v, Here));
    AI_FactoryGetSight(r, &v);
    EXPECT_TRUE(Same(v, There));
    EXPECT_EQ(AI_FactoryGetInteger(r), -7);
    // Each setter adds its own bit, and the getters rely on these bits to tell a stored zero from
    // a missing value.
    EXPECT_EQ(r->uc_Flag, AI_C_Factory_Position | AI_C_Factory_Sight | AI_C_Factory_Integer);
    AI_FactorySetFloatValue(r, 1, 9.5f);
    EXPECT_EQ(AI_FactoryGetFloatValue(r, 1), 9.5f);
    // 6 is the last valid offset; 7 and -1 are both refused below.
    AI_FactorySetValue(r, 6, 12);
    EXPECT_EQ(AI_FactoryGetValue(r, 6), 12);

    const struct
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } fatal[] = {
        {"offset 7", [&] { AI_FactorySetValue(r, 7, 0); }, "Incorrect offset"},
        {"offset -1", [&] { AI_FactoryGetFloatValue(r, -1); }, "Incorrect offset"},
        {"null record", [] { AI_FactorySetInteger(nullptr, 0); }, "No Factory Data allocated. See an engineer"},
        {"null sight", [&] { AI_FactorySetSight(r, nullptr); }, "Invalid Sighting to save"},
        {"key -1", [&] { AI_FactoryFind(0xFFFFFFFF, &r); }, "Invalid Key used"},
        {"key -1 created", [&] { AI_FactoryCreate(0xFFFFFFFF, &r); }, "Invalid Key used"},
    };
    // Each call must end in a FatalError with its own message; one that returns normally is
    // reported as a failure under its name.
    for (const auto& f : fatal)
    {
        try
        {
            f.call();
            ADD_FAILURE() << f.what;
        }
        catch (const FatalError& e)
        {
            EXPECT_EQ(e.Message, f.message) << f.what;
        }
    }
}

TEST_F(Factory, RestoreReturnsToTheCommittedWordsOrToZeros)
{
    AI_tdst_FactoryData* kept = nullptr;
    AI_tdst_FactoryData* never = nullptr;
    AI_FactoryCreate(0x21, &kept);
    AI_FactoryCreate(0x22, &never);
    AI_FactorySetPosition(kept, &Here);
    AI_FactorySetPosition(never, &Here);

    AI_tdst_Instance instance{};
    instance.pst_FactoryData = kept;
    AI_gpst_TargetInstance = &instance;
    // Only the record of the target instance is committed, so the other one stays without
    // committed words. Afterwards the target is the current instance again, and the next script
    // call does not act on the old target.
    AI_FactoryCommitInstance();
    EXPECT_EQ(AI_gpst_TargetInstance, AI_gpst_CurrentInstance);
    EXPECT_TRUE(kept->uc_Flag & AI_C_Factory_Committed);
    ASSERT_NE(kept->pst_Slot.Get(), nullptr);
    EXPECT_EQ(kept->pst_Slot->ul_Key, 0x21u);

    AI_FactorySetPosition(kept, &There);
    AI_FactorySetInteger(kept, 5);
    // For the committed record the restore brings back both words and flags, so the integer set
    // after the commit is missing again and not just zero. The uncommitted record is emptied but
    // keeps its slot.
    AI_FactoryRestoreAll();
    MATH_tdst_Vector v{};
    AI_FactoryGetPosition(kept, &v);
    EXPECT_TRUE(Same(v, Here));
    EXPECT_FALSE(kept->uc_Flag & AI_C_Factory_Integer);
    const uint32_t zeros[AI_C_FactoryWords] = {};
    EXPECT_EQ(std::memcmp(never->aul_Words, zeros, sizeof zeros), 0);
    EXPECT_EQ(never->uc_Flag, 0);
    EXPECT_NE(never->pst_Slot.Get(), nullptr);
}

TEST_F(Factory, AKeyFoundOnlyAsASavedSlotComesBackWithItsWords)
{
    AI_tdst_FactoryData* r = nullptr;
    AI_FactoryCreate(0x31, &r);
    AI_FactorySetSight(r, &There);
    AI_FactoryCommitAll(); // commits and empties the map, keeping the slots
    EXPECT_EQ(AI_FactoryRecordCount(), 0u);
    EXPECT_EQ(AI_gul_FactorySavedCount, 1u);

    AI_tdst_FactoryData* again = nullptr;
    // The map is empty at this point, so the find has to build a new record from the slot, tie it
    // to that same slot and return 1.
    EXPECT_EQ(AI_FactoryFind(0x31, &again), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pst_Slot.Get(), &AI_SaveBuffer.ast_Slots[0]);
    MATH_tdst_Vector v{};
    AI_FactoryGetSight(again, &v);
    EXPECT_TRUE(Same(v, There));

    // Starts as a non-null value to show that a failed find writes null itself. It must not add a
    // record or a slot either, so both counts stay at 1.
    AI_tdst_FactoryData* none = reinterpret_cast<AI_tdst_FactoryData*>(1);
    EXPECT_EQ(AI_FactoryFind(0x32, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(AI_FactoryRecordCount(), 1u);
    EXPECT_EQ(AI_gul_FactorySavedCount, 1u);
}

TEST_F(Factory, ThousandSlotsAtMostAndTheNextKeyIsToldNotLost)
{
    AI_tdst_FactoryData* r = nullptr;
    // Each new key takes one slot, which fills the buffer exactly. The record pointer is
    // overwritten each time, as the factory owns the records.
    for (uint32_t k = 1; k <= 1000; k++)
        AI_FactoryCreate(k, &r);
    EXPECT_EQ(AI_gul_FactorySavedCount, 1000u);
    // The log is written in the working folder.
    const auto dir = std::filesystem::temp_directory_path() / ("varek-aifactory-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The working folder belongs to the whole process, so it is remembered here and put back
    // before the temporary folder is removed.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    PCLog_Open();
    EXPECT_EQ(AI_FactoryCreate(1001, &r), 0);
    // Closed before it is read back, so that the whole text is in the file.
    PCLog_Close();
    std::ifstream in("KVT.LOG");
    const std::string told((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(AI_gul_FactorySavedCount, 1000u);
    ASSERT_NE(r, nullptr);
    // The record for key 1001 exists and can be used, but without a slot it has no place in the
    // save buffer. The log names its key, 0x3E9.
    EXPECT_EQ(r->pst_Slot.Get(), nullptr);
    EXPECT_NE(told.find("0x000003E9"), std::string::npos) << told;
    // 1000 slots of 36 bytes. The call also writes this byte count into the buffer, where loading
    // finds it.
    EXPECT_EQ(AI_FactoryStoreCount(), 36000u);
    EXPECT_EQ(AI_SaveBuffer.ul_FactoryBytes, 36000u);
}

TEST_F(Factory, TheSavedCountComesFromAValidByteCountOnly)
{
    const struct
    {
        uint32_t bytes, count;
    } cases[] = {{72, 2}, {37, 0}, {36000, 1000}, {36036, 0}, {0, 0}, {0xFFFFFFDC, 0}};
    // A count is accepted only as a multiple of 36 and up to 1000 slots: 72 gives 2, 37 is no
    // multiple, and 36036 would be 1001 slots. 0xFFFFFFDC is -36 when taken as signed and must not
    // pass as a small count.
    for (const auto& c : cases)
    {
        AI_SaveBuffer.ul_FactoryBytes = c.bytes;
        EXPECT_EQ(AI_FactoryLoadCount(), c.count) << c.bytes;
        EXPECT_EQ(AI_gul_FactorySavedCount, c.count);
    }
}

TEST(SaveBuffer, LayoutIsFixed)
{
    // The parts add up: variables from 16 to 216, a 4-byte count, then 1000 slots of 36 bytes from
    // 220, which makes 36220.
    EXPECT_EQ(sizeof AI_SaveBuffer, 36220u);
    EXPECT_EQ(offsetof(AI_tdst_SaveBuffer, auc_Vars), 16u);
    EXPECT_EQ(offsetof(AI_tdst_SaveBuffer, ul_FactoryBytes), 216u);
    EXPECT_EQ(offsetof(AI_tdst_SaveBuffer, ast_Slots), 220u);
}

using SavedVariables = ScriptLoadTest;

TEST_F(SavedVariables, FlaggedVariablesArePackedAndReferencesKeptAsKeys)
{
    constexpr uint32_t Model = 0x0A000001, Vars = 0x0A000010, Func = 0x0A000020, Inst = 0x0A000030;
    fix::VarsFile v;
    // The second value is the offset in the variable buffer and 0x10 marks a variable to be saved.
    // Path is an array: its length word lies at 12 and its elements at 16 and 20, so Hero follows
    // at 24 and the buffer takes 28 bytes.
    v.Vars = {
        {"Score", 0, 33, 0x10, {}, 1, {42}, ""},     {"Skip", 4, 33, 0, {}, 1, {1}, ""},
        {"Handler", 8, 39, 0x10, {}, 1, {Func}, ""}, {"Path", 12, 33, 0x10, {2}, 2, {7, 8}, ""},
        {"Hero", 24, 40, 0x10, {}, 1, {2}, ""},
    };
    fix::BigFileWriter big;
    big.AddFile(Model, fix::WriteModel({{Vars, ".ova"}, {Func, ".ofc"}}));
    big.AddFile(Vars, fix::WriteVars(v));
    big.AddFile(Func, fix::WriteFunction({}));
    big.AddFile(Inst, fix::WriteInstance(Model, 0));
    Open(big);
    AI_tdst_Instance* universe = AI_LoadInstanceByKey(Inst);
    ASSERT_NE(universe, nullptr);
    std::memcpy(universe->pc_VarsBuffer, universe->pc_VarsBufferInit, 28);

    // Filled with a pattern, so that a word the store leaves out cannot match by chance.
    std::memset(AI_SaveBuffer.auc_Vars, 0xEE, sizeof AI_SaveBuffer.auc_Vars);
    ASSERT_TRUE(AI_SaveBufferStoreVars(universe));
    // Skip is left out and the rest closes up. Handler is written as the key of its function,
    // since an address means nothing in a later run, and the array keeps its length 2 in front of
    // 7 and 8.
    const uint32_t saved[] = {42, Func, 2, 7, 8, 2};
    EXPECT_EQ(std::memcmp(AI_SaveBuffer.auc_Vars, saved, sizeof saved), 0);

    // Read back into a cleared buffer: the key becomes the function again.
    const uint32_t address = reinterpret_cast<uint32_t*>(universe->pc_VarsBuffer.Get())[2];
    std::memset(universe->pc_VarsBuffer, 0, 28);
    ASSERT_TRUE(AI_SaveBufferLoadVars(universe));
    const uint32_t* b = reinterpret_cast<uint32_t*>(universe->pc_VarsBuffer.Get());
    EXPECT_EQ(b[0], 42u);
    // Skip was not saved, so it keeps the zero from the cleared buffer. This also shows that the
    // packed words return to their own offsets.
    EXPECT_EQ(b[1], 0u);
    EXPECT_EQ(b[2], address);
    EXPECT_EQ(b[3], 2u);
    EXPECT_EQ(b[5], 8u);
    EXPECT_EQ(b[6], 2u);
}

TEST_F(SavedVariables, VariablesPastTwoHundredBytesAreRefused)
{
    constexpr uint32_t Model = 0x0A000001, Vars = 0x0A000010, Inst = 0x0A000030;
    fix::VarsFile v;
    // One length word and 51 elements: 4 + 51 x 4 = 208, just over the 200 bytes there are.
    v.Vars = {{"Big", 0, 33, 0x10, {51}, 51, std::vector<uint32_t>(51, 3), ""}}; // 208 bytes
    fix::BigFileWriter big;
    big.AddFile(Model, fix::WriteModel({{Vars, ".ova"}}));
    big.AddFile(Vars, fix::WriteVars(v));
    big.AddFile(Inst, fix::WriteInstance(Model, 0));
    Open(big);
    AI_tdst_Instance* universe = AI_LoadInstanceByKey(Inst);
    ASSERT_NE(universe, nullptr);
    std::memset(AI_SaveBuffer.auc_Vars, 0xEE, sizeof AI_SaveBuffer.auc_Vars);
    const uint32_t before = AI_SaveBuffer.ul_FactoryBytes;
    const uint32_t word0 = reinterpret_cast<uint32_t*>(universe->pc_VarsBuffer.Get())[0];
    // Both directions refuse before they write: the pattern in the buffer, the byte count of the
    // factory and the live variable all have to be as they were.
    EXPECT_FALSE(AI_SaveBufferStoreVars(universe));
    EXPECT_FALSE(AI_SaveBufferLoadVars(universe));
    EXPECT_EQ(AI_SaveBuffer.auc_Vars[0], 0xEE);
    EXPECT_EQ(AI_SaveBuffer.ul_FactoryBytes, before);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(universe->pc_VarsBuffer.Get())[0], word0);
}

TEST_F(Factory, ClearingLeavesNoScriptedObjectOfAnyLoadedWorldWithAFreedRecord)
{
    // Two loaded worlds, the first current; each has a scripted object
    // holding a record.
    TAB_Registry_Init();
    TAB_PairTable_Init(&WOR_WorldTable, 4, 0.1f);
    WOR_tdst_World* worlds[2];
    OBJ_tdst_GameObject* objects[2];
    AI_tdst_Instance* instances[2];
    for (int i = 0; i < 2; i++)
    {
        WOR_tdst_World* w = worlds[i] = WOR_AllocWorld();
        WOR_InitWorld(w, 16, 1);
        // Clearing has to reach the second world through this table, because only the first one is
        // made current below.
        TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(w), 1);
        OBJ_tdst_GameObject* o = objects[i] =
            OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_AI);
        o->pst_World = w;
        WOR_AddObjectToTables(w, o, o->ul_IdentityFlags);
        // Engine memory: the object's field holds a 4-byte address.
        instances[i] = new AI_tdst_Instance{};
        o->pst_Extended->pst_Ai = instances[i];
    }
    WOR_gpst_CurrentWorld = worlds[0];
    // Reset, then commit-all, which clears the records too.
    for (const bool commit : {false, true})
    {
        for (int i = 0; i < 2; i++)
        {
            AI_tdst_FactoryData* r = nullptr;
            // The clear in the first round removed the records but not the slots, so the second
            // round finds its two keys still saved and the count stays at 2 instead of growing to
            // 4.
            AI_FactoryCreate(0x41 + i, &r);
            instances[i]->pst_FactoryData = r;
        }
        if (commit)
            AI_FactoryCommitAll();
        else
            AI_FactoryClear(false);
        // The records are freed by now, so an instance that still pointed to one would hold a
        // dangling address, in whichever world it lives.
        for (int i = 0; i < 2; i++)
            EXPECT_EQ(instances[i]->pst_FactoryData.Get(), nullptr) << "world " << i << " commit " << commit;
        EXPECT_EQ(AI_FactoryRecordCount(), 0u);
        EXPECT_EQ(AI_gul_FactorySavedCount, 2u); // the slots stay
    }

    for (int i = 0; i < 2; i++)
    {
        // The test created the instances with new, so they are detached and deleted here before
        // the object is removed. The objects go before the tables of their world.
        objects[i]->pst_Extended->pst_Ai = nullptr;
        delete instances[i];
        OBJ_GameObject_Remove(objects[i], 0);
        WOR_DestroyTables(worlds[i]);
        nok::Free(worlds[i]);
    }
    TAB_Destroy(&WOR_WorldTable);
    // The table is global, so it is reset to its empty state for the tests that follow.
    WOR_WorldTable = TAB_tdst_Table{};
    WOR_gpst_CurrentWorld = nullptr;
    TAB_Registry_Free();
}
