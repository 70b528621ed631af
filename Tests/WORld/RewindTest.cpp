// The rewind recorder: a world of moving objects recorded and rewound, the
// release that stops on the next interval boundary, pauses, and the
// recorded hierarchy.
#include "CVCRManager.h"
#include "CVCRTrack.h"
#include "Events/EVErecord.h"
#include "DYNstruct.h"
#include "DeformerClothWriter.h"
#include "MDFmodifier.h"
#include "MDFvsprings.h"
#include "ModifierWriter.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace
{
constexpr int64_t Frame = 17000; // microseconds

class RewindTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedClock = g_PCClock;
        g_PCClock.m_ll_TotalMicroseconds = 1000000;
        g_PCClock.m_ll_FrameMicroseconds = Frame;
        g_PCClock.m_f_FrameSeconds = Frame * 1e-6f;
        CVCRManager::Create();
    }
    void TearDown() override
    {
        CVCRManager::Destroy();
        for (OBJ_tdst_GameObject* o : m_Objects)
            OBJ_GameObject_Remove(o, 0);
        g_PCClock = m_SavedClock;
    }

    OBJ_tdst_GameObject* Recorded(uint16_t flags, uint32_t identity = 0)
    {
        OBJ_tdst_GameObject* o =
            OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject | identity);
        o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active;
        o->pst_Extended->uw_FlagsB = flags;
        if (!(identity & OBJ_C_IdentityFlag_Generated))
            m_Objects.push_back(o);
        CVCRManager::AddObjectTrack(o);
        return o;
    }

    static void SetX(OBJ_tdst_GameObject* o, float x) { OBJ_pst_GetGlobalMatrix(o)->st_T = {x, 1.0f, 2.0f}; }
    static float X(OBJ_tdst_GameObject* o) { return OBJ_pst_GetGlobalMatrix(o)->st_T.x; }

    static void Tick() { g_PCClock.m_ll_TotalMicroseconds += Frame; }

    // Rewinds until the recorder stops; the engine time at the start.
    int64_t RewindAll(const std::function<void()>& everyFrame = {})
    {
        const int64_t start = g_PCClock.m_ll_TotalMicroseconds;
        CVCRManager::StartRewind();
        for (int i = 0; i < 2000 && CVCRManager::IsRewinding(); i++)
        {
            Tick();
            CVCRManager::RewindFrame();
            m_Rewound += -CVCRManager::GetRewindStep();
            if (everyFrame)
                everyFrame();
        }
        return start;
    }

    PCClock m_SavedClock;
    std::vector<OBJ_tdst_GameObject*> m_Objects;
    int64_t m_Rewound = 0;
};

TEST_F(RewindTest, RecordedWorldRewindsToTheRecordedPositions)
{
    // Three objects moving at different speeds, recorded 20 s.
    std::vector<OBJ_tdst_GameObject*> movers;
    for (int i = 0; i < 3; i++)
        movers.push_back(Recorded(0x0100 | 0x0200));
    OBJ_tdst_GameObject* jumper = Recorded(0x0100);
    std::map<int64_t, std::vector<float>> history;
    const auto place = [&](int64_t t)
    {
        for (int i = 0; i < 3; i++)
            SetX(movers[i], float(i + 1) * float(t) * 1e-6f);
    };
    place(g_PCClock.m_ll_TotalMicroseconds);
    SetX(jumper, 0.0f);
    CVCRManager::StartRecording();
    EXPECT_TRUE(CVCRManager::IsRecording());
    OBJ_tdst_GameObject* copy = nullptr;
    int64_t teleportAt = 0;
    for (int frame = 0; frame < 20 * 1000000 / Frame; frame++)
    {
        Tick();
        const int64_t now = g_PCClock.m_ll_TotalMicroseconds;
        place(now);
        if (frame == 1000) // 3 s before the end: a run-time copy appears
            copy = Recorded(0x0100, OBJ_C_IdentityFlag_Generated);
        if (frame == 1100)
        {
            // A teleport by 100 units.
            SetX(jumper, 100.0f);
            CVCRManager::MarkDiscontinuity(jumper);
            teleportAt = now;
        }
        history[now] = {X(movers[0]), X(movers[1]), X(movers[2]), X(jumper)};
        CVCRManager::RecordFrame();
    }
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), CVCRManager::LongestSpan);
    EXPECT_EQ(CVCRManager::GetTracks().size(), 5u);

    // While rewinding the jumper is never between its two places.
    bool slid = false;
    const int64_t start = RewindAll(
        [&]
        {
            const float x = X(jumper);
            slid |= x > 1.0f && x < 99.0f;
        });
    EXPECT_FALSE(slid);
    EXPECT_FALSE(CVCRManager::IsRewinding());
    EXPECT_TRUE(CVCRManager::IsRecording());

    // Back no further than 8.5 s plus the partial interval, and the clock by
    // exactly the rewound span.
    const int64_t now = g_PCClock.m_ll_TotalMicroseconds;
    EXPECT_EQ(now, start - m_Rewound);
    EXPECT_LE(m_Rewound, 9000000);
    EXPECT_GE(m_Rewound, 8500000);
    EXPECT_LT(now, teleportAt);
    ASSERT_TRUE(history.count(now)) << now;
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(X(movers[i]), history[now][i], 2e-3f) << i;
    EXPECT_FLOAT_EQ(X(jumper), 0.0f);
    // The copy made in the rewound span is gone with its track.
    EXPECT_EQ(CVCRManager::GetTracks().size(), 4u);
    for (const CVCRTrack* t : CVCRManager::GetTracks())
        EXPECT_NE(t->m_pst_Object, copy);
}

