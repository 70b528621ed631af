// The flyer's repulsion, hovering, waking, holding and its places near the
// hero.
#include "FlyerBench.h"

namespace
{
// Puts flyers at chosen places round the hero and checks which state, action and target the flyer
// code picks. Step sets a state on a flyer and runs it, Done ends the running action, and the
// bench's Frame goes on from there. The hero's class, the spawn group and the manager's ring
// decide where a flyer wants to be; being there with the action over is what lets it go on.
// Contact reports and emitted elements are kept in static lists of FlyerRig.
class FlyerAttack : public FlyerBench
{
protected:
    // A spawn group anchored on the hero.
    OBJ_tdst_GameObject* Group(MATH_tdst_Vector dir = {0, 0, 0})
    {
        OBJ_tdst_GameObject* g = m_Bench->Object(m_NextKey++, SpawnGroup_Vars);
        char* v = fix::ScriptBench::Vars(g);
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(SpawnGroup_Vars, "mo_Anchor")) = m_Hero;
        *SCR_pVar<MATH_tdst_Vector>(v, SCR_Var(SpawnGroup_Vars, "mv_PlaceDir")) = dir;
        // A zero direction means that the group has no default place, so a flyer that finds its
        // places taken gets a zero answer.
        return g;
    }
};
} // namespace

TEST_F(FlyerAttack, RepulsionInTheDiveHasItsOwnAction)
{
    OBJ_tdst_GameObject* generator = m_Bench->Plain(0);
    for (const int32_t code : {SornFlyer_C_CodeDiving, SornFlyer_C_CodeAfterDive, SornFlyer_C_CodeApproach})
    {
        // The list is shared by the cases, so it is emptied for the count of one below to speak of
        // this flyer alone.
        FlyerRig::Elements.clear();
        OBJ_tdst_GameObject* f = Flyer({0, 4, 0});
        Obj(f, "mo_RepulseGenerator") = generator;
        Int(f, "mi_StateCode") = code;
        fn_SornFlyerRepulse(f);
        EXPECT_EQ(Action(f), code == SornFlyer_C_CodeDiving ? 24 : 17) << code;
        EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Repulsed));
        ASSERT_EQ(FlyerRig::Elements.size(), 1u);
        // 0.4 from the hero toward it, 1.2 up.
        EXPECT_TRUE(Near(FlyerRig::Elements[0].At, {0, 0.4f, 1.2f}));
    }
    EXPECT_TRUE(Logged("C_ACT_Dive_Repulsion"));
    EXPECT_TRUE(Logged("C_ACT_Attack_Repulsion"));
}

TEST_F(FlyerAttack, AtItsPlaceItDivesHoversOrStrikesByTheHeroClass)
{
    struct Case
    {
        int32_t heroClass;
        uint32_t state;
        int32_t action;
        MATH_tdst_Vector place; // its place for that class
    };
    // Class 0 is dived on and 21 hovered over from the same place 9 ahead. Classes 7 and 9 are
    // struck from behind, at heights 1.0 and 1.5 and with different actions, and 15 from the
    // front.
    for (const Case c : {Case{0, Creature_C_Key_st_SornFlyer_Dive, 12, {0, 9, 3.5f}},
                         Case{21, Creature_C_Key_st_SornFlyer_Approach, 11, {0, 9, 3.5f}},
                         Case{7, Creature_C_Key_st_SornFlyer_StrikeBack, 9, {0, -4, 1.0f}},
                         Case{9, Creature_C_Key_st_SornFlyer_StrikeBack, 31, {0, -4, 1.5f}},
                         Case{15, Creature_C_Key_st_SornFlyer_StrikeFront, 9, {0, 4, 1.5f}}})
    {
        HeroClass(c.heroClass);
        OBJ_tdst_GameObject* f = Flyer(c.place);
        Int(f, "mb_Attack") = 1;
        // The target is where the flyer already is, so it counts as arrived, and ending its action
        // on the next line meets the other condition for going on.
        Vec(f, "mv_FlyTarget") = c.place;
        Done(f);
        Step(f, Creature_C_Key_st_SornFlyer_Approach);
        EXPECT_TRUE(OnTrack2(f, c.state)) << c.heroClass;
        EXPECT_EQ(Action(f), c.action) << c.heroClass;
    }
    // Hovering lasts while the class holds.
    HeroClass(21);
    OBJ_tdst_GameObject* f = Flyer({0, 9, 3.5f});
    Int(f, "mb_Attack") = 1;
    Vec(f, "mv_FlyTarget") = {0, 9, 3.5f};
    // Five times over its action has ended at its place, and with class 21 it must start the
    // approach again and not dive.
    for (int32_t i = 0; i < 5; i++)
    {
        Done(f);
        Step(f, Creature_C_Key_st_SornFlyer_Approach);
        ASSERT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Approach));
    }
    EXPECT_NE(Int(f, "mi_StateCode"), SornFlyer_C_CodeDiving);
}

