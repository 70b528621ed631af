// The spawn group: members registered from the spawner, woken a few at a
// time when the hero is in a trigger zone, stood down when he leaves, and
// taken out and handed back to the spawner.
#include "AIfunctions_msg.h"
#include "ActorsBench.h"
#include "SpawnGroupVars.h"
#include "Spawner.h"

namespace
{
constexpr uint32_t GroupKey = 0x0E01F200;

class SpawnGroupBench : public ActorsBench
{
protected:
    void SetUp() override
    {
        ActorsBench::SetUp();
        const SCR_tdst_KeyList lists[] = {Combat_KeyList(), Actor_KeyList(), Spawner_KeyList(), SpawnGroup_KeyList()};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 4));
        m_Group = m_Bench->Object(GroupKey, SpawnGroup_Vars);
        Grp<int32_t>("mi_Capacity") = 10;
        Grp<int32_t>("mi_MaxEngaged") = 2;
        fix::ScriptBench::SetTrack(m_Group, 0, SpawnGroup_C_Key_SpawnGroup_Messages);
    }
    template <class T> T& Grp(std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(m_Group), SCR_Var(SpawnGroup_Vars, name), i);
    }
    // A flyer handed over by the spawner (message 526).
    OBJ_tdst_GameObject* Join()
    {
        OBJ_tdst_GameObject* f = m_Bench->Object(m_NextKey++, FlyerVars);
        GiveModel(f, Enemy_C_ModelSornBird);
        MATH_tdst_Vector none{};
        AI_MSGSendFull(m_Group, Spawner_C_Msg_NewMember.i_Type, m_Spawner, f, &none, &none, 0.0f, 0.0f,
                       Spawner_C_Msg_NewMember.i_Id, 0);
        m_Bench->Frame();
        return f;
    }
    static int32_t& Mode(OBJ_tdst_GameObject* f)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(f), FlyerVars[1]);
    }
    // The floats of the 550 orders the flyer holds.
    static std::vector<float> Orders(OBJ_tdst_GameObject* f)
    {
        std::vector<float> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(f))
            if (m.i_Id == Spawner_C_Msg_Setup.i_Id)
                out.push_back(m.f_ValueA);
        return out;
    }
    static constexpr SCR_tdst_Var FlyerVars[] = {{"mo_Group", 52, SCR_C_Object},    {"mi_Mode", 72, SCR_C_Int},
                                                 {"mf_Life", 76, SCR_C_Float},       {"mi_Side", 236, SCR_C_Int},
                                                 {"mi_KnockDown", 388, SCR_C_Int},   {"mf_MaxLife", 392, SCR_C_Float},
                                                 {"mo_PlaceGroup", 404, SCR_C_Object}};
    OBJ_tdst_GameObject* m_Group = nullptr;
    OBJ_tdst_GameObject* m_Spawner = nullptr;
};
} // namespace

TEST_F(SpawnGroupBench, MembersJoinUpToTheCapacityAndTheEleventhIsUnlinked)
{
    Grp<int32_t>("mb_MembersKnockDownDie") = 1;
    Grp<int32_t>("mi_MemberSide", 1) = 7;
    std::vector<OBJ_tdst_GameObject*> flyers;
    for (int32_t i = 0; i < 10; i++)
        flyers.push_back(Join());
    EXPECT_EQ(Grp<int32_t>("mi_GroupCount"), 10);
    char* second = fix::ScriptBench::Vars(flyers[1]);
    EXPECT_EQ(*SCR_pVar<int32_t>(second, FlyerVars[3]), 7);
    EXPECT_EQ(*SCR_pVar<float>(second, FlyerVars[5]), 10.0f);
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(second, FlyerVars[6])->Get(), m_Group);
    EXPECT_EQ(fix::ScriptBench::Instance(m_Group)->apst_Tracks[2].Get(),
              AI_pst_FunctionOfKey(SpawnGroup_C_Key_SpawnGroup_Waiting));

    OBJ_tdst_GameObject* extra = m_Bench->Object(m_NextKey++, FlyerVars);
    GiveModel(extra, Enemy_C_ModelSornBird);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(extra), FlyerVars[0]) = m_Group;
    MATH_tdst_Vector none{};
    AI_MSGSendFull(m_Group, 2, nullptr, extra, &none, &none, 0.0f, 0.0f, Spawner_C_Msg_NewMember.i_Id, 0);
    m_Bench->Frame();
    EXPECT_EQ(Grp<int32_t>("mi_GroupCount"), 10);
    EXPECT_FALSE(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(extra), FlyerVars[0]));

    // A member taken out leaves its entry to the next one.
    EXPECT_EQ(fn_RemoveGroupMember(m_Group, flyers[3], 1), 1);
    EXPECT_EQ(Grp<int32_t>("mi_GroupCount"), 9);
    EXPECT_EQ(Grp<Ptr32<OBJ_tdst_GameObject>>("mo_GroupMembers", 3).Get(), flyers[4]);
    EXPECT_EQ(m_Bench->CallsOf("fn_SornFlyerKnockDown").size(), 1u);
    Join();
    EXPECT_EQ(Grp<int32_t>("mi_GroupCount"), 10);
    EXPECT_EQ(fn_RemoveGroupMember(m_Group, flyers[3], 1), 0);
}