TEST_F(RewindTest, ReleaseStopsOnTheNextBoundary)
{
    OBJ_tdst_GameObject* o = Recorded(0x0100);
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 300; frame++)
    {
        Tick();
        SetX(o, float(frame));
        CVCRManager::RecordFrame();
    }
    const int64_t start = g_PCClock.m_ll_TotalMicroseconds;
    CVCRManager::StartRewind();
    int64_t rewound = 0;
    for (int i = 0; i < 3; i++)
    {
        Tick();
        CVCRManager::RewindFrame();
        rewound -= CVCRManager::GetRewindStep();
        // A second world update in the same frame takes no second step.
        const int64_t sampleTime = CVCRManager::GetSampleTime();
        CVCRManager::RewindFrame();
        EXPECT_EQ(CVCRManager::GetSampleTime(), sampleTime);
    }
    CVCRManager::StopRewind();
    EXPECT_EQ(CVCRManager::GetState(), uint32_t(CVCRManager::State_RewindStopping));
    int frames = 0;
    while (CVCRManager::IsRewinding() && frames++ < 100)
    {
        Tick();
        CVCRManager::RewindFrame();
        rewound -= CVCRManager::GetRewindStep();
    }
    // It ran on to the boundary: the partial interval and no more than one
    // whole one.
    EXPECT_GT(frames, 0);
    EXPECT_EQ(g_PCClock.m_ll_TotalMicroseconds, start - rewound);
    EXPECT_LE(rewound, 500000 + 500000);
    EXPECT_TRUE(CVCRManager::IsRecording());
}

TEST_F(RewindTest, PausesFirstFramesAndConsumedTimeRecordNoHistory)
{
    OBJ_tdst_GameObject* o = Recorded(0x0100);
    SetX(o, 1.0f);
    CVCRManager::StartRecording();
    // The first recorded frame adds nothing.
    Tick();
    CVCRManager::RecordFrame();
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);
    Tick();
    CVCRManager::RecordFrame();
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), Frame);

    // Five seconds of pause move every clock over them.
    const int64_t sampleTime = CVCRManager::GetSampleTime();
    CVCRManager::Pause();
    EXPECT_TRUE(CVCRManager::IsPaused());
    g_PCClock.m_ll_TotalMicroseconds += 5000000;
    CVCRManager::ResumeRecording();
    EXPECT_EQ(CVCRManager::GetSampleTime(), sampleTime + 5000000);
    EXPECT_GE(CVCRManager::GetTracks()[0]->m_ll_SampleClock, g_PCClock.m_ll_TotalMicroseconds - 200000);
    Tick();
    CVCRManager::RecordFrame();
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 2 * Frame);
    EXPECT_EQ(CVCRManager::GetSampleTime(), sampleTime + 5000000);

    // More than the history consumed leaves none, and a rewind does nothing.
    EXPECT_EQ(CVCRManager::ConsumeTime(10000000), 1);
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);
    CVCRManager::StartRewind();
    EXPECT_FALSE(CVCRManager::IsRewinding());
}

