// Save points: growth from their spawners' reports, the hero's use with the
// vision, the save and its box, the state kept across a reload; and the
// vision trigger's message filter and sequence.
#include "AIcompiled.h"
#include "AIfunctions_fact.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIinterp.h"
#include "GameFlowKeys.h"
#include "HintsBench.h"
#include "OBJstruct.h"
#include "SavePointKeys.h"
#include "SavePointVars.h"
#include "SectorKeys.h"
#include "SectorVars.h"
#include "VisionTrigger.h"

#include <gtest/gtest.h>

namespace
{
using hints::a;

// Every point that NewPoint makes carries this key, which is how a later point finds the record
// saved by an earlier one.
constexpr uint32_t OwnerKey = 0x0e02a0f0;
// The smallest variable list, for objects that need a script instance but no behaviour, such as
// the one that receives the point's message.
constexpr SCR_tdst_Var Plain[] = {{"mi_Unused", 0, SCR_C_Int}};
constexpr uint32_t Templates[] = {0x2e004bd3, 0x2e004bd4, 0x2e005667, 0x2e004bda,
                                  0x2e00566d, 0x2e0124ae, 0x2e0056c3, 0x2e0124b5};

// Points are driven by spawner reports or by variables set directly, and checked through the
// objects created, the messages sent and the calls the doubles recorded.
class SavePoint : public hints::HintsTest
{
protected:
    void SetUp() override
    {
        HintsTest::SetUp();
        m_Menu = m_Bench->Plain(GameFlow_C_InGameMenuKey);
        // Maps each template object back to its key, so that Created can name what was built.
        for (const uint32_t key : Templates)
            m_Templates[m_Bench->Plain(key)] = key;
        m_Told = m_Bench->Object(0x0e02a030, Plain);
        // Made after m_Told, because NewPoint stores that pointer in the point.
        m_Point = NewPoint();
        // Four spawners although a point expects two: the extra ones test what happens when its
        // slots run out.
        for (uint32_t i = 0; i < 4; i++)
            m_Spawners[i] = m_Bench->Plain(0x0e02a040 + i);
    }
    OBJ_tdst_GameObject* NewPoint()
    {
        // Each point is a new object with its own key, so a reload is modelled by a second point
        // that shares only the owner key.
        static uint32_t next = 0x0e02a020;
        OBJ_tdst_GameObject* p = m_Bench->Object(next++, SequenceManager_Vars);
        OBJ_pst_GetGlobalMatrix(p)->st_T = {2.0f, 3.0f, 4.0f};
        // With two spawners expected, progress is the sum of their reports over 2, whether or not
        // both have reported.
        V(p, "mi_SpawnerCount") = 2;
        V(p, "mi_ProgressCounts") = 1;
        // Tens and units form the movie number, 10 * 14 + 8 = 148, and are also passed separately
        // to the save box.
        V(p, "mi_VisionTens") = 14;
        V(p, "mi_VisionUnits") = 8;
        V(p, "mk_OwnerKey") = int32_t(OwnerKey);
        At<std::size(SequenceManager_Vars), Ptr32<OBJ_tdst_GameObject>>(p, SequenceManager_Vars, "mo_Told") = m_Told;
        // The variables above must be set before these two runs, since loading looks up the record
        // of the owner key. The states are run directly because the object was created without
        // any.
        Run(p, SavePoint_C_Key_SavePoint_Init);
        Run(p, SavePoint_C_Key_SavePoint_LoadAndStart);
        return p;
    }
    int32_t& V(OBJ_tdst_GameObject* p, std::string_view name) { return At(p, SequenceManager_Vars, name); }
    float& F(OBJ_tdst_GameObject* p, std::string_view name)
    {
        return At<std::size(SequenceManager_Vars), float>(p, SequenceManager_Vars, name);
    }
    void Report(int32_t spawner, float progress)
    {
        AI_tdst_Message m{};
        m.i_Type = 2;
        m.i_Id = 555;
        m.f_ValueA = progress;
        // The sender tells the point whose progress this is, so repeated reports from one spawner
        // update the same slot.
        m.pst_Sender = m_Spawners[spawner];
        AI_MSGSend(m_Point, &m);
        // The message is only queued until a frame runs; without this step the checks after a
        // report would see the old progress.
        Step();
    }
    std::vector<uint32_t> Created() const
    {
        std::vector<uint32_t> out;
        // Creation order is kept, and an object made from something other than the templates shows
        // up as 0 instead of being dropped.
        for (const fix::BuiltinCall& c : m_Bench->ObjectsCreated())
            out.push_back(m_Templates.count(c.Object) ? m_Templates.at(c.Object) : 0);
        return out;
    }
    // Frames until the point's use step is the one asked (at most n).
    void UntilStep(OBJ_tdst_GameObject* p, int32_t step, int32_t n = 20)
    {
        // Runs no frame if the step is already reached, and gives up quietly after n frames, so
        // callers have to check what they waited for.
        for (int32_t i = 0; i < n && V(p, "mi_UseStep") != step; i++)
            Step();
    }
    OBJ_tdst_GameObject *m_Menu = nullptr, *m_Told = nullptr, *m_Point = nullptr;
    OBJ_tdst_GameObject* m_Spawners[4] = {};
    std::map<OBJ_tdst_GameObject*, uint32_t> m_Templates;
};
} // namespace

