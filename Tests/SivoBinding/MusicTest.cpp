/*
 * Drives the music manager through its kinds and checks what plays, what waits and what is
 * refused. SetMusicEvent gives a kind its event and may start it at once, PlayKind asks for a
 * kind, and Update moves on when a play has ended, so tests end a voice with End and then call
 * Update. A return of -1 means that nothing was started by that call, though the kind may be
 * remembered for later. The last test covers the listener's position between objects.
 */
#include "BindingFixture.h"

#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
class MusicTest : public BindingTest
{
protected:
    static constexpr uint32_t kMain = 0x400, kFour = 0x404, kFive = 0x405, kOne = 0x401, kThree = 0x403,
                              kOverlay = 0x406, kSpecial = CMusicManager::SpecialEditorId;
    void SetUp() override
    {
        // Has to run first: it starts the binding and clears the event records that the loop below
        // fills.
        BindingTest::SetUp();
        m = CMusicManager::GetInstance();
        ASSERT_NE(m, nullptr);
        for (uint32_t e : {kMain, kFour, kFive, kOne, kThree, kOverlay, kSpecial})
            NewEvent(e);
    }
    CMusicManager* m = nullptr;
};

TEST_F(MusicTest, MainMusicPlaysAtOnceAndOnlyOnce)
{
    // A voice copies this position when it starts, so it is set before the play. 0x8000 in 16.16
    // fixed point is the 0.5 s expected at the end.
    double_res::Get().rStartPosition = 0x8000;
    const SoundPlayId id = m->SetMusicEvent(0, kMain);
    ASSERT_NE(id, -1);
    EXPECT_EQ(FindPlay(id)->lObjectType, SOUND_gst_Types.l_Music);
    const int plays = double_res::Count("play");
    // Asking for the event that already plays returns -1 and leaves the music running, without a
    // new play in the log.
    EXPECT_EQ(m->SetMusicEvent(0, kMain), -1);
    EXPECT_EQ(double_res::Count("play"), plays);
    EXPECT_EQ(m->m_st_Current.m_l_Play, id);
    EXPECT_FLOAT_EQ(SOUND_f_GetMusicPlayPosition(), 0.5f);
}

TEST_F(MusicTest, AVoiceLineFadesTheMusicOutBeforeTheNextOne)
{
    const SoundPlayId main = m->SetMusicEvent(0, kMain);
    m->SetMusicEvent(1, kOne);
    // With a voice line on, the change is not immediate: the main music gets a fade-out of 1 s,
    // and the new event becomes current without a play.
    m->m_b_Voice = 1;
    EXPECT_EQ(m->PlayKind(1), -1);
    EXPECT_FLOAT_EQ(FadeOut(main), 1.0f);
    EXPECT_EQ(m->m_st_Current.m_ul_Event, kOne);
    m->Update();
    EXPECT_EQ(m->m_st_Current.m_l_Play, -1); // the faded music still plays
    End(main);
    m->Update(); // voice line or not, the new music starts
    EXPECT_TRUE(SOUND_IsPlaying(m->m_st_Current.m_l_Play));
}

TEST_F(MusicTest, KindFourFallsBackToMainAndKindFiveToSilence)
{
    m->SetMusicEvent(0, kMain);
    m->SetMusicEvent(4, kFour);
    m->SetMusicEvent(5, kFive);
    const SoundPlayId four = m->PlayKind(4);
    ASSERT_NE(four, -1);
    // The main kind has to wait while kind 4 plays; it comes back through Update once that play
    // has ended.
    EXPECT_EQ(m->PlayKind(0), -1); // not over a kind-4 music
    End(four);
    m->Update();
    EXPECT_EQ(m->m_st_Current.m_l_Kind, 0);
    EXPECT_TRUE(SOUND_IsPlaying(m->m_st_Current.m_l_Play));

    const SoundPlayId five = m->PlayKind(5);
    ASSERT_NE(five, -1);
    End(five);
    // Taken after the kind-5 music has ended, so a start by either update would show up in the
    // count.
    const int plays = double_res::Count("play");
    m->Update();
    m->Update();
    EXPECT_EQ(m->m_st_Current.m_l_Kind, CMusicManager::KindNone);
    EXPECT_EQ(double_res::Count("play"), plays); // nothing takes its place
}

