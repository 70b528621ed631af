// The area script 2500: its word pairs, the high halves and two timers kept
// in the store object's record, the choices by the hero's heading, and the
// run 19 a reload replays.
#include "AreasIII.h"

namespace
{
using namespace areas3;

// The variable count is worked out from the table's size, so adding an entry to the table needs no
// change here.
const Model Area2500 = {EventScript2500_Vars,
                        sizeof EventScript2500_Vars / sizeof EventScript2500_Vars[0],
                        0x0e02e025,
                        2500,
                        Level_C_Key_EventScript2500_Messages,
                        Level_C_Key_EventScript2500_Update,
                        Level_C_Key_EventScript2500_Register,
                        Level_C_Key_EventScript2500_Remove,
                        30};

// A store starts with no owner key; UseStore writes the one a test asks for.
constexpr SCR_tdst_Var StoreVars[] = {{"mk_owner", 0, SCR_C_Int, 1, 0, LEV_C_NoOwner}};

// The words of the two records: the own record's and the store's.
const std::vector<std::string_view> LowWords = {"mi_DoneBits", "mi_OnWaitBits", "mi_RunWaitBits", "mi_RunBits",
                                                "mi_StepBits"};
// Kept in the same order as LowWords, because FillWords numbers straight through both lists: 0x10
// to 0x14 for the low words, then 0x15 to 0x19 for these.
const std::vector<std::string_view> HighWords = {"mi_DoneBitsHigh", "mi_OnWaitBitsHigh", "mi_RunWaitBitsHigh",
                                                 "mi_RunBitsHigh", "mi_StepBitsHigh"};
// The last two travel in the store's record, so they load as 0 when the store has no key of its
// own.
const std::vector<std::string_view> Timers = {"mf_StepTime", "mf_StepTime2", "mf_StepTime3", "mf_StepTime4"};

// Adds the store object and the lists of saved words to the common area fixture. The store is
// optional: a test that does not call UseStore runs the area without one.
class Area2500Test : public Area
{
protected:
    Area2500Test() : Area(Area2500) {}

    // The store object, with its own key, in the area's variable.
    OBJ_tdst_GameObject* UseStore(int32_t key)
    {
        // The object's key is fixed, while the parameter becomes its mk_owner, which decides
        // whether it has a record: LEV_C_NoOwner gives a store that cannot bring its words back.
        OBJ_tdst_GameObject* store = m_Bench->Object(0x0e02e026, StoreVars);
        *SCR_pVar<int32_t>(fix::ScriptBench::Vars(store), StoreVars[0]) = key;
        SetObject(m_Area, Var("mo_StateHolder").ul_Offset, store);
        return store;
    }
    // Distinct values in every saved word; the timers stamped at 5 s.
    void FillWords()
    {
        int32_t value = 0x10;
        for (const auto* words : {&LowWords, &HighWords})
            for (std::string_view w : *words)
                Int(w) = value++;
        for (std::string_view t : Timers)
            Float(t) = 105.0f;
    }
    std::vector<std::string_view> AllWords() const
    {
        std::vector<std::string_view> all = LowWords;
        all.insert(all.end(), HighWords.begin(), HighWords.end());
        all.insert(all.end(), Timers.begin(), Timers.end());
        return all;
    }
};
} // namespace

TEST_F(Area2500Test, ItsLowWordsComeBackFromItsOwnRecordAndTheHighOnesFromTheStore)
{
    OBJ_tdst_GameObject* store = UseStore(0x0e02e827);
    FillWords();
    // Nothing marks a resume: progress 18 is clear.
    Int("mi_StepBits") = 0;
    // Saves at 10 s and loads at 50 s. The timers hold 105, so they are 5 s old at clock 110 and
    // must read 145 at clock 150.
    SaveAndReload(10.0f, 50.0f, AllWords());
    int32_t value = 0x10;
    for (const auto* words : {&LowWords, &HighWords})
        for (std::string_view w : *words)
        {
            // mi_StepBits was cleared by hand, but value still counts past its 0x14, or the high
            // words would be compared with numbers one too low.
            const int32_t expected = w == "mi_StepBits" ? 0 : value;
            EXPECT_EQ(Int(w), expected) << w;
            value++;
        }
    // Stamped 5 s before the save: 5 s before the load.
    for (std::string_view t : Timers)
        EXPECT_EQ(Float(t), 145.0f) << t;
    EXPECT_EQ(CallCount("AI_OBJMoveToDefaultWorld"), 1u);
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJMoveToDefaultWorld")[0].Object, store);
}