TEST_F(SavePoint, SpawnersRaiseTheProgressAndTheStagesGrowOnceEach)
{
    // The first report alone gives 0.3 / 2 = 0.15; with the second it is (0.3 + 0.5) / 2 = 0.4,
    // enough for three of the eight objects.
    Report(0, 0.3f);
    Report(1, 0.5f);
    EXPECT_FLOAT_EQ(F(m_Point, "mf_Progress"), 0.4f);
    EXPECT_EQ(Created(), (std::vector<uint32_t>{0x2e004bd3, 0x2e004bd4, 0x2e005667}));
    const auto first = m_Bench->ObjectsCreated()[0];
    // The point stands at z = 4, so the first object is raised by 0.1501.
    EXPECT_FLOAT_EQ(float(first.Args[2]), 4.1501f) << "stage 1 sits just above the point";
    Step();
    EXPECT_EQ(Created().size(), 3u) << "created once each";

    // Spawner 1 already reported 0.5, and a slot keeps its highest value, so the sum stays at 0.8.
    Report(1, 0.1f);
    EXPECT_FLOAT_EQ(F(m_Point, "mf_Progress"), 0.4f) << "a lower report changes nothing";

    EXPECT_TRUE(fix::ScriptBench::Messages(m_Told).empty());
    // This report only brings progress to (1 + 0.5) / 2 = 0.75. The next one completes it, and the
    // told object must get exactly one message.
    Report(0, 1.0f);
    Report(1, 1.0f);
    EXPECT_EQ(F(m_Point, "mf_Progress"), 1.0f);
    const auto told = fix::ScriptBench::Messages(m_Told);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].i_Type, 110);
    EXPECT_EQ(told[0].i_Id, 0);
    EXPECT_EQ(Created().size(), 8u);
    EXPECT_EQ(Created().back(), 0x2e0124b5u);
    const auto sounds = m_Bench->SoundsStarted();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].Event, 0xf00500f5u);
    EXPECT_EQ(sounds[0].Group, 2);
    EXPECT_EQ(V(m_Point, "mi_GrowthStep"), 17);
}

TEST_F(SavePoint, AFourthSpawnerFindsNoSlotAndChangesNothing)
{
    Report(0, 0.2f);
    Report(1, 0.2f);
    Report(2, 0.2f);
    // Compared as a remembered value, so the test doesn't depend on how three reports are weighed
    // against a count of two.
    const float before = F(m_Point, "mf_Progress");
    Report(3, 0.9f);
    EXPECT_EQ(F(m_Point, "mf_Progress"), before);
    // The refusal is logged, and the three slots must still hold the first spawners in order.
    EXPECT_TRUE(Logged("AI Error: no slot left for the Spawner"));
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ((At<std::size(SequenceManager_Vars), Ptr32<OBJ_tdst_GameObject>>(m_Point, SequenceManager_Vars,
                                                                                  "mo_Spawners", i)
                       .Get()),
                  m_Spawners[i]);
}

