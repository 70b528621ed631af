/*
 * Implements the bank-set, language and project calls as recorders, and the fixture that runs the
 * sound binding over them. Bank-set requests get a numbered handle and their name is kept, so
 * later state queries can be answered by name from the maps a test fills. SetUp clears the doubles
 * before it starts the binding and then registers four common events. The engine double, the event
 * records and the clock are globals shared by all tests, which is why each SetUp rebuilds them.
 */
#include "BindingFixture.h"

#include "cmusicmanager.h"
#include "cvoicemanager.h"

namespace
{
SndEvent s_aEvents[32];
int s_iNext = 0;
SndResRecord s_aResources[2] = {{1, 1, nullptr}, {2, 2, nullptr}}; // plain, streamed
EngineDouble s_Engine;

SND_tdhBankSet Request(const char* what, const char* name, int32_t mode)
{
    // The log entry reads like "load VM_00007 0": operation, name, mode.
    Engine().aCalls.push_back(std::string(what) + " " + name + " " + std::to_string(mode));
    // Numbering starts at 1, so the first handle is not null.
    const auto h = reinterpret_cast<SND_tdhBankSet>(static_cast<intptr_t>(Engine().lNextSet++));
    Engine().mNames[h] = name;
    return h;
}
} // namespace

EngineDouble& Engine()
{
    return s_Engine;
}

// The project, the language and the bank sets as the test sets them.
int32_t SND_fn_bLoadProject(const char*)
{
    return Engine().lProjectLoads;
}
void SND_fn_vSetCurrentLanguage(const char* name)
{
    Engine().aCalls.push_back(std::string("language ") + name);
}
SND_tdhBankSet SND_fn_hLoadBankSet(const char* name, int32_t mode)
{
    return Request("load", name, mode);
}
SND_tdhBankSet SND_fn_hUnloadBankSet(const char* name, int32_t mode)
{
    return Request("unload", name, mode);
}
void SND_fn_vProcessBankSetRequests()
{
    Engine().aCalls.push_back("process");
}
int32_t SND_fn_lGetBankSetLoadState(SND_tdhBankSet set)
{
    const auto it = Engine().mLoadState.find(Engine().mNames[set]);
    return it == Engine().mLoadState.end() ? 2 : it->second;
}
int32_t SND_fn_lGetBankSetUnloadState(SND_tdhBankSet set)
{
    const auto it = Engine().mUnloadState.find(Engine().mNames[set]);
    return it == Engine().mUnloadState.end() ? 1 : it->second;
}

void BindingTest::SetUp()
{
    WorldTest::SetUp();
    // Must come before the events are made, since it also empties the editor id lookup they are
    // entered in.
    double_res::Reset();
    s_Engine = EngineDouble();
    std::memset(s_aEvents, 0, sizeof s_aEvents);
    s_iNext = 0;
    SOUND_gb_SoundDisabled = 0;
    SOUND_gb_PlaysAllowed = 1;
    // An empty play history.
    SetClock(1000.0);
    // Trimming keeps nine seconds, so at 1000 s whatever was recorded before 991 s goes. The clock
    // then returns to 100 s, where the tests begin.
    SOUND_TrimPlayHistory();
    SetClock(100.0);
    SOUND_Startup();
    ASSERT_EQ(SOUND_gb_SoundOn, 1);
    NewEvent(kEffect);
    NewEvent(kOther);
    NewEvent(kStreamed, 1, true);
    NewEvent(kStop, 3);
    // Drops what startup logged, so a test sees its own calls alone.
    Engine().aCalls.clear();
}

void BindingTest::TearDown()
{
    SOUND_Shutdown();
    SOUND_gb_EditorIdMode = 0;
    // Back to the global value of a fresh start.
    g_PCClock.m_f_FrameSeconds = 1.0f;
    // With a frame of 1 s, a single update completes this 1 s fade.
    SOUND_StartGlobalLevelFade(1.0f, 1.0f);
    SOUND_UpdateGlobalLevelFade();
    WorldTest::TearDown();
}

uint32_t BindingTest::NewEvent(uint32_t editorId, uint32_t kind, bool streamed)
{
    // SetUp takes four of the 32 records, which leaves 28 for a test.
    SndEvent* e = &s_aEvents[s_iNext++];
    e->aulWord[0] = editorId;
    e->aulWord[1] = kind;
    e->aulWord[13] = e->aulWord[14] = e->aulWord[17] = e->aulWord[19] = 1;
    e->aulWord[18] = 1;
    if (kind == 1)
    {
        for (int i = 0; i < 4; ++i)
            e->aulWord[7 + i] = 0xFFFFFFFEu;
        e->aulWord[2] = host::Addr32(&s_aResources[streamed ? 1 : 0]);
        e->aulWord[4] = 0x10000;
    }
    double_res::Get().mEditorIds[editorId] = host::Addr32(e);
    return editorId;
}

SndPlay* BindingTest::Leaf(SoundPlayId id)
{
    SndPlay* p = FindPlay(id);
    while (p && p->ulKind != SND_C_PlayLeaf)
        p = p->pSubPlay;
    return p;
}

void BindingTest::End(SoundPlayId id)
{
    SndPlay* p = Leaf(id);
    ASSERT_NE(p, nullptr) << "play " << id;
    // The voice has to be dead before the synchronisation, where the engine asks whether it still
    // lives.
    double_res::Get().mVoices[p->hResourcePlay].bAlive = false;
    SND_fn_vSynchroSound();
}

float BindingTest::FadeOut(SoundPlayId id)
{
    const SndPlay* p = FindPlay(id);
    if (!p || p->stFadeOut.hTimer == SND_C_NoTimer)
        return -1.0f;
    // Durations are 16.16 fixed point: 0x10000 reads as 1.0 second.
    return static_cast<float>(p->stFadeOut.rDuration) / 65536.0f;
}

void BindingTest::SetClock(double seconds)
{
    g_PCClock.m_ll_TotalMicroseconds = static_cast<int64_t>(seconds * 1e6);
    g_PCClock.m_f_TotalSeconds = static_cast<float>(seconds);
}

void BindingTest::Advance(double seconds)
{
    // Steps from the microsecond count, as the float seconds are too coarse to add to repeatedly.
    SetClock(static_cast<double>(g_PCClock.m_ll_TotalMicroseconds) * 1e-6 + seconds);
}
