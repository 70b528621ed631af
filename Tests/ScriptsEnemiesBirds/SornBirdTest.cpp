// The SornBird of the bird groups (the flying creature of model
// 0x33000908): its weapon test, its hurts and death, its group's orders,
// its side poke, its forced death, the procedures other scripts call and
// the bird group's registration.
#include "BirdsBench.h"
#include "SpawnGroupVars.h"
#include "Spawner.h"

#include <cmath>

namespace
{
// The id under which an object struck by the bird's weapon finds the hit in its box of type 1.
constexpr int32_t HitId = 16404;

// The tests mostly call one procedure or run one state on a bird whose variables were set by hand,
// and then read back its track, its variables and what BirdsDoubles recorded. Sb reaches the
// bird's variables; the group's go through SpawnGroupVar.
class SornBirdTest : public BirdsBench
{
protected:
    // An object the bird's attack zone touches, hurtable by its zone 2.
    OBJ_tdst_GameObject* Touched()
    {
        OBJ_tdst_GameObject* o = Scripted(SornFlyer_Vars);
        BirdsDoubles::ZoneValue[o] = 0x01;
        // The weapon test takes its candidates from this list in order, so the order of the calls
        // decides who is hit first.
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
        // The link has two sides, the group's member list above and the bird's own references
        // here. Both are written by hand, and tests of leaving check that both are undone.
        Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_OwnerGroup") = g;
        Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_PlaceGroup") = g;
        // A bird from this helper differs from a lone one in this flag as well as in its group;
        // keep that in mind when comparing their deaths.
        Sb<int32_t>(bird, "mb_KnockDownDies") = 1;
        return g;
    }
    // The rewind manager, so that a death cuts its history.
    void WithRewindManager()
    {
        m_Bench->Plain(Birds_C_RewindManagerKey);
        // Counts up as a world load would, so that the manager just made is looked up afresh.
        AI_gul_WorldLoadCounter++;
    }
    static int32_t Hurt(OBJ_tdst_GameObject* bird, int32_t id, float damage, int32_t param = 0)
    {
        const AI_tdst_Message m = Msg(1, id, damage, param);
        // Starts at -1, which is neither answer, so a procedure that leaves its output untouched
        // is told apart from one that writes 0 or 1.
        int32_t handled = -1;
        fn_SornFlyerHurt(bird, &handled, &m);
        return handled;
    }
    static int32_t Weapon(OBJ_tdst_GameObject* bird)
    {
        int32_t hits = -1;
        fn_CheckForWeaponCollision(bird, &hits);
        return hits;
    }
    static int32_t Members(OBJ_tdst_GameObject* g)
    {
        // The group's own count, which has to drop when a bird dies or leaves.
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
    // The helper gives it zone value 0x01; the next line changes that to 0x04, so the stone is
    // touched but cannot be hurt.
    OBJ_tdst_GameObject* stone = Touched();
    BirdsDoubles::ZoneValue[stone] = 0x04;
    BirdsDoubles::Collected.push_back(bird);

    // Four hurtable objects are touched but an attack keeps three, so the first three in the list
    // get the message and the fourth causes the log line.
    EXPECT_EQ(Weapon(bird), 3);
    for (int i = 0; i < 3; i++)
    {
        const auto hits = Held(touched[size_t(i)], 1, HitId);
        ASSERT_EQ(hits.size(), 1u) << i;
        EXPECT_EQ(hits[0].f_ValueA, 7.5f);
        // The sender is the bird itself, and the damage is taken from its mf_Damage.
        EXPECT_EQ(hits[0].pst_Sender.Get(), bird);
    }
    EXPECT_TRUE(Held(touched[3], 1, HitId).empty());
    EXPECT_TRUE(Held(stone, 1, HitId).empty());
    EXPECT_TRUE(Logged("SornBird->fn_CheckForWeaponCollision : Too many objects hit during this attack. Ignoring "
                       "excedent ones"));
    // The same attack again hits nobody twice (the bats' entry point leads
    // to the same test); a new attack may hit the fourth.
    EXPECT_EQ(fn_CheckForWeaponCollision(bird), 3);
    // The second call returned 3 though it sent nothing: the result counts the objects hit during
    // the whole attack, not the new hits of one call.
    EXPECT_EQ(Held(touched[0], 1, HitId).size(), 1u);
    // Clears the list of objects already hit. Without it the three places stay taken and the
    // fourth object could not be hit.
    fn_ResetWeaponHits(bird);
    BirdsDoubles::Collected = {touched[3]};
    EXPECT_EQ(Weapon(bird), 1);
    EXPECT_EQ(Held(touched[3], 1, HitId).size(), 1u);
    // Without the attack zone nothing is hit.
    fn_ResetWeaponHits(bird);
    BirdsDoubles::ActiveZones[bird] = 0;
    EXPECT_EQ(Weapon(bird), 0);
}

TEST_F(SornBirdTest, StunOnAStunnedBirdTakesItFromItsGroup)
{
    OBJ_tdst_GameObject* bird = Bird();
    OBJ_tdst_GameObject* group = GroupOf(bird);
    // The bird is already struck, which is what turns this stun into its death.
    Sb<int32_t>(bird, "mi_Status") = SornFlyer_C_StatusStruck;
    EXPECT_EQ(Hurt(bird, 0x0006, 5.0f), 0);
    EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_Death));
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_OwnerGroup").Get(), nullptr);
    // The death state begins with the bird out of its group on both sides, while its status stays
    // struck.
    EXPECT_EQ(Members(group), 0);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Status"), SornFlyer_C_StatusStruck);
}

