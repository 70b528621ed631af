// The hero's behaviour transitions: to the ground, into the air, into an
// attack, and back onto the spot after a teleport.
#include "ActorManager.h"
#include "AIfunctions_act.h"
#include "AIfunctions_objhier.h"
#include "HeroProcTestSupport.h"
#include "HeroProcs.h"

#include <cmath>

namespace
{
class HeroTransitions : public HeroProcTest
{
protected:
    void SetMoveThresholds();
    // Checks the lookup as well: an unknown key would give null, and null would equal an empty
    // track in the callers' comparisons.
    AI_tdst_Function* Routine(uint32_t key) const
    {
        AI_tdst_Function* f = AI_pst_FunctionOfKey(key);
        EXPECT_NE(f, nullptr) << std::hex << key;
        return f;
    }
    // The end state shared by the movement transition and the teleport: class 3, state 1031, no
    // zone mode, and track 2 running the main state.
    void ExpectOnGround()
    {
        EXPECT_EQ(Int("mi_BehaviourClass"), 3);
        EXPECT_EQ(Int("mi_State"), 1031);
        EXPECT_EQ(Int("mi_ZoneMode"), 0);
        EXPECT_EQ(Track(2), Routine(Hero_C_Key_Varek_MainState));
    }
};
} // namespace

// The stick ratios from which the wait, walk and run rows apply.
void HeroTransitions::SetMoveThresholds()
{
    // With these values a stick ratio of 0 gives row 0, 0.25 and up row 1, and 0.99 and up row 2.
    const float thresholds[3] = {0.0f, 0.25f, 0.99f};
    for (uint32_t i = 0; i < 3; i++)
        Float("mf_MoveThresholds", i) = thresholds[i];
}

TEST_F(HeroTransitions, ToMovementPicksTheRowFromTheStickAndTheModeFromTheSword)
{
    struct Case
    {
        int32_t Sword, Material53, Transition, Mode, PrevMoveIndex;
    };
    // The material outranks the sword: with both set the mode is 2. The sword alone gives mode 1,
    // except after transition 23, which gives mode 0. Transition 23 also leaves the previous move
    // at 0, where -2 and 5 leave it at -2.
    for (const Case c : {Case{0, 0, -2, 0, -2}, Case{1, 0, -2, 1, -2}, Case{1, 0, 23, 0, 0}, Case{1, 1, 23, 2, 0},
                         Case{0, 1, 5, 2, -2}})
    {
        // The check for exactly one reaction counts the whole record, so the calls of the previous
        // case must go.
        m_Bench->Calls.clear();
        Int("mi_SwordInHand") = c.Sword;
        Int("mi_OnMaterial53") = c.Material53;
        Int("mi_BehaviourClass") = 7;
        Float("mf_StickRatio") = 0.0f;
        // Cleared for each case, or the 10 stamped by the sword case would still be there in the
        // following ones. The speed of 4 and idle step 3 are set so that their reset to 0 can be
        // seen.
        Float("mf_IdleDelay") = 0.0f;
        Float("mf_HorizontalSpeed") = 4.0f;
        Int("mi_IdleStep") = 3;
        SetMoveThresholds();
        // A move of -1 leaves the choice to the stick; its ratio of 0 selects row 0.
        fn_TransitionToMovement(m_Hero, -1, c.Transition, 16, 4);

        EXPECT_EQ(Int("mi_MoveIndex"), 0) << "the wait row";
        EXPECT_EQ(Int("mi_GroundMoveMode"), c.Mode) << c.Sword << c.Material53 << c.Transition;
        EXPECT_EQ(Int("mi_PrevMoveIndex"), c.PrevMoveIndex) << c.Transition;
        // Only the sword stance starts the idle timer.
        EXPECT_EQ(Float("mf_IdleDelay"), c.Mode == 1 ? 10.0f : 0.0f);
        EXPECT_EQ(Int("mi_IdleStep"), 0);
        EXPECT_EQ(Float("mf_HorizontalSpeed"), 0.0f);
        ExpectOnGround();
        const auto reaction = Calls("fn_PlayReaction");
        ASSERT_EQ(reaction.size(), 1u);
        EXPECT_EQ(reaction[0].Args, (std::vector<double>{0, 1, 1.0}));
    }
    // A given move skips the stick.
    m_Bench->Calls.clear();
    // The stick ratio is still 0 from the loop and would select row 0, so the 2 checked below can
    // only be the move passed in.
    fn_TransitionToMovement(m_Hero, 2, -2, 0, 0);
    EXPECT_TRUE(Calls("fn_iGetMovementActionBasedOnJoy").empty());
    EXPECT_EQ(Int("mi_MoveIndex"), 2);
}

