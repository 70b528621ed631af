// The sample's event relay: the event kinds and a plain switch-on go on to
// its target with its number; anything else stops there.
#include "AIfunctions_msg.h"
#include "LevelKeys.h"
#include "LevelBench.h"
#include "ScriptBench.h"
#include "TrainingEventRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
class TrainingEventRelayTest : public LevelTest
{
};
} // namespace

TEST_F(TrainingEventRelayTest, TheEventRelayPassesEventsAndASwitchOnWithItsNumberAndDropsStrays)
{
    OBJ_tdst_GameObject* sender = m_Bench->Plain(0x0e060fa0);
    OBJ_tdst_GameObject* area = m_Bench->Object(0x0e060fa1, TrainingEventRelay_Vars);
    OBJ_tdst_GameObject* relay =
        m_Bench->Object(0x0e060fa2, TrainingEventRelay_Vars, {Level_C_Key_TrainingEventRelay_Messages});
    At<Ptr32<OBJ_tdst_GameObject>>(relay, SCR_Var(TrainingEventRelay_Vars, "mo_Target").ul_Offset) = area;
    At<int32_t>(relay, SCR_Var(TrainingEventRelay_Vars, "mi_Param").ul_Offset) = 2209;
    // A spawner's done message (type 110, id 0), the three event kinds, and
    // two strays: another type, and type 2 with another id.
    const std::vector<std::pair<int32_t, int32_t>> sent = {
        {TrainingEventRelay_C_MsgSwitchOn, 0}, {2, C_Msg_EventOff.i_Id}, {2, C_Msg_EventRun.i_Id}, {5, 0}, {2, 999}};
    for (const auto& [type, id] : sent)
    {
        AI_tdst_Message m;
        AI_MSGClear(sender, &m);
        m.i_Type = type;
        m.i_Id = id;
        AI_MSGSend(relay, &m);
    }
    m_Bench->Frame();
    const std::vector<AI_tdst_Message> heard = fix::ScriptBench::Messages(area);
    std::vector<int32_t> ids;
    for (const AI_tdst_Message& m : heard)
    {
        EXPECT_EQ(m.i_Type, 2);
        EXPECT_EQ(m.i_Param, 2209);
        ids.push_back(m.i_Id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{C_Msg_EventOn.i_Id, C_Msg_EventOff.i_Id, C_Msg_EventRun.i_Id}));
}
