// The effect set-up: the start of each kind of element, the end once all
// have finished, 104 from elements and strangers, the finished state across
// a reload, the rewind's reset, the copy at its waypoint and the skip.
#include "AIfunctions_objhier.h"
#include "FXSetupVars.h"
#include "IOBench.h"
#include "MoversNeighbours.h"
#include "ObjectsKeys.h"

#include <algorithm>

namespace
{
using Obj = Ptr32<OBJ_tdst_GameObject>;
// The key the saved word is stored under, not the key of any object. Make gives it to each set-up,
// so a second set-up made under another object key finds the word the first one saved.
constexpr uint32_t OwnerKey = 0x0E018880;
// The sound numbers are arbitrary but differ, so a list of played sounds tells start from end.
// GeneratorOff works by inversion: setting the flag switches a generator off and clearing it
// switches it on, which GeneratorOn relies on.
constexpr int32_t StartSound = 0x70, EndSound = 0x71, GeneratorOff = 0x40000;

class FXSetup : public iobench::IOTest
{
protected:
    void SetUp() override
    {
        IOTest::SetUp();
        movers::Reset();
        m_Anim = m_Bench->Plain(0x0E018801);
        m_Msg = m_Bench->Object(0x0E018802, iobench::NoVars);
        m_Quiet = m_Bench->Object(0x0E018803, iobench::NoVars);
        m_EndTarget = m_Bench->Object(0x0E018804, iobench::NoVars);
        m_Notify = m_Bench->Object(0x0E018805, iobench::NoVars);
        m_Generator = m_Bench->Plain(0x0E018806);
        m_Sound = m_Bench->Plain(0x0E018807);
        // Made last, because Make copies the pointers assigned above into the set-up's variables;
        // made earlier, the set-up would hold nulls.
        m_Setup = Make(0x0E018800);
    }
    void TearDown() override
    {
        // Done before the bench goes, since a Copier left behind could still hand out an object of
        // that bench.
        movers::Reset();
        IOTest::TearDown();
    }
    // A set-up of an animated element (0), a message element sent its start
    // message (1) and one enabled, so sent nothing (2).
    OBJ_tdst_GameObject* Make(uint32_t key)
    {
        // Only fills in variables and runs no script. A test can therefore still change a variable
        // of the returned set-up, as the copy test does, as long as it does so before Load.
        OBJ_tdst_GameObject* s = m_Bench->Object(key, FX_Vars);
        V<int32_t>(s, "mk_owner") = static_cast<int32_t>(OwnerKey);
        V<Obj>(s, "mo_Elements", 0) = m_Anim;
        V<int32_t>(s, "mi_ElementKind", 0) = FX_C_KindAnimated;
        V<int32_t>(s, "mi_ElementEnabled", 0) = 1;
        V<int32_t>(s, "mi_RestartAtReset", 0) = 1;
        V<int32_t>(s, "mi_EndAction", 0) = 1;
        V<int32_t>(s, "mi_HiddenAtReset", 0) = 1;
        V<Obj>(s, "mo_Elements", 1) = m_Msg;
        V<int32_t>(s, "mi_ElementKind", 1) = FX_C_KindMessage;
        // The message table lies flat, one row of FX_C_Elements types followed by one row of ids.
        // Element 1's pair (2, 33) thus sits at indexes 1 and FX_C_Elements + 1.
        V<int32_t>(s, "mi_StartMessage", 1) = 2; // (0, 1): type
        V<int32_t>(s, "mi_StartMessage", FX_C_Elements + 1) = 33; // (1, 1): id
        V<int32_t>(s, "mi_EndMessage", 1) = 2;
        V<int32_t>(s, "mi_EndMessage", FX_C_Elements + 1) = 44;
        V<Obj>(s, "mo_Elements", 2) = m_Quiet;
        V<int32_t>(s, "mi_ElementKind", 2) = FX_C_KindMessage;
        V<int32_t>(s, "mi_ElementEnabled", 2) = 1;
        // The start message (2, 55) is filled in on purpose: if the box of this element stays
        // empty, that is due to its enabled flag and not to a lack of anything to send. It has no
        // end message.
        V<int32_t>(s, "mi_StartMessage", 2) = 2;
        V<int32_t>(s, "mi_StartMessage", FX_C_Elements + 2) = 55;
        V<Obj>(s, "mo_EndTarget") = m_EndTarget;
        V<Obj>(s, "mo_EndNotify", 0) = m_Notify;
        V<Obj>(s, "mo_Generators", 0) = m_Generator;
        V<int32_t>(s, "mi_GenOnWhileRunning", 0) = 1;
        V<Obj>(s, "mo_SoundSources", 0) = m_Sound;
        V<int32_t>(s, "mi_FXSoundGroup", 0) = 1;
        V<int32_t>(s, "mk_StartSounds", 0) = StartSound;
        V<int32_t>(s, "mk_EndSounds", 0) = EndSound;
        return s;
    }
    // Returns a reference into the object's variables, so the same call serves to set and to read.
    // The index is flat, also for the two-row message tables.
    template <class T> static T& V(OBJ_tdst_GameObject* s, const char* name, uint32_t i = 0)
    {
        return Var<T>(s, FX_Vars, name, i);
    }
    // Runs the two scripts by hand and in this order, without letting a frame pass. The saved word
    // under mk_owner has taken effect once both have run, as the reload test shows.
    static void Load(OBJ_tdst_GameObject* s)
    {
        Run(s, Objects_C_Key_IO_FXSetup_Init);
        Run(s, Objects_C_Key_IO_FXSetup_Prepare);
    }
    void Start()
    {
        Load(m_Setup);
        // The request only waits in the set-up's message box here; the Step after it lets the
        // scripts read it and start the elements.
        Send(m_Setup, m_EndTarget, 110, 0);
        Step();
    }
    // Lists type and id of the messages in a box, in order of arrival. Reading does not remove
    // them, so the list grows through a test: {2, 33} after the start becomes {2, 33}, {2, 44}
    // after the end. Clear the box to look at later messages alone.
    static std::vector<std::pair<int32_t, int32_t>> Got(OBJ_tdst_GameObject* o)
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const AI_tdst_Message& m : fix::ScriptBench::Messages(o))
            out.emplace_back(m.i_Type, m.i_Id);
        return out;
    }
    // The log holds the actions of all objects, so it is searched to its end and the last match
    // wins. The result is -1 if the object was never given an action.
    static int32_t LastAction(OBJ_tdst_GameObject* o)
    {
        int32_t action = -1;
        for (const auto& [object, a] : worldstub::ActionsSet)
            if (object == o)
                action = a;
        return action;
    }
    // Whether the generator was last switched on (1), off (0) or never (-1).
    static int32_t GeneratorOn(OBJ_tdst_GameObject* o)
    {
        int32_t on = -1;
        // A write that clears the flag counts as on, one that sets it as off, and one that touches
        // other flags leaves the answer as it was. For example, Set 0x40000 followed by Clear
        // 0x40000 gives 1.
        for (const movers::GeneratorWrite& w : movers::Generators)
            if (w.Object == o)
                on = w.Clear == GeneratorOff ? 1 : w.Set == GeneratorOff ? 0 : on;
        return on;
    }
    bool Done() { return V<int32_t>(m_Setup, "mi_FXDone") == 1; }

    OBJ_tdst_GameObject* m_Setup = nullptr;
    OBJ_tdst_GameObject* m_Anim = nullptr;
    OBJ_tdst_GameObject* m_Msg = nullptr;
    OBJ_tdst_GameObject* m_Quiet = nullptr;
    OBJ_tdst_GameObject* m_EndTarget = nullptr;
    OBJ_tdst_GameObject* m_Notify = nullptr;
    OBJ_tdst_GameObject* m_Generator = nullptr;
    OBJ_tdst_GameObject* m_Sound = nullptr;
};
using Pairs = std::vector<std::pair<int32_t, int32_t>>;
} // namespace

