// The area event scripts' engine on one generic instance layout: message
// dispatch and the order of bits and bodies, the accepted parameters, the
// gate, the update forms, enter and leave, and the save record with its
// timers kept as time left.
#include "LevelBench.h"
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIobject.h"
#include "EventBits.h"
#include "EventScript.h"
#include "IOManager.h"
#include "IOManagerVars.h"
#include "LevelKeys.h"
#include "OBJstruct.h"
#include "OwnerKeyState.h"
#include "PCClock.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
// This is the word that the fn_bTestActorManagerFlag below reads. It is 0 unless a test opens a
// gate, so a layout with a gate bit starts closed.
int32_t g_ActorManagerFlags = 0;
// The log of the bodies that ran, in order. It is at file level because the bodies are plain
// function pointers and cannot reach the fixture, so SetUp has to clear it for each test.
std::vector<std::string> g_Ran;
} // namespace

// The Actor_Manager's flag word, as the tests set it.
void fn_bTestActorManagerFlag(OBJ_tdst_GameObject*, int32_t* out, int32_t bit)
{
    *out = g_ActorManagerFlags & (1 << bit);
}

namespace
{
// A message parameter is this base plus the event's index, so 4233 names event 33.
constexpr int32_t Base = 4200;
constexpr uint32_t GameStateKey = 0xcc00008e;

// A two-word instance: 40 on/off events, 3 run events.
constexpr SCR_tdst_Var AreaVars[] = {
    {"mi_RunBits", 0, SCR_C_Int},        {"mi_OnBits", 4, SCR_C_Int},        {"mi_OnBitsHigh", 8, SCR_C_Int},
    {"mi_DoneBits", 12, SCR_C_Int},      {"mi_DoneBitsHigh", 16, SCR_C_Int}, {"mi_OnWaitBits", 20, SCR_C_Int},
    {"mi_RunWaitBits", 24, SCR_C_Int},   {"mf_StepTime", 28, SCR_C_Float},   {"mk_owner", 32, SCR_C_Int, 1, 0, 0x4200},
    {"mo_Hero", 36, SCR_C_Object},       {"mo_Companion", 40, SCR_C_Object}, {"mo_Spot", 44, SCR_C_Object, 2},
    {"mi_ResumePending", 52, SCR_C_Int}, {"mf_StepTime2", 56, SCR_C_Float},
};
// The words of the state object that entering uses: 232 receives the area's number, while 260 and
// 280 tell whether there is a sector manager and an IO manager to register with.
constexpr SCR_tdst_Var StateVars[] = {{"mi_AreaNumber", 232, SCR_C_Int},
                                      {"mi_SectorManagerPresent", 260, SCR_C_Int},
                                      {"mi_IOManagerPresent", 280, SCR_C_Int}};

// The position in this list is also the word's index in the saved record: the timer at offset 28
// is word 3, which the reload test damages by that index. Entries marked true are clock stamps and
// are saved as elapsed or remaining time rather than as raw values. The on words at 4 and 8 are
// left out, so no event is on after a reload.
constexpr LEV_tdst_SavedWord Saved[] = {{12}, {20}, {0}, {28, true}, {56, true}};
// The two elements of mo_Spot, given one by one because the layout takes plain offsets.
constexpr uint32_t Spots[] = {44, 48};

// Builds the one instance layout that the tests share. Only the base and the gate bit vary; fields
// not set here stay zero from the braces.
LEV_tdst_EventLayout MakeLayout(int32_t base, int32_t gate)
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventScript4200";
    l.i_Base = base;
    l.i_OnCount = 40;
    l.i_RunCount = 3;
    // Two words hold the 40 events: 0 to 31 are in the word at 4, 32 to 39 in the word at 8. The
    // done bits are split the same way.
    l.st_On = {4, 8};
    l.st_Done = {12, 16};
    l.st_Run = {0};
    l.st_OnWait = {20};
    l.st_RunWait = {24};
    l.ul_Owner = 32;
    l.ul_Hero = 36;
    l.ul_Companion = 40;
    l.ul_ResumePending = 52;
    // With -1 there is no gate: the tests on Layout have their messages handled although the flag
    // word is 0.
    l.i_GateBit = gate;
    l.i_AreaNumber = 7;
    l.b_SetsGlobalFlag = false;
    l.pst_Saved = Saved;
    l.ul_SavedCount = 5;
    l.pul_Spots = Spots;
    l.ul_SpotCount = 2;
    return l;
}
// The scripts keep a pointer to their layout, so the layouts live as long as the program and not
// just for one test.
const LEV_tdst_EventLayout Layout = MakeLayout(Base, -1);
const LEV_tdst_EventLayout Gated = MakeLayout(Base, 9);
const LEV_tdst_EventLayout NoBase = MakeLayout(0, -1);