TEST_F(Area2500Test, AStoreWithoutItsOwnKeyLoadsItsWordsAsZero)
{
    UseStore(LEV_C_NoOwner);
    FillWords();
    Int("mi_StepBits") = 0;
    // The high words hold 0x15 to 0x19 at this point and are not in the list passed here, so the
    // zeros found afterwards come from the load itself.
    SaveAndReload(10.0f, 50.0f, LowWords);
    for (std::string_view w : HighWords)
        EXPECT_EQ(Int(w), 0) << w;
    EXPECT_EQ(Float("mf_StepTime3"), 0.0f);
    EXPECT_EQ(Float("mf_StepTime4"), 0.0f);
    EXPECT_EQ(Int("mi_DoneBits"), 0x10) << "its own record still holds the low words";
}

// Without a store the high words are not saved: events 32-44 are lost.
TEST_F(Area2500Test, WithoutAStoreOnlyTheLowWordsAreSavedAndTheHighOnesAreLeftAlone)
{
    FillWords();
    Int("mi_StepBits") = 0;
    SaveAndReload(10.0f, 50.0f, LowWords);
    EXPECT_EQ(Int("mi_DoneBits"), 0x10);
    // FillWords gave the five low words 0x10 to 0x14, so the high ones begin at 0x15.
    int32_t value = 0x15;
    for (std::string_view w : HighWords)
        EXPECT_EQ(Int(w), value++) << w;
}

TEST_F(Area2500Test, EventsAbove31UseTheHighWords)
{
    struct Case
    {
        int32_t event;
        int32_t bit;
    };
    // Event n above 31 uses bit n - 32 of the high word: 41 gives bit 9 and 37 gives bit 5.
    for (const Case& c : {Case{41, 9}, Case{37, 5}})
    {
        Int("mi_OnBitsHigh") = Int("mi_DoneBitsHigh") = 0;
        On(c.event);
        EXPECT_EQ(Int("mi_OnBitsHigh"), 1 << c.bit) << "event " << c.event;
        EXPECT_EQ(Int("mi_DoneBitsHigh"), 1 << c.bit) << "event " << c.event;
    }
    EXPECT_EQ(Int("mi_OnBits"), 0) << "event 5 is untouched";
    EXPECT_EQ(Int("mi_DoneBits"), 0);
    EXPECT_EQ(m_Bench->Calls.size(), 0u) << "no body runs";
    // The second round left event 37's bit set alone, so switching 41 off must not disturb its
    // neighbour in the same word.
    Off(41);
    EXPECT_EQ(Int("mi_OnBitsHigh"), 1 << 5);
    RunEvent(25);
    On(45);
    // Run 25 leaves no trace in either run word, so it is refused as a number past the last run.
    EXPECT_EQ(Int("mi_RunBitsHigh") | Int("mi_RunBits"), 0);
    EXPECT_EQ(Int("mi_DoneBitsHigh"), 1 << 5) << "event 45 is beyond the count";
}

TEST_F(Area2500Test, Event1ClearsTheActorManagersBit9AndSpeaks)
{
    On(1);
    const auto flags = m_Bench->CallsOf("fn_SetActorManagerFlag");
    // Stops the test here if the call is missing, since the next line reads the first element.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].Args, (std::vector<double>{9, 0}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{250102, 0, 0.1f}}));
    EXPECT_EQ(Sent(), Objects{m_Spots[1]});
    EXPECT_EQ(Values("fn_SetAutonomyAllowed"), std::vector<double>{0});
}

TEST_F(Area2500Test, ASaveInTheMiddleOfRun19IsReplayedByTheFirstPass)
{
    UseStore(0x0e02e828);
    On(32);
    ASSERT_EQ(Led(), Objects{m_Keyed});
    // Progress bit 18 marks run 19 as under way. It is saved with the step bits and is what makes
    // the reload ask for a replay.
    ASSERT_TRUE(Bit("mi_StepBits", 18));
    SaveAndReload(10.0f, 50.0f, AllWords());
    // Loading with bit 18 set raises bit 21, the request that the next pass answers and then
    // clears.
    EXPECT_TRUE(Bit("mi_StepBits", 21));
    Pass();
    EXPECT_EQ(Placed(), Objects{m_Spots[19]});
    EXPECT_EQ(Sent(), Objects{m_Spots[19]});
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{260101, 3, 3.0f}, {260101, 5, 0.1f}, {260101, 7, 0.1f}}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{260101, 4, 0.1f}, {260101, 6, 5.0f}}));
    EXPECT_TRUE(Bit("mi_RunBits", 19));
    EXPECT_FALSE(Bit("mi_StepBits", 21));
    // The run completes: 3 s on she walks to spot 20, at 10 s the wait ends.
    Forget();
    PollAt(53.0f);
    PollAt(60.0f);
    EXPECT_EQ(Sent(), Objects{m_Spots[20]});
    EXPECT_FALSE(Bit("mi_RunWaitBits", 19));
}