TEST_F(SornBirdTest, KilledInTheAirWithAndWithoutAGroup)
{
    WithRewindManager();
    // Life 5 against damage 9: the life stops at 0 instead of going to -4.
    OBJ_tdst_GameObject* grouped = Bird({0, 0, 3}, 5.0f);
    OBJ_tdst_GameObject* group = GroupOf(grouped);
    EXPECT_EQ(Hurt(grouped, 0x0001, 9.0f), 0);
    EXPECT_EQ(Sb<float>(grouped, "mf_Life"), 0.0f);
    EXPECT_EQ(BirdsDoubles::Force[grouped].z, -10.0f);
    // A grouped bird is knocked down with a downward force of 10 and the hurt answers 0; the lone
    // bird below falls with 20 and answers 1.
    EXPECT_EQ(Track(grouped, 2), Fn(Creature_C_Key_st_SornFlyer_KnockedDown));
    EXPECT_EQ(Members(group), 0);
    // One cut of 2 for the one death so far.
    EXPECT_EQ(BirdsDoubles::RewindCuts, std::vector<float>{2.0f});

    OBJ_tdst_GameObject* lone = Bird({0, 0, 3}, 5.0f);
    EXPECT_EQ(Hurt(lone, 0x0001, 9.0f), 1);
    EXPECT_EQ(BirdsDoubles::Force[lone].z, -20.0f);
    EXPECT_EQ(Track(lone, 2), Fn(Creature_C_Key_st_SornFlyer_Fall));
    EXPECT_EQ(Sb<int32_t>(lone, "mi_Mode"), SornFlyer_C_ModeDown);
    // Already down: a further hurt changes nothing.
    EXPECT_EQ(Hurt(lone, 0x0001, 9.0f), 0);
    EXPECT_EQ(Track(lone, 2), Fn(Creature_C_Key_st_SornFlyer_Fall));
}

