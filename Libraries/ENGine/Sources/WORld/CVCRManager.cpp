// The rewind recorder: recording states, the interval ring, the rewind and
// its end, and the management of the recorded objects.
#include "CVCRManager.h"

#include "AIcontext.h"
#include "AImain.h"
#include "AIobject.h"
#include "ANImain.h"
#include "COLpass.h"
#include "CVCRTrack.h"
#include "DYNstruct.h"
#include "Events/EVEtracks.h"
#include "OBJgameobject.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "OBJtables.h"
#include "PCClock.h"
#include "SOUNDbinding.h"
#include "WORstruct.h"

#include "base/memory/Allocator.h"

#include <algorithm>
#include <cstring>

// Records the history of tracked objects and plays it backwards. AddObjectTrack gives an object a
// CVCRTrack; while the state is recording, RecordFrame passes each frame to the tracks and stores
// the lengths of past intervals in a ring. StartRewind closes the open interval, then RewindFrame
// walks back through the ring and hands each step to PlayTracks, until StopRewind or a used-up
// history ends the rewind on an interval boundary. EndRewind sets the engine clock back to the
// time reached and restores the objects. The state is static and shared, so Create must come
// before AddObjectTrack, which does nothing without it.
float CVCRManager::m_f_RewindSpeed = 1.0f;
float CVCRManager::m_f_ActionTimeOffset = 0.0f;
// Start of the open interval. During a rewind it moves back with each step and so holds the time
// reached, which EndRewind copies into the clock.
int64_t CVCRManager::m_ll_SampleTime = 0;
int64_t CVCRManager::m_ll_PauseTime = 0;
int32_t* CVCRManager::m_pl_Ring = nullptr;
// Slot of the interval still open; its length is written when RecordFrame or CloseInterval ends
// the interval.
uint32_t CVCRManager::m_ul_RingIndex = 0;
int64_t CVCRManager::m_ll_RemainingInterval = 0;
int64_t CVCRManager::m_ll_RewindStep = 16666;
int64_t CVCRManager::m_ll_RecordedSpan = 0;
// Turns seconds into the time units of CVCRTrack::Play: a step of 0.06 s becomes 1.
float CVCRManager::m_f_TrackTimeScale = 1000.0f / 60.0f; // 16.666666
uint32_t CVCRManager::m_ul_TimeUnit = 1000;
// Makes the next recorded frame end the interval without waiting for IntervalLength.
uint32_t CVCRManager::m_ul_SampleDue = 0;
uint32_t CVCRManager::m_ul_Accumulate = 0;
uint32_t CVCRManager::m_ul_State = CVCRManager::State_Idle;
uint32_t CVCRManager::m_ul_StateBeforeRewind = CVCRManager::State_Idle;
std::vector<CVCRTrack*> CVCRManager::m_Tracks;
int64_t CVCRManager::m_ll_LastRewindFrame = -1;
OBJ_tdst_GameObject* CVCRManager::m_pst_ReferenceObject = nullptr;

namespace
{
// Bits 2 to 4 are left out, so an object with no other bit set in uw_FlagsB gets no track: 0x1C &
// 0xFFE3 is 0.
constexpr uint16_t RecordingFlags = 0xFFE3;

// Recorder time is the engine clock in microseconds. EndRewind sets that clock back, so a later
// call can return a smaller value than an earlier one.
int64_t Now()
{
    return g_PCClock.m_ll_TotalMicroseconds;
}

// The engine's memory tag of every recorder allocation.
struct VCRTag
{
    VCRTag() { nok::GetMainAllocator()->BeginTag("VCR"); }
    ~VCRTag() { nok::GetMainAllocator()->EndTag(); }
};
} // namespace

void CVCRManager::Create()
{
    if (Exists())
        return;
    VCRTag tag;
    // The empty parentheses zero the ring. The statics below are set again because Destroy leaves
    // most of them at their last values.
    m_pl_Ring = new int32_t[RingSize]();
    m_ul_RingIndex = 0;
    m_ul_State = m_ul_StateBeforeRewind = State_Idle;
    m_f_ActionTimeOffset = 0.0f;
    m_f_RewindSpeed = 1.0f;
    m_ll_RewindStep = 16666;
    m_ul_SampleDue = 0;
    m_ll_RecordedSpan = 0;
    m_ul_Accumulate = 0;
    m_ul_TimeUnit = 1000;
    m_f_TrackTimeScale = 1000.0f / 60.0f;
    m_Tracks.reserve(20);
}

