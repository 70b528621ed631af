/*
 * Checks that the tool functions give fixed answers while there is no manager, and otherwise pass
 * each call to the manager with the tool lock held. SndManager::Create is defined here, so
 * InitToolManager receives a FakeManager, or null while g_bCreateManager is false. The fake notes
 * the name of each call and asks a second thread whether the lock is taken. The tests share these
 * globals, so a test that turns creation on turns it off again at its end. Locks are made before
 * the manager and destroyed after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fstream>

#include "ErrorLog.h"
#include "TempFolder.h"
#include "snddir.h"
#include "sndchannel.h"
#include "sndopt.h"
#include "sndwin.h"
#include "Win32.h"
#include "sndthrd.h"
#include "sndxdtool.h"

namespace
{
bool g_bCreateManager = false;
uint32_t g_ulCreatedRate = 0;

// Whether another thread finds the tool lock taken.
bool ToolLockHeld()
{
    // A mutex lets its owner in again, so a wait on the calling thread would succeed even with the
    // lock held. Hence the second thread, which waits 0 ms and, if it does get the mutex, must
    // release it itself. The join makes wait ready to read.
    DWORD wait = 0;
    std::thread([&] {
        wait = WaitForSingleObject(g_hMutexTool, 0);
        if (wait == WAIT_OBJECT_0)
            ReleaseMutex(g_hMutexTool);
    }).join();
    return wait == WAIT_TIMEOUT;
}

class FakeManager : public SndManager
{
public:
    std::vector<std::string> m_Calls;
    bool m_bAlwaysLocked = true;
    SndReal m_rListenerX = 0;

    void Note(const char* call)
    {
        m_Calls.push_back(call);
        // One unlocked call turns this false for good, and the short circuit then spares the later
        // calls their extra thread.
        m_bAlwaysLocked = m_bAlwaysLocked && ToolLockHeld();
    }
    // The comma notes the call first and then returns a value the test can recognise. PlayVoice
    // adds 100 to the priority, so 5 comes back as 105 and shows that both argument and result
    // went through.
    int32_t SetOutputMode(uint32_t mode) override { return Note("SetOutputMode"), int32_t(mode); }
    int32_t PlayVoice(void*, const SndPar*, int32_t priority) override { return Note("PlayVoice"), priority + 100; }
    void Pause(int32_t) override { Note("Pause"); }
    void Resume(int32_t) override { Note("Resume"); }
    void Stop(int32_t) override { Note("Stop"); }
    int32_t IsAlive(int32_t) override { return Note("IsAlive"), 1; }
    int32_t Update(int32_t, const SndPar*) override { return Note("Update"), 1; }
    SndReal GetPosition(int32_t) override { return Note("GetPosition"), 0x28000; }
    void Synchro() override { Note("Synchro"); }
    int32_t PlayTransition(void*, void*, const SndPar*, int32_t, void*) override { return Note("PlayTransition"), 7; }
    int32_t UpdateTransition(int32_t, const SndPar*) override { return Note("UpdateTransition"), 1; }
    SndReal GetTransitionPosition(int32_t) override { return Note("GetTransitionPosition"), 0x10000; }
    int32_t SetNextTransition(int32_t, void*) override { return Note("SetNextTransition"), 1; }
    void StopTransition(int32_t) override { Note("StopTransition"); }
    void PauseTransition(int32_t) override { Note("PauseTransition"); }
    void ResumeTransition(int32_t) override { Note("ResumeTransition"); }
    void SetMultiTrackChannelParam(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override
    {
        Note("SetMultiTrackChannelParam");
    }
    int32_t ApplyProjectSettings() override { return Note("ApplyProjectSettings"), 0; }
    void ReleaseProjectSettings() override { Note("ReleaseProjectSettings"); }
    void SetDefaultDistances(const SndRollOff*) override { Note("SetDefaultDistances"); }
    void SetListenerDoppler(SndReal) override { Note("SetListenerDoppler"); }
    void ActivateListener(const SndMicrophoneParams*) override { Note("ActivateListener"); }
    void SetListener(const SndMicrophoneParams* params) override
    {
        Note("SetListener");
        // -1 marks a call without parameters.
        m_rListenerX = params ? params->stPosition.x : -1;
    }
    void DeactivateListener() override { Note("DeactivateListener"); }
    void SetReverb(int32_t) override { Note("SetReverb"); }
    int32_t AcceptProject(void*) override { return Note("AcceptProject"), 1; }
};
FakeManager* g_pFake = nullptr;
} // namespace

SndManager* SndManager::Create(uint32_t rate, uint32_t bits, uint32_t channels, void*)
{
    // Stored before the refusal below, so the rate can be checked even when no manager is made.
    // The fake is made only for 16-bit stereo, so a successful InitToolManager also proves those
    // two arguments.
    g_ulCreatedRate = rate;
    if (!g_bCreateManager || bits != 16 || channels != 2)
        return nullptr;
    g_pFake = new FakeManager;
    return g_pFake;
}

namespace
{
TEST(ToolFacade, WithoutManagerEveryCallAnswersAtOnce)
{
    ASSERT_EQ(GetToolManager(), nullptr);
    g_bCreateManager = false;
    EXPECT_EQ(InitToolManager(nullptr), 0);
    // The rate asked for when no options have been read.
    EXPECT_EQ(g_ulCreatedRate, 44100u);
    SndPar par{};
    EXPECT_EQ(SetOutputMode(1), 0);
    EXPECT_EQ(PlayToolVoice(nullptr, &par, 3), -1);
    EXPECT_EQ(IsToolVoiceAlive(0), 0);
    EXPECT_EQ(UpdateToolVoice(0, &par), 0);
    // 0xFFFF0000 is -1 in 16.16 numbers, so it cannot be taken for a real position.
    EXPECT_EQ(GetToolVoicePosition(0), SndReal(0xFFFF0000));
    EXPECT_EQ(AcceptProjectTool(nullptr), 0);
    EXPECT_EQ(CreateMicrophoneTool(nullptr), SND_C_InvalidMicrophone);
    EXPECT_EQ(PlayTransitionVoice(nullptr, nullptr, &par, 0, nullptr), -1);
    EXPECT_EQ(UpdateTransitionVoice(0, &par), 0);
    EXPECT_EQ(GetTransitionPosition(0), SND_C_UnknownTime);
    EXPECT_EQ(SetNextTransition(0, nullptr), 0);
    // This 1 is the facade's own answer. With a manager, its result is passed on, which is 0 for
    // the fake.
    EXPECT_EQ(ApplyProjectSettingsTool(), 1);
    // These three return nothing; the check is that they come back without a manager.
    PauseToolVoice(0);
    StopTransitionVoice(0);
    SynchroTool();
    // Made only here, so the single report counted below is SetReverbTool's.
    ErrorLog log;
    SetReverbTool(3);
    ASSERT_EQ(log.Reports().size(), 1u);
    EXPECT_EQ(log.Reports()[0].first, 8);
    EXPECT_EQ(log.Reports()[0].second, "Cannot set effect until Manager has been initialized.");
}

TEST(ToolFacade, ForwardsUnderTheToolLock)
{
    // Init leaves this thread holding both locks. If the tool lock were not given back here,
    // ToolLockHeld would be true for every call and the test would prove nothing.
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    g_bCreateManager = true;
    ASSERT_EQ(InitToolManager(nullptr), 1);
    ASSERT_EQ(GetToolManager(), g_pFake);
    FakeManager& fake = *g_pFake;

    SndPar par{};
    EXPECT_EQ(PlayToolVoice(nullptr, &par, 5), 105);
    EXPECT_EQ(GetToolVoicePosition(105), 0x28000);
    // The trace names the source that last took the tool lock and can still be read after the
    // release.
    EXPECT_NE(std::strstr(SND_fn_szGetToolLockTrace(), "sndxdtool"), nullptr);
    EXPECT_EQ(IsToolVoiceAlive(105), 1);
    StopToolVoice(105);
    EXPECT_EQ(SetOutputMode(2), 2);
    EXPECT_EQ(ApplyProjectSettingsTool(), 0);
    EXPECT_EQ(PlayTransitionVoice(nullptr, nullptr, &par, 0, nullptr), 7);
    SetReverbTool(2);

    const SndMicrophoneParams first = {{0x10000, 0, 0}, {}, {0, 0, 0x10000}, {0x10000, 0, 0}};
    SndMicrophone* mic = CreateMicrophoneTool(&first);
    ASSERT_NE(mic, SND_C_InvalidMicrophone);
    EXPECT_EQ(GetMicrophoneCount(), 1u);
    SndMicrophoneParams moved = first;
    moved.stPosition.x = 0x50000;
    ModifyMicrophoneTool(mic, &moved);
    EXPECT_EQ(mic->stParams.stPosition.x, 0x50000); // changed before the renderer hears
    EXPECT_EQ(fake.m_rListenerX, 0x50000);
    DeleteMicrophoneTool(mic);
    EXPECT_EQ(GetMicrophoneCount(), 0u);
    SynchroTool();

    const std::vector<std::string> expected = {
        "PlayVoice",      "GetPosition", "IsAlive",          "Stop",        "SetOutputMode",
        "ApplyProjectSettings", "PlayTransition", "SetReverb", "ActivateListener", "SetListener",
        "DeactivateListener",   "Synchro"};
    // The whole list is compared, so an extra, missing or doubled call fails as well as a wrong
    // order.
    EXPECT_EQ(fake.m_Calls, expected);
    EXPECT_TRUE(fake.m_bAlwaysLocked);

    // The leaf types' rows reach the same manager, each with a line of its own.
    fake.m_Calls.clear();
    std::string lines[3];
    int i = 0;
    for (uint32_t type : {1u, 13u, 15u})
    {
        const SND_tdstResourceTypeRow* row = GetToolResourceTypeRow(type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Update(105, &par, 0), 1);
        EXPECT_EQ(row->GetPosition(105), 0x28000);
        // Copied into a string before Stop takes the lock again and changes the trace.
        lines[i++] = SND_fn_szGetToolLockTrace();
        row->Stop(105);
    }
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1], lines[2]);
    // Three types with Update, GetPosition and Stop each.
    EXPECT_EQ(fake.m_Calls.size(), 9u);
    EXPECT_TRUE(fake.m_bAlwaysLocked);
    EXPECT_EQ(GetToolResourceTypeRow(4), nullptr);

    DesInitToolManager();
    EXPECT_EQ(GetToolManager(), nullptr);
    // With the manager gone the facade is back to its fixed answers, and the type rows can still
    // be fetched and called.
    EXPECT_EQ(PlayToolVoice(nullptr, &par, 5), -1);
    EXPECT_EQ(GetToolResourceTypeRow(13)->GetPosition(105), SND_C_UnknownTime);
    EXPECT_EQ(GetToolResourceTypeRow(13)->IsAlive(105), 0);
    SND_fn_vDesInitThreadSnd();
    g_bCreateManager = false;
}

TEST(ToolFacade, ChannelVolumesAreKeptPerChannel)
{
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vQuitCriticalSectionThreadSnd();
    g_bCreateManager = true;
    ASSERT_EQ(InitToolManager(nullptr), 1);
    InitSettings();
    // List and entries come from the engine's allocator because FreeSettings gives them back to
    // it.
    SndChannelIdList* list = static_cast<SndChannelIdList*>(SND_fn_pvMallocSnd_Real(sizeof(SndChannelIdList), 0));
    list->ulCount = 2;
    list->pEntries = static_cast<SndChannelIdEntry*>(SND_fn_pvMallocSnd_Real(2 * sizeof(SndChannelIdEntry), 0));
    list->pEntries[0] = {5, "drums", {}};
    list->pEntries[1] = {9, "strings", {}};
    InitChannelEntry(&list->pEntries[1].stValues);
    SetSettingsChannelIdList(list);

    // The arguments end with the index and the channel id. Writing index 3 first makes channel 9's
    // array four long; the later write to index 1 fills a slot and leaves the length alone. Slot
    // 0, never written, reads 0.
    SetMultiTrackChannelVolume(77, 1, 2, 3, 9);
    SetMultiTrackChannelVolume(55, 1, 2, 1, 9);
    SetMultiTrackChannelVolume(66, 1, 2, 0, 42); // unknown channel: passed on only
    SetMultiTrackChannelVolume(66, 1, 2, -1, 5); // negative index: likewise
    const SndChannelValues* values = FindChannelValues(9);
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->ulCount, 4u);
    EXPECT_EQ(values->plValues[0], 0);
    EXPECT_EQ(values->plValues[1], 55);
    EXPECT_EQ(values->plValues[3], 77);
    EXPECT_EQ(FindChannelValues(5)->ulCount, 0u);
    // All four calls reach the manager, also the two that had no place to be kept.
    EXPECT_EQ(g_pFake->m_Calls.size(), 4u);
    EXPECT_TRUE(g_pFake->m_bAlwaysLocked);
    FreeSettings(); // frees the list with every value array
    EXPECT_EQ(FindChannelValues(9), nullptr);
    DesInitToolManager();
    SND_fn_vDesInitThreadSnd();
    g_bCreateManager = false;
}

TEST(ToolFacade, OptionsChooseTheOutputRate)
{
    TempFolder folder;
    std::ofstream(folder.Linux("SIVO.INI")) << "[Renderer options]\nOutput frequency=22050\n";
    // The folder must be set before StartOptions, which reads SIVO.INI from it.
    SND_fn_vSetSoftDirectory(folder.Linux("").c_str());
    StartOptions();
    g_bCreateManager = false;
    // Creation is refused, but the fake Create has noted the rate by then.
    EXPECT_EQ(InitToolManager(nullptr), 0);
    EXPECT_EQ(g_ulCreatedRate, 22050u);
    ShutdownOptions();
    // Without a resource, both the voice cost and the load size are 1.
    EXPECT_EQ(GetResourceVoiceCost(nullptr), 1);
    EXPECT_EQ(GetMultiTrackLoadSize(nullptr), 1);
}
} // namespace