// Gives a reference straight into the instance's variable bytes. The offset is not checked against
// AreaVars, so a changed offset there has to be changed in the layout and in the tests too.
int32_t& Word(OBJ_tdst_GameObject* o, uint32_t offset)
{
    return *reinterpret_cast<int32_t*>(fix::ScriptBench::Vars(o) + offset);
}
float& Timer(OBJ_tdst_GameObject* o, uint32_t offset)
{
    return *reinterpret_cast<float*>(fix::ScriptBench::Vars(o) + offset);
}

void Note(const char* what, OBJ_tdst_GameObject* self)
{
    // Records the body and the done bits it saw, so the order of body and
    // bit is visible.
    g_Ran.push_back(std::string(what) + ":" + std::to_string(Word(self, 12)));
}

// The slots are, in order, first switch-on, later switch-on, each switch-on, switch-off, update
// and the form of the update. Events 3 to 39 have no bodies at all; event 33 is used to show that
// the bits are still set for such an event.
const LEV_tdst_OnOffBodies OnOff[40] = {
    {[](OBJ_tdst_GameObject* s) { Note("first0", s); }, [](OBJ_tdst_GameObject* s) { Note("again0", s); },
     [](OBJ_tdst_GameObject* s) { Note("every0", s); }, [](OBJ_tdst_GameObject* s) { Note("off0", s); },
     [](OBJ_tdst_GameObject* s) { Note("update0", s); }, LEV_C_UpdateWhileOn},
    {nullptr, nullptr, nullptr, nullptr, [](OBJ_tdst_GameObject* s) { Note("update1", s); }, LEV_C_UpdateAlways},
    // Event 2 waits 10 s from its stamp, then ends its own polling.
    {[](OBJ_tdst_GameObject* s)
     {
         // The stamp and the wait bit (event 2, mask 4) belong together: both are in Saved, so
         // after a reload the update body is polled again and measures from a stamp moved to the
         // new clock.
         Timer(s, 28) = g_PCClock.m_f_TotalSeconds;
         Word(s, 20) |= 4;
     },
     nullptr, nullptr, nullptr,
     [](OBJ_tdst_GameObject* s)
     {
         // Started at 100, the step would end at 110. After the reload in the test below the stamp
         // is 497, so it ends at 507.
         if (g_PCClock.m_f_TotalSeconds - Timer(s, 28) >= 10.0f)
         {
             Note("waited2", s);
             // Without this the body would be polled on every update and log its end again each
             // time.
             Word(s, 20) &= ~4;
         }
     },
     LEV_C_UpdateAlways},
};
// Run events 1 and 2 have no bodies. Event 1 still gets its run bit, which the reload test relies
// on.
const LEV_tdst_RunBodies Runs[3] = {
    {[](OBJ_tdst_GameObject* s) { Note("run0", s); }, [](OBJ_tdst_GameObject* s) { Note("afterrun0", s); }},
};

// Joins a layout with the shared bodies. The result holds the address of l, so l must outlive it;
// do not pass a temporary.
LEV_tdst_EventScript Script(const LEV_tdst_EventLayout& l)
{
    return {&l, OnOff, Runs, nullptr, [](OBJ_tdst_GameObject* s) { Note("resume", s); }};
}

class EventScript : public LevelTest
{
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        g_Ran.clear();
        g_ActorManagerFlags = 0;
        // This has to follow LevelTest::SetUp, which resets the clock. A start other than 0 also
        // lets a real stamp be told from an unset one, which reads 0.
        g_PCClock.m_f_TotalSeconds = 100.0f;
        m_State = m_Bench->Object(GameStateKey, StateVars);
        m_Area = m_Bench->Object(0x0d004200, AreaVars);
    }
    void Send(int32_t type, int32_t id, int32_t param) { AI_MSGSendTypeIdParam(m_Area, type, id, param); }
    // Runs a table routine of the engine on the area object, as its track would.
    int32_t Routine(int32_t (*routine)(const LEV_tdst_EventScript&), const LEV_tdst_EventLayout& l = Layout)
    {
        // The routines take only the script, so the guard is what tells them which object they run
        // for. It lasts until the routine has returned.
        SCR_tdst_ProcGuard guard(m_Area);
        const LEV_tdst_EventScript s = Script(l);
        return routine(s);
    }

    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Area = nullptr;
};
} // namespace