TEST_F(SornBirdTest, FallLandsOrVanishesAfterThreeSeconds)
{
    OBJ_tdst_GameObject* falls = Bird({0, 0, 3}, 5.0f);
    OBJ_tdst_GameObject* lands = Bird({0, 0, 3}, 5.0f);
    // Both birds die in the air without a group, so both start the same fall at the bench's
    // starting clock of 100.
    Hurt(falls, 0x0001, 9.0f);
    Hurt(lands, 0x0001, 9.0f);
    SetClock(102.9f, 1.0f / 60.0f);
    // Only this bird reports contact with the geometry, at 2.9 seconds into the fall and so within
    // the limit of 3.
    BirdsDoubles::Reports[lands][64] = BirdsDoubles::Geometry;
    m_Bench->Frame();
    EXPECT_EQ(Sb<int32_t>(lands, "mi_Status"), SornFlyer_C_StatusHeld);
    EXPECT_EQ(Sb<int32_t>(lands, "mi_StateCode"), SornFlyer_C_CodeLanded);
    // Landing moves it to the held state, which ends the fall's time limit for it.
    EXPECT_EQ(Track(lands, 2), Fn(Creature_C_Key_st_SornFlyer_Held));
    EXPECT_NE(Sb<int32_t>(falls, "mi_Mode"), SornFlyer_C_ModeDead);

    // Exactly 3 seconds after the start: the limit itself already counts as run out, and the bird
    // that met no ground is dead.
    SetClock(103.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Sb<int32_t>(falls, "mi_Mode"), SornFlyer_C_ModeDead);
    EXPECT_EQ(Sb<int32_t>(falls, "mi_StateCode"), SornFlyer_C_CodeDead);
    EXPECT_EQ(Sb<int32_t>(lands, "mi_Mode"), SornFlyer_C_ModeDown) << "landed in time: it stays";
}

TEST_F(SornBirdTest, KnockedDownIsPutOnTheGroundBelow)
{
    BirdsDoubles::Floor = true;
    OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
    // Damage 5 leaves 15 of the 20 life, so this is a knock-down and not a kill. With ground
    // below, the bird goes straight to the held state at height 0 without falling first.
    EXPECT_EQ(Hurt(bird, 0x0301, 5.0f), 1);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Status"), SornFlyer_C_StatusHeld);
    EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_Held));
    EXPECT_EQ(Pos(bird).z, 0.0f);
}

TEST_F(SornBirdTest, HurtInTheAirFromBehindOrAbove)
{
    Place(m_Hero, {10, 0, 0});
    OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
    // The script's own copies of position and sight are written by hand, because no frame runs
    // here to refresh them.
    Sb<MATH_tdst_Vector>(bird, "mv_Pos") = {0, 0, 3};
    // The hero stands at x 10 and the bird looks towards negative x, so the hurt comes from behind
    // and plays action 21.
    Sb<MATH_tdst_Vector>(bird, "mv_Sight") = {-1, 0, 0};
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 21);
    // Now it faces the hero, and the choice depends on the ground below: none is found, so it
    // stays in the air with action 5.
    Sb<MATH_tdst_Vector>(bird, "mv_Sight") = {1, 0, 0};
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 5) << "no ground within 3";
    BirdsDoubles::Floor = true;
    // Ground at 1.5 is 1.5 below the bird and within the reach of 3, so it is set down there and
    // plays action 22.
    BirdsDoubles::FloorZ = 1.5f;
    Hurt(bird, 0x0001, 1.0f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 22);
    EXPECT_EQ(Pos(bird).z, 1.5f);
    EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_Struck));
}

TEST_F(SornBirdTest, PerchOrderTakesTheSideOfItsGroupValue)
{
    OBJ_tdst_GameObject* leader = m_Bench->Plain(m_NextKey++);
    // Side 2 swaps the idle and leave actions of side 1, 32 and 33, and has its own poke action,
    // 34 in place of 30.
    for (const auto& [side, poke, idle, leave] : {std::tuple{1, 30, 32, 33}, std::tuple{2, 34, 33, 32}})
    {
        OBJ_tdst_GameObject* bird = Bird();
        // Must be set before the order is sent, since the order picks the three actions from it.
        Sb<int32_t>(bird, "mi_PerchSide") = side;
        const AI_tdst_Message m = Msg(2, 550, SornFlyer_C_SpawnPerch, 0, leader);
        int32_t out = -1;
        fn_SornFlyerSpawnerMessage(bird, &out, &m);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(Sb<int32_t>(bird, "mi_PerchPokeAction"), poke) << side;
        EXPECT_EQ(Sb<int32_t>(bird, "mi_PerchIdleAction"), idle) << side;
        EXPECT_EQ(Sb<int32_t>(bird, "mi_PerchLeaveAction"), leave) << side;
        EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornFlyer_C_ModePerched);
        // The object named in the order becomes the bird's owner group.
        EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_OwnerGroup").Get(), leader);
        EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_PerchIdle));
        const float wait = Sb<float>(bird, "mf_WaitDuration");
        // The wait varies between 2 and 4, so only its range can be checked.
        EXPECT_TRUE(wait >= 2.0f && wait <= 4.0f) << wait;
    }
}