TEST_F(FXSetup, StartsEachKindOfElementAndEndsOnceEveryElementHasFinished)
{
    Load(m_Setup);
    // State after loading and before any start: the element is hidden and in action 0, and the
    // generator is off.
    EXPECT_EQ(movers::HiddenNow(m_Anim), 1);
    EXPECT_EQ(LastAction(m_Anim), 0);
    EXPECT_EQ(GeneratorOn(m_Generator), 0);
    // Comparing the whole list also proves that the generator was cloned once and not again by the
    // second script.
    EXPECT_EQ(movers::GeneratorClones, std::vector<OBJ_tdst_GameObject*>{m_Generator});
    // This start comes as (2, 206), while Start sends (110, 0); the set-up takes either.
    Send(m_Setup, m_EndTarget, 2, 206);
    Step();
    EXPECT_EQ(LastAction(m_Anim), 1);
    // The plain object has no ActionKit, so playing its start action is reported. The action is
    // logged all the same, which is why LastAction above can see it.
    EXPECT_EQ(Reports("AI Error: Bad Setup - Object has no ActionKit to play an action"), 1);
    EXPECT_EQ(Got(m_Msg), (Pairs{{2, 33}}));
    EXPECT_EQ(fix::ScriptBench::Messages(m_Msg).at(0).pst_Sender.Get(), m_Setup);
    EXPECT_TRUE(Got(m_Quiet).empty()) << "an enabled message element gets no start message";
    EXPECT_EQ(GeneratorOn(m_Generator), 1);
    EXPECT_EQ(Sounds(m_Sound), std::vector<uint32_t>{StartSound});

    Frames(0.5f);
    EXPECT_FALSE(Done()) << "the animation still plays";
    EXPECT_TRUE(Got(m_EndTarget).empty());
    // The animation is what holds the end back. The message elements have sent no 104, yet the
    // set-up ends in the next step once the player is done.
    worldstub::PlayerDone = true;
    Step();
    ASSERT_TRUE(Done());
    EXPECT_EQ(LastAction(m_Anim), 2);
    EXPECT_EQ(movers::HiddenNow(m_Anim), 0);
    // The end message follows the start message in the same box, both built from the two-row
    // tables filled in by Make.
    EXPECT_EQ(Got(m_Msg), (Pairs{{2, 33}, {2, 44}}));
    EXPECT_TRUE(Got(m_Quiet).empty()) << "no end message given";
    EXPECT_EQ(Got(m_EndTarget), (Pairs{{110, 0}}));
    ASSERT_EQ(Got(m_Notify), (Pairs{{110, 0}}));
    EXPECT_EQ(fix::ScriptBench::Messages(m_Notify).at(0).pst_Sender.Get(), m_Setup);
    EXPECT_EQ(Sounds(m_Sound), (std::vector<uint32_t>{StartSound, EndSound}));
    EXPECT_EQ(GeneratorOn(m_Generator), 0);

    // Finished: a second start does nothing.
    Send(m_Setup, m_EndTarget, 110, 0);
    Frames(0.2f);
    // Counts over the whole log since the test began: the one entry is from the first start, and a
    // restart would make it 2.
    EXPECT_EQ(std::count(worldstub::ActionsSet.begin(), worldstub::ActionsSet.end(), std::make_pair(m_Anim, 1)), 1);
}

