// The recorded channels of one object: building the ring tracks, writing
// keys while recording, cutting the history after a rewind, and playing the
// channels back.
#include "CVCRTrack.h"

#include "AIobject.h"
#include "ANImain.h"
#include "CVCRManager.h"
#include "Events/EVErecord.h"
#include "MDFmodifier.h"
#include "OBJhierarchy.h"
#include "OBJstruct.h"
#include "PCClock.h"

#include <cstring>

namespace
{
// Records one object's state as timed keys in ring event tracks and plays those keys back. Init
// picks the channels from the object's recording flags and builds one track per channel in table
// order, which TrackOf later turns back into an index. While recording, a new key gets a
// provisional length; its channel's clock or the interval length supplies the real one when the
// key is closed. Play moves the tracks by a step. After a rewind, Rearm cuts what lies beyond the
// current keys and sets the clocks back, so that RecordFrame can continue from there.
struct ChannelInfo
{
    uint32_t ul_Channel;
    uint16_t uw_Type;
    uint16_t uw_Kind;      // recorded kind, or key flags of a key channel
    uint16_t uw_Recording; // the recording flag that asks for it
};

// Track order: the first group (rings of 151), then the second (rings of 27).
constexpr ChannelInfo FirstGroup[] = {
    {CVCRTrack::Channel_Action, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Action, 0x0400},
    {CVCRTrack::Channel_Blend, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Blend, 0x0080},
    {CVCRTrack::Channel_ActionKit, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Secondary, 0x0002},
    {CVCRTrack::Channel_HierarchyKey, EVE_C_EventFlag_Recorded, EVE_C_Recorded_HierarchyKey, 0x0001},
    {CVCRTrack::Channel_Position, EVE_C_EventFlag_Keys, 0x0001, 0x0100},
    {CVCRTrack::Channel_Rotation, EVE_C_EventFlag_Keys, 0x0010, 0x0200},
    {CVCRTrack::Channel_Springs, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Springs, 0x0040},
};
// RecordFrame keys these channels once per interval, not once per sample, so 27 keys mark both
// ends of 26 intervals, the size of the manager's ring.
constexpr ChannelInfo SecondGroup[] = {
    {CVCRTrack::Channel_AnimState, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Player, 0x1000},
    {CVCRTrack::Channel_Dynamics, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Dynamics, 0x2000},
    {CVCRTrack::Channel_Hierarchy, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Hierarchy, 0x4000},
    {CVCRTrack::Channel_Events, EVE_C_EventFlag_Snapshot, 0, 0x8000},
    {CVCRTrack::Channel_Rope, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Rope, 0x0020},
    {CVCRTrack::Channel_Instancer, EVE_C_EventFlag_Recorded, EVE_C_Recorded_Instancer, 0x0020},
};
// Stands for "no father". It must differ from 0, which LastFather returns for an empty track, so
// that RecordFrame sees a change and writes a first key even for an object without a father.
constexpr uint32_t Marker = 0xDEADBABEu;
// Microseconds after which RecordFrame writes a new key even if nothing changed: 30 s here and 5 s
// below. Both stay under the 65 s cap on a key's length.
constexpr int64_t ActionKitAge = 30000000;
constexpr int64_t HierarchyAge = 5000000;

// Null for a flag found in neither table, such as Channel_ScriptOnly. AppendKey can use the result
// unchecked because TrackOf has already found the channel in a table.
const ChannelInfo* Info(uint32_t channel)
{
    for (const ChannelInfo& c : FirstGroup)
        if (c.ul_Channel == channel)
            return &c;
    for (const ChannelInfo& c : SecondGroup)
        if (c.ul_Channel == channel)
            return &c;
    return nullptr;
}

int64_t Now()
{
    return g_PCClock.m_ll_TotalMicroseconds;
}

// Milliseconds of a key, capped at the longest key.
uint16_t KeyLength(int64_t microseconds)
{
    // The cap keeps the 16-bit cast from wrapping: 70 s is 70000 ms, which would wrap to 4464 and
    // is stored as 65000 instead. The division drops the fraction, so 1999 microseconds give 1,
    // and a zero or negative span gives 0.
    if (microseconds >= int64_t(CVCRTrack::LongestKey) * 1000)
        return CVCRTrack::LongestKey;
    return microseconds > 0 ? static_cast<uint16_t>(microseconds / 1000) : 0;
}
uint16_t Capped(int64_t milliseconds)
{
    if (milliseconds >= CVCRTrack::LongestKey)
        return CVCRTrack::LongestKey;
    return milliseconds > 0 ? static_cast<uint16_t>(milliseconds) : 0;
}

uint32_t CurrentFather(const OBJ_tdst_GameObject* o)
{
    const OBJ_tdst_Hierarchy* h = OBJ_pst_GetHierarchy(o);
    return (h && h->pst_Father) ? h->pst_Father.Raw() : Marker;
}

// The event holds its block as a 32-bit address. Code below relies on the block's layout: a 16-bit
// size at byte 0 and the values from byte 4 on.
uint8_t* BlockOf(const EVE_tdst_Event* e)
{
    return host::FromAddr32<uint8_t>(e->ul_Data);
}

// The sampled-channel order of playback, with the local-key switch off for
// the channels that are applied in world space.
constexpr uint32_t PlayOrderWorld[] = {CVCRTrack::Channel_HierarchyKey, CVCRTrack::Channel_Position,
                                       CVCRTrack::Channel_Rotation, CVCRTrack::Channel_Springs};
constexpr uint32_t PlayOrderLate[] = {CVCRTrack::Channel_AnimState, CVCRTrack::Channel_Dynamics,
                                      CVCRTrack::Channel_Hierarchy, CVCRTrack::Channel_Events,
                                      CVCRTrack::Channel_Rope,      CVCRTrack::Channel_Instancer};
} // namespace

