// A door its lever opened, through a real save game: its record committed
// and written to a save file of a profile, every copy in memory wiped, the
// file loaded and the door started again from its data.
#include "AIfactory.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_sav.h"
#include "DoorVars.h"
#include "IOBench.h"
#include "PCHD.h"

#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr int32_t Owner = 0x7610;
constexpr float Quarter = 1.5707964f;

class DoorSaveFile : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        AI_FactoryClearAll();
        PCHD_ClearResults();
        m_Old = fs::current_path();
        m_Folder = fs::temp_directory_path() / ("varek-doorsave-" + std::to_string(::getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        fs::current_path(m_Folder);
        PCHD_FreeSaveList();
        PCHD_EnumProfiles();
        ASSERT_EQ(PCHD_CreateProfile(u"Player"), 0);
        ASSERT_TRUE(PCHD_SetCurrentProfile(u"Player"));
        m_Door = m_Bench->Object(0x0d000d00, Door_Vars);
        m_Lever = m_Bench->Object(0x0d000d01, iobench::NoVars);
        FromData();
    }
    void TearDown() override
    {
        AI_FactoryClearAll();
        PCHD_FreeSaveList();
        PCHD_SetCurrentProfile(nullptr);
        fs::current_path(m_Old);
        fs::remove_all(m_Folder);
        IOTest::TearDown();
    }
    template <class T> T& D(const char* name) { return Var<T>(m_Door, Door_Vars, name); }
    // The door as a world load makes it: its data values, its leaf across.
    void FromData()
    {
        std::memset(fix::ScriptBench::Vars(m_Door), 0, SCR_ul_VarsEnd(Door_Vars));
        MATH_tdst_Matrix* m = OBJ_pst_GetGlobalMatrix(m_Door);
        m->st_T = {0.0f, 0.0f, 0.0f};
        const MATH_tdst_Vector sight = {0.0f, 1.0f, 0.0f}, up = {0.0f, 0.0f, 1.0f};
        AI_OBJSetSightAndUp(m_Door, &sight, &up);
        fix::ScriptBench::SetTrack(m_Door, 2, 0);
        D<MATH_tdst_Vector>("mv_RotationAxis") = {0.0f, 0.0f, 1.0f};
        D<float>("mf_TurnAngle") = Quarter;
        D<float>("mf_OpenDuration") = D<float>("mf_CloseDuration") = D<float>("mf_OpenTime") = 1.0f;
        D<int32_t>("mi_Enabled") = 1;
        D<int32_t>("mi_StayOpen") = 1;
        D<int32_t>("mk_owner") = Owner;
        Run(m_Door, Objects_C_Key_IO_Door_Init);
        Run(m_Door, Objects_C_Key_IO_Door_Start);
    }
    // The leaf's turn from its rest sight.
    float Turned()
    {
        MATH_tdst_Vector sight;
        AI_OBJGetSight(m_Door, &sight);
        return std::acos(std::fmin(1.0f, std::fmax(-1.0f, sight.y)));
    }

    fs::path m_Old, m_Folder;
    OBJ_tdst_GameObject *m_Door = nullptr, *m_Lever = nullptr;
};
} // namespace

TEST_F(DoorSaveFile, ADoorItsLeverOpenedComesBackOpenFromASaveFile)
{
    Send(m_Door, m_Lever, 2, Door_C_IdOpen);
    Frames(1.5f);
    ASSERT_EQ(D<int32_t>("mi_DoorState"), Door_C_Open);
    ASSERT_NEAR(Turned(), Quarter, 1e-3f);

    // A checkpoint: the door saves, the factory commits, the game is written.
    Send(m_Door, m_Lever, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id);
    Step();
    AI_FactoryCommitAll();
    AI_SAVStoreUniverseVars();
    AI_SAVSaveGame(-1, 11, 0);
    ASSERT_EQ(AI_SAVGetStatus(0), 1);
    ASSERT_TRUE(fs::exists(m_Folder / "Profiles" / "Player" / "Save0.SAV"));

    // Nothing stays in memory: the records and the save buffer are wiped.
    AI_FactoryClearAll();
    std::memset(&AI_SaveBuffer, 0, sizeof AI_SaveBuffer);
    EXPECT_FALSE(fix::ScriptBench::FactoryHolds(Owner));

    // Another session: the save is loaded, the world puts the records back
    // and the door starts from its data, shut, then finds its record.
    PCHD_FreeSaveList();
    PCHD_EnumSaves();
    ASSERT_EQ(PCHD_GetSaveCount(), 1);
    AI_SAVLoadGame(0);
    ASSERT_EQ(AI_SAVGetStatus(3), 1);
    AI_SAVRestoreUniverseVars();
    AI_FactoryRestoreAll();
    FromData();
    Frames(3.0f);
    EXPECT_EQ(D<int32_t>("mi_DoorState"), Door_C_Open);
    EXPECT_NEAR(Turned(), Quarter, 1e-3f) << "its leaf turned open";
}
