// The one variables table both descriptions of the model read: each name
// and its alias at the same offset, arrays of the sizes both use, and the
// names that the two give to different slots kept apart.
#include "SornManBench.h"
#include "LOAdefs.h"
#include "SCRguard.h"
#include "SornManPrivate.h"

#include <string_view>

namespace
{
struct Row
{
    std::string_view name;
    uint32_t offset;
    uint32_t elements;
};
constexpr Row Rows[] = {
    {"mi_CurrentAction", 532, 1},     {"mi_BehaviorWord", 532, 1},      {"mi_Behavior", 1236, 1},
    {"mi_BehaviorClass", 1236, 1},    {"mi_CombatState", 1240, 1},      {"mi_BehaviorBit", 1240, 1},
    {"mi_BehaviorFlags", 1612, 1},    {"mi_BehaviorCategory", 1612, 1}, {"mi_AIFlags", 436, 1},
    {"mi_StatusFlags", 436, 1},       {"mi_RulesOfEngagement", 1808, 1}, {"mi_RulesAIFlags", 1808, 1},
    {"mi_ArmourCount", 1364, 1},      {"mi_LifePoints", 1364, 1},       {"mi_AttackLevel", 5724, 1},
    {"mi_HitStrength", 5724, 1},      {"mf_AttackRange", 2344, 10},     {"mf_AttackReach", 2344, 10},
    {"mi_IdleActions", 2752, 3},      {"mi_WaitActions", 2752, 3},      {"mv_PathPoints", 2780, 100},
    {"mi_RegisteredActions", 4080, 220}, {"mo_Attachments", 2028, 3},   {"mo_Weapons", 2028, 3},
    {"mv_MovePointMsg", 1552, 1},     {"mst_Orders", 36, 5},            {"mi_BurstBones", 5584, 3},
    {"mo_Target", 408, 1},            {"mo_Spawner", 1804, 1},          {"mo_Self", 2612, 1},
};
} // namespace

TEST(SornManVars, NamesAndAliasesShareTheirSlots)
{
    for (const Row& r : Rows)
    {
        const SCR_tdst_Var& v = SCR_Var(SornMan_Vars, r.name);
        EXPECT_EQ(v.ul_Offset, r.offset) << r.name;
        EXPECT_EQ(v.ul_Elements, r.elements) << r.name;
    }
    // The move point is vector A of its message; the destinations counted
    // are the ids of the current and previous orders.
    EXPECT_EQ(SornMan_Var("mv_MovePointMsg").ul_Offset + offsetof(AI_tdst_Message, st_VectorA), 1560u);
    EXPECT_EQ(SornMan_Var("mst_CurrentOrder").ul_Offset + offsetof(AI_tdst_Message, i_Id), 856u);
    EXPECT_EQ(SornMan_Var("mst_PreviousOrder").ul_Offset + offsetof(AI_tdst_Message, i_Id), 988u);
    EXPECT_EQ(SCR_ul_VarsEnd(SornMan_Vars), 6180u); // mf_TurnRateRunIn is the last
}

namespace
{
class SornManDelivered : public SornManBench
{
};
} // namespace

// The Combat_Manager hands a hit it delivers to a SornMan's blow handling.
TEST_F(SornManDelivered, ManagerDeliversAHitToTheSornMan)
{
    OBJ_tdst_GameObject* sm = SornMan({0, 0, 0}, true, {124, 125});
    AI_tdst_Instance* in = fix::ScriptBench::Instance(sm);
    LOA_AddAddress(SornMan_C_ModelKey, host::Addr32(in->pst_Model.Get()));
    AI_gul_WorldLoadCounter++;
    Aim(sm, m_Hero, {0, -2, 0});
    AI_tdst_Message m{};
    m.pst_Sender = m_Hero;
    m.i_Type = SornMan_C_HurtType;
    m.i_Id = SornMan_i_HurtId({4, 1, 0, 3, 0, 0, 0});
    m.f_ValueA = 5.0f;
    EXPECT_EQ(fn_bDeliverHit(m_Manager, sm, &m), SornMan_C_HurtLanded);
    EXPECT_EQ(Int(sm, "mi_WasHit"), 1);
    EXPECT_EQ(V<Ptr32<OBJ_tdst_GameObject>>(sm, "mo_Attacker").Get(), m_Hero);
}

namespace
{
class SornManVarsBound : public SornManBench
{
};
// A model whose buffer ends well short of the SornMan table.
constexpr SCR_tdst_Var Short_Vars[] = {{"mi_Word", 0, SCR_C_Int}, {"mi_Last", 60, SCR_C_Int}};
} // namespace

// Entering a SornMan whose buffer holds the whole table reaches his words in
// place; entering an object of a smaller model, or reaching past the table,
// keeps the buffer's bound: the word lies outside and is not the buffer's.
TEST_F(SornManVarsBound, OnlyABufferHoldingTheWholeTableIsReachedWithoutItsBound)
{
    OBJ_tdst_GameObject* sm = SornMan();
    OBJ_tdst_GameObject* small = m_Bench->Object(0xcc000900u, Short_Vars);
    const SCR_tdst_Var& last = SornMan_Var("mf_TurnRateRunIn");
    const SCR_tdst_Var& registered = SornMan_Var("mi_RegisteredActions");
    for (int round = 0; round < 2; round++) // each entry sets the mark afresh
    {
        {
            SCR_tdst_ProcGuard g(sm);
            char* v = SM_pc_Enter();
            ASSERT_EQ(v, fix::ScriptBench::Vars(sm));
            EXPECT_EQ(&SM_Ref<float>(v, last), reinterpret_cast<float*>(v + last.ul_Offset));
            EXPECT_EQ(&SM_Ref<int32_t>(v, registered, 219),
                      reinterpret_cast<int32_t*>(v + registered.ul_Offset + 4u * 219));
            // An index past the table's bytes is bounded by the buffer.
            const char* past = reinterpret_cast<const char*>(&SM_Ref<int32_t>(v, registered, 100000));
            EXPECT_TRUE(past < v || past >= v + SM_C_VarsEnd) << static_cast<const void*>(past);
        }
        {
            SCR_tdst_ProcGuard g(small);
            char* v = SM_pc_Enter();
            ASSERT_EQ(v, fix::ScriptBench::Vars(small));
            const char* word = reinterpret_cast<const char*>(&SM_Ref<float>(v, last));
            EXPECT_TRUE(word < v || word >= v + 64) << static_cast<const void*>(word);
            EXPECT_EQ(SM_Ref<float>(v, last), 0.0f);
            // A word inside the smaller buffer is still its own.
            EXPECT_EQ(&SM_Ref<int32_t>(v, SornMan_Var("mb_Helping")), reinterpret_cast<int32_t*>(v + 24));
        }
    }
}