void CVCRManager::Destroy()
{
    if (!Exists())
        return;
    ClearTracks();
    delete[] m_pl_Ring;
    m_pl_Ring = nullptr;
    m_ul_State = State_Idle;
    m_pst_ReferenceObject = nullptr;
    // clear() would keep the capacity; swapping with an empty temporary gives the storage back.
    std::vector<CVCRTrack*>().swap(m_Tracks);
}

CVCRTrack* CVCRManager::FindTrack(const OBJ_tdst_GameObject* object)
{
    for (CVCRTrack* t : m_Tracks)
        if (t->m_pst_Object == object)
            return t;
    return nullptr;
}

// Also settles the state: without tracks the recorder falls back to idle. AddObjectTrack adds
// tracks only while the recorder exists, so callers that pass this test use the ring without
// asking Exists().
bool CVCRManager::CheckTracks()
{
    if (!m_Tracks.empty())
        return true;
    m_ul_State = State_Idle;
    return false;
}

void CVCRManager::Reset()
{
    if (!Exists())
        return;
    m_ll_RecordedSpan = 0;
    m_ul_SampleDue = 1;
    m_ll_SampleTime = Now() + m_ul_TimeUnit;
    std::fill(m_pl_Ring, m_pl_Ring + RingSize, 0);
}

void CVCRManager::StartRecording()
{
    if (!CheckTracks())
        return;
    m_ul_State = State_Recording;
    m_ul_Accumulate = 0;
    m_ll_SampleTime = Now();
    for (CVCRTrack* t : m_Tracks)
    {
        if (!t->HasChannels())
            continue;
        t->m_ll_SampleClock = t->m_ll_ActionClock = t->m_ll_ActionKitClock = t->m_ll_HierarchyClock = Now();
        t->WriteActionKey(0.0f);
        t->WriteActionKitKey();
    }
}

void CVCRManager::Pause()
{
    if (!CheckTracks())
        return;
    m_ll_PauseTime = Now();
    m_ul_State = State_Paused;
}

void CVCRManager::ResumeRecording()
{
    if (!CheckTracks())
        return;
    m_ul_State = State_Recording;
    // The paused span is not history: every clock moves over it.
    const int64_t d = Now() - m_ll_PauseTime;
    m_ll_SampleTime += d;
    for (CVCRTrack* t : m_Tracks)
    {
        t->m_ll_SampleClock += d;
        t->m_ll_ActionClock += d;
        t->m_ll_HierarchyClock += d;
    }
}

// The tracks and the recorded span stay, so a rewind can still start from idle. m_ll_PauseTime
// marks where recording ended; EndRewind compares the clock with it.
void CVCRManager::Stop()
{
    if (!Exists())
        return;
    CloseInterval();
    m_ll_PauseTime = Now();
    m_ul_State = State_Idle;
}

void CVCRManager::CloseInterval()
{
    // The index does not move, so StartRewind finds this partial interval in the current slot.
    // With a unit of 1000, 250,400 microseconds are stored as 250 and the remainder is dropped.
    m_pl_Ring[m_ul_RingIndex] = static_cast<int32_t>((Now() - m_ll_SampleTime) / m_ul_TimeUnit);
    m_ll_SampleTime = Now();
    for (CVCRTrack* t : m_Tracks)
        t->CloseKeys(m_pl_Ring[m_ul_RingIndex]);
}

void CVCRManager::RecordFrame()
{
    if (!Exists() || m_ul_State != State_Recording)
        return;
    const int64_t now = Now();
    // The first frame after a start only sets the flag, since its time passed before recording
    // began. With an empty history, a frame that has a sample due is not counted either.
    if (m_ul_Accumulate && (m_ll_RecordedSpan > 0 || !m_ul_SampleDue))
        m_ll_RecordedSpan = std::min(m_ll_RecordedSpan + g_PCClock.m_ll_FrameMicroseconds, LongestSpan);
    else
        m_ul_Accumulate = 1;

    bool intervalSample = false;
    int32_t interval = 0;
    if (now >= m_ll_SampleTime + IntervalLength || m_ul_SampleDue)
    {
        interval = static_cast<int32_t>((now - m_ll_SampleTime) / m_ul_TimeUnit);
        // The length goes in before the index moves on, so closed intervals lie behind the index.
        // After the last slot the index wraps to 0 and the oldest lengths are overwritten.
        m_pl_Ring[m_ul_RingIndex] = interval;
        m_ll_SampleTime = now;
        m_ul_SampleDue = 0;
        m_ul_RingIndex = (m_ul_RingIndex + 1) % RingSize;
        intervalSample = true;
    }
    for (CVCRTrack* t : m_Tracks)
        t->RecordFrame(intervalSample, interval);
}

