// Rewind recorder built-ins: recording, rewinds, spent time and the
// object's own tracks, through the interpreter and the direct forms.
#include "AIfunctions_vcr.h"
#include "BuiltinObjectSupport.h"
#include "CVCRManager.h"
#include "CVCRTrack.h"
#include "PCClock.h"

namespace
{
int32_t g_NotRewinding = 1; // what the recorder last told the sound binding
} // namespace

// Defined outside the unnamed namespace so that it has external linkage and calls from the
// recorder can land here. The tests read the last value back through g_NotRewinding.
void SOUND_SetNotRewinding(int32_t notRewinding)
{
    g_NotRewinding = notRewinding;
}

namespace
{
using namespace bt;

// Each test gets a fresh recorder and a clock it moves by hand, so recorded spans and sample times
// come out exact. Built-ins run by number through the interpreter, and the AI_VCR functions are
// their direct forms.
class BuiltinRewind : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // The clock is a global, so it is copied before being overwritten and put back in
        // TearDown.
        m_SavedClock = g_PCClock;
        g_PCClock.m_ll_TotalMicroseconds = 5000000;
        g_NotRewinding = 1;
        CVCRManager::Create();
    }
    void TearDown() override
    {
        CVCRManager::Destroy();
        g_PCClock = m_SavedClock;
        ObjectTest::TearDown();
    }
    // A script-only recorded object: its track holds no channel.
    OBJ_tdst_GameObject* Recorded()
    {
        OBJ_tdst_GameObject* o = MakeInWorld();
        // The flag word has to be in place before AddObjectTrack gets the object.
        o->pst_Extended->uw_FlagsB = 0x0800;
        CVCRManager::AddObjectTrack(o);
        return o;
    }
    // Records frames of the given length.
    static void RecordFor(int64_t microseconds, int frames = 2)
    {
        // The frame length carries the given time; the total clock moves only 1000 a frame. The
        // expected ratios fit a window of 9 seconds in which two frames count as one length: two
        // of 4.5 s read 0.5, and spending 4.5 from a full window also leaves 0.5.
        g_PCClock.m_ll_FrameMicroseconds = microseconds;
        for (int i = 0; i < frames; i++)
        {
            g_PCClock.m_ll_TotalMicroseconds += 1000;
            CVCRManager::RecordFrame();
        }
    }
    // A built-in that does not use the target, through the interpreter.
    Value Run(uint32_t id, const Nodes& args = {})
    {
        Value v = {};
        Call(m_Any, id, args, &v);
        return v;
    }
    PCClock m_SavedClock;
    // A test must set this before its first Run, which passes it as the target.
    OBJ_tdst_GameObject* m_Any = nullptr;
};

TEST_F(BuiltinRewind, WithoutTracksTheStateFallsBackToIdle)
{
    m_Any = MakeInWorld();
    // The object in the world has no track, so the start is refused with 0 and the requests below
    // find nothing to act on.
    EXPECT_EQ(AI_VCRStartRecording(), 0);
    Run(15786);
    EXPECT_EQ(Run(15793).Int(), 0);
    Run(15787); // pause
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Idle);
    Run(15751); // cut history
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Idle);
    Run(15750); // start rewind
    EXPECT_EQ(Run(15753).Int(), 0);
    EXPECT_EQ(g_NotRewinding, 1);
}

TEST_F(BuiltinRewind, ARewindNeedsRecordedTime)
{
    m_Any = Recorded();
    Run(15786);
    // With a track the start takes at once, before any frame is recorded.
    EXPECT_EQ(Run(15793).Int(), 1);
    // No time recorded yet: nothing changes, plays stay allowed.
    Run(15750);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Recording);
    EXPECT_EQ(g_NotRewinding, 1);
    EXPECT_EQ(Run(15757).Float(), 0.0f);

    RecordFor(4500000);
    EXPECT_FLOAT_EQ(Run(15757).Float(), 0.5f);
    // Advancing is for a started rewind only.
    Run(15752);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Recording);
    AI_VCRStartRewind();
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Rewinding);
    // Starting the rewind is what tells the sound binding to hold back plays; the refused start
    // above left the value at 1.
    EXPECT_EQ(g_NotRewinding, 0);
    EXPECT_EQ(Run(15753).Int(), 1);
    EXPECT_EQ(Run(15794).Int(), 1);
    EXPECT_EQ(Run(15793).Int(), 0);
    Run(15752);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_RewindStopping);
    AI_VCRAdvanceRewind();
    // A further advance leaves the stopping state as it is.
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_RewindStopping);
    EXPECT_EQ(Run(15795).Int(), 0);
    // Ending the recording leaves the rewind states.
    Run(15785);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Idle);
}

