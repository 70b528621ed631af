/*
 * Follows a play from request to removal: its id, its place in the list, pauses, fades, stops, and
 * the events that wrap or stop others. Requests change the records at once, but a finished fade,
 * an ended voice or a resume takes effect in SND_fn_vSynchroSound, so the tests age a timer and
 * then call it. What reached the voices is checked through the double's log of calls and its last
 * parameters. A request answers -1 when refused, 0 when the play could not be made, and otherwise
 * an id, which may name no play.
 */
#include "Sound3DFixture.h"

namespace
{
using Plays = Sound3DTest;

// Walks the engine's own list through pNext, so the result shows where a new play was inserted and
// not merely when it started.
std::vector<SoundPlayId> ListOrder()
{
    std::vector<SoundPlayId> ids;
    for (SndPlay* p = GetFirstPlay(); p; p = p->pNext)
        ids.push_back(p->lId);
    return ids;
}

TEST_F(Plays, IdsSkipMinusOneAndZeroWhenTheyWrap)
{
    const SndEvent* e = LeafEvent(0x10);
    // Starting at -3, the third play would get -1. Both -1 and 0 are answers for failure, so the
    // count goes on at 1.
    SetNextPlayId(-3);
    EXPECT_EQ(Play(e), -3);
    EXPECT_EQ(Play(e), -2);
    EXPECT_EQ(Play(e), 1);
    // An event that makes no play still takes a fresh id, naming nothing.
    SndEvent* stop = NewEvent(3, 0x11);
    const SoundPlayId id = Play(stop);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 0);
    // The type remembers the last event requested, even one that makes no play.
    EXPECT_EQ(SND_fn_hGetObjectTypeLastEvent(m_lType), H(stop));
}

TEST_F(Plays, RefusedBeforeStartUpWithoutHandleAndWhileUnloaded)
{
    SndEvent* e = LeafEvent(0xABC);
    EXPECT_EQ(SND_fn_lPlaySoundEvent(kObject, m_lType, 0, 0), -1);
    // Word 18 marks the event as loaded. Its handle still points to a record, so this word alone
    // decides, and setting it back is enough to play again.
    e->aulWord[18] = 0; // its bank went away, the record stays
    EXPECT_EQ(Play(e), -1);
    ASSERT_FALSE(m_Log.Reports().empty());
    EXPECT_EQ(m_Log.Reports().back().second, "Sound3D cannot play event 0xabc; event is not loaded.");
    EXPECT_EQ(GetPlayCount(), 0u);
    e->aulWord[18] = 1; // reloaded
    EXPECT_GT(Play(e), 0);

    // After shutdown the calls must still answer: a play is refused and no id is alive.
    SND_fn_vDesInitSound3D();
    EXPECT_EQ(Play(e), -1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(1), 0);
    SND_fn_vStopAllPlaysAtOnce(); // nothing to do, nothing breaks
    // Starts the engine again, so the test leaves it running as it found it.
    SND_tdstInitRecord record = {nullptr, nullptr, ""};
    ASSERT_EQ(SND_fn_bInitSound3D(&record), 1);
}

TEST_F(Plays, SixtySixthPlayRefusedAndFailedVoiceGivesZero)
{
    const SndEvent* e = LeafEvent(0x20);
    // 65 plays fit; the next one gets 0 and a report, and the others keep running.
    for (int i = 0; i < 65; ++i)
        ASSERT_GT(Play(e), 0) << i;
    EXPECT_EQ(Play(e), 0);
    EXPECT_TRUE(m_Log.Has(21));
    EXPECT_EQ(GetPlayCount(), 65u);

    SND_fn_vStopAllPlaysAtOnce();
    EXPECT_EQ(GetPlayCount(), 0u);
    // Here the voice fails and not the play table, so the play begun for it must be taken out
    // again: the count stays 0.
    double_res::Get().bRefuseNextPlay = true;
    EXPECT_EQ(Play(e), 0);
    EXPECT_EQ(GetPlayCount(), 0u);
}

