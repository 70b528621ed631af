// Voice priority lists over recording real voices.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Managers/VoicePriorityList.h"

struct TestResource
{
    int32_t lLoops; // 2 loops, 1 plays once
};

// The resource layer's answer for the resources of these tests.
int32_t GetToolResourceLoopState(void* resource)
{
    // A null resource counts as one that plays once.
    return resource ? static_cast<TestResource*>(resource)->lLoops : 1;
}

namespace
{
// Stands in for the layer that plays real voices. The callbacks below are plain functions without
// a context object, so they share one global instance, which SetUp replaces before each test.
struct RealVoices
{
    // Handles start at 1 and are not reused within a test, so a real voice started later cannot be
    // mistaken for an earlier one, nor for the -1 that means no real voice.
    int32_t lNext = 1;
    std::set<int32_t> Playing;
    // Filled only by the Stop callback. A test that erases a handle from Playing itself imitates a
    // voice that ended by itself, and leaves no entry here.
    std::vector<int32_t> Stopped;
    bool bRefuse = false;
};
RealVoices g_Real;

int32_t Play(void*, const SndPar*, int32_t)
{
    if (g_Real.bRefuse)
        return -1;
    g_Real.Playing.insert(g_Real.lNext);
    return g_Real.lNext++;
}
int32_t Update(int32_t h, const SndPar*)
{
    return g_Real.Playing.count(h) ? 1 : 0;
}
void Pause(int32_t) {}
// The factor makes the answer recognisable, so a test can see that it was passed on from here and
// not made up by the list.
int32_t Resume(int32_t h)
{
    return h * 10;
}
void Stop(int32_t h)
{
    g_Real.Playing.erase(h);
    g_Real.Stopped.push_back(h);
}
SndReal Position(int32_t h)
{
    return h << 16;
}
int32_t Alive(int32_t h)
{
    return g_Real.Playing.count(h) ? 1 : 0;
}
// The last entry is null and SetUp's configuration still succeeds, whereas a null GetPosition
// makes it fail, as a later test shows.
const VoiceOps kOps = {&Play, &Update, &Pause, &Resume, &Stop, &Position, &Alive, nullptr};

class VoiceList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Real = RealVoices();
        const uint32_t limit = 20;
        ASSERT_EQ(ConfigureVoiceList(&m_List, &kOps, 20, &limit, 1), 1);
        m_2D.ulFlags = SND_C_ParFlag2D;
        m_Silent.ulFlags = 0; // 3D with no microphone: -96 dB
    }
    // Follows the list from its head, so the result runs from the voice that is first in line to
    // the last.
    std::vector<const VirtualVoice*> Order() const
    {
        std::vector<const VirtualVoice*> out;
        for (const VirtualVoice* v = m_List.m_pHead; v; v = v->m_pNext)
            out.push_back(v);
        return out;
    }
    VoicePriorityList m_List;
    SndPar m_2D{}, m_Silent{};
    TestResource m_OneShot{1}, m_Loop{2};
};

TEST_F(VoiceList, TheTwentyFirstWaitsUntilOneEnds)
{
    std::vector<VirtualVoice*> voices;
    for (int i = 0; i < 20; ++i)
        voices.push_back(AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10));
    EXPECT_EQ(g_Real.Playing.size(), 20u);
    VirtualVoice* waiting = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 5);
    ASSERT_NE(waiting, SND_C_NoVirtualVoice);
    EXPECT_EQ(waiting->m_lHandle, -1);
    EXPECT_EQ(IsVirtualVoiceAlive(waiting), 1); // virtual, not dead
    EXPECT_EQ(GetVirtualVoicePosition(waiting), SND_C_UnknownTime);
    EXPECT_EQ(ResumeVirtualVoice(waiting), -1);

    // A one-shot of the same low priority cannot wait: it is dead at once
    // and gone at its first check.
    VirtualVoice* late = AddVirtualVoice(&m_List, &m_OneShot, &m_2D, 5);
    ASSERT_NE(late, SND_C_NoVirtualVoice);
    EXPECT_EQ(late->m_bDead, 1u);
    EXPECT_EQ(IsVirtualVoiceAlive(late), 0);
    // The check on the line above took the dead one-shot out of the list, which leaves 20 playing
    // voices and the waiting one. The pointer to it must not be used any more.
    EXPECT_EQ(m_List.m_ulCount, 21u);

    // One real voice ends by itself; the next evaluation starts the waiting one.
    g_Real.Playing.erase(voices[3]->m_lHandle);
    EXPECT_EQ(IsVirtualVoiceAlive(voices[3]), 0);
    EvaluateVoiceList(&m_List);
    EXPECT_NE(waiting->m_lHandle, -1);
    EXPECT_EQ(g_Real.Playing.size(), 20u);
    EXPECT_EQ(GetVirtualVoicePosition(waiting), waiting->m_lHandle << 16);
}