// The number after each logged name is the done word as the body saw it. The first switch-on logs
// 0 and the second logs 1, so the done bit is set only after the bodies have run, and it is what
// chooses between the first and the later body.
TEST_F(EventScript, AnEventSwitchedOnTwiceRunsItsFirstBodyOnceAndSeesTheBitsFromBefore)
{
    Send(2, 350, Base);
    EXPECT_EQ(Routine(LEV_i_EventMessages), 1000);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"first0:0", "every0:0"}));
    EXPECT_EQ(Word(m_Area, 4), 1);
    EXPECT_EQ(Word(m_Area, 12), 1);
    Send(2, 350, Base);
    Routine(LEV_i_EventMessages);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"first0:0", "every0:0", "again0:1", "every0:1"}));

    // Off clears the on bit only; the done bit stays.
    Send(2, 351, Base);
    Routine(LEV_i_EventMessages);
    EXPECT_EQ(g_Ran.back(), "off0:1");
    EXPECT_EQ(Word(m_Area, 4), 0);
    EXPECT_EQ(Word(m_Area, 12), 1);

    // Two-word arrays: event 33 is bit 1 of the high words.
    Send(2, 350, Base + 33);
    // 33 is 32 + 1, so the mask is 2 in the words at 8 and 16, and the low on word stays 0.
    Routine(LEV_i_EventMessages);
    EXPECT_EQ(Word(m_Area, 8), 2);
    EXPECT_EQ(Word(m_Area, 16), 2);
    EXPECT_EQ(Word(m_Area, 4), 0);

    // Run events set their bit after the body.
    Send(2, 352, Base + 0);
    Routine(LEV_i_EventMessages);
    // The 1 is event 0's done bit from the on/off part, not the run bit: Note logs the word at 12.
    EXPECT_EQ(g_Ran.back(), "run0:1");
    EXPECT_EQ(Word(m_Area, 0), 1);
}

// A parameter becomes an event index by taking off the base, or -1 if it names no event. Two
// limits apply. With a base, the block is 100 wide, so Base + 100 is refused even with a count of
// 200; below that the count decides, so Base + 2 passes with a count of 3 and Base + 3 does not.
// With base 0 the parameter is the index itself, and negative ones are refused.
TEST_F(EventScript, OnlyParametersInTheBlockAndBelowTheCountsReachAnEvent)
{
    struct Case
    {
        const LEV_tdst_EventLayout* L;
        int32_t Param, Count, Expected;
    } cases[] = {
        {&Layout, Base + 39, 40, 39},   {&Layout, Base + 40, 40, -1}, {&Layout, Base + 99, 40, -1},
        {&Layout, Base + 100, 200, -1}, {&Layout, Base - 1, 40, -1},  {&Layout, Base + 2, 3, 2},
        {&Layout, Base + 3, 3, -1},     {&NoBase, 5, 40, 5},          {&NoBase, -1, 40, -1},
        {&NoBase, -5, 40, -1},          {&NoBase, 40, 40, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LEV_i_EventOf(*c.L, c.Param, c.Count), c.Expected) << c.L->i_Base << " " << c.Param;

    // Dropped messages still leave the box, and change nothing.
    Send(2, 350, Base + 99);
    // Run event 3 is past the run count of 3, id 353 has no effect here, and type 3 is not the
    // events' type 2.
    Send(2, 352, Base + 3);
    Send(2, 353, Base);
    Send(3, 350, Base);
    Routine(LEV_i_EventMessages);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Area).empty());
    EXPECT_TRUE(g_Ran.empty());
    EXPECT_EQ(Word(m_Area, 0) | Word(m_Area, 4) | Word(m_Area, 12), 0);
}

// Messages are taken out of the box whether or not the gate is open. One that arrives too early is
// therefore lost, and the sender has to send it again after the gate has opened.
TEST_F(EventScript, AClosedGateConsumesEventMessagesForGood)
{
    Send(2, 350, Base);
    Routine(LEV_i_EventMessages, Gated);
    EXPECT_TRUE(fix::ScriptBench::Messages(m_Area).empty());
    EXPECT_TRUE(g_Ran.empty());
    g_ActorManagerFlags = 1 << 9;
    Routine(LEV_i_EventMessages, Gated);
    EXPECT_TRUE(g_Ran.empty()) << "nothing is replayed";
    Send(2, 350, Base);
    Routine(LEV_i_EventMessages, Gated);
    EXPECT_EQ(g_Ran.front(), "first0:0");
}

