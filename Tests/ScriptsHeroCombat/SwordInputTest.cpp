// The sword input: the combo and its wrap, the targeted attack that never
// re-targets, the far target, the power button, the wall attack's map, the
// counter by angle and the power strike's blow.
#include "CombatBench.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroCombat.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "IOManager.h"

#include <gtest/gtest.h>

using combat::g;

// The IO manager's registry as the hero's search sees it: one breakable
// prop registered under its kind, found when the filters keep it.
namespace
{
// Feeds presses to fn_ProcessSwordInput and calls the attack starters directly, without running a
// track, then checks the action, state and target they choose. What the hero finds around him is
// set by the test: the best enemy in g.Best, a wall in the ray fields of g, a breakable prop in
// this pointer, where null means none. A press stays fresh until NextFrame, so several calls in a
// row see the same one.
OBJ_tdst_GameObject* g_RegisteredProp = nullptr;
}

// Stands outside the unnamed namespace so that the hero's code links to it. The caller's filter
// bits decide which limits count; a limit without its bit is ignored.
void fn_FindNearestRegisteredObject(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t kind, int32_t flags,
                                    const MATH_tdst_Vector* position, const MATH_tdst_Vector* direction,
                                    float maxLength, float, float minHeight, float maxHeight)
{
    *out = nullptr;
    if (!g_RegisteredProp || kind != IO_C_KindBreakable)
        return;
    MATH_tdst_Vector p;
    AI_OBJGetPos(g_RegisteredProp, &p);
    const MATH_tdst_Vector d = {p.x - position->x, p.y - position->y, p.z - position->z};
    // Compares the prop's own z, not its height above the search position.
    if ((flags & IO_C_FilterHeight) && (p.z < minHeight || p.z > maxHeight))
        return;
    // Compares squares to spare the root: from the origin, a prop at (0.3, 0.8, 0.2) gives 0.77,
    // inside a length of 0.9 with its 0.81.
    if ((flags & IO_C_FilterLength) && d.x * d.x + d.y * d.y + d.z * d.z > maxLength * maxLength)
        return;
    // A negative product means behind. Looking along +y, y = 0.8 is kept and y = -0.8 refused; a
    // prop exactly to the side gives 0 and is kept.
    if ((flags & IO_C_FilterInFront) && d.x * direction->x + d.y * direction->y + d.z * direction->z < 0.0f)
        return;
    *out = g_RegisteredProp;
}

namespace
{
constexpr int32_t Attack = HeroCombat_C_Attack;
constexpr int32_t Power = HeroCombat_C_Power;

class SwordInput : public combat::CombatTest
{
protected:
    int32_t Input(float stickAngle = 0.0f)
    {
        // Starts at -1, so a routine that never writes its answer cannot pass for a refusal, which
        // is 0.
        int32_t handled = -1;
        fn_ProcessSwordInput(m_Hero, &handled, Float("mf_StickMagnitude"), stickAngle);
        return handled;
    }
    void Target(OBJ_tdst_GameObject* o) { HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_CombatTarget") = o; }
};

TEST_F(SwordInput, TheComboRunsSixStepsAndWraps)
{
    Stand();
    Press(Attack);
    // One press serves all seven calls because no frame passes between them; the seventh expects
    // 598 again, the wrap after six steps.
    const int32_t expected[] = {598, 599, 600, 601, 602, 603, 598};
    for (int32_t action : expected)
    {
        EXPECT_EQ(Input(), 1);
        EXPECT_EQ(CurrentAction(), action);
        EXPECT_EQ(Int("mi_State"), 1101);
    }
}

// The pad's fresh press and the Global's stamp of its time come from two
// objects of the same frame: the combo starts on the press whichever of
// the two runs first, once for each press.
// Without a target his blow turns to the breakable prop before him (the
// IO manager holds it under the breakables' kind), not to one behind him.
TEST_F(SwordInput, WithoutATargetTheBlowTurnsToTheBreakableInFront)
{
    m_Bench->Plain(HeroCombat_C_IOManager);
    OBJ_tdst_GameObject* jar = m_Bench->Plain(0x0e0f0001);
    g_RegisteredProp = jar;
    // Both places are equally far from the origin, so the side is all that differs.
    for (const float y : {0.8f, -0.8f})
    {
        Stand();
        const MATH_tdst_Vector at = {0.3f, y, 0.2f};
        AI_OBJSetPos(jar, &at);
        Press(Attack);
        EXPECT_EQ(Input(), 1);
        EXPECT_EQ(HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_AttackObject").Get(), y > 0.0f ? jar : nullptr) << y;
        NextFrame();
    }
    // The pointer is global and would otherwise leave a prop of this bench to later tests.
    g_RegisteredProp = nullptr;
}

TEST_F(SwordInput, TheComboStartsWhetherTheGlobalRunsBeforeTheHeroOrAfter)
{
    for (const bool globalFirst : {true, false})
    {
        Stand();
        SetClock(10.0f, 1.0f / 60.0f);
        *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_PressTimes"), Attack) = 0.0f;
        // A leftover step from an old combo: the first press must still begin at 598.
        Int("mi_ComboStep") = 5;
        int32_t handled = 0;
        // One frame in either order, with the hero reading the press before or after the Global
        // has stamped it.
        const auto frame = [&]
        {
            if (globalFirst)
                RunGlobal();
            handled = Input();
            if (!globalFirst)
                RunGlobal();
        };
        // The second press comes 1/60 + 0.1 + 0.5 seconds after the first, about 0.62, and must
        // still continue the combo with 599.
        for (const int32_t action : {598, 599})
        {
            // Left unstamped, so the time comes from RunGlobal alone; a stamp here would hide the
            // order being tested.
            Press(Attack, false);
            frame();
            EXPECT_EQ(handled, 1) << globalFirst;
            EXPECT_EQ(CurrentAction(), action) << globalFirst;
            // Held on, and let go: no further step.
            NextFrame();
            frame();
            Release(Attack);
            NextFrame(0.1f);
            frame();
            EXPECT_EQ(handled, 0) << globalFirst;
            EXPECT_EQ(CurrentAction(), action) << globalFirst;
            // Past the attack's window.
            NextFrame(0.5f);
        }
    }
}

TEST_F(SwordInput, TheBestEnemyAlreadyTargetedLeavesTheComboToRun)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011100, {0, 2, 0});
    Target(enemy);
    g.Best = enemy;
    Float("mf_StickMagnitude") = 1.0f;
    Press(Attack);
    EXPECT_EQ(Input(), 1);
    EXPECT_EQ(CurrentAction(), 598);
    EXPECT_EQ(Int("mi_State"), 1101);

