// A solved light-beam puzzle through a real save game: its word committed
// and written to a profile's save file, every copy in memory wiped, the
// file loaded and the puzzle started again from its data: it comes back
// solved (running, the receiver on, both carriers lit) and the receiver's
// door is not told again.
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_sav.h"
#include "AIstruct.h"
#include "LevelBench.h"
#include "Puzzles/LightBeamPuzzle.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PCHD.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"
#include "SCRbuiltins.h"
#include "SCRmessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr uint32_t OwnerKey = 0x0d0102ff;
constexpr float Pi = 3.14159265f;

// The Training room's layout: the source aims -Y at the mirror of carrier
// 1, turned by three eighths, which sends the beam along +X to the
// receiver; the receiver tells the door's relay "on".
class LightBeamSaveFile : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        puzzles::Reset();
        AI_FactoryClearAll();
        PCHD_ClearResults();
        m_Old = fs::current_path();
        m_Folder = fs::temp_directory_path() / ("varek-beamsave-" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::current_path(m_Folder);
        PCHD_FreeSaveList();
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
        m_Puzzle = m_Bench->Object(0x0d010200, LightBeam_Vars);
        m_Hero = m_Bench->Plain(0x0d010201);
        AI_AISetMainActor(m_Hero, 0);
        m_Source = m_Bench->Plain(0x0d010210);
        m_Mirror = m_Bench->Plain(0x0d010211);
        m_Receiver = m_Bench->Plain(0x0d010220);
        m_Relay = m_Bench->Object(0x0d010230, LightBeam_Vars);
        OBJ_pst_GetGlobalMatrix(m_Mirror)->st_T = {0, -5, 0};
        puzzles::g_Panels = {{m_Mirror, {0, -5, 0}, {0, 1, 0}, 1.0f, Beam_C_MirrorFace},
                             {m_Receiver, {6, -5, 0}, {-1, 0, 0}, 1.0f, 0}};
        FromData();
    }
    void TearDown() override
    {
        puzzles::Reset();
        AI_FactoryClearAll();
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        fs::current_path(m_Old);
        fs::remove_all(m_Folder);
        LevelTest::TearDown();
    }
    char* V() { return fix::ScriptBench::Vars(m_Puzzle); }
    int32_t& I(const char* name, uint32_t i = 0) { return *SCR_pVar<int32_t>(V(), SCR_Var(LightBeam_Vars, name), i); }
    Ptr32<OBJ_tdst_GameObject>& O(const char* name, uint32_t i = 0)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SCR_Var(LightBeam_Vars, name), i);
    }
    // The puzzle as a world load makes it: its data values, then its init
    // and enter routines. It starts by itself, as the room's does.
    void FromData()
    {
        std::memset(V(), 0, SCR_ul_VarsEnd(LightBeam_Vars));
        for (uint32_t i = 0; i < Beam_C_Carriers; i++)
            I("mi_EffectId", i) = -1;
        for (uint32_t j = 0; j < Beam_C_Receivers; j++)
            I("mi_RelayParam", j) = -1;
        fix::ScriptBench::SetTrack(m_Puzzle, 0, 0);
        fix::ScriptBench::SetTrack(m_Puzzle, 2, 0);
        O("mo_Carrier", 0) = m_Source;
        O("mo_Carrier", 1) = m_Mirror;
        O("mo_Source") = m_Source;
        *SCR_pVar<float>(V(), SCR_Var(LightBeam_Vars, "mf_AimAngle"), 1) = 3 * Pi / 4;
        O("mo_Receiver", 0) = m_Receiver;
        O("mo_SendTarget", 0) = m_Relay;
        I("mi_SendFlag", 0) = 1;
        I("mi_AutoStart") = 1;
        I("mk_owner") = static_cast<int32_t>(OwnerKey);
        Run(m_Puzzle, Level_C_Key_LightBeam_Init);
        Run(m_Puzzle, Level_C_Key_FourteenSlotPuzzle_Restore);
    }
    void Step()
    {
        g_PCClock.m_f_TotalSeconds += 1.0f / 60.0f;
        m_Bench->Frame();
    }
    int32_t SavedWord() { return AI_FACTAttach(m_Relay, OwnerKey) ? AI_FACTGetInteger(m_Relay) : 0; }

    fs::path m_Old, m_Folder;
    OBJ_tdst_GameObject *m_Puzzle = nullptr, *m_Hero = nullptr, *m_Source = nullptr, *m_Mirror = nullptr;
    OBJ_tdst_GameObject *m_Receiver = nullptr, *m_Relay = nullptr;
};
} // namespace

TEST_F(LightBeamSaveFile, ASolvedPuzzleComesBackSolvedFromASaveFile)
{
    Step();
    Step();
    ASSERT_EQ(I("mi_Activated", 0), 1) << "the beam never reached the receiver";
    ASSERT_EQ(fix::ScriptBench::Messages(m_Relay).size(), 1u);
    AI_MSGClearBox(m_Relay);

    // A checkpoint: the puzzle saves, the factory commits, the game is
    // written.
    AI_MSGSendTypeId(m_Puzzle, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Step();
    EXPECT_EQ(static_cast<uint32_t>(SavedWord()), 0x80300088u);
    AI_FactoryCommitAll();
    AI_SAVStoreUniverseVars();
    AI_SAVSaveGame(-1, 11, 0);
    ASSERT_EQ(AI_SAVGetStatus(0), 1);
    ASSERT_TRUE(fs::exists(m_Folder / "Profiles" / "Player" / "Save0.SAV"));

    // Nothing stays in memory: the records and the save buffer are wiped.
    AI_FactoryClearAll();
    std::memset(&AI_SaveBuffer, 0, sizeof AI_SaveBuffer);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(OwnerKey));

    PCHD_FreeSaveList();
    PCHD_EnumSaves();
    ASSERT_EQ(PCHD_GetSaveCount(), 1);
    AI_SAVLoadGame(0);
    ASSERT_EQ(AI_SAVGetStatus(3), 1);
    AI_SAVRestoreUniverseVars();
    AI_FactoryRestoreAll();
    FromData();
    EXPECT_EQ(I("mi_Running"), 1);
    EXPECT_EQ(I("mi_Activated", 0), 1);
    EXPECT_EQ(I("mi_Hit", 0), 1);
    EXPECT_EQ(I("mi_Lit", 0), 1);
    EXPECT_EQ(I("mi_Lit", 1), 1);
    EXPECT_EQ(I("mi_Fade", 0), Beam_C_FadeInRequested);
    // Activated already, the receiver does not tell the door again.
    Step();
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Relay).empty());
    EXPECT_EQ(static_cast<uint32_t>(SavedWord()), 0x80300088u);
}
