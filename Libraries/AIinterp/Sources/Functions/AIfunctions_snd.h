// The direct forms of the sound, voice and music built-ins. Every one acts
// only while sound is on and not disabled, and otherwise answers its
// default: play id -1, volume 0, "not playing".
#pragma once

#include "SOUNDbinding.h"
#include "cmusicmanager.h"

#include <cstdint>

// Sound on and not disabled.
bool AI_SNDIsActive();

// The play id, -1 when nothing played.
SoundPlayId AI_SNDPlay(OBJ_tdst_GameObject* object, SoundGroup group, SoundEventEditorId event);
SoundPlayId AI_SNDPlayForced(OBJ_tdst_GameObject* object, SoundGroup group, SoundEventEditorId event);
// A voices play (group 1) also becomes the front end's save-sound play.
SoundPlayId AI_SNDPlayAndTrack(OBJ_tdst_GameObject* object, SoundGroup group, SoundEventEditorId event);
// Stops one play, fading out over the seconds.
void AI_SNDStopPlay(int32_t play, float fade);
float AI_SNDGetGroupVolume(int32_t group);
void AI_SNDSetGroupVolume(int32_t group, float volume);
void AI_SNDSetListenerObject(OBJ_tdst_GameObject* object);
void AI_SNDSetListenerOrientationObject(OBJ_tdst_GameObject* object);
void AI_SNDStartLevelFade(float level, float duration);
// Stops every play at once.
void AI_SNDStopAllWithFade(float value, int32_t mode);

// Music and voices.
bool AI_SNDMusicChannelIsPlaying(const CMusicManager::Channel* channel);
SoundPlayId AI_SNDMusicPlayKind(MusicKind kind);
SoundPlayId AI_SNDMusicPlayEvent(MusicKind kind, SoundEventEditorId event);
// The new list count (unchanged when refused); -1 while sound is off.
int32_t AI_SNDAddVoiceList(OBJ_tdst_GameObject* owner, int32_t bank, int32_t count, uint32_t* events);
void AI_SNDRemoveVoiceList(int32_t bank);
void AI_SNDPlayVoice(OBJ_tdst_GameObject* object, int32_t bank, int32_t line, int32_t mode, float delay);
int32_t AI_SNDIsVoiceQueueEmpty();
void AI_SNDStopVoices();
void AI_SNDMusicStop(int32_t kind);
void AI_SNDQueueVoice(OBJ_tdst_GameObject* object, uint32_t event, int32_t mode, float delay);
// 0-6 while the current music plays, else 7.
int32_t AI_SNDGetMusicState();
void AI_SNDSyncClockToMusic();
void AI_SNDUnsyncClock();
// -1 while no overlay plays, 0 while sound is off.
float AI_SNDGetMusicPosition();
