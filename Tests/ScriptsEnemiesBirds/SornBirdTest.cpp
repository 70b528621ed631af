// The SornBird: its weapon test, its hurts and death, its group's orders,
// its side attack, its forced death and the bird group's registration.
#include "BirdsBench.h"
#include "SpawnGroupVars.h"
#include "Spawner.h"

#include <cmath>

namespace
{
class SornBirdTest : public BirdsBench
{
protected:
    // An object the bird's attack zone touches, hurtable by its zone 2.
    OBJ_tdst_GameObject* Touched()
    {
        OBJ_tdst_GameObject* o = Scripted(SornBird_Vars);
        BirdsDoubles::ZoneValue[o] = 0x01;
        BirdsDoubles::Collected.push_back(o);
        return o;
    }
    // A bird group (of the group model) with the bird registered in it.
    OBJ_tdst_GameObject* GroupOf(OBJ_tdst_GameObject* bird)
    {
        OBJ_tdst_GameObject* g = Scripted(SpawnGroup_Vars);
        GiveModel(g, Birds_C_SornBirdGroupModel);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(g), SpawnGroupVar("mi_Capacity")) = 10;
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(g), SpawnGroupVar("mi_GroupCount")) = 1;
        *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(g), SpawnGroupVar("mo_GroupMembers")) = bird;
        Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Leader") = g;
        Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Group") = g;
        Sb<int32_t>(bird, "mi_FromGroup") = 1;
        return g;
    }
    static int32_t Hurt(OBJ_tdst_GameObject* bird, int32_t id, float damage, int32_t param = 0)
    {
        const AI_tdst_Message m = Msg(1, id, damage, param);
        return fn_SornBirdProcessHurt(bird, &m);
    }
    static int32_t Members(OBJ_tdst_GameObject* g)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(g), SpawnGroupVar("mi_GroupCount"));
    }
};
} // namespace

TEST_F(SornBirdTest, WeaponHitsThreeObjectsAnAttackOnceEach)
{
    OBJ_tdst_GameObject* bird = Bird();
    Sb<float>(bird, "mf_Damage") = 7.5f;
    BirdsDoubles::ActiveZones[bird] = 8;
    std::vector<OBJ_tdst_GameObject*> touched;
    for (int i = 0; i < 4; i++)
        touched.push_back(Touched());
    OBJ_tdst_GameObject* stone = Touched();
    BirdsDoubles::ZoneValue[stone] = 0x04;
    BirdsDoubles::Collected.push_back(bird);

    EXPECT_EQ(fn_CheckForWeaponCollision(bird), 3);
    for (int i = 0; i < 3; i++)
    {
        const auto hits = Held(touched[size_t(i)], 1, SornBird_C_HitId);
        ASSERT_EQ(hits.size(), 1u) << i;
        EXPECT_EQ(hits[0].f_ValueA, 7.5f);
        EXPECT_EQ(hits[0].pst_Sender.Get(), bird);
    }
    EXPECT_TRUE(Held(touched[3], 1, SornBird_C_HitId).empty());
    EXPECT_TRUE(Held(stone, 1, SornBird_C_HitId).empty());
    EXPECT_TRUE(Logged("SornBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring "
                       "excedent ones"));
    // The same attack again hits nobody twice; a new attack may hit the fourth.
    EXPECT_EQ(fn_CheckForWeaponCollision(bird), 3);
    EXPECT_EQ(Held(touched[0], 1, SornBird_C_HitId).size(), 1u);
    fn_SornBirdClearHitList(bird);
    BirdsDoubles::Collected = {touched[3]};
    EXPECT_EQ(fn_CheckForWeaponCollision(bird), 1);
    EXPECT_EQ(Held(touched[3], 1, SornBird_C_HitId).size(), 1u);
    // Without the attack zone nothing is hit.
    fn_SornBirdClearHitList(bird);
    BirdsDoubles::ActiveZones[bird] = 0;
    EXPECT_EQ(fn_CheckForWeaponCollision(bird), 0);
}

