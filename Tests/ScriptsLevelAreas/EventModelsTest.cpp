// The small event models 4000, 1300 and 1500, the spawner watcher and the
// switch queries by the models' keys.
#include "AIfactory.h"
#include "AIinterp.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreasBench.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"

#include <gtest/gtest.h>

using areas::g;
using areas::Line;

namespace
{
// Exercises several small scripted objects through their message, register, update and single-run
// procedures. A test creates an object with the variables table of its model, runs a procedure by
// key, and checks the spoken lines, the started sounds, the recorded commands and the shared game
// state. Counters and area numbers live in the game-state object, so two objects of one model
// influence each other through it, while their bits stay their own. The watcher and the switch
// queries are driven by values written directly into g or into raw variable words.
class EventModels : public areas::AreaTest
{
protected:
    template <uint32_t N> int32_t& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], const char* name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(o), SCR_Var(vars, name));
    }
};
} // namespace

TEST_F(EventModels, Model4000sCounterMovesOnlyThroughEvent0AndAnEventSpeaksOnce)
{
    const uint32_t messages = Level_C_Key_EventModel4000_Messages;
    State("mi_AreaCounter") = -1;
    OBJ_tdst_GameObject* a = m_Bench->Object(0x0e02b200, EventModel4000_Vars);
    Run(a, Level_C_Key_EventModel4000_Register);
    Send(a, messages, 2, 350, 4000);
    Send(a, messages, 2, 351, 4000);
    // Switching event 0 off and on again neither speaks nor counts a second time for this object.
    Send(a, messages, 2, 350, 4000);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{400101, 0, 0.7f}}));
    EXPECT_EQ(State("mi_AreaCounter"), 0);

    m_Bench->Calls.clear();
    OBJ_tdst_GameObject* b = m_Bench->Object(0x0e02b201, EventModel4000_Vars);
    Run(b, Level_C_Key_EventModel4000_Register);
    Send(b, messages, 2, 350, 4000);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{400101, 6, 3.0f}}));
    EXPECT_EQ(State("mi_AreaCounter"), 1);
    Send(b, messages, 2, 350, 4001);
    Send(b, messages, 2, 350, 4002);
    Send(b, messages, 2, 350, 4007);
    EXPECT_EQ(AllLines(), 1u) << "events 1 and 2 are silent past 0; 4007 is not its parameter";
    int32_t ever = 0;
    // Event 2 said nothing but is still remembered as having been on. Event 6 was not sent, and
    // the query must overwrite the 1 left in the variable with 0.
    fn_bGetEverOnFlag(b, &ever, 2);
    EXPECT_EQ(ever, 1);
    fn_bGetEverOnFlag(b, &ever, 6);
    EXPECT_EQ(ever, 0);
}

TEST_F(EventModels, Model4000sEvents3And4SpeakWhileTheCounterIs0)
{
    State("mi_AreaCounter") = 0;
    OBJ_tdst_GameObject* a = m_Bench->Object(0x0e02b202, EventModel4000_Vars);
    Run(a, Level_C_Key_EventModel4000_Register);
    for (int32_t p : {4003, 4004, 4005, 4006})
        Send(a, Level_C_Key_EventModel4000_Messages, 2, 350, p);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{400101, 2, 0.1f}, {400101, 3, 1.0f}}));
}

