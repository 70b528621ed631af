// What every family relies on: the compiled-script table made from key
// lists, tracks handed on by key, the execution order, level references,
// the procedure guard and the variables tables.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIinterp.h"
#include "AIobject.h"
#include "LOAdefs.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRkeys.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "SCRvars.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t KeyIdle = 0x0a000101;
constexpr uint32_t KeyWalk = 0x0a000102;
constexpr uint32_t KeyLost = 0x0a0001ff; // registered nowhere
constexpr uint32_t KeyCount = 0x0b000201;
constexpr uint32_t KeyReorder = 0x0b000202;
constexpr uint32_t LevelActor = 0xcc000431;
constexpr uint32_t LevelMissing = 0x08002717;

std::vector<std::string> g_Runs;
std::map<OBJ_tdst_GameObject*, int> g_Counts;

int32_t Idle()
{
    g_Runs.push_back("idle");
    // As a state routine does: the next state takes the track by key.
    AI_gpst_CurrentInstance->apst_Tracks[2] = AI_pst_FunctionOfKey(KeyWalk);
    return 1000;
}

int32_t Walk()
{
    g_Runs.push_back("walk");
    AI_gpst_CurrentInstance->apst_Tracks[2] = AI_pst_FunctionOfKey(KeyLost);
    return 1000;
}

int32_t Count()
{
    g_Counts[AI_gpst_CurrentGameObject]++;
    return 1000;
}

// Every object sets an order on its first run, as initialisations do.
int32_t Reorder()
{
    OBJ_tdst_GameObject* o = AI_gpst_CurrentGameObject;
    if (g_Counts[o]++ == 0)
        AI_AISetExecOrder(o, 200 - 10 * static_cast<int32_t>(g_Counts.size()));
    return 1000;
}

#define STATE_KEYS(K) K(KeyIdle, Idle, State) K(KeyWalk, Walk, State)
#define PASS_KEYS(K) K(KeyCount, Count, Track) K(KeyReorder, Reorder, Track)
inline constexpr SCR_tdst_Key StateKeys[] = {STATE_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_Key PassKeys[] = {PASS_KEYS(SCR_KEY_ROW)};
inline constexpr SCR_tdst_Key ClashingKeys[] = {SCR_KEY_ROW(0x0c000001, Count, Procedure)
                                                    SCR_KEY_ROW(KeyWalk, Count, State)};

constexpr SCR_tdst_Var ActorVars[] = {
    {"mi_State", 0, SCR_C_Int, 1, 0, 1000},
    {"mf_Speed", 4, SCR_C_Float, 1, 0, 0x3f800000u, "mf_RunSpeed"},
    {"mv_Target", 8, SCR_C_Vector},
    {"mo_Slots", 20, SCR_C_Object, 5},
};
static_assert(!SCR_b_VarsOverlap(ActorVars));
static_assert(SCR_ul_VarsEnd(ActorVars) == 40);
static_assert(SCR_Var(ActorVars, "mf_RunSpeed").ul_Offset == 4);

// mo_Slots has a dimension word now and reaches into mi_Next.
constexpr SCR_tdst_Var ClashingVars[] = {
    {"mi_State", 0, SCR_C_Int},
    {"mo_Slots", 4, SCR_C_Object, 5, 1},
    {"mi_Next", 24, SCR_C_Int},
};
static_assert(SCR_b_VarsOverlap(ClashingVars));

// The one-pass check gives the pairwise check's verdict on tables out of
// offset order, with rows of no elements, shared first bytes and a row off
// its word.
constexpr SCR_tdst_Var LaterRowReachesBack[] = {{"a", 16, SCR_C_Int}, {"b", 0, SCR_C_Vector, 2}};
constexpr SCR_tdst_Var TouchingOutOfOrder[] = {{"a", 12, SCR_C_Int}, {"b", 0, SCR_C_Vector}, {"c", 16, SCR_C_Int}};
constexpr SCR_tdst_Var EmptyRowInside[] = {{"a", 0, SCR_C_Vector}, {"b", 4, SCR_C_Int, 0}};
constexpr SCR_tdst_Var EmptyRowAtAnEdge[] = {{"a", 4, SCR_C_Int, 0}, {"b", 4, SCR_C_Int}, {"c", 8, SCR_C_Int, 0}};
constexpr SCR_tdst_Var SameFirstByte[] = {{"a", 8, SCR_C_Int}, {"b", 8, SCR_C_Int}};
constexpr SCR_tdst_Var OffItsWord[] = {{"a", 0, SCR_C_Int}, {"b", 6, SCR_C_Int}};
template <uint32_t N> constexpr bool SameVerdict(const SCR_tdst_Var (&vars)[N], bool overlap)
{
    return SCR_b_VarsOverlap(vars) == overlap && (SCR_i_FirstOverlap(vars, N) >= 0) == overlap;
}
static_assert(SameVerdict(LaterRowReachesBack, true));
static_assert(SameVerdict(TouchingOutOfOrder, false));
static_assert(SameVerdict(EmptyRowInside, true));
static_assert(SameVerdict(EmptyRowAtAnEdge, false));
static_assert(SameVerdict(SameFirstByte, true));
static_assert(SameVerdict(OffItsWord, true));

class ScriptLayer : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        const SCR_tdst_KeyList lists[] = {SCR_KeyList("states", StateKeys), SCR_KeyList("pass", PassKeys)};
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
        g_Runs.clear();
        g_Counts.clear();
    }
    void TearDown() override
    {
        AI_b_InstallCompiledScripts(nullptr, 0);
        LoaderTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptLayer, AKeyInTwoListsIsRefusedAtStartUp)
{
    const SCR_tdst_KeyList lists[] = {SCR_KeyList("states", StateKeys), SCR_KeyList("clash", ClashingKeys)};
    uint32_t refused = 0;
    EXPECT_FALSE(SCR_b_InstallKeyLists(lists, 2, &refused));
    EXPECT_EQ(refused, KeyWalk);
    // The table in place is kept.
    EXPECT_EQ(AI_pfni_FindCompiledScript(KeyReorder), Reorder);
    EXPECT_EQ(AI_pfni_FindCompiledScript(0x0c000001), nullptr);
    try
    {
        SCR_InstallAtStartUp(lists, 2);
        ADD_FAILURE() << "a clash must stop the start-up";
    }
    catch (const FatalError& e)
    {
        EXPECT_EQ(e.Message, "A compiled script key is registered twice (or has no routine)");
    }
    // Each list's keys are its models' ".ofc" records.
    EXPECT_EQ(SCR_OfcKeys(SCR_KeyList("states", StateKeys)), (std::vector<uint32_t>{KeyIdle, KeyWalk}));
}