TEST_F(VoiceList, HigherPriorityStealsTheLast)
{
    VirtualVoice* oneShotLast = nullptr;
    for (int i = 0; i < 19; ++i)
        AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    oneShotLast = AddVirtualVoice(&m_List, &m_OneShot, &m_2D, 1);
    // Kept now because the voice's own handle becomes -1 once it is stolen. The 19 loops took
    // handles 1 to 19, so this one is 20.
    const int32_t stolen = oneShotLast->m_lHandle;
    ASSERT_NE(stolen, -1);

    VirtualVoice* urgent = AddVirtualVoice(&m_List, &m_OneShot, &m_2D, 50);
    EXPECT_EQ(Order().front(), urgent);
    EXPECT_NE(urgent->m_lHandle, -1);
    EXPECT_EQ(g_Real.Stopped, std::vector<int32_t>{stolen});
    EXPECT_EQ(oneShotLast->m_lHandle, -1);
    EXPECT_EQ(oneShotLast->m_bDead, 1u); // a one-shot does not come back
    // Updating a dead voice answers 0 and removes it. The count falls from 21 to 20, the 19 loops
    // and the urgent voice, and the pointer is no longer valid.
    EXPECT_EQ(UpdateVirtualVoice(oneShotLast, &m_2D), 0);
    EXPECT_EQ(m_List.m_ulCount, 20u);

    // A stolen looping voice waits instead and returns when room is free.
    VirtualVoice* loopLast = m_List.m_pTail;
    ASSERT_EQ(loopLast->m_pResource, &m_Loop);
    AddVirtualVoice(&m_List, &m_Loop, &m_2D, 60);
    EXPECT_EQ(loopLast->m_lHandle, -1);
    EXPECT_EQ(loopLast->m_bDead, 0u);
    // Stopping the urgent voice leaves 20 voices for 20 places, the 19 loops and the one of
    // priority 60, so the evaluation can start the stolen loop again.
    StopVirtualVoice(urgent);
    EvaluateVoiceList(&m_List);
    EXPECT_NE(loopLast->m_lHandle, -1);
}

TEST_F(VoiceList, InaudibleVoicesNeverPlay)
{
    VirtualVoice* loop = AddVirtualVoice(&m_List, &m_Loop, &m_Silent, 10);
    EXPECT_EQ(loop->m_lHandle, -1);
    EXPECT_TRUE(g_Real.Playing.empty());
    VirtualVoice* oneShot = AddVirtualVoice(&m_List, &m_OneShot, &m_Silent, 10);
    EXPECT_EQ(oneShot->m_bDead, 1u);
    EXPECT_EQ(UpdateVirtualVoice(oneShot, &m_2D), 0); // removed, not revived

    // A playing voice that falls to -96 dB loses its real voice.
    VirtualVoice* heard = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    ASSERT_NE(heard->m_lHandle, -1);
    // The result 1 says that the voice itself lives on: it is a loop, so only its real voice goes,
    // and the list keeps it.
    EXPECT_EQ(UpdateVirtualVoice(heard, &m_Silent), 1);
    EvaluateVoiceList(&m_List);
    EXPECT_EQ(heard->m_lHandle, -1);
    EXPECT_TRUE(g_Real.Playing.empty());
}