TEST_F(SornBirdTest, PokeOfSideTwoLooksBackAndMovesItsNeighbour)
{
    OBJ_tdst_GameObject* bird = Bird();
    OBJ_tdst_GameObject* neighbour = Bird({-1, 0, 3});
    const MATH_tdst_Vector sight = {1, 0, 0}, up = {0, 0, 1};
    AI_OBJSetSightAndUp(bird, &sight, &up);
    AI_OBJSetSightAndUp(neighbour, &sight, &up);
    // The neighbour is made a perched bird by hand, as no perch order is sent to it.
    Sb<int32_t>(neighbour, "mi_Mode") = SornFlyer_C_ModePerched;
    Sb<int32_t>(bird, "mi_PerchSide") = 2;
    // Normally chosen by the perch order; written here because the test goes straight to the poke
    // state.
    Sb<int32_t>(bird, "mi_PerchPokeAction") = 34;
    BirdsDoubles::SideHit = neighbour;
    // With the action already over, a single run goes through the whole poke: the ray, the
    // neighbour's push and the end of the cycle.
    BirdsDoubles::ActionDone[bird] = true;
    Run(bird, Creature_C_Key_st_SornFlyer_PerchPoke);

    MATH_tdst_Vector side{};
    AI_OBJGetHorizontal(bird, &side);
    const MATH_tdst_Vector ray = BirdsDoubles::LastSideRay;
    // The ray is the bird's horizontal axis times 1.5, with the sign turned for side 2.
    EXPECT_NEAR(ray.x, -1.5f * side.x, 1e-5f) << "backward";
    EXPECT_NEAR(ray.y, -1.5f * side.y, 1e-5f) << "backward";
    EXPECT_NEAR(std::hypot(ray.x, ray.y), 1.5f, 1e-5f);
    EXPECT_EQ(BirdsDoubles::Action[bird], 34);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_PerchCycles"), 1);
    // The reference to the neighbour is dropped at the end of the poke, so the next cycle has to
    // look for one again.
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_PerchNeighbour").Get(), nullptr);
    EXPECT_EQ(BirdsDoubles::Action[neighbour], 37);
    EXPECT_EQ(Sb<float>(neighbour, "mf_WaitDuration"), 2.0f);
    // The neighbour is moved from outside: the poking bird gives it its action, its wait of 2 and
    // its next state.
    EXPECT_EQ(Track(neighbour, 2), Fn(Creature_C_Key_st_SornFlyer_PerchPoked));
}

TEST_F(SornBirdTest, ForcedDeathOnlyForABirdOfAGroup)
{
    OBJ_tdst_GameObject* lone = Bird();
    // The second argument asks for the cut in the rewind history. It is made even though a bird
    // without a group is otherwise left alone, with mode 0 and no state.
    fn_SornBirdDie(lone, 1);
    EXPECT_EQ(BirdsDoubles::RewindCuts, std::vector<float>{2.0f});
    EXPECT_EQ(Sb<int32_t>(lone, "mi_Mode"), 0);
    EXPECT_EQ(Track(lone, 2), nullptr);

    OBJ_tdst_GameObject* grouped = Bird();
    OBJ_tdst_GameObject* group = GroupOf(grouped);
    fn_SornBirdDie(grouped, 0);
    // Called with 0, so no second cut is added to the one of the lone bird.
    EXPECT_EQ(BirdsDoubles::RewindCuts.size(), 1u);
    EXPECT_EQ(Sb<int32_t>(grouped, "mi_Mode"), SornFlyer_C_ModeDown);
    EXPECT_EQ(Sb<int32_t>(grouped, "mi_StateCode"), SornFlyer_C_CodeFalling);
    // The same force and state as for a grouped bird killed by a hurt.
    EXPECT_EQ(BirdsDoubles::Force[grouped].z, -10.0f);
    EXPECT_EQ(Track(grouped, 2), Fn(Creature_C_Key_st_SornFlyer_KnockedDown));
    EXPECT_EQ(Members(group), 0);
}

