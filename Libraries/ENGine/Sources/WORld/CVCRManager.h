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

    // The one recorder, made at engine start-up and freed at close; null
    // outside.
    static CVCRManager* Create();
    static void Destroy();
    static CVCRManager* Get() { return ms_pInstance; }

    // What object code and the world update ask, with or without a recorder.
    static void AddObjectTrack(OBJ_tdst_GameObject* object);
    static void RemoveObjectTrack(OBJ_tdst_GameObject* object);
    static bool IsRewinding();
    static void RewindFrame();

    bool IsRecording() const { return m_ul_State == State_Recording; }
    bool IsPaused() const { return m_ul_State == State_Paused; }
    uint32_t GetState() const { return m_ul_State; }

    void Reset();
    void Restart();
    void StartRecording();
    void Pause();
    void ResumeRecording();
    void Stop();
    void StartRewind();
    void StopRewind();
    void DoRewindFrame();
    void EndRewind();
    // Once a frame from the engine frame while recording.
    void RecordFrame();
    // Removes a span from the recorded history, not below 0. Returns 1.
    int32_t ConsumeTime(int64_t span);

    void AddObject(OBJ_tdst_GameObject* object);
    void RemoveObject(OBJ_tdst_GameObject* object);
    void MarkObjectKey(OBJ_tdst_GameObject* object);
    void RecordActionChange(OBJ_tdst_GameObject* object);
    void MarkDiscontinuity(OBJ_tdst_GameObject* object);
    void ClearTracks();
    // Plays every track by a step in seconds (negative while rewinding).
    void PlayTracks(float step);

    float m_f_RewindSpeed = 1.0f;
    float m_f_ActionTimeOffset = 0.0f; // seconds, for the next action key

    // Read by tests and the rewind built-ins.
    int64_t GetRecordedSpan() const { return m_ll_RecordedSpan; }
    int64_t GetSampleTime() const { return m_ll_SampleTime; }
    int64_t GetRewindStep() const { return m_ll_RewindStep; }
    uint32_t GetRingIndex() const { return m_ul_RingIndex; }
    const int32_t* GetRing() const { return m_pl_Ring; }
    const std::vector<CVCRTrack*>& GetTracks() const { return m_Tracks; }
    float GetTrackTimeScale() const { return m_f_TrackTimeScale; }

private:
    CVCRManager();
    ~CVCRManager();
    CVCRTrack* FindTrack(const OBJ_tdst_GameObject* object) const;
    bool CheckTracks();
    void CloseInterval();
    void RestoreObjects();

    static CVCRManager* ms_pInstance;

    int64_t m_ll_SampleTime = 0;
    int64_t m_ll_PauseTime = 0;
    int32_t* m_pl_Ring = nullptr;
    uint32_t m_ul_RingIndex = 0;
    int64_t m_ll_RemainingInterval = 0;
    int64_t m_ll_RewindStep = 16666;
    int64_t m_ll_RecordedSpan = 0;
    float m_f_TrackTimeScale = 1000.0f / 60.0f;
    uint32_t m_ul_TimeUnit = 1000;
    uint32_t m_ul_SampleDue = 0;
    uint32_t m_ul_Accumulate = 0;
    uint32_t m_ul_State = State_Idle;
    uint32_t m_ul_StateBeforeRewind = State_Idle;
    std::vector<CVCRTrack*> m_Tracks;
};