TEST_F(SavePoint, TheFirstUsePlaysTheVisionSavesAndAReloadPlaysItNoMore)
{
    GlobalInt("mi_FactoryCommitFrames") = -1; // no commit pending
    // Progress is set straight to 1 with counting off, so the point is complete without any
    // spawner reports.
    V(m_Point, "mi_ProgressCounts") = 0;
    F(m_Point, "mf_Progress") = 1.0f;
    // The same type and id that a completed point sends to its told object, here received by the
    // point itself.
    AI_MSGSendTypeId(m_Point, 110, 0);
    // With the hero inside and progress complete, the hold is what keeps the point at step 5 for
    // two frames. Message 7 with id 3 then lifts it and the use begins in the next frame.
    V(m_Point, "mi_Hold") = 1;
    gf::g.Contains = true;
    Step();
    Step();
    EXPECT_EQ(V(m_Point, "mi_UseStep"), 5) << "held: no use";
    AI_MSGSendTypeId(m_Point, 7, 3);
    Step();
    const auto hero = fix::ScriptBench::Messages(m_Hero);
    ASSERT_FALSE(hero.empty());
    EXPECT_EQ(hero[0].i_Type, 2);
    EXPECT_EQ(hero[0].i_Id, 241);
    EXPECT_EQ(hero[0].i_Param, 19);
    EXPECT_EQ(hero[0].pst_Sender.Get(), m_Point);
    EXPECT_EQ(Calls("AI_VCRReset").size(), 1u);
    ASSERT_EQ(Calls("AI_VCRConsumeTime").size(), 1u);
    EXPECT_EQ(Calls("AI_VCRConsumeTime")[0].Args[0], 10.0);

    UntilStep(m_Point, 9);
    const auto movies = Calls("AI_VIDPlayMovie");
    ASSERT_EQ(movies.size(), 1u);
    // The second argument is the movie number, 8 + 10 * 14 = 148.
    EXPECT_EQ(movies[0].Args, (std::vector<double>{0, 8 + 10 * 14, 1, 0}));
    // Saved in the middle of the use, so that the record can be examined once the vision has
    // played.
    fn_SaveSequenceState(m_Point);
    // A separate object attached to the same owner key reads the record itself, not the point's
    // variables.
    OBJ_tdst_GameObject* probe = m_Bench->Object(0x0e02a0f1, Plain);
    ASSERT_TRUE(AI_FACTAttachOrCreate(probe, OwnerKey));
    // The three top bits are set, which makes the signed value negative; the cast lets it be
    // compared as a bit pattern.
    EXPECT_EQ(static_cast<uint32_t>(AI_FACTGetInteger(probe)), 0xE0000000u) << "started, complete, vision";

    // Step 5 is where the point rests, so coming back to it means that the use has run to its end,
    // with the box shown once.
    UntilStep(m_Point, 5);
    const auto boxes = Calls("SaveGameMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Object, m_Menu);
    EXPECT_EQ(boxes[0].Args, (std::vector<double>{14, 8}));
    EXPECT_TRUE(Logged("AI Warning: Savegame request"));
    EXPECT_EQ(Calls("AI_VCRStartRecording").size(), 1u);
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 2.0f);
    EXPECT_EQ(V(m_Point, "mi_FlagWord") & SavePoint_C_FlagUsed, SavePoint_C_FlagUsed);

    // A reload: the record's vision bit keeps the movie from playing again.
    fn_SaveSequenceState(m_Point);
    // The hero is taken outside so that the new point can't start a use before its loaded state
    // has been checked.
    gf::g.Contains = false;
    OBJ_tdst_GameObject* again = NewPoint();
    // Nothing was reported to the new point, so these three values can only come from the record.
    EXPECT_EQ(V(again, "mi_VisionShown"), 1);
    EXPECT_EQ(V(again, "mi_Started"), 1);
    EXPECT_EQ(F(again, "mf_Progress"), 1.0f);
    m_Point = again;
    gf::g.Contains = true;
    UntilStep(again, 9);
    // The count includes the movie of the first use, so 1 means that none was added. Reaching step
    // 9 shows that the use did run and the movie was skipped.
    EXPECT_EQ(Calls("AI_VIDPlayMovie").size(), 1u);
    EXPECT_EQ(V(again, "mi_UseStep"), 9) << "the use went through all the same";
}