void CVCRManager::Restart()
{
    if (!CheckTracks())
        return;
    // Resuming must come first: it shifts the clocks by the time since m_ll_PauseTime and puts the
    // state back to recording.
    if (m_ul_State == State_Paused)
        ResumeRecording();
    std::fill(m_pl_Ring, m_pl_Ring + RingSize, 0);
    m_ll_RecordedSpan = 0;
    m_f_ActionTimeOffset = 0.0f;
    m_ll_SampleTime = Now();
    for (CVCRTrack* t : m_Tracks)
        t->Restart();
}

int32_t CVCRManager::ConsumeTime(int64_t span)
{
    if (!Exists())
        return 1;
    m_ll_RecordedSpan = std::max<int64_t>(m_ll_RecordedSpan - span, 0);
    if (m_ul_State == State_Recording)
        m_ul_SampleDue = 1;
    return 1;
}

void CVCRManager::StartRewind()
{
    if (m_Tracks.empty() || m_pl_Ring[m_ul_RingIndex] < 0 || m_ll_RecordedSpan <= 0)
        return;
    SOUND_SetNotRewinding(0);
    if (m_ul_State == State_Recording)
        CloseInterval();
    // EndRewind reads this to decide whether recording goes on afterwards.
    m_ul_StateBeforeRewind = m_ul_State;
    m_ul_State = State_Rewinding;
    if (m_ll_RecordedSpan >= LongestSpan)
    {
        // "p / 60" as the recorder always did it: the span is only compared
        // at interval boundaries, where it makes no difference.
        const float p = static_cast<float>(m_pl_Ring[m_ul_RingIndex]);
        m_ll_RecordedSpan = static_cast<int64_t>(float(LongestSpan) - (float(IntervalLength) - p / 60.0f));
    }
    // Milliseconds become microseconds again: 250 gives 250,000. The slot is zeroed because its
    // time is now counted down in m_ll_RemainingInterval.
    m_ll_RemainingInterval = int64_t(m_ul_TimeUnit) * m_pl_Ring[m_ul_RingIndex];
    m_pl_Ring[m_ul_RingIndex] = 0;
    for (CVCRTrack* t : m_Tracks)
        if (t->HasChannels())
        {
            EVE_SetAllTracksPlaying(t->m_pst_List, true);
            EVE_GoToEnd(t->m_pst_List);
        }
}

void CVCRManager::StopRewind()
{
    if (m_ul_State == State_Rewinding)
        m_ul_State = State_RewindStopping;
}

void CVCRManager::RewindFrame()
{
    // Every active world's update asks for the step: the history goes back
    // once a frame (the clock moves at least 1 ms a frame).
    if (!Exists() || !IsRewinding() || Now() == m_ll_LastRewindFrame)
        return;
    m_ll_LastRewindFrame = Now();
    int64_t s = -static_cast<int64_t>(static_cast<float>(g_PCClock.m_ll_FrameMicroseconds) * m_f_RewindSpeed);
    // Rounds to whole milliseconds and goes back by at least one at normal speeds. For -16,667:
    // adding 500 gives -16,167, the division truncates to -16, and the result is -17,000. For -300
    // the division gives 0 and the result is -1,000.
    s = ((s + 500) / 1000) * 1000 - 1000;
    m_ll_RewindStep = s;
    m_ll_RemainingInterval += s;
    // The step has reached the start of the interval. With 5,000 left and a step of -17,000, the
    // remainder is -12,000: a stop shortens the step to -5,000, while going on adds the previous
    // interval's length to the -12,000, so the overshoot is carried over.
    if (m_ll_RemainingInterval <= 0)
    {
        m_ul_RingIndex = (m_ul_RingIndex + RingSize - 1) % RingSize;
        if (m_ul_State == State_RewindStopping || m_ll_RecordedSpan <= 0)
        {
            // Stop on the boundary.
            m_ll_RewindStep = s - m_ll_RemainingInterval;
            m_ul_State = State_RewindEnded;
            // Undoes the move back, so recording continues in the slot just emptied and the
            // interval before it keeps its length.
            m_ul_RingIndex = (m_ul_RingIndex + 1) % RingSize;
        }
        else
        {
            m_ll_RemainingInterval += int64_t(m_ul_TimeUnit) * m_pl_Ring[m_ul_RingIndex];
            m_pl_Ring[m_ul_RingIndex] = 0;
        }
    }
    m_ll_SampleTime += m_ll_RewindStep;
    // A stop with nothing left in the interval gives a step of 0, which has nothing to play.
    if (m_ll_RewindStep < 0)
        PlayTracks(static_cast<float>(m_ll_RewindStep) * 1e-6f);
    if (m_ul_State == State_RewindEnded)
        EndRewind();
}

