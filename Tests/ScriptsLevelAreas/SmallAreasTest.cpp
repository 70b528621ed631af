// The area scripts 1400, S140 and S163: their area numbers, their
// once-per-game and counter-chosen lines, S140's heading answer to the hint
// manager, S163's companion steps and its stamp across a save.
#include "AIfactory.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreasBench.h"
#include "IOManager.h"
#include "OwnerKeyState.h"

#include <gtest/gtest.h>

using areas::g;
using areas::Line;

namespace
{
// The starting value 7 is neither of the answers 0 and 1, so a test can tell an untouched variable
// from a written one.
constexpr SCR_tdst_Var HintVars[] = {{"mi_HeadingAnswer", 496, SCR_C_Int, 1, 0, 7}};
constexpr uint32_t HintManagerKey = 0x0b004619;

class SmallAreas : public areas::AreaTest
{
protected:
    // Looks the name up in the table and returns a reference into the object's own variable block,
    // so tests can write through it as well as read. The table must be the one the object was
    // created with, or the offset is wrong.
    template <uint32_t N> int32_t& Var(OBJ_tdst_GameObject* o, const SCR_tdst_Var (&vars)[N], const char* name)
    {
        return *SCR_pVar<int32_t>(fix::ScriptBench::Vars(o), SCR_Var(vars, name));
    }
};
} // namespace

TEST_F(SmallAreas, EachAreaWritesItsNumberAndTheGlobalFlagAsItsModelSays)
{
    struct Case
    {
        const SCR_tdst_Var* vars;
        uint32_t count;
        uint32_t reg;
        int32_t area;
        bool globalFlag;
    };
    const Case cases[] = {
        {EventScript1400_Vars, 5, Level_C_Key_EventScript1400_Register, 6, true},
        {EventScriptS140_Vars, 5, Level_C_Key_EventScript_S140_Register, 1, false},
        {EventScriptS163_Vars, 9, Level_C_Key_EventScript_S163_Register, 42, true},
    };
    uint32_t key = 0x0e02b100;
    for (const Case& c : cases)
    {
        // Set back to 42 before each case, so that the numbers 6 and 1 cannot be left over from an
        // earlier round.
        State("mi_AreaNumber") = 42;
        m_Bench->Calls.clear();
        OBJ_tdst_GameObject* area = m_Bench->Object(key++, c.vars, c.count);
        Run(area, c.reg);
        EXPECT_EQ(State("mi_AreaNumber"), c.area);
        EXPECT_EQ(CallCount("fn_SetGlobalFlags"), c.globalFlag ? 1u : 0u) << "area " << c.area;
    }
}

TEST_F(SmallAreas, Area1400PlaysItsCounterLinesOnlyForTheirValuesAndItsCameraLineOncePerGame)
{
    OBJ_tdst_GameObject* area = m_Bench->Object(0x0e02b110, EventScript1400_Vars);
    Run(area, Level_C_Key_EventScript1400_Register);
    const uint32_t messages = Level_C_Key_EventScript1400_Messages;
    struct Case
    {
        int32_t counter;
        std::vector<Line> run1;
    };
    for (const Case& c : {Case{0, {{450101, 1, 0.1f}}}, Case{1, {{450101, 2, 0.1f}}}, Case{2, {}}, Case{-1, {}}})
    {
        m_Bench->Calls.clear();
        State("mi_AreaCounter") = c.counter;
        // Message 352 is a run, 350 switches an event on and 351 switches it off. This area takes
        // 1400 + n as the parameter, so 1401 means number 1, while S140 and S163 take the bare n.
        Send(area, messages, 2, 352, 1401);
        EXPECT_EQ(Lines(m_Hero), c.run1) << "counter " << c.counter;
    }
    // Event 1 is silent while the counter is not 0, and plays only once.
    m_Bench->Calls.clear();
    // The first message finds the counter at 3 and says nothing, yet it uses event 1 up: the
    // second arrives with the counter at 0 and is silent too.
    State("mi_AreaCounter") = 3;
    Send(area, messages, 2, 350, 1401);
    State("mi_AreaCounter") = 0;
    Send(area, messages, 2, 350, 1401);
    EXPECT_EQ(AllLines(), 0u);
    // Run 0 once per game; 1402 is not its parameter.
    Send(area, messages, 2, 352, 1400);
    Send(area, messages, 2, 352, 1400);
    Send(area, messages, 2, 350, 1402);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{140101, 0, 0.1f}}));
    // Counts every speaker, so it also shows that the message with 1402 made nobody speak.
    EXPECT_EQ(AllLines(), 1u);
}