namespace
{
// The trigger starts armed in state 1 with a commit pending, so its sequence can begin but can't
// finish until a test clears the commit.
class VisionTriggerSequence : public hints::HintsTest
{
protected:
    void SetUp() override
    {
        HintsTest::SetUp();
        const SCR_tdst_KeyList lists[] = {GameFlow_KeyList(), VisionTrigger_KeyList(), Sector_KeyList()};
        // Installed before the sector and the trigger are made, as the sector's list isn't among
        // those of HintsTest.
        ASSERT_TRUE(SCR_b_InstallKeyLists(lists, std::size(lists)));
        m_Menu = m_Bench->Plain(GameFlow_C_InGameMenuKey);
        m_Sector = m_Bench->Object(0x0e02a051, Sector_Vars);
        m_Trigger = m_Bench->Object(0x0e02a050, VisionTrigger_Vars, {SavePoint_C_Key_VisionTrigger_Start});
        // The filter packs the id above the type: 0x00ce is 206 and 0x0002 is 2, so only type 2
        // with id 206 starts the sequence.
        T("mi_MessageFilter") = 0x00ce0002;
        T("mi_SavePointNumber") = 4;
        T("mi_SavePointGroup") = 7;
        T("mi_SequenceState") = 1;
        At<std::size(VisionTrigger_Vars), Ptr32<OBJ_tdst_GameObject>>(m_Trigger, VisionTrigger_Vars,
                                                                        "mo_Checkpoint") = m_Sector;
        GlobalInt("mi_FactoryCommitFrames") = 3;
        // Both marks start set. Since firing sets only one of them again, the flags checked later
        // show that the replay cleared both first.
        At(m_Sector, Sector_Vars, "mi_Flags") = Sector_C_FlagDisabled | Sector_C_FlagFired;
        Step();
    }
    int32_t& T(std::string_view name) { return At(m_Trigger, VisionTrigger_Vars, name); }
    OBJ_tdst_GameObject *m_Menu = nullptr, *m_Sector = nullptr, *m_Trigger = nullptr;
};
} // namespace

TEST_F(VisionTriggerSequence, TheFilteredMessageRunsTheStatesOnePerFrameUntilTheCommitThenSaves)
{
    // The type is right but the id is one off, so track 2 must stay empty.
    AI_MSGSendTypeId(m_Trigger, 2, 207);
    Step();
    EXPECT_EQ(Track(m_Trigger, 2), nullptr) << "another id";
    AI_MSGSendTypeId(m_Trigger, 2, 206);
    std::vector<int32_t> states;
    for (int32_t i = 0; i < 6; i++)
    {
        Step();
        states.push_back(T("mi_SequenceState"));
    }
    // One state a frame up to 8, where the sequence stays for as long as the commit is pending.
    EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 4, 8, 8, 8}));
    // The replay clears the sector's marks; its action then fires it again.
    EXPECT_EQ(At(m_Sector, Sector_Vars, "mi_Flags"), Sector_C_FlagFired) << "the checkpoint's action replayed";
    EXPECT_EQ(Calls("AI_VCRConsumeTime").size(), 1u) << "the rewind history cut";
    EXPECT_EQ(VcrFloat("mf_BlockTime"), 1.0f);
    EXPECT_TRUE(Calls("SaveGameMessageBox").empty());
    // Starts at -1 so that a call that wrote nothing could be told from an answer of 0.
    int32_t finished = -1;
    fn_bIsVisionFinished(m_Trigger, &finished);
    EXPECT_EQ(finished, 0);

    // -1 means that no commit is pending, so the very next frame moves from 8 to 9 and asks for
    // the save.
    GlobalInt("mi_FactoryCommitFrames") = -1;
    Step();
    EXPECT_EQ(T("mi_SequenceState"), 9);
    const auto boxes = Calls("SaveGameMessageBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Object, m_Menu);
    // The group comes first and the number second.
    EXPECT_EQ(boxes[0].Args, (std::vector<double>{7, 4}));
    EXPECT_TRUE(AI_OBJTestExtFlagsA(m_Trigger, VisionTrigger_C_ExtFlag));
    EXPECT_EQ(Track(m_Trigger, 2), nullptr);
    fn_bIsVisionFinished(m_Trigger, &finished);
    EXPECT_EQ(finished, 1);

    // Not re-armed by itself: a new message only stops the track again.
    AI_MSGSendTypeId(m_Trigger, 2, 206);
    Step();
    EXPECT_EQ(Calls("SaveGameMessageBox").size(), 1u);
    fn_RearmVision(m_Trigger);
    EXPECT_EQ(T("mi_SequenceState"), 1);
}