TEST_F(FlyerAttack, HeldUntilTheRetrieveIsCancelledThenWakesInTwoRunOuts)
{
    OBJ_tdst_GameObject* f = Flyer();
    // Held since 90 for 3 seconds, it is long due at the bench's clock of 100, so the retrieve
    // request alone keeps it down.
    Float(f, "mf_AttackStart") = 90.0f;
    Float(f, "mf_HeldDuration") = 3.0f;
    Float(f, "mf_LifeMax") = 50.0f;
    Float(f, "mf_Life") = 0.0f;
    Int(f, "mb_RetrieveRequested") = 1;
    Step(f, Creature_C_Key_st_SornFlyer_Held);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Held)) << "a retrieve request keeps it down";
    Int(f, "mb_RetrieveRequested") = 0;
    m_Bench->Frame();
    ASSERT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Wake));
    EXPECT_EQ(Action(f), 14);

    // The first end of the action restores the life from 0 to 50, sets the status and starts
    // action 25. The frame after it must not leave the state, since action 25 has to end too.
    Done(f);
    m_Bench->Frame();
    EXPECT_EQ(Int(f, "mi_Status"), SornFlyer_C_StatusWaking);
    EXPECT_EQ(Float(f, "mf_Life"), 50.0f);
    EXPECT_EQ(Action(f), 25);
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Wake)) << "the first run-out only restores it";
    m_Bench->Frame();
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Wake)) << "waits for the second";
    Done(f);
    m_Bench->Frame();
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Approach));
    EXPECT_EQ(Action(f), 11);
}

TEST_F(FlyerAttack, GroupPlacesBehindTheHeroThenTheFallbacks)
{
    HeroClass(7);
    OBJ_tdst_GameObject* group = Group();
    OBJ_tdst_GameObject* flyers[4];
    for (OBJ_tdst_GameObject*& f : flyers)
    {
        f = Flyer();
        Obj(f, "mo_PlaceGroup") = group;
    }
    // The hero at the origin looks along +y: behind him is -y.
    const float c = std::cos(0.785398f) * -4.0f, s = std::sin(0.785398f) * -4.0f;
    // The group hands out places 4 from the hero in steps of 45 degrees, starting behind him: (0,
    // -4), then about (2.83, -2.83), then (4, 0), at height 0.8. The fourth flyer finds none left
    // and falls back to the place for class 7, straight behind at height 1.0.
    const MATH_tdst_Vector expected[4] = {{0, -4, 0.8f}, {-s, c, 0.8f}, {4, 0, 0.8f}, {0, -4, 1.0f}};
    for (uint32_t i = 0; i < 4; i++)
    {
        MATH_tdst_Vector out{};
        fn_SornFlyerGetAttackPlace(flyers[i], &out);
        EXPECT_TRUE(Near(out, expected[i], 1e-3f)) << i << ": " << out.x << " " << out.y << " " << out.z;
    }
    EXPECT_TRUE(Near(Vec(flyers[3], "mv_FlyTarget"), {0, 0, 0})) << "the group's zero answer is kept";
    // Asking again keeps each one's place.
    MATH_tdst_Vector again{};
    fn_SornFlyerGetAttackPlace(flyers[1], &again);
    EXPECT_TRUE(Near(again, expected[1], 1e-3f));
}

TEST_F(FlyerAttack, WithoutASlotThePlaceIsAheadAndAbove)
{
    HeroClass(0);
    OBJ_tdst_GameObject* f = Flyer();
    MATH_tdst_Vector out{};
    fn_SornFlyerGetAttackPlace(f, &out);
    EXPECT_TRUE(Near(out, {0, 9, 3.5f}));

    // A group with a direction offers its default place instead.
    Obj(f, "mo_PlaceGroup") = Group({1, 0, 0});
    fn_SornFlyerGetAttackPlace(f, &out);
    EXPECT_TRUE(Near(out, {4, 0, 1.5f}));
    fn_GetGroupPlace(Obj(f, "mo_PlaceGroup"), &out, f);
    // Asked directly, the group answers 0.5 higher than the 1.5 the flyer gets for its attack
    // place.
    EXPECT_TRUE(Near(out, {4, 0, 2.0f}));
}