TEST_F(SmallAreas, S140sFirstLinePlaysOnceAcrossASaveAndALoad)
{
    OBJ_tdst_GameObject* area = m_Bench->Object(0x0e02b120, EventScriptS140_Vars);
    Var(area, EventScriptS140_Vars, "mk_owner") = 0x0e02b121;
    const uint32_t messages = Level_C_Key_EventScript_S140_Messages;
    Run(area, Level_C_Key_EventScript_S140_Register);
    Send(area, messages, 2, 350, 0);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{10202, 0, 8.0f}}));
    // SaveNow has to run before the commit, since the commit can only keep what the area has
    // already put into its record.
    Run(area, Level_C_Key_EventScript_S140_SaveNow);
    AI_FactoryCommitAll();
    // A fresh start of the area, its record loaded: neither its own bit nor
    // the game's lets the line play again; on a fresh area state the
    // game-state bit alone still holds it back.
    Var(area, EventScriptS140_Vars, "mi_DoneBits") = 0;
    AI_FactoryRestoreAll();
    Run(area, Level_C_Key_EventScript_S140_Register);
    // The word was zeroed just before the restore, so its 1 comes from the loaded record.
    EXPECT_EQ(Var(area, EventScriptS140_Vars, "mi_DoneBits"), 1);
    Send(area, messages, 2, 350, 0);
    AI_FactoryClearAll();
    Var(area, EventScriptS140_Vars, "mi_DoneBits") = 0;
    Run(area, Level_C_Key_EventScript_S140_Register);
    Send(area, messages, 2, 350, 0);
    // The calls are not cleared in this test, so the total of 1 covers all three messages for
    // event 0: the first spoke, the two after the reloads did not.
    EXPECT_EQ(AllLines(), 1u);
    // A parameter of 5 and run messages are dropped.
    Send(area, messages, 2, 350, 5);
    Send(area, messages, 2, 352, 1);
    // The value 1 is bit 0 alone; an accepted event 5 would have added 32.
    EXPECT_EQ(Var(area, EventScriptS140_Vars, "mi_DoneBits"), 1);
}

TEST_F(SmallAreas, S140sEvent4OffTellsTheHintManagerWhetherTheHeroHeadsTowardsMinusY)
{
    // The area is never handed this object: the key is what ties the two together, so it has to be
    // the hint manager's.
    OBJ_tdst_GameObject* hints = m_Bench->Object(HintManagerKey, HintVars);
    OBJ_tdst_GameObject* area = m_Bench->Object(0x0e02b122, EventScriptS140_Vars);
    Run(area, Level_C_Key_EventScript_S140_Register);
    const uint32_t messages = Level_C_Key_EventScript_S140_Messages;
    Send(area, messages, 2, 350, 4);
    EXPECT_EQ(Var(hints, HintVars, "mi_HeadingAnswer"), 7) << "switching it on does nothing";
    struct Case
    {
        MATH_tdst_Vector speed;
        int32_t answer;
    };
    // A hero at rest answers 1, the same as one heading elsewhere; 0 is kept for minus y. The
    // expected values run 1, 0, 1 after the initial 7, so each message has to change the variable
    // to pass.
    for (const Case& c : {Case{{0.0f, 0.0f, 0.0f}, 1}, Case{{0.0f, -2.0f, 0.0f}, 0}, Case{{3.0f, 1.0f, 0.0f}, 1}})
    {
        g.HeroSpeed = c.speed;
        Send(area, messages, 2, 351, 4);
        EXPECT_EQ(Var(hints, HintVars, "mi_HeadingAnswer"), c.answer) << "speed y " << c.speed.y;
    }
}