TEST_F(SornBirdTest, HurtsThatChangeNoLife)
{
    struct Case
    {
        const char* what;
        int32_t state, id, param, answer;
        uint32_t track;
    };
    const Case cases[] = {
        {"frozen", SornBird_C_StateFrozen, 0x0001, 0, 1, 0},
        {"slowed", 0, 0x0002, 0, 0, 0},
        {"ignored", 0, 0x0001, 64, 0, 0},
        {"stunned", 0, 0x0006, 0, 1, Birds_C_Key_SornBird_StunEnd},
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
        Sb<int32_t>(bird, "mi_BirdState") = c.state;
        EXPECT_EQ(Hurt(bird, c.id, 5.0f, c.param), c.answer) << c.what;
        EXPECT_EQ(Sb<float>(bird, "mf_Life"), 20.0f) << c.what;
        EXPECT_EQ(Track(bird, 2), c.track ? Fn(c.track) : nullptr) << c.what;
    }
}

TEST_F(SornBirdTest, StunOnAStunnedBirdTakesItFromItsGroup)
{
    OBJ_tdst_GameObject* bird = Bird();
    OBJ_tdst_GameObject* group = GroupOf(bird);
    Sb<int32_t>(bird, "mi_BirdState") = SornBird_C_StateStunned;
    EXPECT_EQ(Hurt(bird, 0x0006, 5.0f), 0);
    EXPECT_EQ(Track(bird, 2), Fn(SornBird_C_KeyStunnedAgain));
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Leader").Get(), nullptr);
    EXPECT_EQ(Members(group), 0);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_BirdState"), SornBird_C_StateStunned);
}

TEST_F(SornBirdTest, KilledInTheAirWithAndWithoutAGroup)
{
    OBJ_tdst_GameObject* grouped = Bird({0, 0, 3}, 5.0f);
    OBJ_tdst_GameObject* group = GroupOf(grouped);
    EXPECT_EQ(Hurt(grouped, 0x0001, 9.0f), 0);
    EXPECT_EQ(Sb<float>(grouped, "mf_Life"), 0.0f);
    EXPECT_EQ(BirdsDoubles::Force[grouped].z, -10.0f);
    EXPECT_EQ(Track(grouped, 2), Fn(SornBird_C_KeyDeath));
    EXPECT_EQ(Members(group), 0);
    EXPECT_EQ(BirdsDoubles::RewindCuts, std::vector<float>{2.0f});

    OBJ_tdst_GameObject* lone = Bird({0, 0, 3}, 5.0f);
    EXPECT_EQ(Hurt(lone, 0x0001, 9.0f), 1);
    EXPECT_EQ(BirdsDoubles::Force[lone].z, -20.0f);
    EXPECT_EQ(Track(lone, 2), Fn(Birds_C_Key_SornBird_Descend));
    EXPECT_EQ(Sb<int32_t>(lone, "mi_Mode"), SornBird_C_ModeDown);
    // Already down: a further hurt changes nothing.
    EXPECT_EQ(Hurt(lone, 0x0001, 9.0f), 0);
    EXPECT_EQ(Track(lone, 2), Fn(Birds_C_Key_SornBird_Descend));
}

TEST_F(SornBirdTest, DescentLandsOrVanishesAfterThreeSeconds)
{
    OBJ_tdst_GameObject* falls = Bird({0, 0, 3}, 5.0f);
    OBJ_tdst_GameObject* lands = Bird({0, 0, 3}, 5.0f);
    Hurt(falls, 0x0001, 9.0f);
    Hurt(lands, 0x0001, 9.0f);
    SetClock(102.9f, 1.0f / 60.0f);
    BirdsDoubles::Reports[lands][64] = BirdsDoubles::Geometry;
    m_Bench->Frame();
    EXPECT_EQ(Sb<int32_t>(lands, "mi_BirdState"), SornBird_C_StateGround);
    EXPECT_EQ(Sb<int32_t>(lands, "mi_Phase"), 402);
    EXPECT_EQ(Track(lands, 2), Fn(SornBird_C_KeyOnGround));
    EXPECT_NE(Sb<int32_t>(falls, "mi_Mode"), SornBird_C_ModeVanished);

    SetClock(103.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Sb<int32_t>(falls, "mi_Mode"), SornBird_C_ModeVanished);
    EXPECT_EQ(Sb<int32_t>(falls, "mi_Phase"), 600);
}