TEST_F(FXSetup, A104FromAnElementFinishesItAndFromAnyOtherObjectChangesNothing)
{
    // Changes the notice to mo_EndNotify: it arrives as 104 with the notified object itself as
    // sender, in place of 110 from the set-up.
    V<int32_t>(m_Setup, "mi_EndAsSender") = 1;
    Start();
    OBJ_tdst_GameObject* stranger = m_Bench->Object(0x0E018810, iobench::NoVars);
    Send(m_Setup, stranger, 104, 0);
    Frames(0.2f);
    EXPECT_FALSE(Done());
    // PlayerDone is not set in this test, so only this message can end the set-up. It is obeyed
    // although the element is an animated one, and the mismatch is merely reported.
    Send(m_Setup, m_Anim, 104, 0);
    Step();
    EXPECT_TRUE(Done()) << "the animation counts as finished on its 104";
    EXPECT_EQ(Reports("IO_FXSetup_Messages : 104 from element 0, which is not a message element"), 1);
    ASSERT_EQ(Got(m_Notify), (Pairs{{104, 0}}));
    EXPECT_EQ(fix::ScriptBench::Messages(m_Notify).at(0).pst_Sender.Get(), m_Notify);
}

TEST_F(FXSetup, OneFinishedBeforeASaveComesBackInItsEndLookWithoutMessagesOrSounds)
{
    Start();
    worldstub::PlayerDone = true;
    Step();
    ASSERT_TRUE(Done());
    // The message (7, 1) asks the set-up to save; its word is 1 because it has finished.
    Send(m_Setup, m_EndTarget, 7, 1);
    Step();
    EXPECT_EQ(SavedWord(m_Setup, OwnerKey), 1);
    // The sounds are not cleared as the boxes and logs are, so their number is kept and compared
    // after the reload.
    const size_t sounds = Sounds(m_Sound).size();
    // Emptied so that anything found in these boxes below can only have come from the second
    // set-up.
    for (OBJ_tdst_GameObject* o : {m_Msg, m_EndTarget, m_Notify})
        AI_MSGClearBox(o);
    worldstub::ActionsSet.clear();
    movers::Hidden.clear();

    // A new object over the same elements and with the same OwnerKey, which is how it finds the
    // word saved above.
    OBJ_tdst_GameObject* again = Make(0x0E018811);
    Load(again);
    EXPECT_EQ(V<int32_t>(again, "mi_FXDone"), 1);
    EXPECT_EQ(LastAction(m_Anim), 2);
    EXPECT_EQ(movers::HiddenNow(m_Anim), 0);
    // A start request to the restored set-up has to be ignored, as it would be by the one that
    // finished; otherwise messages and sounds would follow.
    Send(again, m_EndTarget, 110, 0);
    Frames(0.2f);
    EXPECT_TRUE(Got(m_Msg).empty());
    EXPECT_TRUE(Got(m_EndTarget).empty());
    EXPECT_TRUE(Got(m_Notify).empty());
    EXPECT_EQ(Sounds(m_Sound).size(), sounds);
}