TEST_F(EventModels, Model1300AnswersOnlyItsParameterAndAPendingFollowUpComesBackPending)
{
    OBJ_tdst_GameObject* m = m_Bench->Object(0x0e02b210, EventModel1300_Vars);
    const uint32_t messages = Level_C_Key_EventModel1300_Messages, update = Level_C_Key_EventModel1300_Update;
    Var(m, EventModel1300_Vars, "mk_owner") = 0x0e02b211;
    Run(m, Level_C_Key_EventModel1300_Register);
    EXPECT_EQ(State("mi_AreaNumber"), 5);
    // 1301 is a wrong parameter for id 350, and 1300 comes here with the wrong id, 352. Neither
    // may mark the event as done.
    Send(m, messages, 2, 350, 1301);
    Send(m, messages, 2, 352, 1300);
    EXPECT_EQ(Var(m, EventModel1300_Vars, "mi_DoneBits"), 0);

    // A saved record with the follow-up bit set: pending after the load,
    // and it speaks once event 0 is on and the hero can listen.
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m, 0x0e02b211));
    ASSERT_TRUE(IO_b_OwnerSetWord(m, 0, 1));
    ASSERT_TRUE(IO_b_OwnerSetWord(m, 1, 1));
    AI_FactoryCommitAll();
    AI_FactoryRestoreAll();
    // The restored record reaches the object's variables when it registers again, and the wait bit
    // is then set although event 0 was not sent.
    Run(m, Level_C_Key_EventModel1300_Register);
    EXPECT_EQ(Var(m, EventModel1300_Vars, "mi_OnWaitBits"), 1);
    Run(m, update);
    EXPECT_EQ(AllLines(), 0u) << "event 0 is off";
    Send(m, messages, 2, 350, 1300);
    // Three things are needed for the follow-up to speak: the wait bit, event 0 on, and a hero who
    // can listen. They are met one at a time so that each is seen to block by itself.
    g.HeroAvailable = false;
    Run(m, update);
    EXPECT_EQ(AllLines(), 0u);
    g.HeroAvailable = true;
    Run(m, update);
    // The second update must add nothing, as speaking clears the wait bit.
    Run(m, update);
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{130102, 0, 0.1f}}));
    EXPECT_EQ(Var(m, EventModel1300_Vars, "mi_OnWaitBits"), 0);
}

TEST_F(EventModels, Model1500HandsTheCompanionBackOnRun0AndDropsOtherParameters)
{
    OBJ_tdst_GameObject* m = m_Bench->Object(0x0e02b220, EventModel1500_Vars);
    const uint32_t messages = Level_C_Key_EventModel1500_Messages;
    // Both managers are marked present, so the missing sector call below is the model's own choice
    // and not caused by an absent manager.
    State("mi_IOManagerPresent") = 1;
    State("mi_SectorManagerPresent") = 1;
    Run(m, Level_C_Key_EventModel1500_Register);
    EXPECT_EQ(State("mi_AreaNumber"), 7);
    EXPECT_EQ(CallCount("fn_LinkObject"), 1u);
    EXPECT_EQ(CallCount("fn_AddSectorObject"), 0u) << "it does not join the sectors";
    // One parameter above the accepted range and one just below the base of 1500; neither may set
    // a run bit.
    Send(m, messages, 2, 352, 1505);
    Send(m, messages, 2, 352, 1499);
    EXPECT_EQ(Var(m, EventModel1500_Vars, "mi_RunBits"), 0);
    Send(m, messages, 2, 352, 1500);
    EXPECT_EQ(CallCount("fn_FollowHero"), 1u);
    EXPECT_EQ(Var(m, EventModel1500_Vars, "mi_RunBits"), 1);
    // Without her nothing is asked.
    AI_AIClearMainActor(1);
    Send(m, messages, 2, 352, 1500);
    EXPECT_EQ(CallCount("fn_FollowHero"), 1u);
}

TEST_F(EventModels, TheWatcherSoundsTheLastActorsOnceEach)
{
    OBJ_tdst_GameObject* spawner = m_Bench->Plain(0x0e02b231);
    OBJ_tdst_GameObject* m = m_Bench->Object(0x0e02b230, EventModel1500_Vars);
    Var(m, EventModel1500_Vars, "mk_WatchedSpawner") = 0x0e02b231;
    (void)spawner;
    // Runs the watcher once per count and returns the sounds of that row. The recorded calls are
    // cleared, but the object is not, so what it remembers carries over from one row to the next.
    auto sounds = [&](std::initializer_list<int32_t> counts)
    {
        m_Bench->Calls.clear();
        for (int32_t n : counts)
        {
            g.Remaining = n;
            Run(m, Level_C_Key_EventModel1500_WatchSpawner);
        }
        std::vector<uint32_t> out;
        for (const fix::SoundEvent& s : m_Bench->SoundsStarted())
        {
            EXPECT_EQ(s.Group, 3);
            out.push_back(s.Event);
        }
        return out;
    };
    // Counts 3 and 2 are silent, the first 1 starts one sound and the first 0 the other; the
    // repeated 1 and 0 add nothing.
    EXPECT_EQ(sounds({3, 2, 1, 1, 0, 0}), (std::vector<uint32_t>{0xf00701ca, 0xf00701cd}));
    EXPECT_EQ(sounds({2, 0}), std::vector<uint32_t>{}) << "none left needs one left first";
    // The previous row ended at 0, so one left sounds again. Going back up to 2 does not prepare a
    // repeat, so the second 1 is silent.
    EXPECT_EQ(sounds({1, 2, 1}), (std::vector<uint32_t>{0xf00701ca}));
    // The last row ended at one left, so a count of 0 would be due its sound. It stays silent
    // because no object exists under this key.
    Var(m, EventModel1500_Vars, "mk_WatchedSpawner") = 0x0e02b2ff;
    EXPECT_EQ(sounds({0}), std::vector<uint32_t>{}) << "a spawner not loaded";
}