TEST_F(SornBirdTest, KnockedDownLandsOrDies)
{
    BirdsDoubles::Floor = true;
    OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
    EXPECT_EQ(Hurt(bird, 0x0301, 5.0f), 1);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_BirdState"), SornBird_C_StateGround);
    EXPECT_EQ(Track(bird, 2), Fn(SornBird_C_KeyOnGround));
    EXPECT_EQ(Pos(bird).z, 0.0f);
    EXPECT_EQ(Hurt(bird, 0x0301, 50.0f), 1);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_BirdState"), SornBird_C_StateDying);
    EXPECT_EQ(Track(bird, 2), Fn(SornBird_C_KeyDeath));
}

TEST_F(SornBirdTest, HurtInTheAirFromBehindOrAbove)
{
    Place(m_Hero, {10, 0, 0});
    OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
    Sb<MATH_tdst_Vector>(bird, "mv_Facing") = {-1, 0, 0};
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 21);
    Sb<MATH_tdst_Vector>(bird, "mv_Facing") = {1, 0, 0};
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 5) << "no ground within 3";
    BirdsDoubles::Floor = true;
    BirdsDoubles::FloorZ = 1.5f;
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 22);
    EXPECT_EQ(Pos(bird).z, 1.5f);
    EXPECT_EQ(Track(bird, 2), Fn(Birds_C_Key_SornBird_HurtRecover));
}

TEST_F(SornBirdTest, AttackOrderTakesTheSideOfItsGroupValue)
{
    OBJ_tdst_GameObject* leader = m_Bench->Plain(m_NextKey++);
    for (const auto& [side, hit, a, b] : {std::tuple{1, 30, 32, 33}, std::tuple{2, 34, 33, 32}})
    {
        OBJ_tdst_GameObject* bird = Bird();
        Sb<int32_t>(bird, "mi_GroupValue") = side;
        const AI_tdst_Message m = Msg(2, 550, 4.0f, 0, leader);
        EXPECT_EQ(fn_SornBirdProcessOrder(bird, &m), 0);
        EXPECT_EQ(Sb<int32_t>(bird, "mi_ActionHit"), hit);
        EXPECT_EQ(Sb<int32_t>(bird, "mi_ActionSideA"), a);
        EXPECT_EQ(Sb<int32_t>(bird, "mi_ActionSideB"), b);
        EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornBird_C_ModeAttack);
        EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Leader").Get(), leader);
        EXPECT_EQ(Track(bird, 2), Fn(SornBird_C_KeyOrdered));
        const float wait = Sb<float>(bird, "mf_WaitDuration");
        EXPECT_TRUE(wait >= 2.0f && wait <= 4.0f) << wait;
    }
}

TEST_F(SornBirdTest, ReleaseOnlyFromItsLeader)
{
    OBJ_tdst_GameObject* leader = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* other = m_Bench->Plain(m_NextKey++);
    OBJ_tdst_GameObject* bird = Bird();
    Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Leader") = leader;
    const AI_tdst_Message stranger = Msg(2, 527, 0.0f, 0, other), own = Msg(2, 527, 0.0f, 0, leader);
    fn_SornBirdProcessOrder(bird, &stranger);
    EXPECT_NE(Sb<int32_t>(bird, "mi_Mode"), SornBird_C_ModeVanished);
    fn_SornBirdProcessOrder(bird, &own);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornBird_C_ModeVanished);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Phase"), 600);
}