TEST_F(RewindTest, TracksAreMadeOnlyForRecordedChannels)
{
    // Hidden and deactivated: no track; no recording flag: none either.
    OBJ_tdst_GameObject* off = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    m_Objects.push_back(off);
    off->pst_Extended->uw_FlagsB = 0x0100;
    off->ul_StatusFlags |= OBJ_C_StatusFlag_Hidden | OBJ_C_StatusFlag_Deactivated;
    CVCRManager::AddObjectTrack(off);
    Recorded(0x0004); // the display flag is no recording flag
    EXPECT_TRUE(CVCRManager::GetTracks().empty());
    CVCRManager::StartRecording();
    EXPECT_EQ(CVCRManager::GetState(), uint32_t(CVCRManager::State_Idle));

    // Script-only unless another recording flag is set; the channel list
    // follows the table order.
    OBJ_tdst_GameObject* script = Recorded(0x0800);
    OBJ_tdst_GameObject* both = Recorded(0x0800 | 0x0001 | 0x0100 | 0x0200 | 0x4000 | 0x8000);
    ASSERT_EQ(CVCRManager::GetTracks().size(), 2u);
    EXPECT_EQ(CVCRManager::GetTracks()[0]->m_pst_Object, script);
    EXPECT_EQ(CVCRManager::GetTracks()[0]->m_ul_Channels, uint32_t(CVCRTrack::Channel_ScriptOnly));
    const CVCRTrack* t = CVCRManager::GetTracks()[1];
    EXPECT_EQ(t->m_pst_Object, both);
    EXPECT_EQ(both->pst_Extended->uw_FlagsB, 0x0001 | 0x0100 | 0x0200 | 0x4000 | 0x8000) << "0x800 leaves the object";
    EXPECT_EQ(script->pst_Extended->uw_FlagsB, 0x0800);
    EXPECT_EQ(t->m_ul_Channels, uint32_t(0x1000 | 0x1 | 0x2 | 0x20 | 0x40));
    EXPECT_EQ(t->TrackOf(CVCRTrack::Channel_HierarchyKey), 0);
    EXPECT_EQ(t->TrackOf(CVCRTrack::Channel_Hierarchy), 3);
    EXPECT_EQ(t->TrackOf(CVCRTrack::Channel_Events), 4);
    const EVE_tdst_ListTracksData* d = t->m_pst_List->pst_Data;
    EXPECT_EQ(EVE_uw_RingCapacity(&t->m_pst_List->pst_States.Get()[2]), CVCRTrack::FirstRing);
    EXPECT_EQ(EVE_uw_RingCapacity(&t->m_pst_List->pst_States.Get()[3]), CVCRTrack::SecondRing);
    // Hierarchy blocks of 76 bytes acting once; position keys of 16.
    uint16_t size, kind;
    ASSERT_TRUE(EVE_b_GetEventHeader(&d->pst_AllTracks.Get()[3], &d->pst_AllTracks.Get()[3].pst_AllEvents.Get()[0], 0,
                                     &size, &kind));
    EXPECT_EQ(size, 76);
    EXPECT_EQ(kind, EVE_C_Recorded_Hierarchy);
    EXPECT_EQ(d->pst_AllTracks.Get()[3].pst_AllEvents.Get()[0].uw_Flags, 0x1001);
    ASSERT_TRUE(EVE_b_GetEventHeader(&d->pst_AllTracks.Get()[1], &d->pst_AllTracks.Get()[1].pst_AllEvents.Get()[0], 0,
                                     &size, &kind));
    EXPECT_EQ(size, 16);
}

// Dynamics samples are taken on interval boundaries and restored when the
// rewind lands on one: the values are those of that boundary.
TEST_F(RewindTest, DynamicsComeBackFromTheBoundaryReached)
{
    OBJ_tdst_GameObject* o = Recorded(0x0100 | 0x2000, OBJ_C_IdentityFlag_Dyna);
    DYN_tdst_Dyna* d = o->pst_Base->pst_Dyna;
    std::map<int64_t, float> history;
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 1000; frame++)
    {
        Tick();
        d->st_Momentum.x = float(frame);
        d->f_MaxSpeed = 100.0f + float(frame);
        history[g_PCClock.m_ll_TotalMicroseconds] = float(frame);
        CVCRManager::RecordFrame();
    }
    d->st_Momentum.x = -1.0f;
    RewindAll();
    const float expected = history.at(g_PCClock.m_ll_TotalMicroseconds);
    EXPECT_FLOAT_EQ(d->st_Momentum.x, expected);
    EXPECT_FLOAT_EQ(d->f_MaxSpeed, 100.0f + expected);
}

