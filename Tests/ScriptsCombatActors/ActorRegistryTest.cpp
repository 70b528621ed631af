// The actor registry: packed lists of three types, the flag word and its
// owner-key record, and the states that prepare, start and release it.
#include "ActorsBench.h"
#include "GameFlowManagers.h"
#include "ScriptVarsWriter.h"

namespace
{
class ActorRegistry : public ActorsBench
{
protected:
    // Reads the stored count itself, so a test compares what adding and removing left in the
    // registry's variables. Types index the array directly, from 0.
    int32_t Count(int32_t type) { return Reg<int32_t>("mi_ActiveCount", static_cast<uint32_t>(type)); }
};
} // namespace

TEST(ActorVarsFile, TheRegistryAndTheSpawnerWriteTheirVariablesFiles)
{
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Actor_Vars)));
    EXPECT_NO_THROW(fix::WriteVars(fix::VarsFileOf(Spawner_Vars)));
    // Both ends are compared exactly, so a change to either table that moves its end fails here.
    EXPECT_EQ(SCR_ul_VarsEnd(Actor_Vars), 1480u);
    EXPECT_EQ(SCR_ul_VarsEnd(Spawner_Vars), 1528u);
}

TEST_F(ActorRegistry, FiftyFillATypeAndRemovalKeepsItPacked)
{
    std::vector<OBJ_tdst_GameObject*> actors;
    for (int32_t i = 0; i < Actor_C_PerType; i++)
    {
        actors.push_back(Actor());
        fn_AddActor(m_Registry, actors.back(), 1);
    }
    // The loop fills up to Actor_C_PerType while the checks use the literal 50, so changing the
    // capacity means changing these numbers and the indices 9 and 49 below.
    EXPECT_EQ(Count(1), 50);
    m_Bench->Log.clear();
    OBJ_tdst_GameObject* extra = Actor();
    fn_AddActor(m_Registry, extra, 1);
    EXPECT_TRUE(Logged("The {Actor_Manager} is FULL. No more actor can be added"));
    EXPECT_EQ(Count(1), 50);

    // The last entry fills the hole: with 50 listed, removing index 9 moves the actor from index
    // 49 there and empties 49. Order is therefore not kept, and an index held across a removal may
    // name another actor.
    fn_RemoveActor(m_Registry, actors[9], 1);
    EXPECT_EQ(Count(1), 49);
    EXPECT_EQ(Active(1, 9), actors[49]);
    EXPECT_EQ(Active(1, 49), nullptr);
    // Not listed: nothing changes, nothing is said.
    m_Bench->Log.clear();
    fn_RemoveActor(m_Registry, actors[9], 1);
    // actors[0] is still listed, but under type 1; a removal looks only at the type it is given.
    fn_RemoveActor(m_Registry, actors[0], 0);
    EXPECT_EQ(Count(1), 49);
    EXPECT_EQ(Count(0), 0);
    EXPECT_TRUE(m_Bench->Log.empty());
    // The freed place takes the next one.
    fn_AddActor(m_Registry, extra, 1);
    EXPECT_EQ(Active(1, 49), extra);
}

TEST_F(ActorRegistry, DuplicatesAndBadTypesAreRefused)
{
    OBJ_tdst_GameObject* a = Actor();
    // The second add of the same actor to the same type must leave the count at 1 and log the
    // refusal.
    fn_AddActor(m_Registry, a, 2);
    fn_AddActor(m_Registry, a, 2);
    EXPECT_TRUE(Logged("The Actor is already in the Actor_Manager"));
    EXPECT_EQ(Count(2), 1);
    // An actor the level data lists as inactive is not added either.
    OBJ_tdst_GameObject* sleeping = Actor();
    Reg<Ptr32<OBJ_tdst_GameObject>>("mo_InactiveActors", 0) = sleeping;
    // Entry and count are written together, since the inactive list is filled here by hand and not
    // through fn_AddActor.
    Reg<int32_t>("mi_InactiveCount", 0) = 1;
    m_Bench->Log.clear();
    fn_AddActor(m_Registry, sleeping, 0);
    EXPECT_TRUE(Logged("The Actor is already in the Actor_Manager with the inactive actors"));
    EXPECT_EQ(Count(0), 0);
    // Removal reaches the inactive list too: its count for type 0 drops from 1 to 0 although the
    // actor was never active.
    fn_RemoveActor(m_Registry, sleeping, 0);
    EXPECT_EQ(Reg<int32_t>("mi_InactiveCount", 0), 0);

    // Valid types are 0 to 2, so these are the first value past each end.
    for (int32_t type : {3, -1})
    {
        m_Bench->Log.clear();
        fn_AddActor(m_Registry, Actor(), type);
        EXPECT_TRUE(Logged("Type Out of Bound")) << type;
    }
    // Only the single entry of type 2 is left: 0 + 0 + 1.
    EXPECT_EQ(Count(0) + Count(1) + Count(2), 1);
}

