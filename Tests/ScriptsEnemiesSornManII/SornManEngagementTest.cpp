// The engagement kept up by the combat update: an actor with a target asks
// the Combat_Manager's ring around it for its place again; one without a
// target asks nothing.
#include "CombatPrivate.h"
#include "CombatVars.h"
#include "SornManIIBench.h"

namespace
{
class SornManEngagement : public SornManIIBench
{
protected:
    // The hero at the origin with a ring of four slots 2 out (slot 1's
    // sector centred on -x); the SornMan 5 to his west.
    OBJ_tdst_GameObject* WestOfARing()
    {
        const MATH_tdst_Vector origin{0, 0, 0};
        AI_OBJSetPos(m_Hero, &origin);
        *Manager<Ptr32<OBJ_tdst_GameObject>>("mo_MainActor") = m_Hero;
        *Manager<float>("mf_LayoutRadius") = 2.0f;
        *Manager<float>("mf_LayoutPhase") = 0.7853982f;
        fn_LayoutFormation(m_Manager, 0, 0, 4, 1.0f, 4.0f, 0.7853982f);
        OBJ_tdst_GameObject* sm = SornMan({-5.0f, 0, 0});
        Vec(sm, "mv_Position") = {-5.0f, 0, 0};
        Int(sm, "mi_LayoutIndex") = -1;
        return sm;
    }
    template <class T> T* Manager(std::string_view name, uint32_t i = 0)
    {
        return SCR_pVar<T>(fix::ScriptBench::Vars(m_Manager), SCR_Var(Combat_Vars, name), i);
    }
    OBJ_tdst_GameObject* SlotHolder(int32_t slot)
    {
        return Manager<Ptr32<OBJ_tdst_GameObject>>("mo_Attacker", Combat_ul_Slot(slot, 0))->Get();
    }
};
} // namespace

TEST_F(SornManEngagement, AnActorWithATargetTakesTheSlotFacingIt)
{
    OBJ_tdst_GameObject* sm = WestOfARing();
    fn_SetTarget(sm, m_Hero);
    fn_UpdateEngagement(sm);
    EXPECT_EQ(Int(sm, "mi_LayoutIndex"), 0);
    EXPECT_EQ(SlotHolder(1), sm);
    // Its place lies on its own side of the hero, between him and it.
    const MATH_tdst_Vector place = Vec(sm, "mv_LayoutPos");
    EXPECT_LT(place.x, 0.0f);
    EXPECT_GT(place.x, -5.0f);
    EXPECT_NEAR(place.y, 0.0f, 1e-4f);
}

TEST_F(SornManEngagement, AnActorWithoutATargetAsksNothing)
{
    OBJ_tdst_GameObject* sm = WestOfARing();
    fn_UpdateEngagement(sm);
    EXPECT_EQ(Int(sm, "mi_LayoutIndex"), -1);
    for (int32_t j = 0; j < 4; j++)
        EXPECT_EQ(SlotHolder(j), nullptr) << j;
    EXPECT_EQ(Vec(sm, "mv_LayoutPos").x, 0.0f);
}