// Keys hold milliseconds in 16 bits: a longer one is capped at 65 000.
TEST_F(RewindTest, KeysLongerThanTheirWordAreCapped)
{
    OBJ_tdst_GameObject* o = Recorded(0x0002 | 0x0100);
    const CVCRTrack* t = CVCRManager::GetTracks()[0];
    const EVE_tdst_Track* kit = &t->m_pst_List->pst_Data->pst_AllTracks.Get()[t->TrackOf(0x800)];
    ASSERT_EQ(kit->uw_NumEvents, 1);
    g_PCClock.m_ll_TotalMicroseconds += 70000000;
    CVCRManager::MarkObjectKey(o);
    ASSERT_EQ(kit->uw_NumEvents, 2);
    EXPECT_EQ(kit->pst_AllEvents.Get()[0].uw_NumFrames, CVCRTrack::LongestKey);
    g_PCClock.m_ll_TotalMicroseconds += 1234000;
    CVCRManager::MarkObjectKey(o);
    EXPECT_EQ(kit->pst_AllEvents.Get()[1].uw_NumFrames, 1234);
}

TEST_F(RewindTest, HierarchyComesBackWithItsFatherOrWithout)
{
    OBJ_tdst_GameObject* father = Recorded(0x0100);
    OBJ_tdst_GameObject* child = Recorded(0x0001 | 0x0100 | 0x4000);
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 120; frame++)
    {
        Tick();
        CVCRManager::RecordFrame();
    }
    // A new father: hierarchy, position and rotation keys in that frame.
    const uint32_t id = child->ul_IdentityFlags;
    OBJ_ChangeIdentityFlags(child, id | OBJ_C_IdentityFlag_Hierarchy, id);
    OBJ_pst_GetHierarchy(child)->pst_Father = father;
    const CVCRTrack* t = CVCRManager::GetTracks()[1];
    const EVE_tdst_Track* hierarchy = &t->m_pst_List->pst_Data->pst_AllTracks.Get()[t->TrackOf(0x1000)];
    const EVE_tdst_Track* position = &t->m_pst_List->pst_Data->pst_AllTracks.Get()[t->TrackOf(0x1)];
    const uint16_t keys = hierarchy->uw_NumEvents, points = position->uw_NumEvents;
    Tick();
    CVCRManager::RecordFrame();
    EXPECT_EQ(hierarchy->uw_NumEvents, keys + 1);
    EXPECT_EQ(position->uw_NumEvents, points + 1);
    for (int frame = 0; frame < 120; frame++)
    {
        Tick();
        CVCRManager::RecordFrame();
    }
    // Rewound to before the father existed: the hierarchy record goes (marker).
    RewindAll();
    EXPECT_FALSE(child->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy);
}
} // namespace

// The nodes of vertex springs are sampled with the positions and come back,
// met between two samples, at the time the rewind reached.
TEST_F(RewindTest, SpringNodesComeBackWithTheRewind)
{
    MDF_InitModifierTypes();
    OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Present | OBJ_C_StatusFlag_Active;
    m_Objects.push_back(o);
    fix::VertexSpringsBlock block;
    block.RestPos = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    std::vector<uint8_t> bytes = fix::ModifierList({{29, 0, fix::VertexSpringsBlockBytes(block)}});
    char* cursor = reinterpret_cast<char*>(bytes.data());
    MDF_LoadModifierList(&o->pst_Extended->pst_Modifiers, &cursor, cursor + bytes.size(), 1, o);
    MDF_ReinitAll(o);
    MDF_tdst_VertexSprings* s = MDF_GetVertexSpringsData(o);
    ASSERT_NE(s, nullptr);
    o->pst_Extended->uw_FlagsB = 0x0040;
    CVCRManager::AddObjectTrack(o);
    ASSERT_EQ(CVCRManager::GetTracks().size(), 1u);

    std::map<int64_t, float> history;
    CVCRManager::StartRecording();
    for (int frame = 0; frame < 1000; frame++)
    {
        Tick();
        s->dst_Pos[1].z = -0.001f * float(frame);
        history[g_PCClock.m_ll_TotalMicroseconds] = s->dst_Pos[1].z;
        CVCRManager::RecordFrame();
    }
    s->dst_Pos[1].z = 5.0f;
    RewindAll();
    ASSERT_LT(m_Rewound, 1000 * Frame) << "the rewind stopped inside the recording";
    EXPECT_NEAR(s->dst_Pos[1].z, history.at(g_PCClock.m_ll_TotalMicroseconds), 2e-3f);
    EXPECT_EQ(s->dst_Pos[2].y, 2.0f);
}