TEST_F(SornBirdTest, GroupWakesOnASpawnReportNamingNoBird)
{
    const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornFlyer_KeyList(), SpawnGroup_KeyList()};
    // The group's states are run by key further on, so the test stops here if the lists cannot be
    // installed.
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
    OBJ_tdst_GameObject* group = Scripted(SpawnGroup_Vars);
    *SCR_pVar<int32_t>(fix::ScriptBench::Vars(group), SpawnGroupVar("mi_Capacity")) = 10;
    fix::ScriptBench::SetTrack(group, 0, SpawnGroup_C_Key_SpawnGroup_Messages);
    OBJ_tdst_GameObject* spawner = m_Bench->Plain(m_NextKey++);
    // The object named as the new member is a plain one and not a bird. The group still takes the
    // sender as its spawner and starts waiting, but its count stays 0.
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
    Sb<int32_t>(bird, "mi_Status") = SornFlyer_C_StatusStruck;
    EXPECT_EQ(fn_SornBirdGetState(bird), SornFlyer_C_StatusStruck);
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 0) << "no group";
    OBJ_tdst_GameObject* group = GroupOf(bird);
    // Being in the group is not enough: the bird fights only once it is listed in mo_SentMembers.
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 0) << "held back";
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(group), SpawnGroupVar("mo_SentMembers")) = bird;
    EXPECT_EQ(fn_bSornBirdIsFighting(bird), 1);
    // Both references named this group, so both are cleared.
    fn_SornBirdForgetObject(bird, group);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_OwnerGroup").Get(), nullptr);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_PlaceGroup").Get(), nullptr);
}

TEST_F(SornBirdTest, TimedStatesMoveOnWhenTheirActionEnds)
{
    struct Case
    {
        // The state to start in and the one expected after its action, then the mode and status
        // expected with it.
        uint32_t state, next;
        int32_t mode, status;
    };
    const Case cases[] = {
        {Creature_C_Key_st_SornFlyer_Struck, Creature_C_Key_st_SornFlyer_Approach, SornFlyer_C_ModeAttack, 0},
        {Creature_C_Key_st_SornFlyer_KindSixHit, Creature_C_Key_st_SornFlyer_Held, 0, SornFlyer_C_StatusHeld},
        {Creature_C_Key_st_SornFlyer_Retrieved, Creature_C_Key_st_SornFlyer_Dying, SornFlyer_C_ModeDown,
         SornFlyer_C_StatusStruck},
        {Creature_C_Key_st_SornFlyer_RetrievedStanding, Creature_C_Key_st_SornFlyer_Dying, SornFlyer_C_ModeDown,
         SornFlyer_C_StatusStruck},
    };
    std::vector<OBJ_tdst_GameObject*> birds;
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* b = Bird();
        // Every bird starts as struck, so a status of 0 or held at the end shows that the state
        // changed it.
        Sb<int32_t>(b, "mi_Status") = SornFlyer_C_StatusStruck;
        // With equal bounds the drawn wait can only be 1.5, which lets the check at the end be
        // exact.
        Sb<float>(b, "mf_WaitMin") = Sb<float>(b, "mf_WaitMax") = 1.5f;
        fix::ScriptBench::SetTrack(b, 2, c.state);
        birds.push_back(b);
    }
    // This frame comes before the actions are reported as done, to show that no state moves on by
    // itself.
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
        // Only the bird leaving the struck state gets its status cleared to 0; the held one and
        // the two dying ones end with one set.
        EXPECT_EQ(Sb<int32_t>(birds[i], "mi_Status"), cases[i].status) << i;
    }
    EXPECT_EQ(Sb<float>(birds[0], "mf_WaitDuration"), 1.5f);
    // The retrieved states were started by hand with no request behind them, which is logged but
    // does not stop them from going on to the dying state.
    EXPECT_TRUE(Logged("SornFlyer : retrieved without a request"));
}