// A member's data may end before the group's variables in it: what lies
// beyond is never written, and the member still joins.
TEST_F(SpawnGroupBench, AMemberWithShortDataGetsOnlyWhatItHolds)
{
    Grp<int32_t>("mb_MembersKnockDownDie") = 1;
    Grp<int32_t>("mi_MemberSide", 1) = 7;
    OBJ_tdst_GameObject* first = Join();
    uint32_t& size = fix::ScriptBench::Instance(first)->pst_Model->pst_Vars->ul_BufferSize;
    const uint32_t whole = size;
    size = FlyerVars[3].ul_Offset + 4;
    OBJ_tdst_GameObject* shortOne = Join();
    size = whole;
    EXPECT_EQ(Grp<int32_t>("mi_GroupCount"), 2);
    char* v = fix::ScriptBench::Vars(shortOne);
    EXPECT_EQ(*SCR_pVar<int32_t>(v, FlyerVars[3]), 7);
    EXPECT_EQ(*SCR_pVar<float>(v, FlyerVars[2]), 10.0f);
    EXPECT_EQ(*SCR_pVar<int32_t>(v, FlyerVars[4]), 0);
    EXPECT_EQ(*SCR_pVar<float>(v, FlyerVars[5]), 0.0f);
    EXPECT_FALSE(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, FlyerVars[6]));
}

TEST_F(SpawnGroupBench, WakingSendsTheFirstIdleMembersAndStandsTheRestDown)
{
    std::vector<OBJ_tdst_GameObject*> f;
    for (int32_t i = 0; i < 4; i++)
        f.push_back(Join());
    for (OBJ_tdst_GameObject* o : f)
        AI_MSGClearBox(o);
    EXPECT_EQ(fn_iWakeMembers(m_Group), 2);
    EXPECT_EQ(Orders(f[0]), std::vector<float>{1.0f});
    EXPECT_EQ(Orders(f[1]), std::vector<float>{1.0f});
    EXPECT_EQ(Orders(f[2]), std::vector<float>{3.0f});
    EXPECT_EQ(Orders(f[3]), std::vector<float>{3.0f});

    // An attacking member counts without a message; a dead one neither.
    for (OBJ_tdst_GameObject* o : f)
        AI_MSGClearBox(o);
    Mode(f[0]) = Flyer_C_ModeAttacking;
    Mode(f[1]) = Flyer_C_ModeDead;
    EXPECT_EQ(fn_iWakeMembers(m_Group), 2);
    EXPECT_TRUE(Orders(f[0]).empty());
    EXPECT_TRUE(Orders(f[1]).empty());
    EXPECT_EQ(Orders(f[2]), std::vector<float>{1.0f});
    EXPECT_EQ(Orders(f[3]), std::vector<float>{3.0f});

    for (OBJ_tdst_GameObject* o : f)
        AI_MSGClearBox(o);
    fn_StandDownMembers(m_Group);
    EXPECT_EQ(Grp<int32_t>("mi_SentCount"), 0);
    for (OBJ_tdst_GameObject* o : f)
        EXPECT_EQ(Orders(o), std::vector<float>{3.0f});
}

TEST_F(SpawnGroupBench, TheTriggerZonesNeedTheGroupActive)
{
    OBJ_tdst_GameObject* zone = m_Bench->Plain(m_NextKey++);
    Grp<Ptr32<OBJ_tdst_GameObject>>("mo_TriggerZones", 2) = zone;
    Place(m_Hero, 0.0f, 0.0f);
    Place(zone, 0.0f, 0.0f);
    m_Bench->Frame();
    EXPECT_EQ(Grp<Ptr32<OBJ_tdst_GameObject>>("mo_Anchor").Get(), m_Hero);
    ActorsDoubles::Containing = {zone};
    EXPECT_EQ(fn_bIsHeroInTriggerZones(m_Group), 0);
    AI_MSGSendTypeId(m_Group, 107, 0);
    m_Bench->Frame();
    EXPECT_EQ(Grp<int32_t>("mb_Active"), 1);
    EXPECT_EQ(fn_bIsHeroInTriggerZones(m_Group), 1);
    ActorsDoubles::Containing.clear();
    EXPECT_EQ(fn_bIsHeroInTriggerZones(m_Group), 0);
}