TEST_F(ScriptLayer, TracksHandedOnByKeyRunCompiledRoutinesAndStopAtAnUnknownKey)
{
    fix::ScriptBench bench;
    // No bigfile holds any of the function files.
    OBJ_tdst_GameObject* actor = bench.Object(LevelActor, ActorVars, {KeyCount, 0, KeyIdle});
    bench.Frame();
    bench.Frame();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"idle", "walk"}));
    EXPECT_EQ(fix::ScriptBench::Instance(actor)->apst_Tracks[2].Get(), nullptr);
    // The stopped track stays stopped; the object's other tracks go on.
    bench.Frame();
    bench.Frame();
    EXPECT_EQ(g_Runs.size(), 2u);
    EXPECT_EQ(g_Counts[actor], 4);
}

TEST_F(ScriptLayer, AnOrderSetDuringThePassStillRunsEveryObjectOnceThatFrame)
{
    fix::ScriptBench bench;
    std::vector<OBJ_tdst_GameObject*> objects;
    for (uint32_t i = 0; i < 6; i++)
        objects.push_back(bench.Object(0x0d000000 + i, ActorVars, {KeyReorder}));
    for (int frame = 1; frame <= 3; frame++)
    {
        bench.Frame();
        for (OBJ_tdst_GameObject* o : objects)
            EXPECT_EQ(g_Counts[o], frame) << "frame " << frame;
    }
}

TEST_F(ScriptLayer, MissingLevelObjectsReadAsNoneAndCachesRefreshAfterAWorldLoad)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* actor = bench.Plain(LevelActor);
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), actor);
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelMissing), nullptr);
    EXPECT_EQ(SCR_pst_ObjectOfKey(0), nullptr);
    EXPECT_EQ(SCR_pst_ModelOfKey(LevelMissing), nullptr);

    static AI_tdst_Function routine = {};
    AI_gpst_CurrentFunction = &routine;
    AI_gul_WorldLoadCounter++; // the world list that holds the actor
    SCR_tdst_ObjectRef refs[] = {{LevelActor}, {LevelMissing}};
    EXPECT_TRUE(SCR_b_RefreshObjects(refs));
    EXPECT_EQ(refs[0].pst_Object, actor);
    EXPECT_EQ(refs[1].pst_Object, nullptr);
    // Until the next world load the cache is kept as it is.
    refs[0].pst_Object = nullptr;
    EXPECT_FALSE(SCR_b_RefreshObjects(refs));
    EXPECT_EQ(refs[0].pst_Object, nullptr);
    AI_gul_WorldLoadCounter++;
    EXPECT_TRUE(SCR_b_RefreshObjects(refs));
    EXPECT_EQ(refs[0].pst_Object, actor);
    AI_gpst_CurrentFunction = nullptr;
}

