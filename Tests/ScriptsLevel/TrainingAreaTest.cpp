// The sample's test area: its voice line only the first time event 0 comes
// on, its block shown by run event 0, and both kept across a reload.
#include "LevelBench.h"
#include "AIfactory.h"
#include "AIfunctions_msg.h"
#include "OBJstruct.h"
#include "Ptr32.h"
#include "ScriptBench.h"
#include "TrainingArea.h"

#include <gtest/gtest.h>

namespace
{
constexpr uint32_t VoiceLine = 0x00030001;
constexpr int32_t Owner = 0x0e00a0c9;

class TrainingArea : public LevelTest
{
protected:
    // The variables are filled in before any track runs, as the area's data would be; Setup and
    // Enter are left to the test, which runs them again after the reload.
    void SetUp() override
    {
        LevelTest::SetUp();
        m_Block = m_Bench->Plain(0x0e00a0c2);
        m_Area = m_Bench->Object(0x0e00a0c1, TrainingArea_Vars);
        Var<int32_t>("mk_owner") = Owner;
        Var<int32_t>("mk_VoiceLine") = static_cast<int32_t>(VoiceLine);
        Var<Ptr32<OBJ_tdst_GameObject>>("mo_Block") = m_Block;
    }
    template <class T> T& Var(std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Area), SCR_Var(TrainingArea_Vars, name));
    }
    bool BlockHidden() const { return (m_Block->ul_StatusFlags & OBJ_C_StatusFlag_Hidden) != 0; }
    size_t LinesSpoken() const
    {
        size_t n = 0;
        // Counts only this event spoken by this area, over everything the bench has heard since
        // the test began.
        for (const fix::VoiceLine& line : m_Bench->VoiceLines())
            n += line.Event == VoiceLine && line.Object == m_Area ? 1 : 0;
        return n;
    }
    // Sends and handles the message in one go, so its effect can be checked on return. 350 is
    // event 0 coming on, 351 its going off and 352 its run.
    void Walk(int32_t id)
    {
        AI_MSGSendTypeIdParam(m_Area, 2, id, 0);
        Run(m_Area, Level_C_Key_TrainingArea_Messages);
    }

    OBJ_tdst_GameObject* m_Area = nullptr;
    OBJ_tdst_GameObject* m_Block = nullptr;
};
} // namespace

TEST_F(TrainingArea, TheLineIsSpokenOnceAndTheBlockStaysShownAcrossAReload)
{
    Run(m_Area, Level_C_Key_TrainingArea_Setup);
    Run(m_Area, Level_C_Key_TrainingArea_Enter);
    EXPECT_TRUE(BlockHidden());
    Walk(350);
    Walk(352);
    EXPECT_EQ(LinesSpoken(), 1u);
    EXPECT_FALSE(BlockHidden());
    Walk(351);
    Walk(350);
    EXPECT_EQ(LinesSpoken(), 1u) << "walking in again";

    // Saved, committed and loaded into a fresh start of the area.
    AI_MSGSendTypeIdParam(m_Area, C_Msg_SaveState.i_Type, C_Msg_SaveState.i_Id, 0);
    Run(m_Area, Level_C_Key_TrainingArea_Messages);
    // The commit follows the Messages track, since it is that run which handles the save message.
    AI_FactoryCommitAll();
    // Wipes the live words, so that whatever is known after the restore can only have come from
    // the record.
    Var<int32_t>("mi_DoneBits") = Var<int32_t>("mi_RunBits") = 0;
    AI_FactoryRestoreAll();
    Run(m_Area, Level_C_Key_TrainingArea_Setup);
    Run(m_Area, Level_C_Key_TrainingArea_Enter);
    EXPECT_FALSE(BlockHidden()) << "run 0 came before the save";
    Walk(350);
    // The count runs on across the reload, so 1 is still the line from the first visit.
    EXPECT_EQ(LinesSpoken(), 1u) << "after the load";

    // Without its record (never saved) the area starts afresh.
    AI_FactoryClearAll();
    Var<int32_t>("mi_DoneBits") = Var<int32_t>("mi_RunBits") = 0;
    Run(m_Area, Level_C_Key_TrainingArea_Setup);
    Run(m_Area, Level_C_Key_TrainingArea_Enter);
    EXPECT_TRUE(BlockHidden());
    Walk(350);
    // One line from before and one new: with the record cleared, event 0 counts as coming on for
    // the first time again.
    EXPECT_EQ(LinesSpoken(), 2u);
}