TEST_F(Area2500Test, RunsThatFindNothingToDoLeaveTheirStateAsItWas)
{
    // Run 20 clears bit 23 once it does its work, as the end of the test shows, so presetting the
    // bit tells whether the early run got that far.
    Int("mi_StepBits") = 1 << 23;
    RunEvent(20);
    EXPECT_EQ(Placed().size(), 0u) << "run 20 before run 5";
    EXPECT_EQ(Int("mi_StepBits"), 1 << 23);
    EXPECT_TRUE(Bit("mi_RunBits", 20));

    g.KeyedObject = nullptr;
    // A marker value: a stamp taken from the clock, which starts at 100 here, would overwrite it.
    Float("mf_StepTime") = 3.0f;
    RunEvent(6);
    EXPECT_EQ(Sent().size(), 0u) << "run 6 without keyed object 2506";
    EXPECT_FALSE(Bit("mi_RunWaitBits", 6));
    EXPECT_EQ(Float("mf_StepTime"), 3.0f);

    RunEvent(5);
    // Run 20's bit is already set from the early attempt, and that must not keep it from working
    // now that run 5 has come.
    RunEvent(20);
    EXPECT_EQ(Placed(), Objects{m_Spots[12]});
    EXPECT_TRUE(Bit("mi_DoneBits", 21));
    EXPECT_FALSE(Bit("mi_StepBits", 23));
}

TEST_F(Area2500Test, Event7OffPicksSpot26OrTheHeroByHisHeading)
{
    struct Case
    {
        MATH_tdst_Vector speed;
        bool toSpot;
    };
    // Moving along plus x sends her to spot 26; standing still or moving along minus x makes her
    // follow the hero, even when y is the larger part.
    for (const Case& c :
         {Case{{2.0f, 0.0f, 0.0f}, true}, Case{{0.0f, 0.0f, 0.0f}, false}, Case{{-1.0f, 3.0f, 0.0f}, false}})
    {
        Forget();
        g.HeroSpeed = c.speed;
        Off(7);
        EXPECT_EQ(Sent(), c.toSpot ? Objects{m_Spots[26]} : Objects{}) << c.speed.x << "," << c.speed.y;
        EXPECT_EQ(CallCount("fn_FollowHero"), c.toSpot ? 0u : 1u);
    }
    On(1);
    // Event 1 makes calls of its own, which must be dropped before checking that event 7 adds
    // none.
    Forget();
    Off(7);
    EXPECT_EQ(m_Bench->Calls.size(), 0u) << "nothing once event 1 came on";
}

TEST_F(Area2500Test, Event36OffStartsHerCountdownAlongMinusXAndStopsItOtherwise)
{
    At(7.0f);
    // The value -1 means stopped; a running countdown holds the clock value of its start, here 100
    // + 7 = 107.
    Mine<float>("mf_Countdown") = -1.0f;
    g.HeroSpeed = {-1.0f, 0.0f, 0.0f};
    Off(36);
    EXPECT_EQ(Mine<float>("mf_Countdown"), 107.0f);
    g.HeroSpeed = {};
    Off(36);
    EXPECT_EQ(Mine<float>("mf_Countdown"), -1.0f);
    RunEvent(16);
    g.HeroSpeed = {-1.0f, 0.0f, 0.0f};
    Off(36);
    EXPECT_EQ(Mine<float>("mf_Countdown"), -1.0f) << "not after run 16";
}

TEST_F(Area2500Test, Event5PlaysItsLinesOnceAfterEvent4)
{
    On(5);
    EXPECT_EQ(AllLines(), 0u);
    On(4);
    // The early switch on played nothing but did not use event 5 up, so after event 4 a fresh off
    // and on brings the lines. The next round of off and on must stay silent.
    Off(5);
    On(5);
    Off(5);
    On(5);
    EXPECT_EQ(Heard(m_Companion), (std::vector<Line>{{250103, 2, 1.0f}}));
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{250103, 3, 0.1f}}));
}