TEST_F(VoiceList, OrderAndSequenceRenormalisation)
{
    VirtualVoice* a = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    VirtualVoice* b = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    VirtualVoice* c = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 30);
    EXPECT_EQ(Order(), (std::vector<const VirtualVoice*>{c, b, a})); // equal: newest first

    // Sequence numbers are lowered by 0x08000000 when the list's counter has reached 0x10000000.
    // Then 0x09000000 becomes 0x01000000, and 0x07FFFFFF stops at 0 where a plain unsigned
    // subtraction would wrap. The new voice gets 0x08000000 and the counter moves on by one, so
    // the newest voice still sorts first among equals.
    b->m_ulSequence = 0x09000000;
    a->m_ulSequence = 0x07FFFFFF;
    m_List.m_ulSequence = 0x10000000;
    VirtualVoice* d = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    EXPECT_EQ(b->m_ulSequence, 0x01000000u);
    EXPECT_EQ(a->m_ulSequence, 0u);
    EXPECT_EQ(d->m_ulSequence, 0x08000000u);
    EXPECT_EQ(m_List.m_ulSequence, 0x08000001u);
    EXPECT_EQ(Order(), (std::vector<const VirtualVoice*>{c, d, b, a}));
}

TEST_F(VoiceList, ConfigurationPausesAndRefusals)
{
    VoiceOps missing = kOps;
    missing.GetPosition = nullptr;
    VoicePriorityList other;
    const uint32_t limit = 2;
    EXPECT_EQ(ConfigureVoiceList(&other, &missing, 2, &limit, 1), 0);
    EXPECT_EQ(other.m_bConfigured, 0u);

    VirtualVoice* v = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    // The refused call must change nothing, so the total stays at 20 although 1 was asked for.
    EXPECT_EQ(ReconfigureVoiceList(&m_List, 1, &limit, 1), 0); // voices exist
    EXPECT_EQ(m_List.m_ulTotal, 20u);
    PauseVirtualVoice(v);
    EXPECT_EQ(ResumeVirtualVoice(v), v->m_lHandle * 10);

    // A paused virtual voice is not started by the evaluation.
    StopVirtualVoice(v);
    // The list is empty again, so it can be reconfigured. A total of 0 leaves no room for a real
    // voice, which makes the next voice virtual from the start.
    ASSERT_EQ(ReconfigureVoiceList(&m_List, 0, &limit, 1), 1);
    VirtualVoice* w = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 10);
    EXPECT_EQ(w->m_lHandle, -1);
    PauseVirtualVoice(w);
    ASSERT_EQ(ReconfigureVoiceList(&m_List, 5, &limit, 1), 0);
    // The limit is written directly because the list refuses a new configuration while it holds a
    // voice. With room for five, only the pause can still keep the voice from starting.
    m_List.m_ulTotal = 5;
    EvaluateVoiceList(&m_List);
    EXPECT_EQ(w->m_lHandle, -1);
    // Resuming lifts the pause; the evaluation after it then hands out the real voice.
    ResumeVirtualVoice(w);
    EvaluateVoiceList(&m_List);
    EXPECT_NE(w->m_lHandle, -1);

    // A refused real voice marks the voice dead; its next check removes it.
    g_Real.bRefuse = true;
    VirtualVoice* refused = AddVirtualVoice(&m_List, &m_Loop, &m_2D, 99);
    ASSERT_NE(refused, SND_C_NoVirtualVoice);
    EXPECT_EQ(refused->m_bDead, 1u);
    EXPECT_EQ(IsVirtualVoiceAlive(refused), 0);
    // Only the voice that was paused and resumed above is left.
    EXPECT_EQ(m_List.m_ulCount, 1u);
}
} // namespace
