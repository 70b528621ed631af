// The puzzle sequence: right and wrong triggers, the placement once the
// hero has settled, the end, the numbered call-outs and the portal's hum.
#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "LevelBench.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PuzzleDoubles.h"
#include "Puzzles/PuzzleKeys.h"
#include "Puzzles/PuzzleSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Drives the puzzle sequence through its messages and frames and checks what it does to the hero,
// its owner and its own variables. The fixture builds a sequence of three columns of cells, runs
// its set-up routines and leaves the message routine on a track. A test then sends a trigger with
// a cell as sender, advances the clock frame by frame, and reads the hero object's message box,
// the bench's call list and the variables by name. The clock and the doubles' switches are
// globals, so both ends of a test reset the doubles.
constexpr SCR_tdst_Var SmallVars[] = {{"mi_Word", 0, SCR_C_Int}};

class Sequence : public LevelTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already create objects on m_Bench;
        // Reset then drops panels, bones and switches a previous test may have left.
        LevelTest::SetUp();
        puzzles::Reset();
        m_Seq = m_Bench->Object(0x0d010500, Sequence_Vars);
        m_HeroObject = m_Bench->Object(Seq_C_HeroObjectKey, SmallVars);
        m_Hero = m_Bench->Plain(0x0d010501);
        // The hero has to be main actor 0 before the find-hero routine runs at the end of this
        // set-up.
        AI_AISetMainActor(m_Hero, 0);
        m_Owner = m_Bench->Object(0x0d010502, SmallVars);
        O("mo_Owner") = m_Owner;
        // Keys are handed out upwards from here, first to the cells and then to the two start
        // objects, so no two objects share one.
        uint32_t key = 0x0d010510;
        // Three columns: triggers in order 0, 1, 2, placements 0, 1, 2 then end.
        for (int32_t c = 0; c < 3; c++)
        {
            for (int32_t r = 0; r < Seq_C_Rows; r++)
            {
                m_Cell[c][r] = m_Bench->Plain(key++);
                Cell(r, c) = m_Cell[c][r];
            }
            // Column c stands at x = 10c and looks at a point 5 units further along y, so a
            // teleport's x tells which column was used: 0, 10 or 20.
            OBJ_pst_GetGlobalMatrix(m_Cell[c][Seq_C_RowStand])->st_T = {10.0f * c, 0, 0};
            OBJ_pst_GetGlobalMatrix(m_Cell[c][Seq_C_RowLookAt])->st_T = {10.0f * c, 5, 0};
            I("mi_TriggerOrder", c) = c;
            I("mi_PlacementOrder", c) = c;
        }
        // A negative column ends the placement order, so the sequence is complete once step 3 is
        // to be placed.
        I("mi_PlacementOrder", 3) = -1;
        // Reaching step 2 passes the checkpoint, and a later restart returns to this step instead
        // of 0.
        I("mi_CheckpointStep") = 2;
        m_StartStand = m_Bench->Plain(key++);
        m_StartLook = m_Bench->Plain(key++);
        O("mo_StartStand") = m_StartStand;
        O("mo_StartLookAt") = m_StartLook;
        Run(m_Seq, Level_C_Key_PuzzleSequence_Init);
        Run(m_Seq, Level_C_Key_PuzzleSequence_FindHero);
        // Track 0 is the step routine's: the messages run beside it.
        fix::ScriptBench::SetTrack(m_Seq, 3, Level_C_Key_PuzzleSequence_Messages);
    }
    void TearDown() override
    {
        puzzles::Reset();
        LevelTest::TearDown();
    }
    char* V() { return fix::ScriptBench::Vars(m_Seq); }
    // Gives a reference into the script's own variable buffer, so a test's assignment is what the
    // routines read next.
    int32_t& I(const char* name, uint32_t i = 0) { return *SCR_pVar<int32_t>(V(), SCR_Var(Sequence_Vars, name), i); }
    Ptr32<OBJ_tdst_GameObject>& O(const char* name)
    {
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SCR_Var(Sequence_Vars, name));
    }
    Ptr32<OBJ_tdst_GameObject>& Cell(int32_t r, int32_t c)
    {
        // The table is stored column by column: row r of column 1 is entry Seq_C_Rows + r.
        return *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(V(), SeqVar("mo_Columns"),
                                                     static_cast<uint32_t>(r + c * Seq_C_Rows));
    }
    void Step(float seconds = 0.1f)
    {
        // The clock moves before the frame runs, so the routines see the new time and this frame's
        // length.
        g_PCClock.m_f_TotalSeconds += seconds;
        g_PCClock.m_f_FrameSeconds = seconds;
        m_Bench->Frame(seconds);
    }
    // The sender is what makes a trigger right or wrong; the message's other fields stay zero.
    void Trigger(OBJ_tdst_GameObject* sender)
    {
        AI_tdst_Message m{};
        m.pst_Sender = sender;
        m.i_Type = Seq_C_MsgOn;
        AI_MSGSend(m_Seq, &m);
    }
    // The step messages the hero object got: (parameter, second object).
    std::vector<std::pair<int32_t, OBJ_tdst_GameObject*>> StepMessages()
    {
        std::vector<std::pair<int32_t, OBJ_tdst_GameObject*>> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(m_HeroObject))
            if (m.i_Type == Seq_C_MsgSwitch && m.i_Id == Seq_C_IdStep && m.pst_Sender.Get() == m_Seq)
                out.emplace_back(m.i_Param, m.pst_Object.Get());
        // Emptying the box makes the next call return just what arrived since, and it also drops
        // messages the filter passed over.
        AI_MSGClearBox(m_HeroObject);
        return out;
    }
    AI_tdst_Function* Track(int32_t t) const { return fix::ScriptBench::Instance(m_Seq)->apst_Tracks[t].Get(); }

    OBJ_tdst_GameObject *m_Seq = nullptr, *m_HeroObject = nullptr, *m_Hero = nullptr, *m_Owner = nullptr;
    OBJ_tdst_GameObject *m_StartStand = nullptr, *m_StartLook = nullptr;
    // Indexed column first, the reverse of Cell(r, c).
    OBJ_tdst_GameObject* m_Cell[3][Seq_C_Rows] = {};
};
} // namespace

