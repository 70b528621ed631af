/*
 * Checks the binding's calls against the engine underneath: which plays are let through, what type
 * and object they get, and how pauses, volumes and fades arrive. Much of it concerns the play
 * history, a ring of recorded effects plays that a rewind walks back from the newest entry,
 * stopping plays later than the clock. Those tests drive the clock by hand in the order play, move
 * the clock, stop, then ask the engine which plays survived. SetUp leaves the history empty and
 * the clock at 100 s.
 */
#include "BindingFixture.h"

#include "OBJgameobject.h"
#include "cvoicemanager.h"

namespace
{
// Counts the plays that got as far as the resource layer, which shows whether a refusal happened
// above it.
int PlayOps()
{
    return double_res::Count("play");
}

TEST_F(BindingTest, SoundOffAnswersTheOffValuesAndReachesNoEngine)
{
    SOUND_gb_SoundOn = 0;
    EXPECT_TRUE(SOUND_IsOutputMode1());
    // The last argument forces a play, yet even a forced one is refused while sound is off.
    EXPECT_EQ(SOUND_PlayEvent(nullptr, 2, kEffect, 1), -1);
    EXPECT_EQ(SOUND_GetGroupEventId(2), 0xFFFFFFFFu);
    EXPECT_EQ(SOUND_GetGroupVolume(1), 0.0f);
    EXPECT_EQ(PlayOps(), 0);
    SOUND_gb_SoundOn = 1;
    // The second switch is tested alone, with the first one back on, to show that either is enough
    // to refuse a play.
    SOUND_gb_SoundDisabled = 1;
    EXPECT_EQ(SOUND_PlayEventById(nullptr, 2, kEffect, 1), -1);
    EXPECT_EQ(PlayOps(), 0);
    // The switches are globals, so they are put back before TearDown shuts the binding down.
    SOUND_gb_SoundDisabled = 0;
}

TEST_F(BindingTest, GroupsChooseTheObjectTypeAndMusicPlaysWithoutObject)
{
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_ExtendedObject);
    const struct
    {
        int32_t group;
        int32_t type;
        bool onObject;
    } cases[] = {
        {0, SOUND_gst_Types.l_Music, false},
        {1, SOUND_gst_Types.l_Voices, true},
        {2, SOUND_gst_Types.l_Effects, true},
        {7, SOUND_gst_Types.l_Effects, true},
    };
    // Group 7 has no type of its own and falls to the effects type, like group 2. Group 0 drops
    // the object it is given.
    for (const auto& c : cases)
    {
        const SoundPlayId id = SOUND_PlayEvent(o, c.group, kEffect, 0);
        // Has to be fatal: the next lines dereference what FindPlay returns for this id.
        ASSERT_NE(id, -1) << c.group;
        EXPECT_EQ(FindPlay(id)->lObjectType, c.type) << c.group;
        EXPECT_EQ(FindPlay(id)->ulObject, c.onObject ? SOUND_ObjectOf(o) : SND_C_NoObject) << c.group;
    }
    // The group reports the event last played through it.
    EXPECT_EQ(SOUND_GetGroupEventId(0), kEffect);

    // Extra id -1 plays without object.
    const SoundPlayId ex = SOUND_PlayEventByIdEx(-1, o, 2, kEffect, 0);
    ASSERT_NE(ex, -1);
    EXPECT_EQ(FindPlay(ex)->ulObject, SND_C_NoObject);
    EXPECT_EQ(SOUND_PlayEvent(o, 2, 0x999, 0), -1); // no such event
}

TEST_F(BindingTest, PlaysRefusedWhileRewindingUnlessForcedAndForcedPlaysAreNotRecorded)
{
    SOUND_SetNotRewinding(0);
    EXPECT_EQ(SOUND_PlayEvent(nullptr, 2, kEffect, 0), -1);
    // The same call with the force argument set gets through, but leaves no history entry.
    const SoundPlayId forced = SOUND_PlayEvent(nullptr, 2, kEffect, 1);
    EXPECT_NE(forced, -1);
    SOUND_SetNotRewinding(1);
    const SoundPlayId recorded = SOUND_PlayEvent(nullptr, 2, kOther, 0);
    // Group 5 plays with the effects type as group 2 does, but is not recorded; the checks after
    // the rewind tell the two apart.
    const SoundPlayId group5 = SOUND_PlayEvent(nullptr, 5, kOther, 0);
    ASSERT_NE(recorded, -1);
    ASSERT_NE(group5, -1);
    EXPECT_EQ(FindPlay(group5)->lObjectType, SOUND_gst_Types.l_Effects);

    // Back before every play: only the recorded effects play stops.
    Advance(-1.0);
    // The plays began at 100 s and the clock now reads 99 s, so each of them is later than the
    // clock. Surviving means having no entry.
    SOUND_StopPlaysAfterNow();
    EXPECT_EQ(SND_fn_bIsPlayAlive(forced), 1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(group5), 1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(recorded), 0);
}