// With the hero on the Combat_Manager's ring, flyers coming from different
// sides take the slots of their sides: each flies to its slot's marker
// pushed 4 further out and 3.5 up, and asking again keeps its slot.
TEST_F(FlyerAttack, FlyersFromEachSideTakeTheirSlotsOfTheHerosRing)
{
    HeroClass(0);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), SCR_Var(Hero_Vars, "mi_LifePoints")) = 3;
    ASSERT_EQ(fn_RegisterCombatActor(m_Manager, m_Hero, Combat_C_KindTarget), 1);
    // Four slots, markers 3 out (radius 2, a quarter of the depth 4) in the
    // middle of each quarter: 45, 135, 225 and 315 degrees.
    fn_ComputeFormationRing(m_Manager, 0, 0, 4, 2.0f, 4.0f, 0.0f);
    constexpr float Deg = 3.14159265f / 180.0f;
    // The flyers come from 10, 100, 190 and 280 degrees, inside the four quarters but off their
    // middles at 45, 135, 225 and 315. The places therefore show the slot's angle and not the
    // flyer's own, 3 + 4 = 7 out.
    const float from[] = {10.0f, 100.0f, 190.0f, 280.0f};
    OBJ_tdst_GameObject* flyers[4];
    for (int i = 0; i < 4; i++)
    {
        flyers[i] = Flyer({6.0f * std::cos(from[i] * Deg), 6.0f * std::sin(from[i] * Deg), 3.0f});
        MATH_tdst_Vector out{};
        fn_SornFlyerGetAttackPlace(flyers[i], &out);
        const float mid = (45.0f + 90.0f * static_cast<float>(i)) * Deg;
        EXPECT_TRUE(Near(out, {7.0f * std::cos(mid), 7.0f * std::sin(mid), 3.5f}, 1e-3f))
            << i << ": " << out.x << " " << out.y << " " << out.z;
    }
    // The first flyer, moved to the far side, keeps its fresh slot.
    Place(flyers[0], {-6.0f, 0.0f, 3.0f});
    MATH_tdst_Vector again{};
    // The flyer is now at 180 degrees, and the answer must still be the slot at 45.
    fn_SornFlyerGetAttackPlace(flyers[0], &again);
    EXPECT_TRUE(Near(again, {7.0f * std::cos(45.0f * Deg), 7.0f * std::sin(45.0f * Deg), 3.5f}, 1e-3f));
}

TEST_F(FlyerAttack, TheDiveEndsAtTheHeroInHarassmentElseMissed)
{
    OBJ_tdst_GameObject* wall = m_Bench->Plain(0);
    for (const bool onHero : {true, false})
    {
        OBJ_tdst_GameObject* f = Flyer({0, 5, 2});
        Step(f, Creature_C_Key_st_SornFlyer_Dive);
        EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Dive));
        // The dive speed is kept per frame: 20 a second over 60 frames is about 0.333.
        EXPECT_NEAR(Float(f, "mf_DiveSpeed"), 20.0f / 60.0f, 1e-5f);
        // The report is keyed by the flyer and 128, and what it names decides the end: the hero
        // leads to the harassment, the wall to a missed dive.
        FlyerRig::Reports[{f, 128}] = onHero ? m_Hero : wall;
        m_Bench->Frame();
        EXPECT_TRUE(OnTrack2(f, onHero ? Creature_C_Key_st_SornFlyer_Harass : Creature_C_Key_st_SornFlyer_DiveMissed));
        EXPECT_EQ(Action(f), onHero ? 11 : 13);
        if (onHero)
        {
            EXPECT_EQ(Int(f, "mi_StateCode"), SornFlyer_C_CodeAfterDive);
        }
    }
}

// The hero makes no contact report (he has zones only): a strike of the
// dive that hit him ends it as well; a hit on something else does not.
TEST_F(FlyerAttack, TheDiveWhoseStrikeHitTheHeroEndsWithoutAContactReport)
{
    OBJ_tdst_GameObject* jar = m_Bench->Plain(0);
    for (const bool hitHero : {true, false})
    {
        OBJ_tdst_GameObject* f = Flyer({0, 5, 2});
        Step(f, Creature_C_Key_st_SornFlyer_Dive);
        ASSERT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Dive));
        // The jar is entry 0 and the hero entry 1. A count of 1 leaves the hero beyond the end of
        // the list though he is still written there, so the scan must stop at the count.
        Int(f, "mi_HitCount") = hitHero ? 2 : 1;
        Obj(f, "mo_HitObjects", 0) = jar;
        Obj(f, "mo_HitObjects", 1) = m_Hero;
        m_Bench->Frame();
        EXPECT_TRUE(OnTrack2(f, hitHero ? Creature_C_Key_st_SornFlyer_Harass : Creature_C_Key_st_SornFlyer_Dive))
            << "hit the hero: " << hitHero;
        if (hitHero)
        {
            EXPECT_EQ(Action(f), 11);
            EXPECT_EQ(Int(f, "mi_StateCode"), SornFlyer_C_CodeAfterDive);
            EXPECT_EQ(Int(f, "mi_HitCount"), 0) << "the harassment starts with its hits reset";
        }
    }
}

TEST_F(FlyerAttack, CirclingApproachesOnceNearItsPlaceAndItsActionRanOut)
{
    HeroClass(0);
    // It starts 2.5 below its place at (0, 9, 3.5), which already counts as near, so the end of
    // its action is all that is waited for.
    OBJ_tdst_GameObject* f = Flyer({0, 9, 1});
    Step(f, Creature_C_Key_st_SornFlyer_Circle);
    EXPECT_TRUE(Near(Vec(f, "mv_FlyTarget"), {0, 9, 3.5f}));
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Circle)) << "its action still plays";
    Done(f);
    m_Bench->Frame();
    EXPECT_TRUE(OnTrack2(f, Creature_C_Key_st_SornFlyer_Approach));
    EXPECT_EQ(Action(f), 11);
    EXPECT_EQ(Float(f, "mf_AttackStart"), 100.0f);
}
