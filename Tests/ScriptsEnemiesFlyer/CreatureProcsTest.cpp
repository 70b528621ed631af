// The SornMan's push, the companion's held object and combat category, the
// turn toward a point, the griffin controller and the network glider.
#include "CompanionProcs.h"
#include "CompanionVars.h"
#include "FlyerBench.h"
#include "SornManVars.h"

namespace
{
// Checks single procedures of several creatures by filling in an object's variables, calling the
// procedure and reading the result back. The objects are made on the bench from a table of
// variables, and SCR_pVar with SCR_Var reaches a variable by its name in that table. Most results
// depend on one deciding value, such as a mode, a rate or a speed, so many tests run a list of
// cases over fresh objects.
class CreatureProcs : public FlyerBench
{
protected:
    template <class T> static T& SM(OBJ_tdst_GameObject* o, std::string_view name)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(o), SCR_Var(SornMan_Vars, name));
    }
    OBJ_tdst_GameObject* Companion(int32_t mode)
    {
        OBJ_tdst_GameObject* c = m_Bench->Object(m_NextKey++, Companion_Vars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(c), SCR_Var(Companion_Vars, "mi_BehaviourClass")) = mode;
        AI_AISetMainActor(c, 1);
        return c;
    }
};

// A model whose sight sits at +4 and position at +84, as the villain's.
constexpr SCR_tdst_Var Turner_Vars[] = {{"mv_Sight", 4, SCR_C_Vector}, {"mv_Position", 84, SCR_C_Vector}};
} // namespace

TEST_F(CreatureProcs, ASecondPushIsIgnoredAndTheFirstRampsUpInATenthOfASecond)
{
    OBJ_tdst_GameObject* sm = m_Bench->Object(m_NextKey++, SornMan_Vars);
    const MATH_tdst_Vector first = {3, 4, 5}, second = {0, -1, 0};
    // The push is flattened before it is scaled to length 1: (3, 4, 5) loses its z, and 3 and 4
    // over their length 5 give (0.6, 0.8, 0). The second request must change neither direction,
    // time nor speed.
    fn_RequestRepulse(sm, &first, 0.2f, 15.0f);
    fn_RequestRepulse(sm, &second, 0.5f, 1.0f);
    EXPECT_TRUE(Near(SM<MATH_tdst_Vector>(sm, "mv_RepulseDir"), {0.6f, 0.8f, 0}));
    EXPECT_EQ(SM<float>(sm, "mf_RepulseTime"), 0.2f);
    EXPECT_EQ(SM<float>(sm, "mf_RepulseSpeed"), 15.0f);

    // A frame of 0.05 s is half of the tenth of a second the ramp takes, so it reads 0.5, then 1,
    // and then stays at 1.
    SetClock(100.0f, 0.05f);
    std::vector<float> ramps;
    for (int32_t i = 0; i < 5; i++)
    {
        fn_UpdateRepulse(sm);
        ramps.push_back(SM<float>(sm, "mf_RepulseRamp"));
    }
    EXPECT_FLOAT_EQ(ramps[0], 0.5f);
    EXPECT_FLOAT_EQ(ramps[1], 1.0f);
    EXPECT_FLOAT_EQ(ramps[2], 1.0f);
    EXPECT_EQ(SM<int32_t>(sm, "mb_Repulsing"), 0) << "0.2 s are over (float steps may leave a sliver for a fifth frame)";

    // Nothing starts while a sub-state holds the actor.
    OBJ_tdst_GameObject* busy = m_Bench->Object(m_NextKey++, SornMan_Vars);
    SM<int32_t>(busy, "mi_SubState") = 3;
    fn_RequestRepulse(busy, &first, 0.2f, 15.0f);
    EXPECT_EQ(SM<int32_t>(busy, "mb_Repulsing"), 0);
}

// The mode is tested before the action: action 72 in mode 0 and action 1 in mode 4 both answer 0.
// In mode 5 the actions 71 and 73 give 110, while 1 and 74 give 50.
TEST_F(CreatureProcs, CompanionCategoryOnlyWhileSheFights)
{
    struct Case
    {
        int32_t mode, action, category;
    };
    for (const Case c : {Case{0, 72, 0}, Case{4, 1, 0}, Case{5, 1, 50}, Case{5, 71, 110}, Case{5, 73, 110},
                         Case{5, 74, 50}})
    {
        OBJ_tdst_GameObject* her = Companion(c.mode);
        Anim(her).Action = c.action;
        int32_t category = -1;
        fn_iGetCompanionCombatCategory(her, &category);
        EXPECT_EQ(category, c.category) << c.mode << " " << c.action;
    }
}

TEST_F(CreatureProcs, HeldObjectGoesToHerHandAndBack)
{
    OBJ_tdst_GameObject* her = Companion(5);
    OBJ_tdst_GameObject* hand = m_Bench->Plain(0);
    OBJ_tdst_GameObject* box = m_Bench->Plain(0);
    Place(box, {2, 3, 4});
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(her), SCR_Var(Companion_Vars, "mo_HeadBone")) = hand;
    fn_AttachToCompanionHand(box);
    MATH_tdst_Vector at{};
    fn_GetCompanionHeldObjectPos(her, &at);
    EXPECT_TRUE(Near(at, SM_st_Pos(box)));
    fn_ReleaseFromCompanion(box);
    // The variable still holds the box's position from the call before, so the zero shows that the
    // function writes an answer even with nothing held.
    fn_GetCompanionHeldObjectPos(her, &at);
    EXPECT_TRUE(Near(at, {0, 0, 0})) << "nothing held";
}