TEST_F(ActorRegistry, TheListInPlaceHoldsTheEntriesOfItsTypeWithinTheBounds)
{
    OBJ_tdst_GameObject* a = Actor();
    OBJ_tdst_GameObject* b = Actor();
    OBJ_tdst_GameObject* c = Actor();
    fn_AddActor(m_Registry, a, 1);
    fn_AddActor(m_Registry, b, 1);
    fn_AddActor(m_Registry, c, 2);
    // Removing the first of two moves b from index 1 to index 0, where the list is read below.
    fn_RemoveActor(m_Registry, a, 1);
    int32_t n = -1;
    const Ptr32<OBJ_tdst_GameObject>* listed = fn_pst_ActiveActors(m_Registry, 1, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(listed[0].Get(), b);
    listed = fn_pst_ActiveActors(m_Registry, 2, &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(listed[0].Get(), c);
    // A count out of range in the data reads as the list's bounds.
    Reg<int32_t>("mi_ActiveCount", 1) = 70;
    fn_pst_ActiveActors(m_Registry, 1, &n);
    EXPECT_EQ(n, Actor_C_PerType);
    Reg<int32_t>("mi_ActiveCount", 1) = -4;
    fn_pst_ActiveActors(m_Registry, 1, &n);
    EXPECT_EQ(n, 0);
    for (int32_t type : {3, -1})
    {
        // Starting from -1 shows that the function writes the 0 itself, even when it returns null.
        n = -1;
        EXPECT_EQ(fn_pst_ActiveActors(m_Registry, type, &n), nullptr) << type;
        EXPECT_EQ(n, 0) << type;
    }
    n = -1;
    EXPECT_EQ(fn_pst_ActiveActors(nullptr, 1, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(ActorRegistry, PreparingEmptiesTheListsAndTheirCounts)
{
    OBJ_tdst_GameObject* state = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    // Data that keeps counts without entries would let lists run past 50.
    Reg<Ptr32<OBJ_tdst_GameObject>>("mo_ActiveActors", 3) = Actor();
    // The stray entry lies in the list of type 0 and the bad count belongs to type 1, so preparing
    // has to reset more than one type.
    Reg<int32_t>("mi_ActiveCount", 1) = 60;
    fix::ScriptBench::SetTrack(m_Registry, 1, Actor_C_Key_st_Actor_Manager_Prepare);
    m_Bench->Frame();
    EXPECT_EQ(Active(0, 3), nullptr);
    EXPECT_EQ(Count(1), 0);
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_ActorRegistryPrepared")),
              1);
    // Fifty adds fit only if the count really restarted at 0; a leftover 60 would count as full.
    for (int32_t i = 0; i < Actor_C_PerType; i++)
        fn_AddActor(m_Registry, Actor(), 1);
    EXPECT_EQ(Count(1), 50);

    // Released: the ready flag drops and the flag word is kept.
    Reg<int32_t>("mk_FlagsOwnerKey") = 0x0E01F0F0;
    Reg<int32_t>("mi_Flags") = 0x2a;
    fix::ScriptBench::SetTrack(m_Registry, 1, Actor_C_Key_st_Actor_Manager_Release);
    m_Bench->Frame();
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(state), SCR_Var(GameState_Vars, "mi_ActorRegistryPrepared")),
              0);
    // This shows only that a record exists under the owner key; the saved value is checked in the
    // flag test below.
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(0x0E01F0F0));
}

TEST_F(ActorRegistry, FlagsWrapAtThirtyTwoAndLiveInTheOwnerKeyRecord)
{
    int32_t set = 0;
    // Flag 33 and flag 1 share a bit, as 33 - 32 = 1. It is set through one number and read
    // through the other, then cleared and read the opposite way round.
    fn_SetActorManagerFlag(m_Registry, 33, 1);
    fn_bTestActorManagerFlag(m_Registry, &set, 1);
    EXPECT_NE(set, 0);
    fn_SetActorManagerFlag(m_Registry, 1, 0);
    fn_bTestActorManagerFlag(m_Registry, &set, 33);
    EXPECT_EQ(set, 0);

    // Key -1: nothing saved, nothing loaded.
    Reg<int32_t>("mi_Flags") = 0x80;
    fn_SaveActorManagerFlags(m_Registry);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), 0u);

    Reg<int32_t>("mk_FlagsOwnerKey") = 0x0E01F0F1;
    fn_SaveActorManagerFlags(m_Registry);
    // The word is zeroed between saving and loading, so the 0x80 seen afterwards can only come
    // from the record.
    Reg<int32_t>("mi_Flags") = 0;
    fn_LoadActorManagerFlags(m_Registry);
    EXPECT_EQ(Reg<int32_t>("mi_Flags"), 0x80);
}