TEST_F(FXSetup, ASaveWhileRunningKeepsItFinishedOnlyWhenAsked)
{
    OBJ_tdst_GameObject* setups[2] = {};
    for (int32_t asDone : {0, 1})
    {
        OBJ_tdst_GameObject* s = setups[asDone] = Make(0x0E018820 + static_cast<uint32_t>(asDone));
        // Each set-up gets a save key of its own, OwnerKey + 1 and OwnerKey + 2, so that neither
        // overwrites the word the other wrote.
        V<int32_t>(s, "mk_owner") = static_cast<int32_t>(OwnerKey) + 1 + asDone;
        V<int32_t>(s, "mi_SaveRunningAsDone") = asDone;
        Load(s);
        Send(s, m_EndTarget, 110, 0);
    }
    Step();
    for (int32_t asDone : {0, 1})
    {
        OBJ_tdst_GameObject* s = setups[asDone];
        ASSERT_EQ(V<int32_t>(s, "mi_FXRunning"), 1);
        // The script is run directly while the effect is still going. The word then equals
        // mi_SaveRunningAsDone: 0 makes a reload start afresh, 1 makes it come back finished.
        Run(s, Objects_C_Key_IO_FXSetup_Save);
        EXPECT_EQ(SavedWord(s, OwnerKey + 1 + static_cast<uint32_t>(asDone)), asDone);
    }
}

TEST_F(FXSetup, ARewindBackToTheStartResetsOnlyAnUnfinishedSetup)
{
    Start();
    ASSERT_EQ(LastAction(m_Anim), 1);
    Run(m_Setup, Objects_C_Key_IO_FXSetup_Rewind);
    EXPECT_EQ(LastAction(m_Anim), 1) << "the rewind is not back at the start";
    // Makes AI_VCRIsInState5 answer 1, which the rewind script waits for before it resets. The run
    // above, without it, had to leave action 1 in place.
    movers::RewindInState5 = true;
    Run(m_Setup, Objects_C_Key_IO_FXSetup_Rewind);
    EXPECT_EQ(LastAction(m_Anim), 0);
    EXPECT_EQ(GeneratorOn(m_Generator), 0);

    worldstub::PlayerDone = true;
    Step();
    ASSERT_TRUE(Done());
    // RewindInState5 is still set, so only the finished state can keep the set-up from being
    // reset: the action stays 2 and does not fall to 0.
    Run(m_Setup, Objects_C_Key_IO_FXSetup_Rewind);
    EXPECT_EQ(LastAction(m_Anim), 2);
}