TEST_F(HeroTransitions, ALandingPlaysItsReactionAndExpression)
{
    // Class 4 is the one a fall sets, so the hero arrives from the air. That changes the
    // reaction's arguments to 0, 0, -1, where class 7 gave 0, 1, 1, and adds an expression of 0.5
    // s.
    Int("mi_BehaviourClass") = 4;
    fn_TransitionToMovement(m_Hero, 0, -2, 0, 0);
    const auto reaction = Calls("fn_PlayReaction");
    ASSERT_EQ(reaction.size(), 1u);
    EXPECT_EQ(reaction[0].Args, (std::vector<double>{0, 0, -1.0}));
    const auto expression = Calls("fn_PlayExpression");
    ASSERT_EQ(expression.size(), 1u);
    EXPECT_EQ(expression[0].Args, (std::vector<double>{0, 0.5}));
    ExpectOnGround();
}

// The last argument holds the flags, while mi_KeepCarrier decides about the father: 1 keeps the
// hero attached, 0 detaches him. The sevens are marker values that show whether the fall start was
// overwritten.
TEST_F(HeroTransitions, AFallRecordsItsStartUnlessTheCallerDidAndLeavesTheCarrier)
{
    OBJ_tdst_GameObject* carrier = m_Bench->Plain(0x33003001);
    const MATH_tdst_Vector at = {1, 2, 3};
    AI_OBJSetPos(m_Hero, &at);
    AI_OBJSetFather(m_Hero, carrier);

    // Flags 1: the caller's fall start stands.
    Vec("mv_FallStartPosition") = {7, 7, 7};
    Float("mf_FallStartHeight") = 7.0f;
    Int("mi_KeepCarrier") = 1;
    fn_TransitionToFall(m_Hero, 59, 0, 0, -2, 0, 0, 1);
    EXPECT_EQ(Vec("mv_FallStartPosition").x, 7.0f);
    EXPECT_EQ(Float("mf_FallStartHeight"), 7.0f);
    EXPECT_EQ(AI_OBJGetFather(m_Hero), carrier);
    EXPECT_EQ(Int("mi_BehaviourClass"), 4);
    EXPECT_EQ(Int("mi_State"), 1042);
    EXPECT_EQ(Float("mt_AirStartTime"), 10.0f);
    EXPECT_EQ(Track(2), Routine(Hero_C_Key_Varek_Jump));

    // Flags 2: a fall from a ledge, from here; the carrier is left.
    Int("mi_KeepCarrier") = 0;
    // The second fall must clear this counter. The fall start still holds the sevens at this
    // point, so the values checked below have to come from the new call.
    Int("mi_StuckCounter") = 4;
    fn_TransitionToFall(m_Hero, 59, 0, 1, -2, 0, 0, 2);
    EXPECT_VEC_NEAR(Vec("mv_FallStartPosition"), Pos(m_Hero), 1e-6f);
    EXPECT_EQ(Float("mf_FallStartHeight"), Pos(m_Hero).z);
    EXPECT_EQ(Int("mi_FallFromLedge"), 1);
    EXPECT_EQ(Int("mi_JumpToHang"), 1);
    EXPECT_EQ(Int("mi_StuckCounter"), 0);
    EXPECT_EQ(AI_OBJGetFather(m_Hero), nullptr);
}

TEST_F(HeroTransitions, AJumpFromTheGroundAimsWithTheStickAndOtherJumpsAimNowhere)
{
    Face(m_Hero, {0, 1, 0});
    // The aim depends on what track 2 is running when the jump begins: the main state means a jump
    // from the ground, which takes its direction from the stick.
    fix::ScriptBench::SetTrack(m_Hero, 2, Hero_C_Key_Varek_MainState);
    Vec("mv_OrientationTarget") = {0, 0, 0};
    Float("mf_StickAngle") = 0.5f;
    fn_TransitionToFall(m_Hero, 70, 1, 0, -2, 0, 0, 0);

    // The sight (0, 1, 0) turned by -0.5 rad about the vertical.
    EXPECT_VEC_NEAR(Vec("mv_OrientationTarget"), (MATH_tdst_Vector{std::sin(0.5f), std::cos(0.5f), 0}), 1e-6f);
    EXPECT_EQ(Float("mt_OrientationStartTime"), 10.0f);
    const auto scan = Calls("fn_vScanForNearbyAutoOrientObject");
    // The recorded scan answers with a zero vector, meaning no object was found, so the target
    // checked above is the stick's direction alone.
    ASSERT_EQ(scan.size(), 1u);
    EXPECT_NEAR(scan[0].Args[0], 3.0, 1e-6);
    EXPECT_EQ(scan[0].Args[1], 8);
    // The largest angle is in radians; 0.52359 is 30 degrees.
    EXPECT_NEAR(scan[0].Args[2], 0.52359, 1e-6);
    EXPECT_EQ(scan[0].Args[3], 624);
    EXPECT_EQ(Int("mi_State"), 1041);
    EXPECT_EQ(Track(2), Routine(Hero_C_Key_Varek_JumpToTarget));

    // Now track 2 runs the take-off: a new jump clears the target.
    fn_TransitionToFall(m_Hero, 70, 1, 0, -2, 0, 0, 0);
    const MATH_tdst_Vector& target = Vec("mv_OrientationTarget");
    EXPECT_TRUE(target.x == 0 && target.y == 0 && target.z == 0);
    EXPECT_EQ(Calls("fn_vScanForNearbyAutoOrientObject").size(), 1u);
}

