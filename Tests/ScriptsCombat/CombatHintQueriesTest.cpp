// What the hint system asks of the Combat_Manager: a main actor in the
// fight is one with an attack counted on it, or any while the override is set.
#include "CombatBench.h"
#include "CombatManager.h"

namespace
{
class CombatHintQueries : public CombatBench
{
};
} // namespace

TEST_F(CombatHintQueries, AMainActorIsInCombatWhileAttackedOrOverridden)
{
    int32_t out = -1;
    fn_bIsMainActorInCombat(m_Manager, &out, m_Hero);
    EXPECT_EQ(out, 0) << "not a main actor of the manager";

    ASSERT_GE(fn_AddMainActor(m_Manager, m_Hero), 0);
    const int32_t index = fn_iGetMainActorIndex(m_Manager, m_Hero);
    fn_bIsMainActorInCombat(m_Manager, &out, m_Hero);
    EXPECT_EQ(out, 0);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Manager), Combat_Var("mi_AttackCount"), uint32_t(index)) = 1;
    fn_bIsMainActorInCombat(m_Manager, &out, m_Hero);
    EXPECT_EQ(out, 1);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Manager), Combat_Var("mi_AttackCount"), uint32_t(index)) = 0;
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Manager), Combat_Var("mi_AttackedOverride")) = 1;
    fn_bIsMainActorInCombat(m_Manager, &out, m_Hero);
    EXPECT_EQ(out, 1);
}