TEST_F(BuiltinRewind, SpentTimeEmptiesTheWindowAndNoMore)
{
    m_Any = Recorded();
    AI_VCRStartRecording();
    // Each frame is twice the longest span, so a ratio of exactly 1.0 shows that the recorded span
    // is capped.
    RecordFor(CVCRManager::LongestSpan * 2);
    EXPECT_EQ(AI_VCRGetFillRatio(), 1.0f);
    // A negative span spends nothing (it would overfill the window).
    AI_VCRConsumeTime(-3.0f);
    EXPECT_EQ(AI_VCRGetFillRatio(), 1.0f);
    Run(15791, {Float(4.5f)});
    EXPECT_FLOAT_EQ(AI_VCRGetFillRatio(), 0.5f);
    // Only half the window is left, so asking for 20 must stop at zero and not leave a negative
    // span.
    Run(15791, {Float(20.0f)});
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);
    EXPECT_EQ(Run(15757).Float(), 0.0f);
    // In microseconds this is about 1e36, far above the 9.2e18 an int64_t can hold, so the request
    // has to be bounded before it becomes an integer.
    AI_VCRConsumeTime(1e30f);
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);

    // Clearing the history keeps the state; cutting it too.
    RecordFor(1000000);
    EXPECT_GT(CVCRManager::GetRecordedSpan(), 0);
    Run(15790);
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);
    EXPECT_EQ(Run(15793).Int(), 1);
    RecordFor(1000000);
    Run(15787);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Paused);
    // Cutting while paused empties the span and also puts the recorder back to recording, as the
    // last check shows.
    Run(15751);
    EXPECT_EQ(CVCRManager::GetRecordedSpan(), 0);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Recording);
}

TEST_F(BuiltinRewind, PauseAndResumeMoveTheClocksOverThePause)
{
    m_Any = Recorded();
    AI_VCRStartRecording();
    const int64_t sampleTime = CVCRManager::GetSampleTime();
    Run(15787);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Paused);
    g_PCClock.m_ll_TotalMicroseconds += 300000;
    Run(15788);
    EXPECT_EQ(CVCRManager::GetState(), CVCRManager::State_Recording);
    // The 300000 microseconds spent paused are added to the sample time, so the pause does not
    // count as time since the last sample.
    EXPECT_EQ(CVCRManager::GetSampleTime(), sampleTime + 300000);
}

TEST_F(BuiltinRewind, ObjectsLeaveOrFreezeTheirTracks)
{
    OBJ_tdst_GameObject* a = Recorded();
    OBJ_tdst_GameObject* b = Recorded();
    OBJ_tdst_GameObject* none = MakeInWorld();
    m_Any = none;
    Call(none, 15792, {}); // no track: nothing
    Call(none, 15754, {});
    ASSERT_EQ(CVCRManager::GetTracks().size(), 2u);
    Call(a, 15754, {});
    // Tracks stand in the order they were added: index 0 is a's, index 1 is b's. Freezing marks
    // the track but keeps it in the list, while 15792 below takes it out and b's moves to index 0.
    EXPECT_EQ(CVCRManager::GetTracks()[0]->m_ul_Stopped, 1u);
    EXPECT_EQ(CVCRManager::GetTracks()[1]->m_ul_Stopped, 0u);
    Call(a, 15792, {});
    ASSERT_EQ(CVCRManager::GetTracks().size(), 1u);
    EXPECT_EQ(CVCRManager::GetTracks()[0]->m_pst_Object, b);
    AI_VCRRemoveObject(b);
    EXPECT_TRUE(CVCRManager::GetTracks().empty());

    // The reference object is kept for the scripts.
    Run(15756, {Obj(b)});
    // Scripts hold an object as a 32-bit address in an integer, so the expected value is cast to
    // the signed type that Int() gives.
    EXPECT_EQ(Run(15755).Int(), static_cast<int32_t>(host::Addr32(b)));
    AI_VCRSetReferenceObject(nullptr);
    EXPECT_EQ(Run(15755).Int(), 0);
}

TEST_F(BuiltinRewind, SecondExtendedFlagWord)
{
    OBJ_tdst_GameObject* o = MakeInWorld();
    o->pst_Extended->uw_FlagsB = 0x0801;
    OBJ_tdst_GameObject bare = {};
    struct Case
    {
        OBJ_tdst_GameObject* Object;
        int32_t Mask;
        int32_t Has;
        int32_t Bits;
    };
    // Has is 1 when all mask bits are set, and Bits is the flag word ANDed with the mask. For
    // 0x0803, 0x0801 & 0x0803 is 0x0801, so Has is 0 though some bits match. A mask of 0 asks for
    // nothing and holds even for a null object or one without an extended record.
    const Case cases[] = {
        {o, 0, 1, 0},     {o, 0x0801, 1, 0x0801}, {o, 0x0803, 0, 0x0801}, {o, 0x10000, 0, 0},
        {&bare, 0, 1, 0}, {&bare, 1, 0, 0},       {nullptr, 0, 1, 0},     {o, -1, 0, 0x0801},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AI_OBJHasExtFlags(c.Object, c.Mask), c.Has) << c.Mask;
        EXPECT_EQ(AI_OBJGetExtFlagsB(c.Object, c.Mask), c.Bits) << c.Mask;
    }
    EXPECT_EQ(Get(o, 15789, {Int(0)}).Int(), 1);
    EXPECT_EQ(Get(o, 15789, {Int(0x0001)}).Int(), 1);
    EXPECT_EQ(Get(o, 15789, {Int(0x0002)}).Int(), 0);
}
} // namespace