// The index is the number of present channels that come earlier in the tables, whatever the flag
// values are. With Position, Rotation, Blend and AnimState recorded, Blend is 0, Position 1,
// Rotation 2 and AnimState 3.
int32_t CVCRTrack::TrackOf(uint32_t channel) const
{
    if (!(m_ul_Channels & channel) || !m_pst_List)
        return -1;
    int32_t n = 0;
    for (const ChannelInfo& c : FirstGroup)
    {
        if (c.ul_Channel == channel)
            return n;
        n += (m_ul_Channels & c.ul_Channel) ? 1 : 0;
    }
    for (const ChannelInfo& c : SecondGroup)
    {
        if (c.ul_Channel == channel)
            return n;
        n += (m_ul_Channels & c.ul_Channel) ? 1 : 0;
    }
    return -1;
}

bool CVCRTrack::Init(OBJ_tdst_GameObject* o)
{
    // Clears the members without freeing anything, so a track that still owns a list must go
    // through Free before another Init.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    m_ll_SampleClock = m_ll_ActionClock = m_ll_ActionKitClock = m_ll_HierarchyClock = Now();
    if (!o || !o->pst_Extended)
        return false;
    // Script-only recording gives way to any other recording flag, for good.
    if ((o->pst_Extended->uw_FlagsB & 0x0800) && (o->pst_Extended->uw_FlagsB & 0xF7E3))
        o->pst_Extended->uw_FlagsB &= uint16_t(~0x0800);
    // Read after the clean-up above, so 0x0800 is left only when it stands alone: 0xF7E3 is the
    // union of all the recording flags in both tables. Such an object gets a track without a list,
    // and HasChannels is false for it.
    const uint16_t flags = o->pst_Extended->uw_FlagsB;
    if (flags & 0x0800)
    {
        m_ul_Channels = Channel_ScriptOnly;
        m_pst_Object = o;
        return true;
    }
    // Rope and instancer share recording flag 0x0020, so the object's modifiers decide between
    // them. Rope wins when both are present; with neither, the flag adds no channel.
    const bool rope = MDF_b_HasModifierType(o, 20);
    const bool instancer = !rope && MDF_b_HasModifierType(o, 31);
    uint16_t first = 0, second = 0;
    for (const ChannelInfo& c : FirstGroup)
        if (flags & c.uw_Recording)
        {
            m_ul_Channels |= c.ul_Channel;
            first++;
        }
    for (const ChannelInfo& c : SecondGroup)
    {
        if (!(flags & c.uw_Recording) || (c.ul_Channel == Channel_Rope && !rope) ||
            (c.ul_Channel == Channel_Instancer && !instancer))
            continue;
        m_ul_Channels |= c.ul_Channel;
        second++;
    }
    if (!m_ul_Channels)
        return false;
    m_pst_Object = o;
    m_pst_List = EVE_CreateListTracks(first, FirstRing, second, SecondRing);
    EVE_tdst_Track* tracks = m_pst_List->pst_Data->pst_AllTracks;
    uint32_t t = 0;
    // Tracks are set up in the order TrackOf counts them, and t runs on into the second loop.
    // Another order here would make TrackOf return a different channel's track.
    for (const ChannelInfo& c : FirstGroup)
        if (m_ul_Channels & c.ul_Channel)
            EVE_PreallocTrackEvent(m_pst_List, &tracks[t++], c.uw_Type, c.uw_Kind, o);
    for (const ChannelInfo& c : SecondGroup)
        if (m_ul_Channels & c.ul_Channel)
            EVE_PreallocTrackEvent(m_pst_List, &tracks[t++], c.uw_Type, c.uw_Kind, o);
    return true;
}