TEST_F(MusicTest, AnOverlayHoldsKindsBackUntilItEnds)
{
    m->SetMusicEvent(0, kMain);
    m->SetMusicEvent(3, kThree);
    // Kind 6 starts over the main music. While it sounds, a request for another kind is kept as
    // pending instead of being played.
    const SoundPlayId overlay = m->SetMusicEvent(6, kOverlay);
    ASSERT_NE(overlay, -1);
    EXPECT_EQ(m->SetMusicEvent(6, kOverlay), -1); // one overlay at a time
    EXPECT_EQ(m->PlayKind(3), -1);
    EXPECT_EQ(m->m_l_PendingKind, 3);
    End(overlay);
    // The first update after the overlay's end starts the pending kind 3.
    m->Update();
    EXPECT_EQ(m->m_st_Current.m_l_Kind, 3);
    EXPECT_TRUE(SOUND_IsPlaying(m->m_st_Current.m_l_Play));
}

TEST_F(MusicTest, TheSpecialMusicRefusesKindsThreeToFive)
{
    m->SetMusicEvent(0, kMain);
    // The kinds are given an event first, so the -1 below is a refusal and not the lack of
    // something to play.
    for (int32_t k : {3, 4, 5})
        m->SetMusicEvent(k, kFour);
    // Kind 0 already has music, but a different event replaces it, unlike a repeat of the same
    // one.
    ASSERT_NE(m->SetMusicEvent(0, kSpecial), -1); // replaces what plays
    EXPECT_EQ(m->m_st_Current.m_ul_Event, kSpecial);
    for (int32_t k : {3, 4, 5})
        EXPECT_EQ(m->PlayKind(k), -1) << k;
    // The refused kinds are not queued either, so nothing starts later.
    EXPECT_EQ(m->m_l_PendingKind, CMusicManager::KindNone);

    // A kind 5 that waited for the overlay is dropped.
    const SoundPlayId overlay = m->SetMusicEvent(6, kOverlay);
    m->PlayKind(5);
    End(overlay);
    m->Update();
    EXPECT_EQ(m->m_st_Current.m_ul_Event, kSpecial);
}

TEST_F(MusicTest, RewindAndResumeKeepTheMainMusic)
{
    const SoundPlayId main = m->SetMusicEvent(0, kMain);
    End(main);
    // No update runs after the main music ends, so the restart comes from this call.
    SOUND_AfterRewind(0);
    EXPECT_TRUE(SOUND_IsPlaying(m->m_st_Current.m_l_Play));
    EXPECT_EQ(m->m_st_Current.m_ul_Event, kMain);
}

TEST_F(MusicTest, ListenerBetweenTwoObjects)
{
    OBJ_tdst_GameObject* a = Make(0);
    OBJ_tdst_GameObject* b = Make(0);
    OBJ_pst_GetGlobalMatrix(a)->st_T = {10.0f, 0.0f, 0.0f};
    OBJ_pst_GetGlobalMatrix(b)->st_T = {0.0f, 20.0f, 0.0f};
    CSoundListener* l = CSoundListener::GetInstance();
    ASSERT_NE(l, nullptr);
    MATH_tdst_Vector p;
    // The weight belongs to the first object: 0 gives b, 1 gives a. At 0.25, x is 0.25 * 10 = 2.5
    // and y is 0.75 * 20 = 15.
    for (const auto& c : {std::pair{0.0f, MATH_tdst_Vector{0.0f, 20.0f, 0.0f}},
                          std::pair{1.0f, MATH_tdst_Vector{10.0f, 0.0f, 0.0f}},
                          std::pair{0.25f, MATH_tdst_Vector{2.5f, 15.0f, 0.0f}}})
    {
        l->SetObjects(a, b, c.first);
        l->GetPosition(&p);
        EXPECT_FLOAT_EQ(p.x, c.second.x) << c.first;
        EXPECT_FLOAT_EQ(p.y, c.second.y) << c.first;
    }
    // A single object replaces the pair and its weight, so the position is simply that of a.
    l->SetObject(a);
    SOUND_GetListenerPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    // The microphone follows: the engine reads the listener at its synchronisation.
    l->SetObject(nullptr);
    SOUND_GetListenerPosition(&p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
}
} // namespace