// Goes through three situations in turn: an attack that never searches, one that searches and
// finds nobody, and one with a target already set. The sword flag is put back to 0 before the
// later attacks, because each attack draws the sword.
TEST_F(HeroTransitions, AnAttackWithoutTheSwordDrawsItAndAimsAtACloseTarget)
{
    // 451 never looks for a target.
    fn_TransitionToAttack(m_Hero, 451);
    EXPECT_TRUE(Calls("fno_GetBestActorForMultiTarget").empty());
    EXPECT_EQ(Int("mi_AttackHold"), 1);
    EXPECT_EQ(Int("mi_BehaviourClass"), 10);
    EXPECT_EQ(Int("mi_SwordInHand"), 1);
    EXPECT_EQ(Track(2), Routine(Hero_C_Key_Varek_SwordFight));

    // 450 without the sword and no target: the manager is asked.
    m_Bench->Calls.clear();
    Int("mi_SwordInHand") = 0;
    // Leftovers of an earlier combo, chosen to differ from the values expected after the reset: 3
    // becomes -1, 1 becomes 0.3 and 2 becomes -1.
    Float("mt_ComboStart") = 3.0f;
    Float("mf_AttackWindow") = 1.0f;
    Int("mi_LastComboStep") = 2;
    fn_TransitionToAttack(m_Hero, 450);
    const auto search = Calls("fno_GetBestActorForMultiTarget");
    ASSERT_EQ(search.size(), 1u);
    EXPECT_EQ(search[0].Args[0], 1);
    // The search angle is pi, in radians, and the next argument is a distance of 6.
    EXPECT_NEAR(search[0].Args[1], 3.141593, 1e-6);
    EXPECT_NEAR(search[0].Args[2], 6.0, 1e-6);
    EXPECT_EQ(search[0].Args[3], 1);
    // 1106 is the state without a close target; a lunge gives 1101, as the cases below show.
    EXPECT_EQ(Int("mi_State"), 1106);
    // His guard starts now: the fight's 4 s on guard with no foe count
    // from here, not from an earlier guard.
    EXPECT_EQ(Float("mt_GuardStart"), 10.0f);
    EXPECT_EQ(Int("mi_AttackSlot"), -1);
    EXPECT_EQ(Float("mf_AttackCountdown"), 15.0f);
    EXPECT_EQ(Float("mt_SwordToggle"), 10.0f);
    const auto message = Calls("fn_SendCompanionMessage");
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(message[0].Args, std::vector<double>{330});
    // The attack state starts afresh: no combo, the press window back to 0.3.
    EXPECT_EQ(Float("mt_ComboStart"), -1.0f);
    EXPECT_EQ(Float("mf_AttackWindow"), 0.3f);
    EXPECT_EQ(Int("mi_LastComboStep"), -1);
    EXPECT_EQ(Float("mt_ComboReset"), 10.0f);

    // A target within 4 m horizontally: the lunge, 455 when running.
    struct Case
    {
        float Distance, Speed;
        int32_t CloseTarget;
    };
    // The limit is strict: 3.9 counts as close and 4.0 does not. The enemy stands 5 up, which puts
    // him about 6.3 from the origin in the first cases, so counting the height would rule out the
    // lunge.
    for (const Case c : {Case{3.9f, 0.0f, 1}, Case{3.9f, 3.5f, 1}, Case{4.0f, 0.0f, 0}})
    {
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* enemy = m_Bench->Plain(0);
        const MATH_tdst_Vector at = {c.Distance, 0, 5};
        AI_OBJSetPos(enemy, &at);
        // A target that is already set is used as it is, and the manager is not asked for another.
        At<Ptr32<OBJ_tdst_GameObject>>("mo_CombatTarget") = enemy;
        Int("mi_SwordInHand") = 0;
        Int("mi_NbHitObjects") = 3;
        Float("mf_HorizontalSpeed") = c.Speed;
        fn_TransitionToAttack(m_Hero, 450);
        EXPECT_TRUE(Calls("fno_GetBestActorForMultiTarget").empty());
        EXPECT_EQ(Int("mi_CloseTarget"), c.CloseTarget) << c.Distance;
        EXPECT_EQ(Int("mi_State"), c.CloseTarget ? 1101 : 1106) << c.Distance;
        EXPECT_EQ(Int("mi_ChainAllowed"), c.CloseTarget) << c.Distance;
        // A lunge starts a new chain: nobody hit yet.
        EXPECT_EQ(Int("mi_NbHitObjects"), c.CloseTarget ? 0 : 3) << c.Distance;
        // Put back by hand, because the attack without a close target has to show 0 here and would
        // otherwise inherit the 1 of the lunge before it.
        Int("mi_ChainAllowed") = 0;
    }
}

