// Play states: reset, playing and held, and positioning a list in time.
#include "EVEprivate.h"

#include "OBJstruct.h"

namespace
{
// Moves and measures play positions without playing any event. A position is a pair, the current
// event's index and the seconds spent inside it, so both are set together. TrackOf decides which
// tracks can be addressed, and the loops over a whole list end at the first index it rejects.
// Where a play state is at hand, events are fetched through EVE_GetEvent so that ring tracks count
// from their ring start.
constexpr float FrameSeconds = 1.0f / 60.0f;

// A non-null result means that entry n exists in both the track array and the play-state array, so
// callers index pst_States with n without another check.
EVE_tdst_Track* TrackOf(const EVE_tdst_ListTracks* list, uint32_t n)
{
    const EVE_tdst_ListTracksData* d = list ? list->pst_Data.Get() : nullptr;
    if (!d || n >= d->uw_NumTracks || !list->pst_States || n >= list->uw_NumStates)
        return nullptr;
    return &d->pst_AllTracks.Get()[n];
}

float Seconds(const EVE_tdst_Event* e)
{
    return e->uw_NumFrames / 60.0f;
}
} // namespace

// Replaces all flags, so Held and Entered are dropped and only an AutoPlay track is left playing.
// The value word stays, which keeps a ring's capacity and start.
void EVE_ResetTrackState(EVE_tdst_ListTracks* list, uint32_t n)
{
    const EVE_tdst_Track* track = TrackOf(list, n);
    if (!track)
        return;
    EVE_tdst_TrackState* s = &list->pst_States.Get()[n];
    s->f_Time = 0.0f;
    s->uw_CurrentEvent = 0;
    s->uw_Flags = (track->uw_Flags & EVE_C_TrackFlag_AutoPlay) ? EVE_C_StateFlag_Playing : 0;
}

void EVE_ResetListTracks(EVE_tdst_ListTracks* list)
{
    const EVE_tdst_ListTracksData* d = list ? list->pst_Data.Get() : nullptr;
    for (uint32_t n = 0; d && n < d->uw_NumTracks; n++)
        EVE_ResetTrackState(list, n);
}

// Switching on a track that already plays changes nothing. A stopped one restarts from event 0
// with Held and Entered cleared, while switching off keeps the position.
void EVE_SetTrackPlaying(EVE_tdst_TrackState* s, bool on)
{
    if (!s)
        return;
    if (!on)
    {
        s->uw_Flags &= ~EVE_C_StateFlag_Playing;
        return;
    }
    if (s->uw_Flags & EVE_C_StateFlag_Playing)
        return;
    s->f_Time = 0.0f;
    s->uw_CurrentEvent = 0;
    s->uw_Flags = EVE_C_StateFlag_Playing;
}

void EVE_SetAllTracksPlaying(EVE_tdst_ListTracks* list, bool on)
{
    for (uint32_t n = 0; TrackOf(list, n); n++)
        EVE_SetTrackPlaying(&list->pst_States.Get()[n], on);
}

void EVE_SetTrackHeld(EVE_tdst_TrackState* s, bool on)
{
    if (!s)
        return;
    if (on)
        s->uw_Flags |= EVE_C_StateFlag_Held;
    else
        s->uw_Flags &= ~EVE_C_StateFlag_Held;
}

void EVE_SetAllTracksHeld(EVE_tdst_ListTracks* list, bool on)
{
    for (uint32_t n = 0; TrackOf(list, n); n++)
        EVE_SetTrackHeld(&list->pst_States.Get()[n], on);
}

// Sums the slots directly, as there is no play state here to give a ring start; the order does not
// matter to a total.
uint32_t EVE_GetTrackDurationFrames(const EVE_tdst_ListTracksData* data, uint32_t n)
{
    if (!data || n >= data->uw_NumTracks)
        return 0;
    const EVE_tdst_Track* track = &data->pst_AllTracks.Get()[n];
    uint32_t frames = 0;
    for (uint32_t i = 0; i < track->uw_NumEvents && track->pst_AllEvents; i++)
        frames += track->pst_AllEvents.Get()[i].uw_NumFrames;
    return frames;
}