TEST_F(Area2500Test, Events27And40MakeHerFollowOnlyAfterEvent21AndBeforeEvent39)
{
    for (int32_t n : {27, 40})
    {
        // Both words need clearing, since event 21 is recorded in the low one and event 39 as bit
        // 7 of the high one; otherwise the second round would start with 39 already done.
        Int("mi_DoneBits") = Int("mi_DoneBitsHigh") = 0;
        Forget();
        On(n);
        EXPECT_EQ(CallCount("fn_FollowHero"), 0u) << n;
        On(21);
        On(n);
        EXPECT_EQ(CallCount("fn_FollowHero"), 1u) << n;
        On(39);
        On(n);
        EXPECT_EQ(CallCount("fn_FollowHero"), 1u) << n;
    }
}

TEST_F(Area2500Test, Event35SetsHerAutonomyEachTimeButTheCameraLineOncePerGame)
{
    On(35);
    EXPECT_EQ(Heard(m_Camera), (std::vector<Line>{{250103, 0, 2.0f}}));
    EXPECT_TRUE(StateBit(15));
    EXPECT_EQ(Mine<int32_t>("mi_Autonomy"), 1);
    Mine<int32_t>("mi_Autonomy") = 0;
    // Clears the area's own mark for event 35, bit 3 of this word, so what holds the camera line
    // back is the game-state bit 15.
    Int("mi_DoneBitsHigh") = 0;
    On(35);
    EXPECT_EQ(Heard(m_Camera).size(), 1u);
    EXPECT_EQ(Mine<int32_t>("mi_Autonomy"), 1);
}

TEST_F(Area2500Test, Event16StartsHerWalkTo2512OnlyWithHerCloseToTheHero)
{
    RunEvent(3);
    struct Case
    {
        MATH_tdst_Vector companion;
        bool close;
    };
    // With the hero at the origin, 6 along y is too far and a height of 1.5 too much, while 3, 3
    // and 0.5 pass at about 4.24 on the ground. The second case is nearer in a straight line than
    // the third, so height counts by itself.
    for (const Case& c :
         {Case{{0.0f, 6.0f, 0.0f}, false}, Case{{0.0f, 1.0f, 1.5f}, false}, Case{{3.0f, 3.0f, 0.5f}, true}})
    {
        more.Positions[m_Companion] = c.companion;
        Forget();
        // Sent again in each round without switching off: the two refused rounds must not use the
        // event up, or the third could not start the walk.
        On(16);
        Poll();
        EXPECT_EQ(Led(), c.close ? Objects{m_Keyed} : Objects{}) << c.companion.x << "," << c.companion.y;
        EXPECT_EQ(Heard(m_Hero).size(), c.close ? 1u : 0u);
    }
}

TEST_F(Area2500Test, LeavingDestroysTheStoreAndAnswersItsCode)
{
    OBJ_tdst_GameObject* store = UseStore(0x0e02e829);
    // An arbitrary code for the destroy call to answer, so that the 7 returned by Remove shows it
    // was passed on.
    more.DestroyCode = 7;
    EXPECT_EQ(Run(m_Area, Level_C_Key_EventScript2500_Remove), 7);
    EXPECT_EQ(m_Bench->CallsOf("AI_OBJDestroy").back().Object, store);
    EXPECT_EQ(CallCount("fn_ForgetObject"), 30u);
}

TEST_F(Area2500Test, Event6OffSwapsSpot4AndTheHeroOnceRun5HasCome)
{
    struct Case
    {
        bool run5;
        float y;
        bool toSpot;
    };
    // Before run 5, moving along minus y means following the hero and standing still means spot 4;
    // after run 5 the two outcomes change places.
    const Case cases[] = {{false, -1.0f, false}, {false, 0.0f, true}, {true, -1.0f, true}, {true, 0.0f, false}};
    for (const Case& c : cases)
    {
        // Writes the run bits directly instead of playing the runs: 8 for run 3 alone, 8 + 32 = 40
        // with run 5.
        Int("mi_RunBits") = (1 << 3) | (c.run5 ? 1 << 5 : 0);
        Int("mi_StepBits") = 0;
        Forget();
        g.HeroSpeed = {0.0f, c.y, 0.0f};
        Off(6);
        EXPECT_EQ(Sent(), c.toSpot ? Objects{m_Spots[4]} : Objects{}) << "run 5 " << c.run5 << ", y " << c.y;
        EXPECT_EQ(CallCount("fn_FollowHero"), c.toSpot ? 0u : 1u);
    }
    // Run 4 without run 5 keeps her where she is.
    Int("mi_RunBits") = (1 << 3) | (1 << 4);
    Forget();
    Off(6);
    EXPECT_EQ(m_Bench->Calls.size(), 0u);
}

