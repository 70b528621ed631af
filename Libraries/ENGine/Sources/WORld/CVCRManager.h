// The rewind recorder: a history of the last seconds of every recordable
// object, kept in ring event tracks while the game runs, and played
// backwards when the player rewinds.
//
// Times are signed 64-bit microseconds of the engine clock. The history is
// cut into intervals of about half a second kept in a 26-entry ring; a
// rewind consumes whole intervals and ends on an interval boundary.
#pragma once

#include <cstdint>
#include <vector>

struct OBJ_tdst_GameObject;
class CVCRTrack;

// One recorder exists: its state is the class's own, made by Create at
// engine start-up and freed by Destroy at close; every operation does
// nothing without it.
class CVCRManager
{
public:
    enum : uint32_t
    {
        State_Idle = 0,
        State_Recording = 1,
        State_Rewinding = 3,
        State_RewindStopping = 4,
        State_RewindEnded = 5,
        State_Paused = 6,
    };
    static constexpr uint32_t RingSize = 26;
    static constexpr int64_t IntervalLength = 500000;
    static constexpr int64_t LongestSpan = 9000000;

    static void Create();
    static void Destroy();
    static bool Exists() { return m_pl_Ring != nullptr; }

    static bool IsRecording() { return m_ul_State == State_Recording; }
    // While a rewind plays, the recorder drives the recorded objects.
    static bool IsRewinding()
    {
        return m_ul_State == State_Rewinding || m_ul_State == State_RewindStopping || m_ul_State == State_RewindEnded;
    }
    static bool IsPaused() { return m_ul_State == State_Paused; }
    static uint32_t GetState() { return m_ul_State; }

    static void Reset();
    // Reset of all worlds: the history starts again.
    static void Restart();
    static void StartRecording();
    static void Pause();
    static void ResumeRecording();
    static void Stop();
    static void StartRewind();
    static void StopRewind();
    // From the world update while rewinding.
    static void RewindFrame();
    static void EndRewind();
    // Once a frame from the engine frame while recording.
    static void RecordFrame();
    // Removes a span from the recorded history, not below 0. Returns 1.
    static int32_t ConsumeTime(int64_t span);

    static void AddObjectTrack(OBJ_tdst_GameObject* object);
    static void RemoveObject(OBJ_tdst_GameObject* object);
    // The object's track records nothing more; its history stays.
    static void StopObjectTrack(OBJ_tdst_GameObject* object);
    static void MarkObjectKey(OBJ_tdst_GameObject* object);
    static void RecordActionChange(OBJ_tdst_GameObject* object);
    // The action start as the action code records it.
    static void RecordActionKey(OBJ_tdst_GameObject* object) { RecordActionChange(object); }
    static void MarkDiscontinuity(OBJ_tdst_GameObject* object);
    static void ClearTracks();
    // Plays every track by a step in seconds (negative while rewinding).
    static void PlayTracks(float step);

    // Set and read by the rewind built-ins and the sound binding.
    static float m_f_RewindSpeed;
    // Seconds given by the animation player to the next action key.
    static float m_f_ActionTimeOffset;

    // An object the scripts keep with the recorder; the recorder never reads it.
    static OBJ_tdst_GameObject* GetReferenceObject() { return m_pst_ReferenceObject; }
    static void SetReferenceObject(OBJ_tdst_GameObject* object) { m_pst_ReferenceObject = object; }

    static int64_t GetRecordedSpan() { return m_ll_RecordedSpan; }
    static int64_t GetSampleTime() { return m_ll_SampleTime; }
    // Moves the sample time on by a span the game clock skipped (a pause).
    static void ShiftSampleTime(int64_t span) { m_ll_SampleTime += span; }
    static int64_t GetRewindStep() { return m_ll_RewindStep; }
    static uint32_t GetRingIndex() { return m_ul_RingIndex; }
    static const int32_t* GetRing() { return m_pl_Ring; }
    static const std::vector<CVCRTrack*>& GetTracks() { return m_Tracks; }
    static float GetTrackTimeScale() { return m_f_TrackTimeScale; }

private:
    static CVCRTrack* FindTrack(const OBJ_tdst_GameObject* object);
    static bool CheckTracks();
    static void CloseInterval();
    static void RestoreObjects();

    static int64_t m_ll_SampleTime;
    static int64_t m_ll_PauseTime;
    static int32_t* m_pl_Ring; // RingSize intervals in milliseconds
    static uint32_t m_ul_RingIndex;
    static int64_t m_ll_RemainingInterval;
    static int64_t m_ll_RewindStep;
    static int64_t m_ll_RecordedSpan;
    static float m_f_TrackTimeScale;
    static uint32_t m_ul_TimeUnit;
    static uint32_t m_ul_SampleDue;
    static uint32_t m_ul_Accumulate;
    static uint32_t m_ul_State;
    static uint32_t m_ul_StateBeforeRewind;
    static std::vector<CVCRTrack*> m_Tracks;
    static int64_t m_ll_LastRewindFrame; // engine time of the last rewind step
    static OBJ_tdst_GameObject* m_pst_ReferenceObject;
};
