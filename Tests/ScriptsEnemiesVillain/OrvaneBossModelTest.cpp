// The copy's message handler and the start of its fight.
#include "VillainBench.h"

namespace
{
using OrvaneBossModel = VillainBench;

TEST_F(OrvaneBossModel, CommandFromItselfActsAndReportsAndOrdersAreBothKept)
{
    OBJ_tdst_GameObject* manager = Manager();
    OBJ_tdst_GameObject* c = Copy({0, 0, 0}, manager);
    OBJ_tdst_GameObject* weapon = m_Bench->Plain(m_NextKey++);
    Obj(c, "mo_Weapon") = weapon;
    Send(c, c, 2, 213);         // weapon on, from itself: a command
    Send(c, c, 10002, 100003);  // a report
    Send(c, manager, 500000, 500000);
    // One run reads all three messages. The command acts at once, while the report and the order
    // go into separate fields, so neither overwrites the other before the dispatcher takes them.
    Run(c, st_OrvaneBoss_Messages);
    EXPECT_EQ(Int(c, "mb_WeaponOn"), 1);
    EXPECT_EQ(g_Villain.Trails[weapon], 1);
    EXPECT_EQ(Int(c, "mb_SelfMessage"), 1);
    EXPECT_EQ(Msg(c, "mst_SelfMessage").i_Type, 10002);
    EXPECT_EQ(Int(c, "mb_ManagerMessage"), 1);
    EXPECT_EQ(Msg(c, "mst_ManagerMessage").i_Type, 500000);

    // Commands are also taken from the hero: after this pair the weapon and its trail are off and
    // mb_Reactive is 0.
    Send(c, m_Hero, 2, 214);
    Send(c, m_Hero, 2, 200);
    Run(c, st_OrvaneBoss_Messages);
    EXPECT_EQ(Int(c, "mb_WeaponOn"), 0);
    EXPECT_EQ(g_Villain.Trails[weapon], 0);
    EXPECT_EQ(Int(c, "mb_Reactive"), 0);
}

TEST_F(OrvaneBossModel, DeadCopyReadsNoMoreMessages)
{
    OBJ_tdst_GameObject* c = Copy();
    // 64 is the dead state, in which hits are ignored too.
    Int(c, "mi_StateFlags") = 64;
    Send(c, m_Hero, 2, 201);
    Send(c, m_Hero, 2, 213);
    Run(c, st_OrvaneBoss_Messages);
    EXPECT_EQ(Int(c, "mb_WeaponOn"), 0);
    EXPECT_EQ(Int(c, "mb_Reactive"), 0);
    // The most recent was dropped, the other waits.
    EXPECT_EQ(fix::ScriptBench::Messages(c).size(), 1u);
}

TEST_F(OrvaneBossModel, WithoutStartAtOnceTheFightWaitsForType110)
{
    OBJ_tdst_GameObject* c = Copy({3, 0, 0});
    // Emptied first, so that a target found later can only have been set by the start of the
    // fight.
    Obj(c, "mo_Target") = nullptr;
    Run(c, st_OrvaneBoss_Setup);
    EXPECT_EQ(Track(c, 0), nullptr);
    // The message handler must already run while the copy waits, or the starting message would go
    // unread.
    EXPECT_EQ(Track(c, 1), Fn(Villain_C_Key_st_OrvaneBoss_Messages));
    EXPECT_EQ(Obj(c, "mo_Target").Get(), nullptr);

    Send(c, m_Hero, 110, 0);
    Run(c, st_OrvaneBoss_Messages);
    EXPECT_EQ(static_cast<OBJ_tdst_GameObject*>(Obj(c, "mo_Target")), m_Hero);
    EXPECT_EQ(Track(c, 0), Fn(Villain_C_Key_st_OrvaneBoss_Sensing));
    EXPECT_EQ(Track(c, 2), Fn(Villain_C_Key_st_OrvaneBoss_Dispatcher));
    // The fight starts at behaviour 0, from which the dispatcher goes on to the approach without
    // any report.
    EXPECT_EQ(Int(c, "mi_Behaviour"), 0);
}

TEST_F(OrvaneBossModel, RegistrationAndRemovalKeepTheCountsEven)
{
    OBJ_tdst_GameObject* manager = Manager();
    OBJ_tdst_GameObject* c = Copy({0, 0, 0}, manager);
    // Registration raises the manager's count and the engaged counter together, then hands over to
    // Setup on track 4. Removal must lower both again.
    Run(c, st_OrvaneBoss_First);
    EXPECT_EQ(MInt(manager, "mi_DroneCount"), 1);
    EXPECT_EQ(g_Villain.Engaged, 1);
    EXPECT_EQ(Track(c, 4), Fn(Villain_C_Key_st_OrvaneBoss_Setup));
    Run(c, st_OrvaneBoss_Removal);
    EXPECT_EQ(MInt(manager, "mi_DroneCount"), 0);
    EXPECT_EQ(g_Villain.Engaged, 0);
    Run(c, st_OrvaneBoss_Removal); // the counter does not go below 0
    EXPECT_EQ(g_Villain.Engaged, 0);
}
} // namespace