TEST_F(CreatureProcs, ARateOfZeroNeverTurns)
{
    OBJ_tdst_GameObject* o = m_Bench->Object(m_NextKey++, Turner_Vars);
    char* v = fix::ScriptBench::Vars(o);
    *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(Turner_Vars, "mv_Sight")) = {0, 1, 0};
    Place(o, {0, 0, 0});
    // The point lies 90 degrees off the sight along +y. At rate 0 the sight must not move, and no
    // call to face the point may be made.
    const MATH_tdst_Vector aside = {10, 0, 0};
    int32_t done = -1;
    for (int32_t i = 0; i < 3; i++)
    {
        fn_TurnTowardPoint(o, &done, &aside, 0.0f);
        EXPECT_EQ(done, 0);
    }
    EXPECT_TRUE(Near(SM_st_Sight(o), {0, 1, 0}));
    EXPECT_TRUE(m_Bench->CallsOf("fnv_Face_Now").empty());
    // Already facing within a degree: done at once, even at rate 0.
    const MATH_tdst_Vector ahead = {0.01f, 10, 0};
    fn_TurnTowardPoint(o, &done, &ahead, 0.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(m_Bench->CallsOf("fnv_Face_Now").size(), 1u);
}

TEST_F(CreatureProcs, GriffinTakesTheControllerValuesOnlyInModeZero)
{
    // The anchor, mode and value lie in another order and at other distances in the two models, so
    // they have to be carried over one by one and not as a block.
    constexpr SCR_tdst_Var Controller_Vars[] = {
        {"mo_Anchor", 4, SCR_C_Object}, {"mi_Mode", 8, SCR_C_Int}, {"mi_Value", 12, SCR_C_Int}};
    constexpr SCR_tdst_Var Griffin_Vars[] = {
        {"mi_ControllerMode", 140, SCR_C_Int}, {"mo_Anchor", 156, SCR_C_Object}, {"mi_ControllerValue", 172, SCR_C_Int}};
    for (const int32_t mode : {0, 2})
    {
        OBJ_tdst_GameObject* controller = m_Bench->Object(m_NextKey++, Controller_Vars);
        OBJ_tdst_GameObject* griffin = m_Bench->Object(m_NextKey++, Griffin_Vars);
        char* c = fix::ScriptBench::Vars(controller);
        char* g = fix::ScriptBench::Vars(griffin);
        *SCR_pVar<int32_t>(c, SCR_Var(Controller_Vars, "mi_Mode")) = mode;
        *SCR_pVar<int32_t>(c, SCR_Var(Controller_Vars, "mi_Value")) = 77;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(c, SCR_Var(Controller_Vars, "mo_Anchor")) = m_Hero;
        fn_ApplyGriffinController(controller, griffin);
        EXPECT_EQ(*SCR_pVar<int32_t>(g, SCR_Var(Griffin_Vars, "mi_ControllerMode")), mode);
        EXPECT_EQ(*SCR_pVar<int32_t>(g, SCR_Var(Griffin_Vars, "mi_ControllerValue")), mode == 0 ? 77 : 0);
        // In mode 2 the griffin's fresh zero and null must survive, although the controller holds
        // 77 and the hero.
        EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(g, SCR_Var(Griffin_Vars, "mo_Anchor"))->Get(),
                  mode == 0 ? m_Hero : nullptr);
    }
}

// Climbing at 4 gives the rate 30 within one call. Sinking at 1 and at 6 both give 10, so the rate
// does not drop further with the speed of the descent.
TEST_F(CreatureProcs, GliderFlapsFasterClimbing)
{
    SetClock(100.0f, 0.2f);
    for (const auto& [vz, rate] : {std::pair{4.0f, 30.0f}, std::pair{-1.0f, 10.0f}, std::pair{-6.0f, 10.0f}})
    {
        OBJ_tdst_GameObject* g = m_Bench->Object(m_NextKey++, Glider_Vars);
        *SCR_pVar<MATH_tdst_Vector>(fix::ScriptBench::Vars(g), SCR_Var(Glider_Vars, "mv_Speed")) = {0, 0, vz};
        Anim(g).Action = 0;
        fn_FlyerAnimate(g);
        EXPECT_FLOAT_EQ(*SCR_pVar<float>(fix::ScriptBench::Vars(g), SCR_Var(Glider_Vars, "mf_FlapRate")), rate);
    }
}

TEST_F(CreatureProcs, TheCompanionForgetsAnObjectWhereverSheHoldsIt)
{
    OBJ_tdst_GameObject* her = Companion(5);
    OBJ_tdst_GameObject* box = m_Bench->Plain(0);
    OBJ_tdst_GameObject* other = m_Bench->Plain(0);
    char* v = fix::ScriptBench::Vars(her);
    auto ref = [&](std::string_view name) -> Ptr32<OBJ_tdst_GameObject>& {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Companion_Vars, name));
    };
    ref("mo_GoToTarget") = box;
    ref("mo_InteractionObject") = other;
    ref("mo_CombatTarget") = box;
    // The box is stored in two of the three variables and another object in the third. Both
    // references to the box must go, and the other one must stay.
    fn_ForgetObject(her, box);
    EXPECT_FALSE(ref("mo_GoToTarget"));
    EXPECT_FALSE(ref("mo_CombatTarget"));
    EXPECT_EQ(ref("mo_InteractionObject").Get(), other);
    // The hero's code names the hero.
    ref("mo_InteractionObject") = reinterpret_cast<OBJ_tdst_GameObject*>(1);
    // The stored 1 is a code and not the hero's address, so comparing pointers alone would miss
    // it; forgetting the hero has to clear the code as well.
    fn_ForgetObject(her, m_Hero);
    EXPECT_FALSE(ref("mo_InteractionObject"));
}