TEST_F(SornBirdTest, WaitThenTakeOff)
{
    OBJ_tdst_GameObject* bird = Bird();
    // The wait ends at 100 + 2 = 102. At 101.9 the bird must still wait, and at exactly 102 it
    // leaves.
    Sb<float>(bird, "mf_WaitStart") = 100.0f;
    Sb<float>(bird, "mf_WaitDuration") = 2.0f;
    fix::ScriptBench::SetTrack(bird, 2, Creature_C_Key_st_SornFlyer_TakeOff);
    SetClock(101.9f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_TakeOff));
    SetClock(102.0f, 1.0f / 60.0f);
    m_Bench->Frame();
    EXPECT_EQ(Track(bird, 2), Fn(Creature_C_Key_st_SornFlyer_NetFlight));
    // Taking off hands the bird to the flight along the network, with mode, state code and action
    // changed in the same frame.
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornFlyer_C_ModeNetwork);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_StateCode"), SornFlyer_C_CodeFlying);
    EXPECT_EQ(BirdsDoubles::Action[bird], 2);
}

TEST_F(SornBirdTest, RegistrationStatesJoinAndLeaveTheFight)
{
    OBJ_tdst_GameObject* bird = Bird();
    OBJ_tdst_GameObject* group = GroupOf(bird);
    Sb<int32_t>(bird, "mb_CombatRegister") = 1;
    // The state is run directly; one run must undo both sides of the link and leave the bird in
    // the down mode.
    Run(bird, Creature_C_Key_st_SornFlyer_Unregister);
    EXPECT_EQ(Sb<int32_t>(bird, "mi_Mode"), SornFlyer_C_ModeDown);
    EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(bird, "mo_OwnerGroup").Get(), nullptr);
    EXPECT_EQ(Members(group), 0);
}

