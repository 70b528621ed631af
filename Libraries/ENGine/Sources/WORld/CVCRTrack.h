// One recorded object of the rewind recorder: a list of ring event tracks,
// one per recorded channel, and the clocks of its last keys.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct EVE_tdst_ListTracks;
struct EVE_tdst_Event;

class CVCRTrack
{
public:
    // Channel flags, in track order within the list.
    enum : uint32_t
    {
        Channel_Position = 0x1,
        Channel_Rotation = 0x2,
        Channel_Action = 0x4,
        Channel_AnimState = 0x8,
        Channel_Dynamics = 0x10,
        Channel_Hierarchy = 0x20,
        Channel_Events = 0x40,
        Channel_ScriptOnly = 0x80,
        Channel_Rope = 0x100,
        Channel_Springs = 0x200,
        Channel_Blend = 0x400,
        Channel_ActionKit = 0x800,
        Channel_HierarchyKey = 0x1000,
        Channel_Instancer = 0x2000,
    };
    static constexpr uint16_t FirstRing = 151;
    static constexpr uint16_t SecondRing = 27;
    static constexpr int64_t SamplePeriod = 100000;
    static constexpr uint16_t LongestKey = 65000;

    // Builds the track; false when the object has no channel.
    bool Init(OBJ_tdst_GameObject* object);
    void Free();

    void WriteActionKey(float offset);
    void WriteActionKitKey();
    void WriteHierarchyKey();
    // One recorded frame: sample frames and interval frames (with the
    // interval just stored, in milliseconds).
    void RecordFrame(bool intervalSample, int32_t interval);
    // Closes the open keys when the recorder closes an interval.
    void CloseKeys(int32_t interval);
    // After a rewind: the history after the current keys is cut.
    void Rearm();
    // Back to the first keys (reset of all worlds).
    void Restart();
    // Plays every channel by a player step.
    void Play(float playerStep, bool lastRewindFrame);

    bool HasChannels() const { return m_ul_Channels && !(m_ul_Channels & Channel_ScriptOnly); }
    // The list's track of a channel; -1 when absent.
    int32_t TrackOf(uint32_t channel) const;

    int64_t m_ll_RecordedTime;
    int64_t m_ll_SampleClock;
    int64_t m_ll_ActionClock;
    int64_t m_ll_ActionKitClock;
    int64_t m_ll_HierarchyClock;
    OBJ_tdst_GameObject* m_pst_Object;
    EVE_tdst_ListTracks* m_pst_List;
    uint32_t m_ul_Channels;
    EVE_tdst_Event* m_pst_AnimStateEvent;
    uint32_t m_ul_Discontinuity;
    uint32_t m_ul_Stopped; // frozen by the scripts: no more keys

private:
    // Closes the channel's last key at d and appends one of the given
    // duration holding the object's current state.
    void AppendKey(uint32_t channel, int64_t lastDuration, uint16_t duration);
    void WriteClockedKey(uint32_t channel, int64_t* clock, float offset);
    uint32_t LastFather() const;
};
