// Owner-key state: a small model keeping a state code and a position in
// the factory record of its owner key, through save, commit, change and
// restore, and the records it must refuse to read.
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_fact.h"
#include "OwnerKeyState.h"
#include "SCRbuiltins.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
constexpr SCR_tdst_Var LeverVars[] = {
    {"mi_State", 0, SCR_C_Int},
    {"mv_Place", 4, SCR_C_Vector},
    {"mk_owner", 16, SCR_C_Int, 1, 0, static_cast<uint32_t>(-1)},
};
constexpr int32_t Rising = 1, Up = 2, Down = 0, MostState = 2;

int32_t& State(char* v)
{
    return *reinterpret_cast<int32_t*>(v);
}
MATH_tdst_Vector& Place(char* v)
{
    return *reinterpret_cast<MATH_tdst_Vector*>(v + 4);
}

// A transition is saved as the rest state it leads to; a state code that no
// build of the model wrote is refused.
const IO_tdst_OwnerModel Lever = {
    16,
    IO_sz_OwnerKeyNotSet,
    [](OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
    {
        out->i_Integer = State(v) == Rising ? Up : State(v);
        out->b_Position = true;
        out->st_Position = Place(v);
    },
    [](OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& w)
    {
        if (w.i_Integer < 0 || w.i_Integer > MostState)
            return false;
        State(v) = w.i_Integer;
        if (w.b_Position)
            Place(v) = w.st_Position;
        return true;
    },
    true,
};

class OwnerKey : public LoaderTest
{
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        m_Bench.emplace();
        m_Lever = m_Bench->Object(0x0d000100, LeverVars);
        m_Caller = m_Bench->Object(0x0d000101, LeverVars);
        AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = m_Caller;
        AI_gpst_CurrentInstance = AI_gpst_TargetInstance = fix::ScriptBench::Instance(m_Caller);
    }
    void TearDown() override
    {
        m_Bench.reset();
        LoaderTest::TearDown();
    }
    char* V() const { return fix::ScriptBench::Vars(m_Lever); }
    void SetOwner(int32_t key) { std::memcpy(V() + 16, &key, 4); }
    bool Logged(const char* line) const
    {
        return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
    }
    void ContextKept() const
    {
        EXPECT_EQ(AI_gpst_CurrentGameObject, m_Caller);
        EXPECT_EQ(AI_gpst_CurrentInstance, fix::ScriptBench::Instance(m_Caller));
    }

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Lever = nullptr;
    OBJ_tdst_GameObject* m_Caller = nullptr;
};
} // namespace

TEST_F(OwnerKey, WithoutAKeyNothingIsStoredOrReadAndTheReportGoesToTheTrace)
{
    State(V()) = Up;
    const uint32_t before = fix::ScriptBench::FactoryRecords();
    fn_SaveOwnerState(m_Lever, Lever);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), before);
    EXPECT_TRUE(Logged(IO_sz_OwnerKeyNotSet));
    State(V()) = Down;
    EXPECT_FALSE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Down);
    ContextKept();
}

TEST_F(OwnerKey, ARestartBringsBackTheCommittedStateWithATransitionSavedAsItsRest)
{
    SetOwner(0x7100);
    State(V()) = Rising;
    Place(V()) = {1.0f, 2.0f, 3.0f};
    fn_SaveOwnerState(m_Lever, Lever);
    ContextKept();
    AI_FactoryCommitAll();

    // Changed and saved again after the checkpoint: the restart forgets it.
    State(V()) = Down;
    Place(V()) = {9.0f, 9.0f, 9.0f};
    fn_SaveOwnerState(m_Lever, Lever);
    AI_FactoryRestoreAll();

    EXPECT_TRUE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Up);
    EXPECT_EQ(Place(V()).x, 1.0f);
    EXPECT_EQ(Place(V()).z, 3.0f);
    ContextKept();

    // Never committed: the restart clears the record, the initial state stands.
    SetOwner(0x7101);
    State(V()) = Up;
    fn_SaveOwnerState(m_Lever, Lever);
    AI_FactoryRestoreAll();
    State(V()) = Down;
    EXPECT_FALSE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Down);
}

TEST_F(OwnerKey, RecordsWithoutTheIntegerOrWithARefusedWordLeaveTheInitialState)
{
    SetOwner(0x7200);
    // A record that holds only raw words was never saved by this model.
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m_Lever, 0x7200));
    ASSERT_TRUE(IO_b_OwnerSetWord(m_Lever, 0, Up));
    State(V()) = Down;
    EXPECT_FALSE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Down);

    // A damaged state code is reported and not applied.
    AI_FACTSetInteger(m_Lever, 77);
    EXPECT_FALSE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Down);
    EXPECT_TRUE(Logged("IO : the record of owner key 0x00007200 is damaged; the object keeps its initial state"));

    // An integer written without a position: the position is not read.
    AI_FACTSetInteger(m_Lever, Up);
    Place(V()) = {5.0f, 5.0f, 5.0f};
    EXPECT_TRUE(fn_LoadOwnerState(m_Lever, Lever));
    EXPECT_EQ(State(V()), Up);
    EXPECT_EQ(Place(V()).x, 5.0f);
}

TEST_F(OwnerKey, RawWordsOutsideTheRecordAreRefusedNotFatal)
{
    // No record attached yet: every access is refused.
    int32_t i = 0;
    EXPECT_FALSE(IO_b_OwnerGetWord(m_Lever, 0, &i));
    EXPECT_FALSE(IO_b_OwnerAttachForLoad(m_Lever, 0x7300)) << "nothing is created by a load";
    EXPECT_FALSE(IO_b_OwnerAttachForSave(m_Lever, -1));
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m_Lever, 0x7300));
    EXPECT_TRUE(IO_b_OwnerAttachForLoad(m_Lever, 0x7300));
    for (int32_t word : {-1, 7, 1000})
    {
        EXPECT_FALSE(IO_b_OwnerSetWord(m_Lever, word, 5)) << word;
        EXPECT_FALSE(IO_b_OwnerGetWord(m_Lever, word, &i)) << word;
        EXPECT_FALSE(IO_b_OwnerSetFloatWord(m_Lever, word, 1.0f)) << word;
    }
    EXPECT_TRUE(Logged("IO : factory word 7 is not in the record"));
    for (int32_t word = 0; word < IO_C_FactWords; word++)
        EXPECT_TRUE(IO_b_OwnerSetWord(m_Lever, word, 100 + word));
    ASSERT_TRUE(IO_b_OwnerSetFloatWord(m_Lever, 3, 2.5f));
    EXPECT_TRUE(IO_b_OwnerGetWord(m_Lever, 6, &i));
    EXPECT_EQ(i, 106);
    float f = 0.0f;
    EXPECT_TRUE(IO_b_OwnerGetFloatWord(m_Lever, 3, &f));
    EXPECT_EQ(f, 2.5f);
}