void CVCRManager::RestoreObjects()
{
    for (CVCRTrack* t : m_Tracks)
    {
        OBJ_tdst_GameObject* o = t->m_pst_Object;
        t->Rearm();
        if (o->ul_IdentityFlags & OBJ_C_IdentityFlag_FlashMatrix)
            ANI_UpdateReferenceMatrices(o, 3);
        if (o->pst_Base && o->pst_Base->pst_Dyna)
            o->pst_Base->pst_Dyna->ul_Flags |= 0x800000;
        if (t->HasChannels())
            EVE_ResetListTracks(t->m_pst_List);
    }
    m_f_ActionTimeOffset = 0.0f;
    if (WOR_tdst_World* w = WOR_gpst_CurrentWorld)
    {
        // Zones start again from where the objects are now.
        COL_StorePreviousMatrices(w);
        COL_WorldPass(w);
        COL_ColMapVsColMapPass(w);
    }
    if (SOUND_gb_SoundOn)
        SOUND_AfterRewind(Now());
}

void CVCRManager::EndRewind()
{
    if (!CheckTracks())
        return;
    // Comes before RestoreObjects, which passes Now() to the sound code, and before the comparison
    // with m_ll_PauseTime below.
    g_PCClock.m_ll_TotalMicroseconds = m_ll_SampleTime;
    RestoreObjects();
    m_ul_State = State_Idle;
    // Recording also goes on when it had been stopped, provided the rewind went back to or before
    // the moment of the stop.
    if (m_ul_StateBeforeRewind != State_Idle || Now() <= m_ll_PauseTime)
    {
        m_ul_State = State_Recording;
        if (m_ll_RecordedSpan <= 0)
            m_ul_Accumulate = 0;
    }
    SOUND_SetNotRewinding(1);
}

void CVCRManager::AddObjectTrack(OBJ_tdst_GameObject* o)
{
    if (!Exists())
        return;
    const OBJ_tdst_Extended* e = o ? o->pst_Extended.Get() : nullptr;
    if (!e || !(e->uw_FlagsB & RecordingFlags) || FindTrack(o))
        return;
    const uint32_t hiddenAndOff = OBJ_C_StatusFlag_Hidden | OBJ_C_StatusFlag_Deactivated;
    // Both flags must be set to refuse the object; one that is only hidden, or only deactivated,
    // is still recorded.
    if ((o->ul_StatusFlags & hiddenAndOff) == hiddenAndOff)
        return;
    VCRTag tag;
    auto* t = new CVCRTrack();
    if (!t->Init(o))
    {
        delete t;
        return;
    }
    m_Tracks.push_back(t);
    t->WriteActionKey(0.0f);
    t->WriteActionKitKey();
    t->WriteHierarchyKey();
    m_ul_SampleDue = 1;
}

void CVCRManager::RemoveObject(OBJ_tdst_GameObject* o)
{
    const auto it = std::find_if(m_Tracks.begin(), m_Tracks.end(), [o](CVCRTrack* t) { return t->m_pst_Object == o; });
    if (it == m_Tracks.end())
        return;
    CVCRTrack* t = *it;
    // The track leaves the list before it is freed, so FindTrack cannot return it while Free()
    // runs.
    m_Tracks.erase(it);
    t->Free();
    delete t;
}

void CVCRManager::StopObjectTrack(OBJ_tdst_GameObject* o)
{
    if (CVCRTrack* t = FindTrack(o))
        t->m_ul_Stopped = 1;
}

