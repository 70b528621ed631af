// Sound, voice and music built-ins, through the interpreter and the direct
// forms: what they answer while sound is off or disabled, what they hand
// the sound binding and in which order, the rewind's refusal of unforced
// plays, the music channels and the clock that follows the music, the
// voice ring and the reset of a world's sound zones.
#include "AIfunctions_snd.h"
#include "BuiltinModifierSupport.h"
#include "MDFsound.h"
#include "PCClock.h"
#include "SOUNDbinding.h"
#include "SoundDouble.h"
#include "WORworldlist.h"

#include <algorithm>

namespace
{
using namespace bt;

// A value-returning row and its answer: an int, or a float when IsFloat.
struct Answer
{
    uint32_t Id;
    Nodes Args;
    bool IsFloat;
    // Integer answers are kept as floats too and cast back for the comparison. The values used, up
    // to 7002, are small enough for a float to hold exactly.
    float Expected;
};

// Runs each built-in against a sound double, snd::g, which logs what it is asked as text lines in
// Calls and Plays. A test sets the double's state first, such as Playing or Position, and then
// checks both the answer and the log.
class BuiltinSound : public ModifierTest
{
protected:
    void SetUp() override
    {
        ModifierTest::SetUp();
        snd::Reset();
        // Several tests write the forced times of the global clock, so it is saved before and
        // restored after each of them.
        m_SavedClock = g_PCClock;
        m_Object = MakeInWorld();
    }
    void TearDown() override
    {
        SOUND_gb_SoundOn = 0;
        SOUND_gb_SoundDisabled = 0;
        g_PCClock = m_SavedClock;
        // Only a test that built the world table has storage to release. The table is then zeroed,
        // so the next test starts without one.
        if (WOR_WorldTable.p_Table)
            TAB_Destroy(&WOR_WorldTable);
        WOR_WorldTable = TAB_tdst_Table{};
        ModifierTest::TearDown();
    }
    bool Logged(const std::string& line) const
    {
        // Matches a whole line, arguments included, anywhere in the log since it was last cleared;
        // it says nothing about order.
        return std::find(snd::g.Calls.begin(), snd::g.Calls.end(), line) != snd::g.Calls.end();
    }

    // Floats are compared exactly, which works because the expected values, such as 0.5 and -1,
    // have an exact binary form.
    static void ExpectAnswers(OBJ_tdst_GameObject* o, const std::vector<Answer>& answers, const char* what)
    {
        for (const Answer& a : answers)
        {
            const Value v = Get(o, a.Id, a.Args);
            if (a.IsFloat)
                EXPECT_EQ(v.Float(), a.Expected) << what << " " << a.Id;
            else
                EXPECT_EQ(v.Int(), static_cast<int32_t>(a.Expected)) << what << " " << a.Id;
        }
    }