    // Another enemy in the stick's direction is attacked by the table.
    OBJ_tdst_GameObject* other = AddEnemy(0x0e011101, {0, 5, 0});
    // The same press now finds an enemy who is not the target: the hero switches to him with 540,
    // and the last combo step becomes -1.
    g.Best = other;
    EXPECT_EQ(Input(), 1);
    EXPECT_EQ(CurrentAction(), 540);
    EXPECT_EQ(Int("mi_State"), 1136);
    EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), other);
    EXPECT_EQ(Int("mi_LastComboStep"), -1);
}

TEST_F(SwordInput, ATargetBeyondThreeGets597AndRestartsTheCombo)
{
    Stand();
    // 3.5 is just past the limit of 3, so step 2 of the combo is given up for 597 and the count
    // returns to 0.
    Target(AddEnemy(0x0e011102, {0, 3.5f, 0}));
    Int("mi_ComboStep") = 2;
    Press(Attack);
    EXPECT_EQ(Input(), 1);
    EXPECT_EQ(CurrentAction(), 597);
    EXPECT_EQ(Int("mi_ComboStep"), 0);
}

TEST_F(SwordInput, ThePowerButtonNeedsThePowerItem)
{
    Stand();
    Press(Power);
    EXPECT_EQ(Input(), 0);
    EXPECT_EQ(CurrentAction(), 0);
    // The refused press was not used up; with the item present the same one starts 569.
    Int("mi_HasPowerItem") = 1;
    EXPECT_EQ(Input(), 1);
    EXPECT_EQ(CurrentAction(), 569);
    EXPECT_EQ(Int("mi_State"), 1101);
}

TEST_F(SwordInput, TheWallAttackIsRefusedOnTheMapWithoutIt)
{
    Stand();
    OBJ_tdst_GameObject* state = m_Bench->Object(0xcc00008e, GameState_Vars);
    AI_gul_WorldLoadCounter++;
    Int("mi_StickHeroQuadrant") = 1;
    g.RayHits = true;
    // A wall 1.5 ahead, hit at height 0.9, its normal pointing back at the hero.
    g.RayPoint = {0, 1.5f, 0.9f};
    g.RayNormal = {0, -1, 0};
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_CurrentMap")) = 0x0e00016c;
    int32_t started = -1;
    fn_bStartWallAttack(m_Hero, &started);
    EXPECT_EQ(started, 0);

    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_CurrentMap")) = 0;
    // Nothing but the map has changed since the refusal, so the map alone made the difference.
    fn_bStartWallAttack(m_Hero, &started);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(CurrentAction(), 512);
    EXPECT_EQ(Int("mi_BehaviourClass"), 22);
    EXPECT_EQ(Int("mi_State"), 2201);
}