TEST_F(FXSetup, TheCopyIsMadeAtItsWaypointAndDestroyedAtTheEndAndNoneWithoutOne)
{
    OBJ_tdst_GameObject* source = m_Bench->Plain(0x0E018830);
    OBJ_tdst_GameObject* copy = m_Bench->Object(0x0E018831, iobench::NoVars);
    // Hands out the one object prepared above. Each round makes at most one copy, so the same
    // pointer can serve for it.
    movers::Copier = [copy](OBJ_tdst_GameObject*) { return copy; };
    OBJ_tdst_GameObject* waypoint = m_Bench->Plain(0x0E018832);
    const MATH_tdst_Vector at = {3.0f, 4.0f, 5.0f};
    AI_OBJSetPos(waypoint, &at);
    for (bool withWaypoint : {false, true})
    {
        SCOPED_TRACE(withWaypoint ? "with a waypoint" : "without a waypoint");
        // The bool adds 0 or 1 to the key, so the rounds use two different set-ups, 0x0E018833 and
        // 0x0E018834.
        OBJ_tdst_GameObject* s = Make(0x0E018833 + withWaypoint);
        V<Obj>(s, "mo_CopySource") = source;
        V<Obj>(s, "mo_CopyWaypoint") = withWaypoint ? waypoint : nullptr;
        // The first round leaves this true. Without setting it back, the second set-up could end
        // in the step that starts it, and its copy would be gone before it is checked.
        worldstub::PlayerDone = false;
        // Drops the calls of the round before, so the counts of created and destroyed objects
        // below belong to this round alone.
        m_Bench->Calls.clear();
        Load(s);
        Send(s, m_EndTarget, 110, 0);
        Step();
        if (!withWaypoint)
        {
            EXPECT_TRUE(m_Bench->ObjectsCreated().empty());
            EXPECT_EQ(Reports("IO_FXSetup : The FX has not reference WP to be applied to"), 1);
            EXPECT_EQ(V<Obj>(s, "mo_SpawnedCopy").Get(), nullptr);
        }
        else
        {
            ASSERT_EQ(m_Bench->ObjectsCreated().size(), 1u);
            EXPECT_EQ(V<Obj>(s, "mo_SpawnedCopy").Get(), copy);
            // The copy becomes a child of the waypoint as well as standing at its place, (3, 4,
            // 5).
            EXPECT_EQ(AI_OBJGetFather(copy), waypoint);
            MATH_tdst_Vector p;
            AI_OBJGetPos(copy, &p);
            EXPECT_FLOAT_EQ(p.x, 3.0f);
        }
        worldstub::PlayerDone = true;
        Step();
        EXPECT_EQ(V<int32_t>(s, "mi_FXDone"), 1);
        EXPECT_EQ(m_Bench->ObjectsDestroyed().size(), withWaypoint ? 1u : 0u);
        // Empty in both rounds: the reference is cleared together with the copy, so that it does
        // not point to a destroyed object.
        EXPECT_EQ(V<Obj>(s, "mo_SpawnedCopy").Get(), nullptr);
    }
}

TEST_F(FXSetup, ASkipGivesTheEndLookWithoutFinishingAndAMissingBoneIsReported)
{
    // The generator is a plain object without a bone 3. The set-up reports that and leaves the
    // generator alone, at loading as well as at the start, hence -1 and not 0.
    V<int32_t>(m_Setup, "mi_GenBone", 0) = 3;
    Start();
    EXPECT_EQ(GeneratorOn(m_Generator), -1) << "no bone: never switched";
    EXPECT_GE(Reports("AI Error: Bad Setup"), 1);
    Send(m_Setup, m_EndTarget, 111, 0);
    // Runs the message script alone instead of a whole Step. The wait for the elements gets no
    // turn in between, so the checks below see what the skip itself does.
    Run(m_Setup, Objects_C_Key_IO_FXSetup_Messages);
    EXPECT_EQ(LastAction(m_Anim), 2);
    EXPECT_EQ(Got(m_EndTarget), (Pairs{{110, 0}}));
    EXPECT_FALSE(Done());
    // The wait still runs: every element now counts as finished, so its next
    // run ends the set-up again.
    Step();
    EXPECT_TRUE(Done());
    EXPECT_EQ(Got(m_EndTarget), (Pairs{{110, 0}, {110, 0}}));
}