TEST_F(SornBirdTest, GroupMessageRegistersUpToItsSlotsAndTurnsTheRestAway)
{
    const SCR_tdst_KeyList lists[] = {Combat_KeyList(), SornFlyer_KeyList(), SpawnGroup_KeyList()};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
    OBJ_tdst_GameObject* group = Scripted(SpawnGroup_Vars);
    GiveModel(group, Birds_C_SornBirdGroupModel);
    char* gv = fix::ScriptBench::Vars(group);
    // More slots than the lists hold: the eleventh value word would be the
    // group's hero, so ten birds at most.
    *SCR_pVar<int32_t>(gv, SpawnGroupVar("mi_NbSlots")) = 12;
    *SCR_pVar<int32_t>(gv, SpawnGroupVar("mi_BirdsFromSpawner")) = 1;
    // Values alternate 1, 2, 1, 2 by slot, so a bird given the value of a neighbouring slot would
    // show.
    for (uint32_t i = 0; i < uint32_t(SpawnGroup_C_MaxMembers); i++)
        *SCR_pVar<int32_t>(gv, SpawnGroupVar("mi_BirdValue"), i) = int32_t(i % 2 + 1);
    OBJ_tdst_GameObject* spawner = m_Bench->Plain(m_NextKey++);
    // Passes a message straight to the procedure, without the group's box or a frame.
    const auto Process = [&](const AI_tdst_Message& m)
    {
        int32_t out = -1;
        fn_SornBirdGroupProcessMessage(group, &out, &m);
        return out;
    };

    std::vector<OBJ_tdst_GameObject*> birds;
    // Two birds more than the lists hold, so both the accepted and the refused ones are seen.
    for (int i = 0; i < 12; i++)
    {
        OBJ_tdst_GameObject* b = Bird({0, 0, 3}, 70.0f);
        // Set before the message, so that its clearing for a refused bird can be told from a
        // leader never given.
        Sb<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Leader") = group;
        birds.push_back(b);
        // The answer is 1 for refused birds as well; only the bird's own variables tell whether it
        // was taken.
        EXPECT_EQ(Process(Msg(2, 526, 0.0f, 0, spawner, b)), 1) << i;
    }
    EXPECT_EQ(Members(group), SpawnGroup_C_MaxMembers);
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_Spawner"))->Get(), spawner);
    EXPECT_EQ(Track(group, 2), Fn(SpawnGroup_C_Key_SpawnGroup_Waiting));
    for (uint32_t i = 0; i < uint32_t(SpawnGroup_C_MaxMembers); i++)
    {
        OBJ_tdst_GameObject* b = birds[i];
        EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_Bird"), i)->Get(), b) << i;
        EXPECT_EQ(Sb<int32_t>(b, "mi_FromGroup"), 1) << i;
        EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(b, "mo_Group").Get(), group) << i;
        EXPECT_EQ(Sb<int32_t>(b, "mi_GroupValue"), int32_t(i % 2 + 1)) << i;
        // Joining replaces the life of 70, and the maximum with it, by 10.
        EXPECT_EQ(Sb<float>(b, "mf_Life"), 10.0f) << i;
        EXPECT_EQ(Sb<float>(b, "mf_LifeMax"), 10.0f) << i;
    }
    for (size_t i = size_t(SpawnGroup_C_MaxMembers); i < birds.size(); i++)
    {
        // A refused bird loses its leader but keeps its life of 70 and gets no group.
        EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(birds[i], "mo_Leader").Get(), nullptr) << "turned away " << i;
        EXPECT_EQ(Sb<Ptr32<OBJ_tdst_GameObject>>(birds[i], "mo_Group").Get(), nullptr) << i;
        EXPECT_EQ(Sb<float>(birds[i], "mf_Life"), 70.0f) << i;
    }
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_Hero"))->Get(), AI_AIGetMainActor(0))
        << "the hero's word is no bird value";

    // A bird's loss takes it out (out 0); other orders do nothing.
    EXPECT_EQ(Process(Msg(2, 525, 0.0f, 0, birds[0])), 0);
    EXPECT_EQ(Members(group), SpawnGroup_C_MaxMembers - 1);
    // The list closes up: the second bird moves to the first slot, so a slot number does not stay
    // with its bird after a loss.
    EXPECT_EQ(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(gv, SpawnGroupVar("mo_Bird"))->Get(), birds[1]);
    // The order names the last of the refused birds, which must not bring it into the place just
    // freed.
    EXPECT_EQ(Process(Msg(2, 550, 1.0f, 0, spawner, birds[11])), 0);
    EXPECT_EQ(Members(group), SpawnGroup_C_MaxMembers - 1);
}

TEST_F(SornBirdTest, HurtsThatTakeNoLife)
{
    struct Case
    {
        // The starting bird state, the id and parameter of the hurt, then the answer and the flags
        // expected.
        int32_t status, id, param, handled, flags;
    };
    const Case cases[] = {
        {SornFlyer_C_StatusFrozen, 0x0001, 0, 1, 0}, // frozen: answered, nothing else
        {0, 0x0001, 64, 0, 0},                       // parameter 64: ignored
        {0, 0x0002, 0, 0, 0x02},                     // kind 2: the hurt reaction only
    };
    for (const Case& c : cases)
    {
        OBJ_tdst_GameObject* bird = Bird({0, 0, 3}, 20.0f);
        Sb<int32_t>(bird, "mi_BirdState") = c.status;
        // Damage 50 is well above the life of 20, so a case that let it through would kill the
        // bird and could not go unnoticed.
        const AI_tdst_Message m = Msg(1, c.id, 50.0f, c.param);
        int32_t handled = -1;
        fn_SornBirdProcessHurt(bird, &handled, &m);
        EXPECT_EQ(handled, c.handled) << c.id << " " << c.param;
        EXPECT_EQ(Sb<float>(bird, "mf_Life"), 20.0f) << c.id << " " << c.param;
        EXPECT_EQ(Sb<int32_t>(bird, "mi_BirdFlags"), c.flags) << c.id << " " << c.param;
        // The state must come out as it went in, so a frozen bird stays frozen.
        EXPECT_EQ(Sb<int32_t>(bird, "mi_BirdState"), c.status) << c.id << " " << c.param;
        EXPECT_EQ(Track(bird, 2), nullptr) << c.id << " " << c.param;
    }
}