// The ground's jump with the sword in hand kicks off a wall along the stick
// as the wall attack does, and not on the map without it.
TEST_F(SwordInput, TheJumpOffAWallAheadIsTheWallAttack)
{
    Stand();
    OBJ_tdst_GameObject* state = m_Bench->Object(0xcc00008e, GameState_Vars);
    AI_gul_WorldLoadCounter++;
    Int("mi_StickHeroQuadrant") = 1;
    g.RayHits = true;
    g.RayPoint = {0, 1.5f, 0.9f};
    g.RayNormal = {0, -1, 0};
    // A reference into the game state's variables, so the map can be switched between the two
    // tries.
    int32_t& map = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_CurrentMap"));
    map = 0x0e00016c;
    EXPECT_EQ(fn_bTryJumpOffWallAhead(m_Hero), 0);
    EXPECT_NE(Int("mi_State"), 2201);
    map = 0;
    EXPECT_EQ(fn_bTryJumpOffWallAhead(m_Hero), 1);
    EXPECT_EQ(CurrentAction(), 512);
    EXPECT_EQ(Int("mi_BehaviourClass"), 22);
    EXPECT_EQ(Int("mi_State"), 2201);
}

TEST_F(SwordInput, TheCounterTurnsByTheEnemysAngle)
{
    Stand();
    Int("mi_State") = 1107;
    // Puts the last counter input 20 seconds before a clock of 10, so it cannot stand in the way
    // of a new one.
    Float("mt_CounterInput") = -10.0f;
    Hold(HeroCombat_C_Guard);
    Press(Attack);
    const struct
    {
        MATH_tdst_Vector at;
        int32_t action;
    } cases[] = {{{0, 2, 0}, 580}, {{2, 0.5f, 0}, 580}, {{1, -2, 0}, 581}, {{0, -2, 0}, 581}};
    uint32_t key = 0x0e011110;
    for (const auto& c : cases)
    {
        g.Best = AddEnemy(key++, c.at);
        // Each counter leaves 1124, so the guard state is restored for the next enemy.
        Int("mi_State") = 1107;
        int32_t started = 0;
        fn_bStartCounterAttack(m_Hero, &started);
        EXPECT_EQ(started, 1);
        EXPECT_EQ(CurrentAction(), c.action) << c.at.x << " " << c.at.y;
        EXPECT_EQ(Int("mi_State"), 1124);
    }
}

TEST_F(SwordInput, ThePowerStrikeBlowByStateFlags)
{
    // Flag 256 changes the message, the action and the aftermath: the hero lets go of that target,
    // while without the flag he keeps it. The damage is 20 either way.
    for (int32_t flags : {256, 0})
    {
        Stand();
        g.Hits.clear();
        // Adding the flags to the key gives the two passes different enemies.
        OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011120 + static_cast<uint32_t>(flags), {0, 1.5f, 0});
        g.Enemies[enemy].StateFlags = flags;
        Target(enemy);
        g.RayHits = true;
        g.RayPoint = {0, 0.25f, 0};
        int32_t started = 0;
        fn_bStartPowerStrike(m_Hero, &started);
        ASSERT_EQ(started, 1);
        // Stops the test here if no hit was logged, since the next lines read the first entry.
        ASSERT_EQ(g.Hits.size(), 1u);
        EXPECT_EQ(g.Hits[0].second.i_Id, flags == 256 ? 0x5714 : 0x5614);
        EXPECT_FLOAT_EQ(g.Hits[0].second.f_ValueA, 20.0f);
        EXPECT_EQ(g.Hits[0].second.i_Type, 1);
        EXPECT_EQ(CurrentAction(), flags == 256 ? 532 : 531);
        EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), flags == 256 ? nullptr : enemy);
    }
}

TEST_F(SwordInput, QueuedPressesFillTwoSlotsOnly)
{
    Stand();
    Press(Attack);
    // Each press is queued alone, the earlier button being released first. Attack is stored as 2
    // and Power as 3; the third press finds both slots taken and changes neither.
    fn_QueueAttackInput(m_Hero);
    Release(Attack);
    Press(Power);
    fn_QueueAttackInput(m_Hero);
    Release(Power);
    Press(Attack);
    fn_QueueAttackInput(m_Hero);
    EXPECT_EQ(Int("mi_QueuedAttackA"), 2);
    EXPECT_EQ(Int("mi_QueuedAttackB"), 3);
}

TEST_F(SwordInput, TheManagerMakesTheHeroForgetALeavingTarget)
{
    Stand();
    OBJ_tdst_GameObject* enemy = AddEnemy(0x0e011130, {0, 2, 0});
    Target(enemy);
    // In class 16 the hero keeps even the target he is told to forget; in class 10 he drops it,
    // but not when another object is named.
    Int("mi_BehaviourClass") = 16;
    fn_ForgetTarget(m_Hero, enemy);
    EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), enemy);
    Int("mi_BehaviourClass") = 10;
    fn_ForgetTarget(m_Hero, m_Sword);
    EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), enemy);
    fn_ForgetTarget(m_Hero, enemy);
    EXPECT_EQ(HeroCombat_pst_Target(fix::ScriptBench::Vars(m_Hero)), nullptr);
}
} // namespace