TEST_F(HeroTransitions, AWeaponRecoilSparksAndClangs)
{
    OBJ_tdst_GameObject* weapon = m_Bench->Plain(0x33003002);
    const MATH_tdst_Vector at = {1, 1, 1};
    AI_OBJSetPos(weapon, &at);
    Face(weapon, {1, 0, 0});
    At<Ptr32<OBJ_tdst_GameObject>>("mo_Weapon") = weapon;
    Int("mi_SwordInHand") = 1;
    fn_TransitionToAttack(m_Hero, 593);

    const auto particles = Calls("fn_GenerateEnvironmentParticles");
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0].Args[0], 1);
    EXPECT_EQ(particles[0].Args[1], 64);
    // Arguments 2 to 4 are the point's x, y and z. The weapon is at height 1, so the sparks appear
    // 0.5 above its position.
    EXPECT_NEAR(particles[0].Args[4], 1.5, 1e-6);
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Object, m_Hero);
    EXPECT_EQ(sounds[0].Group, 2);
    EXPECT_EQ(sounds[0].Event, 0xf0030024u);
    EXPECT_EQ(Int("mi_State"), 1139);
    EXPECT_EQ(Float("mt_AttackStartTime"), 10.0f);
}

// A zero vector means that the position or the sight is kept. The rest of the teleport still
// happens: the rope and the grabbed object are let go, and the hero leaves class 9 for the ground.
TEST_F(HeroTransitions, ATeleportWithZeroVectorsStillReturnsToMovement)
{
    const MATH_tdst_Vector at = {3, 4, 5}, zero = {0, 0, 0};
    AI_OBJSetPos(m_Hero, &at);
    Face(m_Hero, {0, 1, 0});
    const MATH_tdst_Vector sight = Sight(m_Hero);
    Int("mi_BehaviourClass") = 9;
    Int("mi_State") = 1092;
    At<Ptr32<OBJ_tdst_GameObject>>("mo_RopeObject") = m_Bench->Plain(0x33003003);
    At<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject") = m_Bench->Plain(0x33003004);
    fn_TeleportHero(m_Hero, &zero, &zero);

    EXPECT_VEC_NEAR(Pos(m_Hero), at, 1e-6f);
    EXPECT_VEC_NEAR(Sight(m_Hero), sight, 1e-6f);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_RopeObject").Get(), nullptr);
    EXPECT_EQ(At<Ptr32<OBJ_tdst_GameObject>>("mo_GrabbedObject").Get(), nullptr);
    EXPECT_EQ(Int("mi_MoveIndex"), 0);
    ExpectOnGround();
}

TEST_F(HeroTransitions, ATeleportPlacesAndTurnsTheHeroFlat)
{
    // The direction loses its height before it is scaled to unit length: (0, 3, 4) becomes (0, 3,
    // 0) and then (0, 1, 0). Scaling alone would give (0, 0.6, 0.8).
    const MATH_tdst_Vector to = {-2, 1, 0.5f}, direction = {0, 3, 4};
    fn_TeleportHero(m_Hero, &to, &direction);
    EXPECT_VEC_NEAR(Pos(m_Hero), to, 1e-6f);
    EXPECT_VEC_NEAR(Sight(m_Hero), (MATH_tdst_Vector{0, 1, 0}), 1e-6f);
    EXPECT_VEC_NEAR(Vec("mv_OrientationTarget"), (MATH_tdst_Vector{0, 1, 0}), 1e-6f);
    ExpectOnGround();
}

