// An area event script's state through a real save game: the record under
// its owner key committed, written to a save file of a profile, every copy
// in memory wiped, the file loaded and the area entered again.
#include "LevelBench.h"
#include "AIfactory.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_sav.h"
#include "EventScript.h"
#include "PCClock.h"
#include "PCHD.h"
#include "SCRguard.h"
#include "ScriptBench.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t Base = 300;
constexpr int32_t Owner = 0x0300;

// A one-word instance: on, done and wait flags, run flags, a step stamp.
constexpr SCR_tdst_Var AreaVars[] = {
    {"mi_OnBits", 0, SCR_C_Int},     {"mi_DoneBits", 4, SCR_C_Int},
    {"mi_RunBits", 8, SCR_C_Int},    {"mi_WaitBits", 12, SCR_C_Int},
    {"mf_StepTime", 16, SCR_C_Float}, {"mk_owner", 20, SCR_C_Int, 1, 0, Owner},
};
constexpr LEV_tdst_SavedWord Saved[] = {{4}, {8}, {12}, {16, true}};

LEV_tdst_EventLayout MakeLayout()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript300";
    l.i_Base = Base;
    l.i_OnCount = 3;
    l.i_RunCount = 2;
    l.st_On = {0};
    l.st_Done = {4};
    l.st_Run = {8};
    l.st_OnWait = {12};
    l.ul_Owner = 20;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 4;
    return l;
}
const LEV_tdst_EventLayout Layout = MakeLayout();

std::vector<std::string> g_Ran;

float& Stamp(OBJ_tdst_GameObject* o)
{
    return *reinterpret_cast<float*>(fix::ScriptBench::Vars(o) + 16);
}
int32_t& Word(OBJ_tdst_GameObject* o, uint32_t offset)
{
    return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(o) + offset);
}

// Event 0 notes its first and later switch-ons; event 1 starts a 10 s step
// that its update ends.
const LEV_tdst_OnOffBodies OnOff[3] = {
    {[](OBJ_tdst_GameObject*) { g_Ran.push_back("first0"); }, [](OBJ_tdst_GameObject*) { g_Ran.push_back("again0"); }},
    {[](OBJ_tdst_GameObject* s)
     {
         Stamp(s) = g_PCClock.m_f_TotalSeconds;
         Word(s, 12) |= 2;
     },
     nullptr, nullptr, nullptr,
     [](OBJ_tdst_GameObject* s)
     {
         if (g_PCClock.m_f_TotalSeconds - Stamp(s) >= 10.0f)
         {
             g_Ran.push_back("stepped1");
             Word(s, 12) &= ~2;
         }
     }},
};
const LEV_tdst_EventScript Script = {&Layout, OnOff, nullptr};

class EventSaveFile : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        g_Ran.clear();
        AI_FactoryClearAll();
        PCHD_ClearResults();
        m_Old = fs::current_path();
        // A profile in a folder of this process's own, the working folder.
        m_Folder = fs::temp_directory_path() / ("varek-eventsave-" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::current_path(m_Folder);
        PCHD_FreeSaveList();
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
        m_Area = m_Bench->Object(0x0d000300, AreaVars);
    }
    void TearDown() override
    {
        AI_FactoryClearAll();
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        fs::current_path(m_Old);
        fs::remove_all(m_Folder);
        LevelTest::TearDown();
    }
    int32_t Routine(int32_t (*routine)(const LEV_tdst_EventScript&))
    {
        SCR_tdst_ProcGuard guard(m_Area);
        return routine(Script);
    }
    void Send(int32_t id, int32_t param) { AI_MSGSendTypeIdParam(m_Area, 2, id, param); }

    fs::path m_Old, m_Folder;
    OBJ_tdst_GameObject* m_Area = nullptr;
};
} // namespace

TEST_F(EventSaveFile, AnAreaSavedToAFileComesBackFromItWithItsBitsAndTheRestOfItsStep)
{
    g_PCClock.m_f_TotalSeconds = 40.0f;
    Send(350, Base);
    Send(350, Base + 1);
    Send(352, Base + 1);
    Routine(LEV_i_EventMessages);
    ASSERT_EQ(g_Ran, (std::vector<std::string>{"first0"}));

    // 4 s into the step, a checkpoint: the area saves, the factory commits,
    // and the game is written to a new save file.
    g_PCClock.m_f_TotalSeconds = 44.0f;
    AI_MSGSendTypeIdParam(m_Area, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0);
    Routine(LEV_i_EventMessages);
    AI_FactoryCommitAll();
    AI_SAVStoreUniverseVars();
    EXPECT_EQ(AI_SaveBuffer.ul_FactoryBytes, AI_C_FactorySlotSize);
    AI_SAVSaveGame(-1, 11, 0);
    ASSERT_EQ(AI_SAVGetStatus(0), 1);
    ASSERT_TRUE(fs::exists(m_Folder / "Profiles" / "Player" / "Save0.SAV"));

    // Nothing of the state stays in memory: the records, the save buffer and
    // the area's variables (a world load starts them from the data).
    AI_FactoryClearAll();
    std::memset(&AI_SaveBuffer, 0, sizeof AI_SaveBuffer);
    for (uint32_t offset : {0u, 4u, 8u, 12u, 16u})
        Word(m_Area, offset) = 0;
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(Owner));

    // Loaded later in another session of the game: the world's load puts the
    // committed records back before the area enters.
    PCHD_FreeSaveList();
    PCHD_EnumSaves();
    ASSERT_EQ(PCHD_GetSaveCount(), 1);
    AI_SAVLoadGame(0);
    ASSERT_EQ(AI_SAVGetStatus(3), 1);
    AI_SAVRestoreUniverseVars();
    AI_FactoryRestoreAll();
    g_PCClock.m_f_TotalSeconds = 900.0f;
    Routine(LEV_i_EventEnter);
    EXPECT_EQ(Word(m_Area, 4), 3) << "done bits of events 0 and 1";
    EXPECT_EQ(Word(m_Area, 8), 2) << "run bit 1";
    EXPECT_EQ(Word(m_Area, 12), 2) << "event 1 still waits";
    EXPECT_EQ(Word(m_Area, 0), 0) << "on bits are not saved";
    EXPECT_EQ(Stamp(m_Area), 896.0f) << "the step ran 4 s before the save";

    // Event 0 does not run its first body again; the step ends 6 s on.
    Send(350, Base);
    Routine(LEV_i_EventMessages);
    g_PCClock.m_f_TotalSeconds = 905.5f;
    Routine(LEV_i_EventUpdate);
    g_PCClock.m_f_TotalSeconds = 906.0f;
    Routine(LEV_i_EventUpdate);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"first0", "again0", "stepped1"}));
}