// Both results are in seconds and stay 0 for an invalid track. With events of 30 and 60 frames,
// current event 1 and 0.25 s inside it, the position is 0.5 + 0.25 = 0.75 and the total 1.5.
void EVE_GetTrackTimes(const EVE_tdst_ListTracks* list, uint32_t n, float* position, float* total)
{
    *position = *total = 0.0f;
    const EVE_tdst_Track* track = TrackOf(list, n);
    if (!track)
        return;
    const EVE_tdst_TrackState* s = &list->pst_States.Get()[n];
    for (uint32_t i = 0; i < track->uw_NumEvents; i++)
    {
        const float d = Seconds(EVE_GetEvent(track, s, i));
        if (i < s->uw_CurrentEvent)
            *position += d;
        *total += d;
    }
    *position += s->f_Time;
}

void EVE_SetListTime(EVE_tdst_ListTracks* list, float time)
{
    for (uint32_t n = 0; TrackOf(list, n); n++)
    {
        const EVE_tdst_Track* track = TrackOf(list, n);
        EVE_tdst_TrackState* s = &list->pst_States.Get()[n];
        if (track->uw_NumEvents == 0)
            continue;
        float left = time;
        uint32_t i = 0;
        // Stops before the last event, which takes whatever time is left, cut to its duration.
        // With events of 30 and 60 frames, 0.5 s lands at the start of event 1, and 9 s at 1.0 s
        // inside it.
        for (; i + 1 < track->uw_NumEvents; i++)
        {
            const float d = Seconds(EVE_GetEvent(track, s, i));
            if (d > left)
                break;
            left -= d;
            // The bit belongs to the track's state, not to the event passed; a time inside the
            // first event leaves it unchanged.
            s->uw_Flags |= EVE_C_StateFlag_Entered;
        }
        const float last = Seconds(EVE_GetEvent(track, s, i));
        s->uw_CurrentEvent = static_cast<uint16_t>(i);
        s->f_Time = left > last ? last : left;
    }
}

void EVE_GoToEnd(EVE_tdst_ListTracks* list)
{
    for (uint32_t n = 0; TrackOf(list, n); n++)
    {
        const EVE_tdst_Track* track = TrackOf(list, n);
        EVE_tdst_TrackState* s = &list->pst_States.Get()[n];
        // An empty track has no last event, and the subtraction below would wrap to 65535.
        if (track->uw_NumEvents == 0)
            continue;
        s->uw_CurrentEvent = static_cast<uint16_t>(track->uw_NumEvents - 1);
        s->f_Time = Seconds(EVE_GetEvent(track, s, s->uw_CurrentEvent));
    }
}

int32_t EVE_FindEventOfType(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, uint16_t nibble,
                            float* startTime)
{
    float t = 0.0f;
    for (uint32_t i = 0; track && i < track->uw_NumEvents; i++)
    {
        const EVE_tdst_Event* e = EVE_GetEvent(track, state, i);
        // The label is compared in place, so callers pass 0x3000 rather than 3. The Recorded bit,
        // 0x1000, lies inside the label mask and counts as part of the label. The start time is
        // written only on a match.
        if ((e->uw_Flags & EVE_C_EventFlag_Label) == nibble &&
            !(e->uw_Flags & (EVE_C_EventFlag_GoTo | EVE_C_EventFlag_JumpAll)))
        {
            if (startTime)
                *startTime = t;
            return static_cast<int32_t>(i);
        }
        t += Seconds(e);
    }
    return -1;
}

// A time on a boundary belongs to the later event. With 30-frame events, 0.49 s is 0.01 s short of
// the boundary, under one frame, and gives event 1 at time 0.
uint32_t EVE_TimeToEventIndex(const EVE_tdst_Track* track, const EVE_tdst_TrackState* state, float* time)
{
    if (!track || track->uw_NumEvents == 0)
    {
        *time = 0.0f;
        return 0;
    }
    const uint32_t last = track->uw_NumEvents - 1u;
    float t = *time;
    for (uint32_t i = 0; i < last; i++)
    {
        const float d = Seconds(EVE_GetEvent(track, state, i));
        if (t < d)
        {
            // Less than a frame left: the start of the next event.
            if (d - t < FrameSeconds)
            {
                *time = 0.0f;
                return i + 1;
            }
            *time = t;
            return i;
        }
        t -= d;
    }
    // No event follows the last one, so a time past its end or within a frame of it becomes its
    // full duration.
    const float d = Seconds(EVE_GetEvent(track, state, last));
    *time = (t >= d || d - t < FrameSeconds) ? d : t;
    return last;
}

void EVE_ResetListTracks(OBJ_tdst_GameObject* o)
{
    if (o && o->pst_Extended)
        EVE_ResetListTracks(o->pst_Extended->pst_Events.Get());
}