void CVCRManager::MarkObjectKey(OBJ_tdst_GameObject* o)
{
    if (CVCRTrack* t = FindTrack(o))
        t->WriteActionKitKey();
}

void CVCRManager::RecordActionChange(OBJ_tdst_GameObject* o)
{
    if (CVCRTrack* t = FindTrack(o))
        t->WriteActionKey(m_f_ActionTimeOffset);
    // The offset serves one action change and is dropped even when the object has no track.
    m_f_ActionTimeOffset = 0.0f;
}

void CVCRManager::MarkDiscontinuity(OBJ_tdst_GameObject* o)
{
    if (CVCRTrack* t = FindTrack(o))
        t->m_ul_Discontinuity = 1;
}

void CVCRManager::ClearTracks()
{
    for (CVCRTrack* t : m_Tracks)
    {
        t->Free();
        delete t;
    }
    m_Tracks.clear();
}

void CVCRManager::PlayTracks(float step)
{
    const int64_t stepMicro = static_cast<int64_t>(step * 1000000.0f);
    m_ll_RecordedSpan = std::max<int64_t>(m_ll_RecordedSpan + stepMicro, 0);
    if (WOR_tdst_World* w = WOR_gpst_CurrentWorld)
        w->st_Collision.ul_NbReports = 0;
    const bool rewinding = IsRewinding();
    const bool lastFrame = m_ul_State == State_RewindEnded;

    for (size_t i = 0; i < m_Tracks.size(); i++)
    {
        CVCRTrack* t = m_Tracks[i];
        OBJ_tdst_GameObject* o = t->m_pst_Object;
        if (!t->HasChannels())
        {
            // Script-only objects keep running their scripts.
            AI_tdst_Instance* in = o->pst_Extended ? o->pst_Extended->pst_Ai.Get() : nullptr;
            if (!in || !(o->ul_StatusFlags & OBJ_C_StatusFlag_Present))
                continue;
            AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = o;
            if (!(o->ul_StatusFlags & OBJ_C_StatusFlag_Deactivated) && !AI_ExecuteInstance(in))
                break;
            if (rewinding)
                AI_RunCallback(o, 7);
            continue;
        }
        float playerStep;
        // A track can have less history than the step needs. With 5,000 microseconds left and a
        // step of -17,000, the last branch plays 5,000 and leaves 0; the next step then finds no
        // history and takes the middle branch.
        if (t->m_ll_RecordedTime >= -stepMicro)
        {
            t->m_ll_RecordedTime += stepMicro;
            playerStep = step * m_f_TrackTimeScale;
        }
        else if (t->m_ll_RecordedTime <= 0)
        {
            // The object did not exist yet at the time reached: a run-time
            // copy goes, an object of the world stays where it is.
            if (!(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated))
                continue;
            if (o->pst_World)
                OBJ_DetachFromWorld(o->pst_World, o);
            if (WOR_gpst_SuperWorld && WOR_gpst_SuperWorld != o->pst_World.Get())
                OBJ_DetachFromWorld(WOR_gpst_SuperWorld, o);
            const size_t before = m_Tracks.size();
            OBJ_GameObject_Remove(o, 0);
            // Removing the object may already have removed its track through RemoveObject; an
            // unchanged count means it is still listed and must go here.
            if (m_Tracks.size() == before)
                RemoveObject(o);
            // The next track has slid into this index. At index 0 the unsigned value wraps and the
            // loop's increment brings it back to 0.
            i--;
            continue;
        }
        else
        {
            // The rest of its history, played in the step's direction.
            playerStep = -static_cast<float>(t->m_ll_RecordedTime) * 1e-6f * m_f_TrackTimeScale;
            t->m_ll_RecordedTime = 0;
        }
        t->Play(playerStep, lastFrame);
    }

    // Callbacks may change the tracks: the vector is read again each time.
    for (size_t i = 0; i < m_Tracks.size(); i++)
    {
        const CVCRTrack* t = m_Tracks[i];
        OBJ_tdst_GameObject* o = t->m_pst_Object;
        // This runs after the first loop, so callbacks find the played objects at the time
        // reached. Tracks with the hierarchy channel are left out of the local matrix update.
        if (!(t->m_ul_Channels & CVCRTrack::Channel_HierarchyKey))
            OBJ_ComputeLocalMatrix(o);
        if (rewinding)
            AI_RunCallback(o, 7);
    }
}