TEST_F(SornBirdTest, SideAttackOfSideTwoLooksBackAndBumps)
{
    OBJ_tdst_GameObject* bird = Bird();
    OBJ_tdst_GameObject* neighbour = Bird({-1, 0, 3});
    const MATH_tdst_Vector sight = {1, 0, 0}, up = {0, 0, 1};
    AI_OBJSetSightAndUp(bird, &sight, &up);
    AI_OBJSetSightAndUp(neighbour, &sight, &up);
    Sb<int32_t>(bird, "mi_GroupValue") = 2;
    Sb<int32_t>(bird, "mi_ActionHit") = 34;
    Sb<int32_t>(bird, "mi_ActionSideA") = 33;
    BirdsDoubles::SideHit = neighbour;
    BirdsDoubles::ActionDone[bird] = true;
    Run(bird, Birds_C_Key_SornBird_SideAttack);
    EXPECT_LT(BirdsDoubles::LastSideRay.x, 0.0f) << "backward";
    EXPECT_NEAR(std::fabs(BirdsDoubles::LastSideRay.x), 1.5f, 1e-5f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 34);
    EXPECT_EQ(Track(bird, 2), Fn(Birds_C_Key_SornBird_BumpAttack));
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_BumpedBird").Get(), neighbour);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_SideAttackCount"), 1);

    // Half a second on the neighbour is bumped and takes our side move.
    SetClock(100.5f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(BirdsDoubles::Action[neighbour], 37);
    EXPECT_EQ(Sb<int32_t>(neighbour, "mi_ActionSideA"), 33);
    EXPECT_EQ(Sb<float>(neighbour, "mf_WaitDuration"), 2.0f);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_BumpedBird").Get(), nullptr);
}

TEST_F(SornBirdTest, ForcedDeathOnlyForABirdOfAGroup)
{
    OBJ_tdst_GameObject* lone = Bird();
    fn_SornBirdDie(lone, 1);
    EXPECT_EQ(BirdsDoubles::RewindCuts, std::vector<float>{2.0f});
    EXPECT_EQ(Sb<int32_t>(lone, "mi_Mode"), 0);
    EXPECT_EQ(Track(lone, 2), nullptr);

    OBJ_tdst_GameObject* grouped = Bird();
    OBJ_tdst_GameObject* group = GroupOf(grouped);
    fn_SornBirdDie(grouped, 0);
    EXPECT_EQ(BirdsDoubles::RewindCuts.size(), 1u);
    EXPECT_EQ(Sb<int32_t>(grouped, "mi_Mode"), SornBird_C_ModeDown);
    EXPECT_EQ(Sb<int32_t>(grouped, "mi_Phase"), 401);
    EXPECT_EQ(BirdsDoubles::Force[grouped].z, -10.0f);
    EXPECT_EQ(Track(grouped, 2), Fn(SornBird_C_KeyDeath));
    EXPECT_EQ(Members(group), 0);
}

TEST_F(SornBirdTest, GroupWakesOnASpawnReportNamingNoBird)
{
    const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornBird_KeyList(), SpawnGroup_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
    OBJ_tdst_GameObject* group = Scripted(SpawnGroup_Vars);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(group), SpawnGroupVar("mi_Capacity")) = 10;
    fix::ScriptBench::SetTrack(group, 0, SpawnGroup_C_Key_SpawnGroup_Messages);
    OBJ_tdst_GameObject* spawner = m_Bench->Plain(m_NextKey++);
    Send(group, Msg(Spawner_C_Msg_NewMember.i_Type, Spawner_C_Msg_NewMember.i_Id, 0.0f, 0, spawner,
                    m_Bench->Plain(m_NextKey++)));
    m_Bench->Frame();
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(group), SpawnGroupVar("mo_Spawner"))->Get(),
              spawner);
    EXPECT_EQ(Members(group), 0);
    EXPECT_EQ(Track(group, 2), Fn(SpawnGroup_C_Key_SpawnGroup_Waiting));
}

TEST_F(SornBirdTest, StateAndFightFromTheGroup)
{
    OBJ_tdst_GameObject* bird = Bird();
    Sb<int32_t>(bird, "mi_BirdState") = SornBird_C_StateStunned;
    EXPECT_EQ(fn_SornBirdGetState(bird), SornBird_C_StateStunned);
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 0) << "no group";
    OBJ_tdst_GameObject* group = GroupOf(bird);
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 0) << "held back";
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(group), SpawnGroupVar("mo_SentMembers")) = bird;
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 1);
    fn_SornBirdForgetObject(bird, group);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Leader").Get(), nullptr);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_Group").Get(), nullptr);
}