TEST_F(SmallAreas, S140sEvent3LineWaitsForTheEventOnAndTheHeroToListen)
{
    OBJ_tdst_GameObject* area = m_Bench->Object(0x0e02b123, EventScriptS140_Vars);
    Run(area, Level_C_Key_EventScript_S140_Register);
    const uint32_t messages = Level_C_Key_EventScript_S140_Messages, update = Level_C_Key_EventScript_S140_Update;
    Send(area, messages, 2, 350, 3);
    Send(area, messages, 2, 351, 3);
    // Event 3 went off again before this pass, so the line it was waiting to play must be given
    // up.
    Run(area, update);
    g.HeroAvailable = false;
    Send(area, messages, 2, 350, 3);
    // The event is on but the hero cannot listen, so this pass must keep the line waiting rather
    // than drop it.
    Run(area, update);
    EXPECT_EQ(AllLines(), 0u);
    g.HeroAvailable = true;
    Run(area, update);
    // A second pass with nothing changed must not repeat the line.
    Run(area, update);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{10301, 1, 2.0f}}));
    EXPECT_TRUE(StateBit(3));
}

namespace
{
class AreaS163 : public SmallAreas
{
protected:
    void SetUp() override
    {
        SmallAreas::SetUp();
        m_Area = m_Bench->Object(0x0e02b130, EventScriptS163_Vars);
        // The stamp test passes this same key to IO_b_OwnerAttachForSave to edit the area's
        // record, so the two values must stay equal.
        Var(m_Area, EventScriptS163_Vars, "mk_owner") = 0x0e02b131;
        for (uint32_t k = 0; k < 5; k++)
        {
            m_Spots[k] = m_Bench->Plain(0x0e02b132 + k);
            // The spots are 4-byte slots starting at offset 28, so spot 4 lies at 28 + 16 = 44.
            SetObject(m_Area, 28 + 4 * k, m_Spots[k]);
        }
        Run(m_Area, Level_C_Key_EventScript_S163_Register);
    }
    void Send163(int32_t id, int32_t n) { Send(m_Area, Level_C_Key_EventScript_S163_Messages, 2, id, n); }
    int32_t& Bits(const char* name) { return Var(m_Area, EventScriptS163_Vars, name); }
    // Var returns int32_t references, so the float is reached by its raw offset, which must follow
    // any change to the layout of the variable table.
    float& Stamp() { return *reinterpret_cast<float*>(fix::ScriptBench::Vars(m_Area) + 16); }

    OBJ_tdst_GameObject* m_Area = nullptr;
    OBJ_tdst_GameObject* m_Spots[5] = {};
};
} // namespace

TEST_F(AreaS163, Run1PlacesHerAtSpot0EveryTimeEvent4OnlyTheFirst)
{
    Send163(352, 1);
    Send163(352, 1);
    Send163(350, 4);
    Send163(351, 4);
    Send163(350, 4);
    // Three teleports: two from the repeated run 1 and one from event 4's first switch on. The
    // parentheses make a vector of three copies of spot 0.
    EXPECT_EQ(Targets("fn_TeleportToObject"), (std::vector<OBJ_tdst_GameObject*>(3, m_Spots[0])));
}