// The hero turns in class 3, and the answer is 1; in class 4 the call answers 0 and his sight
// stays as it was. The direction's height is dropped, so (1, 0, 2) gives (1, 0, 0).
TEST_F(HeroTransitions, OrientingTurnsAStandingHeroOnly)
{
    const MATH_tdst_Vector direction = {1, 0, 2};
    // Starts at -1, which is neither answer, so a call that writes nothing is noticed.
    int32_t out = -1;
    Int("mi_BehaviourClass") = 3;
    Int("mi_IdleStarted") = 1;
    fn_bOrientHeroTo(m_Hero, &out, &direction);
    EXPECT_EQ(out, 1);
    EXPECT_VEC_NEAR(Sight(m_Hero), (MATH_tdst_Vector{1, 0, 0}), 1e-6f);
    EXPECT_VEC_NEAR(Vec("mv_WantedSight"), (MATH_tdst_Vector{1, 0, 0}), 1e-6f);
    // The turn also resets the previous move to -2 and ends the idle.
    EXPECT_EQ(Int("mi_PrevMoveIndex"), -2);
    EXPECT_EQ(Int("mi_IdleStarted"), 0);

    const MATH_tdst_Vector other = {0, -1, 0};
    Int("mi_BehaviourClass") = 4;
    fn_bOrientHeroTo(m_Hero, &out, &other);
    EXPECT_EQ(out, 0);
    EXPECT_VEC_NEAR(Sight(m_Hero), (MATH_tdst_Vector{1, 0, 0}), 1e-6f);
}

TEST_F(HeroTransitions, TheMovementActionComesFromTheTableByRowAndMode)
{
    // Row i, mode j holds 300 + 10 j + i.
    for (uint32_t mode = 0; mode < 3; mode++)
        for (uint32_t row = 0; row < 3; row++)
            Int("mi_MoveActions", row + 3 * mode) = static_cast<int32_t>(300 + 10 * mode + row);
    // The kit has to hold the actions the cases expect, or they could not become the current one.
    Animate({1, 300, 301, 302, 310, 320, 321});
    SetMoveThresholds();
    struct Case
    {
        int32_t Move, Sword, Material53, Action;
    };
    // The row comes from the move, or from the stick for -1, and the mode from the sword and the
    // material. Move 1 on the material is row 1, mode 2: 300 + 20 + 1 = 321. The stick with the
    // sword is row 0, mode 1: 310.
    for (const Case c : {Case{-1, 0, 0, 300}, Case{-1, 1, 0, 310}, Case{1, 0, 1, 321}, Case{2, 0, 0, 302}})
    {
        Int("mi_SwordInHand") = c.Sword;
        Int("mi_OnMaterial53") = c.Material53;
        fn_TransitionToMovement(m_Hero, c.Move, -2, 0, 0);
        EXPECT_EQ(CurrentAction(), c.Action) << c.Move << c.Sword << c.Material53;
    }
}

TEST_F(HeroTransitions, AFallDuringAction42StartsNoAction)
{
    // 42 is listed first, so it is the action playing when the fall begins.
    Animate({42, 1, 59});
    fn_TransitionToFall(m_Hero, 59, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(CurrentAction(), 42);
    // Only the animation is held back: the fall itself goes ahead and sets its state.
    EXPECT_EQ(Int("mi_State"), 1042);

    AI_ACTSetAction(m_Hero, 1);
    fn_TransitionToFall(m_Hero, 59, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(CurrentAction(), 59);
    // -2: no action at all.
    AI_ACTSetAction(m_Hero, 1);
    fn_TransitionToFall(m_Hero, -2, 0, 0, -2, 0, 0, 0);
    EXPECT_EQ(CurrentAction(), 1);
}

TEST_F(HeroTransitions, ACloseTargetStartsTheLungeAction)
{
    // 454 is in the kit too, so choosing it for this running hero would show up. The requested 450
    // is replaced because the target is 2 m away, and the speed of 3.5 makes it 455.
    Animate({1, 450, 454, 455});
    OBJ_tdst_GameObject* enemy = m_Bench->Plain(0x33003005);
    const MATH_tdst_Vector at = {2, 0, 0};
    AI_OBJSetPos(enemy, &at);
    At<Ptr32<OBJ_tdst_GameObject>>("mo_CombatTarget") = enemy;
    Float("mf_HorizontalSpeed") = 3.5f;
    fn_TransitionToAttack(m_Hero, 450);
    EXPECT_EQ(CurrentAction(), 455);
    EXPECT_EQ(Int("mi_State"), 1101);
}