TEST_F(Sequence, ARightTriggerPlacesTheHeroOnceHeHasSettled)
{
    EXPECT_EQ(I("mi_BeforeCheckpoint"), 1);
    puzzles::g_HeroSettled = false;
    Trigger(m_Cell[0][Seq_C_RowTrigger]);
    // This frame handles the message: the hero object is told of the feedback cell, but the step
    // waits for the placement.
    Step();
    using Steps = std::vector<std::pair<int32_t, OBJ_tdst_GameObject*>>;
    EXPECT_EQ(StepMessages(), (Steps{{2, m_Cell[0][Seq_C_RowFeedback]}}));
    EXPECT_EQ(I("mi_Step"), 0) << "the trigger does not move the step";
    Step();
    EXPECT_TRUE(m_Bench->CallsOf("fn_TeleportHero").empty());
    puzzles::g_HeroSettled = true;
    Step();
    const auto moves = m_Bench->CallsOf("fn_TeleportHero");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Object, m_Hero);
    // The first three numbers are the stand's position, the last three the unit direction to the
    // look-at point: (0, 5, 0) less (0, 0, 0) becomes (0, 1, 0).
    EXPECT_EQ(moves[0].Args, (std::vector<double>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(StepMessages(), (Steps{{4, m_Cell[0][Seq_C_RowLookAt]}}));
    EXPECT_EQ(I("mi_Step"), 1);
    EXPECT_EQ(I("mi_Busy"), 1);
    // A trigger while the placement waits for the hero is consumed
    // without effect.
    puzzles::g_HeroSettled = false;
    Trigger(m_Cell[1][Seq_C_RowTrigger]);
    Step();
    EXPECT_TRUE(StepMessages().empty());
    // The count shows that the trigger was taken from the box, so it cannot take effect later when
    // the sequence is free again.
    EXPECT_EQ(AI_MSGGetCount(m_Seq), 0);
    puzzles::g_HeroSettled = true;
    Step();
    EXPECT_EQ(I("mi_Busy"), 0);
    EXPECT_EQ(Track(0), nullptr);
    // The last control call has to hand control back to the player.
    EXPECT_EQ(m_Bench->CallsOf("fn_SetPlayerControl").back().Args[0], 1);
}

TEST_F(Sequence, AWrongTriggerRestartsFromTheStartOrTheCheckpoint)
{
    // Step 1 expects column 1, so column 2's trigger is a wrong one.
    I("mi_Step") = 1;
    Trigger(m_Cell[2][Seq_C_RowTrigger]);
    Step();
    // The restart goes through -1 for one frame; the next placement raises it to step 0.
    EXPECT_EQ(I("mi_Step"), -1);
    Step();
    EXPECT_EQ(I("mi_Step"), 0);
    const auto resets = m_Bench->CallsOf("AI_GFXResetEffect1023");
    ASSERT_EQ(resets.size(), 1u);
    // The call list keeps doubles, so the expected values are widened from float; a plain 0.1
    // would not compare equal.
    EXPECT_EQ(resets[0].Args, (std::vector<double>{-1, double(0.1f), double(0.1f), double(0.2f)}));
    EXPECT_EQ(m_Bench->CallsOf("fn_TeleportHero").back().Args[0], 0);
    EXPECT_EQ(Track(1), AI_pst_FunctionOfKey(Level_C_Key_PuzzleSequence_CallOut));
    // Past the checkpoint a restart goes to it.
    Step();
    I("mi_BeforeCheckpoint") = 0;
    OBJ_tdst_GameObject* stand = m_Bench->Plain(0x0d0105f0);
    OBJ_tdst_GameObject* look = m_Bench->Plain(0x0d0105f1);
    // x = 7 belongs to no column and not to the start, so the last teleport proves that the
    // checkpoint was used.
    OBJ_pst_GetGlobalMatrix(stand)->st_T = {7, 7, 0};
    O("mo_CheckpointStand") = stand;
    O("mo_CheckpointLookAt") = look;
    // A sender that is in no column counts as a wrong trigger too.
    Trigger(m_Bench->Plain(0x0d0105f2));
    Step();
    Step();
    EXPECT_EQ(I("mi_Step"), 2);
    EXPECT_EQ(m_Bench->CallsOf("fn_TeleportHero").back().Args[0], 7);
}

TEST_F(Sequence, TheLastStepTellsTheOwnerAndOnlyTheOwnerIsHeardAfter)
{
    for (int32_t c = 0; c < 3; c++)
    {
        // Three frames carry a column through: the message, the placement that raises the step,
        // and the release of mi_Busy.
        Trigger(m_Cell[c][Seq_C_RowTrigger]);
        Step();
        Step();
        Step();
    }
    EXPECT_EQ(I("mi_Step"), 3);
    EXPECT_EQ(I("mi_BeforeCheckpoint"), 0);
    // The placement order ends at step 3: its right trigger (column 0)
    // ends the sequence.
    Trigger(m_Cell[0][Seq_C_RowTrigger]);
    Step();
    Step();
    EXPECT_EQ(I("mi_Finished"), 1);
    const auto done = fix::ScriptBench::Messages(m_Owner);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].i_Type, Seq_C_MsgOn);
    // The box gives its newest message first: the stranger's.
    Trigger(m_Owner);
    Trigger(m_Cell[0][Seq_C_RowTrigger]);
    Step();
    EXPECT_EQ(AI_MSGGetCount(m_Seq), 1) << "a stranger's message stops the frame; the owner's waits";
    // Eight steps at most.
    I("mi_Finished") = 0;
    I("mi_Step") = 8;
    I("mi_Busy") = 0;
    // The step routine is put on track 0 and called directly, which tests the limit at step 8
    // without playing eight columns.
    fix::ScriptBench::SetTrack(m_Seq, 0, Level_C_Key_PuzzleSequence_Step);
    Run(m_Seq, Level_C_Key_PuzzleSequence_Step);
    EXPECT_EQ(I("mi_Finished"), 1);
}