    PCClock m_SavedClock;
    OBJ_tdst_GameObject* m_Object = nullptr;
};

TEST_F(BuiltinSound, SoundOffOrDisabledAnswersDefaultsAndAsksNothing)
{
    const std::vector<Answer> defaults = {
        {15803, {}, false, 1},
        {15807, {Int(1)}, true, 0.0f},
        {15809, {Int(1)}, true, 0.0f},
        {15811, {Int(2)}, true, 0.0f},
        {15817, {Int(2)}, false, 0},
        {15819, {Int(1)}, false, -1},
        {15828, {Int(1), Int(5)}, false, -1},
        {15829, {Int(100)}, false, 0},
        {15835, {Int(1)}, false, -1},
        {15836, {Int(1)}, false, -1},
        {15837, {Int(0), Int(5)}, false, -1},
        {15839, {Int(5)}, false, -1},
        {15846, {}, false, 1},
        {15850, {Int(3)}, false, 0},
        {15855, {}, false, 7},
        {15858, {}, true, 0.0f},
    };
    // Rows without a value: none of them may reach the binding.
    const std::vector<std::pair<uint32_t, Nodes>> silent = {
        {15800, {Int(2), Int(5)}},
        {15804, {Int(3)}},
        {15818, {Int(0)}},
        {15821, {Int(2), Int(5)}},
        {15842, {Int(0)}},
        {15845, {Int(1), Int(0), Int(0), Float(0)}},
        {15851, {}},
        {15852, {Int(0)}},
        {15853, {Int(5), Int(0), Float(0)}},
        {15854, {}},
        {15856, {}},
        {15841, {Int(1), Float(1), Int(0)}},
        {15840, {Float(1), Int(0)}},
    };
    // The first round has sound off and not disabled, the second has it on but disabled, so each
    // condition is shown to be enough by itself.
    for (int disabled = 0; disabled < 2; disabled++)
    {
        SOUND_gb_SoundOn = disabled;
        SOUND_gb_SoundDisabled = disabled;
        // The double would answer differently if it were asked: play 100 is playing and the
        // current music has state 2. The expected 0 from 15829 and 7 from 15855 therefore prove
        // that the state was not consulted.
        snd::g.Playing = {-1, 100};
        CMusicManager::GetInstance()->m_st_Current = {2, 5, 100};
        ExpectAnswers(m_Object, defaults, disabled ? "disabled" : "off");
        for (const auto& [id, args] : silent)
            EXPECT_FALSE(Call(m_Object, id, args)) << id;
        EXPECT_EQ(AI_SNDPlay(m_Object, 2, 5), -1);
        EXPECT_EQ(AI_SNDAddVoiceList(m_Object, 1, 0, nullptr), -1);
        EXPECT_TRUE(snd::g.Plays.empty());
        // The message is evaluated only when the check fails, so front() is not reached on an
        // empty log.
        EXPECT_TRUE(snd::g.Calls.empty()) << snd::g.Calls.front();
        // The clock stops following the music whatever the sound does.
        g_PCClock.m_f_ForcedTime = 3.0f;
        // Both times start away from zero, so that the clearing by 15857 is visible in each round.
        g_PCClock.m_f_LastForcedTime = 2.0f;
        Call(m_Object, 15857, {});
        EXPECT_EQ(g_PCClock.m_f_ForcedTime, 0.0f);
        EXPECT_EQ(g_PCClock.m_f_LastForcedTime, 0.0f);
    }
}

TEST_F(BuiltinSound, UnforcedPlaysAreRefusedDuringARewind)
{
    OBJ_tdst_GameObject* o = m_Object;
    EXPECT_FALSE(Call(o, 15800, {Int(2), Int(0x55)}));
    ASSERT_EQ(snd::g.Plays.size(), 1u);
    EXPECT_EQ(snd::g.Plays[0].Object, o);
    EXPECT_EQ(snd::g.Plays[0].Group, 2);
    EXPECT_EQ(snd::g.Plays[0].Event, 0x55u);
    EXPECT_EQ(snd::g.Plays[0].Forced, 0);
    // Plays are numbered in sequence and this is the second one, 101. A refused play takes no
    // number: after the refusal below, the forced play through 15821 takes 102 and the direct
    // forced one 103.
    EXPECT_EQ(AI_SNDPlay(o, 1, 0x56), 101);

    snd::g.PlaysAllowed = false;
    EXPECT_EQ(AI_SNDPlay(o, 2, 0x55), -1);
    EXPECT_FALSE(Call(o, 15821, {Int(2), Int(0x55)}));
    // The forced flag reaches the binding, which lets this play through although PlaysAllowed is
    // false.
    EXPECT_EQ(snd::g.Plays.back().Forced, 1);
    EXPECT_EQ(AI_SNDPlayForced(o, 2, 0x55), 103);
    EXPECT_EQ(Get(o, 15829, {Int(103)}).Int(), 1);
    // -1 never plays, whatever the binding says.
    snd::g.Playing.insert(-1);
    EXPECT_EQ(Get(o, 15829, {Int(-1)}).Int(), 0);
    Call(o, 15830, {Int(103), Float(0.5f)});
    EXPECT_TRUE(Logged("StopPlay 103 0.5"));
    // The stop took 103 out of the playing set, so the same question that answered 1 before now
    // answers 0.
    EXPECT_EQ(Get(o, 15829, {Int(103)}).Int(), 0);

    // A voices play becomes the front end's save-sound play; others do not.
    snd::g.PlaysAllowed = true;
    EXPECT_EQ(Get(o, 15828, {Int(1), Int(9)}).Int(), 104);
    EXPECT_TRUE(Logged("SetSaveSoundPlay 104"));
    // Group 2 is not the voices group, while the 15828 call above used group 1. That difference
    // decides whether the save-sound play is set.
    EXPECT_EQ(AI_SNDPlayAndTrack(o, 2, 9), 105);
    EXPECT_FALSE(Logged("SetSaveSoundPlay 105"));
}

TEST_F(BuiltinSound, ArgumentsReachTheBindingInScriptOrder)
{
    OBJ_tdst_GameObject* a = MakeInWorld();
    OBJ_tdst_GameObject* b = MakeInWorld();
    // Each row gives distinct arguments, so a swapped or dropped one changes the logged line. The
    // two objects of 15832 do not appear in its line; only the 0.3 does.
    const struct
    {
        uint32_t Id;
        Nodes Args;
        const char* Line;
    } rows[] = {
        {15804, {Int(3)}, "SetOutputMode1"},
        {15808, {Int(2), Float(0.75f)}, "SetGroupVolume 2 0.75"},
        {15816, {Float(0.5f), Float(2.0f), Int(3)}, "SetMultiTrackChannel 0.5 2 3"},
        {15841, {Int(1), Float(0.25f), Int(4)}, "StopGroupWithFade 1 0.25 4"},
        {15840, {Float(1.5f), Int(2)}, "StopAllWithFade 1.5 2"},
        {15832, Join({Obj(a), Obj(b), {Float(0.3f)}}), "SetObjects 0.3"},
        {15845, {Int(12), Int(3), Int(2), Float(0.5f)}, "PlayVoice 12 3 2 0.5"},
        {15853, {Int(0x99), Int(3), Float(0.25f)}, "QueueVoice 153 3 0.25"},
        {15851, {}, "SkipVoice 1"},
    };
    // Starts at 0, so the 1 read after the rows comes from the 15804 row, which was given 3.
    EXPECT_EQ(Get(m_Object, 15803).Int(), 0);
    for (const auto& r : rows)
    {
        snd::g.Calls.clear();
        EXPECT_FALSE(Call(m_Object, r.Id, r.Args)) << r.Id;
        // The log is cleared for each row, so exactly one line means the built-in made one logged
        // request and no extra ones.
        ASSERT_EQ(snd::g.Calls.size(), 1u) << r.Id;
        EXPECT_EQ(snd::g.Calls[0], r.Line) << r.Id;
    }
    // Whatever it was given, the output mode is 1.
    EXPECT_EQ(Get(m_Object, 15803).Int(), 1);
    // The direct form stops every play through the engine's stop-all.
    snd::g.Calls.clear();
    AI_SNDStopAllWithFade(1.5f, 2);
    EXPECT_EQ(snd::g.Calls, std::vector<std::string>{"StopAll"});

    // Most of these answers carry the argument: 3 gives 43, 4 gives 44, 2 gives 7002 and 6 gives
    // 56. An argument lost on the way would show in the result.
    ExpectAnswers(m_Object,
                  {
                      {15807, {Int(2)}, true, 0.5f},
                      {15811, {Int(1)}, true, 0.5f},
                      {15819, {Int(2)}, false, 7002},
                      {15835, {Int(3)}, false, 43},
                      {15836, {Int(4)}, false, 44},
                      {15837, {Int(6), Int(77)}, false, 56},
                  },
                  "on");
    EXPECT_TRUE(Logged("SetMusicEvent 6 77"));
    EXPECT_EQ(AI_SNDMusicPlayEvent(0, 78), 50);

    // The listener follows the object; the orientation object is kept.
    Call(m_Object, 15833, Obj(b));
    // The call runs on m_Object but names b, so this tells the argument apart from the calling
    // object.
    EXPECT_EQ(CSoundListener::GetInstance()->m_pst_Orientation, b);
}

TEST_F(BuiltinSound, MusicStateAndTheClockFollowingTheOverlay)
{
    CMusicManager* music = CMusicManager::GetInstance();
    // The first field is the state that 15855 answers, the last is the play that must still be
    // running for the state to count.
    music->m_st_Current = {2, 0x10, 5};
    snd::g.Playing = {5};
    EXPECT_EQ(Get(m_Object, 15855).Int(), 2);
    // Ended by itself: none, before the manager notices.
    snd::g.Playing.clear();
    EXPECT_EQ(AI_SNDGetMusicState(), 7);
    music->m_st_Current = {7, 0x10, 6};
    snd::g.Playing = {6};
    // A current state of 7 is answered as it is, even though its play 6 is running.
    EXPECT_EQ(AI_SNDGetMusicState(), 7);

    // No overlay plays: -1, and the clock measures again.
    g_PCClock.m_f_ForcedTime = 2.0f;
    EXPECT_EQ(Get(m_Object, 15858).Float(), -1.0f);
    Call(m_Object, 15856, {});
    // The clock takes the same -1 that 15858 answers without an overlay, replacing the 2.0 set
    // above.
    EXPECT_EQ(g_PCClock.m_f_ForcedTime, -1.0f);

    music->m_st_Overlay = {6, 0x20, 9};
    // The overlay's play 9 has to be in the playing set, otherwise the position would be -1 again
    // and not 12.5.
    snd::g.Playing.insert(9);
    snd::g.Position = 12.5f;
    EXPECT_EQ(Get(m_Object, 15858).Float(), 12.5f);
    EXPECT_EQ(AI_SNDGetMusicPosition(), 12.5f);
    AI_SNDSyncClockToMusic();
    EXPECT_EQ(g_PCClock.m_f_ForcedTime, 12.5f);
    // Set by hand to a nonzero value, so that the check below sees the previous time cleared along
    // with the current one.
    g_PCClock.m_f_LastForcedTime = 12.0f;
    AI_SNDUnsyncClock();
    EXPECT_EQ(g_PCClock.m_f_ForcedTime, 0.0f);
    EXPECT_EQ(g_PCClock.m_f_LastForcedTime, 0.0f);
}

TEST_F(BuiltinSound, VoiceListsAndTheVoiceRing)
{
    // The script's array of events.
    uint32_t* local = reinterpret_cast<uint32_t*>(AI_pc_LocalStack());
    const uint32_t array[] = {11, 12, 13};
    // The array lies at the start of the local stack, which is where LocalRef(0, ...) in the
    // script call points.
    std::memcpy(local, array, sizeof array);
    Call(m_Object, 15843, {Int(4), Int(3), LocalRef(0, AI_C_TypeIdx_Int)});
    EXPECT_EQ(snd::g.Calls.back(), "AddVoiceList 4 3 1");
    EXPECT_EQ(snd::g.VoiceEvents, (std::vector<uint32_t>{11, 12, 13}));
    EXPECT_EQ(AI_SNDAddVoiceList(m_Object, 5, 2, local), 2);
    // The count limits what is read: with 2, the third event, 13, is left out.
    EXPECT_EQ(snd::g.VoiceEvents, (std::vector<uint32_t>{11, 12}));
    AI_SNDAddVoiceList(m_Object, 6, -1, local);
    // A negative count is handed on as 0, so no event is read from the array.
    EXPECT_EQ(snd::g.Calls.back(), "AddVoiceList 6 0 1");

    EXPECT_EQ(Get(m_Object, 15850, {Int(4)}).Int(), 0);
    snd::g.ReadyBanks = true;
    EXPECT_EQ(Get(m_Object, 15850, {Int(4)}).Int(), 1);

    // Three lines queued: stopping the current one asks the voice manager
    // to fade it; stopping the voices empties the ring.
    EXPECT_EQ(Get(m_Object, 15846).Int(), 1);
    for (uint32_t e : {0x21u, 0x22u, 0x23u})
        AI_SNDQueueVoice(m_Object, e, 0, 0.0f);
    EXPECT_EQ(AI_SNDIsVoiceQueueEmpty(), 0);
    Call(m_Object, 15854, {});
    EXPECT_TRUE(Logged("StopCurrentVoice 1"));
    AI_SNDStopVoices();
    // 15846 answers 1 for an empty ring, as it did before the three lines were queued.
    EXPECT_EQ(Get(m_Object, 15846).Int(), 1);
}

TEST_F(BuiltinSound, ResettingAWorldsSoundZonesStopsThePlayingOnes)
{
    WOR_InitWorldTable();
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_World), 0);
    // The world was just appended, so its index is the last one. The calls with index + 1 and -1
    // then fall just outside the table on either side.
    const int32_t index = static_cast<int32_t>(TAB_EndIndex(&WOR_WorldTable)) - 1;
    OBJ_tdst_GameObject* active = MakeInWorld();
    OBJ_tdst_GameObject* asleep = Make(); // in no table of the world
    struct Zone
    {
        OBJ_tdst_GameObject* Owner;
        uint32_t Flags;
        int32_t Play;
        uint32_t FlagsAfter;
        bool Stopped;
    };
    // In the first row 0x29 becomes 0x08: bits 0x01 and 0x20 are cleared and 0x08 stays. In the
    // second, 0x51 becomes 0x10, again losing 0x01, and also 0x40, but the play goes on. The third
    // has no 0x01 and keeps 0x28. The last has 0x01 but its owner is in no table of the world, so
    // the reset does not reach it.
    const Zone zones[] = {
        {active, 0x01 | 0x20 | 0x08, 12, 0x08, true},  // plays: stopped, idle
        {active, 0x01 | 0x10 | 0x40, 13, 0x10, false}, // plane zone: its sound stays
        {active, 0x20 | 0x08, 14, 0x28, false},        // not playing: untouched
        {asleep, 0x01, 15, 0x01, false},
    };
    std::vector<MDF_tdst_SoundZone*> data;
    for (const Zone& z : zones)
    {
        MDF_tdst_SoundZone* d = Add<MDF_tdst_SoundZone>(z.Owner, 15);
        d->ul_Flags = z.Flags;
        d->l_Play = z.Play;
        // Every play counts as running, also those that must survive, so it is the flags and the
        // owner that decide which one is stopped.
        snd::g.Playing.insert(z.Play);
        data.push_back(d);
    }
    // Outside the world table: nothing.
    Call(m_Object, 15842, {Int(index + 1)});
    Call(m_Object, 15842, {Int(-1)});
    EXPECT_TRUE(snd::g.Calls.empty());
    Call(m_Object, 15842, {Int(index)});
    for (size_t i = 0; i < std::size(zones); i++)
    {
        EXPECT_EQ(data[i]->ul_Flags, zones[i].FlagsAfter) << i;
        // Checked in both directions: a stop has to be logged for play 12 and must be absent for
        // 13, 14 and 15.
        EXPECT_EQ(Logged("StopPlay " + std::to_string(zones[i].Play) + " 0"), zones[i].Stopped) << i;
    }
}
} // namespace
