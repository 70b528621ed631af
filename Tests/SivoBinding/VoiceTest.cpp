#include "BindingFixture.h"

#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
class VoiceTest : public BindingTest
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        m_v = CVoiceManager::GetInstance();
        ASSERT_NE(m_v, nullptr);
    }
    const CVoiceManager::Line& Current() const { return m_v->GetLine(m_v->m_l_Current); }
    // Events of the lines in the ring from the current one on.
    std::vector<uint32_t> Pending() const
    {
        std::vector<uint32_t> r;
        for (int32_t i = m_v->m_l_Current; i < m_v->m_l_Count; ++i)
            r.push_back(m_v->GetLine(i).m_ul_Event);
        return r;
    }
    CVoiceManager* m_v = nullptr;
};

TEST_F(VoiceTest, TenLinesFillTheRingAndTheEleventhIsDropped)
{
    for (uint32_t i = 0; i < 11; ++i)
        m_v->QueueVoice(nullptr, kEffect + (i == 10 ? 1 : 0), 0, 0.0f);
    EXPECT_EQ(m_v->m_l_Count, 10);
    EXPECT_EQ(Pending(), std::vector<uint32_t>(10, kEffect));
    // Interrupting a full ring adds nothing either.
    m_v->QueueVoice(nullptr, kOther, 1, 0.0f);
    EXPECT_EQ(m_v->m_l_Count, 10);
}

TEST_F(VoiceTest, ADelayCountsFromTheEndOfTheLineBefore)
{
    m_v->QueueVoice(nullptr, kEffect, 0, 0.0f);
    m_v->QueueVoice(nullptr, kOther, 0, 1.0f);
    Advance(0.01);
    m_v->Update();
    const SoundPlayId a = Current().m_l_Play;
    ASSERT_NE(a, -1);
    EXPECT_EQ(CMusicManager::GetInstance()->m_b_Voice, 1);

    Advance(5.0); // A plays on, far past B's queue time plus its delay
    m_v->Update();
    EXPECT_EQ(Current().m_ul_Event, kEffect);
    End(a);
    m_v->Update();
    EXPECT_EQ(Current().m_ul_Event, kOther);
    EXPECT_EQ(Current().m_l_Play, -1);
    EXPECT_EQ(CMusicManager::GetInstance()->m_b_Voice, 0);
    Advance(0.99);
    m_v->Update();
    EXPECT_EQ(Current().m_l_Play, -1);
    Advance(0.02);
    m_v->Update();
    EXPECT_NE(Current().m_l_Play, -1);
}

TEST_F(VoiceTest, AStreamedLineWaitsWhileTwoMusicChannelsPlay)
{
    CMusicManager* m = CMusicManager::GetInstance();
    NewEvent(0x200);
    NewEvent(0x201);
    m->SetMusicEvent(0, 0x200);
    m->SetMusicEvent(6, 0x201);
    ASSERT_EQ(m->GetPlayingCount(), 2);
    m_v->QueueVoice(nullptr, kStreamed, 0, 0.0f);
    Advance(0.1);
    m_v->Update();
    EXPECT_EQ(m_v->GetLineState(), CVoiceManager::Line_Waiting);
    End(m->m_st_Overlay.m_l_Play);
    m_v->Update();
    EXPECT_EQ(m_v->GetLineState(), CVoiceManager::Line_Playing);
}

TEST_F(VoiceTest, InterruptFadesThePlayingLineAndPlaysBeforeTheWaitingOne)
{
    NewEvent(0x300);
    m_v->QueueVoice(nullptr, kEffect, 0, 0.0f); // A
    m_v->QueueVoice(nullptr, kOther, 0, 0.0f);  // B
    Advance(0.01);
    m_v->Update();
    const SoundPlayId a = Current().m_l_Play;
    m_v->QueueVoice(nullptr, 0x300, 1, 0.0f);
    EXPECT_NEAR(FadeOut(a), 0.03f, 1e-4);
    EXPECT_EQ(Pending(), (std::vector<uint32_t>{kEffect, 0x300, kOther}));

    // With nothing playing, the new line goes before the waiting one.
    m_v->Clear();
    m_v->QueueVoice(nullptr, kEffect, 0, 5.0f);
    m_v->QueueVoice(nullptr, 0x300, 1, 0.0f);
    EXPECT_EQ(Pending(), (std::vector<uint32_t>{0x300, kEffect}));
}

TEST_F(VoiceTest, SkipAndReplaceDropTheQueue)
{
    m_v->QueueVoice(nullptr, kEffect, 0, 0.0f);
    m_v->QueueVoice(nullptr, kOther, 0, 0.0f);
    Advance(0.01);
    m_v->Update();
    const SoundPlayId a = Current().m_l_Play;
    EXPECT_EQ(m_v->SkipVoice(1), CVoiceManager::Line_Playing);
    EXPECT_NEAR(FadeOut(a), 0.03f, 1e-4);
    EXPECT_EQ(Pending(), std::vector<uint32_t>{kEffect});
    End(a);
    m_v->Update();
    EXPECT_EQ(m_v->GetLineState(), CVoiceManager::Line_None);

    // Replace: a waiting line and those after it go, the new one stays.
    m_v->QueueVoice(nullptr, kEffect, 0, 5.0f);
    m_v->QueueVoice(nullptr, kOther, 0, 0.0f);
    m_v->QueueVoice(nullptr, kStreamed, 3, 0.0f);
    EXPECT_EQ(Pending(), std::vector<uint32_t>{kStreamed});
}