TEST_F(AreaS163, WithoutTheCompanionEvent2sWaitNeverEnds)
{
    At(0.0f);
    Send163(350, 2);
    EXPECT_EQ(Bits("mi_OnWaitBits"), 1 << 2);
    AI_AIClearMainActor(1);
    Send163(351, 2); // the message routine refreshes her: none now
    At(10.0f);
    Run(m_Area, Level_C_Key_EventScript_S163_Update);
    EXPECT_EQ(Bits("mi_OnWaitBits"), 1 << 2);
    EXPECT_EQ(AllLines(), 0u);
    // Back with her, the wait ends with the camera's line and her walk.
    AI_AISetMainActor(m_Companion, 1);
    Send163(351, 2);
    // The clock still stands at 10 s, as in the pass that left the wait open, so it was her
    // absence and not the time that held it.
    Run(m_Area, Level_C_Key_EventScript_S163_Update);
    EXPECT_EQ(Bits("mi_OnWaitBits"), 0);
    EXPECT_EQ(Lines(m_Camera), (std::vector<Line>{{810102, 0, 2.3f}}));
    EXPECT_EQ(Targets("fn_GoToObject"), (std::vector<OBJ_tdst_GameObject*>{m_Spots[2]}));
}

TEST_F(AreaS163, Event1WithoutTheKeyedObjectStopsBeforeItsLines)
{
    // The manager object exists here, so what stops event 1 is the missing keyed object.
    m_Bench->Plain(IO_C_ManagerKey);
    Send163(350, 1);
    EXPECT_EQ(AllLines(), 0u);
    EXPECT_EQ(CallCount("fn_GoToInteractionObject"), 0u);
    g.KeyedObject = m_Spots[4];
    // Lets event 1 count as new again, whatever the first attempt left in the done bits.
    Bits("mi_DoneBits") = 0;
    Send163(350, 1);
    EXPECT_EQ(Targets("fn_GoToInteractionObject"), (std::vector<OBJ_tdst_GameObject*>{m_Spots[4]}));
    EXPECT_EQ(Lines(m_Hero), (std::vector<Line>{{810201, 0, 0.1f}, {810201, 1, 3.0f}, {810201, 2, 1.0f}}));
}

TEST_F(AreaS163, ItsStampIsSavedAsTimeLeftAndAnOldRecordHoldingTheStampStillLoads)
{
    At(0.0f);
    Send163(350, 3);
    Send163(352, 2);
    At(2.0f);
    Send163(351, 9); // an off message changes nothing saved
    Run(m_Area, Level_C_Key_EventScript_S163_Remove);
    AI_FactoryCommitAll();
    // Wipes the words in memory, so the values checked after Register must have come from the
    // record.
    Bits("mi_OnBits") = Bits("mi_DoneBits") = Bits("mi_OnWaitBits") = Bits("mi_RunBits") = 0;
    Stamp() = 0.0f;
    AI_FactoryRestoreAll();
    At(50.0f);
    Run(m_Area, Level_C_Key_EventScript_S163_Register);
    EXPECT_EQ(Bits("mi_OnBits"), 1 << 3) << "its on bits are saved";
    EXPECT_EQ(Bits("mi_RunBits"), 1 << 2);
    // The clock reads 100 + s after At(s). The stamp 100 was 2 s old when saved at 102, so loading
    // at 150 gives 148, keeping its age across the gap.
    EXPECT_FLOAT_EQ(Stamp(), 100.0f + 48.0f) << "2 s before the save, 2 s before the load";

    // A record written with the clock value itself.
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m_Area, 0x0e02b131));
    // Word 3 holds the stamp. The value 130 is taken as it is, not added to the clock, which would
    // give 280.
    ASSERT_TRUE(IO_b_OwnerSetFloatWord(m_Area, 3, 130.0f));
    AI_FactoryCommitAll();
    AI_FactoryRestoreAll();
    Run(m_Area, Level_C_Key_EventScript_S163_Register);
    EXPECT_FLOAT_EQ(Stamp(), 130.0f);
    ASSERT_TRUE(IO_b_OwnerAttachForSave(m_Area, 0x0e02b131));
    // 5000 lies beyond the current clock of 150, so loading has to cut it down to 150.
    ASSERT_TRUE(IO_b_OwnerSetFloatWord(m_Area, 3, 5000.0f));
    AI_FactoryCommitAll();
    AI_FactoryRestoreAll();
    Run(m_Area, Level_C_Key_EventScript_S163_Register);
    EXPECT_FLOAT_EQ(Stamp(), 150.0f) << "a stamp is never in the future";
}
