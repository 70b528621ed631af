// The save-point vision trigger's steps: the replay of its checkpoint
// sector, the report of a sector of another world, and the save request.
#include "AIcompiled.h"
#include "GameFlowBench.h"
#include "OBJstruct.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "VisionTrigger.h"

namespace
{
// Fixture with a vision trigger, a sector that a test may link as its checkpoint, and the in-game
// menu that receives the save request. The save point's number 4 and group 7 differ, so swapped
// arguments in the message box call would show.
class VisionTrigger : public gf::GameFlowTest
{
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        m_Menu = m_Bench->Plain(GameFlow_C_InGameMenuKey);
        m_Trigger = m_Bench->Object(0x3300f001, VisionTrigger_Vars);
        m_Sector = m_Bench->Object(0x3300f002, Sector_Vars);
        At(m_Trigger, VisionTrigger_Vars, "mi_SavePointNumber") = 4;
        At(m_Trigger, VisionTrigger_Vars, "mi_SavePointGroup") = 7;
    }
    void Link(OBJ_tdst_GameObject* sector)
    {
        At<std::size(VisionTrigger_Vars), Ptr32<OBJ_tdst_GameObject>>(m_Trigger, VisionTrigger_Vars,
                                                                        "mo_Checkpoint") = sector;
    }
    OBJ_tdst_GameObject *m_Menu = nullptr, *m_Trigger = nullptr, *m_Sector = nullptr;
};
constexpr char kOtherWorld[] = "AI Error: The Checkpoint in the vision is not part of the same world as the SornVision";
} // namespace

TEST_F(VisionTrigger, TheVisionReplaysItsCheckpointsActionEvenFromAnotherWorld)
{
    const int32_t marks = Sector_C_FlagDisabled | Sector_C_FlagFired;
    // Bit 0x1 is raised beside the two marks to prove that the replay clears the marks alone and
    // keeps the rest of the flags.
    At(m_Sector, Sector_Vars, "mi_Flags") = marks | 0x1;
    Link(m_Sector);
    fn_StartVisionSequence(m_Trigger);
    EXPECT_EQ(At(m_Sector, Sector_Vars, "mi_Flags"), 0x1) << "its marks cleared";
    EXPECT_EQ(fix::ScriptBench::Instance(m_Sector)->apst_Tracks[4].Get(),
              AI_pst_FunctionOfKey(Sector_C_Key_Sector_Enter));
    EXPECT_FALSE(Logged(kOtherWorld));

    // A sector of another world is reported and still replayed.
    Ptr32<WOR_tdst_World> own = m_Sector->pst_World;
    // A null world differs from the trigger's, which is enough to bring up the report. The real
    // pointer goes back right after the call, before any check, so the sector is whole again at
    // tear-down.
    m_Sector->pst_World = nullptr;
    At(m_Sector, Sector_Vars, "mi_Flags") = marks;
    fn_StartVisionSequence(m_Trigger);
    m_Sector->pst_World = own;
    EXPECT_TRUE(Logged(kOtherWorld));
    EXPECT_EQ(At(m_Sector, Sector_Vars, "mi_Flags"), 0);
}

TEST_F(VisionTrigger, WithoutACheckpointNothingIsReplayedAndTheSaveIsStillAsked)
{
    fn_StartVisionSequence(m_Trigger);
    EXPECT_FALSE(Logged(kOtherWorld));
    // Starting the sequence does not ask for a save by itself; the request belongs to the separate
    // call below.
    EXPECT_FALSE(Logged("AI Warning: Savegame request"));

    fn_RequestVisionSave(m_Trigger);
    EXPECT_TRUE(Logged("AI Warning: Savegame request"));
    const auto boxes = Calls("SaveGameMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Object, m_Menu);
    // The group comes first and the number second, so the expected pair is 7 and then 4.
    EXPECT_EQ(boxes[0].Args, (std::vector<double>{7, 4}));
}