TEST_F(EventModels, TheWatcherStopsForGoodWhenTheHeroHasNoLifeWithTwoLeft)
{
    m_Bench->Plain(0x0e02b241);
    m_Bench->Plain(0xcc000431);
    // The watcher is given to the object as a track, so that Frame runs it and its ending can be
    // seen as an empty track slot.
    OBJ_tdst_GameObject* m =
        m_Bench->Object(0x0e02b240, EventModel1500_Vars, {Level_C_Key_EventModel1500_WatchSpawner});
    Var(m, EventModel1500_Vars, "mk_WatchedSpawner") = 0x0e02b241;
    auto watching = [&] { return fix::ScriptBench::Instance(m)->apst_Tracks[0].Get() != nullptr; };
    g.HeroLife = 0;
    // One left is tried first, because once the track has ended nothing more could be checked on
    // this object.
    g.Remaining = 1;
    m_Bench->Frame();
    EXPECT_TRUE(watching()) << "at one left the life is not read";
    g.Remaining = 2;
    m_Bench->Frame();
    EXPECT_FALSE(watching());
}

TEST_F(EventModels, SwitchQueriesReadTheirModelsBits)
{
    // Sixteen plain integers give 64 bytes, enough to cover the offsets 20, 24 and 36 that the
    // queries read.
    constexpr SCR_tdst_Var Words[] = {{"mi_Words", 0, SCR_C_Int, 16}};
    OBJ_tdst_GameObject* o = m_Bench->Object(0x0e02b250, Words);
    auto word = [&](uint32_t offset) -> int32_t& { return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(o) + offset); };
    struct Case
    {
        void (*query)(OBJ_tdst_GameObject*, int32_t*);
        uint32_t offset;
        uint32_t bits;
    };
    // The query for bits 12 and 13 appears twice, once with each bit, as either one alone must
    // turn it on.
    for (const Case& c : {Case{fn_bIsSwitchOnBit27, 36, 1u << 27}, Case{fn_bIsSwitchOnBit22, 24, 1u << 22},
                          Case{fn_bIsSwitchOnBits12or13, 20, 1u << 12}, Case{fn_bIsSwitchOnBits12or13, 20, 1u << 13}})
    {
        // Starting at -1 shows whether the query writes its answer at all, since neither 0 nor 1
        // could be left over.
        int32_t out = -1;
        // Every other bit of the word set: off.
        word(c.offset) = static_cast<int32_t>(~((c.offset == 20 ? 3u << 12 : 0u) | c.bits));
        // For offset 20 the word leaves out both bits 12 and 13, whichever is being tested;
        // otherwise the other bit would answer on and the check for off would fail.
        c.query(o, &out);
        EXPECT_EQ(out, 0);
        word(c.offset) = static_cast<int32_t>(c.bits);
        c.query(o, &out);
        EXPECT_EQ(out, 1);
        word(c.offset) = 0;
    }
}

TEST_F(EventModels, TheOneFunctionModelsSetTheirPieceOfGameState)
{
    OBJ_tdst_GameObject* o = m_Bench->Plain(0x0e02b260);
    Run(o, Level_C_Key_AreaNumberSetter_Run);
    EXPECT_EQ(State("mi_AreaNumber"), 8);
    Run(o, Level_C_Key_GlobalFlagSetter_A_Run);
    Run(o, Level_C_Key_GlobalFlagSetter_B_Run);
    const auto calls = m_Bench->CallsOf("fn_SetGlobalFlags");
    ASSERT_EQ(calls.size(), 2u);
    // The second setter's arguments are compared as set 1 and clear 0; for the first one just the
    // call is counted.
    EXPECT_EQ(calls[1].Args, (std::vector<double>{1.0, 0.0}));
}
