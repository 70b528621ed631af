// Event-track built-ins: starting, stopping, holding and resetting an
// object's tracks, asking whether they still play, and putting them at a
// time, at their end or on the music.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_list.h"

#include "Events/EVEtracks.h"
#include "OBJstruct.h"
#include "SOUNDbinding.h"

namespace
{
// Moves and queries the play states of an object's event tracks. ListOf gives a list only when its
// data and states both exist, so code that has a list may follow either pointer, and StateOf
// narrows it to one track by number. List-wide operations hand ListOf's result, null included, to
// the EVE functions, while single-track ones do the same with StateOf's.
EVE_tdst_ListTracks* ListOf(const OBJ_tdst_GameObject* o)
{
    if (!o || !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Events) || !o->pst_Extended)
        return nullptr;
    EVE_tdst_ListTracks* list = o->pst_Extended->pst_Events.Get();
    return list && list->pst_Data && list->pst_States ? list : nullptr;
}

// The play state of track n; none past the track count.
EVE_tdst_TrackState* StateOf(const OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_tdst_ListTracks* list = ListOf(o);
    // Track data and play states have separate counts and n must lie below both: with 5 tracks and
    // 3 states, n = 3 is refused.
    if (!list || n < 0 || n >= list->pst_Data->uw_NumTracks || n >= list->uw_NumStates)
        return nullptr;
    return &list->pst_States.Get()[n];
}

void AI_EVEHoldAllTracks(OBJ_tdst_GameObject* o)
{
    EVE_SetAllTracksHeld(ListOf(o), true);
}

void AI_EVEUnholdAllTracks(OBJ_tdst_GameObject* o)
{
    EVE_SetAllTracksHeld(ListOf(o), false);
}

void AI_EVEStopTrack(OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_SetTrackPlaying(StateOf(o, n), false);
}

void AI_EVEHoldTrack(OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_SetTrackHeld(StateOf(o, n), true);
}

void AI_EVEUnholdTrack(OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_SetTrackHeld(StateOf(o, n), false);
}

void AI_EVEResetTrack(OBJ_tdst_GameObject* o, int32_t n)
{
    // StateOf serves only as the range check. Without it, n = -1 would turn into 4294967295 in the
    // cast.
    if (StateOf(o, n))
        EVE_ResetTrackState(ListOf(o), static_cast<uint32_t>(n));
}

void AI_EVEGoToTrackEnd(OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_tdst_TrackState* s = StateOf(o, n);
    if (!s)
        return;
    // No null test is needed on the list: StateOf has already proved it and its data present.
    const EVE_tdst_Track* track = &ListOf(o)->pst_Data->pst_AllTracks.Get()[n];
    // With no events, the index of the last one would wrap to 65535 in the cast below.
    if (track->uw_NumEvents == 0 || !track->pst_AllEvents)
        return;
    s->uw_CurrentEvent = static_cast<uint16_t>(track->uw_NumEvents - 1);
    // Frames become seconds at 60 per second, so a last event of 90 frames sets 1.5.
    s->f_Time = EVE_GetEvent(track, s, s->uw_CurrentEvent)->uw_NumFrames / 60.0f;
}

void AI_EVESetTime(OBJ_tdst_GameObject* o, float seconds)
{
    EVE_SetListTime(ListOf(o), seconds);
}

float AI_EVEGetLength(OBJ_tdst_GameObject* o)
{
    float position, total;
    // Track 0 alone is asked, so its length stands for the whole list.
    EVE_GetTrackTimes(ListOf(o), 0, &position, &total);
    return total;
}

// Without music the base is -1: small offsets do nothing, larger ones put
// the tracks at offset - 1.
void AI_EVESyncToMusic(OBJ_tdst_GameObject* o, float offset)
{
    const float time = SOUND_f_GetMusicPlayPosition() + offset;
    // Without music, an offset of 0.4 gives -0.6 and is skipped, while 2.5 puts the tracks at 1.5.
    if (time >= 0.0f)
        EVE_SetListTime(ListOf(o), time);
}
} // namespace

void AI_EVEPlayAllTracks(OBJ_tdst_GameObject* o)
{
    EVE_SetAllTracksPlaying(ListOf(o), true);
}

void AI_EVEStopAllTracks(OBJ_tdst_GameObject* o)
{
    EVE_SetAllTracksPlaying(ListOf(o), false);
}

void AI_EVEPlayTrack(OBJ_tdst_GameObject* o, int32_t n)
{
    EVE_SetTrackPlaying(StateOf(o, n), true);
}

void AI_EVEResetAllTracks(OBJ_tdst_GameObject* o)
{
    EVE_ResetListTracks(ListOf(o));
}

int32_t AI_EVEIsTrackStopped(OBJ_tdst_GameObject* o, int32_t n)
{
    const EVE_tdst_TrackState* s = StateOf(o, n);
    // A track that does not exist counts as stopped. Only the playing bit is tested, so holding
    // does not matter.
    return !s || !(s->uw_Flags & EVE_C_StateFlag_Playing);
}

int32_t AI_EVEAreTracksStopped(OBJ_tdst_GameObject* o)
{
    const EVE_tdst_ListTracks* list = ListOf(o);
    if (!list)
        return 1;
    const EVE_tdst_Track* tracks = list->pst_Data->pst_AllTracks.Get();
    // Stops at the smaller count, so neither array is read past its end.
    for (uint32_t n = 0; n < list->pst_Data->uw_NumTracks && n < list->uw_NumStates; n++)
        if (tracks[n].uw_NumEvents && tracks[n].pst_AllEvents &&
            (list->pst_States.Get()[n].uw_Flags & EVE_C_StateFlag_Playing))
            return 0;
    return 1;
}

float AI_EVEGetTime(OBJ_tdst_GameObject* o)
{
    float position, total;
    EVE_GetTrackTimes(ListOf(o), 0, &position, &total);
    return position;
}

AI_FUNCTIONS_EVE(AI_DEFINE_EVALUATOR, AI_NO_ROW)