TEST_F(Plays, PlaysOfOneObjectStayAdjacent)
{
    const SndEvent* e = LeafEvent(0x30);
    const SoundPlayId a1 = Play(e, kObject);
    const SoundPlayId b1 = Play(e, kOther);
    const SoundPlayId a2 = Play(e, kObject);
    const SoundPlayId b2 = Play(e, kOther);
    // The start order was a1, b1, a2, b2. A new play goes behind those of its own object, so a2
    // comes before b1.
    EXPECT_EQ(ListOrder(), (std::vector<SoundPlayId>{a1, a2, b1, b2}));
}

TEST_F(Plays, EditorIdAndPositionAnswers)
{
    const SndEvent* e = LeafEvent(0x40);
    EXPECT_EQ(SND_fn_ulGetEditorIdFromHandle(0), 0xFFFFFFFFu);
    EXPECT_EQ(SND_fn_ulGetEditorIdFromHandle(H(e)), 0x40u);
    const SoundPlayId id = Play(e);
    EXPECT_EQ(SND_fn_fGetPlayPosition(id), -1.0f); // the voice knows no position
    double_res::Last().rPosition = 0x18000;
    EXPECT_EQ(SND_fn_fGetPlayPosition(id), 1.5f);
    // -2 says that no play has this id, while -1 says that there is no position to give. The id
    // -1, the answer of a refused request, also gets -1.
    EXPECT_EQ(SND_fn_fGetPlayPosition(id + 100), -2.0f);
    EXPECT_EQ(SND_fn_fGetPlayPosition(-1), -1.0f);
    EXPECT_EQ(SND_fn_bIsPlayAlive(-1), 0);
}

TEST_F(Plays, StopOnRequestFlag)
{
    SndEvent* lets = LeafEvent(0x50);
    // Word 13 set to 0 lets the sound finish when its object is stopped.
    lets->aulWord[13] = 0;
    const SoundPlayId id = Play(lets);
    const ResourcePlayHandle voice = double_res::LastHandle();

    // The object stops: the sound plays on to its end, free of the object.
    SND_fn_vStopObjectPlays(kObject, m_lType);
    ASSERT_EQ(SND_fn_bIsPlayAlive(id), 1);
    EXPECT_EQ(double_res::Count("stop " + std::to_string(voice)), 0);
    // The play is cut loose from its object but stays in the list until its voice ends and an
    // update notices it.
    EXPECT_EQ(FindPlay(id)->ulObjectValid, 0u);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 1);
    double_res::Get().mVoices[voice].bAlive = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 0);

    // By its id it fades anyway.
    const SoundPlayId again = Play(lets);
    // A stop by id ignores word 13, so the fade-out starts.
    SND_fn_vStopPlayWithFade(again, 1.0f, 0);
    SndPlay* leaf = LeafPlay(again);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(TimedFadeRuns(&leaf->stFadeOut));
    Age(leaf->stFadeOut.hTimer, 1.1);
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsPlayAlive(again), 0);

    // A flagged event fades out on a stop of its object; fade 0 is at once.
    const SndEvent* flagged = LeafEvent(0x51);
    const SoundPlayId third = Play(flagged);
    SND_fn_vStopObjectPlays(kObject, m_lType);
    // The fade is 0, so the play is gone without an update.
    EXPECT_EQ(SND_fn_bIsPlayAlive(third), 0);
    EXPECT_EQ(double_res::Count("stop " + std::to_string(double_res::LastHandle())), 1);
}

TEST_F(Plays, SecondStopShortensButNeverLengthens)
{
    const SndEvent* e = LeafEvent(0x60);
    const SoundPlayId id = Play(e);
    SND_fn_vStopPlayWithFade(id, 4.0f, 1);
    SndPlay* leaf = LeafPlay(id);
    Age(leaf->stFadeOut.hTimer, 1.0);
    // 3 of the 4 s are left, less than the 10 s asked for, so the duration stays. The curve's
    // shape is taken from the newer stop all the same.
    SND_fn_vStopPlayWithFade(id, 10.0f, 2);
    EXPECT_EQ(leaf->stFadeOut.rDuration, 4 * 0x10000);
    EXPECT_EQ(leaf->stFadeOut.ulShape, 2u);
    // 0.5 s is less than the 3 s left, so the fade is cut short. Its timer keeps running, hence
    // the new duration is the 1 s gone plus 0.5 s, or 0x18000.
    SND_fn_vStopPlayWithFade(id, 0.5f, 3);
    // 1 s gone, 0.5 s to go
    EXPECT_NEAR(leaf->stFadeOut.rDuration, 0x18000, 0x400);
    EXPECT_EQ(leaf->stFadeOut.ulShape, 3u);

    // Halfway down the fade the voice hears the curve's attenuation.
    const SndReal t = TimedFadeElapsed(&leaf->stFadeOut);
    SND_fn_vSynchroSound();
    // A fade-out reads the curve by the share of time still left, here about 0.5 of 1.5 s. The
    // margin of 2 dB covers the time that passes between reading t and the update.
    const SndReal expected = GetFadeCurveValue(
        SND_fn_rDivRealRealSnd(leaf->stFadeOut.rDuration - t, leaf->stFadeOut.rDuration), 3);
    EXPECT_NEAR(double_res::Last().stLastPar.rVolume, expected, 0x20000);
    EXPECT_LT(double_res::Last().stLastPar.rVolume, -0x10000);
}