// An update body needs the event's wait bit. LEV_C_UpdateWhileOn needs the on bit as well,
// LEV_C_UpdateAlways does not. The logged numbers stay 0 because the test writes the wait words
// directly and no event is ever done.
TEST_F(EventScript, UpdateRunsBodiesOfWaitingEventsInTheirForm)
{
    Word(m_Area, 20) = 3; // events 0 and 1 wait
    Word(m_Area, 24) = 1; // run event 0 waits
    Routine(LEV_i_EventUpdate);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"update1:0", "afterrun0:0"})) << "event 0 is polled only while on";
    g_Ran.clear();
    Word(m_Area, 4) = 1;
    Routine(LEV_i_EventUpdate);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"update0:0", "update1:0", "afterrun0:0"}));

    // The resume body runs once, before the messages.
    g_Ran.clear();
    Word(m_Area, 52) = 1;
    Routine(LEV_i_EventMessages);
    Routine(LEV_i_EventMessages);
    // The pending word is cleared when the body runs, so the second call adds nothing.
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"resume:0"}));
    EXPECT_EQ(Word(m_Area, 52), 0);
}

// The stamp is set at 100 and saved at 103, so 3 s have passed. Entering at 500 puts the stamp at
// 500 - 3 = 497, and the 10 s step ends at 507. A raw stamp of 100 would have ended it on the
// first update after the reload.
TEST_F(EventScript, ATimedStepSavedPartWayFinishesTheRestAfterTheReload)
{
    Send(2, 350, Base + 2);
    Send(2, 352, Base + 1);
    Routine(LEV_i_EventMessages);
    EXPECT_EQ(Timer(m_Area, 28), 100.0f);
    g_PCClock.m_f_TotalSeconds = 103.0f;
    Routine(LEV_i_EventUpdate);
    // Type 7 id 1 makes the area write its record. The commit must come after it, since the
    // restore brings back only committed records.
    Send(7, 1, 0);
    Routine(LEV_i_EventMessages);
    AI_FactoryCommitAll();

    // The area is loaded again later: its variables start from the data.
    Word(m_Area, 0) = Word(m_Area, 4) = Word(m_Area, 12) = Word(m_Area, 20) = 0;
    Timer(m_Area, 28) = 0.0f;
    AI_FactoryRestoreAll();
    // The clock is set before entering because the stamps are worked out from the clock at that
    // moment.
    g_PCClock.m_f_TotalSeconds = 500.0f;
    Routine(LEV_i_EventEnter);
    EXPECT_EQ(Word(m_Area, 12), 4) << "done bits come back";
    EXPECT_EQ(Word(m_Area, 0), 2) << "run bits come back";
    EXPECT_EQ(Word(m_Area, 4), 0) << "on bits are not saved";
    EXPECT_EQ(Word(m_Area, 20), 4);
    EXPECT_EQ(Timer(m_Area, 28), 497.0f) << "started 3 s before the reload";
    EXPECT_EQ(Timer(m_Area, 56), 0.0f) << "an unset stamp stays unset";

    g_PCClock.m_f_TotalSeconds = 506.5f;
    // 506.5 - 497 is 9.5 s, still short of 10.
    Routine(LEV_i_EventUpdate);
    EXPECT_TRUE(g_Ran.empty());
    g_PCClock.m_f_TotalSeconds = 507.0f;
    Routine(LEV_i_EventUpdate);
    EXPECT_EQ(g_Ran, (std::vector<std::string>{"waited2:4"}));

    // A damaged timer word reads as unset.
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m_Area, 0x4200));
    // Index 3 counts entries of Saved, so this is the timer at offset 28.
    IO_b_OwnerSetFloatWord(m_Area, 3, std::numeric_limits<float>::quiet_NaN());
    Routine(LEV_i_EventEnter);
    EXPECT_EQ(Timer(m_Area, 28), 0.0f);

    // Without an owner key nothing is saved or read.
    Word(m_Area, 32) = -1;
    const uint32_t records = fix::ScriptBench::FactoryRecords();
    Routine(LEV_i_EventSaveNow);
    EXPECT_EQ(fix::ScriptBench::FactoryRecords(), records);
}