TEST_F(BindingTest, StopEventsAreNotRecorded)
{
    // Two objects are needed: the stop event acts on the plays of its own object, and the play
    // under test must not be among them.
    OBJ_tdst_GameObject* a = Make(0);
    OBJ_tdst_GameObject* b = Make(0);
    const SoundPlayId before = SOUND_PlayEvent(a, 2, kEffect, 0);
    ASSERT_NE(before, -1);
    Advance(1.0);
    SOUND_PlayEvent(b, 2, kStop, 0); // stops b's plays: there are none
    // A recorded entry after the clock would have moved the walk past the
    // play before it; the stop event left none.
    Advance(-0.5);
    // The play dates from 100 s, the stop event from 101 s, and the clock reads 100.5 s, between
    // the two.
    SOUND_StopPlaysAfterNow();
    EXPECT_EQ(SND_fn_bIsPlayAlive(before), 1);
}

// 499 entries fill the ring: the next effects play goes unrecorded.
TEST_F(BindingTest, AFullHistoryRecordsNoMore)
{
    // With 498 entries the real play becomes the 499th, is recorded and gets stopped by the
    // rewind. With 499 there is no room, so it lives on.
    for (uint32_t filled : {498u, 499u})
    {
        SetClock(1000.0);
        // Empties the ring again, since the first round leaves its entries behind.
        SOUND_TrimPlayHistory();
        SetClock(100.0);
        for (uint32_t i = 0; i < filled; ++i)
            SOUND_RecordEffectPlay(double_res::Get().mEditorIds[kEffect], 50000 + static_cast<int32_t>(i));
        const SoundPlayId id = SOUND_PlayEvent(nullptr, 2, kEffect, 0);
        ASSERT_NE(id, -1);
        Advance(-1.0);
        SOUND_StopPlaysAfterNow();
        EXPECT_EQ(SND_fn_bIsPlayAlive(id), filled == 499 ? 1 : 0) << filled;
        // In the second round the play is still alive here and would otherwise outlast the check.
        SND_fn_vStopAllPlaysAtOnce();
    }
}

TEST_F(BindingTest, StopPlaysAfterNowWalksAcrossTheEndOfTheRing)
{
    const SoundEventHandle h = double_res::Get().mEditorIds[kEffect];
    // 300 old entries, then 100 at 10 s; a trim at 15 s keeps only those.
    SetClock(1.0);
    for (int i = 0; i < 300; ++i)
        SOUND_RecordEffectPlay(h, 60000 + i);
    SetClock(10.0);
    for (int i = 0; i < 98; ++i)
        SOUND_RecordEffectPlay(h, 61000 + i);
    // A real play among the 10 s entries. Together with the 98 before it and the one after, it
    // makes up the 100 that the trim must keep.
    const SoundPlayId kept = SOUND_PlayEvent(nullptr, 2, kEffect, 0);
    SOUND_RecordEffectPlay(h, 61999);
    SetClock(15.0);
    // The window at 15 s reaches back to 6 s, so the 300 entries from 1 s fall out and those from
    // 10 s stay.
    SOUND_TrimPlayHistory();
    // 150 more at 20 s wrap past the end of the ring, the last ones real.
    SetClock(20.0);
    // 300 + 100 + 150 makes 550 entries written, more than the ring has room for, while no more
    // than 400 are held at once. The last ones therefore land at its start.
    for (int i = 0; i < 147; ++i)
        SOUND_RecordEffectPlay(h, 62000 + i);
    std::vector<SoundPlayId> late;
    for (int i = 0; i < 3; ++i)
        late.push_back(SOUND_PlayEvent(nullptr, 2, kOther, 0));

    SetClock(15.0);
    // The walk has to pass 150 entries backwards across the ring's start and halt at the 10 s
    // ones.
    SOUND_StopPlaysAfterNow();
    for (SoundPlayId id : late)
        EXPECT_EQ(SND_fn_bIsPlayAlive(id), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(kept), 1);

    // The write index went back to just after the 10 s entries: a new play
    // at 16 s is the newest one now.
    SetClock(16.0);
    const SoundPlayId again = SOUND_PlayEvent(nullptr, 2, kOther, 0);
    SetClock(12.0);
    // At 12 s only the 16 s play is too late. Had the write index stayed behind the stopped
    // entries, the new play would not be next to the kept ones.
    SOUND_StopPlaysAfterNow();
    EXPECT_EQ(SND_fn_bIsPlayAlive(again), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(kept), 1);
}