TEST_F(Sequence, NumberedCallOutsAreSpokenForZeroToSixAndWrapAfterFourteen)
{
    std::vector<int32_t> spoken;
    g_PCClock.m_f_TotalSeconds = 10.0f;
    for (int pass = 0; pass < 16; pass++)
    {
        // Without this the voice lines of earlier passes would be counted again.
        m_Bench->Calls.clear();
        fix::ScriptBench::SetTrack(m_Seq, 1, Level_C_Key_PuzzleSequence_CallOut);
        Run(m_Seq, Level_C_Key_PuzzleSequence_CallOut);
        for (const fix::VoiceLine& l : m_Bench->VoiceLines())
            if (l.Bank == Seq_C_Narration)
                spoken.push_back(l.Line);
        if (pass == 0)
        {
            const auto lines = m_Bench->VoiceLines();
            ASSERT_EQ(lines.size(), 7u);
            EXPECT_EQ(lines[1].Object, m_Hero);
            EXPECT_FLOAT_EQ(lines[1].Delay, 10.0f);
            EXPECT_EQ(lines[2].Object, m_Cell[0][Seq_C_RowLookAt]);
            EXPECT_FLOAT_EQ(lines[3].Delay, 20.0f);
        }
    }
    EXPECT_EQ(spoken, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0}));
    EXPECT_EQ(I("mi_CallOut"), 1);
}