TEST_F(Plays, PausesNest)
{
    const SndEvent* e = LeafEvent(0x70);
    const SoundPlayId id = Play(e);
    const std::string voice = std::to_string(double_res::LastHandle());
    // Both pauses reach the same play, but its voice is paused only once. Each resume takes back
    // one of them, so after the group's resume the play is still held.
    SND_fn_vPauseAllPlays();
    SND_fn_vPauseObjectPlays(kObject, m_lType);
    EXPECT_EQ(double_res::Count("pause " + voice), 1);
    SND_fn_vResumeGroupPlays(m_lType);
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("resume " + voice), 0);
    const int updates = double_res::Last().iUpdates;
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Last().iUpdates, updates); // a paused voice is left alone

    SND_fn_vResumeAllPlays();
    EXPECT_EQ(double_res::Count("resume " + voice), 0); // at the next update
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("resume " + voice), 1);
    EXPECT_FALSE(double_res::Last().bPaused);
    // A resume without a pause must leave no debt behind: the pause of the other groups further
    // down still reaches the voice.
    SND_fn_vResumeAllPlays(); // unbalanced: nothing
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("resume " + voice), 1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 1);

    // Other groups: this one is left alone.
    SND_fn_vPauseOtherGroupsPlays(m_lType);
    EXPECT_EQ(double_res::Count("pause " + voice), 1);
    // The type given is the one to spare. Sparing type 0 pauses this play, while sparing its own
    // type did not.
    SND_fn_vPauseOtherGroupsPlays(0);
    EXPECT_EQ(double_res::Count("pause " + voice), 2);
}

TEST_F(Plays, ResumeWithFadeRisesFromSilence)
{
    SndEvent* e = LeafEvent(0x71);
    e->aulWord[14] = 0; // not following: the fade must still move
    const SoundPlayId id = Play(e);
    SND_fn_vPauseAllPlays();
    SND_fn_vResumeAllPlaysWithFade(2.0f, 0);
    SndPlay* play = FindPlay(id);
    ASSERT_EQ(play->ulPauseFadeState, 1u);
    // The voice runs again at once, and only its volume is held down: at the start of the rise it
    // is below -20 dB.
    SND_fn_vSynchroSound();
    EXPECT_LT(double_res::Last().stLastPar.rVolume, -20 * 0x10000);
    EXPECT_FALSE(double_res::Last().bPaused);
    // 2.5 s is past the 2 s fade, so the fade state is cleared and the full volume is back.
    Age(play->stPauseFade.hTimer, 2.5);
    SND_fn_vSynchroSound();
    EXPECT_EQ(play->ulPauseFadeState, 0u);
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, 0);
}