TEST_F(BindingTest, TrimKeepsNineSecondsOfHistory)
{
    SetClock(10.0);
    const SoundPlayId old = SOUND_PlayEvent(nullptr, 2, kEffect, 0);
    SetClock(11.0);
    const SoundPlayId recent = SOUND_PlayEvent(nullptr, 2, kOther, 0);
    // Exactly 9 s after the first play it is still kept...
    SetClock(19.0);
    // The window is 19 - 9 = 10 s, and an entry at exactly that time is kept.
    SOUND_TrimPlayHistory();
    SetClock(5.0);
    // Both plays are later than 5 s, so a stopped play proves that its entry was still there.
    SOUND_StopPlaysAfterNow();
    EXPECT_EQ(SND_fn_bIsPlayAlive(old), 0);
    EXPECT_EQ(SND_fn_bIsPlayAlive(recent), 0);

    // ...one microsecond later it is gone, and the rewind stops at the trim.
    SetClock(10.0);
    const SoundPlayId a = SOUND_PlayEvent(nullptr, 2, kEffect, 0);
    SetClock(11.0);
    const SoundPlayId b = SOUND_PlayEvent(nullptr, 2, kOther, 0);
    // Written as an integer to hit the limit exactly: the first play is now 9,000,001 microseconds
    // old, one more than is kept.
    g_PCClock.m_ll_TotalMicroseconds = 19000001;
    SOUND_TrimPlayHistory();
    SetClock(5.0);
    SOUND_StopPlaysAfterNow();
    // The play itself goes on; only its history entry was trimmed, so the rewind can no longer
    // find it.
    EXPECT_EQ(SND_fn_bIsPlayAlive(a), 1);
    EXPECT_EQ(SND_fn_bIsPlayAlive(b), 0);
}

