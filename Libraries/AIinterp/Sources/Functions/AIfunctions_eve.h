// The direct forms of the event-track built-ins. They act on the target's
// event-track list; without one the list-wide operations do nothing, a
// track asked about reads as stopped and the times read 0.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void AI_EVEPlayAllTracks(OBJ_tdst_GameObject* object);
void AI_EVEStopAllTracks(OBJ_tdst_GameObject* object);
// Starts a stopped track from its beginning; a playing one keeps its place.
void AI_EVEPlayTrack(OBJ_tdst_GameObject* object, int32_t track);
// Every track back to its start, playing again when it starts by itself.
void AI_EVEResetAllTracks(OBJ_tdst_GameObject* object);
int32_t AI_EVEIsTrackStopped(OBJ_tdst_GameObject* object, int32_t track);
// 1 unless a track that has events is playing (held or not).
int32_t AI_EVEAreTracksStopped(OBJ_tdst_GameObject* object);
// The position of track 0 in seconds.
float AI_EVEGetTime(OBJ_tdst_GameObject* object);