TEST_F(EventScript, EnterAndLeaveRegisterWithTheManagersTheStateAsks)
{
    OBJ_tdst_GameObject* hero = m_Bench->Plain(0x0d000001);
    OBJ_tdst_GameObject* companion = m_Bench->Plain(0x0d000002);
    AI_AISetMainActor(hero, 0);
    AI_AISetMainActor(companion, 1);
    OBJ_tdst_GameObject* manager = m_Bench->Object(IO_C_ManagerKey, IOManager_Vars);
    OBJ_tdst_GameObject* spot = m_Bench->Plain(0x0d000003);
    *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(m_Area) + 48) = spot;

    // Both presence words are still 0: the area number is written, but neither manager is asked.
    Routine(LEV_i_EventEnter);
    EXPECT_EQ(Word(m_State, 232), 7);
    EXPECT_TRUE(m_Bench->CallsOf("fn_AddSectorObject").empty());
    const auto linked = [&]
    {
        return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(fix::ScriptBench::Vars(manager),
                                                    SCR_Var(IOManager_Vars, "mo_LinkedObjects"))
            ->Get();
    };
    EXPECT_EQ(linked(), nullptr);

    Word(m_State, 260) = Word(m_State, 280) = 1;
    Routine(LEV_i_EventEnter);
    EXPECT_EQ(m_Bench->CallsOf("fn_AddSectorObject").size(), 1u);
    EXPECT_EQ(linked(), m_Area);
    // Entering also fills the hero word from main actor 0.
    EXPECT_EQ(reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(fix::ScriptBench::Vars(m_Area) + 36)->Get(), hero);

    Routine(LEV_i_EventLeave);
    EXPECT_EQ(m_Bench->CallsOf("fn_RemoveSectorObject").size(), 1u);
    EXPECT_EQ(linked(), nullptr);
    // Leaving asks the companion to forget the objects in the spot list. Only the second spot, at
    // 48, was filled, so there is one call.
    const auto forgets = m_Bench->CallsOf("fn_ForgetObject");
    ASSERT_EQ(forgets.size(), 1u) << "the empty spot is skipped";
    EXPECT_EQ(forgets[0].Object, companion);
    // No save message was sent here; leaving writes the record itself.
    EXPECT_TRUE(fix::ScriptBench::FactoryHolds(0x4200));
}

TEST_F(EventScript, TheSharedInitGivesABoxAndOrder100UnderEveryKey)
{
    int32_t inits = 0;
    for (const SCR_tdst_Key& k : Level_Keys)
    {
        if (std::string(k.sz_Name) != "fn_EnableMessageReceiveP100")
            continue;
        inits++;
        OBJ_tdst_GameObject* o = m_Bench->Plain(0);
        SCR_tdst_ProcGuard guard(m_Area);
        // The init works on the current object, so the new object takes the area's place before
        // the call.
        AI_gpst_CurrentGameObject = o;
        EXPECT_EQ(AI_pfni_FindCompiledScript(k.ul_Key)(), 1000);
        EXPECT_EQ(o->pst_Extended->uc_AiPrio, 100);
        EXPECT_EQ(fix::ScriptBench::Messages(o).size(), 0u);
    }
    // Without this count the test would also pass if no key matched the name.
    EXPECT_EQ(inits, 22);
}

// The numbers in a member's name are byte offsets. For the pair 28_24, events 0 to 31 are in the
// word at 28 and those from 32 on in the word at 24. AreaVars calls 28 a timer, but these members
// go by offset and treat it as plain bits.
TEST_F(EventScript, FlagWordMembersTouchTheirOffsetAndPairsSplitAt32)
{
    fn_SetEventBit8(m_Area, 35, 1);
    EXPECT_EQ(Word(m_Area, 8), 8) << "bit n mod 32";
    int32_t out = 0;
    fn_bGetEventBit8(m_Area, &out, 3);
    EXPECT_EQ(out, 8) << "the mask, not 1";
    fn_SetEventBit28_24(m_Area, 33, 1);
    EXPECT_EQ(Word(m_Area, 24), 2);
    EXPECT_EQ(Word(m_Area, 28), 0);
    fn_SetEventBit28_24(m_Area, 1, 1);
    EXPECT_EQ(Word(m_Area, 28), 2);
    fn_bGetEventBit28_24(m_Area, &out, 33);
    EXPECT_EQ(out, 2);
    fn_SetEventBit28_24(m_Area, 33, 0);
    fn_bGetEventBit28_24(m_Area, &out, 33);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(Word(m_Area, 28), 2) << "the low word keeps its bit";
}