TEST_F(Plays, FadeInWaitsForTheVoice)
{
    SndEvent* e = LeafEvent(0x80);
    e->aulWord[5] = 0x20000; // 2 s
    e->aulWord[6] = 0;
    // New voices report position 0, as if the sound had not begun to run yet.
    double_res::Get().rStartPosition = 0;
    const SoundPlayId id = Play(e);
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, SND_C_VolumeFloor);
    SndPlay* leaf = LeafPlay(id);
    EXPECT_EQ(leaf->ulWaitingForVoice, 1u);
    // The fade's timer is held while the voice gets ready; otherwise part of the 2 s would pass
    // unheard.
    EXPECT_EQ(reinterpret_cast<SndTimer*>(leaf->stFadeIn.hTimer)->ulPaused, 1u);
    SND_fn_vSynchroSound(); // the voice has not started yet
    EXPECT_EQ(leaf->ulWaitingForVoice, 1u);
    // Any position above 0 shows that the voice has started, and the next update lets the timer
    // go.
    double_res::Last().rPosition = 0x100;
    SND_fn_vSynchroSound();
    EXPECT_EQ(leaf->ulWaitingForVoice, 0u);
    Age(leaf->stFadeIn.hTimer, 1.0);
    SND_fn_vSynchroSound();
    // 1 s of 2 s is the share 0x8000, read from the curve of shape 0.
    EXPECT_NEAR(double_res::Last().stLastPar.rVolume, GetFadeCurveValue(0x8000, 0), 0x20000);
    Age(leaf->stFadeIn.hTimer, 1.5);
    SND_fn_vSynchroSound();
    EXPECT_FALSE(TimedFadeRuns(&leaf->stFadeIn));
    EXPECT_EQ(double_res::Last().stLastPar.rVolume, 0);
}

TEST_F(Plays, StopEventAndStopObjectKinds)
{
    const SndEvent* a = LeafEvent(0x90);
    const SndEvent* b = LeafEvent(0x91);
    // Type 2 stops the plays of the one event named in word 2, type 3 every play. Both reach only
    // the object that plays them, so the other object's play survives.
    SndEvent* stopA = NewEvent(2, 0x92);
    stopA->aulWord[2] = host::Addr32(a);
    const SoundPlayId pa = Play(a), pb = Play(b), other = Play(a, kOther);
    Play(stopA);
    EXPECT_EQ(SND_fn_bIsPlayAlive(pa), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(pb), 1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(other), 1); // another object
    SndEvent* stopAll = NewEvent(3, 0x93);
    Play(stopAll);
    EXPECT_EQ(SND_fn_bIsPlayAlive(pb), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(other), 1);
}

TEST_F(Plays, StopNGoWaitsForTheStoppedPlays)
{
    const SndEvent* first = LeafEvent(0xA0);
    const SndEvent* next = LeafEvent(0xA1);
    SndEvent* sng = NewEvent(4, 0xA2);
    // Word 2 names the event to stop, word 3 the one to play afterwards and word 4 the length of
    // the stop's fade.
    sng->aulWord[2] = host::Addr32(first);
    sng->aulWord[3] = host::Addr32(next);
    sng->aulWord[4] = 0x10000; // stop over 1 s
    const SoundPlayId running = Play(first);
    const SoundPlayId id = Play(sng);
    ASSERT_GT(id, 0);
    // A waiting play already has an id and answers 0, not the -2 of an unknown id or the -1 of a
    // voice without a position.
    EXPECT_EQ(SND_fn_fGetPlayPosition(id), 0.0f); // still waiting
    EXPECT_EQ(double_res::Count("play"), 1);
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("play"), 1);
    Age(LeafPlay(running)->stFadeOut.hTimer, 1.5);
    SND_fn_vSynchroSound(); // the faded play goes; then the wait ends
    EXPECT_EQ(SND_fn_bIsPlayAlive(running), 0);
    // The next event is expected only after this second update: the first one removes the faded
    // play.
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("play"), 2);
    ASSERT_NE(LeafPlay(id), nullptr);
    EXPECT_EQ(LeafPlay(id)->pEvent, next);

    // Stop at once (word 4 = 0): the next event starts with the request.
    sng->aulWord[4] = 0;
    const SoundPlayId quick = Play(sng);
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 1); // the first StopNGo plays "next", not "first"
    // One voice for the first event and two for the next one, once for each StopNGo.
    EXPECT_EQ(double_res::Count("play"), 3);
    EXPECT_NE(LeafPlay(quick), nullptr);
}