TEST_F(BindingTest, GlobalLevelFade)
{
    EXPECT_FLOAT_EQ(SOUND_GetGlobalLevel(), 1.0f);
    // Each update advances a fade by this frame time.
    g_PCClock.m_f_FrameSeconds = 0.5f;
    // Duration 0 never advances: the value stays where it started.
    SOUND_StartGlobalLevelFade(0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        SOUND_UpdateGlobalLevelFade();
    EXPECT_FLOAT_EQ(SOUND_GetGlobalLevel(), 1.0f);

    SOUND_StartGlobalLevelFade(0.0f, 2.0f);
    SOUND_UpdateGlobalLevelFade();
    SOUND_UpdateGlobalLevelFade();
    // Two frames of 0.5 s are half of the 2 s, so the level is halfway from 1 to 0.
    EXPECT_FLOAT_EQ(SOUND_GetGlobalLevel(), 0.5f);
    // A new fade starts from the value reached.
    SOUND_StartGlobalLevelFade(1.0f, 1.0f);
    SOUND_UpdateGlobalLevelFade();
    // One frame is half of the 1 s fade from 0.5 to 1: 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(SOUND_GetGlobalLevel(), 0.75f);
    SOUND_UpdateGlobalLevelFade();
    SOUND_UpdateGlobalLevelFade();
    // The second of the three frames completes the fade; the third must not carry the level past
    // its target.
    EXPECT_FLOAT_EQ(SOUND_GetGlobalLevel(), 1.0f);
}

TEST_F(BindingTest, PausesNestInTheEngineAndTheVoiceFlagFollowsTheGroups)
{
    const SoundPlayId id = SOUND_PlayEvent(nullptr, 2, kEffect, 0);
    CVoiceManager* v = CVoiceManager::GetInstance();
    SOUND_PauseAll();
    // The play now carries two pauses, one from all groups and one from its own.
    SOUND_PauseGroup(2);
    EXPECT_EQ(v->m_b_Paused, 1);
    SOUND_ResumeAllWithFade(0.0f, 0);
    // The flag is not a count: one resume of everything clears it, although the effects play is
    // still held by its group's pause.
    EXPECT_EQ(v->m_b_Paused, 0);
    EXPECT_GT(Leaf(id)->lPauseCount, 0); // paused twice, resumed once
    SOUND_ResumeGroup(2);
    EXPECT_EQ(Leaf(id)->lPauseCount, 0);

    // Group 1 is the voices. Sparing it leaves the flag alone, while sparing group 2 pauses the
    // voices and sets it.
    SOUND_PauseAllButGroup(1);
    EXPECT_EQ(v->m_b_Paused, 0);
    SOUND_PauseAllButGroup(2);
    EXPECT_EQ(v->m_b_Paused, 1);
    SOUND_ResumeAllButGroup(2);
    EXPECT_EQ(v->m_b_Paused, 0);
}

TEST_F(BindingTest, VolumesAndLevelsReachTheEngine)
{
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_ExtendedObject);
    SOUND_SetGroupVolume(1, -6.0f);
    EXPECT_FLOAT_EQ(SOUND_GetGroupVolume(1), -6.0f);
    // A volume belongs to its group, so the music group keeps 0.
    EXPECT_FLOAT_EQ(SOUND_GetGroupVolume(0), 0.0f);
    // A level, unlike a volume, is not kept apart by group: set through group 7, it reads back
    // from groups 0, 1 and 2.
    SOUND_SetGroupLevel(7, -3.0f);
    for (int32_t g : {0, 1, 2})
        EXPECT_FLOAT_EQ(SOUND_GetGroupLevel(g), -3.0f) << g;
    SOUND_SetObjectVolume(o, 2, -10.0f);
    EXPECT_FLOAT_EQ(SOUND_GetObjectVolume(o, 2), -10.0f);
    SOUND_ClearObjectVolume(o, 2);
    EXPECT_FLOAT_EQ(SOUND_GetObjectVolume(o, 2), 0.0f);
}

TEST_F(BindingTest, EventQueriesWorkWhateverTheFlags)
{
    SOUND_gb_SoundOn = 0;
    EXPECT_TRUE(SOUND_IsEventStreamed(kStreamed));
    EXPECT_FALSE(SOUND_IsEventStreamed(kEffect));
    EXPECT_FALSE(SOUND_IsEventStreamed(0x999));
    // The resource double reports 0x20000 in 16.16 fixed point, which is 2 seconds.
    EXPECT_FLOAT_EQ(SOUND_GetEventDuration(kEffect), 2.0f);
    EXPECT_FLOAT_EQ(SOUND_GetEventDuration(0x999), 0.0f);
    SOUND_gb_SoundOn = 1;
}

TEST_F(BindingTest, AMissingSoundParamIsReportedAndTheGameGoesOn)
{
    OBJ_tdst_GameObject* o = Make(OBJ_C_IdentityFlag_ExtendedObject);
    ASSERT_TRUE(o->pst_Extended);
    if (!o->pst_Extended->pst_SoundParam)
        OBJ_AllocSoundParam(&o->pst_Extended->pst_SoundParam);
    // Keeps hold of the record after the object's pointer is cleared below, both to see that it is
    // untouched and to free it.
    OBJ_tdst_SoundParam* p = o->pst_Extended->pst_SoundParam;
    SOUND_SetObjectSoundParam(o, 5);
    EXPECT_EQ(p->ul_Last, 5u);

    o->pst_Extended->pst_SoundParam = nullptr;
    testing::internal::CaptureStderr();
    // With no record to write to, the call reports the problem and returns; the old record still
    // holds 5.
    SOUND_SetObjectSoundParam(o, 6);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("The SoundParam not allocated."), std::string::npos) << err;
    EXPECT_NE(err.find("sivointerface(1290)"), std::string::npos) << err;
    EXPECT_EQ(p->ul_Last, 5u);

    // Takes the address of the pointer, because it also sets it to null.
    SOUND_FreeSoundParam(&p);
    EXPECT_EQ(p, nullptr);
    SOUND_SetObjectSoundParam(Make(0), 5); // no extended record: ignored
}
} // namespace