TEST_F(Sequence, TheHumIsSilentFromTwentyFiveUnitsAndStartsAgainWhenItEnds)
{
    I("k_Hum") = 416;
    I("mi_HumEnabled") = 1;
    fix::ScriptBench::SetTrack(m_Seq, 2, Level_C_Key_PuzzleSequence_Hum);
    OBJ_tdst_GameObject* portal = m_Cell[0][Seq_C_RowLookAt];
    struct Case
    {
        float HeroX;
        double Volume;
    };
    // The portal stands at (0, 5, 0).
    for (const Case& c : {Case{24.0f, 0.0}, Case{25.0f, -96.0}, Case{40.0f, -96.0}})
    {
        // HeroX is added to the portal's y of 5: 24 puts the hero at y = 29, 24 units away and
        // still at full volume, while exactly 25 is already silent.
        OBJ_pst_GetGlobalMatrix(m_Hero)->st_T = {0, 5.0f + c.HeroX, 0};
        Step();
        const auto v = m_Bench->CallsOf("SOUND_SetObjectVolume");
        ASSERT_FALSE(v.empty());
        EXPECT_EQ(v.back().Object, portal);
        EXPECT_EQ(v.back().Args[1], c.Volume) << c.HeroX;
    }
    // Three frames gave one play: a hum that still plays is adjusted in volume, not started again.
    EXPECT_EQ(m_Bench->CallsOf("AI_SNDPlayAndTrack").size(), 1u);
    puzzles::g_PlaysPlaying = false;
    Step();
    EXPECT_EQ(m_Bench->CallsOf("AI_SNDPlayAndTrack").size(), 2u);
    // Tracked plays are numbered from 100, so the second one is 101.
    EXPECT_EQ(I("mi_PlayId"), 101);
    // No current portal or hum off: nothing.
    I("mi_HumEnabled") = 0;
    // The doubles still report the play as ended, so a hum left enabled would start a third one
    // here.
    Step();
    EXPECT_EQ(m_Bench->CallsOf("AI_SNDPlayAndTrack").size(), 2u);
}

TEST_F(Sequence, ColumnsFromDataOutsideTheTableNameNothing)
{
    I("mi_TriggerOrder", 0) = 17;
    I("mi_PlacementOrder", 0) = 40;
    // A column past the table's end and a negative one both give null, so data from the level
    // cannot lead outside the table.
    EXPECT_EQ(Seq_pst_Cell(V(), Seq_C_RowTrigger, 17), nullptr);
    EXPECT_EQ(Seq_pst_Cell(V(), Seq_C_RowCloth, -1), nullptr);
    // The trigger of column 0 is no longer the step's: a restart; the
    // placement of step 0 lies outside the table: the end.
    Trigger(m_Cell[0][Seq_C_RowTrigger]);
    Step();
    EXPECT_EQ(I("mi_Step"), -1);
    Step();
    EXPECT_EQ(I("mi_Step"), 0);
    // With mi_Busy at 0 the routine begins a new placement, finds column 40 for step 0 and
    // finishes.
    I("mi_Busy") = 0;
    Run(m_Seq, Level_C_Key_PuzzleSequence_Step);
    EXPECT_EQ(I("mi_Finished"), 1);
}