// The hero's state leaves 1070-1074, comes into its middle, leaves again:
// the first target hears of it, and the errand runs on from timer S2 even
// with event 20 off.
TEST_F(Area2500Test, Event20WatchesTheHerosStateThenSendsHerTo2506)
{
    static constexpr SCR_tdst_Var HeroVars[] = {{"mi_State", 1204, SCR_C_Int}};
    m_Hero = m_Bench->Object(0x0e02e001, HeroVars);
    // The new hero has to be main actor 0 before Enter, so that the area starts with the object
    // whose mi_State is changed below.
    AI_AISetMainActor(m_Hero, 0);
    Enter();
    int32_t& state = *SCR_pVar<int32_t>(fix::ScriptBench::Vars(m_Hero), HeroVars[0]);
    OBJ_tdst_GameObject* notified = Target(0x0e02e027, "mo_NotifyOn20");
    RunEvent(7);
    At(0.0f);
    On(20);
    Forget();
    // 1072 lies inside the range before he has left it, 1000 is outside, 1070 is only the edge,
    // 1073 is the middle and 1074 is still inside. None of these may send the notice yet; the move
    // to 1080 does.
    for (int32_t s : {1072, 1000, 1070, 1073, 1074})
    {
        state = s;
        Poll();
    }
    EXPECT_EQ(Got(notified).size(), 0u) << "1070 is not the middle";
    EXPECT_TRUE(Bit("mi_StepBits", 20));
    state = 1080;
    Poll();
    EXPECT_EQ(Got(notified), std::vector<int32_t>{206});
    EXPECT_EQ(Float("mf_StepTime4"), 100.0f);
    Off(20);
    // The timer was stamped at clock 100, so 2.4 s is too early for the line. The passes at 2.5 s
    // and 3 s together must play it once.
    PollAt(2.4f);
    EXPECT_EQ(AllLines(), 0u);
    PollAt(2.5f);
    PollAt(3.0f);
    EXPECT_EQ(Heard(m_Hero), (std::vector<Line>{{250302, 2, 0.1f}}));
    PollAt(6.0f);
    EXPECT_EQ(Led(), Objects{m_Keyed});
    EXPECT_FALSE(Bit("mi_OnWaitBits", 20));
}

// Five seconds after run 6 she walks on to spot 16. An area without spot 16
// leaves her on her way to 2506: a walk to no spot would stop her short of it.
TEST_F(Area2500Test, FiveSecondsAfterRun6SheGoesOnToSpot16OrKeepsWalkingTo2506)
{
    for (bool withSpot16 : {true, false})
    {
        SCOPED_TRACE(withSpot16 ? "with spot 16" : "without spot 16");
        // Both rounds use the same area, so the marks of the first run 6 are cleared before the
        // second.
        Int("mi_RunBits") = 0;
        Int("mi_RunWaitBits") = 0;
        Int("mi_StepBits") = 0;
        // Spot 16 sits 4 * 16 = 64 bytes into the spot array; a null there stands for an area that
        // lacks it.
        SetObject(m_Area, Var("mo_Spot").ul_Offset + 4 * 16, withSpot16 ? m_Spots[16] : nullptr);
        PollAt(20.0f);
        Forget();
        RunEvent(6);
        ASSERT_EQ(Sent(), Objects{m_Keyed});
        Forget();
        // Run 6 came at 20 s, so this pass is 4 s later and the one at 25.5 s is 5.5 s later, on
        // either side of the 5 s limit.
        PollAt(24.0f);
        EXPECT_EQ(Sent().size(), 0u) << "she was sent on before 5 s";
        PollAt(25.5f);
        EXPECT_EQ(Sent(), withSpot16 ? Objects{m_Spots[16]} : Objects{});
        EXPECT_FALSE(Bit("mi_RunWaitBits", 6)) << "the run's wait must end either way";
        Forget();
        PollAt(27.0f);
        EXPECT_EQ(Sent().size(), 0u) << "the follow-up ran twice";
    }
}