TEST_F(VoiceTest, PausedStartsNothingButBanksAdvance)
{
    const uint32_t events[] = {kEffect};
    m_v->AddVoiceList(0, 7, 1, events, 0);
    m_v->LoadBank(7);
    EXPECT_EQ(Engine().aCalls, std::vector<std::string>{"load VM_00007 0"});
    m_v->QueueVoice(nullptr, kEffect, 0, 0.0f);
    SOUND_PauseGroup(1);
    Engine().mLoadState["VM_00007"] = 3;
    Advance(0.1);
    m_v->Update();
    EXPECT_TRUE(m_v->IsBankReady(7));
    EXPECT_EQ(Current().m_l_Play, -1);
    SOUND_ResumeGroup(1);
    m_v->Update();
    EXPECT_NE(Current().m_l_Play, -1);

    // Unload, then the bank is not ready until the engine says unloaded.
    m_v->UnloadBank(7);
    m_v->Update();
    EXPECT_FALSE(m_v->IsBankReady(7));
    EXPECT_EQ(m_v->FindList(7)->m_l_State, CVoiceManager::Bank_Unloading);
    Engine().mUnloadState["VM_00007"] = 2;
    m_v->Update();
    EXPECT_EQ(m_v->FindList(7)->m_l_State, CVoiceManager::Bank_NotLoaded);
}

TEST_F(VoiceTest, VoiceLists)
{
    const uint32_t events[] = {kEffect, 0, kOther};
    for (uint32_t key = 0; key < 19; ++key)
        EXPECT_EQ(m_v->AddVoiceList(0, key, 3, events, key == 3), key + 1);
    EXPECT_EQ(m_v->AddVoiceList(0, 99, 3, events, 0), 20u); // refused
    EXPECT_EQ(m_v->m_l_ListCount, 19);
    EXPECT_EQ(m_v->FindList(99), nullptr);

    // No bank needed: LoadBank does nothing and lines play.
    m_v->LoadBank(3);
    EXPECT_TRUE(Engine().aCalls.empty());
    m_v->PlayVoice(nullptr, 3, 0, 0, 0.0f);
    m_v->PlayVoice(nullptr, 3, 1, 0, 0.0f); // event 0
    m_v->PlayVoice(nullptr, 3, 3, 0, 0.0f); // past the count
    EXPECT_EQ(Pending(), std::vector<uint32_t>{kEffect});

    // A list whose bank is not in: an error line, the line skipped.
    testing::internal::CaptureStderr();
    m_v->PlayVoice(nullptr, 5, 2, 0, 0.0f);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cvoicemanager(249) : CVoiceManager::PlayVoice: Bank 5 is not loaded."), std::string::npos)
        << err;
    EXPECT_EQ(Pending(), std::vector<uint32_t>{kEffect});

    // Only one bank: the loaded ones are queued out, the key's one in.
    m_v->LoadBank(1);
    Engine().mLoadState["VM_00001"] = 3;
    m_v->Update();
    Engine().aCalls.clear();
    m_v->LoadOnlyBank(2);
    EXPECT_EQ(Engine().aCalls, (std::vector<std::string>{"unload VM_00001 1", "load VM_00002 1", "process"}));

    m_v->RemoveVoiceList(0);
    EXPECT_EQ(m_v->m_l_ListCount, 18);
    EXPECT_EQ(m_v->m_apst_Lists[0]->m_ul_Key, 18u); // the last one took its slot
}

TEST_F(VoiceTest, RemovedObjectsLoseTheirLines)
{
    OBJ_tdst_GameObject* a = Make(0);
    OBJ_tdst_GameObject* b = Make(0);
    m_v->QueueVoice(a, kEffect, 0, 0.0f);
    m_v->QueueVoice(b, kOther, 0, 0.0f);
    m_v->QueueVoice(a, kStreamed, 0, 0.0f);
    Advance(0.01);
    m_v->Update();
    End(Current().m_l_Play);
    m_v->Update(); // B current now
    m_v->RemoveObjectVoices(a);
    EXPECT_EQ(m_v->m_l_Count, 1);
    EXPECT_EQ(Current().m_ul_Event, kOther);
}

TEST_F(VoiceTest, AfterARewindTheLineOfTheRewoundTimeStartsAgain)
{
    SetClock(10.0);
    m_v->QueueVoice(nullptr, kEffect, 0, 0.0f); // due 10, 2 s long
    m_v->QueueVoice(nullptr, kOther, 0, 3.0f);  // due 13
    Advance(0.01);
    m_v->Update();
    End(Current().m_l_Play);
    m_v->Update();

    // At 11 s the first line is within 0.8 of its length: it plays again.
    SetClock(11.0);
    m_v->PlayQueued();
    EXPECT_EQ(m_v->m_l_Count, 1);
    EXPECT_EQ(Current().m_ul_Event, kEffect);
    EXPECT_EQ(m_v->GetLineState(), CVoiceManager::Line_Playing);

    // At 12 s it is past: nothing starts.
    End(Current().m_l_Play);
    SetClock(12.0);
    m_v->PlayQueued();
    EXPECT_EQ(m_v->GetLineState(), CVoiceManager::Line_None);
}
} // namespace