TEST_F(ScriptLayer, AKeyScopeAnswersObjectsRegisteredOrFreedWhileItIsOpen)
{
    fix::ScriptBench bench;
    const SCR_tdst_KeyScope frame;
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), nullptr);
    OBJ_tdst_GameObject* late = bench.Plain(LevelActor);
    {
        const SCR_tdst_KeyScope inner;
        EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), late);
    }
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), late);

    // Destroyed in the middle of the frame: its address is not handed out.
    OBJ_tdst_GameObject* doomed = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject |
                                                        OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy);
    LOA_AddAddress(LevelMissing, host::Addr32(doomed));
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelMissing), doomed);
    OBJ_GameObject_Remove(doomed, 0);
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelMissing), nullptr);

    // More keys than places: those that take each other's places are still
    // answered right.
    for (uint32_t i = 1; i < 80; i++)
        EXPECT_EQ(SCR_pst_ObjectOfKey(LevelMissing + i), nullptr) << i;
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), late);
    EXPECT_EQ(SCR_pst_ObjectOfKey(LevelActor), late);
}

namespace
{
constexpr const SCR_tdst_Var& VarState = SCR_Var(ActorVars, "mi_State");
constexpr const SCR_tdst_Var& VarSlots = SCR_Var(ActorVars, "mo_Slots");

// fn_bSetState(target, state, out previous): 0 and nothing written when
// the state is out of range.
int32_t fn_bSetState(OBJ_tdst_GameObject* target, int32_t state, int32_t* previous)
{
    SCR_tdst_ProcGuard guard(target);
    if (!guard)
        return 0;
    EXPECT_EQ(AI_gpst_CurrentGameObject, guard.pst_Object);
    if (state < 1000)
        return 0;
    int32_t* var = SCR_pVar<int32_t>(guard.Vars(), VarState);
    *previous = *var;
    *var = state;
    return 1;
}
} // namespace

TEST_F(ScriptLayer, AProcedureRestoresTheCallersContextOnEveryPath)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* caller = bench.Object(0x0d000001, ActorVars);
    OBJ_tdst_GameObject* target = bench.Object(LevelActor, ActorVars);
    OBJ_tdst_GameObject* plain = bench.Plain(0x0d000002);
    AI_gpst_CurrentGameObject = caller;
    AI_gpst_TargetGameObject = plain;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(caller);
    auto contextKept = [&]
    {
        EXPECT_EQ(AI_gpst_CurrentGameObject, caller);
        EXPECT_EQ(AI_gpst_TargetGameObject, plain);
        EXPECT_EQ(AI_gpst_CurrentInstance, fix::ScriptBench::Instance(caller));
        EXPECT_EQ(AI_gpst_TargetInstance, fix::ScriptBench::Instance(caller));
    };
    int32_t previous = -1;
    EXPECT_EQ(fn_bSetState(target, 1010, &previous), 1);
    contextKept();
    EXPECT_EQ(previous, 1000);
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(target), VarState), 1010);
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(caller), VarState), 1000);
    // The early return and a target without a script.
    EXPECT_EQ(fn_bSetState(target, 5, &previous), 0);
    contextKept();
    EXPECT_EQ(fn_bSetState(plain, 1020, &previous), 0);
    contextKept();
    // The actor code 1 stands for the hero.
    AI_gapst_MainActors[0] = target;
    EXPECT_EQ(fn_bSetState(reinterpret_cast<OBJ_tdst_GameObject*>(1), 1030, &previous), 1);
    contextKept();
    EXPECT_EQ(previous, 1010);
    AI_gapst_MainActors[0] = nullptr;
    AI_ResetContext();
}

// A model whose buffer ends before ActorVars' vector and slots: level data
// may hand a routine of the actor model such an object.
constexpr SCR_tdst_Var SmallVars[] = {
    {"mi_State", 0, SCR_C_Int, 1, 0, 1000},
    {"mf_Speed", 4, SCR_C_Float},
    {"mi_Last", 8, SCR_C_Int, 1, 0, 77},
};