TEST_F(ActorRegistry, TheWaitStateHoldsItsTrackForTheDelay)
{
    Reg<int32_t>("mb_UseDelay") = 1;
    Reg<float>("mf_Delay") = 1.0f;
    // One frame of the delay state stores the current time, 100, as the start and puts the wait
    // state on the same track, where it stays because the 1 second has not passed.
    fix::ScriptBench::SetTrack(m_Registry, 1, Actor_C_Key_st_Actor_Manager_Delay);
    m_Bench->Frame();
    EXPECT_FLOAT_EQ(Reg<float>("mf_DelayStart"), 100.0f);
    EXPECT_EQ(AI_pst_FunctionOfKey(Actor_C_Key_st_Actor_Manager_Wait),
              fix::ScriptBench::Instance(m_Registry)->apst_Tracks[1].Get());
}

TEST_F(ActorRegistry, AVolumeHurtsTheActorsOfEveryTypeInsideIt)
{
    OBJ_tdst_GameObject* volume = Actor();
    // One actor for each type, all with x below the limit of 1.0 set further down; the one at 2.0
    // shares type 1 with an inside actor, so that list holds both cases.
    OBJ_tdst_GameObject* inside[3] = {At(0.0f, 0.0f, 0.0f, 0), At(0.5f, 0.0f, 0.0f, 0), At(0.9f, 0.0f, 0.0f, 0)};
    OBJ_tdst_GameObject* outside = At(2.0f, 0.0f, 0.0f, 0);
    for (int32_t t = 0; t < Actor_C_Types; t++)
        fn_AddActor(m_Registry, inside[t], t);
    fn_AddActor(m_Registry, outside, 1);
    ActorsDoubles::Containing = {volume};
    ActorsDoubles::ContainX = 1.0f;
    // The result is the number of actors hurt, one from each of the three types.
    EXPECT_EQ(fn_iHurtActorsInVolume(m_Registry, volume), 3);
    for (OBJ_tdst_GameObject* o : inside)
    {
        // Exactly one message each: an actor visited twice would fail here. The object it carries
        // is the receiving actor, not the volume.
        ASSERT_EQ(fix::ScriptBench::Messages(o).size(), 1u);
        EXPECT_EQ(fix::ScriptBench::Messages(o)[0].i_Id, 77);
        EXPECT_EQ(fix::ScriptBench::Messages(o)[0].pst_Object.Get(), o);
    }
    EXPECT_TRUE(fix::ScriptBench::Messages(outside).empty());
}