TEST_F(Plays, SwitchFollowsItsParameter)
{
    const SndEvent* low = LeafEvent(0xB0);
    const SndEvent* high = LeafEvent(0xB1);
    const SndEvent* fallback = LeafEvent(0xB2);
    // Pairs of event id and parameter value: 1 picks 0xB0 and 2 picks 0xB1. Word 6 counts the
    // pairs, not the words.
    static uint32_t table[4] = {0xB0, 1, 0xB1, 2};
    SndEvent* sw = NewEvent(11, 0xB3);
    sw->aulWord[2] = 1; // asks again at each update
    sw->aulWord[3] = 7;
    sw->aulWord[4] = host::Addr32(fallback);
    sw->aulWord[5] = host::Addr32(table);
    sw->aulWord[6] = 2;
    s_State.lParameter = 2;
    const SoundPlayId id = Play(sw);
    ASSERT_NE(LeafPlay(id), nullptr);
    EXPECT_EQ(LeafPlay(id)->pEvent, high);
    const std::string firstVoice = std::to_string(double_res::LastHandle());
    s_State.lParameter = 1;
    // The update sees the new value, stops the old voice and puts another leaf under the same
    // play, so the caller's id stays good.
    SND_fn_vSynchroSound();
    EXPECT_EQ(double_res::Count("stop " + firstVoice), 1);
    EXPECT_EQ(LeafPlay(id)->pEvent, low);
    // No pair has the value 9, so the default event from word 4 is played.
    s_State.lParameter = 9;
    SND_fn_vSynchroSound();
    EXPECT_EQ(LeafPlay(id)->pEvent, fallback);

    // No entry and no default: nothing plays, a fresh id names no play.
    sw->aulWord[4] = 0;
    const SoundPlayId none = Play(sw);
    EXPECT_GT(none, 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(none), 0);
    // The earlier play still exists: -1 means that its voice knows no position, whereas a missing
    // play would give -2.
    EXPECT_EQ(SND_fn_fGetPlayPosition(id), -1.0f);
}

TEST_F(Plays, EventsThatLeadBackToThemselvesAreRefused)
{
    SndEvent* sw = NewEvent(11, 0xC0);
    // Following this default would never end, so the request must give up with 0 and leave no
    // half-made play in the list.
    sw->aulWord[4] = host::Addr32(sw); // its default is itself
    EXPECT_EQ(Play(sw), 0);
    EXPECT_EQ(GetPlayCount(), 0u);
}

TEST_F(Plays, UnloadStopsEveryPlayOfTheEvent)
{
    const SndEvent* inner = LeafEvent(0xD0);
    const SndEvent* kept = LeafEvent(0xD1);
    SndEvent* sw = NewEvent(11, 0xD2);
    sw->aulWord[4] = host::Addr32(inner);
    const SoundPlayId direct = Play(inner), wrapped = Play(sw), other = Play(kept);
    // The event has to be found both where it was played directly and where a switch plays it as
    // its leaf.
    SND_fn_vStopPlaysOfUnloadedEvent(H(inner));
    EXPECT_EQ(SND_fn_bIsPlayAlive(direct), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(wrapped), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(other), 1);
    EXPECT_EQ(m_Log.Reports().back().second,
              "WARNING: Event 0xd0 needed to be stopped because it is beign unloaded. The gamedata should be modified "
              "so that never happens again.");
    EXPECT_EQ(m_Log.Reports().back().first, 8);
    // The last event is the one kept, so unloading another leaves it in place. Once it is unloaded
    // itself, the type forgets it and holds no handle to a record that may go away.
    EXPECT_EQ(SND_fn_hGetObjectTypeLastEvent(m_lType), H(kept));
    SND_fn_vStopPlaysOfUnloadedEvent(H(kept));
    EXPECT_EQ(SND_fn_hGetObjectTypeLastEvent(m_lType), 0u);
}

TEST_F(Plays, GoneObjectDetachesItsPlays)
{
    const SndEvent* e = LeafEvent(0xE0);
    const SoundPlayId id = Play(e);
    const int updates = double_res::Last().iUpdates;
    // From now on the object's validity callback answers 0, as if the object had been destroyed
    // without stopping its sounds.
    s_State.lValid = 0;
    SND_fn_vSynchroSound();
    EXPECT_EQ(FindPlay(id)->ulObjectValid, 0u);
    // The play is detached but not stopped. It no longer asks the object, so its voice gets no new
    // parameters and sounds on until it ends.
    EXPECT_EQ(double_res::Last().iUpdates, updates);
    double_res::Last().bAlive = false;
    SND_fn_vSynchroSound();
    EXPECT_EQ(SND_fn_bIsPlayAlive(id), 0);
}
} // namespace