TEST_F(ScriptLayer, AProcedureNeverReachesPastItsTargetsBuffer)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* small = bench.Object(0x0d000003, SmallVars);
    OBJ_tdst_GameObject* actor = bench.Object(0x0d000004, ActorVars);
    for (OBJ_tdst_GameObject* o : {small, actor})
    {
        SCR_tdst_ProcGuard guard(o);
        ASSERT_TRUE(guard);
        // Element 4 of the slots ends at byte 40; the small buffer ends at 12.
        const bool inside = o == actor;
        Ptr32<OBJ_tdst_GameObject>* slot = SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(guard.Vars(), VarSlots, 4);
        EXPECT_EQ(reinterpret_cast<char*>(slot) == guard.Vars() + 36, inside);
        *slot = actor;
        MATH_tdst_Vector& target = *SCR_pVar<MATH_tdst_Vector>(guard.Vars(), SCR_Var(ActorVars, "mv_Target"));
        // Outside the buffer reads give zeroes and writes land nowhere.
        if (!inside)
        {
            EXPECT_EQ(target.x, 0.0f);
        }
        target = {1, 2, 3};
        EXPECT_EQ(*SCR_pVar<int32_t>(guard.Vars(), VarState), 1000);
    }
    EXPECT_EQ(*SCR_pVar<int32_t>(fix::ScriptBench::Vars(small), SCR_Var(SmallVars, "mi_Last")), 77);
    AI_ResetContext();
}

TEST(ScriptVars, TheOverlapCheckNamesTheFirstClashingRowAndAccessorsFollowTheTable)
{
    EXPECT_EQ(SCR_i_FirstOverlap(ActorVars, 4), -1);
    EXPECT_EQ(SCR_i_FirstOverlap(ClashingVars, 3), 2);
    // Rows out of offset order clash just the same, and a row off the word
    // boundary is refused.
    const SCR_tdst_Var reversed[] = {{"b", 8, SCR_C_Vector}, {"a", 16, SCR_C_Int}};
    EXPECT_EQ(SCR_i_FirstOverlap(reversed, 2), 1);
    const SCR_tdst_Var unaligned[] = {{"a", 0, SCR_C_Int}, {"b", 6, SCR_C_Int}};
    EXPECT_EQ(SCR_i_FirstOverlap(unaligned, 2), 1);

    alignas(4) char buffer[64] = {};
    EXPECT_EQ(reinterpret_cast<char*>(SCR_pVar<uint32_t>(buffer, VarSlots, 2)), buffer + 28);
    EXPECT_EQ(SCR_pVarAt<uint32_t>(buffer, VarSlots, 4), SCR_pVar<uint32_t>(buffer, VarSlots, 4));
    EXPECT_EQ(SCR_pVarAt<uint32_t>(buffer, VarSlots, 5), nullptr);
    EXPECT_EQ(SCR_pVarAt<uint32_t>(buffer, VarSlots, -1), nullptr);
    EXPECT_EQ(reinterpret_cast<char*>(SCR_pVar<uint32_t>(buffer, ClashingVars[1], 0)), buffer + 8);
}

TEST_F(ScriptLayer, MessagesAreBuiltFromTheReceiversKindsAndTheirValueWordReadWithoutAliasing)
{
    fix::ScriptBench bench;
    OBJ_tdst_GameObject* sender = bench.Object(0x0d000001, ActorVars);
    OBJ_tdst_GameObject* receiver = bench.Object(LevelActor, ActorVars);
    AI_gpst_CurrentGameObject = sender;
    SCR_Send(receiver, C_Msg_SaveState);
    const AI_tdst_Message event = SCR_st_EventMessage(C_Msg_EventRun, 300, 4);
    EXPECT_EQ(event.i_Param, 304);
    EXPECT_EQ(event.i_Type, 2);
    EXPECT_EQ(event.i_Id, 352);
    const std::vector<AI_tdst_Message> box = fix::ScriptBench::Messages(receiver);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].pst_Sender.Get(), sender);
    EXPECT_EQ(box[0].i_Type, 7);
    EXPECT_EQ(box[0].i_Id, 1);

    // A message kept in a buffer at an offset that is no multiple of 8.
    alignas(8) char buffer[4 + 52] = {};
    SCR_SetMessageValue(buffer + 4, 2.5f);
    EXPECT_EQ(SCR_f_MessageValue(buffer + 4), 2.5f);
    AI_tdst_Message copy;
    std::memcpy(&copy, buffer + 4, sizeof copy);
    EXPECT_EQ(copy.f_ValueA, 2.5f);
    AI_ResetContext();
}