TEST_F(SornBirdTest, TimedStatesMoveOnWhenTheirActionEnds)
{
    struct Case
    {
        uint32_t state, next;
        int32_t mode, birdState;
    };
    const Case cases[] = {
        {Birds_C_Key_SornBird_HurtRecover, SornBird_C_KeyCruise, SornBird_C_ModeFlying, SornBird_C_StateFlying},
        {Birds_C_Key_SornBird_StunEnd, SornBird_C_KeyOnGround, 0, SornBird_C_StateGround},
        {Birds_C_Key_SornBird_Retrieved, SornBird_C_KeyCaught, SornBird_C_ModeDown, SornBird_C_StateStunned},
        {Birds_C_Key_SornBird_RetrievedStanding, SornBird_C_KeyCaught, SornBird_C_ModeDown, SornBird_C_StateStunned},
    };
    std::vector<OBJ_tdst_GameObject*> birds;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* b = Bird();
        Sb<int32_t>(b, "mi_BirdState") = SornBird_C_StateStunned;
        Sb<float>(b, "mf_WaitMin") = Sb<float>(b, "mf_WaitMax") = 1.5f;
        fix::ScriptBench::SetTrack(b, 2, c.state);
        birds.push_back(b);
    }
    m_Bench->Frame();
    for (size_t i = 0; i < birds.size(); i++)
        EXPECT_EQ(Track(birds[i], 2), Fn(cases[i].state)) << i << " waits for its action";
    for (OBJ_tdst_GameObject* b : birds)
        BirdsDoubles::ActionDone[b] = true;
    m_Bench->Frame();
    for (size_t i = 0; i < birds.size(); i++)
    {
        EXPECT_EQ(Track(birds[i], 2), Fn(cases[i].next)) << i;
        EXPECT_EQ(Sb<int32_t>(birds[i], "mi_Mode"), cases[i].mode) << i;
        EXPECT_EQ(Sb<int32_t>(birds[i], "mi_BirdState"), cases[i].birdState) << i;
    }
    EXPECT_EQ(Sb<float>(birds[0], "mf_WaitDuration"), 1.5f);
    EXPECT_TRUE(Logged("SornBird retrieved without a request"));
}

TEST_F(SornBirdTest, WaitThenTakeOff)
{
    OBJ_tdst_GameObject* bird = Bird();
    Sb<float>(bird, "mt_StateStart") = 100.0f;
    Sb<float>(bird, "mf_WaitDuration") = 2.0f;
    fix::ScriptBench::SetTrack(bird, 2, Birds_C_Key_SornBird_WaitToTakeOff);
    SetClock(101.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Track(bird, 2), Fn(Birds_C_Key_SornBird_WaitToTakeOff));
    SetClock(102.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Track(bird, 2), Fn(SornBird_C_KeyTakeOff));
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornBird_C_ModeTakeOff);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Phase"), 200);
    EXPECT_EQ(BirdsDoubles::Action[bird], 2);
}

TEST_F(SornBirdTest, DiveHitsTheHeroOrMissesAtAWall)
{
    OBJ_tdst_GameObject* hits = Bird({0, 0, 3});
    OBJ_tdst_GameObject* misses = Bird({5, 0, 3});
    BirdsDoubles::Reports[hits][128] = m_Hero;
    BirdsDoubles::Reports[misses][128] = BirdsDoubles::Geometry;
    Sb<MATH_tdst_Vector>(misses, "mv_RefPoint") = {0, 0, 3};
    fix::ScriptBench::SetTrack(hits, 2, Birds_C_Key_SornBird_Dive);
    fix::ScriptBench::SetTrack(misses, 2, Birds_C_Key_SornBird_Dive);
    m_Bench->Frame();
    EXPECT_EQ(Sb<int32_t>(hits, "mi_Phase"), 302);
    EXPECT_EQ(Track(misses, 2), Fn(SornBird_C_KeyMissed));
    EXPECT_EQ(BirdsDoubles::Action[misses], 13);
    // The dive gathers speed away from where it started.
    EXPECT_NEAR(BirdsDoubles::Speed[misses].x, 20.0f / 60.0f, 1e-5f);
}