void CVCRTrack::Free()
{
    // A script-only track owns no list. Clearing the members afterwards means a second call finds
    // no channels and frees nothing.
    if (HasChannels())
        EVE_FreeListTracks(m_pst_List);
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

void CVCRTrack::AppendKey(uint32_t channel, int64_t lastDuration, uint16_t duration)
{
    const int32_t t = TrackOf(channel);
    if (t < 0)
        return;
    EVE_tdst_Track* track = &m_pst_List->pst_Data->pst_AllTracks.Get()[t];
    EVE_tdst_TrackState* state = &m_pst_List->pst_States.Get()[t];
    // A negative lastDuration leaves the previous key's length alone, for callers that have
    // already set it.
    if (lastDuration >= 0 && track->uw_NumEvents)
        EVE_GetEvent(track, state, track->uw_NumEvents - 1u)->uw_NumFrames = Capped(lastDuration);
    EVE_tdst_Event* e = EVE_AppendEvent(track, state, track->uw_NumEvents);
    if (!e)
        return;
    e->uw_NumFrames = duration;
    uint8_t* block = BlockOf(e);
    switch (Info(channel)->uw_Type)
    {
    case EVE_C_EventFlag_Keys:
        EVE_CaptureKeys(m_pst_Object, block);
        break;
    case EVE_C_EventFlag_Snapshot:
        EVE_CaptureSnapshot(m_pst_Object, block);
        break;
    default:
        EVE_CaptureRecorded(m_pst_Object, block);
        break;
    }
}

void CVCRTrack::WriteClockedKey(uint32_t channel, int64_t* clock, float offset)
{
    if (!(m_ul_Channels & channel) || !HasChannels())
        return;
    // A positive offset places the change in the past. With the clock at 1000000, now at 3000000
    // and an offset of 0.5 s, the old key gets 1500 ms and the clock becomes 2500000, so the new
    // key already counts as half a second old.
    const int64_t shift = static_cast<int64_t>(offset * 1000000.0f);
    const int64_t d = Now() - *clock - shift;
    *clock = Now() - shift;
    AppendKey(channel, KeyLength(d), 0);
}

void CVCRTrack::WriteActionKey(float offset)
{
    WriteClockedKey(Channel_Action, &m_ll_ActionClock, offset);
}

void CVCRTrack::WriteActionKitKey()
{
    WriteClockedKey(Channel_ActionKit, &m_ll_ActionKitClock, 0.0f);
}

void CVCRTrack::WriteHierarchyKey()
{
    WriteClockedKey(Channel_HierarchyKey, &m_ll_HierarchyClock, 0.0f);
}

// Needs the hierarchy key channel to be present, since the track index is used unchecked;
// RecordFrame tests the flag first.
uint32_t CVCRTrack::LastFather() const
{
    const int32_t t = TrackOf(Channel_HierarchyKey);
    const EVE_tdst_Track* track = &m_pst_List->pst_Data->pst_AllTracks.Get()[t];
    if (!track->uw_NumEvents)
        return 0;
    const EVE_tdst_Event* e = EVE_GetEvent(track, &m_pst_List->pst_States.Get()[t], track->uw_NumEvents - 1u);
    uint32_t father;
    std::memcpy(&father, BlockOf(e) + 4, 4);
    return father;
}

void CVCRTrack::RecordFrame(bool intervalSample, int32_t interval)
{
    if (!HasChannels() || m_ul_Stopped)
        return;
    const int64_t now = Now();
    m_ll_RecordedTime += g_PCClock.m_ll_FrameMicroseconds;
    // A key is due every 100 ms, but a jump or the end of an interval forces one early, so that
    // interval boundaries always fall on a sample.
    bool sample = now >= m_ll_SampleClock + SamplePeriod || m_ul_Discontinuity || intervalSample;
    int64_t length = 0;
    if (sample)
    {
        // Length in milliseconds of the sample now ending, taken before the clock moves on. The
        // sampled channels share this one clock.
        length = (now - m_ll_SampleClock) / 1000;
        m_ll_SampleClock = now;
    }
    if (sample)
        AppendKey(Channel_Blend, length, 1);
    if ((m_ul_Channels & Channel_ActionKit) && now > m_ll_ActionKitClock + ActionKitAge)
        WriteActionKitKey();
    // The flag test must come first because LastFather needs the channel. A new father is caught
    // in the frame it appears.
    if ((m_ul_Channels & Channel_HierarchyKey) &&
        (CurrentFather(m_pst_Object) != LastFather() || now > m_ll_HierarchyClock + HierarchyAge))
    {
        AppendKey(Channel_HierarchyKey, (now - m_ll_HierarchyClock) / 1000, 1);
        m_ll_HierarchyClock = now;
        // A change of father also forces position and rotation keys in this frame, so that their
        // values match the new father. If the last sample was 40 ms ago, the length is 40.
        if (!sample)
        {
            sample = true;
            length = (now - m_ll_SampleClock) / 1000;
            m_ll_SampleClock = now;
        }
    }
    if (sample)
        for (uint32_t channel : {uint32_t(Channel_Position), uint32_t(Channel_Rotation)})
        {
            const int32_t t = TrackOf(channel);
            if (t < 0)
                continue;
            EVE_tdst_Track* track = &m_pst_List->pst_Data->pst_AllTracks.Get()[t];
            EVE_tdst_TrackState* state = &m_pst_List->pst_States.Get()[t];
            if (m_ul_Discontinuity && track->uw_NumEvents)
            {
                // A jump: the old value again with no duration, so that
                // playback does not blend across it.
                EVE_tdst_Event* last = EVE_GetEvent(track, state, track->uw_NumEvents - 1u);
                last->uw_NumFrames = Capped(length);
                // The block is copied out before the append, so the old values do not depend on
                // what the append does to the ring. The size at the front of the block limits the
                // copy, to 128 bytes at most.
                const uint8_t* from = BlockOf(last);
                uint16_t size;
                std::memcpy(&size, from, 2);
                uint8_t copy[128];
                std::memcpy(copy, from, size <= sizeof copy ? size : sizeof copy);
                EVE_tdst_Event* e = EVE_AppendEvent(track, state, track->uw_NumEvents);
                e->uw_NumFrames = 0;
                std::memcpy(BlockOf(e), copy, size <= sizeof copy ? size : sizeof copy);
                // The -1 keeps the copy's zero length. Passing the length here would hold the old
                // value for a second time and lengthen the track.
                AppendKey(channel, -1, 1);
            }
            else
                AppendKey(channel, length, 1);
        }
    // Cleared only after the loop, because position and rotation must both see the jump.
    m_ul_Discontinuity = 0;
    if (sample)
        AppendKey(Channel_Springs, length, 1);
    // The interval just stored becomes the length of each channel's previous key, and the new key
    // opens the next interval. AppendKey skips the channels this object lacks.
    if (intervalSample)
        for (const ChannelInfo& c : SecondGroup)
            AppendKey(c.ul_Channel, interval, 1);
}

void CVCRTrack::CloseKeys(int32_t interval)
{
    if (!HasChannels())
        return;
    const int64_t now = Now();
    const struct
    {
        uint32_t channel;
        int64_t clock;
    } clocked[] = {{Channel_Action, m_ll_ActionClock},          {Channel_ActionKit, m_ll_ActionKitClock},
                   {Channel_HierarchyKey, m_ll_HierarchyClock}, {Channel_Blend, m_ll_SampleClock},
                   {Channel_Springs, m_ll_SampleClock},         {Channel_Position, m_ll_SampleClock},
                   {Channel_Rotation, m_ll_SampleClock}};
    // Gives each open key its length up to now. The action, action kit and hierarchy clocks are
    // not moved, so if recording goes on, the next key measures its predecessor from the same
    // start and overwrites this length.
    for (const auto& c : clocked)
    {
        const int32_t t = TrackOf(c.channel);
        if (t < 0)
            continue;
        EVE_tdst_Track* track = &m_pst_List->pst_Data->pst_AllTracks.Get()[t];
        if (track->uw_NumEvents)
            EVE_GetEvent(track, &m_pst_List->pst_States.Get()[t], track->uw_NumEvents - 1u)->uw_NumFrames =
                KeyLength(now - c.clock);
    }
    // Position and rotation also get a key of zero length with the current values, which fixes
    // where the object stands at the cut. The -1 preserves the lengths set just above.
    AppendKey(Channel_Position, -1, 0);
    AppendKey(Channel_Rotation, -1, 0);
    // These keys have no clock of their own; the caller's interval length closes them.
    for (const ChannelInfo& c : SecondGroup)
    {
        const int32_t t = TrackOf(c.ul_Channel);
        if (t < 0)
            continue;
        EVE_tdst_Track* track = &m_pst_List->pst_Data->pst_AllTracks.Get()[t];
        if (track->uw_NumEvents)
            EVE_GetEvent(track, &m_pst_List->pst_States.Get()[t], track->uw_NumEvents - 1u)->uw_NumFrames =
                Capped(interval);
    }
    // The samples were closed at this moment, so the next sample has to be measured from here.
    m_ll_SampleClock = now;
    m_ul_Discontinuity = 0;
}

void CVCRTrack::Rearm()
{
    if (!HasChannels())
        return;
    const int64_t now = Now();
    const float scale = CVCRManager::GetTrackTimeScale();
    EVE_tdst_ListTracksData* data = m_pst_List->pst_Data;
    for (uint32_t t = 0; t < data->uw_NumTracks; t++)
    {
        EVE_tdst_Track* track = &data->pst_AllTracks.Get()[t];
        EVE_tdst_TrackState* state = &m_pst_List->pst_States.Get()[t];
        // Keeps the current key and drops those after it: with current event 12, 13 keys remain.
        // An empty track stays at 0.
        if (track->uw_NumEvents)
            track->uw_NumEvents = static_cast<uint16_t>(state->uw_CurrentEvent + 1);
    }
    // Each clock goes back by the played part of its channel's current key,
    // so that recording continues that key.
    const auto clockOf = [&](uint32_t channel)
    {
        // f_Time is in track time, so dividing by the scale gives seconds. With a scale of 60, a
        // played time of 15 puts the clock 250000 microseconds before now. An absent channel
        // simply starts at now.
        const int32_t t = TrackOf(channel);
        const float played = t < 0 ? 0.0f : m_pst_List->pst_States.Get()[t].f_Time;
        return now - static_cast<int64_t>(played / scale * 1000000.0f);
    };
    m_ll_ActionClock = clockOf(Channel_Action);
    m_ll_ActionKitClock = clockOf(Channel_ActionKit);
    m_ll_HierarchyClock = clockOf(Channel_HierarchyKey);
    // One clock serves four channels, so it is taken from the first of them that the object
    // records.
    m_ll_SampleClock = clockOf((m_ul_Channels & Channel_Position)   ? Channel_Position
                               : (m_ul_Channels & Channel_Rotation) ? Channel_Rotation
                               : (m_ul_Channels & Channel_Blend)    ? Channel_Blend
                                                                    : Channel_Springs);
    // The event may lie in the part just cut, and its slot can be filled again by recording.
    // Without it, Play falls back to the action track.
    m_pst_AnimStateEvent = nullptr;
}

void CVCRTrack::Restart()
{
    if (!HasChannels())
        return;
    const int64_t now = Now();
    m_ll_SampleClock = m_ll_ActionClock = m_ll_ActionKitClock = m_ll_HierarchyClock = now;
    EVE_tdst_ListTracksData* data = m_pst_List->pst_Data;
    if (const int32_t t = TrackOf(Channel_Action); t >= 0)
    {
        // Every action key back to "no action".
        const EVE_tdst_Track* track = &data->pst_AllTracks.Get()[t];
        const uint16_t capacity = EVE_uw_RingCapacity(&m_pst_List->pst_States.Get()[t]);
        const int32_t none[3] = {-1, -1, -1};
        const float speed = -1.0f;
        // Runs over the ring's capacity and not its event count, so slots that hold no live key
        // are reset too. Bytes 4 to 15 take the three -1 values and bytes 16 to 19 the speed.
        for (uint32_t i = 0; i < capacity; i++)
        {
            uint8_t* block = BlockOf(&track->pst_AllEvents.Get()[i]);
            std::memcpy(block + 4, none, sizeof none);
            std::memcpy(block + 16, &speed, 4);
        }
    }
    // Empties the tracks but keeps their preallocated events and capacity. This must come before
    // the writes below, so that their keys become event 0.
    for (uint32_t t = 0; t < data->uw_NumTracks; t++)
    {
        EVE_tdst_TrackState* state = &m_pst_List->pst_States.Get()[t];
        data->pst_AllTracks.Get()[t].uw_NumEvents = 0;
        state->uw_CurrentEvent = 0;
        state->f_Time = 0.0f;
        EVE_SetRing(state, EVE_uw_RingCapacity(state), 0);
    }
    // Gives these channels a key to start from, since they are otherwise written only on a change
    // or after a long wait. The sampled channels get theirs from RecordFrame.
    WriteActionKey(0.0f);
    WriteActionKitKey();
    WriteHierarchyKey();
}

void CVCRTrack::Play(float playerStep, bool lastRewindFrame)
{
    EVE_tdst_ListTracksData* data = m_pst_List->pst_Data;
    const auto play = [&](uint32_t channel)
    {
        const int32_t t = TrackOf(channel);
        if (t < 0)
            return;
        EVE_PlayTrackWithTime(m_pst_Object, data, &m_pst_List->pst_States.Get()[t], &data->pst_AllTracks.Get()[t],
                              playerStep);
    };
    play(Channel_Blend);
    // The event was stored by an earlier call, because AnimState plays further down. The restore
    // takes the place of the action track for this frame.
    if (lastRewindFrame && (m_ul_Channels & Channel_AnimState) && m_pst_AnimStateEvent)
    {
        // The last rewind frame restarts the animation from its saved state.
        const uint8_t* values = BlockOf(m_pst_AnimStateEvent) + 4;
        ANI_RestoreRecorded(m_pst_Object, EVE_C_Recorded_Player, values, values, 0.0f, 0.0f);
    }
    else
        play(Channel_Action);
    play(Channel_ActionKit);
    // The switch is global, so its old value is put back once the world-space channels have
    // played; otherwise other tracks would be played with it off.
    const int32_t localKeys = EVE_gi_LocalKeys;
    EVE_gi_LocalKeys = 0;
    for (uint32_t channel : PlayOrderWorld)
        play(channel);
    // For the first main actor, the local matrix is computed again after the keys applied in world
    // space have moved it, and before the late channels play.
    if (m_pst_Object == AI_gapst_MainActors[0])
        OBJ_ComputeLocalMatrix(m_pst_Object);
    EVE_gi_LocalKeys = localKeys;
    for (uint32_t channel : PlayOrderLate)
    {
        play(channel);
        // Remembers the state event reached by this step, so that the last rewind frame can
        // restore from it.
        if (channel == Channel_AnimState)
            if (const int32_t t = TrackOf(channel); t >= 0)
                m_pst_AnimStateEvent = EVE_GetEvent(&data->pst_AllTracks.Get()[t], &m_pst_List->pst_States.Get()[t],
                                                    m_pst_List->pst_States.Get()[t].uw_CurrentEvent);
    }
}
